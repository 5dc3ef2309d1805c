/*
 * Tests the VxWindow message layer: registered message ids, posting across threads, pumping the
 * queue, window creation and destruction, and translating system events. RecordingWindow logs each
 * message that reaches onMessage and each command that reaches onCommand, in arrival order. Tests
 * post or send messages, or simulate events, then call pumpMessages and compare the log.
 * pumpMessages returns false only when it meets a quit. DestroyCountingWindow counts VX_WM_DESTROY
 * so that each destroy path can be checked as reaching the derived handler exactly once.
 */
#include "engine/display/VxWindow.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

namespace {

struct Received {
    VxWindowHandle window;
    unsigned message;
    uintptr_t wParam;
    intptr_t lParam;
};

// Records what reaches each handler.
class RecordingWindow : public VxWindow {
public:
    // Keeps the handle seen during creation so a test can check it afterwards. Returning -1
    // refuses creation.
    intptr_t onCreate() override
    {
        createdWith = getHandle();
        return refuseCreation ? -1 : 0;
    }
    intptr_t onCommand(VxWindowHandle control, uintptr_t wParam, unsigned notifyCode) override
    {
        // Reuses Received: window holds the control handle and message holds the notification
        // code.
        commands.push_back(Received{control, notifyCode, wParam, 0});
        return VxWindow::onCommand(control, wParam, notifyCode);
    }
    intptr_t onMessage(unsigned message, uintptr_t wParam, intptr_t lParam) override
    {
        messages.push_back(Received{getHandle(), message, wParam, lParam});
        return VxWindow::onMessage(message, wParam, lParam);
    }
    std::vector<unsigned> codes() const
    {
        std::vector<unsigned> result;
        for (const Received& r : messages) {
            result.push_back(r.message);
        }
        return result;
    }

    bool refuseCreation = false;
    VxWindowHandle createdWith = 0;
    std::vector<Received> messages;
    std::vector<Received> commands;
};

// Counts the destroy message a window gets from the base destructor.
class DestroyCountingWindow : public VxWindow {
public:
    explicit DestroyCountingWindow(int& destroyed_) : destroyed(destroyed_) {}
    ~DestroyCountingWindow() override
    {
        // The destroy message must reach this object while it is still whole.
        destroy();
    }
    intptr_t onMessage(unsigned message, uintptr_t wParam, intptr_t lParam) override
    {
        if (message == VX_WM_DESTROY) {
            destroyed++;
        }
        return VxWindow::onMessage(message, wParam, lParam);
    }
    int& destroyed;
};

class VxWindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Start from an empty queue: other tests may leave system events behind.
        pumpMessages();
    }
};

TEST_F(VxWindowTest, RegisteredMessagesKeepOneIdPerName)
{
    // The last two names differ only in case, so the ids must also differ: registration is
    // case-sensitive.
    const char* names[] = {"Vexlin Music Sync Message", "Vexlin Test Message A", "vexlin test message a"};
    std::vector<unsigned> ids;
    for (const char* name : names) {
        SCOPED_TRACE(name);
        const unsigned id = vxRegisterWindowMessage(name);
        EXPECT_NE(id, 0u);
        EXPECT_EQ(vxRegisterWindowMessage(name), id);
        for (unsigned other : ids) {
            EXPECT_NE(other, id);
        }
        ids.push_back(id);
    }
    // Both an empty name and a null name are refused with 0.
    EXPECT_EQ(vxRegisterWindowMessage(""), 0u);
    EXPECT_EQ(vxRegisterWindowMessage(nullptr), 0u);
}

