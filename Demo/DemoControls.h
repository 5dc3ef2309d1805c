#pragma once
// The maker's keys while the show runs: Space pauses and resumes music and
// scenes together, Left and Right seek five seconds back or forth, Home goes
// to the start (the system rebuilds the show there), R reloads the music, and
// with it the script, from its file. The window title shows the position
// while paused and for a moment after a seek or reload. Registered with the
// server by the main routine, which owns it.

#include "engine/kernel/VxServerObject.h"

class DemoControls : public VxServerObject {
public:
    explicit DemoControls(const char* title);   // takes a fresh server id; not registered yet

    bool receive(const VxMessage& message) override;

    static constexpr double SEEK_STEP = 5.0;          // seconds per Left or Right
    static constexpr float TITLE_HOLD = 2.0f;         // seconds the position stays in the title

private:
    void seekTo(double seconds);
    void showPosition(double seconds);
    void showTitle();

    const char* title;
    bool seekPending = false;    // asked for, not yet done: the clock still reads the old time
    double seekTarget = 0.0;
    float holdLeft = 0.0f;
};
