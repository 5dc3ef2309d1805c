#include "engine/display/VxPngImage.h"

#include "engine/kernel/IVxError.h"
#include "engine/kernel/VxEngine.h"
#include "engine/storage/IVxInputStream.h"

#include <GL/gl.h>
#include <png.h>

#include <cctype>
#include <cstdio>
#include <cstring>
#include <vector>

namespace {

// The libpng read structures, destroyed on every way out.
struct VxPngReader {
    png_structp png = nullptr;
    png_infop info = nullptr;
    png_infop endInfo = nullptr;
    VxPngReader() = default;
    VxPngReader(const VxPngReader&) = delete;
    VxPngReader& operator=(const VxPngReader&) = delete;
    ~VxPngReader()
    {
        if (png) {
            png_destroy_read_struct(&png, info ? &info : nullptr, endInfo ? &endInfo : nullptr);
        }
    }
};

void readData(png_structp png, png_bytep data, png_size_t length)
{
    IVxInputStream* stream = static_cast<IVxInputStream*>(png_get_io_ptr(png));
    // A short read would leave libpng decoding stale bytes: end it as an error.
    if (length > UINT32_MAX || stream->read(data, static_cast<uint32_t>(length)) != length) {
        png_error(png, "Read error: the PNG data ends early.");
    }
}

void onWarning(png_structp, png_const_charp message)
{
    if (gError) {
        gError->logError("Display", "%s", message ? message : "");
    }
}

void onError(png_structp png, png_const_charp message)
{
    if (gError) {
        gError->reportError("Display", "%s", message ? message : "");
    }
    png_longjmp(png, 1);
}

bool isLittleEndian()
{
    const uint16_t probe = 1;
    uint8_t first = 0;
    memcpy(&first, &probe, 1);
    return first == 1;
}

// The two steps of decoding. Between setjmp and a longjmp out of libpng
// nothing with a destructor lives in these frames: the reader, the pixel
// buffer and the row table belong to the caller, who releases them on every
// way out.
bool readHeader(VxPngReader& reader) // NOLINT(cert-err52-cpp)
{
    if (setjmp(png_jmpbuf(reader.png))) {
        return false;
    }
    png_read_info(reader.png, reader.info);
    return true;
}

bool readRows(VxPngReader& reader, png_bytepp rows, bool swapBytes) // NOLINT(cert-err52-cpp)
{
    if (setjmp(png_jmpbuf(reader.png))) {
        return false;
    }
    if (swapBytes) {
        png_set_swap(reader.png);
    }
    png_set_interlace_handling(reader.png);
    png_read_update_info(reader.png, reader.info);
    png_read_image(reader.png, rows);
    png_read_end(reader.png, reader.endInfo);
    return true;
}

// An image that cannot be uploaded is still read to its end, one row at a
// time, so that damaged data is reported as it always was.
bool readAndDropRows(VxPngReader& reader, png_bytep row, png_uint_32 height, int passes) // NOLINT(cert-err52-cpp)
{
    if (setjmp(png_jmpbuf(reader.png))) {
        return false;
    }
    for (int pass = 0; pass < passes; ++pass) {
        for (png_uint_32 y = 0; y < height; ++y) {
            png_read_row(reader.png, row, nullptr);
        }
    }
    png_read_end(reader.png, reader.endInfo);
    return true;
}

// libpng allocates an ancillary chunk's whole declared length before reading
// it, so a few bytes claiming a huge chunk would cost that much memory. The
// chunk list is walked first, and a chunk that runs past the end of the data
// is refused before libpng sees it. Stops at IEND, or where too little is left
// for a chunk header; libpng reports whatever else is wrong.
bool chunksFitTheData(IVxInputStream& stream)
{
    const uint32_t start = stream.getPosition();
    const uint64_t end = stream.getSize();
    uint64_t at = start;
    bool fits = true;
    png_byte header[8];
    while (at + sizeof header <= end) {
        if (!stream.seek(static_cast<uint32_t>(at)) || stream.read(header, sizeof header) != sizeof header) {
            break;
        }
        const uint32_t length = png_get_uint_32(header);
        // Data, then the four bytes of its CRC.
        if (length > PNG_UINT_31_MAX || at + sizeof header + length + 4 > end) {
            char name[12];
            const bool printable = isalpha(header[4]) && isalpha(header[5]) && isalpha(header[6]) && isalpha(header[7]);
            if (printable) {
                snprintf(name, sizeof name, "%c%c%c%c", header[4], header[5], header[6], header[7]);
            } else {
                snprintf(name, sizeof name, "0x%08X", static_cast<unsigned>(png_get_uint_32(header + 4)));
            }
            if (gError) {
                gError->reportError("Display",
                    "The PNG data ends early: chunk %s at byte %llu claims %u bytes, past the end of the file "
                    "(%llu bytes).",
                    name, static_cast<unsigned long long>(at), length, static_cast<unsigned long long>(end));
            }
            fits = false;
            break;
        }
        if (memcmp(header + 4, "IEND", 4) == 0) {
            break;
        }
        at += sizeof header + length + 4;
    }
    if (fits && !stream.seek(start)) {
        if (gError) {
            gError->reportError("Display", "Unable to go back to the start of the PNG data.");
        }
        return false;
    }
    return fits;
}

} // namespace

