/*
 * Returns the calendar time from time(), except while vxFixCalendarTime has set a value, which
 * holds until vxReleaseCalendarTime.
 */
#include "platform/os/VxOsTime.h"

#include <ctime>

namespace {
bool gFixed = false;
int64_t gFixedSeconds = 0;
} // namespace

int64_t vxCalendarTime()
{
    if (gFixed) {
        return gFixedSeconds;
    }
    return static_cast<int64_t>(time(nullptr));
}

void vxFixCalendarTime(int64_t seconds)
{
    gFixed = true;
    gFixedSeconds = seconds;
}

void vxReleaseCalendarTime()
{
    gFixed = false;
}
