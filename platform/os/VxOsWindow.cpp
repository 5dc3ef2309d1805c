/*
 * Runs windows and a message queue over SDL: each window, visible or message-only, is an entry in
 * the window table holding its procedure and object, and every message ends as a call to that
 * procedure. vxPeekMessage first hands out a held message whose due time the monotonic clock has
 * reached, then polls SDL events and turns those that map to a message into one, dropping the
 * rest. Posted messages travel as SDL user events: a registered name has its own event type, and
 * all plain codes share one type registered on first use, with the code in event.user.code. The
 * name registry and the held list each have their own mutex for other threads, while the window
 * table is used without a lock.
 */
#include "platform/os/VxOsWindow.h"

#include "platform/os/VxOsSdl.h"
#include "platform/os/VxOsWindowTable.h"

#include <SDL.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <deque>
#include <map>
#include <mutex>
#include <string>

namespace {

// Message-only handles count down from the top so that they never meet SDL's
// window ids, which count up from 1. Neither is ever reused in a run.
VxWindowHandle gNextMessageOnly = 0xFFFFFFF0u;

// Registered names and the event type that carries posted plain messages;
// guarded because other threads post and register.
std::mutex gRegistryMutex;
// Name to SDL event type; a registered message's code is the event type itself, so translate
// passes it on unchanged.
std::map<std::string, unsigned> gRegistered;
// 0 until the first plain post registers it; translate and postedType read it without the lock.
std::atomic<uint32_t> gPostedType{0};

// Messages posted ahead of their time, in the order they come due.
struct HeldMessage {
    // Monotonic-clock nanoseconds at which vxPeekMessage may hand the message out.
    int64_t due;
    VxOsMessage message;
};
std::mutex gHeldMutex;
// Sorted by due, earliest at the front, so vxPeekMessage need only look at the front.
std::deque<HeldMessage> gHeld;
// Null means the steady clock in vxMonotonicNanoseconds.
std::atomic<VxMonotonicClock> gMonotonicClock{nullptr};

bool fail(const char* reason)
{
    return vxOsFail(reason);
}

bool failWithSdl(const char* what)
{
    return vxOsFailWithSdl(what);
}

// Registers one event type with the registry lock held.
uint32_t registerEventTypeLocked()
{
    // SDL_RegisterEvents answers (Uint32)-1 when no event type is left; that becomes 0, which
    // every caller takes as failure.
    const Uint32 type = SDL_RegisterEvents(1);
    return type == static_cast<Uint32>(-1) ? 0 : type;
}

uint32_t postedType()
{
    // The fast path skips the lock once the type is known; the second load under the lock keeps
    // two threads from registering two types.
    uint32_t type = gPostedType.load();
    if (type != 0) {
        return type;
    }
    std::lock_guard<std::mutex> lock(gRegistryMutex);
    type = gPostedType.load();
    // When the event queue cannot start, 0 is returned and nothing is stored, so a later call
    // tries again.
    if (type == 0 && vxOsInitEvents()) {
        type = registerEventTypeLocked();
        gPostedType.store(type);
    }
    return type;
}

bool isRegisteredType(uint32_t type)
{
    std::lock_guard<std::mutex> lock(gRegistryMutex);
    // A search by value, since the map is keyed by name; it runs under the lock for each
    // registered-looking post and each translated user event.
    for (const auto& entry : gRegistered) {
        if (entry.second == type) {
            return true;
        }
    }
    return false;
}

unsigned virtualKeyOf(SDL_Keycode key)
{
    if (key >= SDLK_a && key <= SDLK_z) {
        // SDL letter keycodes are lowercase ASCII; for example SDLK_c gives 'A' + 2, which is 'C'.
        return static_cast<unsigned>('A' + (key - SDLK_a));
    }
    if (key >= SDLK_0 && key <= SDLK_9) {
        // SDL digit keycodes are already the ASCII digits, the same values as the virtual keys.
        return static_cast<unsigned>(key);
    }
    if (key >= SDLK_F1 && key <= SDLK_F12) {
        // F1 to F12 run on in SDL too, so F5 gives VX_VK_F1 + 4.
        return VX_VK_F1 + static_cast<unsigned>(key - SDLK_F1);
    }
    switch (key) {
    case SDLK_BACKSPACE: return VX_VK_BACK;
    case SDLK_TAB: return VX_VK_TAB;
    case SDLK_RETURN: return VX_VK_RETURN;
    case SDLK_ESCAPE: return VX_VK_ESCAPE;
    case SDLK_SPACE: return VX_VK_SPACE;
    case SDLK_HOME: return VX_VK_HOME;
    case SDLK_LEFT: return VX_VK_LEFT;
    case SDLK_UP: return VX_VK_UP;
    case SDLK_RIGHT: return VX_VK_RIGHT;
    case SDLK_DOWN: return VX_VK_DOWN;
    // Unmapped keys give 0, which translate drops.
    default: return 0;
    }
}

SDL_Keycode keycodeOf(unsigned virtualKey)
{
    if (virtualKey >= 'A' && virtualKey <= 'Z') {
        return SDLK_a + static_cast<SDL_Keycode>(virtualKey - 'A');
    }
    if (virtualKey >= '0' && virtualKey <= '9') {
        return static_cast<SDL_Keycode>(virtualKey);
    }
    // Twelve function keys only: the bound is exclusive, so VX_VK_F1 + 12 gives SDLK_UNKNOWN.
    if (virtualKey >= VX_VK_F1 && virtualKey < VX_VK_F1 + 12) {
        return SDLK_F1 + static_cast<SDL_Keycode>(virtualKey - VX_VK_F1);
    }
    switch (virtualKey) {
    case VX_VK_BACK: return SDLK_BACKSPACE;
    case VX_VK_TAB: return SDLK_TAB;
    case VX_VK_RETURN: return SDLK_RETURN;
    case VX_VK_ESCAPE: return SDLK_ESCAPE;
    case VX_VK_SPACE: return SDLK_SPACE;
    case VX_VK_HOME: return SDLK_HOME;
    case VX_VK_LEFT: return SDLK_LEFT;
    case VX_VK_UP: return SDLK_UP;
    case VX_VK_RIGHT: return SDLK_RIGHT;
    case VX_VK_DOWN: return SDLK_DOWN;
    default: return SDLK_UNKNOWN;
    }
}

// Turns one SDL event into a message; false for events no window cares about.
bool translate(const SDL_Event& event, VxOsMessage& message)
{
    // Quit carries window 0, addressed to no window.
    if (event.type == SDL_QUIT) {
        message = VxOsMessage{0, VX_WM_QUIT, 0, 0};
        return true;
    }
    if (event.type == SDL_WINDOWEVENT) {
        const VxWindowHandle window = event.window.windowID;
        switch (event.window.event) {
        case SDL_WINDOWEVENT_CLOSE:
            message = VxOsMessage{window, VX_WM_CLOSE, 0, 0};
            return true;
        case SDL_WINDOWEVENT_SIZE_CHANGED: {
            // Each dimension is cut to 16 bits and packed width low, height high; 800 by 600 gives
            // 0x320 | 0x258 << 16, which is 0x02580320.
            const uint32_t width = static_cast<uint32_t>(event.window.data1) & 0xFFFFu;
            const uint32_t height = static_cast<uint32_t>(event.window.data2) & 0xFFFFu;
            message = VxOsMessage{window, VX_WM_SIZE, 0, static_cast<intptr_t>(width | (height << 16))};
            return true;
        }
        case SDL_WINDOWEVENT_FOCUS_GAINED:
            message = VxOsMessage{window, VX_WM_SETFOCUS, 0, 0};
            return true;
        case SDL_WINDOWEVENT_FOCUS_LOST:
            message = VxOsMessage{window, VX_WM_KILLFOCUS, 0, 0};
            return true;
        default:
            return false;
        }
    }
    if (event.type == SDL_KEYDOWN) {
        const unsigned key = virtualKeyOf(event.key.keysym.sym);
        if (key == 0) {
            return false;
        }
        message = VxOsMessage{event.key.windowID, VX_WM_KEYDOWN, key, 0};
        return true;
    }
    // A user event is either the shared posted type, whose code holds the message, or a registered
    // type, which is the message; any other user event is skipped.
    if (event.type >= SDL_USEREVENT && event.type < SDL_LASTEVENT) {
        const uintptr_t wParam = reinterpret_cast<uintptr_t>(event.user.data1);
        const intptr_t lParam = reinterpret_cast<intptr_t>(event.user.data2);
        // Checked before the registry; while gPostedType is still 0 this never matches, since the
        // user-event range starts above 0.
        if (event.type == gPostedType.load()) {
            message = VxOsMessage{event.user.windowID, static_cast<unsigned>(event.user.code), wParam, lParam};
            return true;
        }
        if (isRegisteredType(event.type)) {
            message = VxOsMessage{event.user.windowID, event.type, wParam, lParam};
            return true;
        }
    }
    return false;
}

bool pushUserEvent(uint32_t type, VxWindowHandle window, int code, uintptr_t wParam, intptr_t lParam)
{
    SDL_Event event;
    SDL_zero(event);
    // The pointer-sized parameters ride in data1 and data2 and come back out through
    // reinterpret_cast in translate.
    event.type = type;
    event.user.windowID = window;
    event.user.code = code;
    event.user.data1 = reinterpret_cast<void*>(wParam);
    event.user.data2 = reinterpret_cast<void*>(lParam);
    // SDL_PushEvent answers 1 when queued; a filtered event (0) or an error (negative) both give
    // false.
    return SDL_PushEvent(&event) == 1;
}

bool pushWindowEvent(VxWindowHandle window, Uint8 what)
{
    if (!vxOsFindWindow(window) || !vxOsFindWindow(window)->window) {
        return fail("no such window");
    }
    SDL_Event event;
    SDL_zero(event);
    event.type = SDL_WINDOWEVENT;
    event.window.windowID = window;
    event.window.event = what;
    event.window.timestamp = SDL_GetTicks();
    return SDL_PushEvent(&event) == 1;
}

} // namespace

