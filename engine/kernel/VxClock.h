#pragma once
// The engine's clock: seconds since start, on the platform's counter, that
// can pause, resume and jump. Times are double inside, float outside.

class VxClock {
public:
    void reset();                 // not started, not paused
    void start();                 // time 0 now
    bool isStarted() const { return started; }
    bool isPaused() const { return paused; }
    double now() const;           // 0 when not started; frozen while paused
    void pause();                 // only while started and running
    void resume();                // only while paused; time goes on from the pause
    void setTime(double seconds); // nothing when not started

private:
    double reading() const;       // the counter in seconds

    // A flag of its own: a counter that starts at 0 (virtual time) must not
    // read as "not started".
    bool started = false;
    bool paused = false;
    // Running: the counter reading that counts as time 0. Paused: the time
    // at the pause.
    double base = 0.0;
    double secondsPerTick = 0.0;
};
