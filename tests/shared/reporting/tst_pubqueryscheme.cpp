/*
 * Tests storing query schemes for a module: condition rows go to tb_QueryWay, sort rows to
 * tb_QueryWay_Order and column ticks to tb_QueryWay_Option, each row keyed by f_table (the module)
 * and f_name (the scheme name). SaveScheme answers Inserted, Exists or Replaced. An existing name
 * is written only when overwriting is asked for, and the name check runs inside the saving
 * transaction. Failures throw DbError or WidthError, roll back every table and leave no
 * transaction open on the shared connection. Each slot runs once per engine on a fresh
 * TestDatabase, and the last slot races several threads with their own connections.
 */
#include "PubQueryScheme.h"
#include "Schema.h"
#include "TestDb.h"

#include <QtTest>

using namespace PubQuery;

namespace {

// The f_table value of every scheme here; a second module, "材料类型档案", shows that names are scoped
// per module.
const QString Module = QStringLiteral("材料档案");

// Three condition rows with an empty one in the middle, four sort rows of which two are
// incomplete, and three ticks. The quote in "A'01" must survive the round trip.
Scheme sample()
{
    Scheme s;
    s.Rows = {{"(", "材料编码", "=", "A'01", "", "OR"},
              {"", "", "", "", "", ""}, // empty rows are kept
              {"", "材料纯度", ">", "0.5", ")", ""}};
    s.Sorts = {{"材料纯度", "降序"}, {"材料名称", ""}, {"", ""}, {"材料编码", "升序"}};
    s.Options = {{"材料编码", true}, {"材料名称", false}, {"材料纯度", true}};
    return s;
}

// The table name is spliced into the SQL, while the module and the scheme name are bound
// parameters.
int rowsOf(Connection &c, const QString &table, const QString &name)
{
    return c
        .scalar("select count(*) from " + table + " where f_table=? and f_name=?", {Module, name})
        .toInt();
}

// Answers the stored f_lineno values in ascending order, so the tests can check which grid rows
// were written.
QList<int> lineNumbers(Connection &c, const QString &table, const QString &name)
{
    Dataset ds =
        c.query("select f_lineno from " + table + " where f_table=? and f_name=? order by f_lineno",
                {Module, name});
    QList<int> n;
    for (; !ds.eof(); ds.next())
        n << ds.asInteger("f_lineno");
    return n;
}

// Compares all six fields of each row, position by position; lists of different lengths never
// match.
bool sameRows(const QVector<ConditionRow> &a, const QVector<ConditionRow> &b)
{
    if (a.size() != b.size())
        return false;
    for (int i = 0; i < a.size(); ++i)
        if (a[i].Left != b[i].Left || a[i].FieldName != b[i].FieldName ||
            a[i].Condition != b[i].Condition || a[i].Value != b[i].Value ||
            a[i].Right != b[i].Right || a[i].Logic != b[i].Logic)
            return false;
    return true;
}

} // namespace

class TstPubQueryScheme : public QObject
{
    Q_OBJECT
private slots:
    // Saved, listed, read back and deleted: rows, sort rows and ticks come back.
    void saveReadDelete_data() { TestDatabase::addEngineRows(); }
    void saveReadDelete()
    {
        QUENDAL_ENGINE(engineName);
        TestDatabase db(engine);
        Connection &c = db.conn();
        QCOMPARE(SaveScheme(c, Module, "大于半", sample(), false), SaveOutcome::Inserted);
        QCOMPARE(SaveScheme(c, "材料类型档案", "大于半", sample(), false), SaveOutcome::Inserted);
        QCOMPARE(SaveScheme(c, Module, "第二", sample(), false), SaveOutcome::Inserted);
        QStringList names = ListSchemes(c, Module);
        names.sort();
        QCOMPARE(names, QStringList({"大于半", "第二"}));
        QVERIFY(SchemeExists(c, Module, "大于半"));
        QVERIFY(!SchemeExists(c, Module, "大于"));

        // Incomplete sort rows are skipped and the others keep their grid row numbers.
        QCOMPARE(lineNumbers(c, "tb_QueryWay", "大于半"), QList<int>({1, 2, 3}));
        QCOMPARE(lineNumbers(c, "tb_QueryWay_Order", "大于半"), QList<int>({1, 4}));
        QCOMPARE(lineNumbers(c, "tb_QueryWay_Option", "大于半"), QList<int>({0, 1, 2}));

        // Only the two stored sort rows come back, in line order, and the ticks keep their order
        // and state.
        const Scheme read = ReadScheme(c, Module, "大于半");
        QVERIFY(sameRows(read.Rows, sample().Rows));
        QCOMPARE(read.Sorts.size(), 2);
        QCOMPARE(read.Sorts[0].FieldName, QString("材料纯度"));
        QCOMPARE(read.Sorts[0].Order, QString("降序"));
        QCOMPARE(read.Sorts[1].FieldName, QString("材料编码"));
        QCOMPARE(read.Options.size(), 3);
        QCOMPARE(read.Options[1].FieldName, QString("材料名称"));
        QVERIFY(read.Options[0].Ticked && !read.Options[1].Ticked && read.Options[2].Ticked);

        // Deleting clears all three tables for this module only: the same name under the other
        // module stays. Reading a deleted scheme answers empty rows rather than throwing.
        DeleteScheme(c, Module, "大于半");
        QCOMPARE(ListSchemes(c, Module), QStringList{"第二"});
        for (const char *t : {"tb_QueryWay", "tb_QueryWay_Order", "tb_QueryWay_Option"})
            QCOMPARE(rowsOf(c, t, "大于半"), 0);
        QCOMPARE(ListSchemes(c, "材料类型档案"), QStringList{"大于半"});
        QVERIFY(ReadScheme(c, Module, "大于半").Rows.isEmpty());
    }

