// Frame costs of the production, offscreen at 640 by 480: one cached shape
// replayed, and a whole frame (update and render through the effect host)
// with every scene of the show switched on at once.

#include "DemoTestEngine.h"
#include "DemoTestGL.h"

#include "Demo/Demo.h"
#include "Demo/DemoShapes.h"
#include "engine/kernel/IVxServer.h"
#include "engine/kernel/VxEffect.h"
#include "engine/kernel/VxEngine.h"
#include "engine/kernel/VxServer.h"

#include <benchmark/benchmark.h>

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

void frameWithEveryScene(benchmark::State& state)
{
    if (!testOpenGL()) {
        state.SkipWithError("no OpenGL context");
        return;
    }
    testResetGLState();
    createServer();
    createEffect();
    TestSystem* system = new TestSystem;
    gSystem = system;
    system->frameTime = 1.0f / 60.0f;
    Demo* demo = new Demo;
    if (!demo->init()) {
        state.SkipWithError("driver start-up failed");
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

} // namespace

BENCHMARK_MAIN();
