// The effects drawn offscreen at 640 by 480 and read back.

#include "DemoTestGL.h"

#include "Demo/DemoImage.h"
#include "Demo/DemoLocks.h"
#include "Demo/DemoPrism.h"
#include "Demo/DemoQuenvar.h"
#include "Demo/DemoRandom.h"
#include "Demo/DemoStars.h"
#include "Demo/DemoTolvin.h"

#include <GL/glu.h>
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

// Colours are 0xRRGGBBAA, the layout testMakeTexture takes; all three are fully opaque.
const uint32_t RED = 0xFF0000FF;
const uint32_t BLUE = 0x0000FFFF;
const uint32_t BLACK = 0x000000FF;

// Each test starts from reset GL state, and TearDown deletes every texture the test passed through
// keep.
class DemoRenderTest : public testing::Test {
protected:
    void SetUp() override
    {
        if (!testOpenGL()) {
            GTEST_SKIP() << "no OpenGL context";
        }
        testResetGLState();
    }
    void TearDown() override
    {
        if (!names.empty()) {
            glDeleteTextures(static_cast<GLsizei>(names.size()), names.data());
        }
    }
    // Returns its argument, so creating a texture and registering it for deletion fit in one
    // expression.
    GLuint keep(GLuint name)
    {
        names.push_back(name);
        return name;
    }
    std::vector<GLuint> names;
};

// A placement in screen fractions: x, y, width, height, each 0..1, turned into pixels by toPixels.
struct PlacementCase {
    const char* name;
    DemoRect rect;
};

// Rounds to the nearest pixel. The band's 0.2 to 0.8 across 640 gives columns 128 to 512, and 512
// is the first column outside.
int toPixels(float unit, int size)
{
    return static_cast<int>(std::lround(unit * static_cast<float>(size)));
}

TEST_F(DemoRenderTest, ImageCoversExactlyItsPlacementAndStandsUpright)
{
    const PlacementCase cases[] = {
        {"full screen", {0.0f, 0.0f, 1.0f, 1.0f}},
        {"band", {0.2f, 0.4f, 0.6f, 0.2f}},
        {"upper title line", {0.2f, 0.3f, 0.6f, 0.2f}},
        {"lower title line", {0.2f, 0.5f, 0.6f, 0.2f}},
        {"portrait", {0.0f, 0.2f, 0.4f, 0.8f}},
        {"caption", {0.4f, 0.6f, 0.6f, 0.4f}},
    };
    // Top row red, bottom row blue.
    const GLuint picture = keep(testMakeTexture(2, 2, {RED, RED, BLUE, BLUE}));
    // Each case redraws on black, then checks the four corner pixels inside and one pixel just
    // outside each side. An image one pixel too large, too small or flipped fails.
    for (const PlacementCase& c : cases) {
        SCOPED_TRACE(c.name);
        testClear(0.0f, 0.0f, 0.0f);
        DemoImage image(picture, c.rect, false);
        ASSERT_TRUE(image.render());
        const int left = toPixels(c.rect.x, TEST_WIDTH);
        const int top = toPixels(c.rect.y, TEST_HEIGHT);
        const int right = toPixels(c.rect.x + c.rect.width, TEST_WIDTH);     // exclusive
        const int bottom = toPixels(c.rect.y + c.rect.height, TEST_HEIGHT);  // exclusive
        const int midX = (left + right) / 2;
        const int midY = (top + bottom) / 2;
        // The texture's top row is red, so red at the top corners and blue at the bottom shows the
        // image is upright.
        EXPECT_EQ(testReadPixel(left, top), testColour(RED)) << "top left corner";
        EXPECT_EQ(testReadPixel(right - 1, top), testColour(RED)) << "top right corner";
        EXPECT_EQ(testReadPixel(left, bottom - 1), testColour(BLUE)) << "bottom left corner";
        EXPECT_EQ(testReadPixel(right - 1, bottom - 1), testColour(BLUE)) << "bottom right corner";
        // A side lying on the screen edge has no pixel outside it; the full-screen case checks
        // corners only.
        if (left > 0) {
            EXPECT_EQ(testReadPixel(left - 1, midY), testColour(BLACK)) << "left of it";
        }
        if (right < TEST_WIDTH) {
            EXPECT_EQ(testReadPixel(right, midY), testColour(BLACK)) << "right of it";
        }
        if (top > 0) {
            EXPECT_EQ(testReadPixel(midX, top - 1), testColour(BLACK)) << "above it";
        }
        if (bottom < TEST_HEIGHT) {
            EXPECT_EQ(testReadPixel(midX, bottom), testColour(BLACK)) << "below it";
        }
    }
}