    // An existing name is written only when overwriting was asked for, and then whole.
    void overwrite_data() { TestDatabase::addEngineRows(); }
    // Exists must leave the stored scheme untouched and close its transaction. Replaced removes
    // the old rows of every table, so with no sort rows in smaller the read-back sorts are empty
    // and one tick is left.
    void overwrite()
    {
        QUENDAL_ENGINE(engineName);
        TestDatabase db(engine);
        Connection &c = db.conn();
        SaveScheme(c, Module, "方案", sample(), false);
        Scheme smaller;
        smaller.Rows = {{"", "材料名称", "LIKE", "金%", "", ""}};
        smaller.Options = {{"材料编码", false}};
        QCOMPARE(SaveScheme(c, Module, "方案", smaller, false), SaveOutcome::Exists);
        QVERIFY(sameRows(ReadScheme(c, Module, "方案").Rows, sample().Rows));
        QVERIFY(!c.inTransaction());
        QCOMPARE(SaveScheme(c, Module, "方案", smaller, true), SaveOutcome::Replaced);
        const Scheme read = ReadScheme(c, Module, "方案");
        QVERIFY(sameRows(read.Rows, smaller.Rows));
        QVERIFY(read.Sorts.isEmpty());
        QCOMPARE(read.Options.size(), 1);
        QCOMPARE(ListSchemes(c, Module), QStringList{"方案"});
        // Overwriting a name that meanwhile went away inserts it.
        DeleteScheme(c, Module, "方案");
        // With overwrite asked for and no stored scheme, the outcome is Inserted, not Replaced.
        QCOMPARE(SaveScheme(c, Module, "方案", smaller, true), SaveOutcome::Inserted);
    }

    // A failure while saving rolls everything back and leaves the connection usable.
    void failedSaveLeavesNothingHalfSaved_data() { TestDatabase::addEngineRows(); }
    // The second sort row's caption is too long to be written, so the save throws DbError after
    // some rows may already have gone in.
    void failedSaveLeavesNothingHalfSaved()
    {
        QUENDAL_ENGINE(engineName);
        TestDatabase db(engine);
        Connection &c = db.conn();
        SaveScheme(c, Module, "方案", sample(), false);
        Scheme bad = sample();
        bad.Sorts = {{"材料编码", "升序"}, {QString(26, QChar(u'长')), "升序"}}; // 52 bytes
        QVERIFY_THROWS_EXCEPTION(DbError, SaveScheme(c, Module, "方案", bad, true));
        QVERIFY(!c.inTransaction());
        // The overwrite failed, so the old scheme, with its two sort rows, must still be there
        // whole.
        QVERIFY(sameRows(ReadScheme(c, Module, "方案").Rows, sample().Rows));
        QCOMPARE(rowsOf(c, "tb_QueryWay_Order", "方案"), 2);
        // The same failure under a new name must leave no row in any of the three tables.
        QVERIFY_THROWS_EXCEPTION(DbError, SaveScheme(c, Module, "新方案", bad, false));
        QVERIFY(!c.inTransaction());
        for (const char *t : {"tb_QueryWay", "tb_QueryWay_Order", "tb_QueryWay_Option"})
            QCOMPARE(rowsOf(c, t, "新方案"), 0);
        // The shared connection goes on working, transactions included.
        QCOMPARE(SaveScheme(c, Module, "新方案", sample(), false), SaveOutcome::Inserted);
    }