VxWindowHandle vxCreateWindow(uint32_t style, int width, int height, VxWindowProc proc, void* object)
{
    // Without a procedure no message could be delivered, so nothing is created.
    if (!proc) {
        fail("no window procedure");
        return 0;
    }
    VxWindowHandle handle = 0;
    SDL_Window* window = nullptr;
    if (style & VX_WINDOW_MESSAGE_ONLY) {
        if (!vxOsInitEvents()) {
            failWithSdl("Unable to start the event queue");
            return 0;
        }
        // Post-decrement: the first message-only window gets 0xFFFFFFF0, the next 0xFFFFFFEF.
        handle = gNextMessageOnly--;
    } else {
        if (!vxOsInitVideo()) {
            failWithSdl("Unable to start the video system");
            return 0;
        }
        // Always created hidden; vxShowWindow makes it visible.
        Uint32 flags = SDL_WINDOW_HIDDEN;
        if (style & VX_WINDOW_OPENGL) {
            // The attributes must be set before SDL_CreateWindow for the OpenGL window to be
            // created with them.
            vxOsPrepareGLAttributes();
            flags |= SDL_WINDOW_OPENGL;
        }
        if (style & VX_WINDOW_RESIZABLE) {
            flags |= SDL_WINDOW_RESIZABLE;
        }
        if (style & VX_WINDOW_BORDERLESS) {
            flags |= SDL_WINDOW_BORDERLESS;
        }
        // Sizes of 0 or less are raised to 1, so such a request still yields a window.
        window = SDL_CreateWindow("", SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED,
            width > 0 ? width : 1, height > 0 ? height : 1, flags);
        if (!window) {
            failWithSdl("Unable to create window");
            return 0;
        }
        // The handle is SDL's window id, so the windowID of an SDL event names the table entry
        // directly.
        handle = SDL_GetWindowID(window);
    }
    // The entry is in the table before VX_WM_CREATE, so the procedure can already send to or query
    // its own handle.
    vxOsAddWindow(handle, VxOsWindowEntry{window, proc, object});
    if (proc(object, handle, VX_WM_CREATE, 0, 0) == -1) {
        // The refusal goes through vxDestroyWindow, so the procedure also gets VX_WM_DESTROY and
        // the SDL window is freed; the reason is recorded afterwards so that it is what
        // vxGetWindowError reports.
        vxDestroyWindow(handle);
        fail("the window refused its creation");
        return 0;
    }
    return handle;
}

