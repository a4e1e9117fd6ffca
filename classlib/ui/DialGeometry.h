#pragma once

// The dial of a circular slider sweeps 270 degrees clockwise, from the lower
// left (the lowest value) over the top to the lower right (the highest value);
// the gap at the bottom holds no value. Angles are in degrees, counted
// counter-clockwise from three o'clock; points are relative to the dial's
// centre with y growing upward.
namespace DialGeometry {

inline constexpr double kStartAngle = 225.0;
inline constexpr double kSweep = 270.0;

[[nodiscard]] double angleForValue(long value, long lower, long upper);

// The value whose mark lies nearest to the direction of the point; a point in
// the gap goes to the nearer end. The centre itself gives `lower`.
[[nodiscard]] long valueAtPoint(double x, double y, long lower, long upper);

} // namespace DialGeometry
