#pragma once

#include "IRectangle.h"

// Dialog units of a font in pixels: across, a quarter of the font's average
// character width; up and down, an eighth of its character height. Edges are
// converted one by one and rounded to the nearest pixel, so that neighbouring
// windows stay neighbours whatever the font.
class DialogUnits {
public:
    DialogUnits(int averageCharWidth, int charHeight) : charWidth(averageCharWidth), charHeight(charHeight) {}

    int toPixelsAcross(int units) const;
    int toPixelsUpDown(int units) const;
    // Both rectangles with the origin at the lower left and y growing upward.
    IRectangle toPixels(const IRectangle& units) const;

private:
    int charWidth;
    int charHeight;
};
