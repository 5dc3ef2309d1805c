// Any bytes through the engine's PNG decoder, as a texture file reaches it:
// it must never read outside them, and a decoded image must hold exactly the
// pixels its size and format say.
#include "engine/display/VxPngImage.h"
#include "engine/kernel/IVxError.h"
#include "engine/storage/IVxInputStream.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>

// The decoder reports through the engine's error object; there is none here.
IVxError* gError = nullptr;

namespace {

class BytesStream : public IVxInputStream {
public:
    BytesStream(const uint8_t* data_, size_t size_) : data(data_), size(static_cast<uint32_t>(size_)) {}
    uint32_t read(void* buffer, uint32_t length) override
    {
        const uint32_t count = length < size - position ? length : size - position;
        memcpy(buffer, data + position, count);
        position += count;
        return count;
    }
    bool seek(uint32_t to) override
    {
        if (to > size) {
            return false;
        }
        position = to;
        return true;
    }
    uint32_t skip(uint32_t count) override
    {
        const uint32_t skipped = count < size - position ? count : size - position;
        position += skipped;
        return skipped;
    }
    bool isEnd() override { return position >= size; }
    uint32_t getSize() override { return size; }
    uint32_t getPosition() override { return position; }

private:
    const uint8_t* data;
    uint32_t size;
    uint32_t position = 0;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > UINT32_MAX) {
        return 0;
    }
    BytesStream stream(data, size);
    VxPngImage image;
    if (image.decode(stream) != VxPngImage::DECODED) {
        return 0;
    }
    const uint64_t bytesPerSample = image.type == 0x1403 ? 2 : 1;   // GL_UNSIGNED_SHORT
    const uint64_t expected = static_cast<uint64_t>(image.width) * image.height * image.components * bytesPerSample;
    if (image.components < 1 || image.components > 4 || image.pixels.getCapacity() != expected) {
        abort();
    }
    // Every pixel byte is readable.
    volatile uint8_t sum = 0;
    for (uint64_t i = 0; i < expected; ++i) {
        sum = static_cast<uint8_t>(sum + reinterpret_cast<const uint8_t*>(image.pixels.getData())[i]);
    }
    return 0;
}
