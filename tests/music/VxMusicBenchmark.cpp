// Offline rendering through the audio layer (tick-exact rows, sync lookups,
// block copies) against the replayer alone rendering the same module in large
// blocks. The layer should cost at most a tenth more. Not run by ctest:
//   build/tests/music/bench_music
// The reference calls libxmp itself: it measures the replayer without the layer.

#include "VxTestSong.h"
#include "platform/audio/VxAudioOutput.h"
#include "platform/audio/VxManualAudio.h"
#include "platform/audio/VxModuleRenderer.h"
#include "platform/audio/VxModuleScan.h"
#include "platform/os/VxOsWindow.h"

#include <benchmark/benchmark.h>
#include <xmp.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <ctime>
#include <fstream>
#include <iterator>
#include <thread>
#include <vector>

namespace {

// Eight channels, eight patterns of 64 rows (about 31 seconds), a note on
// every other row and a W sync on every fourth.
const std::vector<uint8_t>& benchSong()
{
    static const std::vector<uint8_t> bytes = [] {
        XmSong song;
        song.channels = 8;
        song.patterns.clear();
        song.orders.clear();
        for (unsigned p = 0; p < 8; ++p) {
            XmPattern pattern(64);
            for (unsigned row = 0; row < 64; ++row) {
                const unsigned channel = (row + p) % 8;
                if (row % 2 == 0) {
                    pattern.note(row, channel, static_cast<uint8_t>(30 + (row * 7 + p) % 40));
                }
                if (row % 4 == 0) {
                    pattern.effect(row, (channel + 1) % 8, XM_EFFECT_W, static_cast<uint8_t>(row));
                }
            }
            song.patterns.push_back(pattern);
            song.orders.push_back(static_cast<uint8_t>(p));
        }
        return writeXm(song);
    }();
    return bytes;
}

struct VxRenderedSyncs {
    std::vector<VxSyncEvent> syncs;
};

struct CountingSink : IVxSyncSink {
    uint64_t count = 0;
    void onSync(const VxSyncEvent& sync) override { count += sync.value + 1; }
};

void layerRender(benchmark::State& state)
{
    const std::vector<uint8_t>& song = benchSong();
    const uint32_t block = static_cast<uint32_t>(state.range(0));
    std::vector<int16_t> buffer(2 * static_cast<size_t>(block));
    uint64_t frames = 0;
    for (auto _ : state) {
        VxModuleRenderer renderer;
        renderer.load(song.data(), song.size());
        CountingSink sink;
        while (!renderer.isEnd()) {
            frames += renderer.render(buffer.data(), block, &sink);
        }
        benchmark::DoNotOptimize(sink.count);
    }
    state.counters["frames"] = benchmark::Counter(static_cast<double>(frames), benchmark::Counter::kIsRate);
}

void replayerAlone(benchmark::State& state)
{
    const std::vector<uint8_t>& song = benchSong();
    const int bytes = 65536 * 4;
    std::vector<int16_t> buffer(bytes / 2);
    uint64_t frames = 0;
    for (auto _ : state) {
        xmp_context context = xmp_create_context();
        xmp_load_module_from_memory(context, song.data(), static_cast<long>(song.size()));
        xmp_start_player(context, 44100, 0);
        xmp_set_player(context, XMP_PLAYER_MIX, 100);
        while (xmp_play_buffer(context, buffer.data(), bytes, 1) == 0) {
            frames += 65536;
        }
        xmp_end_player(context);
        xmp_release_module(context);
        xmp_free_context(context);
    }
    state.counters["frames"] = benchmark::Counter(static_cast<double>(frames), benchmark::Counter::kIsRate);
}

} // namespace

// The show's module, from the build folder's data/, else the bench song looped.
std::vector<uint8_t> showSong()
{
    std::ifstream file("data/music.xm", std::ios::binary);
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    return bytes.empty() ? benchSong() : bytes;
}

