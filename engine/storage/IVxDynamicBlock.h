#pragma once

#include "engine/storage/IVxStaticBlock.h"

class IVxDynamicBlock : public IVxStaticBlock {
public:
    ~IVxDynamicBlock() override = default;
    virtual void allocate(uint32_t size) = 0;   // contents undefined, position 0
    virtual void resize(uint32_t size) = 0;     // keeps the leading bytes
    virtual void release() = 0;
};
