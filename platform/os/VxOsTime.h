#pragma once
// Stands in for the C runtime's time(NULL): the calendar time that seeds the
// production's random layouts. A capture can fix it to get the same layouts
// on every run without touching the production.

#include <cstdint>

// Seconds since 1970-01-01 UTC, or the fixed value while one is set.
int64_t vxCalendarTime();
// Makes vxCalendarTime return seconds until vxReleaseCalendarTime.
void vxFixCalendarTime(int64_t seconds);
void vxReleaseCalendarTime();
