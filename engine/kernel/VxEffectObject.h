#pragma once
// Base of every drawable object. An object lives until it is deleted, or,
// with a lifetime, until its time runs out. Overrides call the base first and
// answer false at once when it does.

#include "engine/kernel/VxList.h"

class VxEffectObject : public VxListItem<VxEffectObject> {
public:
    VxEffectObject() = default;
    virtual ~VxEffectObject() = default;   // leaves its layer (the list item unlinks)

    virtual bool update(float seconds)
    {
        if (lifetime == 0.0f) {
            return true;
        }
        timeLeft -= seconds;
        return timeLeft > 0.0f;
    }
    virtual bool render() { return true; }

    float lifetime = 0.0f;  // seconds; 0 is unlimited
    float timeLeft = 0.0f;
};
