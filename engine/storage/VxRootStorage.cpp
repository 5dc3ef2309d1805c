/*
 * Maps the storage interface straight onto the operating system's files and directories, and
 * builds archive storages on top of file streams. openFileStream wraps a raw handle in a
 * VxFileStream, and attachArchive hands such a stream to a VxChunkStorage. createStorage sets the
 * global gStorage to one of the two, once.
 */
#include "engine/storage/VxRootStorage.h"

#include "engine/kernel/VxEngine.h"
#include "engine/storage/VxChunkStorage.h"
#include "engine/storage/VxString.h"
#include "platform/os/VxOsFileChooser.h"

#include <new>

namespace {

// Null when the system will not open path; a failed allocation closes the handle so it does not
// leak.
IVxStream* openFileStream(const char* path, VxOsOpenMode mode)
{
    const VxOsHandle handle = vxOpenFile(path, mode);
    if (handle == VX_INVALID_HANDLE) {
        return nullptr;
    }
    VxFileStream* stream = new (std::nothrow) VxFileStream(handle, path);
    if (!stream) {
        vxCloseHandle(handle);
    }
    return stream;
}

// A null stream passes straight through as null, so callers can chain this after a failed open;
// the stream is deleted here when no storage can be allocated.
IVxStorage* attachArchive(IVxStream* stream)
{
    if (!stream) {
        return nullptr;
    }
    VxChunkStorage* storage = new (std::nothrow) VxChunkStorage;
    if (!storage) {
        delete stream;
        return nullptr;
    }
    if (!storage->attach(stream)) {
        delete storage;
        return nullptr;
    }
    return storage;
}

} // namespace

// Deletes the list head until none is left, so the loop ends only if deleting a stream removes it
// from streams.
VxRootStorage::~VxRootStorage()
{
    while (streams.first) {
        delete streams.first;
    }
}

IVxStorage* VxRootStorage::createArchive(const char* path)
{
    return attachArchive(createStream(path));
}

IVxStorage* VxRootStorage::openArchive(const char* path)
{
    return attachArchive(openStream(path));
}

bool VxRootStorage::createDirectory(const char* path)
{
    return vxCreateDirectory(path);
}

bool VxRootStorage::removeDirectory(const char* path)
{
    return vxRemoveDirectory(path);
}

bool VxRootStorage::listEntries(const char* path, VxList<VxStringItem>& list, bool directories)
{
    VxOsDirectory* directory = vxOpenDirectory(path);
    if (!directory) {
        return false;
    }
    VxOsDirectoryEntry entry;
    while (vxReadDirectory(directory, entry)) {
        // Only entries of the wanted kind are kept, and addFirst puts them in the reverse of the
        // order the system reports them.
        if (entry.isDirectory == directories) {
            list.addFirst(new VxStringItem(entry.name));
        }
    }
    vxCloseDirectory(directory);
    return true;
}

bool VxRootStorage::listDirectories(const char* path, VxList<VxStringItem>& list)
{
    return listEntries(path, list, true);
}

bool VxRootStorage::listFiles(const char* path, VxList<VxStringItem>& list)
{
    return listEntries(path, list, false);
}

IVxStream* VxRootStorage::createStream(const char* path)
{
    return openFileStream(path, VX_OPEN_CREATE_ALWAYS);
}

IVxStream* VxRootStorage::openStream(const char* path)
{
    return openFileStream(path, VX_OPEN_EXISTING);
}

bool VxRootStorage::promptFileName(VxString& result, bool forOpening)
{
    char chosen[4096];
    if (!vxPromptFileName(chosen, sizeof chosen, forOpening)) {
        return false;
    }
    result = chosen;
    return true;
}

bool VxRootStorage::deleteStream(const char* path)
{
    return vxDeleteFile(path);
}

// An archive is opened only if its file already exists; on any failure gStorage stays unset and
// false is returned.
bool createStorage(const char* archiveName)
{
    if (gStorage) {
        return true;
    }
    IVxStorage* storage = nullptr;
    if (archiveName) {
        storage = attachArchive(openFileStream(archiveName, VX_OPEN_EXISTING));
    } else {
        storage = new (std::nothrow) VxRootStorage;
    }
    if (!storage) {
        return false;
    }
    gStorage = storage;
    return true;
}
