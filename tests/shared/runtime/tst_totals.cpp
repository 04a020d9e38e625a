/*
 * Tests the four running-total updaters and the TotalsChanges list that gathers a slip's changes,
 * on each engine. updaterCases describes each updater by its day and month tables, its key and
 * amount columns, and a map from movement kind to the column it changes. Two callables give the
 * direct call and the add to a list. Helpers read the amounts back by period f_zq, an optional
 * date f_zdrq and the key. Every write goes to the period read from JB_DQNY at the time of the
 * call. The concurrency test opens one connection per thread and compares every row with sums
 * whose codes are folded to lower case.
 */
#include "PubUnitModule.h"
#include "Schema.h"
#include "TestDb.h"
#include "Totals.h"

#include <QRandomGenerator>
#include <QtTest>
#include <functional>
#include <latch>
#include <mutex>
#include <thread>

namespace {

// What each updater must do: its two tables, the key columns after the period (and the
// day table's date), every amount column, and the column each movement kind changes.
struct UpdaterCase
{
    QString name;
    QString dayTable;
    QString monthTable;
    // Key values are passed in this order, and keyWhere pairs them by index.
    QStringList keyColumns;
    // The day amounts lack the month table's opening column (f_qcsl or f_qczl), which no kind ever
    // changes.
    QStringList dayAmounts;
    QStringList monthAmounts;
    // Kinds missing from this map, such as 2 everywhere and -7 outside staff weight, give an empty
    // column through value(). holdsOnly then expects every amount to be 0.
    QHash<int, QString> columns;
    // Wraps the real updater and returns its answer, 1 or -1; the staff updaters take the staff
    // code before the date.
    std::function<int(Connection &, const QString &, const QStringList &, TotalKind, double)> call;
    std::function<void(TotalsChanges &, const QString &, const QStringList &, TotalKind, double)>
        add;
};

const QVector<UpdaterCase> &updaterCases()
{
    // This is a function-local static, so it is built once and its initialisation is thread-safe.
    // That matters because the worker threads in concurrentSlipsStayExact read it.
    static const QVector<UpdaterCase> all = {
        {"AddMaterialQtyTotals",
         "tbhj_matdaycount",
         "tbhj_matmonthcount",
         {"f_clbm", "f_gxbm"},
         {"f_rksl", "f_jgccsl", "f_tlsl", "f_jgtrsl", "f_llsl"},
         {"f_qcsl", "f_rksl", "f_jgccsl", "f_tlsl", "f_jgtrsl", "f_llsl"},
         {{1, "f_rksl"}, {3, "f_tlsl"}, {-3, "f_llsl"}, {5, "f_jgccsl"}, {-5, "f_jgtrsl"}},
         [](Connection &c, const QString &d, const QStringList &k, TotalKind kind, double a) {
             return AddMaterialQtyTotals(c, d, k[0], k[1], kind, a);
         },
         [](TotalsChanges &t, const QString &d, const QStringList &k, TotalKind kind, double a) {
             t.addMaterialQty(d, k[0], k[1], kind, a);
         }},
        {"AddMaterialWeightTotals",
         "tbhj_matdayweight",
         "tbhj_matmonthweight",
         {"f_lxbm"},
         {"f_rkzl", "f_jgcczl", "f_tlzl", "f_jgtrzl", "f_llzl"},
         {"f_qczl", "f_rkzl", "f_jgcczl", "f_tlzl", "f_jgtrzl", "f_llzl"},
         {{1, "f_rkzl"}, {3, "f_tlzl"}, {-3, "f_llzl"}, {5, "f_jgcczl"}, {-5, "f_jgtrzl"}},
         [](Connection &c, const QString &d, const QStringList &k, TotalKind kind, double a) {
             return AddMaterialWeightTotals(c, d, k[0], kind, a);
         },
         [](TotalsChanges &t, const QString &d, const QStringList &k, TotalKind kind, double a) {
             t.addMaterialWeight(d, k[0], kind, a);
         }},
        {"AddStaffQtyTotals",
         "tbhj_staffdaycount",
         "tbhj_staffmonthcount",
         {"f_ygbm", "f_clbm"},
         {"f_llsl", "f_tlsl"},
         {"f_qcsl", "f_llsl", "f_tlsl"},
         {{3, "f_tlsl"}, {-3, "f_llsl"}},
         [](Connection &c, const QString &d, const QStringList &k, TotalKind kind, double a) {
             return AddStaffQtyTotals(c, k[0], d, k[1], kind, a);
         },
         [](TotalsChanges &t, const QString &d, const QStringList &k, TotalKind kind, double a) {
             t.addStaffQty(k[0], d, k[1], kind, a);
         }},
        {"AddStaffWeightTotals",
         "tbhj_staffdayweight",
         "tbhj_staffmonthweight",
         {"f_ygbm", "f_lxbm"},
         {"f_llzl", "f_tlzl", "f_shzl"},
         {"f_qczl", "f_llzl", "f_tlzl", "f_shzl"},
         {{3, "f_tlzl"}, {-3, "f_llzl"}, {-7, "f_shzl"}},
         [](Connection &c, const QString &d, const QStringList &k, TotalKind kind, double a) {
             return AddStaffWeightTotals(c, k[0], d, k[1], kind, a);
         },
         [](TotalsChanges &t, const QString &d, const QStringList &k, TotalKind kind, double a) {
             t.addStaffWeight(k[0], d, k[1], kind, a);
         }},
    };
    return all;
}

// Lists every kind the map uses plus 2, which no updater maps, so each test also sees a kind that
// changes no column.
const QList<int> kAllKinds = {1, 3, -3, 5, -5, -7, 2};

using Amounts = QHash<QString, double>;

// The rows of `table` matching the given column values, amounts by column.
QVector<Amounts> rowsOf(Connection &c, const QString &table, const QStringList &amounts,
                        const QList<std::pair<QString, QString>> &where)
{
    // Only values are bound. Table and column names are spliced as text, and every caller passes
    // at least f_zq, so the where clause is never empty.
    QStringList cond;
    QVariantList values;
    for (const auto &[col, value] : where) {
        cond << col + " = ?";
        values << value;
    }
    Dataset ds = c.query(QStringLiteral("select %1 from %2 where %3")
                             .arg(amounts.join(','), table, cond.join(" and ")),
                         values);
    QVector<Amounts> out;
    for (; !ds.eof(); ds.next()) {
        Amounts a;
        for (const QString &col : amounts)
            a.insert(col, ds.asFloat(col));
        out << a;
    }
    return out;
}

// The key must not be longer than keyColumns, since each value is paired with the column at the
// same index.
QList<std::pair<QString, QString>> keyWhere(const UpdaterCase &s, const QStringList &key)
{
    QList<std::pair<QString, QString>> w;
    for (int i = 0; i < key.size(); ++i)
        w << std::pair{s.keyColumns[i], key[i]};
    return w;
}

QVector<Amounts> dayRows(Connection &c, const UpdaterCase &s, const QString &period,
                         const QString &date, const QStringList &key)
{
    auto w = keyWhere(s, key);
    w.prepend({"f_zq", period});
    if (!date.isEmpty())
        w.append({"f_zdrq", date});
    return rowsOf(c, s.dayTable, s.dayAmounts, w);
}

QVector<Amounts> monthRows(Connection &c, const UpdaterCase &s, const QString &period,
                           const QStringList &key)
{
    auto w = keyWhere(s, key);
    w.prepend({"f_zq", period});
    return rowsOf(c, s.monthTable, s.monthAmounts, w);
}

// A key of the updater's key shape, every column holding `value` (made unique per column).
QStringList keyOf(const UpdaterCase &s, const QString &value)
{
    // For example, "A" gives {"A0","A1"} for a two-column key and {"A0"} for a one-column key.
    QStringList key;
    for (int i = 0; i < s.keyColumns.size(); ++i)
        key << value + QString::number(i);
    return key;
}

// Every amount column is 0 except `column`, which holds `value`.
bool holdsOnly(const Amounts &a, const QString &column, double value, QString *why)
{
    // Compares exactly, which holds for the amounts used here (such as 2.5 and 0). An empty column
    // makes every amount expected to be 0. *why is written only on a mismatch.
    for (auto it = a.cbegin(); it != a.cend(); ++it) {
        const double want = it.key() == column ? value : 0.0;
        if (it.value() != want) {
            *why = QStringLiteral("%1 is %2, expected %3").arg(it.key()).arg(it.value()).arg(want);
            return false;
        }
    }
    return true;
}

// Counts the rows of all eight totals tables, both day and month.
int totalsRowCount(Connection &c)
{
    int n = 0;
    for (const UpdaterCase &s : updaterCases())
        n += c.scalar("select count(*) from " + s.dayTable).toInt() +
             c.scalar("select count(*) from " + s.monthTable).toInt();
    return n;
}

void addUpdaterRows()
{
    QTest::addColumn<QString>("engine");
    QTest::addColumn<int>("updater");
    TestDatabase::addEngineRows([](const TestDatabase::EngineRow &row) {
        // Adds one row per updater for each engine, tagged with the updater's name and holding its
        // index.
        for (int i = 0; i < updaterCases().size(); ++i)
            row(updaterCases()[i].name) << i;
    });
}

// Both ways of sending a list: the updaters' statements one by one, and one upsert per table.
void addSendingRows()
{
    QTest::addColumn<QString>("engine");
    QTest::addColumn<TotalsSending>("sending");
    TestDatabase::addEngineRows([](const TestDatabase::EngineRow &row) {
        row("per statement") << TotalsSending::PerStatement;
        row("batched") << TotalsSending::Batched;
    });
}

} // namespace

