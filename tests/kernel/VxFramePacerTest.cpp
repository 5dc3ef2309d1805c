// Frames held back to the display's rate where no vertical sync is offered.

#include "platform/os/VxOsFramePacer.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// One pacer run: a frame's wait is measured from when it is ready, or from when the previous one
// was shown if that is later.
struct PacingCase {
    const char* name;
    double hz;
    std::vector<double> readyAt;   // when each frame is ready to be shown
    std::vector<double> waits;     // the wait expected before showing it
};

TEST(VxFramePacer, HoldsFramesToTheRefreshInItsPhase)
{
    // One period at 60 Hz, about 16.7 ms.
    const double p = 1.0 / 60.0;
    // A late frame gets no wait: at p + 0.005 it missed its slot at p, so the next slot stays at
    // 2p and the frame ready at 2p - 0.004 waits 0.004; at 0.100 it is more than a period late, so
    // the slots restart from 0.100 and 0.101 waits p - 0.001.
    const PacingCase cases[] = {
        {"no rate: no pacing", 0.0, {0.0, 0.0, 0.001}, {0.0, 0.0, 0.0}},
        {"instant frames wait a whole period each", 60.0, {1.0, 1.0, 1.0 + p}, {0.0, p, p}},
        {"a frame taking 10 ms waits the rest of its period", 60.0, {0.0, 0.010, p + 0.010}, {0.0, p - 0.010, p - 0.010}},
        {"a slightly late frame keeps the phase", 60.0, {0.0, p + 0.005, 2 * p - 0.004}, {0.0, 0.0, 0.004}},
        {"a frame late by more than a period starts a new phase", 60.0, {0.0, 0.100, 0.101}, {0.0, 0.0, p - 0.001}},
        {"30 Hz", 30.0, {0.0, 0.0}, {0.0, 2 * p}},
    };
    for (const PacingCase& c : cases) {
        SCOPED_TRACE(c.name);
        VxFramePacer pacer;
        pacer.start(c.hz);
        EXPECT_EQ(pacer.isPacing(), c.hz > 0.0);
        double now = 0.0;
        for (size_t i = 0; i < c.readyAt.size(); ++i) {
            SCOPED_TRACE("frame " + std::to_string(i));
            // Time never goes back: a frame ready before the previous was shown starts from the
            // moment it was shown.
            now = std::max(now, c.readyAt[i]);
            const double wait = pacer.waitBeforeShowing(now);
            EXPECT_NEAR(wait, c.waits[i], 1e-9);
            // The wait is spent before the next frame, which is measured from the show time.
            now += wait;
        }
    }
}

TEST(VxFramePacer, StoppedPacerNeverWaits)
{
    VxFramePacer pacer;
    pacer.start(60.0);
    pacer.waitBeforeShowing(0.0);
    pacer.stop();
    EXPECT_FALSE(pacer.isPacing());
    // Once stopped, the pacer answers zero however soon the next frame comes.
    EXPECT_EQ(pacer.waitBeforeShowing(0.0), 0.0);
}

} // namespace
