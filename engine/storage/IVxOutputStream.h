#pragma once
// Writing half of a stream.

#include <cstdint>

class IVxOutputStream {
public:
    virtual ~IVxOutputStream() = default;
    virtual uint32_t write(const void* buffer, uint32_t length) = 0;  // bytes stored; 0 on failure
    virtual bool seek(uint32_t position) = 0;
    virtual bool truncate() = 0;                                      // the position becomes the end
    virtual bool writeString(const char* text);                       // writes the NUL too
    virtual uint32_t getSize() = 0;
    virtual uint32_t getPosition() = 0;
};
