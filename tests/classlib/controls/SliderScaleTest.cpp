/*
 * Tests SliderScale's mapping between tick index and pixel position. With a spacing of 0 the ticks
 * spread over the shaft length and round to the nearest pixel. With a nonzero spacing tick n sits
 * at n times the spacing. nearestTick rounds a position to the closest tick, sends ties to the
 * lower index, and clamps to the end ticks.
 */
#include "SliderScale.h"

#include <gtest/gtest.h>

namespace {

TEST(SliderScaleSpread, FirstTickAtHomeAndLastAtTheShaftEnd)
{
    // Lengths 0 and 1 leave no room between ticks, yet the first and last ticks still land at 0
    // and length.
    for (int length : {0, 1, 99, 100, 601}) {
        SCOPED_TRACE(length);
        const SliderScale scale(40, 0, length);
        EXPECT_EQ(scale.tickPosition(0), 0);
        EXPECT_EQ(scale.tickPosition(39), length);
    }
}

TEST(SliderScaleSpread, TicksAreEvenAndRising)
{
    const SliderScale scale(7, 0, 100);
    // 100 / 6 = 16.67 per gap, rounded to the nearest pixel.
    const int expected[] = {0, 17, 33, 50, 67, 83, 100};
    for (std::size_t tick = 0; tick < 7; ++tick)
        EXPECT_EQ(scale.tickPosition(tick), expected[tick]) << "tick " << tick;
}

TEST(SliderScaleSpread, OneTickStaysAtHome)
{
    EXPECT_EQ(SliderScale(1, 0, 300).tickPosition(0), 0);
}

TEST(SliderScaleSpacing, FixedSpacingIgnoresTheShaft)
{
    const SliderScale scale(4, 12, 20);
    // 3 * 12 = 36, past the shaft length of 20.
    EXPECT_EQ(scale.tickPosition(3), 36);
}

TEST(SliderScaleNearest, RoundsToTheNearerTickAndTiesGoHome)
{
    const SliderScale scale(3, 10, 100); // ticks at 0, 10, 20
    struct Row {
        int position;
        std::size_t tick;
    };
    // 5 lies midway between 0 and 10 and goes to 0; 15 goes to 1; -50 and 500 clamp to the end
    // ticks.
    const Row rows[] = {{-50, 0}, {0, 0}, {4, 0}, {5, 0}, {6, 1}, {14, 1}, {15, 1}, {16, 2}, {500, 2}};
    for (const Row& row : rows)
        EXPECT_EQ(scale.nearestTick(row.position), row.tick) << "position " << row.position;
}

} // namespace
