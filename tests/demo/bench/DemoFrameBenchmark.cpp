// Frame costs of the production, offscreen at 640 by 480: one cached shape
// replayed, a whole frame (update and render through the effect host) with
// each scene alone, and with every scene of the show switched on at once.
// Run from the folder that holds data/.

#include "DemoTestEngine.h"
#include "DemoTestGL.h"

#include "Demo/Demo.h"
#include "Demo/DemoShapes.h"
#include "engine/kernel/IVxServer.h"
#include "engine/kernel/VxEffect.h"
#include "engine/kernel/VxEngine.h"
#include "engine/kernel/VxServer.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>

namespace {

void shapeReplay(benchmark::State& state)
{
    if (!testOpenGL()) {
        state.SkipWithError("no OpenGL context");
        return;
    }
    testResetGLState();
    solidCube(1.5);   // compiled here, replayed below
    for (auto _ : state) {
        solidCube(1.5);
    }
    glFinish();
    releaseShapeLists();
}
BENCHMARK(shapeReplay);

// The engine's server and effect host, a stand-in system at 60 frames a
// second, and the driver with the show's pictures loaded.
Demo* startDriver(benchmark::State& state, TestSystem*& system)
{
    system = testStartEngine();
    if (!system) {
        state.SkipWithError("the engine did not start");
        return nullptr;
    }
    system->frameTime = 1.0f / 60.0f;
    Demo* demo = new Demo;
    if (!demo->init()) {
        state.SkipWithError("driver start-up failed (run from the folder that holds data/)");
    }
    return demo;
}

void frameWithEveryScene(benchmark::State& state)
{
    if (!testOpenGL()) {
        state.SkipWithError("no OpenGL context");
        return;
    }
    TestSystem* system = nullptr;
    Demo* demo = startDriver(state, system);
    if (!demo) {
        return;
    }
    const unsigned char scenes[] = {1, 3, 4, 5, 6, 7, 10, 12, 15, 16, 17, 19, 20, 21, 22, 24, 25, 29, 30};
    for (unsigned char command : scenes) {
        unsigned char value = command;
        gServer->send(MSG_MUSIC_SYNC, ID_ALL, ID_MUSIC, &value);
    }
    for (auto _ : state) {
        float seconds = system->frameTime;
        gServer->send(MSG_UPDATE, ID_ALL, ID_SYSTEM, &seconds);
        gServer->send(MSG_RENDER, ID_ALL, ID_SYSTEM, nullptr);
        glFinish();
    }
    delete demo;
    destroyEngine();
}
BENCHMARK(frameWithEveryScene)->Unit(benchmark::kMillisecond);

// One scene alone, as the show switches it on: the mean frame time is the
// benchmark's own; the worst frame is reported as a counter.
void frameWithOneScene(benchmark::State& state)
{
    if (!testOpenGL()) {
        state.SkipWithError("no OpenGL context");
        return;
    }
    TestSystem* system = nullptr;
    Demo* demo = startDriver(state, system);
    if (!demo) {
        return;
    }
    unsigned char value = static_cast<unsigned char>(state.range(0));
    gServer->send(MSG_MUSIC_SYNC, ID_ALL, ID_MUSIC, &value);
    double worst = 0.0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        float seconds = system->frameTime;
        gServer->send(MSG_UPDATE, ID_ALL, ID_SYSTEM, &seconds);
        gServer->send(MSG_RENDER, ID_ALL, ID_SYSTEM, nullptr);
        glFinish();
        worst = std::max(worst, std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
    }
    state.counters["worst_ms"] = worst;
    delete demo;
    destroyEngine();
}
BENCHMARK(frameWithOneScene)
    ->ArgName("command")
    ->Arg(1)->Arg(3)->Arg(5)->Arg(7)->Arg(10)->Arg(12)->Arg(15)->Arg(16)->Arg(17)->Arg(19)->Arg(24)->Arg(30)
    ->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
