/*
 * Exercises the music object end to end: it is built from bytes in memory, played, and the sync
 * values it posts are checked against what an offline render of the same module predicts. Each
 * fixture creates the error and server objects, registers a SyncListener that records every sync
 * together with the music position at pump time, and destroys the engine afterwards. Failure paths
 * script the runtime-error dialog's answer before creation, then inspect the dialog text and the
 * error log. A manual audio device, installed before creation and uninstalled after the music is
 * reset, makes frame timing repeatable. Reload tests poll finishReload until it leaves LOADING.
 */
#include "VxLiveSong.h"
#include "engine/display/VxMusic.h"
#include "engine/display/VxWindow.h"
#include "engine/kernel/IVxServer.h"
#include "engine/kernel/VxEngine.h"
#include "engine/kernel/VxError.h"
#include "engine/kernel/VxServer.h"
#include "platform/audio/VxManualAudio.h"
#include "platform/os/VxOsDialogs.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <ostream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace {

using namespace std::chrono_literals;

// A registered server object that keeps every sync value it receives, with
// the position of the music at that moment.
class SyncListener : public VxServerObject {
public:
    SyncListener() : VxServerObject(0) {}
    bool receive(const VxMessage& message) override
    {
        if (message.code == MSG_MUSIC_SYNC) {
            EXPECT_EQ(message.sender, ID_MUSIC);
            EXPECT_EQ(message.target, ID_ALL);
            // The position is read when the main thread pumps the sync, so each arrival can be set
            // against the frame the offline render gives its row; with no music pointer set, the
            // listener records zero.
            const double heard = music ? music->getPosition() : 0.0;
            // Only the first byte that the message data points at is kept as the value.
            arrivals.push_back(VxArrival{*static_cast<unsigned char*>(message.data), heard});
        }
        return true;
    }
    IVxMusic* music = nullptr;
    std::vector<VxArrival> arrivals;
};

class VxMusicTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Error object first, then server; gtest still runs TearDown when an ASSERT here ends
        // SetUp early, so destroyEngine cleans up whatever was created.
        ASSERT_TRUE(createError());
        ASSERT_TRUE(createServer());
        // The fixture keeps only a raw pointer; after registration the listener's lifetime follows
        // the server's.
        listener = new SyncListener;
        ASSERT_TRUE(gServer->registerObject(listener));
    }
    void TearDown() override
    {
        // The server deletes the listener.
        destroyEngine();
    }

    // Pumps the main thread's messages as the frame loop does, until count
    // syncs came or the time is up.
    void pumpUntil(size_t count, std::chrono::milliseconds limit)
    {
        // The deadline is on the steady clock, so changes to the wall clock cannot shorten or
        // stretch the wait.
        const auto end = std::chrono::steady_clock::now() + limit;
        while (listener->arrivals.size() < count && std::chrono::steady_clock::now() < end) {
            // Syncs from the audio thread reach the listener only when the main thread pumps, so
            // the loop must pump rather than just sleep; the 1 ms sleep keeps it from spinning.
            pumpMessages();
            std::this_thread::sleep_for(1ms);
        }
    }

    void expectDialog(size_t index, const char* message)
    {
        // A failed ASSERT here returns only from this helper, not from the calling test.
        ASSERT_LT(index, dialogs.shown.size());
        EXPECT_EQ(dialogs.shown[index].title, "Vexlin Runtime Error");
        // On a miss, the whole dialog text is printed to show what was shown instead.
        EXPECT_NE(dialogs.shown[index].text.find("module Music"), std::string::npos) << dialogs.shown[index].text;
        EXPECT_NE(dialogs.shown[index].text.find(message), std::string::npos) << dialogs.shown[index].text;
    }

    // Plays the music and checks its syncs against the offline render.
    void playOnTime(VxMusic& music, const std::vector<uint8_t>& song)
    {
        VxRendered offline;
        // The same bytes rendered in one pass with no device give every sync's value and frame,
        // the reference that the live arrivals must match.
        EXPECT_TRUE(renderModule(song, offline));
        // Clearing drops anything that arrived during creation, which would otherwise count toward
        // the target.
        listener->arrivals.clear();
        // The pointer is set only for the duration of the play and cleared before returning, so
        // the listener never reads a music object that the caller is about to destroy.
        listener->music = &music;
        EXPECT_EQ(music.getPosition(), 0.0f);
        music.play();
        EXPECT_TRUE(music.isPlaying());
        // Waits for as many syncs as the render holds; after 5 seconds a stall is reported by the
        // comparison instead of hanging the test.
        pumpUntil(offline.syncs.size(), 5000ms);
        listener->music = nullptr;
        expectArrivals(listener->arrivals, offline.syncs);
    }

    VxScriptedDialogs dialogs;
    VxScopedDialogs scope{&dialogs};
    SyncListener* listener = nullptr;
};

