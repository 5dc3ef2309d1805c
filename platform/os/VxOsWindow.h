#pragma once
// Stands in for user32's windows and message queue (RegisterClassExA,
// CreateWindowExA, PeekMessageA, DispatchMessageA, SendMessageA, PostMessageA,
// PostQuitMessage, RegisterWindowMessageA) over SDL2 windows and events.
//
// A window is named by a handle. Each window has one procedure that receives
// its messages with the object given at creation. Message-only windows have
// no SDL window at all: they exist to receive posted messages. Windows are
// created, pumped and destroyed on the main thread; posting and registering
// messages are safe from any thread once the first window has started the
// queue on the main thread.

#include <cstdint>

typedef uint32_t VxWindowHandle;   // 0: no window

typedef intptr_t (*VxWindowProc)(void* object, VxWindowHandle window, unsigned message,
    uintptr_t wParam, intptr_t lParam);

// Message codes: distinct, below VX_WM_USER, where a program's own codes
// begin, and like those below 0x8000, where the codes of registered messages
// (SDL event types) begin, so that a plain message is never taken for one.
enum : unsigned {
    VX_WM_CREATE = 0x0001,     // answer -1 to refuse the creation
    VX_WM_DESTROY = 0x0002,
    VX_WM_SIZE = 0x0005,       // lParam: client width | height << 16
    VX_WM_SETFOCUS = 0x0007,
    VX_WM_KILLFOCUS = 0x0008,
    VX_WM_CLOSE = 0x0010,      // default processing hides the window
    VX_WM_QUIT = 0x0012,       // addressed to no window
    VX_WM_KEYDOWN = 0x0100,    // wParam: virtual key (VX_VK_...)
    VX_WM_COMMAND = 0x0111,    // wParam: id | notification << 16, lParam: control
    VX_WM_USER = 0x0400,
};

// Virtual keys. Letters and digits are their ASCII capitals and F1 to F12
// run on from VX_VK_F1: the key translation converts them by arithmetic, and
// handlers compare wParam with 'A' or '1'.
enum : unsigned {
    VX_VK_BACK = 0x08,
    VX_VK_TAB = 0x09,
    VX_VK_RETURN = 0x0D,
    VX_VK_ESCAPE = 0x1B,
    VX_VK_SPACE = 0x20,
    VX_VK_HOME = 0x24,
    VX_VK_LEFT = 0x25,
    VX_VK_UP = 0x26,
    VX_VK_RIGHT = 0x27,
    VX_VK_DOWN = 0x28,
    VX_VK_F1 = 0x70,           // F1 to F12 follow on
};

enum VxWindowStyle : uint32_t {
    VX_WINDOW_MESSAGE_ONLY = 1u << 0,  // no visible window; receives messages only
    VX_WINDOW_OPENGL = 1u << 1,        // drawable by a context of VxOsGLContext.h
    VX_WINDOW_RESIZABLE = 1u << 2,
    VX_WINDOW_BORDERLESS = 1u << 3,
};

struct VxOsMessage {
    VxWindowHandle window;
    unsigned message;
    uintptr_t wParam;
    intptr_t lParam;
};

struct VxRect {
    int x, y, width, height;
};

// A hidden window whose client area is width by height. The procedure gets
// VX_WM_CREATE before this returns; if it answers -1, or the system refuses,
// the window is destroyed again and 0 returned (vxGetWindowError says why).
VxWindowHandle vxCreateWindow(uint32_t style, int width, int height, VxWindowProc proc, void* object);
// Sends VX_WM_DESTROY, then destroys; unknown handles are ignored.
void vxDestroyWindow(VxWindowHandle window);
bool vxIsWindow(VxWindowHandle window);
bool vxIsWindowVisible(VxWindowHandle window);
void vxShowWindow(VxWindowHandle window);
void vxHideWindow(VxWindowHandle window);
void vxSetWindowText(VxWindowHandle window, const char* text);
// The caption, "" for message-only or unknown windows.
const char* vxGetWindowText(VxWindowHandle window);
// Places the client area; sends VX_WM_SIZE with the resulting client size.
bool vxMoveWindow(VxWindowHandle window, int x, int y, int width, int height);
// Client area position and size.
bool vxGetWindowRect(VxWindowHandle window, VxRect& rect);
// The reason of the last failure of this layer (or of SDL), never null.
const char* vxGetWindowError();

// Calls the window's procedure at once; 0 for unknown windows.
intptr_t vxSendMessage(VxWindowHandle window, unsigned message, uintptr_t wParam, intptr_t lParam);
// Queues a message for the window (0: for the thread only). Any thread. False
// when the queue refused it.
bool vxPostMessage(VxWindowHandle window, unsigned message, uintptr_t wParam, intptr_t lParam);
// Queues a message that vxPeekMessage holds back until the monotonic clock
// (std::chrono::steady_clock, in nanoseconds) reaches due, so that a thread
// that knows ahead when something happens can post it on time without waking
// at that moment. Messages of one window come due in the order posted. Any thread.
bool vxPostMessageAt(VxWindowHandle window, unsigned message, uintptr_t wParam, intptr_t lParam, int64_t due);
// Withdraws the held messages of vxPostMessageAt for window and message that
// come due after the given time. Any thread.
void vxWithdrawHeldMessages(VxWindowHandle window, unsigned message, int64_t after);
// The monotonic clock of vxPostMessageAt, in nanoseconds.
int64_t vxMonotonicNanoseconds();
// Replaces that clock (null: the steady clock again), so that a test can run
// the held messages and the audio output's heard clock on time it moves
// itself. The function is called from any thread.
using VxMonotonicClock = int64_t (*)();
void vxSetMonotonicClock(VxMonotonicClock clock);
void vxPostQuitMessage();
// The id of a named message, the same for the same name in this run; 0 when
// no id is left. Any thread.
unsigned vxRegisterWindowMessage(const char* name);
// Takes the next message off the queue, turning system events (window close,
// size, focus, key down, quit) into messages. Never waits.
bool vxPeekMessage(VxOsMessage& message);
// Hands a message to its window's procedure; messages for windows that no
// longer exist are dropped (0).
intptr_t vxDispatchMessage(const VxOsMessage& message);
// What a procedure does with a message it does not handle itself.
intptr_t vxDefWindowProc(VxWindowHandle window, unsigned message, uintptr_t wParam, intptr_t lParam);

// Queues the native events a user at the window would cause, so that scripted
// runs and tests can press keys and close windows.
bool vxSimulateKeyDown(VxWindowHandle window, unsigned virtualKey);
bool vxSimulateClose(VxWindowHandle window);
bool vxSimulateResize(VxWindowHandle window, int width, int height);
bool vxSimulateFocus(VxWindowHandle window, bool gained);
