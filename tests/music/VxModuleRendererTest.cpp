/*
 * Checks the module renderer against hand-built XM songs. Each flow case gives a song, the tick at
 * which each sync must start and the song's length in ticks. The parameterised tests render each
 * song whole, without its sync effects and in many block sizes. The remaining tests drive a
 * VxModuleRenderer directly for seeking, repeat renders, refused input, other formats, cut files
 * and the real test modules. A sync's expected frame is its tick times XM_TICK_FRAMES, so every
 * expectation is counted in ticks.
 */
#include "VxMusicTestSupport.h"
#include "support/VxTestSupport.h"
#include "VxTestSong.h"
#include "platform/audio/VxModuleRenderer.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>

namespace {

// A sync expected at the start of the given tick of the song.
struct TimedSync {
    unsigned value;
    unsigned tick;
};

// One song with the syncs its render must report, listed in the order they must arrive; each
// TEST_P below receives one of these.
struct FlowCase {
    const char* name;
    XmSong song;
    std::vector<TimedSync> syncs;
    unsigned ticks;          // length of the whole song
};

// Failures name the case, not its bytes.
void PrintTo(const FlowCase& c, std::ostream* out)
{
    *out << c.name;
}

// Speed 3 at 125 BPM: three ticks of 882 frames a row.
XmSong flowSong(std::vector<XmPattern> patterns, std::vector<uint8_t> orders)
{
    XmSong song;
    song.channels = 2;
    song.speed = 3;
    song.patterns = std::move(patterns);
    song.orders = std::move(orders);
    // Notes on every pattern, so that the comparisons compare sound.
    for (XmPattern& pattern : song.patterns) {
        // Only even rows get a note, at pitch 40 plus the row (row 6 gets 46), so every pattern
        // makes sound while leaving odd rows free.
        for (unsigned row = 0; row < pattern.rows; row += 2) {
            pattern.note(row, 0, static_cast<uint8_t>(40 + row));
        }
    }
    return song;
}

XmPattern rows(unsigned count)
{
    return XmPattern(count);
}

std::vector<FlowCase> flowCases()
{
    std::vector<FlowCase> cases;
    {
        // Row 0 gives sync 1 at tick 0, and the E85 on row 2 is expected as sync 5 at tick 6. On
        // row 5, channel 0's 7 must come before channel 1's 8 at tick 15 even though channel 1 was
        // set first. A value of 0 still counts, at tick 18. Eight rows of three ticks make 24.
        XmPattern p = rows(8);
        p.effect(0, 0, XM_EFFECT_W, 1);
        p.effect(2, 1, 0x0E, 0x85);
        p.effect(5, 1, XM_EFFECT_W, 8);
        p.effect(5, 0, XM_EFFECT_W, 7);
        p.effect(6, 1, XM_EFFECT_W, 0);
        cases.push_back({"rows in order, channels in order", flowSong({p}, {0}),
            {{1, 0}, {5, 6}, {7, 15}, {8, 15}, {0, 18}}, 24});
    }
    {
        // Pattern a plays rows 0 and 1 (ticks 0-5), where B02 jumps to order 2, so a's row-3 sync
        // and all of b are never heard. c's row 0 lands at tick 6 and its row 3 at tick 15, for 6
        // + 12 = 18 ticks.
        XmPattern a = rows(4), b = rows(4), c = rows(4);
        a.effect(0, 0, XM_EFFECT_W, 1);
        a.effect(1, 1, 0x0B, 0x02);
        a.effect(3, 0, XM_EFFECT_W, 9);
        b.effect(0, 0, XM_EFFECT_W, 9);
        c.effect(0, 1, XM_EFFECT_W, 3);
        c.effect(3, 1, XM_EFFECT_W, 4);
        cases.push_back({"Bxx jumps over an order", flowSong({a, b, c}, {0, 1, 2}),
            {{1, 0}, {3, 6}, {4, 15}}, 18});
    }
    {
        // D02 on a's row 1 ends a after ticks 0-5 and enters b at row 2, so b's two syncs of 9 are
        // skipped. Rows 2 and 3 give ticks 6 and 9, 12 ticks in all.
        XmPattern a = rows(4), b = rows(4);
        a.effect(0, 0, XM_EFFECT_W, 1);
        a.effect(1, 1, 0x0D, 0x02);
        b.effect(0, 0, XM_EFFECT_W, 9);
        b.effect(1, 0, XM_EFFECT_W, 9);
        b.effect(2, 0, XM_EFFECT_W, 2);
        b.effect(3, 0, XM_EFFECT_W, 3);
        cases.push_back({"Dxx breaks into the next pattern", flowSong({a, b}, {0, 1}),
            {{1, 0}, {2, 6}, {3, 9}}, 12});
    }
    {
        // E60 on row 1 marks the loop start and E62 on row 3 sends play back there twice, so rows
        // 1-3 play three times: sync 2 at ticks 3, 12 and 21. Row 4 follows at 30 and row 5 at 33,
        // giving 12 rows or 36 ticks.
        XmPattern p = rows(6);
        p.effect(0, 1, XM_EFFECT_W, 1);
        p.effect(1, 0, 0x0E, 0x60);
        p.effect(1, 1, XM_EFFECT_W, 2);
        p.effect(3, 0, 0x0E, 0x62);
        p.effect(5, 1, XM_EFFECT_W, 5);
        cases.push_back({"E6x loops a row back twice", flowSong({p}, {0}),
            {{1, 0}, {2, 3}, {2, 12}, {2, 21}, {5, 33}}, 36});
    }
    {
        // EE2 holds row 1 for two extra row lengths, 9 ticks from tick 3, yet its sync must be
        // reported once. Row 2 then starts at 12, and the E84 on row 4 is expected as sync 4 at
        // tick 18; 7 rows' worth makes 21 ticks.
        XmPattern p = rows(5);
        p.effect(0, 0, XM_EFFECT_W, 1);
        p.effect(1, 0, 0x0E, 0xE2);
        p.effect(1, 1, XM_EFFECT_W, 2);
        p.effect(2, 1, XM_EFFECT_W, 3);
        p.effect(4, 1, 0x0E, 0x84);
        cases.push_back({"EEx delays the rows after it, its own sync once", flowSong({p}, {0}),
            {{1, 0}, {2, 3}, {3, 12}, {4, 18}}, 21});
    }
    {
        // F06 takes effect on its own row, so row 0 lasts 6 ticks and row 1 starts at 6. F02 on
        // row 2 (tick 12) shortens it to 2 ticks, so row 3 is at 14 and the song ends at 16.
        XmPattern p = rows(4);
        p.effect(0, 0, 0x0F, 0x06);
        p.effect(0, 1, XM_EFFECT_W, 1);
        p.effect(1, 1, XM_EFFECT_W, 2);
        p.effect(2, 0, 0x0F, 0x02);
        p.effect(3, 1, XM_EFFECT_W, 3);
        cases.push_back({"Fxx changes the rows' length", flowSong({p}, {0}),
            {{1, 0}, {2, 6}, {3, 14}}, 16});
    }
    return cases;
}

// gtest parameter names may hold only letters, digits and underscores, so every other character
// becomes '_'. The cast keeps isalnum away from negative char values.
std::string caseName(const char* text)
{
    std::string name = text;
    for (char& c : name) {
        if (!isalnum(static_cast<unsigned char>(c))) {
            c = '_';
        }
    }
    return name;
}

class VxModuleFlow : public ::testing::TestWithParam<FlowCase> {};

TEST_P(VxModuleFlow, SyncsArriveInOrderAtTheirRowsFirstFrame)
{
    const FlowCase& c = GetParam();
    VxRendered rendered;
    ASSERT_TRUE(renderModule(writeXm(c.song), rendered));
    // Samples are interleaved stereo, so half the count is frames; the render must end exactly
    // after the last tick.
    EXPECT_EQ(rendered.frames.size() / 2, static_cast<size_t>(c.ticks) * XM_TICK_FRAMES);
    // Asserted rather than expected so the loop below never indexes past either list.
    ASSERT_EQ(rendered.syncs.size(), c.syncs.size());
    for (size_t i = 0; i < c.syncs.size(); ++i) {
        SCOPED_TRACE("sync " + std::to_string(i));
        EXPECT_EQ(rendered.syncs[i].value, c.syncs[i].value);
        EXPECT_EQ(rendered.syncs[i].frame, static_cast<uint64_t>(c.syncs[i].tick) * XM_TICK_FRAMES);
    }
}

TEST_P(VxModuleFlow, SyncEffectsDoNotChangeTheSound)
{
    const FlowCase& c = GetParam();
    VxRendered with, without;
    ASSERT_TRUE(renderModule(writeXm(c.song), with));
    // The copy stripped of sync effects must match sample for sample and report no syncs. hasSound
    // keeps this from passing on two silent renders.
    ASSERT_TRUE(renderModule(writeXm(withoutSyncEffects(c.song)), without));
    ASSERT_TRUE(hasSound(with.frames));
    EXPECT_TRUE(without.syncs.empty());
    ASSERT_EQ(with.frames.size(), without.frames.size());
    EXPECT_TRUE(with.frames == without.frames);
}

// Any block size gives the same frames and syncs as any other.
TEST_P(VxModuleFlow, BlocksOfAnySizeRenderTheSame)
{
    const FlowCase& c = GetParam();
    const std::vector<uint8_t> module = writeXm(c.song, XM_UNPACKED);
    VxRendered reference;
    // 65536 frames covers the longest case (36 ticks are 31752 frames) in one call, which makes it
    // the reference. Sizes 881, 882 and 883 sit on either side of one tick, while 1 and 7 split
    // each tick over many calls.
    ASSERT_TRUE(renderModule(module, reference, 65536));
    for (uint32_t block : {1u, 7u, 881u, 882u, 883u, 4096u}) {
        SCOPED_TRACE("blocks of " + std::to_string(block));
        VxRendered rendered;
        ASSERT_TRUE(renderModule(module, rendered, block));
        EXPECT_TRUE(rendered.frames == reference.frames);
        ASSERT_EQ(rendered.syncs.size(), reference.syncs.size());
        for (size_t i = 0; i < rendered.syncs.size(); ++i) {
            EXPECT_EQ(rendered.syncs[i].frame, reference.syncs[i].frame);
            EXPECT_EQ(rendered.syncs[i].value, reference.syncs[i].value);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Songs, VxModuleFlow, ::testing::ValuesIn(flowCases()),
    [](const ::testing::TestParamInfo<FlowCase>& info) { return caseName(info.param.name); });

TEST(VxModuleRenderer, SeekLandsOnTheExactFrame)
{
    // Case 3 is the E6x loop, so the targets fall inside replayed rows; 2646 is 3 ticks of 882,
    // the start of row 1 where the loop returns.
    const FlowCase c = flowCases()[3];
    const std::vector<uint8_t> module = writeXm(c.song);
    VxRendered whole;
    ASSERT_TRUE(renderModule(module, whole));
    const uint64_t length = whole.frames.size() / 2;
    VxModuleRenderer renderer;
    ASSERT_TRUE(renderer.load(module.data(), module.size()));
    // Forwards, backwards, to the start and to the very end.
    for (uint64_t target : {uint64_t(5000), uint64_t(1234), uint64_t(0), length - 100, uint64_t(2646), length}) {
        SCOPED_TRACE("seek to " + std::to_string(target));
        ASSERT_TRUE(renderer.seek(target));
        EXPECT_EQ(renderer.getPosition(), target);
        std::vector<int16_t> block(2 * 100);
        const uint32_t count = renderer.render(block.data(), 100, nullptr);
        // A seek to length leaves 0 frames to render; a seek to length - 100 leaves exactly 100.
        ASSERT_EQ(count, std::min<uint64_t>(100, length - target));
        // The block must equal the whole render from the same frame; offsets are doubled for the
        // two interleaved channels.
        EXPECT_TRUE(std::equal(block.begin(), block.begin() + 2 * count, whole.frames.begin() + 2 * static_cast<long>(target)));
    }
    // Past the end: refused.
    EXPECT_FALSE(renderer.seek(length * 100));
}

TEST(VxModuleRenderer, RendersAreDeterministic)
{
    const std::vector<uint8_t> module = writeXm(flowCases()[0].song);
    VxModuleRenderer renderer;
    ASSERT_TRUE(renderer.load(module.data(), module.size()));
    std::vector<int16_t> first, second;
    std::vector<VxSyncEvent> firstSyncs, secondSyncs;
    // The first pass from a fresh load must stop at the end. seek(0) rewinds for a second pass
    // that must match sample for sample and give case 0's five syncs again.
    ASSERT_TRUE(renderer.renderWhole(first, &firstSyncs));
    EXPECT_TRUE(renderer.isEnd());
    ASSERT_TRUE(renderer.seek(0));
    ASSERT_TRUE(renderer.renderWhole(second, &secondSyncs));
    EXPECT_TRUE(first == second);
    EXPECT_EQ(firstSyncs.size(), secondSyncs.size());
    EXPECT_EQ(firstSyncs.size(), 5u);
}

TEST(VxModuleRenderer, RefusesWhatIsNoModule)
{
    struct Refused {
        const char* name;
        std::vector<uint8_t> bytes;
    };
    const std::vector<Refused> cases = {
        {"nothing", {}},
        {"text", std::vector<uint8_t>(2000, 'a')},
        {"a WAV file", makeSound(VX_SOUND_WAV, 44100, 2, 4410)},
        {"an Ogg Vorbis file", makeSound(VX_SOUND_OGG, 44100, 2, 4410)},
    };
    for (const Refused& refused : cases) {
        SCOPED_TRACE(refused.name);
        VxModuleRenderer renderer;
        // A failed load must leave an error text and a renderer whose render returns 0, even when
        // given a null buffer.
        EXPECT_FALSE(renderer.load(refused.bytes.data(), refused.bytes.size()));
        EXPECT_STRNE(renderer.getError(), "");
        EXPECT_EQ(renderer.render(nullptr, 100, nullptr), 0u);
    }
}

// A module in another format plays, with no sync map.
TEST(VxModuleRenderer, PlaysOtherFormatsWithoutSyncs)
{
    const std::vector<uint8_t> mod = writeMod();
    VxRendered rendered;
    ASSERT_TRUE(renderModule(mod, rendered));
    EXPECT_TRUE(hasSound(rendered.frames));
    EXPECT_TRUE(rendered.syncs.empty());
    VxModuleRenderer renderer;
    ASSERT_TRUE(renderer.load(mod.data(), mod.size()));
    EXPECT_FALSE(renderer.hasSyncMap());
}

// Every cut of a module either loads and plays to an end or is refused.
TEST(VxModuleRenderer, TruncatedModulesDoNotCrash)
{
    const std::vector<uint8_t> whole = writeXm(flowCases()[1].song);
    // Cuts are taken every 37 bytes, from empty up to one short of the whole file. A cut that
    // loads must still render to its end rather than hang or fail.
    for (size_t length = 0; length < whole.size(); length += 37) {
        SCOPED_TRACE("first " + std::to_string(length) + " bytes");
        const std::vector<uint8_t> cut(whole.begin(), whole.begin() + static_cast<long>(length));
        VxModuleRenderer renderer;
        if (!renderer.load(cut.data(), cut.size())) {
            continue;
        }
        std::vector<int16_t> frames;
        std::vector<VxSyncEvent> syncs;
        EXPECT_TRUE(renderer.renderWhole(frames, &syncs));
        EXPECT_TRUE(renderer.isEnd());
    }
}

// The real modules play to their end; the position only moves forwards.
TEST(VxModuleRenderer, RealModulesPlayToTheirEnd)
{
    for (const std::string& name : listTestModules()) {
        SCOPED_TRACE(name);
        const std::vector<uint8_t> bytes = readTestFile(vxTestDataPath("xm/" + name));
        VxModuleRenderer renderer;
        ASSERT_TRUE(renderer.load(bytes.data(), bytes.size())) << renderer.getError();
        EXPECT_TRUE(renderer.hasSyncMap());
        std::vector<int16_t> block(2 * 8192);
        uint64_t previous = 0;
        uint64_t total = 0;
        // The position must equal the frames returned so far, while the 30-minute cap stops a
        // module that never reports its end.
        while (!renderer.isEnd()) {
            const uint32_t count = renderer.render(block.data(), 8192, nullptr);
            total += count;
            ASSERT_GE(renderer.getPosition(), previous);
            ASSERT_EQ(renderer.getPosition(), total);
            previous = renderer.getPosition();
            ASSERT_LT(total, 30ull * 60 * VX_AUDIO_RATE) << "no end after 30 minutes";
        }
        EXPECT_GT(total, 0u);
        // The replayer's estimate and the frames rendered agree within a tick or two.
        EXPECT_NEAR(static_cast<double>(total) / VX_AUDIO_RATE * 1000.0, renderer.getEstimatedLengthMs(), 100.0);
    }
}

} // namespace
