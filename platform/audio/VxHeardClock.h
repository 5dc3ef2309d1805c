#pragma once
// Which frame of a device is being heard at a given moment. Where the device
// counts the frames it has played, its count is taken as it is. Otherwise each
// block the device takes is stamped with its place on the device's frame
// count and the time it was taken: the frame heard later is that place plus
// the time since, in frames (never past the block's end), less the frames the
// device still holds queued before it.

#include <chrono>
#include <cstdint>
#include <mutex>

class VxHeardClock {
public:
    using Clock = std::chrono::steady_clock;
    // Asks the device which frame it plays; false when it cannot tell.
    using DeviceQuery = bool (*)(void* device, int64_t& frame);

    // Forgets every block; latencyFrames are queued between a block's taking
    // and its first frame being heard.
    void reset(uint32_t latencyFrames, DeviceQuery query, void* device);
    // The device took frames frames starting at deviceFrame, just now.
    void onBlock(uint64_t deviceFrame, uint32_t frames);
    void run();      // the device plays
    void freeze();   // the device halted: what is heard now stays heard
    bool isRunning() const;
    // The device frame heard now; -1 before the first block.
    int64_t getHeardFrame() const;
    uint32_t getLatencyFrames() const;
    // When a device frame will be heard, on the monotonic clock of
    // vxPostMessageAt; false when the device counts what it plays itself, or
    // is not playing.
    bool getHeardTime(uint64_t deviceFrame, int64_t& nanoseconds) const;

private:
    int64_t heardLocked(Clock::time_point now) const;

    mutable std::mutex mutex;
    DeviceQuery query = nullptr;
    void* device = nullptr;
    uint32_t latency = 0;
    bool running = false;
    bool valid = false;
    bool fresh = false;   // a block was taken since the device last started
    uint64_t blockFrame = 0;
    uint32_t blockLength = 0;
    Clock::time_point blockTime;
    int64_t frozen = -1;
};
