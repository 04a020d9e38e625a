/*
 * Implements the string grid on top of the sparse cell store. Reads go straight to m_cells. Writes
 * go through setCells, which formats the text with the cell's own format or else its column's, but
 * only for non-fixed cells. The text is then stored, and cellChanged repaints that cell. While
 * beginViewUpdate/endViewUpdate brackets are open, m_updating is above zero: repaints are deferred
 * into m_needsRepaint, and the outermost end repaints the grid once. Editor writes raise
 * m_editUpdate so an open editor keeps the typed text. TKvStringGridStrings decodes its index code
 * into one row or column and sends every write through setCells, so the same rules apply.
 */
#include "KvStringGrid.h"

#include "KvCellFormat.h"

#include <QPainter>
#include <QRegularExpression>

TKvStringGrid::TKvStringGrid(QWidget *parent) : TKvDrawGrid(parent) {}

// ---------------------------------------------------------------------------------------
// Cells

QString TKvStringGrid::Cells(int ACol, int ARow) const
{
    // A negative row raises the list error; a negative column raises it only in a row that already
    // holds texts.
    return m_cells.read(ACol, ARow);
}

void TKvStringGrid::setCells(int ACol, int ARow, const QString &Value)
{
    // A cell's own format wins over its column's entry. A column past the end of ColProperty keeps
    // the text unformatted.
    QString text = Value;
    // Fixed cells and columns without a format keep the text as written.
    if (ARow >= FixedRows() && ACol >= FixedCols() && ACol >= 0) {
        const auto own = m_cellProperty.constFind(cellKey(ACol, ARow));
        if (own != m_cellProperty.cend())
            text = KvFormatCellValue(*own, Value);
        else if (ACol < m_colProperty.size())
            text = KvFormatCellValue(m_colProperty.at(ACol), Value);
    }
    // ColCount sizes a newly stored row with one slot per column. An empty text removes the cell,
    // and the row is freed once its last text goes.
    m_cells.write(ACol, ARow, text, ColCount());
    cellChanged(ACol, ARow);
}

void TKvStringGrid::setRowTexts(int ARow, TKvPackedRow Texts)
{
    // Texts are stored without formatting. The whole row strip of ColCount cells by 1 is then
    // repainted, or deferred while an update bracket is open.
    m_cells.putRow(ARow, std::move(Texts));
    if (m_updating > 0)
        m_needsRepaint = true;
    else
        invalidateCells(QRect(0, ARow, ColCount(), 1));
    if (ARow == Row() && m_editUpdate == 0)
        InvalidateEditor();
}

// Shares the deferral rule of setRowTexts. Without it, every write inside a bracket would repaint
// its cell separately.
void TKvStringGrid::cellChanged(int col, int row)
{
    if (m_updating > 0) {
        m_needsRepaint = true;
    } else {
        invalidateCells(QRect(col, row, 1, 1));
    }
    // A program write to the current cell shows in an open editor at once.
    if (col == Col() && row == Row() && m_editUpdate == 0)
        InvalidateEditor();
}

QString TKvStringGrid::GetEditText(int col, int row)
{
    // The handler may replace the text the editor shows, without changing the stored cell.
    QString value = Cells(col, row);
    if (OnGetEditText)
        OnGetEditText(this, col, row, value);
    return value;
}

void TKvStringGrid::SetEditText(int col, int row, const QString &value)
{
    // The cell takes the formatted value while the editor keeps what was typed.
    ++m_editUpdate;
    // The counter is restored before rethrowing; if it stayed raised, later program writes to the
    // current cell would never refresh the editor.
    try {
        // The comparison is with the stored, already formatted text, so an unchanged value is
        // neither reformatted nor repainted.
        if (value != Cells(col, row))
            setCells(col, row, value);
    } catch (...) {
        --m_editUpdate;
        throw;
    }
    --m_editUpdate;
    // The handler receives the typed value, not the formatted one that was stored.
    if (OnSetEditText)
        OnSetEditText(this, col, row, value);
}