// Declared so that TotalsSending can be a test-data column and be read back with QFETCH.
Q_DECLARE_METATYPE(TotalsSending)

// The running-total updaters and the per-slip change list, on both engines.
class TstTotals : public QObject
{
    Q_OBJECT
private slots:
    // Every kind changes exactly its designed column of the day and the month row (the
    // opening column never); a kind without a column only creates the zero rows.
    void eachKindChangesItsColumn_data() { addUpdaterRows(); }
    void eachKindChangesItsColumn()
    {
        QUENDAL_ENGINE(e);
        QFETCH(int, updater);
        const UpdaterCase &s = updaterCases()[updater];
        TestDatabase db(e);
        Connection &c = db.conn();
        const QString period = ReadSysParam(c, "JB_DQNY");
        int n = 0;
        for (int kind : kAllKinds) {
            // kind + 10 gives K11, K13, K7, K15, K5, K3 and K12, one distinct key per kind, so
            // every call starts new rows.
            const QStringList key = keyOf(s, "K" + QString::number(kind + 10));
            // The date picks only the day row; the period comes from JB_DQNY, not from the date.
            QCOMPARE(s.call(c, "20240105", key, kind, 2.5), 1);
            ++n;
            const QString column = s.columns.value(kind);
            const auto day = dayRows(c, s, period, "20240105", key);
            const auto month = monthRows(c, s, period, key);
            QCOMPARE(day.size(), 1);
            QCOMPARE(month.size(), 1);
            QString why;
            QVERIFY2(holdsOnly(day[0], column, 2.5, &why),
                     qPrintable(QString::number(kind) + ": " + why));
            QVERIFY2(holdsOnly(month[0], column, 2.5, &why),
                     qPrintable(QString::number(kind) + ": " + why));
            // Both tables grow by one row per call, including the kinds that change no column.
            QCOMPARE(c.scalar("select count(*) from " + s.dayTable).toInt(), n);
            QCOMPARE(c.scalar("select count(*) from " + s.monthTable).toInt(), n);
        }
        // Seven kinds give 7 day and 7 month rows; any row in another updater's tables would raise
        // the total above 14.
        QCOMPARE(totalsRowCount(c), 2 * n); // no other totals table was touched
    }

