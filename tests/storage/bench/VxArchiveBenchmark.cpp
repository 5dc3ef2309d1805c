// Loading and writing back an archive of 10,000 entries of mixed sizes,
// against reading and writing the same bytes as one file.
#include "engine/storage/IVxStream.h"
#include "engine/storage/VxChunkStorage.h"
#include "engine/storage/VxDynamicBlockStream.h"
#include "engine/storage/VxFileStream.h"
#include "engine/storage/VxRootStorage.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace {

// Of the 10,000 entries, the 100 with i % 100 == 0 get sizes up to 256 KiB and all others stay
// below 4096 bytes.
constexpr int ENTRY_COUNT = 10000;

// Builds the archive once, then copies its bytes into a plain file, so every benchmark works on
// exactly the same bytes; archiveSize sizes each buffer and each byte count.
struct ArchiveFixture {
    std::string folder;
    std::string archivePath;
    std::string plainPath;
    uint32_t archiveSize = 0;

    ArchiveFixture()
    {
        // A fixed folder name under the temporary folder, removed whole by the destructor.
        folder = (std::filesystem::temp_directory_path() / "vx_bench_archive").string();
        std::filesystem::create_directories(folder);
        archivePath = folder + "/entries.vxp";
        plainPath = folder + "/plain.bin";
        VxRootStorage files;
        IVxStorage* archive = files.createArchive(archivePath.c_str());
        // One buffer of 256 KiB serves every entry: each write takes a prefix of it, so a size
        // must stay below 256 * 1024, which the modulo two lines on ensures.
        std::vector<char> bytes(256 * 1024, 'v');
        unsigned seed = 12345;
        for (int i = 0; i < ENTRY_COUNT; ++i) {
            // 100 directories; sizes mostly small, some up to 256 KiB.
            const std::string directory = "dir" + std::to_string(i % 100);
            // Called on every pass, so each of the 100 directories is requested 100 times; the
            // result is not checked, so a repeated request does not stop the loop.
            archive->createDirectory(directory.c_str());
            // A fixed seed and step, with unsigned wrap-around, give the same sizes on every run.
            seed = seed * 1103515245u + 12345u;
            // The low 8 bits of the seed are dropped before the modulo; a size of 0 is possible
            // and writes an empty entry.
            const uint32_t size = (i % 100 == 0) ? (seed >> 8) % (256 * 1024) : (seed >> 8) % 4096;
            // Backslash separates directory and entry, e.g. i = 205 gives "dir5\entry205.bin".
            const std::string path = directory + "\\entry" + std::to_string(i) + ".bin";
            IVxStream* stream = archive->createStream(path.c_str());
            stream->write(bytes.data(), size);
            delete stream;
        }
        // The archive object is deleted before the file is reopened, so the size and the copy are
        // taken from the file it leaves behind.
        delete archive;
        IVxStream* written = files.openStream(archivePath.c_str());
        archiveSize = written->getSize();
        std::vector<char> copy(archiveSize);
        written->read(copy.data(), archiveSize);
        delete written;
        IVxStream* plain = files.createStream(plainPath.c_str());
        plain->write(copy.data(), archiveSize);
        delete plain;
    }
    ~ArchiveFixture() { std::filesystem::remove_all(folder); }
};

// A function-local static, built on the first call and destroyed at exit; main calls it before any
// timing.
ArchiveFixture& fixture()
{
    static ArchiveFixture instance;
    return instance;
}

// Open, load the whole tree, write it back through a temporary file, close.
void archiveLoadAndWriteBack(benchmark::State& state)
{
    VxRootStorage files;
    // Only openArchive and the delete are timed; all the loading and writing back happens inside
    // those two calls.
    for (auto _ : state) {
        IVxStorage* archive = files.openArchive(fixture().archivePath.c_str());
        if (!archive) {
            state.SkipWithError("archive did not open");
            break;
        }
        delete archive;
    }
    // Bytes per iteration are the archive's size in all four benchmarks, so their throughputs
    // compare directly.
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * fixture().archiveSize);
}

// The same bytes as one file: read whole, then replaced the same durable way.
void plainFileReadAndReplace(benchmark::State& state)
{
    VxRootStorage files;
    std::vector<char> bytes(fixture().archiveSize);
    for (auto _ : state) {
        IVxStream* stream = files.openStream(fixture().plainPath.c_str());
        stream->read(bytes.data(), fixture().archiveSize);
        // replaceContents is not on the stream interface, hence the cast of openStream's result to
        // the file stream type.
        static_cast<VxFileStream*>(stream)->replaceContents(bytes.data(), fixture().archiveSize);
        delete stream;
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * fixture().archiveSize);
}

// The same bytes as one file, read whole and written back in place.
void plainFileReadAndWrite(benchmark::State& state)
{
    VxRootStorage files;
    std::vector<char> bytes(fixture().archiveSize);
    for (auto _ : state) {
        IVxStream* stream = files.openStream(fixture().plainPath.c_str());
        stream->read(bytes.data(), fixture().archiveSize);
        // Rewinding makes the write overwrite the bytes just read instead of extending the file.
        stream->seek(0);
        stream->write(bytes.data(), fixture().archiveSize);
        delete stream;
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * fixture().archiveSize);
}

// Only the in-memory part: parse the tree and serialise it again.
void archiveParseAndSerialise(benchmark::State& state)
{
    VxRootStorage files;
    // The archive is read into memory once, outside the loop, so the iterations time no file
    // access.
    IVxStream* stream = files.openStream(fixture().archivePath.c_str());
    VxDynamicBlockStream image(0);
    image.allocate(fixture().archiveSize);
    stream->read(image.lock(), fixture().archiveSize);
    image.unlock();
    delete stream;
    VxDynamicBlockStream output(0);
    for (auto _ : state) {
        // A fresh root on every pass, so each parse starts from an empty tree.
        VxChunkNode root(nullptr);
        // The previous pass left the image positioned at its end.
        image.seek(0);
        root.read(image);
        output.allocate(fixture().archiveSize);
        root.write(output);
        // Keeps the compiler from discarding the serialised output.
        benchmark::DoNotOptimize(output.lock());
        output.unlock();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * fixture().archiveSize);
}

BENCHMARK(archiveLoadAndWriteBack)->Unit(benchmark::kMillisecond);
BENCHMARK(plainFileReadAndReplace)->Unit(benchmark::kMillisecond);
BENCHMARK(plainFileReadAndWrite)->Unit(benchmark::kMillisecond);
BENCHMARK(archiveParseAndSerialise)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
        return 1;
    }
    // The fixture is built here, before any timing starts.
    fixture();
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
