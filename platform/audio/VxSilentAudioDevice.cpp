// The silent output: no sound card, only a thread of our own that takes one
// block per block's duration, on deadlines kept from the start so that it
// does not drift.

#include "platform/audio/VxAudioDevice.h"
#include "platform/audio/VxAudioSource.h"

#include <SDL.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <new>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

struct SilentDevice {
    VxAudioCallbacks callbacks{};
    std::mutex mutex;
    std::condition_variable wake;
    std::thread thread;
    bool running = false;
    bool quit = false;
    std::vector<int16_t> buffer;

    void run();
};

void SilentDevice::run()
{
    // This thread keeps time for the show: on a busy machine a late wake-up
    // is a late scene. Where the system refuses, it runs as it is.
    SDL_SetThreadPriority(SDL_THREAD_PRIORITY_TIME_CRITICAL);
    const auto period = std::chrono::duration_cast<Clock::duration>(
        std::chrono::duration<double>(static_cast<double>(VX_AUDIO_BLOCK_FRAMES) / VX_AUDIO_RATE));
    std::unique_lock<std::mutex> lock(mutex);
    Clock::time_point deadline = Clock::now();
    bool wasRunning = false;
    while (!quit) {
        if (!running) {
            wasRunning = false;
            wake.wait(lock);
            continue;
        }
        if (!wasRunning) {
            deadline = Clock::now();
            wasRunning = true;
        }
        callbacks.fill(callbacks.output, buffer.data(), VX_AUDIO_BLOCK_FRAMES);
        deadline += period;
        while (!quit && running && Clock::now() < deadline) {
            wake.wait_until(lock, deadline);
        }
    }
}

bool silentOpen(void** out, const VxAudioCallbacks& callbacks, VxAudioDeviceInfo& info, std::string& error)
{
    SilentDevice* device = new (std::nothrow) SilentDevice;
    if (!device) {
        error = "out of memory";
        return false;
    }
    device->callbacks = callbacks;
    device->buffer.assign(2 * static_cast<size_t>(VX_AUDIO_BLOCK_FRAMES), 0);
    device->thread = std::thread([device] { device->run(); });
    info.name = "silent";
    info.bufferFrames = VX_AUDIO_BLOCK_FRAMES;
    info.queuedFrames = 0;
    *out = device;
    return true;
}

void silentClose(void* user)
{
    SilentDevice* device = static_cast<SilentDevice*>(user);
    {
        std::lock_guard<std::mutex> lock(device->mutex);
        device->quit = true;
        device->wake.notify_all();
    }
    device->thread.join();
    delete device;
}

void silentLock(void* user)
{
    static_cast<SilentDevice*>(user)->mutex.lock();
}

void silentUnlock(void* user)
{
    static_cast<SilentDevice*>(user)->mutex.unlock();
}

void silentPause(void* user, bool paused)
{
    SilentDevice* device = static_cast<SilentDevice*>(user);
    std::lock_guard<std::mutex> lock(device->mutex);
    device->running = !paused;
    device->wake.notify_all();
}

} // namespace

const VxAudioDriver VX_SILENT_AUDIO_DRIVER = {
    "silent", silentOpen, silentClose, silentLock, silentUnlock, silentPause, nullptr,
};