    // Sums on one key, two dates of one period, a withdrawal back to 0, a new period.
    void sumsDatesWithdrawalAndPeriods_data() { addUpdaterRows(); }
    void sumsDatesWithdrawalAndPeriods()
    {
        QUENDAL_ENGINE(e);
        QFETCH(int, updater);
        const UpdaterCase &s = updaterCases()[updater];
        const TotalKind kind = TotalKinds::Return; // a column in every pair of tables
        const QString col = s.columns.value(kind);
        TestDatabase db(e);
        Connection &c = db.conn();
        const QString p1 = ReadSysParam(c, "JB_DQNY");
        const QStringList a = keyOf(s, "A"), b = keyOf(s, "B");

        QCOMPARE(s.call(c, "20240101", a, kind, 1.5), 1);
        QCOMPARE(s.call(c, "20240101", a, kind, 2.25), 1);
        auto day = dayRows(c, s, p1, "20240101", a);
        auto month = monthRows(c, s, p1, a);
        QCOMPARE(day.size(), 1);
        QCOMPARE(month.size(), 1);
        // 1.5 + 2.25 = 3.75 on the same key and date: the second call adds to the existing rows
        // instead of inserting new ones.
        QCOMPARE(day[0][col], 3.75);
        QCOMPARE(month[0][col], 3.75);

        QCOMPARE(s.call(c, "20240102", a, kind, 4), 1);
        QCOMPARE(dayRows(c, s, p1, {}, a).size(), 2);
        QCOMPARE(dayRows(c, s, p1, "20240101", a)[0][col], 3.75);
        // The second date gets its own day row holding 4. The month row sums both dates to 3.75 +
        // 4 = 7.75.
        QCOMPARE(dayRows(c, s, p1, "20240102", a)[0][col], 4.0);
        month = monthRows(c, s, p1, a);
        QCOMPARE(month.size(), 1);
        QCOMPARE(month[0][col], 7.75);

        // approval and withdrawal: the column is back to 0 and both rows stay
        QCOMPARE(s.call(c, "20240101", b, kind, 10), 1);
        // The negative amount undoes the +10, and both rows remain with the column at 0.
        QCOMPARE(s.call(c, "20240101", b, kind, -10), 1);
        day = dayRows(c, s, p1, "20240101", b);
        month = monthRows(c, s, p1, b);
        QCOMPARE(day.size(), 1);
        QCOMPARE(month.size(), 1);
        QCOMPARE(day[0][col], 0.0);
        QCOMPARE(month[0][col], 0.0);

        // a new current period: later calls go to that period's rows, the old stay as they were
        const QString p2 = "209912";
        // Changing JB_DQNY directly is enough to move the next call to "209912", so each call
        // reads the period anew.
        c.execute("update tbSysMsg set f_csz = ? where f_csmc = ?", {p2, "JB_DQNY"});
        QCOMPARE(s.call(c, "20240101", a, kind, 1), 1);
        QCOMPARE(dayRows(c, s, p2, "20240101", a)[0][col], 1.0);
        QCOMPARE(monthRows(c, s, p2, a)[0][col], 1.0);
        QCOMPARE(monthRows(c, s, p1, a)[0][col], 7.75);
        QCOMPARE(dayRows(c, s, p1, "20240101", a)[0][col], 3.75);
    }

