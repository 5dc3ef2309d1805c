// Display benchmarks: one empty frame (clear and present) on SDL's offscreen
// driver, and PNG decoding with upload through the engine against libpng
// decoding the same files alone. Run with SDL_VIDEODRIVER=offscreen.

#include "engine/display/VxDisplay.h"
#include "engine/kernel/VxEngine.h"
#include "engine/kernel/VxError.h"
#include "engine/kernel/VxServer.h"
#include "engine/storage/IVxInputStream.h"
#include "platform/os/VxOsDialogs.h"

#include <GL/gl.h>
#include <benchmark/benchmark.h>
#include <png.h>

#include <algorithm>
#include <csetjmp>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

namespace {

// An IVxInputStream over a byte vector held by reference, so the vector must outlive the stream;
// engineLoad makes one per file per iteration, so each load starts at position 0.
class MemoryInput : public IVxInputStream {
public:
    explicit MemoryInput(const std::vector<uint8_t>& bytes_) : bytes(bytes_) {}
    uint32_t read(void* buffer, uint32_t length) override
    {
        // position never passes getSize(), so the subtraction cannot wrap: with 100 bytes at
        // position 90, a request for 20 copies 10, and a request at the end returns 0.
        const uint32_t count = std::min<uint32_t>(length, getSize() - position);
        if (count > 0) {
            memcpy(buffer, bytes.data() + position, count);
            position += count;
        }
        return count;
    }
    bool seek(uint32_t to) override
    {
        // A target past the end is clamped to the end and reported as false, which leaves the
        // stream at its end.
        position = std::min(to, getSize());
        return to <= getSize();
    }
    uint32_t skip(uint32_t count) override
    {
        // Skipping stops at the end in the same way and returns how many bytes were passed over.
        const uint32_t done = std::min<uint32_t>(count, getSize() - position);
        position += done;
        return done;
    }
    bool isEnd() override { return position >= getSize(); }
    uint32_t getSize() override { return static_cast<uint32_t>(bytes.size()); }
    uint32_t getPosition() override { return position; }

private:
    const std::vector<uint8_t>& bytes;
    uint32_t position = 0;
};

// The engine with a windowed 640 by 480 display, made once.
struct Engine {
    // Button 7 is the one the display tests name NO, so the fullscreen question opens a window;
    // the dialogs are set first because creating the display asks the question.
    Engine()
    {
        dialogs.answerButton(7);
        vxSetDialogs(&dialogs);
        createError();
        createServer();
        display.reset(VxDisplay::create(640, 480));
    }
    ~Engine()
    {
        // The display goes first, while the engine it was made in still exists, and the log path
        // is taken while gError can still be asked for it.
        display.reset();
        const std::string log = gError ? static_cast<VxError*>(gError)->getLogPath() : "";
        destroyEngine();
        vxSetDialogs(nullptr);
        if (!log.empty()) {
            std::remove(log.c_str());
        }
    }
    VxScriptedDialogs dialogs;
    std::unique_ptr<VxDisplay> display;
};

Engine& engine()
{
    // Built by the first benchmark that asks and torn down at program exit, so all benchmarks
    // share one display.
    static Engine instance;
    return instance;
}

// The 8- and 16-bit grey, grey-alpha, RGB and RGBA files of the PNG suite.
const std::vector<std::vector<uint8_t>>& suiteFiles()
{
    // Read once on first use; the folder comes from VX_TESTDATA when it is set, else from the
    // build's default test data path.
    static const std::vector<std::vector<uint8_t>> files = [] {
        const char* root = getenv("VX_TESTDATA");
        const std::string folder = std::string(root ? root : VX_DEFAULT_TESTDATA) + "/pngsuite";
        std::vector<std::vector<uint8_t>> result;
        for (const auto& entry : std::filesystem::directory_iterator(folder)) {
            const std::string name = entry.path().filename().string();
            // Names beginning with x are the suite's deliberately broken files.
            if (entry.path().extension() != ".png" || name[0] == 'x') {
                continue;
            }
            std::ifstream file(entry.path(), std::ios::binary);
            std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
            // In a PNG the IHDR bit depth sits at byte 24 and the colour type at byte 25; colour
            // types 0, 2, 4 and 6 are grey, RGB, grey-alpha and RGBA, so palette files and depths
            // below 8 are left out.
            if (bytes.size() > 26 && (bytes[25] == 0 || bytes[25] == 2 || bytes[25] == 4 || bytes[25] == 6) &&
                (bytes[24] == 8 || bytes[24] == 16)) {
                result.push_back(std::move(bytes));
            }
        }
        return result;
    }();
    return files;
}

// libpng write callback: appends each piece of encoded bytes to the vector passed as the io
// pointer.
void writeToVector(png_structp png, png_bytep data, png_size_t length)
{
    std::vector<uint8_t>* out = static_cast<std::vector<uint8_t>*>(png_get_io_ptr(png));
    out->insert(out->end(), data, data + length);
}

// Output goes to memory, so there is nothing to flush.
void flushNothing(png_structp) {}

// Encodes a size by size 8-bit RGBA PNG into out, using row as scratch that must hold size * 4
// bytes; a libpng error jumps back to the setjmp and yields false.
bool writeRgba(std::vector<uint8_t>& out, std::vector<uint8_t>& row, uint32_t size)
{
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return false;
    }
    png_set_write_fn(png, &out, writeToVector, flushNothing);
    png_set_IHDR(png, info, size, size, 8, PNG_COLOR_TYPE_RGB_ALPHA, PNG_INTERLACE_NONE,
        PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    for (uint32_t y = 0; y < size; ++y) {
        for (uint32_t x = 0; x < size * 4; ++x) {
            // A fixed arithmetic pattern, so every run encodes the same pictures.
            row[x] = static_cast<uint8_t>((x * x + y * 31) ^ (x >> 3));
        }
        png_write_row(png, row.data());
    }
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return true;
}

// Four 512 by 512 RGBA pictures, the size of the production's larger images.
const std::vector<std::vector<uint8_t>>& largeFiles()
{
    static const std::vector<std::vector<uint8_t>> files = [] {
        // The four pictures are built on first use, outside any timed loop, and share one
        // 2048-byte row.
        std::vector<std::vector<uint8_t>> result(4);
        std::vector<uint8_t> row(512 * 4);
        for (auto& file : result) {
            writeRgba(file, row, 512);
        }
        return result;
    }();
    return files;
}

// Read cursor over an encoded file, given to libpng as the io pointer for plainRead.
struct PlainInput {
    const std::vector<uint8_t>* bytes;
    size_t position;
};

void plainRead(png_structp png, png_bytep data, png_size_t length)
{
    PlainInput* input = static_cast<PlainInput*>(png_get_io_ptr(png));
    // A read past the end raises a libpng error, which jumps back to plainDecode's setjmp and
    // makes it return false.
    if (input->position + length > input->bytes->size()) {
        png_error(png, "short");
    }
    memcpy(data, input->bytes->data() + input->position, length);
    input->position += length;
}

// libpng alone: the same decoding (whole image, 16-bit samples swapped).
bool plainDecode(const std::vector<uint8_t>& bytes)
{
    PlainInput input{&bytes, 0};
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    png_infop endInfo = png_create_info_struct(png);
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_read_struct(&png, &info, &endInfo);
        return false;
    }
    png_set_read_fn(png, &input, plainRead);
    // Reads the whole image into libpng's row pointers with 16-bit samples byte-swapped;
    // DoNotOptimize keeps the rows from being treated as unused.
    png_read_png(png, info, PNG_TRANSFORM_SWAP_ENDIAN, nullptr);
    benchmark::DoNotOptimize(png_get_rows(png, info));
    png_destroy_read_struct(&png, &info, &endInfo);
    return true;
}

