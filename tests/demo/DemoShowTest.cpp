// The whole program on the real engine, offline: a data folder of small
// pictures and a module whose sync effects are the script.

#include "DemoPngWriter.h"
#include "DemoTestEngine.h"
#include "DemoTestGL.h"

#include "Demo/Demo.h"
#include "engine/display/IVxDisplay.h"
#include "engine/display/IVxMusic.h"
#include "engine/kernel/IVxServer.h"
#include "engine/kernel/IVxSystem.h"
#include "engine/kernel/VxEngine.h"
#include "engine/kernel/VxSetup.h"
#include "music/VxTestSong.h"
#include "platform/audio/VxManualAudio.h"
#include "platform/os/VxOsDialogs.h"
#include "platform/os/VxOsOffline.h"
#include "support/VxTestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

constexpr int NO = 7;   // the full-screen question's No: a window
constexpr unsigned FPS = 50;
constexpr uint64_t AUDIO_FRAMES_PER_FRAME = 44100 / FPS;
constexpr int FRAMES_PER_ROW = 3 * 882 / AUDIO_FRAMES_PER_FRAME;   // speed 3 at 125 BPM

// Remembers the centre and the top left pixel of every frame, and the
// title; moves the music on by one frame's worth when given a device.
class FrameLog : public IVxFrameSink {
public:
    void onFrame(const uint8_t* rgb, int width, int height, uint64_t) override
    {
        if (audio) {
            audio->advance(AUDIO_FRAMES_PER_FRAME, nullptr);
        }
        const size_t centre = (static_cast<size_t>(height / 2) * width + width / 2) * 3;
        centres.push_back(TestPixel{rgb[centre], rgb[centre + 1], rgb[centre + 2], 255});
        corners.push_back(TestPixel{rgb[0], rgb[1], rgb[2], 255});
        if (gSystem && gSystem->getDisplay()) {
            title = gSystem->getDisplay()->getTitle();
        }
        sizes.push_back(width * 10000 + height);
    }
    std::vector<TestPixel> centres;
    std::vector<TestPixel> corners;
    std::vector<int> sizes;
    std::string title;
    VxManualAudio* audio = nullptr;
};

std::string fileOf(const char* assetName)
{
    std::string name = assetName;
    return name.substr(name.find('\\') + 1);
}

class DemoShowTest : public testing::Test {
protected:
    void SetUp() override
    {
        folder = vxMakeTempFolder("orimund-show-");
        ASSERT_FALSE(folder.empty());
        std::filesystem::create_directory(folder + "/data");
        previous = std::filesystem::current_path();
        std::filesystem::current_path(folder);
    }
    void TearDown() override
    {
        offline.stop();
        std::filesystem::current_path(previous);
        vxRemoveTree(folder);
    }

    // Every picture of the asset table but the missing one, 4 by 4 of its own colour.
    void writePictures(const char* missing)
    {
        for (const DemoAsset& asset : DEMO_ASSETS) {
            if (missing && std::string(asset.file) == missing) {
                continue;
            }
            const uint32_t colour = TestDisplay::colourOf(asset.file);
            ASSERT_TRUE(writeTestPng("data/" + fileOf(asset.file), 4, 4, std::vector<uint32_t>(16, colour)));
        }
    }

    // A module that plays the commands, one every few rows.
    void writeMusic(const std::vector<uint8_t>& commands)
    {
        XmSong song;
        XmPattern pattern(64);
        unsigned row = 0;
        for (uint8_t command : commands) {
            pattern.note(row, 1, XM_TEST_KEY);
            pattern.effect(row, 0, XM_EFFECT_W, command);
            row += 4;
        }
        song.patterns = {pattern};
        const std::vector<uint8_t> bytes = writeXm(song);
        std::ofstream file("data/music.xm", std::ios::binary);
        file.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        ASSERT_TRUE(static_cast<bool>(file));
    }

