/*
 * Runs the engine in offline mode at a fixed frame rate and checks what reaches the frame sink.
 * Each test starts offline mode first, then creates the system, registers a Painter and opens a
 * 640x480 display, and run() then drives frames on virtual time. Painter gives every frame a red
 * top half that grows by 40 a frame and a blue bottom half. RecordingSink keeps the two corner
 * pixels of each frame it is handed and the order of presents, so a test can match pixels, indices
 * and times frame by frame.
 */
#include "display/VxDisplayTestSupport.h"

#include "engine/display/IVxDisplay.h"
#include "engine/kernel/IVxSystem.h"
#include "engine/kernel/VxSystem.h"
#include "platform/os/VxOsOffline.h"

#include <GL/gl.h>

namespace {

// The size and index the sink was given, with the first and last pixel of the buffer, which the
// tests expect to be the picture's top-left and bottom-right.
struct Frame {
    int width;
    int height;
    uint64_t index;
    uint8_t topLeft[3];
    uint8_t bottomRight[3];
};

class RecordingSink : public IVxFrameSink {
public:
    // Reads the buffer as width * height tightly packed RGB triples: for 640x480 the last pixel
    // starts at (307200 - 1) * 3 = 921597.
    void onFrame(const uint8_t* rgb, int width, int height, uint64_t index) override
    {
        Frame frame{width, height, index, {}, {}};
        memcpy(frame.topLeft, rgb, 3);
        memcpy(frame.bottomRight, rgb + (size_t(width) * height - 1) * 3, 3);
        frames.push_back(frame);
    }
    // Recording frames.size() at each present is what lets a test tell whether a frame's pixels
    // arrived before its present or not at all.
    void onPresented(uint64_t index) override
    {
        presented.push_back(index);
        framesAtPresent.push_back(frames.size());
    }
    std::vector<Frame> frames;
    std::vector<uint64_t> presented;
    std::vector<size_t> framesAtPresent;   // how many frames had come at each present
};

// Draws frame k with a top half of red k * 40 and a bottom half of blue 200,
// and stops after the given number of frames.
class Painter : public VxServerObject {
public:
    explicit Painter(int last_) : VxServerObject(0), last(last_) {}
    bool receive(const VxMessage& message) override
    {
        if (message.code == MSG_UPDATE) {
            times.push_back(gSystem->getTime());
            // frames counts updates from 1, so the render that follows update k + 1 paints with
            // frames - 1 = k.
            if (++frames == last) {
                gSystem->requestStop();
            }
        } else if (message.code == MSG_RENDER) {
            const int height = int(gSystem->getDisplay()->getHeight());
            const int width = int(gSystem->getDisplay()->getWidth());
            glEnable(GL_SCISSOR_TEST);
            // OpenGL scissor boxes start at the bottom-left, so y from height / 2 upward is the
            // top half; height - height / 2 keeps the middle row when the height is odd.
            glScissor(0, height / 2, width, height - height / 2);   // the top half
            // Frame k's red is k * 40: over five frames 0, 40, 80, 120, 160, all within 255.
            glClearColor(float((frames - 1) * 40) / 255.0f, 0.0f, 0.0f, 1.0f);
            glClear(GL_COLOR_BUFFER_BIT);
            glScissor(0, 0, width, height / 2);
            glClearColor(0.0f, 0.0f, 200.0f / 255.0f, 1.0f);
            glClear(GL_COLOR_BUFFER_BIT);
            glDisable(GL_SCISSOR_TEST);
        }
        return true;
    }
    int last;
    int frames = 0;
    std::vector<float> times;
};

class VxOfflineTest : public VxEngineTest {
protected:
    void TearDown() override
    {
        // Offline mode stops before the base fixture tears the engine down.
        offline.stop();
        VxEngineTest::TearDown();
    }
    VxOfflineMode offline;
};

TEST_F(VxOfflineTest, EveryPresentedFrameReachesTheSinkOnVirtualTime)
{
    RecordingSink sink;
    dialogs.answerButton(7);   // No: a window
    ASSERT_TRUE(offline.start(25, &sink, &dialogs)) << vxGetWindowError();
    ASSERT_TRUE(createSystem());
    Painter* painter = new Painter(5);
    ASSERT_TRUE(gServer->registerObject(painter));
    ASSERT_TRUE(gSystem->openDisplay(640, 480));

    // The same system runs twice: the sink's frame indices keep counting on from the first run,
    // while the Painter's times start again at 0.
    for (int run = 0; run < 2; ++run) {
        SCOPED_TRACE(run);
        sink.frames.clear();
        painter->frames = 0;
        painter->times.clear();
        const uint64_t before = offline.getFrameCount();
        ASSERT_TRUE(gSystem->run());
        ASSERT_EQ(sink.frames.size(), 5u);
        EXPECT_EQ(offline.getFrameCount(), before + 5);
        for (size_t k = 0; k < sink.frames.size(); ++k) {
            SCOPED_TRACE(k);
            const Frame& frame = sink.frames[k];
            EXPECT_EQ(frame.width, 640);
            EXPECT_EQ(frame.height, 480);
            EXPECT_EQ(frame.index, before + k);
            // A tolerance of 1 allows for k * 40 / 255 being rounded to an 8-bit channel.
            EXPECT_NEAR(frame.topLeft[0], k * 40, 1);
            EXPECT_EQ(frame.topLeft[2], 0);
            EXPECT_EQ(frame.bottomRight[0], 0);
            EXPECT_NEAR(frame.bottomRight[2], 200, 1);
            // Times step exactly 1/25 s a frame, taken from the offline frame rate rather than the
            // wall clock.
            EXPECT_FLOAT_EQ(painter->times[k], float(k) / 25.0f);
        }
    }
    EXPECT_EQ(dialogs.shown.size(), 1u) << "only the full-screen question";
}

struct ReadbackCase {
    const char* name;
    VxReadback mode;
    size_t frames;           // frames handed over
};

// Lets the test framework print a case by its name.
void PrintTo(const ReadbackCase& c, std::ostream* out)
{
    *out << c.name;
}

class VxOfflineReadback : public VxOfflineTest, public testing::WithParamInterface<ReadbackCase> {};

// A readback hands over every frame once, in order, with its own pixels,
// before its present is told; the clock's step comes at every present
// whether pixels are read or not.
TEST_P(VxOfflineReadback, HandsOverEveryFrameInOrderBeforeItsPresent)
{
    const ReadbackCase& c = GetParam();
    RecordingSink sink;
    dialogs.answerButton(7);
    offline.setReadback(c.mode);
    ASSERT_TRUE(offline.start(25, &sink, &dialogs)) << vxGetWindowError();
    ASSERT_TRUE(createSystem());
    Painter* painter = new Painter(5);
    ASSERT_TRUE(gServer->registerObject(painter));
    ASSERT_TRUE(gSystem->openDisplay(640, 480));
    ASSERT_TRUE(gSystem->run());
    ASSERT_EQ(sink.presented.size(), 5u);
    for (size_t k = 0; k < 5; ++k) {
        SCOPED_TRACE(k);
        EXPECT_EQ(sink.presented[k], k);
        // With pixels read, present k comes after k + 1 frames have been handed over, so each
        // frame's pixels precede its present; with none read, no frame ever comes.
        EXPECT_EQ(sink.framesAtPresent[k], c.frames == 0 ? 0 : k + 1);
        EXPECT_FLOAT_EQ(painter->times[k], float(k) / 25.0f);
    }
    ASSERT_EQ(sink.frames.size(), c.frames);
    for (size_t k = 0; k < sink.frames.size(); ++k) {
        SCOPED_TRACE(k);
        const Frame& frame = sink.frames[k];
        EXPECT_EQ(frame.index, k);
        EXPECT_EQ(frame.width, 640);
        EXPECT_EQ(frame.height, 480);
        EXPECT_NEAR(frame.topLeft[0], k * 40, 1);
        EXPECT_EQ(frame.topLeft[2], 0);
        EXPECT_EQ(frame.bottomRight[0], 0);
        EXPECT_NEAR(frame.bottomRight[2], 200, 1);
    }
}

const ReadbackCase readbackCases[] = {
    {"AtOnce", VxReadback::AT_ONCE, 5},
    {"None", VxReadback::NONE, 0},
};

// Each test's name ends in its case name, e.g.
// Table/VxOfflineReadback.HandsOverEveryFrameInOrderBeforeItsPresent/AtOnce.
INSTANTIATE_TEST_SUITE_P(Table, VxOfflineReadback, testing::ValuesIn(readbackCases),
                         [](const testing::TestParamInfo<ReadbackCase>& info) { return std::string(info.param.name); });

TEST_F(VxOfflineTest, NeedsAFrameRate)
{
    RecordingSink sink;
    // A frame rate of zero is refused and leaves a non-empty error text.
    EXPECT_FALSE(offline.start(0, &sink, &dialogs));
    EXPECT_NE(std::string(vxGetWindowError()), "");
}

} // namespace
