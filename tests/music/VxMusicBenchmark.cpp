// Offline rendering through the audio layer (tick-exact rows, sync lookups,
// block copies) against the replayer alone rendering the same module in large
// blocks. The layer should cost at most a tenth more. Not run by ctest:
//   build/tests/music/bench_music
// The reference calls libxmp itself: it measures the replayer without the layer.

#include "VxTestSong.h"
#include "platform/audio/VxModuleRenderer.h"

#include <benchmark/benchmark.h>
#include <xmp.h>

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

BENCHMARK(replayerAlone)->Unit(benchmark::kMillisecond);
BENCHMARK(layerRender)->Arg(512)->Arg(4096)->Arg(65536)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
