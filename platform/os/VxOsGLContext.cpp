/*
 * Wraps SDL's OpenGL calls for windows found through the window table and keeps two process-wide
 * pieces of state: the frame hook and a pacer. vxSetSwapInterval starts the pacer only when SDL
 * refuses the interval. vxSwapBuffers then sleeps by itself before each swap, unless a hook is
 * installed, in which case the hook runs and no pacing happens.
 */
#include "platform/os/VxOsGLContext.h"

#include "platform/os/VxOsFramePacer.h"
#include "platform/os/VxOsSdl.h"
#include "platform/os/VxOsWindowTable.h"

#include <SDL.h>

#include <chrono>
#include <thread>

namespace {
IVxFrameHook* gFrameHook = nullptr;
VxFramePacer gPacer;
constexpr double DEFAULT_REFRESH_HZ = 60.0;   // where the display does not say

// The display index falls back to 0 when the window is null or SDL returns an error. A refresh
// rate of 0, meaning unknown, gives DEFAULT_REFRESH_HZ.
double refreshRateOf(SDL_Window* window)
{
    SDL_DisplayMode mode;
    const int display = window ? SDL_GetWindowDisplayIndex(window) : 0;
    if (SDL_GetCurrentDisplayMode(display < 0 ? 0 : display, &mode) == 0 && mode.refresh_rate > 0) {
        return mode.refresh_rate;
    }
    return DEFAULT_REFRESH_HZ;
}
} // namespace

VxGLContext vxCreateGLContext(VxWindowHandle handle)
{
    SDL_Window* window = vxOsFindSdlWindow(handle);
    // A window made without SDL_WINDOW_OPENGL cannot carry a context, so it is refused before SDL
    // is asked.
    if (!window || (SDL_GetWindowFlags(window) & SDL_WINDOW_OPENGL) == 0) {
        vxOsFail("the window was not made for OpenGL");
        return nullptr;
    }
    const SDL_GLContext context = SDL_GL_CreateContext(window);
    if (!context) {
        // The error is recorded and the null context is still returned to the caller.
        vxOsFailWithSdl("Unable to create an OpenGL context");
    }
    return context;
}

bool vxMakeCurrent(VxWindowHandle handle, VxGLContext context)
{
    SDL_Window* window = vxOsFindSdlWindow(handle);
    // A null context with no window is passed on to SDL, which then leaves no context current.
    if (context && !window) {
        return vxOsFail("no such window");
    }
    if (SDL_GL_MakeCurrent(window, context) != 0) {
        return vxOsFailWithSdl("Unable to make the OpenGL context current");
    }
    return true;
}

void vxDeleteGLContext(VxGLContext context)
{
    if (context) {
        SDL_GL_DeleteContext(context);
    }
}

bool vxHasRequiredPixelFormat()
{
    int red = 0;
    int green = 0;
    int blue = 0;
    int depth = 0;
    if (SDL_GL_GetAttribute(SDL_GL_RED_SIZE, &red) != 0 || SDL_GL_GetAttribute(SDL_GL_GREEN_SIZE, &green) != 0 ||
        SDL_GL_GetAttribute(SDL_GL_BLUE_SIZE, &blue) != 0 || SDL_GL_GetAttribute(SDL_GL_DEPTH_SIZE, &depth) != 0) {
        return vxOsFailWithSdl("Unable to read the pixel format");
    }
    if (red < 8 || green < 8 || blue < 8 || depth < 16) {
        return vxOsFail("the pixel format has fewer than 8 bits per channel or 16 depth bits");
    }
    return true;
}

bool vxSetSwapInterval(int interval)
{
    if (SDL_GL_SetSwapInterval(interval) == 0) {
        gPacer.stop();
        return true;
    }
    // No vertical blank to wait for: the swap waits for the refresh itself.
    if (interval > 0) {
        // The interval divides the rate: an interval of 2 on a 60 Hz display paces at 30 Hz.
        gPacer.start(refreshRateOf(SDL_GL_GetCurrentWindow()) / interval);
    } else {
        gPacer.stop();
    }
    // False even though pacing may now be on: the driver itself does not wait.
    return false;
}

void vxSwapBuffers(VxWindowHandle handle)
{
    SDL_Window* window = vxOsFindSdlWindow(handle);
    if (!window) {
        return;
    }
    if (gFrameHook) {
        int width = 0;
        int height = 0;
        SDL_GL_GetDrawableSize(window, &width, &height);
        gFrameHook->onPresent(handle, width, height);
    } else if (gPacer.isPacing()) {
        // Not with a frame hook: offline runs go as fast as they can.
        const double now = static_cast<double>(SDL_GetPerformanceCounter()) /
                           static_cast<double>(SDL_GetPerformanceFrequency());
        const double wait = gPacer.waitBeforeShowing(now);
        if (wait > 0.0) {
            std::this_thread::sleep_for(std::chrono::duration<double>(wait));
        }
    }
    SDL_GL_SwapWindow(window);
}

void vxSetFrameHook(IVxFrameHook* hook)
{
    gFrameHook = hook;
}
