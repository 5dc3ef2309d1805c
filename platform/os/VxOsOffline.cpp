/*
 * Runs the engine under SDL's offscreen video driver with a manual counter. It also acts as the
 * frame hook: each present reads the frame back, hands it to the sink, then moves the frame count
 * and the counter on by one tick. start installs the counter, the hook and the dialogs; stop
 * removes them, and the destructor calls stop.
 */
#include "platform/os/VxOsOffline.h"

#include "platform/os/VxOsDialogs.h"
#include "platform/os/VxOsSdl.h"

#include <GL/gl.h>
#include <SDL.h>

#include <cstring>

VxOfflineMode::~VxOfflineMode()
{
    stop();
}

bool VxOfflineMode::start(unsigned fps, IVxFrameSink* sink_, IVxDialogs* dialogs)
{
    // A restart first uninstalls the previous run, so a start that fails leaves nothing installed.
    stop();
    if (fps == 0) {
        return vxOsFail("the offline mode needs a frame rate above 0");
    }
    // Once video is running, its driver cannot change, because the hint is read only when video
    // starts.
    if (SDL_WasInit(SDL_INIT_VIDEO)) {
        const char* driver = SDL_GetCurrentVideoDriver();
        if (!driver || strcmp(driver, "offscreen") != 0) {
            return vxOsFail("video already runs on another driver than offscreen");
        }
    } else {
        SDL_SetHint(SDL_HINT_VIDEODRIVER, "offscreen");
        if (!vxOsInitVideo()) {
            return vxOsFailWithSdl("Unable to start the offscreen video driver");
        }
    }
    // One tick per frame: a frame is exactly 1/fps seconds.
    counter = VxManualCounter(fps);
    sink = sink_;
    frames = 0;
    vxSetCounter(&counter);
    vxSetFrameHook(this);
    vxSetDialogs(dialogs);
    started = true;
    return true;
}

void VxOfflineMode::stop()
{
    if (!started) {
        return;
    }
    vxSetCounter(nullptr);
    vxSetFrameHook(nullptr);
    vxSetDialogs(nullptr);
    sink = nullptr;
    started = false;
}

void VxOfflineMode::onPresent(VxWindowHandle, int width, int height)
{
    if (sink && readback == VxReadback::AT_ONCE && width > 0 && height > 0) {
        // Three bytes per pixel, with pack alignment 1 below, so a 641-pixel row is exactly 1923
        // bytes with no padding.
        const size_t rowBytes = static_cast<size_t>(width) * 3;
        const size_t size = rowBytes * static_cast<size_t>(height);
        if (pixels.size() != size) {
            pixels.resize(size);
            rowSwap.resize(rowBytes);
        }
        // Pack alignment and read buffer are saved here and restored after the read, leaving the
        // engine's GL state as it was.
        GLint packAlignment = 4;
        GLint readBuffer = GL_BACK;
        GLint drawBuffer = GL_BACK;
        glGetIntegerv(GL_PACK_ALIGNMENT, &packAlignment);
        glGetIntegerv(GL_READ_BUFFER, &readBuffer);
        glGetIntegerv(GL_DRAW_BUFFER, &drawBuffer);
        // The frame just drawn, wherever the driver draws (single-buffered
        // offscreen surfaces have no back buffer).
        glReadBuffer(static_cast<GLenum>(drawBuffer));
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glReadPixels(0, 0, width, height, GL_RGB, GL_UNSIGNED_BYTE, pixels.data());
        glPixelStorei(GL_PACK_ALIGNMENT, packAlignment);
        glReadBuffer(static_cast<GLenum>(readBuffer));
        // OpenGL reads bottom row first; the sink gets the top row first.
        for (int top = 0, bottom = height - 1; top < bottom; ++top, --bottom) {
            uint8_t* a = pixels.data() + static_cast<size_t>(top) * rowBytes;
            uint8_t* b = pixels.data() + static_cast<size_t>(bottom) * rowBytes;
            memcpy(rowSwap.data(), a, rowBytes);
            memcpy(a, b, rowBytes);
            memcpy(b, rowSwap.data(), rowBytes);
        }
        sink->onFrame(pixels.data(), width, height, frames);
    }
    // onPresented runs even when no pixels were read (NONE, or a zero size).
    if (sink) {
        sink->onPresented(frames);
    }
    frames++;
    // The counter moves only after the sink calls, so the frame being delivered still sees its own
    // time.
    counter.advance(1);
}

// No frame is presented here; the count and the counter move together, so they stay equal.
void VxOfflineMode::skipFrames(uint64_t count)
{
    frames += count;
    counter.advance(count);
}