void TKvStringGrid::ColumnMoved(int from, int to)
{
    // Every stored row shifts its items, so the whole grid is repainted rather than one column.
    m_cells.moveColumn(from, to);
    invalidateGrid();
    if (OnColumnMoved)
        OnColumnMoved(this, from, to);
}

void TKvStringGrid::RowMoved(int from, int to)
{
    m_cells.moveRow(from, to);
    invalidateGrid();
    if (OnRowMoved)
        OnRowMoved(this, from, to);
}

// ---------------------------------------------------------------------------------------
// Captions, formats, look

void TKvStringGrid::writeCaptionsRow()
{
    // Columns past the end of HCol get an empty text, which clears any earlier caption there.
    for (int c = 0; c < ColCount(); ++c)
        setCells(c, 0, c < m_hCol.size() ? m_hCol.at(c) : QString());
}

void TKvStringGrid::writeCaptionsColumn()
{
    // Row captions start at row 1, so row 1 shows HRow[0]. A grid with fewer than two rows gets
    // none.
    if (RowCount() < 2)
        return;
    for (int r = 1; r < RowCount(); ++r)
        setCells(0, r, r - 1 < m_hRow.size() ? m_hRow.at(r - 1) : QString());
}

void TKvStringGrid::setHCol(const QStringList &value)
{
    m_hCol = value;
    // The bracket turns the many caption writes into a single deferred repaint.
    beginViewUpdate();
    try {
        writeCaptionsRow();
    } catch (...) {
        endViewUpdate();
        throw;
    }
    endViewUpdate();
    invalidateGrid();
}

void TKvStringGrid::setHRow(const QStringList &value)
{
    m_hRow = value;
    beginViewUpdate();
    try {
        writeCaptionsColumn();
    } catch (...) {
        endViewUpdate();
        throw;
    }
    endViewUpdate();
    invalidateGrid();
}

void TKvStringGrid::Loaded()
{
    beginViewUpdate();
    writeCaptionsRow();
    writeCaptionsColumn();
    endViewUpdate();
}

void TKvStringGrid::AssignColProperty(const QStringList &value)
{
    // Existing texts are not reformatted; only later writes use the new formats.
    m_colProperty = value;
    invalidateGrid();
}

void TKvStringGrid::setCellProperty(int ACol, int ARow, const QString &format)
{
    // cellKey puts the row in the high 32 bits and the column in the low 32 bits. Neither branch
    // reformats the existing text or repaints.
    if (format.isEmpty())
        m_cellProperty.remove(cellKey(ACol, ARow));
    else
        m_cellProperty.insert(cellKey(ACol, ARow), format);
}

void TKvStringGrid::setAlignment(TAlignment value)
{
    if (m_alignment == value)
        return;
    m_alignment = value;
    invalidateGrid();
}

void TKvStringGrid::setGrid3D(bool value)
{
    if (m_grid3D == value)
        return;
    m_grid3D = value;
    invalidateGrid();
}

void TKvStringGrid::beginViewUpdate()
{
    ++m_updating;
}

void TKvStringGrid::endViewUpdate()
{
    // Only the outermost end repaints, and only if a write was deferred inside the bracket.
    if (--m_updating == 0 && m_needsRepaint) {
        m_needsRepaint = false;
        invalidateGrid();
    }
}

// ---------------------------------------------------------------------------------------
// Rows and columns

void TKvStringGrid::RemoveRow(int ARow)
{
    // Rows below ARow move up one cell at a time through setCells, so they are reformatted at
    // their new place. For example, with RowCount 5, removing row 2 copies rows 3 and 4 to rows 2
    // and 3, clears row 4, and sets the count to 4.
    if (ARow < 0 || ARow > RowCount() - 1)
        return;
    const int cols = ColCount();
    for (int r = ARow; r <= RowCount() - 2; ++r)
        for (int c = 0; c < cols; ++c)
            setCells(c, r, Cells(c, r + 1));
    for (int c = 0; c < cols; ++c)
        setCells(c, RowCount() - 1, QString());
    setRowCount(RowCount() - 1);
}

