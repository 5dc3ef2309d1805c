/*
 * Presents an archive file or stream as a directory tree held in one root chunk node. attach takes
 * the stream and parses the whole archive through a buffered reader. Every path operation then
 * resolves backslash-separated names through directory nodes in memory. close, or the destructor,
 * writes the tree back and deletes the stream. A file archive is saved by streaming into a
 * replacement file, and any other stream by rewriting it from offset 0.
 */
#include "engine/storage/VxChunkStorage.h"

#include "engine/kernel/IVxError.h"
#include "engine/kernel/VxEngine.h"

#include "engine/storage/IVxStream.h"
#include "engine/storage/VxAggregateStream.h"
#include "engine/storage/VxBufferedInputStream.h"
#include "engine/storage/VxDynamicBlockStream.h"
#include "engine/storage/VxFileStream.h"

#include <cerrno>
#include <cstring>
#include <string>

VxChunkStorage::VxChunkStorage() : root(nullptr)
{
}

VxChunkStorage::~VxChunkStorage()
{
    // Nobody is left to ask close() how it went, so a lost write-back is
    // at least logged.
    const VxFileStream* file = dynamic_cast<const VxFileStream*>(archive);
    // The path is taken before close deletes the archive.
    const std::string path = file && file->getPath() ? file->getPath() : "(an archive stream)";
    if (!close() && gError) {
        gError->logError("Storage", "Unable to write the archive '%s' back: %s", path.c_str(),
                         saveFailure.c_str());
    }
}

bool VxChunkStorage::attach(IVxStream* stream)
{
    // Saves and releases any archive already attached before taking the new one.
    close();
    loadFailure = nullptr;
    if (!stream) {
        loadFailure = "no stream";
        return false;
    }
    archive = stream;
    const uint32_t size = stream->getSize();
    // An empty stream becomes a new archive holding only a root, and nothing is parsed.
    if (size == 0) {
        root.kind = CHUNK_ROOT;
        return true;
    }
    // Parse through a buffer: the contents are copied once, straight into
    // their entries, and names cost no system call per byte.
    constexpr uint32_t LOAD_BUFFER_SIZE = 64 * 1024;
    if (!stream->seek(0)) {
        loadFailure = "the archive could not be read";
    } else {
        VxBufferedInputStream in(*stream, LOAD_BUFFER_SIZE);
        if (!root.read(in)) {
            loadFailure = "damaged chunk: a header, name, contents or children run past the end";
        } else if (root.kind != CHUNK_ROOT) {
            loadFailure = "the first chunk is not a root chunk";
        }
    }
    // Any failure leaves the storage empty with no archive, so a later close writes nothing back.
    if (loadFailure) {
        root.clear();
        delete archive;
        archive = nullptr;
        return false;
    }
    return true;
}

bool VxChunkStorage::close()
{
    if (!archive) {
        return true;
    }
    saveFailure.clear();
    bool saved = false;
    // The format stores 32-bit sizes, so an oversized tree is refused before anything is written.
    if (root.getArchiveSize() > UINT32_MAX) {
        saveFailure = "the archive would pass 4 GiB, more than the format holds";
    } else if (VxFileStream* file = dynamic_cast<VxFileStream*>(archive)) {
        // Streamed to a temporary file: the tree is never copied whole.
        saved = file->replaceContentsWith([this](IVxOutputStream& out) { return root.write(out); });
        if (!saved) {
            // Falls back to EIO when errno was not set, so the report always has a reason.
            saveFailure = strerror(errno != 0 ? errno : EIO);
        }
    } else {
        // Rewinds and truncates first, so a shorter tree leaves no old bytes after it.
        saved = archive->seek(0) && archive->truncate() && root.write(*archive);
        if (!saved) {
            saveFailure = "the stream refused the write";
        }
    }
    // The tree and the stream are dropped whether or not the save worked.
    root.clear();
    delete archive;
    archive = nullptr;
    return saved;
}

IVxStorage* VxChunkStorage::createArchive(const char*)
{
    return nullptr;
}

IVxStorage* VxChunkStorage::openArchive(const char*)
{
    return nullptr;
}

bool VxChunkStorage::canHoldEntries(const VxChunkNode* node)
{
    // Only the root and directories take entries; a stream entry does not.
    return node && (node->kind == CHUNK_DIRECTORY || node->kind == CHUNK_ROOT);
}

VxChunkNode* VxChunkStorage::findChild(VxChunkNode& node, const char* name)
{
    return node.findChild(name);
}

