#pragma once
// The effect host: four layers of effect objects, updated and drawn each frame.

class VxEffectObject;

class IVxEffect {
public:
    virtual ~IVxEffect() = default;
    // Moves the object to the front of the layer; false for a layer other than 0 to 3.
    virtual bool addObject(VxEffectObject* object, int layer) = 0;
};
