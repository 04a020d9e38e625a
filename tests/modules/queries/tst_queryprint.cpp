/*
 * Opens every query window over seeded data, runs its query, then previews it in the built-in
 * print layout and gathers the problems that PrintCheck reads from the page engine at 600 and at
 * 96 dpi; the month end form is previewed the same way. openWindow seeds the data each window kind
 * needs and runs the query, while previewProblems answers the modal report dialog, checks it and
 * rejects it. initTestCase points the config and data homes at a temporary directory, so settings
 * and layout files written by the windows land there.
 */
#include "MonthClose.h"
#include "MonthFixture.h"
#include "Print.h"
#include "PrintCheck.h"
#include "QueryFixture.h"
#include "KvStringGrid.h"
#include "TBacklinesForm.h"
#include "TMonthrollForm.h"
#include "TDrawlinesForm.h"
#include "TStaffsettleForm.h"
#include "TStocklinesForm.h"
#include "TWorklinesForm.h"
#include "TWorklogviewForm.h"
#include "TotalsWindow.h"

#include <QDateEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimeEdit>
#include <QToolButton>
#include <QtTest>
#include <memory>

namespace {

const QStringList LineWindows{"Backlines", "Drawlines", "Stocklines", "Worklines"};

// A query window over the data its own tests use, queried over all of it.
std::unique_ptr<QueryWindow> openWindow(const QString &engine, const QString &name)
{
    // Totals windows run their own query over all of December and return before the shared query
    // click at the end.
    if (TotalsFixture::windowNames().contains(name)) {
        auto w = std::make_unique<TotalsWindow>(engine, name);
        w->query(QDate(2026, 12, 1), QDate(2026, 12, 31));
        return w;
    }
    auto w = std::make_unique<QueryWindow>(engine);
    Connection &c = w->db.conn();
    if (name == "Staffsettle") {
        // A closed period with a weighed weight and a bonus typed.
        MonthFixture::seedRates(c);
        MonthFixture::fillMonth(c);
        // The clock object lives to the end of this branch, so it is in place while the month is
        // closed.
        MonthFixture::ClockOn clock(c, MonthFixture::periodEnd(c));
        MonthClose month(c);
        const QString period = month.currentPeriod();
        QVector<SettlementRow> rows = month.rows();
        // Only the S01 row of type L1 gets the typed weight and bonus; every other row closes as
        // computed.
        for (SettlementRow &r : rows)
            if (r.staff == "S01" && r.type == "L1") {
                r.weighed = 19.7;
                r.bonus = -10.5;
            }
        month.close(period, rows, "0000");
        w->show(new TStaffsettleForm(c, "0001"));
        // The period is a year and month such as "202612"; appending "01" gives its first day,
        // 2026-12-01.
        w->form->DtDate->setDate(QDate::fromString(period + "01", "yyyyMMdd"));
    } else if (name == "Worklogview") {
        QueryFixture::seedMasterData(c);
        c.execute("insert into Tb_WorkLog (f_zybm,f_zymc,f_czsj,f_czmk,f_cznr) "
                  "values ('0001','王五','2026-11-13 12:30:00','员工工资结算查询',"
                  "'进入员工工资结算查询模块')");
        w->show(new TWorklogviewForm(c, "0001"));
        // The log entry is dated 2026-11-13, so a November range finds it.
        w->form->DtDate1->setDate(QDate(2026, 11, 1));
        w->form->DtDate2->setDate(QDate(2026, 11, 30));
    } else {
        QueryFixture::seedMasterData(c);
        QueryFixture::seedSlips(c, name == "Backlines"    ? "tl"
                                   : name == "Drawlines"  ? "ll"
                                   : name == "Stocklines" ? "rk"
                                                          : "workslip");
        if (name == "Backlines")
            w->show(new TBacklinesForm(c, "0001"));
        else if (name == "Drawlines")
            w->show(new TDrawlinesForm(c, "0001"));
        else if (name == "Stocklines")
            w->show(new TStocklinesForm(c, "0001"));
        else
            w->show(new TWorklinesForm(c, "0001"));
        // December 1 to 31 takes in all the seeded slips.
        w->form->DtDate1->setDate(QDate(2026, 12, 1));
        w->form->DtDate2->setDate(QDate(2026, 12, 31));
    }
    // Every window but the totals windows queries here, with the dates set above.
    w->form->TbSubQuery->click();
    return w;
}

// What a preview shows in the built-in layout, read back at printer and screen resolution.
QStringList previewProblems(const std::function<void()> &preview)
{
    QStringList problems;
    bool shown = false;
    // Each modal dialog passes through the hook; only the report dialog is checked, and every
    // dialog is rejected so that the preview call returns.
    ModalHook modal([&](QDialog *d) {
        if (auto *report = qobject_cast<TFrmPrint *>(d)) {
            shown = true;
            // Any layout scheme other than index 0 is reported as not the default one.
            if (report->wayIndex() != 0)
                problems << QStringLiteral("不是默认方案");
            problems << PrintCheck::problems(report->engine(), 600)
                     << PrintCheck::problems(report->engine(), 96);
        }
        d->reject();
        return int(QDialog::Rejected);
    });
    preview();
    // If the report dialog never opened, that counts as a problem too.
    if (!shown)
        problems << QStringLiteral("没有打印预览");
    return problems;
}

} // namespace

