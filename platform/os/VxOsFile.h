#pragma once
// Stands in for kernel32's file handles, over POSIX descriptors.

#include <cstddef>
#include <cstdint>

typedef int VxOsHandle;
constexpr VxOsHandle VX_INVALID_HANDLE = -1;

// The temporary folder: $TMPDIR when set and not empty, else /tmp.
const char* vxGetTempPath();

// Stands in for GetTempFileNameA + CreateFileA(CREATE_ALWAYS, WRITE_THROUGH):
// a new file with a system-chosen name "<prefix>XXXXXX.tmp" in the temporary
// folder, created exclusively with mode 0600; every write reaches the disk
// before it returns. The name goes to path when given.
VxOsHandle vxCreateTemporaryFile(const char* prefix, char* path, size_t pathSize);

// Writes all of buffer; false when the system refused part of it.
bool vxWriteAll(VxOsHandle handle, const void* buffer, size_t length);
void vxCloseHandle(VxOsHandle handle);

// Stands in for kernel32's file, directory and enumeration calls. A backslash
// in a path is a separator. Sizes and positions are 32-bit: a file of 4 GiB or
// more is refused at open rather than misread.

enum VxOsOpenMode {
    VX_OPEN_CREATE_ALWAYS,   // created, or an existing file emptied
    VX_OPEN_EXISTING,        // must exist
};

// Opens a regular file for reading and writing. VX_OPEN_EXISTING opens a file
// that cannot be written (no write permission bit, not the user's, on a
// read-only medium) for reading only: writes to it then fail with EACCES.
// VX_OPEN_CREATE_ALWAYS refuses such a file (EACCES). Advisory locks: a
// writer holds its file alone, readers share theirs, so a file open for
// writing cannot be opened again, and one open for reading cannot be opened
// for writing, until the handle is closed (EBUSY). Returns VX_INVALID_HANDLE
// on failure (errno says why).
VxOsHandle vxOpenFile(const char* path, VxOsOpenMode mode);
// False for a file opened for reading only.
bool vxIsFileWritable(VxOsHandle handle);
// Reads up to length bytes; count is what was read (0 at the end).
bool vxReadFile(VxOsHandle handle, void* buffer, uint32_t length, uint32_t& count);
// Writes all of buffer; refuses a write that would pass 4 GiB - 1, and any
// write to a file opened for reading only (EACCES).
bool vxWriteFile(VxOsHandle handle, const void* buffer, uint32_t length, uint32_t& count);
bool vxSeekFile(VxOsHandle handle, uint32_t position);
bool vxGetFilePosition(VxOsHandle handle, uint32_t& position);
bool vxGetFileSize(VxOsHandle handle, uint32_t& size);
// The current position becomes the end of the file.
bool vxTruncateFile(VxOsHandle handle);
// Replaces the whole file behind handle by data: written to a temporary file
// in the same folder, flushed, then renamed over path, so the old contents
// stay intact until the new ones are complete. On success handle refers to the
// new file (still locked), positioned at its end.
bool vxReplaceFile(VxOsHandle& handle, const char* path, const void* data, uint32_t size);
// The same in steps, for contents written piece by piece: begin makes the
// temporary file beside the file behind handle (which a link at path leads
// to), with its permission bits and, where the process may, its owner; its
// name goes to temporary. Commit flushes it and renames it into place: on
// success handle refers to the new file, positioned at its end, and the old
// one is closed. On failure, commit and abort remove the temporary file.
VxOsHandle vxBeginReplaceFile(VxOsHandle handle, const char* path, char* temporary, size_t size);
bool vxCommitReplaceFile(VxOsHandle& handle, VxOsHandle replacement, const char* temporary);
void vxAbortReplaceFile(VxOsHandle replacement, const char* temporary);

bool vxDeleteFile(const char* path);
bool vxCreateDirectory(const char* path);
bool vxRemoveDirectory(const char* path);   // must be empty

// Directory enumeration; "." and ".." are reported like any other entry.
struct VxOsDirectory;
struct VxOsDirectoryEntry {
    const char* name;      // valid until the next read or the close
    bool isDirectory;      // symbolic links count as what they point to
};
VxOsDirectory* vxOpenDirectory(const char* path);
bool vxReadDirectory(VxOsDirectory* directory, VxOsDirectoryEntry& entry);  // false at the end
void vxCloseDirectory(VxOsDirectory* directory);
