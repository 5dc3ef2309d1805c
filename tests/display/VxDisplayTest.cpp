/*
 * Tests VxDisplay in the VxEngineTest fixture, whose scripted dialogs answer the fullscreen
 * question that VxDisplay::create asks. The cases check which answers open a display and in which
 * mode, where the window sits, its caption and size, the GL viewport with and without
 * letterboxing, and what present does with a clean frame or a pending GL error. Quit requests are
 * posted through the server and are only counted after deliverPosts. Window events are simulated
 * and take effect after pumpMessages. A last test writes pictures beside the program to see
 * whether setProgramIcon accepts them.
 */
#include "VxDisplayTestSupport.h"

#include "engine/display/VxDisplay.h"
#include "engine/display/VxWindow.h"
#include "engine/display/VxWindowIcon.h"
#include "platform/os/VxOsScreen.h"

#include "engine/display/VxLetterbox.h"

#include <GL/gl.h>
#include <GL/glu.h>

#include <memory>

namespace {

// Button numbers handed to answerButton, in the form the dialog reports a choice.
constexpr int YES = 6;
constexpr int NO = 7;
constexpr int CANCEL = 2;

class VxDisplayTest : public VxEngineTest {
protected:
    void SetUp() override
    {
        VxEngineTest::SetUp();
        pumpMessages();
    }
    // A windowed 640 by 480 display.
    std::unique_ptr<VxDisplay> openWindowed(unsigned width = 640, unsigned height = 480)
    {
        // create asks the fullscreen question, so the answer must be scripted before it.
        dialogs.answerButton(NO);
        return std::unique_ptr<VxDisplay>(VxDisplay::create(width, height));
    }
};

TEST_F(VxDisplayTest, AsksTheFullscreenQuestion)
{
    auto display = openWindowed();
    // Exactly one dialog, the question, with its title, text and three buttons in this order.
    ASSERT_EQ(dialogs.shown.size(), 1u);
    EXPECT_EQ(dialogs.shown[0].title, "Vexlin");
    EXPECT_EQ(dialogs.shown[0].text, "Show in fullscreen mode?");
    EXPECT_EQ(dialogs.shown[0].buttons, (std::vector<std::string>{"Yes", "No", "Cancel"}));
}

TEST_F(VxDisplayTest, AnswersToTheQuestion)
{
    // One row of the table: how the dialog is answered, the size asked for, whether a display
    // results and what the log must hold.
    struct Case {
        const char* name;
        VxScriptedDialogs::Answer answer;
        int button;             // when not 0, this button is chosen and answer is unused
        unsigned width;
        unsigned height;
        bool opens;
        const char* logged;     // text the log must hold, or null for an empty log
    };
    const Case cases[] = {
        {"Escape cancels", VxScriptedDialogs::ESCAPE, 0, 640, 480, false, nullptr},
        {"Cancel", VxScriptedDialogs::FAIL, CANCEL, 640, 480, false, nullptr},
        {"No opens a window", VxScriptedDialogs::FAIL, NO, 640, 480, true, nullptr},
        {"No question shown opens a window", VxScriptedDialogs::FAIL, 0, 320, 240, true,
            "Unable to ask for fullscreen mode; opening a window."},
    };
    // The log is not cleared between cases, so the one row that writes to it comes last; the rows
    // before it check for an empty log.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Cleared each round so the count below covers only this case's dialogs.
        dialogs.shown.clear();
        if (c.button) {
            dialogs.answerButton(c.button);
        } else {
            dialogs.answer(c.answer);
        }
        std::unique_ptr<VxDisplay> display(VxDisplay::create(c.width, c.height));
        EXPECT_EQ(display != nullptr, c.opens);
        EXPECT_EQ(dialogs.shown.size(), 1u) << "only the question may be shown";
        if (display) {
            EXPECT_EQ(display->getWidth(), c.width);
            EXPECT_EQ(display->getHeight(), c.height);
            // None of these answers chooses full screen, so each display that opens is windowed at
            // the size asked for.
            EXPECT_FALSE(display->isFullscreen());
        }
        if (c.logged) {
            EXPECT_NE(logText().find(c.logged), std::string::npos) << logText();
        } else {
            EXPECT_EQ(logText(), "");
        }
    }
}

