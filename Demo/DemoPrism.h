#pragma once
// A cube of 200 units built from three stacks of 21 translucent planes (red
// across x, green across y, blue across z), added onto the picture. Phase 0
// fades it in while it moves away; odd phases turn it fast backwards, even
// phases after 0 slowly forwards.

#include "engine/kernel/VxEffectObject.h"

#include <GL/gl.h>

class DemoPrism : public VxEffectObject {
public:
    DemoPrism() = default;
    ~DemoPrism() override;            // deletes the three lists; needs their context

    bool setup();                     // compiles the three plane stacks; always true
    bool update(float seconds) override;
    bool render() override;

    static constexpr float MAX_DISTANCE = 300.0f;
    static constexpr float MAX_ALPHA = 0.25f;

    int phase = 0;
    float distance = 0.0f;
    float alpha = 0.0f;
    float spin = 0.0f;                // whole turns
    GLuint lists = 0;                 // first of three, 0 before setup

private:
    void drawStacks();
};
