#pragma once
// H.264 video through ffmpeg: frames are piped to it as raw RGB, never
// written as files first; the music is muxed in once the run is complete.

#include "tools/capture/VxProcess.h"

#include <cstdint>
#include <string>

class CaptureVideo {
public:
    // ffmpeg's path, or empty when it is not installed.
    static std::string findEncoder();

    // Starts encoding frames of width x height at fps into videoPath (an
    // .mp4 without sound); ffmpeg's messages go to logPath.
    bool start(const std::string& encoder, const std::string& videoPath, const std::string& logPath,
               int width, int height, int fps, std::string& error);
    bool writeFrame(const uint8_t* rgb);
    // Ends the stream; false when ffmpeg failed.
    bool finish(std::string& error);
    bool isStarted() const { return started; }

    // Puts videoPath's pictures and wavPath's sound into outputPath (a
    // temporary name, then renamed); the pictures are copied, not re-encoded.
    static bool mux(const std::string& encoder, const std::string& videoPath, const std::string& wavPath,
                    const std::string& outputPath, const std::string& logPath, std::string& error);

private:
    VxChildProcess process;
    size_t frameBytes = 0;
    bool started = false;
    bool broken = false;
};
