#pragma once
// The message server: carries numbered messages between server objects.

class VxServerObject;

class IVxServer {
public:
    virtual ~IVxServer() = default;
    // Delivers at once; data is handed on, not copied. Allocates nothing.
    virtual void send(int code, int target, int sender, void* data) = 0;
    // Queues a copy of size bytes of data (null data when size is 0); delivered
    // with the next MSG_UPDATE broadcast, in posting order.
    virtual void post(int code, int target, int sender, const void* data, unsigned size) = 0;
    virtual int newId() = 0;
    // False, changing nothing, when the object's id is taken already.
    virtual bool registerObject(VxServerObject* object) = 0;
    virtual VxServerObject* findObject(int id) = 0;
};
