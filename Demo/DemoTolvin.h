#pragma once
// One closed white outline, three pixels wide, morphing through six flat
// shapes: one second of morphing, half a second of rest, then the next shape,
// for as long as it lives. The outline has as many vertices as the larger of
// the two shapes it morphs between; surplus ones sit on a shape's last corner.

#include "engine/kernel/VxEffectObject.h"

struct DemoPoint {
    float x;
    float y;
};

struct DemoOutline {
    DemoPoint* corners;           // owned
    unsigned cornerCount;
};

class DemoTolvin : public VxEffectObject {
public:
    DemoTolvin() = default;
    ~DemoTolvin() override;

    bool setup();                 // the six shapes, a centre point to grow from; always true
    bool update(float seconds) override;
    bool render() override;
    // Vertex i of the outline as drawn now; valid below vertexCount after setup.
    DemoPoint outlineVertex(unsigned i) const;

    static constexpr unsigned SHAPE_COUNT = 6;
    static constexpr unsigned POINT_COUNT = 16;    // the most corners of any shape
    static constexpr float REST_SECONDS = 0.5f;

    float morph = 0.0f;           // 0 the shape being left, 1 the target
    float hold = 0.0f;            // rest left; 0 or below is no rest
    unsigned vertexCount = 0;
    unsigned target = 0;
    DemoOutline* shapes = nullptr;
    unsigned shapeCount = 0;
    DemoPoint* points = nullptr;  // the outline being left
    unsigned pointCount = 0;

private:
    void release();
};
