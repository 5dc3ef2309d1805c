// The production's main routine from start to end, on a stand-in system that
// runs frames and delivers scripted sync values.

#include "DemoTestEngine.h"
#include "DemoTestGL.h"

#include "Demo/Demo.h"
#include "Demo/DemoBlobs.h"
#include "engine/kernel/IVxServer.h"
#include "engine/kernel/VxEffect.h"
#include "engine/kernel/VxEngine.h"
#include "engine/kernel/VxServer.h"
#include "engine/kernel/VxSetup.h"
#include "platform/os/VxOsDialogs.h"
#include "platform/os/VxOsTime.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// The system calls of a complete show, in order: music opened before the display, display closed
// before the music.
std::vector<std::string> fullShow()
{
    return {"openMusic data\\music.xm", "openDisplay 640x480", "closeDisplay", "closeMusic"};
}

// Scans the first 64 dynamic ids for a Demo. It returns null when none is found, which the tests
// use to confirm the driver was deleted.
Demo* findDriver()
{
    for (int id = ID_FIRST_DYNAMIC; id < ID_FIRST_DYNAMIC + 64; ++id) {
        if (Demo* demo = dynamic_cast<Demo*>(gServer->findObject(id))) {
            return demo;
        }
    }
    return nullptr;
}

class DemoMainTest : public testing::Test {
protected:
    void SetUp() override
    {
        if (!testOpenGL()) {
            GTEST_SKIP() << "no OpenGL context";
        }
        // Scripted dialogs record any message box, and TearDown requires that none were shown.
        vxSetDialogs(&dialogs);
        system = testStartEngine();
        ASSERT_NE(system, nullptr);
        system->frameTime = 0.02f;
        listener = new TestListener;
    }

    void TearDown() override
    {
        // Undoes a fixed calendar time so the next test starts without one.
        vxReleaseCalendarTime();
        destroyEngine();
        vxSetDialogs(nullptr);
        EXPECT_TRUE(dialogs.shown.empty()) << "the production showed a message";
    }

    // Delivers what was posted after the loop ended.
    void flushPosts()
    {
        // A zero-length update delivers queued posts without moving any clock.
        float seconds = 0.0f;
        gServer->send(MSG_UPDATE, ID_ALL, ID_SYSTEM, &seconds);
    }

    VxScriptedDialogs dialogs;
    TestSystem* system = nullptr;
    TestListener* listener = nullptr;
};

// Read after every frame, so after the run it holds the last frame's pixel.
TestPixel gLastBlobPixel;

TEST_F(DemoMainTest, TheShowRunsUntilCommandZeroAndClosesInOrder)
{
    // Maps a frame index to the sync values delivered in it. Scene 7 starts in frame 0, 12 and 40
    // come in frame 2, and 0 ends the show in frame 4, so frames 0 to 4 run.
    system->script = [](int frame) -> std::vector<unsigned char> {
        switch (frame) {
        case 0:
            return {7};
        case 2:
            return {12, 40};
        case 4:
            return {0};
        default:
            return {};
        }
    };
    system->afterFrame = [](int) { gLastBlobPixel = testReadUnit(0.75f, 0.5f); };
    EXPECT_TRUE(demoMain("ignored --options"));
    EXPECT_EQ(system->frames, 5) << "the frame command 0 arrived in is the last";
    EXPECT_FALSE(testNear(gLastBlobPixel, testColourF(0.22f, 0.8f, 0.22f)))
        << "the blobs are still drawn in the last frame";
    EXPECT_EQ(system->calls, fullShow());
    EXPECT_EQ(system->display.title, "orimund");
    // 32 pictures loaded at the start, then one in each of the 5 frames.
    EXPECT_EQ(system->display.loads.size(), 32u + 5u) << "the start's pictures, then one a frame";
    EXPECT_EQ(system->music.plays, 1);
    EXPECT_EQ(system->music.stops, 1);
    EXPECT_EQ(findDriver(), nullptr) << "the driver is deleted";
    EXPECT_EQ(listener->count(MSG_QUIT), 0);
    flushPosts();
    // The quit is only posted while the driver is destroyed, so it arrives with the next delivery
    // of posts.
    EXPECT_EQ(listener->count(MSG_QUIT), 1) << "posted by the driver's destructor";
}