// What every query window and the month end preview with their built-in layout, read back from the page engine
// as printed on paper and as shown on the screen: no number broken across lines or narrowed,
// no caption cut, the totals row whole.
class TstQueryprint : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase()
    {
        m_home = std::make_unique<QTemporaryDir>();
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(m_home->path()));
        qputenv("XDG_DATA_HOME", QFile::encodeName(m_home->path()));
    }

    void builtInLayoutPrintsWhole_data()
    {
        QStringList windows = LineWindows + TotalsFixture::windowNames();
        windows << "Staffsettle" << "Worklogview";
        // 4 line windows, the totals windows and 2 more must come to 16, so a change in the totals
        // list fails here first.
        QCOMPARE(windows.size(), 16);
        // Monthroll is added after the count and takes its own path in monthEnd.
        windows << "Monthroll";
        TestDatabase::addEngineRows("window", windows);
    }
    void builtInLayoutPrintsWhole()
    {
        QUENDAL_ENGINE(e);
        QFETCH(QString, window);
        if (window == "Monthroll")
            return monthEnd(e);
        const auto w = openWindow(e, window);
        QVERIFY2(w->messages.messages.isEmpty(), qPrintable(w->messages.texts().join('|')));
        // A preview of an empty result would check no numbers, so at least one data row is
        // required.
        QVERIFY2(w->dataRows() > 0, qPrintable(window));

        const QStringList problems = previewProblems([&] { w->form->TbPreview->trigger(); });
        QVERIFY2(problems.isEmpty(), qPrintable(PrintCheck::summary(problems)));
    }

private:
    // The month end's settlement, with a weight and a bonus typed.
    void monthEnd(const QString &engine)
    {
        MonthFixture::Month fixture(engine);
        MessageHook messages;
        TMonthrollForm w(fixture.c, "0000");
        // The form lives on the stack, so it must not delete itself when its window closes.
        w.setAttribute(Qt::WA_DeleteOnClose, false);
        w.show();
        // More than two rows are needed so that row 1, edited below, is a data row.
        QVERIFY(w.Grid->RowCount() > 2);
        w.Grid->setCells(TMonthrollForm::ColWeighed, 1, "19.70");
        w.Grid->setCells(TMonthrollForm::ColBonus, 1, "-105.00");
        const QStringList problems = previewProblems([&] { w.BtnPreview->click(); });
        QVERIFY2(problems.isEmpty(), qPrintable(PrintCheck::summary(problems)));
        // The preview must also raise no message.
        QVERIFY2(messages.messages.isEmpty(), qPrintable(messages.texts().join('|')));
    }

    std::unique_ptr<QTemporaryDir> m_home;
};

QTEST_MAIN(TstQueryprint)
#include "tst_queryprint.moc"
