#pragma once
// A storage maps paths to streams and directories. Streams and storages it
// hands out belong to the caller.

#include "engine/kernel/VxList.h"

class IVxStream;
class VxString;
class VxStringItem;

class IVxStorage {
public:
    virtual ~IVxStorage() = default;
    virtual IVxStorage* createArchive(const char* path) = 0;
    virtual IVxStorage* openArchive(const char* path) = 0;
    virtual bool createDirectory(const char* path) = 0;
    virtual bool removeDirectory(const char* path) = 0;
    // Listings put one item per entry at the front of list, keeping what it held.
    virtual bool listDirectories(const char* path, VxList<VxStringItem>& list) = 0;
    virtual bool listFiles(const char* path, VxList<VxStringItem>& list) = 0;
    virtual IVxStream* createStream(const char* path) = 0;   // empties an existing entry
    virtual IVxStream* openStream(const char* path) = 0;
    // False, result untouched, when cancelled or when no chooser is available.
    virtual bool promptFileName(VxString& result, bool forOpening) = 0;
    virtual bool deleteStream(const char* path) = 0;
};
