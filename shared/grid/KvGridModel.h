#pragma once

// The grid's model without a window: counts, fixed counts, cell sizes, the current cell,
// the anchor and the selection, the top-left cell, and the layout that maps cells to pixels
// for a given client size. The widget (TKvCustomGrid) owns one, keeps its client size up to
// date and answers its notifications; tests drive it directly.

#include "KvGridTypes.h"

#include <QPoint>
#include <QRect>
#include <QSize>
#include <vector>

// Layout of one axis for the current client size (columns horizontally, rows vertically).
struct TGridAxisDrawInfo
{
    int EffectiveLineWidth = 0;
    int FixedBoundary = 0;       // end of the fixed cells, lines included
    int GridBoundary = 0;        // end of the cells shown, limited to the client extent
    int GridExtent = 0;          // client extent
    int LastFullVisibleCell = 0; // last scrollable cell shown entirely
    int FullVisBoundary = 0;     // end of that cell, line included
    int FixedCellCount = 0;
    int FirstGridCell = 0; // top-left along this axis
    int GridCellCount = 0;
};

struct TGridDrawInfo
{
    TGridAxisDrawInfo Horz;
    TGridAxisDrawInfo Vert;
};

// What the model asks of its window. Every call has a harmless default, so the model also
// runs alone.
class TKvGridObserver
{
public:
    virtual ~TKvGridObserver() = default;
    virtual bool selectCell(int /*col*/, int /*row*/) { return true; }
    virtual void invalidateCells(const QRect & /*cells*/) {} // inclusive range of cells
    virtual void invalidateGrid() {}
    virtual void invalidateFrom(const QPoint & /*pixel*/) {} // repaint right of x, below y
    virtual void topLeftMoved(const QPoint & /*oldTopLeft*/) {}
    virtual void hideEditor() {}
    virtual void sizesChanged(bool /*columns*/) {} // widths or heights changed
    virtual void scrollRangeChanged() {}
    virtual void linesMoved(bool /*columns*/, int /*from*/, int /*to*/) {}
};

// Scroll-bar state of one axis: the bar hides when max is 0.
struct TGridScrollBar
{
    int max = 0;
    int pos = 0;
};

enum TGridScrollCode
{
    scLineUp,
    scLineDown,
    scPageUp,
    scPageDown,
    scThumbPosition,
    scThumbTrack,
    scTop,
    scBottom
};

class TKvGridModel
{
public:
    TKvGridModel();

    void setObserver(TKvGridObserver *observer) { m_observer = observer ? observer : &m_none; }

    // Counts and sizes
    int ColCount() const { return m_colCount; }
    void setColCount(int value);
    int RowCount() const { return m_rowCount; }
    void setRowCount(int value);
    int FixedCols() const { return m_fixedCols; }
    void setFixedCols(int value);
    int FixedRows() const { return m_fixedRows; }
    void setFixedRows(int value);
    int ColWidths(int index) const;
    void setColWidths(int index, int width);
    int RowHeights(int index) const;
    void setRowHeights(int index, int height);
    int DefaultColWidth() const { return m_defaultColWidth; }
    void setDefaultColWidth(int value);
    int DefaultRowHeight() const { return m_defaultRowHeight; }
    void setDefaultRowHeight(int value);
    int GridLineWidth() const { return m_gridLineWidth; }
    void setGridLineWidth(int value);
    bool hasColWidths() const { return m_hasColWidths; }
    bool hasRowHeights() const { return m_hasRowHeights; }

    // Options as stored; goRowSelect excludes goAlwaysShowEditor. Answers whether they changed.
    TGridOptions Options() const { return m_options; }
    bool setOptionsValue(TGridOptions value);

    // Current cell, anchor, selection, top-left
    int Col() const { return m_current.x(); }
    int Row() const { return m_current.y(); }
    QPoint current() const { return m_current; }
    QPoint anchor() const { return m_anchor; }
    QRect Selection() const; // inclusive cells
    int LeftCol() const { return m_topLeft.x(); }
    int TopRow() const { return m_topLeft.y(); }
    QPoint topLeft() const { return m_topLeft; }
    int colOffset() const { return m_colOffset; }
    QPoint editorCell() const { return m_editorCell; }
    void setEditorCell(const QPoint &cell) { m_editorCell = cell; }

