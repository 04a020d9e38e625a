/*
 * Keeps a grid's state without drawing it: line counts, fixed lines, column widths and row
 * heights, the current cell, the selection anchor and the scrolled top-left cell, and reports each
 * change to m_observer, which repaints, scrolls or refuses a move. Layout is worked out on demand
 * by calcDrawInfoXY, which walks cell extents from the top-left cell up to the client size; hit
 * tests, cell rectangles, scroll limits and sizing hits all build on that walk. Per-line extents
 * are stored only once one is set; until then each line takes the default. Scroll bars run over a
 * fixed range scaled between the fixed lines and the furthest top-left cell.
 */
#include "KvGridModel.h"

#include <algorithm>
#include <cmath>

namespace {

// Upper bound on the lines of one axis; updateExtents and changeLineCount refuse more with
// GridTooLarge.
constexpr int MaxExtentEntries = 134217725;
// The fixed range of a cell-indexed scroll bar; cell positions are scaled onto 0..127 by mulDiv
// and back.
constexpr int ScrollRange = 127;

[[noreturn]] void invalidOp(const QString &message)
{
    throw EInvalidGridOperation(message);
}

// Integer multiply-then-divide rounded to the nearest integer (half away from zero).
int mulDiv(long long a, long long b, long long c)
{
    // A zero divisor answers 0 instead of dividing.
    if (c == 0)
        return 0;
    const long long p = a * b;
    // mulDiv(127, 3, 10): p is 381, q is (762 + 10) / 20 = 38 for 38.1; mulDiv(127, 1, 2): p is
    // 127, q is (254 + 2) / 4 = 64, so 63.5 rounds up.
    const long long q = (std::llabs(p) * 2 + std::llabs(c)) / (std::llabs(c) * 2);
    return int(((p < 0) != (c < 0)) ? -q : q);
}

// An index equal to from becomes to; an index between them shifts by one towards from.
void moveAdjust(int &pos, int from, int to)
{
    if (pos == from) {
        pos = to;
        return;
    }
    const int lo = std::min(from, to);
    const int hi = std::max(from, to);
    if (pos >= lo && pos <= hi)
        pos += from > to ? 1 : -1;
}

} // namespace

TKvGridModel::TKvGridModel() = default;

// ---------------------------------------------------------------------------------------
// Counts and sizes

void TKvGridModel::setColCount(int value)
{
    if (m_colCount == value)
        return;
    // A grid keeps at least one column.
    if (value < 1)
        value = 1;
    // The fixed columns are cut first so that at least one column stays scrollable under the new
    // count.
    if (m_fixedCols >= value)
        setFixedCols(value - 1);
    changeSize(value, m_rowCount);
    // In row select the anchor spans to the last column, which has just moved, so the whole grid
    // is repainted.
    if (m_options & goRowSelect) {
        m_anchor.setX(m_colCount - 1);
        m_observer->invalidateGrid();
    }
}

void TKvGridModel::setRowCount(int value)
{
    if (m_rowCount == value)
        return;
    if (value < 1)
        value = 1;
    if (m_fixedRows >= value)
        setFixedRows(value - 1);
    changeSize(m_colCount, value);
}

void TKvGridModel::setFixedCols(int value)
{
    if (m_fixedCols == value)
        return;
    // A negative count or one reaching the line count throws; the fixed lines must leave at least
    // one scrollable line.
    if (value < 0)
        invalidOp(KvGridText::IndexOutOfRange);
    if (value >= m_colCount)
        invalidOp(KvGridText::FixedColTooBig);
    m_fixedCols = value;
    // A new fixed count puts the top-left, current cell and anchor back on the first scrollable
    // cell.
    initializeCursor();
    m_observer->invalidateGrid();
    m_observer->scrollRangeChanged();
}

void TKvGridModel::setFixedRows(int value)
{
    if (m_fixedRows == value)
        return;
    if (value < 0)
        invalidOp(KvGridText::IndexOutOfRange);
    if (value >= m_rowCount)
        invalidOp(KvGridText::FixedRowTooBig);
    m_fixedRows = value;
    initializeCursor();
    m_observer->invalidateGrid();
    m_observer->scrollRangeChanged();
}

void TKvGridModel::initializeCursor()
{
    m_topLeft = QPoint(m_fixedCols, m_fixedRows);
    m_current = m_topLeft;
    m_anchor = m_current;
    // In row select the anchor sits on the last column so that Selection covers the whole row.
    if (m_options & goRowSelect)
        m_anchor.setX(m_colCount - 1);
}

