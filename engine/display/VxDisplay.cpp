#include "engine/display/VxDisplay.h"

#include "engine/display/VxPngImage.h"
#include "engine/display/VxWindowIcon.h"
#include "engine/kernel/IVxError.h"
#include "engine/kernel/VxEngine.h"
#include "engine/kernel/VxError.h"
#include "engine/storage/IVxStorage.h"
#include "engine/storage/IVxStream.h"
#include "platform/os/VxOsDialogs.h"
#include "platform/os/VxOsScreen.h"

#include <GL/gl.h>
#include <GL/glu.h>

#include <cerrno>
#include <cstring>
#include <new>

namespace {

enum { ANSWER_YES = 6, ANSWER_NO = 7, ANSWER_CANCEL = 2 };

VxScreenChoice gScreenChoice = VxScreenChoice::ASK;
unsigned gRenderWidth = 0;
unsigned gRenderHeight = 0;

// Yes, No or Cancel. A question that cannot be shown (no display to show it
// on) opens a window: the safe choice that still lets the show run.
int askFullscreen()
{
    if (gScreenChoice != VxScreenChoice::ASK) {
        return gScreenChoice == VxScreenChoice::FULLSCREEN ? ANSWER_YES : ANSWER_NO;
    }
    static const VxDialogButton buttons[] = {{ANSWER_YES, "Yes"}, {ANSWER_NO, "No"}, {ANSWER_CANCEL, "Cancel"}};
    const VxDialogRequest request{"Vexlin", "Show in fullscreen mode?", buttons, 3, ANSWER_YES, ANSWER_CANCEL,
        VX_DIALOG_QUESTION};
    const int answer = vxDialogs().show(request);
    if (answer == ANSWER_YES || answer == ANSWER_NO || answer == ANSWER_CANCEL) {
        return answer;
    }
    if (gError) {
        gError->logError("Display", "Unable to ask for fullscreen mode; opening a window.");
    }
    return ANSWER_NO;
}

// The display cannot open: the user is told, with the system's reason.
void reportFailure(const char* text)
{
    if (!gError) {
        return;
    }
    const char* reason = vxGetWindowError();
    if (reason[0]) {
        gError->reportError("Display", "%s (%s)", text, reason);
    } else {
        gError->reportError("Display", "%s", text);
    }
}

// Far above any picture of the show: a larger file is a mistake.
constexpr uint32_t VX_PICTURE_FILE_LIMIT = 64u << 20;

const char* glErrorText(GLenum error)
{
    const GLubyte* text = gluErrorString(error);
    return text ? reinterpret_cast<const char*>(text) : "unknown OpenGL error";
}

} // namespace

void VxDisplay::setScreenChoice(VxScreenChoice choice)
{
    gScreenChoice = choice;
}

void VxDisplay::setRenderSize(unsigned width, unsigned height)
{
    gRenderWidth = width;
    gRenderHeight = height;
}

VxDisplay* VxDisplay::create(unsigned width, unsigned height)
{
    VxDisplay* display = new (std::nothrow) VxDisplay;
    if (display && !display->open(width, height)) {
        delete display;
        return nullptr;
    }
    return display;
}

VxDisplay::VxDisplay() : VxServerObject(ID_DISPLAY) {}

VxDisplay::~VxDisplay()
{
    close();
}

