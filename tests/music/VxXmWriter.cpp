/*
 * Builds XM and MOD module images in memory, byte by byte, for the music tests. Small put helpers
 * append little-endian integers, zero-padded fixed-width text and zero runs to a growing vector.
 * writeXm lays out the file header and a 256-entry order table, then one header and the cell data
 * of each pattern, then, if asked, the single square-wave instrument from putInstrument. The
 * XmPattern methods fill the cells that packPattern reads back row by row, and withoutSyncEffects
 * returns a copy with the W and E8x cells blanked. writeMod stands apart and writes a fixed
 * four-channel module whose sample table is big-endian.
 */
#include "VxXmWriter.h"

#include <cstring>
#include <string>

namespace {

void put8(std::vector<uint8_t>& out, unsigned value)
{
    out.push_back(static_cast<uint8_t>(value));
}

void put16(std::vector<uint8_t>& out, unsigned value)
{
    put8(out, value & 0xFF);
    put8(out, (value >> 8) & 0xFF);
}

void put32(std::vector<uint8_t>& out, uint32_t value)
{
    put16(out, value & 0xFFFF);
    put16(out, value >> 16);
}

// Writes exactly width bytes: text longer than width is cut short, shorter text is padded with
// zeros, and text of width or more characters gets no terminator.
void putText(std::vector<uint8_t>& out, const char* text, size_t width)
{
    const size_t length = strlen(text);
    for (size_t i = 0; i < width; ++i) {
        put8(out, i < length ? static_cast<uint8_t>(text[i]) : 0);
    }
}

void putZeros(std::vector<uint8_t>& out, size_t count)
{
    out.insert(out.end(), count, 0);
}

constexpr unsigned SAMPLE_LENGTH = 64;

// Cells are written row-major, every channel of a row before the next row; a cell that was never
// set reads as an all-zero XmCell, so in packed form it takes the single byte 0x80.
std::vector<uint8_t> packPattern(const XmSong& song, const XmPattern& pattern, XmPacking packing)
{
    std::vector<uint8_t> data;
    for (unsigned row = 0; row < pattern.rows; ++row) {
        for (unsigned channel = 0; channel < song.channels; ++channel) {
            const auto found = pattern.cells.find({row, channel});
            const XmCell cell = found != pattern.cells.end() ? found->second : XmCell{};
            if (packing == XM_UNPACKED) {
                put8(data, cell.note);
                put8(data, cell.instrument);
                put8(data, cell.volume);
                put8(data, cell.effect);
                put8(data, cell.hasParam ? cell.param : 0);
                continue;
            }
            // Bit 0x80 marks a packed cell and each low bit marks one field that follows; for
            // example note 49 with instrument 1 gives 0x83, 49, 1, three bytes in all.
            unsigned flags = 0x80;
            flags |= cell.note ? 0x01 : 0;
            flags |= cell.instrument ? 0x02 : 0;
            flags |= cell.volume ? 0x04 : 0;
            flags |= cell.effect ? 0x08 : 0;
            // A zero param is left out even when hasParam is set, and a cell with hasParam false
            // keeps only its effect type.
            flags |= (cell.param && cell.hasParam) ? 0x10 : 0;
            put8(data, flags);
            if (cell.note) put8(data, cell.note);
            if (cell.instrument) put8(data, cell.instrument);
            if (cell.volume) put8(data, cell.volume);
            if (cell.effect) put8(data, cell.effect);
            if (cell.param && cell.hasParam) put8(data, cell.param);
        }
    }
    return data;
}

void putInstrument(std::vector<uint8_t>& out)
{
    const size_t start = out.size();
    // The 263 is the length of this whole header, this field included: 33 bytes of fields, 206 of
    // zeros and 4 more make 243, and the step below pads the remaining 20.
    put32(out, 263);
    putText(out, "square", 22);
    put8(out, 0);
    put16(out, 1);
    put32(out, 40);
    putZeros(out, 96 + 48 + 48);   // keymap, envelopes
    putZeros(out, 2 + 6 + 2 + 4);  // point counts, sustain and loops, types, vibrato
    put16(out, 0);                 // fadeout
    put16(out, 0);
    putZeros(out, 263 - (out.size() - start));
    // The sample header, then its delta-coded 8-bit data.
    put32(out, SAMPLE_LENGTH);
    put32(out, 0);
    put32(out, SAMPLE_LENGTH);
    put8(out, 64);     // volume
    put8(out, 0);      // finetune
    put8(out, 1);      // forward loop, 8-bit
    put8(out, 128);    // panning
    put8(out, 0);      // relative note
    put8(out, 0);
    putText(out, "square", 22);
    int previous = 0;
    for (unsigned i = 0; i < SAMPLE_LENGTH; ++i) {
        // A square wave of 32 samples at +60 and 32 at -60; as deltas that is 60, then zeros, then
        // 136 (-120 masked to a byte) at the midpoint, then zeros.
        const int value = i < SAMPLE_LENGTH / 2 ? 60 : -60;
        put8(out, static_cast<unsigned>((value - previous) & 0xFF));
        previous = value;
    }
}

} // namespace