void vxDestroyWindow(VxWindowHandle handle)
{
    VxOsWindowEntry* entry = vxOsFindWindow(handle);
    if (!entry) {
        return;
    }
    // Out of the table first, so that a handler destroying it again does nothing.
    const VxOsWindowEntry copy = *entry;
    vxOsRemoveWindow(handle);
    // The SDL window is destroyed only after the handler has returned.
    copy.proc(copy.object, handle, VX_WM_DESTROY, 0, 0);
    if (copy.window) {
        SDL_DestroyWindow(copy.window);
    }
}

bool vxIsWindow(VxWindowHandle handle)
{
    return vxOsFindWindow(handle) != nullptr;
}

bool vxIsWindowVisible(VxWindowHandle handle)
{
    const VxOsWindowEntry* entry = vxOsFindWindow(handle);
    // Message-only windows have no SDL window, so they never count as visible.
    return entry && entry->window && (SDL_GetWindowFlags(entry->window) & SDL_WINDOW_SHOWN) != 0;
}

void vxShowWindow(VxWindowHandle handle)
{
    const VxOsWindowEntry* entry = vxOsFindWindow(handle);
    if (entry && entry->window) {
        SDL_ShowWindow(entry->window);
    }
}

void vxHideWindow(VxWindowHandle handle)
{
    const VxOsWindowEntry* entry = vxOsFindWindow(handle);
    if (entry && entry->window) {
        SDL_HideWindow(entry->window);
    }
}