// The offscreen driver's one mode is the desktop's, so any other size has no
// exact mode: full screen then covers the desktop with the picture letterboxed.
TEST_F(VxDisplayTest, FullscreenWithoutTheModeLetterboxesTheDesktop)
{
    struct {
        int w = 0, h = 0;
    } desktop;
    ASSERT_TRUE(vxGetDesktopSize(desktop.w, desktop.h));
    struct Case {
        const char* name;
        unsigned width, height;
    };
    const Case cases[] = {{"four by three", 640, 480}, {"square", 500, 500}, {"odd size", 641, 479}, {"tall", 300, 600}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each size needs to lack an exact mode; a case matching the desktop would not reach the
        // letterbox at all.
        ASSERT_FALSE(desktop.w == int(c.width) && desktop.h == int(c.height));
        // Enter must choose full screen here, as the checks below require.
        dialogs.answer(VxScriptedDialogs::ENTER);
        std::unique_ptr<VxDisplay> display(VxDisplay::create(c.width, c.height));
        ASSERT_TRUE(display) << logText();
        pumpMessages();
        EXPECT_TRUE(display->isFullscreen());
        EXPECT_TRUE(display->isLetterboxed());
        VxRect client{};
        ASSERT_TRUE(vxGetWindowRect(display->getWindowHandle(), client));
        EXPECT_EQ(client.width, desktop.w);
        EXPECT_EQ(client.height, desktop.h);
        // For example, on a 1280 by 720 desktop the 640 by 480 case fits at x 160 with width 960
        // and height 720, as in the letterbox tests.
        const VxViewportRect fit = vxFitPicture(desktop.w, desktop.h, int(c.width), int(c.height));
        GLint viewport[4] = {};
        glGetIntegerv(GL_VIEWPORT, viewport);
        EXPECT_EQ(viewport[0], fit.x);
        EXPECT_EQ(viewport[1], fit.y);
        EXPECT_EQ(viewport[2], fit.width);
        EXPECT_EQ(viewport[3], fit.height);
        // The picture's size, so that projections keep the picture's aspect.
        EXPECT_EQ(display->getWidth(), unsigned(fit.width));
        EXPECT_EQ(display->getHeight(), unsigned(fit.height));

        // The bars are painted at the end of the frame; the frame's own state
        // is left as it was. (The pixels are checked in a real X server: the
        // offscreen driver keeps its first surface size.)
        glClearColor(1.0f, 0.526f, 0.02f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT);
        display->present();
        EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
        GLfloat clearColour[4] = {};
        glGetFloatv(GL_COLOR_CLEAR_VALUE, clearColour);
        EXPECT_FLOAT_EQ(clearColour[1], 0.526f) << "the frame's clear colour is given back";
        EXPECT_FALSE(glIsEnabled(GL_SCISSOR_TEST)) << "the scissor test is given back";
        // Closing leaves full screen before the next case opens its own display.
        display->close();
        EXPECT_FALSE(display->isFullscreen());
    }
    // None of the four openings may write to the log.
    EXPECT_EQ(logText(), "");
}

TEST_F(VxDisplayTest, WindowedClientAreaIsCentredInTheUsableArea)
{
    auto display = openWindowed();
    ASSERT_TRUE(display);
    VxRect work{};
    ASSERT_TRUE(vxGetUsableArea(work));
    VxRect client{};
    ASSERT_TRUE(vxGetWindowRect(display->getWindowHandle(), client));
    EXPECT_EQ(client.width, 640);
    EXPECT_EQ(client.height, 480);
    // Centring uses integer halves: a 1920 by 1040 usable area at 0, 0 puts the client at 640,
    // 280.
    EXPECT_EQ(client.x, work.x + (work.width - 640) / 2);
    EXPECT_EQ(client.y, work.y + (work.height - 480) / 2);
    EXPECT_TRUE(vxIsWindowVisible(display->getWindowHandle()));
    GLint viewport[4] = {};
    glGetIntegerv(GL_VIEWPORT, viewport);
    EXPECT_EQ(viewport[2], 640);
    EXPECT_EQ(viewport[3], 480);
}

TEST_F(VxDisplayTest, CaptionIsTheTitleWithTheSuffix)
{
    auto display = openWindowed();
    ASSERT_TRUE(display);
    // A new display starts with the title Untitled, and the caption adds the suffix.
    EXPECT_STREQ(display->getTitle(), "Untitled");
    EXPECT_STREQ(vxGetWindowText(display->getWindowHandle()), "Untitled - Vexlin");
    const std::string longTitle(300, 'x');
    // The title is taken as text, not as a format, and is not cut short: the percent signs and the
    // 300-character title come back unchanged, and the empty title gives the suffix alone with its
    // leading space and dash.
    for (const char* title : {"Orimund", "", "100% %s %n", longTitle.c_str()}) {
        SCOPED_TRACE(title);
        display->setTitle(title);
        EXPECT_STREQ(display->getTitle(), title);
        EXPECT_EQ(std::string(vxGetWindowText(display->getWindowHandle())), std::string(title) + " - Vexlin");
    }
}

