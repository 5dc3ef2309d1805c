#include "Demo/DemoPrism.h"

#include <GL/glu.h>

#include <algorithm>
#include <cmath>
#include <cstdint>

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

// The viewport is cut into a grid of tiles. In a tile that a plane covers
// whole, its step joins the tile's sum; only where its edges cross a tile is
// the plane itself drawn there.
constexpr int STACKS = 3;
constexpr int TILE_COLUMNS = 8;
constexpr int TILE_ROWS = 6;
constexpr int TILES = TILE_COLUMNS * TILE_ROWS;
// Far beyond the error of our projection against the rasteriser's, yet well
// under the half pixel between a tile's corner and its nearest pixel centre.
constexpr float MARGIN_PIXELS = 0.25f;
constexpr int MAX_OUTLINE = 8;   // a quad clipped by the near and far planes has at most 6 corners

// A plane as the rasteriser sees it: clipped by the near and far planes and
// projected, in pixels from the viewport's lower left corner.
struct PlaneOutline {
    float x[MAX_OUTLINE];
    float y[MAX_OUTLINE];
    int count;
    float winding;   // twice the signed area
};

// Keeps the part of the polygon (clip coordinates) where side * z <= w.
int clipPolygon(const float in[][4], int count, float out[][4], float side)
{
    int kept = 0;
    for (int k = 0; k < count; ++k) {
        const float* a = in[k];
        const float* b = in[(k + 1) % count];
        const float da = a[3] - side * a[2];
        const float db = b[3] - side * b[2];
        if (da >= 0.0f) {
            std::copy(a, a + 4, out[kept++]);
        }
        if ((da >= 0.0f) != (db >= 0.0f)) {
            const float t = da / (da - db);
            for (int c = 0; c < 4; ++c) {
                out[kept][c] = a[c] + t * (b[c] - a[c]);
            }
            ++kept;
        }
    }
    return kept;
}

// False when nothing of the plane is sure to be seen, or it is seen edge on:
// such a plane is then drawn whole.
bool outlinePlane(const GLfloat* m, int axis, int i, float width, float height, PlaneOutline& outline)
{
    float corners[4][4];
    for (int k = 0; k < 4; ++k) {
        float p[3];
        planeCorner(axis, i, k, p);
        for (int row = 0; row < 4; ++row) {
            corners[k][row] = m[row] * p[0] + m[4 + row] * p[1] + m[8 + row] * p[2] + m[12 + row];
        }
    }
    float nearClipped[MAX_OUTLINE][4];
    float clipped[MAX_OUTLINE][4];
    const int afterNear = clipPolygon(corners, 4, nearClipped, -1.0f);
    outline.count = clipPolygon(nearClipped, afterNear, clipped, 1.0f);
    if (outline.count < 3) {
        return false;
    }
    for (int k = 0; k < outline.count; ++k) {
        if (clipped[k][3] <= 1e-6f) {
            return false;
        }
        outline.x[k] = (clipped[k][0] / clipped[k][3] + 1.0f) * 0.5f * width;
        outline.y[k] = (clipped[k][1] / clipped[k][3] + 1.0f) * 0.5f * height;
    }
    outline.winding = 0.0f;
    for (int k = 0; k < outline.count; ++k) {
        const int n = (k + 1) % outline.count;
        outline.winding += outline.x[k] * outline.y[n] - outline.x[n] * outline.y[k];
    }
    return std::fabs(outline.winding) >= 1.0f;
}

// Whether the point lies inside the (convex) outline, at least the margin
// away from every edge.
bool isWellInside(const PlaneOutline& outline, float px, float py)
{
    for (int e = 0; e < outline.count; ++e) {
        const int n = (e + 1) % outline.count;
        const float ex = outline.x[n] - outline.x[e];
        const float ey = outline.y[n] - outline.y[e];
        const float length = std::sqrt(ex * ex + ey * ey);
        if (length == 0.0f) {
            continue;   // a repeated corner bounds nothing
        }
        const float side = (ex * (py - outline.y[e]) - ey * (px - outline.x[e])) / length;
        if ((outline.winding > 0.0f ? side : -side) < MARGIN_PIXELS) {
            return false;
        }
    }
    return true;
}

// How each plane meets each tile, and what is summed there.
struct TilePlan {
    int left[TILE_COLUMNS + 1];          // tile edges in whole pixels
    int bottom[TILE_ROWS + 1];
    uint64_t crossing[TILES];            // planes (bit axis * 21 + i) drawn with the tile's scissor
    int covering[TILES][STACKS];         // planes of each stack that cover the tile
    uint64_t whole;                      // planes drawn once over the whole viewport
};

