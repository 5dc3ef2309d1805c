/*
 * Implements the vxpack command, which packs a folder tree into a chunk archive, lists an archive,
 * or extracts one. runVxpack checks the command and options against VXPACK_COMMANDS and hands one
 * VxPack the chosen operation. Packing walks folders through descriptors with openat and fstatat,
 * builds a VxChunkNode tree, and writes it through VxDescriptorWriter to a temporary file that is
 * renamed over the archive. Listing and extraction first read the archive into a tree with
 * loadArchive; extraction checks every name with checkExtractable before creating anything, then
 * writes each file under a temporary name renamed into place. The archive's device and inode,
 * recorded first, keep packing from storing it and extraction from overwriting it.
 */
#include "tools/vxpack/VxPack.h"

#include "tools/vxpack/VxPackTemporary.h"

#include "engine/storage/IVxStream.h"
#include "engine/storage/VxBufferedInputStream.h"
#include "engine/storage/IVxDynamicBlock.h"
#include "engine/storage/VxChunkNode.h"
#include "engine/storage/VxFileStream.h"
#include "engine/storage/VxString.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <unordered_map>
#include <vector>

namespace {

// Deeper trees are refused rather than walked: they come from link loops or
// hostile archives, and the walk recurses once per level.
constexpr int VXPACK_MAX_DEPTH = 256;
// Size of the write buffer and the read buffer; a single write at least this long skips the
// buffer.
constexpr uint32_t VXPACK_IO_PIECE = 1u << 16;

// Printed to out for --help, and to err after any usage error.
const char* const VXPACK_USAGE_TEXT =
    "usage: vxpack pack [--skip-special] [--dereference] FOLDER ARCHIVE\n"
    "       vxpack list [-0] ARCHIVE\n"
    "       vxpack extract [--force] ARCHIVE FOLDER\n"
    "       vxpack --help\n";

const char* const VXPACK_HELP_TEXT =
    "\n"
    "pack     stores the regular files and folders below FOLDER in ARCHIVE.\n"
    "         A symbolic link, FIFO, socket or device is refused by name.\n"
    "  --skip-special  leave such entries out with a warning instead\n"
    "  --dereference   follow symbolic links and store what they point to\n"
    "         Names that an archive cannot tell apart (equal but for letter\n"
    "         case, or of equal name hash) are refused with both names.\n"
    "         ARCHIVE is written under a temporary name and renamed into\n"
    "         place; it keeps its permission bits and, where allowed, its\n"
    "         owner. Other hard links to the old ARCHIVE are broken: they\n"
    "         keep the old contents.\n"
    "list     prints the size and path of every entry; control characters\n"
    "         and bytes that are not printable are shown as escapes.\n"
    "  -0     print each path raw, ended by a NUL byte, for scripts\n"
    "extract  writes every entry below FOLDER and nowhere else: symbolic\n"
    "         links met in FOLDER are refused, never followed.\n"
    "  --force  replace existing files (never the archive being read)\n";

// Filled by runVxpack; operands keeps the non-option arguments in their given order.
struct Options {
    bool skipSpecial = false;
    bool dereference = false;
    bool force = false;
    bool nulTerminated = false;
    std::vector<std::string> operands;
};

// Closes the descriptor it holds.
class VxDescriptor {
public:
    // fd is public so a caller that closed the descriptor itself can set it to -1, and the
    // destructor won't close it a second time.
    explicit VxDescriptor(int fd_) : fd(fd_) {}
    ~VxDescriptor()
    {
        if (fd >= 0) {
            close(fd);
        }
    }
    VxDescriptor(const VxDescriptor&) = delete;
    VxDescriptor& operator=(const VxDescriptor&) = delete;
    int fd;
};

// Streams the archive to a file through one buffer; large contents go
// straight through. Positions are counted, never asked of the system.
class VxDescriptorWriter : public IVxOutputStream {
public:
    explicit VxDescriptorWriter(int fd_) : fd(fd_) { buffer.reserve(VXPACK_IO_PIECE); }

    // Returns length or 0. An error is sticky: after the first failure every write returns 0 and
    // nothing reaches the file. The total is capped at UINT32_MAX because sizes and positions are
    // reported as 32-bit.
    uint32_t write(const void* data, uint32_t length) override
    {
        if (error != 0) {
            return 0;
        }
        if (static_cast<uint64_t>(total) + length > UINT32_MAX) {
            error = EFBIG;
            return 0;
        }
        const char* bytes = static_cast<const char*>(data);
        // Buffered bytes must reach the file before new ones. With 60000 bytes buffered, a
        // 10000-byte write flushes and then buffers; a 70000-byte write flushes and goes straight
        // to the file.
        if (buffer.size() + length > VXPACK_IO_PIECE) {
            if (!flush()) {
                return 0;
            }
        }
        if (length >= VXPACK_IO_PIECE) {
            if (!writeAll(bytes, length)) {
                return 0;
            }
        } else {
            buffer.insert(buffer.end(), bytes, bytes + length);
        }
        total += length;
        return length;
    }
    // The writer only appends; a caller asking to seek or truncate gets false.
    bool seek(uint32_t) override { return false; }
    bool truncate() override { return false; }
    uint32_t getSize() override { return total; }
    uint32_t getPosition() override { return total; }