bool VxDisplay::open(unsigned width, unsigned height)
{
    close();
    const int answer = askFullscreen();
    if (answer == ANSWER_CANCEL) {
        return false;
    }
    const bool fullscreen = answer == ANSWER_YES;
    const bool rendersOtherSize = !fullscreen && gRenderWidth > 0 && gRenderHeight > 0 &&
                                  (gRenderWidth != width || gRenderHeight != height);
    window = new (std::nothrow) VxDisplayWindow;
    if (!window || !window->open(rendersOtherSize ? gRenderWidth : width, rendersOtherSize ? gRenderHeight : height,
                                 fullscreen)) {
        reportFailure("Unable to create window.");
        return false;
    }
    if (rendersOtherSize) {
        window->letterbox(width, height);
    }
    if (fullscreen) {
        // SDL switches the screen for a window, so the switch follows its
        // creation. Most screens today have no exact mode of the picture's
        // size: they keep their own, and the picture is scaled to fit.
        const int w = static_cast<int>(width);
        const int h = static_cast<int>(height);
        if (!vxHasDisplayMode(w, h) || !vxEnterFullscreen(window->getHandle(), w, h)) {
            // The window covers the desktop itself first: without a window
            // manager (a bare X server) nobody else would resize it.
            int desktopWidth = 0;
            int desktopHeight = 0;
            if (!vxGetDesktopSize(desktopWidth, desktopHeight) ||
                !vxMoveWindow(window->getHandle(), 0, 0, desktopWidth, desktopHeight) ||
                !vxEnterDesktopFullscreen(window->getHandle())) {
                reportFailure("Unable to switch to full screen.");
                return false;
            }
            window->letterbox(width, height);
        }
        modeChanged = true;
        // The cursor stays hidden for the rest of the run.
        vxShowCursor(false);
    }
    setProgramIcon(window->getHandle());
    setTitle("Untitled");
    window->show();

    renderContext = vxCreateGLContext(window->getHandle());
    if (!renderContext) {
        reportFailure("Unable to create rendering context.");
        return false;
    }
    if (!vxMakeCurrent(window->getHandle(), renderContext)) {
        reportFailure("Unable to select rendering context.");
        return false;
    }
    if (!vxHasRequiredPixelFormat()) {
        reportFailure("Unable to choose pixel format.");
        return false;
    }
    // Vertical sync where offered; without it the swap is paced to the
    // display's refresh rate instead, so the loop never spins a core.
    vxSetSwapInterval(1);
    GLint largest[2] = {};
    glGetIntegerv(GL_MAX_VIEWPORT_DIMS, largest);
    if (static_cast<GLint>(window->clientWidth) > largest[0] || static_cast<GLint>(window->clientHeight) > largest[1]) {
        if (gError) {
            gError->reportError("Display", "The window of %ux%u pixels is larger than this OpenGL can draw (%dx%d).",
                                window->clientWidth, window->clientHeight, largest[0], largest[1]);
        }
        return false;
    }
    window->setViewportFollows(true);
    window->applyViewport();
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    return true;
}

void VxDisplay::close()
{
    if (modeChanged) {
        vxLeaveFullscreen(window ? window->getHandle() : 0);
        modeChanged = false;
    }
    if (renderContext) {
        if (window) {
            window->setViewportFollows(false);
        }
        vxMakeCurrent(0, nullptr);
        vxDeleteGLContext(renderContext);
        renderContext = nullptr;
    }
    if (window) {
        delete window;
        window = nullptr;
    }
}

bool VxDisplay::checkGLError()
{
    const GLenum error = glGetError();
    if (error == GL_NO_ERROR) {
        return true;
    }
    const bool resume = gError && gError->askContinue("Display", "%s", glErrorText(error));
    if (!resume && gServer) {
        post(MSG_QUIT, ID_ALL, nullptr, 0);
    }
    return false;
}

void VxDisplay::present()
{
    if (!window) {
        return;
    }
    if (window->isLetterboxed()) {
        clearBars();
    }
    glFinish();
    // Only the first pending error is read per frame.
    checkGLError();
    vxSwapBuffers(window->getHandle());
}

void VxDisplay::clearBars()
{
    const VxLetterboxBars bars = vxLetterboxBars(static_cast<int>(window->clientWidth),
        static_cast<int>(window->clientHeight), window->getViewport());
    // The frame's own clear colour and scissor state are given back afterwards.
    GLfloat clearColour[4] = {};
    glGetFloatv(GL_COLOR_CLEAR_VALUE, clearColour);
    GLint scissor[4] = {};
    glGetIntegerv(GL_SCISSOR_BOX, scissor);
    const GLboolean scissorWasOn = glIsEnabled(GL_SCISSOR_TEST);
    glEnable(GL_SCISSOR_TEST);
    glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
    for (const VxViewportRect& bar : bars.bars) {
        if (bar.width > 0 && bar.height > 0) {
            glScissor(bar.x, bar.y, bar.width, bar.height);
            glClear(GL_COLOR_BUFFER_BIT);
        }
    }
    glClearColor(clearColour[0], clearColour[1], clearColour[2], clearColour[3]);
    glScissor(scissor[0], scissor[1], scissor[2], scissor[3]);
    if (!scissorWasOn) {
        glDisable(GL_SCISSOR_TEST);
    }
}

