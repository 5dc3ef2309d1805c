// The show's music as the build leaves it in data/music.xm: both replayers
// load it and agree on its length, its level, and the script it carries.

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "ContentPaths.h"
#include "ContentSong.h"
#include "tools/xmmeasure/VxModuleProbe.h"

namespace {

// Cells with this effect make up the script; each one's parameter is the command it sends.
constexpr uint8_t kSync = 0x20;

std::vector<uint8_t> readMusic() {
    std::ifstream in(contentBuildDir() + "/data/music.xm", std::ios::binary);
    // A missing file gives an empty vector, which SetUp reports as missing.
    return std::vector<uint8_t>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

class ShowMusic : public ::testing::Test {
protected:
    void SetUp() override {
        bytes = readMusic();
        ASSERT_FALSE(bytes.empty()) << "data/music.xm missing";
        std::string error;
        ASSERT_TRUE(readXm(bytes, song, error)) << error;
        for (const XmCell& cell : song.cells)
            if (cell.effect == kSync) script.push_back(cell);
        ASSERT_FALSE(script.empty());
    }
    std::vector<uint8_t> bytes;
    XmSong song;
    std::vector<XmCell> script;
};

TEST_F(ShowMusic, BothReplayersLoadItAndAgreeOnItsLength) {
    VxModuleLength openmpt = vxModuleLengthOpenmpt(bytes.data(), bytes.size());
    VxModuleLength xmp = vxModuleLengthXmp(bytes.data(), bytes.size());
    ASSERT_TRUE(openmpt.loaded) << openmpt.error;
    ASSERT_TRUE(xmp.loaded) << xmp.error;
    // The two probes must agree within 0.1 s with each other and with the length summed from the
    // rows.
    EXPECT_NEAR(openmpt.seconds, xmp.seconds, 0.1);
    EXPECT_NEAR(openmpt.seconds, song.seconds, 0.1) << "the replayer and the rows disagree";
    EXPECT_GE(openmpt.seconds, 150.0);
    EXPECT_LE(openmpt.seconds, 240.0);
}

TEST_F(ShowMusic, IsMixedWithoutClippingAtAnEvenLevel) {
    std::vector<float> stereo;
    std::string error;
    ASSERT_TRUE(vxRenderModule(bytes.data(), bytes.size(), 44100, stereo, error)) << error;
    // At least 150 s of stereo at 44,100 Hz, matching the lower bound on length.
    ASSERT_GT(stereo.size(), 44100u * 2 * 150);
    double peak = 0, sum = 0;
    for (float v : stereo) {
        peak = std::fmax(peak, std::fabs(v));
        sum += static_cast<double>(v) * v;
    }
    double peakDb = 20 * std::log10(peak);
    // RMS over both channels together; -18 to -14 dBFS is an RMS amplitude from about 0.126 to
    // 0.2, while a peak below -0.5 dBFS stays under about 0.944.
    double rmsDb = 20 * std::log10(std::sqrt(sum / stereo.size()));
    std::printf("peak %.2f dBFS, RMS %.2f dBFS\n", peakDb, rmsDb);
    EXPECT_LT(peakDb, -0.5);
    EXPECT_GT(rmsDb, -18.0);
    EXPECT_LT(rmsDb, -14.0);
}

TEST_F(ShowMusic, ScriptUsesEveryCommandAndEndsAfterTheLastNote) {
    std::set<int> used;
    std::printf("%9s %5s %4s %4s\n", "time", "order", "row", "cmd");
    for (const XmCell& cell : script) {
        used.insert(cell.param);
        std::printf("%9.3f %5d %4d %4d\n", cell.seconds, cell.order, cell.row, cell.param);
    }
    for (int command = 0; command <= 31; ++command)
        EXPECT_TRUE(used.count(command)) << "command " << command << " never sent";
    EXPECT_EQ(script.back().param, 0) << "the script does not end with command 0";
    // Command 0 is the end, so it may appear only as the final script cell.
    for (size_t i = 0; i + 1 < script.size(); ++i) EXPECT_NE(script[i].param, 0) << "early end";
    double lastNote = 0;
    for (const XmCell& cell : song.cells)
        if (cell.note && cell.note < 97) lastNote = cell.seconds;
    // The last note has time to ring out before the show stops.
    EXPECT_GE(script.back().seconds, lastNote + 2.0);
}

TEST_F(ShowMusic, ScriptHasAChannelOfItsOwn) {
    std::set<int> channels;
    for (const XmCell& cell : script) channels.insert(cell.channel);
    ASSERT_EQ(channels.size(), 1u);
    int scriptChannel = *channels.begin();
    for (const XmCell& cell : song.cells) {
        if (cell.channel != scriptChannel) continue;
        EXPECT_EQ(cell.effect, kSync);
        EXPECT_EQ(cell.note, 0);
        EXPECT_EQ(cell.instrument, 0);
    }
}

// Scenes go on and off in pairs, parameter changes arrive while their scene
// is on, and everything is off when the show ends.
TEST_F(ShowMusic, ScriptSwitchesScenesSensibly) {
    const std::map<int, int> sceneOfChange = {{2, 1},  {8, 7},   {9, 7},   {13, 7}, {14, 7},
                                              {11, 10}, {18, 15}, {23, 17}, {31, 30}};
    const std::set<int> scenes = {1, 3, 4, 5, 6, 7, 10, 12, 15, 16, 17, 19, 20, 21, 22, 24, 25, 29, 30};
    std::map<int, bool> on;
    int wordsShown = 0;
    for (const XmCell& cell : script) {
        SCOPED_TRACE("command " + std::to_string(cell.param) + " at " + std::to_string(cell.seconds) + " s");
        if (scenes.count(cell.param)) {
            // One command both switches a scene on and off, so each occurrence flips its state;
            // operator[] starts an unseen scene as off.
            on[cell.param] = !on[cell.param];
            // Set on both toggles of scene 10, so each time the words scene starts it counts its
            // first word; each command 11 adds one. On plus fifteen "next" reaches 16, and one
            // more fails, as the composer's TooManyWords case refuses.
            if (cell.param == 10) wordsShown = 1;
        }
        auto change = sceneOfChange.find(cell.param);
        if (change != sceneOfChange.end()) {
            EXPECT_TRUE(on[change->second]) << "change for scene " << change->second << " while it is off";
            // Changes fall on the beat.
            EXPECT_EQ(cell.row % 4, 0);
            if (cell.param == 11) {
                EXPECT_LE(++wordsShown, 16);
            }
        }
    }
    for (const auto& state : on) EXPECT_FALSE(state.second) << "scene " << state.first << " left on";
}

// The flash finale is stepped by hand, on the beat, through all pictures.
TEST_F(ShowMusic, FlashFinaleIsSteppedOnTheBeat) {
    int steps = 0;
    for (const XmCell& cell : script) {
        if (cell.param != 31) continue;
        ++steps;
        EXPECT_EQ(cell.row % 4, 0) << "at order " << cell.order << " row " << cell.row;
    }
    // Command 31 is a change belonging to scene 30 in sceneOfChange, so every step also needs that
    // scene on.
    EXPECT_GE(steps, 19);
}

}  // namespace
