#pragma once
// A storage that holds nothing: every call fails and hands out nothing.
// Tests derive from it and override only what they watch.

#include "engine/storage/IVxStorage.h"

class VxNullStorage : public IVxStorage {
public:
    IVxStorage* createArchive(const char*) override { return nullptr; }
    IVxStorage* openArchive(const char*) override { return nullptr; }
    bool createDirectory(const char*) override { return false; }
    bool removeDirectory(const char*) override { return false; }
    bool listDirectories(const char*, VxList<VxStringItem>&) override { return false; }
    bool listFiles(const char*, VxList<VxStringItem>&) override { return false; }
    IVxStream* createStream(const char*) override { return nullptr; }
    IVxStream* openStream(const char*) override { return nullptr; }
    bool promptFileName(VxString&, bool) override { return false; }
    bool deleteStream(const char*) override { return false; }
};
