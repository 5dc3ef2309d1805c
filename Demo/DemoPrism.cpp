#include "Demo/DemoPrism.h"

#include <GL/glu.h>

#include <cmath>

namespace {

constexpr int PLANE_COUNT = 21;
constexpr float HALF_SIZE = 100.0f;
constexpr float PLANE_SPACING = 10.0f;
constexpr float ALPHA_PER_SECOND = 1.0f / 28.0f;
constexpr float DISTANCE_PER_SECOND = 300.0f / 7.0f;
constexpr float BACKWARD_TURNS_PER_SECOND = 2.0f;
constexpr float FORWARD_TURNS_PER_SECOND = 0.5f;

// One stack of planes across the given axis (0 x, 1 y, 2 z).
void compilePlanes(GLuint list, int axis)
{
    glNewList(list, GL_COMPILE);
    // Part of the list, so every call draws additively without depth writes.
    glPushAttrib(GL_COLOR_BUFFER_BIT | GL_ENABLE_BIT | GL_DEPTH_BUFFER_BIT);
    glDisable(GL_CULL_FACE);
    glDepthMask(GL_FALSE);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE);
    glBegin(GL_QUADS);
    const float h = HALF_SIZE;
    for (int i = 0; i < PLANE_COUNT; ++i) {
        const float c = static_cast<float>(i) * PLANE_SPACING - h;
        if (axis == 0) {
            glVertex3f(c, -h, -h);
            glVertex3f(c, h, -h);
            glVertex3f(c, h, h);
            glVertex3f(c, -h, h);
        } else if (axis == 1) {
            glVertex3f(-h, c, -h);
            glVertex3f(h, c, -h);
            glVertex3f(h, c, h);
            glVertex3f(-h, c, h);
        } else {
            glVertex3f(-h, -h, c);
            glVertex3f(h, -h, c);
            glVertex3f(h, h, c);
            glVertex3f(-h, h, c);
        }
    }
    glEnd();
    glPopAttrib();
    glEndList();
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
    glColor4f(1.0f, 0.0f, 0.0f, alpha);
    glCallList(lists);
    glColor4f(0.0f, 1.0f, 0.0f, alpha);
    glCallList(lists + 1);
    glColor4f(0.0f, 0.0f, 1.0f, alpha);
    glCallList(lists + 2);
    glPopMatrix();
    return true;
}