void TKvStringGrid::InsertRow(int ARow)
{
    if (ARow < 0 || ARow > RowCount() - 1)
        return;
    // The grid grows first so the last row exists, and rows are copied bottom-up so none is
    // overwritten before it is copied. For example, with RowCount 4, inserting at row 1 gives
    // count 5, copies 3→4, 2→3 and 1→2, then clears row 1. ARow equal to RowCount is ignored, so
    // this never appends.
    setRowCount(RowCount() + 1);
    const int cols = ColCount();
    for (int r = RowCount() - 2; r >= ARow; --r)
        for (int c = 0; c < cols; ++c)
            setCells(c, r + 1, Cells(c, r));
    for (int c = 0; c < cols; ++c)
        setCells(c, ARow, QString());
}

void TKvStringGrid::StretchColumn(int ACol)
{
    if (ACol < 0 || ACol > ColCount() - 1)
        return;
    // For example, a width of 500 with the other columns summing to 300 gives ACol a width of 170.
    int others = 0;
    for (int c = 0; c < ColCount(); ++c)
        if (c != ACol)
            others += ColWidths(c);
    if (others < width())
        setColWidths(ACol, width() - others - 30);
}

// ---------------------------------------------------------------------------------------
// Drawing

void TKvStringGrid::DrawCell(int col, int row, const QRect &rect, TGridDrawState state)
{
    TKvCanvas &canvas = Canvas();
    QPainter &p = *canvas.Painter;
    // Arguments arrive row before column. The handler may change the brush and font used below.
    if (OnGetCellColor)
        OnGetCellColor(this, row, col, state, canvas.Brush, canvas.Font);
    if (DefaultDrawing()) {
        TAlignment alignment = m_alignment;
        if (OnGetAlignment)
            OnGetAlignment(this, row, col, alignment);
        p.fillRect(rect, canvas.Brush);
        // One line high, centred; only the first line and at most 255 characters show.
        const QFontMetrics fm(canvas.Font);
        const int h = fm.height();
        // Centres one line of height h, since this is the rect's top plus half of (height − h).
        // For example, top 10, height 20 and h 14 give 13.
        const int top = (rect.top() + rect.top() + rect.height() - h) / 2;
        const QRect textRect(rect.left() + 2, top, rect.width() - 4, h);
        QString text = Cells(col, row);
        // The text is cut at the first CR or LF, then to 255 characters.
        const int lineEnd = text.indexOf(QRegularExpression(QStringLiteral("[\r\n]")));
        if (lineEnd >= 0)
            text.truncate(lineEnd);
        text.truncate(255);
        if (!text.isEmpty() && textRect.width() > 0) {
            int flags = Qt::AlignTop | Qt::TextExpandTabs | Qt::TextSingleLine;
            flags |= alignment == taRightJustify ? Qt::AlignRight
                     : alignment == taCenter     ? Qt::AlignHCenter
                                                 : Qt::AlignLeft;
            p.save();
            p.setClipRect(textRect, Qt::IntersectClip);
            p.setFont(canvas.Font);
            p.setPen(canvas.Font.Color);
            p.drawText(textRect, flags, text);
            p.restore();
        }
    } else {
        TKvDrawGrid::DrawCell(col, row, rect, state);
    }
    const int right = rect.left() + rect.width();
    const int bottom = rect.top() + rect.height();
    // The raised look paints highlight lines on the left and top edges, and only when both
    // vertical and horizontal grid lines are on.
    if (m_grid3D && (Options() & goVertLine) && (Options() & goHorzLine)) {
        p.setPen(KvColor::clHighlightText);
        p.drawLine(rect.left(), bottom - 1, rect.left(), rect.top());
        p.drawLine(rect.left(), rect.top(), right - 1, rect.top());
    }
    // The grid line along the cell's bottom and right edge, in LineColor for every cell.
    QPen pen(LineColor());
    pen.setWidth(GridLineWidth());
    p.setPen(pen);
    p.drawLine(rect.left(), bottom, right - 1, bottom);
    p.drawLine(right, rect.top(), right, bottom - 1);
    TKvDrawGrid::DrawCell(col, row, rect, state);
}

