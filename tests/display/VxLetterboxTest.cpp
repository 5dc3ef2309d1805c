// Where a fixed-aspect picture goes inside a drawable of any size.

#include "engine/display/VxLetterbox.h"

#include <gtest/gtest.h>

#include <ostream>

namespace {

// One row: drawable size, picture size and the viewport expected; name also becomes the test's
// name.
struct FitCase {
    const char* name;
    int drawableWidth, drawableHeight;
    int pictureWidth, pictureHeight;
    VxViewportRect expected;
};

// gtest prints a parameter through PrintTo when one is found, so failures show the row's name
// instead of its raw bytes.
void PrintTo(const FitCase& c, std::ostream* out)
{
    *out << c.name;
}

class VxFitPicture : public testing::TestWithParam<FitCase> {};

TEST_P(VxFitPicture, IsTheLargestCentredRectangleOfThePicturesAspect)
{
    const FitCase& c = GetParam();
    const VxViewportRect fit = vxFitPicture(c.drawableWidth, c.drawableHeight, c.pictureWidth, c.pictureHeight);
    EXPECT_EQ(fit.x, c.expected.x);
    EXPECT_EQ(fit.y, c.expected.y);
    EXPECT_EQ(fit.width, c.expected.width);
    EXPECT_EQ(fit.height, c.expected.height);
}

// Laptop: 768 / 480 = 1.6, so 640 by 480 grows to 1024 by 768, and 1366 − 1024 = 342 leaves 171
// each side. With odd spare width, 1281 − 960 = 321, the left bar gets 160 and the extra pixel
// goes right. Rounding: 100 × 2 / 3 = 66.7 gives height 67 and y = 33 / 2 = 16. 40000 × 64000
// exceeds a 32-bit int, yet width must come out as 53333. A drawable or picture with no area gives
// an all-zero rectangle.
const FitCase fitCases[] = {
    {"WideScreenHasSideBars", 1280, 720, 640, 480, {160, 0, 960, 720}},
    {"ItsOwnSizeFillsIt", 640, 480, 640, 480, {0, 0, 640, 480}},
    {"SameAspectLargerFillsIt", 1024, 768, 640, 480, {0, 0, 1024, 768}},
    {"LaptopScreen", 1366, 768, 640, 480, {171, 0, 1024, 768}},
    {"SixteenByTen", 1920, 1200, 640, 480, {160, 0, 1600, 1200}},
    {"FiveByFourHasBarsAboveAndBelow", 1280, 1024, 640, 480, {0, 32, 1280, 960}},
    {"PortraitScreen", 720, 1280, 640, 480, {0, 370, 720, 540}},
    {"OddPixelGoesRight", 1281, 720, 640, 480, {160, 0, 960, 720}},
    {"SquareScreen", 1000, 1000, 640, 480, {0, 125, 1000, 750}},
    {"RoundsToTheNearestPixel", 100, 100, 3, 2, {0, 16, 100, 67}},
    {"OnePixel", 1, 1, 640, 480, {0, 0, 1, 1}},
    {"HugeSizesDoNotOverflow", 60000, 40000, 64000, 48000, {3333, 0, 53333, 40000}},
    {"EmptyDrawable", 0, 720, 640, 480, {0, 0, 0, 0}},
    {"NegativeDrawable", 1280, -1, 640, 480, {0, 0, 0, 0}},
    {"EmptyPicture", 1280, 720, 0, 480, {0, 0, 0, 0}},
};

// The lambda names each instantiated test after its row.
INSTANTIATE_TEST_SUITE_P(Table, VxFitPicture, testing::ValuesIn(fitCases),
                         [](const testing::TestParamInfo<FitCase>& info) { return info.param.name; });

// The bars and the picture tile the drawable: every pixel is covered once.
TEST(VxLetterboxBars, AndThePictureCoverEveryPixelOnce)
{
    const int sizes[][2] = {{1280, 720}, {1281, 721}, {720, 1280}, {640, 480}, {1280, 1024}, {3, 700}};
    for (const auto& size : sizes) {
        SCOPED_TRACE(testing::Message() << size[0] << "x" << size[1]);
        const VxViewportRect picture = vxFitPicture(size[0], size[1], 640, 480);
        const VxLetterboxBars bars = vxLetterboxBars(size[0], size[1], picture);
        // Areas are summed in long; the picture's area plus the bars' areas must equal the
        // drawable's area.
        long covered = static_cast<long>(picture.width) * picture.height;
        for (const VxViewportRect& bar : bars.bars) {
            covered += static_cast<long>(bar.width) * bar.height;
            // A bar with no width may sit anywhere; any other bar must lie outside the picture.
            const bool overlapsPicture = bar.x < picture.x + picture.width && picture.x < bar.x + bar.width &&
                bar.y < picture.y + picture.height && picture.y < bar.y + bar.height;
            EXPECT_FALSE(bar.width > 0 && overlapsPicture) << "a bar covers the picture";
            EXPECT_GE(bar.x, 0);
            EXPECT_GE(bar.y, 0);
            EXPECT_LE(bar.x + bar.width, size[0]);
            EXPECT_LE(bar.y + bar.height, size[1]);
        }
        EXPECT_EQ(covered, static_cast<long>(size[0]) * size[1]);
    }
}

TEST(VxLetterboxBars, WideScreenHasOnlyLeftAndRight)
{
    const VxLetterboxBars bars = vxLetterboxBars(1280, 720, VxViewportRect{160, 0, 960, 720});
    // The slots for top and bottom bars stay zeroed; the right bar starts at 160 + 960 = 1120.
    const VxViewportRect expected[4] = {{0, 0, 160, 720}, {1120, 0, 160, 720}, {}, {}};
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(bars.bars[i].x, expected[i].x);
        EXPECT_EQ(bars.bars[i].y, expected[i].y);
        EXPECT_EQ(bars.bars[i].width, expected[i].width);
        EXPECT_EQ(bars.bars[i].height, expected[i].height);
    }
}

} // namespace
