/*
 * Drives the system's frame loop against a manual counter of ten ticks a second that moves only
 * when a test's update handler advances it, so every time the loop reports is exact. SetUp hooks
 * the counter in before the system is created and registers one ScriptedObject, which records each
 * message with the loop's time, delta and running flag and hands each update's 1-based frame
 * number to a script. The tests check how a run starts and ends, when stop and quit requests take
 * effect, how pause, resume and setTime move the clock, and what opening a display or music
 * broadcasts when it works or fails.
 */
#include "display/VxDisplayTestSupport.h"

#include "engine/display/IVxDisplay.h"
#include "engine/kernel/IVxSystem.h"
#include "engine/kernel/VxSystem.h"
#include "platform/os/VxOsClock.h"
#include "engine/display/VxWindow.h"

#include <functional>

namespace {

// One record per message the loop's handlers saw.
struct Seen {
    int code;
    float time;
    float delta;      // the update's data, or the frame time for other codes
    // isRunning() as read inside the handler.
    bool running;
};

// A registered object whose update handler runs a script; every message is
// recorded with the time it was seen at.
class ScriptedObject : public VxServerObject {
public:
    ScriptedObject() : VxServerObject(0) { seen.reserve(256); }
    bool receive(const VxMessage& message) override
    {
        // Messages delivered while no system exists are not recorded, since every field of the
        // record is read from gSystem.
        if (!gSystem) {
            return true;
        }
        // An update's data points to its float delta; every other message records getFrameTime()
        // instead.
        const float delta = message.code == MSG_UPDATE ? *static_cast<float*>(message.data) : gSystem->getFrameTime();
        seen.push_back(Seen{message.code, gSystem->getTime(), delta, gSystem->isRunning()});
        if (message.code == MSG_UPDATE) {
            frames++;
            if (onUpdate) {
                // The script runs after the record is pushed, so an update that stops the loop is
                // still recorded.
                onUpdate(frames);
            }
        }
        return true;
    }
    // The records of one code, in the order they were seen.
    std::vector<Seen> only(int code) const
    {
        std::vector<Seen> result;
        for (const Seen& s : seen) {
            if (s.code == code) {
                result.push_back(s);
            }
        }
        return result;
    }
    int count(int code) const { return static_cast<int>(only(code).size()); }

    int frames = 0;
    std::function<void(int frame)> onUpdate;
    std::vector<Seen> seen;
};

// The engine with a system object on a counter that ticks ten times a second
// and moves only when a test says so.
class VxSystemTest : public VxEngineTest {
protected:
    void SetUp() override
    {
        VxEngineTest::SetUp();
        // The manual counter is set before createSystem, so the system reads its time from it from
        // the start.
        vxSetCounter(&counter);
        ASSERT_TRUE(createSystem());
        object = new ScriptedObject;
        ASSERT_TRUE(gServer->registerObject(object));
        pumpMessages();
    }
    void TearDown() override
    {
        VxEngineTest::TearDown();
        // The counter is unhooked only after the base teardown, so anything that runs there still
        // reads it.
        vxSetCounter(nullptr);
    }
    // Every frame advances the counter by one tenth of a second and the loop
    // stops after the given frame.
    void tickAndStopAfter(int last, std::function<void(int)> extra = nullptr)
    {
        // extra runs before the tick, so in frame n it sees that frame's time, (n - 1) * 0.1 s,
        // and any clock change it makes is followed by that frame's tick.
        object->onUpdate = [this, last, extra](int frame) {
            if (extra) {
                extra(frame);
            }
            // One tick of a ten-a-second counter is 0.1 s.
            counter.advance(1);
            if (frame == last) {
                gSystem->requestStop();
            }
        };
    }

