#pragma once

// TKvStringGrid: the one grid control of the system's windows. A draw grid that holds a text
// per cell in sparse storage, writes header captions (HCol, HRow), applies a value format per
// column (ColProperty) whenever a cell is written, and lets windows colour and align single
// cells (OnGetCellColor, OnGetAlignment: row before column). The window that creates it
// owns it.

#include "KvGrids.h"
#include "KvStringCells.h"

#include <QHash>
#include <QStringList>

class TKvStringGrid;

using TGridColorEvent = std::function<void(QObject *Sender, int ARow, int ACol,
                                           TGridDrawState AState, QBrush &ABrush, TKvFont &AFont)>;
using TGridAlignEvent =
    std::function<void(QObject *Sender, int ARow, int ACol, TAlignment &AAlignment)>;

// A string-list view of one row or one column that reads and writes through the grid (with
// its write rule). Row r is coded r + 1, column c is coded -(c + 1), 0 means none.
class TKvStringGridStrings
{
public:
    TKvStringGridStrings(TKvStringGrid *grid, int indexCode) : m_grid(grid), m_index(indexCode) {}

    int Count() const;
    QString Get(int index) const;
    QString operator[](int index) const { return Get(index); }
    void Put(int index, const QString &text);
    int Add(const QString &text);
    void Assign(const QStringList &source);
    void Assign(const TKvStringGridStrings &source);
    void Clear();
    [[noreturn]] void Insert(int index, const QString &text);
    [[noreturn]] void Delete(int index);
    void BeginUpdate();
    void EndUpdate();
    QStringList toStringList() const;

private:
    TKvStringGrid *m_grid;
    int m_index;
};

class TKvStringGrid : public TKvDrawGrid
{
    Q_OBJECT
    friend class TKvStringGridStrings;

public:
    explicit TKvStringGrid(QWidget *parent = nullptr);

    QString Cells(int ACol, int ARow) const;
    void setCells(int ACol, int ARow, const QString &Value);
    // Replaces the texts of a whole row at once, stored as they are: the caller has already
    // written each in its column's format (ColProperty), as setCells would.
    void setRowTexts(int ARow, TKvPackedRow Texts);

    TKvStringGridStrings Rows(int row) { return TKvStringGridStrings(this, row + 1); }
    TKvStringGridStrings Cols(int col) { return TKvStringGridStrings(this, -(col + 1)); }

    const QStringList &HCol() const { return m_hCol; }
    void setHCol(const QStringList &value);
    const QStringList &HRow() const { return m_hRow; }
    void setHRow(const QStringList &value);
    // The formats may be changed entry by entry in place; they apply to later writes.
    QStringList &ColProperty() { return m_colProperty; }
    const QStringList &ColProperty() const { return m_colProperty; }
    void AssignColProperty(const QStringList &value);
    void setColProperty(const QStringList &value) { AssignColProperty(value); }
    // The value format of one cell in place of its column's entry, for a column whose cells
    // hold values of different kinds; the empty text gives the cell its column's again.
    // Like the column's, it applies to later writes and stays with the cell's place.
    void setCellProperty(int ACol, int ARow, const QString &format);

    TAlignment Alignment() const { return m_alignment; }
    void setAlignment(TAlignment value);
    bool Grid3D() const { return m_grid3D; }
    void setGrid3D(bool value);

    // Writes the captions once the window has set the grid up.
    void Loaded();
    void RemoveRow(int ARow);
    void InsertRow(int ARow);
    void StretchColumn(int ACol);

    TGridColorEvent OnGetCellColor;
    TGridAlignEvent OnGetAlignment;

    const TKvStringCells &cellStore() const { return m_cells; }

protected:
    void DrawCell(int col, int row, const QRect &rect, TGridDrawState state) override;
    QString GetEditText(int col, int row) override;
    void SetEditText(int col, int row, const QString &value) override;
    void ColumnMoved(int from, int to) override;
    void RowMoved(int from, int to) override;

private:
    void writeCaptionsRow();
    void writeCaptionsColumn();
    void cellChanged(int col, int row);
    void beginViewUpdate();
    void endViewUpdate();

    TKvStringCells m_cells;
    int m_updating = 0;
    bool m_needsRepaint = false;
    int m_editUpdate = 0;
    TAlignment m_alignment = taLeftJustify;
    bool m_grid3D = false;
    QStringList m_hCol;
    QStringList m_hRow;
    QStringList m_colProperty;
    QHash<quint64, QString> m_cellProperty; // by cellKey
    static quint64 cellKey(int col, int row)
    {
        return (quint64(quint32(row)) << 32) | quint32(col);
    }
};
