// The update arithmetic of the effects, without drawing.

#include "Demo/DemoBlobs.h"
#include "Demo/DemoImage.h"
#include "Demo/DemoLocks.h"
#include "Demo/DemoPrism.h"
#include "Demo/DemoRandom.h"
#include "Demo/DemoStars.h"
#include "Demo/DemoTolvin.h"
#include "Demo/DemoWords.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

// Runs an effect for a number of equal frames. A false update means the effect expired. That fails
// fatally, but inside a helper it returns only from the helper, so the caller's later expectations
// still run.
void runFrames(VxEffectObject& effect, float seconds, int frames)
{
    for (int i = 0; i < frames; ++i) {
        ASSERT_TRUE(effect.update(seconds));
    }
}

// Nineteen distinct texture names. The tests only look at the index of the picture shown, never at
// the names.
const GLuint FLASH_NAMES[19] = {101, 102, 103, 104, 105, 106, 107, 108, 109, 110,
                                111, 112, 113, 114, 115, 116, 117, 118, 119};

// ---- DemoFlash -------------------------------------------------------------

struct FlashCase {
    const char* name;
    // The length of every update in the case; together with frames it gives the time run, e.g. 6
    // frames of 0.03125 s make 0.1875 s.
    float frameSeconds;
    int frames;
    // The index expected in current, which is floor(time / 0.125) taken modulo 19.
    unsigned expected;
};

// The cases trace that rule. 0.124 s is still picture 0. 0.1875 s gives floor(1.5) = 1. 18 eighths
// give 18. 19 eighths (2.375 s) wrap to 0, and 21 eighths give 21 mod 19 = 2. Frame length does
// not matter, only total time.
TEST(DemoFlash, StepsEightTimesASecondAndStartsOver)
{
    const FlashCase cases[] = {
        {"first eighth shows picture 0", 0.0625f, 1, 0},
        {"just before an eighth", 0.124f, 1, 0},
        {"one eighth shows picture 1", 0.125f, 1, 1},
        {"second eighth in small frames", 0.03125f, 6, 1},
        {"picture 18 in the last eighth", 0.125f, 18, 18},
        {"19 eighths start over at 0", 0.125f, 19, 0},
        {"21 eighths show picture 2", 0.125f, 21, 2},
    };
    for (const FlashCase& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh flash per case, so no time or index carries over from the case before.
        DemoFlash flash(FLASH_NAMES, 19);
        runFrames(flash, c.frameSeconds, c.frames);
        EXPECT_EQ(flash.current, c.expected);
        // Plain updates never switch the flash to manual stepping.
        EXPECT_FALSE(flash.manual);
    }
}

TEST(DemoFlash, ManualSteppingFreezesAndWrapsFromLastToFirst)
{
    DemoFlash flash(FLASH_NAMES, 19);
    // Three eighths are 0.375 s, so the automatic clock shows picture 3 before step() takes over.
    runFrames(flash, 0.125f, 3);                 // picture 3
    flash.step();
    EXPECT_TRUE(flash.manual);
    EXPECT_EQ(flash.current, 4u);                // the picture after the one shown
    // These frames add 2.635 s. Time goes on running while the picture stays at 4, and reaches
    // 3.01 s by the check at the end.
    const float frames[] = {0.125f, 0.5f, 2.0f, 0.01f};
    for (float seconds : frames) {
        ASSERT_TRUE(flash.update(seconds));
        EXPECT_EQ(flash.current, 4u) << "after a frame of " << seconds;
    }
    // Fourteen steps from picture 4 land on 18, the last of the 19. One more step wraps to 0.
    for (int i = 0; i < 14; ++i) {
        flash.step();
    }
    EXPECT_EQ(flash.current, 18u);
    flash.step();
    EXPECT_EQ(flash.current, 0u);
    EXPECT_GT(flash.time, 3.0f);                 // time keeps growing
}

TEST(DemoFlash, ExpiresWithItsLifetimeLikeAnyEffect)
{
    DemoFlash flash(FLASH_NAMES, 19);
    // Both are set to 0.2 s. The first 0.125 s update leaves 0.075 s and returns true; the second
    // overruns the budget and returns false.
    flash.lifetime = 0.2f;
    flash.timeLeft = 0.2f;
    EXPECT_TRUE(flash.update(0.125f));
    EXPECT_FALSE(flash.update(0.125f));
    EXPECT_EQ(flash.current, 1u);                // the failed update did no work of its own
}

