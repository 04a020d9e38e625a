#pragma once

// The string grid's cell texts: one sparse row list per row that holds a text, each indexed
// by column. Reading an untouched cell costs one lookup and allocates nothing; a row whose
// last text is removed is freed.

#include "KvSparse.h"

class TKvStringCells
{
public:
    TKvStringCells() : m_rows(SPASmall) {}

    // The text of a cell, empty when never written. A negative row, or a negative column
    // of a row that holds texts, raises the list error.
    QString read(int col, int row) const
    {
        const auto &r = m_rows.get(row);
        if (!r)
            return QString();
        return r->get(col);
    }

    // Stores the text as given; the columns' count decides the quantum of a new row list.
    void write(int col, int row, const QString &text, int colCount)
    {
        if (col < 0)
            throw EListError(KvGridText::listIndexError(col));
        const auto &existing = m_rows.get(row);
        if (!existing) {
            if (text.isEmpty())
                return; // nothing stored, nothing to remove
            m_rows.put(row,
                       std::make_unique<TStringSparseList>(colCount > 512 ? SPALarge : SPASmall));
        }
        TStringSparseList *list = m_rows.get(row).get();
        list->put(col, text);
        if (list->count() == 0)
            m_rows.put(row, nullptr);
    }

    // Moves the item at from to to in every stored row (the items between shift by one).
    void moveColumn(int from, int to)
    {
        std::vector<int> emptied;
        m_rows.forAll([&](int index, const std::unique_ptr<TStringSparseList> &row) {
            row->move(from, to);
            if (row->count() == 0)
                emptied.push_back(index);
            return 0;
        });
        for (int index : emptied)
            m_rows.put(index, nullptr);
    }

    // Moves the stored row at from to to.
    void moveRow(int from, int to) { m_rows.move(from, to); }

    const TSparseList<std::unique_ptr<TStringSparseList>> &rows() const { return m_rows; }
    const TStringSparseList *rowList(int row) const { return m_rows.get(row).get(); }

private:
    TSparseList<std::unique_ptr<TStringSparseList>> m_rows;
};
