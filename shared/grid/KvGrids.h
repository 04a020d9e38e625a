/*
 * Declares the grid widget as a scroll area whose counts, sizes, options, current cell and
 * selection all live in the TKvGridModel member. The widget's accessors forward to that model, and
 * the model calls back through the protected TKvGridObserver overrides to ask whether a cell may
 * be selected, to repaint cells, to hide the editor and to report moved lines or changed sizes.
 * Cells are painted through TKvCanvas, whose painter is set only while a paint runs. Input arrives
 * as Qt events on the grid or on its TInplaceEdit. The edit is a friend, so it can call the grid's
 * key handling, edit hooks, focus handling and wheel handling directly. TKvDrawGrid turns the
 * virtual hooks into std::function events.
 */
#pragma once

// The system's own grid control: TKvCustomGrid paints the cells that its model
// (TKvGridModel) lays out and answers keyboard and mouse; TKvDrawGrid turns the grid's hooks
// into events. TKvStringGrid (KvStringGrid.h) adds the cell texts.

#include "KvGridModel.h"
#include "KvGridTypes.h"

#include <QAbstractScrollArea>
#include <QBrush>
#include <QFont>
#include <QPen>
#include <functional>

class QPainter;
class QTimer;
class TInplaceEdit;

// A font with its colour, as the canvas and the colour events use it.
class TKvFont : public QFont
{
public:
    TKvFont() = default;
    // Pairs a font with the colour that text drawn in it takes, so one value carries both.
    TKvFont(const QFont &font, const QColor &color) : QFont(font), Color(color) {}
    QColor Color = KvColor::clWindowText;
};

// What DrawCell and the drawing events draw with; valid while the grid paints.
struct TKvCanvas
{
    // Null until the grid sets it for a paint, so hooks must not keep it beyond the call.
    QPainter *Painter = nullptr;
    QBrush Brush;
    TKvFont Font;
    QPen Pen;
};

using TNotifyEvent = std::function<void(QObject *Sender)>;
using TKeyEvent = std::function<void(QObject *Sender, int &Key, Qt::KeyboardModifiers Shift)>;
using TKeyPressEvent = std::function<void(QObject *Sender, QChar &Key)>;
using TMouseEvent = std::function<void(QObject *Sender, Qt::MouseButton Button,
                                       Qt::KeyboardModifiers Shift, int X, int Y)>;
using TMouseMoveEvent =
    std::function<void(QObject *Sender, Qt::KeyboardModifiers Shift, int X, int Y)>;
using TMouseWheelUpDownEvent = std::function<void(QObject *Sender, Qt::KeyboardModifiers Shift,
                                                  const QPoint &MousePos, bool &Handled)>;
using TDrawCellEvent = std::function<void(QObject *Sender, int ACol, int ARow, const QRect &Rect,
                                          TGridDrawState State)>;
using TSelectCellEvent = std::function<void(QObject *Sender, int ACol, int ARow, bool &CanSelect)>;
using TGetEditEvent = std::function<void(QObject *Sender, int ACol, int ARow, QString &Value)>;
using TSetEditEvent =
    std::function<void(QObject *Sender, int ACol, int ARow, const QString &Value)>;
using TMovedEvent = std::function<void(QObject *Sender, int FromIndex, int ToIndex)>;

// Abstract, because DrawCell has no body here. The observer base is protected, so only the grid
// and its subclasses can act as the model's listener.
class TKvCustomGrid : public QAbstractScrollArea, protected TKvGridObserver
{
    Q_OBJECT
    friend class TInplaceEdit;

public:
    explicit TKvCustomGrid(QWidget *parent = nullptr);
    ~TKvCustomGrid() override;

    // Read-only access to the model; the in-cell editor uses it to find the cell it edits.
    const TKvGridModel &model() const { return m_model; }

    // Counts and sizes
    int ColCount() const { return m_model.ColCount(); }
    // Counts and sizes are kept only in the model; these setters store no copy in the widget.
    void setColCount(int value) { m_model.setColCount(value); }
    int RowCount() const { return m_model.RowCount(); }
    void setRowCount(int value) { m_model.setRowCount(value); }
    int FixedCols() const { return m_model.FixedCols(); }
    void setFixedCols(int value) { m_model.setFixedCols(value); }
    int FixedRows() const { return m_model.FixedRows(); }
    void setFixedRows(int value) { m_model.setFixedRows(value); }
    int ColWidths(int index) const { return m_model.ColWidths(index); }
    void setColWidths(int index, int width) { m_model.setColWidths(index, width); }
    int RowHeights(int index) const { return m_model.RowHeights(index); }
    void setRowHeights(int index, int height) { m_model.setRowHeights(index, height); }
    int DefaultColWidth() const { return m_model.DefaultColWidth(); }
    void setDefaultColWidth(int value) { m_model.setDefaultColWidth(value); }
    int DefaultRowHeight() const { return m_model.DefaultRowHeight(); }
    void setDefaultRowHeight(int value) { m_model.setDefaultRowHeight(value); }
    int GridLineWidth() const { return m_model.GridLineWidth(); }
    void setGridLineWidth(int value) { m_model.setGridLineWidth(value); }
    TGridOptions Options() const { return m_model.Options(); }
    void setOptions(TGridOptions value);

