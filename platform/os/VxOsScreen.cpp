/*
 * Answers questions about display 0 and changes a window's full-screen state through SDL, finding
 * SDL windows through the window table. The query functions start video on demand with
 * vxOsInitVideo, while vxShowCursor and vxAllowScreenSaver do nothing until video has started.
 * vxGetProgramFolder asks SDL once and keeps the answer for the life of the process.
 */
#include "platform/os/VxOsScreen.h"

#include "platform/os/VxOsSdl.h"
#include "platform/os/VxOsWindowTable.h"

#include <SDL.h>

#include <string>

bool vxGetUsableArea(VxRect& area)
{
    SDL_Rect bounds;
    // Only display 0 is read.
    if (!vxOsInitVideo() || SDL_GetDisplayUsableBounds(0, &bounds) != 0) {
        return vxOsFailWithSdl("Unable to read the usable area");
    }
    area = VxRect{bounds.x, bounds.y, bounds.w, bounds.h};
    return true;
}

bool vxGetDesktopSize(int& width, int& height)
{
    SDL_DisplayMode mode;
    if (!vxOsInitVideo() || SDL_GetDesktopDisplayMode(0, &mode) != 0) {
        return vxOsFailWithSdl("Unable to read the desktop mode");
    }
    width = mode.w;
    height = mode.h;
    return true;
}

bool vxHasDisplayMode(int width, int height)
{
    if (!vxOsInitVideo()) {
        return false;
    }
    // Modes are matched on size alone: refresh rate and pixel format are ignored, so any mode of
    // that size counts.
    const int count = SDL_GetNumDisplayModes(0);
    for (int i = 0; i < count; ++i) {
        SDL_DisplayMode mode;
        if (SDL_GetDisplayMode(0, i, &mode) == 0 && mode.w == width && mode.h == height) {
            return true;
        }
    }
    return false;
}

bool vxEnterFullscreen(VxWindowHandle handle, int width, int height)
{
    SDL_Window* window = vxOsFindSdlWindow(handle);
    if (!window) {
        return vxOsFail("no such window");
    }
    // Only an exact mode will do: a neighbouring one would stretch the show.
    const int count = SDL_GetNumDisplayModes(0);
    for (int i = 0; i < count; ++i) {
        SDL_DisplayMode mode;
        if (SDL_GetDisplayMode(0, i, &mode) != 0 || mode.w != width || mode.h != height) {
            continue;
        }
        // The first listed mode of that size is taken, with its refresh rate and format. It must
        // be set on the window before the switch so that full screen uses it.
        if (SDL_SetWindowDisplayMode(window, &mode) != 0) {
            return vxOsFailWithSdl("Unable to select the display mode");
        }
        if (SDL_SetWindowFullscreen(window, SDL_WINDOW_FULLSCREEN) != 0) {
            return vxOsFailWithSdl("Unable to switch to full screen");
        }
        return true;
    }
    return vxOsFail("the display offers no such mode");
}

bool vxEnterDesktopFullscreen(VxWindowHandle handle)
{
    SDL_Window* window = vxOsFindSdlWindow(handle);
    if (!window) {
        return vxOsFail("no such window");
    }
    // Covers the desktop in its current mode, so no mode change happens.
    if (SDL_SetWindowFullscreen(window, SDL_WINDOW_FULLSCREEN_DESKTOP) != 0) {
        return vxOsFailWithSdl("Unable to cover the desktop");
    }
    return true;
}

void vxLeaveFullscreen(VxWindowHandle handle)
{
    if (SDL_Window* window = vxOsFindSdlWindow(handle)) {
        // Failure is ignored: the window simply stays as it is.
        SDL_SetWindowFullscreen(window, 0);
    }
}

void vxShowCursor(bool shown)
{
    if (SDL_WasInit(SDL_INIT_VIDEO)) {
        SDL_ShowCursor(shown ? SDL_ENABLE : SDL_DISABLE);
    }
}

void vxAllowScreenSaver(bool allowed)
{
    if (!SDL_WasInit(SDL_INIT_VIDEO)) {
        return;
    }
    if (allowed) {
        SDL_EnableScreenSaver();
    } else {
        SDL_DisableScreenSaver();
    }
}

bool vxIsScreenSaverAllowed()
{
    // Reads SDL's flag whether or not video has started.
    return SDL_IsScreenSaverEnabled() == SDL_TRUE;
}

bool vxSetWindowIcon(VxWindowHandle handle, int width, int height, const uint8_t* rgba)
{
    SDL_Window* window = vxOsFindSdlWindow(handle);
    // A failure here is recorded before anything is given to SDL.
    if (!window || !rgba || width <= 0 || height <= 0) {
        return vxOsFail("no such window or no icon");
    }
    // The surface only borrows the pixels; SDL copies them for the window.
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormatFrom(const_cast<uint8_t*>(rgba), width, height,
        32, width * 4, SDL_PIXELFORMAT_RGBA32);
    if (!surface) {
        return vxOsFailWithSdl("Unable to make the icon");
    }
    SDL_SetWindowIcon(window, surface);
    SDL_FreeSurface(surface);
    return true;
}

const char* vxGetProgramFolder()
{
    // The string from SDL_GetBasePath belongs to the caller and is freed with SDL_free. A null
    // result becomes an empty string. The function-local static is initialised once, safely across
    // threads in C++11.
    static const std::string folder = [] {
        char* path = SDL_GetBasePath();
        std::string result = path ? path : "";
        SDL_free(path);
        return result;
    }();
    return folder.c_str();
}
