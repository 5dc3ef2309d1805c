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
        at[i] = static_cast<uint8_t>(value >> (8 * i));
    }
}

// Writes through a temporary file and renames it over path once complete.
template <typename WriteBody>
bool writeThenRename(const std::string& path, std::string& error, WriteBody body)
{
    const std::string temporary = captureTemporaryName(path);
    FileHandle file(fopen(temporary.c_str(), "wbx"));
    if (!file) {
        error = "cannot create '" + temporary + "': " + strerror(errno);
        return false;
    }
    bool written = body(file.get());
    written = (fflush(file.get()) == 0) && written && !ferror(file.get());
    FILE* raw = file.release();
    written = (fclose(raw) == 0) && written;
    if (!written) {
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
    static std::mt19937 generator(std::random_device{}());
    static const char letters[] = "abcdefghijklmnopqrstuvwxyz0123456789";
    std::string name = path + ".part";
    for (int i = 0; i < 6; ++i) {
        name += letters[generator() % (sizeof letters - 1)];
    }
    return name;
}

bool writeWavFile(const std::string& path, const int16_t* samples, size_t frames,
                  int channels, int rate, std::string& error)
{
    const uint64_t dataBytes = static_cast<uint64_t>(frames) * static_cast<uint64_t>(channels) * 2u;
    if (dataBytes > 0xFFFFFFFFull - 36u) {
        error = "the music is too long for a WAV file";
        return false;
    }
    return writeThenRename(path, error, [&](FILE* file) {
        uint8_t header[44];
        memcpy(header, "RIFF", 4);
        putLittle(header + 4, static_cast<uint32_t>(36 + dataBytes), 4);
        memcpy(header + 8, "WAVEfmt ", 8);
        putLittle(header + 16, 16, 4);
        putLittle(header + 20, 1, 2);                       // PCM
        putLittle(header + 22, static_cast<uint32_t>(channels), 2);
        putLittle(header + 24, static_cast<uint32_t>(rate), 4);
        putLittle(header + 28, static_cast<uint32_t>(rate * channels * 2), 4);
        putLittle(header + 32, static_cast<uint32_t>(channels * 2), 2);
        putLittle(header + 34, 16, 2);
        memcpy(header + 36, "data", 4);
        putLittle(header + 40, static_cast<uint32_t>(dataBytes), 4);
        if (fwrite(header, sizeof header, 1, file) != 1) {
            return false;
        }
        // WAV is little-endian, as is every machine we build for; write the
        // samples byte by byte only where that would not hold.
        const size_t count = frames * static_cast<size_t>(channels);
        if (count == 0) {
            return true;
        }
        const uint16_t probe = 1;
        if (*reinterpret_cast<const uint8_t*>(&probe) == 1) {
            return fwrite(samples, sizeof(int16_t), count, file) == count;
        }
        for (size_t i = 0; i < count; ++i) {
            uint8_t bytes[2];
            putLittle(bytes, static_cast<uint16_t>(samples[i]), 2);
            if (fwrite(bytes, 2, 1, file) != 1) {
                return false;
            }
        }
        return true;
    });
}

bool writePngFile(const std::string& path, const uint8_t* rgb, int width, int height, std::string& error)
{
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
