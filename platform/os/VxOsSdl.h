#pragma once
// Start-up of the SDL subsystems the stand-ins share, and their common
// bookkeeping. Internal to the platform layer.

// The event queue; true when it runs.
bool vxOsInitEvents();
bool vxOsEventsStarted();
// Video and events; true when a video driver runs.
bool vxOsInitVideo();
// The attributes every OpenGL window is created with: a compatibility
// context, 8 bits per colour channel, a 16-bit depth buffer, double buffering.
void vxOsPrepareGLAttributes();

// Records the reason of a failure for vxGetWindowError; always false.
bool vxOsFail(const char* reason);
// The same, with SDL's own reason after what failed.
bool vxOsFailWithSdl(const char* what);
// The reason last recorded; empty before any failure.
const char* vxOsLastError();
