/*
 * Places a fixed-aspect picture inside a drawable and splits the space left over into bars.
 * vxFitPicture gives the picture's rectangle, which vxLetterboxBars then takes to find the four
 * bars.
 */
#include "engine/display/VxLetterbox.h"

#include <cstdint>

VxViewportRect vxFitPicture(int drawableWidth, int drawableHeight, int pictureWidth, int pictureHeight)
{
    VxViewportRect fit;
    if (drawableWidth <= 0 || drawableHeight <= 0 || pictureWidth <= 0 || pictureHeight <= 0) {
        return fit;
    }
    // 64-bit products: a drawable of a few thousand pixels times a picture
    // size can pass 2^31.
    const int64_t dw = drawableWidth;
    const int64_t dh = drawableHeight;
    const int64_t pw = pictureWidth;
    const int64_t ph = pictureHeight;
    // Compares the aspects by cross-multiplying, with no floating point. Example: a 1920 by 1200
    // drawable and a 4:3 picture give 5760 > 4800, so the picture is 1200 high and (4800+1)/3 =
    // 1600 wide, with x at 160.
    if (dw * ph <= dh * pw) {
        // Narrower than the picture: full width, bars above and below.
        fit.width = drawableWidth;
        // Adding half the divisor before dividing rounds to the nearest pixel.
        fit.height = static_cast<int>((dw * ph + pw / 2) / pw);
    } else {
        fit.height = drawableHeight;
        fit.width = static_cast<int>((dh * pw + ph / 2) / ph);
    }
    fit.x = (drawableWidth - fit.width) / 2;
    fit.y = (drawableHeight - fit.height) / 2;
    return fit;
}

VxLetterboxBars vxLetterboxBars(int drawableWidth, int drawableHeight, const VxViewportRect& picture)
{
    VxLetterboxBars result;
    const int right = picture.x + picture.width;
    const int top = picture.y + picture.height;
    // The left and right bars take the full height, while the bottom and top bars span only the
    // picture's width, so no corner is covered twice.
    result.bars[0] = VxViewportRect{0, 0, picture.x, drawableHeight};
    result.bars[1] = VxViewportRect{right, 0, drawableWidth - right, drawableHeight};
    result.bars[2] = VxViewportRect{picture.x, 0, picture.width, picture.y};
    result.bars[3] = VxViewportRect{picture.x, top, picture.width, drawableHeight - top};
    for (VxViewportRect& bar : result.bars) {
        // A side with no space left, such as y = 0, becomes an empty rectangle that callers can
        // skip.
        if (bar.width <= 0 || bar.height <= 0) {
            bar = VxViewportRect();
        }
    }
    return result;
}
