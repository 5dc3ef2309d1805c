#pragma once
// Stands in for the wait in SwapBuffers when vertical sync is on: where the
// driver cannot wait for the vertical blank (Xvfb, some drivers), frames are
// held back to the display's refresh rate so that the loop does not spin a
// core drawing frames nobody sees.

// When the next frame may be shown, kept in the phase of the refresh.
class VxFramePacer {
public:
    // hz 0 or less: no pacing.
    void start(double hz);
    void stop() { period = 0.0; }
    bool isPacing() const { return period > 0.0; }
    // Seconds to wait, at time now (seconds, any monotonic origin), before
    // showing a frame. A frame later than its slot loses no time; one later
    // by more than a whole period starts a new phase instead of rushing.
    double waitBeforeShowing(double now);

private:
    double period = 0.0;
    double next = 0.0;
    bool started = false;
};
