/*
 * Tests IMultiCellCanvas, which places child windows in cells numbered from 1 that may span
 * several columns and rows. It checks refused placements and the minimum size summed from column
 * widths and row heights. It also checks the geometry sizeTo gives each child's widget, children
 * leaving the grid when removed or destroyed, and a child's new minimum reaching the frame that
 * holds the canvas.
 */
#include "IException.h"
#include "IFrameWindow.h"
#include "IMultiCellCanvas.h"
#include "TestWindows.h"

#include <gtest/gtest.h>

#include <QWidget>

namespace {

using Sizing = IMultiCellCanvas::Sizing;

class GridFixture : public testing::Test {
protected:
    IFrameWindow frame{IResourceId(1020)};
    IMultiCellCanvas grid{1020, &frame, &frame};

    // Each child has the grid as parent and owner; the returned pointer owns it, and as a local of
    // the test body it is destroyed before the fixture's grid.
    std::unique_ptr<TestWindow> child(unsigned long id, ISize minimum)
    {
        auto window = std::make_unique<TestWindow>(id, &grid, &grid);
        window->setMinimumSize(minimum);
        return window;
    }
};

using GridCells = GridFixture;

TEST_F(GridCells, OccupiedCellIsRefused)
{
    auto a = child(1, {10, 10});
    auto b = child(2, {10, 10});
    // The arguments are column, row, column span and row span, so a takes columns 2 to 4 of row 2,
    // and column 4 is no longer free.
    grid.addToCell(a.get(), 2, 2, 3, 1);
    EXPECT_THROW(grid.addToCell(b.get(), 4, 2), IInvalidRequest);
    EXPECT_THROW(grid.addToCell(a.get(), 6, 6), IInvalidRequest) << "a window is placed once";
    EXPECT_NO_THROW(grid.addToCell(b.get(), 5, 2));
}

TEST_F(GridCells, BadPlacesAreRefusedWithAClearError)
{
    auto a = child(1, {10, 10});
    IMultiCellCanvas otherGrid(9, &frame, &frame);
    EXPECT_THROW(grid.addToCell(a.get(), 0, 1), IInvalidParameter);
    EXPECT_THROW(grid.addToCell(a.get(), 1, 1, 0, 1), IInvalidParameter);
    EXPECT_THROW(grid.addToCell(nullptr, 1, 1), IInvalidParameter);
    EXPECT_THROW(otherGrid.addToCell(a.get(), 1, 1), IInvalidParameter) << "not a child of that canvas";
    EXPECT_THROW(grid.setColumnWidth(0, 10), IInvalidParameter);
}

TEST_F(GridCells, WindowsFillTheirCellsAndTheSumsAreTheMinimum)
{
    auto wide = child(1, {100, 20});
    auto small = child(2, {30, 15});
    grid.addToCell(wide.get(), 2, 1, 2, 1);
    grid.addToCell(small.get(), 2, 3);
    grid.setColumnWidth(1, 5);
    grid.setRowHeight(4, 5);
    // Columns: 5; 30 from `small`; 10 by default; then `wide` raises the
    // first of its two columns by what they lack.
    EXPECT_EQ(grid.minimumSize(), ISize(5 + 90 + 10, 20 + 10 + 15 + 5));
    grid.sizeTo(grid.minimumSize());
    EXPECT_EQ(wide->widget()->geometry(), QRect(5, 0, 100, 20));
    // small fills its whole cell: it starts below rows 1 and 2 (20 + 10) and is as wide as column
    // 2, 90, not its own 30.
    EXPECT_EQ(small->widget()->geometry(), QRect(5, 30, 90, 15));
}

TEST_F(GridCells, RemovedOrDestroyedWindowsLeaveTheGrid)
{
    auto a = child(1, {200, 20});
    grid.addToCell(a.get(), 1, 1);
    EXPECT_EQ(grid.minimumSize().width(), 200);
    grid.removeFromCell(a.get());
    EXPECT_EQ(grid.minimumSize().width(), 0) << "an empty grid has no columns";
    grid.removeFromCell(a.get()); // not there: nothing happens

    // b is held by a raw pointer since its widget is deleted directly below, outside the grid,
    // which must still drop it.
    auto* b = new TestWindow(2, &grid, &grid);
    b->setMinimumSize({150, 20});
    b->setDeleteOnDestroy();
    grid.addToCell(b, 1, 1);
    EXPECT_EQ(grid.minimumSize().width(), 150);
    delete b->widget();
    EXPECT_EQ(grid.minimumSize().width(), 0) << "an empty grid has no columns";
}

TEST_F(GridCells, WideningKeepsMarginsAndHeighteningFeedsOnlyExpandableRows)
{
    auto line = child(1, {50, 16});
    auto buttonA = child(2, {30, 30});
    grid.addToCell(line.get(), 2, 1, 2, 1);
    grid.addToCell(buttonA.get(), 2, 3);
    grid.setColumnWidth(1, 5);
    grid.setColumnWidth(2, 40, Sizing::expandable);
    grid.setColumnWidth(3, 20, Sizing::expandable);
    grid.setColumnWidth(4, 5);
    grid.setRowHeight(2, 50);
    grid.setRowHeight(3, 15, Sizing::expandable);
    grid.setRowHeight(4, 5);
    ASSERT_EQ(grid.minimumSize(), ISize(70, 16 + 50 + 30 + 5));

    // The 60 extra pixels of width go to the expandable columns 2 and 3 by their 40 and 20, making
    // them 80 and 40, so line spans 120. The 40 extra pixels of height all go to row 3, from 30 to
    // 70, and buttonA starts below 16 + 50.
    grid.sizeTo(ISize(70 + 60, 101 + 40));
    EXPECT_EQ(line->widget()->geometry(), QRect(5, 0, 120, 16)) << "the margins keep their 5 pixels";
    EXPECT_EQ(buttonA->widget()->geometry(), QRect(5, 66, 80, 70)) << "only the expandable row grew";
}

TEST_F(GridCells, MinimumChangeOfAChildReachesTheFrame)
{
    auto a = child(1, {40, 20});
    grid.addToCell(a.get(), 1, 1);
    frame.setClient(&grid);
    EXPECT_EQ(frame.minimumSize(), ISize(40, 20));
    a->setMinimumSize({90, 30});
    EXPECT_EQ(frame.minimumSize(), ISize(90, 30));
}

} // namespace