void planTiles(const GLfloat* m, int width, int height, TilePlan& plan)
{
    for (int c = 0; c <= TILE_COLUMNS; ++c) {
        plan.left[c] = c * width / TILE_COLUMNS;
    }
    for (int r = 0; r <= TILE_ROWS; ++r) {
        plan.bottom[r] = r * height / TILE_ROWS;
    }
    std::fill(plan.crossing, plan.crossing + TILES, uint64_t(0));
    for (auto& counts : plan.covering) {
        std::fill(counts, counts + STACKS, 0);
    }
    plan.whole = 0;
    for (int axis = 0; axis < STACKS; ++axis) {
        for (int i = 0; i < PLANE_COUNT; ++i) {
            const uint64_t bit = uint64_t(1) << (axis * PLANE_COUNT + i);
            PlaneOutline outline;
            if (!outlinePlane(m, axis, i, static_cast<float>(width), static_cast<float>(height), outline)) {
                plan.whole |= bit;
                continue;
            }
            const float minX = *std::min_element(outline.x, outline.x + outline.count) - 1.0f;
            const float maxX = *std::max_element(outline.x, outline.x + outline.count) + 1.0f;
            const float minY = *std::min_element(outline.y, outline.y + outline.count) - 1.0f;
            const float maxY = *std::max_element(outline.y, outline.y + outline.count) + 1.0f;
            bool inside[TILE_ROWS + 1][TILE_COLUMNS + 1];
            for (int r = 0; r <= TILE_ROWS; ++r) {
                for (int c = 0; c <= TILE_COLUMNS; ++c) {
                    inside[r][c] = isWellInside(outline, static_cast<float>(plan.left[c]),
                                                static_cast<float>(plan.bottom[r]));
                }
            }
            for (int r = 0; r < TILE_ROWS; ++r) {
                for (int c = 0; c < TILE_COLUMNS; ++c) {
                    const int tile = r * TILE_COLUMNS + c;
                    if (maxX < plan.left[c] || minX > plan.left[c + 1] || maxY < plan.bottom[r] ||
                        minY > plan.bottom[r + 1]) {
                        continue;   // nowhere near the tile
                    }
                    if (inside[r][c] && inside[r][c + 1] && inside[r + 1][c] && inside[r + 1][c + 1]) {
                        ++plan.covering[tile][axis];
                    } else {
                        plan.crossing[tile] |= bit;
                    }
                }
            }
        }
    }
}

void drawPlanes(uint64_t planes, float alpha)
{
    static const GLfloat colours[STACKS][3] = {{1.0f, 0.0f, 0.0f}, {0.0f, 1.0f, 0.0f}, {0.0f, 0.0f, 1.0f}};
    glBegin(GL_QUADS);
    for (int axis = 0; axis < STACKS; ++axis) {
        const uint64_t stack = (planes >> (axis * PLANE_COUNT)) & ((uint64_t(1) << PLANE_COUNT) - 1);
        if (stack == 0) {
            continue;
        }
        glColor4f(colours[axis][0], colours[axis][1], colours[axis][2], alpha);
        for (int i = 0; i < PLANE_COUNT; ++i) {
            if (stack & (uint64_t(1) << i)) {
                drawPlane(axis, i);
            }
        }
    }
    glEnd();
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
    // on their order. So in each tile, the planes that cover all of it add
    // up to one quad of their summed steps: the same picture from far fewer
    // fragments, most of all while the viewer is inside the cube.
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
    GLint viewport[4];
    glGetIntegerv(GL_VIEWPORT, viewport);
    TilePlan plan;
    planTiles(m, viewport[2], viewport[3], plan);

    glPushAttrib(GL_SCISSOR_BIT);
    beginPlanes();
    if (plan.whole != 0) {
        drawPlanes(plan.whole, alpha);
    }
    glEnable(GL_SCISSOR_TEST);
    for (int r = 0; r < TILE_ROWS; ++r) {
        for (int c = 0; c < TILE_COLUMNS; ++c) {
            const uint64_t crossing = plan.crossing[r * TILE_COLUMNS + c];
            if (crossing != 0) {
                glScissor(viewport[0] + plan.left[c], viewport[1] + plan.bottom[r],
                          plan.left[c + 1] - plan.left[c], plan.bottom[r + 1] - plan.bottom[r]);
                drawPlanes(crossing, alpha);
            }
        }
    }
    glDisable(GL_SCISSOR_TEST);

    // The summed steps at full opacity, one quad a tile, its edges on pixel
    // edges so that every pixel centre falls in exactly one.
    auto summed = [step](int count) {
        return static_cast<GLfloat>(std::min(255L, step * count)) / 255.0f;
    };
    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    glLoadIdentity();
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    glLoadIdentity();
    const float toX = 2.0f / static_cast<float>(viewport[2]);
    const float toY = 2.0f / static_cast<float>(viewport[3]);
    glBegin(GL_QUADS);
    for (int r = 0; r < TILE_ROWS; ++r) {
        for (int c = 0; c < TILE_COLUMNS; ++c) {
            const int* counts = plan.covering[r * TILE_COLUMNS + c];
            if (counts[0] + counts[1] + counts[2] == 0) {
                continue;
            }
            const float x0 = static_cast<float>(plan.left[c]) * toX - 1.0f;
            const float x1 = static_cast<float>(plan.left[c + 1]) * toX - 1.0f;
            const float y0 = static_cast<float>(plan.bottom[r]) * toY - 1.0f;
            const float y1 = static_cast<float>(plan.bottom[r + 1]) * toY - 1.0f;
            glColor4f(summed(counts[0]), summed(counts[1]), summed(counts[2]), 1.0f);
            glVertex2f(x0, y0);
            glVertex2f(x1, y0);
            glVertex2f(x1, y1);
            glVertex2f(x0, y1);
        }
    }
    glEnd();
    glMatrixMode(GL_PROJECTION);
    glPopMatrix();
    glMatrixMode(GL_MODELVIEW);
    glPopMatrix();
    glPopAttrib();
    glPopAttrib();
    glColor4f(0.0f, 0.0f, 1.0f, alpha);   // the colour the last stack leaves current
}
