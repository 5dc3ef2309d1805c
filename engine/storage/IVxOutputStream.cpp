/*
 * Writes a C string and its NUL; false on a 32-bit overflow or a short write.
 */
#include "engine/storage/IVxOutputStream.h"

#include <cstring>

bool IVxOutputStream::writeString(const char* text)
{
    const size_t length = strlen(text) + 1;
    if (length > UINT32_MAX) {
        return false;
    }
    const uint32_t n = static_cast<uint32_t>(length);
    return write(text, n) == n;
}
