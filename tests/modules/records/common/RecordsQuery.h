#pragma once

// Drives the query-conditions and column-options dialogs of a records window.

#include "KvStringGrid.h"
#include "PubOption.h"
#include "PubQuery.h"

#include <QAction>
#include <QCheckBox>
#include <QListWidget>

namespace RecordsQuery {

// Fills the condition rows (six cells each) and sort rows (two cells each) and runs "查询".
inline int query(QDialog *d, const QVector<QStringList> &rows, const QVector<QStringList> &sorts)
{
    auto *q = qobject_cast<TFrmPubQuery *>(d);
    if (!q) {
        d->reject();
        return d->result();
    }
    q->ChkOption->setChecked(false);
    q->GridCon->setRowCount(int(rows.size()) + 1);
    for (int r = 0; r < rows.size(); ++r)
        for (int c = 0; c < rows[r].size(); ++c)
            q->GridCon->setCells(c, r + 1, rows[r][c]);
    q->GridSort->setRowCount(int(sorts.size()) + 1);
    for (int r = 0; r < sorts.size(); ++r)
        for (int c = 0; c < sorts[r].size(); ++c)
            q->GridSort->setCells(c, r + 1, sorts[r][c]);
    q->TbQuery->trigger();
    return d->result();
}

// Unticks the columns with these captions and runs "执行".
inline int hide(QDialog *d, const QStringList &captions)
{
    auto *o = qobject_cast<TFrmPubOption *>(d);
    if (!o) {
        d->reject();
        return d->result();
    }
    for (int i = 0; i < o->LvOption->count(); ++i)
        o->LvOption->item(i)->setCheckState(
            captions.contains(o->LvOption->item(i)->text()) ? Qt::Unchecked : Qt::Checked);
    o->TbExecute->trigger();
    return d->result();
}

} // namespace RecordsQuery
