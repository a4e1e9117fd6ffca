#pragma once

#include "IRectangle.h"
#include "ISize.h"

// Where the titles dialog's client area goes, in desktop coordinates with the
// origin at the lower left: the grid's minimum size from (5, 4), but never
// taller than the desktop less 40 pixels. A grid cut that way scrolls, so the
// area is then 20 pixels wider to make room for the scroll bar.
IRectangle titlesDialogClientRect(const ISize& gridMinimum, int desktopHeight);
