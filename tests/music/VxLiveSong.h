#pragma once
// The short song the live tests play: 20 rows of three ticks (1.2 seconds)
// with syncs 1 to 6 spread over it, and the offline render that says where
// each sync belongs.

#include "VxMusicTestSupport.h"
#include "VxTestSong.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdint>
#include <mutex>
#include <vector>

inline std::vector<uint8_t> liveSong()
{
    XmSong song;
    song.speed = 3;
    XmPattern pattern(20);
    const unsigned rows[] = {0, 4, 8, 12, 16, 19};
    for (unsigned i = 0; i < 6; ++i) {
        pattern.note(rows[i], 0, static_cast<uint8_t>(45 + i));
        pattern.effect(rows[i], 1, XM_EFFECT_W, static_cast<uint8_t>(i + 1));
    }
    song.patterns = {pattern};
    return writeXm(song);
}

// What arrived, with the position of the music heard at that moment.
struct VxArrival {
    uint8_t value;
    double heardSeconds;
};

// One 60 Hz frame, in frames at 44,100 Hz.
constexpr double VX_FRAME_OF_60HZ = 44100.0 / 60.0;

// A live run can be late on a machine loaded by other work, never early and
// never out of order: order and values must hold in every run, lateness in
// one of a few.
constexpr int VX_LIVE_ATTEMPTS = 3;

// Checks one run's arrivals against the offline syncs. Order, values and
// early arrivals are failures at once; the result says whether each came
// less than one 60 Hz frame late.
inline bool checkArrivals(const std::vector<VxArrival>& arrivals, const std::vector<VxSyncEvent>& expected,
    double* worstLate)
{
    bool onTime = true;
    *worstLate = 0.0;
    EXPECT_EQ(arrivals.size(), expected.size());
    for (size_t i = 0; i < expected.size() && i < arrivals.size(); ++i) {
        EXPECT_EQ(arrivals[i].value, expected[i].value) << "sync " << i;
        const double late = arrivals[i].heardSeconds * VX_AUDIO_RATE - static_cast<double>(expected[i].frame);
        // The float position is exact to a few frames at these lengths.
        EXPECT_GE(late, -2.0) << "sync " << i << " arrived before its row was heard";
        *worstLate = late > *worstLate ? late : *worstLate;
        onTime = onTime && late < VX_FRAME_OF_60HZ;
        if (late >= VX_FRAME_OF_60HZ) {
            printf("sync %zu came %.0f frames late\n", i, late);
        }
    }
    return onTime && arrivals.size() == expected.size();
}
