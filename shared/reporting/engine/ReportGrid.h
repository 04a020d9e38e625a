#pragma once

// The cells a report prints: a copy of the module window's grid, taken when the report is
// set up, so the page engine reads plain texts and needs no widget. Row 0 holds the column
// captions; the first FixedRows rows are the table's header rows; a column the grid hides
// (width 0) is not shown by the built-in layout.

#include <QString>
#include <QStringList>
#include <QVector>

class TKvStringGrid;

class ReportGrid
{
public:
    ReportGrid() = default;
    // `rows[r][c]`; a row shorter than the widest one reads empty past its end.
    ReportGrid(const QVector<QStringList> &rows, int fixedRows = 1);
    static ReportGrid fromGrid(const TKvStringGrid &grid);

    int rowCount() const { return int(m_rows.size()); }
    int colCount() const { return m_colCount; }
    int fixedRows() const { return m_fixedRows; }
    void setFixedRows(int rows) { m_fixedRows = rows; }
    QString cell(int col, int row) const;
    void setCell(int col, int row, const QString &text);
    void appendRow(const QStringList &row);

    // Whether the grid shows column `col` (all columns unless set otherwise).
    bool shown(int col) const { return m_shown.value(col, true); }
    void setShown(int col, bool shown);
    QVector<bool> shownColumns() const;
    QStringList captions() const; // row 0

private:
    QVector<QStringList> m_rows;
    QVector<bool> m_shown;
    int m_colCount = 0;
    int m_fixedRows = 1;
};
