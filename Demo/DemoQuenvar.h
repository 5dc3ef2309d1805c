#pragma once
// The emblem: a large cubic frame and, inside it, a small one joined to its
// corners by eight diagonal bars, tumbling as one flat dark green silhouette.

#include "engine/kernel/VxEffectObject.h"

class DemoQuenvar : public VxEffectObject {
public:
    DemoQuenvar() = default;

    bool update(float seconds) override;
    bool render() override;

    static constexpr float DEGREES_PER_SECOND = 100.0f;

    float time = 0.0f;
};
