#include "MonthClose.h"
#include "NumberFormat.h"
#include "OpeningBook.h"
#include "PartFile.h"
#include "PubUnitModule.h"
#include "Schema.h"
#include "SlipBook.h"
#include "SlipFixture.h"
#include "MonthFixture.h"
#include "TestDb.h"

#include <QSet>
#include <QtTest>
#include <atomic>
#include <mutex>
#include <thread>

using namespace SlipFixture;
using namespace MonthFixture;

namespace {

const QString Admin = QStringLiteral("0000");

void approveLoaded(SlipBook &book, const QString &number)
{
    const Slip loaded = *book.load(number);
    Slip s = loaded;
    auto check = book.check(s);
    if (!check.refusal.isEmpty())
        throw SlipRefused(check.refusal);
    book.save(s, check, &loaded, true, s.makerCode, "0001");
}

// Moves everything of the current period to `period`, as if it had been entered then.
void movePeriod(Connection &c, const QString &period)
{
    const QString from = MonthClose(c).currentPeriod();
    if (from == period)
        return;
    for (const Schema::Table &t : Schema::tables())
        if (t.name.startsWith("tbnote_") && t.name.endsWith("zb"))
            c.execute("update " + t.name + " set f_zq = ? where f_zq = ?", {period, from});
    for (const TotalsTableInfo &t : totalsTables())
        c.execute("update " + t.name + " set f_zq = ? where f_zq = ?", {period, from});
    c.execute("update tbSysMsg set f_csz = ? where f_csmc = 'JB_DQNY'", {period});
    c.execute("update tbSysMsg set f_csz = ? where f_csmc = 'JB_QYNY'", {period});
}

// Every row of the running totals, the settlement tables and the period, exactly.
QStringList snapshot(Connection &c)
{
    QStringList out{"JB_DQNY=" + ReadSysParam(c, "JB_DQNY")};
    for (const Schema::Table &t : Schema::tables()) {
        if (!t.name.startsWith("tbhj_"))
            continue;
        for (Dataset ds = c.query("select * from " + t.name + " order by " + t.keyColumns.join(','));
             !ds.eof(); ds.next()) {
            QStringList v{t.name};
            for (int i = 0; i < ds.fieldCount(); ++i)
                v << (ds.value(i).typeId() == QMetaType::Double
                          ? QString::number(ds.value(i).toDouble(), 'g', 17)
                          : ds.value(i).toString());
            out << v.join('|');
        }
    }
    return out;
}

// Every row of every table but the work log and the settlement details (whose weigh-in a
// reopen keeps), exactly.
QStringList everyTable(Connection &c)
{
    QStringList out;
    for (const Schema::Table &t : Schema::tables()) {
        if (t.name == "Tb_WorkLog" || t.name == "tbhj_yggzmxb")
            continue;
        QStringList columns;
        for (const Schema::Column &col : t.columns)
            columns << col.name;
        for (Dataset ds = c.query("select * from " + t.name + " order by " + columns.join(','));
             !ds.eof(); ds.next()) {
            QStringList v{t.name};
            for (int i = 0; i < ds.fieldCount(); ++i)
                v << (ds.value(i).typeId() == QMetaType::Double
                          ? QString::number(ds.value(i).toDouble(), 'g', 17)
                          : ds.value(i).toString());
            out << v.join('|');
        }
    }
    return out;
}

// The settlement of a period: totals and details as the query reads them.
QStringList settlement(Connection &c, const QString &period)
{
    QStringList out;
    for (const char *sql :
         {"select f_ygbm, f_gzje, f_zmzsz, f_sjzsz, f_sjsh, f_jhsh, f_ch, f_jfje, f_sjgz from "
          "tbhj_yggzhjb where f_zq = ? order by f_ygbm",
          "select f_ygbm, f_lxbm, f_tlzl, f_hgzl, f_gzdj, f_gzje, f_jhshl, f_jhsh, f_sjzsz, f_jfje "
          "from tbhj_yggzmxb where f_zq = ? order by f_ygbm, f_lxbm"}) {
        for (Dataset ds = c.query(sql, {period}); !ds.eof(); ds.next()) {
            QStringList v;
            for (int i = 0; i < ds.fieldCount(); ++i)
                v << ds.value(i).toString();
            out << v.join('|');
        }
    }
    return out;
}

// How many slips of a kind a database file holds.
int slipsIn(const ServerConfig &config, const QString &file)
{
    ServerConfig copy = config;
    copy.DatabaseName = file;
    Connection other;
    other.open(copy);
    return other.scalar("select count(*) from tbnote_llzb").toInt();
}

// Closing balance per key of a month table in a period, and the openings of the next.
QMap<QString, double> balances(Connection &c, const TotalsTableInfo &t, const QString &period,
                               bool opening)
{
    static const QMap<QString, QString> closing{
        {"tbhj_staffmonthcount", "f_qcsl + f_llsl - f_tlsl"},
        {"tbhj_staffmonthweight", "f_qczl + f_llzl - f_tlzl - f_shzl"},
        {"tbhj_matmonthcount", "f_qcsl + f_rksl + f_jgccsl + f_tlsl - f_jgtrsl - f_llsl"},
        {"tbhj_matmonthweight", "f_qczl + f_rkzl + f_jgcczl + f_tlzl - f_jgtrzl - f_llzl"}};
    QMap<QString, double> out;
    const QStringList keys = t.keys.mid(1);
    for (Dataset ds = c.query(QStringLiteral("select %1, %2 as v from %3 where f_zq = ?")
                                  .arg(keys.join(','), opening ? t.amounts.first() : closing[t.name],
                                       t.name),
                              {period});
         !ds.eof(); ds.next()) {
        QStringList k;
        for (const QString &col : keys)
            k << ds.asString(col).toLower();
        if (ds.asFloat("v") != 0)
            out[k.join('/')] += ds.asFloat("v");
    }
    return out;
}

// What a close of `period` carries into the next period's openings of `t`: each closing, and
// for a staff weight row the weigh-in the settlement stored, which the closing, a sum, may
// miss by a binary residue.
QMap<QString, double> carried(Connection &c, const TotalsTableInfo &t, const QString &period)
{
    if (t.name != "tbhj_staffmonthweight")
        return balances(c, t, period, false);
    QMap<QString, double> out;
    for (Dataset ds = c.query("select f_ygbm, f_lxbm, f_sjzsz from tbhj_yggzmxb where f_zq = ? "
                              "and f_sjzsz <> 0",
                              {period});
         !ds.eof(); ds.next())
        out[(ds.asString("f_ygbm") + '/' + ds.asString("f_lxbm")).toLower()] =
            ds.asFloat("f_sjzsz");
    return out;
}

// Amounts per key at 17 digits: two of them compare bit for bit, and a failure shows both.
QStringList exactly(const QMap<QString, double> &amounts)
{
    QStringList out;
    for (auto it = amounts.cbegin(); it != amounts.cend(); ++it)
        out << it.key() + ' ' + QString::number(it.value(), 'g', 17);
    return out;
}

double value(Connection &c, const QString &sql, const QVariantList &values)
{
    return c.scalar(sql, values).toDouble();
}

void expectRefused(const std::function<void()> &f, const QString &text)
{
    try {
        f();
    } catch (const MonthRefused &e) {
        QVERIFY2(e.text().startsWith(text), qPrintable(e.text()));
        return;
    } catch (const SlipRefused &e) {
        QCOMPARE(e.text(), text);
        return;
    }
    QFAIL(qPrintable("not refused: " + text));
}

} // namespace

