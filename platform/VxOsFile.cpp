/*
 * POSIX versions of the platform's temporary-file and raw-write calls, with file descriptors as
 * handles.
 */
#include "platform/VxOsFile.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

const char* vxGetTempPath()
{
    const char* folder = getenv("TMPDIR");
    return (folder && folder[0]) ? folder : "/tmp";
}

VxOsHandle vxCreateTemporaryFile(const char* prefix, char* path, size_t pathSize)
{
    char name[4096];
    const char* folder = vxGetTempPath();
    const size_t folderLength = strlen(folder);
    // A folder ending in a slash gets no second one, so /tmp/ and /tmp give the same name.
    const char* separator = (folderLength > 0 && folder[folderLength - 1] == '/') ? "" : "/";
    const int length = snprintf(name, sizeof name, "%s%s%sXXXXXX.tmp", folder, separator, prefix);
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
    // write may take less than asked: after 3 of 10 bytes the loop sends the other 7, and a call
    // cut by a signal is retried.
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
