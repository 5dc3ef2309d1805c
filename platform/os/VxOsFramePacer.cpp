/*
 * Keeps a deadline one period ahead of each shown frame and returns how long to sleep to reach it.
 */
#include "platform/os/VxOsFramePacer.h"

void VxFramePacer::start(double hz)
{
    period = hz > 0.0 ? 1.0 / hz : 0.0;
    started = false;
}

double VxFramePacer::waitBeforeShowing(double now)
{
    if (period <= 0.0) {
        return 0.0;
    }
    if (!started) {
        started = true;
        next = now + period;
        return 0.0;
    }
    if (now < next) {
        const double wait = next - now;
        next += period;
        return wait;
    }
    // When a frame is more than one period late, the phase restarts from now.
    next = now - next > period ? now + period : next + period;
    return 0.0;
}