TEST_F(DemoRenderTest, BlendingShowsWhatLiesBelowTransparentParts)
{
    // Left column opaque red, right column fully transparent green.
    const GLuint picture = keep(testMakeTexture(2, 1, {RED, 0x00FF0000}));
    struct Case {
        const char* name;
        bool blend;
        uint32_t right;
    };
    // With blending, the zero alpha lets the blue clear colour through. Without it, the green
    // texel is written and read back as opaque green.
    const Case cases[] = {
        {"blended: the clear colour shows through", true, BLUE},
        {"opaque: the transparent part is drawn", false, 0x00FF00FF},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        testClear(0.0f, 0.0f, 1.0f);
        DemoImage image(picture, DemoRect{0.0f, 0.0f, 1.0f, 1.0f}, c.blend);
        ASSERT_TRUE(image.render());
        // 0.25 across falls in the left texel and 0.75 in the right one.
        EXPECT_EQ(testReadUnit(0.25f, 0.5f), testColour(RED));
        EXPECT_EQ(testReadUnit(0.75f, 0.5f), testColour(c.right));
        // Drawing leaves no state behind for the next effect.
        EXPECT_FALSE(glIsEnabled(GL_BLEND));
        EXPECT_FALSE(glIsEnabled(GL_TEXTURE_2D));
        GLboolean depthWrites = GL_FALSE;
        glGetBooleanv(GL_DEPTH_WRITEMASK, &depthWrites);
        EXPECT_TRUE(depthWrites);
        GLint mode = 0;
        glGetIntegerv(GL_MATRIX_MODE, &mode);
        EXPECT_EQ(mode, GL_MODELVIEW);
    }
}

TEST_F(DemoRenderTest, FlashFillsTheScreenWithTheCurrentPicture)
{
    std::vector<GLuint> pictures;
    std::vector<uint32_t> colours;
    // Nineteen distinct colours: red i*13, green 255-i*11, blue i*7. All stay within a byte up to
    // i = 18, which gives 234, 57, 126.
    for (uint32_t i = 0; i < 19; ++i) {
        colours.push_back(((i * 13u) << 24) | ((255u - i * 11u) << 16) | ((i * 7u) << 8) | 0xFFu);
        pictures.push_back(keep(testMakeSolidTexture(colours.back())));
    }
    DemoFlash flash(pictures.data(), 19);
    // The four corners (the far ones just inside the edges) and the centre.
    const float points[][2] = {{0.0f, 0.0f}, {0.999f, 0.0f}, {0.0f, 0.999f}, {0.999f, 0.999f}, {0.5f, 0.5f}};
    // Twenty-one frames of 0.125 s each. The expected colour follows flash.current, so whichever
    // picture is current must cover all five points.
    for (int frame = 0; frame < 21; ++frame) {
        SCOPED_TRACE(testing::Message() << "frame " << frame);
        testClear(0.0f, 0.0f, 0.0f);
        ASSERT_TRUE(flash.render());
        for (const auto& p : points) {
            EXPECT_EQ(testReadUnit(p[0], p[1]), testColour(colours[flash.current])) << p[0] << ", " << p[1];
        }
        ASSERT_TRUE(flash.update(0.125f));
    }
}