TEST_F(VxMusicTest, ModuleSyncsReachEveryObjectOnTime)
{
    const std::vector<uint8_t> song = liveSong();
    VxTestMemoryStream stream(song);
    std::unique_ptr<IVxMusic> music(VxMusic::create(stream));
    ASSERT_NE(music, nullptr);
    VxMusic& object = static_cast<VxMusic&>(*music);
    EXPECT_TRUE(object.hasModule());
    // With a working device the module is audible and creation shows no dialog.
    EXPECT_FALSE(object.isSilent());
    EXPECT_TRUE(dialogs.shown.empty());
    playOnTime(object, song);
}

// What a user without sound is told: the step, and SDL's reason for it.
const char* const AUDIO_FAILURE =
    "The audio output could not be opened: no audio output: Audio target 'vx_no_such_driver' not available.";

// No audio device at all: the dialog, Continue, and the show goes on silently.
TEST_F(VxMusicTest, WithoutSoundCardContinuePlaysSilentlyWithSyncs)
{
    // getenv's pointer may not survive setenv, so the old value is copied into saved before the
    // variable changes.
    const char* before = getenv("SDL_AUDIODRIVER");
    const std::string saved = before ? before : "";
    const std::vector<uint8_t> song = liveSong();
    // An unknown driver name makes opening the audio output fail, which is the cause quoted in
    // AUDIO_FAILURE.
    setenv("SDL_AUDIODRIVER", "vx_no_such_driver", 1);
    // ENTER picks Continue, the first of the dialog's two buttons.
    dialogs.answer(VxScriptedDialogs::ENTER);
    VxTestMemoryStream stream(song);
    std::unique_ptr<IVxMusic> music(VxMusic::create(stream));
    // The driver is restored right after creation and before any ASSERT can return early, so later
    // tests see the environment as it was.
    if (before) {
        setenv("SDL_AUDIODRIVER", saved.c_str(), 1);
    } else {
        unsetenv("SDL_AUDIODRIVER");
    }
    ASSERT_NE(music, nullptr);
    ASSERT_EQ(dialogs.shown.size(), 1u);
    expectDialog(0, AUDIO_FAILURE);
    EXPECT_EQ(dialogs.shown[0].buttons, (std::vector<std::string>{"Continue", "Abort"}));
    VxMusic& object = static_cast<VxMusic&>(*music);
    // A silent music object still keeps time and posts syncs, so playOnTime expects every sync as
    // with sound.
    EXPECT_TRUE(object.isSilent());
    playOnTime(object, song);
}

TEST_F(VxMusicTest, WithoutSoundCardAbortFailsTheCreation)
{
    // Afterwards this test sets SDL's dummy driver rather than restoring the earlier value.
    setenv("SDL_AUDIODRIVER", "vx_no_such_driver", 1);
    // ESCAPE picks Abort, so creation must return null.
    dialogs.answer(VxScriptedDialogs::ESCAPE);
    VxTestMemoryStream stream(liveSong());
    IVxMusic* music = VxMusic::create(stream);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    EXPECT_EQ(music, nullptr);
    delete music;
    ASSERT_EQ(dialogs.shown.size(), 1u);
    expectDialog(0, AUDIO_FAILURE);
}

struct FailureCase {
    const char* name;
    std::vector<uint8_t> bytes;
    // Bytes the stream holds back from reads while still reporting the full size; 100 in
    // ShortRead.
    uint32_t shortBy;
    const char* message;
    const char* logged;    // the cause, in the log and the dialog
};

