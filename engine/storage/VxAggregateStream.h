#pragma once
// A stream that owns nothing: every operation goes to its target, so a caller
// can own and delete a stream while the bytes stay with their owner. All
// aggregate streams over one target share its one position.

#include "engine/storage/IVxStream.h"

class VxAggregateStream : public IVxStream {
public:
    explicit VxAggregateStream(IVxStream* target);   // not owned; must outlive this

    uint32_t read(void* buffer, uint32_t length) override;
    bool seek(uint32_t position) override;
    uint32_t skip(uint32_t count) override;
    bool isEnd() override;
    uint32_t getSize() override;
    uint32_t getPosition() override;
    uint32_t write(const void* buffer, uint32_t length) override;
    bool truncate() override;

private:
    IVxStream* target;
};

// A new stream on the heap, or null when there is no memory.
VxAggregateStream* createAggregateStream(IVxStream* target);