TEST_F(VxDisplayTest, ClearedFrameReadsBackAsItsColour)
{
    auto display = openWindowed();
    ASSERT_TRUE(display);
    struct Colour {
        float r, g, b;
    };
    const Colour colours[] = {{1.0f, 0.0f, 0.0f}, {0.0f, 0.407f, 0.22f}, {1.0f, 0.526f, 0.02f}, {0.0f, 0.0f, 0.0f}};
    for (const Colour& c : colours) {
        SCOPED_TRACE(testing::Message() << c.r << " " << c.g << " " << c.b);
        glClearColor(c.r, c.g, c.b, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT);
        // Two opposite corners and the centre, read back before present swaps the buffers.
        unsigned char pixel[3][3] = {};
        const int points[3][2] = {{0, 0}, {320, 240}, {639, 479}};
        // Alignment 1 so a single RGB pixel is packed as exactly 3 bytes.
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        for (int i = 0; i < 3; ++i) {
            glReadPixels(points[i][0], points[i][1], 1, 1, GL_RGB, GL_UNSIGNED_BYTE, pixel[i]);
            // One step of tolerance for rounding: 0.407 times 255 is 103.785, read back as 103 or
            // 104.
            EXPECT_NEAR(pixel[i][0], c.r * 255.0f, 1.0f);
            EXPECT_NEAR(pixel[i][1], c.g * 255.0f, 1.0f);
            EXPECT_NEAR(pixel[i][2], c.b * 255.0f, 1.0f);
        }
        display->present();
        EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
    }
    // The fullscreen question is the only dialog, so no frame reported a GL error.
    EXPECT_TRUE(dialogs.shown.size() == 1u) << "no error dialog expected";
}

TEST_F(VxDisplayTest, SizeAndViewportFollowAResize)
{
    auto display = openWindowed();
    ASSERT_TRUE(display);
    const int sizes[][2] = {{320, 200}, {800, 600}, {640, 480}};
    for (const auto& size : sizes) {
        SCOPED_TRACE(testing::Message() << size[0] << "x" << size[1]);
        // The simulated resize only reaches the display once the messages are pumped.
        ASSERT_TRUE(vxSimulateResize(display->getWindowHandle(), size[0], size[1]));
        EXPECT_TRUE(pumpMessages());
        EXPECT_EQ(display->getWidth(), unsigned(size[0]));
        EXPECT_EQ(display->getHeight(), unsigned(size[1]));
        GLint viewport[4] = {};
        glGetIntegerv(GL_VIEWPORT, viewport);
        // A windowed display is not letterboxed: the viewport starts at the origin and spans the
        // whole new size.
        EXPECT_EQ(viewport[0], 0);
        EXPECT_EQ(viewport[1], 0);
        EXPECT_EQ(viewport[2], size[0]);
        EXPECT_EQ(viewport[3], size[1]);
    }
}

TEST_F(VxDisplayTest, PresentReportsAPendingGLError)
{
    struct Case {
        const char* name;
        VxScriptedDialogs::Answer answer;
        int quits;
    };
    const Case cases[] = {
        {"Continue", VxScriptedDialogs::ENTER, 0},
        {"Abort", VxScriptedDialogs::ESCAPE, 1},
        {"dialog not shown", VxScriptedDialogs::FAIL, 1},
    };
    auto display = openWindowed();
    ASSERT_TRUE(display);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Both records are cleared so each case counts only its own dialog and quit.
        dialogs.shown.clear();
        recorder->received.clear();
        glEnable(0x7FFF);   // no such capability: GL_INVALID_ENUM
        dialogs.answer(c.answer);
        // present finds the pending error, shows it with GLU's text for it and clears the error
        // flag; Enter continues, while Escape or a dialog that could not be shown leads to one
        // quit.
        display->present();
        ASSERT_EQ(dialogs.shown.size(), 1u);
        EXPECT_NE(dialogs.shown[0].text.find(reinterpret_cast<const char*>(gluErrorString(GL_INVALID_ENUM))),
            std::string::npos) << dialogs.shown[0].text;
        EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
        // The quit is posted, so it is only counted once the posts are delivered.
        deliverPosts();
        EXPECT_EQ(recorder->count(MSG_QUIT, ID_DISPLAY), c.quits);
    }
    // A clean frame shows nothing.
    dialogs.shown.clear();
    display->present();
    EXPECT_TRUE(dialogs.shown.empty());
}

