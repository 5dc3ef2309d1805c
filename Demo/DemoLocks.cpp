#include "Demo/DemoLocks.h"

#include <GL/glu.h>

DemoLocks::DemoLocks(const GLuint* textures_) : textures(textures_)
{
}

bool DemoLocks::setup()
{
    angles[0] = 360.0f;
    angles[1] = 240.0f;
    angles[2] = 120.0f;
    angles[3] = 0.0f;
    moving = 3;
    speed = 50.0f;
    return true;
}

void DemoLocks::toggleSpeed()
{
    speed = 360.0f - speed;
}

bool DemoLocks::update(float seconds)
{
    if (!VxEffectObject::update(seconds)) {
        return false;
    }
    if (moving <= 0 || moving >= RING_COUNT) {
        return true;
    }
    angles[moving] += seconds * speed;
    if (angles[moving] > angles[moving - 1]) {
        moving -= 1;
    }
    // The rings behind the turning one go with it; one that has just passed
    // the ring before it is set back onto that ring's angle.
    for (int j = moving + 1; j < RING_COUNT; ++j) {
        angles[j] = angles[j - 1];
    }
    return true;
}

bool DemoLocks::render()
{
    if (!VxEffectObject::render()) {
        return false;
    }
    glPushAttrib(GL_COLOR_BUFFER_BIT | GL_ENABLE_BIT | GL_DEPTH_BUFFER_BIT);
    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    glLoadIdentity();
    gluOrtho2D(0.0, 1.0, 1.0, 0.0);
    glMatrixMode(GL_MODELVIEW);
    glEnable(GL_TEXTURE_2D);
    glDepthMask(GL_FALSE);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    for (int i = 0; i < RING_COUNT; ++i) {
        glPushMatrix();
        glTranslatef(0.5f, 0.5f, 0.0f);
        glRotatef(angles[i], 0.0f, 0.0f, 1.0f);
        glBindTexture(GL_TEXTURE_2D, textures[i]);
        // Orange and green in turn: the scene's dark green background
        // would hide a ring of its own colour.
        if (i % 2 == 0) {
            glColor3f(1.0f, 0.526f, 0.02f);
        } else {
            glColor3f(0.22f, 0.8f, 0.22f);
        }
        glBegin(GL_QUADS);
        glTexCoord2f(0.0f, 0.0f);
        glVertex2f(-0.2f, -0.2f);
        glTexCoord2f(0.0f, 1.0f);
        glVertex2f(-0.2f, 0.2f);
        glTexCoord2f(1.0f, 1.0f);
        glVertex2f(0.2f, 0.2f);
        glTexCoord2f(1.0f, 0.0f);
        glVertex2f(0.2f, -0.2f);
        glEnd();
        glPopMatrix();
    }
    glMatrixMode(GL_PROJECTION);
    glPopMatrix();
    glMatrixMode(GL_MODELVIEW);
    glPopAttrib();
    return true;
}
