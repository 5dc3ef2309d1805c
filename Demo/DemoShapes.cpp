/*
 * Caches one display list per shape size, in one linked chain per kind; each entry holds a list
 * name and a malloc'd copy of its keys. callShape looks a size up with findShapeList and, on a
 * miss, reserves a name with addShapeList and compiles it while drawing it. Entries are only
 * freed, together with their lists, by releaseShapeLists. Spheres come from GLU quadrics, cubes
 * from drawBox.
 */
#include "Demo/DemoShapes.h"

#include <GL/glu.h>

#include <cstdlib>
#include <cstring>

namespace {

struct ShapeList {
    GLuint list;
    ShapeList* next;
    unsigned keyCount;
    double* keys;
};

// The chains are indexed by the kind's value, so there are 12 slots of which only 0, 1, 10 and 11
// are used; isKnownKind guards each index.
constexpr int KIND_COUNT = SHAPE_SOLID_CUBE + 1;
constexpr int SPHERE_SLICES = 16;
constexpr int SPHERE_STACKS = 16;

ShapeList* gChains[KIND_COUNT] = {};

bool isKnownKind(int kind)
{
    return kind == SHAPE_WIRE_SPHERE || kind == SHAPE_WIRE_CUBE || kind == SHAPE_SOLID_SPHERE ||
           kind == SHAPE_SOLID_CUBE;
}

bool keysEqual(const ShapeList& entry, const double* keys, unsigned keyCount)
{
    if (entry.keyCount != keyCount) {
        return false;
    }
    for (unsigned i = 0; i < keyCount; ++i) {
        if (entry.keys[i] != keys[i]) {   // exact: another size compiles another list
            return false;
        }
    }
    return true;
}

void drawSphere(double radius, GLenum style)
{
    GLUquadric* quadric = gluNewQuadric();
    if (!quadric) {
        return;
    }
    gluQuadricDrawStyle(quadric, style);
    if (style == GLU_FILL) {
        gluQuadricNormals(quadric, GLU_SMOOTH);
    }
    gluSphere(quadric, radius, SPHERE_SLICES, SPHERE_STACKS);
    gluDeleteQuadric(quadric);
}

void drawShape(int kind, double value)
{
    // Half the edge: a cube of size 2 spans -1 to 1 on every axis.
    const double h = value / 2.0;
    switch (kind) {
    case SHAPE_WIRE_SPHERE:
        drawSphere(value, GLU_LINE);
        break;
    case SHAPE_SOLID_SPHERE:
        drawSphere(value, GLU_FILL);
        break;
    case SHAPE_WIRE_CUBE:
        drawBox(-h, h, -h, h, -h, h, GL_LINE_LOOP);
        break;
    case SHAPE_SOLID_CUBE:
        drawBox(-h, h, -h, h, -h, h, GL_QUADS);
        break;
    default:
        break;
    }
}

// Replays the cached list, or compiles it while drawing the first time.
void callShape(int kind, double value)
{
    const GLuint found = findShapeList(kind, &value, 1);
    if (found != 0) {
        glCallList(found);
        return;
    }
    // The name is reserved before compiling; if the entry cannot be allocated, nothing is drawn on
    // this call.
    const GLuint list = addShapeList(kind, &value, 1);
    if (list == 0) {
        return;
    }
    // GL_COMPILE_AND_EXECUTE draws the shape as it records it, so the first call shows the same
    // picture as later replays.
    glNewList(list, GL_COMPILE_AND_EXECUTE);
    drawShape(kind, value);
    glEndList();
}

} // namespace

void wireSphere(double radius)
{
    callShape(SHAPE_WIRE_SPHERE, radius);
}

void solidSphere(double radius)
{
    callShape(SHAPE_SOLID_SPHERE, radius);
}

void wireCube(double size)
{
    callShape(SHAPE_WIRE_CUBE, size);
}

void solidCube(double size)
{
    callShape(SHAPE_SOLID_CUBE, size);
}

void drawBox(double x0, double x1, double y0, double y1, double z0, double z1, GLenum primitive)
{
    // Sorting each pair puts x0, y0 and z0 on the low side, which the fixed normals rely on: face
    // 0 is the x0 side with normal -x.
    if (x0 > x1) {
        const double t = x0;
        x0 = x1;
        x1 = t;
    }
    if (y0 > y1) {
        const double t = y0;
        y0 = y1;
        y1 = t;
    }
    if (z0 > z1) {
        const double t = z0;
        z0 = z1;
        z1 = t;
    }
    const GLdouble corners[8][3] = {
        {x0, y0, z0}, {x0, y0, z1}, {x0, y1, z1}, {x0, y1, z0},
        {x1, y0, z0}, {x1, y0, z1}, {x1, y1, z1}, {x1, y1, z0},
    };
    static const GLdouble normals[6][3] = {
        {-1, 0, 0}, {0, 1, 0}, {1, 0, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, -1},
    };
    static const int faces[6][4] = {
        {0, 1, 2, 3}, {3, 2, 6, 7}, {7, 6, 5, 4}, {4, 5, 1, 0}, {5, 6, 2, 1}, {7, 4, 0, 3},
    };
    for (int face = 0; face < 6; ++face) {
        glBegin(primitive);
        for (int corner = 0; corner < 4; ++corner) {
            glNormal3dv(normals[face]);
            glVertex3dv(corners[faces[face][corner]]);
        }
        glEnd();
    }
}

GLuint findShapeList(int kind, const double* keys, unsigned keyCount)
{
    if (!isKnownKind(kind)) {
        return 0;
    }
    for (const ShapeList* entry = gChains[kind]; entry; entry = entry->next) {
        if (keysEqual(*entry, keys, keyCount)) {
            return entry->list;
        }
    }
    return 0;
}

GLuint addShapeList(int kind, const double* keys, unsigned keyCount)
{
    if (!isKnownKind(kind)) {
        return 0;
    }
    ShapeList* entry = static_cast<ShapeList*>(malloc(sizeof(ShapeList)));
    // At least one double, so malloc never gets a size of 0, where it may return null and look
    // like a failure.
    double* copy = static_cast<double*>(malloc(sizeof(double) * (keyCount ? keyCount : 1)));
    if (!entry || !copy) {
        free(entry);
        free(copy);
        return 0;
    }
    if (keyCount != 0) {
        memcpy(copy, keys, sizeof(double) * keyCount);
    }
    entry->list = glGenLists(1);
    entry->next = gChains[kind];
    entry->keyCount = keyCount;
    entry->keys = copy;
    gChains[kind] = entry;
    return entry->list;
}

unsigned countShapeLists(int kind)
{
    if (!isKnownKind(kind)) {
        return 0;
    }
    unsigned count = 0;
    for (const ShapeList* entry = gChains[kind]; entry; entry = entry->next) {
        ++count;
    }
    return count;
}

void releaseShapeLists()
{
    // A reference to each slot, so the loop leaves every chain null and the cache empty, ready to
    // be filled again.
    for (ShapeList*& head : gChains) {
        while (head) {
            ShapeList* entry = head;
            head = entry->next;
            glDeleteLists(entry->list, 1);
            free(entry->keys);
            free(entry);
        }
    }
}
