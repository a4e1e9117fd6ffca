/*
 * Places child windows on a grid, each covering a block of columns and rows that callers number
 * from 1 and the cells store from 0. Column widths and row heights come from IMultiCellGrid, which
 * combines the children's minimum sizes with the per-column and per-row sizes and expandable flags
 * set here; every change to the cells or settings calls relayout. Each cell keeps a life link to
 * its window, so destroyed windows are skipped in sizing and layout, and childDestroyed drops
 * their cells.
 */
#include "IMultiCellCanvas.h"

#include "IException.h"
#include "IMultiCellGrid.h"

#include <QWidget>

#include <algorithm>

namespace {

std::string cellText(unsigned long column, unsigned long row)
{
    return "(" + std::to_string(column) + ", " + std::to_string(row) + ")";
}

} // namespace

IMultiCellCanvas::IMultiCellCanvas(unsigned long id, IWindow* parent, IWindow* owner,
                                   const IRectangle& initial)
    : ICanvas(id, parent, owner, initial)
{
}

IMultiCellCanvas& IMultiCellCanvas::addToCell(IWindow* window, unsigned long column, unsigned long row,
                                              unsigned long columnCount, unsigned long rowCount)
{
    // Names the cell in the caller's 1-based numbering, so every error below reads like "cell (2,
    // 3) of canvas 7".
    const std::string where = "cell " + cellText(column, row) + " of canvas " + std::to_string(id());
    if (window == nullptr)
        throw IInvalidParameter("No window given for " + where);
    if (column == 0 || row == 0 || columnCount == 0 || rowCount == 0)
        throw IInvalidParameter("Columns and rows count from 1; window " + std::to_string(window->id()) +
                                " cannot go to " + where + " spanning " + std::to_string(columnCount) +
                                " x " + std::to_string(rowCount));
    // The window must be a direct Qt child of this canvas's widget, since its place is given in
    // that widget's coordinates.
    if (window->widget() == nullptr || widget() == nullptr || window->widget()->parentWidget() != widget())
        throw IInvalidParameter("Window " + std::to_string(window->id()) + " is not a child of canvas " +
                                std::to_string(id()));
    const Cell wanted{window, window->lifeLink(), column - 1, row - 1, columnCount, rowCount};
    for (const Cell& cell : cells) {
        if (cell.window == window)
            throw IInvalidRequest("Window " + std::to_string(window->id()) +
                                  " is already in the grid of canvas " + std::to_string(id()));
        // Half-open overlap per axis: an existing cell at 0-based column 1 spanning 2 covers [1,
        // 3); a wanted column 2 meets it (2 < 3 and 1 < 3), a wanted column 3 does not (3 < 3
        // fails). Only when both axes meet is it refused.
        const bool columnsMeet = wanted.column < cell.column + cell.columnCount &&
                                 cell.column < wanted.column + wanted.columnCount;
        const bool rowsMeet =
            wanted.row < cell.row + cell.rowCount && cell.row < wanted.row + wanted.rowCount;
        if (columnsMeet && rowsMeet)
            throw IInvalidRequest("Window " + std::to_string(window->id()) + " cannot go to " + where +
                                  ": window " + std::to_string(cell.window->id()) + " occupies cells there");
    }
    cells.push_back(wanted);
    relayout();
    return *this;
}

IMultiCellCanvas& IMultiCellCanvas::removeFromCell(IWindow* window)
{
    const auto before = cells.size();
    // Removing a window that is not in the grid is no error and causes no relayout.
    std::erase_if(cells, [window](const Cell& cell) { return cell.window == window; });
    if (cells.size() != before)
        relayout();
    return *this;
}

