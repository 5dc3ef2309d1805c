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
#include "platform/audio/VxModuleRenderer.h"
#include "platform/os/VxOsDialogs.h"
#include "platform/os/VxOsFileWatch.h"
#include "platform/os/VxOsOffline.h"
#include "support/VxTestSupport.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <utility>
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

// A script of (row, command) pairs over notes of one key, so that two scripts
// also sound different.
std::vector<uint8_t> scriptModule(const std::vector<std::pair<unsigned, uint8_t>>& commands, uint8_t key)
{
    constexpr unsigned ROWS = 72;
    XmSong song;
    XmPattern pattern(ROWS);
    for (unsigned row = 0; row < ROWS; row += 4) {
        pattern.note(row, 1, key);
    }
    for (const auto& command : commands) {
        pattern.effect(command.first, 0, XM_EFFECT_W, command.second);
    }
    song.patterns = {pattern};
    return writeXm(song);
}

// One run of the show offline, as the viewer has it: the centre pixel of
// every frame, every sample heard, every command the driver was sent, and
// where a rebuild put the show. What a maker does during the run happens
// after the frame it is given for.
class ShowRecord : public IVxFrameSink {
public:
    struct Sync {
        size_t frame;
        unsigned value;
    };
    struct Rebuild {
        size_t frame;        // the first frame drawn after it
        size_t heard;        // samples heard before it, in stereo frames
        VxSeekResult result;
    };

    void onFrame(const uint8_t* rgb, int width, int height, uint64_t frame) override
    {
        const size_t at = samples.size();
        samples.resize(at + 2 * AUDIO_FRAMES_PER_FRAME);
        audio->advance(AUDIO_FRAMES_PER_FRAME, samples.data() + at);
        const size_t centre = (static_cast<size_t>(height / 2) * width + width / 2) * 3;
        centres.push_back(TestPixel{rgb[centre], rgb[centre + 1], rgb[centre + 2], 255});
        for (const auto& action : actions) {
            if (action.first == frame) {
                action.second();
            }
        }
        // A show whose script lost its end still ends, and the test with it.
        if (frame + 1 >= FRAME_LIMIT && gSystem) {
            gSystem->requestStop();
        }
    }

    static constexpr uint64_t FRAME_LIMIT = 400;

    std::vector<TestPixel> centres;
    std::vector<int16_t> samples;
    std::vector<Sync> syncs;
    std::vector<Rebuild> rebuilds;
    VxManualAudio* audio = nullptr;
    std::vector<std::pair<uint64_t, std::function<void()>>> actions;   // after which frame, what
};

// Tells the record what the engine broadcasts.
class ShowListener : public VxServerObject {
public:
    explicit ShowListener(ShowRecord& record_) : VxServerObject(0), record(record_) {}
    bool receive(const VxMessage& message) override
    {
        if (message.code == MSG_MUSIC_SYNC && message.data) {
            record.syncs.push_back({record.centres.size(), *static_cast<const unsigned char*>(message.data)});
        } else if (message.code == MSG_SEEKED && message.data) {
            record.rebuilds.push_back(
                {record.centres.size(), record.samples.size() / 2, *static_cast<const VxSeekResult*>(message.data)});
        }
        return true;
    }

private:
    ShowRecord& record;
};

// The music as a module renders it from frame on, frames long (less at its end).
std::vector<int16_t> renderFrom(const std::vector<uint8_t>& module, uint64_t frame, size_t frames)
{
    VxModuleRenderer renderer;
    std::vector<int16_t> out(2 * frames);
    if (!renderer.load(module.data(), module.size()) || (frame > 0 && !renderer.seek(frame))) {
        return {};
    }
    size_t made = 0;
    while (made < frames && !renderer.isEnd()) {
        const uint32_t got = renderer.render(out.data() + 2 * made, static_cast<uint32_t>(std::min<size_t>(4096, frames - made)), nullptr);
        if (got == 0) {
            break;
        }
        made += got;
    }
    out.resize(2 * made);
    return out;
}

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

    void writeFile(const std::string& path, const std::vector<uint8_t>& bytes)
    {
        std::ofstream file(path, std::ios::binary | std::ios::trunc);
        file.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        ASSERT_TRUE(static_cast<bool>(file)) << path;
    }

    // The show on the engine with a manual sound card, until it ends; what
    // it wrote on standard error is kept.
    void runShow(const char* commandLine, ShowRecord& record)
    {
        dialogs.shown.clear();
        dialogs.answerButton(NO);
        VxManualAudio audio;
        // A seek is done at once, as in a capture: the sound is the same every run.
        audio.setSeeksAtOnce(true);
        VxManualAudio::install(&audio);
        record.audio = &audio;
        ASSERT_TRUE(offline.start(FPS, &record, &dialogs));
        {
            VxSetup setup;
            ASSERT_TRUE(setup.initialize());
            ASSERT_TRUE(gServer->registerObject(new ShowListener(record)));
            // Rebuilt on the run's own frames, as a capture has it: the same
            // state as a show played from the start, to the frame.
            gSystem->setReplayRate(FPS);
            testing::internal::CaptureStderr();
            EXPECT_TRUE(demoMain(commandLine));
            errors = testing::internal::GetCapturedStderr();
        }
        offline.stop();
        VxManualAudio::install(nullptr);
        record.audio = nullptr;
    }

    std::string folder;
    std::filesystem::path previous;
    std::string errors;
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