// Failures name the case, not its bytes.
void PrintTo(const FailureCase& c, std::ostream* out)
{
    *out << c.name;
}

std::string readLog()
{
    // The log path comes from the concrete VxError; the file is read whole on every call, so it
    // includes entries written since the last read.
    const std::vector<uint8_t> bytes = readTestFile(static_cast<VxError*>(gError)->getLogPath());
    return std::string(bytes.begin(), bytes.end());
}

class VxMusicFailures : public VxMusicTest, public ::testing::WithParamInterface<FailureCase> {};

// Continue keeps the object with what was reached; Abort deletes it.
TEST_P(VxMusicFailures, ContinueKeepsWhatWasReachedAndAbortFails)
{
    const FailureCase& c = GetParam();
    // Both answers run in one test over the same case; shown is cleared on each pass so that index
    // 0 is that pass's dialog.
    for (bool answerContinue : {true, false}) {
        SCOPED_TRACE(answerContinue ? "Continue" : "Abort");
        dialogs.shown.clear();
        dialogs.answer(answerContinue ? VxScriptedDialogs::ENTER : VxScriptedDialogs::ESCAPE);
        // A fresh stream on each pass, because the previous creation has already consumed one.
        VxTestMemoryStream stream(c.bytes, c.shortBy);
        std::unique_ptr<IVxMusic> music(VxMusic::create(stream));
        ASSERT_EQ(dialogs.shown.size(), 1u);
        expectDialog(0, c.message);
        EXPECT_NE(dialogs.shown[0].text.find(c.logged), std::string::npos) << "the dialog names the cause";
        const std::string log = readLog();
        // The message must come right after the module line, with CRLF line endings.
        EXPECT_NE(log.find(std::string("Module: Music\r\n") + c.message), std::string::npos) << log;
        EXPECT_NE(log.find(c.logged), std::string::npos) << log;
        if (!answerContinue) {
            EXPECT_EQ(music, nullptr);
            continue;
        }
        // After Continue the object holds only what was loaded before the failure; playing it must
        // not post any sync.
        ASSERT_NE(music, nullptr);
        music->play();
        // 50 ms gives the device thread time to run before the pump, so a wrongly posted sync
        // would be delivered and then caught by the arrivals check.
        std::this_thread::sleep_for(50ms);
        pumpMessages();
        // Only a lower bound: with nothing loaded the position may stay at zero.
        EXPECT_GE(music->getPosition(), 0.0f);
        music->stop();
        EXPECT_TRUE(listener->arrivals.empty());
    }
}

// A short read of the live song, 4000 bytes of one letter, no bytes at all, and a MOD file whose
// syncs cannot be read as XM; the lambda names each instance after its case.
INSTANTIATE_TEST_SUITE_P(Files, VxMusicFailures,
    ::testing::Values(
        FailureCase{"ShortRead", liveSong(), 100, "Unable to read data from music file.", "bytes could be read."},
        FailureCase{"NeitherModuleNorSound", std::vector<uint8_t>(4000, 'z'), 0,
            "Unable to load music file as any known format.", "As a module: not a module the replayer knows. As a sound: "},
        FailureCase{"EmptyFile", {}, 0, "Unable to load music file as any known format.", "As a module: no module data."},
        FailureCase{"ModuleWithoutReadableSyncs", writeMod(), 0, "Unable to set music channel synchronizer.",
            "sync effects cannot be read: no XM signature"}),
    [](const ::testing::TestParamInfo<FailureCase>& info) { return std::string(info.param.name); });

TEST_F(VxMusicTest, WithoutChannelNothingPlays)
{
    dialogs.answer(VxScriptedDialogs::ENTER);
    // 100 bytes in no known format; ENTER continues past the dialog and leaves an object without a
    // channel.
    VxTestMemoryStream stream(std::vector<uint8_t>(100, 'q'));
    std::unique_ptr<IVxMusic> music(VxMusic::create(stream));
    ASSERT_NE(music, nullptr);
    music->play();
    // Without a channel, play changes nothing: the position stays zero and seeking is refused.
    EXPECT_EQ(music->getPosition(), 0.0f);
    EXPECT_FALSE(music->setPosition(1.0f));
}

