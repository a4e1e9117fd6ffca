#include "DialogUnits.h"

#include <gtest/gtest.h>

TEST(DialogUnits, AcrossAQuarterOfTheCharacterWidthUpAndDownAnEighthOfItsHeight)
{
    struct Row {
        int charWidth, charHeight, units, across, upDown;
    };
    const Row rows[] = {
        {8, 16, 4, 8, 8},       {8, 16, 216, 432, 432},
        {7, 15, 216, 378, 405}, {7, 15, 1, 2, 2}, // 1.75 and 1.875 round up
        {6, 12, 1, 2, 2},                         // 1.5 rounds away from zero
        {5, 11, 1, 1, 1},                         // 1.25 and 1.375 round down
        {7, 15, 0, 0, 0},       {7, 15, -4, -7, -8},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(testing::Message()
                     << row.units << " units of a " << row.charWidth << " x " << row.charHeight << " font");
        const DialogUnits units(row.charWidth, row.charHeight);
        EXPECT_EQ(units.toPixelsAcross(row.units), row.across);
        EXPECT_EQ(units.toPixelsUpDown(row.units), row.upDown);
    }
}

TEST(DialogUnits, NeighboursStayNeighboursAfterRounding)
{
    // Each edge is converted on its own: a window ending where the next begins
    // still does in pixels, whatever the rounding did to each width.
    const DialogUnits units(7, 13);
    const IRectangle left = units.toPixels(IRectangle(3, 5, 3 + 41, 5 + 9));
    const IRectangle right = units.toPixels(IRectangle(3 + 41, 5, 3 + 41 + 23, 5 + 9));
    const IRectangle above = units.toPixels(IRectangle(3, 5 + 9, 3 + 41, 5 + 9 + 7));
    EXPECT_EQ(left.right(), right.left());
    EXPECT_EQ(left.top(), above.bottom());
}
