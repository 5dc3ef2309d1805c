#pragma once
// The files a capture writes. Each is written under a temporary name in its
// folder and renamed into place only when complete.

#include <cstdint>
#include <cstdio>
#include <string>

// A 16-bit PCM WAV written as the samples come, so that no more than a
// block of them is ever held: the header's sizes are patched in at close.
// The caller names the file (a temporary name, renamed once complete).
class CaptureWavStream {
public:
    CaptureWavStream() = default;
    ~CaptureWavStream();                   // removes a file not closed
    CaptureWavStream(const CaptureWavStream&) = delete;
    CaptureWavStream& operator=(const CaptureWavStream&) = delete;

    // Creates path, which must not exist yet.
    bool open(const std::string& path, int channels, int rate, std::string& error);
    bool isOpen() const { return file != nullptr; }
    // Interleaved samples, frames = samples / channels. False once a write
    // failed; close then says why.
    bool append(const int16_t* samples, size_t frames);
    // Completes the header and closes; on failure the file is removed.
    bool close(std::string& error);
    // Closes and removes the file.
    void discard();

private:
    std::string path;
    FILE* file = nullptr;
    int channels = 2;
    int rate = 44100;
    uint64_t dataBytes = 0;
    bool failed = false;
    bool tooLong = false;
};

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
