#pragma once
// Four ring pictures in the middle of the screen, alternately orange and
// green, closing up like the dials of a combination lock: the innermost ring
// turns until it reaches the ring before it, snaps onto it and turns on with
// it, outwards, until all four stand at the same angle and stop.

#include "engine/kernel/VxEffectObject.h"

#include <GL/gl.h>

class DemoLocks : public VxEffectObject {
public:
    // textures: 4 names, ring 0 first, the caller's; they must outlive the effect.
    explicit DemoLocks(const GLuint* textures);

    bool setup();                 // rings at 360, 240, 120, 0; ring 3 turning; always true
    bool update(float seconds) override;
    bool render() override;
    // Replaces the speed by 360 minus it: slow and fast in turn.
    void toggleSpeed();

    static constexpr int RING_COUNT = 4;

    float speed = 0.0f;           // degrees per second
    int moving = 0;               // ring turning; 0 when all have stopped
    float angles[RING_COUNT] = {};
    const GLuint* textures;
};
