/*
 * Wraps an operating-system file handle as a stream, passing reads, writes, seeks and size queries
 * straight to the vx file calls. Whole-file replacement goes through replaceContentsWith. It opens
 * a temporary replacement, lets a producer write into it through a buffering writer, and then
 * commits or aborts. The writer gathers small writes into 64 KiB pieces and writes larger ones
 * directly; once a write fails, it refuses all later ones.
 */
#include "engine/storage/VxFileStream.h"

#include <cerrno>
#include <cstring>
#include <vector>

namespace {

// Gathers small writes (chunk headers, names) into pieces for the system.
class VxHandleWriter : public IVxOutputStream {
public:
    explicit VxHandleWriter(VxOsHandle handle_) : handle(handle_) { buffer.reserve(PIECE); }

    uint32_t write(const void* data, uint32_t length) override
    {
        // Total output is capped at 4 GiB - 1 so it fits the 32-bit size; passing the cap marks
        // the writer failed.
        if (failed || static_cast<uint64_t>(total) + length > UINT32_MAX) {
            failed = true;
            return 0;
        }
        // Flushing first keeps bytes in order when the new data won't fit beside what is already
        // buffered.
        if (buffer.size() + length > PIECE && !flush()) {
            return 0;
        }
        const char* bytes = static_cast<const char*>(data);
        // A piece this large would only be copied again, so it goes to the handle directly, after
        // the flush above.
        if (length >= PIECE) {
            uint32_t written = 0;
            if (!vxWriteFile(handle, bytes, length, written) || written != length) {
                failed = true;
                return 0;
            }
        } else {
            buffer.insert(buffer.end(), bytes, bytes + length);
        }
        total += length;
        return length;
    }
    bool seek(uint32_t) override { return false; }
    bool truncate() override { return false; }
    uint32_t getSize() override { return total; }
    uint32_t getPosition() override { return total; }

    bool flush()
    {
        if (!failed && !buffer.empty()) {
            uint32_t written = 0;
            const uint32_t length = static_cast<uint32_t>(buffer.size());
            failed = !vxWriteFile(handle, buffer.data(), length, written) || written != length;
            // The buffer is emptied even on failure; failed keeps later writes out.
            buffer.clear();
        }
        return !failed;
    }

private:
    static constexpr size_t PIECE = 64 * 1024;
    VxOsHandle handle;
    std::vector<char> buffer;
    uint32_t total = 0;
    bool failed = false;
};

} // namespace

VxFileStream::VxFileStream(VxOsHandle handle_, const char* path) : handle(handle_), name(path)
{
}

VxFileStream::~VxFileStream()
{
    vxCloseHandle(handle);
}

uint32_t VxFileStream::read(void* buffer, uint32_t length)
{
    uint32_t count = 0;
    return vxReadFile(handle, buffer, length, count) ? count : 0;
}

bool VxFileStream::seek(uint32_t position)
{
    return vxSeekFile(handle, position);
}

uint32_t VxFileStream::skip(uint32_t count)
{
    const uint32_t size = getSize();
    const uint32_t position = getPosition();
    const uint32_t left = position < size ? size - position : 0;
    if (count > left) {
        count = left;
    }
    // Clamped to the end; a failed seek reports 0 bytes skipped.
    return seek(position + count) ? count : 0;
}

bool VxFileStream::isEnd()
{
    return getPosition() >= getSize();
}

uint32_t VxFileStream::getSize()
{
    uint32_t size = 0;
    // A failed size query leaves 0.
    vxGetFileSize(handle, size);
    return size;
}

uint32_t VxFileStream::getPosition()
{
    uint32_t position = 0;
    vxGetFilePosition(handle, position);
    return position;
}

uint32_t VxFileStream::write(const void* buffer, uint32_t length)
{
    uint32_t count = 0;
    return vxWriteFile(handle, buffer, length, count) ? count : 0;
}

bool VxFileStream::truncate()
{
    return vxTruncateFile(handle);
}

bool VxFileStream::replaceContents(const void* data, uint32_t size)
{
    return name.getData() && vxReplaceFile(handle, name.getData(), data, size);
}

bool VxFileStream::replaceContentsWith(const std::function<bool(IVxOutputStream& out)>& produce)
{
    if (!name.getData()) {
        errno = EINVAL;
        return false;
    }
    // Buffer passed to vxBeginReplaceFile and then to the abort or commit call for the temporary
    // file.
    char temporary[4096 + 8];
    const VxOsHandle replacement = vxBeginReplaceFile(handle, name.getData(), temporary, sizeof temporary);
    if (replacement == VX_INVALID_HANDLE) {
        return false;
    }
    // Cleared so that a nonzero errno afterwards is known to come from the producer or the writes.
    errno = 0;
    VxHandleWriter writer(replacement);
    if (!produce(writer) || !writer.flush()) {
        // Failures that set no errno still report EIO to the caller.
        if (errno == 0) {
            errno = EIO;
        }
        vxAbortReplaceFile(replacement, temporary);
        return false;
    }
    // The handle's file is replaced only here, after every byte has been flushed.
    return vxCommitReplaceFile(handle, replacement, temporary);
}
