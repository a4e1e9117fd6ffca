/*
 * Converts between slider values and dial angles: a value is clamped into the range and mapped
 * linearly onto the sweep, and a point becomes an angle, then the nearest value.
 */
#include "DialGeometry.h"

#include <cmath>
#include <numbers>

namespace DialGeometry {

double angleForValue(long value, long lower, long upper)
{
    if (upper <= lower)
        return kStartAngle;
    if (value < lower)
        value = lower;
    if (value > upper)
        value = upper;
    const double fraction = static_cast<double>(value - lower) / static_cast<double>(upper - lower);
    // Range 0 to 100, value 50: fraction 0.5, so 225 - 135 = 90, straight up.
    return kStartAngle - fraction * kSweep;
}

long valueAtPoint(double x, double y, long lower, long upper)
{
    if (upper <= lower || (x == 0.0 && y == 0.0))
        return lower;
    const double angle = std::atan2(y, x) * 180.0 / std::numbers::pi;
    double swept = std::fmod(kStartAngle - angle, 360.0);
    if (swept < 0.0)
        swept += 360.0;
    if (swept > kSweep)
        return swept < kSweep + (360.0 - kSweep) / 2.0 ? upper : lower;
    const double span = static_cast<double>(upper - lower);
    return lower + static_cast<long>(std::lround(swept / kSweep * span));
}

} // namespace DialGeometry
