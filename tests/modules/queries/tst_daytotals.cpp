#include "PageEngine.h"
#include "TotalsWindow.h"

#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// What tells the totals windows apart for the tests: the key columns after the period (and
// date), the balance columns, and the movement columns that raise and lower a balance.
struct Shape
{
    QStringList key;
    QString opening, closing;
    QStringList plus, minus;
    QString monthTable;
};

Shape shape(const QString &window)
{
    const QStringList matQty{"入库数量", "加工产出数量", "退料数量"};
    const QStringList matQtyOut{"加工投入数量", "领料数量"};
    const QStringList matWeight{"入库重量", "加工产出重量", "退料重量"};
    const QStringList matWeightOut{"加工投入重量", "领料重量"};
    if (window.startsWith("Matday") || window.startsWith("Matmonth")) {
        if (window.endsWith("count"))
            return {{"材料编码", "工序编码"}, "期初数量", "期末数量", matQty, matQtyOut,
                    "tbhj_matmonthcount"};
        return {{"材料类型编码"}, "期初重量",   "期末重量",
                matWeight,        matWeightOut, "tbhj_matmonthweight"};
    }
    if (window.endsWith("count"))
        return {{"员工编码", "材料编码"}, "期初数量", "期末数量", {"领料数量"}, {"退料数量"},
                "tbhj_staffmonthcount"};
    return {{"员工编码", "材料类型编码"},
            "期初重量",
            "期末重量",
            {"领料重量"},
            {"退料重量", "损耗重量"},
            "tbhj_staffmonthweight"};
}

double net(const TotalsWindow &w, const Shape &s, int r)
{
    double n = 0;
    for (const QString &c : s.plus)
        n += w.number(c, r);
    for (const QString &c : s.minus)
        n -= w.number(c, r);
    return n;
}

bool near(double a, double b)
{
    return std::abs(a - b) < 1e-9;
}

const QDate Nov1(2026, 11, 1), Dec1(2026, 12, 1), Dec31(2026, 12, 31);
const QStringList Daily{"Matdaycount", "Staffdaycount", "Staffdayweight", "Matdayweight"};
const QStringList Monthly{"Matmonthcount", "Staffmonthcount", "Staffmonthweight", "Matmonthweight"};

} // namespace

