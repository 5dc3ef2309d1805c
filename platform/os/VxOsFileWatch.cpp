/*
 * Reads a regular file's stamp through stat, and VxFileWatch compares successive stamps on a
 * schedule throttled by vxCounter. poll keeps two stamps: seen, the latest reading, and known, the
 * last one accepted. It reports a change only when seen has stayed the same for SETTLE_SECONDS and
 * differs from known. start and acceptCurrent set both stamps to the file as it is now.
 */
#include "platform/os/VxOsFileWatch.h"

#include "platform/os/VxOsClock.h"

#include <sys/stat.h>

#include <cstring>

bool VxFileStamp::operator==(const VxFileStamp& other) const
{
    return exists == other.exists && size == other.size && device == other.device && inode == other.inode &&
           modified == other.modified && changed == other.changed;
}

VxFileStamp vxReadFileStamp(const char* path)
{
    VxFileStamp stamp;
    char native[512];
    // A null path is given a length that fails the check below, so it yields the empty stamp. A
    // 511-character path fits with its terminator; a 512-character one does not.
    const size_t length = path ? strlen(path) : sizeof native;
    if (length >= sizeof native) {
        return stamp;
    }
    // The bound includes length itself, so the terminating NUL is copied too.
    for (size_t i = 0; i <= length; ++i) {
        native[i] = path[i] == '\\' ? '/' : path[i];
    }
    struct stat status {};
    // Directories and other files that are not regular read as missing.
    if (stat(native, &status) != 0 || !S_ISREG(status.st_mode)) {
        return stamp;
    }
    stamp.exists = true;
    stamp.size = static_cast<uint64_t>(status.st_size);
    stamp.device = static_cast<uint64_t>(status.st_dev);
    stamp.inode = static_cast<uint64_t>(status.st_ino);
    stamp.modified = static_cast<int64_t>(status.st_mtim.tv_sec) * 1000000000 + status.st_mtim.tv_nsec;
    stamp.changed = static_cast<int64_t>(status.st_ctim.tv_sec) * 1000000000 + status.st_ctim.tv_nsec;
    return stamp;
}

double VxFileWatch::now() const
{
    IVxCounter& counter = vxCounter();
    return static_cast<double>(counter.getTicks()) / static_cast<double>(counter.getFrequency());
}

void VxFileWatch::start(const char* path_)
{
    path[0] = '\0';
    if (!path_ || strlen(path_) >= sizeof path) {
        return;
    }
    strcpy(path, path_);
    acceptCurrent();
}

void VxFileWatch::stop()
{
    path[0] = '\0';
}

void VxFileWatch::acceptCurrent()
{
    if (!isWatching()) {
        return;
    }
    known = seen = vxReadFileStamp(path);
    lastPoll = seenSince = now();
}

bool VxFileWatch::poll()
{
    if (!isWatching()) {
        return false;
    }
    const double time = now();
    if (time - lastPoll < POLL_SECONDS) {
        return false;
    }
    lastPoll = time;
    const VxFileStamp stamp = vxReadFileStamp(path);
    if (stamp != seen) {
        // Still being written, or written again: the moment starts over.
        seen = stamp;
        seenSince = time;
        return false;
    }
    // Trace: a save changes the stamp at t=1.0, so seenSince becomes 1.0. The poll at 1.25 finds
    // it still young (0.25). The poll at 1.5 reaches 0.5, is not below SETTLE_SECONDS, and reports
    // the change.
    if (!stamp.exists || stamp == known || time - seenSince < SETTLE_SECONDS) {
        return false;
    }
    known = stamp;
    return true;
}
