// The show's script as the engine's music layer plays it, and as the xmsync
// tool lists it: the same commands at the same moments as the bytes say.

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "ContentPaths.h"
#include "ContentSong.h"
#include "platform/audio/VxModuleRenderer.h"

namespace {

// The rate the renderer's sync frames are counted in; a sync's frame divided by it gives seconds.
constexpr double kRate = 44100.0;

// The replayer makes each tick a whole number of frames, so its clock drifts
// from the exact row times by a small fraction.
double tolerance(double seconds) { return 0.03 + seconds * 0.002; }

// Returns an empty vector when the file cannot be opened, which SetUp asserts against.
std::vector<uint8_t> readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

class ShowScript : public ::testing::Test {
protected:
    // Parses the built module with readXm and keeps the cells whose effect is 0x20, in playing
    // order. The tests treat these as the commands written in the score and match them one for
    // one, in order, with the sync events the renderer reports.
    void SetUp() override {
        bytes = readFile(contentBuildDir() + "/data/music.xm");
        ASSERT_FALSE(bytes.empty()) << "data/music.xm missing";
        XmSong song;
        std::string error;
        ASSERT_TRUE(readXm(bytes, song, error)) << error;
        for (const XmCell& cell : song.cells)
            if (cell.effect == 0x20) written.push_back(cell);
        ASSERT_FALSE(written.empty());
    }
    std::vector<uint8_t> bytes;
    std::vector<XmCell> written;
};

// The capture stops on the music's last frame, learnt without a render.
TEST_F(ShowScript, SkippingToTheEndFindsTheRendersLastFrame) {
    // Renders the whole module with one renderer and skips a second one straight to the end. The
    // skip must stop where the render ended, which the test expects to be half the render's sample
    // count. It must also report the same sync frames and values in the same order.
    VxModuleRenderer rendered;
    ASSERT_TRUE(rendered.load(bytes.data(), bytes.size())) << rendered.getError();
    std::vector<int16_t> frames;
    std::vector<VxSyncEvent> renderedSyncs;
    ASSERT_TRUE(rendered.renderWhole(frames, &renderedSyncs));
    VxModuleRenderer skipped;
    ASSERT_TRUE(skipped.load(bytes.data(), bytes.size()));
    std::vector<VxSyncEvent> skippedSyncs;
    ASSERT_TRUE(skipped.skipToEnd(&skippedSyncs));
    EXPECT_EQ(skipped.getPosition(), frames.size() / 2);
    ASSERT_EQ(skippedSyncs.size(), renderedSyncs.size());
    for (size_t i = 0; i < skippedSyncs.size(); ++i) {
        SCOPED_TRACE("command " + std::to_string(i));
        EXPECT_EQ(skippedSyncs[i].frame, renderedSyncs[i].frame);
        EXPECT_EQ(skippedSyncs[i].value, renderedSyncs[i].value);
    }
}

TEST_F(ShowScript, PlaysThroughTheMusicLayerAsWritten) {
    VxModuleRenderer renderer;
    ASSERT_TRUE(renderer.load(bytes.data(), bytes.size())) << renderer.getError();
    ASSERT_TRUE(renderer.hasSyncMap());
    std::vector<int16_t> frames;
    std::vector<VxSyncEvent> played;
    ASSERT_TRUE(renderer.renderWhole(frames, &played));
    ASSERT_EQ(played.size(), written.size());
    // Prints each command's time, order, row and value so the timing can be read in the test log.
    std::printf("%9s %5s %4s %4s\n", "time", "order", "row", "cmd");
    for (size_t i = 0; i < played.size(); ++i) {
        const VxSyncEvent& sync = played[i];
        double seconds = sync.frame / kRate;
        std::printf("%9.3f %5u %4u %4u\n", seconds, sync.order, sync.row, sync.value);
        SCOPED_TRACE("command " + std::to_string(i));
        EXPECT_EQ(sync.value, written[i].param);
        EXPECT_EQ(sync.order, written[i].order);
        EXPECT_EQ(sync.row, written[i].row);
        // Example: a command written at 100 s may play up to 0.23 s away, which is 0.03 + 100 ×
        // 0.002.
        EXPECT_NEAR(seconds, written[i].seconds, tolerance(written[i].seconds));
    }
    // Peak is the largest absolute sample and RMS the root of the mean squared sample, both taken
    // over the whole render and given relative to 32768 as full scale.
    int peak = 0;
    double sum = 0;
    for (int16_t v : frames) {
        peak = std::max(peak, std::abs(static_cast<int>(v)));
        sum += static_cast<double>(v) * v;
    }
    double rmsDb = 20 * std::log10(std::sqrt(sum / frames.size()) / 32768.0);
    std::printf("music layer: peak %.2f dBFS, RMS %.2f dBFS\n", 20 * std::log10(peak / 32768.0), rmsDb);
    // The render's RMS must lie between -18 and -14 dBFS.
    EXPECT_GT(rmsDb, -18.0);
    EXPECT_LT(rmsDb, -14.0);
    EXPECT_GT(peak, 3000) << "the music layer plays it nearly silent";
    // 32767 × 944 / 1000 is 30932 in integer arithmetic, about 0.944 of full scale, which is -0.5
    // dBFS.
    EXPECT_LT(peak, 32767 * 944 / 1000) << "the music layer's render reaches -0.5 dBFS";
}

// Runs the xmsync tool on the built module and parses its listing. The listing must name the same
// commands as readXm, at the same times within the tolerance. It must also use every value from 0
// to 31 and end on value 0.
TEST_F(ShowScript, XmsyncListsEveryCommandAndTheEndLast) {
    std::string listing = contentBuildDir() + "/content-rebuild-xmsync.txt";
    std::string command = std::string("'") + VX_XMSYNC + "' '" + contentBuildDir() +
                          "/data/music.xm' > '" + listing + "'";
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
    std::ifstream in(listing);
    std::string line;
    std::vector<int> values;
    std::vector<double> times;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#') continue;
        std::istringstream fields(line);
        double time = 0;
        int order = 0, pattern = 0, row = 0, channel = 0, value = 0;
        // A listing line holds time, order, pattern, row, channel and value. Only time and value
        // are compared, and a line that does not parse fails the test with the line shown.
        ASSERT_TRUE(fields >> time >> order >> pattern >> row >> channel >> value) << line;
        times.push_back(time);
        values.push_back(value);
    }
    ASSERT_EQ(values.size(), written.size());
    std::set<int> used(values.begin(), values.end());
    for (int value = 0; value <= 31; ++value) EXPECT_TRUE(used.count(value)) << "value " << value;
    EXPECT_EQ(values.back(), 0);
    for (size_t i = 0; i < values.size(); ++i) {
        SCOPED_TRACE("line " + std::to_string(i));
        EXPECT_EQ(values[i], written[i].param);
        EXPECT_NEAR(times[i], written[i].seconds, tolerance(written[i].seconds));
    }
}

}  // namespace
