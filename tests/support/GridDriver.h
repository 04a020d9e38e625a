#pragma once

#include "KvInplaceEdit.h"
#include "KvStringGrid.h"

#include <QtTest>

// Drives a TKvStringGrid as the user does in a headless test: a cell made current and
// text typed into its in-cell editor, keys sent to the editor while it is shown.
namespace GridDriver {

inline void type(TKvStringGrid *grid, int col, int row, const QString &text)
{
    grid->setFocus();
    grid->setRow(row);
    grid->setCol(col);
    QCOMPARE_EQ(grid->Col(), col);
    grid->setEditingActive(true);
    TInplaceEdit *editor = grid->InplaceEditor();
    QVERIFY(editor);
    editor->setText(text);
}

inline void key(TKvStringGrid *grid, Qt::Key k)
{
    QWidget *target = grid->InplaceEditor() && grid->InplaceEditor()->isVisible()
                          ? static_cast<QWidget *>(grid->InplaceEditor())
                          : grid;
    QTest::keyClick(target, k);
}

} // namespace GridDriver
