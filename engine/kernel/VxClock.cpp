/*
 * Keeps seconds from the platform counter: base is the reading counted as zero while running and
 * the frozen time while paused, so pause and resume each switch with one subtraction.
 */
#include "engine/kernel/VxClock.h"

#include "platform/os/VxOsClock.h"

void VxClock::reset()
{
    started = false;
    paused = false;
    base = 0.0;
    secondsPerTick = 0.0;
}

void VxClock::start()
{
    reset();
    secondsPerTick = 1.0 / static_cast<double>(vxCounter().getFrequency());
    base = reading();
    started = true;
}

double VxClock::reading() const
{
    return static_cast<double>(vxCounter().getTicks()) * secondsPerTick;
}

double VxClock::now() const
{
    if (!started) {
        return 0.0;
    }
    return paused ? base : reading() - base;
}

void VxClock::pause()
{
    if (!started || paused) {
        return;
    }
    // Example: base 10 and reading 13 freeze 3 seconds; resuming at reading 20 sets base 17, so
    // now() goes on from 3.
    base = reading() - base;
    paused = true;
}

void VxClock::resume()
{
    if (!started || !paused) {
        return;
    }
    base = reading() - base;
    paused = false;
}

void VxClock::setTime(double seconds)
{
    if (!started) {
        return;
    }
    base = paused ? seconds : reading() - seconds;
}
