/*
 * Closes a seeded period with one adjusted row for S01/L1, then drives the staff settlement query
 * form on that period. It runs three queries: a detail query by staff member and type, a
 * staff-total query chosen by the second radio button, and a query of the following period, which
 * must come back empty. The two anonymous helpers read the grid by header caption rather than by
 * column index, so the checks hold whatever column order the form uses. Each data row runs the
 * whole check on one engine from TestDatabase::addEngineRows.
 */
#include "KvStringGrid.h"
#include "Messages.h"
#include "MonthClose.h"
#include "MonthFixture.h"
#include "TStaffsettleForm.h"
#include "TestDb.h"

#include <QDateEdit>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QToolButton>
#include <QtTest>
#include <memory>

namespace {

// Finds the column whose header in row 0 equals the caption and returns that column's text in the
// given row. An unknown caption yields "?", so a comparison fails visibly instead of reading the
// wrong column.
QString cell(const TStaffsettleForm &w, const QString &caption, int row)
{
    for (int c = 0; c < w.Grid->ColCount(); ++c)
        if (w.Grid->Cells(c, 0) == caption)
            return w.Grid->Cells(c, row);
    return QStringLiteral("?");
}

// Scans data rows only, from 1 to RowCount()-2: row 0 is the header and the last row is the total.
// The default empty type matches rows whose 材料类型编码 cell is empty, as in the staff-total listing.
// Returns -1 when no row matches.
int rowOf(const TStaffsettleForm &w, const QString &staff, const QString &type = QString())
{
    for (int r = 1; r < w.Grid->RowCount() - 1; ++r)
        if (cell(w, "员工编码", r) == staff && cell(w, "材料类型编码", r) == type)
            return r;
    return -1;
}

} // namespace

// The settlement of a closed period on the query template: rows per staff member and type,
// the staff totals counted once per staff member.
class TstStaffsettle : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase()
    {
        // Points XDG_CONFIG_HOME at a fresh temporary directory, so settings written during the
        // test land there and not in the user's configuration. The directory lives as long as the
        // test object.
        m_home = std::make_unique<QTemporaryDir>();
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(m_home->path()));
    }

    void settlement_data() { TestDatabase::addEngineRows(); }
    void settlement()
    {
        QUENDAL_ENGINE(e);
        TestDatabase db(e);
        Connection &c = db.conn();
        MonthFixture::seedRates(c);
        MonthFixture::ClockOn clock(c, MonthFixture::periodEnd(c));
        MonthFixture::fillMonth(c);
        MonthClose month(c);
        const QString period = month.currentPeriod();
        QVector<SettlementRow> rows = month.rows();
        // Adjusts one row before closing. The expected 实发工资 of 24.50 below is the 24.00 of 应发工资
        // plus this bonus of 0.5.
        for (SettlementRow &r : rows)
            if (r.staff == "S01" && r.type == "L1") {
                r.weighed = 19.7;
                r.bonus = 0.5;
            }
        month.close(period, rows, "0000");

        MessageHook hook;
        TStaffsettleForm w(c, "0001");
        // The form is a stack object, so it must not delete itself on close.
        w.setAttribute(Qt::WA_DeleteOnClose, false);
        w.show();
        // The period is a yyyyMM string; appending "01" makes a yyyyMMdd date on the period's
        // first day.
        w.DtDate->setDate(QDate::fromString(period + "01", "yyyyMMdd"));
        w.TbSubQuery->click();
        QVERIFY2(hook.messages.isEmpty(), qPrintable(hook.texts().join('|')));
        QCOMPARE(w.Grid->RowCount(), 4 + 2); // S01 and S02, each with L1 and L2
        const int s01 = rowOf(w, "S01", "L1");
        QVERIFY(s01 > 0);
        QCOMPARE(cell(w, "员工名称", s01), QStringLiteral("张三"));
        QCOMPARE(cell(w, "材料类型名称", s01), QStringLiteral("足金"));
        QCOMPARE(cell(w, "应发工资", s01), QStringLiteral("24.00"));
        QCOMPARE(cell(w, "计划损耗", s01), QStringLiteral("0.40"));
        QCOMPARE(cell(w, "实际损耗", s01), QStringLiteral("0.30"));
        QCOMPARE(cell(w, "实发工资", s01), QStringLiteral("24.50"));
        const int total = w.Grid->RowCount() - 1;
        QCOMPARE(cell(w, "帐期", total), QStringLiteral("合计"));
        QCOMPARE(cell(w, "实发工资", total), QStringLiteral("25.30")); // 24.50 + 0.80, once each
        QCOMPARE(cell(w, "退料重量", total), QStringLiteral("28.00"));

        w.RdoSum[1]->setChecked(true); // 员工合计
        w.TbSubQuery->click();
        // Two staff rows, plus the header and the total row.
        QCOMPARE(w.Grid->RowCount(), 2 + 2);
        QCOMPARE(cell(w, "实发工资", rowOf(w, "S01")), QStringLiteral("24.50"));
        QCOMPARE(cell(w, "应发工资", rowOf(w, "S01")), QStringLiteral("24.00"));
        QCOMPARE(cell(w, "实发工资", w.Grid->RowCount() - 1), QStringLiteral("25.30"));

        // Another period has no settlement.
        w.RdoSum[0]->setChecked(true);
        // The next period was never closed, so only the header and the total row remain.
        w.DtDate->setDate(QDate::fromString(MonthClose::nextPeriod(period) + "01", "yyyyMMdd"));
        w.TbSubQuery->click();
        QCOMPARE(w.Grid->RowCount(), 2);
    }

private:
    std::unique_ptr<QTemporaryDir> m_home;
};

QTEST_MAIN(TstStaffsettle)
#include "tst_staffsettle.moc"
