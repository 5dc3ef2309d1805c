#pragma once
// The music object. (Filled in by the music work.)

#include "engine/display/IVxMusic.h"

class IVxInputStream;

class VxMusic {
public:
    // A new music object playing the stream's bytes, or null; the stream stays the caller's.
    static IVxMusic* create(IVxInputStream& stream);
};