// A seek to range(0) seconds of the show's module: how long setPosition
// takes, how long until the module plays from there, and the longest the
// device waited for its block meanwhile (one block: 11.6 ms of sound).
void seekTime(benchmark::State& state)
{
    const std::vector<uint8_t> song = showSong();
    VxManualAudio device;
    VxManualAudio::install(&device);
    VxAudioOutput output;
    output.open(VxAudioOutput::DEFAULT_DEVICE, 0, 0);
    output.loadModule(song.data(), song.size());
    output.play();
    output.start();
    std::vector<int16_t> block(2 * VX_AUDIO_BLOCK_FRAMES);
    double call = 0.0, ready = 0.0, worstBlock = 0.0;
    using Clock = std::chrono::steady_clock;
    for (auto _ : state) {
        output.setPosition(0.0);
        while (output.isSeeking()) {
            device.advance(VX_AUDIO_BLOCK_FRAMES, block.data());
        }
        const auto start = Clock::now();
        if (!output.setPosition(static_cast<double>(state.range(0)))) {
            state.SkipWithError("the module is shorter");
            break;
        }
        call = std::max(call, std::chrono::duration<double, std::milli>(Clock::now() - start).count());
        while (output.isSeeking()) {
            const auto before = Clock::now();
            device.advance(VX_AUDIO_BLOCK_FRAMES, block.data());
            worstBlock = std::max(worstBlock, std::chrono::duration<double, std::milli>(Clock::now() - before).count());
            std::this_thread::sleep_for(std::chrono::microseconds(500));
        }
        ready = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
    }
    state.counters["setPosition_ms"] = call;
    state.counters["ready_ms"] = ready;
    state.counters["worst_block_ms"] = worstBlock;
    output.close();
    VxManualAudio::install(nullptr);
}

// The frame loop's wait for the cue list at the first seek, range(0) ms
// after the show's module was loaded: the list is made on a thread of its
// own from the load on. At 0 ms the wait is the whole listing, which the
// loop used to spend on its first seek; main_cpu_ms is the loop thread's CPU.
void firstSeekCueWait(benchmark::State& state)
{
    const std::vector<uint8_t> song = showSong();
    double waited = 0.0, cpu = 0.0;
    size_t syncs = 0;
    for (auto _ : state) {
        VxModuleScan scan;
        scan.start(song.data(), song.size());
        std::this_thread::sleep_for(std::chrono::milliseconds(state.range(0)));
        timespec cpuBefore{}, cpuAfter{};
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &cpuBefore);
        const auto start = std::chrono::steady_clock::now();
        scan.wait();
        waited += std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &cpuAfter);
        cpu += (cpuAfter.tv_sec - cpuBefore.tv_sec) * 1e3 + (cpuAfter.tv_nsec - cpuBefore.tv_nsec) / 1e6;
        syncs = scan.getSyncs().size();
    }
    state.counters["wait_ms"] = waited / static_cast<double>(state.iterations());
    state.counters["main_cpu_ms"] = cpu / static_cast<double>(state.iterations());
    state.counters["syncs"] = static_cast<double>(syncs);
}

// Live syncs on SDL's dummy driver with a frame loop pumping at 60 Hz: each
// sync's error is its frame's start less the moment the device's clock
// (its takes, as the dummy driver plays each block a block after taking it)
// says the row is heard. Run it with SDL_AUDIODRIVER=dummy.
struct TakeRecorder {
    static VxAudioCallbacks inner;
    static std::vector<std::pair<uint64_t, int64_t>> takes;   // device frame, time
    static uint64_t frames;
    static void fill(void* output, int16_t* out, uint32_t count)
    {
        takes.emplace_back(frames, vxMonotonicNanoseconds());
        frames += count;
        inner.fill(output, out, count);
    }
};
VxAudioCallbacks TakeRecorder::inner{};
std::vector<std::pair<uint64_t, int64_t>> TakeRecorder::takes;
uint64_t TakeRecorder::frames = 0;