TEST_F(VxWindowTest, RegisteringFromManyThreadsGivesOneId)
{
    // As in the program, the queue starts with a window on the main thread.
    RecordingWindow window;
    ASSERT_TRUE(window.create(VX_WINDOW_MESSAGE_ONLY));
    unsigned ids[4] = {};
    std::vector<std::thread> threads;
    for (unsigned& id : ids) {
        // Each thread writes only its own element, and the joins below come before any read.
        threads.emplace_back([&id] { id = vxRegisterWindowMessage("Vexlin Threaded Registration"); });
    }
    for (std::thread& thread : threads) {
        thread.join();
    }
    EXPECT_NE(ids[0], 0u);
    for (unsigned id : ids) {
        EXPECT_EQ(id, ids[0]);
    }
}

TEST_F(VxWindowTest, MessagesPostedFromAnotherThreadReachTheirWindowInOrder)
{
    RecordingWindow first;
    RecordingWindow second;
    ASSERT_TRUE(first.create(VX_WINDOW_MESSAGE_ONLY));
    ASSERT_TRUE(second.create(VX_WINDOW_MESSAGE_ONLY));
    ASSERT_NE(first.getHandle(), second.getHandle());
    const unsigned sync = vxRegisterWindowMessage("Vexlin Music Sync Message");
    ASSERT_NE(sync, 0u);

    struct Post {
        VxWindowHandle window;
        unsigned message;
        uintptr_t wParam;
        intptr_t lParam;
    };
    const std::vector<Post> posts = {
        {first.getHandle(), sync, 5, 0},
        {second.getHandle(), VX_WM_USER + 7, 1, -2},
        {first.getHandle(), sync, 0x1FF, 9},
        {first.getHandle(), VX_WM_USER, 0, 0},
    };
    std::thread poster([&posts] {
        for (const Post& post : posts) {
            EXPECT_TRUE(vxPostMessage(post.window, post.message, post.wParam, post.lParam));
        }
    });
    poster.join();
    // Clearing after the join but before the pump removes the creation messages, so only the
    // posted ones are compared.
    first.messages.clear();
    second.messages.clear();
    EXPECT_TRUE(pumpMessages());

    std::vector<Post> seen;
    for (const Received& r : first.messages) {
        seen.push_back(Post{r.window, r.message, r.wParam, r.lParam});
    }
    for (const Received& r : second.messages) {
        seen.push_back(Post{r.window, r.message, r.wParam, r.lParam});
    }
    // The log concatenates first's messages, then second's. This checks order within each window,
    // not order across the two windows.
    const std::vector<Post> expected = {posts[0], posts[2], posts[3], posts[1]};
    ASSERT_EQ(seen.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(seen[i].window, expected[i].window);
        EXPECT_EQ(seen[i].message, expected[i].message);
        EXPECT_EQ(seen[i].wParam, expected[i].wParam);
        EXPECT_EQ(seen[i].lParam, expected[i].lParam);
    }
}

TEST_F(VxWindowTest, PumpOnAnEmptyQueueAnswersTrue)
{
    EXPECT_TRUE(pumpMessages());
}

TEST_F(VxWindowTest, PumpDispatchesEverythingAroundAQuitAndAnswersFalse)
{
    RecordingWindow window;
    ASSERT_TRUE(window.create(VX_WINDOW_MESSAGE_ONLY));
    window.messages.clear();
    ASSERT_TRUE(vxPostMessage(window.getHandle(), VX_WM_USER + 1, 0, 0));
    vxPostQuitMessage();
    ASSERT_TRUE(vxPostMessage(window.getHandle(), VX_WM_USER + 2, 0, 0));

    // The message posted after the quit is still dispatched in the same pump. The quit only
    // changes the result to false.
    EXPECT_FALSE(pumpMessages());
    EXPECT_EQ(window.codes(), (std::vector<unsigned>{VX_WM_USER + 1, VX_WM_USER + 2}));
    EXPECT_TRUE(pumpMessages()) << "the quit must be reported once";
}

