#include "Demo/DemoPrism.h"

#include <GL/glu.h>

#include <algorithm>
#include <cmath>

namespace {

constexpr int PLANE_COUNT = 21;
constexpr float HALF_SIZE = 100.0f;
constexpr float PLANE_SPACING = 10.0f;
constexpr float ALPHA_PER_SECOND = 1.0f / 28.0f;
constexpr float DISTANCE_PER_SECOND = 300.0f / 7.0f;
constexpr float BACKWARD_TURNS_PER_SECOND = 2.0f;
constexpr float FORWARD_TURNS_PER_SECOND = 0.5f;

// Corner k (0 to 3) of plane i of the stack across the given axis (0 x, 1 y, 2 z).
void planeCorner(int axis, int i, int k, float corner[3])
{
    const float h = HALF_SIZE;
    const float c = static_cast<float>(i) * PLANE_SPACING - h;
    const float u = (k == 0 || k == 3) ? -h : h;
    const float v = k < 2 ? -h : h;
    corner[axis] = c;
    corner[axis == 0 ? 1 : 0] = u;
    corner[axis == 2 ? 1 : 2] = v;
}

// The planes are added onto the picture and write no depth. Nothing else
// drawn so far can hide them, so the depth test is left off: it would only
// cost.
void beginPlanes()
{
    glPushAttrib(GL_COLOR_BUFFER_BIT | GL_ENABLE_BIT | GL_DEPTH_BUFFER_BIT);
    glDisable(GL_CULL_FACE);
    glDisable(GL_DEPTH_TEST);
    glDepthMask(GL_FALSE);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE);
}

void drawPlane(int axis, int i)
{
    for (int k = 0; k < 4; ++k) {
        float corner[3];
        planeCorner(axis, i, k, corner);
        glVertex3fv(corner);
    }
}

void compilePlanes(GLuint list, int axis)
{
    glNewList(list, GL_COMPILE);
    // Part of the list, so every call draws the same way.
    beginPlanes();
    glBegin(GL_QUADS);
    for (int i = 0; i < PLANE_COUNT; ++i) {
        drawPlane(axis, i);
    }
    glEnd();
    glPopAttrib();
    glEndList();
}

// Whether the plane, under the given modelview-projection matrix (column
// major), covers every pixel of the viewport: all of it between the near and
// far planes, and the viewport's corners strictly inside its picture. Such a
// plane adds its colour to every pixel exactly once.
bool coversViewport(const GLfloat* m, int axis, int i)
{
    constexpr float MARGIN = 1e-3f;   // well under a pixel, so no edge is near a pixel centre
    float x[4];
    float y[4];
    for (int k = 0; k < 4; ++k) {
        float p[3];
        planeCorner(axis, i, k, p);
        const float cx = m[0] * p[0] + m[4] * p[1] + m[8] * p[2] + m[12];
        const float cy = m[1] * p[0] + m[5] * p[1] + m[9] * p[2] + m[13];
        const float cz = m[2] * p[0] + m[6] * p[1] + m[10] * p[2] + m[14];
        const float cw = m[3] * p[0] + m[7] * p[1] + m[11] * p[2] + m[15];
        if (cw <= 0.0f || cz < -cw || cz > cw) {
            return false;
        }
        x[k] = cx / cw;
        y[k] = cy / cw;
    }
    // The picture is a convex quad; each viewport corner must lie inside
    // every edge, on the same side as the quad's winding.
    const float winding = (x[1] - x[0]) * (y[2] - y[0]) - (y[1] - y[0]) * (x[2] - x[0]);
    if (winding == 0.0f) {
        return false;
    }
    const float corners[4][2] = {{-1.0f, -1.0f}, {1.0f, -1.0f}, {1.0f, 1.0f}, {-1.0f, 1.0f}};
    for (int e = 0; e < 4; ++e) {
        const int n = (e + 1) % 4;
        const float ex = x[n] - x[e];
        const float ey = y[n] - y[e];
        const float length = std::sqrt(ex * ex + ey * ey);
        for (const auto& corner : corners) {
            const float side = (ex * (corner[1] - y[e]) - ey * (corner[0] - x[e])) / length;
            if ((winding > 0.0f ? side : -side) <= MARGIN) {
                return false;
            }
        }
    }
    return true;
}

// glMultMatrix order: a times b, column major.
void multiply(const GLfloat* a, const GLfloat* b, GLfloat* out)
{
    for (int column = 0; column < 4; ++column) {
        for (int row = 0; row < 4; ++row) {
            float sum = 0.0f;
            for (int k = 0; k < 4; ++k) {
                sum += a[k * 4 + row] * b[column * 4 + k];
            }
            out[column * 4 + row] = sum;
        }
    }
}

} // namespace

