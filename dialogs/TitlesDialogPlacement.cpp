#include "TitlesDialogPlacement.h"

namespace {

constexpr int kLeft = 5;
constexpr int kBottom = 4;
// Room kept free above and below a dialog as tall as the desktop.
constexpr int kDesktopMargin = 40;
constexpr int kScrollBarWidth = 20;

} // namespace

IRectangle titlesDialogClientRect(const ISize& gridMinimum, int desktopHeight, int titleRowHeight)
{
    int width = gridMinimum.width();
    int height = gridMinimum.height();
    // The row of the title-bar buttons is part of the frame, under the window
    // system's title bar: counted in, it leaves that title bar its room.
    const int tallest = desktopHeight - kDesktopMargin - titleRowHeight;
    if (height > tallest) {
        height = tallest;
        width += kScrollBarWidth;
    }
    return IRectangle(kLeft, kBottom, kLeft + width, kBottom + height);
}
