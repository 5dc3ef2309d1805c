/*
 * Builds a whole PNG in memory and then writes it in one go. Pixel rows become scanlines with a
 * filter byte each, and the scanlines go into a zlib stream of uncompressed stored blocks with an
 * Adler-32 trailer. That stream is the single IDAT chunk, placed between IHDR and IEND. putChunk
 * frames every chunk as length, type, data and a CRC-32 over type and data, using crc32 and
 * putBigEndian.
 */
#include "DemoPngWriter.h"

#include <fstream>

namespace {

// Bitwise CRC-32 in reflected form, eight shifts per byte. The mask 0u - (crc & 1u) is all ones
// when the low bit is set and zero otherwise, so the polynomial is xored in without a branch.
// Passing crc lets a running value continue.
uint32_t crc32(const uint8_t* data, size_t length, uint32_t crc = 0)
{
    crc = ~crc;
    for (size_t i = 0; i < length; ++i) {
        crc ^= data[i];
        for (int k = 0; k < 8; ++k) {
            crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
        }
    }
    return ~crc;
}

// Most significant byte first, as PNG lengths and sizes require: 0x0102 is written as 00 00 01 02.
void putBigEndian(std::vector<uint8_t>& out, uint32_t value)
{
    for (int shift = 24; shift >= 0; shift -= 8) {
        out.push_back(static_cast<uint8_t>(value >> shift));
    }
}

void putChunk(std::vector<uint8_t>& out, const char* type, const std::vector<uint8_t>& data)
{
    putBigEndian(out, static_cast<uint32_t>(data.size()));
    // The CRC covers the four type letters and the data, but not the length.
    std::vector<uint8_t> body(type, type + 4);
    body.insert(body.end(), data.begin(), data.end());
    out.insert(out.end(), body.begin(), body.end());
    putBigEndian(out, crc32(body.data(), body.size()));
}

} // namespace

bool writeTestPng(const std::string& path, int width, int height, const std::vector<uint32_t>& pixels)
{
    std::vector<uint8_t> raw;
    for (int y = 0; y < height; ++y) {
        raw.push_back(0);   // no filter
        for (int x = 0; x < width; ++x) {
            // Writing big-endian turns 0xRRGGBBAA into the bytes R, G, B, A, which is 8-bit RGBA
            // order. pixels must hold width * height entries.
            putBigEndian(raw, pixels[static_cast<size_t>(y) * width + x]);
        }
    }
    // zlib stream of stored blocks of at most 65535 bytes.
    std::vector<uint8_t> z = {0x78, 0x01};
    size_t offset = 0;
    // A do-while, so empty raw data still yields one final, empty block.
    do {
        // A 4 by 4 image gives 4 * (1 + 16) = 68 raw bytes, which fit in one block marked last.
        const size_t length = raw.size() - offset < 65535 ? raw.size() - offset : 65535;
        const bool last = offset + length == raw.size();
        z.push_back(last ? 1 : 0);
        z.push_back(static_cast<uint8_t>(length));
        z.push_back(static_cast<uint8_t>(length >> 8));
        // Stored blocks carry LEN and then its ones' complement NLEN, each little-endian, unlike
        // the rest of the file.
        z.push_back(static_cast<uint8_t>(~length));
        z.push_back(static_cast<uint8_t>(~length >> 8));
        z.insert(z.end(), raw.begin() + static_cast<long>(offset), raw.begin() + static_cast<long>(offset + length));
        offset += length;
    } while (offset < raw.size());
    uint32_t a = 1;
    uint32_t b = 0;
    // Adler-32 of the uncompressed data, stored big-endian after the blocks as zlib requires.
    for (uint8_t byte : raw) {
        a = (a + byte) % 65521u;
        b = (b + a) % 65521u;
    }
    putBigEndian(z, (b << 16) | a);

    std::vector<uint8_t> png = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
    std::vector<uint8_t> header;
    putBigEndian(header, static_cast<uint32_t>(width));
    putBigEndian(header, static_cast<uint32_t>(height));
    header.insert(header.end(), {8, 6, 0, 0, 0});   // 8-bit RGBA
    putChunk(png, "IHDR", header);
    putChunk(png, "IDAT", z);
    putChunk(png, "IEND", {});
    std::ofstream file(path, std::ios::binary);
    file.write(reinterpret_cast<const char*>(png.data()), static_cast<std::streamsize>(png.size()));
    // The stream's state after the write: false when the file could not be opened or written.
    return static_cast<bool>(file);
}
