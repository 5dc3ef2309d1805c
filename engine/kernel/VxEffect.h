#pragma once
// The effect host: four layers of effect objects, updated on MSG_UPDATE and
// drawn on MSG_RENDER, layer 0 first, newest object first within a layer.

#include "engine/kernel/IVxEffect.h"
#include "engine/kernel/VxEffectObject.h"
#include "engine/kernel/VxList.h"
#include "engine/kernel/VxServerObject.h"

// One layer. Destroying it deletes the effect objects still in it.
struct VxEffectLayer : public VxListItem<VxEffectLayer> {
    explicit VxEffectLayer(int layer_) : layer(layer_) {}

    int layer;
    VxList<VxEffectObject> objects;   // newest first
};

class VxEffect : public IVxEffect, public VxServerObject {
public:
    static constexpr int LAYER_COUNT = 4;

    VxEffect();
    // Deletes every layer with what is left in it, then leaves the server.
    ~VxEffect() override;

    // Replaces any layers with four empty ones, 0 to 3, and registers under
    // ID_EFFECT; false when that id is taken or there is no server.
    bool initialize();

    bool addObject(VxEffectObject* object, int layer) override;
    // MSG_UPDATE updates every object with the system's frame time, MSG_RENDER
    // draws them; always true.
    bool receive(const VxMessage& message) override;

private:
    // Calls update (or render) on every object; an object answering false is
    // deleted at once. Allocates nothing.
    void updateObjects(float seconds);
    void renderObjects();
    template <typename Call> void visitObjects(Call call);

    VxList<VxEffectLayer> layers;     // in order 0, 1, 2, 3
};

bool createEffect();
