#pragma once
// Pictures laid flat on the screen: one texture in a fixed rectangle
// (DemoImage), or the whole screen filled with one picture of a list that
// changes eight times a second or one step per command (DemoFlash).
// Screen space: (0, 0) top left, (1, 1) bottom right, y downwards.

#include "engine/kernel/VxEffectObject.h"

#include <GL/gl.h>

struct DemoRect {
    float x;
    float y;
    float width;
    float height;
};

class DemoImage : public VxEffectObject {
public:
    // The texture stays the caller's.
    DemoImage(GLuint texture, const DemoRect& rect, bool blend);

    bool render() override;

    GLuint texture;
    DemoRect rect;
    bool blend;       // alpha blending; false draws opaque
};

class DemoFlash : public VxEffectObject {
public:
    // textures: count names (at least 1), the caller's; they must outlive the effect.
    DemoFlash(const GLuint* textures, unsigned count);

    bool update(float seconds) override;
    bool render() override;
    // Switches to manual stepping for good and shows the next picture.
    void step();

    static constexpr float PICTURES_PER_SECOND = 8.0f;

    float time = 0.0f;
    bool manual = false;
    unsigned current = 0;
    unsigned count;
    const GLuint* textures;
};

// Draws texture upright into rect of the screen square; shared by both classes.
void drawScreenPicture(GLuint texture, const DemoRect& rect, bool blend);
