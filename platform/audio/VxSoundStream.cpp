/*
 * Decodes a sound held in memory through libsndfile's virtual I/O and resamples it to
 * VX_AUDIO_RATE stereo by linear interpolation. The memory callbacks serve the caller's bytes
 * through the Memory cursor. fillSource pulls up to BLOCK_FRAMES frames into decoded, folds them
 * to stereo in window, and keeps the previous block's last frame in front. render walks window in
 * 32.32 fixed point, refilling when the next pair of frames is missing. Until open succeeds,
 * render gives nothing and seek fails. seek moves the decoder and empties the window.
 */
#include "platform/audio/VxSoundStream.h"

#include <sndfile.h>

#include <algorithm>
#include <cstring>

namespace {

constexpr uint32_t BLOCK_FRAMES = 4096;
// Stands for 1.0 in the 32.32 fixed point of step and phase; ONE - 1 masks the fraction.
constexpr uint64_t ONE = 1ull << 32;

VxSoundStream::Memory& memoryOf(void* user)
{
    return *static_cast<VxSoundStream::Memory*>(user);
}

sf_count_t memoryLength(void* user)
{
    return memoryOf(user).size;
}

sf_count_t memorySeek(sf_count_t offset, int whence, void* user)
{
    VxSoundStream::Memory& memory = memoryOf(user);
    sf_count_t base = 0;
    if (whence == SEEK_CUR) {
        base = memory.offset;
    } else if (whence == SEEK_END) {
        base = memory.size;
    }
    const sf_count_t target = base + offset;
    // A target outside the buffer fails with -1 and leaves offset unchanged; a target exactly at
    // the end is allowed.
    if (target < 0 || target > memory.size) {
        return -1;
    }
    memory.offset = target;
    return target;
}

sf_count_t memoryRead(void* buffer, sf_count_t count, void* user)
{
    VxSoundStream::Memory& memory = memoryOf(user);
    const sf_count_t available = std::max<sf_count_t>(0, memory.size - memory.offset);
    // A negative count reads nothing. A read near the end returns fewer bytes, and 0 once offset
    // reaches size.
    const sf_count_t length = std::min(std::max<sf_count_t>(count, 0), available);
    memcpy(buffer, memory.data + memory.offset, static_cast<size_t>(length));
    memory.offset += length;
    return length;
}

sf_count_t memoryWrite(const void*, sf_count_t, void*)
{
    // Streams are opened only for reading, so a write accepts nothing.
    return 0;
}

sf_count_t memoryTell(void* user)
{
    return memoryOf(user).offset;
}

SF_VIRTUAL_IO gMemoryIo = {memoryLength, memorySeek, memoryRead, memoryWrite, memoryTell};

SNDFILE* asFile(void* file)
{
    return static_cast<SNDFILE*>(file);
}

} // namespace

VxSoundStream::~VxSoundStream()
{
    close();
}

void VxSoundStream::close()
{
    if (file) {
        sf_close(asFile(file));
        file = nullptr;
    }
    memory = Memory{};
    sourceRate = sourceChannels = 0;
    sourceFrames = 0;
    decoded.clear();
    window.clear();
    windowFrames = 0;
    step = phase = 0;
    position = 0;
    ended = sourceDone = false;
}

bool VxSoundStream::open(const void* data, size_t size)
{
    close();
    error = "";
    if (!data || size == 0) {
        error = "no sound data";
        return false;
    }
    // memory is a member because libsndfile keeps its address for every later callback on this
    // file.
    memory = Memory{static_cast<const unsigned char*>(data), static_cast<int64_t>(size), 0};
    SF_INFO info{};
    SNDFILE* opened = sf_open_virtual(&gMemoryIo, SFM_READ, &info, &memory);
    if (!opened) {
        error = "no sound format libsndfile knows";
        memory = Memory{};
        return false;
    }
    if (info.channels <= 0 || info.samplerate <= 0) {
        sf_close(opened);
        memory = Memory{};
        error = "sound without channels or rate";
        return false;
    }
    file = opened;
    sourceRate = static_cast<uint32_t>(info.samplerate);
    sourceChannels = static_cast<uint32_t>(info.channels);
    sourceFrames = info.frames;
    decoded.resize(static_cast<size_t>(BLOCK_FRAMES) * sourceChannels);
    window.resize(2 * (static_cast<size_t>(BLOCK_FRAMES) + 1));
    // With the output at 44,100 Hz, a 22,050 Hz source gives step = 2^31, half a source frame per
    // output frame.
    step = (static_cast<uint64_t>(sourceRate) << 32) / VX_AUDIO_RATE;
    return seek(0);
}

