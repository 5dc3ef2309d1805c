/*
 * Keeps one hidden SDL window with an OpenGL compatibility context for the whole test process and
 * offers helpers that reset state, clear the screen, build nearest-filtered textures and read
 * pixels back. testOpenGL must succeed before any other helper runs, since they all issue GL calls
 * on the current context. The window and context live in file-scope globals: they are made on the
 * first call and closed by a gtest global environment when the run ends. Colours travel as
 * 0xRRGGBBAA words or TestPixel bytes.
 */
#include "support/VxTestGL.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace {
SDL_Window* gWindow = nullptr;
SDL_GLContext gContext = nullptr;
// Set before the first attempt, so a failed setup is never retried; later calls only report
// whether a context exists.
bool gTried = false;

// Closes the context and the window before the process ends, so that the
// driver's threads are gone before the leak check runs. The driver itself
// stays loaded.
class TestGLEnvironment : public testing::Environment {
public:
    void TearDown() override
    {
        if (gContext) {
            SDL_GL_MakeCurrent(gWindow, nullptr);
            SDL_GL_DeleteContext(gContext);
            gContext = nullptr;
        }
        if (gWindow) {
            SDL_DestroyWindow(gWindow);
            gWindow = nullptr;
        }
    }
};

// Registered during static initialisation, before any test runs; gtest takes ownership of the
// environment.
testing::Environment* const gEnvironment = testing::AddGlobalTestEnvironment(new TestGLEnvironment);

uint8_t toByte(float v)
{
    // Rounds to the nearest byte, e.g. 0.5 gives 127.5, which becomes 128.
    return static_cast<uint8_t>(std::lround(v * 255.0f));
}
} // namespace

bool testOpenGL()
{
    if (gTried) {
        // Later calls make the context current again in case a test switched it.
        if (gContext) {
            SDL_GL_MakeCurrent(gWindow, gContext);
        }
        return gContext != nullptr;
    }
    gTried = true;
    // Each failure returns false with SDL's reason on stderr; a window made before a failure is
    // left for TearDown to destroy.
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        fprintf(stderr, "SDL video: %s\n", SDL_GetError());
        return false;
    }
    // Loaded for the whole run: unloading the driver with the window leaks inside it.
    SDL_GL_LoadLibrary(nullptr);
    // Compatibility profile, because the helpers use fixed-function state such as GL_LIGHTING and
    // GL_TEXTURE_2D.
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_COMPATIBILITY);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 16);
    gWindow = SDL_CreateWindow("test", 0, 0, TEST_WIDTH, TEST_HEIGHT, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
    if (!gWindow) {
        fprintf(stderr, "SDL window: %s\n", SDL_GetError());
        return false;
    }
    gContext = SDL_GL_CreateContext(gWindow);
    if (!gContext) {
        fprintf(stderr, "GL context: %s\n", SDL_GetError());
        return false;
    }
    SDL_GL_MakeCurrent(gWindow, gContext);
    glViewport(0, 0, TEST_WIDTH, TEST_HEIGHT);
    return true;
}

void testResetGLDefaults()
{
    glViewport(0, 0, TEST_WIDTH, TEST_HEIGHT);
    glDisable(GL_BLEND);
    glDisable(GL_TEXTURE_2D);
    glDisable(GL_LIGHTING);
    glDisable(GL_CULL_FACE);
    glDepthMask(GL_TRUE);
    glDepthFunc(GL_LESS);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
}

void testClear(float r, float g, float b)
{
    glClearColor(r, g, b, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
}

TestPixel testReadPixel(int x, int yFromTop)
{
    glFinish();
    unsigned char rgba[4] = {};
    // GL rows count from the bottom, so yFromTop 0 reads row 479.
    glReadPixels(x, TEST_HEIGHT - 1 - yFromTop, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
    return TestPixel{rgba[0], rgba[1], rgba[2], rgba[3]};
}

TestPixel testReadUnit(float x, float y)
{
    // E.g. x = 0.5 gives column 320, and x = 1.0 gives 640, which is clamped to 639.
    int px = static_cast<int>(x * TEST_WIDTH);
    int py = static_cast<int>(y * TEST_HEIGHT);
    px = px < 0 ? 0 : (px >= TEST_WIDTH ? TEST_WIDTH - 1 : px);
    py = py < 0 ? 0 : (py >= TEST_HEIGHT ? TEST_HEIGHT - 1 : py);
    return testReadPixel(px, py);
}

GLuint testMakeTexture(int width, int height, const std::vector<uint32_t>& rgbaTopFirst)
{
    std::vector<unsigned char> bytes;
    for (uint32_t v : rgbaTopFirst) {
        // The top byte of 0xRRGGBBAA is red, so 0xFF000080 becomes the bytes 255, 0, 0, 128.
        bytes.push_back(static_cast<unsigned char>(v >> 24));
        bytes.push_back(static_cast<unsigned char>(v >> 16));
        bytes.push_back(static_cast<unsigned char>(v >> 8));
        bytes.push_back(static_cast<unsigned char>(v));
    }
    GLuint name = 0;
    glGenTextures(1, &name);
    glBindTexture(GL_TEXTURE_2D, name);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, bytes.data());
    return name;
}

GLuint testMakeSolidTexture(uint32_t rgba)
{
    // A 2 by 2 texture whose four texels all hold the one colour.
    return testMakeTexture(2, 2, std::vector<uint32_t>(4, rgba));
}

TestPixel testColour(uint32_t rgba)
{
    return TestPixel{static_cast<uint8_t>(rgba >> 24), static_cast<uint8_t>(rgba >> 16),
                     static_cast<uint8_t>(rgba >> 8), static_cast<uint8_t>(rgba)};
}

TestPixel testColourF(float r, float g, float b)
{
    return TestPixel{toByte(r), toByte(g), toByte(b), 255};
}

bool testNear(const TestPixel& a, const TestPixel& b, int tolerance)
{
    // Alpha is ignored, as it is in TestPixel's equality.
    return std::abs(a.r - b.r) <= tolerance && std::abs(a.g - b.g) <= tolerance && std::abs(a.b - b.b) <= tolerance;
}
