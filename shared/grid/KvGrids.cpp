/*
 * Implements the grid widget on a Qt scroll area around a TKvGridModel, which holds the counts,
 * sizes, current cell, selection, top-left and layout. The widget registers itself as the model's
 * observer and turns the model's notifications into viewport repaints, scroll-bar updates and
 * editor moves. Keys, mouse, wheel and scroll-bar actions become model calls such as moveCurrent,
 * setTopLeft, scrollRequest or moveColumn, and UpdateEdit then keeps the in-place editor on the
 * current cell. Each paint asks the model for a fresh layout and paints four areas (fixed corner,
 * fixed top band, fixed left band, scrollable cells), then the sizing or moving overlay. The
 * virtual hooks do nothing here; TKvDrawGrid passes them on to its callbacks.
 */
#include "KvGrids.h"

#include "KvInplaceEdit.h"
#include "KvKeys.h"

#include <QApplication>
#include <QFocusEvent>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QScrollBar>
#include <QStyle>
#include <QTimer>
#include <QWheelEvent>

using namespace KvKey;

namespace {
// The dotted focus rectangle, drawn by inverting pixels.
void drawFocusRect(QPainter &p, const QRect &r)
{
    p.save();
    QPen pen(Qt::white);
    pen.setDashPattern({1, 1});
    p.setPen(pen);
    p.setCompositionMode(QPainter::RasterOp_SourceXorDestination);
    // Shrinking by one keeps a one-pixel outline inside r, because drawRect paints one pixel past
    // the width and height. For a 64x24 cell at (0,0) the outline runs from x 0 to 63 and y 0 to
    // 23. Drawing the same rectangle twice with XOR restores the pixels.
    p.drawRect(r.adjusted(0, 0, -1, -1));
    p.restore();
}

// focusOutEvent and editorFocusOut call exitGrid only when this answers true, so OnExit is not
// raised when the user merely switches windows or opens a popup.
bool isExitReason(Qt::FocusReason reason)
{
    // Switching to another window or opening a menu is not leaving the control.
    return reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason;
}
} // namespace

TKvCustomGrid::TKvCustomGrid(QWidget *parent) : QAbstractScrollArea(parent)
{
    // The destructor hands the model back its own do-nothing observer, so notifications raised
    // while the widget is being torn down reach no half-destroyed grid.
    m_model.setObserver(this);
    setFocusPolicy(Qt::StrongFocus);
    setFrameStyle(QFrame::StyledPanel | QFrame::Sunken);
    viewport()->setMouseTracking(true);
    // paintEvent fills every pixel itself, cells plus the areas right of and below them, so Qt
    // does not have to erase the background first.
    viewport()->setAttribute(Qt::WA_OpaquePaintEvent);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    // Both bars start empty; updateScrollRange gives them the real ranges once the layout is
    // known.
    horizontalScrollBar()->setRange(0, 0);
    verticalScrollBar()->setRange(0, 0);
    // actionTriggered arrives before the bar's value changes, so onScrollAction lets the model
    // choose the position instead of the bar.
    connect(horizontalScrollBar(), &QScrollBar::actionTriggered, this,
            [this](int action) { onScrollAction(true, action); });
    connect(verticalScrollBar(), &QScrollBar::actionTriggered, this,
            [this](int action) { onScrollAction(false, action); });
    // The final position of a dragged thumb is sent as scThumbPosition. The width of the font's
    // '0' goes to the model as its charWidth; the vertical bar passes none, so the model's default
    // of 8 applies there.
    connect(horizontalScrollBar(), &QScrollBar::sliderReleased, this, [this] {
        m_model.scrollRequest(true, scThumbPosition, horizontalScrollBar()->sliderPosition(),
                              fontMetrics().horizontalAdvance(QLatin1Char('0')));
        updateScrollPos();
    });
    connect(verticalScrollBar(), &QScrollBar::sliderReleased, this, [this] {
        m_model.scrollRequest(false, scThumbPosition, verticalScrollBar()->sliderPosition());
        updateScrollPos();
    });
    // While the button is held during selecting or moving, this timer keeps calling
    // autoScrollTick, so the view goes on scrolling while the mouse rests outside the cells.
    m_timer = new QTimer(this);
    m_timer->setInterval(60);
    connect(m_timer, &QTimer::timeout, this, &TKvCustomGrid::autoScrollTick);
    // With the model's defaults this is 5 x 64 by 5 x 24, that is 320 x 120, the same as the
    // model's starting client size.
    resize(m_model.ColCount() * m_model.DefaultColWidth(),
           m_model.RowCount() * m_model.DefaultRowHeight());
    updateScrollRange();
}

TKvCustomGrid::~TKvCustomGrid()
{
    m_model.setObserver(nullptr);
}

// ---------------------------------------------------------------------------------------
// Properties

void TKvCustomGrid::setOptions(TGridOptions value)
{
    // The model answers false when the stored options did not change, and then nothing is
    // repainted or reopened.
    if (!m_model.setOptionsValue(value))
        return;
    // Read back from the model because it stores goRowSelect without goAlwaysShowEditor, so the
    // stored value can differ from the value asked for.
    value = m_model.Options();
    // Qt sends input method events only to widgets with this attribute; inputMethodEvent then
    // passes composition on to the editor.
    setAttribute(Qt::WA_InputMethodEnabled, bool(value & goEditing));
    // Outside editor mode the editor opens or closes to match goAlwaysShowEditor; while editing it
    // is left as it is.
    if (!m_editorMode) {
        if (value & goAlwaysShowEditor)
            ShowEditor();
        else
            HideEditor();
    }
    // The current cell is placed again with its anchor and without scrolling (show false), so the
    // model rebuilds the selection for row selection.
    if (value & goRowSelect)
        m_model.moveCurrent(Col(), Row(), true, false);
    // Clamped before the bars are updated, so the ranges and positions they get match the new
    // options.
    m_model.clampTopLeft();
    updateScrollRange();
    invalidateGrid();
}

void TKvCustomGrid::setCol(int value)
{
    // An unchanged value is ignored, so OnClick is not raised when nothing moves.
    if (value != Col())
        focusCell(value, Row(), true);
}

void TKvCustomGrid::setRow(int value)
{
    if (value != Row())
        focusCell(Col(), value, true);
}

void TKvCustomGrid::focusCell(int col, int row, bool moveAnchor)
{
    // Moves the current cell and scrolls it into view, then the editor follows it before OnClick
    // runs, so the handler sees the grid already on the new cell.
    m_model.moveCurrent(col, row, moveAnchor, true);
    UpdateEdit();
    if (OnClick)
        OnClick(this);
}

void TKvCustomGrid::DropColumn(int col)
{
    // The column is moved to the last place first, so lowering the count by one then drops exactly
    // that column.
    m_model.moveColumn(col, ColCount() - 1);
    UpdateEdit();
    setColCount(ColCount() - 1);
}

void TKvCustomGrid::DropRow(int row)
{
    m_model.moveRow(row, RowCount() - 1);
    UpdateEdit();
    setRowCount(RowCount() - 1);
}

void TKvCustomGrid::setColor(const QColor &value)
{
    // No equality check here: the editor's base colour is updated too, so an open editor keeps the
    // same background as the cells.
    m_color = value;
    if (m_editor) {
        QPalette pal = m_editor->palette();
        pal.setColor(QPalette::Base, m_color);
        m_editor->setPalette(pal);
    }
    invalidateGrid();
}

