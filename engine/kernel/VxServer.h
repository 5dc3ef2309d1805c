#pragma once

#include "engine/kernel/IVxServer.h"
#include "engine/kernel/VxList.h"
#include "engine/kernel/VxServerObject.h"

// A posted message: the record handed to handlers, the queue link and the
// owned copy of the data.
struct VxQueuedMessage : public VxMessage, public VxListItem<VxQueuedMessage> {
    VxQueuedMessage() : VxMessage{0, 0, 0, nullptr} {}
    ~VxQueuedMessage();
    void* buffer = nullptr;
    unsigned bufferSize = 0;
};

class VxServer : public IVxServer {
public:
    VxServer() = default;
    // Deletes the objects still registered, then the undelivered posts.
    ~VxServer() override;

    void send(int code, int target, int sender, void* data) override;
    void post(int code, int target, int sender, const void* data, unsigned size) override;
    int newId() override;
    bool registerObject(VxServerObject* object) override;
    VxServerObject* findObject(int id) override;

private:
    void dispatch(const VxMessage& message);
    void flushQueue(const VxMessage& message);

    int nextId = ID_FIRST_DYNAMIC;
    VxList<VxQueuedMessage> queue;
    VxList<VxServerObject> objects;
};

bool createServer();
