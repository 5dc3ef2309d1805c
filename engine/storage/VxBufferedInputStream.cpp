/*
 * Serves reads from a private buffer holding one window of the source, and tracks its own
 * position. The source is seeked to that position before each refill or direct read, so the
 * source's position is set only here. A read copies from the window while the position falls
 * inside it and refills once it leaves. Requests of at least a buffer's length skip the buffer and
 * go straight to the target. Seek only moves the position; the window stays loaded and is reused
 * if the position returns into it.
 */
#include "engine/storage/VxBufferedInputStream.h"

#include <cstring>

VxBufferedInputStream::VxBufferedInputStream(IVxInputStream& source_, uint32_t bufferSize)
    : source(source_), buffer(bufferSize > 0 ? bufferSize : 1), bufferStart(source_.getPosition()),
      position(bufferStart), size(source_.getSize())
{
}

// Loads up to one buffer's worth from the position. Returns false at the end, on a failed seek, or
// when the source yields nothing.
bool VxBufferedInputStream::refill()
{
    if (position >= size || !source.seek(position)) {
        return false;
    }
    const uint32_t left = size - position;
    const uint32_t want = left < buffer.size() ? left : static_cast<uint32_t>(buffer.size());
    bufferStart = position;
    bufferLength = source.read(buffer.data(), want);
    return bufferLength > 0;
}

uint32_t VxBufferedInputStream::read(void* target, uint32_t length)
{
    unsigned char* out = static_cast<unsigned char*>(target);
    uint32_t done = 0;
    while (done < length) {
        const bool inBuffer = position >= bufferStart && position - bufferStart < bufferLength;
        if (!inBuffer) {
            // A large read goes straight to its target rather than through the buffer.
            if (length - done >= buffer.size()) {
                if (!source.seek(position)) {
                    break;
                }
                const uint32_t got = source.read(out + done, length - done);
                position += got;
                done += got;
                // Marks the window empty, so the next read refills from the new position.
                bufferLength = 0;
                break;
            }
            if (!refill()) {
                break;
            }
        }
        const uint32_t offset = position - bufferStart;
        uint32_t piece = bufferLength - offset;
        if (piece > length - done) {
            piece = length - done;
        }
        memcpy(out + done, buffer.data() + offset, piece);
        position += piece;
        done += piece;
    }
    return done;
}

bool VxBufferedInputStream::seek(uint32_t target)
{
    position = target;
    return true;
}

uint32_t VxBufferedInputStream::skip(uint32_t count)
{
    const uint32_t left = position < size ? size - position : 0;
    if (count > left) {
        count = left;
    }
    position += count;
    return count;
}

bool VxBufferedInputStream::isEnd()
{
    return position >= size;
}

uint32_t VxBufferedInputStream::getSize()
{
    return size;
}

uint32_t VxBufferedInputStream::getPosition()
{
    return position;
}
