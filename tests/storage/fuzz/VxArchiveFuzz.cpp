// Feeds arbitrary bytes to the archive reader. Beyond not crashing, leaking
// or allocating without bound: a refused archive stays untouched, an accepted
// one is walked, and what it writes back loads and writes back identically.
// The same bytes as a file go through vxpack's list and extract: extraction
// may create nothing outside its target folder.
#include "engine/storage/IVxStream.h"
#include "engine/storage/VxAggregateStream.h"
#include "engine/storage/VxChunkStorage.h"
#include "engine/storage/VxDynamicBlockStream.h"
#include "engine/storage/VxString.h"
#include "tools/vxpack/VxPack.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <string>
#include <system_error>
#include <unistd.h>
#include <vector>

// The storage logs a lost write-back through the engine's error object; the
// fuzz target links no engine, so there is none.
class IVxError;
IVxError* gError = nullptr;

namespace {

std::string contentsOf(VxDynamicBlockStream& stream)
{
    const char* bytes = static_cast<const char*>(stream.lock());
    std::string result = bytes ? std::string(bytes, stream.getSize()) : std::string();
    stream.unlock();
    return result;
}

void check(bool condition)
{
    if (!condition) {
        abort();
    }
}

// Opens every stream and lists every directory, a few levels deep.
void walk(VxChunkStorage& storage, const std::string& path, int depth)
{
    if (depth > 8) {
        return;
    }
    VxList<VxStringItem> directories;
    VxList<VxStringItem> files;
    // The top level always lists; a deeper name may be shadowed by an
    // earlier sibling that differs only in case, or be "." or "..".
    const bool listed = storage.listDirectories(path.c_str(), directories);
    check(storage.listFiles(path.c_str(), files) == listed);
    check(listed || depth > 0);
    for (VxStringItem* item = files.first; item; item = item->next) {
        check(item->getData() != nullptr);
        const std::string child = path.empty() ? item->getData() : path + "\\" + item->getData();
        IVxStream* stream = storage.openStream(child.c_str());
        if (stream) {
            char byte;
            stream->read(&byte, 1);
            stream->seek(0);
            delete stream;
        }
    }
    for (VxStringItem* item = directories.first; item; item = item->next) {
        check(item->getData() != nullptr);
        const std::string child = path.empty() ? item->getData() : path + "\\" + item->getData();
        if (!strchr(item->getData(), '\\')) {
            walk(storage, child, depth + 1);
        }
    }
}

namespace fs = std::filesystem;

int runTool(std::initializer_list<std::string> arguments, FILE* out)
{
    std::vector<const char*> argv{"vxpack"};
    for (const std::string& argument : arguments) {
        argv.push_back(argument.c_str());
    }
    return runVxpack(static_cast<int>(argv.size()), argv.data(), out, out);
}

// list and extract of the bytes as an archive file in a folder of its own.
void listAndExtract(const uint8_t* data, size_t size)
{
    static const fs::path folder = fs::temp_directory_path() / ("vx_fuzz_pack_" + std::to_string(getpid()));
    fs::remove_all(folder);
    fs::create_directories(folder);
    const fs::path archive = folder / "archive.vxp";
    const fs::path target = folder / "out";
    std::ofstream(archive, std::ios::binary).write(reinterpret_cast<const char*>(data),
                                                    static_cast<std::streamsize>(size));
    FILE* sink = fopen("/dev/null", "w");
    check(sink != nullptr);
    const int listed = runTool({"list", archive.string()}, sink);
    const int extracted = runTool({"extract", archive.string(), target.string()}, sink);
    fclose(sink);
    check(listed == 0 || listed == 1);
    check(extracted == 0 || extracted == 1);
    // An archive that lists extracts too, unless a name is refused.
    check(listed == 0 || extracted == 1);
    for (const auto& entry : fs::directory_iterator(folder)) {
        check(entry.path() == archive || entry.path() == target);
    }
    std::error_code ignored;
    for (fs::recursive_directory_iterator at(target, ignored), end; at != end; at.increment(ignored)) {
        check(!at->is_symlink());
    }
    fs::remove_all(folder);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    listAndExtract(data, size);
    const std::string input(reinterpret_cast<const char*>(data), size);
    VxDynamicBlockStream file(0);
    if (size > 0) {
        file.write(data, static_cast<uint32_t>(size));
    }
    std::string written;
    bool addedOne = false;
    {
        VxChunkStorage storage;
        if (!storage.attach(createAggregateStream(&file))) {
            check(contentsOf(file) == input);
            return 0;
        }
        walk(storage, "", 0);
        IVxStream* added = storage.createStream("fuzz-added");
        if (added) {
            addedOne = true;
            added->write("new", 3);
            delete added;
        }
        check(storage.close());
        written = contentsOf(file);
    }
    VxChunkStorage again;
    check(again.attach(createAggregateStream(&file)));
    IVxStream* added = again.openStream("FUZZ-ADDED");
    check((added != nullptr) == addedOne);
    delete added;
    check(again.close());
    check(contentsOf(file) == written);
    return 0;
}
