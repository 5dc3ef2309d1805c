#include "VxLiveSong.h"
#include "platform/audio/VxAudioOutput.h"
#include "platform/audio/VxManualAudio.h"
#include "platform/os/VxOsWindow.h"

#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ostream>
#include <memory>
#include <mutex>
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

// On the real drivers, threads and all: each sync is handed over in order,
// once its row's first frame is heard and not long after.
TEST_P(VxAudioOutputLive, SyncsArriveInOrderWhenHeard)
{
    const std::vector<uint8_t> song = liveSong();
    VxRendered offline;
    ASSERT_TRUE(renderModule(song, offline));
    ASSERT_EQ(offline.syncs.size(), 6u);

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
    expectArrivals(recorder.take(), offline.syncs);
    EXPECT_GT(output.getDeviceFrames(), offline.syncs.back().frame);
    output.close();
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

    // A seek made while paused, so that however late this thread runs the
    // rows between the held position and the target are still to come: none
    // of their syncs arrives, the one after the target does.
    const size_t before = recorder.take().size();
    EXPECT_FALSE(output.setPosition(-1.0));
    ASSERT_TRUE(output.setPosition(1.1));
    EXPECT_NEAR(output.getPosition(), 1.1, 0.02);
    output.resume();
    const auto deadline = std::chrono::steady_clock::now() + 5000ms;
    while ((recorder.take().empty() || recorder.take().back().value != 6) && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(2ms);
    }
    EXPECT_GT(output.getPosition(), 1.1);
    std::this_thread::sleep_for(100ms);
    const std::vector<VxArrival> arrivals = recorder.take();
    ASSERT_GT(arrivals.size(), before);
    EXPECT_EQ(arrivals.back().value, 6);
    VxRendered offline;
    ASSERT_TRUE(renderModule(song, offline));
    unsigned passedOver = 0;
    for (const VxSyncEvent& sync : offline.syncs) {
        if (sync.frame > held * VX_AUDIO_RATE + 2 && sync.frame < 1.1 * VX_AUDIO_RATE) {
            ++passedOver;
            for (size_t i = before; i < arrivals.size(); ++i) {
                EXPECT_NE(arrivals[i].value, sync.value) << "a sync passed over by the seek came";
            }
        }
    }
    EXPECT_GT(passedOver, 0u) << "paused at " << held << " s, past every row before the target";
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

namespace {

// Time for the output's heard clock and for the held messages that moves only
// when the test moves it, so that a loaded machine cannot change what happens.
std::atomic<int64_t> gSimulatedNow{0};

int64_t simulatedNow()
{
    return gSimulatedNow.load();
}

// A device whose truth the test knows. Like a sound card, it plays frames at a
// steady rate from the moment it starts, a latency after taking them; the
// output is told only what the device reports as queued. It takes a block
// only when the test says, at the simulated moment the test says.
struct SimulatedDevice {
    static uint32_t reportedFrames;

    VxAudioCallbacks callbacks{};
    std::mutex mutex;
    bool running = false;
    std::vector<int16_t> buffer = std::vector<int16_t>(2 * VX_AUDIO_BLOCK_FRAMES);

    void take()
    {
        std::lock_guard<std::mutex> lock(mutex);
        if (running) {
            callbacks.fill(callbacks.output, buffer.data(), VX_AUDIO_BLOCK_FRAMES);
        }
    }
};

uint32_t SimulatedDevice::reportedFrames = 0;
SimulatedDevice* gSimulated = nullptr;

SimulatedDevice& simulatedOf(void* device)
{
    return *static_cast<SimulatedDevice*>(device);
}

const VxAudioDriver SIMULATED_DRIVER = {
    "simulated",
    [](void** device, const VxAudioCallbacks& callbacks, VxAudioDeviceInfo& info, std::string&) {
        gSimulated = new SimulatedDevice;
        gSimulated->callbacks = callbacks;
        info.name = "simulated";
        info.bufferFrames = VX_AUDIO_BLOCK_FRAMES;
        info.queuedFrames = SimulatedDevice::reportedFrames;
        *device = gSimulated;
        return true;
    },
    [](void*) {},   // deleted by the test
    [](void* device) { simulatedOf(device).mutex.lock(); },
    [](void* device) { simulatedOf(device).mutex.unlock(); },
    [](void* device, bool paused) {
        SimulatedDevice& simulated = simulatedOf(device);
        std::lock_guard<std::mutex> lock(simulated.mutex);
        simulated.running = !paused;
    },
    nullptr,
};

int64_t framesToNs(uint64_t count)
{
    return static_cast<int64_t>(count * 1'000'000'000ull / VX_AUDIO_RATE);
}

// The show's frame loop on simulated time: once per 60 Hz frame it moves the
// clock to the frame's start and pumps the messages, and between frames the
// device takes each block at its moment. A machine too busy to keep time is
// played as every fourth block taken 5 ms late: the device still plays it on
// time, as its latency allows.
class SimulatedShow {
public:
    static constexpr int64_t START_NS = 1'000'000'000'000;   // any moment well after 0
    static constexpr int64_t PHASE_NS = 7'000'000;           // frames and blocks do not line up
    static constexpr int64_t LATE_TAKE_NS = 5'000'000;

    struct Arrival {
        uint8_t value;
        int64_t frameStart;
        int64_t previousStart;
    };

    SimulatedShow(double trueMs, uint32_t reportedFrames) : trueLatencyNs(static_cast<int64_t>(trueMs * 1e6))
    {
        gSimulatedNow = START_NS;
        vxSetMonotonicClock(simulatedNow);
        SimulatedDevice::reportedFrames = reportedFrames;
        message = vxRegisterWindowMessage("Vexlin Audio Output Simulated Sync");
        window = vxCreateWindow(VX_WINDOW_MESSAGE_ONLY, 0, 0, &SimulatedShow::procedure, this);
    }
    ~SimulatedShow()
    {
        output.close();
        delete gSimulated;
        gSimulated = nullptr;
        vxDestroyWindow(window);
        vxSetMonotonicClock(nullptr);
    }
    SimulatedShow(const SimulatedShow&) = delete;
    SimulatedShow& operator=(const SimulatedShow&) = delete;

    // Opens the output on the simulated device and plays the song from its
    // first block, taken at START_NS: channel frame and device frame are one.
    bool play(const std::vector<uint8_t>& song)
    {
        if (window == 0 || !output.openDriver(SIMULATED_DRIVER, window, message) ||
            !output.loadModule(song.data(), song.size()) || !output.enableSyncs()) {
            return false;
        }
        output.play();
        output.start();
        return true;
    }

    // One frame of the loop: the blocks due before it, then its pump.
    void runFrame()
    {
        const int64_t frameStart = START_NS + PHASE_NS + static_cast<int64_t>(frames * 1'000'000'000ull / 60);
        takeUntil(frameStart);
        gSimulatedNow = frameStart;
        previousStart = currentStart;
        currentStart = frameStart;
        VxOsMessage next{};
        while (vxPeekMessage(next)) {
            vxDispatchMessage(next);
        }
        ++frames;
    }
    void takeUntil(int64_t moment)
    {
        while (takeTime(blocks) <= moment) {
            gSimulatedNow = takeTime(blocks);
            gSimulated->take();
            ++blocks;
        }
    }
    // When the device truly plays one of its frames.
    int64_t heardTime(uint64_t deviceFrame) const { return START_NS + framesToNs(deviceFrame) + trueLatencyNs; }
    uint64_t getBlocks() const { return blocks; }

    VxAudioOutput output;
    std::vector<Arrival> arrivals;

private:
    int64_t takeTime(uint64_t block) const
    {
        return START_NS + framesToNs(block * VX_AUDIO_BLOCK_FRAMES) + (block % 4 == 3 ? LATE_TAKE_NS : 0);
    }
    static intptr_t procedure(void* object, VxWindowHandle handle, unsigned message, uintptr_t wParam, intptr_t lParam)
    {
        SimulatedShow& self = *static_cast<SimulatedShow*>(object);
        if (message != self.message) {
            return vxDefWindowProc(handle, message, wParam, lParam);
        }
        self.arrivals.push_back(Arrival{static_cast<uint8_t>(wParam), self.currentStart, self.previousStart});
        return 0;
    }

    int64_t trueLatencyNs;
    unsigned message = 0;
    VxWindowHandle window = 0;
    uint64_t frames = 0;
    uint64_t blocks = 0;
    int64_t currentStart = 0;
    int64_t previousStart = 0;
};

// Each sync must arrive in the first frame that starts at or after the moment
// its row is truly heard: not in an earlier one, not in a later one.
void expectFirstFrameAfterHeard(const SimulatedShow::Arrival& arrival, int64_t heard)
{
    // The reported latency is a whole number of frames: a few microseconds off the true one.
    constexpr int64_t ROUNDING_NS = 100'000;
    EXPECT_GE(arrival.frameStart + ROUNDING_NS, heard)
        << "arrived " << (heard - arrival.frameStart) / 1e6 << " ms before it was heard";
    EXPECT_LT(arrival.previousStart, heard + ROUNDING_NS)
        << "a frame started " << (arrival.previousStart - heard) / 1e6 << " ms after it was heard, before it came";
}

struct LatencyCase {
    const char* name;
    double trueMs;        // what the device really holds
    uint32_t reported;    // frames it says it holds
};

void PrintTo(const LatencyCase& c, std::ostream* out)
{
    *out << c.name;
}

class VxAudioOutputTruth : public ::testing::TestWithParam<LatencyCase> {};

// Every device holds at least the block it took: a sync is known that long
// before it is heard.
TEST_P(VxAudioOutputTruth, EachSyncArrivesInTheFirstFrameAfterItIsHeard)
{
    const std::vector<uint8_t> song = liveSong();
    VxRendered offline;
    ASSERT_TRUE(renderModule(song, offline));
    SimulatedShow show(GetParam().trueMs, GetParam().reported);
    ASSERT_TRUE(show.play(song)) << show.output.getError();
    for (unsigned frame = 0; frame < 120 && show.arrivals.size() < offline.syncs.size(); ++frame) {
        show.runFrame();
    }
    ASSERT_EQ(show.arrivals.size(), offline.syncs.size());
    for (size_t i = 0; i < offline.syncs.size(); ++i) {
        SCOPED_TRACE("sync " + std::to_string(i));
        EXPECT_EQ(show.arrivals[i].value, offline.syncs[i].value);
        expectFirstFrameAfterHeard(show.arrivals[i], show.heardTime(offline.syncs[i].frame));
    }
}

INSTANTIATE_TEST_SUITE_P(Latencies, VxAudioOutputTruth,
    ::testing::Values(LatencyCase{"OneBlock", 512 * 1000.0 / 44100, 512},
        LatencyCase{"SoundServer30ms", 30.0, 1323},
        LatencyCase{"SoundServer45ms", 45.0, 1984},
        LatencyCase{"SoundServer60ms", 60.0, 2646}),
    [](const ::testing::TestParamInfo<LatencyCase>& info) { return std::string(info.param.name); });

// A seek made while syncs already rendered wait in the queue for the moment
// they are heard: none of them comes after it, and the syncs from the seek's
// target on come each in its frame. The song's third sync (row 8, frame
// 21,168) is rendered in block 41 and heard 60 ms later; the seek is made
// just after that block, to 0.7 s (frame 30,870), before rows 12, 16 and 19.
TEST(VxAudioOutput, SeekWithdrawsTheSyncsItPassesOver)
{
    const std::vector<uint8_t> song = liveSong();
    VxRendered offline;
    ASSERT_TRUE(renderModule(song, offline));
    ASSERT_EQ(offline.syncs.size(), 6u);
    ASSERT_EQ(offline.syncs[2].frame, 21168u);
    SimulatedShow show(60.0, 2646);
    ASSERT_TRUE(show.play(song)) << show.output.getError();
    while (show.getBlocks() <= 21168 / VX_AUDIO_BLOCK_FRAMES) {
        show.runFrame();
    }
    ASSERT_EQ(show.arrivals.size(), 2u) << "the third sync came before it was heard";

    constexpr uint64_t TARGET = 30870;
    ASSERT_TRUE(show.output.setPosition(static_cast<double>(TARGET) / VX_AUDIO_RATE));
    // The device takes nothing until the seek is done, so that the test knows
    // which of its frames carries the target.
    const auto limit = std::chrono::steady_clock::now() + 60s;
    while (show.output.isSeeking() && std::chrono::steady_clock::now() < limit) {
        std::this_thread::sleep_for(1ms);
    }
    ASSERT_FALSE(show.output.isSeeking());
    const uint64_t targetDevice = show.getBlocks() * VX_AUDIO_BLOCK_FRAMES;
    for (unsigned frame = 0; frame < 120 && show.arrivals.size() < 5; ++frame) {
        show.runFrame();
    }
    ASSERT_EQ(show.arrivals.size(), 5u);
    for (size_t i = 2; i < 5; ++i) {
        const VxSyncEvent& expected = offline.syncs[i + 1];
        SCOPED_TRACE("sync " + std::to_string(i + 1));
        EXPECT_EQ(show.arrivals[i].value, expected.value) << "a sync passed over by the seek came";
        expectFirstFrameAfterHeard(show.arrivals[i], show.heardTime(targetDevice + (expected.frame - TARGET)));
    }
}

} // namespace

namespace {

// A device that only opens: what it reports is all the latency test needs.
bool gAudible = false;
const VxAudioDriver REPORTING_DRIVER = {
    "reporting",
    [](void** device, const VxAudioCallbacks&, VxAudioDeviceInfo& info, std::string&) {
        info.name = "reporting";
        info.bufferFrames = 512;
        info.queuedFrames = 1024;
        info.audible = gAudible;
        *device = &gAudible;
        return true;
    },
    [](void*) {},
    [](void*) {},
    [](void*) {},
    [](void*, bool) {},
    nullptr,
};

// The listener's setting replaces what an audible device reports, and the
// note for the log says which latency is in use and why.
TEST(VxAudioOutput, ListenerLatencyOverridesWhatAnAudibleDeviceReports)
{
    struct Case {
        const char* name;
        const char* setting;   // null: unset
        bool audible;
        uint32_t frames;
        const char* note;
    };
    const Case cases[] = {
        {"unset", nullptr, true, 1024, "latency 23.2 ms (as the device reports it)"},
        {"set", "40", true, 1764, "latency 40.0 ms (ORIMUND_AUDIO_LATENCY_MS)"},
        {"fractional", "12.5", true, 551, "latency 12.5 ms (ORIMUND_AUDIO_LATENCY_MS)"},
        {"not a number", "40ms", true, 1024, "\"40ms\" ignored"},
        {"negative", "-5", true, 1024, "\"-5\" ignored"},
        {"on a device nobody hears", "40", false, 1024, "latency 23.2 ms (as the device reports it)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.setting) {
            setenv(VX_AUDIO_LATENCY_VARIABLE, c.setting, 1);
        } else {
            unsetenv(VX_AUDIO_LATENCY_VARIABLE);
        }
        gAudible = c.audible;
        VxAudioOutput output;
        ASSERT_TRUE(output.openDriver(REPORTING_DRIVER, 0, 0));
        EXPECT_EQ(output.getLatencyFrames(), c.frames);
        EXPECT_NE(std::string(output.getLatencyNote()).find(c.note), std::string::npos) << output.getLatencyNote();
        output.close();
    }
    unsetenv(VX_AUDIO_LATENCY_VARIABLE);
}

} // namespace

namespace {

// Twelve patterns of 64 rows at speed 6, 125 BPM: 92 s, a sync every 16 rows
// (0.77 s) with the values 1, 2, 3, ... in playing order.
std::vector<uint8_t> longSong()
{
    XmSong song;
    song.speed = 6;
    song.patterns.clear();
    for (unsigned p = 0; p < 12; ++p) {
        XmPattern pattern;
        pattern.rows = 64;
        for (unsigned row = 0; row < 64; row += 16) {
            pattern.note(row, 0, static_cast<uint8_t>(40 + p));
            pattern.effect(row, 1, XM_EFFECT_W, static_cast<uint8_t>(1 + p * 4 + row / 16));
        }
        song.patterns.push_back(pattern);
    }
    song.orders.clear();
    for (uint8_t p = 0; p < 12; ++p) {
        song.orders.push_back(p);
    }
    return writeXm(song);
}

// A seek returns at once; the device goes on taking frames (silence) while
// the module is rendered up to the point; the syncs passed over never come,
// and those after it come in the frame where their row is heard.
TEST(VxAudioOutput, SeekNeverStallsTheDeviceAndSkipsThePassedSyncs)
{
    const std::vector<uint8_t> song = longSong();
    VxRendered offline;
    ASSERT_TRUE(renderModule(song, offline));
    constexpr uint64_t FRAME = 735;   // one 60 Hz frame at 44,100 Hz
    const double targets[] = {10.0, 45.5, 80.0};
    for (double target : targets) {
        SCOPED_TRACE("seek to " + std::to_string(target) + " s");
        VxManualAudio device;
        VxManualAudio::install(&device);
        VxAudioOutput output;
        Recorder recorder(output);
        ASSERT_TRUE(recorder.open(VxAudioOutput::DEFAULT_DEVICE));
        ASSERT_TRUE(output.loadModule(song.data(), song.size()));
        ASSERT_TRUE(output.enableSyncs());
        output.play();
        output.start();
        std::vector<int16_t> block(2 * FRAME);
        ASSERT_EQ(device.advance(FRAME, block.data()), FRAME);
        // The first row's sync was heard before the seek.
        const size_t before = recorder.count();
        EXPECT_EQ(before, 1u);

        ASSERT_TRUE(output.setPosition(target));
        EXPECT_TRUE(output.isSeeking()) << "the seek was rendered inside setPosition";
        EXPECT_NEAR(output.getPosition(), target, 0.001);
        // The device is never held: each advance takes its frames at once.
        unsigned frames = 0;
        while (output.isSeeking() && frames < 6000) {
            ASSERT_EQ(device.advance(FRAME, block.data()), FRAME);
            EXPECT_FALSE(hasSound(block)) << "the old position played on during the seek";
            ++frames;
            std::this_thread::sleep_for(1ms);
        }
        ASSERT_FALSE(output.isSeeking());
        const uint64_t from = static_cast<uint64_t>(std::llround(target * 44100));
        std::vector<VxSyncEvent> expected;
        for (const VxSyncEvent& sync : offline.syncs) {
            if (sync.frame >= from && sync.frame < from + 6 * 44100) {
                expected.push_back(sync);
            }
        }
        ASSERT_FALSE(expected.empty());
        // Six seconds on: every sync heard arrives in the frame that reaches its row.
        for (unsigned i = 0; i < 360; ++i) {
            ASSERT_EQ(device.advance(FRAME, block.data()), FRAME);
            recorder.pump();
        }
        const std::vector<VxArrival> all = recorder.take();
        const std::vector<VxArrival> arrivals(all.begin() + static_cast<ptrdiff_t>(before), all.end());
        ASSERT_EQ(arrivals.size(), expected.size());
        for (size_t i = 0; i < expected.size(); ++i) {
            SCOPED_TRACE("sync " + std::to_string(i));
            EXPECT_EQ(arrivals[i].value, expected[i].value);
            const double late = arrivals[i].heardSeconds * 44100 - static_cast<double>(expected[i].frame);
            EXPECT_GE(late, 0.0);
            EXPECT_LT(late, static_cast<double>(FRAME));
        }
        output.close();
        VxManualAudio::install(nullptr);
    }
}

} // namespace