// ---------------------------------------------------------------------------------------
// Row and column views

int TKvStringGridStrings::Count() const
{
    // A row view has ColCount items and a column view has RowCount items; code 0 has none.
    if (m_index > 0)
        return m_grid->ColCount();
    if (m_index < 0)
        return m_grid->RowCount();
    return 0;
}

QString TKvStringGridStrings::Get(int index) const
{
    if (m_index == 0)
        return QString();
    // Code r + 1 is row r and code −(c + 1) is column c. For example, Rows(2) is coded 3, and its
    // Get(4) reads Cells(4, 2).
    if (m_index > 0)
        return m_grid->Cells(index, m_index - 1);
    return m_grid->Cells(-m_index - 1, index);
}

void TKvStringGridStrings::Put(int index, const QString &text)
{
    if (m_index == 0)
        return;
    if (m_index > 0)
        m_grid->setCells(index, m_index - 1, text);
    else
        m_grid->setCells(-m_index - 1, index, text);
}

int TKvStringGridStrings::Add(const QString &text)
{
    // Fills the first empty item instead of appending. An empty text is stored as a space so the
    // item counts as filled afterwards. Returns −1 when no item is empty.
    for (int i = 0; i < Count(); ++i) {
        if (Get(i).isEmpty()) {
            Put(i, text.isEmpty() ? QStringLiteral(" ") : text);
            return i;
        }
    }
    return -1;
}

void TKvStringGridStrings::Assign(const QStringList &source)
{
    BeginUpdate();
    try {
        // Only the shorter length is written: items past the source's end keep their text, and
        // extra source items are dropped.
        const int n = std::min(Count(), int(source.size()));
        for (int i = 0; i < n; ++i)
            Put(i, source.at(i));
    } catch (...) {
        EndUpdate();
        throw;
    }
    EndUpdate();
}

void TKvStringGridStrings::Assign(const TKvStringGridStrings &source)
{
    Assign(source.toStringList());
}

void TKvStringGridStrings::Clear()
{
    if (m_index > 0) {
        // Non-empty columns are collected first, because clearing the row's last text frees the
        // row that this pointer refers to.
        const TKvPackedRow *row = m_grid->m_cells.rowList(m_index - 1);
        if (!row)
            return;
        std::vector<int> cols;
        for (int c = 0; c < row->slotCount(); ++c)
            if (!row->view(c).isEmpty())
                cols.push_back(c);
        for (int c : cols)
            m_grid->setCells(c, m_index - 1, QString());
    } else if (m_index < 0) {
        for (int r = Count() - 1; r >= 0; --r)
            m_grid->setCells(-m_index - 1, r, QString());
    }
}

void TKvStringGridStrings::Insert(int, const QString &)
{
    // The view's length follows the grid's size, so both Insert and Delete always throw.
    throw EInvalidGridOperation(KvGridText::CannotInsertDelete);
}

void TKvStringGridStrings::Delete(int)
{
    throw EInvalidGridOperation(KvGridText::CannotInsertDelete);
}

void TKvStringGridStrings::BeginUpdate()
{
    m_grid->beginViewUpdate();
}

void TKvStringGridStrings::EndUpdate()
{
    m_grid->endViewUpdate();
}

QStringList TKvStringGridStrings::toStringList() const
{
    QStringList list;
    for (int i = 0; i < Count(); ++i)
        list << Get(i);
    return list;
}
