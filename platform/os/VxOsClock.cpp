/*
 * Holds the process-wide counter as a pointer. It starts at, and falls back to, a monotonic system
 * clock counting in nanoseconds.
 */
#include "platform/os/VxOsClock.h"

#include <ctime>

namespace {
VxSystemCounter gSystemCounter;
IVxCounter* gCounter = &gSystemCounter;
} // namespace

IVxCounter& vxCounter()
{
    return *gCounter;
}

void vxSetCounter(IVxCounter* counter)
{
    gCounter = counter ? counter : &gSystemCounter;
}

uint64_t VxSystemCounter::getTicks()
{
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    // Whole seconds scaled to nanoseconds plus the nanosecond part, matching the frequency of 10^9
    // returned below.
    return static_cast<uint64_t>(now.tv_sec) * 1000000000ull + static_cast<uint64_t>(now.tv_nsec);
}

uint64_t VxSystemCounter::getFrequency()
{
    return 1000000000ull;
}
