/*
 * Passes each stream call unchanged to the target given at construction and returns its result, so
 * reads and writes move the target's one position.
 */
#include "engine/storage/VxAggregateStream.h"

#include <new>

VxAggregateStream::VxAggregateStream(IVxStream* target_) : target(target_)
{
}

uint32_t VxAggregateStream::read(void* buffer, uint32_t length)
{
    return target->read(buffer, length);
}

bool VxAggregateStream::seek(uint32_t position)
{
    // This one override serves both the reading and the writing seek, as IVxStream declares.
    return target->seek(position);
}

uint32_t VxAggregateStream::skip(uint32_t count)
{
    return target->skip(count);
}

bool VxAggregateStream::isEnd()
{
    return target->isEnd();
}

uint32_t VxAggregateStream::getSize()
{
    return target->getSize();
}

uint32_t VxAggregateStream::getPosition()
{
    return target->getPosition();
}

uint32_t VxAggregateStream::write(const void* buffer, uint32_t length)
{
    return target->write(buffer, length);
}

bool VxAggregateStream::truncate()
{
    return target->truncate();
}

VxAggregateStream* createAggregateStream(IVxStream* target)
{
    // The target is stored as given; the caller still owns it.
    return new (std::nothrow) VxAggregateStream(target);
}
