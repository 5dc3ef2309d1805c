// The system's default output through SDL audio.

#include "platform/audio/VxAudioDevice.h"
#include "platform/audio/VxAudioSource.h"

#include <SDL.h>

#include <cstring>
#include <new>

namespace {

struct SdlDevice {
    SDL_AudioDeviceID id = 0;
    VxAudioCallbacks callbacks{};
};

void SDLCALL sdlCallback(void* user, Uint8* stream, int length)
{
    const SdlDevice& device = *static_cast<SdlDevice*>(user);
    device.callbacks.fill(device.callbacks.output, reinterpret_cast<int16_t*>(stream),
        static_cast<uint32_t>(length) / (2 * sizeof(int16_t)));
}

bool sdlOpen(void** out, const VxAudioCallbacks& callbacks, VxAudioDeviceInfo& info, std::string& error)
{
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        error = std::string("no audio output: ") + SDL_GetError();
        return false;
    }
    SdlDevice* device = new (std::nothrow) SdlDevice;
    if (!device) {
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        error = "out of memory";
        return false;
    }
    device->callbacks = callbacks;
    SDL_AudioSpec want{};
    want.freq = static_cast<int>(VX_AUDIO_RATE);
    want.format = AUDIO_S16SYS;
    want.channels = 2;
    want.samples = VX_AUDIO_BLOCK_FRAMES;
    want.callback = sdlCallback;
    want.userdata = device;
    SDL_AudioSpec have{};
    // No changes allowed: SDL converts to whatever the device wants.
    device->id = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
    if (device->id == 0) {
        error = std::string("no audio device: ") + SDL_GetError();
        delete device;
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return false;
    }
    const char* driver = SDL_GetCurrentAudioDriver();
    info.name = driver ? driver : "SDL";
    info.bufferFrames = have.samples;
    // Drivers that sleep a block's length after taking it play each block as
    // it is taken; real devices hold one more block queued.
    const bool paced = driver && (strcmp(driver, "dummy") == 0 || strcmp(driver, "disk") == 0);
    info.queuedFrames = paced ? 0 : have.samples;
    *out = device;
    return true;
}

void sdlClose(void* user)
{
    SdlDevice* device = static_cast<SdlDevice*>(user);
    // Joins SDL's audio thread: no callback runs after this.
    SDL_CloseAudioDevice(device->id);
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    delete device;
}

void sdlLock(void* user)
{
    SDL_LockAudioDevice(static_cast<SdlDevice*>(user)->id);
}

void sdlUnlock(void* user)
{
    SDL_UnlockAudioDevice(static_cast<SdlDevice*>(user)->id);
}

void sdlPause(void* user, bool paused)
{
    SDL_PauseAudioDevice(static_cast<SdlDevice*>(user)->id, paused ? 1 : 0);
}

} // namespace

const VxAudioDriver VX_SDL_AUDIO_DRIVER = {
    "SDL", sdlOpen, sdlClose, sdlLock, sdlUnlock, sdlPause, nullptr,
};