    // Current cell and view
    int Col() const { return m_model.Col(); }
    void setCol(int value);
    int Row() const { return m_model.Row(); }
    void setRow(int value);
    QRect Selection() const { return m_model.Selection(); }
    int LeftCol() const { return m_model.LeftCol(); }
    int TopRow() const { return m_model.TopRow(); }
    int FirstVisibleCol() const { return m_model.FirstVisibleCol(); }
    int FirstVisibleRow() const { return m_model.FirstVisibleRow(); }
    int VisibleColCount() const { return m_model.VisibleColCount(); }
    int VisibleRowCount() const { return m_model.VisibleRowCount(); }
    // The cell's rectangle in viewport coordinates, empty when not on screen.
    QRect CellBounds(int col, int row) const { return m_model.CellBounds(col, row); }
    QRect CellRect(int col, int row) const { return m_model.CellRect(col, row); }
    // The model's cell for the viewport pixel x, y.
    QPoint MouseCoord(int x, int y) const { return m_model.MouseCoord(x, y); }

    void DropColumn(int col);
    void DropRow(int row);
    // rows selects whether rows or columns change; index and amount are passed to the model
    // unchanged.
    void ChangeLineCount(int index, int amount, bool rows)
    {
        m_model.changeLineCount(index, amount, rows);
    }

    // Look
    QColor Color() const { return m_color; }
    void setColor(const QColor &value);
    QColor FixedColor() const { return m_fixedColor; }
    void setFixedColor(const QColor &value);
    QColor LineColor() const { return m_lineColor; }
    // Only stores the colour. Unlike setColor and setFixedColor, this inline setter triggers no
    // repaint of its own.
    void setLineColor(const QColor &value) { m_lineColor = value; }
    QColor ReverseLineColor() const { return m_reverseLineColor; }
    void setReverseLineColor(const QColor &value) { m_reverseLineColor = value; }
    QColor HighLightBackColor() const { return m_highLightBackColor; }
    void setHighLightBackColor(const QColor &value) { m_highLightBackColor = value; }
    QColor HighLightTextColor() const { return m_highLightTextColor; }
    void setHighLightTextColor(const QColor &value) { m_highLightTextColor = value; }
    QColor FontColor() const { return m_fontColor; }
    void setFontColor(const QColor &value);
    bool DefaultDrawing() const { return m_defaultDrawing; }
    void setDefaultDrawing(bool value);
    bool Ctl3D() const { return m_ctl3D; }
    void setCtl3D(bool value);
    TScrollStyle ScrollBars() const { return m_scrollBars; }
    void setScrollBars(TScrollStyle value);
    TBorderStyle BorderStyle() const { return m_borderStyle; }
    void setBorderStyle(TBorderStyle value);

    // The canvas in use while painting.
    TKvCanvas &Canvas() { return m_canvas; }

    // In-cell editor
    bool EditingActive() const { return m_editorMode; }
    void setEditingActive(bool value);
    // Null until an editor has been created, since m_editor starts null.
    TInplaceEdit *InplaceEditor() const { return m_editor; }
    // Stores the editor's pending text into its cell (for commands that save while the
    // editor still has the focus, such as toolbar buttons).
    void CommitEditor();
    TGridState GridState() const { return m_gridState; }

    // Control events
    TNotifyEvent OnClick;
    TNotifyEvent OnDblClick;
    TNotifyEvent OnEnter;
    TNotifyEvent OnExit;
    // Key is passed by reference: a handler can change it or set it to 0. The editor skips its own
    // handling of a key zeroed this way, and it places the caret at the end when a handler turns
    // the key into F2.
    TKeyEvent OnKeyDown;
    TKeyEvent OnKeyUp;
    TKeyPressEvent OnKeyPress;
    TMouseEvent OnMouseDown;
    TMouseEvent OnMouseUp;
    TMouseMoveEvent OnMouseMove;
    // The Handled flag lets a handler take a wheel step for itself.
    TMouseWheelUpDownEvent OnMouseWheelDown;
    TMouseWheelUpDownEvent OnMouseWheelUp;

protected:
    // Hooks of the draw grid.
    virtual void DrawCell(int col, int row, const QRect &rect, TGridDrawState state) = 0;
    virtual bool SelectCell(int col, int row);
    virtual QString GetEditMask(int col, int row);
    virtual QString GetEditText(int col, int row);
    virtual void SetEditText(int col, int row, const QString &value);
    virtual void ColumnMoved(int from, int to);
    virtual void RowMoved(int from, int to);
    virtual void TopLeftChanged();