class TstMonthClose : public QObject
{
    Q_OBJECT
private slots:
    void periods()
    {
        QCOMPARE(MonthClose::nextPeriod("202612"), QStringLiteral("202701"));
        QCOMPARE(MonthClose::previousPeriod("202701"), QStringLiteral("202612"));
        QCOMPARE(MonthClose::lastDay("202802"), QStringLiteral("20280229"));
        QCOMPARE(MonthClose::lastDay("202612"), QStringLiteral("20261231"));
    }

    // A month of every kind weighed and closed: openings carried, loss booked, settlement
    // written, the next period current; reopening gives every row back.
    void closeAndReopen_data()
    {
        QTest::addColumn<QString>("engine");
        QTest::addColumn<QString>("period");
        TestDatabase::addEngineRows([](const TestDatabase::EngineRow &row) {
            row("year end") << "202612";
            row("mid year") << "202603";
        });
    }
    void closeAndReopen()
    {
        QUENDAL_ENGINE(e);
        QFETCH(QString, period);
        Month fixture(e);
        Connection &c = fixture.c;
        movePeriod(c, period);
        MonthClose month(c);
        const MonthCheck check = month.check();
        QVERIFY2(check.passed(), qPrintable(check.text()));

        QVector<SettlementRow> rows = month.rows();
        auto find = [&](const QString &staff, const QString &type) -> SettlementRow & {
            for (SettlementRow &r : rows)
                if (r.staff == staff && r.type == type)
                    return r;
            QTest::qFail("row missing", __FILE__, __LINE__);
            return rows[0];
        };
        SettlementRow &s01 = find("S01", "L1");
        QCOMPARE(s01.staffName, QStringLiteral("张三"));
        QCOMPARE(s01.typeName, QStringLiteral("足金"));
        QCOMPARE(s01.books(), 20.0); // 10 opening + 30 drawn - 20 returned
        QCOMPARE(s01.weighed, 20.0);
        QCOMPARE(s01.wages, 24.0);             // 2 x 10 + 1 x 4
        QVERIFY(qAbs(s01.planned - 0.4) < 1e-12); // 20 x 2%, by the first line's step
        s01.weighed = 19.7;
        QVERIFY(qAbs(-s01.abovePlan() * 5 - 0.5) < 1e-9);
        s01.bonus = 0.5;
        const SettlementRow s02 = find("S02", "L2");
        QCOMPARE(s02.books(), -8.0);
        QVERIFY(qAbs(s02.planned - 0.16) < 1e-12);
        QVERIFY(qAbs(s02.bonus - 0.8) < 1e-9); // proposed: 0.16 below plan x 5

        const QStringList before = everyTable(c);
        month.close(period, rows, Admin);
        const QString next = MonthClose::nextPeriod(period);
        QCOMPARE(month.currentPeriod(), next);

        for (const TotalsTableInfo &t : totalsTables()) {
            if (t.keys.contains("f_zdrq")) {
                QCOMPARE(count(c, "select count(*) from " + t.name + " where f_zq = ?", {next}), 0);
                continue;
            }
            QCOMPARE(exactly(balances(c, t, next, true)), exactly(carried(c, t, period)));
            QVERIFY(!balances(c, t, next, true).isEmpty());
        }
        const double closing =
            value(c, "select f_qczl + f_llzl - f_tlzl - f_shzl from tbhj_staffmonthweight "
                     "where f_zq = ? and f_ygbm = 'S01' and f_lxbm = 'L1'",
                  {period});
        QVERIFY(qAbs(closing - 19.7) < 1e-9);
        QVERIFY(qAbs(value(c, "select f_shzl from tbhj_staffdayweight where f_zq = ? and "
                              "f_zdrq = ? and f_ygbm = 'S01' and f_lxbm = 'L1'",
                           {period, MonthClose::lastDay(period)}) -
                     0.3) < 1e-9);

        Dataset d = c.query("select * from tbhj_yggzmxb where f_zq = ? and f_ygbm = 'S01' and "
                            "f_lxbm = 'L1'",
                            {period});
        QVERIFY(!d.eof());
        QCOMPARE(d.asFloat("f_tlzl"), 20.0);
        QCOMPARE(d.asFloat("f_hgzl"), 20.0);
        QCOMPARE(d.asFloat("f_gzdj"), 8.0);
        QCOMPARE(d.asFloat("f_gzje"), 24.0);
        QVERIFY(qAbs(d.asFloat("f_jhshl") - 0.02) < 1e-12);
        QVERIFY(qAbs(d.asFloat("f_jhsh") - 0.4) < 1e-12);
        Dataset h = c.query("select * from tbhj_yggzhjb where f_zq = ? and f_ygbm = 'S01'", {period});
        QVERIFY(!h.eof());
        const QVector<std::pair<const char *, double>> expected{
            {"f_gzje", 24},     {"f_zmzsz", 28},  {"f_sjzsz", 27.7}, {"f_sjsh", 0.3},
            {"f_jhsh", 0.4},    {"f_ch", -0.1},   {"f_jfje", 0.5},   {"f_sjgz", 24.5}};
        for (const auto &[col, v] : expected)
            QVERIFY2(qAbs(h.asFloat(col) - v) < 1e-9, col);
        QCOMPARE(count(c, "select count(*) from tbhj_yggzhjb where f_zq = ?", {period}), 2);
        QCOMPARE(count(c, "select count(*) from Tb_WorkLog where f_czmk = ?",
                       {MonthClose::moduleText()}),
                 1);

        // The next period starts clean: its own check passes.
        QVERIFY(month.check().passed());
        month.reopen(Admin);
        QCOMPARE(everyTable(c), before);
        QVERIFY(month.check().passed());
        // Closed again after reopening: the settlement replaces nothing left behind.
        month.close(period, rows, Admin);
        QCOMPARE(count(c, "select count(*) from tbhj_yggzmxb where f_zq = ?", {period}),
                 int(rows.size()));
    }

