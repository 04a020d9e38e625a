#include "TotalsWindow.h"

#include <QLineEdit>
#include <QtTest>

namespace {

// The rows of a window as "column texts joined by |", sorted.
QStringList rows(const TotalsWindow &w, const QStringList &captions)
{
    QStringList out;
    for (int r = 1; r <= w.dataRows(); ++r) {
        QStringList cells;
        for (const QString &c : captions)
            cells << w.cell(c, r);
        out << cells.join('|');
    }
    out.sort();
    return out;
}

const QDate Dec1(2026, 12, 1);

} // namespace

// Wages payable and planned loss over the return slips of a period, on both engines.
class TstStaffpay : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase()
    {
        m_home = std::make_unique<QTemporaryDir>();
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(m_home->path()));
    }

    // Quantity x piece rate per staff member, material and step, from the approved qualified
    // lines of the period only; a pair without a rate shows empty rate and wage. The totals
    // row sums quantities and wages, the rate stays empty.
    void wages_data() { TestDatabase::addEngineRows(); }
    void wages()
    {
        QUENDAL_ENGINE(e);
        TotalsWindow w(e, "Staffpay");
        w.query(Dec1, Dec1);
        QVERIFY2(w.messages.messages.isEmpty(), qPrintable(w.messages.texts().join('|')));
        QCOMPARE(rows(w, {"帐期", "员工编码", "员工名称", "材料编码", "材料名称", "工序编码",
                          "工序名称", "退料数量", "工资单价", "应发工资"}),
                 (QStringList{"202612|S01|张三|M1|戒指|G1|抛光|6.00|1.50|9.00",
                              "202612|S01|张三|M1|戒指|G2|镶嵌|1.00||",
                              "202612|S01|张三|M3|手镯|G1|抛光|1.00|2.00|2.00",
                              "202612|S01|张三|M3|手镯|G2|镶嵌|1.00||",
                              "202612|S02|李四|M1|戒指|G1|抛光|3.00|1.50|4.50",
                              "202612|S02|李四|M2|项链|G3|清洗|1.00||"}));
        QCOMPARE(w.total("帐期"), QString("合计"));
        QCOMPARE(w.total("退料数量"), QString("13.00"));
        QCOMPARE(w.total("工资单价"), QString());
        QCOMPARE(w.total("应发工资"), QString("15.50"));

        // The other period holds only the one slip of November.
        w.query(QDate(2026, 11, 1), QDate(2026, 11, 1));
        QCOMPARE(rows(w, {"员工编码", "材料编码", "退料数量", "应发工资"}),
                 QStringList{"S01|M1|2.00|3.00"});
    }

    // Money columns keep two decimals whatever the system parameters say.
    void moneyKeepsTwoDecimals_data() { TestDatabase::addEngineRows(); }
    void moneyKeepsTwoDecimals()
    {
        QUENDAL_ENGINE(e);
        TotalsWindow w(e, "Staffpay");
        delete w.form;
        w.db.conn().execute("insert into tbSysMsg (f_csmc,f_csz) values ('JB_SLJD','0')");
        w.show(TotalsFixture::makeWindow("Staffpay", w.db.conn(), "0001"));
        w.form->edit("EdtYgbm")->setText("S02");
        w.form->edit("EdtClbm")->setText("M1");
        w.query(Dec1, Dec1);
        QCOMPARE(rows(w, {"退料数量", "工资单价", "应发工资"}), QStringList{"3|1.50|4.50"});
    }

    // Every return slip of the period, approved or not, counts once by its first line when
    // that line is qualified: method 0 gives 0, method 1 the step's rate, method 2 the rate of
    // the step and material type, and none when that rate is missing.
    void plannedLoss_data() { TestDatabase::addEngineRows(); }
    void plannedLoss()
    {
        QUENDAL_ENGINE(e);
        TotalsWindow w(e, "Stafflossplan");
        w.query(Dec1, Dec1);
        QVERIFY2(w.messages.messages.isEmpty(), qPrintable(w.messages.texts().join('|')));
        QCOMPARE(rows(w, {"帐期", "员工编码", "员工名称", "材料类型编码", "材料类型名称",
                          "工序编码", "工序名称", "材料重量", "损耗率", "计划损耗"}),
                 (QStringList{"202612|S01|张三|L1|足金|G1|抛光|5.00|0.02|0.10",
                              "202612|S01|张三|L1|足金|G2|镶嵌|10.00|0.05|0.50",
                              "202612|S01|张三|L2|铂金|G2|镶嵌|1.00||",
                              "202612|S02|李四|L1|足金|G1|抛光|6.00|0.02|0.12",
                              "202612|S02|李四|L2|铂金|G3|清洗|3.00|0.00|0.00"}));
        QCOMPARE(w.total("材料重量"), QString("25.00"));
        QCOMPARE(w.total("损耗率"), QString());
        QCOMPARE(w.total("计划损耗"), QString("0.72"));
    }

    // The grouping options sum quantities and wages, weights and losses; the rates are empty.
    void groups_data()
    {
        QTest::addColumn<QString>("engine");
        QTest::addColumn<QString>("window");
        QTest::addColumn<int>("group");
        QTest::addColumn<QStringList>("columns");
        QTest::addColumn<QStringList>("expected");
        TestDatabase::addEngineRows([](const TestDatabase::EngineRow &row) {
            const QStringList pay{"员工编码", "材料编码", "退料数量", "工资单价", "应发工资"};
            row("pay staff") << "Staffpay" << 1 << pay
                             << QStringList{"S01||9.00||11.00", "S02||4.00||4.50"};
            row("pay material") << "Staffpay" << 2 << pay
                                << QStringList{"|M1|10.00||13.50", "|M2|1.00||", "|M3|2.00||2.00"};
            row("pay staff material") << "Staffpay" << 3 << pay
                                      << QStringList{"S01|M1|7.00||9.00", "S01|M3|2.00||2.00",
                                                     "S02|M1|3.00||4.50", "S02|M2|1.00||"};
            const QStringList loss{"员工编码", "材料类型编码", "工序编码",
                                   "材料重量", "损耗率",       "计划损耗"};
            row("loss staff") << "Stafflossplan" << 1 << loss
                              << QStringList{"S01|||16.00||0.60", "S02|||9.00||0.12"};
            row("loss type") << "Stafflossplan" << 2 << loss
                             << QStringList{"|L1||21.00||0.72", "|L2||4.00||0.00"};
            row("loss staff type") << "Stafflossplan" << 3 << loss
                                   << QStringList{"S01|L1||15.00||0.60", "S01|L2||1.00||",
                                                  "S02|L1||6.00||0.12", "S02|L2||3.00||0.00"};
        });
    }
    void groups()
    {
        QUENDAL_ENGINE(e);
        QFETCH(QString, window);
        QFETCH(int, group);
        QFETCH(QStringList, columns);
        QFETCH(QStringList, expected);
        TotalsWindow w(e, window);
        w.query(Dec1, Dec1, group);
        QVERIFY2(w.messages.messages.isEmpty(), qPrintable(w.messages.texts().join('|')));
        QCOMPARE(rows(w, columns), expected);
    }

    // The simple conditions test the start of the staff, material and type codes.
    void simpleConditions_data()
    {
        QTest::addColumn<QString>("engine");
        QTest::addColumn<QString>("window");
        QTest::addColumn<QString>("box");
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("rows");
        TestDatabase::addEngineRows([](const TestDatabase::EngineRow &row) {
            row("pay staff") << "Staffpay"
                             << "EdtYgbm"
                             << "s02" << 2;
            row("pay material") << "Staffpay"
                                << "EdtClbm"
                                << "M3" << 2;
            row("pay quote") << "Staffpay"
                             << "EdtClbm"
                             << "M' or '1'='1" << 0;
            row("loss type") << "Stafflossplan"
                             << "EdtLxbm"
                             << "L2" << 2;
            row("loss staff") << "Stafflossplan"
                              << "EdtYgbm"
                              << "S01" << 3;
        });
    }
    void simpleConditions()
    {
        QUENDAL_ENGINE(e);
        QFETCH(QString, window);
        QFETCH(QString, box);
        QFETCH(QString, text);
        QFETCH(int, rows);
        TotalsWindow w(e, window);
        w.form->edit(box)->setText(text);
        w.query(Dec1, Dec1);
        QVERIFY2(w.messages.messages.isEmpty(), qPrintable(w.messages.texts().join('|')));
        QCOMPARE(w.dataRows(), rows);
    }

private:
    std::unique_ptr<QTemporaryDir> m_home;
};

QTEST_MAIN(TstStaffpay)
#include "tst_staffpay.moc"