TEST_F(VxWindowTest, MessagesForADestroyedWindowAreDropped)
{
    RecordingWindow* window = new RecordingWindow;
    ASSERT_TRUE(window->create(VX_WINDOW_MESSAGE_ONLY));
    const VxWindowHandle handle = window->getHandle();
    // Posted while the window exists, then left in the queue after the window object is deleted.
    ASSERT_TRUE(vxPostMessage(handle, VX_WM_USER, 1, 2));
    delete window;
    EXPECT_FALSE(vxIsWindow(handle));
    // Under the sanitizer a dispatch to the freed object would be caught here.
    EXPECT_TRUE(pumpMessages());
}

TEST_F(VxWindowTest, CreateAgainDestroysTheFormerWindow)
{
    int destroyed = 0;
    DestroyCountingWindow window(destroyed);
    ASSERT_TRUE(window.create(VX_WINDOW_MESSAGE_ONLY));
    const VxWindowHandle old = window.getHandle();
    // A second create on the same object must first destroy its old window, sending one destroy
    // message.
    ASSERT_TRUE(window.create(VX_WINDOW_MESSAGE_ONLY));
    EXPECT_EQ(destroyed, 1);
    EXPECT_FALSE(vxIsWindow(old));
    EXPECT_TRUE(vxIsWindow(window.getHandle()));
    EXPECT_NE(window.getHandle(), old);
}

TEST_F(VxWindowTest, DestroyMessageReachesTheDerivedHandlerOnce)
{
    int destroyed = 0;
    VxWindowHandle handle = 0;
    {
        DestroyCountingWindow window(destroyed);
        ASSERT_TRUE(window.create(VX_WINDOW_MESSAGE_ONLY));
        handle = window.getHandle();
    }
    EXPECT_EQ(destroyed, 1);
    EXPECT_FALSE(vxIsWindow(handle));
}

TEST_F(VxWindowTest, RefusedCreationLeavesNoWindow)
{
    for (const uint32_t style : {uint32_t(VX_WINDOW_MESSAGE_ONLY), uint32_t(0)}) {
        SCOPED_TRACE(style);
        RecordingWindow window;
        window.refuseCreation = true;
        EXPECT_FALSE(window.create(style, 64, 32));
        EXPECT_EQ(window.getHandle(), 0u);
        // onCreate runs with a real handle, which is then destroyed; getHandle returns 0
        // afterwards.
        ASSERT_NE(window.createdWith, 0u) << "onCreate must see its window's handle";
        EXPECT_FALSE(vxIsWindow(window.createdWith));
        // The only message logged is the destroy that follows the refused creation.
        EXPECT_EQ(window.codes(), (std::vector<unsigned>{VX_WM_DESTROY}));
    }
}

TEST_F(VxWindowTest, CommandGoesToOnCommandOnlyWithItsNotificationCode)
{
    RecordingWindow window;
    ASSERT_TRUE(window.create(VX_WINDOW_MESSAGE_ONLY));
    window.messages.clear();
    // The high 16 bits carry notification code 3 and the low bits id 42. lParam 77 becomes the
    // control handle.
    const uintptr_t wParam = (3u << 16) | 42u;
    EXPECT_EQ(vxSendMessage(window.getHandle(), VX_WM_COMMAND, wParam, 77), 0);
    ASSERT_EQ(window.commands.size(), 1u);
    EXPECT_EQ(window.commands[0].window, 77u);
    EXPECT_EQ(window.commands[0].wParam, wParam);
    EXPECT_EQ(window.commands[0].message, 3u);
    // A command goes only to onCommand and never to onMessage.
    EXPECT_TRUE(window.messages.empty());
}

TEST_F(VxWindowTest, MessageOnlyWindowHasNothingToShow)
{
    RecordingWindow window;
    ASSERT_TRUE(window.create(VX_WINDOW_MESSAGE_ONLY));
    // On a message-only window, show and setText have no effect and the window has no rectangle.
    window.show();
    window.setText("Hidden");
    EXPECT_FALSE(vxIsWindowVisible(window.getHandle()));
    EXPECT_STREQ(vxGetWindowText(window.getHandle()), "");
    VxRect rect{};
    EXPECT_FALSE(vxGetWindowRect(window.getHandle(), rect));
}

