#pragma once
// Small songs for the music tests, written by the composer's module writer.
// A song starts with two channels at speed 3 and 125 BPM, one empty pattern
// of 16 rows and one looped square-wave instrument, so that every note sounds.

#include "XmModule.h"

#include <cstdint>
#include <vector>

using xmc::XM_PACKED;
using xmc::XM_UNPACKED;
using xmc::XmCell;
using xmc::XmPacking;
using xmc::XmPattern;
using xmc::writeXm;

struct XmSong : xmc::XmModule {
    XmSong();
};

constexpr uint32_t XM_TICK_FRAMES = 882;   // at 125 BPM
constexpr uint8_t XM_EFFECT_W = 0x20;
constexpr unsigned XM_TEST_ROWS = 16;   // rows of a test pattern unless it says otherwise
constexpr uint8_t XM_TEST_KEY = 49;     // the note played where any note will do

// The same song with its W and E8x effects taken out.
XmSong withoutSyncEffects(const XmSong& song);
// A four-channel "M.K." module of one pattern with a few notes.
std::vector<uint8_t> writeMod();
