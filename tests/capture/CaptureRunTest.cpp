// orimund-capture run on a small copy of the show's data: it stops by
// itself when the music has no end command, refuses a start past the end,
// and an interrupted run keeps nothing under a final name.

#include "music/VxTestSong.h"
#include "support/VxTestSupport.h"
#include "tools/capture/VxProcess.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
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
                fs::create_symlink(fs::absolute(entry.path()), work + "/data/" + entry.path().filename().string());
            }
        }
        out = work + "/out";
    }
    void TearDown() override { vxRemoveTree(work); }

    bool start(VxChildProcess& process, const std::vector<std::string>& options)
    {
        std::vector<std::string> arguments{"orimund-capture"};
        arguments.insert(arguments.end(), options.begin(), options.end());
        arguments.push_back(out);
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