TEST_F(DemoRenderTest, LockRingsTurnAboutTheCentre)
{
    // Compared with testNear, so small blending or rounding differences still pass.
    const TestPixel orange = testColourF(1.0f, 0.526f, 0.02f);
    const TestPixel green = testColourF(0.22f, 0.8f, 0.22f);
    const GLuint opaque = keep(testMakeSolidTexture(0xFFFFFFFF));
    // White with zero alpha, so a ring given this texture leaves no visible mark.
    const GLuint clear = keep(testMakeSolidTexture(0xFFFFFF00));
    struct Case {
        const char* name;
        int opaqueRing;    // -1: all rings opaque
        TestPixel centre;
    };
    const Case cases[] = {
        {"ring 3 is drawn last, on top", -1, green},
        {"ring 0 alone is orange", 0, orange},
        {"ring 1 alone is green, seen on the scene's dark green", 1, green},
        {"ring 2 alone is orange", 2, orange},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GLuint rings[4];
        for (int i = 0; i < 4; ++i) {
            // Case -1 makes every ring opaque; otherwise only the named ring is opaque.
            rings[i] = (c.opaqueRing < 0 || c.opaqueRing == i) ? opaque : clear;
        }
        testClear(0.0f, 0.0f, 0.0f);
        DemoLocks locks(rings);
        ASSERT_TRUE(locks.setup());
        ASSERT_TRUE(locks.render());
        EXPECT_TRUE(testNear(testReadUnit(0.5f, 0.5f), c.centre));
        // Still covered within 0.13 of the centre whatever the turn (the quad reaches 0.2).
        EXPECT_TRUE(testNear(testReadUnit(0.5f + 0.13f * 0.75f, 0.5f), c.centre));
        EXPECT_TRUE(testNear(testReadUnit(0.5f, 0.37f), c.centre));
        // Corners well beyond the rings keep the black clear colour.
        EXPECT_EQ(testReadUnit(0.05f, 0.05f), testColour(BLACK));
        EXPECT_EQ(testReadUnit(0.95f, 0.95f), testColour(BLACK));
    }
}

TEST_F(DemoRenderTest, OutlineIsWhiteAndFollowsTheShape)
{
    const TestPixel white = testColour(0xFFFFFFFF);
    DemoTolvin tolvin;
    ASSERT_TRUE(tolvin.setup());
    ASSERT_TRUE(tolvin.update(0.5f));
    ASSERT_TRUE(tolvin.update(0.5f));    // morph 1: the star at full size
    // Cleared to the colour the off-outline checks expect, so only the outline changes pixels.
    testClear(0.0f, 0.407f, 0.22f);
    ASSERT_TRUE(tolvin.render());
    // Outline coordinates -60..60 map onto the screen, y downwards.
    auto at = [](float x, float y) {
        return testReadPixel(static_cast<int>((x + 60.0f) / 120.0f * TEST_WIDTH),
                             static_cast<int>((y + 60.0f) / 120.0f * TEST_HEIGHT));
    };
    const float onOutline[][2] = {{-50, -50}, {-25, -37.5f}, {50, 50}, {37.5f, 25}, {-37.5f, -25}};
    for (const auto& p : onOutline) {
        EXPECT_EQ(at(p[0], p[1]), white) << "on the outline at " << p[0] << ", " << p[1];
    }
    // Points away from the outline must keep the clear colour, within testNear's tolerance.
    const float offOutline[][2] = {{0, 0}, {-55, 0}, {0, 55}, {-40, -10}};
    for (const auto& p : offOutline) {
        EXPECT_TRUE(testNear(at(p[0], p[1]), testColourF(0.0f, 0.407f, 0.22f)))
            << "off the outline at " << p[0] << ", " << p[1];
    }
    EXPECT_TRUE(glIsEnabled(GL_DEPTH_TEST)) << "the depth test comes back";
}

