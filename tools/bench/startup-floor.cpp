// startup-floor: the least work any start-up of the show must do, timed part
// by part in one process, so the program's start-up can be set beside it in
// the same run:
//   1. SDL with a 640x480 OpenGL window and context, cleared and swapped once;
//   2. libpng decoding every picture of the asset table into memory;
//   3. libxmp loading the show's module.
// Each part prints its CPU time (every thread of the process, so Mesa's
// rasteriser threads count), its wall time, and the peak resident size after
// it. The memory floor is the resident size after part 1 (what SDL and Mesa
// keep) plus the pictures' bytes as the driver holds them (four bytes a texel,
// with every mipmap level where the asset table asks for them).
//
// Usage: startup-floor [FOLDER]   (FOLDER holds data/; default: the current one)

#include "Demo/DemoAssets.h"

#include <GL/gl.h>
#include <SDL.h>
#include <png.h>
#include <xmp.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>
#include <vector>

namespace {

struct Clock {
    double cpu = 0.0;
    double wall = 0.0;
};

double seconds(clockid_t id)
{
    timespec now{};
    clock_gettime(id, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

Clock now()
{
    return Clock{seconds(CLOCK_PROCESS_CPUTIME_ID), seconds(CLOCK_MONOTONIC)};
}

// A field of /proc/self/status in KiB (VmHWM is the peak, VmRSS the present).
long statusKiB(const char* field)
{
    FILE* status = fopen("/proc/self/status", "r");
    if (!status) {
        return -1;
    }
    char line[256];
    long value = -1;
    const size_t length = strlen(field);
    while (fgets(line, sizeof line, status)) {
        if (strncmp(line, field, length) == 0 && line[length] == ':') {
            value = strtol(line + length + 1, nullptr, 10);
            break;
        }
    }
    fclose(status);
    return value;
}

void printPart(const char* name, const Clock& start, const Clock& end)
{
    // Mapped files (the drivers' code) and anonymous memory apart: a
    // program that draws more touches more of the drivers' code.
    printf("%-8s cpu %.4f s  wall %.4f s  peak_rss %ld KiB  rss %ld KiB  (files %ld, anonymous %ld)\n", name,
           end.cpu - start.cpu, end.wall - start.wall, statusKiB("VmHWM"), statusKiB("VmRSS"), statusKiB("RssFile"),
           statusKiB("RssAnon"));
}

struct FileCloser {
    FILE* file;
    ~FileCloser()
    {
        if (file) {
            fclose(file);
        }
    }
};

struct PngReader {
    png_structp png = nullptr;
    png_infop info = nullptr;
    ~PngReader()
    {
        if (png) {
            png_destroy_read_struct(&png, info ? &info : nullptr, nullptr);
        }
    }
};

// Decodes one picture as the show stores it (8 or 16 bits a sample, no
// palette) into `pixels`; false with the cause on stderr.
bool decodePng(const std::string& path, std::vector<png_byte>& pixels, std::vector<png_bytep>& rows,
               png_uint_32& width, png_uint_32& height)
{
    FileCloser file{fopen(path.c_str(), "rb")};
    if (!file.file) {
        fprintf(stderr, "startup-floor: %s: %s\n", path.c_str(), strerror(errno));
        return false;
    }
    PngReader reader;
    reader.png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    reader.info = reader.png ? png_create_info_struct(reader.png) : nullptr;
    if (!reader.info) {
        fprintf(stderr, "startup-floor: %s: libpng could not start\n", path.c_str());
        return false;
    }
    if (setjmp(png_jmpbuf(reader.png))) {
        fprintf(stderr, "startup-floor: %s: libpng could not decode it\n", path.c_str());
        return false;
    }
    png_init_io(reader.png, file.file);
    png_read_info(reader.png, reader.info);
    png_set_interlace_handling(reader.png);
    png_read_update_info(reader.png, reader.info);
    width = png_get_image_width(reader.png, reader.info);
    height = png_get_image_height(reader.png, reader.info);
    const size_t rowBytes = png_get_rowbytes(reader.png, reader.info);
    pixels.resize(rowBytes * height);
    rows.resize(height);
    for (png_uint_32 y = 0; y < height; ++y) {
        rows[y] = pixels.data() + y * rowBytes;
    }
    png_read_image(reader.png, rows.data());
    png_read_end(reader.png, nullptr);
    return true;
}

// Bytes of a four-byte-a-texel texture, with its mipmap chain if asked.
uint64_t textureBytes(uint64_t width, uint64_t height, bool mipmap)
{
    uint64_t bytes = width * height * 4;
    while (mipmap && (width > 1 || height > 1)) {
        width = width > 1 ? width / 2 : 1;
        height = height > 1 ? height / 2 : 1;
        bytes += width * height * 4;
    }
    return bytes;
}

struct Sdl {
    SDL_Window* window = nullptr;
    SDL_GLContext context = nullptr;
    ~Sdl()
    {
        if (context) {
            SDL_GL_DeleteContext(context);
        }
        if (window) {
            SDL_DestroyWindow(window);
        }
        SDL_Quit();
    }
};

} // namespace

int main(int argc, char** argv)
{
    if (argc > 2 || (argc == 2 && argv[1][0] == '-')) {
        fprintf(stderr, "usage: startup-floor [FOLDER]   (FOLDER holds data/)\n");
        return 2;
    }
    const std::string folder = argc == 2 ? argv[1] : ".";
    const Clock begin = now();

    // 1. SDL and Mesa's own start.
    Sdl sdl;
    if (SDL_Init(SDL_INIT_VIDEO) != 0) {
        fprintf(stderr, "startup-floor: SDL could not start: %s\n", SDL_GetError());
        return 1;
    }
    sdl.window = SDL_CreateWindow("startup-floor", SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED, 640, 480,
                                  SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
    sdl.context = sdl.window ? SDL_GL_CreateContext(sdl.window) : nullptr;
    if (!sdl.context) {
        fprintf(stderr, "startup-floor: no OpenGL window: %s\n", SDL_GetError());
        return 1;
    }
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    SDL_GL_SwapWindow(sdl.window);
    const Clock afterSdl = now();
    const long baselineKiB = statusKiB("VmRSS");
    printPart("sdl", begin, afterSdl);

    // 2. Every picture decoded; one buffer reused, as a loader that uploads
    // each picture before the next would.
    std::vector<png_byte> pixels;
    std::vector<png_bytep> rows;
    uint64_t texture = 0;
    for (const DemoAsset& asset : DEMO_ASSETS) {
        std::string path = folder + "/" + asset.file;
        for (char& c : path) {
            c = c == '\\' ? '/' : c;
        }
        png_uint_32 width = 0;
        png_uint_32 height = 0;
        if (!decodePng(path, pixels, rows, width, height)) {
            return 1;
        }
        texture += textureBytes(width, height, asset.mipmap);
    }
    const Clock afterPng = now();
    printPart("png", afterSdl, afterPng);

    // 3. The module.
    const std::string module = folder + "/data/music.xm";
    xmp_context xmp = xmp_create_context();
    if (!xmp) {
        fprintf(stderr, "startup-floor: libxmp could not start\n");
        return 1;
    }
    const int loaded = xmp_load_module(xmp, module.c_str());
    if (loaded != 0) {
        fprintf(stderr, "startup-floor: %s: libxmp could not load it (error %d)\n", module.c_str(), loaded);
        xmp_free_context(xmp);
        return 1;
    }
    const Clock afterXmp = now();
    printPart("module", afterPng, afterXmp);
    xmp_release_module(xmp);
    xmp_free_context(xmp);

    printf("total    cpu %.4f s  wall %.4f s\n", afterXmp.cpu - begin.cpu, afterXmp.wall - begin.wall);
    printf("memory   baseline %ld KiB  textures %llu KiB (%zu pictures)  floor %llu KiB\n", baselineKiB,
           static_cast<unsigned long long>(texture / 1024), sizeof DEMO_ASSETS / sizeof DEMO_ASSETS[0],
           static_cast<unsigned long long>(baselineKiB + texture / 1024));
    return 0;
}
