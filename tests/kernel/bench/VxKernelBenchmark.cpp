// Costs of the per-frame kernel paths: a broadcast through the server and
// one frame of the effect host (update and render passes).

#include "VxKernelFakes.h"
#include "engine/kernel/IVxServer.h"
#include "engine/kernel/VxEffect.h"
#include "engine/kernel/VxEngine.h"
#include "engine/kernel/VxServer.h"

#include <benchmark/benchmark.h>

// Left null, so this program sets no callback for when fakes are destroyed.
void (*vxFakeDestroyed)(const char* name) = nullptr;

namespace {

// Each registered Counter is one receiver of the broadcast, so state.range(0) sets how many
// deliveries a send makes.
class Counter : public VxServerObject {
public:
    Counter() : VxServerObject(0) {}
    bool receive(const VxMessage& message) override
    {
        total += message.code;
        return true;
    }
    long total = 0;
};

// Update defers to the base class first and stops if it returns false; render passes angle to
// DoNotOptimize so the pass keeps its work.
class Spinner : public VxEffectObject {
public:
    bool update(float seconds) override
    {
        if (!VxEffectObject::update(seconds)) {
            return false;
        }
        angle += seconds * 90.0f;
        return true;
    }
    bool render() override
    {
        benchmark::DoNotOptimize(angle);
        return true;
    }
    float angle = 0.0f;
};

void startEngine()
{
    // Tearing down first gives each benchmark fresh singletons; the system's frame time is set
    // before createEffect runs.
    destroyEngine();
    createServer();
    VxFakeSystem* system = new VxFakeSystem;
    system->frameTime = 1.0f / 60.0f;
    gSystem = system;
    createEffect();
}

void serverBroadcast(benchmark::State& state)
{
    startEngine();
    for (int64_t i = 0; i < state.range(0); ++i) {
        gServer->registerObject(new Counter);
    }
    unsigned char sync = 3;
    // Only the send inside this loop is timed; registering the receivers above is set-up.
    for (auto _ : state) {
        gServer->send(MSG_MUSIC_SYNC, ID_ALL, ID_MUSIC, &sync);
    }
    // Counting iterations times receivers makes the reported rate per delivered message.
    state.SetItemsProcessed(state.iterations() * state.range(0));
    destroyEngine();
}
BENCHMARK(serverBroadcast)->Arg(3)->Arg(32);

void effectFrame(benchmark::State& state)
{
    startEngine();
    for (int64_t i = 0; i < state.range(0); ++i) {
        // Spread over layers 0 to 3: with 12 spinners, each layer gets 3.
        gEffect->addObject(new Spinner, static_cast<int>(i % 4));
    }
    float seconds = 1.0f / 60.0f;
    for (auto _ : state) {
        // One frame is an update send carrying the elapsed seconds, then a render send.
        gServer->send(MSG_UPDATE, ID_ALL, ID_SYSTEM, &seconds);
        gServer->send(MSG_RENDER, ID_ALL, ID_SYSTEM, nullptr);
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
    destroyEngine();
}
BENCHMARK(effectFrame)->Arg(12)->Arg(256);

} // namespace

BENCHMARK_MAIN();
