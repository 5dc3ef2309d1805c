/*
 * Writes a capture's output files. PNG images go through writeThenRename, which creates a fresh
 * temporary name beside the target, lets a callback write it and renames it over the target only
 * if every write, flush and close succeeded. CaptureTextFile follows the same pattern itself:
 * open, then printLine any number of times, then commit. CaptureWavStream writes its given path
 * directly: open writes a placeholder header, append streams samples, and close rewrites the
 * header with the final sizes. Discarding or destroying an unfinished WAV or text file removes it.
 */
#include "CaptureFiles.h"

#include <png.h>

#include <cerrno>
#include <cstring>
#include <memory>
#include <random>

namespace {

struct FileCloser {
    void operator()(FILE* file) const
    {
        if (file) {
            fclose(file);
        }
    }
};
using FileHandle = std::unique_ptr<FILE, FileCloser>;

void putLittle(uint8_t* at, uint32_t value, int bytes)
{
    for (int i = 0; i < bytes; ++i) {
        // Least significant byte first: value 0x1234 with bytes 2 gives at[0] = 0x34, at[1] =
        // 0x12.
        at[i] = static_cast<uint8_t>(value >> (8 * i));
    }
}

// Writes through a temporary file and renames it over path once complete.
template <typename WriteBody>
bool writeThenRename(const std::string& path, std::string& error, WriteBody body)
{
    const std::string temporary = captureTemporaryName(path);
    // The "x" flag makes fopen fail if the name already exists, so a name collision is an error
    // rather than an overwrite.
    FileHandle file(fopen(temporary.c_str(), "wbx"));
    if (!file) {
        error = "cannot create '" + temporary + "': " + strerror(errno);
        return false;
    }
    bool written = body(file.get());
    // Flushing before the close makes buffered write errors show up here, together with the body's
    // own result.
    written = (fflush(file.get()) == 0) && written && !ferror(file.get());
    // Released first so the handle's deleter does not close the stream a second time.
    FILE* raw = file.release();
    written = (fclose(raw) == 0) && written;
    if (!written) {
        // A failure may leave errno at 0; EIO is reported then.
        error = "cannot write '" + path + "': " + strerror(errno ? errno : EIO);
        remove(temporary.c_str());
        return false;
    }
    if (rename(temporary.c_str(), path.c_str()) != 0) {
        error = "cannot move '" + temporary + "' to '" + path + "': " + strerror(errno);
        remove(temporary.c_str());
        return false;
    }
    return true;
}

} // namespace

std::string captureTemporaryName(const std::string& path)
{
    // Seeded once per process; every later call continues the same sequence.
    static std::mt19937 generator(std::random_device{}());
    static const char letters[] = "abcdefghijklmnopqrstuvwxyz0123456789";
    std::string name = path + ".part";
    for (int i = 0; i < 6; ++i) {
        // sizeof letters - 1 leaves out the terminating NUL, so only the 36 visible characters are
        // picked.
        name += letters[generator() % (sizeof letters - 1)];
    }
    return name;
}

namespace {

constexpr size_t WAV_HEADER_BYTES = 44;
constexpr uint64_t WAV_DATA_LIMIT = 0xFFFFFFFFull - 36u;   // the RIFF size must fit 32 bits

// Fixed 44-byte header for 16-bit PCM. With 2 channels at 44100 Hz, the byte rate is 44100*2*2 =
// 176400 and the block align is 4.
void makeWavHeader(uint8_t* header, uint32_t dataBytes, int channels, int rate)
{
    memcpy(header, "RIFF", 4);
    putLittle(header + 4, 36 + dataBytes, 4);
    memcpy(header + 8, "WAVEfmt ", 8);
    putLittle(header + 16, 16, 4);
    putLittle(header + 20, 1, 2);                       // PCM
    putLittle(header + 22, static_cast<uint32_t>(channels), 2);
    putLittle(header + 24, static_cast<uint32_t>(rate), 4);
    putLittle(header + 28, static_cast<uint32_t>(rate * channels * 2), 4);
    putLittle(header + 32, static_cast<uint32_t>(channels * 2), 2);
    putLittle(header + 34, 16, 2);
    memcpy(header + 36, "data", 4);
    putLittle(header + 40, dataBytes, 4);
}

} // namespace

CaptureWavStream::~CaptureWavStream()
{
    discard();
}

bool CaptureWavStream::open(const std::string& path_, int channels_, int rate_, std::string& error)
{
    // Reopening first removes any earlier file that was never closed.
    discard();
    path = path_;
    channels = channels_;
    rate = rate_;
    dataBytes = 0;
    failed = false;
    file = fopen(path.c_str(), "wbx");
    if (!file) {
        error = "cannot create '" + path + "': " + strerror(errno);
        return false;
    }
    // The sizes are patched in by close, once they are known.
    uint8_t header[WAV_HEADER_BYTES];
    makeWavHeader(header, 0, channels, rate);
    // A failed header write still returns true: the failed flag makes append refuse and close
    // report the error.
    if (fwrite(header, sizeof header, 1, file) != 1) {
        failed = true;
    }
    return true;
}

