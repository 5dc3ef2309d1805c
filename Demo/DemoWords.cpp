/*
 * Lays out one cube per word on a fixed two-row grid and spins each cube about its own random
 * axis, one full turn per second. It also overlays the current word's texture as a strip across
 * the screen. setup builds the words and the grid, update accumulates time, and next moves the
 * highlight; render draws only from that state.
 */
#include "Demo/DemoWords.h"

#include "Demo/DemoRandom.h"
#include "Demo/DemoShapes.h"

#include <GL/glu.h>

#include <cstdlib>

namespace {
// The words are visited in order while their cubes sit shuffled in the grid.
const int WORD_CELLS[DemoWords::WORD_COUNT] = {0, 13, 7, 11, 3, 8, 6, 12, 2, 5, 9, 1, 14, 15, 4, 10};
} // namespace

DemoWords::DemoWords(const GLuint* textures_) : textures(textures_)
{
}

DemoWords::~DemoWords()
{
    free(words);
    free(cells);
}

bool DemoWords::setup()
{
    // Frees those of an earlier setup; a failed allocation below leaves both null and the counts
    // at 0, which render takes as nothing to draw.
    free(words);
    free(cells);
    words = static_cast<DemoWord*>(calloc(WORD_COUNT, sizeof(DemoWord)));
    cells = static_cast<float(*)[3]>(calloc(WORD_COUNT, sizeof(float[3])));
    if (!words || !cells) {
        free(words);
        free(cells);
        words = nullptr;
        cells = nullptr;
        wordCount = 0;
        cellCount = 0;
        return false;
    }
    wordCount = WORD_COUNT;
    cellCount = WORD_COUNT;
    for (unsigned i = 0; i < WORD_COUNT; ++i) {
        // Reads textures[0] to textures[15], so the caller's array needs all 16.
        words[i].texture = textures[i];
        demoRandomAxis(words[i].axis);
        // Columns are 3 apart and centred: i 0 gives x -10.5 and i 7 gives 10.5. The first eight
        // form the upper row.
        cells[i][0] = 3.0f * static_cast<float>(i % 8) - 10.5f;
        cells[i][1] = i < 8 ? 6.0f : -6.0f;
        cells[i][2] = 0.0f;
    }
    for (unsigned i = 0; i < WORD_COUNT; ++i) {
        words[i].cell = WORD_CELLS[i];
    }
    return true;
}

bool DemoWords::update(float seconds)
{
    if (!VxEffectObject::update(seconds)) {
        return false;
    }
    time += seconds;
    return true;
}

void DemoWords::next()
{
    // Falls back to 16 before setup, so the modulo never divides by zero; after 15 comes 0.
    const int count = static_cast<int>(wordCount ? wordCount : WORD_COUNT);
    current = (current + 1) % count;
}

bool DemoWords::render()
{
    if (!VxEffectObject::render()) {
        return false;
    }
    if (!words || current < 0 || static_cast<unsigned>(current) >= wordCount) {
        return true;
    }
    glPushAttrib(GL_COLOR_BUFFER_BIT | GL_ENABLE_BIT | GL_DEPTH_BUFFER_BIT | GL_CURRENT_BIT | GL_POLYGON_BIT);
    glPushMatrix();
    gluLookAt(0.0, 0.0, 10.0, 0.0, 0.0, 0.0, 0.0, 1.0, 0.0);
    // The edges are drawn over the faces at equal depth; the faces are
    // pushed back a little, or rounding lets them win along the edges.
    glDepthFunc(GL_LEQUAL);
    glPolygonOffset(1.0f, 1.0f);
    for (unsigned i = 0; i < wordCount; ++i) {
        const DemoWord& word = words[i];
        const float* cell = cells[word.cell];
        glPushMatrix();
        glTranslatef(cell[0], cell[1], cell[2]);
        // Rotated after the move, so each cube turns in place about its own axis.
        glRotatef(time * 360.0f, word.axis[0], word.axis[1], word.axis[2]);
        if (static_cast<int>(i) == current) {
            glColor3f(1.0f, 0.526f, 0.02f);
        } else {
            glColor3f(1.0f, 1.0f, 1.0f);
        }
        glEnable(GL_POLYGON_OFFSET_FILL);
        solidCube(CUBE_SIZE);
        glDisable(GL_POLYGON_OFFSET_FILL);
        glColor3f(0.0f, 0.0f, 0.0f);
        wireCube(CUBE_SIZE);
        glPopMatrix();
    }
    glPopMatrix();

    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    glLoadIdentity();
    // A unit square with y downwards. The quad covers x 0.2 to 0.8 and y 0.4 to 0.6, a strip 60
    // percent wide through the middle, with texture t 0 at its upper edge.
    gluOrtho2D(0.0, 1.0, 1.0, 0.0);
    glEnable(GL_TEXTURE_2D);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    // A flat overlay: its depth would punch a hole into a later picture.
    glDepthMask(GL_FALSE);
    glBindTexture(GL_TEXTURE_2D, words[current].texture);
    // Tints the picture through the GL_MODULATE texture environment.
    glColor3f(1.0f, 0.526f, 0.02f);
    glBegin(GL_QUADS);
    glTexCoord2f(0.0f, 0.0f);
    glVertex2f(0.2f, 0.4f);
    glTexCoord2f(0.0f, 1.0f);
    glVertex2f(0.2f, 0.6f);
    glTexCoord2f(1.0f, 1.0f);
    glVertex2f(0.8f, 0.6f);
    glTexCoord2f(1.0f, 0.0f);
    glVertex2f(0.8f, 0.4f);
    glEnd();
    glPopMatrix();
    glMatrixMode(GL_MODELVIEW);
    // Restores the depth mask and function, blending, texturing, polygon offset and colour that
    // this method changed.
    glPopAttrib();
    return true;
}
