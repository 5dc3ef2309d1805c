#pragma once
// Notices that a file was saved again, cheaply and without blocking: its
// stamp (size, modification and change times, inode) is read at most a few
// times a second of the counter's time, and a change counts only once the
// stamp has held still for a moment, so that a file still being written is
// not taken half saved. A save written in place and one written under a
// temporary name and renamed over the file are both seen.

#include <cstdint>

struct VxFileStamp {
    bool exists = false;
    uint64_t size = 0;
    uint64_t device = 0;
    uint64_t inode = 0;
    int64_t modified = 0;   // nanoseconds since 1970
    int64_t changed = 0;    // the inode's change time, in nanoseconds
    bool operator==(const VxFileStamp& other) const;
    bool operator!=(const VxFileStamp& other) const { return !(*this == other); }
};

// Stands in for GetFileAttributesExA: the stamp of the file at path (a
// backslash is a separator); exists is false when there is none to read.
VxFileStamp vxReadFileStamp(const char* path);

class VxFileWatch {
public:
    static constexpr double POLL_SECONDS = 0.25;    // between two readings of the stamp
    static constexpr double SETTLE_SECONDS = 0.5;   // a change must hold still this long

    // Watches path (copied) from now on: its stamp now is the one known.
    void start(const char* path);
    void stop();
    bool isWatching() const { return path[0] != '\0'; }
    // Takes the file as it is now as the one known: a load done by hand.
    void acceptCurrent();
    // Called once a frame; reads the stamp only when POLL_SECONDS have passed
    // on vxCounter. True once for each change that has settled (a missing
    // file is no change to load); allocates nothing.
    bool poll();

private:
    double now() const;

    char path[512] = {};
    VxFileStamp known;      // the file as last loaded
    VxFileStamp seen;       // the file at the last reading
    double lastPoll = 0.0;
    double seenSince = 0.0; // when the stamp last moved
};
