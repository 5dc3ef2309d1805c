/*
 * Puts the shared context back into the driver's start state at the test aspect ratio.
 */
#include "DemoTestGL.h"

#include "Demo/Demo.h"

void testResetGLState()
{
    testResetGLDefaults();
    demoSetRenderState(static_cast<float>(TEST_WIDTH) / static_cast<float>(TEST_HEIGHT));
    testClear(0.0f, 0.0f, 0.0f);
}
