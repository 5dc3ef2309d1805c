#pragma once
// Reading half of a stream. Sizes and positions are 32-bit byte counts.

#include <cstdint>

class VxString;

class IVxInputStream {
public:
    virtual ~IVxInputStream() = default;
    virtual uint32_t read(void* buffer, uint32_t length) = 0;  // bytes read; 0 at the end or on failure
    virtual bool seek(uint32_t position) = 0;
    virtual uint32_t skip(uint32_t count) = 0;                 // never beyond the end
    // Reads a NUL-terminated text into string; the position ends past the NUL.
    virtual bool readString(VxString& string);
    virtual bool isEnd() = 0;
    virtual uint32_t getSize() = 0;
    virtual uint32_t getPosition() = 0;
};