    // A slip's list: lines in any order and letter case of their codes, applied in one
    // transaction; its negation takes every total back to 0 and keeps the rows.
    void changesListAppliesAndNegates_data() { addSendingRows(); }
    void changesListAppliesAndNegates()
    {
        QUENDAL_ENGINE(e);
        QFETCH(TotalsSending, sending);
        TestDatabase db(e);
        Connection &c = db.conn();
        const QString p = ReadSysParam(c, "JB_DQNY");
        TotalsChanges slip;
        // An empty list answers 1 without touching anything.
        QCOMPARE(slip.apply(c), 1); // nothing to do
        slip.addMaterialQty("20240301", "M2", "S1", TotalKinds::Return, 2);
        slip.addMaterialQty("20240301", "m1", "S1", TotalKinds::Return, 1);
        // "m1"/"M1" and "S1"/"s1" name one key, so the day row of M1/S1 holds 1 + 4 = 5.
        slip.addMaterialQty("20240301", "M1", "s1", TotalKinds::Return, 4);
        slip.addStaffQty("E1", "20240301", "M2", TotalKinds::Return, 2);
        slip.addStaffQty("E1", "20240301", "M1", TotalKinds::Return, 5);
        slip.addMaterialWeight("20240301", "T1", TotalKinds::Return, 3.5);
        slip.addStaffWeight("E1", "20240301", "T1", TotalKinds::Return, 3.5);
        // Each add stays a separate line, even when its key equals an earlier one except for case.
        QCOMPARE(slip.size(), 7);
        if (sending == TotalsSending::Batched) {
            // One upsert per table, and one more for the second spelling of "m1"/"M1" in
            // each material-quantity table: a statement never reaches one row twice.
            QCOMPARE(slip.statements(p, sending).size(), 8 + 2);
        }
        {
            // apply does not commit by itself; the caller's transaction holds the whole slip and
            // commits it.
            Transaction t(c);
            QCOMPARE(slip.apply(c, nullptr, sending), 1);
            t.commit();
        }
        const UpdaterCase &mq = updaterCases()[0], &mw = updaterCases()[1], &sq = updaterCases()[2],
                          &sw = updaterCases()[3];
        // The two day rows are M1/S1 and M2/S1, the case variants having merged.
        QCOMPARE(c.scalar("select count(*) from tbhj_matdaycount").toInt(), 2);
        QCOMPARE(dayRows(c, mq, p, "20240301", {"M1", "S1"})[0]["f_tlsl"], 5.0);
        QCOMPARE(monthRows(c, mq, p, {"M2", "S1"})[0]["f_tlsl"], 2.0);
        QCOMPARE(monthRows(c, sq, p, {"E1", "M1"})[0]["f_tlsl"], 5.0);
        QCOMPARE(dayRows(c, mw, p, "20240301", {"T1"})[0]["f_tlzl"], 3.5);
        QCOMPARE(monthRows(c, sw, p, {"E1", "T1"})[0]["f_tlzl"], 3.5);
        const int rows = totalsRowCount(c);
        QCOMPARE(rows,
                 4 + 4 + 2 + 2); // two material and two staff quantity keys, one weight key each

        {
            Transaction t(c);
            // The negated list applies every amount with the opposite sign.
            QCOMPARE(slip.negated().apply(c, nullptr, sending), 1);
            t.commit();
        }
        // The row count is unchanged: totals that fall back to 0 keep their rows.
        QCOMPARE(totalsRowCount(c), rows);
        // Only the Return column is checked, because it is the only column the slip changed.
        for (const UpdaterCase &s : updaterCases()) {
            const QString col = s.columns.value(TotalKinds::Return);
            QCOMPARE(
                c.scalar(
                     QStringLiteral("select count(*) from %1 where %2 <> 0").arg(s.dayTable, col))
                    .toInt(),
                0);
            QCOMPARE(
                c.scalar(
                     QStringLiteral("select count(*) from %1 where %2 <> 0").arg(s.monthTable, col))
                    .toInt(),
                0);
        }
    }

