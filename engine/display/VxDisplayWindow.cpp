/*
 * Opens the display window and turns its messages into engine actions. Each VX_WM_SIZE stores the
 * client size and has placeViewport recompute the picture's rectangle: the whole client area, or
 * the centred fit from vxFitPicture once letterbox has set an aspect. That rectangle reaches
 * OpenGL only after setViewportFollows(true). open and letterbox set ownHeight, which
 * getPixelScale uses so that line widths grow with the picture. Gaining focus holds off the screen
 * saver, and losing focus or being destroyed gives it back.
 */
#include "engine/display/VxDisplayWindow.h"

#include "engine/kernel/IVxServer.h"
#include "engine/kernel/VxEngine.h"
#include "engine/kernel/VxMessage.h"
#include "platform/os/VxOsScreen.h"

#include <GL/gl.h>

bool VxDisplayWindow::open(unsigned width_, unsigned height_, bool fullscreen)
{
    const int w = static_cast<int>(width_);
    const int h = static_cast<int>(height_);
    ownHeight = height_;
    const uint32_t style = fullscreen ? (VX_WINDOW_OPENGL | VX_WINDOW_BORDERLESS)
                                      : (VX_WINDOW_OPENGL | VX_WINDOW_RESIZABLE);
    if (!create(style, w, h)) {
        return false;
    }
    if (fullscreen) {
        return vxMoveWindow(getHandle(), 0, 0, w, h);
    }
    VxRect work{0, 0, w, h};
    vxGetUsableArea(work);
    // The client area, not the frame, is centred; halves truncate toward zero.
    const int x = work.x + (work.width - w) / 2;
    // Example: usable width 1920 and w 1000 put x at work.x + 460.
    const int y = work.y + (work.height - h) / 2;
    return vxMoveWindow(getHandle(), x, y, w, h);
}

void VxDisplayWindow::letterbox(unsigned pictureWidth, unsigned pictureHeight)
{
    aspectWidth = pictureWidth;
    aspectHeight = pictureHeight;
    ownHeight = pictureHeight;
    placeViewport();
}

float VxDisplayWindow::getPixelScale() const
{
    // Before the first VX_WM_SIZE the height is 0, and a scale of 1 avoids dividing by zero.
    if (ownHeight == 0 || height == 0) {
        return 1.0f;
    }
    // Example: opened at 480 and now 960 high, the scale is 2.0.
    return static_cast<float>(height) / static_cast<float>(ownHeight);
}

void VxDisplayWindow::applyViewport() const
{
    glViewport(viewport.x, viewport.y, viewport.width, viewport.height);
    glLineWidth(getPixelScale());
}

void VxDisplayWindow::placeViewport()
{
    const int w = static_cast<int>(clientWidth);
    const int h = static_cast<int>(clientHeight);
    viewport = isLetterboxed() ? vxFitPicture(w, h, static_cast<int>(aspectWidth), static_cast<int>(aspectHeight))
                               : VxViewportRect{0, 0, w, h};
    width = static_cast<uint32_t>(viewport.width);
    height = static_cast<uint32_t>(viewport.height);
    // Without this flag the size and viewport fields are still kept, but no GL call is made.
    if (viewportFollows) {
        applyViewport();
    }
}

intptr_t VxDisplayWindow::onMessage(unsigned message, uintptr_t wParam, intptr_t lParam)
{
    switch (message) {
    case VX_WM_SIZE:
        // lParam packs the client width in its low 16 bits and the height in the next 16:
        // 0x01E00280 gives 640 by 480.
        clientWidth = static_cast<uint32_t>(lParam) & 0xFFFFu;
        clientHeight = (static_cast<uint32_t>(lParam) >> 16) & 0xFFFFu;
        placeViewport();
        break;
    case VX_WM_CLOSE:
        // The loop runs on until the post is delivered with the next update.
        if (gServer) {
            gServer->post(MSG_QUIT, ID_ALL, ID_DISPLAY, nullptr, 0);
        }
        break;
    case VX_WM_KEYDOWN:
        if (wParam == VX_VK_ESCAPE) {
            // Escape posts a close instead of quitting directly, so it takes the same VX_WM_CLOSE
            // path as closing the window.
            vxPostMessage(getHandle(), VX_WM_CLOSE, 0, 0);
        } else if (gServer) {
            // Other keys are the show's to use (pause, seek).
            unsigned key = static_cast<unsigned>(wParam);
            gServer->send(MSG_KEY, ID_ALL, ID_DISPLAY, &key);
        }
        break;
    case VX_WM_SETFOCUS:
        vxAllowScreenSaver(false);
        holdsScreenSaver = true;
        break;
    case VX_WM_KILLFOCUS:
    case VX_WM_DESTROY:
        // The flag gives the screen saver back once, and only if this window took it.
        if (holdsScreenSaver) {
            vxAllowScreenSaver(true);
            holdsScreenSaver = false;
        }
        break;
    default:
        break;
    }
    // Every message, handled or not, still goes on to defaultProc.
    return defaultProc(message, wParam, lParam);
}
