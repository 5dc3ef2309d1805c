#include "engine/kernel/VxEffect.h"

#include "engine/kernel/IVxServer.h"
#include "engine/kernel/IVxSystem.h"
#include "engine/kernel/VxEngine.h"

#include <new>

VxEffect::VxEffect() : VxServerObject(ID_EFFECT) {}

VxEffect::~VxEffect()
{
    layers.clear();
    // The server deletes objects still registered when it goes; if it took
    // the host that way, the global must not be left pointing at it.
    if (gEffect == this) {
        gEffect = nullptr;
    }
}

bool VxEffect::initialize()
{
    layers.clear();
    for (int number = 0; number < LAYER_COUNT; ++number) {
        VxEffectLayer* layer = new (std::nothrow) VxEffectLayer(number);
        if (!layer) {
            return false;
        }
        layers.addLast(layer);
    }
    return gServer && gServer->registerObject(this);
}

bool VxEffect::addObject(VxEffectObject* object, int layer)
{
    if (!object) {
        return false;
    }
    for (VxEffectLayer* entry = layers.first; entry; entry = entry->next) {
        if (entry->layer == layer) {
            entry->objects.addFirst(object);
            return true;
        }
    }
    return false;
}

bool VxEffect::receive(const VxMessage& message)
{
    if (message.code == MSG_UPDATE) {
        // The frame time comes from the clock, not from the message.
        updateObjects(gSystem ? gSystem->getFrameTime() : 0.0f);
    } else if (message.code == MSG_RENDER) {
        renderObjects();
    }
    return true;
}

// One pass over every object, layer 0 first, newest first within a layer.
// An object answering false is deleted at once.
template <typename Call>
void VxEffect::visitObjects(Call call)
{
    for (VxEffectLayer* layer = layers.first; layer; layer = layer->next) {
        VxEffectObject* object = layer->objects.first;
        while (object) {
            if (call(object)) {
                // Read after the call: the object may have deleted others.
                object = object->next;
            } else {
                VxEffectObject* next = object->next;
                delete object;
                object = next;
            }
        }
    }
}

void VxEffect::updateObjects(float seconds)
{
    visitObjects([seconds](VxEffectObject* object) { return object->update(seconds); });
}

void VxEffect::renderObjects()
{
    visitObjects([](VxEffectObject* object) { return object->render(); });
}

bool createEffect()
{
    if (gEffect) {
        return true;
    }
    VxEffect* effect = new (std::nothrow) VxEffect;
    if (!effect) {
        return false;
    }
    if (!effect->initialize()) {
        delete effect;
        return false;
    }
    gEffect = effect;
    return true;
}
