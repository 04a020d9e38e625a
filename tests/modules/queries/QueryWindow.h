#pragma once

#include "KvStringGrid.h"
#include "Messages.h"
#include "Modal.h"
#include "QueryForm.h"
#include "TestDb.h"

#include <QDialog>
#include <QtTest>
#include <functional>

// A query window on a test database of one engine, shown headless. Every message is
// recorded; every modal dialog is counted and handed to `onDialog`, or rejected when none is
// set, so no test can block. The grid is read by column caption.
struct QueryWindow
{
    explicit QueryWindow(const QString &engine)
        : db(engine), modal([this](QDialog *d) {
              ++dialogs;
              if (onDialog)
                  return onDialog(d);
              d->reject();
              return int(QDialog::Rejected);
          })
    {
        messages.defaultAnswer = Messages::IdNo;
    }
    ~QueryWindow() { delete form; }

    // Shows `window`, made over the seeded database; the test keeps it.
    void show(TQueryForm *window)
    {
        form = window;
        form->setAttribute(Qt::WA_DeleteOnClose, false);
        form->resize(1000, 600);
        form->show();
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
    QStringList columnTexts(const QString &caption) const
    {
        QStringList texts;
        for (int r = 1; r <= dataRows(); ++r)
            texts << cell(caption, r);
        return texts;
    }

    TestDatabase db;
    MessageHook messages;
    int dialogs = 0;
    std::function<int(QDialog *)> onDialog;
    ModalHook modal;
    TQueryForm *form = nullptr;
};

// One case of a simple-condition test: the text typed into a box and the rows it selects.
struct BoxCase
{
    const char *name, *box, *text;
    int rows;
};

// The data rows "<engine>: <case>" of a simple-condition test, with the columns engine, box,
// text and rows.
inline void addEngineBoxRows(std::initializer_list<BoxCase> cases)
{
    QTest::addColumn<QString>("engine");
    QTest::addColumn<QString>("box");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("rows");
    TestDatabase::addEngineRows([&](const TestDatabase::EngineRow &row) {
        for (const BoxCase &c : cases)
            row(QString::fromUtf8(c.name))
                << QString::fromUtf8(c.box) << QString::fromUtf8(c.text) << c.rows;
    });
}
