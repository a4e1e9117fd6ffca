/*
 * Tests DialGeometry's mapping between angles and values. Angles count in degrees counterclockwise
 * from the right. The range runs clockwise from the lower left (lowest) over the top to the lower
 * right (highest), and points in the gap at the bottom go to the nearer end. x and y give the
 * unit-circle coordinates of an angle.
 */
#include "DialGeometry.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

namespace {

struct Direction {
    const char* name;
    double angleDegrees;
    long value; // on a dial from 0 to 100
};

double x(double degrees)
{
    return std::cos(degrees * std::numbers::pi / 180.0);
}
double y(double degrees)
{
    return std::sin(degrees * std::numbers::pi / 180.0);
}

TEST(DialGeometryValueAtPoint, DirectionsAroundTheDial)
{
    // The rows put the lowest value at 225 and the highest at −45, a 270-degree sweep. 90 lies
    // halfway and gives 50. 180 lies 45 degrees in, and 45/270 of 100 ≈ 16.7 rounds to 17. 0 lies
    // 225 degrees in, and 83.3 rounds to 83.
    const Direction rows[] = {
        {"lower left is the lowest value", 225.0, 0},
        {"left", 180.0, 17},
        {"top is the middle", 90.0, 50},
        {"right", 0.0, 83},
        {"lower right is the highest value", -45.0, 100},
        {"gap, nearer the highest end", -80.0, 100},
        {"gap, nearer the lowest end", -100.0, 0},
    };
    for (const Direction& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(DialGeometry::valueAtPoint(10 * x(row.angleDegrees), 10 * y(row.angleDegrees), 0, 100),
                  row.value);
    }
}

TEST(DialGeometryValueAtPoint, RoundTripsEveryValueOfTheRange)
{
    // A range from −5 checks that each value survives the trip to an angle and back when the range
    // does not start at 0.
    for (long value = -5; value <= 37; ++value) {
        const double angle = DialGeometry::angleForValue(value, -5, 37);
        EXPECT_EQ(DialGeometry::valueAtPoint(50 * x(angle), 50 * y(angle), -5, 37), value);
    }
}

TEST(DialGeometryValueAtPoint, EmptyRangeAndCentreGiveTheLowest)
{
    // The centre has no direction, and the range 4..4 has only one value.
    EXPECT_EQ(DialGeometry::valueAtPoint(0.0, 0.0, 3, 9), 3);
    EXPECT_EQ(DialGeometry::valueAtPoint(1.0, 1.0, 4, 4), 4);
}

TEST(DialGeometryAngle, ValuesOutsideTheRangeStayAtItsEnds)
{
    // Out-of-range values are clamped to the angles of the two ends.
    EXPECT_DOUBLE_EQ(DialGeometry::angleForValue(-1, 0, 100), DialGeometry::kStartAngle);
    EXPECT_DOUBLE_EQ(DialGeometry::angleForValue(101, 0, 100),
                     DialGeometry::kStartAngle - DialGeometry::kSweep);
}

} // namespace
