#pragma once
// The storage whose paths are file-system paths, relative to the current
// directory. A backslash in a path is a separator.

#include "engine/kernel/VxList.h"
#include "engine/storage/IVxStorage.h"
#include "engine/storage/VxFileStream.h"

class VxRootStorage : public IVxStorage {
public:
    VxRootStorage() = default;
    ~VxRootStorage() override;   // deletes any stream still in streams

    // A new archive in a file created (or emptied) at path; null on failure.
    IVxStorage* createArchive(const char* path) override;
    // The archive in the existing file at path; null when missing or damaged.
    IVxStorage* openArchive(const char* path) override;
    bool createDirectory(const char* path) override;
    bool removeDirectory(const char* path) override;   // must be empty
    // Both list "." and ".." as the system reports them; false when path is
    // not a readable directory.
    bool listDirectories(const char* path, VxList<VxStringItem>& list) override;
    bool listFiles(const char* path, VxList<VxStringItem>& list) override;
    // Opened for reading and writing; a file held open by another stream or
    // without write permission cannot be opened. Null on failure.
    IVxStream* createStream(const char* path) override;   // an existing file is emptied
    IVxStream* openStream(const char* path) override;
    bool promptFileName(VxString& result, bool forOpening) override;
    bool deleteStream(const char* path) override;

    VxList<VxFileStream> streams;   // the storage hands out streams unlisted

private:
    bool listEntries(const char* path, VxList<VxStringItem>& list, bool directories);
};

// Makes gStorage: the file system when archiveName is null, else that
// archive. True, changing nothing, when gStorage exists already.
bool createStorage(const char* archiveName);
