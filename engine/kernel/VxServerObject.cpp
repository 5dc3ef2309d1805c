/*
 * Gives each message object an id, fixed or drawn from the server, and sends or posts through
 * gServer under that id. The base receive keeps the object registered.
 */
#include "engine/kernel/VxServerObject.h"

#include "engine/kernel/IVxServer.h"
#include "engine/kernel/VxEngine.h"

VxServerObject::VxServerObject(int id_) : id(id_)
{
    if (id == 0 && gServer) {
        id = gServer->newId();
    }
}

bool VxServerObject::receive(const VxMessage&)
{
    // Ignores every message.
    return true;
}

void VxServerObject::send(int code, int target, void* data)
{
    if (gServer) {
        gServer->send(code, target, id, data);
    }
}

void VxServerObject::post(int code, int target, const void* data, unsigned size)
{
    if (gServer) {
        gServer->post(code, target, id, data, size);
    }
}
