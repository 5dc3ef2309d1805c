#pragma once
// What the audio output plays: a source of 44,100 Hz interleaved stereo
// 16-bit frames, rendered block by block, that may report sync events.

#include <cstdint>

constexpr uint32_t VX_AUDIO_RATE = 44100;

// One sync event, stamped with the frame where its row starts.
struct VxSyncEvent {
    uint64_t frame;       // frames from the start of the music, at 44,100 Hz
    uint16_t order;
    uint16_t pattern;
    uint16_t row;
    uint8_t channel;
    uint8_t value;
};

class IVxSyncSink {
public:
    virtual ~IVxSyncSink() = default;
    // Called during render, in playing order, for each sync of a row that
    // starts inside the block being rendered.
    virtual void onSync(const VxSyncEvent& sync) = 0;
};

class IVxAudioSource {
public:
    virtual ~IVxAudioSource() = default;
    // Writes up to frames stereo frames; fewer only at the end of the music.
    // Syncs go to sink when one is given. Allocates nothing.
    virtual uint32_t render(int16_t* out, uint32_t frames, IVxSyncSink* sink) = 0;
    // Moves to a frame; false (at the end, or unchanged) when the music is shorter.
    virtual bool seek(uint64_t frame) = 0;
    virtual uint64_t getPosition() const = 0;   // frames rendered since the start
    virtual bool isEnd() const = 0;
};