void vxSetWindowText(VxWindowHandle handle, const char* text)
{
    const VxOsWindowEntry* entry = vxOsFindWindow(handle);
    if (entry && entry->window) {
        SDL_SetWindowTitle(entry->window, text ? text : "");
    }
}

const char* vxGetWindowText(VxWindowHandle handle)
{
    const VxOsWindowEntry* entry = vxOsFindWindow(handle);
    return (entry && entry->window) ? SDL_GetWindowTitle(entry->window) : "";
}

bool vxMoveWindow(VxWindowHandle handle, int x, int y, int width, int height)
{
    const VxOsWindowEntry* entry = vxOsFindWindow(handle);
    if (!entry || !entry->window) {
        return fail("no such window");
    }
    SDL_Window* window = entry->window;
    // Size first, then position; the size read back is what SDL applied, which may differ from the
    // request.
    SDL_SetWindowSize(window, width, height);
    SDL_SetWindowPosition(window, x, y);
    int clientWidth = 0;
    int clientHeight = 0;
    SDL_GetWindowSize(window, &clientWidth, &clientHeight);
    // Like MoveWindow, tell the window its new size at once.
    const uint32_t size = (static_cast<uint32_t>(clientWidth) & 0xFFFFu) |
        ((static_cast<uint32_t>(clientHeight) & 0xFFFFu) << 16);
    // Sent, not queued: the procedure sees the new size before vxMoveWindow returns.
    vxSendMessage(handle, VX_WM_SIZE, 0, static_cast<intptr_t>(size));
    return true;
}

bool vxGetWindowRect(VxWindowHandle handle, VxRect& rect)
{
    const VxOsWindowEntry* entry = vxOsFindWindow(handle);
    if (!entry || !entry->window) {
        return fail("no such window");
    }
    SDL_GetWindowPosition(entry->window, &rect.x, &rect.y);
    SDL_GetWindowSize(entry->window, &rect.width, &rect.height);
    return true;
}

const char* vxGetWindowError()
{
    return vxOsLastError();
}

intptr_t vxSendMessage(VxWindowHandle handle, unsigned message, uintptr_t wParam, intptr_t lParam)
{
    const VxOsWindowEntry* entry = vxOsFindWindow(handle);
    if (!entry) {
        return 0;
    }
    // The procedure may destroy the window; call through a copy.
    const VxOsWindowEntry copy = *entry;
    return copy.proc(copy.object, handle, message, wParam, lParam);
}

bool vxPostMessage(VxWindowHandle window, unsigned message, uintptr_t wParam, intptr_t lParam)
{
    // A registered code travels as its own event type; any other code rides in the shared posted
    // type.
    if (message >= SDL_USEREVENT && message < SDL_LASTEVENT && isRegisteredType(message)) {
        return pushUserEvent(message, window, 0, wParam, lParam);
    }
    const uint32_t type = postedType();
    if (type == 0) {
        // 0 means the event queue could not start or no event type was left.
        return false;
    }
    return pushUserEvent(type, window, static_cast<int>(message), wParam, lParam);
}

int64_t vxMonotonicNanoseconds()
{
    if (const VxMonotonicClock clock = gMonotonicClock.load()) {
        return clock();
    }
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
        std::chrono::steady_clock::now().time_since_epoch()).count();
}

void vxSetMonotonicClock(VxMonotonicClock clock)
{
    gMonotonicClock = clock;
}

bool vxPostMessageAt(VxWindowHandle window, unsigned message, uintptr_t wParam, intptr_t lParam, int64_t due)
{
    // The same lock orders this insert against vxPeekMessage taking the front and against
    // withdrawals.
    std::lock_guard<std::mutex> lock(gHeldMutex);
    const HeldMessage held{due, VxOsMessage{window, message, wParam, lParam}};
    // Usually the latest: posted in the order they come due.
    const auto at = std::upper_bound(gHeld.begin(), gHeld.end(), due,
        [](int64_t time, const HeldMessage& other) { return time < other.due; });
    // upper_bound puts it after every message with the same due, so equal times keep their posting
    // order.
    gHeld.insert(at, held);
    return true;
}