TEST_F(VxWindowTest, VisibleWindowShowsAndTakesItsCaption)
{
    RecordingWindow window;
    ASSERT_TRUE(window.create(0, 200, 100)) << vxGetWindowError();
    // A new visible-style window stays hidden until show is called.
    EXPECT_FALSE(vxIsWindowVisible(window.getHandle()));
    window.show();
    window.setText("Caption text");
    EXPECT_TRUE(vxIsWindowVisible(window.getHandle()));
    EXPECT_STREQ(vxGetWindowText(window.getHandle()), "Caption text");
    VxRect rect{};
    ASSERT_TRUE(vxGetWindowRect(window.getHandle(), rect));
    EXPECT_EQ(rect.width, 200);
    EXPECT_EQ(rect.height, 100);
}

TEST_F(VxWindowTest, SystemEventsBecomeWindowMessages)
{
    RecordingWindow window;
    ASSERT_TRUE(window.create(VX_WINDOW_RESIZABLE, 200, 100)) << vxGetWindowError();
    window.show();
    pumpMessages();

    struct Case {
        const char* name;
        bool (*cause)(VxWindowHandle);
        unsigned message;
        uintptr_t wParam;
        intptr_t lParam;
    };
    const Case cases[] = {
        {"escape", [](VxWindowHandle w) { return vxSimulateKeyDown(w, VX_VK_ESCAPE); }, VX_WM_KEYDOWN, VX_VK_ESCAPE, 0},
        {"letter", [](VxWindowHandle w) { return vxSimulateKeyDown(w, 'Q'); }, VX_WM_KEYDOWN, 'Q', 0},
        {"resize", [](VxWindowHandle w) { return vxSimulateResize(w, 320, 200); }, VX_WM_SIZE, 0, 320 | (200 << 16)},
        {"focus", [](VxWindowHandle w) { return vxSimulateFocus(w, true); }, VX_WM_SETFOCUS, 0, 0},
        {"blur", [](VxWindowHandle w) { return vxSimulateFocus(w, false); }, VX_WM_KILLFOCUS, 0, 0},
        {"close", [](VxWindowHandle w) { return vxSimulateClose(w); }, VX_WM_CLOSE, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        window.messages.clear();
        ASSERT_TRUE(c.cause(window.getHandle()));
        EXPECT_TRUE(pumpMessages());
        bool found = false;
        for (const Received& r : window.messages) {
            if (r.message == c.message) {
                found = true;
                EXPECT_EQ(r.window, window.getHandle());
                EXPECT_EQ(r.wParam, c.wParam);
                EXPECT_EQ(r.lParam, c.lParam);
            }
        }
        EXPECT_TRUE(found);
    }
    // Default processing of the close hid the window; the object still holds it.
    EXPECT_FALSE(vxIsWindowVisible(window.getHandle()));
    EXPECT_TRUE(vxIsWindow(window.getHandle()));
}

TEST_F(VxWindowTest, MoveTellsTheWindowItsSizeAtOnce)
{
    RecordingWindow window;
    ASSERT_TRUE(window.create(0, 50, 50)) << vxGetWindowError();
    window.messages.clear();
    // The size message must arrive during the call itself, before any pump, and be the last
    // message logged.
    ASSERT_TRUE(vxMoveWindow(window.getHandle(), 10, 20, 300, 150));
    ASSERT_FALSE(window.messages.empty());
    EXPECT_EQ(window.messages.back().message, VX_WM_SIZE);
    EXPECT_EQ(window.messages.back().lParam, 300 | (150 << 16));
    VxRect rect{};
    ASSERT_TRUE(vxGetWindowRect(window.getHandle(), rect));
    EXPECT_EQ(rect.x, 10);
    EXPECT_EQ(rect.y, 20);
}

} // namespace