    // A scheme named with a NUL, or holding one, gets the connection's message and leaves
    // nothing written.
    void nulIsRefused_data() { TestDatabase::addEngineRows(); }
    // Two attempts: a NUL in the scheme name, then a NUL in a condition value. Each must throw
    // WidthError whose message mentions NUL, close the transaction and write nothing, which the
    // final count over the whole condition table confirms.
    void nulIsRefused()
    {
        QUENDAL_ENGINE(engineName);
        TestDatabase db(engine);
        Connection &c = db.conn();
        const QString withNul = QStringLiteral("a") + QChar(0) + QStringLiteral("b");
        Scheme holding = sample();
        holding.Rows[0].Value = withNul;
        for (const auto &[name, scheme] : {std::pair{withNul, sample()}, {"方案", holding}}) {
            try {
                SaveScheme(c, Module, name, scheme, false);
                QFAIL("saved");
            } catch (const WidthError &err) {
                QVERIFY2(err.message().contains("NUL"), qPrintable(err.message()));
            }
            QVERIFY(!c.inTransaction());
        }
        QCOMPARE(c.scalar("select count(*) from tb_QueryWay").toInt(), 0);
    }

    // A failure while deleting rolls back the deletes already run.
    void failedDeleteRollsBack_data() { TestDatabase::addEngineRows(); }
    // Dropping the tick table makes the delete fail once it reaches that table; the condition and
    // sort rows it had already deleted must come back.
    void failedDeleteRollsBack()
    {
        QUENDAL_ENGINE(engineName);
        TestDatabase db(engine);
        Connection &c = db.conn();
        SaveScheme(c, Module, "方案", sample(), false);
        c.execute("drop table tb_QueryWay_Option");
        QVERIFY_THROWS_EXCEPTION(DbError, DeleteScheme(c, Module, "方案"));
        QVERIFY(!c.inTransaction());
        QCOMPARE(rowsOf(c, "tb_QueryWay", "方案"), 3);
        QCOMPARE(rowsOf(c, "tb_QueryWay_Order", "方案"), 2);
        // A further query on the same connection still runs after the failed delete.
        QCOMPARE(c.scalar("select count(*) from tbZyda").toInt(), 1);
    }

    // The name check runs inside the saving transaction: a scheme that another workstation
    // saved after this one listed the names is not inserted a second time.
    void nameCheckInsideTransaction_data() { TestDatabase::addEngineRows(); }
    // The other connection saves the name after c has seen it missing; c's own save must then
    // answer Exists, and the table must hold one copy of the three rows, not two.
    void nameCheckInsideTransaction()
    {
        QUENDAL_ENGINE(engineName);
        TestDatabase db(engine);
        Connection &c = db.conn();
        auto other = db.openAnother();
        QVERIFY(!SchemeExists(c, Module, "同名"));
        QCOMPARE(SaveScheme(*other, Module, "同名", sample(), false), SaveOutcome::Inserted);
        QCOMPARE(SaveScheme(c, Module, "同名", sample(), false), SaveOutcome::Exists);
        QCOMPARE(rowsOf(c, "tb_QueryWay", "同名"), 3);
    }

    // Two workstations saving one new name at the same moment: one inserts, one is told
    // the name exists.
    void concurrentSavesOfOneName_data() { TestDatabase::addEngineRows(); }
    // Five rounds, each with a fresh name and three threads that open their own Connection from
    // the shared config. Any exception, a database error from the race included, counts as a
    // failure. Each round needs exactly one Inserted, two Exists and a single copy of the three
    // condition rows.
    void concurrentSavesOfOneName()
    {
        QUENDAL_ENGINE(engineName);
        TestDatabase db(engine);
        const ServerConfig config = db.config();
        for (int round = 0; round < 5; ++round) {
            const QString name = QStringLiteral("同时%1").arg(round);
            QAtomicInt inserted = 0;
            QAtomicInt exists = 0;
            QAtomicInt failed = 0;
            QList<QThread *> threads;
            for (int t = 0; t < 3; ++t) {
                // The lambda captures the round's locals by reference; every thread is waited for
                // and deleted before the round ends, so those references stay valid.
                threads << QThread::create([&] {
                    try {
                        Connection conn;
                        conn.open(config);
                        Schema::attach(conn);
                        const SaveOutcome o = SaveScheme(conn, Module, name, sample(), false);
                        (o == SaveOutcome::Inserted ? inserted : exists).fetchAndAddOrdered(1);
                    } catch (const std::exception &) {
                        failed.fetchAndAddOrdered(1);
                    }
                });
            }
            for (QThread *t : threads)
                t->start();
            for (QThread *t : threads) {
                t->wait();
                delete t;
            }
            QCOMPARE(int(failed), 0);
            QCOMPARE(int(inserted), 1);
            QCOMPARE(int(exists), 2);
            QCOMPARE(rowsOf(db.conn(), "tb_QueryWay", name), 3);
        }
    }
};

QTEST_MAIN(TstPubQueryScheme)
#include "tst_pubqueryscheme.moc"
