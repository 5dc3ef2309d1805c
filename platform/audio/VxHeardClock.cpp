#include "platform/audio/VxHeardClock.h"

#include "platform/audio/VxAudioSource.h"
#include "platform/os/VxOsWindow.h"

#include <algorithm>

namespace {
// How fast the line may drift later than the takes' earliest: far above any
// sound card's error, and enough to follow SDL's dummy driver, which sleeps
// whole milliseconds between takes.
constexpr double DRIFT = 0.02;
constexpr double NS_PER_FRAME = 1e9 / VX_AUDIO_RATE;
} // namespace

void VxHeardClock::reset(uint32_t latencyFrames, DeviceQuery query_, void* device_)
{
    std::lock_guard<std::mutex> lock(mutex);
    query = query_;
    device = device_;
    latency = latencyFrames;
    running = false;
    valid = false;
    fresh = false;
    lineValid = false;
    blockFrame = 0;
    blockLength = 0;
    frozen = -1;
}

void VxHeardClock::onBlock(uint64_t deviceFrame, uint32_t frames)
{
    const int64_t now = vxMonotonicNanoseconds();
    std::lock_guard<std::mutex> lock(mutex);
    const int64_t start = now - static_cast<int64_t>(static_cast<double>(deviceFrame) * NS_PER_FRAME);
    if (!lineValid) {
        lineStart = start;
        lineValid = true;
    } else {
        const int64_t drifted = lineStart + static_cast<int64_t>(DRIFT * static_cast<double>(now - lastStamp));
        lineStart = std::min(drifted, start);
    }
    lastStamp = now;
    valid = true;
    fresh = true;
    blockFrame = deviceFrame;
    blockLength = frames;
}

void VxHeardClock::run()
{
    std::lock_guard<std::mutex> lock(mutex);
    running = true;
    fresh = false;
    // After a halt the device takes on from where it stopped, at a new time.
    lineValid = false;
}

void VxHeardClock::freeze()
{
    const int64_t now = vxMonotonicNanoseconds();
    std::lock_guard<std::mutex> lock(mutex);
    if (running) {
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
    const int64_t now = vxMonotonicNanoseconds();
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
    nanoseconds = lineStart + static_cast<int64_t>(static_cast<double>(deviceFrame + latency) * NS_PER_FRAME);
    return true;
}

int64_t VxHeardClock::heardLocked(int64_t now) const
{
    if (!valid) {
        return -1;
    }
    if (!running) {
        return frozen;
    }
    int64_t counted = 0;
    if (query && query(device, counted)) {
        return counted;
    }
    const int64_t onLine = static_cast<int64_t>(static_cast<double>(now - lineStart) / NS_PER_FRAME);
    // Never past what the device has taken.
    const int64_t taken = static_cast<int64_t>(blockFrame + blockLength);
    return std::min(onLine, taken) - static_cast<int64_t>(latency);
}
