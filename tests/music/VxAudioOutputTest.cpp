#include "VxLiveSong.h"
#include "platform/audio/VxAudioOutput.h"
#include "platform/os/VxOsWindow.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <ostream>
#include <string>
#include <thread>

namespace {

using namespace std::chrono_literals;

// A message-only window that records each sync posted to it with the
// position heard when the main thread's pump hands it over.
class Recorder {
public:
    explicit Recorder(VxAudioOutput& output_) : output(output_)
    {
        message = vxRegisterWindowMessage("Vexlin Audio Output Test Sync");
        window = vxCreateWindow(VX_WINDOW_MESSAGE_ONLY, 0, 0, &Recorder::procedure, this);
    }
    ~Recorder() { vxDestroyWindow(window); }
    Recorder(const Recorder&) = delete;
    Recorder& operator=(const Recorder&) = delete;

    bool open(int device) { return window != 0 && output.open(device, window, message); }
    void pump()
    {
        VxOsMessage next{};
        while (vxPeekMessage(next)) {
            vxDispatchMessage(next);
        }
    }
    const std::vector<VxArrival>& take()
    {
        pump();
        return arrivals;
    }
    size_t count() { return take().size(); }

private:
    static intptr_t procedure(void* object, VxWindowHandle window, unsigned message, uintptr_t wParam,
        intptr_t lParam)
    {
        Recorder& self = *static_cast<Recorder*>(object);
        if (message != self.message) {
            return vxDefWindowProc(window, message, wParam, lParam);
        }
        self.arrivals.push_back(VxArrival{static_cast<uint8_t>(wParam), self.output.getPosition()});
        return 0;
    }

