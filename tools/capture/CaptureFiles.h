#pragma once
// The files a capture writes. Each is written under a temporary name in its
// folder and renamed into place only when complete.

#include <cstdint>
#include <cstdio>
#include <string>

// 16-bit PCM WAV; samples interleaved, frames = samples / channels.
bool writeWavFile(const std::string& path, const int16_t* samples, size_t frames,
                  int channels, int rate, std::string& error);

// An RGB image, top row first, as an 8-bit RGB PNG.
bool writePngFile(const std::string& path, const uint8_t* rgb, int width, int height, std::string& error);

// A file written line by line and moved into place by commit().
class CaptureTextFile {
public:
    CaptureTextFile() = default;
    ~CaptureTextFile();                    // drops an uncommitted file
    CaptureTextFile(const CaptureTextFile&) = delete;
    CaptureTextFile& operator=(const CaptureTextFile&) = delete;

    bool open(const std::string& path, std::string& error);
    void printLine(const char* text);
    bool commit(std::string& error);

private:
    std::string path;
    std::string temporaryPath;
    FILE* file = nullptr;
    bool failed = false;
};

// "name.partXXXXXX" beside path: a unique temporary name in the same folder.
std::string captureTemporaryName(const std::string& path);