    // Reopening gives back every table as it was before the close, the kept weigh-in apart: a
    // zero staff weight row of the last day that was there before stays, and the rows a gain
    // on a type without staff weight month row made go again. The weigh-in comes back as
    // the rows' proposal, and a close on it settles as the first did.
    void reopenGivesBackExactly_data() { TestDatabase::addEngineRows(); }
    void reopenGivesBackExactly()
    {
        QUENDAL_ENGINE(e);
        Month fixture(e);
        Connection &c = fixture.c;
        fillSplitType(c);
        MonthClose month(c);
        const QString period = month.currentPeriod();
        const QString last = MonthClose::lastDay(period);
        QCOMPARE(count(c, "select count(*) from tbhj_staffdayweight where f_zq = ? and f_zdrq = ? "
                          "and f_ygbm = 'S02' and f_lxbm = 'L1' and f_llzl = 0 and f_tlzl = 0 "
                          "and f_shzl = 0",
                       {period, last}),
                 1);
        QCOMPARE(count(c, "select count(*) from tbhj_staffmonthweight where f_ygbm = 'S03' and "
                          "f_lxbm = 'L1'"),
                 0);

        QVector<SettlementRow> rows = month.rows();
        bool split = false;
        for (SettlementRow &r : rows) {
            QVERIFY(!r.fromSettlement);
            if (r.staff == "S03" && r.type == "L1") {
                QVERIFY(r.planned > 0);
                QCOMPARE(r.books(), 0.0);
                r.weighed = 0.5; // found under L1: a gain
                r.bonus = 1.25;
                split = true;
            } else if (r.staff == "S01" && r.type == "L1") {
                r.weighed = 19.7;
                r.bonus = 0.5;
            }
        }
        QVERIFY(split);
        const QStringList before = everyTable(c);
        month.close(period, rows, Admin);
        QCOMPARE(value(c, "select f_shzl from tbhj_staffmonthweight where f_zq = ? and "
                          "f_ygbm = 'S03' and f_lxbm = 'L1'",
                       {period}),
                 -0.5);
        const QStringList settled = settlement(c, period);
        QVERIFY(!settled.isEmpty());

        month.reopen(Admin);
        QCOMPARE(everyTable(c), before);
        QVERIFY(month.check().passed());
        // Without totals rows the kept details are no settlement.
        QCOMPARE(count(c, "select count(*) from tbhj_yggzhjb"), 0);

        const QVector<SettlementRow> again = month.rows();
        QCOMPARE(again.size(), rows.size());
        for (int i = 0; i < rows.size(); ++i) {
            QCOMPARE(again[i].staff, rows[i].staff);
            QCOMPARE(again[i].type, rows[i].type);
            QVERIFY(again[i].fromSettlement);
            QCOMPARE(again[i].weighed, rows[i].weighed);
            QCOMPARE(again[i].bonus, rows[i].bonus);
        }
        month.close(period, again, Admin);
        QCOMPARE(settlement(c, period), settled);
    }

    // A weigh-in kept by a close of an earlier build, which kept no books to weigh against:
    // the books are proposed again, the row marked so.
    void keptWeighInWithoutBooks_data() { TestDatabase::addEngineRows(); }
    void keptWeighInWithoutBooks()
    {
        QUENDAL_ENGINE(e);
        Month fixture(e);
        Connection &c = fixture.c;
        MonthClose month(c);
        const QString period = month.currentPeriod();
        QVector<SettlementRow> rows = month.rows();
        for (SettlementRow &r : rows)
            if (r.staff == "S01" && r.type == "L1")
                r.weighed = 19.7;
        month.close(period, rows, Admin);
        month.reopen(Admin);
        c.execute("update tbhj_yggzmxb set f_jzjl = 1");
        const QVector<SettlementRow> again = month.rows();
        QCOMPARE(again.size(), rows.size());
        for (const SettlementRow &r : again) {
            QVERIFY(r.reproposed);
            QVERIFY(!r.fromSettlement);
            QCOMPARE(r.weighed, r.books());
        }
    }

    // Two periods closed, then reopened in turn: the weigh-in the later one kept ends with
    // it, and the earlier proposes its own.
    void reopenTwice_data() { TestDatabase::addEngineRows(); }
    void reopenTwice()
    {
        QUENDAL_ENGINE(e);
        Month fixture(e);
        Connection &c = fixture.c;
        MonthClose month(c);
        const QString period = month.currentPeriod();
        const QString next = MonthClose::nextPeriod(period);
        month.close(period, month.rows(), Admin);
        {
            ClockOn clock(c, QDate::fromString(MonthClose::lastDay(next), "yyyyMMdd"));
            month.close(next, month.rows(), Admin);
        }
        month.reopen(Admin);
        QVERIFY(count(c, "select count(*) from tbhj_yggzmxb where f_zq = ?", {next}) > 0);
        month.reopen(Admin);
        QCOMPARE(month.currentPeriod(), period);
        QCOMPARE(count(c, "select count(*) from tbhj_yggzmxb where f_zq <> ?", {period}), 0);
        const QVector<SettlementRow> rows = month.rows();
        QVERIFY(!rows.isEmpty());
        for (const SettlementRow &r : rows)
            QVERIFY(r.fromSettlement);
    }

