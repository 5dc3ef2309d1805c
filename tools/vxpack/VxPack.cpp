#include "tools/vxpack/VxPack.h"

#include "engine/storage/IVxStream.h"
#include "engine/storage/VxAggregateStream.h"
#include "engine/storage/VxChunkStorage.h"
#include "engine/storage/VxDynamicBlockStream.h"
#include "engine/storage/VxFileStream.h"
#include "engine/storage/VxRootStorage.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

namespace {

// Deeper trees are refused rather than walked: they come from link loops or
// hostile archives, and the walk recurses once per level.
constexpr int VXPACK_MAX_DEPTH = 256;
constexpr uint32_t VXPACK_COPY_PIECE = 1u << 16;

const char* const VXPACK_USAGE_TEXT =
    "usage: vxpack pack FOLDER ARCHIVE\n"
    "       vxpack list ARCHIVE\n"
    "       vxpack extract ARCHIVE FOLDER\n";

struct Entry {
    std::string name;
    bool isDirectory;
};

bool sameIgnoringCase(const std::string& a, const std::string& b)
{
    if (a.size() != b.size()) {
        return false;
    }
    for (size_t i = 0; i < a.size(); ++i) {
        const char x = (a[i] >= 'A' && a[i] <= 'Z') ? static_cast<char>(a[i] - 'A' + 'a') : a[i];
        const char y = (b[i] >= 'A' && b[i] <= 'Z') ? static_cast<char>(b[i] - 'A' + 'a') : b[i];
        if (x != y) {
            return false;
        }
    }
    return true;
}

std::string joinPath(const std::string& folder, const std::string& name)
{
    return folder.empty() ? name : folder + "\\" + name;
}

class VxPack {
public:
    VxPack(FILE* out_, FILE* err_) : out(out_), err(err_) {}

    int pack(const char* folder, const char* archivePath);
    int list(const char* archivePath);
    int extract(const char* archivePath, const char* folder);

private:
    bool fail(const char* format, const std::string& subject, const char* cause = nullptr)
    {
        fprintf(err, "vxpack: ");
        fprintf(err, format, subject.c_str());
        if (cause) {
            fprintf(err, ": %s", cause);
        }
        fprintf(err, "\n");
        return false;
    }

    // Entries of a folder of storage in child order, without "." and "..".
    bool listEntries(IVxStorage& storage, const std::string& path, bool keepOrder,
                     std::vector<Entry>& entries);
    bool checkNames(const std::vector<Entry>& entries, const std::string& where, bool forDisk);

    bool packFolder(const std::string& folder, const std::string& inside, int depth);
    bool copyStream(IVxStream& from, IVxStream& to);
    bool loadArchive(const char* archivePath);
    bool listFolder(const std::string& inside, int depth);
    bool extractFolder(const std::string& inside, const std::string& folder, int depth);

