/*
 * Checks that IRectangle's width and height, the differences of its corners, stop at the int
 * limits where a difference would overflow. It also checks that a rectangle with no size or with
 * inverted corners counts as empty.
 */
#include "IRectangle.h"

#include <gtest/gtest.h>

#include <limits>

namespace {

constexpr int kMax = std::numeric_limits<int>::max();
constexpr int kMin = std::numeric_limits<int>::min();

} // namespace

TEST(Rectangle, SizesThatNoIntHoldsStopAtItsLimits)
{
    struct Row {
        const char* name;
        IRectangle rect;
        int width;
        int height;
        bool empty;
    };
    // From a point and a size, the right edge would be kMax + 5, so it stops at kMax and the width
    // is 5, while the bottom kMin + kMax = -1 fits, giving height kMax.
    const Row rows[] = {
        {"ordinary", IRectangle(120, 90, 820, 550), 700, 460, false},
        {"no size", IRectangle(100, 100, 100, 100), 0, 0, true},
        {"inverted", IRectangle(100, 100, 50, 40), -50, -60, true},
        {"widest", IRectangle(kMin, kMin, kMax, kMax), kMax, kMax, false},
        {"inverted to the limits", IRectangle(kMax, kMax, kMin, kMin), kMin, kMin, true},
        {"from a point and a size", IRectangle(IPoint(kMax - 5, kMin), ISize(10, kMax)), 5, kMax, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(row.rect.width(), row.width);
        EXPECT_EQ(row.rect.height(), row.height);
        EXPECT_EQ(row.rect.isEmpty(), row.empty);
    }
    EXPECT_EQ(IRectangle(IPoint(kMax - 5, 0), ISize(10, 1)).right(), kMax);
}
