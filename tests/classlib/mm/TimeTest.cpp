#include "IException.h"
#include "IMMTime.h"

#include <gtest/gtest.h>

TEST(TimeTest, PartsRoundToTheNearestMillisecond)
{
    struct Row {
        std::uint32_t units;
        std::uint32_t hours, minutes, seconds;
    };
    const Row rows[] = {
        {0, 0, 0, 0},
        {2998, 0, 0, 0},
        {2999, 0, 0, 1},
        {10799998, 0, 59, 59},
        {10799999, 1, 0, 0},
        {13356000, 1, 14, 12},
        {8188200, 0, 45, 29},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.units);
        const IMMTime t(row.units);
        EXPECT_EQ(t.hours(), row.hours);
        EXPECT_EQ(t.minutes(), row.minutes);
        EXPECT_EQ(t.seconds(), row.seconds);
    }
}

TEST(TimeTest, InvalidTimeReadsAsZero)
{
    const IMMTime invalid;
    EXPECT_FALSE(invalid.isValid());
    EXPECT_EQ(invalid.value(), 0u);
    EXPECT_EQ(invalid.seconds(), 0u);
    EXPECT_NE(invalid, IMMTime::zero());
}

TEST(TimeTest, ArithmeticOnInvalidTimeRaises)
{
    IMMTime sum = IMMTime::zero();
    EXPECT_THROW(sum += IMMTime(), IInvalidRequest);
    EXPECT_THROW((void)(IMMTime() - IMMTime(5)), IInvalidRequest);
    EXPECT_THROW((void)(IMMTime(5) < IMMTime()), IInvalidRequest);
    EXPECT_EQ((IMMTime(450000) - IMMTime(255000)).value(), 195000u);
}

TEST(TimeTest, TrackTimePacksTrackMinutesSecondsFrames)
{
    // Track 3 starts at 6000 units; 1 min 5 s and 10 frames into it.
    const IMMTime start(6000);
    const IMMTime position(6000 + 180000 + 5 * 3000 + 10 * 40);
    const IMMTrackTime t = IMMTrackTime::inTrack(3, start, position);
    EXPECT_EQ(t.track(), 3u);
    EXPECT_EQ(t.minutes(), 1u);
    EXPECT_EQ(t.seconds(), 5u);
    EXPECT_EQ(t.frames(), 10u);
    EXPECT_EQ(t.asPacked(), 3u | 1u << 8 | 5u << 16 | 10u << 24);
    EXPECT_EQ(t.value(), position.value());
}