void TKvCustomGrid::setFixedColor(const QColor &value)
{
    // Setting the same colour again costs no repaint.
    if (m_fixedColor == value)
        return;
    m_fixedColor = value;
    invalidateGrid();
}

void TKvCustomGrid::setFontColor(const QColor &value)
{
    m_fontColor = value;
    invalidateGrid();
}

void TKvCustomGrid::setDefaultDrawing(bool value)
{
    if (m_defaultDrawing == value)
        return;
    m_defaultDrawing = value;
    invalidateGrid();
}

void TKvCustomGrid::setCtl3D(bool value)
{
    if (m_ctl3D == value)
        return;
    m_ctl3D = value;
    invalidateGrid();
}

void TKvCustomGrid::setScrollBars(TScrollStyle value)
{
    // ssNone turns both bars off; updateScrollRange also reads m_scrollBars to decide whether to
    // keep room for a bar.
    if (m_scrollBars == value)
        return;
    m_scrollBars = value;
    setHorizontalScrollBarPolicy((value == ssHorizontal || value == ssBoth)
                                     ? Qt::ScrollBarAsNeeded
                                     : Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy((value == ssVertical || value == ssBoth) ? Qt::ScrollBarAsNeeded
                                                                        : Qt::ScrollBarAlwaysOff);
    updateScrollRange();
}

void TKvCustomGrid::setBorderStyle(TBorderStyle value)
{
    if (m_borderStyle == value)
        return;
    m_borderStyle = value;
    // bsSingle gives the sunken panel frame set in the constructor; bsNone removes the frame.
    setFrameStyle(value == bsSingle ? (QFrame::StyledPanel | QFrame::Sunken) : QFrame::NoFrame);
}

// ---------------------------------------------------------------------------------------
// Hooks

bool TKvCustomGrid::SelectCell(int, int)
{
    // The default hooks allow every cell, give no mask or text and ignore moves; TKvDrawGrid
    // overrides them to call its event callbacks.
    return true;
}

QString TKvCustomGrid::GetEditMask(int, int)
{
    return QString();
}

QString TKvCustomGrid::GetEditText(int, int)
{
    return QString();
}

void TKvCustomGrid::SetEditText(int, int, const QString &) {}

void TKvCustomGrid::ColumnMoved(int, int) {}

void TKvCustomGrid::RowMoved(int, int) {}

void TKvCustomGrid::TopLeftChanged()
{
    // The open editor follows its cell to the new place.
    if (m_editor && m_editor->isVisible() && EditorMayShow())
        m_editor->moveTo(CellRect(Col(), Row()), false);
}

// ---------------------------------------------------------------------------------------
// Model notifications

void TKvCustomGrid::invalidateCells(const QRect &cells)
{
    // While the single column is shifted by a pixel offset, paintEvent draws cells at
    // FixedBoundary minus that offset, so the whole viewport is repainted rather than a rectangle
    // from BoxRect.
    if (m_model.colOffset() != 0) {
        viewport()->update();
        return;
    }
    // includeLine true repaints the grid lines around the cells as well; an empty rectangle means
    // the cells are out of view and nothing is repainted.
    const QRect r = m_model.BoxRect(cells, true);
    if (!r.isEmpty())
        viewport()->update(r);
}

void TKvCustomGrid::invalidateGrid()
{
    viewport()->update();
}

void TKvCustomGrid::invalidateFrom(const QPoint &pixel)
{
    // A negative part means that axis was not asked for. For pixel (100, -1) only the band from x
    // 100 to the right edge, at full height, is repainted.
    const QRect all = viewport()->rect();
    if (pixel.x() >= 0)
        viewport()->update(QRect(QPoint(pixel.x(), 0), all.bottomRight()));
    if (pixel.y() >= 0)
        viewport()->update(QRect(QPoint(0, pixel.y()), all.bottomRight()));
}

void TKvCustomGrid::topLeftMoved(const QPoint &)
{
    // Every scrollable cell has moved, so the bars show the new position, the whole viewport is
    // repainted, and the hook then lets the editor follow its cell.
    updateScrollPos();
    viewport()->update();
    TopLeftChanged();
}

void TKvCustomGrid::hideEditor()
{
    HideEditor();
}

void TKvCustomGrid::sizesChanged(bool)
{
    // New widths or heights change the scroll range; an open editor is fitted again to its cell.
    updateScrollRange();
    if (m_editor && m_editor->isVisible())
        UpdateEdit();
}

void TKvCustomGrid::scrollRangeChanged()
{
    updateScrollRange();
}

void TKvCustomGrid::linesMoved(bool columns, int from, int to)
{
    // The model has already moved its sizes; this only tells the hook and repaints.
    if (columns)
        ColumnMoved(from, to);
    else
        RowMoved(from, to);
    viewport()->update();
}

// ---------------------------------------------------------------------------------------
// Scroll bars

void TKvCustomGrid::updateScrollRange()
{
    // Setting the ranges can show or hide a bar, which resizes the viewport and calls resizeEvent,
    // which calls this again; the flag makes that nested call return at once.
    if (m_updatingScrollBars)
        return;
    m_updatingScrollBars = true;
    const bool hasH = m_scrollBars == ssHorizontal || m_scrollBars == ssBoth;
    const bool hasV = m_scrollBars == ssVertical || m_scrollBars == ssBoth;
    // Work as if there were no bars, then take their room where they show.
    const int barW = style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, this);
    // The area inside the frame, before any bar has taken room from it.
    const QSize full = contentsRect().size();
    QSize client = full;
    // Each lambda first sets the trial client size, so the model's answer is computed for that
    // size; a bar that is turned off always answers 0.
    auto horzMax = [&] {
        m_model.setClientSize(client);
        return hasH ? m_model.horzScrollBar().max : 0;
    };
    auto vertMax = [&] {
        m_model.setClientSize(client);
        return hasV ? m_model.vertScrollBar().max : 0;
    };
    // Two passes, because each bar can make the other needed. Example: 320x120 fits all columns,
    // so hMax is 0; the rows do not fit, so vMax is above 0 and the width shrinks by barW; the
    // columns may then no longer fit, hMax is asked again and the height shrinks too.
    int hMax = horzMax();
    if (hMax > 0)
        client.rheight() = full.height() - barW;
    const int vMax = vertMax();
    if (vMax > 0) {
        client.rwidth() = full.width() - barW;
        hMax = horzMax();
        if (hMax > 0)
            client.rheight() = full.height() - barW;
    }
    horizontalScrollBar()->setRange(0, hMax);
    verticalScrollBar()->setRange(0, vMax);
    // The final client size, with the room of the shown bars removed, is the one all later layout
    // uses.
    m_model.setClientSize(client);
    // Cleared before clampTopLeft, whose notifications may ask for the scroll range again and must
    // not be turned away.
    m_updatingScrollBars = false;
    m_model.clampTopLeft();
    updateScrollPos();
}

void TKvCustomGrid::updateScrollPos()
{
    // Writing the values back must not make the bars signal again, since the model already holds
    // these positions.
    const QSignalBlocker bh(horizontalScrollBar());
    const QSignalBlocker bv(verticalScrollBar());
    const TGridScrollBar h = m_model.horzScrollBar();
    const TGridScrollBar v = m_model.vertScrollBar();
    // A bar with max 0 is hidden, so its value is left alone.
    if (h.max > 0)
        horizontalScrollBar()->setValue(h.pos);
    if (v.max > 0)
        verticalScrollBar()->setValue(v.pos);
}

