// pngconvert: stores a rasterised picture in the colour type it is drawn with,
// and makes contact sheets for looking at many pictures at once.
//   pngconvert <in.png> <out.png> <grey|greyalpha|rgb|rgba> <width> <height>
//   pngconvert --sheet <out.png> <cell> <columns> <in.png>...
// Pictures are designed at the size they cover on a 640x480 screen and
// resampled here to the power-of-two texture size; drawing stretches them back.

#include <png.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

// 8-bit RGBA pixels, row by row, 4 bytes each, so rgba holds width * height * 4 bytes.
struct Picture {
    unsigned width = 0, height = 0;
    std::vector<unsigned char> rgba;
};

// The libpng simplified API converts any stored colour type to 8-bit RGBA here. A row stride of 0
// means packed rows.
bool readRgba(const char* path, Picture& picture) {
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path)) {
        std::fprintf(stderr, "pngconvert: %s: %s\n", path, image.message);
        return false;
    }
    image.format = PNG_FORMAT_RGBA;
    picture.width = image.width;
    picture.height = image.height;
    // PNG_IMAGE_SIZE is computed from the format set two lines up, so the buffer is sized for RGBA
    // and not for the file's own colour type.
    picture.rgba.assign(PNG_IMAGE_SIZE(image), 0);
    if (!png_image_finish_read(&image, nullptr, picture.rgba.data(), 0, nullptr)) {
        std::fprintf(stderr, "pngconvert: %s: %s\n", path, image.message);
        png_image_free(&image);
        return false;
    }
    return true;
}

// Written under a temporary name and renamed: the build never sees half a file.
bool writePicture(const char* path, unsigned width, unsigned height, png_uint_32 format,
                  const std::vector<unsigned char>& pixels) {
    // A failed write or rename removes the temporary file, and whatever sits under path is left
    // untouched.
    std::string temporary = std::string(path) + ".tmp";
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    image.width = width;
    image.height = height;
    image.format = format;
    if (!png_image_write_to_file(&image, temporary.c_str(), 0, pixels.data(), 0, nullptr)) {
        std::fprintf(stderr, "pngconvert: %s: %s\n", temporary.c_str(), image.message);
        std::remove(temporary.c_str());
        return false;
    }
    if (std::rename(temporary.c_str(), path) != 0) {
        std::fprintf(stderr, "pngconvert: cannot rename %s to %s\n", temporary.c_str(), path);
        std::remove(temporary.c_str());
        return false;
    }
    return true;
}

// n & (n - 1) clears the lowest set bit, leaving 0 only when one bit was set: 64 & 63 = 0, but 48
// & 47 = 32. The first test turns away 0, which is also what atoi gives for text that is not a
// number.
bool isPowerOfTwo(unsigned n) { return n && !(n & (n - 1)); }

// One axis of a separable resampling with a triangle filter widened when
// shrinking, so every source pixel contributes. Works on premultiplied
// values so transparent pixels lend no colour to the edges.
std::vector<double> resampleAxis(const std::vector<double>& in, unsigned inLength,
                                 unsigned outLength, unsigned lines, bool alongX) {
    // With alongX the data is lines rows of outLength pixels. Otherwise it is outLength rows of
    // lines pixels, so the second pass reads the first pass's output with its new width as lines.
    std::vector<double> out(static_cast<size_t>(outLength) * lines * 4, 0.0);
    // radius is the triangle's half-width in source pixels. When enlarging it is 1, which gives
    // plain linear interpolation. Shrinking 320 to 256 gives scale 1.25, and output pixel 0
    // centres at 0.125 with weights 0.1, 0.9 and 0.3 on source pixels -1, 0 and 1.
    double scale = static_cast<double>(inLength) / outLength;
    double radius = std::max(1.0, scale);
    for (unsigned line = 0; line < lines; ++line) {
        for (unsigned o = 0; o < outLength; ++o) {
            // Maps the centre of output pixel o onto the source's pixel-centre coordinates.
            double centre = (o + 0.5) * scale - 0.5;
            int first = static_cast<int>(std::floor(centre - radius));
            int last = static_cast<int>(std::ceil(centre + radius));
            double sum[4] = {0, 0, 0, 0}, weights = 0;
            for (int i = first; i <= last; ++i) {
                double w = 1.0 - std::fabs(i - centre) / radius;
                if (w <= 0) continue;
                // Taps outside the picture reuse the edge pixel, so borders don't fade toward
                // black.
                int clamped = std::min(std::max(i, 0), static_cast<int>(inLength) - 1);
                size_t at = alongX ? (static_cast<size_t>(line) * inLength + clamped)
                                   : (static_cast<size_t>(clamped) * lines + line);
                for (int c = 0; c < 4; ++c) sum[c] += w * in[at * 4 + c];
                weights += w;
            }
            size_t to = alongX ? (static_cast<size_t>(line) * outLength + o)
                               : (static_cast<size_t>(o) * lines + line);
            // Some tap always lies within 0.5 of the centre and gets a weight of at least 0.5
            // because radius >= 1, so weights is never 0.
            for (int c = 0; c < 4; ++c) out[to * 4 + c] = sum[c] / weights;
        }
    }
    return out;
}

