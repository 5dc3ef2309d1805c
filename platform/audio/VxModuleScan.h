#pragma once
// Plays a module through once, silently and on a thread of its own, to list
// its syncs: the script a rebuild of the show replays. Started when the
// music is loaded, it is done long before the first seek needs the list, and
// a module saved again can be checked and listed while the old one plays on.

#include "platform/audio/VxAudioSource.h"

#include <atomic>
#include <cstddef>
#include <string>
#include <thread>
#include <vector>

class VxModuleScan {
public:
    VxModuleScan() = default;
    ~VxModuleScan();   // cancels a scan still running
    VxModuleScan(const VxModuleScan&) = delete;
    VxModuleScan& operator=(const VxModuleScan&) = delete;

    // Starts scanning the bytes, which must stay until the scan is done or
    // cancelled; a scan still running is cancelled first.
    void start(const void* data, size_t size);
    // Stops a running scan and forgets its result; harmless when idle.
    void cancel();
    bool isStarted() const { return started; }
    // Never waits.
    bool isDone() const { return done.load(std::memory_order_acquire); }
    // Waits for the end of a started scan; true when the bytes are a module
    // whose syncs could all be read. False, with getError(), otherwise.
    bool wait();
    // In playing order; valid after a wait that gave true.
    const std::vector<VxSyncEvent>& getSyncs() const { return syncs; }
    const char* getError() const { return error.c_str(); }

private:
    void run(const void* data, size_t size);

    std::thread worker;
    bool started = false;
    bool succeeded = false;
    std::atomic<bool> done{false};
    std::atomic<bool> cancelled{false};
    std::vector<VxSyncEvent> syncs;
    std::string error;
};
