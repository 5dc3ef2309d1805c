/*
 * Implements VxString's buffer handling, the text operations built on it, a name hash and a
 * bounded formatter. allocate, resize and release keep data and capacity in step; reset, reserve,
 * assign and append choose between them by comparing capacity with the size needed, and text
 * passed in may lie inside the string's own buffer.
 */
#include "engine/storage/VxString.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

void VxString::allocate(uint32_t size)
{
    // Any old buffer is freed first, so nothing carries over; a failed malloc leaves no buffer and
    // capacity 0.
    release();
    if (size > 0) {
        data = static_cast<char*>(malloc(size));
        capacity = data ? size : 0;
    }
}

void VxString::resize(uint32_t size)
{
    if (!data) {
        allocate(size);
        return;
    }
    if (size == 0) {
        release();
        return;
    }
    char* grown = static_cast<char*>(realloc(data, size));
    if (!grown) {
        return; // the old buffer stays valid and unchanged
    }
    data = grown;
    capacity = size;
}

void VxString::swap(VxString& other)
{
    char* const otherData = other.data;
    const uint32_t otherCapacity = other.capacity;
    other.data = data;
    other.capacity = capacity;
    data = otherData;
    capacity = otherCapacity;
}

void VxString::release()
{
    free(data);
    data = nullptr;
    capacity = 0;
}

void VxString::reset(uint32_t size)
{
    if (size == 0) {
        release();
        return;
    }
    if (capacity < size) {
        allocate(size);
    }
    if (data) {
        data[0] = '\0';
    }
}

void VxString::reserve(uint32_t size)
{
    if (size == 0) {
        release();
        return;
    }
    if (data) {
        if (capacity < size) {
            resize(size);
        } else {
            // The buffer already fits, so the text is cut to size - 1 characters instead:
            // reserve(3) on "abcd" leaves "ab".
            data[size - 1] = '\0';
        }
        return;
    }
    allocate(size);
    if (data) {
        data[0] = '\0';
    }
}

void VxString::assign(const char* text)
{
    if (!text) {
        release();
        return;
    }
    size_t length = strlen(text);
    // A length whose terminator cannot fit in a uint32_t capacity releases the buffer instead.
    if (length >= UINT32_MAX) {
        release();
        return;
    }
    // The text may live inside our own buffer; reset never moves a buffer that
    // is large enough, and memmove copes with the overlap.
    reset(static_cast<uint32_t>(length + 1));
    if (data) {
        memmove(data, text, length + 1);
    }
}

const char* VxString::assign(const char* text, uint32_t length)
{
    if (!text) {
        release();
        return nullptr;
    }
    if (length == UINT32_MAX) {
        release();
        return text + length;
    }
    reset(length + 1);
    if (data) {
        memmove(data, text, length);
        data[length] = '\0';
    }
    return text + length;
}

void VxString::append(const char* text)
{
    if (!data) {
        assign(text);
        return;
    }
    if (!text) {
        return;
    }
    // strnlen stops at capacity, so a buffer without a NUL counts as full. For example, "ab" in 3
    // bytes plus "cd" gives total 5; reserve(5) grows the buffer and "cd" with its NUL lands at
    // offset 2.
    size_t oldLength = strnlen(data, capacity);
    size_t addLength = strlen(text);
    size_t total = oldLength + addLength + 1;
    if (total > UINT32_MAX) {
        return;
    }
    // Appending a piece of our own text: growing may move the buffer, so
    // find the piece again by its offset afterwards.
    const bool ownText = text >= data && text < data + capacity;
    const size_t ownOffset = ownText ? static_cast<size_t>(text - data) : 0;
    reserve(static_cast<uint32_t>(total));
    // reserve can fail and leave the old, smaller buffer; then nothing is appended.
    if (data && capacity >= total) {
        memmove(data + oldLength, ownText ? data + ownOffset : text, addLength + 1);
    }
}

bool VxString::equals(const char* text) const
{
    if (!text) {
        return false;
    }
    return strcmp(data ? data : "", text) == 0;
}

uint32_t VxString::hash(uint32_t limit) const
{
    return hashName(data ? data : "", limit);
}

const char* VxString::nextToken(const char* text, const char* delimiters)
{
    if (!text || text[0] == '\0') {
        release();
        return nullptr;
    }
    if (!delimiters || delimiters[0] == '\0') {
        delimiters = " \t\n\r";
    }
    // Default delimiters are space, tab, newline and carriage return: on "  foo bar" the leading
    // spaces are skipped, the token is "foo" and rest points at "bar".
    text += strspn(text, delimiters);
    if (text[0] == '\0') {
        release();
        return nullptr;
    }
    size_t length = strcspn(text, delimiters);
    const char* rest = text + length;
    rest += strspn(rest, delimiters);
    if (data && text >= data && text < data + capacity) {
        // The text lies in our own buffer: the token moves to the front, which
        // never reaches the remainder, so rest stays valid.
        memmove(data, text, length);
        // data + length never passes text + length, which is at or before rest, so this NUL cannot
        // cut the remainder.
        data[length] = '\0';
        return rest;
    }
    assign(text, static_cast<uint32_t>(length));
    return rest;
}

uint32_t hashName(const char* text, uint32_t limit)
{
    if (!text || text[0] == '\0') {
        return 1;
    }
    uint32_t h = 0;
    // k counts down the characters still to hash; limit 0 never reaches zero through the
    // decrement, so the whole text is hashed, while limit 2 stops after two characters.
    uint32_t k = limit;
    for (const char* p = text; *p; ++p) {
        int c = static_cast<signed char>(*p);
        if (c >= 'A' && c <= 'Z') {
            c += 'a' - 'A';
        }
        // Letters fold to lower case, so "AB" and "ab" both give 97 * 16 + 98 = 1650; any top four
        // bits are folded into the low byte and then cleared.
        h = (h << 4) + static_cast<uint32_t>(c);
        uint32_t g = h & 0xF0000000u;
        if (g != 0) {
            h ^= g >> 24;
        }
        h &= ~g;
        if (k != 0) {
            if (--k == 0) {
                break;
            }
        }
    }
    // 0 is kept out of the results, like empty or null text.
    return h == 0 ? 1 : h;
}

int formatString(char* buffer, uint32_t size, const char* format, ...)
{
    if (!buffer || size == 0) {
        return -1;
    }
    va_list args;
    va_start(args, format);
    int written = vsnprintf(buffer, size, format, args);
    va_end(args);
    // The buffer ends in a NUL even when vsnprintf fails.
    buffer[size - 1] = '\0';
    if (written < 0 || static_cast<uint32_t>(written) >= size) {
        return -1;
    }
    return written;
}
