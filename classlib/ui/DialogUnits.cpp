/*
 * Scales dialog units by the font's character size.
 */
#include "DialogUnits.h"

#include <cmath>

namespace {

constexpr double kUnitsPerCharWidth = 4.0;
constexpr double kUnitsPerCharHeight = 8.0;

} // namespace

int DialogUnits::toPixelsAcross(int units) const
{
    // charWidth 7, 10 units: 70 / 4 = 17.5, which lround makes 18.
    return static_cast<int>(std::lround(static_cast<double>(units) * charWidth / kUnitsPerCharWidth));
}

int DialogUnits::toPixelsUpDown(int units) const
{
    return static_cast<int>(std::lround(static_cast<double>(units) * charHeight / kUnitsPerCharHeight));
}

IRectangle DialogUnits::toPixels(const IRectangle& units) const
{
    return {toPixelsAcross(units.left()), toPixelsUpDown(units.bottom()), toPixelsAcross(units.right()),
            toPixelsUpDown(units.top())};
}
