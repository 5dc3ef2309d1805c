// The cached shape lists, in a real offscreen context.

#include "DemoTestGL.h"

#include "Demo/DemoShapes.h"

#include <GL/gl.h>
#include <gtest/gtest.h>

#include <vector>

namespace {

// The shape-list cache is emptied before and after each test, so every test starts and ends with
// no cached lists.
class DemoShapesTest : public testing::Test {
protected:
    void SetUp() override
    {
        if (!testOpenGL()) {
            GTEST_SKIP() << "no OpenGL context";
        }
        releaseShapeLists();
        testResetGLState();
    }
    void TearDown() override { releaseShapeLists(); }
};

TEST_F(DemoShapesTest, SameSizeCompilesOnceAndReplays)
{
    solidCube(1.5);
    const double key = 1.5;
    // A lookup takes a kind and a key array with its length; here the single key is the size.
    const GLuint list = findShapeList(SHAPE_SOLID_CUBE, &key, 1);
    ASSERT_NE(list, 0u);
    EXPECT_TRUE(glIsList(list));
    solidCube(1.5);
    // The second call at 1.5 replays the cached list instead of compiling another.
    EXPECT_EQ(countShapeLists(SHAPE_SOLID_CUBE), 1u);
    EXPECT_EQ(findShapeList(SHAPE_SOLID_CUBE, &key, 1), list);
    // A nearly equal size is another size.
    solidCube(1.5000001);
    EXPECT_EQ(countShapeLists(SHAPE_SOLID_CUBE), 2u);
}

TEST_F(DemoShapesTest, EachKindKeepsItsOwnChain)
{
    struct Case {
        void (*draw)(double);
        int kind;
    };
    const Case cases[] = {
        {wireSphere, SHAPE_WIRE_SPHERE},
        {solidSphere, SHAPE_SOLID_SPHERE},
        {wireCube, SHAPE_WIRE_CUBE},
        {solidCube, SHAPE_SOLID_CUBE},
    };
    std::vector<GLuint> lists;
    const double key = 1.0;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "kind " << c.kind);
        c.draw(1.0);
        EXPECT_EQ(countShapeLists(c.kind), 1u);
        const GLuint list = findShapeList(c.kind, &key, 1);
        ASSERT_NE(list, 0u);
        // Lists of different kinds must never share a name.
        for (GLuint other : lists) {
            EXPECT_NE(list, other);
        }
        lists.push_back(list);
    }
    // Releasing deletes the GL lists themselves as well as the cache entries.
    releaseShapeLists();
    for (GLuint list : lists) {
        EXPECT_FALSE(glIsList(list));
    }
    EXPECT_EQ(countShapeLists(SHAPE_SOLID_SPHERE), 0u);
}

TEST_F(DemoShapesTest, UnknownKindsAreRefused)
{
    const double key = 1.0;
    // Kinds 5 and -1 are refused. 0 is the refusal value, since it is never a list name.
    EXPECT_EQ(addShapeList(5, &key, 1), 0u);
    EXPECT_EQ(findShapeList(5, &key, 1), 0u);
    EXPECT_EQ(findShapeList(-1, &key, 1), 0u);
}

// The whole frame after drawing, read back.
std::vector<unsigned char> frameOf(void (*draw)())
{
    // A fixed camera five units back, turned 30 degrees about (1, 1, 0), so every frame is drawn
    // under the same view.
    testClear(0.0f, 0.0f, 0.0f);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glTranslatef(0.0f, 0.0f, -5.0f);
    glRotatef(30.0f, 1.0f, 1.0f, 0.0f);
    glEnable(GL_CULL_FACE);      // front faces only: the winding must survive reordering too
    glColor3f(1.0f, 1.0f, 1.0f);
    draw();
    glDisable(GL_CULL_FACE);
    glLoadIdentity();
    // The whole RGBA frame, compared byte for byte with other frames.
    std::vector<unsigned char> pixels(static_cast<size_t>(TEST_WIDTH) * TEST_HEIGHT * 4);
    glReadPixels(0, 0, TEST_WIDTH, TEST_HEIGHT, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    return pixels;
}

TEST_F(DemoShapesTest, BoxBoundsInAnyOrderDrawTheSameBox)
{
    struct Case {
        const char* name;
        void (*ordered)();
        void (*reversed)();
    };
    // Reversing every bound on all three axes must give the same pixels, for filled faces and for
    // outlines alike.
    const Case cases[] = {
        {"faces", [] { drawBox(-1, 1, -1, 1, -1, 1, GL_QUADS); }, [] { drawBox(1, -1, 1, -1, 1, -1, GL_QUADS); }},
        {"outlines", [] { drawBox(-1, 1, -1, 1, -1, 1, GL_LINE_LOOP); },
         [] { drawBox(1, -1, 1, -1, 1, -1, GL_LINE_LOOP); }},
    };
    // A blank frame and a box cut short at z 0.5 show that the comparison would catch a box not
    // drawn at all or drawn with a wrong bound.
    const std::vector<unsigned char> empty = frameOf([] {});
    const std::vector<unsigned char> smaller = frameOf([] { drawBox(-1, 1, -1, 1, -1, 0.5, GL_QUADS); });
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<unsigned char> ordered = frameOf(c.ordered);
        EXPECT_NE(ordered, empty);
        EXPECT_NE(ordered, smaller);
        EXPECT_EQ(frameOf(c.reversed), ordered);
    }
}

TEST_F(DemoShapesTest, SolidCubeFacesOutwardsAndFillsItsSize)
{
    // A unit-edge cube seen face on at distance 2 under the 90 degree
    // perspective covers the centre of the screen; with front faces only
    // drawn, its faces must wind outwards to show.
    glEnable(GL_CULL_FACE);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glTranslatef(0.0f, 0.0f, -2.0f);
    glColor3f(1.0f, 1.0f, 1.0f);
    solidCube(1.0);
    glDisable(GL_CULL_FACE);
    glLoadIdentity();
    // White at the centre means a front face was drawn, while the corner keeps the black clear
    // colour.
    EXPECT_TRUE(testNear(testReadUnit(0.5f, 0.5f), testColour(0xFFFFFFFF)));
    EXPECT_TRUE(testNear(testReadUnit(0.1f, 0.1f), testColour(0x000000FF)));
}

} // namespace
