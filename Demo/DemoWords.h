#pragma once
// Sixteen tumbling white cubes in two rows of eight; the current word's cube
// is orange and its picture is shown in orange across the middle of the screen.

#include "engine/kernel/VxEffectObject.h"

#include <GL/gl.h>

struct DemoWord {
    int cell;             // index into the grid
    float axis[3];        // unit vector
    GLuint texture;
};

class DemoWords : public VxEffectObject {
public:
    // textures: 16 names, the caller's; they must outlive the effect.
    explicit DemoWords(const GLuint* textures);
    ~DemoWords() override;

    bool setup();         // words, grid and fresh random axes; always true
    bool update(float seconds) override;
    bool render() override;
    // Moves on to the next word; after the last word the first comes again.
    void next();

    static constexpr unsigned WORD_COUNT = 16;
    static constexpr double CUBE_SIZE = 1.5;

    int current = 0;
    float time = 0.0f;
    DemoWord* words = nullptr;
    unsigned wordCount = 0;
    float (*cells)[3] = nullptr;
    unsigned cellCount = 0;
    const GLuint* textures;
};