    // writeAll records its failure in error, so the return value covers this write and any earlier
    // one.
    bool flush()
    {
        if (error == 0 && !buffer.empty()) {
            writeAll(buffer.data(), buffer.size());
            buffer.clear();
        }
        return error == 0;
    }

    // The errno of the first failed write, or EFBIG past 4 GiB; callers read it to word their
    // message.
    int error = 0;

private:
    // Loops because write may take fewer bytes than asked; EINTR retries.
    bool writeAll(const char* bytes, size_t length)
    {
        while (length > 0) {
            const ssize_t written = ::write(fd, bytes, length);
            if (written < 0) {
                if (errno == EINTR) {
                    continue;
                }
                error = errno;
                return false;
            }
            bytes += written;
            length -= static_cast<size_t>(written);
        }
        return true;
    }

    int fd;
    uint32_t total = 0;
    std::vector<char> buffer;
};

// Folds only ASCII A-Z; every other byte, 0x80 and up included, must match exactly.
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

// Archive paths use a backslash, and an empty folder means the top level: "" and "a" give "a", "a"
// and "b" give "a\b".
std::string joinArchivePath(const std::string& folder, const std::string& name)
{
    return folder.empty() ? name : folder + "\\" + name;
}

// Avoids a doubled slash: "out/" and "out" both joined with "x" give "out/x".
std::string joinDiskPath(const std::string& folder, const std::string& name)
{
    return (!folder.empty() && folder.back() == '/') ? folder + name : folder + "/" + name;
}

// A name as a terminal may show it: control characters and bytes that are not
// printable ASCII become C escapes, and a backslash inside a name is doubled
// so that it cannot pass for a separator.
std::string escapeName(const std::string& name)
{
    // Bytes without a named escape are written as three octal digits: 0x1b becomes \033 and 0xe9
    // becomes \351.
    std::string shown;
    for (const char c : name) {
        const unsigned char byte = static_cast<unsigned char>(c);
        const char* named = nullptr;
        switch (byte) {
        case '\\': named = "\\\\"; break;
        case '\a': named = "\\a"; break;
        case '\b': named = "\\b"; break;
        case '\t': named = "\\t"; break;
        case '\n': named = "\\n"; break;
        case '\v': named = "\\v"; break;
        case '\f': named = "\\f"; break;
        case '\r': named = "\\r"; break;
        default: break;
        }
        if (named) {
            shown += named;
        } else if (byte < 0x20 || byte >= 0x7f) {
            char octal[8];
            snprintf(octal, sizeof octal, "\\%03o", byte);
            shown += octal;
        } else {
            shown += c;
        }
    }
    return shown;
}

// What a file-system entry is, when it is neither a regular file nor a folder.
const char* describeSpecial(mode_t mode)
{
    // Any type not matched below falls to the generic phrase, so a nullptr result always means a
    // regular file or a folder.
    if (S_ISREG(mode) || S_ISDIR(mode)) {
        return nullptr;
    }
    if (S_ISLNK(mode)) {
        return "a symbolic link";
    }
    if (S_ISFIFO(mode)) {
        return "a FIFO";
    }
    if (S_ISSOCK(mode)) {
        return "a socket";
    }
    if (S_ISCHR(mode) || S_ISBLK(mode)) {
        return "a device";
    }
    return "not a regular file";
}

// Only folder and file chunks are entries. Other kinds are skipped by listing, checking and
// extraction alike.
bool isUsableEntry(const VxChunkNode& node)
{
    return node.kind == CHUNK_DIRECTORY || node.kind == CHUNK_STREAM;
}

// Holds one run's options and the state shared across the recursive walks: the archive's identity
// and the chain of open folders.
class VxPack {
public:
    VxPack(FILE* out_, FILE* err_, const Options& options_) : out(out_), err(err_), options(options_) {}

    int pack(const std::string& folder, const std::string& archivePath);
    int list(const std::string& archivePath);
    int extract(const std::string& archivePath, const std::string& folder);

private:
    // format must hold exactly one %s, for subject. It always returns false, so callers can write
    // return fail(...).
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
    bool failTwins(const std::string& first, const std::string& second);

    bool packFolder(int folderFd, const std::string& diskPath, VxChunkNode& into, int depth);
    bool packFile(int folderFd, const std::string& name, const std::string& diskPath,
                  const struct stat& info, VxChunkNode& node);
    bool writeArchive(const VxChunkNode& root, const std::string& archivePath);