    // A period closes on its last day at the earliest, by the date the slips are saved with:
    // before, the close is refused and the period's slips go on being saved.
    void closeTooEarly_data()
    {
        TestDatabase::addEngineRows("day", {"first day", "day before the last"});
    }
    void closeTooEarly()
    {
        QUENDAL_ENGINE(e);
        QFETCH(QString, day);
        Month fixture(e);
        Connection &c = fixture.c;
        MonthClose month(c);
        const QString period = month.currentPeriod();
        const QDate last = periodEnd(c);
        QVERIFY(month.onLastDay(period));
        ClockOn clock(c, day == "first day" ? QDate(last.year(), last.month(), 1) : last.addDays(-1));
        QVERIFY(!month.onLastDay(period));
        const QStringList before = snapshot(c);
        expectRefused([&] { month.close(period, month.rows(), Admin); },
                      MonthClose::tooEarlyText(period));
        QCOMPARE(snapshot(c), before);
        QVERIFY(MonthClose::tooEarlyText(period).contains(last.toString("yyyy-MM-dd")));
        SlipBook back(c, SlipKind::back());
        saveNew(back, slip({{"M1", "G1", 1}}, 1), true);
        QCOMPARE(month.currentPeriod(), period);
    }

    // On the 14th with an unapproved slip and a hand-edited total, refusals names all three,
    // each in its own text and in the close's order, and the close refuses with exactly
    // those lines; an operator is named first. The last day with nothing in the way: none.
    void refusalsAllAtOnce_data() { TestDatabase::addEngineRows(); }
    void refusalsAllAtOnce()
    {
        QUENDAL_ENGINE(e);
        Month fixture(e);
        Connection &c = fixture.c;
        MonthClose month(c);
        const QString period = month.currentPeriod();
        MonthCheck check;
        QCOMPARE(month.refusals(period, Admin, check), QStringList());
        QVERIFY(check.passed());

        const QDate last = periodEnd(c);
        ClockOn clock(c, QDate(last.year(), last.month(), 14));
        SlipBook work(c, SlipKind::work());
        const QString number = saveNew(work, slip({{"M1", "G1", 1}}, 0), false);
        c.execute("update tbhj_matdayweight set f_rkzl = f_rkzl + 1");
        const QStringList refused = month.refusals(period, Admin, check);
        QCOMPARE(check.unapproved.size(), 1);
        QVERIFY(!check.differences.isEmpty());
        QVERIFY(check.text().endsWith('\n' +
                                      MonthClose::differencesText(int(check.differences.size()))));
        QCOMPARE(refused, (QStringList{MonthClose::tooEarlyText(period), check.text()}));
        QVERIFY(check.text().startsWith(MonthClose::unapprovedText()));
        QVERIFY(check.text().contains(number));
        QCOMPARE(month.refusals(period, "0001", check),
                 (QStringList{MonthClose::notAdministratorText(), MonthClose::tooEarlyText(period),
                              check.text()}));
        const QStringList before = snapshot(c);
        try {
            month.close(period, month.rows(), Admin);
            QFAIL("closed on the 14th");
        } catch (const MonthRefused &r) {
            QCOMPARE(r.text(), refused.join('\n'));
        }
        QCOMPARE(snapshot(c), before);
    }

    // What stands in the way of a close: it says what and writes nothing.
    void closeRefused_data()
    {
        TestDatabase::addEngineRows("fault",
                                    {"unapproved", "month row edited", "day row edited", "operator",
                                     "period moved", "weighed out of bounds", "bonus out of bounds",
                                     "closed before", "closed before, openings only"});
    }
    void closeRefused()
    {
        QUENDAL_ENGINE(e);
        QFETCH(QString, fault);
        Month fixture(e);
        Connection &c = fixture.c;
        MonthClose month(c);
        const QString period = month.currentPeriod();
        QVector<SettlementRow> rows = month.rows();
        QString text;
        if (fault == "unapproved") {
            SlipBook work(c, SlipKind::work());
            const QString number = saveNew(work, slip({{"M1", "G1", 1}}, 0), false);
            const MonthCheck check = month.check();
            QCOMPARE(check.unapproved.size(), 1);
            QCOMPARE(check.unapproved[0].kind, SlipKind::work().caption);
            QCOMPARE(check.unapproved[0].numbers, QStringList{number});
            QVERIFY(check.text().contains(number));
            text = MonthClose::unapprovedText();
        } else if (fault.endsWith("edited")) {
            const bool monthRow = fault.startsWith("month");
            c.execute(monthRow ? "update tbhj_matmonthcount set f_rksl = f_rksl + 1"
                               : "update tbhj_staffdaycount set f_llsl = f_llsl + 1");
            const MonthCheck check = month.check();
            QVERIFY(!check.differences.isEmpty());
            QStringList found;
            for (const MonthCheck::Difference &d : check.differences)
                found << d.table + '.' + d.column + '@' + d.against;
            if (monthRow) {
                QVERIFY(found.contains("tbhj_matmonthcount.f_rksl@" + MonthClose::dayRowsText()));
                QVERIFY(found.contains("tbhj_matmonthcount.f_rksl@" + MonthClose::slipsText()));
            } else {
                QVERIFY(found.contains("tbhj_staffmonthcount.f_llsl@" + MonthClose::dayRowsText()));
                QVERIFY(found.contains("tbhj_staffdaycount.f_llsl@" + MonthClose::slipsText()));
                QVERIFY(!found.contains("tbhj_staffmonthcount.f_llsl@" + MonthClose::slipsText()));
            }
            text = MonthClose::differencesText(int(check.differences.size()));
        } else if (fault == "operator") {
            text = MonthClose::notAdministratorText();
        } else if (fault == "period moved") {
            text = MonthClose::periodMovedText();
        } else if (fault.startsWith("closed before")) {
            // Closed, then the current period set back behind the month end's back.
            month.close(period, rows, Admin);
            c.execute("update tbSysMsg set f_csz = ? where f_csmc = 'JB_DQNY'", {period});
            if (fault.endsWith("openings only"))
                c.execute("delete from tbhj_yggzhjb where f_zq = ?", {period});
            c.execute("delete from Tb_WorkLog");
            text = MonthClose::closedBeforeText(period);
        } else if (fault == "weighed out of bounds") {
            rows[0].weighed = std::numeric_limits<double>::infinity();
            text = MonthClose::amountText(rows[0].staff, rows[0].type, MonthClose::weighedCaption(),
                                          "inf");
        } else {
            rows[0].bonus = 1e20;
            text = MonthClose::amountText(rows[0].staff, rows[0].type, MonthClose::bonusCaption(),
                                          "1e+20");
        }
        const QStringList before = snapshot(c);
        const QString op = fault == "operator" ? QStringLiteral("0001") : Admin;
        const QString asked = fault == "period moved" ? MonthClose::previousPeriod(period) : period;
        expectRefused([&] { month.close(asked, rows, op); }, text);
        QCOMPARE(snapshot(c), before);
        QCOMPARE(count(c, "select count(*) from Tb_WorkLog where f_czmk = ?",
                       {MonthClose::moduleText()}),
                 0);
    }

