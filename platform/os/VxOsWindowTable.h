#pragma once
// The windows the stand-ins made, by handle, and the SDL window behind each.
// Main thread only. Internal to the platform layer.

#include "platform/os/VxOsWindow.h"

struct SDL_Window;

struct VxOsWindowEntry {
    SDL_Window* window;      // null for message-only windows
    VxWindowProc proc;
    void* object;
};

// Null for handle 0 and for handles not in the table; valid until the table changes.
VxOsWindowEntry* vxOsFindWindow(VxWindowHandle handle);
void vxOsAddWindow(VxWindowHandle handle, const VxOsWindowEntry& entry);
void vxOsRemoveWindow(VxWindowHandle handle);
// The SDL window behind a handle; null for message-only and unknown windows.
SDL_Window* vxOsFindSdlWindow(VxWindowHandle handle);
