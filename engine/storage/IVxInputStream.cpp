/*
 * Scans byte by byte to count the text and its NUL, seeks back, then reads it in one go. For
 * "ab\0", count is 3. Any failure leaves string reset to 1.
 */
#include "engine/storage/IVxInputStream.h"

#include "engine/storage/VxString.h"

bool IVxInputStream::readString(VxString& string)
{
    const uint32_t start = getPosition();
    uint32_t count = 0;
    for (;;) {
        char byte = 0;
        if (read(&byte, 1) != 1) {
            string.reset(1);
            return false;
        }
        // Stops the count from wrapping on an endless text.
        if (count == UINT32_MAX) {
            string.reset(1);
            return false;
        }
        count++;
        if (byte == '\0') {
            break;
        }
    }
    if (!seek(start)) {
        string.reset(1);
        return false;
    }
    // A string that is already large enough is reused as it is.
    if (string.getCapacity() < count) {
        string.reset(count);
    }
    if (!string.getData() || read(string.getData(), count) != count) {
        string.reset(1);
        return false;
    }
    return true;
}
