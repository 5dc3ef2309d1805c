#pragma once
// The audio devices an output can play on, as a table of entry points: one
// implementation per device (the system's through SDL, a silent clock of our
// own, the manual device of offline runs), each hiding its state behind one
// opaque pointer. Tests add devices of their own the same way.

#include <cstdint>
#include <string>

constexpr uint32_t VX_AUDIO_BLOCK_FRAMES = 512;   // what the output asks a device to take at once

// What a device calls in the output that plays on it.
struct VxAudioCallbacks {
    void* output;
    // Fills frames interleaved stereo frames; the device lock is held. Called
    // on the device's own thread (the caller's for manual devices).
    void (*fill)(void* output, int16_t* out, uint32_t frames);
    // Manual devices only: every frame taken so far is heard now. Called on
    // the caller's thread with no lock held.
    void (*played)(void* output);
};

// What the device says about itself once open, for the latency model.
struct VxAudioDeviceInfo {
    const char* name = "";          // for the log
    uint32_t bufferFrames = 0;      // the block it takes at once, as opened
    // Frames the device holds between taking a block and playing its first
    // frame, as far as the device knows; 0 for devices that play a block as
    // they take it.
    uint32_t queuedFrames = 0;
};

struct VxAudioDriver {
    const char* name;
    // Opens the device, stopped; *device gets its state. False with error
    // set when it cannot open.
    bool (*open)(void** device, const VxAudioCallbacks& callbacks, VxAudioDeviceInfo& info, std::string& error);
    // No callback runs after it returns.
    void (*close)(void* device);
    // While locked, no fill runs.
    void (*lock)(void* device);
    void (*unlock)(void* device);
    // A paused device takes nothing; it starts paused.
    void (*pause)(void* device, bool paused);
    // The index of the frame being heard now, counted from the first frame
    // the device took; false when the device cannot tell (the output then
    // estimates it from when each block was taken). May be null.
    bool (*getHeardFrame)(void* device, int64_t& frame);
};

extern const VxAudioDriver VX_SDL_AUDIO_DRIVER;      // the system's default output
extern const VxAudioDriver VX_SILENT_AUDIO_DRIVER;   // no sound card: takes blocks in real time
extern const VxAudioDriver VX_MANUAL_AUDIO_DRIVER;   // the installed VxManualAudio