TEST_F(VxMusicTest, SoundFilesPlayAsStreamsWithoutSyncs)
{
    struct Sound {
        const char* name;
        VxTestSoundFormat format;
    };
    for (const Sound& sound : {Sound{"WAV", VX_SOUND_WAV}, Sound{"Ogg Vorbis", VX_SOUND_OGG}}) {
        SCOPED_TRACE(sound.name);
        // One second of 44.1 kHz stereo tone, so 0.75 s lies inside the sound and 3.0 s lies past
        // its end.
        VxTestMemoryStream stream(makeSound(sound.format, 44100, 2, 44100));
        std::unique_ptr<IVxMusic> music(VxMusic::create(stream));
        ASSERT_NE(music, nullptr);
        EXPECT_TRUE(static_cast<VxMusic&>(*music).hasStream());
        music->play();
        // Pumps for 200 ms; the bounds of 0.05 and 0.4 s leave room for device start-up and
        // scheduling.
        const auto end = std::chrono::steady_clock::now() + 200ms;
        while (std::chrono::steady_clock::now() < end) {
            pumpMessages();
            std::this_thread::sleep_for(2ms);
        }
        EXPECT_GT(music->getPosition(), 0.05f);
        EXPECT_LT(music->getPosition(), 0.4f);
        ASSERT_TRUE(music->setPosition(0.75f));
        // The 0.02 s tolerance covers frames the device thread plays right after the seek.
        EXPECT_NEAR(music->getPosition(), 0.75f, 0.02f);
        EXPECT_FALSE(music->setPosition(3.0f));
    }
    EXPECT_TRUE(dialogs.shown.empty());
    // Streams post no syncs and open without any dialog.
    EXPECT_TRUE(listener->arrivals.empty());
}

TEST_F(VxMusicTest, PlayPauseAndResumeKeepTheirFlags)
{
    VxTestMemoryStream stream(liveSong());
    // Held as VxMusic so that pointers to its members can be applied to it in the steps below.
    std::unique_ptr<VxMusic> music(static_cast<VxMusic*>(VxMusic::create(stream)));
    ASSERT_NE(music, nullptr);
    EXPECT_FALSE(music->isPlaying());
    EXPECT_FALSE(music->isPaused());
    EXPECT_EQ(music->getPosition(), 0.0f);

    struct Step {
        const char* name;
        void (VxMusic::*operation)();
        bool playing;
        bool paused;
    };
    // Play and stop leave the pause alone: paused, played again, still paused.
    const Step steps[] = {
        {"resume without pause", &VxMusic::resume, false, false},
        {"play", &VxMusic::play, true, false},
        {"pause", &VxMusic::pause, true, true},
        {"pause again", &VxMusic::pause, true, true},
        {"stop", &VxMusic::stop, false, true},
        {"play while paused", &VxMusic::play, true, true},
        {"resume", &VxMusic::resume, true, false},
        {"stop", &VxMusic::stop, false, false},
        {"stop again", &VxMusic::stop, false, false},
    };
    // Each step starts from the state the step before it left, so their order is part of the test.
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        ((*music).*step.operation)();
        EXPECT_EQ(music->isPlaying(), step.playing);
        EXPECT_EQ(music->isPaused(), step.paused);
    }
}

// One pause stops the music; a second pause must not need a second resume.
TEST_F(VxMusicTest, PausedMusicHoldsItsPosition)
{
    VxTestMemoryStream stream(liveSong());
    std::unique_ptr<IVxMusic> music(VxMusic::create(stream));
    ASSERT_NE(music, nullptr);
    music->play();
    // 150 ms of play puts the held position clearly above 0.05 s.
    std::this_thread::sleep_for(150ms);
    music->pause();
    music->pause();
    // Waiting 50 ms lets a device callback already under way finish, so the position has stopped
    // when it is sampled.
    std::this_thread::sleep_for(50ms);
    const float held = music->getPosition();
    EXPECT_GT(held, 0.05f);
    std::this_thread::sleep_for(100ms);
    // Exact equality: not one frame may play while paused.
    EXPECT_EQ(music->getPosition(), held);
    music->resume();
    // Played on again: however late a loaded machine runs the device's thread.
    const auto limit = std::chrono::steady_clock::now() + 2000ms;
    // Polls for up to 2 s instead of sleeping a fixed time, so a slow device thread only delays
    // the check rather than failing it.
    while (music->getPosition() <= held && std::chrono::steady_clock::now() < limit) {
        std::this_thread::sleep_for(2ms);
    }
    EXPECT_GT(music->getPosition(), held);
}

