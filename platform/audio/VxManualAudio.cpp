/*
 * Connects the installed VxManualAudio to an output through the driver table. Opening takes the
 * installed device and keeps the output's callbacks. Each advance then calls the output's fill in
 * blocks and its played callback once, all on the caller's thread. Only one output may have the
 * device open at a time.
 */
#include "platform/audio/VxManualAudio.h"

#include <algorithm>
#include <cstring>

namespace {

VxManualAudio* gManualAudio = nullptr;

void fillSilence(int16_t* out, uint64_t frames)
{
    if (out) {
        memset(out, 0, frames * 2 * sizeof(int16_t));
    }
}

bool manualOpen(void** device, const VxAudioCallbacks& callbacks, VxAudioDeviceInfo& info, std::string& error)
{
    if (!gManualAudio) {
        error = "no manual audio device is installed";
        return false;
    }
    if (!gManualAudio->open(callbacks, info, error)) {
        return false;
    }
    *device = gManualAudio;
    return true;
}

VxManualAudio& manualOf(void* device)
{
    return *static_cast<VxManualAudio*>(device);
}

} // namespace

const VxAudioDriver VX_MANUAL_AUDIO_DRIVER = {
    "manual",
    manualOpen,
    [](void* device) { manualOf(device).close(); },
    [](void* device) { manualOf(device).lock(); },
    [](void* device) { manualOf(device).unlock(); },
    [](void* device, bool paused) { manualOf(device).pause(paused); },
    [](void* device, int64_t& frame) {
        // The query always succeeds with the device's own count, so the heard clock never
        // estimates from wall time here.
        frame = manualOf(device).getHeardFrame();
        return true;
    },
};

VxManualAudio::~VxManualAudio()
{
    // Only the installed device clears the slot, so destroying any other one leaves the installed
    // one in place.
    if (gManualAudio == this) {
        gManualAudio = nullptr;
    }
}

void VxManualAudio::install(VxManualAudio* device)
{
    gManualAudio = device;
}

VxManualAudio* VxManualAudio::getInstalled()
{
    return gManualAudio;
}

bool VxManualAudio::open(const VxAudioCallbacks& callbacks_, VxAudioDeviceInfo& info, std::string& error)
{
    std::lock_guard<std::mutex> hold(mutex);
    if (opened) {
        error = "the manual audio device plays another output";
        return false;
    }
    opened = true;
    running = false;
    frames = 0;
    callbacks = callbacks_;
    // When advance gets no buffer, fill writes here instead, and a full block always fits.
    scratch.assign(2 * static_cast<size_t>(VX_AUDIO_BLOCK_FRAMES), 0);
    info.name = "manual";
    info.bufferFrames = VX_AUDIO_BLOCK_FRAMES;
    info.queuedFrames = 0;
    return true;
}

void VxManualAudio::close()
{
    std::lock_guard<std::mutex> hold(mutex);
    opened = false;
    running = false;
    frames = 0;
    callbacks = VxAudioCallbacks{};
}

void VxManualAudio::pause(bool paused)
{
    std::lock_guard<std::mutex> hold(mutex);
    running = !paused;
}

// The last frame taken is the one being heard: a sync lands once its row's
// first frame has been played, never before.
int64_t VxManualAudio::getHeardFrame()
{
    // Before any frame is taken this gives -1; after 735 frames have been taken it gives 734.
    return static_cast<int64_t>(frames) - 1;
}

uint64_t VxManualAudio::advance(uint64_t count, int16_t* out)
{
    VxAudioCallbacks called{};
    {
        std::lock_guard<std::mutex> hold(mutex);
        if (!opened || !running) {
            fillSilence(out, count);
            return 0;
        }
        uint64_t done = 0;
        while (done < count) {
            // Blocks are at most VX_AUDIO_BLOCK_FRAMES; only the last may be shorter.
            const uint32_t block = static_cast<uint32_t>(std::min<uint64_t>(count - done, VX_AUDIO_BLOCK_FRAMES));
            callbacks.fill(callbacks.output, out ? out + 2 * done : scratch.data(), block);
            done += block;
            frames += block;
        }
        called = callbacks;
    }
    // Played is called on a copy taken under the lock, so a close that clears the callbacks
    // meanwhile does not change it. It runs after the mutex is released, because the device's lock
    // entry point takes this same mutex.
    called.played(called.output);
    return count;
}

uint64_t VxManualAudio::getFrames()
{
    return frames;
}
