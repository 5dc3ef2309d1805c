#pragma once
// Stands in for ChangeDisplaySettingsA, SystemParametersInfoA(SPI_GETWORKAREA),
// ShowCursor, the refused screen-saver system commands and the window icon
// resource, over SDL2.

#include "platform/os/VxOsWindow.h"

#include <cstdint>

// The part of the first display that windows may cover (no panels or docks).
bool vxGetUsableArea(VxRect& area);
// The first display's size in the desktop's own mode.
bool vxGetDesktopSize(int& width, int& height);
// Whether the first display offers a mode of exactly width by height.
bool vxHasDisplayMode(int width, int height);
// Switches the screen to width by height for the window, which then covers
// it from (0, 0). False, nothing switched, when the mode is refused.
bool vxEnterFullscreen(VxWindowHandle window, int width, int height);
// Covers the whole first display with the window at the desktop's own
// resolution, leaving the mode as it is. False when refused.
bool vxEnterDesktopFullscreen(VxWindowHandle window);
// Restores the desktop mode.
void vxLeaveFullscreen(VxWindowHandle window);
void vxShowCursor(bool shown);
// Whether the screen saver and monitor power saving may start.
void vxAllowScreenSaver(bool allowed);
bool vxIsScreenSaverAllowed();
// rgba: width * height pixels of 4 bytes, top row first; copied.
bool vxSetWindowIcon(VxWindowHandle window, int width, int height, const uint8_t* rgba);
// The folder of the running program with a trailing separator; "" when unknown.
const char* vxGetProgramFolder();