    // Two spellings of a code that differ by the case of a letter outside ASCII: whether
    // they name one row or two is the engine's affair, but no amount may get lost.
    void codesDifferingOutsideAsciiKeepEveryAmount_data() { addUpdaterRows(); }
    void codesDifferingOutsideAsciiKeepEveryAmount()
    {
        QUENDAL_ENGINE(e);
        QFETCH(int, updater);
        const UpdaterCase &s = updaterCases()[updater];
        const QString col = s.columns.value(TotalKinds::Return);
        // A new database is built for each sending mode, so the two modes cannot add to each
        // other's rows.
        for (TotalsSending sending : {TotalsSending::PerStatement, TotalsSending::Batched}) {
            TestDatabase db(e);
            Connection &c = db.conn();
            TotalsChanges slip;
            s.add(slip, "20240301", keyOf(s, QStringLiteral("É")), TotalKinds::Return, 1);
            s.add(slip, "20240301", keyOf(s, QStringLiteral("é")), TotalKinds::Return, 2);
            {
                Transaction t(c);
                QCOMPARE(slip.apply(c, nullptr, sending), 1);
                t.commit();
            }
            // The sum is 1 + 2 = 3 whether the engine keeps "É" and "é" in one row or in two.
            for (const QString &table : {s.dayTable, s.monthTable})
                QCOMPARE(
                    c.scalar(QStringLiteral("select sum(%1) from %2").arg(col, table)).toDouble(),
                    3.0);
        }
    }

