/*
 * Reads a whole file into memory under a size cap, refusing anything that is not a regular file. A
 * stat by path first turns away folders, FIFOs, devices, sockets and files already over the cap,
 * with a message naming the path. The file is then opened and checked again through its
 * descriptor, because the name may now point elsewhere. The read loop grows the buffer up to limit
 * + 1 bytes, so a file that grew past the cap after the stat is caught without being read whole.
 * On every failure bytes is left empty and error is set.
 */
#include "ToolFiles.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Gives the phrase for each kind it tests and nullptr for anything else, regular files included;
// that is why the check after fstat also demands S_ISREG.
const char* kindOf(mode_t mode)
{
    if (S_ISDIR(mode)) {
        return "is a folder, not a file";
    }
    if (S_ISFIFO(mode)) {
        return "is a FIFO, not a file";
    }
    if (S_ISCHR(mode) || S_ISBLK(mode)) {
        return "is a device, not a file";
    }
    if (S_ISSOCK(mode)) {
        return "is a socket, not a file";
    }
    return nullptr;
}

std::string sizeText(uint64_t bytes)
{
    return std::to_string(bytes) + " bytes";
}

} // namespace

bool toolReadFile(const std::string& path, uint64_t limit, std::vector<char>& bytes, std::string& error)
{
    bytes.clear();
    struct stat info {};
    if (stat(path.c_str(), &info) != 0) {
        error = "'" + path + "': " + strerror(errno);
        return false;
    }
    if (const char* kind = kindOf(info.st_mode)) {
        error = "'" + path + "' " + kind;
        return false;
    }
    if (static_cast<uint64_t>(info.st_size) > limit) {
        error = "'" + path + "' is too large (" + sizeText(static_cast<uint64_t>(info.st_size)) +
                "; at most " + sizeText(limit) + ")";
        return false;
    }
    // O_NONBLOCK: should the name now be a FIFO, open must not wait for a writer.
    const int file = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (file < 0) {
        error = "cannot open '" + path + "': " + strerror(errno);
        return false;
    }
    struct stat opened {};
    if (fstat(file, &opened) != 0 || kindOf(opened.st_mode) || !S_ISREG(opened.st_mode)) {
        error = "'" + path + "' is not a regular file";
        close(file);
        return false;
    }
    // One byte more than the stat size lets the loop see that the file has ended. For a 10-byte
    // file the buffer holds 11: the first read returns 10 and the next returns 0. A negative
    // st_size counts as 0.
    bytes.resize(static_cast<size_t>(opened.st_size < 0 ? 0 : opened.st_size) + 1);
    size_t filled = 0;
    while (true) {
        if (filled == bytes.size()) {
            // Filled can pass limit only when a buffer of limit + 1 bytes is full, which proves
            // the file is over the cap.
            if (filled > limit) {
                break;
            }
            // Doubles but never past limit + 1. With limit 100 and a full 80-byte buffer, the new
            // size is min(101, 160) = 101.
            bytes.resize(std::min<uint64_t>(limit + 1, static_cast<uint64_t>(bytes.size()) * 2));
        }
        // EINTR retries the same read; any other error drops whatever was read.
        const ssize_t count = read(file, bytes.data() + filled, bytes.size() - filled);
        if (count < 0) {
            if (errno == EINTR) {
                continue;
            }
            error = "cannot read '" + path + "': " + strerror(errno);
            close(file);
            bytes.clear();
            return false;
        }
        if (count == 0) {
            break;
        }
        filled += static_cast<size_t>(count);
    }
    close(file);
    // Reached when the loop stopped on a full limit + 1 buffer, meaning the file grew past the cap
    // after it was stat'ed.
    if (filled > limit) {
        error = "'" + path + "' is too large (more than " + sizeText(limit) + ")";
        bytes.clear();
        return false;
    }
    // Trims the spare byte, and also any part of the buffer a file that shrank while being read
    // never filled.
    bytes.resize(filled);
    return true;
}