// Equal sizes return at once, so a picture already at texture size passes through without rounding
// changes.
void resample(Picture& picture, unsigned width, unsigned height) {
    if (picture.width == width && picture.height == height) return;
    size_t count = static_cast<size_t>(picture.width) * picture.height;
    std::vector<double> values(count * 4);
    for (size_t i = 0; i < count; ++i) {
        // Colour is multiplied by alpha as a fraction from 0 to 1, while alpha itself stays in
        // 0..255 to match the 255 factor used when undoing it.
        double a = picture.rgba[i * 4 + 3] / 255.0;
        for (int c = 0; c < 3; ++c) values[i * 4 + c] = picture.rgba[i * 4 + c] * a;
        values[i * 4 + 3] = picture.rgba[i * 4 + 3];
    }
    values = resampleAxis(values, picture.width, width, picture.height, true);
    values = resampleAxis(values, picture.height, height, width, false);
    picture.width = width;
    picture.height = height;
    picture.rgba.assign(static_cast<size_t>(width) * height * 4, 0);
    for (size_t i = 0; i < static_cast<size_t>(width) * height; ++i) {
        double a = values[i * 4 + 3];
        for (int c = 0; c < 3; ++c) {
            // Undoing the premultiplication gives the alpha-weighted mean colour. A white opaque
            // pixel averaged with a transparent black one gives colour 127.5 and alpha 127.5, so
            // the result is white at half alpha, not grey. Fully transparent results get colour 0.
            double v = a > 0 ? values[i * 4 + c] * 255.0 / a : 0.0;
            picture.rgba[i * 4 + c] = static_cast<unsigned char>(std::lround(std::min(255.0, std::max(0.0, v))));
        }
        picture.rgba[i * 4 + 3] = static_cast<unsigned char>(std::lround(std::min(255.0, std::max(0.0, a))));
    }
}

int convert(char** argv) {
    const char* in = argv[1];
    const char* out = argv[2];
    std::string type = argv[3];
    // Text that is not a number gives 0, which the power-of-two check below then rejects.
    unsigned width = static_cast<unsigned>(std::atoi(argv[4]));
    unsigned height = static_cast<unsigned>(std::atoi(argv[5]));
    if (!isPowerOfTwo(width) || !isPowerOfTwo(height)) {
        std::fprintf(stderr, "pngconvert: %s: %ux%u is not a power-of-two size\n", out, width, height);
        return 1;
    }
    Picture picture;
    if (!readRgba(in, picture)) return 1;
    resample(picture, width, height);
    size_t count = static_cast<size_t>(width) * height;
    std::vector<unsigned char> pixels;
    png_uint_32 format = 0;
    // Weights 54, 183 and 19 sum to 256, and 128 rounds the division, so white stays 255: (255 *
    // 256 + 128) / 256 = 255.
    auto grey = [&](size_t i) {
        const unsigned char* p = &picture.rgba[i * 4];
        return static_cast<unsigned char>((p[0] * 54 + p[1] * 183 + p[2] * 19 + 128) / 256);
    };
    if (type == "rgba") {
        format = PNG_FORMAT_RGBA;
        pixels = picture.rgba;
    } else if (type == "rgb") {
        // Opaque pictures: whatever is transparent in the source becomes black.
        format = PNG_FORMAT_RGB;
        // Composites on black with rounding: colour 200 at alpha 128 becomes (25600 + 127) / 255 =
        // 100.
        for (size_t i = 0; i < count; ++i)
            for (int c = 0; c < 3; ++c)
                pixels.push_back(static_cast<unsigned char>(
                    (picture.rgba[i * 4 + c] * picture.rgba[i * 4 + 3] + 127) / 255));
    } else if (type == "greyalpha") {
        // Grey comes from the un-premultiplied colour, and alpha is copied unchanged alongside it.
        format = PNG_FORMAT_GA;
        for (size_t i = 0; i < count; ++i) {
            pixels.push_back(grey(i));
            pixels.push_back(picture.rgba[i * 4 + 3]);
        }
    } else if (type == "grey") {
        format = PNG_FORMAT_GRAY;
        for (size_t i = 0; i < count; ++i) pixels.push_back(grey(i));
    } else {
        std::fprintf(stderr, "pngconvert: unknown colour type '%s'\n", type.c_str());
        return 1;
    }
    return writePicture(out, width, height, format, pixels) ? 0 : 1;
}

