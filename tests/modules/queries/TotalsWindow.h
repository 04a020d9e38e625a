#pragma once

#include "QueryWindow.h"
#include "TotalsFixture.h"

#include <QDateEdit>
#include <QLineEdit>
#include <QRadioButton>
#include <QToolButton>
#include <QtTest>

// One totals, wages or planned-loss window on the seeded database, operator 0001.
struct TotalsWindow : QueryWindow
{
    TotalsWindow(const QString &engine, const QString &window) : QueryWindow(engine)
    {
        TotalsFixture::seed(db.conn());
        show(TotalsFixture::makeWindow(window, db.conn(), "0001"));
    }

    // A range window from `from` to `to`, a period window for the period of `from`.
    void query(const QDate &from, const QDate &to, int group = 0)
    {
        if (form->DtDate) {
            form->DtDate->setDate(from);
        } else {
            form->DtDate1->setDate(from);
            form->DtDate2->setDate(to);
        }
        form->RdoSum[group]->setChecked(true);
        form->TbSubQuery->click();
    }
    double number(const QString &caption, int r) const
    {
        return TQueryForm::TextToFloat(cell(caption, r));
    }
    // The texts of the given columns of row r, joined by "/".
    QString key(const QStringList &captions, int r) const
    {
        QStringList parts;
        for (const QString &c : captions)
            parts << cell(c, r);
        return parts.join('/');
    }
};

// The data rows "<engine>: <window>" of a test over windows: one per engine and window.
inline void addEngineWindowRows(const QStringList &windows)
{
    TestDatabase::addEngineRows("window", windows);
}