VxChunkNode* VxChunkStorage::resolvePath(const char*& path, bool leafWanted)
{
    if (!path) {
        return nullptr;
    }
    VxChunkNode* node = &root;
    VxString token;
    // Each turn peels off the component before the next backslash and descends into it. For
    // "a\b\c" it passes through directories a and b and leaves path at "c".
    while (strchr(path, '\\')) {
        const char* rest = token.nextToken(path, "\\");
        if (!rest) {
            // Nothing but backslashes: the empty name in the current directory.
            path += strlen(path);
            break;
        }
        path = rest;
        // Dot components are refused rather than interpreted.
        if (token.equals(".") || token.equals("..")) {
            return nullptr;
        }
        VxChunkNode* child = findChild(*node, token.getData());
        if (!child || child->kind != CHUNK_DIRECTORY) {
            return nullptr;
        }
        node = child;
    }
    // Without leafWanted the leaf need not exist, which lets the create calls name new entries.
    return leafWanted ? findChild(*node, path) : node;
}

VxChunkNode* VxChunkStorage::findDirectory(const char* path)
{
    // Only the empty path reaches the root; any other path must end at a directory.
    if (path && path[0] == '\0') {
        return &root;
    }
    VxChunkNode* node = resolvePath(path, true);
    return (node && node->kind == CHUNK_DIRECTORY) ? node : nullptr;
}

bool VxChunkStorage::createDirectory(const char* path)
{
    VxChunkNode* parent = resolvePath(path, false);
    if (!canHoldEntries(parent)) {
        return false;
    }
    VxChunkNode* existing = findChild(*parent, path);
    // An existing directory counts as success; a stream with that name blocks creation.
    if (existing) {
        return existing->kind == CHUNK_DIRECTORY;
    }
    VxChunkNode* node = new VxChunkNode(parent);
    node->kind = CHUNK_DIRECTORY;
    node->setName(path);
    return true;
}

bool VxChunkStorage::removeDirectory(const char* path)
{
    VxChunkNode* node = resolvePath(path, true);
    // Only empty directories are removed, so no entries are lost silently.
    if (!node || node->kind != CHUNK_DIRECTORY || node->children.first) {
        return false;
    }
    delete node;
    return true;
}

bool VxChunkStorage::listChildren(const char* path, VxList<VxStringItem>& list, int32_t kind)
{
    VxChunkNode* directory = findDirectory(path);
    if (!directory) {
        return false;
    }
    for (VxChunkNode* child = directory->children.first; child; child = child->next) {
        // An unnamed entry can't be reached by any path, so it isn't listed.
        if (child->kind == kind && child->name.getData()) {
            // addFirst puts each name at the front, so the list comes out in reverse child order.
            list.addFirst(new VxStringItem(child->name.getData()));
        }
    }
    return true;
}

bool VxChunkStorage::listDirectories(const char* path, VxList<VxStringItem>& list)
{
    return listChildren(path, list, CHUNK_DIRECTORY);
}

bool VxChunkStorage::listFiles(const char* path, VxList<VxStringItem>& list)
{
    return listChildren(path, list, CHUNK_STREAM);
}

IVxStream* VxChunkStorage::createStream(const char* path)
{
    VxChunkNode* parent = resolvePath(path, false);
    if (!canHoldEntries(parent)) {
        return nullptr;
    }
    VxChunkNode* node = findChild(*parent, path);
    // An existing stream is emptied and reused in its place among its siblings; a directory with
    // that name is left alone.
    if (node) {
        if (node->kind != CHUNK_STREAM) {
            return nullptr;
        }
        node->clear();
    } else {
        node = new VxChunkNode(parent);
    }
    node->kind = CHUNK_STREAM;
    // Setting the name again makes the entry carry this spelling of it.
    node->setName(path);
    return createAggregateStream(node->stream);
}

IVxStream* VxChunkStorage::openStream(const char* path)
{
    VxChunkNode* node = resolvePath(path, true);
    if (!node || node->kind != CHUNK_STREAM) {
        return nullptr;
    }
    return createAggregateStream(node->stream);
}

bool VxChunkStorage::promptFileName(VxString&, bool)
{
    return false;
}

bool VxChunkStorage::deleteStream(const char* path)
{
    VxChunkNode* node = resolvePath(path, true);
    if (!node || node->kind != CHUNK_STREAM) {
        return false;
    }
    delete node;
    return true;
}
