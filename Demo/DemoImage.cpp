/*
 * Draws textured quads in a unit screen square for DemoImage and DemoFlash. Both call
 * drawScreenPicture, which saves and restores the projection and the GL state it changes, so the
 * 3D scenes' state survives. DemoFlash picks its picture from its own clock in update until step
 * takes over, and render draws the chosen one over the whole screen.
 */
#include "Demo/DemoImage.h"

#include <GL/glu.h>

void drawScreenPicture(GLuint texture, const DemoRect& rect, bool blend)
{
    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    glLoadIdentity();
    // Bottom 1 and top 0 flip y, so (0, 0) is the top left.
    gluOrtho2D(0.0, 1.0, 1.0, 0.0);
    if (blend) {
        // Blending also changes colour-buffer state, so that is saved too.
        glPushAttrib(GL_COLOR_BUFFER_BIT | GL_ENABLE_BIT | GL_DEPTH_BUFFER_BIT);
    } else {
        glPushAttrib(GL_ENABLE_BIT | GL_DEPTH_BUFFER_BIT);
    }
    // Tested against what lies below, but writing no depth of its own.
    glEnable(GL_TEXTURE_2D);
    glDepthMask(GL_FALSE);
    if (blend) {
        glEnable(GL_BLEND);
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    }
    glBindTexture(GL_TEXTURE_2D, texture);
    glColor3f(1.0f, 1.0f, 1.0f);
    const float left = rect.x;
    const float top = rect.y;
    const float right = rect.x + rect.width;
    const float bottom = rect.y + rect.height;
    glBegin(GL_QUADS);
    glTexCoord2f(0.0f, 0.0f);
    glVertex2f(left, top);
    glTexCoord2f(0.0f, 1.0f);
    glVertex2f(left, bottom);
    glTexCoord2f(1.0f, 1.0f);
    glVertex2f(right, bottom);
    glTexCoord2f(1.0f, 0.0f);
    glVertex2f(right, top);
    glEnd();
    glPopAttrib();
    glPopMatrix();
    glMatrixMode(GL_MODELVIEW);
}

DemoImage::DemoImage(GLuint texture_, const DemoRect& rect_, bool blend_)
    : texture(texture_), rect(rect_), blend(blend_)
{
}

bool DemoImage::render()
{
    if (!VxEffectObject::render()) {
        return false;
    }
    drawScreenPicture(texture, rect, blend);
    return true;
}

DemoFlash::DemoFlash(const GLuint* textures_, unsigned count_) : count(count_), textures(textures_)
{
}

bool DemoFlash::update(float seconds)
{
    if (!VxEffectObject::update(seconds)) {
        return false;
    }
    time += seconds;
    if (!manual && count != 0) {
        // At 8 a second with 19 pictures, time 3.0 s gives 24 % 19, picture 5.
        current = static_cast<unsigned>(time * PICTURES_PER_SECOND) % count;
    }
    return true;
}

bool DemoFlash::render()
{
    if (!VxEffectObject::render()) {
        return false;
    }
    // The bound check covers a current left from a larger count.
    if (count != 0 && current < count) {
        drawScreenPicture(textures[current], DemoRect{0.0f, 0.0f, 1.0f, 1.0f}, false);
    }
    return true;
}

void DemoFlash::step()
{
    // Stays set, so update no longer moves current, although time keeps counting.
    manual = true;
    if (count != 0) {
        current = (current + 1) % count;
    }
}
