#pragma once
// A stream that reads and writes the same bytes through one position.

#include "engine/storage/IVxInputStream.h"
#include "engine/storage/IVxOutputStream.h"

class IVxStream : public IVxInputStream, public IVxOutputStream {
public:
    ~IVxStream() override = default;
    // Both halves mean the same position and size; the reading half answers.
    bool seek(uint32_t position) override = 0;
    uint32_t getSize() override = 0;
    uint32_t getPosition() override = 0;
};