// The old script puts up one picture; the new one another, takes it down
// at row 60 and ends at row 70, as the old one does, on notes of its own.
const std::vector<std::pair<unsigned, uint8_t>> OLD_SCRIPT = {{0, 3}, {70, 0}};
const std::vector<std::pair<unsigned, uint8_t>> NEW_SCRIPT = {{0, 4}, {60, 4}, {70, 0}};
constexpr uint8_t OLD_KEY = 49;
constexpr uint8_t NEW_KEY = 61;
constexpr uint64_t SAVED_AFTER = 10;   // the frame after which the maker saves

enum class SaveStyle { IN_PLACE, RENAMED_OVER };

struct ReloadCase {
    const char* name;
    const char* commandLine;
    SaveStyle save;
    int pressR;        // the frame after which R is pressed; < 0: never
};

TEST_F(DemoShowTest, ASavedScriptTakesOverWhereTheShowStands)
{
    writePictures(nullptr);
    const std::vector<uint8_t> oldModule = scriptModule(OLD_SCRIPT, OLD_KEY);
    const std::vector<uint8_t> newModule = scriptModule(NEW_SCRIPT, NEW_KEY);
    const ReloadCase cases[] = {
        {"watched, saved in place", "--watch", SaveStyle::IN_PLACE, -1},
        {"watched, saved under another name and renamed over", "--watch", SaveStyle::RENAMED_OVER, -1},
        {"not watched, reloaded by hand with R", "", SaveStyle::IN_PLACE, 60},
    };
    const TestPixel oldPicture = testColour(TestDisplay::colourOf("data\\wrong.png"));
    const TestPixel newPicture = testColour(TestDisplay::colourOf("data\\iwin.png"));
    const TestPixel black{0, 0, 0, 255};
    for (const ReloadCase& c : cases) {
        SCOPED_TRACE(c.name);
        writeFile("data/music.xm", oldModule);
        ShowRecord record;
        record.actions.emplace_back(SAVED_AFTER, [&] {
            if (c.save == SaveStyle::IN_PLACE) {
                writeFile("data/music.xm", newModule);
            } else {
                writeFile("data/music.xm.part", newModule);
                ASSERT_EQ(rename("data/music.xm.part", "data/music.xm"), 0);
            }
        });
        if (c.pressR >= 0) {
            record.actions.emplace_back(static_cast<uint64_t>(c.pressR), [] {
                unsigned key = 'R';
                gServer->send(MSG_KEY, ID_ALL, ID_DISPLAY, &key);
            });
        }
        runShow(c.commandLine, record);
        EXPECT_EQ(dialogs.shown.size(), 1u) << "only the full-screen question";
        EXPECT_EQ(errors.find("not reloaded"), std::string::npos) << errors;

        // The old script's picture from its first row on, as the frames show it.
        const std::vector<TestPixel>& centres = record.centres;
        size_t firstRow = 0;
        while (firstRow < centres.size() && !(centres[firstRow] == oldPicture)) {
            ++firstRow;
        }
        ASSERT_LT(firstRow, centres.size()) << "a picture was shown";
        ASSERT_EQ(record.rebuilds.size(), 1u) << "one reload";
        const ShowRecord::Rebuild& reload = record.rebuilds.front();
        const size_t earliest = c.pressR >= 0 ? static_cast<size_t>(c.pressR) + 1
                                              : SAVED_AFTER + 1 + static_cast<size_t>(VxFileWatch::SETTLE_SECONDS * FPS);
        EXPECT_GE(reload.frame, earliest) << "not before the save has settled or R was pressed";
        ASSERT_LT(reload.frame, 3 * FPS) << "soon after";
        ASSERT_LT(reload.frame, firstRow + 60 * FRAMES_PER_ROW) << "the test's own timing";
        // The show stays where it stands.
        EXPECT_NEAR(reload.result.seconds, static_cast<double>(reload.frame) / FPS, 1e-6);
        EXPECT_EQ(reload.result.musicFrame, (reload.frame - 1) * AUDIO_FRAMES_PER_FRAME + 1);
        for (size_t i = firstRow; i < reload.frame; ++i) {
            ASSERT_EQ(centres[i], oldPicture) << "frame " << i << ": the old script still plays";
        }

        // The new script's state from the reload on: its first row's picture,
        // gone at row 60, and the end at row 70, at the times of a show that
        // had played the new script from the start.
        const size_t pictureOff = firstRow + 60 * FRAMES_PER_ROW;
        for (size_t i = reload.frame; i < centres.size(); ++i) {
            ASSERT_EQ(centres[i], i < pictureOff ? newPicture : black) << "frame " << i;
        }
        EXPECT_EQ(centres.size() - 1, firstRow + 70 * FRAMES_PER_ROW) << "the new script's end, on time";
        std::vector<unsigned> after;
        for (const ShowRecord::Sync& sync : record.syncs) {
            if (sync.frame >= reload.frame - 1) {
                after.push_back(sync.value);
            }
        }
        EXPECT_EQ(after, (std::vector<unsigned>{4, 4, 0})) << "the first replayed, the others played";

        // And the new music is heard from the place the show stands.
        const size_t heard = record.samples.size() / 2 - reload.heard;
        const std::vector<int16_t> expected = renderFrom(newModule, reload.result.musicFrame, heard);
        ASSERT_GT(expected.size(), 2 * AUDIO_FRAMES_PER_FRAME);
        const std::vector<int16_t> got(record.samples.begin() + static_cast<std::ptrdiff_t>(2 * reload.heard),
                                       record.samples.begin() + static_cast<std::ptrdiff_t>(2 * reload.heard + expected.size()));
        EXPECT_TRUE(got == expected) << "the new music from frame " << reload.result.musicFrame;
    }
}