    // What the close books is stored as it is shown: 20 less 19.7 weighed is a loss of 0.3,
    // not 0.3000000000000007, in the staff weight totals and the settlement; every stored
    // weight sits at the weight decimals and every sum of money at two.
    void closeStoresWhatIsShown_data() { TestDatabase::addEngineRows(); }
    void closeStoresWhatIsShown()
    {
        QUENDAL_ENGINE(e);
        Month fixture(e);
        Connection &c = fixture.c;
        MonthClose month(c);
        const QString period = month.currentPeriod();
        QVector<SettlementRow> rows = month.rows();
        for (SettlementRow &r : rows)
            if (r.staff == "S01" && r.type == "L1")
                r.weighed = 19.7;
        month.close(period, rows, Admin);

        auto exact = [&](const QString &sql) {
            return QString::number(value(c, sql, {period}), 'g', QLocale::FloatingPointShortest);
        };
        const QString s01 = " where f_zq = ? and f_ygbm = 'S01'";
        QCOMPARE(exact("select f_shzl from tbhj_staffmonthweight" + s01 + " and f_lxbm = 'L1'"),
                 QStringLiteral("0.3"));
        QCOMPARE(exact("select f_shzl from tbhj_staffdayweight" + s01 + " and f_lxbm = 'L1'"),
                 QStringLiteral("0.3"));
        QCOMPARE(exact("select f_sjsh from tbhj_yggzhjb" + s01), QStringLiteral("0.3"));
        QCOMPARE(exact("select f_ch from tbhj_yggzhjb" + s01), QStringLiteral("-0.1"));
        QCOMPARE(exact("select f_sjzsz from tbhj_yggzhjb" + s01), QStringLiteral("27.7"));
        // S02's bonus was proposed: 0.16 below plan x 5.
        QCOMPARE(exact("select f_jfje from tbhj_yggzmxb where f_zq = ? and f_ygbm = 'S02' and "
                       "f_lxbm = 'L2'"),
                 QStringLiteral("0.8"));

        struct Stored
        {
            QString table;
            QStringList columns;
            int decimals;
        };
        const QVector<Stored> stored{
            {"tbhj_staffmonthweight", {"f_shzl"}, 2},
            {"tbhj_staffdayweight", {"f_shzl"}, 2},
            {"tbhj_yggzmxb", {"f_tlzl", "f_hgzl", "f_jhsh", "f_sjzsz"}, 2},
            {"tbhj_yggzmxb", {"f_gzje", "f_jfje"}, 2},
            {"tbhj_yggzhjb", {"f_zmzsz", "f_sjzsz", "f_sjsh", "f_jhsh", "f_ch"}, 2},
            {"tbhj_yggzhjb", {"f_gzje", "f_jfje", "f_sjgz"}, 2}};
        int seen = 0;
        for (const Stored &t : stored)
            for (const QString &column : t.columns)
                for (Dataset ds = c.query("select " + column + " from " + t.table +
                                              " where f_zq = ?",
                                          {period});
                     !ds.eof(); ds.next(), ++seen) {
                    const double v = ds.asFloat(column);
                    QVERIFY2(parseNumber(formatNumber(v, t.decimals)) == v,
                             qPrintable(t.table + "." + column + " " + QString::number(v, 'g', 17)));
                }
        QVERIFY(seen > 20);
    }

    // Closings that are only the noise of summing decimal weights are no closings: draw
    // 0.3 g, return 0.1 g and 0.2 g, and the next period has no opening.
    void noiseNotCarried_data() { TestDatabase::addEngineRows(); }
    void noiseNotCarried()
    {
        QUENDAL_ENGINE(e);
        Month fixture(e, false);
        Connection &c = fixture.c;
        SlipBook draw(c, SlipKind::draw()), back(c, SlipKind::back());
        saveNew(draw, slip({{"M1", "G1", 3}}, 0.3), true);
        saveNew(back, slip({{"M1", "G1", 1}}, 0.1), true);
        saveNew(back, slip({{"M1", "G1", 2}}, 0.2), true);
        MonthClose month(c);
        const QString period = month.currentPeriod();
        // What the totals hold is not exactly zero.
        QVERIFY(value(c, "select f_qczl + f_llzl - f_tlzl - f_shzl from tbhj_staffmonthweight "
                         "where f_zq = ?",
                      {period}) != 0);
        const MonthCheck check = month.check();
        QVERIFY2(check.passed(), qPrintable(check.text()));
        month.close(period, month.rows(), Admin);
        const QString next = MonthClose::nextPeriod(period);
        for (const TotalsTableInfo &t : totalsTables())
            if (!t.keys.contains("f_zdrq"))
                QCOMPARE(count(c, "select count(*) from " + t.name + " where f_zq = ?", {next}), 0);
        month.reopen(Admin);
        QCOMPARE(month.currentPeriod(), period);
    }

