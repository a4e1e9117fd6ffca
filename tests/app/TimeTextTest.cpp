/*
 * Checks the text helpers the player's display lines are built from, each against the exact string
 * expected. Times are in units of 1/3000 s. A value shows a further second only from one unit
 * below it, so 2998 shows 0 s and 2999 shows 1 s.
 */
#include "TimeText.h"

#include <gtest/gtest.h>

TEST(TimeTextTest, NumbersArePaddedToTwoCharacters)
{
    struct Row {
        unsigned long number;
        const char* digits;
        const char* characters;
    };
    // Padding with zeros and padding with spaces differ only below 10; from 100 on, a number keeps
    // all its digits.
    const Row rows[] = {
        {0, "00", " 0"},
        {7, "07", " 7"},
        {10, "10", "10"},
        {99, "99", "99"},
        {100, "100", "100"}, // never cut
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.number);
        EXPECT_EQ(twoDigits(row.number), row.digits);
        EXPECT_EQ(twoCharacters(row.number), row.characters);
    }
}

TEST(TimeTextTest, TotalPlayingTimeHasNoLeadingZeros)
{
    struct Row {
        IMMTime total;
        const char* text;
    };
    // 13356000 units are 4452 s, which is 1 h, 14 min and 12 s. 10799999 is one unit short of 3600
    // s and already shows 1 h.
    const Row rows[] = {
        {IMMTime(0), " Total playing time: 0h 0min 0sec"},
        {IMMTime(), " Total playing time: 0h 0min 0sec"},
        {IMMTime(2998), " Total playing time: 0h 0min 0sec"},
        {IMMTime(2999), " Total playing time: 0h 0min 1sec"},
        {IMMTime(10799998), " Total playing time: 0h 59min 59sec"},
        {IMMTime(10799999), " Total playing time: 1h 0min 0sec"},
        {IMMTime(13356000), " Total playing time: 1h 14min 12sec"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.total.value());
        EXPECT_EQ(totalPlayingTimeText(row.total), row.text);
    }
}

TEST(TimeTextTest, PositionLineShowsTrackTimeInTrackAndRemaining)
{
    struct Row {
        const char* name;
        IMMTrackTime position;
        IMMTime remaining;
        const char* text;
    };
    // The position is taken from the minute and second fields, not from the time (255000 units
    // would be 1:25), and frames are dropped. Remaining 450000 units are 150 s, shown as 02:30.
    // 10980000 units are 61 min, shown as 01:00.
    const Row rows[] = {
        {"one-digit track", IMMTrackTime(IMMTime(255000), 3, 1, 5, 0), IMMTime(450000),
         "   3         01:05         02:30"},
        {"end of entry less the position", IMMTrackTime(IMMTime(255000), 3, 1, 5, 0),
         IMMTime(450000) - IMMTime(255000), "   3         01:05         01:05"},
        {"start of an entry", IMMTrackTime(IMMTime(450000), 12, 0, 0, 0), IMMTime(723000),
         "  12         00:00         04:01"},
        {"remaining just under a second", IMMTrackTime(IMMTime(0), 1, 59, 59, 74), IMMTime(2998),
         "   1         59:59         00:00"},
        {"remaining rounds up to a second", IMMTrackTime(IMMTime(0), 1, 0, 0, 0), IMMTime(2999),
         "   1         00:00         00:01"},
        {"remaining rounds up to a minute", IMMTrackTime(IMMTime(0), 1, 0, 0, 0), IMMTime(179999),
         "   1         00:00         01:00"},
        {"hours drop out of the remaining minutes", IMMTrackTime(IMMTime(0), 1, 0, 0, 0), IMMTime(10980000),
         "   1         00:00         01:00"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const IString text = positionText(row.position, row.remaining);
        EXPECT_EQ(text, row.text);
        // Four characters of track number, nine spaces, five of position, nine spaces and five of
        // remaining make 32.
        EXPECT_EQ(text.size(), 32u);
    }
}

TEST(TimeTextTest, TrackStartTexts)
{
    EXPECT_EQ(trackText(7), " Track 07");
    EXPECT_EQ(trackText(12), " Track 12");
    EXPECT_EQ(trackLengthText(IMMTime(723000)), " Playing time in track: 04:01");
    EXPECT_EQ(trackLengthText(IMMTime::zero()), " Playing time in track: 00:00");
    // 179999 is one unit short of 60 s, so it shows a whole minute.
    EXPECT_EQ(trackLengthText(IMMTime(179999)), " Playing time in track: 01:00");
}
