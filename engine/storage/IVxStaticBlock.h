#pragma once
// Direct access to the bytes of a memory stream.

#include <cstdint>

class IVxStaticBlock {
public:
    virtual ~IVxStaticBlock() = default;
    virtual void* lock() = 0;       // valid until the next reallocating call
    virtual void unlock() = 0;
    virtual uint32_t getSize() = 0;
};
