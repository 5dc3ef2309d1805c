#pragma once
// The visible OpenGL window of the display: keeps the client size, ends the
// show on Escape or close, and holds the screen saver off while focused.

#include "engine/display/VxLetterbox.h"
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
    // From now on the picture keeps the aspect of pictureWidth:pictureHeight,
    // centred in the client area with bars around it.
    void letterbox(unsigned pictureWidth, unsigned pictureHeight);
    bool isLetterboxed() const { return aspectWidth != 0; }
    const VxViewportRect& getViewport() const { return viewport; }
    // Screen pixels per pixel of the picture at its own size (the size opened
    // with, or given to letterbox): the picture's height over that height.
    float getPixelScale() const;
    // Sets the current context's viewport to the picture and its default line
    // width to one picture pixel, so that lines keep their proportion at any size.
    void applyViewport() const;

    // The picture's size: the client size from the last VX_WM_SIZE, or the
    // part of it the picture covers when letterboxed.
    uint32_t width = 0;
    uint32_t height = 0;
    uint32_t clientWidth = 0;
    uint32_t clientHeight = 0;

private:
    void placeViewport();

    VxViewportRect viewport;
    unsigned ownHeight = 0;
    unsigned aspectWidth = 0;
    unsigned aspectHeight = 0;
    bool viewportFollows = false;
    bool holdsScreenSaver = false;
};
