#pragma once
// The progress line of a capture: frame, show time, and the time left.

#include <chrono>
#include <cstdint>

class CaptureProgress {
public:
    // expectedEnd: the show time in seconds the capture is expected to reach.
    CaptureProgress(double expectedEnd, double from);
    // Redraws at most ten times a second (on a terminal; elsewhere a line per 10%).
    void update(uint64_t frame, double showTime);
    // The last line; a full bar only when the capture is complete.
    void finish(uint64_t frames, double showTime, bool complete);

private:
    void draw(uint64_t frame, double showTime, bool last);

    double expectedEnd;
    double from;
    bool terminal;
    int lastTenth = -1;
    bool full = false;
    std::chrono::steady_clock::time_point started;
    std::chrono::steady_clock::time_point lastDraw;
};
