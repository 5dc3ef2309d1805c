/*
 * Routes messages between registered objects. send delivers at once; post copies the data into a
 * queued record that waits until an MSG_UPDATE broadcast, or an update sent to ID_SERVER, flushes
 * the queue in order. A broadcast reaches every registered object but the sender, newest
 * registration first. Any handler that answers false is deleted on the spot.
 */
#include "engine/kernel/VxServer.h"

#include "engine/kernel/VxEngine.h"

#include <cstdlib>
#include <cstring>
#include <new>

VxQueuedMessage::~VxQueuedMessage()
{
    free(buffer);
}

VxServer::~VxServer()
{
    objects.clear();
    queue.clear();
}

void VxServer::send(int code, int target, int sender, void* data)
{
    // The record lives only for this call and data is passed as given, so it must stay valid until
    // dispatch returns.
    const VxMessage message{code, target, sender, data};
    dispatch(message);
}

void VxServer::post(int code, int target, int sender, const void* data, unsigned size)
{
    VxQueuedMessage* record = new (std::nothrow) VxQueuedMessage;
    if (!record) {
        return;
    }
    record->code = code;
    record->target = target;
    record->sender = sender;
    // With size 0 or null data the record carries null data; otherwise handlers get the copy,
    // freed after delivery, so they must not keep the pointer.
    if (size != 0 && data) {
        record->buffer = malloc(size);
        if (record->buffer) {
            memcpy(record->buffer, data, size);
            record->bufferSize = size;
        }
    }
    record->data = record->buffer;
    queue.addLast(record);
}

int VxServer::newId()
{
    // Counts up from ID_FIRST_DYNAMIC (1000, 1001, …) and never hands an id back.
    return nextId++;
}

bool VxServer::registerObject(VxServerObject* object)
{
    // An id already registered is refused, so each id names one object.
    if (!object || findObject(object->id)) {
        return false;
    }
    // Added at the front, so broadcasts visit the latest registration first.
    objects.addFirst(object);
    return true;
}

VxServerObject* VxServer::findObject(int id)
{
    for (VxServerObject* object = objects.first; object; object = object->next) {
        if (object->id == id) {
            return object;
        }
    }
    return nullptr;
}

void VxServer::dispatch(const VxMessage& message)
{
    if (message.target == ID_ALL) {
        // A broadcast whose sender is ID_SERVER skips the flush.
        if (message.sender != ID_SERVER) {
            flushQueue(message);
        }
        VxServerObject* object = objects.first;
        while (object) {
            if (object->id == message.sender) {
                object = object->next;
                continue;
            }
            if (object->receive(message)) {
                // Read after the call: the handler may have unlinked others.
                object = object->next;
            } else {
                // Taken before the delete, because deleting unlinks the object.
                VxServerObject* next = object->next;
                delete object;
                object = next;
            }
        }
        return;
    }
    if (message.target == ID_SERVER) {
        flushQueue(message);
        return;
    }
    // A message for an unknown id is dropped.
    VxServerObject* object = findObject(message.target);
    if (object && !object->receive(message)) {
        delete object;
    }
}

void VxServer::flushQueue(const VxMessage& message)
{
    if (message.code != MSG_UPDATE) {
        return;
    }
    // Each record leaves the queue before it is delivered, so a handler that
    // broadcasts another update (a nested flush) can never deliver or free it
    // twice. Posts made meanwhile are appended and delivered in this flush.
    while (VxQueuedMessage* record = queue.first) {
        record->unlink();
        dispatch(*record);
        delete record;
    }
}

bool createServer()
{
    // A second call keeps the existing server.
    if (gServer) {
        return true;
    }
    VxServer* server = new (std::nothrow) VxServer;
    if (!server) {
        return false;
    }
    gServer = server;
    return true;
}
