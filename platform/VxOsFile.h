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
