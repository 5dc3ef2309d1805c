/*
 * Drives one ffmpeg child that turns raw RGB frames into a silent H.264 MP4, then a second ffmpeg
 * run that adds the WAV audio. start launches the encoder and a writer thread. writeFrame copies
 * each frame into a three-slot ring, and writeQueue pipes the slots to ffmpeg in order; first,
 * queued, closing and broken are shared under one mutex and condition variable. finish must follow
 * the last frame: it lets the writer drain the ring, closes the pipe and waits for the exit
 * status.
 */
#include "CaptureVideo.h"

#include "CaptureFiles.h"

#include <cstdio>
#include <cstring>
#include <vector>

std::string CaptureVideo::findEncoder()
{
    return vxFindProgram("ffmpeg");
}

std::string CaptureVideo::describeSettings() const
{
    return "H.264 (libx264), preset veryfast, constant quality CRF " + std::to_string(quality) +
           ", yuv420p; sound AAC 192 kb/s";
}

bool CaptureVideo::start(const std::string& encoder, const std::string& videoPath, const std::string& logPath,
                         int width, int height, int fps, std::string& error)
{
    const std::string size = std::to_string(width) + "x" + std::to_string(height);
    const std::vector<std::string> arguments = {
        encoder, "-hide_banner", "-nostdin", "-loglevel", "error", "-y",
        "-f", "rawvideo", "-pix_fmt", "rgb24", "-s", size, "-r", std::to_string(fps), "-i", "pipe:0",
        "-an", "-c:v", "libx264", "-preset", "veryfast", "-crf", std::to_string(quality), "-pix_fmt", "yuv420p",
        "-f", "mp4", videoPath,
    };
    // -nostdin only stops ffmpeg reading keys; pipe:0 is still its input.
    if (!process.start(encoder, arguments, logPath)) {
        error = "cannot start '" + encoder + "'";
        return false;
    }
    // Three bytes per pixel for rgb24, computed in size_t: 1920x1080 gives 6,220,800 bytes.
    frameBytes = static_cast<size_t>(width) * static_cast<size_t>(height) * 3u;
    // A frame crosses in one hand-over where the system allows a pipe that large.
    process.growInputBuffer(frameBytes);
    for (std::vector<uint8_t>& slot : queue) {
        slot.resize(frameBytes);
    }
    first = queued = 0;
    closing = broken = false;
    writer = std::thread(&CaptureVideo::writeQueue, this);
    started = true;
    return true;
}

CaptureVideo::~CaptureVideo()
{
    std::string ignored;
    finish(ignored);
}

bool CaptureVideo::writeFrame(const uint8_t* rgb)
{
    if (!started) {
        return false;
    }
    std::unique_lock<std::mutex> guard(lock);
    changed.wait(guard, [this] { return queued < QUEUE_LENGTH || broken; });
    if (broken) {
        return false;
    }
    // This is the free slot just past the queued ones: with first 2 and queued 2, it is slot 1.
    std::vector<uint8_t>& slot = queue[(first + queued) % QUEUE_LENGTH];
    guard.unlock();
    // The writer never touches a slot beyond the queued ones.
    memcpy(slot.data(), rgb, frameBytes);
    guard.lock();
    ++queued;
    changed.notify_all();
    return true;
}

void CaptureVideo::writeQueue()
{
    std::unique_lock<std::mutex> guard(lock);
    for (;;) {
        changed.wait(guard, [this] { return queued > 0 || closing; });
        if (queued == 0) {
            return;   // closing, and everything is written
        }
        const std::vector<uint8_t>& slot = queue[first];
        guard.unlock();
        // After a failed write, the remaining queued frames are dropped rather than written, so
        // the queue still empties and finish can join the thread.
        const bool written = !broken && process.write(slot.data(), frameBytes);
        guard.lock();
        first = (first + 1) % QUEUE_LENGTH;
        --queued;
        broken = broken || !written;
        changed.notify_all();
    }
}

bool CaptureVideo::finish(std::string& error)
{
    if (!started) {
        return true;
    }
    // Cleared first, so a second call, such as the destructor's after an explicit finish, returns
    // at once.
    started = false;
    {
        std::lock_guard<std::mutex> guard(lock);
        closing = true;
    }
    changed.notify_all();
    writer.join();
    const int status = process.finish();
    if (broken || status != 0) {
        error = "the video encoder failed (exit status " + std::to_string(status) + ")";
        return false;
    }
    return true;
}

bool CaptureVideo::mux(const std::string& encoder, const std::string& videoPath, const std::string& wavPath,
                       const std::string& outputPath, const std::string& logPath, std::string& error)
{
    const std::string temporary = captureTemporaryName(outputPath);
    const std::vector<std::string> arguments = {
        encoder, "-hide_banner", "-loglevel", "error", "-y",
        "-i", videoPath, "-i", wavPath,
        "-map", "0:v:0", "-map", "1:a:0", "-c:v", "copy", "-c:a", "aac", "-b:a", "192k",
        "-movflags", "+faststart", "-f", "mp4", temporary,
    };
    VxChildProcess process;
    if (!process.start(encoder, arguments, logPath)) {
        error = "cannot start '" + encoder + "'";
        return false;
    }
    // Nothing is piped to this ffmpeg; finish closes its input and waits for it to exit.
    const int status = process.finish();
    if (status != 0) {
        remove(temporary.c_str());
        error = "putting the music into the video failed (exit status " + std::to_string(status) + "; see " + logPath + ")";
        return false;
    }
    // The output appears only after a successful mux; on failure the temporary file is removed and
    // outputPath is left as it was.
    if (rename(temporary.c_str(), outputPath.c_str()) != 0) {
        remove(temporary.c_str());
        error = "cannot move the video to '" + outputPath + "'";
        return false;
    }
    return true;
}