int TKvGridModel::ColWidths(int index) const
{
    // Until a width is set, or for an index outside the grid, the default width is answered
    // instead of throwing.
    if (!m_hasColWidths || index < 0 || index >= m_colCount)
        return m_defaultColWidth;
    return m_colWidths[size_t(index)];
}

int TKvGridModel::RowHeights(int index) const
{
    if (!m_hasRowHeights || index < 0 || index >= m_rowCount)
        return m_defaultRowHeight;
    return m_rowHeights[size_t(index)];
}

void TKvGridModel::updateExtents(std::vector<int> &extents, int count, int def)
{
    if (count > MaxExtentEntries)
        invalidOp(KvGridText::GridTooLarge);
    if (count < 0)
        invalidOp(KvGridText::TooManyDeleted);
    // Grows the vector with `def` for new lines or shrinks it from the end.
    extents.resize(size_t(count), def);
}

void TKvGridModel::setColWidths(int index, int width)
{
    if (index < 0 || index >= m_colCount)
        invalidOp(KvGridText::IndexOutOfRange);
    // The per-column vector is built on the first width set, filled with the current default.
    if (!m_hasColWidths) {
        updateExtents(m_colWidths, m_colCount, m_defaultColWidth);
        m_hasColWidths = true;
    }
    // An unchanged width causes no repaint.
    if (m_colWidths[size_t(index)] == width)
        return;
    m_colWidths[size_t(index)] = width;
    m_observer->invalidateGrid();
    m_observer->sizesChanged(true);
}

void TKvGridModel::setRowHeights(int index, int height)
{
    if (index < 0 || index >= m_rowCount)
        invalidOp(KvGridText::IndexOutOfRange);
    if (!m_hasRowHeights) {
        updateExtents(m_rowHeights, m_rowCount, m_defaultRowHeight);
        m_hasRowHeights = true;
    }
    if (m_rowHeights[size_t(index)] == height)
        return;
    m_rowHeights[size_t(index)] = height;
    m_observer->invalidateGrid();
    m_observer->sizesChanged(false);
}

void TKvGridModel::setDefaultColWidth(int value)
{
    // A new default drops every per-column width, so all columns take it.
    m_colWidths.clear();
    m_hasColWidths = false;
    m_defaultColWidth = value;
    m_observer->sizesChanged(true);
    m_observer->invalidateGrid();
}

void TKvGridModel::setDefaultRowHeight(int value)
{
    m_rowHeights.clear();
    m_hasRowHeights = false;
    m_defaultRowHeight = value;
    m_observer->sizesChanged(false);
    m_observer->invalidateGrid();
}

void TKvGridModel::setGridLineWidth(int value)
{
    if (m_gridLineWidth == value)
        return;
    m_gridLineWidth = value;
    m_observer->invalidateGrid();
    m_observer->scrollRangeChanged();
}

bool TKvGridModel::setOptionsValue(TGridOptions value)
{
    // Row select turns goAlwaysShowEditor off; the answer tells the caller whether the options
    // changed at all.
    if (value & goRowSelect)
        value &= ~TGridOptions(goAlwaysShowEditor);
    if (value == m_options)
        return false;
    m_options = value;
    return true;
}

void TKvGridModel::setRowSelectCursor()
{
    // The current cell moves onto its own row without scrolling.
    m_anchor = QPoint(m_colCount - 1, m_current.y());
    m_current.setX(m_fixedCols);
}

// ---------------------------------------------------------------------------------------
// Layout

TGridDrawInfo TKvGridModel::calcDrawInfo() const
{
    return calcDrawInfoXY(m_clientSize.width(), m_clientSize.height());
}

