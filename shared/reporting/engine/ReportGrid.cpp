/*
 * Holds a report's cell texts as rows of strings, built from given rows or copied once from a
 * TKvStringGrid by fromGrid. m_colCount tracks the widest row seen, so shownColumns and captions
 * cover every column. Writes through setCell and appendRow only ever widen the column count and
 * never narrow it.
 */
#include "ReportGrid.h"

#include "KvStringGrid.h"

ReportGrid::ReportGrid(const QVector<QStringList> &rows, int fixedRows)
    : m_rows(rows), m_fixedRows(fixedRows)
{
    for (const QStringList &row : rows)
        m_colCount = qMax(m_colCount, int(row.size()));
}

ReportGrid ReportGrid::fromGrid(const TKvStringGrid &grid)
{
    ReportGrid copy;
    // fromGrid reads exactly ColCount cells per row, so every copied row has the full width; each
    // column's shown flag comes from whether its grid width is nonzero.
    copy.m_colCount = grid.ColCount();
    copy.m_fixedRows = grid.FixedRows();
    copy.m_rows.reserve(grid.RowCount());
    for (int r = 0; r < grid.RowCount(); ++r) {
        QStringList row;
        row.reserve(copy.m_colCount);
        for (int c = 0; c < copy.m_colCount; ++c)
            row << grid.Cells(c, r);
        copy.m_rows << row;
    }
    copy.m_shown.resize(copy.m_colCount);
    for (int c = 0; c < copy.m_colCount; ++c)
        copy.m_shown[c] = grid.ColWidths(c) != 0;
    return copy;
}

QString ReportGrid::cell(int col, int row) const
{
    // Rows out of range read empty; a column past a short row's end, or a negative column, reads
    // empty through QStringList::value.
    if (row < 0 || row >= m_rows.size())
        return {};
    return m_rows.at(row).value(col);
}

void ReportGrid::setCell(int col, int row, const QString &text)
{
    if (col < 0 || row < 0)
        return;
    // Pads with empty rows and cells as needed, e.g. setCell(3, 5, text) on an empty grid leaves 6
    // rows, row 5 with 4 cells, and colCount 4.
    while (m_rows.size() <= row)
        m_rows.append(QStringList());
    QStringList &r = m_rows[row];
    while (r.size() <= col)
        r.append(QString());
    r[col] = text;
    m_colCount = qMax(m_colCount, col + 1);
}

void ReportGrid::appendRow(const QStringList &row)
{
    m_rows.append(row);
    m_colCount = qMax(m_colCount, int(row.size()));
}

void ReportGrid::setShown(int col, bool shown)
{
    if (col < 0)
        return;
    // Flags added by the resize default to shown, so hiding column 5 alone hides no other column.
    if (m_shown.size() <= col)
        m_shown.resize(col + 1, true);
    m_shown[col] = shown;
}

QVector<bool> ReportGrid::shownColumns() const
{
    QVector<bool> all(m_colCount);
    for (int c = 0; c < m_colCount; ++c)
        all[c] = shown(c);
    return all;
}

QStringList ReportGrid::captions() const
{
    QStringList caps;
    for (int c = 0; c < m_colCount; ++c)
        caps << cell(c, 0);
    return caps;
}
