#pragma once
// A small reader of FastTracker 2 modules for the checks: header, order list
// and the cells of every pattern as they play. Written apart from the
// composer so that it checks the bytes, not the composer's intentions.

#include <cstdint>
#include <string>
#include <vector>

struct XmCell {
    int order = 0, row = 0, channel = 0;
    uint8_t note = 0, instrument = 0, volume = 0, effect = 0, param = 0;
    double seconds = 0;  // when the row plays, at the module's own speed and bpm
};

struct XmSong {
    int channels = 0, patterns = 0, instruments = 0, speed = 0, bpm = 0;
    std::vector<int> order;
    std::vector<XmCell> cells;  // non-empty cells in playing order
    double seconds = 0;         // end of the order list
};

// False with a reason when the bytes are not a well-formed XM module, or the
// module changes speed or tempo or jumps (the timing here assumes none).
bool readXm(const std::vector<uint8_t>& bytes, XmSong& song, std::string& error);