    bool loadArchive(const std::string& archivePath, VxChunkNode& root);
    bool listFolder(const VxChunkNode& folder, const std::string& raw, const std::string& shown,
                    int depth);
    bool checkExtractable(const VxChunkNode& folder, const std::string& inside, int depth);
    bool extractFolder(int folderFd, const VxChunkNode& folder, const std::string& diskPath);
    bool extractFile(int folderFd, const VxChunkNode& node, const std::string& diskPath);

    FILE* out;
    FILE* err;
    Options options;
    // The archive being written or read, left out of packing and never
    // overwritten by extraction.
    bool archiveKnown = false;
    dev_t archiveDevice = 0;
    ino_t archiveInode = 0;
    std::vector<std::pair<dev_t, ino_t>> openFolders;   // for link loops
};

// If the two names match apart from case, that is the reason given; otherwise they differ yet
// share a hash.
bool VxPack::failTwins(const std::string& first, const std::string& second)
{
    const char* cause = sameIgnoringCase(first, second)
        ? "differ only in letter case, which archive names ignore"
        : "have the same name hash, so an archive cannot tell them apart";
    fprintf(err, "vxpack: '%s' and '%s' %s\n", escapeName(first).c_str(), escapeName(second).c_str(), cause);
    return false;
}

bool VxPack::packFile(int folderFd, const std::string& name, const std::string& diskPath,
                      const struct stat& info, VxChunkNode& node)
{
    // Checked before opening, because a file chunk's size is 32-bit.
    if (static_cast<uint64_t>(info.st_size) > UINT32_MAX) {
        return fail("'%s' is too large for an archive (4 GiB - 1 bytes at most)", diskPath);
    }
    // O_NONBLOCK: should the entry have become a FIFO since, opening it must not hang.
    const int flags = O_RDONLY | O_CLOEXEC | O_NONBLOCK | (options.dereference ? 0 : O_NOFOLLOW);
    // openat by bare name inside the open folder means a folder renamed above can't redirect the
    // open. Without --dereference, O_NOFOLLOW makes a link put in place since fstatat fail to
    // open.
    VxDescriptor file(openat(folderFd, name.c_str(), flags));
    struct stat opened;
    if (file.fd < 0 || fstat(file.fd, &opened) != 0) {
        return fail("cannot open '%s'", diskPath, strerror(errno));
    }
    // The device and inode must match the fstatat result, so an entry swapped for another file
    // between the two calls is refused.
    if (!S_ISREG(opened.st_mode) || opened.st_ino != info.st_ino || opened.st_dev != info.st_dev) {
        return fail("'%s' was replaced while being packed", diskPath);
    }
    // Only the size seen by the first stat is read: growth after it is ignored, and shrinking is
    // reported below.
    const uint32_t size = static_cast<uint32_t>(info.st_size);
    // An empty file needs no block; the node stays as an empty stream.
    if (size == 0) {
        return true;
    }
    // A null lock skips the loop, and done stays short of size, so the failure is reported below.
    node.block->allocate(size);
    char* bytes = static_cast<char*>(node.block->lock());
    uint32_t done = 0;
    while (bytes && done < size) {
        const ssize_t got = read(file.fd, bytes + done, size - done);
        if (got < 0 && errno == EINTR) {
            continue;
        }
        if (got <= 0) {
            break;
        }
        done += static_cast<uint32_t>(got);
    }
    // Saved before unlock, which could change errno.
    const int cause = errno;
    node.block->unlock();
    // A short read after some bytes came in is reported as shrinking; none at all gives the last
    // errno.
    if (done != size) {
        return fail("cannot read '%s'", diskPath, done > 0 ? "it shrank while being packed" : strerror(cause));
    }
    return true;
}

bool VxPack::packFolder(int folderFd, const std::string& diskPath, VxChunkNode& into, int depth)
{
    // The limit is checked on entry, so the top folder is depth 0 and the deepest allowed level is
    // 256.
    if (depth > VXPACK_MAX_DEPTH) {
        return fail("'%s' is nested too deeply", diskPath);
    }
    std::vector<std::string> names;
    {
        // fdopendir takes over the descriptor it is given and closedir closes it, so a duplicate
        // is used and folderFd stays open for the openat and fstatat calls below.
        const int listFd = dup(folderFd);
        DIR* folder = listFd >= 0 ? fdopendir(listFd) : nullptr;
        if (!folder) {
            if (listFd >= 0) {
                close(listFd);
            }
            return fail("cannot read folder '%s'", diskPath, strerror(errno));
        }
        // readdir returns null both at the end and on error and sets errno only on error, so errno
        // is cleared first to tell the two apart.
        errno = 0;
        while (const dirent* entry = readdir(folder)) {
            if (strcmp(entry->d_name, ".") != 0 && strcmp(entry->d_name, "..") != 0) {
                names.push_back(entry->d_name);
            }
        }
        const int cause = errno;
        closedir(folder);
        if (cause != 0) {
            return fail("cannot read folder '%s'", diskPath, strerror(cause));
        }
    }
    // Sorting makes the archive's order the same on every run and fixes which name of a clashing
    // pair is reported first.
    std::sort(names.begin(), names.end());
    // Stored names by hash: a reader matches names by hash alone.
    std::unordered_map<uint32_t, const std::string*> stored;
    // The map points into names, which isn't changed during the loop, so those pointers stay
    // valid.
    stored.reserve(names.size());
    for (const std::string& name : names) {
        const std::string childPath = joinDiskPath(diskPath, name);
        if (name.find('\\') != std::string::npos) {
            return fail("'%s' has a backslash in its name, which archive paths use as separator",
                        childPath);
        }
        struct stat info;
        // Without --dereference a link is seen as a link, not as its target, so describeSpecial
        // refuses it below.
        if (fstatat(folderFd, name.c_str(), &info, options.dereference ? 0 : AT_SYMLINK_NOFOLLOW) != 0) {
            return fail("cannot read '%s'", childPath, strerror(errno));
        }
        // Comparing device and inode catches the archive under any name or hard link inside the
        // tree.
        if (archiveKnown && info.st_dev == archiveDevice && info.st_ino == archiveInode) {
            fprintf(err, "vxpack: leaving out '%s': it is the archive being written\n",
                    escapeName(childPath).c_str());
            continue;
        }
        // Skipped entries are never hashed, so they can't clash with a stored name.
        if (const char* special = describeSpecial(info.st_mode)) {
            if (options.skipSpecial) {
                fprintf(err, "vxpack: skipping '%s': %s\n", escapeName(childPath).c_str(), special);
                continue;
            }
            fprintf(err, "vxpack: '%s' is %s; only regular files and folders are packed "
                    "(--skip-special leaves it out)\n", escapeName(childPath).c_str(), special);
            return false;
        }
        // Name hashes are compared within this folder only; on a clash the sorted-earlier name is
        // reported first.
        const uint32_t hash = hashName(name.c_str(), 0);
        const auto twin = stored.find(hash);
        if (twin != stored.end()) {
            return failTwins(joinDiskPath(diskPath, *twin->second), childPath);
        }
        stored.emplace(hash, &name);

        // The node is made and named before its kind is known; the kind is set on each branch
        // below.
        VxChunkNode* node = new VxChunkNode(&into);
        node->setName(name.c_str());
        if (S_ISREG(info.st_mode)) {
            node->kind = CHUNK_STREAM;
            if (!packFile(folderFd, name, childPath, info, *node)) {
                return false;
            }
            continue;
        }
        node->kind = CHUNK_DIRECTORY;
        // This folder's identity is looked up in the chain of folders now open. With
        // --dereference, a link back to an ancestor would otherwise recurse until the depth limit.
        const std::pair<dev_t, ino_t> identity(info.st_dev, info.st_ino);
        if (std::find(openFolders.begin(), openFolders.end(), identity) != openFolders.end()) {
            return fail("'%s' leads back to a folder that holds it (a symbolic link loop)", childPath);
        }
        // O_DIRECTORY makes the open fail if the entry is no longer a folder, and the identity
        // check below catches a different folder put in its place.
        const int flags = O_RDONLY | O_DIRECTORY | O_CLOEXEC | (options.dereference ? 0 : O_NOFOLLOW);
        VxDescriptor child(openat(folderFd, name.c_str(), flags));
        struct stat opened;
        if (child.fd < 0 || fstat(child.fd, &opened) != 0) {
            return fail("cannot open folder '%s'", childPath, strerror(errno));
        }
        if (opened.st_dev != info.st_dev || opened.st_ino != info.st_ino) {
            return fail("'%s' was replaced while being packed", childPath);
        }
        // Pushed just before recursing and popped right after, so openFolders always holds the
        // chain from the top folder to this one.
        openFolders.push_back(identity);
        const bool packed = packFolder(child.fd, childPath, *node, depth + 1);
        openFolders.pop_back();
        if (!packed) {
            return false;
        }
    }
    return true;
}

bool VxPack::writeArchive(const VxChunkNode& root, const std::string& archivePath)
{
    // Checked before any file is created, so an archive that is too large leaves nothing behind.
    if (root.getArchiveSize() > UINT32_MAX) {
        return fail("the archive '%s' would pass 4 GiB, more than the format holds", archivePath);
    }
    // An existing archive is replaced where it really lies, even behind a link.
    struct stat previous;
    std::string target = archivePath;
    // stat follows links, so an existing archive reached through a link is replaced at its
    // resolved path. The temporary file then sits beside that target, on the same file system, so
    // the rename can work.
    const bool replacing = stat(archivePath.c_str(), &previous) == 0;
    if (replacing) {
        char* real = realpath(archivePath.c_str(), nullptr);
        if (!real) {
            return fail("cannot resolve '%s'", archivePath, strerror(errno));
        }
        target = real;
        free(real);
    }
    // The suffix is copied with its terminating NUL, because sizeof counts it; mkostemp replaces
    // the six Xs in place.
    std::vector<char> temporary(target.begin(), target.end());
    const char suffix[] = ".XXXXXX";
    temporary.insert(temporary.end(), suffix, suffix + sizeof suffix);
    VxDescriptor file(mkostemp(temporary.data(), O_CLOEXEC));
    if (file.fd < 0) {
        return fail("cannot create a temporary file beside '%s'", archivePath, strerror(errno));
    }
    // From here on every path ends in vxpackForgetTemporary after a successful rename or in
    // vxpackRemoveTemporary on failure.
    vxpackWatchTemporary(AT_FDCWD, temporary.data());
    if (replacing) {
        // The owner can only be kept where the process may give files away;
        // the group often can be, so try that alone next.
        if (fchown(file.fd, previous.st_uid, previous.st_gid) != 0) {
            (void)!fchown(file.fd, static_cast<uid_t>(-1), previous.st_gid);
        }
    }
    // A replaced archive keeps all its mode bits, setuid and sticky included. A new one gets 0666
    // minus the umask, so mask 022 gives 0644. umask can only be read by setting it, so it is set
    // and then restored. fchmod is needed because mkostemp creates the file readable and writable
    // by its owner only.
    mode_t mode = 0;
    if (replacing) {
        mode = previous.st_mode & 07777;
    } else {
        const mode_t mask = umask(0);
        umask(mask);
        mode = 0666 & ~mask;
    }
    VxDescriptorWriter writer(file.fd);
    // Each step runs only if the ones before it worked, and fsync comes before the rename, so the
    // archive's name never shows unsynced contents.
    const bool written = fchmod(file.fd, mode) == 0 && root.write(writer) && writer.flush()
        && fsync(file.fd) == 0;
    // The writer's own errno is preferred, and it is 0 when fchmod or fsync failed. Otherwise
    // errno from the failing call is used.
    int cause = writer.error != 0 ? writer.error : errno;
    // On success fd is set to -1 because close has already run, so VxDescriptor does not close it
    // again.
    if (written && close(file.fd) == 0 && rename(temporary.data(), target.c_str()) == 0) {
        file.fd = -1;
        vxpackForgetTemporary();
        return true;
    }
    if (file.fd >= 0 && written) {
        cause = errno;
    }
    file.fd = -1;
    vxpackRemoveTemporary();
    return fail("cannot write '%s'", archivePath, strerror(cause));
}

// The archive's identity is recorded before the walk so that packFolder leaves it out. A path that
// doesn't exist yet records nothing, and a path that is not a regular file is refused before
// anything is read.
int VxPack::pack(const std::string& folder, const std::string& archivePath)
{
    struct stat archiveInfo;
    if (stat(archivePath.c_str(), &archiveInfo) == 0) {
        if (!S_ISREG(archiveInfo.st_mode)) {
            fail("'%s' exists and is not a regular file", archivePath);
            return VXPACK_FAILED;
        }
        archiveKnown = true;
        archiveDevice = archiveInfo.st_dev;
        archiveInode = archiveInfo.st_ino;
    }
    VxDescriptor top(open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    struct stat topInfo;
    if (top.fd < 0 || fstat(top.fd, &topInfo) != 0) {
        fail("cannot read folder '%s'", folder, strerror(errno));
        return VXPACK_FAILED;
    }
    // The top folder starts the chain, so a link back to it is caught as a loop.
    openFolders.emplace_back(topInfo.st_dev, topInfo.st_ino);
    VxChunkNode root(nullptr);
    root.kind = CHUNK_ROOT;
    if (!packFolder(top.fd, folder, root, 0)) {
        return VXPACK_FAILED;
    }
    return writeArchive(root, archivePath) ? VXPACK_OK : VXPACK_FAILED;
}

bool VxPack::loadArchive(const std::string& archivePath, VxChunkNode& root)
{
    // O_NONBLOCK: a FIFO given as the archive is refused, not waited on.
    const int fd = open(archivePath.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    // The checks below use fstat on this descriptor, so they apply to exactly what was opened.
    if (fd < 0) {
        return fail("cannot open archive '%s'", archivePath, strerror(errno));
    }
    VxFileStream file(fd, archivePath.c_str());
    struct stat info;
    if (fstat(fd, &info) != 0) {
        return fail("cannot open archive '%s'", archivePath, strerror(errno));
    }
    if (S_ISDIR(info.st_mode)) {
        return fail("'%s' is a folder, not an archive", archivePath);
    }
    if (!S_ISREG(info.st_mode)) {
        return fail("'%s' is not a regular file, so not an archive", archivePath);
    }
    if (static_cast<uint64_t>(info.st_size) > UINT32_MAX) {
        return fail("'%s' is too large to be an archive (4 GiB - 1 bytes at most)", archivePath);
    }
    // Recorded for extraction, which refuses to overwrite this file wherever it is met.
    archiveKnown = true;
    archiveDevice = info.st_dev;
    archiveInode = info.st_ino;
    // An empty file reads as an archive with no entries: list prints nothing and extract only
    // creates the folder.
    if (info.st_size == 0) {
        root.kind = CHUNK_ROOT;
        return true;
    }
    VxBufferedInputStream in(file, VXPACK_IO_PIECE);
    if (!root.read(in)) {
        return fail("'%s' is not a valid archive", archivePath,
                    "damaged chunk: a header, name, contents or children run past the end");
    }
    // The first chunk must be a root, so a file that parses as chunks but starts with a file or
    // folder chunk is rejected.
    if (root.kind != CHUNK_ROOT) {
        return fail("'%s' is not a valid archive", archivePath, "the first chunk is not a root chunk");
    }
    return true;
}

// Two paths are built side by side: raw for -0 output and shown, with each name escaped, for the
// table. Each folder is printed before what it holds.
bool VxPack::listFolder(const VxChunkNode& folder, const std::string& raw, const std::string& shown,
                        int depth)
{
    // This limit guards the recursion even for list, which doesn't run checkExtractable.
    if (depth > VXPACK_MAX_DEPTH) {
        return fail("archive directory '%s' is nested too deeply", shown);
    }
    for (const VxChunkNode* child = folder.children.first; child; child = child->next) {
        // An unnamed entry can't be reached by any path, so it isn't listed.
        if (!isUsableEntry(*child) || !child->name.getData()) {
            continue;
        }
        const std::string name = child->name.getData();
        const std::string rawPath = joinArchivePath(raw, name);
        const std::string shownPath = joinArchivePath(shown, escapeName(name));
        const bool isFolder = child->kind == CHUNK_DIRECTORY;
        // With -0 nothing is escaped, and a folder is still marked by a trailing backslash before
        // the NUL.
        if (options.nulTerminated) {
            fputs(rawPath.c_str(), out);
            fputs(isFolder ? "\\" : "", out);
            fputc('\0', out);
        } else if (isFolder) {
            // Size column 12 characters wide, for example "         120  sub\a.txt", with "-" and
            // a trailing backslash for folders.
            fprintf(out, "%12s  %s\\\n", "-", shownPath.c_str());
        } else {
            fprintf(out, "%12u  %s\n", child->stream->getSize(), shownPath.c_str());
        }
        if (isFolder && !listFolder(*child, rawPath, shownPath, depth + 1)) {
            return false;
        }
    }
    return true;
}

int VxPack::list(const std::string& archivePath)
{
    VxChunkNode root(nullptr);
    // If the archive fails to load, && stops there and the listing is never started.
    return loadArchive(archivePath, root) && listFolder(root, "", "", 0) ? VXPACK_OK : VXPACK_FAILED;
}

// Runs over the whole tree before anything is created, so a bad name deep in the archive leaves
// nothing half extracted. The checks below reject empty names, "." and "..", and names holding /
// or \, so each name stays a single path component inside the target.
bool VxPack::checkExtractable(const VxChunkNode& folder, const std::string& inside, int depth)
{
    if (depth > VXPACK_MAX_DEPTH) {
        return fail("archive directory '%s' is nested too deeply", escapeName(inside));
    }
    // Keyed by the stored nameHash; emplace keeps the first entry for a hash, so later entries are
    // compared with that one.
    std::unordered_map<uint32_t, const VxChunkNode*> seen;
    for (const VxChunkNode* child = folder.children.first; child; child = child->next) {
        if (!isUsableEntry(*child)) {
            continue;
        }
        // Unlike list, which skips unnamed entries, extraction refuses them, since they could not
        // be written under any name.
        if (!child->name.getData()) {
            return fail("archive directory '%s' holds an unnamed entry, which cannot be a file name",
                        inside.empty() ? std::string("(top level)") : escapeName(inside));
        }
        const std::string name = child->name.getData();
        const std::string path = joinArchivePath(inside, name);
        if (name.empty() || name == "." || name == ".." || name.find('/') != std::string::npos
            || name.find('\\') != std::string::npos) {
            return fail("archive entry '%s' has a name that is unsafe as a file name",
                        joinArchivePath(escapeName(inside), escapeName(name)));
        }
        // An entry is refused only when it shares a hash with an earlier one and also equals it
        // but for letter case. Distinct names that merely share a hash are both extracted.
        const auto twin = seen.find(child->nameHash);
        if (twin != seen.end() && sameIgnoringCase(twin->second->name.getData(), name)) {
            return failTwins(joinArchivePath(inside, twin->second->name.getData()), path);
        }
        seen.emplace(child->nameHash, child);
        if (child->kind == CHUNK_DIRECTORY && !checkExtractable(*child, path, depth + 1)) {
            return false;
        }
    }
    return true;
}

bool VxPack::extractFile(int folderFd, const VxChunkNode& node, const std::string& diskPath)
{
    const char* name = node.name.getData();
    struct stat existing;
    // AT_SYMLINK_NOFOLLOW looks at the entry itself, so a link in the target folder is caught
    // rather than its target.
    const bool exists = fstatat(folderFd, name, &existing, AT_SYMLINK_NOFOLLOW) == 0;
    if (exists) {
        if (S_ISLNK(existing.st_mode)) {
            return fail("'%s' is a symbolic link in the target folder; it is not followed", diskPath);
        }
        if (archiveKnown && existing.st_dev == archiveDevice && existing.st_ino == archiveInode) {
            return fail("'%s' is the archive being read; it is never overwritten", diskPath);
        }
        if (!S_ISREG(existing.st_mode)) {
            return fail("'%s' already exists and is not a regular file", diskPath);
        }
        // Without --force any existing entry stops the run; with it only a regular file that is
        // not the archive may be replaced.
        if (!options.force) {
            return fail("'%s' already exists (--force replaces it)", diskPath);
        }
    }
    // Written under a temporary name beside it, so no half-written file is
    // ever seen under the entry's name.
    char temporary[64];
    // Temporary names look like .vxpack-4242-0.tmp; O_EXCL makes each attempt fail on a name
    // already taken, so up to 100 are tried. Any error other than EEXIST stops at once. O_NOFOLLOW
    // refuses to open through a link. 64 bytes fit the widest pid and attempt numbers.
    int fd = -1;
    for (unsigned attempt = 0; fd < 0 && attempt < 100; ++attempt) {
        snprintf(temporary, sizeof temporary, ".vxpack-%ld-%u.tmp", static_cast<long>(getpid()), attempt);
        fd = openat(folderFd, temporary, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
        if (fd < 0 && errno != EEXIST) {
            break;
        }
    }
    if (fd < 0) {
        return fail("cannot create '%s'", diskPath, strerror(errno));
    }
    // Paired with vxpackForgetTemporary after a successful rename and with vxpackRemoveTemporary
    // on every failure below.
    vxpackWatchTemporary(folderFd, temporary);
    VxDescriptorWriter writer(fd);
    const uint32_t size = node.stream->getSize();
    const void* bytes = node.block->lock();
    // An empty entry writes nothing, and the file is created empty.
    bool written = size == 0 || writer.write(bytes, size) == size;
    node.block->unlock();
    written = written && writer.flush();
    int cause = writer.error != 0 ? writer.error : errno;
    // A close error replaces the cause only when the writes had succeeded, so the first failure is
    // the one reported.
    if (close(fd) != 0 && written) {
        written = false;
        cause = errno;
    }
    // With --force a plain rename replaces the existing file. Otherwise RENAME_NOREPLACE fails
    // with EEXIST if the name was taken after the check above.
    if (written) {
        // Without --force, an entry that appeared meanwhile is not replaced.
        const int moved = exists ? renameat(folderFd, temporary, folderFd, name)
                                 : renameat2(folderFd, temporary, folderFd, name, RENAME_NOREPLACE);
        if (moved == 0) {
            vxpackForgetTemporary();
            return true;
        }
        cause = errno;
        vxpackRemoveTemporary();
        if (cause == EEXIST) {
            return fail("'%s' already exists (--force replaces it)", diskPath);
        }
        return fail("cannot create '%s'", diskPath, strerror(cause));
    }
    vxpackRemoveTemporary();
    return fail("cannot write '%s'", diskPath, strerror(cause));
}

// Recursion depth here is bounded because checkExtractable has already accepted the whole tree.
bool VxPack::extractFolder(int folderFd, const VxChunkNode& folder, const std::string& diskPath)
{
    for (const VxChunkNode* child = folder.children.first; child; child = child->next) {
        if (!isUsableEntry(*child)) {
            continue;
        }
        const char* name = child->name.getData();
        // The escaped name serves only in messages; file-system calls use the raw name.
        const std::string childPath = joinDiskPath(diskPath, escapeName(name));
        if (child->kind == CHUNK_STREAM) {
            if (!extractFile(folderFd, *child, childPath)) {
                return false;
            }
            continue;
        }
        // EEXIST is accepted, so the archive's contents merge into folders that already exist.
        if (mkdirat(folderFd, name, 0777) != 0 && errno != EEXIST) {
            return fail("cannot create folder '%s'", childPath, strerror(errno));
        }
        // O_NOFOLLOW with O_DIRECTORY means a link or a file standing where the folder should be
        // makes the open fail instead of leading elsewhere.
        VxDescriptor inner(openat(folderFd, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
        if (inner.fd < 0) {
            const int cause = errno;
            struct stat existing;
            // Runs only to pick a clearer message; the open's own errno is kept for the general
            // case.
            if (fstatat(folderFd, name, &existing, AT_SYMLINK_NOFOLLOW) == 0) {
                if (S_ISLNK(existing.st_mode)) {
                    return fail("'%s' is a symbolic link in the target folder; it is not followed", childPath);
                }
                if (!S_ISDIR(existing.st_mode)) {
                    return fail("'%s' already exists and is not a folder", childPath);
                }
            }
            return fail("cannot open folder '%s'", childPath, strerror(cause));
        }
        if (!extractFolder(inner.fd, *child, childPath)) {
            return false;
        }
    }
    return true;
}

// Only links inside the target folder are refused; the given folder is opened without O_NOFOLLOW,
// so it may itself be a link.
int VxPack::extract(const std::string& archivePath, const std::string& folder)
{
    VxChunkNode root(nullptr);
    // Everything is checked before the target folder is created, so a bad archive leaves no new
    // folder behind.
    if (!loadArchive(archivePath, root) || !checkExtractable(root, "", 0)) {
        return VXPACK_FAILED;
    }
    if (mkdir(folder.c_str(), 0777) != 0 && errno != EEXIST) {
        fail("cannot create folder '%s'", folder, strerror(errno));
        return VXPACK_FAILED;
    }
    VxDescriptor top(open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (top.fd < 0) {
        fail("cannot open folder '%s'", folder, strerror(errno));
        return VXPACK_FAILED;
    }
    return extractFolder(top.fd, root, folder) ? VXPACK_OK : VXPACK_FAILED;
}

// operands is the exact number of non-option arguments; options lists the only options the command
// accepts.
struct CommandShape {
    const char* name;
    size_t operands;
    std::vector<const char*> options;
};

const CommandShape VXPACK_COMMANDS[] = {
    {"pack", 2, {"--skip-special", "--dereference"}},
    {"list", 1, {"-0"}},
    {"extract", 2, {"--force"}},
};

} // namespace

// Only the first argument can be --help or -h. Results are VXPACK_OK, VXPACK_USAGE for bad command
// lines, and VXPACK_FAILED for failed operations.
int runVxpack(int argc, const char* const* argv, FILE* out, FILE* err)
{
    const char* command = argc > 1 ? argv[1] : "";
    if (strcmp(command, "--help") == 0 || strcmp(command, "-h") == 0) {
        fputs(VXPACK_USAGE_TEXT, out);
        fputs(VXPACK_HELP_TEXT, out);
        return VXPACK_OK;
    }
    // The command names are distinct, so at most one candidate matches.
    const CommandShape* shape = nullptr;
    for (const CommandShape& candidate : VXPACK_COMMANDS) {
        if (strcmp(command, candidate.name) == 0) {
            shape = &candidate;
        }
    }
    if (!shape) {
        if (command[0] == '\0') {
            fprintf(err, "vxpack: no command given\n");
        } else {
            // The command comes from the user and is escaped before being printed.
            fprintf(err, "vxpack: unknown command '%s'\n", escapeName(command).c_str());
        }
        fputs(VXPACK_USAGE_TEXT, err);
        return VXPACK_USAGE;
    }
    Options options;
    bool optionsEnded = false;
    // Options may come before, between or after operands; all are read before the operand count is
    // checked.
    for (int i = 2; i < argc; ++i) {
        const std::string argument = argv[i];
        // A single "-" is shorter than 2 characters and counts as an operand, as does everything
        // after "--".
        if (optionsEnded || argument.size() < 2 || argument[0] != '-') {
            options.operands.push_back(argument);
            continue;
        }
        if (argument == "--") {
            optionsEnded = true;
            continue;
        }
        // Options are only valid for their own command: "list --force" is a usage error.
        const bool known = std::any_of(shape->options.begin(), shape->options.end(),
                                       [&argument](const char* option) { return argument == option; });
        if (!known) {
            fprintf(err, "vxpack: unknown option '%s' for '%s'\n", escapeName(argument).c_str(), command);
            fputs(VXPACK_USAGE_TEXT, err);
            return VXPACK_USAGE;
        }
        // A repeated option has the same effect as a single one.
        options.skipSpecial |= argument == "--skip-special";
        options.dereference |= argument == "--dereference";
        options.force |= argument == "--force";
        options.nulTerminated |= argument == "-0";
    }
    // The count must match exactly, so "list a b" is a usage error.
    if (options.operands.size() != shape->operands) {
        fprintf(err, "vxpack: wrong number of arguments for '%s'\n", command);
        fputs(VXPACK_USAGE_TEXT, err);
        return VXPACK_USAGE;
    }
    VxPack tool(out, err, options);
    const std::vector<std::string>& operands = options.operands;
    if (strcmp(command, "pack") == 0) {
        return tool.pack(operands[0], operands[1]);
    }
    if (strcmp(command, "list") == 0) {
        return tool.list(operands[0]);
    }
    // shape matched one of the three commands, so anything not pack or list here is extract.
    return tool.extract(operands[0], operands[1]);
}
