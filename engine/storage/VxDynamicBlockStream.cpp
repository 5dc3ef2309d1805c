/*
 * Keeps a stream's bytes in one malloc'd buffer, with separate capacity, content size and
 * position. Reads and skips stop at the content size. Writes and truncate grow the buffer through
 * reallocate and zero any gap between the old end and the position. The block calls (allocate,
 * resize, release) replace or trim the buffer directly, and lock counts callers while returning
 * the buffer.
 */
#include "engine/storage/VxDynamicBlockStream.h"

#include <cstdlib>
#include <cstring>
#include <new>

VxDynamicBlockStream::VxDynamicBlockStream(uint32_t initialSize)
{
    if (initialSize > 0) {
        data = static_cast<unsigned char*>(malloc(initialSize));
        capacity = data ? initialSize : 0;
    }
    // A failed allocation leaves size and capacity at 0 instead of failing construction.
    size = capacity;
}

VxDynamicBlockStream::~VxDynamicBlockStream()
{
    free(data);
}

bool VxDynamicBlockStream::reallocate(uint32_t newSize)
{
    if (newSize == 0) {
        free(data);
        data = nullptr;
        capacity = 0;
        return true;
    }
    unsigned char* grown = static_cast<unsigned char*>(realloc(data, newSize));
    if (!grown) {
        return false;   // the old buffer stays as it was
    }
    data = grown;
    capacity = newSize;
    return true;
}

uint32_t VxDynamicBlockStream::read(void* buffer, uint32_t length)
{
    if (isEnd()) {
        return 0;
    }
    // Clamped to the content; with size 10, position 7 and length 5, the read returns 3 bytes.
    if (length > size - position) {
        length = size - position;
    }
    memcpy(buffer, data + position, length);
    position += length;
    return length;
}

bool VxDynamicBlockStream::seek(uint32_t newPosition)
{
    position = newPosition;
    return true;
}

uint32_t VxDynamicBlockStream::skip(uint32_t count)
{
    if (isEnd()) {
        return 0;
    }
    if (count > size - position) {
        count = size - position;
    }
    position += count;
    return count;
}

bool VxDynamicBlockStream::isEnd()
{
    return position >= size;
}

uint32_t VxDynamicBlockStream::getSize()
{
    return size;
}

uint32_t VxDynamicBlockStream::getPosition()
{
    return position;
}

uint32_t VxDynamicBlockStream::write(const void* buffer, uint32_t length)
{
    if (length > UINT32_MAX - position) {
        return 0;
    }
    const uint32_t end = position + length;
    // end is 0 only for an empty write at position 0, which stores nothing.
    if (end == 0) {
        return 0;
    }
    // Grows exactly to end; with capacity 8, writing 4 bytes at position 6 reallocates to 10.
    if (end >= capacity && !reallocate(end)) {
        return 0;
    }
    // A write past the end leaves no stale bytes in the gap.
    if (position > size) {
        memset(data + size, 0, position - size);
    }
    memcpy(data + position, buffer, length);
    position = end;
    // Writing inside the content leaves size alone; only a write past it extends it.
    if (end > size) {
        size = end;
    }
    return length;
}

bool VxDynamicBlockStream::truncate()
{
    if (position > capacity && !reallocate(position)) {
        return false;
    }
    if (position > size) {
        memset(data + size, 0, position - size);
    }
    // Truncate both shrinks the content and, past the end, extends it to the position.
    size = position;
    return true;
}

void* VxDynamicBlockStream::lock()
{
    lockCount++;
    return data;
}

void VxDynamicBlockStream::unlock()
{
    if (lockCount > 0) {
        lockCount--;
    }
}

void VxDynamicBlockStream::allocate(uint32_t newSize)
{
    free(data);
    data = nullptr;
    capacity = 0;
    if (newSize > 0) {
        data = static_cast<unsigned char*>(malloc(newSize));
        capacity = data ? newSize : 0;
    }
    // The new content is the whole buffer with its bytes unset; callers fill it through lock.
    size = capacity;
    position = 0;
}

void VxDynamicBlockStream::resize(uint32_t newSize)
{
    if (!reallocate(newSize)) {
        return;
    }
    // Never more content than before: growing adds capacity, not undefined bytes.
    if (size > newSize) {
        size = newSize;
    }
}

void VxDynamicBlockStream::release()
{
    free(data);
    data = nullptr;
    capacity = 0;
    size = 0;
    position = 0;
}

VxDynamicBlockStream* createDynamicBlockStream(uint32_t initialSize)
{
    VxDynamicBlockStream* stream = new (std::nothrow) VxDynamicBlockStream(initialSize);
    // A short allocation counts as failure, so a caller never gets a smaller stream than asked
    // for.
    if (stream && initialSize > 0 && stream->getCapacity() != initialSize) {
        delete stream;
        return nullptr;
    }
    return stream;
}