    std::string folder;
    std::filesystem::path previous;
    VxScriptedDialogs dialogs;
    VxOfflineMode offline;
    FrameLog frames;
};

TEST_F(DemoShowTest, TheMusicScriptsTheShowToItsEnd)
{
    writePictures(nullptr);
    // Blobs on green, the full-screen picture over them, then the end; one
    // command every four rows.
    writeMusic({7, 3, 0});
    dialogs.answerButton(NO);
    VxManualAudio audio;
    VxManualAudio::install(&audio);
    frames.audio = &audio;
    ASSERT_TRUE(offline.start(FPS, &frames, &dialogs));
    EXPECT_EQ(vxRunProgram(""), 0);
    VxManualAudio::install(nullptr);
    ASSERT_EQ(dialogs.shown.size(), 1u) << "only the full-screen question";
    EXPECT_EQ(frames.title, "orimund");
    ASSERT_FALSE(frames.centres.empty());
    EXPECT_EQ(frames.sizes.front(), 640 * 10000 + 480);

    const TestPixel green = testColourF(0.22f, 0.8f, 0.22f);
    const TestPixel wrong = testColour(TestDisplay::colourOf("data\\wrong.png"));
    int firstBlobs = -1;
    int firstWrong = -1;
    for (size_t i = 0; i < frames.corners.size(); ++i) {
        const int frame = static_cast<int>(i);
        if (firstBlobs < 0 && testNear(frames.corners[i], green)) {
            firstBlobs = frame;
        }
        if (firstWrong < 0 && frames.centres[i] == wrong) {
            firstWrong = frame;
        }
    }
    ASSERT_GE(firstBlobs, 0) << "a frame of blobs on green";
    ASSERT_GT(firstWrong, firstBlobs);
    EXPECT_EQ(firstWrong - firstBlobs, 4 * FRAMES_PER_ROW);
    for (size_t i = static_cast<size_t>(firstWrong); i < frames.centres.size(); ++i) {
        EXPECT_EQ(frames.centres[i], wrong) << "frame " << i << ": layer 3 covers the blobs";
        EXPECT_EQ(frames.corners[i], wrong) << "frame " << i;
    }
    // Command 0 comes four rows after the picture: its frame is the last.
    EXPECT_EQ(static_cast<int>(frames.centres.size()) - 1 - firstWrong, 4 * FRAMES_PER_ROW);
}

struct MissingCase {
    const char* name;
    const char* missing;
};

TEST_F(DemoShowTest, AMissingPictureEndsTheProgramBeforeTheMusicPlaysAndIsNamed)
{
    const MissingCase cases[] = {
        {"the first picture", "data\\wrong.png"},
        {"the last picture", "data\\pelgruntext.png"},
    };
    for (const MissingCase& c : cases) {
        SCOPED_TRACE(c.name);
        std::filesystem::remove_all("data");
        std::filesystem::create_directory("data");
        writePictures(c.missing);
        writeMusic({7, 0});
        dialogs.shown.clear();
        dialogs.answerButton(NO);
        ASSERT_TRUE(offline.start(50, &frames, &dialogs));
        VxSetup setup;
        ASSERT_TRUE(setup.initialize());
        TestListener* listener = new TestListener;
        EXPECT_FALSE(demoMain(""));
        EXPECT_EQ(listener->count(MSG_MUSIC_OPENED), 1) << "the music was opened";
        ASSERT_NE(gSystem->getMusic(), nullptr) << "and stays open for the teardown";
        EXPECT_FALSE(gSystem->getMusic()->isPlaying()) << "but never played";
        EXPECT_EQ(gSystem->getMusic()->getPosition(), 0.0f);
        // The full-screen question, then one report that names the missing file.
        ASSERT_EQ(dialogs.shown.size(), 2u);
        EXPECT_NE(dialogs.shown[1].text.find(std::string(c.missing).substr(5)), std::string::npos) << dialogs.shown[1].text;
        offline.stop();
    }
}

} // namespace
