#pragma once
// The visible OpenGL window of the display: keeps the client size, ends the
// show on Escape or close, and holds the screen saver off while focused.

#include "engine/display/VxWindow.h"

#include <cstdint>

class VxDisplayWindow : public VxWindow {
public:
    VxDisplayWindow() = default;
    // Destroys the window here, so that its destroy message still gives the
    // screen saver back.
    ~VxDisplayWindow() override { destroy(); }

    // A hidden window whose client area is width by height: full screen from
    // (0, 0) without a frame, or framed and centred in the usable area. False
    // when the window cannot be made; the caller then destroys what exists.
    bool open(unsigned width, unsigned height, bool fullscreen);
    intptr_t onMessage(unsigned message, uintptr_t wParam, intptr_t lParam) override;

    // Set once a context draws into the window, so that sizes reach the viewport.
    void setViewportFollows(bool follows) { viewportFollows = follows; }

    uint32_t width = 0;    // client size from the last VX_WM_SIZE
    uint32_t height = 0;

private:
    bool viewportFollows = false;
    bool holdsScreenSaver = false;
};
