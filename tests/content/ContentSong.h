#pragma once
// A module's cells in playing order, with the time each row plays, read by
// the show's own XM reader. The composer is not asked, so the checks test the
// bytes, not the composer's intentions.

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