// Cuts of a module either load or end in the dialog; none crashes.
TEST_F(VxMusicTest, TruncatedModuleDoesNotCrash)
{
    const std::vector<uint8_t> song = liveSong();
    // Cuts at 30 and 200 bytes, at half, and at all but the last 10 bytes.
    for (size_t length : {size_t(30), size_t(200), song.size() / 2, song.size() - 10}) {
        SCOPED_TRACE("first " + std::to_string(length) + " bytes");
        dialogs.shown.clear();
        dialogs.answer(VxScriptedDialogs::ENTER);
        VxTestMemoryStream stream(std::vector<uint8_t>(song.begin(), song.begin() + static_cast<long>(length)));
        std::unique_ptr<IVxMusic> music(VxMusic::create(stream));
        // Whether it loads or continues past a dialog, creation must yield an object.
        ASSERT_NE(music, nullptr);
        music->play();
        std::this_thread::sleep_for(30ms);
        pumpMessages();
        EXPECT_GE(music->getPosition(), 0.0f);
    }
}

// A module cut inside its sample data still plays; the log says which file.
TEST_F(VxMusicTest, ModuleCutInItsSampleDataPlaysWithAWarningNamingTheFile)
{
    const std::vector<uint8_t> song = liveSong();
    const char* const warning = "data/music.xm: Warning: the module's sample data is cut short";
    for (size_t cut : {size_t(0), size_t(1), size_t(64)}) {
        SCOPED_TRACE("last " + std::to_string(cut) + " bytes cut");
        ASSERT_TRUE(static_cast<VxError*>(gError)->openLog());
        // While the subject is in scope, log lines name this file; the warning shows it with
        // forward slashes, as data/music.xm.
        const VxErrorSubject subject("data\\music.xm");
        VxTestMemoryStream stream(std::vector<uint8_t>(song.begin(), song.end() - static_cast<long>(cut)));
        std::unique_ptr<IVxMusic> music(VxMusic::create(stream));
        ASSERT_NE(music, nullptr);
        EXPECT_TRUE(dialogs.shown.empty());
        // With no cut there is no warning; any cut, even one byte, logs it; neither case shows a
        // dialog.
        EXPECT_EQ(readLog().find(warning) != std::string::npos, cut > 0) << readLog();
    }
}

TEST_F(VxMusicTest, SyncMessageWithValueFiveReachesEveryObject)
{
    // A second listener, also handed over to the server, shows that the sync goes to every object
    // and not just one.
    SyncListener* second = new SyncListener;
    ASSERT_TRUE(gServer->registerObject(second));
    // A zero id would mean the message could not be registered.
    const unsigned message = vxRegisterWindowMessage("Vexlin Music Sync Message");
    ASSERT_NE(message, 0u);
    VxMusicWindow window(message);
    ASSERT_TRUE(window.create(VX_WINDOW_MESSAGE_ONLY));
    // Three posts: value 5, then 0x1205 whose low byte is also 5, then message + 1, which is no
    // sync and must be ignored.
    ASSERT_TRUE(vxPostMessage(window.getHandle(), message, 5, 0));
    // Only the low byte of wParam is the value.
    ASSERT_TRUE(vxPostMessage(window.getHandle(), message, 0x1205, 0));
    ASSERT_TRUE(vxPostMessage(window.getHandle(), message + 1, 7, 0));
    // After two arrivals, one more pump gives a wrongly delivered third message the chance to show
    // up in the size check.
    pumpUntil(2, 1000ms);
    pumpMessages();
    for (const SyncListener* object : {listener, second}) {
        ASSERT_EQ(object->arrivals.size(), 2u);
        EXPECT_EQ(object->arrivals[0].value, 5);
        EXPECT_EQ(object->arrivals[1].value, 5);
    }
}

} // namespace

