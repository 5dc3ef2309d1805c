#pragma once
// H.264 video through ffmpeg: frames are piped to it as raw RGB, never
// written as files first; the music is muxed in once the run is complete.
// A writer thread feeds the pipe from a small queue of frames, so that the
// show renders the next frame while ffmpeg takes the last one.

#include "tools/capture/VxProcess.h"

#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

class CaptureVideo {
public:
    // ffmpeg's path, or empty when it is not installed.
    static std::string findEncoder();

    // Starts encoding frames of width x height at fps into videoPath (an
    // .mp4 without sound); ffmpeg's messages go to logPath.
    // The constant quality (CRF) of the next start; 18 unless set.
    void setQuality(int crf) { quality = crf; }
    // The encoder settings in words, for the user.
    std::string describeSettings() const;
    bool start(const std::string& encoder, const std::string& videoPath, const std::string& logPath,
               int width, int height, int fps, std::string& error);
    // Copies the frame into the queue, waiting while the queue is full;
    // false once ffmpeg stopped taking frames.
    bool writeFrame(const uint8_t* rgb);
    // Ends the stream once the queue is written; false when ffmpeg failed.
    bool finish(std::string& error);
    ~CaptureVideo();
    bool isStarted() const { return started; }

    // Puts videoPath's pictures and wavPath's sound into outputPath (a
    // temporary name, then renamed); the pictures are copied, not re-encoded.
    static bool mux(const std::string& encoder, const std::string& videoPath, const std::string& wavPath,
                    const std::string& outputPath, const std::string& logPath, std::string& error);

private:
    void writeQueue();

    static constexpr size_t QUEUE_LENGTH = 3;
    VxChildProcess process;
    int quality = 18;
    size_t frameBytes = 0;
    bool started = false;
    std::thread writer;
    std::mutex lock;
    std::condition_variable changed;
    std::vector<uint8_t> queue[QUEUE_LENGTH];   // frameBytes each, allocated at start
    size_t first = 0;                           // the next frame to write
    size_t queued = 0;
    bool closing = false;
    bool broken = false;                        // a write to ffmpeg failed
};