TGridDrawInfo TKvGridModel::calcDrawInfoXY(int width, int height) const
{
    TGridDrawInfo info;
    // FixedBoundary is the pixel end of the fixed lines. The walk then adds each scrolled cell and
    // its grid line until one ends beyond the extent plus one line width, and GridBoundary is
    // clamped to the extent. With one fixed column, 64-pixel columns, line width 1 and width 200:
    // FixedBoundary is 65, columns 1 and 2 end at 130 and 195, column 3 would end at 260, so
    // LastFullVisibleCell is 2, FullVisBoundary 195, GridBoundary 200.
    auto calcAxis = [this](TGridAxisDrawInfo &a, bool horz, TGridOptions lineOptions, int fixed,
                           int first, int count, int useExtent) {
        // Grid lines take room only when either line option of the axis is set; otherwise cells
        // touch.
        a.EffectiveLineWidth = (m_options & lineOptions) ? m_gridLineWidth : 0;
        a.FixedBoundary = 0;
        for (int i = 0; i < fixed; ++i)
            a.FixedBoundary += extent(horz, i) + a.EffectiveLineWidth;
        a.FixedCellCount = fixed;
        a.FirstGridCell = first;
        a.GridCellCount = count;
        a.GridExtent = useExtent;
        a.GridBoundary = a.FixedBoundary;
        a.FullVisBoundary = a.FixedBoundary;
        // When no scrolled cell fits whole, LastFullVisibleCell still names the top-left cell, so
        // the visible counts are at least 1.
        a.LastFullVisibleCell = first;
        for (int i = first; i < count; ++i) {
            a.GridBoundary += extent(horz, i) + a.EffectiveLineWidth;
            if (a.GridBoundary > a.GridExtent + a.EffectiveLineWidth) {
                a.GridBoundary = a.GridExtent;
                break;
            }
            a.LastFullVisibleCell = i;
            a.FullVisBoundary = a.GridBoundary;
        }
    };
    calcAxis(info.Horz, true, TGridOptions(goFixedVertLine | goVertLine), m_fixedCols,
             m_topLeft.x(), m_colCount, width);
    calcAxis(info.Vert, false, TGridOptions(goFixedHorzLine | goHorzLine), m_fixedRows,
             m_topLeft.y(), m_rowCount, height);
    return info;
}

QPoint TKvGridModel::MouseCoord(int x, int y) const
{
    const TGridDrawInfo info = calcDrawInfo();
    // A point in the fixed band is searched among the fixed lines from pixel 0, any other point
    // among the scrolled cells from FixedBoundary; a point on a grid line belongs to the cell
    // before it, and a point past the last cell gives -1. In the layout above, x = 100 starts at
    // 65, reaches 130 at column 1 and answers 1.
    auto calc = [this](const TGridAxisDrawInfo &a, bool horz, int n) {
        int start, stop, line;
        if (n < a.FixedBoundary) {
            start = 0;
            stop = a.FixedCellCount - 1;
            line = 0;
        } else {
            start = a.FirstGridCell;
            stop = a.GridCellCount - 1;
            line = a.FixedBoundary;
        }
        for (int i = start; i <= stop; ++i) {
            line += extent(horz, i) + a.EffectiveLineWidth;
            if (n < line)
                return i;
            if (line > a.GridExtent + a.EffectiveLineWidth && line > n)
                break;
        }
        return -1;
    };
    return QPoint(calc(info.Horz, true, x), calc(info.Vert, false, y));
}

int TKvGridModel::linePos(const TGridAxisDrawInfo &a, bool horz, int line) const
{
    int result = 0;
    int start;
    if (line < a.FixedCellCount) {
        start = 0;
    } else {
        if (line >= a.FirstGridCell)
            result = a.FixedBoundary;
        start = a.FirstGridCell;
    }
    for (int i = start; i < line; ++i) {
        result += extent(horz, i) + a.EffectiveLineWidth;
        if (result > a.GridExtent)
            return 0;
    }
    return result;
}