    VxAudioOutput& output;
    unsigned message = 0;
    VxWindowHandle window = 0;
    std::vector<VxArrival> arrivals;
};

bool waitFor(Recorder& recorder, size_t count, std::chrono::milliseconds limit)
{
    const auto end = std::chrono::steady_clock::now() + limit;
    while (recorder.count() < count && std::chrono::steady_clock::now() < end) {
        std::this_thread::sleep_for(1ms);
    }
    return recorder.count() >= count;
}

struct DeviceCase {
    const char* name;
    int device;
};

// Failures name the case, not its bytes.
void PrintTo(const DeviceCase& c, std::ostream* out)
{
    *out << c.name;
}

class VxAudioOutputLive : public ::testing::TestWithParam<DeviceCase> {};

// Each sync is handed over in order, once its row's first frame is heard and
// less than one 60 Hz frame after.
TEST_P(VxAudioOutputLive, SyncsArriveInOrderWhenHeard)
{
    const std::vector<uint8_t> song = liveSong();
    VxRendered offline;
    ASSERT_TRUE(renderModule(song, offline));
    ASSERT_EQ(offline.syncs.size(), 6u);

    bool onTime = false;
    for (int attempt = 1; attempt <= VX_LIVE_ATTEMPTS && !onTime; ++attempt) {
        SCOPED_TRACE("attempt " + std::to_string(attempt));
        VxAudioOutput output;
        Recorder recorder(output);
        ASSERT_TRUE(recorder.open(GetParam().device)) << output.getError();
        EXPECT_EQ(output.isSilent(), GetParam().device == VxAudioOutput::SILENT_DEVICE);
        ASSERT_TRUE(output.loadModule(song.data(), song.size()));
        ASSERT_TRUE(output.enableSyncs());
        EXPECT_EQ(output.getPosition(), 0.0);
        output.start();
        output.play();
        ASSERT_TRUE(waitFor(recorder, offline.syncs.size(), 5000ms));
        double worstLate = 0.0;
        onTime = checkArrivals(recorder.take(), offline.syncs, &worstLate);
        EXPECT_GT(output.getDeviceFrames(), offline.syncs.back().frame);
        output.close();
        if (!onTime) {
            std::printf("attempt %d: a sync came %.0f frames late\n", attempt, worstLate);
        }
    }
    EXPECT_TRUE(onTime) << "no run delivered every sync within one 60 Hz frame";
}

INSTANTIATE_TEST_SUITE_P(Devices, VxAudioOutputLive,
    ::testing::Values(DeviceCase{"SystemOutput", VxAudioOutput::DEFAULT_DEVICE},
        DeviceCase{"SilentOutput", VxAudioOutput::SILENT_DEVICE}),
    [](const ::testing::TestParamInfo<DeviceCase>& info) { return std::string(info.param.name); });

TEST(VxAudioOutput, NoSoundCardFailsTheSystemOutputOnly)
{
    const char* before = getenv("SDL_AUDIODRIVER");
    const std::string saved = before ? before : "";
    setenv("SDL_AUDIODRIVER", "vx_no_such_driver", 1);
    VxAudioOutput output;
    const bool opened = output.open(VxAudioOutput::DEFAULT_DEVICE, 0, 0);
    const std::string error = output.getError();
    if (before) {
        setenv("SDL_AUDIODRIVER", saved.c_str(), 1);
    } else {
        unsetenv("SDL_AUDIODRIVER");
    }
    EXPECT_FALSE(opened);
    EXPECT_FALSE(output.isOpen());
    EXPECT_NE(error.find("no audio output"), std::string::npos) << error;
    EXPECT_TRUE(output.open(VxAudioOutput::SILENT_DEVICE, 0, 0));
    EXPECT_FALSE(output.open(-7, 0, 0));
}

TEST(VxAudioOutput, PositionNeverGoesBackExceptAtASeek)
{
    const std::vector<uint8_t> song = liveSong();
    VxAudioOutput output;
    Recorder recorder(output);
    ASSERT_TRUE(recorder.open(VxAudioOutput::SILENT_DEVICE));
    EXPECT_EQ(output.getPosition(), -1.0);
    EXPECT_FALSE(output.setPosition(0.5));
    ASSERT_TRUE(output.loadModule(song.data(), song.size()));
    ASSERT_TRUE(output.enableSyncs());
    output.start();
    output.play();
    double previous = 0.0;
    const auto end = std::chrono::steady_clock::now() + 300ms;
    while (std::chrono::steady_clock::now() < end) {
        const double now = output.getPosition();
        ASSERT_GE(now, previous);
        previous = now;
        std::this_thread::sleep_for(1ms);
    }
    // Real time, give or take what a loaded machine takes from the thread.
    EXPECT_GT(previous, 0.1);
    EXPECT_LT(previous, 0.4);

    // Paused: the position holds once what was handed over is heard.
    output.pause();
    std::this_thread::sleep_for(50ms);
    const double held = output.getPosition();
    std::this_thread::sleep_for(100ms);
    EXPECT_EQ(output.getPosition(), held);
    output.resume();
    std::this_thread::sleep_for(100ms);
    EXPECT_GT(output.getPosition(), held);

    // A seek past the rows of syncs 4 and 5: neither comes, the last one does.
    EXPECT_FALSE(output.setPosition(-1.0));
    ASSERT_TRUE(output.setPosition(1.1));
    EXPECT_NEAR(output.getPosition(), 1.1, 0.02);
    const auto deadline = std::chrono::steady_clock::now() + 2000ms;
    while ((recorder.take().empty() || recorder.take().back().value != 6) && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(2ms);
    }
    std::this_thread::sleep_for(100ms);
    const std::vector<VxArrival> arrivals = recorder.take();
    ASSERT_FALSE(arrivals.empty());
    EXPECT_EQ(arrivals.back().value, 6);
    for (const VxArrival& arrival : arrivals) {
        EXPECT_NE(arrival.value, 4);
        EXPECT_NE(arrival.value, 5);
    }
    // Far past the end: refused.
    EXPECT_FALSE(output.setPosition(1000.0));
}

TEST(VxAudioOutput, StoppedDeviceHoldsTheMusic)
{
    const std::vector<uint8_t> song = liveSong();
    VxAudioOutput output;
    Recorder recorder(output);
    ASSERT_TRUE(recorder.open(VxAudioOutput::SILENT_DEVICE));
    ASSERT_TRUE(output.loadModule(song.data(), song.size()));
    ASSERT_TRUE(output.enableSyncs());
    output.play();
    std::this_thread::sleep_for(100ms);
    EXPECT_EQ(output.getDeviceFrames(), 0u);
    EXPECT_EQ(recorder.count(), 0u);
    output.start();
    ASSERT_TRUE(waitFor(recorder, 1, 1000ms));
    output.stop();
    std::this_thread::sleep_for(30ms);
    const uint64_t frames = output.getDeviceFrames();
    const double position = output.getPosition();
    std::this_thread::sleep_for(100ms);
    EXPECT_EQ(output.getDeviceFrames(), frames);
    EXPECT_EQ(output.getPosition(), position);
    output.close();
    EXPECT_FALSE(output.isOpen());
    EXPECT_EQ(output.getPosition(), -1.0);
}

TEST(VxAudioOutput, StreamsAndModulesWithoutMapHaveNoSyncs)
{
    VxAudioOutput output;
    ASSERT_TRUE(output.open(VxAudioOutput::SILENT_DEVICE, 0, 0));
    const std::vector<uint8_t> wav = makeSound(VX_SOUND_WAV, 44100, 2, 4410);
    EXPECT_FALSE(output.loadModule(wav.data(), wav.size()));
    ASSERT_TRUE(output.loadStream(wav.data(), wav.size()));
    EXPECT_FALSE(output.enableSyncs());
    const std::vector<uint8_t> mod = writeMod();
    ASSERT_TRUE(output.loadModule(mod.data(), mod.size()));
    EXPECT_FALSE(output.enableSyncs());
    EXPECT_STRNE(output.getError(), "");
    const std::vector<uint8_t> text(500, 't');
    EXPECT_FALSE(output.loadStream(text.data(), text.size()));
    EXPECT_FALSE(output.hasChannel());
}

} // namespace
