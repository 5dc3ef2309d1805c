/*
 * Keeps four scaled spheres in a heap array, gives each a random axis in setup, moves one shared
 * spin clock in update and draws every sphere about a fixed camera in render. The clock runs
 * forward at one unit a second, backward at three when reversed, and stops when frozen. Each
 * sphere turns by its spinRate times that clock.
 */
#include "Demo/DemoBlobs.h"

#include "Demo/DemoRandom.h"
#include "Demo/DemoShapes.h"

#include <GL/gl.h>
#include <GL/glu.h>

#include <cstdlib>

DemoBlobs::~DemoBlobs()
{
    free(blobs);
}

bool DemoBlobs::setup()
{
    // setup can run twice; the earlier array is freed first.
    free(blobs);
    blobs = static_cast<DemoBlob*>(calloc(BLOB_COUNT, sizeof(DemoBlob)));
    if (!blobs) {
        blobCount = 0;
        return false;
    }
    blobCount = BLOB_COUNT;
    static const float positions[BLOB_COUNT][3] = {
        {6.0f, -5.0f, 0.0f}, {3.0f, 3.0f, 0.0f}, {6.0f, 0.0f, 0.0f}, {-3.0f, 0.0f, 0.0f},
    };
    for (unsigned i = 0; i < BLOB_COUNT; ++i) {
        DemoBlob& blob = blobs[i];
        demoRandomAxis(blob.axis);
        // For blob i the scale is (i+2, 1.5i+2, 1.5i+2) and spinRate is 400-100i, so blob 0 is 2
        // by 2 by 2 at 400 and blob 3 is 5 by 6.5 by 6.5 at 100.
        const float n = static_cast<float>(i);
        blob.scale[0] = n + 2.0f;
        blob.scale[1] = 1.5f * n + 2.0f;
        blob.scale[2] = 1.5f * n + 2.0f;
        blob.spinRate = 400.0f - 100.0f * n;
        for (int k = 0; k < 3; ++k) {
            blob.position[k] = positions[i][k];
        }
    }
    return true;
}

bool DemoBlobs::update(float seconds)
{
    if (!VxEffectObject::update(seconds)) {
        return false;
    }
    if (!frozen) {
        if (reversed) {
            // The clock may go below zero; the spheres then turn the other way past their start.
            time -= REVERSED_RATE * seconds;
        } else {
            time += seconds;
        }
    }
    return true;
}

bool DemoBlobs::render()
{
    if (!VxEffectObject::render()) {
        return false;
    }
    glPushMatrix();
    // Camera at z 9 looking at the origin, with y up.
    gluLookAt(0.0, 0.0, 9.0, 0.0, 0.0, 0.0, 0.0, 1.0, 0.0);
    // With lighting, the enable bits are saved too, so glPopAttrib undoes the enables below; the
    // current colour is saved in both cases.
    if (lighting) {
        glPushAttrib(GL_ENABLE_BIT | GL_CURRENT_BIT);
    } else {
        glPushAttrib(GL_CURRENT_BIT);
    }
    glColor3f(0.0f, 0.407f, 0.22f);
    if (lighting) {
        glEnable(GL_LIGHTING);
        glEnable(GL_LIGHT0);
        glEnable(GL_NORMALIZE);   // the spheres are scaled
        // Directional, from above and in front of the viewer, given under the
        // view matrix so it stays fixed to the eye's world.
        const GLfloat direction[4] = {0.0f, 1.0f, 1.0f, 0.0f};
        glLightfv(GL_LIGHT0, GL_POSITION, direction);
    }
    for (unsigned i = 0; i < blobCount; ++i) {
        const DemoBlob& blob = blobs[i];
        glPushMatrix();
        glTranslatef(blob.position[0], blob.position[1], blob.position[2]);
        // Translate, rotate, then scale: each sphere is stretched in its own frame, spun in place
        // and set at its position.
        glRotatef(blob.spinRate * time, blob.axis[0], blob.axis[1], blob.axis[2]);
        glScalef(blob.scale[0], blob.scale[1], blob.scale[2]);
        if (wireframe) {
            wireSphere(1.0);
        } else {
            solidSphere(1.0);
        }
        glPopMatrix();
    }
    glPopAttrib();
    glPopMatrix();
    return true;
}