DemoPrism::~DemoPrism()
{
    if (lists != 0) {
        glDeleteLists(lists, 3);
    }
}

bool DemoPrism::setup()
{
    if (lists != 0) {
        glDeleteLists(lists, 3);
    }
    lists = glGenLists(3);
    for (int k = 0; k < 3; ++k) {
        compilePlanes(lists + static_cast<GLuint>(k), k);
    }
    return true;
}

bool DemoPrism::update(float seconds)
{
    if (!VxEffectObject::update(seconds)) {
        return false;
    }
    if (phase == 0) {
        alpha += seconds * ALPHA_PER_SECOND;
        if (alpha > MAX_ALPHA) {
            alpha = MAX_ALPHA;
        }
        distance += seconds * DISTANCE_PER_SECOND;
        if (distance > MAX_DISTANCE) {
            distance = MAX_DISTANCE;
        }
    } else if (phase % 2 != 0) {
        spin -= BACKWARD_TURNS_PER_SECOND * seconds;
    } else {
        spin += FORWARD_TURNS_PER_SECOND * seconds;
    }
    return true;
}

bool DemoPrism::render()
{
    if (!VxEffectObject::render()) {
        return false;
    }
    if (lists == 0) {
        return true;   // not set up: nothing compiled to draw
    }
    glPushMatrix();
    gluLookAt(0.0, 0.0, 0.0, 0.0, 0.0, -1.0, 0.0, 1.0, 0.0);
    if (distance != 0.0f) {
        glTranslatef(0.0f, 0.0f, -distance);
    }
    if (spin != 0.0f) {
        // About the axis halfway between x and z.
        const float s = 1.0f / std::sqrt(2.0f);
        glRotatef(spin * 360.0f, s, 0.0f, s);
    }
    drawStacks();
    glPopMatrix();
    return true;
}

void DemoPrism::drawStacks()
{
    // Each plane adds the same whole step to one channel of every pixel it
    // covers (the framebuffer keeps 8 bits), and clamped sums do not depend
    // on their order. So the planes that cover the whole viewport, many of
    // them while the viewer is inside the cube, add up to one full-screen
    // quad of their summed steps: the same picture from far fewer fragments.
    const long step = std::lround(static_cast<double>(alpha) * 255.0);
    if (step <= 0) {
        return;   // every plane would add nothing
    }
    GLfloat projection[16];
    GLfloat modelview[16];
    GLfloat m[16];
    glGetFloatv(GL_PROJECTION_MATRIX, projection);
    glGetFloatv(GL_MODELVIEW_MATRIX, modelview);
    multiply(projection, modelview, m);
    bool covering[3][PLANE_COUNT];
    int coveringCount[3] = {0, 0, 0};
    for (int axis = 0; axis < 3; ++axis) {
        for (int i = 0; i < PLANE_COUNT; ++i) {
            covering[axis][i] = coversViewport(m, axis, i);
            coveringCount[axis] += covering[axis][i] ? 1 : 0;
        }
    }
    const GLfloat colours[3][3] = {{1.0f, 0.0f, 0.0f}, {0.0f, 1.0f, 0.0f}, {0.0f, 0.0f, 1.0f}};
    for (int axis = 0; axis < 3; ++axis) {
        glColor4f(colours[axis][0], colours[axis][1], colours[axis][2], alpha);
        if (coveringCount[axis] == 0) {
            glCallList(lists + static_cast<GLuint>(axis));
            continue;
        }
        beginPlanes();
        glBegin(GL_QUADS);
        for (int i = 0; i < PLANE_COUNT; ++i) {
            if (!covering[axis][i]) {
                drawPlane(axis, i);
            }
        }
        glEnd();
        glPopAttrib();
    }
    if (coveringCount[0] + coveringCount[1] + coveringCount[2] == 0) {
        return;
    }
    // The summed steps at full opacity, as a quad over the whole viewport.
    auto summed = [step](int count) {
        return static_cast<GLfloat>(std::min(255L, step * count)) / 255.0f;
    };
    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    glLoadIdentity();
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    glLoadIdentity();
    beginPlanes();
    glColor4f(summed(coveringCount[0]), summed(coveringCount[1]), summed(coveringCount[2]), 1.0f);
    glBegin(GL_QUADS);
    glVertex2f(-1.0f, -1.0f);
    glVertex2f(1.0f, -1.0f);
    glVertex2f(1.0f, 1.0f);
    glVertex2f(-1.0f, 1.0f);
    glEnd();
    glPopAttrib();
    glMatrixMode(GL_PROJECTION);
    glPopMatrix();
    glMatrixMode(GL_MODELVIEW);
    glPopMatrix();
    glColor4f(0.0f, 0.0f, 1.0f, alpha);   // the colour the last stack leaves current
}
