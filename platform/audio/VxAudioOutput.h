#pragma once
// Stands in for the BASS audio library: one output at 44,100 Hz stereo (the
// system's default device through SDL audio, or a silent output of our own
// that consumes the music in real time), one channel (a module or a sampled
// stream) played from memory, and each sync of the module handed to a target
// when the frame where its row starts is being heard.
//
// What is heard: each block the device takes is stamped with its place on
// the device's frame count and the time it was taken. The frame heard at a
// later moment is that place plus the time since, in frames (never past the
// block's end), less the frames the device still holds queued before it:
// none for SDL's paced drivers (dummy, disk) and the silent output, which
// take a block as it starts to play, and one block for real devices.

#include <cstddef>
#include <cstdint>

class IVxSyncTarget {
public:
    virtual ~IVxSyncTarget() = default;
    // Called on the output's own sync thread, in playing order, when the
    // sync's first frame is being heard, with no lock of the output held.
    virtual void postSync(uint8_t value) = 0;
};

class VxAudioOutput {
public:
    static constexpr int DEFAULT_DEVICE = -1;   // the system's output
    static constexpr int SILENT_DEVICE = -2;    // no sound card: a clock of our own
    static constexpr uint32_t BUFFER_FRAMES = 512;

    VxAudioOutput();
    ~VxAudioOutput();
    VxAudioOutput(const VxAudioOutput&) = delete;
    VxAudioOutput& operator=(const VxAudioOutput&) = delete;

    // Opens the device, stopped, and the sync thread; syncs go to target
    // (may be null). False, with getError(), when the device cannot open.
    bool open(int device, IVxSyncTarget* target);
    // Frees the channel and the device and joins the threads; harmless when
    // nothing is open. No sync reaches the target after it returns.
    void close();
    bool isOpen() const;
    bool isSilent() const;
    const char* getError() const;

    // Loads a module from memory (the bytes are copied) as the channel. False,
    // with getError(), when it is no module.
    bool loadModule(const void* data, size_t size);
    // Opens a sampled sound as the channel. The bytes are played from where
    // they are and must outlive the channel.
    bool loadStream(const void* data, size_t size);
    // From now on the module's syncs reach the target; false without a module.
    bool enableSyncs();
    void freeChannel();
    bool hasChannel() const;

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
    uint32_t getLatencyFrames() const;

    struct State;

private:
    friend class VxManualAudio;
    State* state;
};

// Stands in for the sound card in offline runs. While one is installed, the
// system output (DEFAULT_DEVICE) of every VxAudioOutput opened is this device
// instead: it plays only when advanced, on the caller's thread, and each sync
// whose frame has been played by then reaches its target before advance
// returns, so that a run on virtual time sees its syncs on the same frames
// every time. Use: install it, let the program open its music, and advance it
// by one video frame's worth of audio after each frame is presented.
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

private:
    friend class VxAudioOutput;
    VxAudioOutput::State* state = nullptr;   // the output on this device, or null
};
