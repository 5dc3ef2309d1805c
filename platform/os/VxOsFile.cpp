/*
 * Maps the program's file operations onto POSIX calls. Backslashes in paths become slashes, sizes
 * and positions are kept within 32 bits, and each opened file holds a non-blocking flock: shared
 * by readers, exclusive for a writer. A file is replaced through begin, write, then commit or
 * abort. In that sequence a locked temporary file beside the target takes the target's mode and
 * owner, is synced, renamed over the target, and its handle replaces the old one. A directory
 * listing wraps a DIR stream in a VxOsDirectory allocated on the heap.
 */
#include "platform/os/VxOsFile.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <limits.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

const char* vxGetTempPath()
{
    const char* folder = getenv("TMPDIR");
    // An empty TMPDIR is treated like an unset one.
    return (folder && folder[0]) ? folder : "/tmp";
}

VxOsHandle vxCreateTemporaryFile(const char* prefix, char* path, size_t pathSize)
{
    char name[4096];
    const char* folder = vxGetTempPath();
    const size_t folderLength = strlen(folder);
    const char* separator = (folderLength > 0 && folder[folderLength - 1] == '/') ? "" : "/";
    // Example: folder "/tmp" and prefix "vx" give "/tmp/vxXXXXXX.tmp". mkostemps replaces the six
    // X's and is told that 4 suffix characters follow them.
    const int length = snprintf(name, sizeof name, "%s%s%sXXXXXX.tmp", folder, separator, prefix);
    // A negative result, or one reaching the buffer size, means the name was cut short.
    if (length < 0 || static_cast<size_t>(length) >= sizeof name) {
        return VX_INVALID_HANDLE;
    }
    // mkostemps creates the file with O_EXCL and mode 0600.
    const int fd = mkostemps(name, 4, O_SYNC | O_CLOEXEC);
    if (fd < 0) {
        return VX_INVALID_HANDLE;
    }
    if (path && pathSize > 0) {
        snprintf(path, pathSize, "%s", name);
    }
    return fd;
}

bool vxWriteAll(VxOsHandle handle, const void* buffer, size_t length)
{
    const char* bytes = static_cast<const char*>(buffer);
    // write may store fewer bytes than asked. The loop carries on from where it stopped, and
    // retries after a signal interrupts it.
    while (length > 0) {
        const ssize_t written = write(handle, bytes, length);
        if (written < 0) {
            if (errno == EINTR) {
                continue;
            }
            return false;
        }
        bytes += written;
        length -= static_cast<size_t>(written);
    }
    return true;
}

void vxCloseHandle(VxOsHandle handle)
{
    if (handle != VX_INVALID_HANDLE) {
        close(handle);
    }
}

namespace {

constexpr uint64_t VX_FILE_LIMIT = 0xFFFFFFFFull;   // sizes are 32-bit

// The program writes paths with backslashes; the system wants slashes.
bool toNativePath(const char* path, char* native, size_t size)
{
    if (!path) {
        errno = EINVAL;
        return false;
    }
    const size_t length = strlen(path);
    if (length >= size) {
        errno = ENAMETOOLONG;
        return false;
    }
    // The loop runs to i == length, so the terminator is copied too.
    for (size_t i = 0; i <= length; ++i) {
        native[i] = path[i] == '\\' ? '/' : path[i];
    }
    return true;
}

void closeKeepingErrno(int fd)
{
    // close may overwrite errno, so the error of the step that failed is saved first and put back
    // for the caller.
    const int saved = errno;
    close(fd);
    errno = saved;
}

} // namespace