namespace {

// Offline runs: a manual device advanced one 60 Hz video frame at a time
// posts each sync before the pump of the first frame at or after its row.
TEST_F(VxMusicTest, ManualDeviceDeliversSyncsOnTheSameFramesEveryRun)
{
    const std::vector<uint8_t> song = liveSong();
    VxRendered offline;
    ASSERT_TRUE(renderModule(song, offline));
    // 44,100 frames a second spread over 60 video frames gives 735 audio frames per video frame.
    constexpr uint64_t FRAME = 735;   // 44,100 / 60
    std::vector<std::vector<uint64_t>> runs;
    for (int run = 0; run < 2; ++run) {
        SCOPED_TRACE("run " + std::to_string(run));
        VxManualAudio device;
        // Installed before creation so that the music opens the manual device instead of a real
        // one.
        VxManualAudio::install(&device);
        VxTestMemoryStream stream(song);
        std::unique_ptr<VxMusic> music(static_cast<VxMusic*>(VxMusic::create(stream)));
        ASSERT_NE(music, nullptr);
        EXPECT_FALSE(music->isSilent());
        EXPECT_EQ(device.advance(FRAME, nullptr), 0u) << "a stopped device takes nothing";
        music->play();
        listener->arrivals.clear();
        std::vector<uint64_t> videoFrames;
        std::vector<int16_t> audio;
        // Stereo block: two samples per frame.
        std::vector<int16_t> block(2 * FRAME);
        // At most 199 video frames, about 3.3 s of audio; the loop stops once every sync has
        // arrived.
        for (uint64_t frame = 1; listener->arrivals.size() < offline.syncs.size() && frame < 200; ++frame) {
            ASSERT_EQ(device.advance(FRAME, block.data()), FRAME);
            audio.insert(audio.end(), block.begin(), block.end());
            const size_t before = listener->arrivals.size();
            pumpMessages();
            // Each arrival from this pump is tagged with the current video frame number.
            videoFrames.insert(videoFrames.end(), listener->arrivals.size() - before, frame);
        }
        ASSERT_EQ(listener->arrivals.size(), offline.syncs.size());
        // The expected video frame is the ceiling of the sync's frame divided by 735, with frame 0
        // moved up to 1: a sync at frame 0 arrives on video frame 1, one at 735 also on frame 1,
        // and one at 736 on frame 2.
        for (size_t i = 0; i < offline.syncs.size(); ++i) {
            SCOPED_TRACE("sync " + std::to_string(i));
            EXPECT_EQ(listener->arrivals[i].value, offline.syncs[i].value);
            // The first video frame whose audio reaches the row's first frame.
            EXPECT_EQ(videoFrames[i], (offline.syncs[i].frame + FRAME - 1) / FRAME + (offline.syncs[i].frame == 0 ? 1 : 0));
        }
        // What the device played is the offline render, frame for frame.
        ASSERT_LE(audio.size(), offline.frames.size());
        // Only the part that was played is compared, because the loop can stop before the render
        // ends.
        EXPECT_TRUE(std::equal(audio.begin(), audio.end(), offline.frames.begin()));
        runs.push_back(videoFrames);
        // The music is reset while the device is still installed; afterwards the device must hold
        // no frames.
        music.reset();
        EXPECT_EQ(device.getFrames(), 0u);
        VxManualAudio::install(nullptr);
    }
    // Two runs, each with a fresh device, must put every sync on the same video frame.
    EXPECT_EQ(runs[0], runs[1]);
}

} // namespace