TEST_F(VxDisplayTest, EscapeAndCloseEachPostOneQuit)
{
    struct Case {
        const char* name;
        // Causes the event on the given window and reports whether it could; a captureless lambda
        // converts to this pointer.
        bool (*cause)(VxWindowHandle);
    };
    const Case cases[] = {
        {"Escape", [](VxWindowHandle w) { return vxSimulateKeyDown(w, VX_VK_ESCAPE); }},
        {"close", [](VxWindowHandle w) { return vxSimulateClose(w); }},
        {"other key", [](VxWindowHandle w) { return vxSimulateKeyDown(w, VX_VK_SPACE); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new display per case, so a window hidden by an earlier case does not carry over.
        auto display = openWindowed();
        ASSERT_TRUE(display);
        recorder->received.clear();
        ASSERT_TRUE(c.cause(display->getWindowHandle()));
        EXPECT_TRUE(pumpMessages()) << "the show ends through the server, not the queue";
        EXPECT_TRUE(pumpMessages());
        deliverPosts();
        // Each captureless lambda converts to its own function pointer, so only the other-key row
        // compares equal to cases[2].
        const bool closes = c.cause != cases[2].cause;
        EXPECT_EQ(recorder->count(MSG_QUIT, ID_DISPLAY), closes ? 1 : 0);
        // A closing case hides the window; the other key leaves it shown.
        EXPECT_EQ(vxIsWindowVisible(display->getWindowHandle()), !closes);
        // The frame still to come draws and swaps without trouble.
        glClear(GL_COLOR_BUFFER_BIT);
        display->present();
        EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
    }
}

TEST_F(VxDisplayTest, ScreenSaverIsHeldOffWhileFocused)
{
    auto display = openWindowed();
    ASSERT_TRUE(display);
    const VxWindowHandle window = display->getWindowHandle();
    // Starts allowed, so each change below comes from the focus events.
    vxAllowScreenSaver(true);
    ASSERT_TRUE(vxSimulateFocus(window, true));
    pumpMessages();
    EXPECT_FALSE(vxIsScreenSaverAllowed());
    ASSERT_TRUE(vxSimulateFocus(window, false));
    pumpMessages();
    EXPECT_TRUE(vxIsScreenSaverAllowed());
    ASSERT_TRUE(vxSimulateFocus(window, true));
    pumpMessages();
    EXPECT_FALSE(vxIsScreenSaverAllowed());
    // Destroyed while focused, to check that the screen saver is allowed again.
    display.reset();
    EXPECT_TRUE(vxIsScreenSaverAllowed()) << "closing a focused display gives the screen saver back";
}

TEST_F(VxDisplayTest, OpenOnAnOpenDisplayReplacesItsWindow)
{
    auto display = openWindowed();
    ASSERT_TRUE(display);
    const VxWindowHandle first = display->getWindowHandle();
    display->setTitle("Kept?");
    // Opening again asks the question again, so it needs a fresh answer.
    dialogs.answerButton(NO);
    ASSERT_TRUE(display->open(320, 240));
    // The first window is destroyed rather than reused, and the title goes back to Untitled.
    EXPECT_FALSE(vxIsWindow(first));
    EXPECT_TRUE(vxIsWindow(display->getWindowHandle()));
    EXPECT_EQ(display->getWidth(), 320u);
    EXPECT_STREQ(display->getTitle(), "Untitled");
    display->close();
    // After close, the handle and the size are both 0.
    EXPECT_EQ(display->getWindowHandle(), 0u);
    EXPECT_EQ(display->getWidth(), 0u);
}

} // namespace

namespace {

TEST(VxProgramIcon, ComesFromThePictureBesideTheProgram)
{
    // A 64 by 64 window to receive the icon; this test runs without the engine fixture.
    VxWindow window;
    ASSERT_TRUE(window.create(0, 64, 64)) << vxGetWindowError();
    const std::string path = std::string(vxGetProgramFolder()) + "vexlin.png";
    ASSERT_NE(std::string(vxGetProgramFolder()), "");
    const std::vector<uint8_t> existing = vxReadBytes(path);
    if (!existing.empty()) {
        // The build put the real icon here: it must load, and it stays.
        EXPECT_TRUE(setProgramIcon(window.getHandle()));
        return;
    }
    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
        bool shown;
    };
    const std::vector<uint8_t> rgba = vxReadBytes(vxTestDataPath("pngsuite/basn6a08.png"));
    const std::vector<uint8_t> grey16 = vxReadBytes(vxTestDataPath("pngsuite/basn0g16.png"));
    ASSERT_FALSE(rgba.empty() || grey16.empty()) << "test data missing: " << vxTestDataPath("pngsuite");
    // The damaged picture is the RGBA file cut in half, and the no-picture case leaves the file
    // absent.
    const std::vector<Case> cases = {
        {"RGBA picture", rgba, true},
        {"16-bit grey picture", grey16, true},
        {"damaged picture", std::vector<uint8_t>(rgba.begin(), rgba.begin() + rgba.size() / 2), false},
        {"no picture", {}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Removed first, so the no-picture case finds no file left by the case before.
        std::remove(path.c_str());
        if (!c.bytes.empty()) {
            std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(c.bytes.data()),
                std::streamsize(c.bytes.size()));
        }
        EXPECT_EQ(setProgramIcon(window.getHandle()), c.shown);
    }
    // Removed at the end so a later run does not take it for the build's real icon.
    std::remove(path.c_str());
}

} // namespace
