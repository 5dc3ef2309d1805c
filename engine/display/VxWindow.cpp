/*
 * Wraps one platform window in an object: create passes windowProc with the object as its context,
 * and windowProc routes each message to that object's virtual handlers. VX_WM_CREATE stores the
 * handle and calls onCreate, VX_WM_COMMAND is split for onCommand, and every other message goes to
 * onMessage, whose base hands it to the system's default procedure. pumpMessages drains the
 * thread's queue.
 */
#include "engine/display/VxWindow.h"

VxWindow::~VxWindow()
{
    // By now the object is of the base type: the destroy messages reach the
    // base handlers.
    destroy();
}

bool VxWindow::create(uint32_t style, int width, int height)
{
    destroy();
    // The procedure learns the handle with the creation message already.
    handle = vxCreateWindow(style, width, height, &VxWindow::windowProc, this);
    return handle != 0;
}

void VxWindow::destroy()
{
    if (handle != 0) {
        vxDestroyWindow(handle);
        handle = 0;
    }
}

void VxWindow::show()
{
    if (handle != 0) {
        vxShowWindow(handle);
    }
}

void VxWindow::setText(const char* text)
{
    if (handle != 0) {
        vxSetWindowText(handle, text);
    }
}

intptr_t VxWindow::defaultProc(unsigned message, uintptr_t wParam, intptr_t lParam)
{
    return vxDefWindowProc(handle, message, wParam, lParam);
}

intptr_t VxWindow::onCreate()
{
    return 0;
}

intptr_t VxWindow::onCommand(VxWindowHandle, uintptr_t, unsigned)
{
    return 0;
}

intptr_t VxWindow::onMessage(unsigned message, uintptr_t wParam, intptr_t lParam)
{
    return defaultProc(message, wParam, lParam);
}

intptr_t VxWindow::windowProc(void* object, VxWindowHandle window, unsigned message,
    uintptr_t wParam, intptr_t lParam)
{
    VxWindow* owner = static_cast<VxWindow*>(object);
    if (!owner) {
        return vxDefWindowProc(window, message, wParam, lParam);
    }
    switch (message) {
    case VX_WM_CREATE:
        // Stored before onCreate so that handlers run from inside create can already use the
        // handle.
        owner->handle = window;
        return owner->onCreate();
    case VX_WM_COMMAND:
        // Example: wParam 0x00020005 gives notifyCode 2, the whole wParam still passed for the low
        // word 5.
        return owner->onCommand(static_cast<VxWindowHandle>(lParam), wParam,
            static_cast<unsigned>((wParam >> 16) & 0xFFFFu));
    default:
        return owner->onMessage(message, wParam, lParam);
    }
}

bool pumpMessages()
{
    bool result = true;
    VxOsMessage message;
    while (vxPeekMessage(message)) {
        if (message.message == VX_WM_QUIT) {
            // VX_WM_QUIT is still dispatched below; only the result records it.
            result = false;
        }
        vxDispatchMessage(message);
    }
    return result;
}