    // What was weighed carries, whatever decimals the books hold: S01 draws at three weight
    // decimals, is weighed at two, and the next period opens at the weight as weighed, the
    // loss booked being what takes the books there; the next period, closed with nothing
    // moved, carries the same again and books no loss. The opening is the stored weigh-in
    // bit for bit: 110 (or 60.33) weighed at 70.51 leaves a closing of 70.509999999999991,
    // which is not what carries. Reopen is accepted and gives back every row exactly, also
    // after a close of an earlier build, which booked the loss at the weight decimals and
    // carried the closing that left.
    void weighedCarries_data()
    {
        QTest::addColumn<QString>("engine");
        QTest::addColumn<double>("drawn");
        QTest::addColumn<QString>("typed"); // empty: weighed as proposed
        QTest::addColumn<double>("carried");
        QTest::addColumn<bool>("earlierBuild");
        TestDatabase::addEngineRows([](const TestDatabase::EngineRow &row) {
            row("0.375 as proposed") << 0.375 << "" << 0.38 << false;
            row("1000.125 as proposed") << 1000.125 << "" << 1000.13 << false;
            row("2.375 weighed 2.3") << 2.375 << "2.3" << 2.3 << false;
            row("0.375 closed by an earlier build") << 0.375 << "" << 0.38 << true;
            row("110 weighed 70.51") << 110.0 << "70.51" << 70.51 << false;
            row("60.33 weighed 70.51") << 60.33 << "70.51" << 70.51 << false;
            row("110 weighed 70.51 closed by an earlier build")
                << 110.0 << "70.51" << 70.51 << true;
        });
    }
    void weighedCarries()
    {
        QUENDAL_ENGINE(e);
        QFETCH(double, drawn);
        QFETCH(QString, typed);
        QFETCH(double, carried);
        QFETCH(bool, earlierBuild);
        Month fixture(e, false);
        Connection &c = fixture.c;
        auto weightDecimals = [&](const char *decimals) {
            c.execute("delete from tbSysMsg where f_csmc = 'JB_ZLJD'");
            c.execute("insert into tbSysMsg (f_csmc, f_csz) values ('JB_ZLJD', ?)", {decimals});
        };
        weightDecimals("3");
        SlipBook draw(c, SlipKind::draw());
        saveNew(draw, slip({{"M1", "G1", 1}}, drawn), true);
        weightDecimals("2");

        MonthClose month(c);
        const QString period = month.currentPeriod();
        const QString next = MonthClose::nextPeriod(period);
        const QString after = MonthClose::nextPeriod(next);
        QVector<SettlementRow> rows = month.rows();
        QCOMPARE(rows.size(), 1);
        QCOMPARE(rows[0].books(), drawn);
        if (!typed.isEmpty())
            rows[0].weighed = parseNumber(typed);
        const QString s01 = " and f_ygbm = 'S01' and f_lxbm = 'L1'";
        auto opening = [&](const QString &p) {
            return QString::number(
                value(c, "select f_qczl from tbhj_staffmonthweight where f_zq = ?" + s01, {p}), 'g',
                17);
        };
        // The weigh-in as the settlement stored it.
        auto weighIn = [&](const QString &p) {
            return QString::number(
                value(c, "select f_sjzsz from tbhj_yggzmxb where f_zq = ?" + s01, {p}), 'g', 17);
        };
        const QString weighed = QString::number(carried, 'g', 17);

        const QStringList before = everyTable(c);
        month.close(period, rows, Admin);
        QCOMPARE(weighIn(period), weighed);
        QCOMPARE(opening(next), weighIn(period));
        const double loss =
            value(c, "select f_shzl from tbhj_staffmonthweight where f_zq = ?" + s01, {period});
        QVERIFY2(qAbs(drawn - loss - carried) < 1e-9, qPrintable(QString::number(loss, 'g', 17)));
        QCOMPARE(value(c, "select f_shzl from tbhj_staffdayweight where f_zq = ?" + s01, {period}),
                 loss);
        if (earlierBuild) {
            const double rounded = parseNumber(formatNumber(drawn - carried, 2));
            for (const char *table : {"tbhj_staffmonthweight", "tbhj_staffdayweight"})
                c.execute(QStringLiteral("update %1 set f_shzl = ? where f_zq = ?").arg(table) +
                              s01,
                          {rounded, period});
            c.execute("update tbhj_staffmonthweight set f_qczl = ? where f_zq = ?" + s01,
                      {drawn - rounded, next});
        }
        try {
            month.reopen(Admin);
        } catch (const MonthRefused &r) {
            QFAIL(qPrintable(r.text()));
        }
        QCOMPARE(everyTable(c), before);

        // Closed again on the kept weigh-in, then the next period with nothing moved.
        rows = month.rows();
        QVERIFY(rows[0].fromSettlement);
        month.close(period, rows, Admin);
        QCOMPARE(opening(next), weighIn(period));
        ClockOn clock(c, QDate::fromString(MonthClose::lastDay(next), "yyyyMMdd"));
        month.close(next, month.rows(), Admin);
        QCOMPARE(weighIn(next), weighed);
        QCOMPARE(opening(after), weighIn(next));
        QCOMPARE(count(c, "select count(*) from tbhj_staffdayweight where f_zq = ?", {next}), 0);
        QCOMPARE(value(c, "select f_shzl from tbhj_staffmonthweight where f_zq = ?" + s01, {next}),
                 0.0);
    }

    // The check compares at the system's decimals: a difference that is zero at those
    // decimals is none, one that is not is found.
    void checkPrecision_data()
    {
        QTest::addColumn<QString>("engine");
        QTest::addColumn<QString>("decimals");
        QTest::addColumn<double>("delta");
        QTest::addColumn<bool>("differs");
        TestDatabase::addEngineRows([](const TestDatabase::EngineRow &row) {
            row("below 2 decimals") << "2" << 0.001 << false;
            row("at 2 decimals") << "2" << 0.01 << true;
            row("at 4 decimals") << "4" << 0.001 << true;
            row("unset") << "" << 0.004 << false;
        });
    }
    void checkPrecision()
    {
        QUENDAL_ENGINE(e);
        QFETCH(QString, decimals);
        QFETCH(double, delta);
        QFETCH(bool, differs);
        Month fixture(e);
        Connection &c = fixture.c;
        c.execute("delete from tbSysMsg where f_csmc in ('JB_ZLJD', 'JB_SLJD')");
        if (!decimals.isEmpty())
            c.execute("insert into tbSysMsg (f_csmc, f_csz) values ('JB_ZLJD', ?)", {decimals});
        // Quantities keep their two decimals: a weight's precision does not loosen them.
        c.execute("insert into tbSysMsg (f_csmc, f_csz) values ('JB_SLJD', '2')");
        c.execute("update tbhj_staffmonthweight set f_llzl = f_llzl + ? where f_ygbm = 'S01' and "
                  "f_lxbm = 'L1'",
                  {delta});
        c.execute("update tbhj_staffmonthcount set f_llsl = f_llsl + 0.001");
        const MonthCheck check = MonthClose(c).check();
        QStringList found;
        for (const MonthCheck::Difference &d : check.differences)
            found << d.table + '.' + d.column + '@' + d.against + ' ' + d.key;
        QStringList expected;
        if (differs)
            expected << "tbhj_staffmonthweight.f_llzl@" + MonthClose::dayRowsText() + " s01/l1"
                     << "tbhj_staffmonthweight.f_llzl@" + MonthClose::slipsText() + " s01/l1";
        QCOMPARE(found, expected);
        if (differs) {
            const MonthCheck::Difference &d = check.differences.constFirst();
            QVERIFY(qAbs(d.stored - d.expected - delta) < 1e-9);
        }
    }

