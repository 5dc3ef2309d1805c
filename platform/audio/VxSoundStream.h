#pragma once
// Stands in for BASS_StreamCreateFile from memory: a sampled sound (WAV,
// FLAC, Ogg Vorbis, MP3, whatever libsndfile reads) decoded as it plays and
// brought to 44,100 Hz stereo. A stream has no syncs.

#include "platform/audio/VxAudioSource.h"

#include <cstddef>
#include <vector>

class VxSoundStream : public IVxAudioSource {
public:
    VxSoundStream() = default;
    ~VxSoundStream() override;
    VxSoundStream(const VxSoundStream&) = delete;
    VxSoundStream& operator=(const VxSoundStream&) = delete;

    // Plays from the caller's bytes, which must outlive the stream. False,
    // with getError(), when libsndfile knows no format for them.
    bool open(const void* data, size_t size);
    void close();
    const char* getError() const { return error; }
    uint32_t getSourceRate() const { return sourceRate; }

    uint32_t render(int16_t* out, uint32_t frames, IVxSyncSink* sink) override;
    bool seek(uint64_t frame) override;
    uint64_t getPosition() const override { return position; }
    bool isEnd() const override { return ended; }

    struct Memory {
        const unsigned char* data;
        int64_t size;
        int64_t offset;
    };

private:
    bool fillSource();

    void* file = nullptr;          // SNDFILE*
    Memory memory{};
    const char* error = "";
    uint32_t sourceRate = 0;
    uint32_t sourceChannels = 0;
    int64_t sourceFrames = 0;
    std::vector<int16_t> decoded;  // one block of source frames, all channels
    std::vector<int16_t> window;   // the same block as stereo, with the previous frame in front
    uint32_t windowFrames = 0;     // stereo frames in window, the carried one included
    uint64_t step = 0;             // source frames per output frame, 32.32 fixed point
    uint64_t phase = 0;            // position in window, 32.32 fixed point
    uint64_t position = 0;
    bool ended = false;
    bool sourceDone = false;
};
