/*
 * Scans a module on a worker thread. start cancels any earlier scan, then runs run on the worker:
 * it loads the bytes into a VxModuleRenderer, checks the sync map, and renders silently to the
 * end, collecting syncs. cancel raises the cancelled flag handed to skipToEnd, joins, and resets
 * everything. wait joins and reports success. Only the worker writes syncs, error and succeeded,
 * and they are read after a join or after done is seen.
 */
#include "platform/audio/VxModuleScan.h"

#include "platform/audio/VxModuleRenderer.h"

VxModuleScan::~VxModuleScan()
{
    cancel();
}

void VxModuleScan::start(const void* data, size_t size)
{
    cancel();
    started = true;
    worker = std::thread([this, data, size] { run(data, size); });
}

void VxModuleScan::cancel()
{
    cancelled = true;
    if (worker.joinable()) {
        worker.join();
    }
    // The flags are reset only after the join, so a later start begins with no trace of the
    // cancelled run.
    cancelled = false;
    started = false;
    succeeded = false;
    done = false;
    syncs.clear();
    error.clear();
}

bool VxModuleScan::wait()
{
    if (!started) {
        return false;
    }
    if (worker.joinable()) {
        worker.join();
    }
    return succeeded;
}

// The worker: everything it writes is read only after done is set or it is joined.
void VxModuleScan::run(const void* data, size_t size)
{
    VxModuleRenderer renderer;
    if (!renderer.load(data, size)) {
        error = renderer.getError();
    } else if (!renderer.hasSyncMap()) {
        error = std::string("its sync effects cannot be read: ") + renderer.getSyncMap().getError();
    } else {
        renderer.skipToEnd(&syncs, &cancelled);
        succeeded = !cancelled;
        if (cancelled) {
            error = "cancelled";
        }
    }
    done.store(true, std::memory_order_release);
}
