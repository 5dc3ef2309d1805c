#pragma once
// Writes small XM and MOD modules for the music tests: patterns with effects
// at chosen rows and one looped square-wave instrument, so that every note
// makes sound.

#include <cstdint>
#include <map>
#include <utility>
#include <vector>

struct XmCell {
    uint8_t note = 0;        // 1..96, 97 key off
    uint8_t instrument = 0;
    uint8_t volume = 0;
    uint8_t effect = 0;
    uint8_t param = 0;
    bool hasParam = true;    // false: a packed cell carries the effect type alone
};

struct XmPattern {
    unsigned rows = 16;
    std::map<std::pair<unsigned, unsigned>, XmCell> cells;   // (row, channel)

    XmCell& at(unsigned row, unsigned channel) { return cells[{row, channel}]; }
    // A note of the instrument, so that the row sounds.
    void note(unsigned row, unsigned channel, uint8_t key = 49);
    void effect(unsigned row, unsigned channel, uint8_t effect, uint8_t param);
};

struct XmSong {
    unsigned channels = 2;
    unsigned speed = 3;
    unsigned bpm = 125;      // 882 frames a tick at 44,100 Hz
    unsigned restart = 0;
    std::vector<uint8_t> orders{0};
    std::vector<XmPattern> patterns{XmPattern{}};
    bool withInstrument = true;
};

constexpr uint32_t XM_TICK_FRAMES = 882;   // at 125 BPM
constexpr uint8_t XM_EFFECT_W = 0x20;

enum XmPacking { XM_PACKED, XM_UNPACKED };

std::vector<uint8_t> writeXm(const XmSong& song, XmPacking packing = XM_PACKED);
// The same song with its W and E8x effects taken out.
XmSong withoutSyncEffects(const XmSong& song);
// A four-channel "M.K." module of one pattern with a few notes.
std::vector<uint8_t> writeMod();
