#pragma once
// Where a picture of fixed aspect goes inside a drawable of any size: as
// large as fits, centred, the rest left to bars. Used by the full-screen
// display on a screen without the picture's own mode, and by anything that
// must show the picture at another size without stretching it.

struct VxViewportRect {
    int x = 0;        // OpenGL viewport convention: from the bottom left corner
    int y = 0;
    int width = 0;
    int height = 0;
};

// The largest rectangle of pictureWidth:pictureHeight inside drawableWidth by
// drawableHeight, centred (an odd pixel left over goes to the right or top
// bar). Sizes are rounded to the nearest pixel. Any size not above 0 gives an
// empty rectangle.
VxViewportRect vxFitPicture(int drawableWidth, int drawableHeight, int pictureWidth, int pictureHeight);

// The bars around picture inside the drawable, in the order left, right,
// bottom, top; a side without a bar has an empty rectangle.
struct VxLetterboxBars {
    VxViewportRect bars[4];
};
VxLetterboxBars vxLetterboxBars(int drawableWidth, int drawableHeight, const VxViewportRect& picture);
