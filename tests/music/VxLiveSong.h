#pragma once
// The short song the live tests play: 20 rows of three ticks (1.2 seconds)
// with syncs 1 to 6 spread over it, and the offline render that says where
// each sync belongs.

#include "VxMusicTestSupport.h"
#include "VxXmWriter.h"

#include <chrono>
#include <cstdint>
#include <mutex>
#include <vector>

inline std::vector<uint8_t> liveSong()
{
    XmSong song;
    song.speed = 3;
    XmPattern pattern;
    pattern.rows = 20;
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
