#pragma once
// Start-up of the SDL subsystems the stand-ins share. Internal to the
// platform layer.

// The event queue; true when it runs.
bool vxOsInitEvents();
bool vxOsEventsStarted();
// Video and events; true when a video driver runs.
bool vxOsInitVideo();
// The attributes every OpenGL window is created with: a compatibility
// context, 8 bits per colour channel, a 16-bit depth buffer, double buffering.
void vxOsPrepareGLAttributes();
