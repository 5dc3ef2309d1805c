/*
 * Test helpers behind the music tests: an input stream over a byte vector that can hold back its
 * last bytes, WAV and Ogg Vorbis encoding in memory through libsndfile's virtual I/O, and offline
 * module rendering. makeSound encodes exactly the tone that makeToneFrames computes, so tests can
 * compare decoded output sample for sample. renderModule drives the renderer block by block to its
 * end, collecting each sync the renderer reports through a sink.
 */
#include "VxMusicTestSupport.h"

#include "support/VxTestSupport.h"
#include "platform/audio/VxModuleRenderer.h"

#include <sndfile.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>

uint32_t VxTestMemoryStream::read(void* buffer, uint32_t length)
{
    // Example: 5000 bytes with shortBy 100 gives 4900 readable bytes while getSize still reports
    // 5000; a shortBy larger than the size clamps readable to 0.
    const uint32_t readable = static_cast<uint32_t>(bytes.size()) - std::min<uint32_t>(shortBy, static_cast<uint32_t>(bytes.size()));
    // At or past the readable limit the count is 0, and memcpy copies nothing.
    const uint32_t count = position < readable ? std::min(length, readable - position) : 0;
    memcpy(buffer, bytes.data() + position, count);
    position += count;
    return count;
}

bool VxTestMemoryStream::seek(uint32_t position_)
{
    if (position_ > bytes.size()) {
        return false;
    }
    position = position_;
    return true;
}

uint32_t VxTestMemoryStream::skip(uint32_t count)
{
    // A skip moves at most to the end of the bytes and returns how far it actually moved.
    const uint32_t moved = std::min<uint32_t>(count, static_cast<uint32_t>(bytes.size()) - position);
    position += moved;
    return moved;
}

namespace {

// libsndfile may seek back to rewrite the header, so the write offset is kept apart from the size
// of the bytes.
struct WriteBuffer {
    std::vector<uint8_t> bytes;
    sf_count_t offset = 0;
};

sf_count_t bufferLength(void* user)
{
    return static_cast<sf_count_t>(static_cast<WriteBuffer*>(user)->bytes.size());
}

sf_count_t bufferSeek(sf_count_t offset, int whence, void* user)
{
    WriteBuffer& buffer = *static_cast<WriteBuffer*>(user);
    // whence chooses the base: the current offset, the end, or 0 for SEEK_SET.
    const sf_count_t base = whence == SEEK_CUR ? buffer.offset
        : whence == SEEK_END ? static_cast<sf_count_t>(buffer.bytes.size()) : 0;
    // A negative target is refused with -1; a target past the end is allowed.
    if (base + offset < 0) {
        return -1;
    }
    buffer.offset = base + offset;
    return buffer.offset;
}

sf_count_t bufferRead(void* out, sf_count_t count, void* user)
{
    WriteBuffer& buffer = *static_cast<WriteBuffer*>(user);
    // A seek may have left the offset past the end, so the bytes available are clamped at zero.
    const sf_count_t available = std::max<sf_count_t>(0, static_cast<sf_count_t>(buffer.bytes.size()) - buffer.offset);
    const sf_count_t length = std::min(count, available);
    memcpy(out, buffer.bytes.data() + buffer.offset, static_cast<size_t>(length));
    buffer.offset += length;
    return length;
}

sf_count_t bufferWrite(const void* in, sf_count_t count, void* user)
{
    WriteBuffer& buffer = *static_cast<WriteBuffer*>(user);
    // The vector grows to cover the write, and resize fills any gap before the offset with zeros.
    const size_t end = static_cast<size_t>(buffer.offset + count);
    if (buffer.bytes.size() < end) {
        buffer.bytes.resize(end);
    }
    memcpy(buffer.bytes.data() + buffer.offset, in, static_cast<size_t>(count));
    buffer.offset += count;
    return count;
}

sf_count_t bufferTell(void* user)
{
    return static_cast<WriteBuffer*>(user)->offset;
}

} // namespace

std::vector<int16_t> makeToneFrames(int rate, int channels, int frames)
{
    std::vector<int16_t> samples(static_cast<size_t>(frames) * channels);
    for (int i = 0; i < frames; ++i) {
        for (int c = 0; c < channels; ++c) {
            // Channel c plays 440 Hz × (c + 1), so the left channel is 440 Hz and the right 880
            // Hz, and swapped channels would show; an amplitude of 12000 stays inside 16-bit
            // range.
            const double hz = 440.0 * (c + 1);
            samples[static_cast<size_t>(i) * channels + c] =
                static_cast<int16_t>(std::lround(12000.0 * std::sin(2.0 * M_PI * hz * i / rate)));
        }
    }
    return samples;
}

std::vector<uint8_t> makeSound(VxTestSoundFormat format, int rate, int channels, int frames)
{
    SF_VIRTUAL_IO io = {bufferLength, bufferSeek, bufferRead, bufferWrite, bufferTell};
    WriteBuffer buffer;
    SF_INFO info{};
    info.samplerate = rate;
    info.channels = channels;
    // 16-bit PCM WAV decodes back to the makeToneFrames samples exactly; Vorbis is lossy.
    info.format = format == VX_SOUND_WAV ? (SF_FORMAT_WAV | SF_FORMAT_PCM_16) : (SF_FORMAT_OGG | SF_FORMAT_VORBIS);
    SNDFILE* file = sf_open_virtual(&io, SFM_WRITE, &info, &buffer);
    // If libsndfile cannot open the writer the result is empty, and callers assert on that.
    if (!file) {
        return {};
    }
    const std::vector<int16_t> samples = makeToneFrames(rate, channels, frames);
    sf_writef_short(file, samples.data(), frames);
    sf_close(file);
    // Only after sf_close does the buffer hold the complete file.
    return buffer.bytes;
}

std::vector<uint8_t> readTestFile(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    // A file that cannot be opened yields an empty vector.
    return std::vector<uint8_t>((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
}

std::vector<std::string> listTestModules()
{
    std::vector<std::string> names;
    std::error_code error;
    // With the error_code overload a missing directory yields an empty list instead of throwing;
    // sorting keeps the order stable.
    for (const auto& entry : std::filesystem::directory_iterator(vxTestDataPath("xm"), error)) {
        if (entry.path().extension() == ".xm") {
            names.push_back(entry.path().filename().string());
        }
    }
    std::sort(names.begin(), names.end());
    return names;
}

bool renderModule(const std::vector<uint8_t>& module, VxRendered& rendered, uint32_t blockFrames)
{
    struct Collector : IVxSyncSink {
        std::vector<VxSyncEvent>* syncs = nullptr;
        void onSync(const VxSyncEvent& sync) override { syncs->push_back(sync); }
    } collector;
    collector.syncs = &rendered.syncs;
    VxModuleRenderer renderer;
    if (!renderer.load(module.data(), module.size())) {
        return false;
    }
    // Stereo: two samples per frame.
    std::vector<int16_t> block(2 * static_cast<size_t>(blockFrames));
    while (!renderer.isEnd()) {
        const uint32_t count = renderer.render(block.data(), blockFrames, &collector);
        // Only the count frames actually rendered are appended; the last block may be short.
        rendered.frames.insert(rendered.frames.end(), block.begin(), block.begin() + 2 * count);
    }
    return true;
}

bool hasSound(const std::vector<int16_t>& frames)
{
    return std::any_of(frames.begin(), frames.end(), [](int16_t sample) { return sample != 0; });
}