// A grid of pictures, each scaled into a square cell over a dark checkerboard
// so that white-on-transparent shapes and dark colours both show.
int sheet(int argc, char** argv) {
    // Pictures are argv[5] onward; main sends argc of at least 6 here, so count is at least 1
    // unless arguments are bad.
    const char* out = argv[2];
    int cell = std::atoi(argv[3]);
    int columns = std::atoi(argv[4]);
    int count = argc - 5;
    if (cell < 8 || columns < 1 || count < 1) {
        std::fprintf(stderr, "pngconvert: bad sheet arguments\n");
        return 2;
    }
    // A 4-pixel gap surrounds and separates the cells. For 10 pictures in 4 columns of cell 64:
    // rows = 3, width = 4 * 68 + 4 = 276, height = 3 * 68 + 4 = 208. Value 24 fills gaps and
    // unused cells.
    int pad = 4;
    int rows = (count + columns - 1) / columns;
    int width = columns * (cell + pad) + pad;
    int height = rows * (cell + pad) + pad;
    std::vector<unsigned char> pixels(static_cast<size_t>(width) * height * 3, 24);
    for (int n = 0; n < count; ++n) {
        Picture picture;
        if (!readRgba(argv[5 + n], picture)) return 1;
        // The longer side is fitted to the cell, keeping the aspect. A 256x128 picture in a 64
        // cell becomes 64x32, and w and h never drop below 1.
        double scale = static_cast<double>(cell) / std::max(picture.width, picture.height);
        int w = std::max(1, static_cast<int>(picture.width * scale));
        int h = std::max(1, static_cast<int>(picture.height * scale));
        // Centres the scaled picture inside its cell. A picture that fails to read ends the sheet
        // with status 1 and nothing written.
        int x0 = pad + (n % columns) * (cell + pad) + (cell - w) / 2;
        int y0 = pad + (n / columns) * (cell + pad) + (cell - h) / 2;
        for (int y = 0; y < h; ++y) {
            for (int x = 0; x < w; ++x) {
                // Nearest-neighbour sampling; min keeps a rounded-up x / scale inside the picture.
                unsigned sx = std::min(picture.width - 1, static_cast<unsigned>(x / scale));
                unsigned sy = std::min(picture.height - 1, static_cast<unsigned>(y / scale));
                const unsigned char* s = &picture.rgba[(static_cast<size_t>(sy) * picture.width + sx) * 4];
                // 8-pixel squares alternating 70 and 100, counted from each picture's own corner.
                int checker = ((x / 8 + y / 8) % 2) ? 70 : 100;
                unsigned char* d = &pixels[(static_cast<size_t>(y0 + y) * width + x0 + x) * 3];
                // Straight alpha blend of the pixel over the checkerboard: alpha 255 shows the
                // pixel, alpha 0 shows the square.
                for (int c = 0; c < 3; ++c)
                    d[c] = static_cast<unsigned char>((s[c] * s[3] + checker * (255 - s[3])) / 255);
            }
        }
    }
    return writePicture(out, width, height, PNG_FORMAT_RGB, pixels) ? 0 : 1;
}

}  // namespace

// "--sheet" is tested first, so six arguments beginning with it make a sheet, never a conversion.
// Any other argument count gets usage and status 2.
int main(int argc, char** argv) {
    if (argc >= 6 && std::string(argv[1]) == "--sheet") return sheet(argc, argv);
    if (argc == 6) return convert(argv);
    std::fprintf(stderr,
                 "usage: pngconvert <in.png> <out.png> <grey|greyalpha|rgb|rgba> <width> <height>\n"
                 "       pngconvert --sheet <out.png> <cell> <columns> <in.png>...\n");
    return 2;
}
