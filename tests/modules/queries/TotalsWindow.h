#pragma once

#include "KvStringGrid.h"
#include "Messages.h"
#include "Modal.h"
#include "QueryForm.h"
#include "TestDb.h"
#include "TotalsFixture.h"

#include <QDateEdit>
#include <QDialog>
#include <QLineEdit>
#include <QRadioButton>
#include <QToolButton>
#include <QtTest>

// One totals, wages or planned-loss window on the seeded database, shown headless, operator
// 0001. Every message is recorded; any modal dialog is recorded and rejected, so no test can
// block.
struct TotalsWindow
{
    TotalsWindow(const QString &engine, const QString &window)
        : db(engine), modal([this](QDialog *d) {
              ++dialogs;
              d->reject();
              return int(QDialog::Rejected);
          })
    {
        messages.defaultAnswer = Messages::IdNo;
        TotalsFixture::seed(db.conn());
        form = TotalsFixture::makeWindow(window, db.conn(), "0001");
        form->setAttribute(Qt::WA_DeleteOnClose, false);
        form->resize(1000, 600);
        form->show();
    }
    ~TotalsWindow() { delete form; }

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
    int column(const QString &caption) const
    {
        for (int c = 0; c < form->Grid->ColCount(); ++c)
            if (form->Grid->Cells(c, 0) == caption)
                return c;
        return -1;
    }
    int dataRows() const { return form->Grid->RowCount() - 2; }
    // A cell of data row r (from 1) or of the totals row (r = dataRows() + 1), by caption.
    QString cell(const QString &caption, int r) const
    {
        return form->Grid->Cells(column(caption), r);
    }
    QString total(const QString &caption) const { return cell(caption, dataRows() + 1); }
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

    TestDatabase db;
    MessageHook messages;
    int dialogs = 0;
    ModalHook modal;
    TQueryForm *form = nullptr;
};

// The data rows "<engine> <window>" of a test over windows: one per engine and window.
inline void addEngineWindowRows(const QStringList &windows)
{
    QTest::addColumn<QString>("engine");
    QTest::addColumn<QString>("window");
    for (const QString &e : TestDatabase::engines())
        for (const QString &w : windows)
            QTest::addRow("%s %s", qPrintable(e), qPrintable(w)) << e << w;
}
