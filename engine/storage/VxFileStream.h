#pragma once
// A stream over one open file. Every read and write is one system call; the
// engine adds no buffering of its own.

#include "engine/kernel/VxList.h"
#include "engine/storage/IVxStream.h"
#include "engine/storage/VxString.h"
#include "platform/os/VxOsFile.h"

#include <functional>

class VxFileStream : public IVxStream, public VxListItem<VxFileStream> {
public:
    // Takes ownership of handle; the path is kept for replaceContents.
    VxFileStream(VxOsHandle handle, const char* path);
    ~VxFileStream() override;   // closes the file

    uint32_t read(void* buffer, uint32_t length) override;
    bool seek(uint32_t position) override;
    uint32_t skip(uint32_t count) override;   // stops at the end
    bool isEnd() override;
    uint32_t getSize() override;              // 0 when the system cannot tell
    uint32_t getPosition() override;          // 0 when the system cannot tell

    uint32_t write(const void* buffer, uint32_t length) override;
    bool truncate() override;

    // Replaces the whole file by data so that a failure part-way leaves the
    // old contents whole; the position ends after the new contents.
    bool replaceContents(const void* data, uint32_t size);
    // The same with contents that produce writes, piece by piece and
    // buffered, to the new file; false when it or the file system fails.
    bool replaceContentsWith(const std::function<bool(IVxOutputStream& out)>& produce);
    // The path the file was opened with.
    const char* getPath() const { return name.getData(); }

private:
    VxOsHandle handle;
    VxString name;
};
