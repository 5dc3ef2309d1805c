#pragma once
// The display: asks for full screen or a window, owns the OpenGL window and
// its context, ends every frame and loads textures from PNG files.

#include "engine/display/IVxDisplay.h"
#include "engine/display/VxDisplayWindow.h"
#include "engine/kernel/VxServerObject.h"
#include "engine/storage/VxString.h"
#include "platform/os/VxOsGLContext.h"

class VxDisplay : public IVxDisplay, public VxServerObject {
public:
    // A new open display of width by height pixels, or null: cancelled at the
    // question, a refused mode switch (both silent), or a failure logged under
    // module "Display". The caller owns it.
    static VxDisplay* create(unsigned width, unsigned height);

    VxDisplay();
    ~VxDisplay() override;

    bool open(unsigned width, unsigned height);
    // Restores the desktop mode, then releases the context and the window.
    void close();

    void present() override;
    bool loadTexture(IVxInputStream& stream, bool mipmap) override;
    bool loadTextureFile(const char* name, bool mipmap) override;
    uint32_t getWidth() override;
    uint32_t getHeight() override;
    const char* getTitle() override;
    void setTitle(const char* title) override;

    // The window's handle, 0 when closed: for scripted input.
    VxWindowHandle getWindowHandle() const { return window ? window->getHandle() : 0; }
    bool isFullscreen() const { return modeChanged; }

private:
    // Opens the askContinue dialog for a pending OpenGL error; Abort posts
    // MSG_QUIT. False when there was an error.
    bool checkGLError();

    bool modeChanged = false;
    VxString title;
    VxDisplayWindow* window = nullptr;
    VxGLContext renderContext = nullptr;
};
