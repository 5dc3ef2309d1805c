// vxpack's pack, list and extract over one folder of 100,000 files and over
// 100 folders of 1,000 files each: the work must grow in step with the
// entries, not with their square.
#include "tools/vxpack/VxPack.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// A tree layout to build, pack and extract; both shapes give 100,000 one-byte files.
struct Shape {
    const char* name;
    int folders;   // 0: every file directly in the top folder
    int filesPerFolder;
};

// A benchmark's argument from DenseRange(0, 1) indexes this array, so adding a shape means
// widening those ranges.
const Shape SHAPES[] = {
    {"siblings", 0, 100000},
    {"folders", 100, 1000},
};

fs::path benchFolder()
{
    static const fs::path folder = fs::temp_directory_path() / "vx_bench_pack";
    return folder;
}

fs::path treeOf(const Shape& shape) { return benchFolder() / shape.name; }
// The archive sits beside its tree, not inside it, so packing the tree never picks up an archive.
fs::path archiveOf(const Shape& shape) { return benchFolder() / (std::string(shape.name) + ".vxp"); }

void writeFile(const fs::path& path)
{
    // The temporary stream writes one byte and closes at the end of the statement.
    std::ofstream(path, std::ios::binary) << 'x';
}

// The pointers taken from arguments stay valid for the whole call; normal output goes to /dev/null
// so that terminal writes are not timed, while errors still reach stderr.
int runTool(const std::vector<std::string>& arguments)
{
    std::vector<const char*> argv{"vxpack"};
    for (const std::string& argument : arguments) {
        argv.push_back(argument.c_str());
    }
    FILE* sink = fopen("/dev/null", "w");
    const int code = runVxpack(static_cast<int>(argv.size()), argv.data(), sink, stderr);
    fclose(sink);
    return code;
}

// Every tree and archive, made before any timing starts.
void makeFixtures()
{
    // Leftovers from an earlier run are cleared so that file counts stay exact.
    fs::remove_all(benchFolder());
    for (const Shape& shape : SHAPES) {
        const fs::path top = treeOf(shape);
        fs::create_directories(top);
        // Flat shape: e0 to e99999 directly in the top folder; for this shape the folder loop
        // below does not run.
        if (shape.folders == 0) {
            for (int i = 0; i < shape.filesPerFolder; ++i) {
                writeFile(top / ("e" + std::to_string(i)));
            }
        }
        for (int d = 0; d < shape.folders; ++d) {
            const fs::path folder = top / ("d" + std::to_string(d));
            fs::create_directories(folder);
            for (int i = 0; i < shape.filesPerFolder; ++i) {
                writeFile(folder / ("e" + std::to_string(i)));
            }
        }
        // The exit code is not checked here; a failed pack shows up later as a failing list or
        // extract.
        runTool({"pack", top.string(), archiveOf(shape).string()});
    }
}

void packTree(benchmark::State& state)
{
    const Shape& shape = SHAPES[state.range(0)];
    // Every iteration packs into the same target, replacing it.
    const std::string target = (benchFolder() / "packed.vxp").string();
    for (auto _ : state) {
        if (runTool({"pack", treeOf(shape).string(), target}) != VXPACK_OK) {
            state.SkipWithError("pack failed");
            break;
        }
    }
    state.SetLabel(shape.name);
}

void listArchive(benchmark::State& state)
{
    const Shape& shape = SHAPES[state.range(0)];
    for (auto _ : state) {
        if (runTool({"list", archiveOf(shape).string()}) != VXPACK_OK) {
            state.SkipWithError("list failed");
            break;
        }
    }
    state.SetLabel(shape.name);
}

void extractArchive(benchmark::State& state)
{
    const Shape& shape = SHAPES[state.range(0)];
    const fs::path target = benchFolder() / "extracted";
    for (auto _ : state) {
        // Removing the previous extraction is left out of the timing, so every timed extract
        // starts with no target folder.
        state.PauseTiming();
        fs::remove_all(target);
        state.ResumeTiming();
        if (runTool({"extract", archiveOf(shape).string(), target.string()}) != VXPACK_OK) {
            state.SkipWithError("extract failed");
            break;
        }
    }
    state.SetLabel(shape.name);
}

// A fixed count of three, since each run handles 100,000 files.
BENCHMARK(packTree)->DenseRange(0, 1)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(listArchive)->DenseRange(0, 1)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(extractArchive)->DenseRange(0, 1)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
        return 1;
    }
    makeFixtures();
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // Trees and archives are removed only after every benchmark has run.
    fs::remove_all(benchFolder());
    return 0;
}