bool VxSoundStream::fillSource()
{
    // Keep the last frame of the old block in front, for the interpolation
    // that straddles the two blocks.
    if (windowFrames > 0) {
        // Example: with 4097 frames in window and phase at 4096.25, phase becomes 0.25 over the
        // single carried frame.
        phase -= static_cast<uint64_t>(windowFrames - 1) << 32;
        window[0] = window[2 * (windowFrames - 1)];
        window[1] = window[2 * (windowFrames - 1) + 1];
        windowFrames = 1;
    }
    if (sourceDone) {
        return false;
    }
    const sf_count_t count = sf_readf_short(asFile(file), decoded.data(), BLOCK_FRAMES);
    // A failing read and the end of the file both end the source. Later calls only carry the last
    // frame forward.
    if (count <= 0) {
        sourceDone = true;
        return false;
    }
    for (sf_count_t i = 0; i < count; ++i) {
        const int16_t* frame = decoded.data() + i * sourceChannels;
        window[2 * windowFrames] = frame[0];
        // A mono source is copied to both sides; channels past the second are dropped.
        window[2 * windowFrames + 1] = sourceChannels > 1 ? frame[1] : frame[0];
        ++windowFrames;
    }
    return true;
}

uint32_t VxSoundStream::render(int16_t* out, uint32_t frames, IVxSyncSink*)
{
    uint32_t written = 0;
    while (file && written < frames && !ended) {
        uint64_t index = phase >> 32;
        // Two frames are needed to interpolate; the last frame of the sound
        // stands alone.
        if (index + 1 >= windowFrames) {
            if (fillSource()) {
                continue;
            }
            // fillSource may have rebased phase onto the carried frame, so the index is read
            // again. Only a phase past the last frame ends the stream.
            index = phase >> 32;
            if (index >= windowFrames) {
                ended = true;
                break;
            }
        }
        const uint32_t fraction = static_cast<uint32_t>(phase & (ONE - 1));
        const int16_t* a = window.data() + 2 * index;
        const int16_t* b = index + 1 < windowFrames ? a + 2 : a;
        // A null out still advances phase and position, skipping frames as if they had been
        // rendered.
        if (out) {
            for (int c = 0; c < 2; ++c) {
                // Example: a = 100, b = 200 and fraction 2^31 (one half) give 100 + 50 = 150.
                const int64_t mixed = a[c] + (((static_cast<int64_t>(b[c]) - a[c]) * fraction) >> 32);
                out[2 * written + c] = static_cast<int16_t>(mixed);
            }
        }
        phase += step;
        ++written;
        ++position;
    }
    return written;
}

bool VxSoundStream::seek(uint64_t frame)
{
    if (!file) {
        return false;
    }
    // Example: at 44,100 Hz output, frame 44,100 of a 22,050 Hz source is source frame 22,050. A
    // negative sourceFrames, an unknown length, skips the range check.
    const uint64_t sourceFrame = frame * sourceRate / VX_AUDIO_RATE;
    if (sourceFrames >= 0 && sourceFrame > static_cast<uint64_t>(sourceFrames)) {
        return false;
    }
    if (sf_seek(asFile(file), static_cast<sf_count_t>(sourceFrame), SEEK_SET) < 0) {
        return false;
    }
    // The empty window makes the next render fill from the new decoder position before reading a
    // frame.
    windowFrames = 0;
    sourceDone = false;
    ended = false;
    position = frame;
    // The fraction of the output frame between two source frames.
    phase = (frame * sourceRate % VX_AUDIO_RATE << 32) / VX_AUDIO_RATE;
    return true;
}