const VxAudioDriver RECORDING_SDL_DRIVER = {
    "recording SDL",
    [](void** device, const VxAudioCallbacks& callbacks, VxAudioDeviceInfo& info, std::string& error) {
        TakeRecorder::inner = callbacks;
        VxAudioCallbacks wrapped = callbacks;
        wrapped.fill = TakeRecorder::fill;
        return VX_SDL_AUDIO_DRIVER.open(device, wrapped, info, error);
    },
    [](void* device) { VX_SDL_AUDIO_DRIVER.close(device); },
    [](void* device) { VX_SDL_AUDIO_DRIVER.lock(device); },
    [](void* device) { VX_SDL_AUDIO_DRIVER.unlock(device); },
    [](void* device, bool paused) { VX_SDL_AUDIO_DRIVER.pause(device, paused); },
    nullptr,
};

void liveSyncError(benchmark::State& state)
{
    const std::vector<uint8_t>& song = benchSong();
    VxRenderedSyncs offline;
    {
        VxModuleRenderer renderer;
        renderer.load(song.data(), song.size());
        std::vector<int16_t> all;
        renderer.renderWhole(all, &offline.syncs);
    }
    std::vector<double> errors;
    struct Loop {
        unsigned message = 0;
        int64_t frameStart = 0;
        std::vector<int64_t> arrivals;
    } loop;
    loop.message = vxRegisterWindowMessage("Vexlin Sync Benchmark");
    const VxWindowHandle window = vxCreateWindow(VX_WINDOW_MESSAGE_ONLY, 0, 0,
        [](void* object, VxWindowHandle, unsigned message, uintptr_t, intptr_t) -> intptr_t {
            Loop& self = *static_cast<Loop*>(object);
            if (message == self.message) {
                self.arrivals.push_back(self.frameStart);
            }
            return 0;
        },
        &loop);
    for (auto _ : state) {
        TakeRecorder::takes.clear();
        TakeRecorder::takes.reserve(1 << 16);
        TakeRecorder::frames = 0;
        loop.arrivals.clear();
        VxAudioOutput output;
        if (!output.openDriver(RECORDING_SDL_DRIVER, window, loop.message)) {
            state.SkipWithError(output.getError());
            break;
        }
        output.loadModule(song.data(), song.size());
        output.enableSyncs();
        output.play();
        output.start();
        const uint32_t latency = output.getLatencyFrames();
        const size_t wanted = std::min<size_t>(offline.syncs.size(), 40);
        auto next = std::chrono::steady_clock::now();
        while (loop.arrivals.size() < wanted) {
            std::this_thread::sleep_until(next);
            next += std::chrono::nanoseconds(1'000'000'000ll / 60);
            loop.frameStart = vxMonotonicNanoseconds();
            VxOsMessage message{};
            while (vxPeekMessage(message)) {
                vxDispatchMessage(message);
            }
        }
        output.close();
        for (size_t i = 0; i < wanted; ++i) {
            const uint64_t frame = offline.syncs[i].frame;
            for (const auto& take : TakeRecorder::takes) {
                if (frame >= take.first && frame < take.first + VX_AUDIO_BLOCK_FRAMES) {
                    const double heard = static_cast<double>(take.second) +
                        static_cast<double>(frame - take.first + latency) * 1e9 / VX_AUDIO_RATE;
                    errors.push_back((static_cast<double>(loop.arrivals[i]) - heard) / 1e6);
                    break;
                }
            }
        }
    }
    vxDestroyWindow(window);
    if (errors.empty()) {
        return;
    }
    std::sort(errors.begin(), errors.end());
    const double median = errors[errors.size() / 2];
    const double worst = std::max(std::abs(errors.front()), std::abs(errors.back()));
    state.counters["median_ms"] = median;
    state.counters["worst_ms"] = worst;
    state.counters["earliest_ms"] = errors.front();
    state.counters["median_frames60"] = median * 60.0 / 1000.0;
    state.counters["worst_frames60"] = worst * 60.0 / 1000.0;
}

BENCHMARK(replayerAlone)->Unit(benchmark::kMillisecond);
BENCHMARK(layerRender)->Arg(512)->Arg(4096)->Arg(65536)->Unit(benchmark::kMillisecond);

BENCHMARK(seekTime)->Arg(10)->Arg(100)->Arg(150)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(firstSeekCueWait)->Arg(0)->Arg(500)->Arg(1000)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(liveSyncError)->Unit(benchmark::kMillisecond)->Iterations(2);

BENCHMARK_MAIN();
