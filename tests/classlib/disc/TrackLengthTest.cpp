/*
 * Checks parseTrackLength, which turns a length in decimal seconds, or a whole number of sectors
 * ending in "f", into a count of sectors, or gives nullopt. Seconds are multiplied by 75 and any
 * fraction of a sector rounds up, but a length under one sector is refused.
 */
#include "TrackLength.h"

#include <gtest/gtest.h>

TEST(TrackLengthTest, ParsesSecondsAndSectors)
{
    struct Row {
        const char* text;
        std::optional<std::uint32_t> sectors;
    };
    // Refused: empty text, a sign, any unit but f, "1." and ".5", a fraction of sectors, and
    // minutes:seconds; 9999999999 seconds exceeds 32 bits of sectors, while 999999999f fits.
    const Row rows[] = {
        {"25", 1875},
        {"1", 75},
        {"12.5", 938},           // 937.5 sectors round up
        {"0.02", 2},             // 1.5 sectors, exactly, round up
        {"0.013", 1},            // 0.975 sectors
        {"0.006", std::nullopt}, // 0.45 sectors: less than one
        {"1000f", 1000},
        {"1f", 1},
        {"0f", std::nullopt},
        {"0", std::nullopt},
        {"", std::nullopt},
        {"f", std::nullopt},
        {"-5", std::nullopt},
        {"5s", std::nullopt},
        {"1.", std::nullopt},
        {".5", std::nullopt},
        {"1.5f", std::nullopt},
        {"2:30", std::nullopt},
        {"999999999f", 999999999},
        {"9999999999", std::nullopt},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.text);
        EXPECT_EQ(parseTrackLength(row.text), row.sectors);
    }
}
