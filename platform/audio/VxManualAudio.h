#pragma once
// Stands in for the sound card in offline runs. While one is installed, the
// system output (VxAudioOutput::DEFAULT_DEVICE) of every output opened is this
// device instead: it plays only when advanced, on the caller's thread, and
// each sync whose frame has been played by then is posted before advance
// returns, so that a run on virtual time sees its syncs on the same frames
// every time. Use: install it, let the program open its music, and advance it
// by one video frame's worth of audio after each frame is presented.

#include "platform/audio/VxAudioDevice.h"

#include <atomic>
#include <cstdint>
#include <mutex>
#include <vector>

class VxManualAudio {
public:
    VxManualAudio() = default;
    ~VxManualAudio();   // uninstalls itself
    VxManualAudio(const VxManualAudio&) = delete;
    VxManualAudio& operator=(const VxManualAudio&) = delete;

    // Installs this device; null restores the sound card. Only before the
    // outputs that are to use it open.
    static void install(VxManualAudio* device);
    static VxManualAudio* getInstalled();

    // Plays frames frames of the output using this device (silence while it
    // is stopped or none is open), writing them interleaved to out when out
    // is given (room for frames stereo frames). Returns the frames the device
    // took: 0 while it is stopped or closed.
    uint64_t advance(uint64_t frames, int16_t* out);
    // Frames the device has taken since its output opened.
    uint64_t getFrames();
    // A run that must be the same every time (a capture) has a module's seek
    // done inside setPosition, rather than hearing silence while it renders.
    void setSeeksAtOnce(bool atOnce) { seeksAtOnce = atOnce; }
    bool isSeekingAtOnce() const { return seeksAtOnce; }

    // The device's entry points (VX_MANUAL_AUDIO_DRIVER), on the installed one.
    bool open(const VxAudioCallbacks& callbacks, VxAudioDeviceInfo& info, std::string& error);
    void close();
    void lock() { mutex.lock(); }
    void unlock() { mutex.unlock(); }
    void pause(bool paused);
    int64_t getHeardFrame();

private:
    std::mutex mutex;
    bool opened = false;
    bool running = false;
    bool seeksAtOnce = false;
    std::atomic<uint64_t> frames{0};
    VxAudioCallbacks callbacks{};
    std::vector<int16_t> scratch;
};
