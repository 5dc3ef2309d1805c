#pragma once
// A PNG image decoded for upload as it stands: the image's own components,
// 8 or 16 bits per sample (16-bit samples in the machine's byte order), rows
// packed top row first.

#include "engine/storage/VxString.h"

#include <cstdint>

class IVxInputStream;

class VxPngImage {
public:
    enum Result {
        DECODED,
        NOT_PNG,        // no PNG signature: nothing reported
        UNSUPPORTED,    // palette, or a bit depth other than 8 and 16: nothing reported
        NO_MEMORY,      // libpng's structures or the pixels could not be had
        DAMAGED,        // libpng raised an error, or a chunk runs past the end of the data;
                        // reported through gError
    };

    // Reads from the stream's position on; the position ends wherever
    // decoding stopped. libpng's warnings go to the log, its errors to the
    // reportError dialog, each under module "Display".
    Result decode(IVxInputStream& stream);

    uint32_t width = 0;
    uint32_t height = 0;
    int components = 0;      // 1 to 4
    // What the texture stores: the component count for 8-bit samples; for
    // 16-bit ones the 16-bit sized format of as many components, since an
    // unsized format lets the driver keep only 8 bits.
    int internalFormat = 0;
    unsigned format = 0;     // GL_LUMINANCE, GL_LUMINANCE_ALPHA, GL_RGB or GL_RGBA
    unsigned type = 0;       // GL_UNSIGNED_BYTE or GL_UNSIGNED_SHORT
    VxString pixels;         // rows packed, top row first
};
