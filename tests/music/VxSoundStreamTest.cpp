/*
 * Checks VxSoundStream, which decodes a WAV or Ogg Vorbis file held in memory and renders it as
 * stereo frames at the output rate. Each test builds its file with makeSound and compares the
 * rendering with makeToneFrames. The tests cover frame counts scaled by rate, mono copied to both
 * sides, bit-exact output at the output's own rate, interpolation at half rate, seeking, and
 * refusal of bytes that are not a sound.
 */
#include "VxMusicTestSupport.h"
#include "platform/audio/VxSoundStream.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ostream>
#include <string>

namespace {

struct StreamCase {
    const char* name;
    VxTestSoundFormat format;
    int rate;
    int channels;
    int frames;
};

// Failures name the case, not its bytes.
void PrintTo(const StreamCase& c, std::ostream* out)
{
    *out << c.name;
}

// Renders blocks until the stream reports its end; a zero count also stops the loop, so a stream
// that never reports its end cannot hang the test.
std::vector<int16_t> renderAll(VxSoundStream& stream, uint32_t block)
{
    std::vector<int16_t> out;
    std::vector<int16_t> buffer(2 * static_cast<size_t>(block));
    while (!stream.isEnd()) {
        const uint32_t count = stream.render(buffer.data(), block, nullptr);
        out.insert(out.end(), buffer.begin(), buffer.begin() + 2 * count);
        if (count == 0) {
            break;
        }
    }
    return out;
}

class VxSoundStreamCases : public ::testing::TestWithParam<StreamCase> {};

TEST_P(VxSoundStreamCases, PlaysAtTheOutputRateInStereo)
{
    const StreamCase& c = GetParam();
    const std::vector<uint8_t> file = makeSound(c.format, c.rate, c.channels, c.frames);
    ASSERT_FALSE(file.empty());
    VxSoundStream stream;
    ASSERT_TRUE(stream.open(file.data(), file.size())) << stream.getError();
    EXPECT_EQ(stream.getSourceRate(), static_cast<uint32_t>(c.rate));
    const std::vector<int16_t> out = renderAll(stream, 1000);
    // Example, with the output at 44100 as the bit-exact test takes it: 11025 mono frames at 22050
    // give 22050 output frames; the tolerance of 2 allows for the resampler's edges.
    const uint64_t expected = static_cast<uint64_t>(c.frames) * VX_AUDIO_RATE / c.rate;
    EXPECT_NEAR(static_cast<double>(out.size() / 2), static_cast<double>(expected), 2.0);
    // The position counts output frames, not source frames.
    EXPECT_EQ(stream.getPosition(), out.size() / 2);
    EXPECT_TRUE(hasSound(out));
    // A mono sound plays on both sides.
    if (c.channels == 1) {
        for (size_t i = 0; i < out.size(); i += 2) {
            ASSERT_EQ(out[i], out[i + 1]) << "frame " << i / 2;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Sounds, VxSoundStreamCases,
    ::testing::Values(StreamCase{"Wav44100Stereo", VX_SOUND_WAV, 44100, 2, 22050},
        StreamCase{"Wav22050Mono", VX_SOUND_WAV, 22050, 1, 11025},
        StreamCase{"Wav48000Stereo", VX_SOUND_WAV, 48000, 2, 24000},
        StreamCase{"OggVorbis44100Stereo", VX_SOUND_OGG, 44100, 2, 22050}),
    [](const ::testing::TestParamInfo<StreamCase>& info) { return std::string(info.param.name); });

// At the output's own rate, the frames are the file's frames, unchanged.
TEST(VxSoundStream, WavAtTheOutputRateIsBitExact)
{
    const int frames = 10000;
    const std::vector<uint8_t> file = makeSound(VX_SOUND_WAV, 44100, 2, frames);
    const std::vector<int16_t> tone = makeToneFrames(44100, 2, frames);
    VxSoundStream stream;
    ASSERT_TRUE(stream.open(file.data(), file.size()));
    // A block of 777 frames does not divide 10000, so block boundaries fall mid-tone and must
    // leave the output unchanged.
    EXPECT_TRUE(renderAll(stream, 777) == tone);
}

// Half the rate: every other frame is a source frame, those between are
// the mean of their neighbours.
TEST(VxSoundStream, LowerRatesAreInterpolated)
{
    const int frames = 1000;
    const std::vector<uint8_t> file = makeSound(VX_SOUND_WAV, 22050, 1, frames);
    const std::vector<int16_t> tone = makeToneFrames(22050, 1, frames);
    VxSoundStream stream;
    ASSERT_TRUE(stream.open(file.data(), file.size()));
    const std::vector<int16_t> out = renderAll(stream, 333);
    // At half rate each source frame becomes two stereo output frames: left sample 4i is source
    // frame i, and sample 4i + 2 lies halfway to frame i + 1.
    ASSERT_GE(out.size() / 2, 2u * (frames - 1));
    for (int i = 0; i + 1 < frames; ++i) {
        SCOPED_TRACE("source frame " + std::to_string(i));
        ASSERT_EQ(out[4 * i], tone[i]);
        // The tolerance of 1 allows for the rounding of the mean.
        ASSERT_NEAR(out[4 * i + 2], (tone[i] + tone[i + 1]) / 2.0, 1.0);
    }
}

TEST(VxSoundStream, SeekMovesToTheFrame)
{
    const int frames = 20000;
    const std::vector<uint8_t> file = makeSound(VX_SOUND_WAV, 44100, 2, frames);
    const std::vector<int16_t> tone = makeToneFrames(44100, 2, frames);
    VxSoundStream stream;
    ASSERT_TRUE(stream.open(file.data(), file.size()));
    // Targets out of order, ending at the very end; there the render returns 0 frames.
    for (uint64_t target : {uint64_t(15000), uint64_t(10), uint64_t(0), uint64_t(frames)}) {
        SCOPED_TRACE("seek to " + std::to_string(target));
        ASSERT_TRUE(stream.seek(target));
        EXPECT_EQ(stream.getPosition(), target);
        std::vector<int16_t> block(2 * 50);
        const uint32_t count = stream.render(block.data(), 50, nullptr);
        // Example: from 15000 a full 50 frames are rendered, from 20000 none.
        ASSERT_EQ(count, std::min<uint64_t>(50, frames - target));
        EXPECT_TRUE(std::equal(block.begin(), block.begin() + 2 * count, tone.begin() + 2 * static_cast<long>(target)));
    }
    // A target past the end is refused.
    EXPECT_FALSE(stream.seek(frames * 2));
}

TEST(VxSoundStream, RefusesWhatIsNoSound)
{
    // No bytes, 3000 bytes of one letter, and a RIFF/WAVE header with nothing after it.
    const std::vector<std::vector<uint8_t>> refused = {
        {},
        std::vector<uint8_t>(3000, 'x'),
        std::vector<uint8_t>{'R', 'I', 'F', 'F', 0, 0, 0, 0, 'W', 'A', 'V', 'E'},
    };
    for (size_t i = 0; i < refused.size(); ++i) {
        SCOPED_TRACE("case " + std::to_string(i));
        VxSoundStream stream;
        EXPECT_FALSE(stream.open(refused[i].data(), refused[i].size()));
        // A failed open leaves an error text, and rendering afterwards yields no frames.
        EXPECT_STRNE(stream.getError(), "");
        int16_t frame[2];
        EXPECT_EQ(stream.render(frame, 1, nullptr), 0u);
    }
}

} // namespace
