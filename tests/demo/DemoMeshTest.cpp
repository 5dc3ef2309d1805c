// The emblem's meshes: counts, indices, extents, closed and wound
// counter-clockwise seen from outside.

#include "Demo/DemoQuenvarMesh.h"

#include <gtest/gtest.h>

#include <ostream>

#include <algorithm>
#include <map>
#include <utility>
#include <vector>

namespace {

// One row of the parameterised tests: the mesh under test, plus the counts and per-axis bounds it
// must show.
struct MeshCase {
    const char* name;
    const DemoMesh* mesh;
    unsigned vertexCount;
    unsigned quadCount;
    // Smallest x, y and z over all vertices, matched within 1e-4; high holds the largest.
    float low[3];
    float high[3];
};

// Test lists and failures name the case, not its bytes.
void PrintTo(const MeshCase& c, std::ostream* out)
{
    *out << c.name;
}

// Each entry runs every TEST_P of DemoMeshTest once. The name generator at the end names the runs
// by position, so a new entry needs a name there too.
const MeshCase MESHES[] = {
    {"outer frame", &QUENVAR_OUTER_FRAME, 280, 288, {-12.008f, -12.0f, -12.0f}, {11.992f, 11.9f, 12.0f}},
    {"inner structure", &QUENVAR_INNER_STRUCTURE, 424, 432, {-10.66f, -10.66f, -10.66f}, {10.66f, 10.66f, 10.66f}},
};

class DemoMeshTest : public testing::TestWithParam<MeshCase> {};

// Vertices are packed as x, y, z floats, so vertex n starts at float 3n; index 2 gives floats 6, 7
// and 8.
const float* vertexAt(const DemoMesh& mesh, uint32_t index)
{
    return mesh.vertices + 3 * index;
}

TEST_P(DemoMeshTest, CountsAndIndicesInRange)
{
    const MeshCase& c = GetParam();
    EXPECT_EQ(c.mesh->vertexCount, c.vertexCount);
    // Four indices per quad, so the outer frame's 288 quads need 1152 indices.
    EXPECT_EQ(c.mesh->indexCount, 4 * c.quadCount);
    std::vector<bool> used(c.mesh->vertexCount, false);
    for (unsigned i = 0; i < c.mesh->indexCount; ++i) {
        // ASSERT rather than EXPECT, because an index past the end would write outside used on the
        // next line.
        ASSERT_LT(c.mesh->indices[i], c.mesh->vertexCount) << "index " << i;
        used[c.mesh->indices[i]] = true;
    }
    // Every vertex must be a corner of at least one quad.
    EXPECT_EQ(std::count(used.begin(), used.end(), false), 0) << "vertices no quad uses";
}

TEST_P(DemoMeshTest, Extents)
{
    const MeshCase& c = GetParam();
    // Starting outside every expected coordinate lets the first vertex set both bounds.
    float low[3] = {1e9f, 1e9f, 1e9f};
    float high[3] = {-1e9f, -1e9f, -1e9f};
    for (unsigned v = 0; v < c.mesh->vertexCount; ++v) {
        for (int k = 0; k < 3; ++k) {
            low[k] = std::min(low[k], vertexAt(*c.mesh, v)[k]);
            high[k] = std::max(high[k], vertexAt(*c.mesh, v)[k]);
        }
    }
    for (int k = 0; k < 3; ++k) {
        EXPECT_NEAR(low[k], c.low[k], 1e-4f) << "axis " << k;
        EXPECT_NEAR(high[k], c.high[k], 1e-4f) << "axis " << k;
    }
}

TEST_P(DemoMeshTest, ClosedWithEveryEdgeOnceEachWay)
{
    const MeshCase& c = GetParam();
    std::map<std::pair<uint32_t, uint32_t>, int> edges;
    // Each quad is four consecutive indices. An edge runs from corner k to k + 1, and corner 3
    // wraps back to corner 0.
    for (unsigned q = 0; q < c.mesh->indexCount / 4; ++q) {
        const uint32_t* quad = c.mesh->indices + 4 * q;
        for (int k = 0; k < 4; ++k) {
            // A repeated corner would make a zero-length edge that pairs with nothing.
            ASSERT_NE(quad[k], quad[(k + 1) % 4]) << "quad " << q << " repeats a corner";
            edges[{quad[k], quad[(k + 1) % 4]}] += 1;
        }
    }
    // Every directed edge occurs once and its reverse also occurs. So each edge borders exactly
    // two quads wound opposite ways: there are no holes and no flipped faces.
    for (const auto& edge : edges) {
        ASSERT_EQ(edge.second, 1) << "edge " << edge.first.first << "-" << edge.first.second
                                  << " runs the same way in more than one quad";
        const auto reverse = edges.find({edge.first.second, edge.first.first});
        ASSERT_NE(reverse, edges.end()) << "edge " << edge.first.first << "-" << edge.first.second
                                        << " has no quad on its other side";
    }
}

// With every edge shared once each way the winding is consistent; the
// volume the faces enclose is then positive only when they face outwards.
TEST_P(DemoMeshTest, WoundCounterClockwiseFromOutside)
{
    const MeshCase& c = GetParam();
    double volume = 0.0;
    // Each quad is split into triangles (0,1,2) and (0,2,3). a·(b×d)/6 is the signed volume of the
    // tetrahedron from the origin to that triangle, and over a closed surface these sum to the
    // enclosed volume wherever the origin is.
    for (unsigned q = 0; q < c.mesh->indexCount / 4; ++q) {
        const uint32_t* quad = c.mesh->indices + 4 * q;
        for (int t = 1; t < 3; ++t) {
            const float* a = vertexAt(*c.mesh, quad[0]);
            const float* b = vertexAt(*c.mesh, quad[t]);
            const float* d = vertexAt(*c.mesh, quad[t + 1]);
            volume += (a[0] * (b[1] * d[2] - b[2] * d[1]) - a[1] * (b[0] * d[2] - b[2] * d[0]) +
                       a[2] * (b[0] * d[1] - b[1] * d[0])) / 6.0;
        }
    }
    // Kept well above zero, so rounding cannot let an inward-wound mesh pass.
    EXPECT_GT(volume, 100.0);
}

TEST(DemoMesh, InnerFrameSitsWithinItsHalfSize)
{
    // The small frame and the first ring of every bar lie within 6.41 of the
    // centre; the rest of the bars reach out towards the outer corners.
    const DemoMesh& mesh = QUENVAR_INNER_STRUCTURE;
    int near = 0;
    for (unsigned v = 0; v < mesh.vertexCount; ++v) {
        const float* p = vertexAt(mesh, v);
        // The largest absolute coordinate tests the point against the cube of half-size 6.41 about
        // the centre.
        if (std::max({std::abs(p[0]), std::abs(p[1]), std::abs(p[2])}) <= 6.41f) {
            ++near;
        }
    }
    // 296 of the inner structure's 424 vertices.
    EXPECT_EQ(near, 296);
}

INSTANTIATE_TEST_SUITE_P(Quenvar, DemoMeshTest, testing::ValuesIn(MESHES),
                         [](const testing::TestParamInfo<MeshCase>& info) {
                             // MESHES has two entries, so index 0 is the outer frame and any other
                             // index the inner structure.
                             return info.index == 0 ? std::string("OuterFrame") : std::string("InnerStructure");
                         });

} // namespace
