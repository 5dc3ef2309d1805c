#pragma once
// A storage over a chunk archive: attach reads the whole tree into memory,
// every operation works on memory, and close writes the tree back whole.
//
// Paths separate components with backslashes only. Names match ignoring the
// case of A to Z. The root takes new entries like a directory does, and an
// empty path lists the top level.

#include "engine/storage/IVxStorage.h"
#include "engine/storage/VxChunkNode.h"

#include <string>

class VxChunkStorage : public IVxStorage {
public:
    VxChunkStorage();
    ~VxChunkStorage() override;   // closes, so the archive is saved

    // Takes ownership of stream and loads the tree from it (a stream of size
    // 0 starts an empty archive). On failure the stream is deleted unwritten,
    // the file keeps its contents and getLoadFailure says why.
    bool attach(IVxStream* stream);
    // Writes the tree back, empties it and deletes the stream. A file archive
    // is streamed to a temporary file that then replaces it (its hard links
    // are broken, its permission bits and, where allowed, owner kept); any
    // other stream is rewritten in place. False when the tree could not be written; a file archive
    // then keeps its previous contents.
    bool close();

    const char* getLoadFailure() const { return loadFailure; }

    IVxStorage* createArchive(const char* path) override;   // archives do not nest
    IVxStorage* openArchive(const char* path) override;
    bool createDirectory(const char* path) override;
    bool removeDirectory(const char* path) override;
    bool listDirectories(const char* path, VxList<VxStringItem>& list) override;
    bool listFiles(const char* path, VxList<VxStringItem>& list) override;
    IVxStream* createStream(const char* path) override;
    IVxStream* openStream(const char* path) override;   // streams share the entry's position
    bool promptFileName(VxString& result, bool forOpening) override;   // always false
    bool deleteStream(const char* path) override;

    // Walks path from the root through directories. With leafWanted, returns
    // the leaf's entry (or null); else the leaf's parent. path ends pointing
    // at the leaf name. Null when a component is ".", "..", missing or not a
    // directory.
    VxChunkNode* resolvePath(const char*& path, bool leafWanted);
    // First child named name (see the header's matching rule), or null.
    static VxChunkNode* findChild(VxChunkNode& node, const char* name);

private:
    bool listChildren(const char* path, VxList<VxStringItem>& list, int32_t kind);
    VxChunkNode* findDirectory(const char* path);
    static bool canHoldEntries(const VxChunkNode* node);

    IVxStream* archive = nullptr;
    VxChunkNode root;
    const char* loadFailure = nullptr;
    std::string saveFailure;   // why the last close() failed, for its report
};