// 640 * 480 * 4 bytes, bottom row first as glReadPixels returns them. Frames are only compared
// with each other, so the row order does not matter.
std::vector<unsigned char> readFrame()
{
    std::vector<unsigned char> pixels(static_cast<size_t>(TEST_WIDTH) * TEST_HEIGHT * 4);
    glReadPixels(0, 0, TEST_WIDTH, TEST_HEIGHT, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    return pixels;
}

// Counts pixels that differ in red, green or blue, ignoring alpha. b must be at least as long as
// a.
size_t countDifferent(const std::vector<unsigned char>& a, const std::vector<unsigned char>& b)
{
    size_t different = 0;
    for (size_t i = 0; i + 3 < a.size(); i += 4) {
        different += (a[i] != b[i] || a[i + 1] != b[i + 1] || a[i + 2] != b[i + 2]) ? 1 : 0;
    }
    return different;
}

TEST_F(DemoRenderTest, EmblemFacesTheViewerAndTurnsOnceIn3Point6Seconds)
{
    const TestPixel orange = testColourF(1.0f, 0.526f, 0.02f);
    const TestPixel darkGreen = testColourF(0.0f, 0.407f, 0.22f);
    // A new emblem each time, advanced once by the given seconds, so the frame depends on that
    // time alone.
    auto drawAt = [](float seconds) {
        testClear(1.0f, 0.526f, 0.02f);
        DemoQuenvar emblem;
        EXPECT_TRUE(emblem.update(seconds));
        EXPECT_TRUE(emblem.render());
        return readFrame();
    };
    const std::vector<unsigned char> start = drawAt(0.0f);
    // Seen along z: the front of the outer frame 13 units away nearly fills
    // the height; its top and bottom bars cross the middle column.
    EXPECT_TRUE(testNear(testReadUnit(0.5f, 0.08f), darkGreen)) << "top bar";
    EXPECT_TRUE(testNear(testReadUnit(0.5f, 0.92f), darkGreen)) << "bottom bar";
    EXPECT_TRUE(testNear(testReadUnit(0.5f, 0.02f), orange)) << "above the frame";
    EXPECT_TRUE(testNear(testReadUnit(0.5f, 0.5f), orange)) << "through the middle";
    EXPECT_TRUE(testNear(testReadUnit(0.05f, 0.5f), orange)) << "beside the frame";
    const size_t total = static_cast<size_t>(TEST_WIDTH) * TEST_HEIGHT;
    // At 3.6 s, fewer than 307 of the 307200 pixels may differ from the start, which is one full
    // turn.
    EXPECT_LT(countDifferent(drawAt(3.6f), start), total / 1000) << "one full turn";
    // At 0.9 s, a quarter of 3.6, more than 15360 pixels must differ.
    EXPECT_GT(countDifferent(drawAt(0.9f), start), total / 20) << "a quarter turn";
}

TEST_F(DemoRenderTest, StarsAreOrangeSpritesAtTheirPoints)
{
    const GLuint dot = keep(testMakeSolidTexture(0xFFFFFFFF));
    // A fixed seed, so the star positions repeat on every run.
    demoSeedRandom(99);
    DemoStars stars(dot);
    ASSERT_TRUE(stars.setup());
    for (int advances = 0; advances < 3; ++advances) {
        SCOPED_TRACE(testing::Message() << advances << " advances");
        testClear(0.0f, 0.0f, 0.0f);
        ASSERT_TRUE(stars.render());
        // Each visible star's stored point, in screen fractions, must show orange. Repeating after
        // each advance checks that drawing follows the moved points.
        for (unsigned i = 0; i < stars.visible; ++i) {
            EXPECT_TRUE(testNear(testReadUnit(stars.points[i][0], stars.points[i][1]),
                                 testColourF(1.0f, 0.526f, 0.02f)))
                << "star " << i;
        }
        stars.advance();
    }
    EXPECT_FALSE(glIsEnabled(GL_TEXTURE_2D));
    EXPECT_TRUE(glIsEnabled(GL_DEPTH_TEST));
}

struct PrismCase {
    const char* name;
    float distance;
    float spin;
    float alpha;
    float background;   // grey level below the planes
    // {} zero-fills the viewport, and a zero width leaves the viewport as the whole window.
    GLint viewport[4];  // x, y, width, height; all 0: the whole window
};

// The prism as a viewer sees it: every one of its 63 planes added onto the
// picture, as its own three stacks draw them. Planes that cover the whole
// viewport may be drawn another way, but the picture must stay the same to
// the last bit, inside the cube, on its way out, turning, and where the
// sums clamp.
TEST_F(DemoRenderTest, PrismLooksTheSameAsEveryPlaneAddedOneByOne)
{
    const PrismCase cases[] = {
        {"viewer at the centre, faint", 0.0f, 0.0f, 0.02f, 0.0f, {}},
        {"viewer inside, a third of the way out", 33.0f, 0.0f, 0.04f, 0.0f, {}},
        {"viewer inside near the far side", 95.0f, 0.0f, 0.085f, 0.0f, {}},
        {"viewer inside, turned", 40.0f, 0.13f, 0.05f, 0.0f, {}},
        {"viewer inside, sums clamp on grey", 10.0f, 0.0f, 0.2f, 0.5f, {}},
        {"viewer inside, turned, sums clamp", 20.0f, -0.37f, 0.25f, 0.1f, {}},
        {"cube ahead, turned", 300.0f, 0.61f, 0.25f, 0.0f, {}},
        {"cube ahead, on grey", 150.0f, 0.0f, 0.1f, 0.3f, {}},
        {"viewer inside, turned, in a letterbox", 60.0f, 0.2f, 0.1f, 0.0f, {41, 0, 557, 480}},
        {"cube ahead, turned, in an odd-sized letterbox", 190.0f, 0.61f, 0.25f, 0.2f, {23, 17, 597, 431}},
    };
    // (s, 0, s) is a unit axis along the x-z diagonal. spin is in turns, so 0.25 means 90 degrees.
    const float s = 1.0f / std::sqrt(2.0f);
    for (const PrismCase& c : cases) {
        SCOPED_TRACE(c.name);
        DemoPrism prism;
        ASSERT_TRUE(prism.setup());
        prism.distance = c.distance;
        prism.spin = c.spin;
        prism.alpha = c.alpha;
        // The letterbox holds for both drawings and is reset only after the reference has been
        // read back.
        if (c.viewport[2] > 0) {
            glViewport(c.viewport[0], c.viewport[1], c.viewport[2], c.viewport[3]);
        }

        testClear(c.background, c.background, c.background);
        ASSERT_TRUE(prism.render());
        const std::vector<unsigned char> drawn = readFrame();

        testClear(c.background, c.background, c.background);
        // The reference drawing uses the same view and transform, then the three lists at
        // prism.lists, lists + 1 and lists + 2, in red, green and blue at the case's alpha.
        glPushMatrix();
        gluLookAt(0.0, 0.0, 0.0, 0.0, 0.0, -1.0, 0.0, 1.0, 0.0);
        glTranslatef(0.0f, 0.0f, -c.distance);
        glRotatef(c.spin * 360.0f, s, 0.0f, s);
        const GLfloat colours[3][3] = {{1.0f, 0.0f, 0.0f}, {0.0f, 1.0f, 0.0f}, {0.0f, 0.0f, 1.0f}};
        for (GLuint k = 0; k < 3; ++k) {
            glColor4f(colours[k][0], colours[k][1], colours[k][2], c.alpha);
            glCallList(prism.lists + k);
        }
        glPopMatrix();
        const std::vector<unsigned char> expected = readFrame();
        glViewport(0, 0, TEST_WIDTH, TEST_HEIGHT);

        size_t differing = 0;
        size_t first = 0;
        for (size_t i = 0; i < expected.size(); ++i) {
            // Every fourth byte is alpha and is skipped. differing++ == 0 is true only at the
            // first mismatch, so first keeps that index.
            if (i % 4 != 3 && drawn[i] != expected[i] && differing++ == 0) {
                first = i;
            }
        }
        // A byte index divided by 4 is a pixel index; modulo and division by the width give its
        // column and its row from the bottom.
        EXPECT_EQ(differing, 0u) << "first at pixel " << first / 4 % TEST_WIDTH << "," << first / 4 / TEST_WIDTH
                                 << " channel " << first % 4 << ": " << int(drawn[first]) << " not "
                                 << int(expected[first]);
        // The centre pixel's blue byte must exceed the background level; at background 0.5 it must
        // be above 128.5.
        EXPECT_GT(expected[(TEST_HEIGHT / 2 * TEST_WIDTH + TEST_WIDTH / 2) * 4 + 2], 255 * c.background + 1)
            << "the planes add to the picture's centre";
    }
}

} // namespace