void TKvCustomGrid::onScrollAction(bool horz, int action)
{
    // Qt's slider actions are mapped to the model's scroll codes; any other action is ignored.
    QScrollBar *bar = horz ? horizontalScrollBar() : verticalScrollBar();
    TGridScrollCode code;
    switch (action) {
    case QAbstractSlider::SliderSingleStepAdd:
        code = scLineDown;
        break;
    case QAbstractSlider::SliderSingleStepSub:
        code = scLineUp;
        break;
    case QAbstractSlider::SliderPageStepAdd:
        code = scPageDown;
        break;
    case QAbstractSlider::SliderPageStepSub:
        code = scPageUp;
        break;
    case QAbstractSlider::SliderToMinimum:
        code = scTop;
        break;
    case QAbstractSlider::SliderToMaximum:
        code = scBottom;
        break;
    case QAbstractSlider::SliderMove:
        // A move while the thumb is held is tracking; a move without it, such as a wheel turn on
        // the bar, is a final position.
        code = bar->isSliderDown() ? scThumbTrack : scThumbPosition;
        break;
    default:
        return;
    }
    // Using a bar takes focus to the grid unless the grid or its editor already has it, so keys
    // then go to the grid.
    if (isVisible() && focusPolicy() != Qt::NoFocus && !hasFocus() &&
        !(m_editor && m_editor->hasFocus()))
        setFocus(Qt::OtherFocusReason);
    // At actionTriggered time sliderPosition already holds the position the action aims at, while
    // the bar's value still holds the old one.
    m_model.scrollRequest(horz, code, bar->sliderPosition(),
                          fontMetrics().horizontalAdvance(QLatin1Char('0')));
    // The bar shows the cell position, not where the mouse left the thumb.
    if (code != scThumbTrack || (m_model.Options() & goThumbTracking)) {
        // The thumb snaps to the model's whole-cell position; while tracking without
        // goThumbTracking it stays under the mouse, and the model's position is written on
        // sliderReleased.
        const TGridScrollBar state = horz ? m_model.horzScrollBar() : m_model.vertScrollBar();
        bar->setSliderPosition(state.pos);
    }
}

// Left empty so the base class does not shift viewport pixels; the model moves by whole cells and
// topLeftMoved repaints.
void TKvCustomGrid::scrollContentsBy(int, int)
{
    // Scrolling is by whole cells and handled by the model.
}

// ---------------------------------------------------------------------------------------
// Painting

void TKvCustomGrid::resizeEvent(QResizeEvent *event)
{
    // A new size changes the client area, so the ranges, and with them the top-left, are worked
    // out again and an open editor is refitted.
    QAbstractScrollArea::resizeEvent(event);
    updateScrollRange();
    if (m_editor && m_editor->isVisible())
        UpdateEdit();
}

void TKvCustomGrid::showEvent(QShowEvent *event)
{
    QAbstractScrollArea::showEvent(event);
    // Ranges are worked out again once the widget is shown and its frame and style metrics are
    // final.
    updateScrollRange();
}

void TKvCustomGrid::drawLines(QPainter &p, const TGridDrawInfo &info, bool doHorz, bool doVert,
                              int col, int row, const QRect &bounds, const QColor &onColor,
                              const QColor &offColor)
{
    // bounds: left, top, right and bottom pixel bounds of the area (right/bottom exclusive).
    const int b[4] = {bounds.left(), bounds.top(), bounds.left() + bounds.width(),
                      bounds.top() + bounds.height()};
    // An area with no width or no height has no lines to draw.
    if (b[0] == b[2] || b[1] == b[3])
        return;
    // Draws one axis's lines, the first one after the first cell. With the area's left at 0, line
    // width 1 (half is 0) and columns of 64, the first vertical line is at x 64 and the next at 64
    // + 64 + 1 = 129, matching the cell steps used by drawCells.
    auto axisLines = [&](const TGridAxisDrawInfo &axis, bool horz, int cell, bool useOn) {
        if (axis.EffectiveLineWidth == 0)
            return;
        // major is the pixel axis the lines step along: x for vertical lines (horz true), y for
        // horizontal ones.
        const int major = horz ? 0 : 1;
        QPen pen(useOn ? onColor : offColor);
        pen.setWidth(m_model.GridLineWidth());
        if (m_model.GridLineWidth() > 1) {
            pen.setCapStyle(Qt::FlatCap);
            pen.setJoinStyle(Qt::MiterJoin);
        }
        p.setPen(pen);
        // Centred on the line's own width, so a wide pen covers the gap between cells rather than
        // the cells.
        int line = b[major] + (axis.EffectiveLineWidth >> 1) + m_model.extent(horz, cell);
        const int startMinor = b[major ^ 1];
        const int stopMinor = b[2 + (major ^ 1)] - 1;
        // The line may start up to one line width past the area, so the line closing the last cell
        // at the edge is still drawn.
        const int stopMajor = b[2 + major] + axis.EffectiveLineWidth;
        for (;;) {
            if (horz)
                p.drawLine(line, startMinor, line, stopMinor);
            else
                p.drawLine(startMinor, line, stopMinor, line);
            int incr;
            do { // hidden cells need no line of their own
                ++cell;
                incr = m_model.extent(horz, cell) + axis.EffectiveLineWidth;
            } while (incr <= 0 && cell <= axis.LastFullVisibleCell);
            line += incr;
            // Stops past the area or after the last fully visible cell.
            if (line > stopMajor || cell > axis.LastFullVisibleCell)
                break;
        }
    };
    // Lines that are on win at crossings.
    if (!doHorz) {
        // The pair drawn last lies on top at crossings; with horizontal lines off they go first in
        // the off colour, so the vertical lines cover them.
        axisLines(info.Vert, false, row, doHorz);
        axisLines(info.Horz, true, col, doVert);
    } else {
        axisLines(info.Horz, true, col, doVert);
        axisLines(info.Vert, false, row, doHorz);
    }
}

