#pragma once
// A 640 by 480 offscreen OpenGL context for drawing tests, and helpers to
// make fixture textures and read pixels back.

#include <GL/gl.h>

#include <cstdint>
#include <vector>

constexpr int TEST_WIDTH = 640;
constexpr int TEST_HEIGHT = 480;

struct TestPixel {
    uint8_t r, g, b, a;
    bool operator==(const TestPixel& other) const
    {
        return r == other.r && g == other.g && b == other.b;
    }
};

// Creates the context once per process; false (with a reason printed) when none can be made.
bool testOpenGL();
// Blending, texturing, lighting and culling off, depth writes on with the
// default test, tight pixel packing, the whole window as viewport.
void testResetGLDefaults();
void testClear(float r, float g, float b);
// Pixel at screen position (x from the left, y from the top) of the back buffer.
TestPixel testReadPixel(int x, int yFromTop);
// Pixel at a point of the unit screen square.
TestPixel testReadUnit(float x, float y);
// A nearest-filtered RGBA texture of width by height pixels, rows top first.
GLuint testMakeTexture(int width, int height, const std::vector<uint32_t>& rgbaTopFirst);
GLuint testMakeSolidTexture(uint32_t rgba);
// 0xRRGGBBAA as a pixel (alpha ignored in comparisons).
TestPixel testColour(uint32_t rgba);
// A colour given as floats, as the framebuffer stores it.
TestPixel testColourF(float r, float g, float b);
// Every channel within tolerance.
bool testNear(const TestPixel& a, const TestPixel& b, int tolerance = 2);
