// The maker's keys: what each asks of the system, and what the title says.

#include "DemoTestEngine.h"

#include "Demo/DemoControls.h"
#include "engine/kernel/IVxServer.h"
#include "engine/kernel/VxEngine.h"
#include "engine/kernel/VxSetup.h"
#include "platform/os/VxOsWindow.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Starts the test engine and registers a DemoControls named "orimund" with the server. It also
// sets the display title to that name, which the tests expect the title to return to.
class DemoControlsTest : public testing::Test {
protected:
    void SetUp() override
    {
        system = testStartEngine();
        ASSERT_NE(system, nullptr);
        controls = new DemoControls("orimund");
        ASSERT_TRUE(gServer->registerObject(controls));
        system->display.title = "orimund";
    }
    void TearDown() override
    {
        delete controls;
        destroyEngine();
    }

    // Each helper sends what the engine would: a key code, a finished seek at the given time, or
    // an update step of the given seconds.
    void press(unsigned key) { gServer->send(MSG_KEY, ID_ALL, ID_DISPLAY, &key); }
    void seeked(double seconds)
    {
        VxSeekResult result{seconds, 0};
        gServer->send(MSG_SEEKED, ID_ALL, ID_SYSTEM, &result);
    }
    void frame(float seconds) { gServer->send(MSG_UPDATE, ID_ALL, ID_SYSTEM, &seconds); }

    TestSystem* system = nullptr;
    DemoControls* controls = nullptr;
};

struct KeyCase {
    const char* name;
    float time;
    std::vector<unsigned> keys;
    bool paused;
    std::vector<double> seeks;
    const char* title;
    int reloads = 0;
};

TEST_F(DemoControlsTest, KeysPauseAndSeek)
{
    // Each case gives the show time when the keys come, the keys in order, and the expected pause
    // state, seek requests, title and reload count. Left seeks to 0 rather than below it. A second
    // right seeks from the first one's target, 35 to 40, since no seek has finished in between.
    const KeyCase cases[] = {
        {"space pauses and shows where", 12.34f, {VX_VK_SPACE}, true, {}, "orimund - paused at 12.3 s"},
        {"space again resumes", 12.34f, {VX_VK_SPACE, VX_VK_SPACE}, false, {}, "orimund"},
        {"right goes five seconds on", 30.0f, {VX_VK_RIGHT}, false, {35.0}, "orimund"},
        {"left goes five seconds back", 30.0f, {VX_VK_LEFT}, false, {25.0}, "orimund"},
        {"left near the start stops at 0", 3.0f, {VX_VK_LEFT}, false, {0.0}, "orimund"},
        {"two rights before the seek is done add up", 30.0f, {VX_VK_RIGHT, VX_VK_RIGHT}, false, {35.0, 40.0},
         "orimund"},
        {"home goes to the start", 70.0f, {VX_VK_HOME}, false, {0.0}, "orimund"},
        {"other keys do nothing", 10.0f, {'Q', VX_VK_UP}, false, {}, "orimund"},
        {"R reloads the music where the show stands", 42.0f, {'R'}, false, {}, "orimund", 1},
        {"R while paused reloads and stays paused", 42.0f, {VX_VK_SPACE, 'R'}, true, {}, "orimund - paused at 42.0 s",
         1},
    };
    for (const KeyCase& c : cases) {
        SCOPED_TRACE(c.name);
        // All cases share one DemoControls, so the test system is reset before each case.
        system->time = c.time;
        system->paused = false;
        system->seeks.clear();
        system->reloads = 0;
        system->display.title = "orimund";
        // Reporting a finished seek at the case's time closes any seek left open by the previous
        // case, so arrows count from c.time.
        seeked(c.time);   // settles any seek of the row before
        // An update of TITLE_HOLD seconds lets any position title still held from earlier lapse
        // before the keys are pressed.
        frame(DemoControls::TITLE_HOLD);
        for (unsigned key : c.keys) {
            press(key);
        }
        EXPECT_EQ(system->paused, c.paused);
        EXPECT_EQ(system->seeks, c.seeks);
        EXPECT_EQ(system->display.title, c.title);
        EXPECT_EQ(system->reloads, c.reloads);
    }
}

// After a finished seek the title shows the position. It is still there after 1.5 s and gone after
// 2.1 s in all, so the hold lies between the two.
TEST_F(DemoControlsTest, TheTitleShowsThePositionForAMomentAfterASeek)
{
    press(VX_VK_RIGHT);
    seeked(35.0);
    EXPECT_EQ(system->display.title, "orimund - at 35.0 s");
    frame(1.5f);
    EXPECT_EQ(system->display.title, "orimund - at 35.0 s");
    frame(0.6f);
    EXPECT_EQ(system->display.title, "orimund");
}

} // namespace