    FILE* out;
    FILE* err;
    VxRootStorage files;
    VxDynamicBlockStream image{0};
    VxChunkStorage chunks;
};

bool VxPack::listEntries(IVxStorage& storage, const std::string& path, bool keepOrder,
                         std::vector<Entry>& entries)
{
    VxList<VxStringItem> directories;
    VxList<VxStringItem> streams;
    if (!storage.listDirectories(path.c_str(), directories) || !storage.listFiles(path.c_str(), streams)) {
        return false;
    }
    // Listings hold their items in reverse order.
    for (VxStringItem* item = directories.first; item; item = item->next) {
        const char* name = item->getData() ? item->getData() : "";
        if (strcmp(name, ".") != 0 && strcmp(name, "..") != 0) {
            entries.push_back(Entry{name, true});
        }
    }
    for (VxStringItem* item = streams.first; item; item = item->next) {
        entries.push_back(Entry{item->getData() ? item->getData() : "", false});
    }
    if (keepOrder) {
        std::reverse(entries.begin(), entries.end());
    } else {
        std::sort(entries.begin(), entries.end(),
                  [](const Entry& a, const Entry& b) { return a.name < b.name; });
    }
    return true;
}

bool VxPack::checkNames(const std::vector<Entry>& entries, const std::string& where, bool forDisk)
{
    for (size_t i = 0; i < entries.size(); ++i) {
        const std::string& name = entries[i].name;
        const std::string path = joinPath(where, name);
        if (name.find('\\') != std::string::npos) {
            return fail("'%s' has a backslash in its name, which archive paths use as separator", path);
        }
        if (forDisk && (name.empty() || name == "." || name == ".." || name.find('/') != std::string::npos)) {
            return fail("archive entry '%s' has a name that is unsafe as a file name", path);
        }
        for (size_t j = 0; j < i; ++j) {
            if (sameIgnoringCase(entries[j].name, name)) {
                return fail("'%s' differs from a sibling only in letter case, which archive names ignore",
                            path);
            }
        }
    }
    return true;
}

bool VxPack::copyStream(IVxStream& from, IVxStream& to)
{
    static char piece[VXPACK_COPY_PIECE];
    uint32_t left = from.getSize();
    while (left > 0) {
        const uint32_t want = left < VXPACK_COPY_PIECE ? left : VXPACK_COPY_PIECE;
        if (from.read(piece, want) != want || to.write(piece, want) != want) {
            return false;
        }
        left -= want;
    }
    return true;
}

bool VxPack::packFolder(const std::string& folder, const std::string& inside, int depth)
{
    if (depth > VXPACK_MAX_DEPTH) {
        return fail("'%s' is nested too deeply (a symbolic link loop?)", folder);
    }
    std::vector<Entry> entries;
    if (!listEntries(files, folder, false, entries)) {
        return fail("cannot read folder '%s'", folder, strerror(errno));
    }
    if (!checkNames(entries, folder, false)) {
        return false;
    }
    for (const Entry& entry : entries) {
        const std::string source = joinPath(folder, entry.name);
        const std::string target = joinPath(inside, entry.name);
        if (entry.isDirectory) {
            if (!chunks.createDirectory(target.c_str())) {
                return fail("cannot add directory '%s' to the archive", target);
            }
            if (!packFolder(source, target, depth + 1)) {
                return false;
            }
            continue;
        }
        IVxStream* input = files.openStream(source.c_str());
        if (!input) {
            return fail("cannot open '%s' (it must be a writable regular file not in use)", source,
                        strerror(errno));
        }
        IVxStream* output = chunks.createStream(target.c_str());
        const bool copied = output && copyStream(*input, *output);
        delete output;
        delete input;
        if (!copied) {
            return fail("cannot copy '%s' into the archive", source);
        }
    }
    return true;
}

int VxPack::pack(const char* folder, const char* archivePath)
{
    chunks.attach(createAggregateStream(&image));
    if (!packFolder(folder, "", 0)) {
        return VXPACK_FAILED;
    }
    if (!chunks.close()) {
        fail("'%s' does not fit in an archive (4 GiB at most)", folder);
        return VXPACK_FAILED;
    }
    // Open without emptying: the old archive stays whole until the new one
    // replaces it in one rename.
    IVxStream* file = files.openStream(archivePath);
    if (!file && errno == ENOENT) {
        file = files.createStream(archivePath);
    }
    if (!file) {
        fail("cannot open '%s' for writing", archivePath, strerror(errno));
        return VXPACK_FAILED;
    }
    VxFileStream* archiveFile = dynamic_cast<VxFileStream*>(file);
    const void* bytes = image.lock();
    const bool written = archiveFile && archiveFile->replaceContents(bytes, image.getSize());
    const int cause = errno;
    image.unlock();
    delete file;
    if (!written) {
        fail("cannot write '%s'", archivePath, strerror(cause));
        return VXPACK_FAILED;
    }
    return VXPACK_OK;
}

bool VxPack::loadArchive(const char* archivePath)
{
    IVxStream* file = files.openStream(archivePath);
    if (!file) {
        return fail("cannot open archive '%s'", archivePath, strerror(errno));
    }
    const uint32_t size = file->getSize();
    image.allocate(size);
    void* bytes = image.lock();
    const bool read = size == 0 || (bytes && file->read(bytes, size) == size);
    image.unlock();
    delete file;
    if (!read) {
        return fail("cannot read archive '%s'", archivePath);
    }
    // The storage works on the copy, so listing never rewrites the archive.
    if (!chunks.attach(createAggregateStream(&image))) {
        return fail("'%s' is not a valid archive", archivePath, chunks.getLoadFailure());
    }
    return true;
}

bool VxPack::listFolder(const std::string& inside, int depth)
{
    if (depth > VXPACK_MAX_DEPTH) {
        return fail("archive directory '%s' is nested too deeply", inside);
    }
    std::vector<Entry> entries;
    if (!listEntries(chunks, inside, true, entries)) {
        return fail("cannot list archive directory '%s'", inside);
    }
    for (const Entry& entry : entries) {
        const std::string path = joinPath(inside, entry.name);
        if (entry.isDirectory) {
            fprintf(out, "%12s  %s\\\n", "-", path.c_str());
            if (!listFolder(path, depth + 1)) {
                return false;
            }
            continue;
        }
        IVxStream* stream = chunks.openStream(path.c_str());
        if (!stream) {
            return fail("cannot open archive entry '%s' (its name is ambiguous)", path);
        }
        fprintf(out, "%12u  %s\n", stream->getSize(), path.c_str());
        delete stream;
    }
    return true;
}

int VxPack::list(const char* archivePath)
{
    return loadArchive(archivePath) && listFolder("", 0) ? VXPACK_OK : VXPACK_FAILED;
}

bool VxPack::extractFolder(const std::string& inside, const std::string& folder, int depth)
{
    if (depth > VXPACK_MAX_DEPTH) {
        return fail("archive directory '%s' is nested too deeply", inside);
    }
    std::vector<Entry> entries;
    if (!listEntries(chunks, inside, true, entries)) {
        return fail("cannot list archive directory '%s'", inside);
    }
    if (!checkNames(entries, inside, true)) {
        return false;
    }
    for (const Entry& entry : entries) {
        const std::string source = joinPath(inside, entry.name);
        const std::string target = joinPath(folder, entry.name);
        if (entry.isDirectory) {
            VxList<VxStringItem> probe;
            if (!files.createDirectory(target.c_str()) && !files.listFiles(target.c_str(), probe)) {
                return fail("cannot create folder '%s'", target, strerror(errno));
            }
            if (!extractFolder(source, target, depth + 1)) {
                return false;
            }
            continue;
        }
        IVxStream* input = chunks.openStream(source.c_str());
        IVxStream* output = input ? files.createStream(target.c_str()) : nullptr;
        if (!output) {
            const int cause = errno;
            delete input;
            return fail("cannot create '%s'", target, strerror(cause));
        }
        input->seek(0);
        const bool copied = copyStream(*input, *output);
        delete output;
        delete input;
        if (!copied) {
            // No half-written file is left behind.
            files.deleteStream(target.c_str());
            return fail("cannot write '%s'", target, strerror(errno));
        }
    }
    return true;
}

int VxPack::extract(const char* archivePath, const char* folder)
{
    if (!loadArchive(archivePath)) {
        return VXPACK_FAILED;
    }
    VxList<VxStringItem> probe;
    if (!files.createDirectory(folder) && !files.listFiles(folder, probe)) {
        fail("cannot create folder '%s'", folder, strerror(errno));
        return VXPACK_FAILED;
    }
    return extractFolder("", folder, 0) ? VXPACK_OK : VXPACK_FAILED;
}

} // namespace

int runVxpack(int argc, const char* const* argv, FILE* out, FILE* err)
{
    const char* command = argc > 1 ? argv[1] : "";
    VxPack tool(out, err);
    if (strcmp(command, "pack") == 0 && argc == 4) {
        return tool.pack(argv[2], argv[3]);
    }
    if (strcmp(command, "list") == 0 && argc == 3) {
        return tool.list(argv[2]);
    }
    if (strcmp(command, "extract") == 0 && argc == 4) {
        return tool.extract(argv[2], argv[3]);
    }
    if (command[0] == '\0') {
        fprintf(err, "vxpack: no command given\n");
    } else if (strcmp(command, "pack") == 0 || strcmp(command, "list") == 0 || strcmp(command, "extract") == 0) {
        fprintf(err, "vxpack: wrong number of arguments for '%s'\n", command);
    } else {
        fprintf(err, "vxpack: unknown command '%s'\n", command);
    }
    fputs(VXPACK_USAGE_TEXT, err);
    return VXPACK_USAGE;
}
