#pragma once
// The short song the live tests play: 20 rows of three ticks (1.2 seconds)
// with syncs 1 to 6 spread over it, and the offline render that says where
// each sync belongs.

#include "VxMusicTestSupport.h"
#include "VxTestSong.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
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

// How late a sync may come on a real device: what a machine loaded by other
// work can hold back the device's thread, the sync thread and the pump. That
// each sync comes in the very frame it is heard is checked on simulated time
// (VxAudioOutputTruth), where load cannot change the outcome.
constexpr double VX_LIVE_LATE_LIMIT_SECONDS = 0.25;

// Checks one run's arrivals against the offline syncs: all of them, in order,
// with their values, none before its row is heard and none later than the limit.
inline void expectArrivals(const std::vector<VxArrival>& arrivals, const std::vector<VxSyncEvent>& expected)
{
    EXPECT_EQ(arrivals.size(), expected.size());
    for (size_t i = 0; i < expected.size() && i < arrivals.size(); ++i) {
        SCOPED_TRACE("sync " + std::to_string(i));
        EXPECT_EQ(arrivals[i].value, expected[i].value);
        const double late = arrivals[i].heardSeconds * VX_AUDIO_RATE - static_cast<double>(expected[i].frame);
        // The float position is exact to a few frames at these lengths.
        EXPECT_GE(late, -2.0) << "arrived before its row was heard";
        EXPECT_LT(late, VX_LIVE_LATE_LIMIT_SECONDS * VX_AUDIO_RATE) << "arrived " << late / 44.1 << " ms late";
    }
}