QRect TKvGridModel::BoxRect(const QRect &cells, bool includeLine) const
{
    // cells holds an inclusive range (left, top) .. (right, bottom).
    int left = cells.left(), right = cells.right(), top = cells.top(), bottom = cells.bottom();
    // A reversed or empty range has no box.
    if (left > right || top > bottom)
        return QRect();
    const TGridDrawInfo info = calcDrawInfo();
    // A range starting beyond the partly visible cell after the last full one is off screen.
    if (left > info.Horz.LastFullVisibleCell + 1 || top > info.Vert.LastFullVisibleCell + 1)
        return QRect();
    auto calcAxis = [&](const TGridAxisDrawInfo &a, bool horz, int min, int max, int &smin,
                        int &smax) {
        // A range starting among the lines scrolled off is clipped to the first shown line, or
        // dropped when it also ends there.
        if (min >= a.FixedCellCount && min < a.FirstGridCell) {
            if (max < a.FirstGridCell)
                return false;
            min = a.FirstGridCell;
        }
        // The end is cut to the partly visible cell after the last full one, then one back when
        // that cell starts off screen.
        if (max > a.LastFullVisibleCell) {
            max = a.LastFullVisibleCell;
            if (max < a.GridCellCount - 1)
                ++max;
            if (linePos(a, horz, max) == 0)
                --max;
        }
        smin = linePos(a, horz, min);
        smax = linePos(a, horz, max);
        // An end line not on screen leaves the box the width of its start cell.
        if (smax == 0)
            smax = smin + extent(horz, min);
        else
            smax += extent(horz, max);
        if (smax > a.GridExtent)
            smax = a.GridExtent;
        // includeLine adds the grid line after the last cell.
        if (includeLine)
            smax += a.EffectiveLineWidth;
        return true;
    };
    int x1, x2, y1, y2;
    if (!calcAxis(info.Horz, true, left, right, x1, x2))
        return QRect();
    if (!calcAxis(info.Vert, false, top, bottom, y1, y2))
        return QRect();
    // Right and bottom are exclusive pixel bounds.
    return QRect(x1, y1, x2 - x1, y2 - y1);
}

QPoint TKvGridModel::calcMaxTopLeft(const QPoint &coord, const TGridDrawInfo &info) const
{
    auto calcMaxCell = [this](const TGridAxisDrawInfo &a, bool horz, int start) {
        int result = start;
        int line = a.GridExtent + a.EffectiveLineWidth;
        for (int i = start; i >= a.FixedCellCount; --i) {
            const int e = extent(horz, i);
            if (e > 0) {
                line -= e + a.EffectiveLineWidth;
                if (line < a.FixedBoundary) {
                    // When `start` is hidden and not even the first shown cell before it fits,
                    // that cell is taken so the top-left lands on something shown.
                    if (result == start && extent(horz, start) <= 0)
                        result = i;
                    return result;
                }
                result = i;
            }
        }
        // Everything fits: the view never needs to leave its first cell, even when hidden
        // cells lead (no scroll bar for them).
        return std::min(result, a.FixedCellCount);
    };
    return QPoint(calcMaxCell(info.Horz, true, coord.x()),
                  calcMaxCell(info.Vert, false, coord.y()));
}

QPoint TKvGridModel::maxTopLeft() const
{
    // The furthest top-left that still shows the last column and row; scroll limits and
    // clampTopLeft use it.
    return calcMaxTopLeft(QPoint(m_colCount - 1, m_rowCount - 1), calcDrawInfo());
}

int TKvGridModel::VisibleColCount() const
{
    // Counts from the top-left to the last fully visible cell.
    return calcDrawInfo().Horz.LastFullVisibleCell - m_topLeft.x() + 1;
}

int TKvGridModel::VisibleRowCount() const
{
    return calcDrawInfo().Vert.LastFullVisibleCell - m_topLeft.y() + 1;
}

// ---------------------------------------------------------------------------------------
// Current cell, selection, view

QRect TKvGridModel::Selection() const
{
    // Current cell and anchor may lie on either side of each other; the rectangle spans both in
    // every direction.
    return QRect(
        QPoint(std::min(m_current.x(), m_anchor.x()), std::min(m_current.y(), m_anchor.y())),
        QPoint(std::max(m_current.x(), m_anchor.x()), std::max(m_current.y(), m_anchor.y())));
}

void TKvGridModel::invalidCellRange(const QRect &oldSel, const QPoint &oldCurrent)
{
    // Both selections repaint only when the selection changed; the old and new current cells
    // always repaint so the focus mark moves.
    const QRect newSel = Selection();
    if (oldSel != newSel) {
        m_observer->invalidateCells(oldSel);
        m_observer->invalidateCells(newSel);
    }
    m_observer->invalidateCells(QRect(oldCurrent, QSize(1, 1)));
    m_observer->invalidateCells(QRect(m_current, QSize(1, 1)));
}

