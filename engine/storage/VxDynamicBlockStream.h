#pragma once
// A stream over a growable memory block, also reachable directly as a block.
// The buffer is sized exactly: every write that reaches the capacity
// reallocates to the new end, so callers that know the size use allocate.

#include "engine/storage/IVxDynamicBlock.h"
#include "engine/storage/IVxStream.h"

class VxDynamicBlockStream : public IVxStream, public IVxDynamicBlock {
public:
    explicit VxDynamicBlockStream(uint32_t initialSize);   // size = capacity = initialSize
    ~VxDynamicBlockStream() override;
    VxDynamicBlockStream(const VxDynamicBlockStream&) = delete;
    VxDynamicBlockStream& operator=(const VxDynamicBlockStream&) = delete;

    uint32_t read(void* buffer, uint32_t length) override;
    bool seek(uint32_t position) override;    // may go past the end; never fails
    uint32_t skip(uint32_t count) override;
    bool isEnd() override;
    uint32_t getSize() override;
    uint32_t getPosition() override;

    // 0 when the end would pass 4 GiB - 1 or memory runs out.
    uint32_t write(const void* buffer, uint32_t length) override;
    // Past the capacity the buffer grows to the position (new bytes zero).
    bool truncate() override;

    void* lock() override;                    // null when there is no buffer
    void unlock() override;
    void allocate(uint32_t size) override;
    void resize(uint32_t size) override;
    void release() override;

    uint32_t getCapacity() const { return capacity; }
    uint32_t getLockCount() const { return lockCount; }

private:
    bool reallocate(uint32_t size);           // exactly size bytes, contents kept

    unsigned char* data = nullptr;
    uint32_t capacity = 0;
    uint32_t lockCount = 0;
    uint32_t size = 0;
    uint32_t position = 0;
};

// A new stream on the heap, or null when there is no memory.
// Offered to the storage layer's users; the engine's own nodes construct theirs directly.
VxDynamicBlockStream* createDynamicBlockStream(uint32_t initialSize);