    VxManualCounter counter{10};
    ScriptedObject* object = nullptr;   // the server owns it
};

TEST_F(VxSystemTest, CreatingTwiceKeepsTheOneSystem)
{
    IVxSystem* first = gSystem;
    // A second createSystem reports success and leaves gSystem as it was.
    EXPECT_TRUE(createSystem());
    EXPECT_EQ(gSystem, first);
}

TEST_F(VxSystemTest, CreationFailsWhenItsIdIsTaken)
{
    // The system is deleted so another object can take ID_SYSTEM; creation must then fail and
    // leave gSystem null.
    delete gSystem;
    gSystem = nullptr;
    VxServerObject* squatter = new VxServerObject(ID_SYSTEM);
    ASSERT_TRUE(gServer->registerObject(squatter));
    EXPECT_FALSE(createSystem());
    EXPECT_EQ(gSystem, nullptr);
}

TEST_F(VxSystemTest, TwoRunsInSequenceEachStartAtZero)
{
    tickAndStopAfter(3);
    for (int run = 0; run < 2; ++run) {
        SCOPED_TRACE(run);
        object->seen.clear();
        object->frames = 0;
        // 25 ticks, 2.5 s, pass between runs, yet each run's first update reads time 0 with delta
        // 0.
        counter.advance(25);    // time passes between runs
        EXPECT_FALSE(gSystem->isRunning());
        EXPECT_TRUE(gSystem->run());
        EXPECT_FALSE(gSystem->isRunning());
        // Once run returns, getTime reads 0 again.
        EXPECT_EQ(gSystem->getTime(), 0.0f);
        EXPECT_EQ(object->count(MSG_START), 1);
        EXPECT_EQ(object->count(MSG_STOP), 1);
        const std::vector<Seen> updates = object->only(MSG_UPDATE);
        ASSERT_EQ(updates.size(), 3u);
        const float expected[] = {0.0f, 0.1f, 0.2f};
        for (size_t i = 0; i < updates.size(); ++i) {
            EXPECT_NEAR(updates[i].time, expected[i], 1e-6);
            EXPECT_NEAR(updates[i].delta, i == 0 ? 0.0f : 0.1f, 1e-6);
        }
        EXPECT_EQ(object->seen.front().code, MSG_START);
        EXPECT_EQ(object->seen.back().code, MSG_STOP);
    }
}

TEST_F(VxSystemTest, StopRequestsEndTheLoopAtTheRightFrame)
{
    struct Case {
        const char* name;
        int requestIn;
        int lastFrame;
        std::function<void()> request;
    };
    const std::vector<Case> cases = {
        {"requestStop ends this frame", 3, 3, [] { gSystem->requestStop(); }},
        {"MSG_QUIT posted ends the next frame", 3, 4,
            [] { gServer->post(MSG_QUIT, ID_ALL, ID_DISPLAY, nullptr, 0); }},
        {"MSG_QUIT posted in the first frame", 1, 2,
            [] { gServer->post(MSG_QUIT, ID_ALL, ID_DISPLAY, nullptr, 0); }},
        {"quit in the window queue ends the next frame", 2, 3, [] { vxPostQuitMessage(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        object->seen.clear();
        object->frames = 0;
        // c is captured by reference; it stays valid because run completes inside this iteration.
        object->onUpdate = [this, &c](int frame) {
            counter.advance(1);
            if (frame == c.requestIn) {
                c.request();
            }
            if (frame > 10) {
                gSystem->requestStop();   // a safety net: the case failed
            }
        };
        ASSERT_TRUE(gSystem->run());
        // requestStop ends the loop with the frame it was made in; a posted MSG_QUIT or a quit in
        // the window queue lets one more frame run.
        EXPECT_EQ(object->frames, c.lastFrame);
    }
}

TEST_F(VxSystemTest, PostedQuitArrivesInTheNextUpdateFlush)
{
    object->onUpdate = [this](int frame) {
        counter.advance(1);
        if (frame == 2) {
            gServer->post(MSG_QUIT, ID_ALL, ID_DISPLAY, nullptr, 0);
        }
    };
    // No stop is requested: the quit posted in frame 2 alone ends the loop.
    ASSERT_TRUE(gSystem->run());
    std::vector<int> codes;
    for (const Seen& s : object->seen) {
        codes.push_back(s.code);
    }
    // The quit is delivered before the third update, and that third update is the last one before
    // MSG_STOP.
    EXPECT_EQ(codes, (std::vector<int>{MSG_START, MSG_UPDATE, MSG_UPDATE, MSG_QUIT, MSG_UPDATE, MSG_STOP}));
}

TEST_F(VxSystemTest, PauseAndResumeContinueFromThePausedTime)
{
    tickAndStopAfter(9, [](int frame) {
        if (frame == 3) {
            gSystem->pause();
            gSystem->pause();    // a second pause changes nothing
        }
        if (frame == 6) {
            gSystem->resume();
            gSystem->resume();   // nor does a second resume
        }
    });
    EXPECT_TRUE(gSystem->run());
    const std::vector<Seen> updates = object->only(MSG_UPDATE);
    ASSERT_EQ(updates.size(), 9u);
    // Paused during frame 3 at 0.2 s: frames 4 to 6 stand still, then time
    // goes on from 0.2 s, not from where the counter went meanwhile.
    const float times[] = {0.0f, 0.1f, 0.2f, 0.2f, 0.2f, 0.2f, 0.3f, 0.4f, 0.5f};
    for (size_t i = 0; i < updates.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_NEAR(updates[i].time, times[i], 1e-6);
        // Deltas stay non-negative across the pause and the resume.
        EXPECT_GE(updates[i].delta, 0.0f);
    }
    EXPECT_EQ(object->count(MSG_PAUSE), 1);
    EXPECT_EQ(object->count(MSG_RESUME), 1);
    EXPECT_FALSE(gSystem->isPaused()) << "the end of the run resets the clock";
}

TEST_F(VxSystemTest, PauseWhileIdleDoesNothing)
{
    gSystem->pause();
    // Outside a run a pause is ignored: the system reports not paused and broadcasts nothing.
    EXPECT_FALSE(gSystem->isPaused());
    EXPECT_EQ(object->count(MSG_PAUSE), 0);
}

TEST_F(VxSystemTest, SetTimeJumpsAtOnceAndTheNextFrameGoesOn)
{
    float readAtOnce = -1.0f;
    tickAndStopAfter(5, [&readAtOnce](int frame) {
        if (frame == 3) {
            // setTime takes effect at once: getTime reads it back inside the same handler.
            gSystem->setTime(10.0f);
            readAtOnce = gSystem->getTime();
        }
    });
    EXPECT_TRUE(gSystem->run());
    EXPECT_EQ(readAtOnce, 10.0f);
    const std::vector<Seen> updates = object->only(MSG_UPDATE);
    ASSERT_EQ(updates.size(), 5u);
    // The setTime came before frame 3's tick: frame 4 is 10 s plus one tick.
    EXPECT_NEAR(updates[3].time, 10.1f, 1e-5);
    EXPECT_NEAR(updates[4].time, 10.2f, 1e-5);
    EXPECT_NEAR(updates[4].delta, 0.1f, 1e-5);
}

TEST_F(VxSystemTest, SetTimeBeforeRunDoesNotMoveTheClock)
{
    // Outside a run setTime is ignored; the run still starts at 0 with delta 0.
    gSystem->setTime(10.0f);
    EXPECT_EQ(gSystem->getTime(), 0.0f);
    tickAndStopAfter(2);
    EXPECT_TRUE(gSystem->run());
    const std::vector<Seen> updates = object->only(MSG_UPDATE);
    ASSERT_EQ(updates.size(), 2u);
    EXPECT_EQ(updates[0].time, 0.0f);
    EXPECT_EQ(updates[0].delta, 0.0f);
}

TEST_F(VxSystemTest, IsRunningHoldsInsideEveryHandlerOfTheLoop)
{
    EXPECT_FALSE(gSystem->isRunning());
    tickAndStopAfter(2);
    EXPECT_TRUE(gSystem->run());
    EXPECT_FALSE(gSystem->isRunning());
    ASSERT_FALSE(object->seen.empty());
    for (const Seen& s : object->seen) {
        SCOPED_TRACE(s.code);
        // Running holds from MSG_START through MSG_STOP, not just during updates.
        EXPECT_TRUE(s.running);
    }
}

TEST_F(VxSystemTest, RunInsideARunIsRefused)
{
    bool nested = true;
    // A run started from inside an update returns false and starts nothing, so MSG_START is seen
    // once.
    tickAndStopAfter(1, [&nested](int) { nested = gSystem->run(); });
    EXPECT_TRUE(gSystem->run());
    EXPECT_FALSE(nested);
    EXPECT_EQ(object->count(MSG_START), 1);
}

TEST_F(VxSystemTest, NoRenderWithoutADisplay)
{
    // Without a display, frames are updated but never rendered.
    ASSERT_EQ(gSystem->getDisplay(), nullptr);
    tickAndStopAfter(3);
    EXPECT_TRUE(gSystem->run());
    EXPECT_EQ(object->count(MSG_UPDATE), 3);
    EXPECT_EQ(object->count(MSG_RENDER), 0);
}

TEST_F(VxSystemTest, OpenDisplayRendersEveryFrameAndCloseBroadcasts)
{
    dialogs.answerButton(7);   // No: a window
    ASSERT_TRUE(gSystem->openDisplay(640, 480));
    ASSERT_NE(gSystem->getDisplay(), nullptr);
    EXPECT_EQ(gSystem->getDisplay()->getWidth(), 640u);
    // Opening broadcasts MSG_DISPLAY_OPENED once; each of the three frames then gets one
    // MSG_RENDER.
    EXPECT_EQ(object->count(MSG_DISPLAY_OPENED), 1);
    tickAndStopAfter(3);
    EXPECT_TRUE(gSystem->run());
    EXPECT_EQ(object->count(MSG_RENDER), 3);
    gSystem->closeDisplay();
    EXPECT_EQ(gSystem->getDisplay(), nullptr);
    EXPECT_EQ(object->count(MSG_DISPLAY_CLOSING), 2) << "one on opening, one on closing";
}

TEST_F(VxSystemTest, FailedOpeningsLeaveNothingOpen)
{
    struct Case {
        const char* name;
        std::function<bool()> open;
        int closing;
        int opened;
        std::function<bool()> isOpen;
    };
    // Each case is a failed opening, with the closing and opened codes it should broadcast and a
    // check of what it left open: a question answered with Escape, a zero width, and music with no
    // storage.
    const std::vector<Case> cases = {
        {"display cancelled", [this] { dialogs.answer(VxScriptedDialogs::ESCAPE); return gSystem->openDisplay(640, 480); },
            MSG_DISPLAY_CLOSING, MSG_DISPLAY_OPENED, [] { return gSystem->getDisplay() != nullptr; }},
        {"display of no size", [] { return gSystem->openDisplay(0, 480); },
            MSG_DISPLAY_CLOSING, MSG_DISPLAY_OPENED, [] { return gSystem->getDisplay() != nullptr; }},
        {"music without storage", [] { return gSystem->openMusic("data\\music.xm"); },
            MSG_MUSIC_CLOSING, MSG_MUSIC_OPENED, [] { return gSystem->getMusic() != nullptr; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Records are cleared for each case, so every count covers one opening only.
        object->seen.clear();
        EXPECT_FALSE(c.open());
        EXPECT_FALSE(c.isOpen());
        EXPECT_EQ(object->count(c.closing), 1) << "closing is broadcast even with nothing open";
        EXPECT_EQ(object->count(c.opened), 0);
    }
}

} // namespace
