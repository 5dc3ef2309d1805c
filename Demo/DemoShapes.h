#pragma once
// Spheres and cubes drawn through display lists compiled once per size and
// replayed afterwards. The cache is process-wide; every call needs the
// rendering context current, and the lists belong to that context.

#include <GL/gl.h>

enum DemoShapeKind {
    SHAPE_WIRE_SPHERE = 0,
    SHAPE_WIRE_CUBE = 1,
    SHAPE_SOLID_SPHERE = 10,
    SHAPE_SOLID_CUBE = 11,
};

// Draw at the current matrix in the current colour; radius or edge length.
void wireSphere(double radius);
void solidSphere(double radius);
void wireCube(double size);
void solidCube(double size);

// An axis-aligned box, bounds in any order, each face its own primitive
// (GL_QUADS for solid faces, GL_LINE_LOOP for outlines).
void drawBox(double x0, double x1, double y0, double y1, double z0, double z1, GLenum primitive);

// The list compiled for exactly these keys (value by value), or 0.
GLuint findShapeList(int kind, const double* keys, unsigned keyCount);
// A new list name at the head of the kind's chain; the entry keeps a copy of
// the keys. 0 for an unknown kind or when memory runs out.
GLuint addShapeList(int kind, const double* keys, unsigned keyCount);
// Entries cached for the kind.
unsigned countShapeLists(int kind);
// Deletes every cached list and entry. Call while the context that compiled
// them is current, before it goes.
void releaseShapeLists();