bool VxDisplay::loadTexture(IVxInputStream& stream, bool mipmap)
{
    VxPngImage image;
    const VxPngImage::Result result = image.decode(stream);
    if (result != VxPngImage::DECODED) {
        // libpng's own errors were reported as they happened.
        const char* cause = result == VxPngImage::NOT_PNG       ? "The file is not a PNG image."
                            : result == VxPngImage::UNSUPPORTED ? "Palette images and bit depths other than 8 and 16 "
                                                                  "cannot be loaded."
                            : result == VxPngImage::NO_MEMORY   ? "Not enough memory to decode the image."
                                                                : nullptr;
        if (cause && gError) {
            gError->reportError("Display", "%s", cause);
        }
        return false;
    }
    GLint alignment = 4;
    glGetIntegerv(GL_UNPACK_ALIGNMENT, &alignment);
    // Rows are packed; the caller's alignment is given back afterwards.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    const GLsizei width = static_cast<GLsizei>(image.width);
    const GLsizei height = static_cast<GLsizei>(image.height);
    if (mipmap) {
        gluBuild2DMipmaps(GL_TEXTURE_2D, image.internalFormat, width, height, image.format, image.type,
            image.pixels.getData());
    } else {
        glTexImage2D(GL_TEXTURE_2D, 0, image.internalFormat, width, height, 0, image.format, image.type,
            image.pixels.getData());
    }
    glPixelStorei(GL_UNPACK_ALIGNMENT, alignment);
    return checkGLError();
}

namespace {

// The picture's stream, or null with the cause reported; the caller deletes it.
IVxStream* openPicture(const char* name)
{
    if (!gStorage) {
        return nullptr;
    }
    errno = 0;
    IVxStream* stream = gStorage->openStream(name);
    if (!stream) {
        if (gError) {
            gError->reportError("Display", "Unable to open the picture: %s.", errno ? strerror(errno) : "not found");
        }
        return nullptr;
    }
    if (stream->getSize() > VX_PICTURE_FILE_LIMIT) {
        if (gError) {
            gError->reportError("Display", "The picture is too large (%u bytes; at most %u).", stream->getSize(),
                                VX_PICTURE_FILE_LIMIT);
        }
        delete stream;
        return nullptr;
    }
    return stream;
}

} // namespace

bool VxDisplay::findTextureFile(const char* name)
{
    const VxErrorSubject subject(name);
    IVxStream* stream = openPicture(name);
    delete stream;
    return stream != nullptr;
}

bool VxDisplay::loadTextureFile(const char* name, bool mipmap)
{
    // The decoder's and OpenGL's messages name the file.
    const VxErrorSubject subject(name);
    IVxStream* stream = openPicture(name);
    if (!stream) {
        return false;
    }
    const bool result = loadTexture(*stream, mipmap);
    delete stream;
    return result;
}

uint32_t VxDisplay::getWidth()
{
    return window ? window->width : 0;
}

uint32_t VxDisplay::getHeight()
{
    return window ? window->height : 0;
}

float VxDisplay::getPixelScale()
{
    return window ? window->getPixelScale() : 1.0f;
}

const char* VxDisplay::getTitle()
{
    return title.getData() ? title.getData() : "";
}

void VxDisplay::setTitle(const char* text)
{
    title.assign(text ? text : "");
    if (window) {
        VxString caption(getTitle());
        caption.append(" - Vexlin");
        window->setText(caption.getData());
    }
}
