#pragma once
// Turns "this sync was rendered at that frame of the device" into "post it to
// the window when that frame is heard". The syncs wait in playing order. On
// devices that play on their own, a thread of the scheduler's own posts each
// a little ahead of time, held by the message queue until the moment the
// heard clock gives for it: a late wake-up of the thread on a busy machine
// then costs nothing. On manual devices the device's caller asks postDue
// after playing, and the syncs heard by then are posted at once.

#include "platform/audio/VxAudioSource.h"
#include "platform/audio/VxHeardClock.h"
#include "platform/os/VxOsWindow.h"

#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <thread>

class VxSyncScheduler : public IVxSyncSink {
public:
    VxSyncScheduler() = default;
    ~VxSyncScheduler() override;
    VxSyncScheduler(const VxSyncScheduler&) = delete;
    VxSyncScheduler& operator=(const VxSyncScheduler&) = delete;

    // Syncs go to window as message, with the value in wParam (window 0:
    // nowhere). With ownThread the scheduler posts on a thread of its own.
    void start(const VxHeardClock& clock, VxWindowHandle window, unsigned message, bool ownThread);
    // Joins the thread: nothing is posted after it returns.
    void stop();

    // The block about to be rendered starts at channelFrame of the music and
    // at deviceFrame of the device.
    void setBlock(uint64_t deviceFrame, uint64_t channelFrame);
    // During render: queues the sync for the device frame its row starts on.
    void onSync(const VxSyncEvent& sync) override;
    // Forgets every sync not heard yet (a seek or a new channel).
    void clear();
    // The device halted: what was posted ahead and is not heard yet waits again.
    void halt();
    // Posts, on this thread, every sync heard by now.
    void postDue();
    // Posts ahead, on this thread, what comes due within the lead: the
    // output does it as soon as a block is rendered, so that a sync waits in
    // the queue however late the scheduler's own thread wakes.
    void postAhead();
    // The clock moved on or started: look again.
    void wake();
    // The latest device frame whose sync has come due: heard, whatever a
    // later block says of the clock; -1 when none.
    int64_t getHeardFloor();

private:
    struct Pending {
        uint64_t device;
        uint8_t value;
        bool posted;
        int64_t due;   // when posted ahead: the moment it is held for
    };
    static constexpr unsigned CAPACITY = 4096;

    void run();
    Pending& at(unsigned index) { return pending[(head + index) % CAPACITY]; }
    void pop();
    // Withdraws what was posted ahead and comes due after now.
    void withdrawLocked(int64_t now);
    int64_t postAheadLocked(int64_t now);

    std::mutex mutex;
    std::condition_variable wakeUp;
    std::thread thread;
    bool quit = false;
    const VxHeardClock* clock = nullptr;
    VxWindowHandle window = 0;
    unsigned message = 0;
    Pending pending[CAPACITY] = {};
    unsigned head = 0;
    unsigned count = 0;
    uint64_t blockDevice = 0;
    uint64_t blockChannel = 0;
    int64_t floor = -1;
};
