#include "platform/audio/VxSyncScheduler.h"

#include <SDL.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>

namespace {
// How far ahead a sync is posted: as soon as it is rendered, in practice, so
// that only a thread late by more than the device's whole latency is late.
// A halt, a seek or a moved clock withdraws what was posted.
constexpr int64_t LEAD_NS = 1'000'000'000;
// The thread looks again at least this often, in case the device stalls.
constexpr int64_t POLL_NS = 20'000'000;
// A newer block moves a sync's moment by more than this: post it again.
constexpr int64_t REPOST_NS = 20'000;
} // namespace

VxSyncScheduler::~VxSyncScheduler()
{
    stop();
}

void VxSyncScheduler::start(const VxHeardClock& clock_, VxWindowHandle window_, unsigned message_, bool ownThread)
{
    stop();
    std::lock_guard<std::mutex> lock(mutex);
    clock = &clock_;
    window = window_;
    message = message_;
    quit = false;
    head = count = 0;
    floor = -1;
    if (ownThread) {
        thread = std::thread([this] { run(); });
    }
}

void VxSyncScheduler::stop()
{
    {
        std::lock_guard<std::mutex> lock(mutex);
        quit = true;
        wakeUp.notify_all();
    }
    if (thread.joinable()) {
        thread.join();
    }
    std::lock_guard<std::mutex> lock(mutex);
    withdrawLocked(vxMonotonicNanoseconds());
    window = 0;
    head = count = 0;
}

void VxSyncScheduler::setBlock(uint64_t deviceFrame, uint64_t channelFrame)
{
    std::lock_guard<std::mutex> lock(mutex);
    blockDevice = deviceFrame;
    blockChannel = channelFrame;
}

void VxSyncScheduler::onSync(const VxSyncEvent& sync)
{
    std::lock_guard<std::mutex> lock(mutex);
    if (count == CAPACITY) {
        // Thousands of syncs inside two device blocks: the oldest go first.
        pop();
    }
    pending[(head + count) % CAPACITY] = Pending{blockDevice + (sync.frame - blockChannel), sync.value, false, 0};
    ++count;
    wakeUp.notify_all();
}

int64_t VxSyncScheduler::getHeardFloor()
{
    const int64_t now = vxMonotonicNanoseconds();
    std::lock_guard<std::mutex> lock(mutex);
    int64_t heard = floor;
    for (unsigned i = 0; i < count && at(i).posted && at(i).due <= now; ++i) {
        heard = std::max(heard, static_cast<int64_t>(at(i).device));
    }
    return heard;
}

void VxSyncScheduler::pop()
{
    if (at(0).posted) {
        floor = std::max(floor, static_cast<int64_t>(at(0).device));
    }
    head = (head + 1) % CAPACITY;
    --count;
}

void VxSyncScheduler::withdrawLocked(int64_t now)
{
    if (window != 0) {
        vxWithdrawHeldMessages(window, message, now);
    }
    // What came due by now stays with the queue: it is heard.
    while (count > 0 && at(0).posted && at(0).due <= now) {
        pop();
    }
    for (unsigned i = 0; i < count; ++i) {
        at(i).posted = false;
    }
}

void VxSyncScheduler::clear()
{
    std::lock_guard<std::mutex> lock(mutex);
    withdrawLocked(vxMonotonicNanoseconds());
    head = count = 0;
}

void VxSyncScheduler::halt()
{
    std::lock_guard<std::mutex> lock(mutex);
    withdrawLocked(vxMonotonicNanoseconds());
    wakeUp.notify_all();
}

void VxSyncScheduler::wake()
{
    std::lock_guard<std::mutex> lock(mutex);
    wakeUp.notify_all();
}

void VxSyncScheduler::postDue()
{
    std::unique_lock<std::mutex> lock(mutex);
    while (clock && count > 0 && clock->getHeardFrame() >= static_cast<int64_t>(at(0).device)) {
        const uint8_t value = at(0).value;
        pop();
        if (window != 0) {
            // A full queue loses the sync; there is no one on this thread to tell.
            vxPostMessage(window, message, value, 0);
        }
    }
}

void VxSyncScheduler::postAhead()
{
    std::lock_guard<std::mutex> lock(mutex);
    if (clock && !quit && count > 0) {
        postAheadLocked(vxMonotonicNanoseconds());
    }
}

// Posts ahead what comes due within the lead, again where a newer block moved
// its moment; returns when to look again.
int64_t VxSyncScheduler::postAheadLocked(int64_t now)
{
    while (count > 0 && at(0).posted && at(0).due <= now) {
        pop();
    }
    bool moved = false;
    for (unsigned i = 0; i < count && at(i).posted; ++i) {
        int64_t due = 0;
        if (clock->getHeardTime(at(i).device, due) && std::abs(due - at(i).due) > REPOST_NS) {
            moved = true;
        }
    }
    if (moved) {
        withdrawLocked(now);
    }
    int64_t next = now + POLL_NS;
    for (unsigned i = 0; i < count; ++i) {
        Pending& sync = at(i);
        if (sync.posted) {
            next = std::min(next, sync.due);
            continue;
        }
        int64_t due = 0;
        if (!clock->getHeardTime(sync.device, due)) {
            break;
        }
        if (due - now > LEAD_NS) {
            next = std::min(next, due - LEAD_NS);
            break;
        }
        if (window != 0) {
            vxPostMessageAt(window, message, sync.value, 0, due);
        }
        sync.posted = true;
        sync.due = due;
        next = std::min(next, due);
    }
    return next;
}

void VxSyncScheduler::run()
{
    // Not on time, this thread would post late: ask for the priority of one
    // that keeps time. Where the system refuses, it runs as it is.
    SDL_SetThreadPriority(SDL_THREAD_PRIORITY_TIME_CRITICAL);
    std::unique_lock<std::mutex> lock(mutex);
    while (!quit) {
        if (count == 0 || !clock->isRunning()) {
            wakeUp.wait(lock);
            continue;
        }
        const int64_t now = vxMonotonicNanoseconds();
        const int64_t next = postAheadLocked(now);
        wakeUp.wait_for(lock, std::chrono::nanoseconds(std::max<int64_t>(next - now, 0)));
    }
}
