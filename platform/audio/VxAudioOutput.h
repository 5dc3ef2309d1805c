#pragma once
// Stands in for the BASS audio library: one output at 44,100 Hz stereo on one
// device of the table in VxAudioDevice.h, one channel (a module or a sampled
// stream) played from memory, and each sync of the module posted to a window
// when the frame where its row starts is being heard (see VxSyncScheduler).

#include "platform/audio/VxAudioDevice.h"
#include "platform/audio/VxAudioSource.h"
#include "platform/audio/VxHeardClock.h"
#include "platform/audio/VxSyncScheduler.h"
#include "platform/os/VxOsWindow.h"

#include <cstddef>
#include <cstdint>
#include <string>

class VxAudioOutput {
public:
    static constexpr int DEFAULT_DEVICE = -1;   // the system's output (the manual device when one is installed)
    static constexpr int SILENT_DEVICE = -2;    // no sound card: a clock of our own

    VxAudioOutput() = default;
    ~VxAudioOutput();
    VxAudioOutput(const VxAudioOutput&) = delete;
    VxAudioOutput& operator=(const VxAudioOutput&) = delete;

    // Opens the device, stopped; the module's syncs are posted to syncWindow
    // as syncMessage with the value in wParam (window 0: nowhere). False, with
    // getError(), when the device cannot open.
    bool open(int device, VxWindowHandle syncWindow, unsigned syncMessage);
    // The same on a device of the caller's own.
    bool openDriver(const VxAudioDriver& driver, VxWindowHandle syncWindow, unsigned syncMessage);
    // Frees the channel and the device and joins the threads; harmless when
    // nothing is open. No sync is posted after it returns.
    void close();
    bool isOpen() const { return driver != nullptr; }
    bool isSilent() const { return driver == &VX_SILENT_AUDIO_DRIVER; }
    const char* getError() const { return error.c_str(); }

    // Loads a module, or opens a sampled sound, as the channel. The bytes are
    // played from where they are and must outlive the channel. False, with
    // getError(), when they are neither.
    bool loadModule(const void* data, size_t size);
    bool loadStream(const void* data, size_t size);
    // From now on the module's syncs are posted; false without a module.
    bool enableSyncs();
    void freeChannel();
    bool hasChannel();

    void start();          // the device runs
    void stop();           // the device halts; the channel keeps its place
    void play();           // the channel plays on from its position
    void pause();          // the channel falls silent where it is
    void resume();

    // Seconds of the channel heard so far; -1 without a channel.
    double getPosition();
    // Moves the channel to a point in seconds, exact to the frame. False when
    // there is no channel or the music is shorter.
    bool setPosition(double seconds);

    // The frames the device has taken since it opened, for checks and tools.
    uint64_t getDeviceFrames();
    // Frames handed to the device that are not heard yet, as estimated.
    uint32_t getLatencyFrames() const { return clock.getLatencyFrames(); }

private:
    enum ChannelKind { CHANNEL_MODULE, CHANNEL_STREAM };
    // One block handed to the device: where it sits on the device's clock
    // and which frames of the channel it carries.
    struct Span {
        uint64_t device;
        uint64_t channel;
        uint32_t frames;
    };
    static constexpr unsigned SPAN_CAPACITY = 32;

    static void fillThunk(void* output, int16_t* out, uint32_t frames);
    static void playedThunk(void* output);
    void fill(int16_t* out, uint32_t frames);
    bool load(ChannelKind kind, const void* data, size_t size);
    uint64_t channelAt(int64_t heardFrame) const;
    void clearTimeline(uint64_t channelFrame);

    const VxAudioDriver* driver = nullptr;
    void* device = nullptr;
    std::string error;
    VxHeardClock clock;
    VxSyncScheduler scheduler;

    // Guarded by the device lock: the fill reads them.
    uint64_t deviceFrames = 0;
    IVxAudioSource* channel = nullptr;
    ChannelKind kind = CHANNEL_STREAM;
    bool syncsEnabled = false;
    bool playing = false;
    bool paused = false;
    Span spans[SPAN_CAPACITY] = {};
    unsigned spanCount = 0;
    unsigned spanNext = 0;
    uint64_t floorChannel = 0;
};
