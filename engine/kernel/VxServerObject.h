#pragma once
// Base of every object that receives engine messages. Registered objects sit
// in the server's list through the list item; destroying one unregisters it.

#include "engine/kernel/VxList.h"
#include "engine/kernel/VxMessage.h"

class VxServerObject : public VxListItem<VxServerObject> {
public:
    // id 0 draws a fresh id from the server (it stays 0 without one).
    explicit VxServerObject(int id);
    virtual ~VxServerObject() = default;

    // Answer true to stay; false makes the caller delete the object at once.
    virtual bool receive(const VxMessage& message);

    // Through gServer with this object's id as sender; nothing without a server.
    void send(int code, int target, void* data);
    void post(int code, int target, const void* data, unsigned size);

    int id;
};
