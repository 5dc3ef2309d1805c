/*
 * Draws a field of textured square sprites in a unit screen square, each one twice per frame: once
 * at its centre, and once enlarged and offset along a circle that turns with time. setup fills
 * random centres, update accumulates time, and advance grows the sprites and thins them out.
 * render only reads that state, so it draws nothing until setup has succeeded.
 */
#include "Demo/DemoStars.h"

#include "Demo/DemoRandom.h"

#include <GL/glu.h>

#include <cmath>
#include <cstdlib>

DemoStars::DemoStars(GLuint texture_) : texture(texture_)
{
}

DemoStars::~DemoStars()
{
    // Null until setup succeeds; free of null does nothing, so destroying the object before setup
    // is harmless.
    free(points);
}

bool DemoStars::setup()
{
    visible = STAR_COUNT;
    // Drops the centres of an earlier setup, so a repeated setup replaces them without leaking.
    free(points);
    points = static_cast<float(*)[2]>(malloc(STAR_COUNT * sizeof(float[2])));
    if (!points) {
        pointCount = 0;
        visible = 0;
        return false;
    }
    pointCount = STAR_COUNT;
    for (unsigned i = 0; i < STAR_COUNT; ++i) {
        points[i][0] = demoRandomUnit();
        points[i][1] = demoRandomUnit();
    }
    return true;
}

void DemoStars::advance()
{
    steps += 1;
    // The growth itself grows: from 0.01, three advances give 0.02, 0.04 and 0.07.
    size += static_cast<float>(steps) * 0.01f;
    // From 50, five sprites go per call until 10 remain, which takes eight calls; after that the
    // count stays at 10.
    if (visible > MIN_VISIBLE) {
        visible -= 5;
    }
}

bool DemoStars::update(float seconds)
{
    if (!VxEffectObject::update(seconds)) {
        return false;
    }
    time += seconds;
    return true;
}

bool DemoStars::render()
{
    if (!VxEffectObject::render()) {
        return false;
    }
    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    glLoadIdentity();
    gluOrtho2D(0.0, 1.0, 1.0, 0.0);
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    glPushAttrib(GL_COLOR_BUFFER_BIT | GL_ENABLE_BIT | GL_DEPTH_BUFFER_BIT | GL_POINT_BIT);
    glDisable(GL_DEPTH_TEST);
    glDepthMask(GL_FALSE);
    glEnable(GL_TEXTURE_2D);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glColor3f(1.0f, 0.526f, 0.02f);
    glBindTexture(GL_TEXTURE_2D, texture);
    // Before setup, or after setup failed, pointCount is 0, so nothing is drawn.
    const unsigned shown = visible < pointCount ? visible : pointCount;
    // The copy of each star: shifted by (0.01, 0.01) turned by theta, less
    // half a sprite, and 10 percent larger about its own centre, so that the
    // two wobble together wherever the star stands.
    const float theta = 3.0f * time;
    const float c = std::cos(theta);
    const float n = std::sin(theta);
    const float shift[2][2] = {{0.0f, 0.0f}, {0.01f * (c + n) - size / 2.0f, 0.01f * (c - n) - size / 2.0f}};
    const float halfSize[2] = {size, size * 1.1f};
    for (int pass = 0; pass < 2; ++pass) {
        const float s = halfSize[pass];
        glBegin(GL_QUADS);
        for (unsigned i = 0; i < shown; ++i) {
            const float x = points[i][0] + shift[pass][0];
            const float y = points[i][1] + shift[pass][1];
            glTexCoord2f(0.0f, 0.0f);
            glVertex2f(x - s, y - s);
            glTexCoord2f(1.0f, 0.0f);
            glVertex2f(x + s, y - s);
            glTexCoord2f(1.0f, 1.0f);
            glVertex2f(x + s, y + s);
            glTexCoord2f(0.0f, 1.0f);
            glVertex2f(x - s, y + s);
        }
        glEnd();
    }
    glPopAttrib();
    glMatrixMode(GL_PROJECTION);
    glPopMatrix();
    glMatrixMode(GL_MODELVIEW);
    glPopMatrix();
    return true;
}