    // After the close a slip of the closed period is neither saved, approved, withdrawn
    // nor deleted; a window that checked before the close is refused when it saves.
    void closedPeriodSlip_data()
    {
        TestDatabase::addEngineRows(
            "command", {"save checked before", "approve", "withdraw", "delete", "pair"});
    }
    void closedPeriodSlip()
    {
        QUENDAL_ENGINE(e);
        QFETCH(QString, command);
        Month fixture(e);
        Connection &c = fixture.c;
        SlipBook back(c, SlipKind::back());
        const QString approved = saveNew(back, slip({{"M1", "G1", 1}}, 3), true);
        Slip fresh = slip({{"M1", "G1", 1}}, 2);
        const auto early = back.check(fresh);
        QVector<Slip> pair{slip({{"M2", "G2", 1}}, 8, "S01"), slip({{"M2", "G1", 1}}, 8, "S02")};
        const auto pairCheck = SlipPair::check(c, pair);
        const Slip asLoaded = *back.load(approved);
        Slip loaded = asLoaded;
        const auto loadedCheck = back.check(loaded);

        MonthClose month(c);
        month.close(month.currentPeriod(), month.rows(), Admin);
        // A slip of the closed period left unapproved by hand.
        c.execute("update tbnote_tlzb set f_shrbm = '', f_shrmc = '' where f_djhm = ?", {approved});
        if (command == "withdraw")
            c.execute("update tbnote_tlzb set f_shrbm = '0001' where f_djhm = ?", {approved});

        const QStringList before = snapshot(c);
        const int slips = count(c, "select count(*) from tbnote_tlzb");
        expectRefused(
            [&] {
                if (command == "save checked before")
                    back.save(fresh, early, nullptr, true, "0001", "0001");
                else if (command == "approve")
                    back.save(loaded, loadedCheck, &asLoaded, true, "0001", "0001");
                else if (command == "withdraw")
                    back.withdraw(*back.load(approved));
                else if (command == "delete")
                    back.remove(*back.load(approved));
                else
                    SlipPair::save(c, pair, pairCheck, true, "0001", "0001");
            },
            SlipBook::periodClosedText());
        QCOMPARE(snapshot(c), before);
        QCOMPARE(count(c, "select count(*) from tbnote_tlzb"), slips);
    }

    // Reopening refuses when the open period has moved on since the close.
    void reopenRefused_data()
    {
        TestDatabase::addEngineRows("fault", {"movement", "opening entered", "carried row gone",
                                              "slip", "operator", "first period",
                                              "material type changed"});
    }
    void reopenRefused()
    {
        QUENDAL_ENGINE(e);
        QFETCH(QString, fault);
        Month fixture(e);
        Connection &c = fixture.c;
        MonthClose month(c);
        const QString period = month.currentPeriod();
        const QString next = MonthClose::nextPeriod(period);
        QString text;
        QString op = Admin;
        if (fault == "first period") {
            text = MonthClose::nothingToReopenText();
        } else {
            month.close(period, month.rows(), Admin);
            if (fault == "movement") {
                QCOMPARE(AddStaffWeightTotals(c, "S01", next + "05", "L1", TotalKinds::Return, 1), 1);
                text = MonthClose::nextHasMovementText(next);
            } else if (fault == "opening entered") {
                OpeningBook staff(c, SlipKind::staffOpening());
                Slip so = slip({{"M1", "G1", 1}}, 1);
                staff.save(so, staff.check(so));
                text = MonthClose::nextOpeningsChangedText(next);
            } else if (fault == "material type changed") {
                // The slips of the closed period were booked with M1 under L1.
                c.execute("update tbda_cl set f_lxbm = 'L2' where f_clbm = 'M1'");
                text = MonthClose::reopenUnclosableText(period, 16, {"L1", "L2"});
            } else if (fault == "carried row gone") {
                c.execute("delete from tbhj_staffmonthweight where f_zq = ? and f_ygbm = 'S01' and "
                          "f_lxbm = 'L1'",
                          {next});
                text = MonthClose::nextOpeningsChangedText(next);
            } else if (fault == "slip") {
                c.execute("insert into tbnote_rkzb (f_zq, f_djhm, f_zdrq, f_rkrq, f_jsrbm, f_jsrmc, "
                          "f_zdrbm, f_zdrmc, f_shrbm, f_shrmc, f_rkzl, f_rkbz) values "
                          "(?, 'ABC-X', '', '', '', '', '', '', '', '', 0, '')",
                          {next});
                text = MonthClose::nextHasSlipsText(next);
            } else {
                op = "0001";
                text = MonthClose::notAdministratorText();
            }
        }
        const QStringList before = snapshot(c);
        expectRefused([&] { month.reopen(op); }, text);
        QCOMPARE(snapshot(c), before);
    }

    // The embedded database is copied beside itself before a close; PostgreSQL copies nothing.
    void backup_data() { TestDatabase::addEngineRows(); }
    void backup()
    {
        QUENDAL_ENGINE(e);
        Month fixture(e);
        Connection &c = fixture.c;
        MonthClose month(c);
        const QString file = month.backup();
        if (e != "sqlite") {
            QVERIFY(file.isEmpty());
            return;
        }
        const QFileInfo source(Connection::sqliteFilePath(c.config()));
        QCOMPARE(QFileInfo(file).absolutePath(), source.absolutePath() + "/备份");
        QVERIFY(QFileInfo(file).fileName().contains(month.currentPeriod()));
        ServerConfig copy = c.config();
        copy.DatabaseName = file;
        Connection other;
        other.open(copy);
        const int slips = count(c, "select count(*) from tbnote_llzb");
        QCOMPARE(other.scalar("select count(*) from tbnote_llzb").toInt(), slips);
        other.close();

        // A second and a third copy of the period get names of their own; the first stays
        // as it was made.
        SlipBook draw(c, SlipKind::draw());
        saveNew(draw, slip({{"M1", "G1", 1}}, 1), true);
        const QString second = month.backup();
        const QString third = month.backup();
        QCOMPARE(QSet<QString>({file, second, third}).size(), 3);
        for (const QString &f : {second, third}) {
            QCOMPARE(QFileInfo(f).absolutePath(), QFileInfo(file).absolutePath());
            QVERIFY(QFileInfo(f).fileName().contains(month.currentPeriod()));
        }
        QCOMPARE(slipsIn(c.config(), file), slips);
        QCOMPARE(slipsIn(c.config(), second), slips + 1);
    }