void TKvGridModel::moveCurrent(int col, int row, bool moveAnchor, bool show)
{
    // An index outside the grid throws before the observer is asked.
    if (col < 0 || row < 0 || col >= m_colCount || row >= m_rowCount)
        invalidOp(KvGridText::IndexOutOfRange);
    // The observer may refuse the move, which then changes nothing.
    if (!m_observer->selectCell(col, row))
        return;
    const QRect oldSel = Selection();
    const QPoint oldCurrent = m_current;
    m_current = QPoint(col, row);
    if (!(m_options & goAlwaysShowEditor))
        m_observer->hideEditor();
    // The anchor follows the current cell unless a range is being stretched with goRangeSelect.
    if (moveAnchor || !(m_options & goRangeSelect)) {
        m_anchor = m_current;
        if (m_options & goRowSelect)
            m_anchor.setX(m_colCount - 1);
    }
    // In row select the current column is pinned to the first scrollable column.
    if (m_options & goRowSelect)
        m_current.setX(m_fixedCols);
    if (show)
        clampInView(m_current);
    invalidCellRange(oldSel, oldCurrent);
}

void TKvGridModel::moveAnchor(const QPoint &cell)
{
    // Only a range-select grid that is not editing moves the anchor on its own; otherwise the call
    // becomes a plain move of the current cell.
    if ((m_options & (goRangeSelect | goEditing)) == TGridOptions(goRangeSelect)) {
        const QRect oldSel = Selection();
        m_anchor = cell;
        if (m_options & goRowSelect)
            m_anchor.setX(m_colCount - 1);
        clampInView(cell);
        invalidCellRange(oldSel, m_current);
    } else {
        moveCurrent(cell.x(), cell.y(), true, true);
    }
}

void TKvGridModel::clampInView(const QPoint &cell)
{
    const TGridDrawInfo info = calcDrawInfo();
    // A cell before the top-left becomes the new top-left; a cell past the last full one makes
    // calcMaxTopLeft's result the top-left, bringing the cell to the far edge.
    if (cell.x() > info.Horz.LastFullVisibleCell || cell.y() > info.Vert.LastFullVisibleCell ||
        cell.x() < m_topLeft.x() || cell.y() < m_topLeft.y()) {
        const QPoint old = m_topLeft;
        const QPoint max = calcMaxTopLeft(cell, info);
        if (cell.x() < m_topLeft.x())
            m_topLeft.setX(cell.x());
        else if (cell.x() > info.Horz.LastFullVisibleCell)
            m_topLeft.setX(max.x());
        if (cell.y() < m_topLeft.y())
            m_topLeft.setY(cell.y());
        else if (cell.y() > info.Vert.LastFullVisibleCell)
            m_topLeft.setY(max.y());
        if (m_topLeft != old)
            m_observer->topLeftMoved(old);
    }
}

void TKvGridModel::setTopLeft(const QPoint &topLeft)
{
    if (topLeft == m_topLeft)
        return;
    const QPoint old = m_topLeft;
    m_topLeft = topLeft;
    m_observer->topLeftMoved(old);
}

// ---------------------------------------------------------------------------------------
// Structure

void TKvGridModel::changeSize(int newColCount, int newRowCount)
{
    // The layout before the change is kept to decide afterwards how much must repaint.
    const TGridDrawInfo oldInfo = calcDrawInfo();
    const int oldCols = m_colCount;
    const int oldRows = m_rowCount;
    const int oldFixedCols = m_fixedCols;
    const int oldFixedRows = m_fixedRows;
    // Resizes the extent vectors to the counts just set, pulls the current cell and anchor back
    // inside, and repaints.
    auto doChange = [&]() {
        if (m_hasColWidths)
            updateExtents(m_colWidths, m_colCount, m_defaultColWidth);
        if (m_hasRowHeights)
            updateExtents(m_rowHeights, m_rowCount, m_defaultRowHeight);
        QPoint coord = m_current;
        if (coord.y() >= m_rowCount)
            coord.setY(m_rowCount - 1);
        if (coord.x() >= m_colCount)
            coord.setX(m_colCount - 1);
        if (coord != m_current)
            moveCurrent(coord.x(), coord.y(), true, true);
        if (m_anchor != coord)
            moveAnchor(coord);
        // When pulling the current cell in has scrolled the view, everything repaints; otherwise
        // only the strips past the smaller last visible column and row.
        if (m_topLeft.x() != oldInfo.Horz.FirstGridCell ||
            m_topLeft.y() != oldInfo.Vert.FirstGridCell) {
            m_observer->invalidateGrid();
        } else {
            // Only the strips from the old and new last visible cells to the edge change.
            const TGridDrawInfo newInfo = calcDrawInfo();
            const int col =
                std::min(oldInfo.Horz.LastFullVisibleCell, newInfo.Horz.LastFullVisibleCell);
            const int row =
                std::min(oldInfo.Vert.LastFullVisibleCell, newInfo.Vert.LastFullVisibleCell);
            const QRect rc = CellRect(col, 0);
            const QRect rr = CellRect(0, row);
            m_observer->invalidateFrom(QPoint(rc.isNull() ? 0 : rc.left(), -1));
            m_observer->invalidateFrom(QPoint(-1, rr.isNull() ? 0 : rr.top()));
        }
        m_observer->scrollRangeChanged();
    };
    m_colCount = newColCount;
    m_rowCount = newRowCount;
    // Fixed counts are cut directly, not through setFixedCols or setFixedRows, which would reset
    // the cursor and top-left.
    if (m_fixedCols >= newColCount)
        m_fixedCols = newColCount - 1;
    if (m_fixedRows >= newRowCount)
        m_fixedRows = newRowCount - 1;
    // When the change throws, such as GridTooLarge from updateExtents, the old counts are put back
    // and doChange runs again to match vectors and cursor to them before the exception goes on.
    try {
        doChange();
    } catch (...) {
        m_colCount = oldCols;
        m_rowCount = oldRows;
        m_fixedCols = oldFixedCols;
        m_fixedRows = oldFixedRows;
        doChange();
        m_observer->invalidateGrid();
        throw;
    }
}

