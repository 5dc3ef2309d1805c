// orimund-capture run on a small copy of the show's data: it stops by
// itself when the music has no end command, refuses a start past the end,
// and an interrupted run keeps nothing under a final name.

#include "music/VxTestSong.h"
#include "support/VxTestSupport.h"
#include "tools/capture/VxProcess.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

namespace fs = std::filesystem;

namespace {

constexpr double WAIT_SECONDS = 240.0;   // far beyond any of these runs

std::string buildDir()
{
    const char* dir = getenv("VX_BUILD_DIR");
    return dir ? dir : ".";
}

std::string readText(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
}

void writeBytes(const std::string& path, const std::vector<uint8_t>& bytes)
{
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// A song of `loops` times 16 rows (about a second each) without any sync effect.
std::vector<uint8_t> songWithoutEnd(unsigned loops)
{
    XmSong song;
    song.patterns[0].note(0, 0, XM_TEST_KEY);
    song.orders.assign(loops, 0);
    return writeXm(song);
}

// Names in folder that a finished capture would own, or a part of one.
std::vector<std::string> outputsIn(const std::string& folder)
{
    std::vector<std::string> names;
    std::error_code failure;
    for (fs::directory_iterator entry(folder, failure), end; !failure && entry != end; entry.increment(failure)) {
        const std::string name = entry->path().filename().string();
        if (name.rfind("frame-", 0) == 0 || name.rfind("music.wav", 0) == 0 || name.rfind("syncs.tsv", 0) == 0 ||
            name.rfind("orimund.mp4", 0) == 0 || name.find(".part") != std::string::npos) {
            names.push_back(name);
        }
    }
    return names;
}

// A working folder holding data/ with the show's pictures and a chosen module.
class CaptureRun : public testing::Test {
protected:
    void SetUp() override
    {
        work = vxMakeTempFolder("orimund-capture-run-");
        ASSERT_FALSE(work.empty());
        ASSERT_TRUE(fs::create_directory(work + "/data"));
        for (const fs::directory_entry& entry : fs::directory_iterator(buildDir() + "/data")) {
            if (entry.path().extension() == ".png") {
                // Copies: the storage locks what it opens, and other runs read the build's data.
                fs::copy_file(entry.path(), work + "/data/" + entry.path().filename().string());
            }
        }
        out = work + "/out";
    }
    void TearDown() override { vxRemoveTree(work); }

    bool start(VxChildProcess& process, const std::vector<std::string>& options)
    {
        std::vector<std::string> arguments{"orimund-capture"};
        arguments.insert(arguments.end(), options.begin(), options.end());
        if (std::find(options.begin(), options.end(), "--dry-run") == options.end()) {
            arguments.push_back(out);
        }
        // The capture reads data/ from its working folder.
        const fs::path before = fs::current_path();
        fs::current_path(work);
        const bool started = process.start(fs::absolute(before / buildDir() / "orimund-capture").string(), arguments,
                                           work + "/said.txt");
        fs::current_path(before);
        return started;
    }

    int run(const std::vector<std::string>& options)
    {
        VxChildProcess process;
        if (!start(process, options)) {
            return -1;
        }
        return process.finishWithin(WAIT_SECONDS);
    }

    std::string said() const { return readText(work + "/said.txt"); }

    std::string work;
    std::string out;
};

TEST_F(CaptureRun, MusicWithoutEndCommandStopsAfterItsLastSampleAndSaysSo)
{
    writeBytes(work + "/data/music.xm", songWithoutEnd(1));   // 16 rows x 3 ticks x 882 frames
    ASSERT_EQ(run({"--fps", "5", "--png", "--no-video"}), 0) << said();
    EXPECT_NE(said().find("no end command"), std::string::npos) << said();
    // 42336 samples (0.96 s) and the 2 s kept after them: frames 0 to 14 at 5 a second.
    EXPECT_TRUE(fs::exists(out + "/frame-000014.png"));
    EXPECT_FALSE(fs::exists(out + "/frame-000015.png"));
    EXPECT_TRUE(fs::exists(out + "/syncs.tsv"));
    std::error_code failure;
    EXPECT_EQ(fs::file_size(out + "/music.wav", failure), 44u + 15u * 44100u / 5u * 4u);
}

TEST_F(CaptureRun, ToStillWinsOverTheMusicEnd)
{
    writeBytes(work + "/data/music.xm", songWithoutEnd(1));
    ASSERT_EQ(run({"--fps", "5", "--to", "1", "--png", "--no-video"}), 0) << said();
    EXPECT_TRUE(fs::exists(out + "/frame-000004.png"));
    EXPECT_FALSE(fs::exists(out + "/frame-000005.png"));
    EXPECT_EQ(said().find("no end command"), std::string::npos) << said();
}

// A dry run goes through the same frames as the capture and writes nothing.
TEST_F(CaptureRun, DryRunRunsTheSameFramesAndWritesNothing)
{
    writeBytes(work + "/data/music.xm", songWithoutEnd(1));
    ASSERT_EQ(run({"--dry-run", "--fps", "5", "--from", "0.4", "--to", "2"}), 0) << said();
    EXPECT_NE(said().find("Ran 8 frames (1.60 s of show); nothing was read back or written"), std::string::npos)
        << said();
    EXPECT_FALSE(fs::exists(out));
    std::vector<std::string> written;
    for (const fs::directory_entry& entry : fs::directory_iterator(work)) {
        written.push_back(entry.path().filename().string());
    }
    std::sort(written.begin(), written.end());
    EXPECT_EQ(written, (std::vector<std::string>{"data", "said.txt"}));
}

TEST_F(CaptureRun, FromPastTheEndIsAUsageErrorThatWritesNothing)
{
    writeBytes(work + "/data/music.xm", songWithoutEnd(1));
    EXPECT_EQ(run({"--from", "3.5", "--no-video"}), 2);
    EXPECT_NE(said().find("--from 3.500 is past the end of the show (2.960 s)"), std::string::npos) << said();
    EXPECT_TRUE(outputsIn(out).empty());
}

TEST_F(CaptureRun, FramesOfAnEarlierRunAreRemoved)
{
    writeBytes(work + "/data/music.xm", songWithoutEnd(1));
    fs::create_directories(out);
    writeBytes(out + "/frame-000099.png", {1, 2, 3});
    writeBytes(out + "/notes.txt", {1});
    ASSERT_EQ(run({"--fps", "5", "--to", "1", "--png", "--no-video"}), 0) << said();
    EXPECT_FALSE(fs::exists(out + "/frame-000099.png"));
    EXPECT_TRUE(fs::exists(out + "/notes.txt")) << "only a capture's own names are touched";
    EXPECT_NE(said().find("removed 1 files of an earlier capture"), std::string::npos) << said();
}

// A short show that uses every kind of state a rebuild must restore: scenes
// with random layouts, switches of running scenes, a scene switched off and on
// again (a new layout), clear colours; rows fall on frame boundaries at 25 fps
// (two rows are three frames).
std::vector<uint8_t> scriptedSong()
{
    XmSong song;
    song.patterns.assign(3, XmPattern(XM_TEST_ROWS));
    const unsigned script[][3] = {
        {0, 0, 7}, {0, 4, 15}, {0, 8, 9}, {0, 12, 10},
        {1, 0, 11}, {1, 3, 8}, {1, 6, 18}, {1, 9, 7}, {1, 10, 7}, {1, 13, 13},
        {2, 2, 17}, {2, 5, 23}, {2, 7, 27}, {2, 9, 31}, {2, 10, 30}, {2, 14, 0},
    };
    for (const auto& cue : script) {
        song.patterns[cue[0]].effect(cue[1], 1, XM_EFFECT_W, static_cast<uint8_t>(cue[2]));
    }
    song.patterns[0].note(0, 0, XM_TEST_KEY);
    song.orders = {0, 1, 2};
    return writeXm(song);
}

std::vector<uint8_t> readBytes(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    return std::vector<uint8_t>((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
}

TEST_F(CaptureRun, StartedAnywhereItShowsTheFramesOfAWholeRun)
{
    writeBytes(work + "/data/music.xm", scriptedSong());
    constexpr unsigned FPS = 25;
    ASSERT_EQ(run({"--fps", "25", "--png", "--no-video"}), 0) << said();
    const std::string whole = work + "/whole";
    fs::rename(out, whole);
    const std::vector<uint8_t> wholeWav = readBytes(whole + "/music.wav");
    ASSERT_GT(wholeWav.size(), 44u);
    unsigned frameCount = 0;
    while (fs::exists(whole + "/frame-" + std::string(6 - std::to_string(frameCount).size(), '0') +
                      std::to_string(frameCount) + ".png")) {
        ++frameCount;
    }
    ASSERT_GT(frameCount, 60u);
    // The frame before the first holds a command that starts exactly on it
    // (0.48 s, 2.52 s), or the first frame does (1.56 s, a scene switched on again).
    for (const char* from : {"0.52", "1.56", "2.56"}) {
        SCOPED_TRACE(std::string("--from ") + from);
        fs::remove_all(out);
        ASSERT_EQ(run({"--fps", "25", "--from", from, "--png", "--no-video"}), 0) << said();
        const unsigned first = static_cast<unsigned>(std::ceil(atof(from) * FPS - 1e-6));
        EXPECT_FALSE(fs::exists(out + "/frame-000000.png")) << "frames before the start are not drawn";
        unsigned compared = 0;
        for (unsigned frame = first; frame < frameCount; ++frame) {
            char name[32];
            snprintf(name, sizeof name, "/frame-%06u.png", frame);
            const std::vector<uint8_t> rebuilt = readBytes(out + name);
            ASSERT_FALSE(rebuilt.empty()) << name << " missing";
            EXPECT_TRUE(rebuilt == readBytes(whole + name)) << name << " differs from the whole run's";
            ++compared;
        }
        EXPECT_GT(compared, 5u);
        // The music from the first frame written: the whole run's, sample for sample.
        const std::vector<uint8_t> wav = readBytes(out + "/music.wav");
        const size_t skipped = static_cast<size_t>(first) * 44100u / FPS * 4u;
        ASSERT_GT(wav.size(), 44u);
        ASSERT_EQ(wav.size() - 44, wholeWav.size() - 44 - skipped);
        EXPECT_TRUE(std::equal(wav.begin() + 44, wav.end(), wholeWav.begin() + 44 + static_cast<long>(skipped)))
            << "music differs";
    }
    // Without frames to write no pixels are read back: the music and the sync
    // log are still the whole run's.
    fs::remove_all(out);
    ASSERT_EQ(run({"--fps", "25", "--no-video"}), 0) << said();
    EXPECT_FALSE(fs::exists(out + "/frame-000000.png"));
    EXPECT_TRUE(readBytes(out + "/music.wav") == wholeWav) << "music differs without frames";
    const std::vector<uint8_t> syncs = readBytes(out + "/syncs.tsv");
    EXPECT_GT(syncs.size(), 0u);
    EXPECT_TRUE(syncs == readBytes(whole + "/syncs.tsv")) << "sync log differs without frames";
}

// One line of a tab-separated listing, split into its fields as numbers.
std::vector<std::vector<double>> readTable(const std::string& path)
{
    std::vector<std::vector<double>> rows;
    std::ifstream file(path);
    std::string line;
    while (std::getline(file, line)) {
        if (line.empty() || line[0] == '#') {
            continue;
        }
        std::vector<double> fields;
        std::istringstream in(line);
        double field = 0;
        while (in >> field) {
            fields.push_back(field);
        }
        rows.push_back(fields);
    }
    return rows;
}

// A command on every row at speed 1 and 137 BPM: a row is 804.7 samples, a
// 60 Hz frame 735, so rows fall just past frame starts again and again. The
// commands are ones the show ignores (it draws nothing), and the last row ends it.
std::vector<uint8_t> everyRowSong()
{
    XmSong song;
    song.bpm = 137;
    song.speed = 1;
    song.patterns.assign(4, XmPattern(64));
    for (unsigned p = 0; p < 4; ++p) {
        song.patterns[p].note(0, 0, XM_TEST_KEY);
        for (unsigned row = 0; row < 64; ++row) {
            const bool last = p == 3 && row == 63;
            song.patterns[p].effect(row, 1, XM_EFFECT_W, last ? 0 : static_cast<uint8_t>(32 + (p * 64 + row) % 200));
        }
    }
    song.orders = {0, 1, 2, 3};
    return writeXm(song);
}

// What xmsync lists is what a 60 fps capture shows: every command in the
// frame xmsync names for it, also for rows a few samples past a frame's start.
TEST_F(CaptureRun, SyncLogAgreesWithXmsyncFrameForFrame)
{
    const std::string module = work + "/data/music.xm";
    writeBytes(module, everyRowSong());
    const std::string listing = work + "/xmsync.txt";
    {
        VxChildProcess xmsync;
        ASSERT_TRUE(xmsync.start(buildDir() + "/tools/xmsync", {"xmsync", module}, listing));
        ASSERT_EQ(xmsync.finishWithin(WAIT_SECONDS), 0) << readText(listing);
    }
    ASSERT_EQ(run({"--no-video"}), 0) << said();
    const auto listed = readTable(listing);
    const auto logged = readTable(out + "/syncs.tsv");
    ASSERT_EQ(listed.size(), 256u) << readText(listing);
    ASSERT_EQ(logged.size(), listed.size()) << readText(out + "/syncs.tsv");
    unsigned nearStarts = 0;
    for (size_t i = 0; i < listed.size(); ++i) {
        // time, order, pattern, row, channel, value, sample, frame | frame, seconds, command
        ASSERT_EQ(listed[i].size(), 8u);
        ASSERT_EQ(logged[i].size(), 3u);
        SCOPED_TRACE("command " + std::to_string(i) + " at sample " + std::to_string(static_cast<uint64_t>(listed[i][6])));
        EXPECT_EQ(logged[i][2], listed[i][5]);
        EXPECT_EQ(logged[i][0], listed[i][7]);
        // The fixture holds rows that a time rounded to the millisecond puts a frame early.
        const double sample = listed[i][6];
        if (std::ceil(std::round(sample / 44.1) * 60 / 1000) != std::ceil(sample * 60 / 44100)) {
            ++nearStarts;
        }
    }
    EXPECT_GE(nearStarts, 3u) << "the song has too few rows just past a frame's start";
}

// The constant quality reaches the encoder: the best is far larger than the worst.
TEST_F(CaptureRun, QualityIsSaidAndReachesTheEncoder)
{
    if (!vxFindProgram("ffmpeg").size()) {
        GTEST_SKIP() << "ffmpeg is not installed";
    }
    writeBytes(work + "/data/music.xm", scriptedSong());
    std::uintmax_t sizes[2] = {};
    const char* qualities[2] = {"0", "51"};
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(std::string("--quality ") + qualities[i]);
        fs::remove_all(out);
        ASSERT_EQ(run({"--fps", "10", "--to", "1", "--quality", qualities[i]}), 0) << said();
        EXPECT_NE(said().find(std::string("constant quality CRF ") + qualities[i] + ","), std::string::npos) << said();
        std::error_code failure;
        sizes[i] = fs::file_size(out + "/orimund.mp4", failure);
        ASSERT_FALSE(failure) << said();
    }
    EXPECT_GT(sizes[0], 2 * sizes[1]);
}

// Lines of one and three pixels (wire spheres and cubes, the outline),
// textured quads (star sprites, the logo band, the words' lettering) and
// solid shapes, all on at once from 0.36 s.
std::vector<uint8_t> busySong()
{
    XmSong song;
    song.patterns.assign(3, XmPattern(XM_TEST_ROWS));
    const unsigned script[] = {7, 9, 24, 10, 15, 5};
    for (unsigned row = 0; row < sizeof script / sizeof script[0]; ++row) {
        song.patterns[0].effect(row, 1, XM_EFFECT_W, static_cast<uint8_t>(script[row]));
    }
    song.patterns[0].note(0, 0, XM_TEST_KEY);
    song.orders = {0, 1, 2};
    return writeXm(song);
}

struct Frame {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> rgb;   // top row first
    int at(int x, int y, int channel) const { return rgb[(static_cast<size_t>(y) * width + x) * 3 + channel]; }
};

bool readFrame(const std::string& path, Frame& frame)
{
    return vxTestReadPngRgb(path, frame.width, frame.height, frame.rgb);
}

// The mean of each factor by factor block.
Frame shrunk(const Frame& large, int factor)
{
    Frame small;
    small.width = large.width / factor;
    small.height = large.height / factor;
    small.rgb.resize(static_cast<size_t>(small.width) * small.height * 3);
    const int count = factor * factor;
    for (int y = 0; y < small.height; ++y) {
        for (int x = 0; x < small.width; ++x) {
            for (int c = 0; c < 3; ++c) {
                int sum = 0;
                for (int dy = 0; dy < factor; ++dy) {
                    for (int dx = 0; dx < factor; ++dx) {
                        sum += large.at(factor * x + dx, factor * y + dy, c);
                    }
                }
                small.rgb[(static_cast<size_t>(y) * small.width + x) * 3 + c] =
                    static_cast<uint8_t>((sum + count / 2) / count);
            }
        }
    }
    return small;
}

struct FrameDifference {
    double mean = 0.0;       // per channel, over the whole frame
    double worstTile = 0.0;  // the same over the tile that differs most
    int worstX = 0;
    int worstY = 0;
};

FrameDifference compareFrames(const Frame& a, const Frame& b, int tileSize)
{
    FrameDifference result;
    double total = 0.0;
    for (int tileY = 0; tileY < a.height; tileY += tileSize) {
        for (int tileX = 0; tileX < a.width; tileX += tileSize) {
            double tile = 0.0;
            int count = 0;
            for (int y = tileY; y < std::min(tileY + tileSize, a.height); ++y) {
                for (int x = tileX; x < std::min(tileX + tileSize, a.width); ++x) {
                    for (int c = 0; c < 3; ++c) {
                        tile += std::abs(a.at(x, y, c) - b.at(x, y, c));
                        ++count;
                    }
                }
            }
            total += tile;
            tile /= count;
            if (tile > result.worstTile) {
                result.worstTile = tile;
                result.worstX = tileX;
                result.worstY = tileY;
            }
        }
    }
    result.mean = total / (static_cast<double>(a.width) * a.height * 3);
    return result;
}

std::string frameName(unsigned frame)
{
    char name[32];
    snprintf(name, sizeof name, "/frame-%06u.png", frame);
    return name;
}

// Twice the size shows the same picture: halved, each frame is close to the
// one drawn at the show's own size, in every part of it, yet drawn anew
// (a picture only enlarged would halve back to exactly the small one).
TEST_F(CaptureRun, TwiceTheSizeHalvedLooksLikeTheShowsOwnSize)
{
    writeBytes(work + "/data/music.xm", busySong());
    std::vector<std::string> options{"--fps", "4", "--from", "1", "--to", "2.5", "--png", "--no-video"};
    ASSERT_EQ(run(options), 0) << said();
    const std::string own = work + "/own";
    fs::rename(out, own);
    options.insert(options.end(), {"--size", "1280x960"});
    ASSERT_EQ(run(options), 0) << said();
    unsigned compared = 0;
    for (unsigned frame = 4; frame < 10; ++frame) {
        SCOPED_TRACE("frame " + std::to_string(frame));
        Frame small;
        Frame large;
        ASSERT_TRUE(readFrame(own + frameName(frame), small));
        ASSERT_TRUE(readFrame(out + frameName(frame), large));
        ASSERT_EQ(small.width, 640);
        ASSERT_EQ(small.height, 480);
        ASSERT_EQ(large.width, 1280);
        ASSERT_EQ(large.height, 960);
        // Edges fall on other pixels at another size; what a viewer sees (how
        // much of each part is line, sprite or picture) is compared in blocks
        // of 4 by 4 of the small frame, and tiles of 32 by 32.
        const FrameDifference difference = compareFrames(shrunk(large, 8), shrunk(small, 4), 8);
        // Measured in proportion: means of 0.75 to 1.42, tiles of at most 11.7.
        // The outline left 3 pixels wide gave means of 1.53 to 2.30 and tiles
        // up to 15.5; every line left 1 pixel wide, 2.8 and 30.
        EXPECT_LT(difference.mean, 1.6);
        EXPECT_LT(difference.worstTile, 14.0) << "at the tile from (" << 4 * difference.worstX << ", "
                                               << 4 * difference.worstY << ") of the small frame";
        EXPECT_NE(shrunk(large, 2).rgb, small.rgb) << "only enlarged, not drawn at the larger size";
        ++compared;
    }
    EXPECT_EQ(compared, 6u);
}

// A wide frame keeps the show 4:3 between black bars of exactly the rest.
TEST_F(CaptureRun, WideFramesHaveBlackBarsBesideTheShow)
{
    writeBytes(work + "/data/music.xm", busySong());
    ASSERT_EQ(run({"--fps", "4", "--from", "1", "--to", "1.25", "--png", "--no-video", "--size", "1920x1080"}), 0)
        << said();
    Frame frame;
    ASSERT_TRUE(readFrame(out + frameName(4), frame));
    ASSERT_EQ(frame.width, 1920);
    ASSERT_EQ(frame.height, 1080);
    auto columnIsBlack = [&frame](int x) {
        for (int y = 0; y < frame.height; ++y) {
            if (frame.at(x, y, 0) != 0 || frame.at(x, y, 1) != 0 || frame.at(x, y, 2) != 0) {
                return false;
            }
        }
        return true;
    };
    for (int x = 0; x < 240; ++x) {
        ASSERT_TRUE(columnIsBlack(x)) << "left bar, column " << x;
        ASSERT_TRUE(columnIsBlack(frame.width - 1 - x)) << "right bar, column " << frame.width - 1 - x;
    }
    // The scenes' dark green background reaches both edges of the picture.
    EXPECT_FALSE(columnIsBlack(240));
    EXPECT_FALSE(columnIsBlack(1679));
}

struct SignalCase {
    const char* name;
    int number;
    int status;
};

void PrintTo(const SignalCase& c, std::ostream* out)
{
    *out << c.name;
}

class CaptureInterrupted : public CaptureRun, public testing::WithParamInterface<SignalCase> {};

TEST_P(CaptureInterrupted, KeepsNothingAndExitsWithTheSignalsStatus)
{
    writeBytes(work + "/data/music.xm", songWithoutEnd(60));   // about a minute
    VxChildProcess process;
    ASSERT_TRUE(start(process, {"--fps", "5", "--png", "--no-video"}));
    // Interrupted in the middle: once frames are on disk.
    for (int wait = 0; wait < 2400 && !fs::exists(out + "/frame-000003.png"); ++wait) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    ASSERT_TRUE(fs::exists(out + "/frame-000003.png")) << said();
    ASSERT_TRUE(process.signal(GetParam().number));
    EXPECT_EQ(process.finishWithin(WAIT_SECONDS), GetParam().status) << said();
    EXPECT_NE(said().find("interrupted"), std::string::npos) << said();
    std::string left;
    for (const std::string& name : outputsIn(out)) {
        left += name + " ";
    }
    EXPECT_EQ(left, "");
}

const SignalCase signalCases[] = {
    {"Interrupt", SIGINT, 130},
    {"Terminate", SIGTERM, 143},
    {"HangUp", SIGHUP, 129},
};

INSTANTIATE_TEST_SUITE_P(Signals, CaptureInterrupted, testing::ValuesIn(signalCases),
                         [](const testing::TestParamInfo<SignalCase>& info) { return info.param.name; });

} // namespace