IMultiCellCanvas& IMultiCellCanvas::setColumnWidth(unsigned long column, int width, Sizing sizing)
{
    if (column == 0 || width < 0)
        throw IInvalidParameter("Column " + std::to_string(column) + " of canvas " + std::to_string(id()) +
                                " cannot be " + std::to_string(width) + " pixels wide");
    // A later call for the same column replaces its earlier setting.
    columnSettings[column - 1] = {width, sizing == Sizing::expandable};
    relayout();
    return *this;
}

IMultiCellCanvas& IMultiCellCanvas::setRowHeight(unsigned long row, int height, Sizing sizing)
{
    if (row == 0 || height < 0)
        throw IInvalidParameter("Row " + std::to_string(row) + " of canvas " + std::to_string(id()) +
                                " cannot be " + std::to_string(height) + " pixels high");
    rowSettings[row - 1] = {height, sizing == Sizing::expandable};
    relayout();
    return *this;
}

IMultiCellCanvas::Axis IMultiCellCanvas::computeAxis(bool columns, int available) const
{
    const auto& settings = columns ? columnSettings : rowSettings;
    // Tracks run to one past the last setting's index or the end of the furthest span, whichever
    // is larger; a setting at 0-based column 4 and a cell covering columns 0 and 1 give 5 tracks.
    unsigned long count = settings.empty() ? 0 : settings.rbegin()->first + 1;
    std::vector<IMultiCellGrid::Span> spans;
    for (const Cell& cell : cells) {
        // A destroyed window counts for neither minimum nor layout, though its cell stays until
        // childDestroyed erases it.
        if (cell.link.expired())
            continue;
        const unsigned long first = columns ? cell.column : cell.row;
        const unsigned long span = columns ? cell.columnCount : cell.rowCount;
        const ISize least = cell.window->minimumSize();
        spans.push_back({first, span, columns ? least.width() : least.height()});
        count = std::max(count, first + span);
    }
    std::vector<IMultiCellGrid::Track> tracks(count);
    for (const auto& [index, setting] : settings)
        tracks[index] = {setting.first, true, setting.second};

    Axis axis;
    axis.minimum = IMultiCellGrid::minimumSizes(tracks, spans);
    // calcMinimumSize passes 0 and uses only the minimums; layout passes the widget's width or
    // height to share out.
    axis.sizes = IMultiCellGrid::distribute(axis.minimum, tracks, available);
    return axis;
}

ISize IMultiCellCanvas::calcMinimumSize() const
{
    const Axis columns = computeAxis(true, 0);
    const Axis rows = computeAxis(false, 0);
    int width = 0;
    int height = 0;
    // The minimum is the sum of the per-track minimums, so a spanning window's need, already
    // spread over its tracks, is not counted twice.
    for (int w : columns.minimum)
        width += w;
    for (int h : rows.minimum)
        height += h;
    return {width, height};
}

void IMultiCellCanvas::layout()
{
    if (widget() == nullptr)
        return;
    const Axis columns = computeAxis(true, widget()->width());
    const Axis rows = computeAxis(false, widget()->height());
    const std::vector<int> x = IMultiCellGrid::offsets(columns.sizes);
    const std::vector<int> y = IMultiCellGrid::offsets(rows.sizes);
    for (const Cell& cell : cells) {
        if (cell.link.expired())
            continue;
        int width = 0;
        int height = 0;
        // A spanning cell gets the sum of the tracks it covers, e.g. columns of 40 and 60 give a
        // width of 100.
        for (unsigned long c = cell.column; c < cell.column + cell.columnCount; ++c)
            width += columns.sizes[c];
        for (unsigned long r = cell.row; r < cell.row + cell.rowCount; ++r)
            height += rows.sizes[r];
        placeChild(cell.window, x[cell.column], y[cell.row], width, height);
    }
}

void IMultiCellCanvas::childDestroyed(IWindow* child)
{
    // The cell goes before the canvas's own handling runs, so no cell is left pointing at the
    // destroyed window.
    std::erase_if(cells, [child](const Cell& cell) { return cell.window == child; });
    ICanvas::childDestroyed(child);
}