void TKvCustomGrid::drawCells(QPainter &p, const TGridDrawInfo &info, const QRegion &clip, int col,
                              int row, int startX, int startY, int stopX, int stopY,
                              const QColor &color, TGridDrawState include)
{
    // Walks rows from row at startY and columns from col at startX, stepping by each extent plus
    // the line width, until the stop pixel or the last row or column.
    const QRect sel = Selection();
    const bool active = isActiveControl();
    const TGridOptions options = m_model.Options();
    int curRow = row;
    int top = startY;
    while (top < stopY && curRow < RowCount()) {
        const int height = m_model.RowHeights(curRow);
        int curCol = col;
        int left = startX;
        while (left < stopX && curCol < ColCount()) {
            const int width = m_model.ColWidths(curCol);
            const QRect where(left, top, width, height);
            // Cells of zero size and cells outside the paint region are not drawn, but their place
            // is still stepped over.
            if (width > 0 && height > 0 && clip.intersects(where)) {
                TGridDrawState state = include;
                if (active && curRow == Row() && curCol == Col())
                    state |= gdFocused;
                if (sel.contains(curCol, curRow))
                    state |= gdSelected;
                // The focused cell is not drawn while editing in editor mode, because the editor
                // covers it.
                if (!(state & gdFocused) || !(options & goEditing) || !m_editorMode) {
                    // The font is set again for each cell, since DrawCell may change the canvas
                    // font and brush.
                    m_canvas.Font = TKvFont(font(), m_fontColor);
                    if (m_defaultDrawing) {
                        // The focused cell keeps the normal colour unless goDrawFocusSelected or
                        // goRowSelect is set. With three cells selected and the current one among
                        // them, the other two get the highlight and the current one gets the cell
                        // colour and a focus rectangle.
                        if ((state & gdSelected) &&
                            (!(state & gdFocused) ||
                             (options & (goDrawFocusSelected | goRowSelect)))) {
                            m_canvas.Brush = QBrush(m_highLightBackColor);
                            m_canvas.Font.Color = m_highLightTextColor;
                        } else {
                            m_canvas.Brush = QBrush(color);
                        }
                        p.fillRect(where, m_canvas.Brush);
                    }
                    // The hook draws over the filled background; with default drawing off it
                    // paints the whole cell itself.
                    DrawCell(curCol, curRow, where, state);
                    if (m_defaultDrawing && (state & gdFixed) && m_ctl3D &&
                        (options & (goFixedVertLine | goFixedHorzLine))) {
                        // Raised inner edge, reaching over the grid line on the open side.
                        QRect r = where;
                        const bool vert = options & goFixedVertLine;
                        const bool hor = options & goFixedHorzLine;
                        if (!vert)
                            r.setRight(r.right() + info.Horz.EffectiveLineWidth);
                        else if (!hor)
                            r.setBottom(r.bottom() + info.Vert.EffectiveLineWidth);
                        // Shadow on the right and bottom, highlight on the left and top; where
                        // both edges are drawn the highlight stops one pixel short, so the shadow
                        // keeps its corner.
                        p.setPen(KvColor::clBtnShadow);
                        if (vert)
                            p.drawLine(r.right(), r.top(), r.right(), r.bottom());
                        if (hor)
                            p.drawLine(r.left(), r.bottom(), r.right(), r.bottom());
                        p.setPen(KvColor::clBtnHighlight);
                        if (vert)
                            p.drawLine(r.left(), r.top(), r.left(), r.bottom() - (hor ? 1 : 0));
                        if (hor)
                            p.drawLine(r.left(), r.top(), r.right() - (vert ? 1 : 0), r.top());
                    }
                    // No focus rectangle when goEditing and goAlwaysShowEditor are both set, since
                    // the editor covers the cell, nor in row selection, where paintEvent draws one
                    // around the whole row.
                    if (m_defaultDrawing && (state & gdFocused) &&
                        (options & (goEditing | goAlwaysShowEditor)) !=
                            (goEditing | goAlwaysShowEditor) &&
                        !(options & goRowSelect)) {
                        drawFocusRect(p, where);
                    }
                }
            }
            left += width + info.Horz.EffectiveLineWidth;
            ++curCol;
        }
        top += height + info.Vert.EffectiveLineWidth;
        ++curRow;
    }
}

void TKvCustomGrid::paintEvent(QPaintEvent *event)
{
    QPainter p(viewport());
    // DrawCell reaches the painter through the canvas; it is cleared at the end so no stale
    // painter is kept.
    m_canvas.Painter = &p;
    // The layout is worked out afresh for every paint from the model's current client size.
    const TGridDrawInfo info = m_model.calcDrawInfo();
    const QRegion clip = event->region();
    const TGridOptions options = m_model.Options();
    const int leftCol = LeftCol();
    const int topRow = TopRow();
    const int colOffset = m_model.colOffset();

    if (info.Horz.EffectiveLineWidth > 0 || info.Vert.EffectiveLineWidth > 0) {
        // When the line colour equals the background (alpha ignored) the reverse colour is used,
        // so lines stay visible.
        QColor line = m_lineColor;
        if (m_color.rgb() == m_lineColor.rgb())
            line = m_reverseLineColor;
        const bool fixedHorz = options & goFixedHorzLine;
        const bool fixedVert = options & goFixedVertLine;
        // Fixed areas draw their lines on in black and off in the fixed colour, which then blends
        // into the fixed cells. The top band starts at leftCol and the left band at topRow, so
        // they scroll with the body.
        drawLines(p, info, fixedHorz, fixedVert, 0, 0,
                  QRect(0, 0, info.Horz.FixedBoundary, info.Vert.FixedBoundary), KvColor::clBlack,
                  m_fixedColor);
        drawLines(p, info, fixedHorz, fixedVert, leftCol, 0,
                  QRect(info.Horz.FixedBoundary, 0,
                        info.Horz.GridBoundary - info.Horz.FixedBoundary, info.Vert.FixedBoundary),
                  KvColor::clBlack, m_fixedColor);
        drawLines(p, info, fixedHorz, fixedVert, 0, topRow,
                  QRect(0, info.Vert.FixedBoundary, info.Horz.FixedBoundary,
                        info.Vert.GridBoundary - info.Vert.FixedBoundary),
                  KvColor::clBlack, m_fixedColor);
        // The scrollable area follows goHorzLine and goVertLine; off lines take the cell colour.
        drawLines(p, info, options & goHorzLine, options & goVertLine, leftCol, topRow,
                  QRect(info.Horz.FixedBoundary, info.Vert.FixedBoundary,
                        info.Horz.GridBoundary - info.Horz.FixedBoundary,
                        info.Vert.GridBoundary - info.Vert.FixedBoundary),
                  line, m_color);
    }

    // Cells in the same four areas. The top band and the body start at FixedBoundary minus the
    // column offset, which shifts the single column left in single-column mode.
    drawCells(p, info, clip, 0, 0, 0, 0, info.Horz.FixedBoundary, info.Vert.FixedBoundary,
              m_fixedColor, gdFixed);
    drawCells(p, info, clip, leftCol, 0, info.Horz.FixedBoundary - colOffset, 0,
              info.Horz.GridBoundary, info.Vert.FixedBoundary, m_fixedColor, gdFixed);
    drawCells(p, info, clip, 0, topRow, 0, info.Vert.FixedBoundary, info.Horz.FixedBoundary,
              info.Vert.GridBoundary, m_fixedColor, gdFixed);
    drawCells(p, info, clip, leftCol, topRow, info.Horz.FixedBoundary - colOffset,
              info.Vert.FixedBoundary, info.Horz.GridBoundary, info.Vert.GridBoundary, m_color,
              TGridDrawState());

    // In row selection one focus rectangle goes around the whole selected block, after the cells
    // so nothing paints over it.
    if ((options & goRowSelect) && m_defaultDrawing && isActiveControl()) {
        const QRect sel = Selection();
        const QRect r = m_model.BoxRect(sel);
        if (!r.isEmpty()) {
            drawFocusRect(p, r);
        }
    }

    // The area right of the last column and below the last row.
    if (info.Horz.GridBoundary < info.Horz.GridExtent)
        p.fillRect(QRect(info.Horz.GridBoundary, 0, info.Horz.GridExtent - info.Horz.GridBoundary,
                         info.Vert.GridBoundary),
                   m_color);
    if (info.Vert.GridBoundary < info.Vert.GridExtent)
        p.fillRect(QRect(0, info.Vert.GridBoundary, info.Horz.GridExtent,
                         info.Vert.GridExtent - info.Vert.GridBoundary),
                   m_color);

    // The overlay comes last so its inverted lines lie over the cells.
    paintOverlay(p, info);
    m_canvas.Painter = nullptr;
}