bool CaptureWavStream::append(const int16_t* samples, size_t frames)
{
    if (!file || failed) {
        return false;
    }
    const size_t count = frames * static_cast<size_t>(channels);
    // Checked before writing, so dataBytes never passes the limit and the 32-bit cast in close
    // loses nothing.
    if (dataBytes + count * 2u > WAV_DATA_LIMIT) {
        failed = tooLong = true;
        return false;
    }
    // WAV is little-endian, as is every machine we build for; write the
    // samples byte by byte only where that would not hold.
    const uint16_t probe = 1;
    // The byte order is tested at run time by looking at the first byte of the value 1.
    if (*reinterpret_cast<const uint8_t*>(&probe) == 1) {
        // With zero frames, fwrite is skipped and failed stays false.
        failed = count > 0 && fwrite(samples, sizeof(int16_t), count, file) != count;
    } else {
        for (size_t i = 0; i < count && !failed; ++i) {
            uint8_t bytes[2];
            putLittle(bytes, static_cast<uint16_t>(samples[i]), 2);
            failed = fwrite(bytes, 2, 1, file) != 1;
        }
    }
    dataBytes += count * 2u;
    return !failed;
}

bool CaptureWavStream::close(std::string& error)
{
    if (!file) {
        error = "no file open for '" + path + "'";
        return false;
    }
    uint8_t header[WAV_HEADER_BYTES];
    makeWavHeader(header, static_cast<uint32_t>(dataBytes), channels, rate);
    // Seeks back to offset 0 and overwrites the placeholder header, but only if no earlier write
    // failed.
    bool written = !failed && fseek(file, 0, SEEK_SET) == 0 && fwrite(header, sizeof header, 1, file) == 1;
    written = fflush(file) == 0 && written && !ferror(file);
    // Saved because fclose may change errno before the message is built.
    const int savedErrno = errno;
    written = fclose(file) == 0 && written;
    // Cleared before the error path, so a later discard or the destructor leaves a kept file
    // alone.
    file = nullptr;
    if (!written) {
        // The too-long case gets its own message instead of an errno text.
        error = tooLong ? "the music is too long for a WAV file"
                        : "cannot write '" + path + "': " + strerror(savedErrno ? savedErrno : EIO);
        remove(path.c_str());
        return false;
    }
    return true;
}

void CaptureWavStream::discard()
{
    if (file) {
        fclose(file);
        file = nullptr;
        remove(path.c_str());
    }
}

bool writePngFile(const std::string& path, const uint8_t* rgb, int width, int height, std::string& error)
{
    // Returning false from the body makes writeThenRename remove the temporary file.
    return writeThenRename(path, error, [&](FILE* file) {
        png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
        if (!png) {
            return false;
        }
        png_infop info = png_create_info_struct(png);
        if (!info) {
            png_destroy_write_struct(&png, nullptr);
            return false;
        }
        // libpng long-jumps back here on an internal error; the structures are freed and the write
        // counts as failed.
        if (setjmp(png_jmpbuf(png))) {
            png_destroy_write_struct(&png, &info);
            return false;
        }
        png_init_io(png, file);
        // Frames are many and large: fast compression keeps the capture moving.
        png_set_compression_level(png, 1);
        png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 8,
                     PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
        png_write_info(png, info);
        for (int y = 0; y < height; ++y) {
            // Rows are packed at width*3 bytes each, so a 1920-wide image has row y at offset
            // y*5760. The multiplication is done in size_t.
            png_write_row(png, rgb + static_cast<size_t>(y) * static_cast<size_t>(width) * 3u);
        }
        png_write_end(png, nullptr);
        png_destroy_write_struct(&png, &info);
        return true;
    });
}

CaptureTextFile::~CaptureTextFile()
{
    if (file) {
        fclose(file);
        // Reached only while still open, which means commit never ran; the temporary is dropped.
        remove(temporaryPath.c_str());
    }
}

bool CaptureTextFile::open(const std::string& path_, std::string& error)
{
    path = path_;
    temporaryPath = captureTemporaryName(path);
    file = fopen(temporaryPath.c_str(), "wx");
    if (!file) {
        error = "cannot create '" + temporaryPath + "': " + strerror(errno);
        return false;
    }
    return true;
}

void CaptureTextFile::printLine(const char* text)
{
    // failed sticks once set; commit checks it.
    if (file && (fputs(text, file) < 0 || fputc('\n', file) == EOF)) {
        failed = true;
    }
}

bool CaptureTextFile::commit(std::string& error)
{
    if (!file) {
        error = "no file open for '" + path + "'";
        return false;
    }
    const bool flushed = fflush(file) == 0 && !ferror(file);
    // The stream is closed even when the flush failed, so the handle never leaks.
    const bool closed = fclose(file) == 0;
    file = nullptr;
    if (failed || !flushed || !closed) {
        error = "cannot write '" + path + "'";
        remove(temporaryPath.c_str());
        return false;
    }
    if (rename(temporaryPath.c_str(), path.c_str()) != 0) {
        error = "cannot move '" + temporaryPath + "' to '" + path + "': " + strerror(errno);
        remove(temporaryPath.c_str());
        return false;
    }
    return true;
}