// ---- DemoPrism -------------------------------------------------------------

struct FlyInCase {
    const char* name;
    float frameSeconds;
    int frames;
    float alpha;
    float distance;
};

// Alpha and distance rise linearly to 0.25 and 300 over 7 s, so each is its limit times t/7. At
// 3.5 s that is 0.125 and 150, and at 1 s it is 1/28 and 300/7. Past 7 s, even in one 60 s frame,
// both stop at the limits.
TEST(DemoPrism, FliesInOverSevenSeconds)
{
    const FlyInCase cases[] = {
        {"3.5 s in tenths", 0.1f, 35, 0.125f, 150.0f},
        {"3.5 s in halves", 0.5f, 7, 0.125f, 150.0f},
        {"1 s", 1.0f, 1, 1.0f / 28.0f, 300.0f / 7.0f},
        {"7.5 s stops at the limits", 0.5f, 15, 0.25f, 300.0f},
        {"one long frame of 60 s", 60.0f, 1, 0.25f, 300.0f},
    };
    for (const FlyInCase& c : cases) {
        SCOPED_TRACE(c.name);
        DemoPrism prism;
        runFrames(prism, c.frameSeconds, c.frames);
        // The tolerances allow for rounding when 35 frames of 0.1 s are summed.
        EXPECT_NEAR(prism.alpha, c.alpha, 1e-5f);
        EXPECT_NEAR(prism.distance, c.distance, 1e-3f);
        EXPECT_LE(prism.alpha, DemoPrism::MAX_ALPHA);
        EXPECT_LE(prism.distance, DemoPrism::MAX_DISTANCE);
        // With the default phase, the fly-in never turns the prism.
        EXPECT_EQ(prism.spin, 0.0f);
    }
}

// 40 frames of 0.3 s make 12 s. Exact equality checks that the limits themselves are stored, not a
// sum of steps that happens to be close to them.
TEST(DemoPrism, LimitsAreExactAfterSevenSeconds)
{
    DemoPrism prism;
    runFrames(prism, 0.3f, 40);
    EXPECT_EQ(prism.alpha, 0.25f);
    EXPECT_EQ(prism.distance, 300.0f);
}

struct SpinCase {
    // The phase number written straight into the prism.
    int phase;
    // The change of spin per second in these cases: -2 for the odd phases listed, 0.5 for the even
    // ones.
    float turnsPerSecond;
};

TEST(DemoPrism, SpinsPerPhaseAndKeepsTheFlyInValues)
{
    const SpinCase cases[] = {{1, -2.0f}, {2, 0.5f}, {3, -2.0f}, {4, 0.5f}, {7, -2.0f}};
    for (const SpinCase& c : cases) {
        SCOPED_TRACE(testing::Message() << "phase " << c.phase);
        DemoPrism prism;
        // At 1.5 s the fly-in is unfinished, so unchanged alpha and distance afterwards show that
        // a spinning phase holds them.
        runFrames(prism, 0.5f, 3);               // cut short at 1.5 s
        const float alpha = prism.alpha;
        const float distance = prism.distance;
        prism.phase = c.phase;
        prism.spin = 0.25f;
        runFrames(prism, 0.25f, 4);              // one second
        // Spin starts at 0.25 and runs one second. For phase 2 it ends at 0.75. Both sides are
        // multiplied by 360 before the comparison.
        EXPECT_NEAR((prism.spin - 0.25f) * 360.0f, c.turnsPerSecond * 360.0f, 1e-3f);
        EXPECT_EQ(prism.alpha, alpha);
        EXPECT_EQ(prism.distance, distance);
    }
}

// ---- DemoBlobs -------------------------------------------------------------

struct BlobClockCase {
    const char* name;
    bool frozen;
    bool reversed;
    float change;       // of the spin clock over one second
};

// The spin clock runs forwards for the first second. Then it spends one second under the flags.
// Forward adds 1, reversed subtracts 3 (1 - 3 = -2), and frozen leaves it at 1 whether or not
// reversed is set.
TEST(DemoBlobs, SpinClockFollowsFrozenAndReversed)
{
    const BlobClockCase cases[] = {
        {"forwards", false, false, 1.0f},
        {"reversed runs back three times as fast", false, true, -3.0f},
        {"frozen stands", true, false, 0.0f},
        {"frozen stands even when reversed", true, true, 0.0f},
    };
    for (const BlobClockCase& c : cases) {
        SCOPED_TRACE(c.name);
        DemoBlobs blobs;
        // Setup must succeed before any update is run.
        ASSERT_TRUE(blobs.setup());
        runFrames(blobs, 0.5f, 2);
        blobs.frozen = c.frozen;
        blobs.reversed = c.reversed;
        runFrames(blobs, 0.25f, 4);
        // The first second, always run forwards, is subtracted so only the change under the flags
        // is compared.
        EXPECT_NEAR(blobs.time - 1.0f, c.change, 1e-6f);
    }
}