void TKvCustomGrid::paintOverlay(QPainter &p, const TGridDrawInfo &info)
{
    // The sizing line and the move indicator, drawn by inverting pixels.
    if (m_gridState == gsNormal || m_gridState == gsSelecting)
        return;
    p.save();
    p.setCompositionMode(QPainter::RasterOp_SourceXorDestination);
    QPen pen(Qt::white);
    pen.setStyle(Qt::DotLine);
    // Sizing shows a one-pixel dotted line at the dragged boundary, across the height or width of
    // the cells shown.
    if (m_gridState == gsColSizing || m_gridState == gsRowSizing) {
        pen.setWidth(1);
        p.setPen(pen);
        if (m_gridState == gsColSizing)
            p.drawLine(m_sizingPos, 0, m_sizingPos, info.Vert.GridBoundary - 1);
        else
            p.drawLine(0, m_sizingPos, info.Horz.GridBoundary - 1, m_sizingPos);
    } else {
        // Moving shows a five-pixel line at the edge where the line will land.
        pen.setWidth(5);
        p.setPen(pen);
        const QSize client = viewport()->size();
        if (m_gridState == gsRowMoving) {
            const QRect r = CellRect(0, m_movePos);
            // Moving forward puts the mark after the target, moving back before it. Moving row 2
            // to row 5 draws it along the bottom of row 5.
            const int pos = m_movePos > m_moveIndex ? r.bottom() + 1 : r.top();
            p.drawLine(0, pos, client.width(), pos);
        } else {
            const QRect r = CellRect(m_movePos, 0);
            const int pos = m_movePos > m_moveIndex ? r.right() + 1 : r.left();
            p.drawLine(pos, 0, pos, client.height());
        }
    }
    p.restore();
}

// ---------------------------------------------------------------------------------------
// Editor upkeep

bool TKvCustomGrid::isActiveControl() const
{
    // The window's focus widget stays set while the window is inactive, so the grid still counts
    // as active and keeps its focus drawing then.
    const QWidget *focus = window()->focusWidget();
    return focus && (focus == this || (m_editor && focus == m_editor));
}

bool TKvCustomGrid::EditorMayShow() const
{
    const TGridOptions o = m_model.Options();
    // The editor shows only with goEditing, without row selection, in editor mode, and either
    // always or while the grid or its editor has focus.
    return (o & goEditing) && !(o & goRowSelect) && m_editorMode &&
           ((o & goAlwaysShowEditor) || isActiveControl());
}

void TKvCustomGrid::UpdateEdit()
{
    // Ties the editor to the current cell, loads that cell's text and selects all of it, so typing
    // replaces the text.
    auto load = [this] {
        m_model.setEditorCell(m_model.current());
        m_editor->ReloadEditorText();
        m_editor->selectAll();
    };
    if (!EditorMayShow())
        return;
    // The editor is created on the first occasion it may show.
    if (!m_editor) {
        m_editor = new TInplaceEdit(this);
        QPalette pal = m_editor->palette();
        pal.setColor(QPalette::Base, m_color);
        m_editor->setPalette(pal);
        load();
    } else if (m_model.editorCell() != m_model.current()) {
        HideEdit();
        load();
    }
    // Checked again because the hooks run above can change the conditions before the editor is
    // placed.
    if (EditorMayShow())
        m_editor->moveTo(CellRect(Col(), Row()), true);
}

void TKvCustomGrid::CommitEditor()
{
    // Nothing is written when there is no editor or no loaded cell, that is a cell part below 0.
    const QPoint cell = m_model.editorCell();
    if (!m_editor || cell.x() < 0 || cell.y() < 0)
        return;
    SetEditText(cell.x(), cell.y(), m_editor->text());
    // The editor then shows what the cell stores (a column format may have turned the text
    // into a number), so that what a command books is what is seen.
    if (m_model.editorCell() == cell) {
        // Only when the hook left the editor on the same cell.
        const QString stored = GetEditText(cell.x(), cell.y());
        if (m_editor->text() != stored) {
            m_editor->setText(stored);
            m_editor->selectAll();
        }
    }
}

void TKvCustomGrid::HideEdit()
{
    if (!m_editor)
        return;
    // If writing fails, the editor is still detached from its cell and hidden before the error
    // goes on, so it is not left open on that cell.
    try {
        CommitEditor();
    } catch (...) {
        m_model.setEditorCell(QPoint(-1, -1));
        m_editor->hideEditor();
        throw;
    }
    m_model.setEditorCell(QPoint(-1, -1));
    m_editor->hideEditor();
}

void TKvCustomGrid::ShowEditor()
{
    // ShowEditor and HideEditor set editor mode; HideEdit alone only hides the open editor and
    // leaves the mode as it is.
    m_editorMode = true;
    UpdateEdit();
}

void TKvCustomGrid::HideEditor()
{
    // Leaving editor mode first means UpdateEdit, run from the hooks, will not reopen the editor.
    m_editorMode = false;
    HideEdit();
}

void TKvCustomGrid::setEditingActive(bool value)
{
    // Used by F2: true opens the editor with the caret at the end, false closes it.
    if (!value) {
        HideEditor();
    } else {
        ShowEditor();
        if (m_editor) // F2: the caret at the end, to add to the text
            m_editor->Deselect();
    }
}

void TKvCustomGrid::InvalidateEditor()
{
    // Clearing the cell makes UpdateEdit find it different from the current one: HideEdit then
    // writes nothing, since the cell is below 0, and the cell's text is loaded fresh, dropping
    // what was typed.
    m_model.setEditorCell(QPoint(-1, -1));
    UpdateEdit();
}

// ---------------------------------------------------------------------------------------
// Focus

void TKvCustomGrid::focusInEvent(QFocusEvent *event)
{
    QAbstractScrollArea::focusInEvent(event);
    // OnEnter is raised once per entry; exitGrid clears the flag, so focus moving between the grid
    // and its editor does not raise it again.
    if (!m_hadFocus) {
        m_hadFocus = true;
        if (OnEnter)
            OnEnter(this);
    }
    // While the editor's handingFocus property is set, the selection is not repainted and the
    // editor not refitted; the property is cleared afterwards either way.
    if (!m_editor || !m_editor->property("handingFocus").toBool()) {
        invalidateCells(Selection());
        UpdateEdit();
    }
    if (m_editor)
        m_editor->setProperty("handingFocus", false);
}

void TKvCustomGrid::focusOutEvent(QFocusEvent *event)
{
    QAbstractScrollArea::focusOutEvent(event);
    if (m_gridState != gsNormal) // sizing, moving or selecting ends
        cancelMode();
    invalidateCells(Selection());
    // At this point the application's focus widget is already the widget that received focus.
    QWidget *now = QApplication::focusWidget();
    // The editor's text is written back and the editor hidden unless focus went to the editor.
    if (m_editor && now != m_editor)
        HideEdit();
    // Only leaving both the grid and its editor, for a reason that counts, ends the visit.
    if ((!now || (now != this && now != m_editor)) && isExitReason(event->reason()))
        exitGrid();
}

void TKvCustomGrid::editorFocusOut(QFocusEvent *event)
{
    // Focus passing from the editor back to the grid is not an exit.
    if (QApplication::focusWidget() == this)
        return;
    if (isExitReason(event->reason()))
        exitGrid();
}

void TKvCustomGrid::exitGrid()
{
    // Without a matching entry there is nothing to end, so OnExit comes at most once per OnEnter.
    if (!m_hadFocus)
        return;
    m_hadFocus = false;
    // Written back before OnExit, so the handler finds the edited value in the cell.
    CommitEditor();
    if (OnExit)
        OnExit(this);
    // With goAlwaysShowEditor the editor stays open after leaving.
    if (!(m_model.Options() & goAlwaysShowEditor))
        HideEditor();
    viewport()->update();
}