    // A failing insert or update answers -1 (never raises); the caller's rollback then
    // leaves no totals row behind, also of the calls that went through before it.
    void failureLeavesNothingAfterRollback_data()
    {
        QTest::addColumn<QString>("engine");
        QTest::addColumn<QString>("cause");
        QTest::addColumn<QString>("path");
        TestDatabase::addEngineRows([](const TestDatabase::EngineRow &row) {
            // Two causes times three paths give six rows per engine.
            for (const char *cause : {"missing table", "over-wide code"})
                for (const char *path : {"updaters", "list", "batched list"})
                    row(QStringLiteral("%1, %2").arg(cause, path)) << cause << path;
        });
    }
    void failureLeavesNothingAfterRollback()
    {
        QUENDAL_ENGINE(e);
        QFETCH(QString, cause);
        QFETCH(QString, path);
        const bool asList = path != QLatin1String("updaters");
        TestDatabase db(e);
        Connection &c = db.conn();
        QString type = "T1";
        // Dropping only the material-weight month table lets the other changes, and the weight's
        // day row, go in before the failure.
        if (cause == QLatin1String("missing table"))
            c.execute("drop table tbhj_matmonthweight"); // the day row goes in, the month row fails
        else
            type = QString(16, 'T'); // 15 bytes fit
        {
            Transaction t(c);
            if (asList) {
                TotalsChanges slip;
                slip.addStaffQty("E1", "20240301", "M1", TotalKinds::Requisition, 1);
                slip.addMaterialQty("20240301", "M1", "S1", TotalKinds::Requisition, 1);
                slip.addMaterialWeight("20240301", type, TotalKinds::Requisition, 1);
                QString error;
                // The failure answers -1 rather than throwing, and the engine's message is
                // returned through the error pointer.
                QCOMPARE(slip.apply(c, &error,
                                    path == QLatin1String("batched list")
                                        ? TotalsSending::Batched
                                        : TotalsSending::PerStatement),
                         -1);
                // The engine's message comes back for the caller to show.
                QVERIFY(!error.isEmpty());
                if (cause == QLatin1String("missing table"))
                    QVERIFY2(error.contains("tbhj_matmonthweight", Qt::CaseInsensitive),
                             qPrintable(error));
            } else {
                // The first two direct calls succeed, so the rollback must also remove what they
                // wrote.
                QCOMPARE(AddStaffQtyTotals(c, "E1", "20240301", "M1", TotalKinds::Requisition, 1),
                         1);
                QCOMPARE(
                    AddMaterialQtyTotals(c, "20240301", "M1", "S1", TotalKinds::Requisition, 1), 1);
                QCOMPARE(AddMaterialWeightTotals(c, "20240301", type, TotalKinds::Requisition, 1),
                         -1);
            }
            t.rollback();
        }
        // After the rollback the connection is out of the transaction.
        QVERIFY(!c.inTransaction());
        for (const UpdaterCase &s : updaterCases()) {
            QCOMPARE(c.scalar("select count(*) from " + s.dayTable).toInt(), 0);
            // The dropped table is skipped, because counting rows in a table that no longer exists
            // would fail.
            if (s.monthTable != QLatin1String("tbhj_matmonthweight") ||
                cause != QLatin1String("missing table"))
                QCOMPARE(c.scalar("select count(*) from " + s.monthTable).toInt(), 0);
        }
    }

    // The period cannot be read: that is an error for the caller, not an answer.
    void periodReadFailureRaises_data() { TestDatabase::addEngineRows(); }
    void periodReadFailureRaises()
    {
        QUENDAL_ENGINE(e);
        TestDatabase db(e);
        Connection &c = db.conn();
        // Without tbSysMsg the period cannot be read. Unlike the insert failures above, the
        // updaters and the list then raise DbError instead of answering -1.
        c.execute("drop table tbSysMsg");
        for (const UpdaterCase &s : updaterCases())
            QVERIFY_THROWS_EXCEPTION(DbError,
                                     s.call(c, "20240101", keyOf(s, "K"), TotalKinds::Return, 1));
        TotalsChanges slip;
        slip.addMaterialWeight("20240101", "T1", TotalKinds::Return, 1);
        QVERIFY_THROWS_EXCEPTION(DbError, slip.apply(c));
        // Nothing was written before the period read failed.
        QCOMPARE(totalsRowCount(c), 0);
    }

