/*
 * Every field sits under one mutex, so onBlock on the fill thread and readers on other threads
 * never see half a stamp. The order of calls decides what heardLocked answers: reset, then run,
 * then stamps from onBlock, then freeze on a halt. It gives -1 before any block, the frozen frame
 * while halted, the device's own count, or an estimate from the last stamp.
 */
#include "platform/audio/VxHeardClock.h"

#include "platform/audio/VxAudioSource.h"

#include <algorithm>

void VxHeardClock::reset(uint32_t latencyFrames, DeviceQuery query_, void* device_)
{
    std::lock_guard<std::mutex> lock(mutex);
    query = query_;
    device = device_;
    latency = latencyFrames;
    running = false;
    valid = false;
    fresh = false;
    blockFrame = 0;
    blockLength = 0;
    frozen = -1;
}

void VxHeardClock::onBlock(uint64_t deviceFrame, uint32_t frames)
{
    // The time is read before taking the mutex, so waiting for the lock does not make the stamp
    // later than the block's taking.
    const Clock::time_point now = Clock::now();
    std::lock_guard<std::mutex> lock(mutex);
    valid = true;
    fresh = true;
    blockFrame = deviceFrame;
    blockLength = frames;
    blockTime = now;
}

void VxHeardClock::run()
{
    std::lock_guard<std::mutex> lock(mutex);
    running = true;
    // Clearing fresh makes getHeardTime refuse until a block is taken after this start, so no time
    // is predicted from a stamp taken before a halt.
    fresh = false;
}

void VxHeardClock::freeze()
{
    const Clock::time_point now = Clock::now();
    std::lock_guard<std::mutex> lock(mutex);
    if (running) {
        // Taken while still running, so the frame heard at the halt is what reads return until
        // run.
        frozen = heardLocked(now);
        running = false;
    }
}

bool VxHeardClock::isRunning() const
{
    std::lock_guard<std::mutex> lock(mutex);
    return running && valid;
}

int64_t VxHeardClock::getHeardFrame() const
{
    const Clock::time_point now = Clock::now();
    std::lock_guard<std::mutex> lock(mutex);
    return heardLocked(now);
}

uint32_t VxHeardClock::getLatencyFrames() const
{
    std::lock_guard<std::mutex> lock(mutex);
    return latency;
}

bool VxHeardClock::getHeardTime(uint64_t deviceFrame, int64_t& nanoseconds) const
{
    std::lock_guard<std::mutex> lock(mutex);
    if (!fresh || !running || query) {
        return false;
    }
    // Example: with latency 882, a frame 441 past the block's start gives 1323 frames, heard about
    // 30 ms after the stamp.
    const double frames = static_cast<double>(static_cast<int64_t>(deviceFrame - blockFrame) + latency);
    const auto offset = std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(frames / VX_AUDIO_RATE));
    nanoseconds = std::chrono::duration_cast<std::chrono::nanoseconds>((blockTime + offset).time_since_epoch()).count();
    return true;
}

int64_t VxHeardClock::heardLocked(Clock::time_point now) const
{
    if (!valid) {
        return -1;
    }
    if (!running) {
        return frozen;
    }
    int64_t counted = 0;
    // The device's own count is preferred; when the query fails, the estimate below is used.
    if (query && query(device, counted)) {
        return counted;
    }
    const double elapsed = std::chrono::duration<double>(now - blockTime).count() * VX_AUDIO_RATE;
    // Example: with a block of 441 frames at device frame 4410 and latency 882, 5 ms later gives
    // 220 frames in and frame 3748 heard. 20 ms later, it stops at 441 frames in and frame 3969
    // until the next block.
    const int64_t into = static_cast<int64_t>(std::min<double>(std::max(elapsed, 0.0), blockLength));
    return static_cast<int64_t>(blockFrame) + into - static_cast<int64_t>(latency);
}
