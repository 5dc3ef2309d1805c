#include "platform/os/VxOsSdl.h"

#include <SDL.h>

#include <string>

namespace {
std::string gLastError;
} // namespace

bool vxOsInitEvents()
{
    if (SDL_WasInit(SDL_INIT_EVENTS)) {
        return true;
    }
    return SDL_InitSubSystem(SDL_INIT_EVENTS) == 0;
}

bool vxOsEventsStarted()
{
    return SDL_WasInit(SDL_INIT_EVENTS) != 0;
}

bool vxOsInitVideo()
{
    if (SDL_WasInit(SDL_INIT_VIDEO)) {
        return true;
    }
    // The program ends through its own messages, not because a window closed;
    // the screen saver is held off only while the display has the focus.
    SDL_SetHint(SDL_HINT_QUIT_ON_LAST_WINDOW_CLOSE, "0");
    SDL_SetHint(SDL_HINT_VIDEO_ALLOW_SCREENSAVER, "1");
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        return false;
    }
    // The OpenGL driver stays loaded for the run: SDL would otherwise unload
    // and reload it with every OpenGL window, which is slow and leaks inside
    // drivers. Without OpenGL, windows without it still work.
    SDL_GL_LoadLibrary(nullptr);
    return true;
}

void vxOsPrepareGLAttributes()
{
    SDL_GL_ResetAttributes();
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_COMPATIBILITY);
    SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_ALPHA_SIZE, 0);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 16);
    SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 0);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
}


bool vxOsFail(const char* reason)
{
    gLastError = reason;
    return false;
}

bool vxOsFailWithSdl(const char* what)
{
    gLastError = std::string(what) + ": " + SDL_GetError();
    return false;
}

const char* vxOsLastError()
{
    return gLastError.c_str();
}
