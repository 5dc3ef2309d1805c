// The 58 pictures of the show as the build leaves them in data/: the file
// of every asset, in a colour type and bit depth the texture loader takes,
// power-of-two sides sized for where the picture is drawn, and the colours
// the production draws with.

#include <png.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <ostream>

#include "ContentPaths.h"
#include "engine/display/VxPngImage.h"
#include "engine/storage/IVxInputStream.h"
#include "support/VxTestSupport.h"

#include <GL/gl.h>
#include <fstream>
#include <iterator>

namespace {

// Tinted pictures are grey and alpha and coloured when drawn; FullScreen ones are opaque RGB;
// Overlay ones carry their own colours and alpha.
enum class Use { FullScreen, Tinted, Overlay };

struct Asset {
    const char* name;
    int colourType;
    // Expected stored sides, which must be powers of two and may differ from the drawn size given
    // above.
    unsigned width, height;
    Use use;
};

// Test lists and failures name the case, not its bytes.
void PrintTo(const Asset& c, std::ostream* out)
{
    *out << c.name;
}

// Short names for libpng's colour-type constants, so the table compares directly with what decode
// reports.
constexpr int RGB = PNG_COLOR_TYPE_RGB;
constexpr int RGBA = PNG_COLOR_TYPE_RGB_ALPHA;
constexpr int GA = PNG_COLOR_TYPE_GRAY_ALPHA;

// In load order. Sizes follow where each is drawn on a 640x480 screen:
// full screen 640x480, bands 384x96, rings 256x192, portraits 256x384,
// captions 384x192, the star sprite from a few pixels up to a third of the screen (mipmapped).
const Asset kAssets[] = {
    {"wrong", RGB, 512, 512, Use::FullScreen},   {"iwin", RGB, 512, 512, Use::FullScreen},
    {"quenvar", RGBA, 512, 128, Use::Overlay},   {"presents", RGBA, 512, 128, Use::Overlay},
    {"demoname1", RGBA, 512, 128, Use::Overlay}, {"demoname2", RGBA, 512, 128, Use::Overlay},
    {"dot", GA, 128, 128, Use::Tinted},
    {"a", GA, 512, 128, Use::Tinted},        {"really", GA, 512, 128, Use::Tinted},
    {"nearly", GA, 512, 128, Use::Tinted},   {"year", GA, 512, 128, Use::Tinted},
    {"four", GA, 512, 128, Use::Tinted},     {"your", GA, 512, 128, Use::Tinted},
    {"velsk", GA, 512, 128, Use::Tinted},    {"not", GA, 512, 128, Use::Tinted},
    {"is", GA, 512, 128, Use::Tinted},       {"years", GA, 512, 128, Use::Tinted},
    {"these", GA, 512, 128, Use::Tinted},    {"they", GA, 512, 128, Use::Tinted},
    {"with", GA, 512, 128, Use::Tinted},     {"boy", GA, 512, 128, Use::Tinted},
    {"children", GA, 512, 128, Use::Tinted}, {"french", GA, 512, 128, Use::Tinted},
    {"lock1", GA, 256, 256, Use::Tinted},    {"lock2", GA, 256, 256, Use::Tinted},
    {"lock3", GA, 256, 256, Use::Tinted},    {"lock4", GA, 256, 256, Use::Tinted},
    {"fennoch", RGBA, 256, 512, Use::Overlay}, {"umbrast", RGBA, 256, 512, Use::Overlay},
    {"keltrix", RGBA, 256, 512, Use::Overlay}, {"sovane", RGBA, 256, 512, Use::Overlay},
    {"dorvash", RGBA, 256, 512, Use::Overlay},
    {"arrows", RGB, 512, 512, Use::FullScreen},   {"beer", RGB, 512, 512, Use::FullScreen},
    {"cccp", RGB, 512, 512, Use::FullScreen},     {"dollar", RGB, 512, 512, Use::FullScreen},
    {"flower", RGB, 512, 512, Use::FullScreen},   {"france", RGB, 512, 512, Use::FullScreen},
    {"gear", RGB, 512, 512, Use::FullScreen},     {"hash", RGB, 512, 512, Use::FullScreen},
    {"japan", RGB, 512, 512, Use::FullScreen},    {"moon", RGB, 512, 512, Use::FullScreen},
    {"mouse", RGB, 512, 512, Use::FullScreen},    {"slashdot", RGB, 512, 512, Use::FullScreen},
    {"smiley1", RGB, 512, 512, Use::FullScreen},  {"smiley2", RGB, 512, 512, Use::FullScreen},
    {"smiley3", RGB, 512, 512, Use::FullScreen},  {"splat", RGB, 512, 512, Use::FullScreen},
    {"star", RGB, 512, 512, Use::FullScreen},     {"sun", RGB, 512, 512, Use::FullScreen},
    {"wheel", RGB, 512, 512, Use::FullScreen},
    {"pelgrun", RGBA, 256, 512, Use::Overlay},
    {"fennochtext", RGBA, 512, 256, Use::Overlay}, {"umbrasttext", RGBA, 512, 256, Use::Overlay},
    {"keltrixtext", RGBA, 512, 256, Use::Overlay}, {"sovanetext", RGBA, 512, 256, Use::Overlay},
    {"dorvashtext", RGBA, 512, 256, Use::Overlay}, {"pelgruntext", RGBA, 512, 256, Use::Overlay},
};

struct Decoded {
    // Filled by decode; colourType -1 marks a struct never filled.
    unsigned width = 0, height = 0;
    int colourType = -1, bitDepth = 0, channels = 0;
    // With 8-bit samples a row holds width × channels bytes, so pixel i starts at i × channels.
    std::vector<unsigned char> pixels;  // as stored, rows packed
};

// Reads with libpng and no transformation: what the texture loader gets.
bool decode(const std::string& path, Decoded& out, std::string& error) {
    FILE* file = std::fopen(path.c_str(), "rb");
    if (!file) {
        error = "cannot open " + path;
        return false;
    }
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    // libpng jumps back here on any later decode error; cleanup then runs for whichever structures
    // exist, and a picture that is not a PNG lands here too.
    if (!png || !info || setjmp(png_jmpbuf(png))) {
        png_destroy_read_struct(&png, &info, nullptr);
        std::fclose(file);
        error = "libpng cannot decode " + path;
        return false;
    }
    png_init_io(png, file);
    // The identity transform leaves the colour type, bit depth and channels as stored, so the
    // checks see the file itself.
    png_read_png(png, info, PNG_TRANSFORM_IDENTITY, nullptr);
    out.width = png_get_image_width(png, info);
    out.height = png_get_image_height(png, info);
    out.colourType = png_get_color_type(png, info);
    out.bitDepth = png_get_bit_depth(png, info);
    out.channels = png_get_channels(png, info);
    size_t rowBytes = png_get_rowbytes(png, info);
    png_bytepp rows = png_get_rows(png, info);
    for (unsigned y = 0; y < out.height; ++y) out.pixels.insert(out.pixels.end(), rows[y], rows[y] + rowBytes);
    png_destroy_read_struct(&png, &info, nullptr);
    std::fclose(file);
    return true;
}

// A power of two has one bit set, so n & (n - 1) is zero: 512 & 511 = 0 passes, 640 & 639 = 512
// fails, and 0 is refused by the first test.
bool isPowerOfTwo(unsigned n) { return n && !(n & (n - 1)); }

std::string dataDir() { return contentBuildDir() + "/data/"; }

// The production's palette, in 8-bit values.
const int kPalette[][3] = {{255, 134, 5}, {0, 104, 56}, {56, 204, 56}, {0, 0, 0}, {255, 255, 255}};

// Each of the three channels must lie within 6 of the same palette colour: (250, 130, 10) matches
// the first entry, (240, 134, 5) matches none.
bool inPalette(const unsigned char* rgb) {
    for (const auto& c : kPalette)
        if (std::abs(rgb[0] - c[0]) <= 6 && std::abs(rgb[1] - c[1]) <= 6 && std::abs(rgb[2] - c[2]) <= 6)
            return true;
    return false;
}

class ShowPicture : public ::testing::TestWithParam<Asset> {};

TEST_P(ShowPicture, HasTheFormatAndSizeItIsDrawnWith) {
    const Asset& asset = GetParam();
    Decoded image;
    std::string error;
    ASSERT_TRUE(decode(dataDir() + asset.name + ".png", image, error)) << error;
    EXPECT_EQ(image.colourType, asset.colourType);
    EXPECT_EQ(image.bitDepth, 8);
    EXPECT_TRUE(isPowerOfTwo(image.width) && isPowerOfTwo(image.height))
        << image.width << "x" << image.height;
    EXPECT_EQ(image.width, asset.width);
    EXPECT_EQ(image.height, asset.height);
}

TEST_P(ShowPicture, UsesTheProductionsColours) {
    const Asset& asset = GetParam();
    Decoded image;
    std::string error;
    ASSERT_TRUE(decode(dataDir() + asset.name + ".png", image, error)) << error;
    ASSERT_EQ(image.colourType, asset.colourType);
    size_t count = static_cast<size_t>(image.width) * image.height;
    size_t opaque = 0, clear = 0, matching = 0, considered = 0;
    int strongest = 0;
    for (size_t i = 0; i < count; ++i) {
        const unsigned char* p = &image.pixels[i * image.channels];
        // Grey-alpha and RGBA keep alpha in the last channel; RGB counts as fully opaque.
        int alpha = (image.channels == 2 || image.channels == 4) ? p[image.channels - 1] : 255;
        opaque += alpha == 255;
        strongest = std::max(strongest, alpha);
        clear += alpha == 0;
        if (asset.use == Use::Tinted) {
            // White shapes: wherever anything shows, it is white, so the tint
            // decides the colour.
            if (alpha > 16) {
                ++considered;
                // For grey-alpha p[0] is the grey value, which must be nearly white wherever the
                // pixel shows more than faintly.
                matching += p[0] >= 240;
            }
        } else if (alpha == 255) {
            ++considered;
            // Only fully opaque pixels are checked, since blended edges may hold colours between
            // palette entries.
            matching += inPalette(p);
        }
    }
    // More than 1% must count: for a 512×128 picture, over 655 pixels.
    ASSERT_GT(considered, count / 100) << "almost nothing visible";
    if (asset.use == Use::Tinted) {
        EXPECT_EQ(matching, considered) << "grey pixels in a picture that is tinted";
    } else {
        // Edges are blended between palette colours; the areas are not.
        EXPECT_GT(matching, considered * 85 / 100)
            << matching << " of " << considered << " opaque pixels in the palette";
    }
    if (asset.use == Use::FullScreen) {
        // Every full-screen asset is RGB, so this holds whenever the colour type matched.
        EXPECT_EQ(opaque, count);
    }
    if (asset.use != Use::FullScreen) {
        EXPECT_GT(clear, 0u) << "no transparent part";
        EXPECT_GE(strongest, 250) << "no solid part";
    }
}

TEST_P(ShowPicture, DecodesThroughTheEnginesTextureLoader) {
    const Asset& asset = GetParam();
    std::ifstream in(dataDir() + asset.name + ".png", std::ios::binary);
    VxTestBytesStream stream(std::vector<uint8_t>((std::istreambuf_iterator<char>(in)),
                                                  std::istreambuf_iterator<char>()));
    // A PNG starts with an 8-byte signature, so 8 bytes or fewer cannot hold a picture.
    ASSERT_GT(stream.getSize(), 8u);
    VxPngImage image;
    ASSERT_EQ(image.decode(stream), VxPngImage::DECODED);
    EXPECT_EQ(image.width, asset.width);
    EXPECT_EQ(image.height, asset.height);
    EXPECT_EQ(image.type, static_cast<unsigned>(GL_UNSIGNED_BYTE));
    switch (asset.colourType) {
    case RGB:
        EXPECT_EQ(image.components, 3);
        EXPECT_EQ(image.format, static_cast<unsigned>(GL_RGB));
        break;
    case RGBA:
        EXPECT_EQ(image.components, 4);
        EXPECT_EQ(image.format, static_cast<unsigned>(GL_RGBA));
        break;
    // Reached only for grey-alpha, the one other colour type in the table.
    default:
        EXPECT_EQ(image.components, 2);
        EXPECT_EQ(image.format, static_cast<unsigned>(GL_LUMINANCE_ALPHA));
    }
}

INSTANTIATE_TEST_SUITE_P(AllAssets, ShowPicture, ::testing::ValuesIn(kAssets),
                         [](const ::testing::TestParamInfo<Asset>& info) {
                             // The index keeps the load order visible in test names.
                             return std::to_string(info.index) + "_" + info.param.name;
                         });

TEST(ShowPictures, TheTableHasEveryAssetOnce) {
    EXPECT_EQ(sizeof kAssets / sizeof kAssets[0], 58u);
    // Compares each unordered pair once, so a repeated name fails once per repetition.
    for (size_t i = 0; i < 58; ++i)
        for (size_t j = i + 1; j < 58; ++j)
            EXPECT_STRNE(kAssets[i].name, kAssets[j].name);
}

}  // namespace