// Position, scale and spin rate of the four blobs come from a fixed table. Only the spin axes are
// drawn from the random sequence: each has no negative component and a length of 1.
TEST(DemoBlobs, SetupGivesTheTabledBlobsAndRandomUnitAxes)
{
    struct Row {
        float position[3];
        float scale[3];
        float rate;
    };
    const Row rows[4] = {
        {{6, -5, 0}, {2, 2, 2}, 400},
        {{3, 3, 0}, {3, 3.5f, 3.5f}, 300},
        {{6, 0, 0}, {4, 5, 5}, 200},
        {{-3, 0, 0}, {5, 6.5f, 6.5f}, 100},
    };
    // Seeding fixes the sequence of demoRandom, so the axes of this setup can be reproduced.
    demoSeedRandom(7);
    DemoBlobs blobs;
    ASSERT_TRUE(blobs.setup());
    ASSERT_EQ(blobs.blobCount, 4u);
    for (unsigned i = 0; i < 4; ++i) {
        SCOPED_TRACE(testing::Message() << "blob " << i);
        const DemoBlob& blob = blobs.blobs[i];
        for (int k = 0; k < 3; ++k) {
            EXPECT_EQ(blob.position[k], rows[i].position[k]);
            EXPECT_EQ(blob.scale[k], rows[i].scale[k]);
            // Every axis lies in the octant where all components are zero or positive.
            EXPECT_GE(blob.axis[k], 0.0f);
        }
        EXPECT_EQ(blob.spinRate, rows[i].rate);
        const float length = std::sqrt(blob.axis[0] * blob.axis[0] + blob.axis[1] * blob.axis[1] +
                                       blob.axis[2] * blob.axis[2]);
        EXPECT_NEAR(length, 1.0f, 1e-5f);
    }
    // The same seed gives the same layout; a fresh setup draws new axes.
    demoSeedRandom(7);
    DemoBlobs again;
    ASSERT_TRUE(again.setup());
    // The same seed gives the same draws, so this axis matches the first layout.
    EXPECT_EQ(again.blobs[2].axis[1], blobs.blobs[2].axis[1]);
    ASSERT_TRUE(again.setup());
    // A second setup without reseeding goes on along the sequence, so this axis differs.
    EXPECT_NE(again.blobs[2].axis[1], blobs.blobs[2].axis[1]);
}

TEST(DemoRandom, StaysWithinTheUnitRange)
{
    demoSeedRandom(12345);
    // Lowest starts at the top of the range and highest at the bottom, so the first draw replaces
    // both.
    int lowest = DEMO_RANDOM_MAX;
    int highest = 0;
    for (int i = 0; i < 20000; ++i) {
        const int value = demoRandom();
        lowest = value < lowest ? value : lowest;
        highest = value > highest ? value : highest;
    }
    EXPECT_GE(lowest, 0);
    EXPECT_LE(highest, DEMO_RANDOM_MAX);
    // Of 20000 draws, at least one falls within 100 of the maximum.
    EXPECT_GT(highest, DEMO_RANDOM_MAX - 100);   // the whole range is reached
    for (int i = 0; i < 100; ++i) {
        // The unit draws must stay inside [0, 1], both ends included.
        const float unit = demoRandomUnit();
        EXPECT_GE(unit, 0.0f);
        EXPECT_LE(unit, 1.0f);
    }
}

// ---- DemoStars -------------------------------------------------------------

struct AdvanceCase {
    int advances;
    // The sprite size after that many advances.
    float size;
    // The number of stars shown then.
    unsigned visible;
};

