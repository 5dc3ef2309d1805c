#pragma once
// Base of every object that receives engine messages. Registered objects sit
// in the server's list through the list item; destroying one unregisters it.

#include "engine/kernel/VxList.h"
#include "engine/kernel/VxMessage.h"

class VxServerObject : public VxListItem<VxServerObject> {
public:
    // id 0 draws a fresh id from the server, which must exist then.
    explicit VxServerObject(int id);
    virtual ~VxServerObject() = default;

    // Answer true to stay; false makes the caller delete the object at once.
    virtual bool receive(const VxMessage& message);

    void send(int code, int target, void* data);
    void post(int code, int target, const void* data, unsigned size);

    int id;
};