    // Eight workstations approve and withdraw at once on shared keys: every total ends as
    // the sum of what was applied, and no transaction fails (no deadlock, no lost row).
    void concurrentSlipsStayExact_data() { addSendingRows(); }
    void concurrentSlipsStayExact()
    {
        QUENDAL_ENGINE(e);
        QFETCH(TotalsSending, sending);
        TestDatabase db(e);
        const QString period = ReadSysParam(db.conn(), "JB_DQNY");
        // 8 workstations × 60 slips × 5 lines gives up to 2400 changes on a few shared keys.
        constexpr int workstations = 8, slips = 60, lines = 5;

        struct Applied
        {
            int updater;
            QString date;
            QStringList key;
            TotalKind kind;
            double amount;
        };
        // Each thread appends only to its own vector, so only the failure list needs the mutex.
        std::vector<std::vector<Applied>> applied(workstations);
        QStringList failures;
        std::mutex failuresLock;
        // Each thread opens its connection and then waits here, so all slips start together and
        // overlap as much as possible.
        std::latch start(workstations);
        const ServerConfig config = db.config();
        // The pools hold case variants such as "M1"/"m1" and "t2", so concurrent slips hit one row
        // under different spellings.
        const QHash<QString, QStringList> pools = {
            {"f_clbm", {"M1", "m1", "M2", "M3"}},
            {"f_gxbm", {"S1", "S2"}},
            {"f_lxbm", {"T1", "t2"}},
            {"f_ygbm", {"E1", "E2"}},
        };

        std::vector<std::thread> threads;
        for (int w = 0; w < workstations; ++w) {
            threads.emplace_back([&, w] {
                auto fail = [&](const QString &why) {
                    std::lock_guard g(failuresLock);
                    failures << QStringLiteral("workstation %1: %2").arg(w).arg(why);
                };
                try {
                    Connection conn;
                    conn.open(config);
                    Schema::attach(conn);
                    // A fixed seed per workstation makes the sequence of slips repeatable.
                    QRandomGenerator rng(quint32(1000 + w));
                    start.arrive_and_wait();
                    for (int i = 0; i < slips; ++i) {
                        TotalsChanges slip;
                        std::vector<Applied> batch;
                        for (int l = 0; l < lines; ++l) {
                            const int si = int(rng.bounded(updaterCases().size()));
                            const UpdaterCase &s = updaterCases()[si];
                            QStringList key;
                            for (const QString &col : s.keyColumns) {
                                const QStringList &pool = pools[col];
                                key << pool[int(rng.bounded(pool.size()))];
                            }
                            const QString date = rng.bounded(2) ? "20240101" : "20240102";
                            const TotalKind kind =
                                rng.bounded(2) ? TotalKinds::Return : TotalKinds::Requisition;
                            // An integer from -50 to 50, so the sums stay exact in double and
                            // withdrawals are mixed in.
                            const double amount = rng.bounded(-50, 51);
                            s.add(slip, date, key, kind, amount);
                            batch.push_back({si, date, key, kind, amount});
                        }
                        Transaction t(conn);
                        // An answer of -1 records a failure and skips the commit, and that slip's
                        // lines are never added to applied.
                        if (slip.apply(conn, nullptr, sending) != 1) {
                            fail(QStringLiteral("slip %1 answered -1").arg(i));
                            continue;
                        }
                        t.commit();
                        // Lines are recorded only after the commit succeeds, so the expected
                        // totals hold exactly the committed slips.
                        applied[w].insert(applied[w].end(), batch.begin(), batch.end());
                    }
                } catch (const DbError &err) {
                    fail(err.message());
                }
            });
        }
        for (auto &t : threads)
            t.join();
        QVERIFY2(failures.isEmpty(), qPrintable(failures.join('\n')));

        // Expected totals by table and key (codes folded: they compare without regard to case).
        QHash<QString, Amounts> expected;
        for (const auto &list : applied) {
            for (const Applied &a : list) {
                const UpdaterCase &s = updaterCases()[a.updater];
                const QString codes = a.key.join('|').toLower();
                expected[s.dayTable + '|' + period + '|' + a.date + '|' + codes]
                        [s.columns.value(a.kind)] += a.amount;
                expected[s.monthTable + '|' + period + '|' + codes][s.columns.value(a.kind)] +=
                    a.amount;
            }
        }
        int rows = 0;
        for (const UpdaterCase &s : updaterCases()) {
            for (bool isDay : {true, false}) {
                const QString table = isDay ? s.dayTable : s.monthTable;
                const QStringList amounts = isDay ? s.dayAmounts : s.monthAmounts;
                // The period and date come before the key columns to match the id built above; for
                // month tables f_zdrq is left out.
                const QStringList keys = QStringList{"f_zq"} +
                                         (isDay ? QStringList{"f_zdrq"} : QStringList{}) +
                                         s.keyColumns;
                Dataset ds = db.conn().query(QStringLiteral("select %1, %2 from %3")
                                                 .arg(keys.join(','), amounts.join(','), table));
                for (; !ds.eof(); ds.next(), ++rows) {
                    QStringList keyValues;
                    for (const QString &k : keys)
                        keyValues << ds.asString(k).toLower();
                    const QString id = table + '|' + keyValues.join('|');
                    // Every amount column is compared, and a column absent from expected reads 0
                    // through value(), so the opening columns must stay 0.
                    QVERIFY2(expected.contains(id), qPrintable("unexpected row " + id));
                    for (const QString &col : amounts)
                        QCOMPARE(ds.asFloat(col), expected[id].value(col));
                }
            }
        }
        // Together with the contains check, equal counts mean every expected key has exactly one
        // row, so ASCII case variants never produce duplicate rows.
        QCOMPARE(rows, int(expected.size()));
    }

