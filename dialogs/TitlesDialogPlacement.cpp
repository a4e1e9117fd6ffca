#include "TitlesDialogPlacement.h"

namespace {

constexpr int kLeft = 5;
constexpr int kBottom = 4;
// Room kept free above and below a dialog as tall as the desktop.
constexpr int kDesktopMargin = 40;
constexpr int kScrollBarWidth = 20;

} // namespace

IRectangle titlesDialogClientRect(const ISize& gridMinimum, int desktopHeight)
{
    int width = gridMinimum.width();
    int height = gridMinimum.height();
    if (height > desktopHeight - kDesktopMargin) {
        height = desktopHeight - kDesktopMargin;
        width += kScrollBarWidth;
    }
    return IRectangle(kLeft, kBottom, kLeft + width, kBottom + height);
}
