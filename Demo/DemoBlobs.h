#pragma once
// Four stretched spheres in dark green, each spinning about its own random
// axis at its own rate. Commands switch lighting, wire spheres, a reversed
// clock three times as fast, and a frozen clock.

#include "engine/kernel/VxEffectObject.h"

struct DemoBlob {
    float position[3];
    float axis[3];        // unit vector
    float scale[3];
    float spinRate;       // degrees per unit of the spin clock
};

class DemoBlobs : public VxEffectObject {
public:
    DemoBlobs() = default;
    ~DemoBlobs() override;

    bool setup();         // four blobs with fresh random axes; always true
    bool update(float seconds) override;
    bool render() override;

    static constexpr unsigned BLOB_COUNT = 4;
    static constexpr float REVERSED_RATE = 3.0f;

    bool lighting = false;
    bool wireframe = false;
    bool reversed = false;
    bool frozen = false;
    float time = 0.0f;    // the spin clock
    DemoBlob* blobs = nullptr;
    unsigned blobCount = 0;
};