TEST_F(DemoShowTest, ASaveThatIsNoModuleKeepsTheOldMusicAndIsNamedOnStandardError)
{
    writePictures(nullptr);
    const std::vector<uint8_t> oldModule = scriptModule(OLD_SCRIPT, OLD_KEY);
    writeFile("data/music.xm", oldModule);
    ShowRecord record;
    record.actions.emplace_back(SAVED_AFTER, [&] { writeFile("data/music.xm", std::vector<uint8_t>(600, 'x')); });
    runShow("--watch", record);

    EXPECT_EQ(dialogs.shown.size(), 1u) << "no dialog in the maker's way";
    EXPECT_NE(errors.find("data/music.xm: The music was not reloaded: "), std::string::npos) << errors;
    EXPECT_NE(errors.find("the music playing goes on"), std::string::npos) << errors;
    EXPECT_TRUE(record.rebuilds.empty());
    const TestPixel oldPicture = testColour(TestDisplay::colourOf("data\\wrong.png"));
    size_t firstRow = 0;
    while (firstRow < record.centres.size() && !(record.centres[firstRow] == oldPicture)) {
        ++firstRow;
    }
    for (size_t i = firstRow; i < record.centres.size(); ++i) {
        ASSERT_EQ(record.centres[i], oldPicture) << "frame " << i;
    }
    EXPECT_EQ(record.centres.size() - 1, firstRow + 70 * FRAMES_PER_ROW) << "the old script's end, on time";
    // The old music from its start, not a sample missed.
    const std::vector<int16_t> expected = renderFrom(oldModule, 0, record.samples.size() / 2);
    ASSERT_FALSE(expected.empty());
    const std::vector<int16_t> got(record.samples.begin(), record.samples.begin() + static_cast<std::ptrdiff_t>(expected.size()));
    EXPECT_TRUE(got == expected);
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
