/*
 * Builds the test songs: the default XmSong with one looped 64-frame square-wave instrument, a
 * copy of a song with its sync effects blanked, and a hand-assembled four-channel M.K. module
 * playing the same square wave. put8 and putText only append to a growing vector, so writeMod must
 * emit the MOD layout strictly in file order: title, 31 sample headers, order data, signature, one
 * pattern, then sample data.
 */
#include "VxTestSong.h"

#include <cstring>

namespace {

constexpr unsigned SAMPLE_LENGTH = 64;

void put8(std::vector<uint8_t>& out, unsigned value)
{
    out.push_back(static_cast<uint8_t>(value));
}

void putText(std::vector<uint8_t>& out, const char* text, size_t width)
{
    // Writes exactly width bytes: text longer than width is cut, and shorter text is padded with
    // zero bytes.
    const size_t length = strlen(text);
    for (size_t i = 0; i < width; ++i) {
        put8(out, i < length ? static_cast<uint8_t>(text[i]) : 0);
    }
}

// One period of a square wave, half up and half down.
int8_t squareAt(unsigned frame)
{
    // Frames 0 to 31 give 60 and frames 32 to 63 give -60, so a loop over all 64 frames repeats
    // one whole period.
    return frame < SAMPLE_LENGTH / 2 ? 60 : -60;
}

} // namespace

XmSong::XmSong()
{
    title = "vexlin test";
    tracker = "FastTracker v2.00";
    channels = 2;
    speed = 3;
    bpm = 125;
    orders = {0};
    patterns = {XmPattern(XM_TEST_ROWS)};
    xmc::XmInstrument square;
    square.name = "square";
    square.sample.eightBit = true;
    for (unsigned i = 0; i < SAMPLE_LENGTH; ++i) {
        square.sample.frames.push_back(squareAt(i));
    }
    // The loop covers all 64 frames, so the waveform repeats for as long as a note is held.
    square.sample.loopLength = SAMPLE_LENGTH;
    instruments = {square};
}

XmSong withoutSyncEffects(const XmSong& song)
{
    XmSong copy = song;
    for (xmc::XmPattern& pattern : copy.patterns) {
        for (auto& entry : pattern.cells) {
            XmCell& cell = entry.second;
            // Only W and E8x are cleared, meaning effect 0x0E with 8 in the parameter's high
            // nibble; E7x, E9x and every other effect stay as they are.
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
    for (unsigned sample = 0; sample < 31; ++sample) {
        putText(out, sample == 0 ? "square" : "", 22);
        // MOD sample lengths count 16-bit words: 64 one-byte frames are 32 words, written
        // big-endian over the next two bytes.
        const unsigned words = sample == 0 ? SAMPLE_LENGTH / 2 : 0;
        put8(out, words >> 8);
        put8(out, words & 0xFF);
        put8(out, 0);
        put8(out, sample == 0 ? 64 : 0);
        put8(out, 0);
        put8(out, 0);
        put8(out, 0);
        // The last two header bytes are the loop length in words, big-endian: the square loops
        // over all 32 words, and unused samples get the customary length 1.
        put8(out, sample == 0 ? words : 1);
    }
    put8(out, 1);      // song length
    put8(out, 127);
    // The 128-entry order table is all zero, so the single played position is pattern 0.
    out.insert(out.end(), 128, 0);
    putText(out, "M.K.", 4);
    const unsigned period = 428;
    for (unsigned row = 0; row < 64; ++row) {
        for (unsigned channel = 0; channel < 4; ++channel) {
            // Only channel 0 sounds, on rows 0, 8, ..., 56, which makes eight notes in 64 rows;
            // every other cell is four zero bytes.
            const bool sounding = channel == 0 && row % 8 == 0;
            put8(out, sounding ? (period >> 8) : 0);
            put8(out, sounding ? (period & 0xFF) : 0);
            // 0x10 puts sample number 1 in the high nibble of the third cell byte.
            put8(out, sounding ? 0x10 : 0);
            put8(out, 0);
        }
    }
    // The sample data follows the single pattern, one signed byte per frame.
    for (unsigned i = 0; i < SAMPLE_LENGTH; ++i) {
        put8(out, static_cast<uint8_t>(squareAt(i)));
    }
    return out;
}