// Each advance adds 0.01 more to the size than the advance before it, so size is 0.01 + 0.01 *
// n(n+1)/2. Seven advances give 0.01 + 0.28 = 0.29. The visible count drops by 5 from 50 and stays
// at 10 from the eighth advance on.
TEST(DemoStars, AdvanceGrowsTheSpritesAndShowsFewer)
{
    const AdvanceCase cases[] = {
        {0, 0.01f, 50}, {1, 0.02f, 45}, {2, 0.04f, 40}, {3, 0.07f, 35}, {4, 0.11f, 30},
        {7, 0.29f, 15}, {8, 0.37f, 10}, {9, 0.46f, 10}, {10, 0.56f, 10}, {12, 0.79f, 10},
    };
    for (const AdvanceCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.advances << " advances");
        DemoStars stars(6);
        ASSERT_TRUE(stars.setup());
        for (int i = 0; i < c.advances; ++i) {
            stars.advance();
        }
        EXPECT_NEAR(stars.size, c.size, 1e-5f);
        EXPECT_EQ(stars.visible, c.visible);
        // Steps counts the advances one by one, and the point count stays at 50 whatever the size.
        EXPECT_EQ(stars.steps, static_cast<unsigned>(c.advances));
        EXPECT_EQ(stars.pointCount, 50u);
    }
}

TEST(DemoStars, SetupScattersFiftyPointsOverTheScreen)
{
    DemoStars stars(6);
    // Before setup no star is shown.
    EXPECT_EQ(stars.visible, 0u);
    ASSERT_TRUE(stars.setup());
    EXPECT_EQ(stars.visible, 50u);
    for (unsigned i = 0; i < stars.pointCount; ++i) {
        for (int k = 0; k < 2; ++k) {
            // Both coordinates of every point lie in [0, 1].
            EXPECT_GE(stars.points[i][k], 0.0f);
            EXPECT_LE(stars.points[i][k], 1.0f);
        }
    }
}

// ---- DemoLocks -------------------------------------------------------------

const GLuint LOCK_NAMES[4] = {23, 24, 25, 26};

struct LockCase {
    const char* name;
    int frames;             // of 1/8 s at 50 degrees per second
    // The index of the ring now turning; 0 once all have stopped.
    int moving;
    // The angle of each ring in degrees, ring 0 first.
    float angles[4];
};

// At 50 degrees per second a frame of 1/8 s turns 6.25 degrees. Ring 3 reaches 118.75 after 19
// frames. Frame 20 would carry it to 125, so it snaps to 120. The next ring starts only in the
// following frame, carrying the rings after it: 20 more frames bring ring 2 to 245, snapped to
// 240, and ring 1 likewise snaps to 360 at frame 60.
TEST(DemoLocks, RingsSnapOntoTheRingBefore)
{
    const LockCase cases[] = {
        {"set up", 0, 3, {360, 240, 120, 0}},
        {"ring 3 turning", 19, 3, {360, 240, 120, 118.75f}},
        {"ring 3 carried past 120 snaps to it", 20, 2, {360, 240, 120, 120}},
        {"ring 2 starts the frame after, ring 3 with it", 21, 2, {360, 240, 126.25f, 126.25f}},
        {"ring 2 snaps to 240", 40, 1, {360, 240, 240, 240}},
        {"all stand at 360", 60, 0, {360, 360, 360, 360}},
        {"then nothing moves", 80, 0, {360, 360, 360, 360}},
    };
    for (const LockCase& c : cases) {
        SCOPED_TRACE(c.name);
        DemoLocks locks(LOCK_NAMES);
        ASSERT_TRUE(locks.setup());
        EXPECT_EQ(locks.speed, 50.0f);
        runFrames(locks, 0.125f, c.frames);
        EXPECT_EQ(locks.moving, c.moving);
        for (int i = 0; i < 4; ++i) {
            EXPECT_EQ(locks.angles[i], c.angles[i]) << "ring " << i;
        }
    }
}

TEST(DemoLocks, ClosesWithinSevenPointTwoSecondsPlusOneFramePerSnap)
{
    const float frames[] = {0.01f, 0.0166f, 0.1f, 0.3f};
    for (float seconds : frames) {
        SCOPED_TRACE(testing::Message() << "frames of " << seconds << " s");
        DemoLocks locks(LOCK_NAMES);
        ASSERT_TRUE(locks.setup());
        float elapsed = 0.0f;
        // The 20 s limit ends the loop if the rings never close.
        while (locks.moving != 0 && elapsed < 20.0f) {
            ASSERT_TRUE(locks.update(seconds));
            elapsed += seconds;
        }
        EXPECT_EQ(locks.moving, 0);
        // All three moving rings turn 120 degrees each, 360 degrees in all, taking 7.2 s at 50
        // degrees per second. Each of the three snaps can waste up to one frame, and 1e-3 allows
        // for rounding in the summed time.
        EXPECT_GE(elapsed, 7.2f - 1e-3f);
        EXPECT_LE(elapsed, 7.2f + 3.0f * seconds + 1e-3f);
    }
}

