#pragma once

#include "ICanvas.h"

#include <map>
#include <memory>
#include <vector>

// A grid canvas: windows occupy cells (columns and rows counted from 1 at the
// left and the top) and fill them; the rows' and columns' sizes follow the
// rule of IMultiCellGrid.
class IMultiCellCanvas : public ICanvas {
public:
    enum class Sizing { fixed, expandable };

    IMultiCellCanvas(unsigned long id, IWindow* parent, IWindow* owner,
                     const IRectangle& initial = IRectangle());

    // IInvalidParameter for a column or row 0, a count 0, no window, or a
    // window that is not a child of this canvas; IInvalidRequest when one of
    // the cells is occupied or the window is already in the grid.
    IMultiCellCanvas& addToCell(IWindow* window, unsigned long column, unsigned long row,
                                unsigned long columnCount = 1, unsigned long rowCount = 1);
    // The window leaves the grid; nothing happens when it is not in it.
    IMultiCellCanvas& removeFromCell(IWindow* window);

    IMultiCellCanvas& setColumnWidth(unsigned long column, int width, Sizing sizing = Sizing::fixed);
    IMultiCellCanvas& setRowHeight(unsigned long row, int height, Sizing sizing = Sizing::fixed);

protected:
    ISize calcMinimumSize() const override;
    void layout() override;
    void childDestroyed(IWindow* child) override;

private:
    struct Cell {
        IWindow* window;
        std::weak_ptr<IWindow*> link;
        unsigned long column, row, columnCount, rowCount; // from 0
    };
    struct Axis {
        std::vector<int> minimum;
        std::vector<int> sizes;
    };

    Axis computeAxis(bool columns, int available) const;

    std::vector<Cell> cells;
    std::map<unsigned long, std::pair<int, bool>> columnSettings; // index from 0: size, expandable
    std::map<unsigned long, std::pair<int, bool>> rowSettings;
};