TEST_F(DemoMainTest, AFailedSceneEndsTheShowWithoutASecondDelete)
{
    TestRefusingEffect refusing(gEffect, 3);
    IVxEffect* host = gEffect;
    // The refusing effect stands in for the global effect for the run, and the original is put
    // back before any check.
    gEffect = &refusing;
    system->script = [](int frame) -> std::vector<unsigned char> {
        switch (frame) {
        case 0:
            return {7, 12};
        case 1:
            return {3};     // the full-screen picture is refused its layer
        default:
            return {};
        }
    };
    const bool result = demoMain("");
    gEffect = host;
    // The show still returns true after a scene fails.
    EXPECT_TRUE(result);
    EXPECT_EQ(system->frames, 2) << "the quit posted before frame 1's update arrives with it";
    EXPECT_EQ(listener->count(MSG_QUIT), 1);
    EXPECT_EQ(system->calls, fullShow());
    EXPECT_EQ(system->music.stops, 1);
    flushPosts();
    EXPECT_EQ(listener->count(MSG_QUIT), 1) << "the driver was deleted once, by the server";
}

struct FailedStartCase {
    const char* name;
    bool refuseMusic;
    bool refuseDisplay;
    // The image name the display reports as missing, or null for none.
    const char* missing;
    std::vector<std::string> calls;
    // The number of image loads tried before the start gave up.
    size_t loads;
};

TEST_F(DemoMainTest, AShowThatCannotStartEndsQuietly)
{
    const FailedStartCase cases[] = {
        {"no music", true, false, nullptr, {"openMusic data\\music.xm"}, 0},
        {"no display", false, true, nullptr, {"openMusic data\\music.xm", "openDisplay 640x480"}, 0},
        {"without the first image nothing loads", false, false, "data\\wrong.png",
         {"openMusic data\\music.xm", "openDisplay 640x480"}, 1},
        {"without the last image the show does not start", false, false, "data\\pelgruntext.png",
         {"openMusic data\\music.xm", "openDisplay 640x480"}, 32},
    };
    // The fixture is shared by all cases, so calls, loads, missing images, refusals and open flags
    // are reset each time.
    for (const FailedStartCase& c : cases) {
        SCOPED_TRACE(c.name);
        system->calls.clear();
        system->display.loads.clear();
        system->display.missing.clear();
        if (c.missing) {
            system->display.missing.insert(c.missing);
        }
        system->refuseMusic = c.refuseMusic;
        system->refuseDisplay = c.refuseDisplay;
        system->displayOpen = false;
        system->musicOpen = false;
        EXPECT_FALSE(demoMain(""));
        EXPECT_EQ(system->calls, c.calls);
        EXPECT_EQ(system->display.loads.size(), c.loads);
        EXPECT_EQ(system->music.plays, 0) << "the music never plays";
        EXPECT_EQ(system->frames, 0);
        EXPECT_EQ(findDriver(), nullptr);
    }
}

// The axes of all blobs after frame 0, written by the frame callback.
std::vector<float> gAxes;

TEST_F(DemoMainTest, AFixedCalendarTimeGivesTheSameLayouts)
{
    system->script = [](int frame) -> std::vector<unsigned char> {
        return frame == 0 ? std::vector<unsigned char>{7} : std::vector<unsigned char>{0};
    };
    system->afterFrame = [](int frame) {
        if (frame == 0) {
            const Demo* demo = findDriver();
            gAxes.clear();
            // Allows for no driver or no blobs; then fewer than 12 values are collected and the
            // size check fails.
            for (unsigned i = 0; demo && demo->blobs && i < demo->blobs->blobCount; ++i) {
                gAxes.insert(gAxes.end(), demo->blobs->blobs[i].axis, demo->blobs->blobs[i].axis + 3);
            }
        }
    };
    std::vector<std::vector<float>> layouts;
    // The same calendar second twice gives equal layouts; one second later gives different ones.
    // Four blobs of three components each make 12 values.
    for (int64_t seconds : {1700000000, 1700000000, 1700000001}) {
        vxFixCalendarTime(seconds);
        ASSERT_TRUE(demoMain(""));
        ASSERT_EQ(gAxes.size(), 12u);
        layouts.push_back(gAxes);
    }
    EXPECT_EQ(layouts[0], layouts[1]);
    EXPECT_NE(layouts[0], layouts[2]);
}

} // namespace