    // A plain file named "备份" where the folder goes: the copy cannot be made, and the
    // message names the path and says that a file is in the way.
    void backupImpossible_data() { TestDatabase::addEngineRows(); }
    void backupImpossible()
    {
        QUENDAL_ENGINE(e);
        Month fixture(e, false);
        Connection &c = fixture.c;
        MonthClose month(c);
        if (e != "sqlite") {
            QVERIFY(month.backup().isEmpty());
            return;
        }
        const QString folder =
            QFileInfo(Connection::sqliteFilePath(c.config())).absolutePath() + "/备份";
        QFile plain(folder);
        QVERIFY(plain.open(QIODevice::WriteOnly));
        plain.close();
        try {
            month.backup();
            QFAIL("backed up");
        } catch (const DbError &err) {
            QCOMPARE(err.message(),
                     MonthClose::backupFolderText(folder, FolderText::notFolder(folder)));
            QVERIFY2(
                err.message().contains(QStringLiteral("“%1”不是文件夹，而是一个文件").arg(folder)),
                qPrintable(err.message()));
        }
        QVERIFY(QFileInfo(folder).isFile());
    }

    // Eight workstations approve and withdraw slips of every kind while the close runs (on
    // PostgreSQL one of them kills the others' sessions now and then): every approval lands
    // in the closed period once, and both periods equal what their slips make.
    void closeUnderLoad_data() { TestDatabase::addEngineRows(); }
    void closeUnderLoad()
    {
        QUENDAL_ENGINE(e);
        Month fixture(e, false);
        Connection &c = fixture.c;
        const QString period = MonthClose(c).currentPeriod();
        const bool pg = e == "postgresql";
        constexpr int Stations = 8;
        std::atomic<bool> closed{false};
        std::atomic<int> saved{0};
        std::atomic<int> working{Stations - 1};
        std::mutex pidsLock;
        QVector<int> pids;
        QString closeError;
        const QVector<const SlipKind *> kinds = SlipKind::singleKinds();

        const QStringList errors =
            together(fixture.db.config(), Stations, [&](Connection &conn, int i) {
                if (i == 0) { // the administrator closing
                    QThread::msleep(150);
                    for (int attempt = 0; attempt < 2000; ++attempt) {
                        try {
                            MonthClose m(conn);
                            m.close(period, m.rows(), Admin);
                            closed = true;
                            return;
                        } catch (const MonthRefused &r) {
                            if (!r.text().startsWith(MonthClose::unapprovedText())) {
                                closeError = r.text();
                                return;
                            }
                        }
                        // A killed workstation leaves its withdrawn slip behind: approved here,
                        // as the administrator would, once nobody else works.
                        if (working == 0)
                            for (const MonthCheck::Unapproved &u :
                                 MonthClose(conn).check().unapproved)
                                for (const SlipKind *k : kinds)
                                    if (k->caption == u.kind) {
                                        SlipBook book(conn, *k);
                                        for (const QString &number : u.numbers)
                                            approveLoaded(book, number);
                                    }
                        QThread::msleep(2);
                    }
                    closeError = "never closed";
                    return;
                }
                struct Done
                {
                    std::atomic<int> &n;
                    ~Done() { --n; }
                } done{working};
                if (pg && i == Stations - 1) { // kills a workstation's session now and then
                    for (int n = 0; n < 3 && !closed; ++n) {
                        QThread::msleep(120);
                        std::lock_guard<std::mutex> g(pidsLock);
                        if (!pids.isEmpty())
                            conn.query("select pg_terminate_backend(?)", {pids.takeFirst()});
                    }
                    return;
                }
                if (pg) {
                    std::lock_guard<std::mutex> g(pidsLock);
                    pids << conn.scalar("select pg_backend_pid()").toInt();
                }
                for (int n = 0; n < 150 && !closed; ++n) {
                    const SlipKind &k = *kinds.at((i + n) % kinds.size());
                    SlipBook book(conn, k);
                    Slip s = slip({{"M1", "G1", 1.0 + n % 3}, {"M2", "G2", 0.5}}, 2.5 + i);
                    for (SlipLine &l : s.lines)
                        l.weight = 1.25;
                    s.lines[1].output = true;
                    try {
                        const QString number = saveNew(book, s, true);
                        ++saved;
                        if (n % 4 == 3) {
                            book.withdraw(*book.load(number));
                            approveLoaded(book, number);
                        }
                    } catch (const SlipRefused &r) {
                        // Closed meanwhile: refused by the save's own hold on the period, or,
                        // checked after the close, because today lies before the new period.
                        if (r.text() != SlipBook::periodClosedText() &&
                            r.text() != SlipBook::periodMismatchText())
                            throw;
                        // A withdrawn slip is left unapproved: the close waits for it.
                        return;
                    }
                }
            });
        QVERIFY2(closeError.isEmpty(), qPrintable(closeError));
        QVERIFY(closed);
        for (int i = 1; i < Stations; ++i)
            if (!errors[i].isEmpty())
                QVERIFY2(pg, qPrintable(errors[i])); // only killed sessions may fail
        QVERIFY(saved > 0);

        MonthClose month(c);
        const QString next = MonthClose::nextPeriod(period);
        QCOMPARE(month.currentPeriod(), next);
        int approved = 0;
        for (const SlipKind *k : kinds) {
            approved += count(c, "select count(*) from " + k->masterTable +
                                     " where f_zq = ? and trim(f_shrbm) <> ''",
                              {period});
            QCOMPARE(count(c, "select count(*) from " + k->masterTable + " where f_zq <> ?",
                           {period}),
                     0);
        }
        // A killed session may have saved a slip whose answer it never saw.
        QVERIFY(approved >= saved);
        if (!pg)
            QCOMPARE(approved, saved.load());
        QVERIFY(month.check().passed());
        for (const TotalsTableInfo &t : totalsTables())
            if (!t.keys.contains("f_zdrq"))
                QCOMPARE(exactly(balances(c, t, next, true)), exactly(carried(c, t, period)));
        // Reopened, the closed period equals its recomputation again.
        month.reopen(Admin);
        const MonthCheck again = month.check();
        QVERIFY2(again.passed(), qPrintable(again.text()));
    }
};

QTEST_GUILESS_MAIN(TstMonthClose)
#include "tst_monthclose.moc"