VxPngImage::Result VxPngImage::decode(IVxInputStream& stream)
{
    width = height = 0;
    components = 0;
    internalFormat = 0;
    format = type = 0;
    pixels.release();

    png_byte signature[8];
    if (stream.read(signature, sizeof signature) != sizeof signature || png_sig_cmp(signature, 0, sizeof signature) != 0) {
        return NOT_PNG;
    }
    if (!chunksFitTheData(stream)) {
        return DAMAGED;
    }
    VxPngReader reader;
    // The version of the header compiled against: libpng refuses any other.
    reader.png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, onError, onWarning);
    if (!reader.png) {
        return NO_MEMORY;
    }
    png_set_read_fn(reader.png, &stream, readData);
    reader.info = png_create_info_struct(reader.png);
    reader.endInfo = png_create_info_struct(reader.png);
    if (!reader.info || !reader.endInfo) {
        return NO_MEMORY;
    }
    png_set_sig_bytes(reader.png, sizeof signature);
    if (!readHeader(reader)) {
        return DAMAGED;
    }

    const png_uint_32 imageWidth = png_get_image_width(reader.png, reader.info);
    const png_uint_32 imageHeight = png_get_image_height(reader.png, reader.info);
    const int colourType = png_get_color_type(reader.png, reader.info);
    const int bitDepth = png_get_bit_depth(reader.png, reader.info);

    switch (colourType) {
    case PNG_COLOR_TYPE_GRAY: components = 1; format = GL_LUMINANCE; break;
    case PNG_COLOR_TYPE_GRAY_ALPHA: components = 2; format = GL_LUMINANCE_ALPHA; break;
    case PNG_COLOR_TYPE_RGB: components = 3; format = GL_RGB; break;
    case PNG_COLOR_TYPE_RGB_ALPHA: components = 4; format = GL_RGBA; break;
    default: components = 0; format = 0; break;
    }
    if (bitDepth == 8) {
        type = GL_UNSIGNED_BYTE;
        internalFormat = components;
    } else if (bitDepth == 16 && components > 0) {
        type = GL_UNSIGNED_SHORT;
        static const int sized[] = {GL_LUMINANCE16, GL_LUMINANCE16_ALPHA16, GL_RGB16, GL_RGBA16};
        internalFormat = sized[components - 1];
    } else {
        components = 0;
        format = 0;
    }
    if (components == 0) {
        const int passes = png_set_interlace_handling(reader.png);
        png_read_update_info(reader.png, reader.info);
        std::vector<png_byte> row(png_get_rowbytes(reader.png, reader.info));
        if (!readAndDropRows(reader, row.data(), imageHeight, passes)) {
            return DAMAGED;
        }
        return UNSUPPORTED;
    }

    // libpng writes the rows straight into the buffer that is uploaded: no
    // second copy of the picture is ever held.
    const uint64_t rowBytes = static_cast<uint64_t>(imageWidth) * static_cast<uint64_t>(components) *
                              static_cast<uint64_t>(bitDepth / 8);
    const uint64_t size = rowBytes * imageHeight;
    std::vector<png_bytep> rows;
    if (size == 0 || size > UINT32_MAX) {
        components = internalFormat = 0;
        format = type = 0;
        return NO_MEMORY;
    }
    pixels.allocate(static_cast<uint32_t>(size));
    rows.resize(imageHeight);
    if (!pixels.getData()) {
        components = internalFormat = 0;
        format = type = 0;
        return NO_MEMORY;
    }
    for (png_uint_32 row = 0; row < imageHeight; ++row) {
        rows[row] = reinterpret_cast<png_bytep>(pixels.getData()) + static_cast<size_t>(row) * rowBytes;
    }
    // PNG keeps 16-bit samples most significant byte first; OpenGL reads them
    // in the machine's order.
    if (!readRows(reader, rows.data(), bitDepth == 16 && isLittleEndian())) {
        pixels.release();
        components = internalFormat = 0;
        format = type = 0;
        return DAMAGED;
    }
    width = imageWidth;
    height = imageHeight;
    return DECODED;
}
