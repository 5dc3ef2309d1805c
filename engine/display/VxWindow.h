#pragma once
// One window of the engine and the routing of its messages to virtual
// handlers of the object that owns it. The object owns its window: destroying
// the object destroys the window.

#include "platform/os/VxOsWindow.h"

#include <cstdint>

class VxWindow {
public:
    VxWindow() = default;
    virtual ~VxWindow();
    VxWindow(const VxWindow&) = delete;
    VxWindow& operator=(const VxWindow&) = delete;

    // A new hidden window of the given style (VX_WINDOW_...) and client size;
    // any window held before is destroyed first. False, holding no window,
    // when the system refuses or onCreate answers -1.
    bool create(uint32_t style, int width = 1, int height = 1);
    void destroy();
    void show();
    void setText(const char* text);
    VxWindowHandle getHandle() const { return handle; }
    intptr_t defaultProc(unsigned message, uintptr_t wParam, intptr_t lParam);

    // Handlers. onCreate runs inside create; -1 refuses the window.
    virtual intptr_t onCreate();
    // VX_WM_COMMAND: the control, the whole wParam and its high word. The
    // message gets no default processing.
    virtual intptr_t onCommand(VxWindowHandle control, uintptr_t wParam, unsigned notifyCode);
    // Every other message; the base hands it to defaultProc.
    virtual intptr_t onMessage(unsigned message, uintptr_t wParam, intptr_t lParam);

    // The one procedure of every engine window.
    static intptr_t windowProc(void* object, VxWindowHandle window, unsigned message,
        uintptr_t wParam, intptr_t lParam);

private:
    VxWindowHandle handle = 0;
};

// Takes every waiting message off the thread's queue without waiting and hands
// each to its window. False when VX_WM_QUIT was among them; the messages after
// it are dispatched all the same.
bool pumpMessages();
