/*
 * Replaces the global operator new and delete with malloc and free. While recording is on, each
 * non-null pointer passed to any delete form goes into a fixed array. startRecordingDeletes
 * empties the array and turns recording on. stopRecordingDeletes turns recording off before
 * copying the array into a vector, so the vector's own allocation is not recorded.
 */
#include "DemoDeleteRecorder.h"

#include <cstdlib>
#include <new>

namespace {

// Deletes beyond 4096 while recording are dropped without notice.
constexpr size_t CAPACITY = 4096;
bool gRecording = false;
const void* gDeleted[CAPACITY];
size_t gCount = 0;

void* allocate(std::size_t size)
{
    // A zero-byte request asks malloc for one byte, so new of size 0 can still give a distinct
    // non-null pointer.
    return malloc(size ? size : 1);
}

void release(void* pointer)
{
    // No allocation here: this runs inside every delete.
    if (gRecording && pointer && gCount < CAPACITY) {
        gDeleted[gCount++] = pointer;
    }
    free(pointer);
}

} // namespace

void startRecordingDeletes()
{
    gCount = 0;
    gRecording = true;
}

std::vector<const void*> stopRecordingDeletes()
{
    gRecording = false;
    return std::vector<const void*>(gDeleted, gDeleted + gCount);
}

void* operator new(std::size_t size)
{
    void* pointer = allocate(size);
    if (!pointer) {
        throw std::bad_alloc();
    }
    return pointer;
}

void* operator new[](std::size_t size)
{
    // Shares the throwing path, so a failed array new also throws bad_alloc.
    return operator new(size);
}

void* operator new(std::size_t size, const std::nothrow_t&) noexcept
{
    return allocate(size);
}

void* operator new[](std::size_t size, const std::nothrow_t&) noexcept
{
    return allocate(size);
}

void operator delete(void* pointer) noexcept
{
    release(pointer);
}

void operator delete[](void* pointer) noexcept
{
    release(pointer);
}

void operator delete(void* pointer, std::size_t) noexcept
{
    release(pointer);
}

void operator delete[](void* pointer, std::size_t) noexcept
{
    release(pointer);
}

void operator delete(void* pointer, const std::nothrow_t&) noexcept
{
    release(pointer);
}

void operator delete[](void* pointer, const std::nothrow_t&) noexcept
{
    release(pointer);
}
