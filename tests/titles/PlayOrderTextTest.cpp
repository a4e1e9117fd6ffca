/*
 * Tests the play-order text functions. parsePlayOrder reads track numbers from free text against
 * the disc's track count and gives either the list or the number it rejects, with that number's
 * byte offset. formatPlayOrder and naturalPlayOrderText write lists back as comma-and-blank text.
 * characterOffset turns a byte offset into a count of UTF-8 characters for a selection.
 */
#include "PlayOrderText.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <sstream>
#include <string>
#include <vector>

namespace {

using Tracks = std::vector<unsigned long>;
constexpr std::int32_t kLargest = std::numeric_limits<std::int32_t>::max();

// Renders either kind of result as text, so EXPECT_EQ can compare a parse with an expected list or
// rejection and print both readably on a failure.
std::string describe(const PlayOrderParse& parsed)
{
    std::ostringstream out;
    if (const auto* rejected = std::get_if<RejectedTrackNumber>(&parsed)) {
        out << "rejected " << rejected->value << " at " << rejected->offset;
    } else {
        out << "tracks [" << formatPlayOrder(std::get<Tracks>(parsed)) << "]";
    }
    return out.str();
}

struct AcceptedRow {
    const char* text;
    Tracks tracks;
};

TEST(PlayOrderParsing, AcceptsNumbersBetweenAnySeparators)
{
    // Every non-digit separates numbers, signs and dots included: "+5.6" gives 5 and 6, "-5" gives
    // 5, and leading zeros are dropped.
    const AcceptedRow rows[] = {
        {"3, 1, 2", {3, 1, 2}},
        {"3 1;2x", {3, 1, 2}},
        {",,3,,1 2,", {3, 1, 2}},
        {"007", {7}},
        {"000000000000000000000012", {12}}, // many zeros do not make a large number
        {"1, 1, 1", {1, 1, 1}},
        {"-5", {5}},
        {"+5.6", {5, 6}},
        {"12", {12}},
        {"1,12", {1, 12}},
        {"a1b2c", {1, 2}},
    };
    for (const AcceptedRow& row : rows) {
        SCOPED_TRACE(row.text);
        const PlayOrderParse parsed = parsePlayOrder(row.text, 12);
        EXPECT_EQ(describe(parsed), describe(row.tracks));
    }
}

TEST(PlayOrderParsing, TextWithoutDigitsGivesNoNumbers)
{
    for (const char* text : {"", " ", ", ;", "abc", "-"}) {
        SCOPED_TRACE(text);
        EXPECT_EQ(describe(parsePlayOrder(text, 12)), describe(Tracks{}));
    }
}

struct RejectedRow {
    const char* text;
    std::int32_t value;
    std::size_t offset;
};

TEST(PlayOrderParsing, RejectsTheRightmostNumberOutsideTheDisc)
{
    // A number is rejected when it is 0 or above the track count, 12 here, and the offset is the
    // byte where its digits start. In "14, 2, 15" both 14 and 15 are out, and 15 at byte 7 is
    // reported. Numbers past the signed 32-bit range are reported as its largest value.
    const RejectedRow rows[] = {
        {"1, 13", 13, 3},
        {"0", 0, 0},
        {"000", 0, 0},
        {"1,0", 0, 2},
        {"123", 123, 0},
        {"12345678901", kLargest, 0}, // too large for a signed 32-bit number
        {"2147483647", kLargest, 0},
        {"99999999999999999999999", kLargest, 0},
        {"14, 2, 15", 15, 7},
        {"7, 13", 13, 3},
        {"13, 7", 13, 0},
        {"x13", 13, 1},
    };
    for (const RejectedRow& row : rows) {
        SCOPED_TRACE(row.text);
        EXPECT_EQ(describe(parsePlayOrder(row.text, 12)),
                  describe(RejectedTrackNumber{row.value, row.offset}));
    }
}

TEST(PlayOrderParsing, TheDiscsTrackCountIsTheLastNumberAccepted)
{
    // Track count 1 accepts 1 and rejects 2; count 99 accepts 99; count 0 rejects every number.
    EXPECT_EQ(describe(parsePlayOrder("1, 1", 1)), describe(Tracks{1, 1}));
    EXPECT_EQ(describe(parsePlayOrder("1, 2", 1)), describe(RejectedTrackNumber{2, 3}));
    EXPECT_EQ(describe(parsePlayOrder("99", 99)), describe(Tracks{99}));
    EXPECT_EQ(describe(parsePlayOrder("1", 0)), describe(RejectedTrackNumber{1, 0}));
}

TEST(PlayOrderFormatting, JoinsTheNumbersWithACommaAndABlank)
{
    EXPECT_EQ(formatPlayOrder({}), "");
    EXPECT_EQ(formatPlayOrder({7}), "7");
    EXPECT_EQ(formatPlayOrder({3, 1, 2}), "3, 1, 2");
    EXPECT_EQ(naturalPlayOrderText(0), "");
    EXPECT_EQ(naturalPlayOrderText(1), "1");
    EXPECT_EQ(naturalPlayOrderText(12), "1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12");
}

TEST(PlayOrderFormatting, FormattedOrdersReadBackUnchanged)
{
    // Orders with repeats and two-digit numbers, all within 12 tracks, so each must parse back to
    // the same list.
    const Tracks orders[] = {{1}, {12, 1, 12}, {3, 3, 3, 3}, {10, 2, 11}};
    for (const Tracks& order : orders) {
        const std::string text = formatPlayOrder(order);
        SCOPED_TRACE(text);
        EXPECT_EQ(describe(parsePlayOrder(text, 12)), describe(order));
    }
}

TEST(PlayOrderSelection, CountsCharactersNotBytes)
{
    struct Row {
        const char* text;
        std::size_t byteOffset;
        long characters;
    };
    // Counts characters up to the byte offset. In the second row a two-byte letter, a comma and a
    // blank are 4 bytes but 3 characters, and an offset past the end counts the whole text.
    const Row rows[] = {
        {"1, 13", 3, 3},
        {"\xC3\xA4, 13", 4, 3},   // a two-byte letter
        {"\u20AC\u20AC13", 6, 2}, // two three-byte signs
        {"13", 0, 0},
        {"13", 10, 2}, // beyond the end: the whole text
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.text);
        EXPECT_EQ(characterOffset(row.text, row.byteOffset), row.characters);
    }
}

} // namespace
