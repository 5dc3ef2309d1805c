/*
 * Locates test data, makes and removes scratch folders, wraps a byte vector as an engine memory
 * stream and decodes PNG files to RGB through libpng's simplified API.
 */
#include "VxTestSupport.h"

#include <png.h>

#include <cstdlib>
#include <filesystem>

std::string vxTestDataPath(const std::string& relative)
{
    const char* root = getenv("VX_TESTDATA");
    // VX_TESTDATA, when set, overrides the built-in default root.
    return std::string(root ? root : VX_DEFAULT_TESTDATA) + "/" + relative;
}

std::string vxMakeTempFolder(const char* prefix)
{
    std::string pattern = (std::filesystem::temp_directory_path() / (std::string(prefix) + "XXXXXX")).string();
    // mkdtemp fills in the XXXXXX in place, so the path comes back in the same string; on failure
    // an empty string is returned.
    if (!mkdtemp(pattern.data())) {
        return std::string();
    }
    return pattern;
}

void vxRemoveTree(const std::string& path)
{
    std::error_code ignored;
    // The error_code overload means a missing path does not throw.
    std::filesystem::remove_all(path, ignored);
}

VxTestBytesStream::VxTestBytesStream(const std::vector<uint8_t>& bytes) : VxDynamicBlockStream(0)
{
    write(bytes.data(), static_cast<uint32_t>(bytes.size()));
    // Rewound, so readers start at the first byte.
    seek(0);
}

bool vxTestReadPngRgb(const std::string& path, int& width, int& height, std::vector<uint8_t>& rgb)
{
    png_image png{};
    png.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&png, path.c_str())) {
        return false;
    }
    // The format is set after the header is read and before sizing the buffer, because
    // PNG_IMAGE_SIZE depends on it; RGB drops alpha, and stride 0 packs the rows.
    png.format = PNG_FORMAT_RGB;
    width = static_cast<int>(png.width);
    height = static_cast<int>(png.height);
    rgb.resize(PNG_IMAGE_SIZE(png));
    const bool read = png_image_finish_read(&png, nullptr, rgb.data(), 0, nullptr) != 0;
    png_image_free(&png);
    return read;
}
