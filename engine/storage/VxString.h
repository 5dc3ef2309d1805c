#pragma once
// The engine's one string type: an owned, exactly sized heap buffer used both
// as NUL-terminated 8-bit text and as a plain byte buffer. No length is kept;
// text length is found by scanning for the NUL.

#include "engine/kernel/VxList.h"

#include <cstdint>

class VxString {
public:
    VxString() = default;
    explicit VxString(const char* text) { assign(text); }
    ~VxString() { release(); }
    VxString(const VxString&) = delete;
    VxString& operator=(const VxString&) = delete;

    char* getData() const { return data; }      // null when there is no buffer
    uint32_t getCapacity() const { return capacity; }

    void allocate(uint32_t size);                // new buffer, contents undefined
    void resize(uint32_t size);                  // keeps the leading bytes
    void release();
    void swap(VxString& other);                  // exchanges the buffers
    void reset(uint32_t size);                   // empty text, capacity >= size
    void reserve(uint32_t size);                 // keeps the text, cut to size - 1
    void assign(const char* text);               // null text releases
    const char* assign(const char* text, uint32_t length); // returns text + length
    void append(const char* text);
    VxString& operator=(const char* text)
    {
        assign(text);
        return *this;
    }

    bool equals(const char* text) const;         // byte for byte, case matters
    uint32_t hash(uint32_t limit) const;
    // Stores the next token of text in this string and returns where scanning
    // goes on, or null (and no buffer) when no token is left.
    const char* nextToken(const char* text, const char* delimiters);

private:
    char* data = nullptr;
    uint32_t capacity = 0;
};

// A listing entry: one name, linkable into a caller's list.
class VxStringItem : public VxString, public VxListItem<VxStringItem> {
public:
    explicit VxStringItem(const char* name) : VxString(name) {}
};

// Case-insensitive (A to Z only) 32-bit name hash; never 0. limit 0 = whole text.
uint32_t hashName(const char* text, uint32_t limit);

// Bounded printf into buffer; always terminated. Returns the characters
// written, or a negative value when the text was cut.
int formatString(char* buffer, uint32_t size, const char* format, ...)
    __attribute__((format(printf, 3, 4)));