// ---------------------------------------------------------------------------------------
// Keyboard

bool TKvCustomGrid::event(QEvent *event)
{
    // Tab moves within the grid only with goTabs and without row selection.
    const bool tabs = (m_model.Options() & goTabs) && !(m_model.Options() & goRowSelect);
    // Keys the grid claims are taken at the shortcut stage, so they arrive as a key press instead
    // of firing a shortcut.
    if (event->type() == QEvent::ShortcutOverride &&
        claimedByGrid(static_cast<QKeyEvent *>(event))) {
        event->accept(); // Enter and Esc belong to the grid, never to a dialog
        return true;
    }
    if (event->type() == QEvent::KeyPress) {
        auto *ke = static_cast<QKeyEvent *>(event);
        // QWidget::event would use Tab to move focus before keyPressEvent runs, so the key is
        // handed to keyPressEvent directly.
        if (tabs && (ke->key() == Qt::Key_Tab || ke->key() == Qt::Key_Backtab)) {
            keyPressEvent(ke); // Tab moves within the grid instead of to the next control
            return true;
        }
    }
    return QAbstractScrollArea::event(event);
}

void TKvCustomGrid::gridKeyDown(int &key, Qt::KeyboardModifiers shift)
{
    // The handler may set key to 0 to keep the grid from acting on it.
    if (OnKeyDown)
        OnKeyDown(this, key, shift);
    if (key != 0)
        doKeyDown(key, shift);
}

void TKvCustomGrid::doKeyDown(int key, Qt::KeyboardModifiers shift)
{
    const TGridOptions options = m_model.Options();
    const TGridDrawInfo info = m_model.calcDrawInfo();
    // A page is the scrollable cells from the left column to the last fully visible one, at least
    // 1; with LeftCol 1 and the last full column 4 it is 3.
    const int pageWidth = std::max(1, info.Horz.LastFullVisibleCell - LeftCol());
    const int pageHeight = std::max(1, info.Vert.LastFullVisibleCell - TopRow());
    QPoint cur = m_model.current();
    QPoint tl = m_model.topLeft();
    // With Ctrl, Up and Down scroll only the view, Left and Right move cell and view by a page,
    // Page Up and Page Down go to the top or bottom row shown, Home and End to the first or last
    // cell.
    if (shift & Qt::ControlModifier) {
        switch (key) {
        case VK_UP:
            tl.ry() -= 1;
            break;
        case VK_DOWN:
            tl.ry() += 1;
            break;
        case VK_LEFT:
            if (!(options & goRowSelect)) {
                cur.rx() -= pageWidth;
                tl.rx() -= pageWidth;
            }
            break;
        case VK_RIGHT:
            if (!(options & goRowSelect)) {
                cur.rx() += pageWidth;
                tl.rx() += pageWidth;
            }
            break;
        case VK_PRIOR:
            cur.setY(TopRow());
            break;
        case VK_NEXT:
            cur.setY(info.Vert.LastFullVisibleCell);
            break;
        case VK_HOME:
            cur = QPoint(FixedCols(), FixedRows());
            break;
        case VK_END:
            cur = QPoint(ColCount() - 1, RowCount() - 1);
            break;
        }
    } else {
        switch (key) {
        case VK_UP:
            cur.ry() -= 1;
            break;
        case VK_DOWN:
            cur.ry() += 1;
            break;
        case VK_LEFT:
            if (options & goRowSelect)
                cur.ry() -= 1;
            else
                cur.rx() -= 1;
            break;
        case VK_RIGHT:
            if (options & goRowSelect)
                cur.ry() += 1;
            else
                cur.rx() += 1;
            break;
        // Cell and view move together, so the current cell keeps its place on screen.
        case VK_NEXT:
            cur.ry() += pageHeight;
            tl.ry() += pageHeight;
            break;
        case VK_PRIOR:
            cur.ry() -= pageHeight;
            tl.ry() -= pageHeight;
            break;
        case VK_HOME:
            if (options & goRowSelect)
                cur.setY(FixedRows());
            else
                cur.setX(FixedCols());
            break;
        case VK_END:
            if (options & goRowSelect)
                cur.setY(RowCount() - 1);
            else
                cur.setX(ColCount() - 1);
            break;
        // Tab wraps at the row ends: with 5 columns and 1 fixed, Tab on (4,2) goes to (1,3), and
        // past the last row it wraps to the first scrollable row.
        case VK_TAB:
            if (!(shift & Qt::AltModifier)) {
                if (shift & Qt::ShiftModifier) {
                    cur.rx() -= 1;
                    if (cur.x() < FixedCols()) {
                        cur.setX(ColCount() - 1);
                        cur.ry() -= 1;
                        if (cur.y() < FixedRows())
                            cur.setY(RowCount() - 1);
                    }
                    // Shift is cleared so Shift+Tab moves the anchor too instead of extending the
                    // selection.
                    shift &= ~Qt::ShiftModifier;
                } else {
                    cur.rx() += 1;
                    if (cur.x() >= ColCount()) {
                        cur.setX(FixedCols());
                        cur.ry() += 1;
                        if (cur.y() >= RowCount())
                            cur.setY(FixedRows());
                    }
                }
            }
            break;
        case VK_F2:
            setEditingActive(true);
            break;
        }
    }
    // The top-left is kept between the fixed counts and the furthest top-left that still shows the
    // last cell; std::max keeps the range valid when that furthest value is below the fixed count.
    const QPoint max = m_model.calcMaxTopLeft(QPoint(ColCount() - 1, RowCount() - 1), info);
    tl.setX(std::clamp(tl.x(), FixedCols(), std::max(FixedCols(), max.x())));
    tl.setY(std::clamp(tl.y(), FixedRows(), std::max(FixedRows(), max.y())));
    m_model.setTopLeft(tl);
    // The current cell is kept inside the scrollable cells.
    cur.setX(std::clamp(cur.x(), FixedCols(), ColCount() - 1));
    cur.setY(std::clamp(cur.y(), FixedRows(), RowCount() - 1));
    // The anchor follows unless Shift is held, in which case the selection grows.
    if (cur != m_model.current())
        focusCell(cur.x(), cur.y(), !(shift & Qt::ShiftModifier));
}

void TKvCustomGrid::gridKeyPress(QChar &key)
{
    if (OnKeyPress)
        OnKeyPress(this, key);
    // Enter (13) toggles editor mode unless the editor is always shown, and the key is then
    // zeroed.
    if (!(m_model.Options() & goAlwaysShowEditor) && key == QChar(13)) {
        if (m_editorMode)
            HideEditor();
        else
            ShowEditor();
        key = QChar(0);
    }
}

void TKvCustomGrid::keyPressEvent(QKeyEvent *event)
{
    event->accept();
    // Keys with no mapping come back as 0 and skip the key-down path, but their text is still
    // handled.
    int key = fromQt(event->key());
    if (key != 0)
        gridKeyDown(key, modifiers(event));
    const QString text = event->text();
    if (text.isEmpty())
        return;
    QChar ch = text.at(0);
    if (ch == QChar(0x7f)) // Delete gives no character
        return;
    // Backspace or a printable character opens the editor and the same event is passed on, so the
    // first character is not lost; other control characters such as Enter go to gridKeyPress.
    if ((m_model.Options() & goEditing) && (ch == QChar(8) || ch.unicode() >= 32)) {
        // Typing into a cell starts editing: the editor gets the same character.
        ShowEditor();
        if (m_editor && m_editor->isVisible())
            m_editor->charKey(event);
        return;
    }
    gridKeyPress(ch);
}