// The daily and monthly totals windows over return slips approved through the slip logic
// and opening balances, on both engines.
class TstDayTotals : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase()
    {
        m_home = std::make_unique<QTemporaryDir>();
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(m_home->path()));
    }

    // Each window's columns are the ones its statement selects, in that order; its grouping
    // options and condition boxes name only its own columns.
    void columnsFollowTheStatement_data()
    {
        QTest::addColumn<QString>("window");
        for (const QString &w : Daily + Monthly)
            QTest::newRow(qPrintable(w)) << w;
    }
    void columnsFollowTheStatement()
    {
        QFETCH(QString, window);
        const QueryTable &t = TotalsFixture::table(window);
        QStringList selected;
        static const QRegularExpression alias(R"( as ([^\s,()]+))");
        for (const QRegularExpressionMatch &m : alias.globalMatch(t.fromText))
            selected << m.captured(1);
        QStringList captions;
        for (const TFieldRec &c : t.columns)
            captions << c.Caption;
        QCOMPARE(captions, selected);
        QVERIFY(!t.groups.isEmpty());
        for (const QueryGroup &g : t.groups) {
            for (const QString &c : g.grouped + g.aggregates.keys())
                QVERIFY2(captions.contains(c), qPrintable(g.caption + ": " + c));
        }
        for (const QueryConditionField &f : t.conditions)
            QVERIFY2(captions.contains(f.field), qPrintable(f.field));
    }

    // Every day row's opening, movement and closing equal a recomputation from the slips and
    // openings, over a range that spans two periods; the totals row adds the movements only.
    void dailyBalances_data() { addEngineWindowRows(Daily); }
    void dailyBalances()
    {
        QUENDAL_ENGINE(e);
        QFETCH(QString, window);
        TotalsWindow w(e, window);
        const Shape s = shape(window);
        w.query(Nov1, Dec31);
        QVERIFY2(w.messages.messages.isEmpty(), qPrintable(w.messages.texts().join('|')));
        const QMap<QString, TotalsFixture::DayRow> expected = TotalsFixture::expectedDays(window);
        QStringList seen;
        for (int r = 1; r <= w.dataRows(); ++r) {
            const QString key = w.key(QStringList{"帐期", "制单日期"} + s.key, r);
            seen << key;
            QVERIFY2(expected.contains(key), qPrintable(key));
            const TotalsFixture::DayRow x = expected.value(key);
            QVERIFY2(near(w.number(s.opening, r), x.opening), qPrintable(key));
            QVERIFY2(near(net(w, s, r), x.movement), qPrintable(key));
            QVERIFY2(near(w.number(s.closing, r), x.closing), qPrintable(key));
            QVERIFY(!w.cell(s.opening, r).isEmpty());
        }
        seen.sort();
        QCOMPARE(seen, expected.keys());
        QCOMPARE(w.total("帐期"), QString("合计"));
        QCOMPARE(w.total(s.opening), QString());
        QCOMPARE(w.total(s.closing), QString());
        for (const QString &c : s.plus + s.minus) {
            double sum = 0;
            for (int r = 1; r <= w.dataRows(); ++r)
                sum += w.number(c, r);
            QVERIFY(near(w.number(c, w.dataRows() + 1), sum));
        }
    }

    // In every grouping option the balances are empty on every row, totals row included;
    // the movements total as in the line view.
    void dailyGroupsLeaveBalancesEmpty_data() { addEngineWindowRows(Daily); }
    void dailyGroupsLeaveBalancesEmpty()
    {
        QUENDAL_ENGINE(e);
        QFETCH(QString, window);
        TotalsWindow w(e, window);
        const Shape s = shape(window);
        w.query(Dec1, Dec31);
        QStringList lineTotals;
        for (const QString &c : s.plus + s.minus)
            lineTotals << w.total(c);
        const int groups = w.form->table().groups.size();
        QVERIFY(groups >= 1);
        for (int g = 1; g <= groups; ++g) {
            w.query(Dec1, Dec31, g);
            QVERIFY2(w.messages.messages.isEmpty(), qPrintable(w.messages.texts().join('|')));
            QVERIFY(w.dataRows() > 0);
            for (int r = 1; r <= w.dataRows() + 1; ++r) {
                QCOMPARE(w.cell(s.opening, r), QString());
                QCOMPARE(w.cell(s.closing, r), QString());
                QCOMPARE(w.cell("制单日期", r), QString());
            }
            QStringList totals;
            for (const QString &c : s.plus + s.minus)
                totals << w.total(c);
            QCOMPARE(totals, lineTotals);
        }
    }

    // A key whose month row is missing opens at 0: its balances are numbers, never empty.
    void missingMonthRowOpensAtZero_data() { TestDatabase::addEngineRows(); }
    void missingMonthRowOpensAtZero()
    {
        QUENDAL_ENGINE(e);
        TotalsWindow w(e, "Staffdaycount");
        w.db.conn().execute("delete from tbhj_staffmonthcount where f_ygbm = 'S01'");
        w.form->edit("EdtYgbm")->setText("S01");
        w.query(Dec1, Dec31);
        const QMap<QString, TotalsFixture::DayRow> expected =
            TotalsFixture::expectedDays("Staffdaycount");
        QVERIFY(w.dataRows() > 0);
        for (int r = 1; r <= w.dataRows(); ++r) {
            const QString key = w.key({"帐期", "制单日期", "员工编码", "材料编码"}, r);
            const double opening = TotalsFixture::openings()
                                       .value("tbhj_staffmonthcount")
                                       .value(w.key({"帐期", "员工编码", "材料编码"}, r));
            QVERIFY(!w.cell("期初数量", r).isEmpty());
            QVERIFY(!w.cell("期末数量", r).isEmpty());
            QVERIFY(near(w.number("期初数量", r), expected.value(key).opening - opening));
            QVERIFY(near(w.number("期末数量", r), expected.value(key).closing - opening));
        }
    }

    // Each month row: the opening as entered, the movements of the approved slips (its
    // closing equals the last day's closing), closing = opening + movements; a row made only
    // by an opening shows it with no movement. The totals row sums all of them, in every
    // grouping option alike.
    void monthlyBalances_data() { addEngineWindowRows(Monthly); }
    void monthlyBalances()
    {
        QUENDAL_ENGINE(e);
        QFETCH(QString, window);
        TotalsWindow w(e, window);
        const Shape s = shape(window);
        QString daily = window;
        daily.replace("month", "day");
        // The closing of each key: its last day's, or its opening when it has no day rows.
        QMap<QString, double> closing;
        for (auto it = TotalsFixture::openings().value(s.monthTable).cbegin();
             it != TotalsFixture::openings().value(s.monthTable).cend(); ++it)
            if (it.key().startsWith("202612/"))
                closing.insert(it.key(), it.value());
        const auto days = TotalsFixture::expectedDays(daily);
        for (auto it = days.cbegin(); it != days.cend(); ++it) {
            QStringList parts = it.key().split('/');
            parts.removeAt(1);
            if (parts.first() == "202612")
                closing.insert(parts.join('/'), it.value().closing);
        }
        w.query(Dec1, Dec1);
        QVERIFY2(w.messages.messages.isEmpty(), qPrintable(w.messages.texts().join('|')));
        QStringList seen;
        double opening = 0, movement = 0, closings = 0;
        for (int r = 1; r <= w.dataRows(); ++r) {
            const QString key = w.key(QStringList{"帐期"} + s.key, r);
            seen << key;
            QVERIFY2(near(w.number(s.opening, r),
                          TotalsFixture::openings().value(s.monthTable).value(key)),
                     qPrintable(key));
            QVERIFY2(near(w.number(s.closing, r), w.number(s.opening, r) + net(w, s, r)),
                     qPrintable(key));
            QVERIFY2(near(w.number(s.closing, r), closing.value(key)), qPrintable(key));
            opening += w.number(s.opening, r);
            movement += net(w, s, r);
            closings += w.number(s.closing, r);
        }
        seen.sort();
        QCOMPARE(seen, closing.keys());
        const int totals = w.dataRows() + 1;
        QCOMPARE(w.total("帐期"), QString("合计"));
        QVERIFY(near(w.number(s.opening, totals), opening));
        QVERIFY(near(w.number(s.closing, totals), closings));
        QVERIFY(near(net(w, s, totals), movement));
        QVERIFY(near(w.number(s.closing, totals), opening + movement));

        QStringList lineTotals;
        for (const QString &c : QStringList{s.opening, s.closing} + s.plus + s.minus)
            lineTotals << w.total(c);
        for (int g = 1; g <= w.form->table().groups.size(); ++g) {
            w.query(Dec1, Dec1, g);
            QVERIFY2(w.messages.messages.isEmpty(), qPrintable(w.messages.texts().join('|')));
            QStringList groupTotals;
            for (const QString &c : QStringList{s.opening, s.closing} + s.plus + s.minus)
                groupTotals << w.total(c);
            QCOMPARE(groupTotals, lineTotals);
            for (int r = 1; r <= w.dataRows(); ++r)
                QVERIFY(near(w.number(s.closing, r), w.number(s.opening, r) + net(w, s, r)));
        }
    }

    // 材料纯度 is grouped with the material and empty where the material is not grouped.
    void monthlyPurityFollowsTheMaterial_data() { TestDatabase::addEngineRows(); }
    void monthlyPurityFollowsTheMaterial()
    {
        QUENDAL_ENGINE(e);
        TotalsWindow w(e, "Matmonthcount");
        w.db.conn().execute("update tbda_cl set f_clcd = 0.75");
        w.query(Dec1, Dec1, 1); // 材料合计
        QCOMPARE(w.cell("材料纯度", 1), QString("0.75"));
        QCOMPARE(w.cell("工序编码", 1), QString());
        w.query(Dec1, Dec1, 2); // 工序合计
        QCOMPARE(w.cell("材料纯度", 1), QString());
        QVERIFY(!w.cell("工序编码", 1).isEmpty());
    }

    // A period without rows shows the header and a totals row of zeros.
    void emptyPeriod_data() { TestDatabase::addEngineRows(); }
    void emptyPeriod()
    {
        QUENDAL_ENGINE(e);
        TotalsWindow w(e, "Matmonthweight");
        w.query(QDate(2027, 1, 1), QDate(2027, 1, 1));
        QCOMPARE(w.dataRows(), 0);
        QCOMPARE(w.total("帐期"), QString("合计"));
        QCOMPARE(w.total("期初重量"), QString("0.00"));
        QCOMPARE(w.total("期末重量"), QString("0.00"));
        QCOMPARE(w.form->Grid->Cells(1, 0), QString("材料类型编码"));
    }

    // Each of the ten windows prints its title, its range or period and the totals row to PDF.
    void printsToPdf_data() { addEngineWindowRows(TotalsFixture::windowNames()); }
    void printsToPdf()
    {
        QUENDAL_ENGINE(e);
        QFETCH(QString, window);
        if (QStandardPaths::findExecutable("pdftotext").isEmpty())
            QSKIP("poppler-utils (pdftotext) is not installed");
        TotalsWindow w(e, window);
        QueryPrint printed;
        int prints = 0;
        TQueryForm::reportWindow() = [&](const QueryPrint &p, bool, QWidget *) {
            printed = p;
            ++prints;
        };
        w.form->TbPrint->trigger(); // nothing before the first query
        QCOMPARE(prints, 0);
        w.query(Dec1, Dec31);
        w.form->TbPrint->trigger();
        TQueryForm::reportWindow() = nullptr;
        QCOMPARE(prints, 1);
        const QString head = w.form->DtDate ? QString("查询帐期：2026-12")
                                            : QString("查询日期：从2026-12-01到2026-12-31");
        QCOMPARE(printed.heads.at(1).Text, head);

        ReportLayout layout;
        layout.heads = printed.heads;
        layout.feet = printed.foots;
        layout.makeColumns(printed.grid.captions(), printed.grid.shownColumns());
        layout.settings.LastShowTotal = printed.lastShowTotal;
        layout.settings.Orientation = 1;
        PageEngine pages(layout, ReportEdition::Second);
        pages.setGrid(&printed.grid);
        QTemporaryDir dir;
        PrintJob job;
        job.OutputFile = dir.filePath(window + ".pdf");
        QCOMPARE(pages.BeginPrint(job), job.OutputFile);
        QProcess pdf;
        pdf.start("pdftotext", {job.OutputFile, "-"});
        QVERIFY(pdf.waitForFinished());
        const QString text = QString::fromUtf8(pdf.readAllStandardOutput());
        QVERIFY2(text.contains(w.form->windowTitle()), qPrintable(text));
        QVERIFY(text.contains(head));
        QVERIFY(text.contains("合计"));
    }

private:
    std::unique_ptr<QTemporaryDir> m_home;
};

QTEST_MAIN(TstDayTotals)
#include "tst_daytotals.moc"
