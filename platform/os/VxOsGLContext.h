#pragma once
// Stands in for wgl (wglCreateContext, wglMakeCurrent, wglDeleteContext) and
// gdi32's pixel formats and SwapBuffers, over SDL2's OpenGL support. The
// pixel format is fixed when a VX_WINDOW_OPENGL window is created: a
// compatibility context, 8 bits per colour channel, 16-bit depth, double
// buffered where the driver has a back buffer.

#include "platform/os/VxOsWindow.h"

typedef void* VxGLContext;

// A context for the window, or null (vxGetWindowError says why).
VxGLContext vxCreateGLContext(VxWindowHandle window);
// Null context: none current.
bool vxMakeCurrent(VxWindowHandle window, VxGLContext context);
void vxDeleteGLContext(VxGLContext context);
// Whether the current context has at least 8 bits per colour channel and 16
// depth bits.
bool vxHasRequiredPixelFormat();
// 1: wait for the vertical blank. False where the driver does not offer it;
// then vxSwapBuffers holds each frame back to the display's refresh rate
// (60 Hz where the display does not say) unless a frame hook is installed.
bool vxSetSwapInterval(int interval);
// Shows the frame: the frame hook sees it first, then the buffers swap.
void vxSwapBuffers(VxWindowHandle window);

// Sees every frame just before it is shown, with its context current.
class IVxFrameHook {
public:
    virtual ~IVxFrameHook() = default;
    virtual void onPresent(VxWindowHandle window, int width, int height) = 0;
};

// Null removes the hook. The hook stays the caller's.
void vxSetFrameHook(IVxFrameHook* hook);
