/*
 * Adds elapsed seconds to time in update, and in render draws both emblem meshes from client
 * vertex arrays, looking at the origin from 25 units along z and turning by time times 100 degrees
 * about the (0, 1, 1) axis. Enable, polygon and client-array state and the modelview matrix are
 * pushed and popped around the drawing.
 */
#include "Demo/DemoQuenvar.h"

#include "Demo/DemoQuenvarMesh.h"

#include <GL/gl.h>
#include <GL/glu.h>

namespace {

void drawMesh(const DemoMesh& mesh)
{
    // Stride 0 because the floats are packed with no gaps; the indices are 32-bit, four to a quad.
    glVertexPointer(3, GL_FLOAT, 0, mesh.vertices);
    glDrawElements(GL_QUADS, static_cast<GLsizei>(mesh.indexCount), GL_UNSIGNED_INT, mesh.indices);
}

} // namespace

bool DemoQuenvar::update(float seconds)
{
    if (!VxEffectObject::update(seconds)) {
        return false;
    }
    time += seconds;
    return true;
}

bool DemoQuenvar::render()
{
    if (!VxEffectObject::render()) {
        return false;
    }
    // Counter-clockwise meshes: the default culling shows their outside.
    glPushAttrib(GL_ENABLE_BIT | GL_POLYGON_BIT);
    glEnable(GL_CULL_FACE);
    glPushClientAttrib(GL_CLIENT_VERTEX_ARRAY_BIT);
    glEnableClientState(GL_VERTEX_ARRAY);
    glPushMatrix();
    gluLookAt(0.0, 0.0, 25.0, 0.0, 0.0, 0.0, 0.0, 1.0, 0.0);
    glRotatef(time * DEGREES_PER_SECOND, 0.0f, 1.0f, 1.0f);
    glColor3f(0.0f, 0.407f, 0.22f);
    drawMesh(QUENVAR_OUTER_FRAME);
    drawMesh(QUENVAR_INNER_STRUCTURE);
    glPopMatrix();
    glPopClientAttrib();
    glPopAttrib();
    return true;
}