void BM_EmptyFrame(benchmark::State& state)
{
    VxDisplay* display = engine().display.get();
    // Nothing is timed when the engine could not open its display.
    if (!display) {
        state.SkipWithError("no display");
        return;
    }
    for (auto _ : state) {
        // Each iteration clears to one colour and presents, so the time is that of an empty frame.
        glClearColor(0.0f, 0.407f, 0.22f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT);
        display->present();
    }
}
BENCHMARK(BM_EmptyFrame)->Unit(benchmark::kMicrosecond);

void engineLoad(benchmark::State& state, const std::vector<std::vector<uint8_t>>& files)
{
    VxDisplay* display = engine().display.get();
    if (!display || files.empty()) {
        state.SkipWithError("no display or no files");
        return;
    }
    // One texture stays bound for the whole run and is deleted after it.
    GLuint texture = 0;
    glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_2D, texture);
    for (auto _ : state) {
        for (const auto& bytes : files) {
            // A fresh stream per file, so each load reads from the start.
            MemoryInput stream(bytes);
            if (!display->loadTexture(stream, false)) {
                // SkipWithError ends the state loop at its next check, so the break only has to
                // leave the file loop.
                state.SkipWithError("a file did not load");
                break;
            }
        }
        // Uploads are queued: the time counts only once OpenGL has them.
        glFinish();
    }
    glDeleteTextures(1, &texture);
    // Reported beside the timings, so the time per iteration can be divided by the number of
    // files.
    state.counters["files"] = static_cast<double>(files.size());
}

void plainLoad(benchmark::State& state, const std::vector<std::vector<uint8_t>>& files)
{
    for (auto _ : state) {
        for (const auto& bytes : files) {
            if (!plainDecode(bytes)) {
                state.SkipWithError("a file did not decode");
                break;
            }
        }
    }
    state.counters["files"] = static_cast<double>(files.size());
}

// Each data set is measured through the engine and with libpng alone, comparing the same bytes
// side by side.
void BM_SuiteThroughEngine(benchmark::State& state) { engineLoad(state, suiteFiles()); }
void BM_SuiteLibpngAlone(benchmark::State& state) { plainLoad(state, suiteFiles()); }
void BM_LargeThroughEngine(benchmark::State& state) { engineLoad(state, largeFiles()); }
void BM_LargeLibpngAlone(benchmark::State& state) { plainLoad(state, largeFiles()); }
BENCHMARK(BM_SuiteThroughEngine)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SuiteLibpngAlone)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_LargeThroughEngine)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_LargeLibpngAlone)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
