#pragma once
// Helpers of the music tests: an input stream over bytes in memory, sounds
// made with libsndfile, files of the test data in tests/data.

#include "engine/storage/IVxInputStream.h"
#include "platform/audio/VxAudioSource.h"

#include <cstdint>
#include <string>
#include <vector>

// Reads from a copy of the bytes; with shortBy, reads stop that many bytes
// before the size it reports, as a failing disk would.
class VxTestMemoryStream : public IVxInputStream {
public:
    explicit VxTestMemoryStream(std::vector<uint8_t> bytes_, uint32_t shortBy_ = 0)
        : bytes(std::move(bytes_)), shortBy(shortBy_) {}
    uint32_t read(void* buffer, uint32_t length) override;
    bool seek(uint32_t position_) override;
    uint32_t skip(uint32_t count) override;
    bool isEnd() override { return position >= bytes.size(); }
    uint32_t getSize() override { return static_cast<uint32_t>(bytes.size()); }
    uint32_t getPosition() override { return position; }

private:
    std::vector<uint8_t> bytes;
    uint32_t shortBy;
    uint32_t position = 0;
};

enum VxTestSoundFormat { VX_SOUND_WAV, VX_SOUND_OGG };

// A sine tone of frames frames at rate, in the given channel count, encoded in memory.
std::vector<uint8_t> makeSound(VxTestSoundFormat format, int rate, int channels, int frames);
// The 16-bit frames (interleaved, as many channels as given) that the WAV of makeSound holds.
std::vector<int16_t> makeToneFrames(int rate, int channels, int frames);

std::vector<uint8_t> readTestFile(const std::string& path);
std::vector<std::string> listTestModules();

struct VxRendered {
    std::vector<int16_t> frames;
    std::vector<VxSyncEvent> syncs;
};
// Renders a module from memory to its end, in blocks of blockFrames.
bool renderModule(const std::vector<uint8_t>& module, VxRendered& rendered, uint32_t blockFrames = 4096);
// True when any sample is not zero.
bool hasSound(const std::vector<int16_t>& frames);
