// The capture's streams to disk and to the encoder: music.wav written as the
// samples come with its sizes patched in at the end, and frames fed to the
// encoder by a writer thread through a pipe that holds a whole frame.

#include "support/VxTestSupport.h"
#include "tools/capture/CaptureFiles.h"
#include "tools/capture/CaptureVideo.h"
#include "tools/capture/VxProcess.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace {

// Reads the whole file into memory as raw bytes, so the WAV and video checks can compare exact
// contents; a file that cannot be opened reads as an empty vector.
std::vector<uint8_t> readBytes(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    return std::vector<uint8_t>((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
}

// Builds a 32-bit value from four bytes, lowest byte first, as the WAV header stores it: bytes
// 0x44 0xAC 0x00 0x00 give 44100. The caller must keep at + 3 inside the vector.
uint32_t little32(const std::vector<uint8_t>& bytes, size_t at)
{
    return uint32_t(bytes[at]) | (uint32_t(bytes[at + 1]) << 8) | (uint32_t(bytes[at + 2]) << 16) |
           (uint32_t(bytes[at + 3]) << 24);
}

// Each test gets its own fresh temporary folder, which is deleted with everything in it
// afterwards.
class CapturePipeline : public testing::Test {
protected:
    void SetUp() override
    {
        work = vxMakeTempFolder("orimund-capture-pipeline-");
        ASSERT_FALSE(work.empty());
    }
    void TearDown() override { vxRemoveTree(work); }
    std::string work;
};

struct WavCase {
    const char* name;
    std::vector<size_t> blocks;   // stereo frames appended at a time
};

TEST_F(CapturePipeline, WavWrittenInBlocksHoldsEverySampleAndItsSizes)
{
    // The cases cover a file with no data at all, a single block, and uneven blocks that include a
    // zero-frame append. The last case totals 3677 stereo frames.
    const WavCase cases[] = {
        {"no samples", {}},
        {"one block", {735}},
        {"uneven blocks as frames play", {736, 735, 0, 1, 735, 1470}},
    };
    for (const WavCase& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = work + "/" + std::string(c.name) + ".wav";
        CaptureWavStream wav;
        std::string error;
        ASSERT_TRUE(wav.open(path, 2, 44100, error)) << error;
        std::vector<int16_t> all;
        // Each sample is seven times the one before plus 13, wrapped to 16 bits, so the values
        // jump around and include negative ones: -300 is followed by -2087.
        int16_t next = -300;
        for (size_t frames : c.blocks) {
            std::vector<int16_t> block(frames * 2);
            for (int16_t& sample : block) {
                sample = next;
                next = static_cast<int16_t>(next * 7 + 13);
            }
            ASSERT_TRUE(wav.append(block.data(), frames));
            all.insert(all.end(), block.begin(), block.end());
        }
        ASSERT_TRUE(wav.close(error)) << error;
        const std::vector<uint8_t> bytes = readBytes(path);
        // Each stereo frame holds two 16-bit samples. The single 735-frame block makes 1470
        // samples, 2940 data bytes and a file of 2984 bytes.
        const uint32_t dataBytes = static_cast<uint32_t>(all.size() * 2);
        ASSERT_EQ(bytes.size(), 44u + dataBytes);
        EXPECT_EQ(std::string(bytes.begin(), bytes.begin() + 4), "RIFF");
        // The RIFF size counts everything after its own eight bytes: the 36 remaining header bytes
        // plus the data.
        EXPECT_EQ(little32(bytes, 4), 36u + dataBytes) << "RIFF size";
        EXPECT_EQ(std::string(bytes.begin() + 8, bytes.begin() + 16), "WAVEfmt ");
        EXPECT_EQ(little32(bytes, 24), 44100u) << "rate";
        // Two channels of two bytes each make 4 bytes per frame, so 176400 bytes a second.
        EXPECT_EQ(little32(bytes, 28), 44100u * 4u) << "bytes per second";
        EXPECT_EQ(std::string(bytes.begin() + 36, bytes.begin() + 40), "data");
        EXPECT_EQ(little32(bytes, 40), dataBytes) << "data size";
        for (size_t i = 0; i < all.size(); ++i) {
            // Rebuilds each little-endian sample; the cast to int16_t gives negative samples their
            // sign back.
            const int16_t sample = static_cast<int16_t>(bytes[44 + 2 * i] | (bytes[45 + 2 * i] << 8));
            ASSERT_EQ(sample, all[i]) << "sample " << i;
        }
    }
}

// The stream is destroyed without close(), and the test expects nothing to be left at the path.
TEST_F(CapturePipeline, WavNotClosedLeavesNoFile)
{
    const std::string path = work + "/music.wav.partabc";
    {
        CaptureWavStream wav;
        std::string error;
        ASSERT_TRUE(wav.open(path, 2, 44100, error)) << error;
        const int16_t samples[4] = {1, 2, 3, 4};
        ASSERT_TRUE(wav.append(samples, 2));
    }
    struct stat info;
    // stat fails when the path does not exist.
    EXPECT_NE(stat(path.c_str(), &info), 0) << "a WAV never closed was left behind";
}

// An "encoder" that keeps what it is fed: the video file it is told to write
// (its last argument) gets its input as is.
std::string makeRecordingEncoder(const std::string& folder)
{
    const std::string path = folder + "/record-encoder";
    std::ofstream script(path);
    // The loop leaves the last argument in $last, and cat then copies standard input unchanged
    // into that file.
    script << "#!/bin/sh\nfor last in \"$@\"; do :; done\nexec cat > \"$last\"\n";
    script.close();
    chmod(path.c_str(), 0755);
    return path;
}

TEST_F(CapturePipeline, EncoderGetsEveryFrameInOrderThroughTheQueue)
{
    const int width = 64;
    const int height = 48;
    const size_t frameBytes = static_cast<size_t>(width) * height * 3;
    for (int count : {1, 3, 4, 17}) {
        SCOPED_TRACE(std::to_string(count) + " frames");
        const std::string videoPath = work + "/video-" + std::to_string(count) + ".raw";
        CaptureVideo video;
        std::string error;
        ASSERT_TRUE(video.start(makeRecordingEncoder(work), videoPath, work + "/log.txt", width, height, 60, error))
            << error;
        std::vector<uint8_t> expected;
        std::vector<uint8_t> frame(frameBytes);
        for (int k = 0; k < count; ++k) {
            for (size_t i = 0; i < frameBytes; ++i) {
                // Frame k starts at k * 31 and repeats every 251 bytes, so frames differ from one
                // another and a byte in the wrong place changes the comparison. Frame 1, byte 0,
                // is 31.
                frame[i] = static_cast<uint8_t>(k * 31 + i % 251);
            }
            ASSERT_TRUE(video.writeFrame(frame.data()));
            expected.insert(expected.end(), frame.begin(), frame.end());
            // If writeFrame kept only a pointer to this buffer instead of its bytes, the encoder
            // would receive zeros and the comparison below would fail.
            frame.assign(frameBytes, 0);   // the caller's buffer is reused at once
        }
        ASSERT_TRUE(video.finish(error)) << error;
        const std::vector<uint8_t> written = readBytes(videoPath);
        ASSERT_EQ(written.size(), expected.size());
        EXPECT_TRUE(written == expected) << "the frames reached the encoder changed or out of order";
    }
}

TEST_F(CapturePipeline, EncoderThatStopsTakingFramesIsReported)
{
    const std::string path = work + "/quitting-encoder";
    {
        std::ofstream script(path);
        // This encoder exits with status 3 at once, without reading any input.
        script << "#!/bin/sh\nexit 3\n";
    }
    chmod(path.c_str(), 0755);
    CaptureVideo video;
    std::string error;
    ASSERT_TRUE(video.start(path, work + "/video.raw", work + "/log.txt", 640, 480, 60, error)) << error;
    std::vector<uint8_t> frame(640 * 480 * 3, 7);
    bool refused = false;
    // Frames written before the exit is noticed may still be accepted, so the test allows up to 50
    // before it requires a refusal.
    for (int k = 0; k < 50 && !refused; ++k) {
        refused = !video.writeFrame(frame.data());
    }
    EXPECT_TRUE(refused) << "frames were still taken after the encoder had gone";
    EXPECT_FALSE(video.finish(error));
    EXPECT_NE(error.find("exit status 3"), std::string::npos) << error;
}

TEST_F(CapturePipeline, PipeToTheEncoderHoldsAWholeFrame)
{
    // The kernel's upper limit for pipe size; the test is skipped where that limit cannot be read.
    std::ifstream limitFile("/proc/sys/fs/pipe-max-size");
    size_t limit = 0;
    if (!(limitFile >> limit)) {
        GTEST_SKIP() << "the system does not say how large a pipe may be";
    }
    const size_t frameBytes = 640 * 480 * 3;
    VxChildProcess child;
    ASSERT_TRUE(child.start("/bin/cat", {"cat"}, "/dev/null"));
    // Returns the size the input pipe actually got after being asked to hold one 921600-byte
    // frame.
    const size_t size = child.growInputBuffer(frameBytes);
    if (limit >= frameBytes) {
        EXPECT_GE(size, frameBytes);
    } else {
        EXPECT_GE(size, limit / 2) << "the largest pipe the system allows";
    }
    // cat sees its input end and should exit with status 0.
    EXPECT_EQ(child.finish(), 0);
}

} // namespace
