#pragma once
// Reads another stream through a buffer of its own, so that many small reads
// (headers, names byte by byte) cost one call to the source per buffer.
// The source is not owned and must outlive this stream; while it is in use
// nothing else may move the source's position.

#include "engine/storage/IVxInputStream.h"

#include <cstdint>
#include <vector>

class VxBufferedInputStream : public IVxInputStream {
public:
    // Starts at the source's current position.
    VxBufferedInputStream(IVxInputStream& source, uint32_t bufferSize);

    uint32_t read(void* buffer, uint32_t length) override;
    bool seek(uint32_t position) override;
    uint32_t skip(uint32_t count) override;   // stops at the end
    bool isEnd() override;
    uint32_t getSize() override;               // the source's size, asked once
    uint32_t getPosition() override;

private:
    bool refill();

    IVxInputStream& source;
    std::vector<unsigned char> buffer;
    uint32_t bufferStart;    // source position of buffer[0]
    uint32_t bufferLength = 0;
    uint32_t position;
    uint32_t size;
};