void TKvCustomGrid::keyReleaseEvent(QKeyEvent *event)
{
    int key = fromQt(event->key());
    if (OnKeyUp && key != 0)
        OnKeyUp(this, key, modifiers(event));
    event->accept();
}

void TKvCustomGrid::inputMethodEvent(QInputMethodEvent *event)
{
    // An input method composing on the grid itself opens the editor and continues there.
    if ((m_model.Options() & goEditing) &&
        (!event->commitString().isEmpty() || !event->preeditString().isEmpty())) {
        // If the editor cannot show, the event goes to the base class instead.
        ShowEditor();
        if (m_editor && m_editor->isVisible()) {
            QCoreApplication::sendEvent(m_editor, event);
            return;
        }
    }
    QAbstractScrollArea::inputMethodEvent(event);
}

// ---------------------------------------------------------------------------------------
// Mouse

void TKvCustomGrid::mousePressEvent(QMouseEvent *event)
{
    const QPoint pos = event->position().toPoint();
    m_lastMouse = pos;
    // Any press first writes back and hides the open editor without leaving editor mode.
    HideEdit();
    // If focus could not be taken, the press is ignored, OnMouseDown included.
    if (focusPolicy() != Qt::NoFocus && isEnabled()) {
        setFocus(Qt::MouseFocusReason);
        if (!isActiveControl())
            return;
    }
    bool moveDrawn = false;
    if (event->button() == Qt::LeftButton) {
        if (m_editor)
            m_editor->gridClickTime.start();
        const Qt::KeyboardModifiers mods = event->modifiers();
        const TKvGridModel::SizingHit hit = m_model.sizingStateAtPoint(pos.x(), pos.y());
        // A boundary under the mouse starts sizing and wins over any cell click.
        if (hit.state != gsNormal) {
            m_gridState = hit.state;
            m_sizingIndex = hit.index;
            m_sizingPos = hit.pos;
            m_sizingOfs = hit.offset;
            viewport()->update();
            return;
        }
        const QPoint cell = MouseCoord(pos.x(), pos.y());
        const TGridOptions options = m_model.Options();
        // In a scrollable cell, with goEditing a click on the current cell opens the editor and
        // elsewhere moves the current cell; without editing it starts a selecting drag, with Shift
        // extending from the current cell.
        if (cell.x() >= FixedCols() && cell.y() >= FixedRows()) {
            if (options & goEditing) {
                if (cell == m_model.current()) {
                    ShowEditor();
                } else {
                    m_model.moveCurrent(cell.x(), cell.y(), true, true);
                    UpdateEdit();
                }
                if (OnClick)
                    OnClick(this);
            } else {
                m_gridState = gsSelecting;
                m_timer->start();
                if (mods & Qt::ShiftModifier)
                    m_model.moveAnchor(cell);
                else
                    m_model.moveCurrent(cell.x(), cell.y(), true, true);
            }
        } else if ((options & goRowMoving) && cell.x() >= 0 && cell.x() < FixedCols() &&
                   cell.y() >= FixedRows()) {
            // A press in a fixed column on a scrollable row starts moving that row; the mark
            // starts on the row itself.
            m_moveIndex = m_movePos = cell.y();
            m_gridState = gsRowMoving;
            viewport()->update();
            moveDrawn = true;
            m_timer->start();
        } else if ((options & goColMoving) && cell.y() >= 0 && cell.y() < FixedRows() &&
                   cell.x() >= FixedCols()) {
            // A press in a fixed row on a scrollable column starts moving that column.
            m_moveIndex = m_movePos = cell.x();
            m_gridState = gsColMoving;
            viewport()->update();
            moveDrawn = true;
            m_timer->start();
        }
    }
    // An error in OnMouseDown is caught here and only repaints when a move mark was just drawn.
    if (OnMouseDown) {
        try {
            OnMouseDown(this, event->button(), event->modifiers(), pos.x(), pos.y());
        } catch (...) {
            if (moveDrawn)
                viewport()->update();
        }
    }
}

void TKvCustomGrid::mouseDoubleClickEvent(QMouseEvent *event)
{
    const QPoint pos = event->position().toPoint();
    m_lastMouse = pos;
    HideEdit();
    if (focusPolicy() != Qt::NoFocus && isEnabled()) {
        setFocus(Qt::MouseFocusReason);
        if (!isActiveControl())
            return;
    }
    if (event->button() == Qt::LeftButton && OnDblClick)
        OnDblClick(this);
    if (OnMouseDown)
        OnMouseDown(this, event->button(), event->modifiers() | Qt::KeyboardModifier(0), pos.x(),
                    pos.y());
}

void TKvCustomGrid::moveAndScroll(int mouse, int cellHit, const QPoint &)
{
    const bool horz = m_gridState == gsColMoving;
    TGridDrawInfo info = m_model.calcDrawInfo();
    const TGridAxisDrawInfo *axis = horz ? &info.Horz : &info.Vert;
    // Nothing changes on the same cell, when already at the first scrollable cell with the mouse
    // over the fixed band, or at the last cell with the mouse past the cells.
    if (cellHit == m_movePos ||
        (m_movePos == axis->FixedCellCount && mouse < axis->FixedBoundary) ||
        (m_movePos == axis->GridCellCount - 1 && mouse > axis->GridBoundary))
        return;
    // Over the fixed band the view scrolls back one line unless already at the first scrollable
    // cell, and the layout is worked out again because the scroll changed it.
    if (mouse < axis->FixedBoundary) {
        if (m_movePos > axis->FixedCellCount) {
            m_model.scrollRequest(horz, scLineUp, 0);
            info = m_model.calcDrawInfo();
            axis = horz ? &info.Horz : &info.Vert;
        }
        cellHit = axis->FirstGridCell;
    } else if (mouse >= axis->FullVisBoundary) {
        if (m_movePos == axis->LastFullVisibleCell && m_movePos < axis->GridCellCount - 1) {
            m_model.scrollRequest(horz, scLineDown, 0);
            info = m_model.calcDrawInfo();
            axis = horz ? &info.Horz : &info.Vert;
        }
        cellHit = axis->LastFullVisibleCell;
    } else if (cellHit < 0) {
        // Where no cell is hit, the mark stays.
        cellHit = m_movePos;
    }
    m_movePos = cellHit;
    viewport()->update();
}

void TKvCustomGrid::mouseMoveEvent(QMouseEvent *event)
{
    const QPoint pos = event->position().toPoint();
    m_lastMouse = pos;
    const TGridDrawInfo info = m_model.calcDrawInfo();
    switch (m_gridState) {
    case gsSelecting:
    case gsColMoving:
    case gsRowMoving: {
        const QPoint cell = MouseCoord(pos.x(), pos.y());
        // Only scrollable cells up to one past the last fully visible, a partly shown cell, count;
        // beyond that the timer's autoScrollTick moves things.
        if (cell.x() >= FixedCols() && cell.y() >= FixedRows() &&
            cell.x() <= info.Horz.LastFullVisibleCell + 1 &&
            cell.y() <= info.Vert.LastFullVisibleCell + 1) {
            if (m_gridState == gsSelecting) {
                if (cell != m_model.anchor())
                    m_model.moveAnchor(cell);
            } else if (m_gridState == gsColMoving) {
                moveAndScroll(pos.x(), cell.x(), pos);
            } else {
                moveAndScroll(pos.y(), cell.y(), pos);
            }
        }
        break;
    }
    case gsColSizing:
        // The offset from the press keeps the line where it was grabbed instead of jumping to the
        // mouse.
        m_sizingPos = pos.x() + m_sizingOfs;
        viewport()->update();
        break;
    case gsRowSizing:
        m_sizingPos = pos.y() + m_sizingOfs;
        viewport()->update();
        break;
    default:
        // With no drag going on, the cursor shows split arrows over a boundary.
        setSizingCursor(pos);
        break;
    }
    if (OnMouseMove)
        OnMouseMove(this, event->modifiers(), pos.x(), pos.y());
}