void TKvGridModel::moveColumn(int from, int to)
{
    if (from == to)
        return;
    // A stored width travels with its column.
    if (m_hasColWidths) {
        const int w = m_colWidths[size_t(from)];
        m_colWidths.erase(m_colWidths.begin() + from);
        m_colWidths.insert(m_colWidths.begin() + to, w);
    }
    int x = m_current.x();
    moveAdjust(x, from, to);
    m_current.setX(x);
    x = m_anchor.x();
    moveAdjust(x, from, to);
    m_anchor.setX(x);
    x = m_editorCell.x();
    moveAdjust(x, from, to);
    m_editorCell.setX(x);
    // Sizes are reported as changed only when per-column widths are stored.
    m_observer->linesMoved(true, from, to);
    if (m_hasColWidths)
        m_observer->sizesChanged(true);
}

void TKvGridModel::moveRow(int from, int to)
{
    if (from == to)
        return;
    if (m_hasRowHeights) {
        const int h = m_rowHeights[size_t(from)];
        m_rowHeights.erase(m_rowHeights.begin() + from);
        m_rowHeights.insert(m_rowHeights.begin() + to, h);
    }
    int y = m_current.y();
    moveAdjust(y, from, to);
    m_current.setY(y);
    y = m_anchor.y();
    moveAdjust(y, from, to);
    m_anchor.setY(y);
    y = m_editorCell.y();
    moveAdjust(y, from, to);
    m_editorCell.setY(y);
    m_observer->linesMoved(false, from, to);
    if (m_hasRowHeights)
        m_observer->sizesChanged(false);
}

void TKvGridModel::changeLineCount(int index, int amount, bool rows)
{
    const int count = rows ? m_rowCount : m_colCount;
    const int newCount = count + amount;
    // A negative amount deletes -amount lines from `index`, a positive one inserts before it.
    if (newCount < 0 || index > newCount || index < 0)
        invalidOp(KvGridText::TooManyDeleted);
    if (newCount > MaxExtentEntries)
        invalidOp(KvGridText::GridTooLarge);
    std::vector<int> &ext = rows ? m_rowHeights : m_colWidths;
    const bool has = rows ? m_hasRowHeights : m_hasColWidths;
    const int def = rows ? m_defaultRowHeight : m_defaultColWidth;
    if (has) {
        if (amount > 0)
            ext.insert(ext.begin() + index, size_t(amount), def);
        else
            ext.erase(ext.begin() + index, ext.begin() + std::min(count, index - amount));
    }
    // Deleting 2 lines at index 3 turns 6 into 4, 3 and 4 into 3, and leaves 2; inserting 2 at
    // index 3 turns 3 into 5.
    auto shift = [&](int v) {
        if (amount > 0)
            return v >= index ? v + amount : v;
        if (v >= index - amount)
            return v + amount;
        return v >= index ? index : v;
    };
    if (rows) {
        m_rowCount = newCount;
        // Indices are clamped to the last line, and to 0 when no line remains.
        m_current.setY(std::clamp(shift(m_current.y()), 0, std::max(0, newCount - 1)));
        m_anchor.setY(std::clamp(shift(m_anchor.y()), 0, std::max(0, newCount - 1)));
    } else {
        m_colCount = newCount;
        m_current.setX(std::clamp(shift(m_current.x()), 0, std::max(0, newCount - 1)));
        m_anchor.setX(std::clamp(shift(m_anchor.x()), 0, std::max(0, newCount - 1)));
    }
    m_observer->invalidateGrid();
    m_observer->scrollRangeChanged();
}