    // A list longer than one statement takes goes out in several, and every amount lands.
    void longBatchedListsKeepEveryAmount_data() { TestDatabase::addEngineRows(); }
    void longBatchedListsKeepEveryAmount()
    {
        QUENDAL_ENGINE(e);
        TestDatabase db(e);
        Connection &c = db.conn();
        TotalsChanges slip;
        // Codes M0 to M449, with amounts 1, 2, 3 repeating, give 150 of each, a sum of 150 × 6 =
        // 900.
        for (int i = 0; i < 450; ++i)
            slip.addMaterialQty("20240301", QStringLiteral("M%1").arg(i), "S1", TotalKinds::StockIn,
                                1 + i % 3);
        // This second line repeats M7's key with another kind. It must land in M7's existing row,
        // not in a new one.
        slip.addMaterialQty("20240301", "M7", "S1", TotalKinds::Requisition, 0.5);
        // Two tables with three statements each for the 451 lines.
        QCOMPARE(slip.statements("202403", TotalsSending::Batched).size(), 2 * 3);
        {
            Transaction t(c);
            QCOMPARE(slip.apply(c, nullptr, TotalsSending::Batched), 1);
            t.commit();
        }
        for (const char *table : {"tbhj_matdaycount", "tbhj_matmonthcount"}) {
            // 450 rows per table: the extra M7 line adds no row.
            QCOMPARE(c.scalar(QStringLiteral("select count(*) from %1").arg(table)).toInt(), 450);
            QCOMPARE(c.scalar(QStringLiteral("select sum(f_rksl) from %1").arg(table)).toDouble(),
                     900.0);
            // M7's Requisition amount is in its own column, apart from its stock-in amount.
            QCOMPARE(c.scalar(QStringLiteral("select f_llsl from %1 where f_clbm = ?").arg(table),
                              {"M7"})
                         .toDouble(),
                     0.5);
        }
    }
};

// Uses QTEST_GUILESS_MAIN because the tests use only database connections and threads.
QTEST_GUILESS_MAIN(TstTotals)
#include "tst_totals.moc"
