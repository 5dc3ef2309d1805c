#pragma once
// The display: one window with its OpenGL context and the end of every frame.

#include <cstdint>

class IVxInputStream;

class IVxDisplay {
public:
    virtual ~IVxDisplay() = default;
    virtual void present() = 0;
    // Decodes a PNG into the texture bound to GL_TEXTURE_2D.
    virtual bool loadTexture(IVxInputStream& stream, bool mipmap) = 0;
    virtual bool loadTextureFile(const char* name, bool mipmap) = 0;
    // What loadTextureFile checks before decoding (the file opens, its size
    // is within the limit), reported the same way; for pictures loaded later.
    virtual bool findTextureFile(const char* name) = 0;
    virtual uint32_t getWidth() = 0;        // the picture's size on screen in pixels
    virtual uint32_t getHeight() = 0;
    // Screen pixels per pixel of the picture at the size it was opened with:
    // figures drawn in pixels (line widths) are multiplied by it.
    virtual float getPixelScale() = 0;
    virtual const char* getTitle() = 0;     // as last set, without the suffix
    virtual void setTitle(const char* title) = 0;
};
