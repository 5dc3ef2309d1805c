#pragma once
// Start-up of the SDL subsystems the stand-ins share, and their common
// bookkeeping. Internal to the platform layer.

#include <cstdint>

// The event queue; true when it runs.
bool vxOsInitEvents();
bool vxOsEventsStarted();
// Video and events; true when a video driver runs.
bool vxOsInitVideo();
// The attributes every OpenGL window is created with: a compatibility
// context, 8 bits per colour channel, a 16-bit depth buffer, double buffering.
void vxOsPrepareGLAttributes();

struct SDL_Window;
// The SDL window behind a handle; null for message-only and unknown windows.
SDL_Window* vxOsFindSdlWindow(uint32_t handle);
// Records the reason of a failure for vxGetWindowError; always false.
bool vxOsFail(const char* reason);
bool vxOsFailWithSdl(const char* what);