// ---------------------------------------------------------------------------------------
// Scroll bars

int TKvGridModel::scrollBarPos(int topLeft, int fixed, int max) const
{
    // Fixed 1, furthest top-left 11 and top-left 6 give mulDiv(127, 5, 10) = 64.
    return mulDiv(ScrollRange, topLeft - fixed, max - fixed);
}

TGridScrollBar TKvGridModel::horzScrollBar() const
{
    TGridScrollBar bar;
    // With one column the bar is in pixels over the part of column 0 wider than the client;
    // otherwise it is cell-indexed.
    if (singleColumnMode()) {
        bar.max = std::max(0, ColWidths(0) - m_clientSize.width());
        bar.pos = std::min(m_colOffset, bar.max);
        return bar;
    }
    const QPoint max = maxTopLeft();
    // No bar (max 0) when the fixed lines already reach the furthest top-left.
    if (m_fixedCols < max.x()) {
        bar.max = ScrollRange;
        bar.pos = scrollBarPos(m_topLeft.x(), m_fixedCols, max.x());
    }
    return bar;
}

TGridScrollBar TKvGridModel::vertScrollBar() const
{
    TGridScrollBar bar;
    const QPoint max = maxTopLeft();
    if (m_fixedRows < max.y()) {
        bar.max = ScrollRange;
        bar.pos = scrollBarPos(m_topLeft.y(), m_fixedRows, max.y());
    }
    return bar;
}

void TKvGridModel::clampTopLeft()
{
    // After a resize, a top-left beyond the furthest one is pulled back to it, never into the
    // fixed lines; the single-column pixel offset is clamped again to the new width.
    const QPoint max = maxTopLeft();
    QPoint tl = m_topLeft;
    if (tl.x() > max.x())
        tl.setX(std::max(m_fixedCols, max.x()));
    if (tl.y() > max.y())
        tl.setY(std::max(m_fixedRows, max.y()));
    if (singleColumnMode())
        setColOffset(m_colOffset);
    setTopLeft(tl);
}

void TKvGridModel::setColOffset(int offset)
{
    // A column 0 of 900 pixels in a client 600 wide allows offsets 0..300.
    const int max = std::max(0, ColWidths(0) - m_clientSize.width());
    offset = std::clamp(offset, 0, max);
    if (offset == m_colOffset)
        return;
    m_colOffset = offset;
    m_observer->invalidateGrid();
    m_observer->scrollRangeChanged();
}