void XmPattern::note(unsigned row, unsigned channel, uint8_t key)
{
    // at() inserts a default cell when none exists, so a note can be placed on an empty row;
    // instrument 1 is the only one writeXm writes.
    XmCell& cell = at(row, channel);
    cell.note = key;
    cell.instrument = 1;
}

void XmPattern::effect(unsigned row, unsigned channel, uint8_t effect, uint8_t param)
{
    // Leaves the cell's note and hasParam untouched, so a note and an effect can share one cell.
    XmCell& cell = at(row, channel);
    cell.effect = effect;
    cell.param = param;
}

std::vector<uint8_t> writeXm(const XmSong& song, XmPacking packing)
{
    std::vector<uint8_t> out;
    putText(out, "Extended Module: ", 17);
    putText(out, "vexlin test", 20);
    put8(out, 0x1A);
    putText(out, "FastTracker v2.00", 20);
    put16(out, 0x0104);
    // Counts the bytes from this field through the order table: 4 for itself, 16 for the eight
    // 16-bit fields and 256 for the orders, 276 in all.
    put32(out, 276);
    put16(out, static_cast<unsigned>(song.orders.size()));
    put16(out, song.restart);
    put16(out, song.channels);
    put16(out, static_cast<unsigned>(song.patterns.size()));
    // The instrument count must agree with whether putInstrument writes one after the patterns.
    put16(out, song.withInstrument ? 1 : 0);
    put16(out, 1);     // linear frequencies
    put16(out, song.speed);
    put16(out, song.bpm);
    for (unsigned i = 0; i < 256; ++i) {
        put8(out, i < song.orders.size() ? song.orders[i] : 0);
    }
    for (const XmPattern& pattern : song.patterns) {
        const std::vector<uint8_t> data = packPattern(song, pattern, packing);
        // Each pattern header is 9 bytes: this length field, a zero byte, the row count and the
        // size of the packed data.
        put32(out, 9);
        put8(out, 0);
        put16(out, pattern.rows);
        put16(out, static_cast<unsigned>(data.size()));
        out.insert(out.end(), data.begin(), data.end());
    }
    if (song.withInstrument) {
        putInstrument(out);
    }
    return out;
}

XmSong withoutSyncEffects(const XmSong& song)
{
    XmSong copy = song;
    for (XmPattern& pattern : copy.patterns) {
        for (auto& entry : pattern.cells) {
            XmCell& cell = entry.second;
            // E8x is effect 0x0E with 8 in the high nibble of its param: 0x83 is cleared, 0x93 is
            // kept.
            if (cell.effect == XM_EFFECT_W || (cell.effect == 0x0E && (cell.param >> 4) == 0x8)) {
                cell.effect = 0;
                cell.param = 0;
            }
        }
    }
    return copy;
}

std::vector<uint8_t> writeMod()
{
    std::vector<uint8_t> out;
    putText(out, "vexlin mod", 20);
    // Each of the 31 entries is 30 bytes: 22 of name, a big-endian length in 16-bit words,
    // finetune, volume, a two-byte loop start and a two-byte loop length.
    for (unsigned sample = 0; sample < 31; ++sample) {
        putText(out, sample == 0 ? "square" : "", 22);
        const unsigned words = sample == 0 ? SAMPLE_LENGTH / 2 : 0;
        put8(out, words >> 8);
        put8(out, words & 0xFF);
        put8(out, 0);
        put8(out, sample == 0 ? 64 : 0);
        put8(out, 0);
        put8(out, 0);
        put8(out, 0);
        // The square's loop covers its 32 words; every empty entry gets a loop length of 1.
        put8(out, sample == 0 ? words : 1);
    }
    put8(out, 1);      // song length
    put8(out, 127);
    putZeros(out, 128);
    putText(out, "M.K.", 4);
    const unsigned period = 428;
    for (unsigned row = 0; row < 64; ++row) {
        for (unsigned channel = 0; channel < 4; ++channel) {
            // Only channel 0 plays, on rows 0, 8, … 56, eight notes in all; 0x10 in the third byte
            // selects the first sample.
            const bool sounding = channel == 0 && row % 8 == 0;
            put8(out, sounding ? (period >> 8) : 0);
            put8(out, sounding ? (period & 0xFF) : 0);
            put8(out, sounding ? 0x10 : 0);
            put8(out, 0);
        }
    }
    for (unsigned i = 0; i < SAMPLE_LENGTH; ++i) {
        // MOD sample bytes are raw signed values, not deltas: -60 is stored as 196.
        put8(out, i < SAMPLE_LENGTH / 2 ? 60 : static_cast<uint8_t>(-60));
    }
    return out;
}