TEST(DemoLocks, SpeedToggleRestoresItself)
{
    DemoLocks locks(LOCK_NAMES);
    ASSERT_TRUE(locks.setup());
    locks.toggleSpeed();
    // The toggle switches between 50 and 310 degrees per second.
    EXPECT_EQ(locks.speed, 310.0f);
    locks.toggleSpeed();
    EXPECT_EQ(locks.speed, 50.0f);
}

// ---- DemoTolvin ------------------------------------------------------------

TEST(DemoTolvin, StartsAsAPointThatGrowsIntoTheStar)
{
    // After setup, all eight outline vertices sit at the origin.
    DemoTolvin tolvin;
    ASSERT_TRUE(tolvin.setup());
    EXPECT_EQ(tolvin.vertexCount, 8u);
    EXPECT_EQ(tolvin.shapeCount, 6u);
    EXPECT_EQ(tolvin.pointCount, 16u);
    for (unsigned i = 0; i < 8; ++i) {
        EXPECT_EQ(tolvin.outlineVertex(i).x, 0.0f);
        EXPECT_EQ(tolvin.outlineVertex(i).y, 0.0f);
    }
    // Half a second is half the morph, so each vertex lies halfway between the origin and a star
    // with corners at plus or minus 50.
    runFrames(tolvin, 0.25f, 2);
    const DemoPoint halfStar[8] = {{-25, -25}, {0, -12.5f}, {25, -25}, {12.5f, 0},
                                   {25, 25},   {0, 12.5f},  {-25, 25}, {-12.5f, 0}};
    for (unsigned i = 0; i < 8; ++i) {
        EXPECT_EQ(tolvin.outlineVertex(i).x, halfStar[i].x) << "vertex " << i;
        EXPECT_EQ(tolvin.outlineVertex(i).y, halfStar[i].y) << "vertex " << i;
    }
}

// A morph takes one second. After 0.75 s it is still under way. The next 0.5 s passes 1: target
// moves on, morph resets to 0 and a 0.5 s rest starts, so the surplus 0.25 s is not kept. The
// frame that ends the rest moves the morph on by its full 0.25 s.
TEST(DemoTolvin, CyclesThroughTheSixShapes)
{
    // After each completed morph: the new target and the vertices drawn.
    struct Step {
        unsigned target;
        unsigned vertexCount;
    };
    const Step steps[] = {{1, 12}, {2, 12}, {3, 16}, {4, 16}, {5, 4}, {0, 8}, {1, 12}};
    DemoTolvin tolvin;
    ASSERT_TRUE(tolvin.setup());
    for (const Step& step : steps) {
        SCOPED_TRACE(testing::Message() << "morph into shape " << step.target);
        ASSERT_TRUE(tolvin.update(0.75f));
        EXPECT_EQ(tolvin.hold, 0.0f);             // still morphing
        ASSERT_TRUE(tolvin.update(0.5f));         // passes 1: complete
        EXPECT_EQ(tolvin.target, step.target);
        // The vertex count is that of the coming morph. From the 16-corner outline to the square
        // it stays 16; from the triangle to the star it is 8.
        EXPECT_EQ(tolvin.vertexCount, step.vertexCount);
        EXPECT_EQ(tolvin.morph, 0.0f);
        EXPECT_EQ(tolvin.hold, 0.5f);
        ASSERT_TRUE(tolvin.update(0.25f));        // resting
        EXPECT_EQ(tolvin.morph, 0.0f);
        ASSERT_TRUE(tolvin.update(0.25f));        // the rest ends in this frame
        EXPECT_LE(tolvin.hold, 0.0f);
        EXPECT_EQ(tolvin.morph, 0.25f);
        // Resetting morph lets every pass repeat the same 0.75 + 0.5 s arithmetic.
        tolvin.morph = 0.0f;
    }
}

