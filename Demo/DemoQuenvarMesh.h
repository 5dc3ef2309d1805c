#pragma once
// The emblem's two closed quad meshes, constant program data: x, y, z floats
// per vertex with no gaps, four indices per quad in GL_QUADS order, wound
// counter-clockwise seen from outside.

#include <cstdint>

struct DemoMesh {
    const float* vertices;
    unsigned vertexCount;
    const uint32_t* indices;
    unsigned indexCount;
};

extern const DemoMesh QUENVAR_OUTER_FRAME;       // 280 vertices, 288 quads
extern const DemoMesh QUENVAR_INNER_STRUCTURE;   // 424 vertices, 432 quads
