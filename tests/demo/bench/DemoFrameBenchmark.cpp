// Frame costs of the production, offscreen at 640 by 480: one cached shape
// replayed, a whole frame (update and render through the effect host) with
// each scene alone over the frames it runs in the show, and with every scene
// of the show switched on at once.
// Run from the folder that holds data/.

#include "DemoTestEngine.h"
#include "DemoTestGL.h"

#include "Demo/Demo.h"
#include "Demo/DemoShapes.h"
#include "engine/kernel/IVxServer.h"
#include "engine/kernel/VxEffect.h"
#include "engine/kernel/VxEngine.h"
#include "engine/kernel/VxServer.h"
#include "platform/audio/VxModuleRenderer.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <ctime>
#include <fstream>
#include <iterator>
#include <vector>

namespace {

constexpr uint64_t AUDIO_RATE = 44100;
constexpr uint64_t SHOW_FPS = 60;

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

// The show's scene commands with the 60 Hz frame each lands on: a command
// heard at audio frame s reaches the first video frame k with k / 60 >= s / rate,
// as in a capture.
struct ShowCommand {
    uint64_t frame;
    unsigned value;
};

const std::vector<ShowCommand>& showCommands()
{
    static std::vector<ShowCommand> commands;
    static bool read = false;
    if (!read) {
        read = true;
        std::ifstream file("data/music.xm", std::ios::binary);
        const std::vector<char> bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
        VxModuleRenderer renderer;
        std::vector<int16_t> samples;
        std::vector<VxSyncEvent> syncs;
        if (!bytes.empty() && renderer.load(bytes.data(), bytes.size()) && renderer.renderWhole(samples, &syncs)) {
            for (const VxSyncEvent& sync : syncs) {
                commands.push_back(ShowCommand{(sync.frame * SHOW_FPS + AUDIO_RATE - 1) / AUDIO_RATE, sync.value});
            }
        }
    }
    return commands;
}

// The commands that change a scene once it is on, beside the one that
// switches it. Scene 0 stands for the whole show: every command.
bool belongsToScene(unsigned value, unsigned scene)
{
    if (scene == 0) {
        return value != 0;
    }
    static const struct {
        unsigned parameter;
        unsigned scene;
    } parameters[] = {{2, 1}, {8, 7}, {9, 7}, {13, 7}, {14, 7}, {11, 10}, {18, 15}, {23, 17}, {31, 30}};
    if (value == scene) {
        return true;
    }
    for (const auto& entry : parameters) {
        if (entry.parameter == value && entry.scene == scene) {
            return true;
        }
    }
    return false;
}

// One scene over every frame it runs in the show, with the show's own
// commands for it on their frames; other scenes stay off. Command 0 runs the
// whole show, every command on its frame, up to its end. The reported time
// is the mean frame (update, render and finish) over those frames; the
// worst frame, the frame count, the total and the mean CPU time of the
// process per frame (the rasteriser's threads included: the figure that
// holds on a shared machine) are counters.
void sceneOverItsShowFrames(benchmark::State& state)
{
    if (!testOpenGL()) {
        state.SkipWithError("no OpenGL context");
        return;
    }
    const unsigned scene = static_cast<unsigned>(state.range(0));
    const std::vector<ShowCommand>& commands = showCommands();
    if (commands.empty()) {
        state.SkipWithError("cannot read the show's commands from data/music.xm (run from the folder that holds data/)");
        return;
    }
    TestSystem* system = nullptr;
    Demo* demo = startDriver(state, system);
    if (!demo) {
        return;
    }
    double total = 0.0;
    double worst = 0.0;
    double cpu = 0.0;
    uint64_t frames = 0;
    for (auto _ : state) {
        bool on = scene == 0;
        size_t next = 0;
        total = 0.0;
        worst = 0.0;
        cpu = 0.0;
        frames = 0;
        for (uint64_t frame = 0; next < commands.size() || on; ++frame) {
            for (; next < commands.size() && commands[next].frame <= frame; ++next) {
                unsigned char value = static_cast<unsigned char>(commands[next].value);
                if (value == 0) {
                    on = false;   // the show's end
                    next = commands.size();
                    break;
                }
                if (belongsToScene(value, scene)) {
                    gServer->send(MSG_MUSIC_SYNC, ID_ALL, ID_MUSIC, &value);
                    on = value == scene ? !on : on;
                }
            }
            if (!on) {
                if (next >= commands.size()) {
                    break;
                }
                frame = commands[next].frame - 1;   // nothing of the scene to draw until then
                continue;
            }
            const std::clock_t cpuStart = std::clock();
            const auto start = std::chrono::steady_clock::now();
            float seconds = system->frameTime;
            gServer->send(MSG_UPDATE, ID_ALL, ID_SYSTEM, &seconds);
            gServer->send(MSG_RENDER, ID_ALL, ID_SYSTEM, nullptr);
            glFinish();
            const double taken = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
            cpu += static_cast<double>(std::clock() - cpuStart) / CLOCKS_PER_SEC;
            total += taken;
            worst = std::max(worst, taken);
            ++frames;
        }
        state.SetIterationTime(frames ? total / static_cast<double>(frames) : 0.0);
    }
    state.counters["frames"] = static_cast<double>(frames);
    state.counters["worst_ms"] = worst * 1000.0;
    state.counters["total_s"] = total;
    state.counters["cpu_ms"] = frames ? cpu * 1000.0 / static_cast<double>(frames) : 0.0;
    delete demo;
    destroyEngine();
}
BENCHMARK(sceneOverItsShowFrames)
    ->ArgName("command")
    ->Arg(0)->Arg(1)->Arg(3)->Arg(4)->Arg(5)->Arg(6)->Arg(7)->Arg(10)->Arg(12)->Arg(15)->Arg(16)->Arg(17)->Arg(19)->Arg(20)
    ->Arg(21)->Arg(22)->Arg(24)->Arg(25)->Arg(29)->Arg(30)
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