namespace {

// Each cue as (frame, value).
using VxCueList = std::vector<std::pair<uint64_t, unsigned>>;

// getCues points list at the music's cues and returns how many there are; they are copied into
// pairs so they can be compared with scriptOf.
VxCueList cuesOf(IVxMusic& music)
{
    const VxMusicCue* list = nullptr;
    const uint32_t count = music.getCues(&list);
    VxCueList cues;
    for (uint32_t i = 0; i < count; ++i) {
        cues.emplace_back(list[i].frame, list[i].value);
    }
    return cues;
}

// What a whole render of the module plays.
VxCueList scriptOf(const std::vector<uint8_t>& module)
{
    // The rendered syncs, in the same (frame, value) form as cuesOf.
    VxRendered rendered;
    EXPECT_TRUE(renderModule(module, rendered));
    VxCueList cues;
    for (const VxSyncEvent& sync : rendered.syncs) {
        cues.emplace_back(sync.frame, sync.value);
    }
    return cues;
}

// Polls as the frame loop does, once a millisecond, until the reload is settled.
VxReloadState settleReload(IVxMusic& music)
{
    VxReloadState state = music.finishReload();
    // Up to 20,000 polls about a millisecond apart, so at least 20 s before the wait gives up.
    for (int i = 0; i < 20000 && state == VxReloadState::LOADING; ++i) {
        std::this_thread::sleep_for(1ms);
        state = music.finishReload();
    }
    return state;
}

struct ReloadStep {
    const char* name;
    std::vector<uint8_t> bytes;    // empty: no reload asked for
    bool begins;
    VxReloadState state;
    int cuesOfSong;                // 0: the first song's, 1: the second's
};

TEST_F(VxMusicTest, TheCuesAreThoseOfTheModuleInPlaceAfterEveryReload)
{
    std::vector<uint8_t> songs[2];
    songs[0] = liveSong();
    XmSong other;
    // Rows 1, 5, 9 and so on each get a note and a W effect valued 40 + row, so the second song's
    // cues differ from the first's.
    for (unsigned row = 1; row < XM_TEST_ROWS; row += 4) {
        other.patterns[0].note(row, 1, XM_TEST_KEY);
        other.patterns[0].effect(row, 0, XM_EFFECT_W, static_cast<uint8_t>(40 + row));
    }
    songs[1] = writeXm(other);
    // If both scripts matched, a swap could not be told apart from keeping the first song.
    ASSERT_NE(scriptOf(songs[0]), scriptOf(songs[1]));
    ASSERT_FALSE(scriptOf(songs[1]).empty());

    VxManualAudio device;
    VxManualAudio::install(&device);
    VxTestMemoryStream first(songs[0]);
    std::unique_ptr<IVxMusic> music(VxMusic::create(first));
    ASSERT_NE(music, nullptr);
    music->play();
    // The refused reloads leave the second song in place, and the last step brings the first song
    // back.
    const ReloadStep steps[] = {
        {"the loaded module's cues", {}, false, VxReloadState::NONE, 0},
        {"a new module's cues once it is swapped in", songs[1], true, VxReloadState::SWAPPED, 1},
        {"bytes that are no module are refused", std::vector<uint8_t>(600, 'x'), true, VxReloadState::FAILED, 1},
        {"a module cut short is refused", std::vector<uint8_t>(songs[0].begin(), songs[0].begin() + 100), true,
         VxReloadState::FAILED, 1},
        {"the first module again", songs[0], true, VxReloadState::SWAPPED, 0},
    };
    for (const ReloadStep& step : steps) {
        SCOPED_TRACE(step.name);
        if (!step.bytes.empty()) {
            VxTestMemoryStream stream(step.bytes);
            // Even bytes that are no module start a reload; they are refused later, when
            // finishReload reports FAILED.
            EXPECT_EQ(music->beginReload(stream), step.begins);
        }
        EXPECT_EQ(settleReload(*music), step.state);
        EXPECT_EQ(music->finishReload(), VxReloadState::NONE) << "answered once";
        // Rewinds to frame 0 before the cues are compared with a whole render from the start.
        EXPECT_TRUE(music->setFramePosition(0));
        EXPECT_EQ(cuesOf(*music), scriptOf(songs[step.cuesOfSong]));
        EXPECT_TRUE(static_cast<VxMusic&>(*music).hasModule());
        EXPECT_TRUE(dialogs.shown.empty()) << "a refused reload shows no dialog";
    }
    music.reset();
    VxManualAudio::install(nullptr);
}

} // namespace
