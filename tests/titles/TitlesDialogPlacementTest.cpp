/*
 * Checks titlesDialogClientRect against a table of desktop heights, title-bar rows and grids. The
 * client area always starts at (5, 4) and keeps the grid while the grid fits in the desktop height
 * less 40 less the row. A taller grid is cut to that height and widened by 20 for the scroll bar.
 */
#include "TitlesDialogPlacement.h"

#include <gtest/gtest.h>

namespace {

TEST(TitlesDialogPlacement, ClientAreaAndTitleRowAreCutToTheDesktopLessFortyAndWidenedForTheScrollBar)
{
    struct Row {
        const char* name;
        int desktopHeight;
        int titleRowHeight;
        ISize grid;
        ISize client;
    };
    // Worked row: a 600-high desktop with a 24-pixel row leaves 600 - 40 - 24 = 536, so a 760 x
    // 1100 grid becomes 780 x 536.
    const Row rows[] = {
        // Without a row of its own the frame's client area alone is held to H - 40.
        {"768 high, no row: fits", 768, 0, {900, 700}, {900, 700}},
        {"768 high, no row: exactly the desktop less 40", 768, 0, {900, 728}, {900, 728}},
        {"768 high, no row: one pixel too tall", 768, 0, {900, 729}, {920, 728}},
        {"768 high, no row: too tall", 768, 0, {900, 900}, {920, 728}},
        // The title-bar row counts against the same 40 pixels.
        {"768 high, 24-pixel row: fits with the row", 768, 24, {900, 704}, {900, 704}},
        {"768 high, 24-pixel row: fits alone but not with the row", 768, 24, {900, 728}, {920, 704}},
        {"768 high, 24-pixel row: too tall", 768, 24, {900, 900}, {920, 704}},
        {"600 high, 24-pixel row: a few tracks", 600, 24, {760, 300}, {760, 300}},
        {"600 high, 24-pixel row: forty tracks", 600, 24, {760, 1100}, {780, 536}},
        {"600 high, 40-pixel row: forty tracks", 600, 40, {760, 1100}, {780, 520}},
        {"1080 high, 24-pixel row: forty tracks fit", 1080, 24, {760, 1000}, {760, 1000}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const IRectangle client = titlesDialogClientRect(row.grid, row.desktopHeight, row.titleRowHeight);
        EXPECT_EQ(client.left(), 5);
        // The bottom edge being 4 means the rectangle is measured upward from the desktop's lower
        // edge.
        EXPECT_EQ(client.bottom(), 4);
        EXPECT_EQ(client.width(), row.client.width());
        EXPECT_EQ(client.height(), row.client.height());
        // From the bottom at 4 the top lands at 4 + (H - 40 - row) = H - 36 - row, so a cut client
        // meets this bound exactly.
        EXPECT_LE(client.top() + row.titleRowHeight, row.desktopHeight - 36)
            << "the window system's title bar keeps the room above";
    }
}

} // namespace
