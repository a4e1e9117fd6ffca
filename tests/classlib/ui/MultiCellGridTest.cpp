/*
 * Tests the three layout functions of IMultiCellGrid directly on vectors. minimumSizes turns track
 * settings and window spans into minimum track sizes, distribute shares an available length over
 * the tracks starting from those minimums, and offsets turns sizes into start positions. Each test
 * runs a table of named cases under SCOPED_TRACE and prints both vectors when they differ.
 */
#include "IMultiCellGrid.h"

#include <gtest/gtest.h>

#include <numeric>
#include <string>
#include <vector>

namespace {

using Track = IMultiCellGrid::Track;
using Span = IMultiCellGrid::Span;

// A Track holds its size, whether that size was given, and whether it may expand; unset gives
// none, so an empty unset track takes the default 10 while fixed(0) stays 0.
constexpr Track unset{};
constexpr Track fixed(int size)
{
    return {size, true, false};
}
constexpr Track expandable(int size)
{
    return {size, true, true};
}

// Joins the sizes with a space after each, for the failure messages.
std::string show(const std::vector<int>& sizes)
{
    std::string text;
    for (int s : sizes)
        text += std::to_string(s) + " ";
    return text;
}

struct MinimumCase {
    const char* name;
    std::vector<Track> tracks;
    // Each Span is its first track counted from 0, how many tracks it covers, and the window's
    // minimum across them.
    std::vector<Span> spans;
    std::vector<int> expected;
};

TEST(MultiCellGridMinimum, FollowsTheFourStepsInOrder)
{
    const std::vector<Track> mainWindowColumns = {
        fixed(5),       expandable(40), expandable(40), expandable(20), expandable(40),
        expandable(40), expandable(40), expandable(20), expandable(40), fixed(5)};
    // Single windows are applied first, then spans in order. In the ordered case, {0, 2, 30} finds
    // 10 + 10 and raises track 0 by the 10 lacking, to 20. Then {1, 2, 30} finds 10 + 10 on tracks
    // 1 and 2 and raises track 1 to 20.
    const MinimumCase cases[] = {
        {"unset empty tracks get the default size", {unset, unset, unset}, {}, {10, 10, 10}},
        {"an own size of 0 stays 0", {fixed(0), unset}, {}, {0, 10}},
        {"a single window raises its track", {fixed(20), fixed(40)}, {{0, 1, 35}, {1, 1, 35}}, {35, 40}},
        {"a window smaller than the default keeps an unset track at its size", {unset}, {{0, 1, 7}}, {7}},
        {"a window of minimum 0 leaves the default", {unset}, {{0, 1, 0}}, {10}},
        {"the largest single window wins", {unset}, {{0, 1, 12}, {0, 1, 30}, {0, 1, 20}}, {30}},
        {"a spanning window raises the first track when none is expandable",
         {fixed(5), unset, fixed(20)},
         {{0, 3, 50}},
         {20, 10, 20}},
        {"a spanning window raises nothing when one track is expandable",
         {fixed(5), expandable(40), fixed(5)},
         {{0, 3, 200}},
         {5, 40, 5}},
        {"a spanning window that fits raises nothing", {fixed(30), fixed(30)}, {{0, 2, 60}}, {30, 30}},
        {"spanning windows see the single windows' raises",
         {unset, unset},
         {{1, 1, 25}, {0, 2, 30}},
         {10, 25}},
        {"spanning windows see the defaults", {unset, unset}, {{0, 2, 20}}, {10, 10}},
        {"spanning windows are taken in order, each seeing the raises before it",
         {unset, unset, unset},
         {{0, 2, 30}, {1, 2, 30}},
         {20, 20, 10}},
        {"a span beyond the tracks is cut", {unset, unset}, {{1, 5, 40}}, {10, 40}},
        {"the display lines across expandable columns do not widen the grid",
         mainWindowColumns,
         {{1, 8, 400}},
         {5, 40, 40, 20, 40, 40, 40, 20, 40, 5}},
    };
    for (const MinimumCase& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<int> actual = IMultiCellGrid::minimumSizes(c.tracks, c.spans);
        EXPECT_EQ(actual, c.expected) << "expected " << show(c.expected) << "got " << show(actual);
    }
}

struct DistributeCase {
    const char* name;
    std::vector<Track> tracks;
    std::vector<int> minimum;
    int available;
    std::vector<int> expected;
};

TEST(MultiCellGridDistribute, GivesExtraOnlyToExpandableTracksInProportion)
{
    const std::vector<Track> columns = {fixed(5),       expandable(40), expandable(40), expandable(20),
                                        expandable(40), expandable(40), expandable(40), expandable(20),
                                        expandable(40), fixed(5)};
    const std::vector<int> columnMinimum = {5, 40, 40, 20, 40, 40, 40, 20, 40, 5};
    // Rows 1 to 13 of the player's grid: display lines, gaps, slider row,
    // button row, the knob's rows and the bottom margin.
    const std::vector<Track> rows = {unset,          unset, unset,          unset, unset,
                                     fixed(50),      unset, expandable(15), unset, expandable(20),
                                     expandable(30), unset, fixed(5)};
    const std::vector<int> rowMinimum = {16, 16, 16, 16, 10, 50, 10, 30, 10, 20, 30, 10, 5};

    // Extra length goes by the weight of each expandable track's minimum. For the columns, 100
    // extra over weights summing to 280 gives 14 per 40 and 7 per 20, 98 in all, and the 2 left go
    // to columns 1 and 2. For the rows, 320 - 239 = 81 extra over minimums 30, 20 and 30 gives 30,
    // 20 and 30, plus 1 left for the first, hence 61, 40 and 60. In the size-0 case, weights 1 and
    // 10 split 22 as 2 and 20.
    const DistributeCase cases[] = {
        {"widening keeps the margins' width; the remainder goes to the first",
         columns,
         columnMinimum,
         390,
         {5, 55, 55, 27, 54, 54, 54, 27, 54, 5}},
        {"heightening gives extra only to the expandable rows",
         rows,
         rowMinimum,
         320,
         {16, 16, 16, 16, 10, 50, 10, 61, 10, 40, 60, 10, 5}},
        {"an expandable track of size 0 counts as 1", {expandable(0), expandable(10)}, {0, 10}, 32, {2, 30}},
        {"pixels left by rounding go one each to the first ones",
         {expandable(10), expandable(10), expandable(10)},
         {10, 10, 10},
         35,
         {12, 12, 11}},
        {"less room than the minimum keeps the minimum", columns, columnMinimum, 100, columnMinimum},
        {"exactly the minimum changes nothing", columns, columnMinimum, 290, columnMinimum},
        {"without expandable tracks the extra stays unused", {fixed(10), unset}, {10, 10}, 500, {10, 10}},
    };
    for (const DistributeCase& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<int> actual = IMultiCellGrid::distribute(c.minimum, c.tracks, c.available);
        EXPECT_EQ(actual, c.expected) << "expected " << show(c.expected) << "got " << show(actual);
        const int sum = std::accumulate(actual.begin(), actual.end(), 0);
        const int minimumSum = std::accumulate(c.minimum.begin(), c.minimum.end(), 0);
        const bool grows =
            std::any_of(c.tracks.begin(), c.tracks.end(), [](const Track& t) { return t.expandable; });
        // The exact-fill rule holds only when some track can grow and there is room beyond the
        // minimum; otherwise the sizes stay at the minimum.
        if (grows && c.available > minimumSum) {
            EXPECT_EQ(sum, c.available) << "the tracks must fill the available length exactly";
        }
    }
}

TEST(MultiCellGridDistribute, ExtraIsSharedForEveryAmountWithoutLoss)
{
    const std::vector<Track> tracks = {fixed(3), expandable(7), expandable(0), expandable(13), fixed(1)};
    const std::vector<int> minimum = {3, 7, 0, 13, 1};
    // The minimums sum to 24, so each pass offers 0 to 50 extra pixels to the three expandable
    // tracks, whose weights are 7, 1 for the zero, and 13.
    for (int extra = 0; extra <= 50; ++extra) {
        SCOPED_TRACE("extra " + std::to_string(extra));
        const std::vector<int> sizes = IMultiCellGrid::distribute(minimum, tracks, 24 + extra);
        EXPECT_EQ(std::accumulate(sizes.begin(), sizes.end(), 0), 24 + extra);
        EXPECT_EQ(sizes[0], 3);
        EXPECT_EQ(sizes[4], 1);
        for (std::size_t i = 0; i < sizes.size(); ++i)
            EXPECT_GE(sizes[i], minimum[i]);
    }
}

TEST(MultiCellGridOffsets, StartAtZeroAndRunTheSums)
{
    // Each offset is the sum of the sizes before it, so the last size is never added and three
    // sizes give three offsets.
    EXPECT_EQ(IMultiCellGrid::offsets({5, 40, 20}), (std::vector<int>{0, 5, 45}));
    EXPECT_TRUE(IMultiCellGrid::offsets({}).empty());
}

} // namespace