VxOsHandle vxOpenFile(const char* path, VxOsOpenMode mode)
{
    char native[PATH_MAX];
    if (!toNativePath(path, native, sizeof native)) {
        return VX_INVALID_HANDLE;
    }
    // Never O_TRUNC here: a file held by another writer must not be emptied
    // before the lock says it may be.
    const int flags = O_RDWR | O_CLOEXEC | (mode == VX_OPEN_CREATE_ALWAYS ? O_CREAT : 0);
    // O_CREAT is used only with VX_OPEN_CREATE_ALWAYS, so any other mode fails on a missing file.
    // The 0666 mode is narrowed by the umask.
    int fd = open(native, flags, 0666);
    bool readOnly = false;
    if (fd < 0) {
        // Data on a read-only medium or owned by someone else can still be read.
        if (mode != VX_OPEN_EXISTING || (errno != EACCES && errno != EROFS && errno != EPERM)) {
            // Only VX_OPEN_EXISTING, refused for lack of permission or a read-only medium, falls
            // back to a read-only open. Everything else fails with open's errno.
            return VX_INVALID_HANDLE;
        }
        fd = open(native, O_RDONLY | O_CLOEXEC);
        if (fd < 0) {
            return VX_INVALID_HANDLE;
        }
        readOnly = true;
    }
    struct stat info;
    if (fstat(fd, &info) != 0) {
        closeKeepingErrno(fd);
        return VX_INVALID_HANDLE;
    }
    // Anything but a regular file is refused: a directory gives EISDIR, any other kind EINVAL.
    if (!S_ISREG(info.st_mode)) {
        close(fd);
        errno = S_ISDIR(info.st_mode) ? EISDIR : EINVAL;
        return VX_INVALID_HANDLE;
    }
    // The read-only attribute: no write bit at all. Checked by hand because
    // the superuser's open succeeds regardless. Such a file is opened to be
    // read only, and never created over.
    if (!readOnly && (info.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0) {
        // Example: a 0444 file opened with VX_OPEN_CREATE_ALWAYS fails with EACCES, even for the
        // superuser. With VX_OPEN_EXISTING it is reopened read-only below.
        if (mode != VX_OPEN_EXISTING) {
            close(fd);
            errno = EACCES;
            return VX_INVALID_HANDLE;
        }
        close(fd);
        // Reopening read-only makes vxIsFileWritable report this handle as not writable.
        fd = open(native, O_RDONLY | O_CLOEXEC);
        if (fd < 0 || fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
            if (fd >= 0) {
                close(fd);
                errno = EINVAL;
            }
            return VX_INVALID_HANDLE;
        }
        readOnly = true;
    }
    // Readers share the file; a writer holds it alone.
    if (flock(fd, (readOnly ? LOCK_SH : LOCK_EX) | LOCK_NB) != 0) {
        // The lock is non-blocking, so a file already locked elsewhere fails at once with EBUSY
        // instead of waiting.
        close(fd);
        errno = EBUSY;
        return VX_INVALID_HANDLE;
    }
    // A created file is emptied only here, once the exclusive lock is held. Only files opened as
    // existing are checked against the 32-bit limit.
    if (mode == VX_OPEN_CREATE_ALWAYS) {
        if (ftruncate(fd, 0) != 0) {
            closeKeepingErrno(fd);
            return VX_INVALID_HANDLE;
        }
    } else if (static_cast<uint64_t>(info.st_size) > VX_FILE_LIMIT) {
        close(fd);
        errno = EFBIG;
        return VX_INVALID_HANDLE;
    }
    return fd;
}

bool vxIsFileWritable(VxOsHandle handle)
{
    const int flags = fcntl(handle, F_GETFL);
    // O_ACCMODE isolates the access mode, since O_RDONLY is 0 and cannot be tested as a bit.
    return flags >= 0 && (flags & O_ACCMODE) != O_RDONLY;
}

bool vxReadFile(VxOsHandle handle, void* buffer, uint32_t length, uint32_t& count)
{
    count = 0;
    char* bytes = static_cast<char*>(buffer);
    // Reading stops at length bytes or at end of file. A return of true with count below length
    // means the end was reached.
    while (count < length) {
        const ssize_t got = read(handle, bytes + count, length - count);
        if (got < 0) {
            if (errno == EINTR) {
                continue;
            }
            return false;
        }
        if (got == 0) {
            break;
        }
        count += static_cast<uint32_t>(got);
    }
    return true;
}

bool vxWriteFile(VxOsHandle handle, const void* buffer, uint32_t length, uint32_t& count)
{
    count = 0;
    if (!vxIsFileWritable(handle)) {
        errno = EACCES;
        return false;
    }
    const off_t position = lseek(handle, 0, SEEK_CUR);
    if (position < 0) {
        return false;
    }
    // The sum is computed in 64 bits so it cannot wrap. Example: at position 0xFFFFFF00, writing
    // 0x200 bytes would pass 0xFFFFFFFF, so nothing is written and errno is EFBIG.
    if (static_cast<uint64_t>(position) + length > VX_FILE_LIMIT) {
        errno = EFBIG;
        return false;
    }
    if (!vxWriteAll(handle, buffer, length)) {
        return false;
    }
    // vxWriteAll writes everything or fails, so count is either the full length or stays 0.
    count = length;
    return true;
}

bool vxSeekFile(VxOsHandle handle, uint32_t position)
{
    return lseek(handle, static_cast<off_t>(position), SEEK_SET) >= 0;
}

bool vxGetFilePosition(VxOsHandle handle, uint32_t& position)
{
    const off_t at = lseek(handle, 0, SEEK_CUR);
    // A position that uint32_t cannot hold is reported as a failure, with position 0.
    if (at < 0 || static_cast<uint64_t>(at) > VX_FILE_LIMIT) {
        position = 0;
        return false;
    }
    position = static_cast<uint32_t>(at);
    return true;
}

bool vxGetFileSize(VxOsHandle handle, uint32_t& size)
{
    struct stat info;
    if (fstat(handle, &info) != 0 || static_cast<uint64_t>(info.st_size) > VX_FILE_LIMIT) {
        size = 0;
        return false;
    }
    size = static_cast<uint32_t>(info.st_size);
    return true;
}

bool vxTruncateFile(VxOsHandle handle)
{
    if (!vxIsFileWritable(handle)) {
        errno = EACCES;
        return false;
    }
    const off_t at = lseek(handle, 0, SEEK_CUR);
    // Cuts the file at the current position, dropping everything after it.
    return at >= 0 && ftruncate(handle, at) == 0;
}

VxOsHandle vxBeginReplaceFile(VxOsHandle handle, const char* path, char* temporary, size_t size)
{
    // A file opened only to be read is not replaced behind its back (the
    // superuser could otherwise write into a read-only folder).
    if (!vxIsFileWritable(handle)) {
        errno = EACCES;
        return false;
    }
    char native[PATH_MAX];
    if (!toNativePath(path, native, sizeof native)) {
        return VX_INVALID_HANDLE;
    }
    // Replace what a symbolic link points to, not the link.
    char target[PATH_MAX];
    // realpath follows links and fails when the file does not exist, so only an existing target is
    // replaced.
    if (!realpath(native, target)) {
        return VX_INVALID_HANDLE;
    }
    // Example: target "/d/save.dat" gives "/d/save.dat.XXXXXX". The temporary sits in the same
    // folder so that rename stays on one file system, and vxCommitReplaceFile strips the
    // 7-character suffix to get the target back.
    const int length = snprintf(temporary, size, "%s.XXXXXX", target);
    if (length < 0 || static_cast<size_t>(length) >= size) {
        errno = ENAMETOOLONG;
        return VX_INVALID_HANDLE;
    }
    const int fd = mkostemp(temporary, O_CLOEXEC);
    if (fd < 0) {
        return VX_INVALID_HANDLE;
    }
    // The temporary takes the old file's permission bits and an exclusive lock before any data is
    // written.
    struct stat info;
    if (fstat(handle, &info) != 0 || fchmod(fd, info.st_mode & 07777) != 0
        || flock(fd, LOCK_EX | LOCK_NB) != 0) {
        vxAbortReplaceFile(fd, temporary);
        return VX_INVALID_HANDLE;
    }
    // Only a privileged process may give a file away; the group alone often
    // can be kept. Failing both is not an error: the contents still are.
    if (fchown(fd, info.st_uid, info.st_gid) != 0 && fchown(fd, static_cast<uid_t>(-1), info.st_gid) != 0) {
        // Tries owner and group first, then the group alone. errno is cleared because neither
        // failure stops the replacement.
        errno = 0;
    }
    return fd;
}

bool vxCommitReplaceFile(VxOsHandle& handle, VxOsHandle replacement, const char* temporary)
{
    // The temporary name holds the target's full path and a suffix of 7.
    const size_t length = strlen(temporary);
    // A name of 7 characters or fewer cannot hold a target plus the suffix, and too long a target
    // would overflow the buffer.
    if (length <= 7 || length - 7 >= PATH_MAX) {
        vxAbortReplaceFile(replacement, temporary);
        errno = EINVAL;
        return false;
    }
    char target[PATH_MAX];
    memcpy(target, temporary, length - 7);
    target[length - 7] = '\0';
    // fsync runs before rename so that the renamed file's data is on disk. rename swaps the target
    // in a single step.
    if (fsync(replacement) != 0 || rename(temporary, target) != 0) {
        vxAbortReplaceFile(replacement, temporary);
        return false;
    }
    // The old handle refers to the file the rename displaced. The temporary's handle, which
    // already holds the lock, takes its place.
    close(handle);
    handle = replacement;
    return true;
}

void vxAbortReplaceFile(VxOsHandle replacement, const char* temporary)
{
    // Keeps the error that led to the abort across close and unlink.
    const int saved = errno;
    close(replacement);
    unlink(temporary);
    errno = saved;
}

bool vxReplaceFile(VxOsHandle& handle, const char* path, const void* data, uint32_t size)
{
    // The extra 8 bytes hold ".XXXXXX" and the terminator.
    char temporary[PATH_MAX + 8];
    const VxOsHandle replacement = vxBeginReplaceFile(handle, path, temporary, sizeof temporary);
    if (replacement == VX_INVALID_HANDLE) {
        return false;
    }
    if (!vxWriteAll(replacement, data, size)) {
        vxAbortReplaceFile(replacement, temporary);
        return false;
    }
    return vxCommitReplaceFile(handle, replacement, temporary);
}

bool vxDeleteFile(const char* path)
{
    char native[PATH_MAX];
    return toNativePath(path, native, sizeof native) && unlink(native) == 0;
}

bool vxCreateDirectory(const char* path)
{
    char native[PATH_MAX];
    return toNativePath(path, native, sizeof native) && mkdir(native, 0777) == 0;
}

bool vxRemoveDirectory(const char* path)
{
    char native[PATH_MAX];
    return toNativePath(path, native, sizeof native) && rmdir(native) == 0;
}

struct VxOsDirectory {
    DIR* stream;
};

VxOsDirectory* vxOpenDirectory(const char* path)
{
    char native[PATH_MAX];
    if (!toNativePath(path, native, sizeof native)) {
        return nullptr;
    }
    DIR* stream = opendir(native);
    if (!stream) {
        return nullptr;
    }
    // Freed by vxCloseDirectory. If allocation fails, the stream is closed here.
    VxOsDirectory* directory = static_cast<VxOsDirectory*>(malloc(sizeof(VxOsDirectory)));
    if (!directory) {
        closedir(stream);
        errno = ENOMEM;
        return nullptr;
    }
    directory->stream = stream;
    return directory;
}

bool vxReadDirectory(VxOsDirectory* directory, VxOsDirectoryEntry& entry)
{
    const dirent* found = readdir(directory->stream);
    if (!found) {
        return false;
    }
    entry.name = found->d_name;
    // Some file systems leave d_type as DT_UNKNOWN. That case and links go through fstatat, which
    // follows a link, so a link to a folder counts as a folder.
    if (found->d_type == DT_DIR) {
        entry.isDirectory = true;
    } else if (found->d_type == DT_LNK || found->d_type == DT_UNKNOWN) {
        struct stat info;
        entry.isDirectory = fstatat(dirfd(directory->stream), found->d_name, &info, 0) == 0
            && S_ISDIR(info.st_mode);
    } else {
        entry.isDirectory = false;
    }
    return true;
}

void vxCloseDirectory(VxOsDirectory* directory)
{
    // A null directory is accepted and ignored.
    if (directory) {
        closedir(directory->stream);
        free(directory);
    }
}
