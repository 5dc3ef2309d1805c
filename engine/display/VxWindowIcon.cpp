/*
 * Reads the program's PNG icon from the program folder with libpng's simplified reader, decodes it
 * to RGBA and hands the pixels to the platform as the window icon. VxIconImage ties the reader's
 * state to scope, so every early return frees it.
 */
#include "engine/display/VxWindowIcon.h"

#include "engine/storage/VxString.h"
#include "platform/os/VxOsScreen.h"

#include <png.h>

#include <cstring>

namespace {

// The simplified reader's state, freed on every way out.
struct VxIconImage {
    png_image image;
    VxIconImage()
    {
        memset(&image, 0, sizeof image);
        image.version = PNG_IMAGE_VERSION;
    }
    VxIconImage(const VxIconImage&) = delete;
    VxIconImage& operator=(const VxIconImage&) = delete;
    ~VxIconImage() { png_image_free(&image); }
};

// Icons are small; anything larger is not an icon.
constexpr png_uint_32 MAX_ICON_SIZE = 1024;

} // namespace

bool setProgramIcon(VxWindowHandle window)
{
    const char* folder = vxGetProgramFolder();
    // An empty folder string leaves no path to build on.
    if (!folder[0]) {
        return false;
    }
    VxString path(folder);
    path.append("vexlin.png");
    VxIconImage icon;
    if (!png_image_begin_read_from_file(&icon.image, path.getData())) {
        return false;
    }
    if (icon.image.width == 0 || icon.image.height == 0 || icon.image.width > MAX_ICON_SIZE ||
        icon.image.height > MAX_ICON_SIZE) {
        return false;
    }
    // Set before PNG_IMAGE_SIZE, which derives the buffer size from the format: 8-bit RGBA is 4
    // bytes a pixel, so a 32 × 32 icon needs 4096 bytes.
    icon.image.format = PNG_FORMAT_RGBA;
    VxString pixels;
    pixels.allocate(PNG_IMAGE_SIZE(icon.image));
    // A row stride of 0 asks libpng for packed rows, matching that size.
    if (!pixels.getData() || !png_image_finish_read(&icon.image, nullptr, pixels.getData(), 0, nullptr)) {
        return false;
    }
    return vxSetWindowIcon(window, static_cast<int>(icon.image.width), static_cast<int>(icon.image.height),
        reinterpret_cast<const uint8_t*>(pixels.getData()));
}
