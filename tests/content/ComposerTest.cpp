// The composer: a score is read or refused with a reason naming the line, and
// what it writes reads back as the notes and commands the score holds.

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <ostream>

#include "Score.h"
#include "Synth.h"
#include "ContentSong.h"
#include "XmWriter.h"
#include "tools/xmmeasure/VxModuleProbe.h"

namespace {

const char* kHead =
    "speed 6\nbpm 120\n"
    "instrument kick drum tone=150 toneend=40\n"
    "instrument bass synth wave=saw env=0:64,4:40 sustain=1\n"
    "clip beat kick step=4\n  x . x .\n"
    "clip line bass step=2\n  A1 . C2 - E2+A2 . . .\n"
    "pattern p rows=16\n  1 beat\n  2 line\n";

// A score must pass both parsing and checking; "score" is the name used as the prefix of error
// locations.
bool compile(const std::string& text, xmc::Score& score, std::string& error) {
    return xmc::parseScore(text, "score", score, error) && xmc::checkScore(score, "score", error);
}

struct BadScore {
    const char* name;
    const char* song;  // appended to kHead
    const char* reason;
};

// Test lists and failures name the case, not its bytes.
void PrintTo(const BadScore& c, std::ostream* out)
{
    *out << c.name;
}

const BadScore kBadScores[] = {
    {"UnknownCommand", "song\n  p\n    0 prism sideways\n", "score:14: unknown script command 'prism sideways'"},
    {"SwitchedOnTwice", "song\n  p\n    0 prism on\n    4 prism on\n", "score:15: 'prism on' but prism is already on"},
    {"ChangedWhileOff", "song\n  p\n    0 blobs wire\n", "score:14: 'blobs wire' while blobs is off"},
    {"EndWhileOn", "song\n  p\n    0 locks on\n    8 end\n", "score:15: end while locks is still on"},
    {"NoEnd", "song\n  p\n    0 stars on\n    4 stars off\n", "the script never ends"},
    {"MusicAfterEnd", "song\n  p\n    0 end\n  p\n", "score:15: pattern after the end"},
    {"RowOutsidePattern", "song\n  p\n    16 end\n", "score:14: row 16 outside pattern 'p'"},
    {"RowsOutOfOrder", "song\n  p\n    8 prism on\n    4 prism off\n", "score:15: script rows must rise"},
    {"UnknownPattern", "song\n  q\n    0 end\n", "score:13: unknown pattern 'q'"},
    {"BadNote", "clip odd bass\n  H4\nsong\n  p\n    0 end\n", "score:13: bad note 'H4'"},
    {"UnknownInstrument", "clip odd flute\n  A4\nsong\n  p\n    0 end\n", "clip 'odd' uses unknown instrument 'flute'"},
    {"ChordPastLastChannel", "pattern wide\n  31 line\nsong\n  p\n    0 end\n", "runs past channel 31"},
    {"TooManyWords",
     "song\n  p\n    0 words on\n    1 words next\n    2 words next\n    3 words next\n    4 words next\n"
     "    5 words next\n    6 words next\n    7 words next\n    8 words next\n    9 words next\n"
     "    10 words next\n    11 words next\n    12 words next\n    13 words next\n    14 words next\n"
     "    15 words next\n  p\n    0 words next\n",
     "'words next' past the sixteenth word"},
};

class RefusedScore : public ::testing::TestWithParam<BadScore> {};

TEST_P(RefusedScore, NamesTheFault) {
    xmc::Score score;
    std::string error;
    // The error only has to contain the reason, so extra context around it does not fail the case.
    ASSERT_FALSE(compile(std::string(kHead) + GetParam().song, score, error));
    EXPECT_NE(error.find(GetParam().reason), std::string::npos) << error;
}

INSTANTIATE_TEST_SUITE_P(Scores, RefusedScore, ::testing::ValuesIn(kBadScores),
                         [](const ::testing::TestParamInfo<BadScore>& info) { return info.param.name; });

TEST(Composer, WritesTheNotesAndCommandsOfTheScore) {
    xmc::Score score;
    std::string error;
    // Prism on and prism off both write parameter 1 and prism phase writes 2, so one command
    // toggles a scene and another changes it.
    ASSERT_TRUE(compile(std::string(kHead) +
                            "song\n  p\n    0 prism on\n    8 prism phase\n  p\n    4 prism off\n    12 end\n",
                        score, error))
        << error;
    XmSong song;
    // Checks the module by reading it back rather than by comparing bytes.
    ASSERT_TRUE(readXm(xmc::buildModule(score), song, error)) << error;
    EXPECT_EQ(song.speed, 6);
    EXPECT_EQ(song.bpm, 120);
    EXPECT_EQ(song.instruments, 2);
    // Kick on 1, bass on 2, the chord's second voice on 3, the script on 4.
    // The bass line's key-off reaches both voices.
    EXPECT_EQ(song.channels, 4);
    EXPECT_EQ(song.order.size(), 2u);
    EXPECT_NE(song.order[0], song.order[1]) << "different scripts need different patterns";
    // Two orders of 16 rows; at speed 6 and 120 bpm a row lasts 6 × 2.5 / 120 = 0.125 s, so 4 s.
    // The end at row 12 does not shorten the counted length.
    EXPECT_DOUBLE_EQ(song.seconds, 32 * 0.125);

    struct Expected { int order, row, channel, note, instrument, effect, param; };
    // Fields are order, row, 0-based channel, note, instrument, effect, param. Notes follow
    // NoteNames: C1 is 13, so A1 is 22, C2 25, E2 29, A2 34; the kick plays 49, which is C4; 97 is
    // where the key-off falls.
    const Expected expected[] = {
        {0, 0, 0, 49, 1, 0, 0},     {0, 0, 1, 22, 2, 0, 0},   {0, 0, 3, 0, 0, 0x20, 1},
        {0, 4, 1, 25, 2, 0, 0},     {0, 6, 1, 97, 0, 0, 0},   {0, 6, 2, 97, 0, 0, 0},
        {0, 8, 1, 29, 2, 0, 0},     {0, 8, 2, 34, 2, 0, 0},   {0, 8, 0, 49, 1, 0, 0},
        {0, 8, 3, 0, 0, 0x20, 2},   {1, 0, 1, 22, 2, 0, 0},   {1, 4, 3, 0, 0, 0x20, 1},
        {1, 12, 3, 0, 0, 0x20, 0},
    };
    for (const Expected& e : expected) {
        SCOPED_TRACE("order " + std::to_string(e.order) + " row " + std::to_string(e.row) +
                     " channel " + std::to_string(e.channel));
        // Takes the first cell at that position, so a duplicate cell at the same place would go
        // unchecked.
        auto found = std::find_if(song.cells.begin(), song.cells.end(), [&](const XmCell& c) {
            return c.order == e.order && c.row == e.row && c.channel == e.channel;
        });
        ASSERT_NE(found, song.cells.end());
        EXPECT_EQ(found->note, e.note);
        EXPECT_EQ(found->instrument, e.instrument);
        EXPECT_EQ(found->effect, e.effect);
        EXPECT_EQ(found->param, e.param);
    }
    // The end command is the one cell whose parameter is 0 on the script channel.
    int ends = 0;
    // Counts across every channel, so an end written anywhere besides the script channel would
    // also be caught.
    for (const XmCell& c : song.cells) ends += (c.effect == 0x20 && c.param == 0);
    EXPECT_EQ(ends, 1);
}

TEST(Composer, NoteNames) {
    struct Row { const char* name; int note; };
    // 0 means refused. Each octave adds 12 from C0 = 1, so A4 = 1 + 48 + 9 = 58 and B7 = 96 is the
    // top; Cb0 falls below C0, and H4, C, C10 and A# are malformed.
    const Row rows[] = {{"C0", 1}, {"C4", 49}, {"A4", 58}, {"C#4", 50}, {"Db4", 50},
                        {"B7", 96}, {"Cb0", 0}, {"H4", 0}, {"C", 0}, {"C10", 0}, {"A#", 0}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(xmc::parseNoteName(row.name), row.note);
    }
}

// A looped tone must join its end to its start without a click: the step
// across the loop point is no larger than the steps inside the sample.
TEST(Composer, LoopedTonesJoinSeamlessly) {
    const char* waves[] = {"sine", "triangle", "square", "saw", "pulse"};
    for (const char* wave : waves) {
        for (double detune : {0.0, 9.0}) {
            SCOPED_TRACE(std::string(wave) + " detune " + std::to_string(detune));
            xmc::InstrumentDef inst;
            inst.name = "t";
            inst.wave = wave;
            inst.detuneCents = detune;
            inst.length = 0.3;
            xmc::SampleData data = xmc::renderInstrument(inst);
            ASSERT_GT(data.frames.size(), 1000u);
            // The whole sample is the loop, so the jump from the last frame back to the first is
            // played on every pass.
            EXPECT_EQ(data.loopStart, 0u);
            EXPECT_EQ(data.loopLength, data.frames.size());
            int largest = 0;
            for (size_t i = 1; i < data.frames.size(); ++i)
                largest = std::max(largest, std::abs(data.frames[i] - data.frames[i - 1]));
            // The wrap step from the last frame to the first may be no larger than the largest
            // step between neighbouring frames.
            EXPECT_LE(std::abs(data.frames.front() - data.frames.back()), largest);
        }
    }
}

// A note sounds at its pitch: the frequency of a rendered sine, counted by its
// rising zero crossings, for notes across the range the score uses.
TEST(Composer, NotesPlayInTune) {
    struct Row { const char* note; double hertz; };
    const Row rows[] = {{"A1", 55.0}, {"C4", 261.63}, {"A4", 440.0}, {"E5", 659.26}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.note);
        // One note with step 32 fills the whole 32-row pattern, so the tone sounds for the full 4
        // s the song lasts.
        std::string text = std::string("speed 6\nbpm 120\ninstrument s synth wave=sine env=0:64\n") +
                           "clip c s step=32\n  " + row.note + "\npattern p rows=32\n  1 c\n" +
                           "song\n  p\n    31 end\n";
        xmc::Score score;
        std::string error;
        ASSERT_TRUE(compile(text, score, error)) << error;
        std::vector<uint8_t> module = xmc::buildModule(score);
        std::vector<float> stereo;
        ASSERT_TRUE(vxRenderModule(module.data(), module.size(), 44100, stereo, error)) << error;
        // One second from half a second in, away from the attack.
        ASSERT_GT(stereo.size(), 2u * 44100 * 3 / 2);
        int crossings = 0;
        size_t first = 0, last = 0;
        for (size_t i = 44100 / 2; i < 44100 * 3 / 2; ++i) {
            // Even indices are the left channel; a crossing is a sample below zero followed by one
            // at or above it.
            if (stereo[2 * (i - 1)] < 0 && stereo[2 * i] >= 0) {
                if (crossings == 0) first = i;
                last = i;
                ++crossings;
            }
        }
        ASSERT_GT(crossings, 10);
        // Crossings minus one whole periods lie between the first and last crossing: for A4, about
        // 440 crossings over about 44,000 frames give about 440 Hz, and the tolerance of 0.3%
        // allows ±1.32 Hz.
        double hertz = (crossings - 1) * 44100.0 / (last - first);
        EXPECT_NEAR(hertz, row.hertz, row.hertz * 0.003);
    }
}

TEST(Composer, DrumsFadeToSilence) {
    xmc::InstrumentDef inst;
    inst.name = "snare";
    inst.kind = "drum";
    inst.toneStart = 200;
    inst.toneEnd = 150;
    inst.noise = 0.8;
    inst.length = 0.3;
    xmc::SampleData data = xmc::renderInstrument(inst);
    ASSERT_FALSE(data.frames.empty());
    EXPECT_EQ(data.loopLength, 0u);
    // The final sample must be near zero on the int16 scale of ±32,767.
    EXPECT_LT(std::abs(data.frames.back()), 200) << "the hit ends in a click";
    int peak = 0;
    for (int16_t v : data.frames) peak = std::max(peak, std::abs(static_cast<int>(v)));
    // Above 30,000 of 32,767 shows the hit is rendered near full scale and the fade check is not
    // met by a quiet sample.
    EXPECT_GT(peak, 30000);
}

}  // namespace