    // Model notifications
    bool selectCell(int col, int row) override { return SelectCell(col, row); }
    void invalidateCells(const QRect &cells) override;
    void invalidateGrid() override;
    void invalidateFrom(const QPoint &pixel) override;
    void topLeftMoved(const QPoint &oldTopLeft) override;
    void hideEditor() override;
    void sizesChanged(bool columns) override;
    void scrollRangeChanged() override;
    void linesMoved(bool columns, int from, int to) override;

    // Qt events
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void scrollContentsBy(int dx, int dy) override;
    void keyPressEvent(QKeyEvent *event) override;
    void keyReleaseEvent(QKeyEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void inputMethodEvent(QInputMethodEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    bool event(QEvent *event) override;
    void showEvent(QShowEvent *event) override;

    // Keyboard handling shared with the editor: runs OnKeyDown (Sender = the grid), then the
    // grid's own moves.
    void gridKeyDown(int &key, Qt::KeyboardModifiers shift);
    // The character is taken by reference. The editor's charKey treats a null result as a
    // swallowed key and types a changed character in place of the one pressed.
    void gridKeyPress(QChar &key);
    void doKeyDown(int key, Qt::KeyboardModifiers shift);

    bool isActiveControl() const;
    // Focus left the grid and its editor for another control of the window.
    void exitGrid();
    // Called by the editor's focusOutEvent after QLineEdit has run its own handling.
    void editorFocusOut(QFocusEvent *event);
    bool EditorMayShow() const;
    void UpdateEdit();
    void HideEdit();
    void ShowEditor();
    void HideEditor();
    void InvalidateEditor(); // reload the editor from its cell

    // Protected, so subclasses can reach the model directly instead of going through the
    // forwarding accessors.
    TKvGridModel m_model;

private:
    void updateScrollRange();
    void updateScrollPos();
    void onScrollAction(bool horz, int action);
    void focusCell(int col, int row, bool moveAnchor);
    void drawLines(QPainter &p, const TGridDrawInfo &info, bool doHorz, bool doVert, int col,
                   int row, const QRect &bounds, const QColor &onColor, const QColor &offColor);
    void drawCells(QPainter &p, const TGridDrawInfo &info, const QRegion &clip, int col, int row,
                   int startX, int startY, int stopX, int stopY, const QColor &color,
                   TGridDrawState include);
    void moveAndScroll(int col, int row, const QPoint &mouse);
    void autoScrollTick();
    void stopTimer();
    void cancelMode();
    void paintOverlay(QPainter &p, const TGridDrawInfo &info);
    void setSizingCursor(const QPoint &pos);

    TKvCanvas m_canvas;
    QColor m_color = KvColor::clWindow;
    QColor m_fixedColor = KvColor::clBtnFace;
    QColor m_lineColor = KvColor::clGreen;
    QColor m_reverseLineColor = KvColor::clRed;
    QColor m_highLightBackColor = KvColor::clWindow;
    QColor m_highLightTextColor = KvColor::clWindowText;
    QColor m_fontColor = KvColor::clWindowText;
    bool m_defaultDrawing = true;
    bool m_ctl3D = true;
    TScrollStyle m_scrollBars = ssBoth;
    TBorderStyle m_borderStyle = bsSingle;
    bool m_updatingScrollBars = false;

    // Input state
    TGridState m_gridState = gsNormal;
    int m_sizingIndex = -1;
    int m_sizingPos = 0;
    int m_sizingOfs = 0;
    int m_moveIndex = -1;
    int m_movePos = -1;
    QPoint m_lastMouse;
    // Null until a timer is created.
    QTimer *m_timer = nullptr;

    // Editor
    TInplaceEdit *m_editor = nullptr;
    bool m_editorMode = false;
    bool m_hadFocus = false;
};

// The grid with its hooks as events.
class TKvDrawGrid : public TKvCustomGrid
{
    Q_OBJECT

public:
    explicit TKvDrawGrid(QWidget *parent = nullptr) : TKvCustomGrid(parent) {}

    TDrawCellEvent OnDrawCell;
    TSelectCellEvent OnSelectCell;
    TGetEditEvent OnGetEditMask;
    TGetEditEvent OnGetEditText;
    TSetEditEvent OnSetEditText;
    TMovedEvent OnColumnMoved;
    TMovedEvent OnRowMoved;
    TNotifyEvent OnTopLeftChanged;

protected:
    void DrawCell(int col, int row, const QRect &rect, TGridDrawState state) override;
    bool SelectCell(int col, int row) override;
    QString GetEditMask(int col, int row) override;
    QString GetEditText(int col, int row) override;
    void SetEditText(int col, int row, const QString &value) override;
    void ColumnMoved(int from, int to) override;
    void RowMoved(int from, int to) override;
    void TopLeftChanged() override;
};