void TKvCustomGrid::setSizingCursor(const QPoint &pos)
{
    const TKvGridModel::SizingHit hit = m_model.sizingStateAtPoint(pos.x(), pos.y());
    // Otherwise the viewport takes the widget's own cursor again.
    if (hit.state == gsColSizing)
        viewport()->setCursor(Qt::SplitHCursor);
    else if (hit.state == gsRowSizing)
        viewport()->setCursor(Qt::SplitVCursor);
    else
        viewport()->setCursor(cursor());
}

void TKvCustomGrid::mouseReleaseEvent(QMouseEvent *event)
{
    const QPoint pos = event->position().toPoint();
    m_lastMouse = pos;
    // Kept because the branches reset m_gridState before they are done.
    const TGridState state = m_gridState;
    try {
        switch (state) {
        case gsSelecting:
            // A last move takes the release position into the selection.
            mouseMoveEvent(event);
            m_timer->stop();
            UpdateEdit();
            if (OnClick)
                OnClick(this);
            break;
        case gsColSizing:
        case gsRowSizing: {
            m_gridState = gsNormal;
            viewport()->update();
            const bool horz = state == gsColSizing;
            // The model gives the line's new size from the released sizing position.
            const int size = m_model.resizeLine(horz, m_sizingIndex, m_sizingPos);
            // Sizes of 1 or less are ignored, leaving the line as it was.
            if (size > 1) {
                if (horz)
                    setColWidths(m_sizingIndex, size);
                else
                    setRowHeights(m_sizingIndex, size);
            }
            break;
        }
        case gsColMoving:
        case gsRowMoving:
            m_gridState = gsNormal;
            m_timer->stop();
            viewport()->update();
            // A drop on the starting place moves nothing.
            if (m_moveIndex != m_movePos) {
                if (state == gsColMoving)
                    m_model.moveColumn(m_moveIndex, m_movePos);
                else
                    m_model.moveRow(m_moveIndex, m_movePos);
            }
            UpdateEdit();
            break;
        default:
            UpdateEdit();
            break;
        }
        if (OnMouseUp)
            OnMouseUp(this, event->button(), event->modifiers(), pos.x(), pos.y());
    } catch (...) {
        // The state is reset even when a hook throws, then the error goes on.
        m_gridState = gsNormal;
        throw;
    }
    m_gridState = gsNormal;
    setSizingCursor(pos);
}

void TKvCustomGrid::autoScrollTick()
{
    const QPoint pos = m_lastMouse;
    const TGridDrawInfo info = m_model.calcDrawInfo();
    const QPoint cell = MouseCoord(pos.x(), pos.y());
    switch (m_gridState) {
    case gsColMoving:
        moveAndScroll(pos.x(), cell.x(), pos);
        break;
    case gsRowMoving:
        moveAndScroll(pos.y(), cell.y(), pos);
        break;
    case gsSelecting: {
        QPoint anchor = m_model.anchor();
        // While selecting, a mouse left of or above the cells, or past the last fully visible
        // cell, moves the anchor one cell per tick, stopping at the scrollable range's ends; at 60
        // ms that is about 16 cells a second.
        if (pos.x() < info.Horz.FixedBoundary && anchor.x() > FixedCols())
            anchor.rx() -= 1;
        else if (pos.x() > info.Horz.FullVisBoundary && anchor.x() < ColCount() - 1)
            anchor.rx() += 1;
        if (pos.y() < info.Vert.FixedBoundary && anchor.y() > FixedRows())
            anchor.ry() -= 1;
        else if (pos.y() > info.Vert.FullVisBoundary && anchor.y() < RowCount() - 1)
            anchor.ry() += 1;
        if (anchor != m_model.anchor())
            m_model.moveAnchor(anchor);
        break;
    }
    default:
        // In any other state the timer has nothing to do and stops.
        m_timer->stop();
        break;
    }
}

void TKvCustomGrid::cancelMode()
{
    // Ends sizing, moving or selecting without applying it; the repaint removes the overlay.
    m_timer->stop();
    m_gridState = gsNormal;
    viewport()->update();
}

void TKvCustomGrid::wheelEvent(QWheelEvent *event)
{
    // Only the vertical wheel counts; a horizontal-only turn is ignored so a parent can take it.
    const int delta = event->angleDelta().y();
    if (delta == 0) {
        event->ignore();
        return;
    }
    bool handled = false;
    const QPoint pos = event->position().toPoint();
    // Each event moves the current row by one, whatever the size of the turn, unless the handler
    // sets handled.
    if (delta < 0) {
        if (OnMouseWheelDown)
            OnMouseWheelDown(this, event->modifiers(), pos, handled);
        if (!handled && Row() < RowCount() - 1)
            setRow(Row() + 1);
    } else {
        if (OnMouseWheelUp)
            OnMouseWheelUp(this, event->modifiers(), pos, handled);
        if (!handled && Row() > FixedRows())
            setRow(Row() - 1);
    }
    event->accept();
}

// ---------------------------------------------------------------------------------------
// TKvDrawGrid

void TKvDrawGrid::DrawCell(int col, int row, const QRect &rect, TGridDrawState state)
{
    // Without a handler nothing is drawn beyond the default background.
    if (OnDrawCell)
        OnDrawCell(this, col, row, rect, state);
}

bool TKvDrawGrid::SelectCell(int col, int row)
{
    // Without a handler every cell may be selected.
    bool canSelect = true;
    if (OnSelectCell)
        OnSelectCell(this, col, row, canSelect);
    return canSelect;
}

QString TKvDrawGrid::GetEditMask(int col, int row)
{
    // Without a handler the mask, and likewise the text below, is empty.
    QString value;
    if (OnGetEditMask)
        OnGetEditMask(this, col, row, value);
    return value;
}

QString TKvDrawGrid::GetEditText(int col, int row)
{
    QString value;
    if (OnGetEditText)
        OnGetEditText(this, col, row, value);
    return value;
}

void TKvDrawGrid::SetEditText(int col, int row, const QString &value)
{
    if (OnSetEditText)
        OnSetEditText(this, col, row, value);
}

void TKvDrawGrid::ColumnMoved(int from, int to)
{
    if (OnColumnMoved)
        OnColumnMoved(this, from, to);
}

void TKvDrawGrid::RowMoved(int from, int to)
{
    if (OnRowMoved)
        OnRowMoved(this, from, to);
}

void TKvDrawGrid::TopLeftChanged()
{
    // The base class moves the editor first, so the handler sees it already at its new place.
    TKvCustomGrid::TopLeftChanged();
    if (OnTopLeftChanged)
        OnTopLeftChanged(this);
}