    // The client area the layout is computed for.
    QSize clientSize() const { return m_clientSize; }
    void setClientSize(const QSize &size) { m_clientSize = size; }

    // Layout
    TGridDrawInfo calcDrawInfo() const;
    TGridDrawInfo calcDrawInfoXY(int width, int height) const;
    int extent(bool horz, int index) const { return horz ? ColWidths(index) : RowHeights(index); }
    QPoint MouseCoord(int x, int y) const; // -1 in each part where no cell
    QRect BoxRect(const QRect &cells, bool includeLine = false) const;
    QRect CellRect(int col, int row) const { return BoxRect(QRect(col, row, 1, 1)); }
    QRect CellBounds(int col, int row) const { return CellRect(col, row); }
    QPoint calcMaxTopLeft(const QPoint &coord, const TGridDrawInfo &info) const;
    QPoint maxTopLeft() const;
    int FirstVisibleCol() const { return m_topLeft.x(); }
    int FirstVisibleRow() const { return m_topLeft.y(); }
    int VisibleColCount() const;
    int VisibleRowCount() const;
    // Start of a line (column or row) in the client area, or 0 when not shown.
    int linePos(const TGridAxisDrawInfo &axis, bool horz, int line) const;

    // Moving the current cell and the view
    void moveCurrent(int col, int row, bool moveAnchor, bool show);
    void moveAnchor(const QPoint &cell);
    void clampInView(const QPoint &cell);
    void setTopLeft(const QPoint &topLeft); // no clamping: callers clamp
    void initializeCursor();                // current, anchor, top-left to the fixed corner
    void setRowSelectCursor();              // goRowSelect turned on

    // Structure
    void changeSize(int newColCount, int newRowCount);
    void moveColumn(int from, int to);
    void moveRow(int from, int to);
    void changeLineCount(int index, int amount, bool rows);

    // Scroll bars
    TGridScrollBar horzScrollBar() const;
    TGridScrollBar vertScrollBar() const;
    bool singleColumnMode() const { return m_colCount == 1; }
    // Clamps the top-left (and the column offset) to the current client size.
    void clampTopLeft();
    // New top-left (or column offset in single-column mode) for a scroll request.
    void scrollRequest(bool horz, TGridScrollCode code, int thumbPos, int charWidth = 8);
    void setColOffset(int offset);

    // Column or row boundary under a point, for sizing by mouse.
    struct SizingHit
    {
        TGridState state = gsNormal;
        int index = -1;
        int pos = 0;
        int offset = 0;
    };
    SizingHit sizingStateAtPoint(int x, int y) const;
    // New size of the sized line when the mouse is released at sizing position pos.
    int resizeLine(bool horz, int index, int pos) const;

private:
    void invalidCellRange(const QRect &oldSel, const QPoint &oldCurrent);
    void updateExtents(std::vector<int> &extents, int count, int def);
    int scrollBarPos(int topLeft, int fixed, int max) const;

    TKvGridObserver m_none;
    TKvGridObserver *m_observer = &m_none;
    int m_colCount = 5;
    int m_rowCount = 5;
    int m_fixedCols = 1;
    int m_fixedRows = 1;
    int m_defaultColWidth = 64;
    int m_defaultRowHeight = 24;
    int m_gridLineWidth = 1;
    std::vector<int> m_colWidths;
    std::vector<int> m_rowHeights;
    bool m_hasColWidths = false;
    bool m_hasRowHeights = false;
    TGridOptions m_options =
        TGridOptions(goFixedVertLine | goFixedHorzLine | goVertLine | goHorzLine | goRangeSelect);
    QPoint m_current{1, 1};
    QPoint m_anchor{1, 1};
    QPoint m_topLeft{1, 1};
    QPoint m_editorCell{-1, -1};
    int m_colOffset = 0;
    QSize m_clientSize{320, 120};
};
