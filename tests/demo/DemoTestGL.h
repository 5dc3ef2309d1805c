#pragma once
// The shared offscreen context, set up as the production's driver sets it.

#include "support/VxTestGL.h"

// The state the driver sets up: colour material, depth test, 90 degree
// perspective, identity modelview, flat shading, modulated textures; black clear.
void testResetGLState();