TEST(DemoTolvin, SurplusVerticesSitOnALastCorner)
{
    DemoTolvin tolvin;
    ASSERT_TRUE(tolvin.setup());
    // Complete shapes 0 to 3; the outline then morphs from 16 corners to the square.
    for (int i = 0; i < 4; ++i) {
        ASSERT_TRUE(tolvin.update(1.5f));
        // Clearing the rest makes the next 1.5 s update go straight into a morph, which it
        // completes.
        tolvin.hold = 0.0f;
    }
    ASSERT_EQ(tolvin.target, 4u);
    ASSERT_EQ(tolvin.vertexCount, 16u);
    // Setting morph directly shows where each vertex ends without running a frame.
    tolvin.morph = 1.0f;
    for (unsigned i = 3; i < 16; ++i) {
        EXPECT_EQ(tolvin.outlineVertex(i).x, -50.0f) << "vertex " << i;
        EXPECT_EQ(tolvin.outlineVertex(i).y, 50.0f) << "vertex " << i;
    }
    // On to the triangle, then back to the star: 8 vertices leave the triangle's last corner.
    for (int i = 0; i < 2; ++i) {
        ASSERT_TRUE(tolvin.update(1.5f));
        tolvin.hold = 0.0f;
    }
    ASSERT_EQ(tolvin.target, 0u);
    ASSERT_EQ(tolvin.vertexCount, 8u);
    tolvin.morph = 0.0f;
    for (unsigned i = 2; i < 8; ++i) {
        EXPECT_EQ(tolvin.outlineVertex(i).x, 0.0f) << "vertex " << i;
        EXPECT_EQ(tolvin.outlineVertex(i).y, 50.0f) << "vertex " << i;
    }
}

// Even a 2 s update, which also ends the previous rest, completes just one morph and leaves morph
// at 0.
TEST(DemoTolvin, OneLongUpdateCompletesOneMorphAtMost)
{
    DemoTolvin tolvin;
    ASSERT_TRUE(tolvin.setup());
    const unsigned targets[] = {1, 2, 3, 4, 5, 0, 1};
    for (unsigned target : targets) {
        ASSERT_TRUE(tolvin.update(2.0f));
        EXPECT_EQ(tolvin.target, target);
        EXPECT_EQ(tolvin.morph, 0.0f);
    }
}

// ---- DemoWords -------------------------------------------------------------

TEST(DemoWords, SetupPlacesTheWordsInTheShuffledGrid)
{
    GLuint names[16];
    for (GLuint i = 0; i < 16; ++i) {
        // Distinct names, so the texture check also proves that word i got name i.
        names[i] = 200 + i;
    }
    // The cell given to each word in turn; word i sits in cell cells[i].
    const int cells[16] = {0, 13, 7, 11, 3, 8, 6, 12, 2, 5, 9, 1, 14, 15, 4, 10};
    DemoWords words(names);
    ASSERT_TRUE(words.setup());
    ASSERT_EQ(words.wordCount, 16u);
    ASSERT_EQ(words.cellCount, 16u);
    for (unsigned i = 0; i < 16; ++i) {
        SCOPED_TRACE(testing::Message() << "word " << i);
        EXPECT_EQ(words.words[i].cell, cells[i]);
        EXPECT_EQ(words.words[i].texture, names[i]);
        // Two rows of eight cells, 3 apart from x = -10.5: cells 0 to 7 at y 6, cells 8 to 15 at y
        // -6. Cell 11 gives -10.5 + 3 * 3 = -1.5.
        EXPECT_EQ(words.cells[i][0], -10.5f + 3.0f * static_cast<float>(i % 8));
        EXPECT_EQ(words.cells[i][1], i < 8 ? 6.0f : -6.0f);
        EXPECT_EQ(words.cells[i][2], 0.0f);
    }
    // Word 3 sits in cell 11, the fourth cube of the lower row.
    EXPECT_EQ(words.cells[words.words[3].cell][0], -1.5f);
    EXPECT_EQ(words.cells[words.words[3].cell][1], -6.0f);
}

TEST(DemoWords, NextStaysWithinTheSixteenWords)
{
    // Zero names are enough here, since only the current index is checked.
    GLuint names[16] = {};
    DemoWords words(names);
    ASSERT_TRUE(words.setup());
    std::vector<int> seen;
    for (int i = 0; i < 18; ++i) {
        words.next();
        seen.push_back(words.current);
    }
    // From word 0 after setup, next counts up and wraps from 15 to 0.
    const std::vector<int> expected = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 0, 1, 2};
    EXPECT_EQ(seen, expected);
}

} // namespace
