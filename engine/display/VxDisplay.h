#pragma once
// The display: asks for full screen or a window, owns the OpenGL window and
// its context, ends every frame and loads textures from PNG files.

#include "engine/display/IVxDisplay.h"
#include "engine/display/VxDisplayWindow.h"
#include "engine/kernel/VxServerObject.h"
#include "engine/storage/VxString.h"
#include "platform/os/VxOsGLContext.h"

// How open() picks full screen or a window: by asking, or by an answer given
// in advance (from the command line).
enum class VxScreenChoice { ASK, FULLSCREEN, WINDOW };

class VxDisplay : public IVxDisplay, public VxServerObject {
public:
    // Holds for every later open; ASK, the start, brings the question back.
    static void setScreenChoice(VxScreenChoice choice);
    // Holds for every later open in a window: the window is width by height
    // pixels and the picture, at any size asked for, is the largest of its
    // proportions that fits, centred with black bars. 0 by 0, the start, makes
    // the window the picture's own size. Full screen does not use it.
    static void setRenderSize(unsigned width, unsigned height);

    // A new open display of width by height pixels, or null: cancelled at the
    // question (silent), or a failure logged under module "Display". Full
    // screen uses the exact mode where the screen has it, else the desktop's
    // own resolution with the picture letterboxed. The caller owns it.
    static VxDisplay* create(unsigned width, unsigned height);

    VxDisplay();
    ~VxDisplay() override;

    bool open(unsigned width, unsigned height);
    // Restores the desktop mode, then releases the context and the window.
    void close();

    void present() override;
    bool loadTexture(IVxInputStream& stream, bool mipmap) override;
    bool loadTextureFile(const char* name, bool mipmap) override;
    bool findTextureFile(const char* name) override;
    uint32_t getWidth() override;
    uint32_t getHeight() override;
    float getPixelScale() override;
    const char* getTitle() override;
    void setTitle(const char* title) override;

    // The window's handle, 0 when closed: for scripted input.
    VxWindowHandle getWindowHandle() const { return window ? window->getHandle() : 0; }
    bool isFullscreen() const { return modeChanged; }
    // Full screen at the desktop's resolution, the picture centred with bars.
    bool isLetterboxed() const { return window && window->isLetterboxed(); }

private:
    // Opens the askContinue dialog for a pending OpenGL error; Abort posts
    // MSG_QUIT. False when there was an error.
    bool checkGLError();
    // Paints the bars around a letterboxed picture black.
    void clearBars();

    bool modeChanged = false;
    VxString title;
    VxDisplayWindow* window = nullptr;
    VxGLContext renderContext = nullptr;
};
