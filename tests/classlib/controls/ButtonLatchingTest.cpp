/*
 * Checks ButtonLatching::groupOf, which takes one flag per sibling marking where a group starts
 * and returns the half-open span [first, last) of siblings holding a given index.
 */
#include "ButtonLatching.h"

#include <gtest/gtest.h>

namespace {

TEST(ButtonLatchingGroup, RunsFromAGroupStartToTheNextOne)
{
    //                                  0      1     2      3     4      5
    const std::vector<bool> starts = {false, false, true, false, false, true};
    struct Row {
        std::size_t index;
        std::size_t first;
        std::size_t last;
    };
    // Indices 0 and 1 come before the first start at 2, so they share 0..2. Index 4 runs from the
    // start at 2 up to the next start at 5. Index 5 runs to the end, 6.
    const Row rows[] = {{0, 0, 2}, {1, 0, 2}, {2, 2, 5}, {4, 2, 5}, {5, 5, 6}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.index);
        const auto group = ButtonLatching::groupOf(starts, row.index);
        EXPECT_EQ(group.first, row.first);
        EXPECT_EQ(group.last, row.last);
    }
}

TEST(ButtonLatchingGroup, IndexBeyondTheSiblingsIsEmpty)
{
    // Index 2 lies past both siblings, so the span is empty and first equals last, whatever their
    // value.
    const auto group = ButtonLatching::groupOf({true, false}, 2);
    EXPECT_EQ(group.first, group.last);
}

} // namespace
