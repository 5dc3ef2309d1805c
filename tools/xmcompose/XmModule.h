#pragma once
// The bytes of a FastTracker 2 extended module (version 1.04) from its parts:
// header fields, order list, patterns of cells and sampled instruments. The
// composer writes the show's music with it; tests write their small songs.

#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace xmc {

struct XmCell {
    uint8_t note = 0;        // 1..96, 97 key off
    uint8_t instrument = 0;
    uint8_t volume = 0;
    uint8_t effect = 0;
    uint8_t param = 0;
    bool hasParam = true;    // false: a packed cell carries the effect type alone

    bool operator==(const XmCell& other) const {
        return note == other.note && instrument == other.instrument && volume == other.volume &&
               effect == other.effect && param == other.param && hasParam == other.hasParam;
    }
};

struct XmPattern {
    explicit XmPattern(unsigned rowCount = 64) : rows(rowCount) {}

    unsigned rows;
    std::map<std::pair<unsigned, unsigned>, XmCell> cells;  // (row, channel); others empty

    XmCell& at(unsigned row, unsigned channel) { return cells[{row, channel}]; }
    void note(unsigned row, unsigned channel, uint8_t key, uint8_t instrument = 1);
    void effect(unsigned row, unsigned channel, uint8_t effect, uint8_t param);
    bool operator==(const XmPattern& other) const { return rows == other.rows && cells == other.cells; }
};

// One sample of -32768..32767 per frame, or -128..127 when it is stored in 8 bits.
struct XmSample {
    std::vector<int16_t> frames;
    bool eightBit = false;
    uint32_t loopStart = 0;    // in frames
    uint32_t loopLength = 0;   // in frames; 0: no loop
    uint8_t volume = 64;
    uint8_t panning = 128;
    int8_t relativeNote = 0;
};

// Every note plays the instrument's one sample.
struct XmInstrument {
    std::string name;
    std::vector<std::pair<int, int>> envelope;  // volume envelope: (tick, 0-64), at most 12 points
    int sustain = -1;                           // envelope point held while the key is down; -1: none
    uint16_t fadeout = 0;
    XmSample sample;
};

struct XmModule {
    std::string title;
    std::string tracker = "xmcompose";
    unsigned channels = 2;
    unsigned restart = 0;
    unsigned speed = 6;
    unsigned bpm = 125;
    std::vector<uint8_t> orders;
    std::vector<XmPattern> patterns;
    std::vector<XmInstrument> instruments;
};

// Packed cells say which of their five bytes follow; unpacked ones hold all five.
enum XmPacking { XM_PACKED, XM_UNPACKED };

std::vector<uint8_t> writeXm(const XmModule& module, XmPacking packing = XM_PACKED);

}  // namespace xmc
