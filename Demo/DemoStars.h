#pragma once
// Up to fifty small orange sprites of one texture scattered over the screen,
// each drawn twice (the copy enlarged and shifted along a turning circle), so
// every star wobbles as a pair. Each advance makes them bigger and fewer.

#include "engine/kernel/VxEffectObject.h"

#include <GL/gl.h>

class DemoStars : public VxEffectObject {
public:
    explicit DemoStars(GLuint texture);   // the texture stays the caller's
    ~DemoStars() override;

    bool setup();                         // fresh random positions; always true
    void advance();                       // bigger sprites, 5 fewer while more than 10
    bool update(float seconds) override;
    bool render() override;

    static constexpr unsigned STAR_COUNT = 50;
    static constexpr unsigned MIN_VISIBLE = 10;

    unsigned steps = 0;
    float time = 0.0f;
    float size = 0.01f;                   // half edge of a sprite, screen units
    unsigned visible = 0;
    GLuint texture;
    float (*points)[2] = nullptr;         // sprite centres in the screen square
    unsigned pointCount = 0;
};
