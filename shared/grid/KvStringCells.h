#pragma once

// The string grid's cell texts: a sparse list of rows, each row that holds a text one packed
// block (TKvPackedRow) indexed by column. Reading an untouched cell costs one lookup and
// allocates nothing; a row whose last text is removed is freed.

#include "KvPackedRow.h"
#include "KvSparse.h"

class TKvStringCells
{
public:
    TKvStringCells() : m_rows(SPASmall) {}

    // The text of a cell, empty when never written. A negative row, or a negative column
    // of a row that holds texts, raises the list error.
    QString read(int col, int row) const
    {
        const TKvPackedRow &r = m_rows.get(row);
        if (r.isNull())
            return QString();
        if (col < 0)
            throw EListError(KvGridText::listIndexError(col));
        return r.get(col);
    }
    // The text of a cell without copying it; valid until the cells change. Same rules.
    QStringView view(int col, int row) const
    {
        const TKvPackedRow &r = m_rows.get(row);
        if (r.isNull())
            return {};
        if (col < 0)
            throw EListError(KvGridText::listIndexError(col));
        return r.view(col);
    }

    // Stores the text as given; a row first written gets a slot per column (colCount).
    void write(int col, int row, const QString &text, int colCount)
    {
        if (col < 0)
            throw EListError(KvGridText::listIndexError(col));
        if (m_rows.get(row).isNull()) {
            if (text.isEmpty())
                return; // nothing stored, nothing to remove
            TKvPackedRow fresh;
            fresh.put(col, text, colCount);
            m_rows.put(row, std::move(fresh));
            return;
        }
        TKvPackedRow &r = m_rows.slot(row);
        r.put(col, text, colCount);
        if (text.isEmpty() && r.count() == 0)
            m_rows.put(row, TKvPackedRow());
    }

    // Replaces a whole row by `texts`, stored as they are; a row without text is removed.
    void putRow(int row, TKvPackedRow texts)
    {
        m_rows.get(row); // a negative row raises the list error
        if (texts.count() == 0)
            texts = TKvPackedRow();
        m_rows.put(row, std::move(texts));
    }

    // Moves the item at from to to in every stored row (the items between shift by one).
    void moveColumn(int from, int to)
    {
        std::vector<int> stored;
        m_rows.forAll([&](int index, const TKvPackedRow &) {
            stored.push_back(index);
            return 0;
        });
        for (int index : stored) {
            TKvPackedRow &r = m_rows.slot(index);
            r.move(from, to);
            if (r.count() == 0)
                m_rows.put(index, TKvPackedRow());
        }
    }

    // Moves the stored row at from to to.
    void moveRow(int from, int to) { m_rows.move(from, to); }

    const TSparseList<TKvPackedRow> &rows() const { return m_rows; }
    // The row's texts, or null when the row holds none.
    const TKvPackedRow *rowList(int row) const
    {
        const TKvPackedRow &r = m_rows.get(row);
        return r.isNull() ? nullptr : &r;
    }

private:
    TSparseList<TKvPackedRow> m_rows;
};
