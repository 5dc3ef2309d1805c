/*
 * Checks the program's icon pictures, two in the source resources and the copy placed in the build
 * folder, with libpng's simplified read API. Each must be a square of the stated size with colour
 * and alpha; read back as RGBA, it must have fully transparent pixels and large areas of the
 * production's orange and dark green.
 */
#include "resources/VxResources.h"

#include <gtest/gtest.h>

#include <png.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace {

std::string fromEnvironment(const char* name)
{
    const char* value = getenv(name);
    // An unset variable gives an empty string, which the assertions below reject.
    return value ? value : "";
}

struct IconCase {
    const char* name;
    std::string path;
    unsigned size;
};

TEST(ProgramIcon, PicturesAreSquareRgbaInTheProductionsColours)
{
    const std::string source = fromEnvironment("VX_SOURCE_DIR");
    const std::string build = fromEnvironment("VX_BUILD_DIR");
    ASSERT_FALSE(source.empty());
    ASSERT_FALSE(build.empty());
    const IconCase cases[] = {
        {"small source picture", source + "/resources/vexlin-32.png", 32},
        {"large source picture", source + "/resources/vexlin-256.png", 256},
        {"copy beside the programs", build + "/" + VX_ICON_FILE, 256},
    };
    for (const IconCase& row : cases) {
        SCOPED_TRACE(row.name);
        png_image image{};
        image.version = PNG_IMAGE_VERSION;
        ASSERT_NE(png_image_begin_read_from_file(&image, row.path.c_str()), 0) << row.path;
        EXPECT_EQ(image.width, row.size);
        EXPECT_EQ(image.height, row.size);
        EXPECT_NE(image.format & PNG_FORMAT_FLAG_ALPHA, 0u) << "no alpha channel";
        EXPECT_NE(image.format & PNG_FORMAT_FLAG_COLOR, 0u) << "not in colour";
        // Asking for RGBA output makes libpng convert whatever the file stores, so the loop below
        // can step 4 bytes per pixel.
        image.format = PNG_FORMAT_RGBA;
        std::vector<png_byte> pixels(PNG_IMAGE_SIZE(image));
        ASSERT_NE(png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr), 0);

        // Orange (1, 0.526, 0.02) and dark green (0, 0.407, 0.22), within
        // rounding; edges blend, so each only has to cover a good part.
        size_t orange = 0;
        size_t green = 0;
        size_t transparent = 0;
        for (size_t i = 0; i < pixels.size(); i += 4) {
            const int r = pixels[i], g = pixels[i + 1], b = pixels[i + 2], a = pixels[i + 3];
            if (a == 0) {
                ++transparent;
            } else if (a == 255 && r == 255 && abs(g - 134) <= 1 && abs(b - 5) <= 1) {
                ++orange;
            } else if (a == 255 && r == 0 && abs(g - 104) <= 1 && abs(b - 56) <= 1) {
                ++green;
            }
        }
        const size_t total = static_cast<size_t>(row.size) * row.size;
        // For the 32-pixel picture total is 1024, so it needs over 102 orange and over 256 green
        // pixels.
        EXPECT_GT(orange, total / 10);
        EXPECT_GT(green, total / 4);
        EXPECT_GT(transparent, 0u) << "the corners should show through";
    }
}

} // namespace