void TKvGridModel::scrollRequest(bool horz, TGridScrollCode code, int thumbPos, int charWidth)
{
    const TGridDrawInfo info = calcDrawInfo();
    // With one column the view scrolls in pixels: a line by charWidth, a page by the width beside
    // the fixed band, and bottom puts the column's end at the right edge.
    if (horz && singleColumnMode()) {
        int offset = m_colOffset;
        const int space = m_clientSize.width() - info.Horz.FixedBoundary;
        switch (code) {
        case scLineUp:
            offset -= charWidth;
            break;
        case scLineDown:
            offset += charWidth;
            break;
        case scPageUp:
            offset -= space;
            break;
        case scPageDown:
            offset += space;
            break;
        case scThumbPosition:
            offset = thumbPos;
            break;
        case scThumbTrack:
            if (m_options & goThumbTracking)
                offset = thumbPos;
            break;
        case scTop:
            offset = 0;
            break;
        case scBottom:
            offset = ColWidths(0) - space;
            break;
        }
        setColOffset(offset);
        return;
    }
    const QPoint maxTl = calcMaxTopLeft(QPoint(m_colCount - 1, m_rowCount - 1), info);
    const int min = horz ? m_fixedCols : m_fixedRows;
    const int max = horz ? maxTl.x() : maxTl.y();
    // A page is the number of full cells after the top-left, at least 1.
    const int page = std::max(1, horz ? info.Horz.LastFullVisibleCell - m_topLeft.x()
                                      : info.Vert.LastFullVisibleCell - m_topLeft.y());
    auto step = [&](int value) {
        switch (code) {
        case scLineUp:
            return value - 1;
        case scLineDown:
            return value + 1;
        case scPageUp:
            return value - page;
        case scPageDown:
            return value + page;
        case scThumbPosition:
            // The inverse of scrollBarPos: with min 1 and max 11, thumb 64 gives 1 + mulDiv(64,
            // 10, 127) = 6.
            return min + mulDiv(thumbPos, max - min, ScrollRange);
        case scThumbTrack:
            return (m_options & goThumbTracking) ? min + mulDiv(thumbPos, max - min, ScrollRange)
                                                 : value;
        case scTop:
            return min;
        case scBottom:
            return max;
        }
        return value;
    };
    int value = horz ? m_topLeft.x() : m_topLeft.y();
    // The step repeats while it lands on a hidden cell inside the range; it stops when the step no
    // longer moves, as a thumb, top or bottom step does on its second try.
    for (;;) {
        // Cells of size 0 or less are stepped over.
        const int before = value;
        value = step(value);
        if (value <= min || value >= max || extent(horz, value) > 0 || value == before)
            break;
    }
    value = std::max(min, std::min(max, value));
    QPoint tl = m_topLeft;
    if (horz)
        tl.setX(value);
    else
        tl.setY(value);
    setTopLeft(tl);
}

// ---------------------------------------------------------------------------------------
// Sizing by mouse

TKvGridModel::SizingHit TKvGridModel::sizingStateAtPoint(int x, int y) const
{
    // Near each grid line a hit zone at least 7 pixels wide is taken: with line width 1, back is 3
    // and the zone runs from line - 3 to line + 4.
    SizingHit hit;
    if (!(m_options & (goColSizing | goRowSizing)))
        return hit;
    const TGridDrawInfo info = calcDrawInfo();
    auto axisState = [&](const TGridAxisDrawInfo &a, bool horz, int pos, TGridState state) {
        int line = a.FixedBoundary;
        int range = a.EffectiveLineWidth;
        int back = 0;
        if (range < 7) {
            range = 7;
            back = (range - a.EffectiveLineWidth) >> 1;
        }
        for (int i = a.FirstGridCell; i < a.GridCellCount; ++i) {
            line += extent(horz, i);
            if (line > a.GridBoundary)
                break;
            if (pos >= line - back && pos <= line - back + range) {
                hit.state = state;
                hit.pos = line;
                hit.offset = line - pos;
                hit.index = i;
                return;
            }
            line += a.EffectiveLineWidth;
        }
        // The client edge also counts as a line when it cuts the last cell; the hit then names the
        // cell after the last full one.
        if (a.GridBoundary == a.GridExtent && pos >= a.GridExtent - back && pos <= a.GridExtent) {
            hit.state = state;
            hit.pos = a.GridExtent;
            hit.offset = a.GridExtent - pos;
            hit.index = a.LastFullVisibleCell + 1;
        }
    };
    // Columns are sized only from the fixed rows at the top and rows only from the fixed columns
    // at the left.
    if (x > info.Horz.FixedBoundary && (m_options & goColSizing)) {
        if (y >= info.Vert.FixedBoundary)
            return hit;
        axisState(info.Horz, true, x, gsColSizing);
    } else if (y > info.Vert.FixedBoundary && (m_options & goRowSizing)) {
        if (x >= info.Horz.FixedBoundary)
            return hit;
        axisState(info.Vert, false, y, gsRowSizing);
    }
    return hit;
}

// The extent a line would get when its end is dragged to `pos`: the distance from the line's
// start; with FixedBoundary 65, first cell 1 and 64-pixel columns, index 2 starts at 130 and pos
// 180 gives 50.
int TKvGridModel::resizeLine(bool horz, int index, int pos) const
{
    const TGridDrawInfo info = calcDrawInfo();
    const TGridAxisDrawInfo &a = horz ? info.Horz : info.Vert;
    int start = a.FixedBoundary;
    for (int i = a.FirstGridCell; i < index; ++i)
        start += extent(horz, i) + a.EffectiveLineWidth;
    return pos - start;
}