void vxWithdrawHeldMessages(VxWindowHandle window, unsigned message, int64_t after)
{
    std::lock_guard<std::mutex> lock(gHeldMutex);
    gHeld.erase(std::remove_if(gHeld.begin(), gHeld.end(),
        [&](const HeldMessage& held) {
            // Only due times strictly later than after go; a message due exactly at after stays.
            return held.due > after && held.message.window == window && held.message.message == message;
        }), gHeld.end());
}

void vxPostQuitMessage()
{
    if (!vxOsInitEvents()) {
        return;
    }
    SDL_Event event;
    SDL_zero(event);
    // Pushed raw; translate turns it into VX_WM_QUIT for window 0.
    event.type = SDL_QUIT;
    SDL_PushEvent(&event);
}

unsigned vxRegisterWindowMessage(const char* name)
{
    // Null and empty names get 0, never an id.
    if (!name || !name[0]) {
        return 0;
    }
    std::lock_guard<std::mutex> lock(gRegistryMutex);
    // A repeated name gets its first id back without touching SDL.
    const auto found = gRegistered.find(name);
    if (found != gRegistered.end()) {
        return found->second;
    }
    if (!vxOsInitEvents()) {
        return 0;
    }
    const uint32_t type = registerEventTypeLocked();
    if (type == 0) {
        return 0;
    }
    // Stored only on success, so a name whose registration failed can be tried again.
    gRegistered.emplace(name, type);
    return type;
}

bool vxPeekMessage(VxOsMessage& message)
{
    {
        std::lock_guard<std::mutex> lock(gHeldMutex);
        // Only the front is checked: gHeld is sorted, so when the front is not yet due nothing
        // behind it is either.
        if (!gHeld.empty() && gHeld.front().due <= vxMonotonicNanoseconds()) {
            message = gHeld.front().message;
            gHeld.pop_front();
            return true;
        }
    }
    // SDL_PollEvent is not called before the event subsystem runs.
    if (!vxOsEventsStarted()) {
        return false;
    }
    SDL_Event event;
    // Events that translate rejects are consumed and lost; polling goes on until one yields a
    // message or the queue is empty.
    while (SDL_PollEvent(&event) == 1) {
        if (translate(event, message)) {
            return true;
        }
    }
    return false;
}

intptr_t vxDispatchMessage(const VxOsMessage& message)
{
    // vxSendMessage answers 0 for handles no longer in the table, and VX_WM_QUIT's window 0 never
    // matches one.
    return vxSendMessage(message.window, message.message, message.wParam, message.lParam);
}

intptr_t vxDefWindowProc(VxWindowHandle handle, unsigned message, uintptr_t, intptr_t)
{
    // Hidden, not destroyed: the owner destroys the window with its object,
    // so a context drawing into it stays valid for the frames still to come.
    if (message == VX_WM_CLOSE) {
        vxHideWindow(handle);
    }
    return 0;
}

bool vxSimulateKeyDown(VxWindowHandle window, unsigned virtualKey)
{
    const SDL_Keycode key = keycodeOf(virtualKey);
    // Unmapped keys and message-only windows are refused; the pushed event comes back through
    // translate as VX_WM_KEYDOWN with the same virtual key, since both mappings cover the same
    // keys.
    if (key == SDLK_UNKNOWN || !vxOsFindWindow(window) || !vxOsFindWindow(window)->window) {
        return fail("no such window or key");
    }
    SDL_Event event;
    SDL_zero(event);
    event.type = SDL_KEYDOWN;
    event.key.windowID = window;
    event.key.state = SDL_PRESSED;
    event.key.keysym.sym = key;
    event.key.keysym.scancode = SDL_GetScancodeFromKey(key);
    return SDL_PushEvent(&event) == 1;
}

bool vxSimulateClose(VxWindowHandle window)
{
    return pushWindowEvent(window, SDL_WINDOWEVENT_CLOSE);
}

bool vxSimulateResize(VxWindowHandle window, int width, int height)
{
    const VxOsWindowEntry* entry = vxOsFindWindow(window);
    if (!entry || !entry->window) {
        return fail("no such window");
    }
    // A real resize: the system reports it through the queue as a user's would.
    SDL_SetWindowSize(entry->window, width, height);
    return true;
}

bool vxSimulateFocus(VxWindowHandle window, bool gained)
{
    return pushWindowEvent(window, gained ? SDL_WINDOWEVENT_FOCUS_GAINED : SDL_WINDOWEVENT_FOCUS_LOST);
}
