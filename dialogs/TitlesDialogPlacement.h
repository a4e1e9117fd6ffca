#pragma once

#include "IRectangle.h"
#include "ISize.h"

// Where the titles dialog's client area goes, in desktop coordinates with the
// origin at the lower left: the grid's minimum size from (5, 4), but never so
// tall that the client area and the title-bar row the frame draws above it
// (titleRowHeight) together take more than the desktop less 40 pixels; the
// window system's title bar goes in what is left above. A grid cut that way
// scrolls, so the area is then 20 pixels wider to make room for the scroll bar.
IRectangle titlesDialogClientRect(const ISize& gridMinimum, int desktopHeight, int titleRowHeight);
