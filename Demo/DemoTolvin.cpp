/*
 * Keeps copies of six fixed polygons and draws one closed outline that slides linearly from the
 * outline held in points to the target shape. update cycles through a rest, one second of morph,
 * and a snap that copies the target's corners into points and moves target on, wrapping after the
 * last shape. outlineVertex blends the two outlines by morph, and render joins the blended
 * vertices as a line loop. Indices past a shape's last corner are clamped to that corner, so
 * shapes with different corner counts morph into one another.
 */
#include "Demo/DemoTolvin.h"

#include "engine/display/IVxDisplay.h"
#include "engine/kernel/IVxSystem.h"
#include "engine/kernel/VxEngine.h"

#include <GL/gl.h>
#include <GL/glu.h>

#include <cstdlib>
#include <cstring>

namespace {

// A four-pointed star, a cross, a hexagon, a notched square, a square and a
// triangle pointing down; x to the right, y downwards.
const DemoPoint SHAPE0[] = {{-50, -50}, {0, -25}, {50, -50}, {25, 0}, {50, 50}, {0, 25}, {-50, 50}, {-25, 0}};
const DemoPoint SHAPE1[] = {{-25, -50}, {25, -50}, {25, -25}, {50, -25}, {50, 25}, {25, 25},
                            {25, 50},   {-25, 50}, {-25, 25}, {-50, 25}, {-50, -25}, {-25, -25}};
const DemoPoint SHAPE2[] = {{-50, -25}, {0, -50}, {50, -25}, {50, 25}, {0, 50}, {-50, 25}};
const DemoPoint SHAPE3[] = {{-50, -50}, {-25, -50}, {0, -25}, {25, -50}, {50, -50}, {50, -25},
                            {25, 0},    {50, 25},   {50, 50}, {25, 50},  {0, 25},   {-25, 50},
                            {-50, 50},  {-50, 25},  {-25, 0}, {-50, -25}};
const DemoPoint SHAPE4[] = {{-50, -50}, {50, -50}, {50, 50}, {-50, 50}};
const DemoPoint SHAPE5[] = {{-50, -50}, {50, -50}, {0, 50}};

// count must equal the length of corners, because setup copies count points from it.
struct ShapeTable {
    const DemoPoint* corners;
    unsigned count;
};

const ShapeTable SHAPES[DemoTolvin::SHAPE_COUNT] = {
    {SHAPE0, 8}, {SHAPE1, 12}, {SHAPE2, 6}, {SHAPE3, 16}, {SHAPE4, 4}, {SHAPE5, 3},
};

unsigned lesser(unsigned a, unsigned b)
{
    return a < b ? a : b;
}

} // namespace

DemoTolvin::~DemoTolvin()
{
    release();
}

void DemoTolvin::release()
{
    free(points);
    points = nullptr;
    pointCount = 0;
    for (unsigned i = 0; i < shapeCount; ++i) {
        free(shapes[i].corners);
    }
    free(shapes);
    shapes = nullptr;
    shapeCount = 0;
}

bool DemoTolvin::setup()
{
    release();
    // calloc leaves every corners pointer null, so release, which frees shapeCount of them, can
    // still run after a failure partway through the loop below.
    shapes = static_cast<DemoOutline*>(calloc(SHAPE_COUNT, sizeof(DemoOutline)));
    if (!shapes) {
        return false;
    }
    shapeCount = SHAPE_COUNT;
    for (unsigned i = 0; i < SHAPE_COUNT; ++i) {
        const size_t bytes = SHAPES[i].count * sizeof(DemoPoint);
        shapes[i].corners = static_cast<DemoPoint*>(malloc(bytes));
        if (!shapes[i].corners) {
            release();
            return false;
        }
        memcpy(shapes[i].corners, SHAPES[i].corners, bytes);
        shapes[i].cornerCount = SHAPES[i].count;
    }
    vertexCount = shapes[0].cornerCount;
    // The first morph grows shape 0 out of the centre point.
    points = static_cast<DemoPoint*>(calloc(POINT_COUNT, sizeof(DemoPoint)));
    if (!points) {
        release();
        return false;
    }
    pointCount = POINT_COUNT;
    return true;
}

bool DemoTolvin::update(float seconds)
{
    if (!VxEffectObject::update(seconds)) {
        return false;
    }
    if (shapeCount == 0) {
        return true;
    }
    // Once the rest has run out, hold stays at or below zero, so later calls fall straight through
    // to the morph until the next snap resets it.
    if (hold != 0.0f) {
        hold -= seconds;
        if (hold > 0.0f) {
            return true;
        }
    }
    morph += seconds;
    // Time past 1.0 is dropped, so render only ever sees morph between 0 and 1.
    if (morph <= 1.0f) {
        return true;
    }
    // The target is reached: it becomes the outline being left.
    morph = 0.0f;
    const DemoOutline& reached = shapes[target];
    vertexCount = reached.cornerCount;
    for (unsigned i = 0; i < pointCount; ++i) {
        // vertexCount already holds the reached shape's count here, so surplus points pile up on
        // its last corner.
        points[i] = reached.corners[lesser(i, vertexCount - 1)];
    }
    target = (target + 1) % shapeCount;
    // For example, when the hexagon is reached and the 16-corner shape comes next, vertexCount
    // goes from 6 to 16, and points 6 to 15 all start at (-50, 25).
    if (vertexCount < shapes[target].cornerCount) {
        vertexCount = shapes[target].cornerCount;
    }
    hold = REST_SECONDS;
    return true;
}

DemoPoint DemoTolvin::outlineVertex(unsigned i) const
{
    if (shapeCount == 0 || i >= pointCount) {
        return DemoPoint{0.0f, 0.0f};
    }
    const DemoOutline& shape = shapes[target];
    const DemoPoint& from = points[i];
    const DemoPoint& to = shape.corners[lesser(i, shape.cornerCount - 1)];
    // With morph 0.25, moving from (0, 0) towards (-50, -50) gives (-12.5, -12.5).
    return DemoPoint{(1.0f - morph) * from.x + morph * to.x, (1.0f - morph) * from.y + morph * to.y};
}

bool DemoTolvin::render()
{
    if (!VxEffectObject::render()) {
        return false;
    }
    if (shapeCount == 0) {
        return true;
    }
    glPushAttrib(GL_DEPTH_BUFFER_BIT | GL_LINE_BIT);
    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    glLoadIdentity();
    // Flips y so that it grows downwards, and leaves a margin of 10 around the shapes, which reach
    // 50 either way.
    gluOrtho2D(-60.0, 60.0, 60.0, -60.0);
    glColor3f(1.0f, 1.0f, 1.0f);
    glDisable(GL_DEPTH_TEST);
    // Three of the picture's own pixels at whatever size it is shown.
    IVxDisplay* display = gSystem ? gSystem->getDisplay() : nullptr;
    glLineWidth(3.0f * (display ? display->getPixelScale() : 1.0f));
    const unsigned drawn = lesser(vertexCount, pointCount);
    glBegin(GL_LINE_LOOP);
    for (unsigned i = 0; i < drawn; ++i) {
        const DemoPoint vertex = outlineVertex(i);
        glVertex2f(vertex.x, vertex.y);
    }
    glEnd();
    // Pops the projection pushed above; the modelview was not touched and needs no pop.
    glPopMatrix();
    glMatrixMode(GL_MODELVIEW);
    glPopAttrib();
    return true;
}
