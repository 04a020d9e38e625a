#include "Connection.h"
#include "TestDb.h"

#include <QScopeGuard>
#include <QtTest>

namespace {

// What the program logs while a test stands in its way.
QStringList logged;
void keepMessage(QtMsgType, const QMessageLogContext &, const QString &text)
{
    logged << text;
}

} // namespace

// The connection on both engines: reads, writes, bound values, errors, transactions.
class TstConnection : public QObject
{
    Q_OBJECT
private slots:
    void readsAndWritesWithBoundValues_data() { TestDatabase::addEngineRows(); }
    void readsAndWritesWithBoundValues()
    {
        QUENDAL_ENGINE(e);
        TestDatabase db(e);
        Connection &c = db.conn();
        const QString tricky = QStringLiteral("a' or '1'='1");
        QCOMPARE(c.execute("insert into tbda_cllx(f_lxbm,f_lxmc,f_bz) values (?,?,?)",
                           {"L1", tricky, QString()}),
                 1);
        Dataset ds =
            c.query("select F_LXBM, f_lxmc, f_bz from TBDA_CLLX where f_lxmc = ?", {tricky});
        QCOMPARE(ds.recordCount(), 1);
        QCOMPARE(ds.asString("f_lxbm"), QStringLiteral("L1"));
        QCOMPARE(ds.asString("F_LXMC"), tricky);
        QCOMPARE(ds.asString("f_bz"), QString()); // a null string is stored as ''
        QCOMPARE(c.query("select * from tbda_cllx where f_lxmc = ?", {"a"}).recordCount(), 0);
        // codes compare without regard to case
        QCOMPARE(c.scalar("select count(*) from tbda_cllx where f_lxbm = ?", {"l1"}).toInt(), 1);
        QVERIFY_THROWS_EXCEPTION(DbError, ds.asString("nosuch"));

        // A join of two tables sharing a column name: the name means the first field.
        c.execute(
            "insert into tbda_cl(f_clbm,f_clmc,f_zjf,f_lxbm,f_clcd,f_bz) values (?,?,?,?,?,?)",
            {"C1", "gold", "", "L1", 1.0, "material remark"});
        Dataset joined = c.query("select * from tbda_cl a, tbda_cllx b where a.f_lxbm = b.f_lxbm");
        QCOMPARE(joined.recordCount(), 1);
        QCOMPARE(joined.asString("f_bz"), QStringLiteral("material remark"));
        QCOMPARE(joined.asString("F_LXMC"), tricky);
    }

    // Typed texts in LIKE tests: bound, placed by the match, a backslash an ordinary character.
    void likePatterns_data() { TestDatabase::addEngineRows(); }
    void likePatterns()
    {
        QUENDAL_ENGINE(e);
        TestDatabase db(e);
        Connection &c = db.conn();
        for (const QString code : {"AB1", "XAB", "A\\B", "A'B", "AXB"})
            c.execute("insert into tbda_cllx(f_lxbm,f_lxmc,f_bz) values (?,?,?)", {code, "", ""});
        auto codes = [&](const QString &text, LikeMatch match) {
            QStringList found;
            Dataset ds = c.query("select f_lxbm from tbda_cllx where f_lxbm like ? order by f_lxbm",
                                 {c.likePattern(text, match)});
            for (; !ds.eof(); ds.next())
                found << ds.asString("f_lxbm");
            return found;
        };
        QCOMPARE(codes("AB", LikeMatch::Prefix), QStringList{"AB1"});
        QCOMPARE(codes("AB", LikeMatch::Suffix), QStringList{"XAB"});
        QCOMPARE(codes("X", LikeMatch::Contains), (QStringList{"AXB", "XAB"}));
        QCOMPARE(codes("A\\", LikeMatch::Prefix), QStringList{"A\\B"});
        QCOMPARE(codes("A'", LikeMatch::Prefix), QStringList{"A'B"});
        QCOMPARE(codes("A_B", LikeMatch::Prefix).size(), 3); // "_" stays a wildcard
        QCOMPARE(codes("", LikeMatch::Prefix).size(), 5);
    }

    // The dialect's list of every table's columns: a table made here shows with its
    // columns (names in any letter case), as do the schema's own.
    void tableColumnsListed_data() { TestDatabase::addEngineRows(); }
    void tableColumnsListed()
    {
        QUENDAL_ENGINE(e);
        TestDatabase db(e);
        Connection &c = db.conn();
        c.execute("create table tbextra (f_a integer, F_B varchar(4))");
        QHash<QString, QSet<QString>> columns;
        for (Dataset ds = c.query(c.dialect().tableColumnsQuery()); !ds.eof(); ds.next())
            columns[ds.value(0).toString().toLower()].insert(ds.value(1).toString().toLower());
        QCOMPARE(columns.value("tbextra"), (QSet<QString>{"f_a", "f_b"}));
        QVERIFY(columns.value("tbzyda").contains("f_zybm"));
        QCOMPARE(columns.size(), 33);
    }

    void failuresRaise_data() { TestDatabase::addEngineRows(); }
    void failuresRaise()
    {
        QUENDAL_ENGINE(e);
        TestDatabase db(e);
        Connection &c = db.conn();
        try {
            c.execute("insert into nosuchtable values (1)");
            QFAIL("no exception");
        } catch (const DbError &err) {
            QVERIFY(err.message().contains("nosuchtable", Qt::CaseInsensitive));
        }
        QVERIFY_THROWS_EXCEPTION(DbError, c.query("select nosuchcolumn from tbSysMsg"));
        // a NOT NULL column without a default
        QVERIFY_THROWS_EXCEPTION(DbError,
                                 c.execute("insert into tbda_cllx(f_lxbm) values (?)", {"X"}));
    }

    void transactionsRollBack_data() { TestDatabase::addEngineRows(); }
    void transactionsRollBack()
    {
        QUENDAL_ENGINE(e);
        TestDatabase db(e);
        Connection &c = db.conn();
        {
            Transaction t(c);
            c.execute("insert into tbda_cllx(f_lxbm,f_lxmc,f_bz) values (?,?,?)", {"A", "a", ""});
            QVERIFY(c.inTransaction());
        } // not committed
        QVERIFY(!c.inTransaction());
        QCOMPARE(c.scalar("select count(*) from tbda_cllx").toInt(), 0);
        {
            Transaction t(c);
            c.execute("insert into tbda_cllx(f_lxbm,f_lxmc,f_bz) values (?,?,?)", {"A", "a", ""});
            t.commit();
        }
        QCOMPARE(c.scalar("select count(*) from tbda_cllx").toInt(), 1);
        // a second connection sees the committed row
        auto other = db.openAnother();
        QCOMPARE(other->scalar("select count(*) from tbda_cllx").toInt(), 1);
    }

    // Statements sent together (a pipeline on PostgreSQL) run in order; the first failure
    // names its statement, the ones after it do not run, and the session works on.
    void statementsTogether_data()
    {
        QTest::addColumn<QString>("engine");
        QTest::addColumn<int>("bad"); // the statement that fails, -1 for none
        TestDatabase::addEngineRows([](const TestDatabase::EngineRow &row) {
            row("all run") << -1;
            row("first fails") << 0;
            row("middle fails") << 2;
        });
    }
    void statementsTogether()
    {
        QUENDAL_ENGINE(e);
        QFETCH(int, bad);
        TestDatabase db(e);
        Connection &c = db.conn();
        c.query("select count(*) from tbda_wagegrid"); // a read of the driver's before
        const QString insert = "insert into tbda_wagegrid(f_gxbm,f_clbm,f_gzdj) values (?,?,?)";
        QVector<SqlStatement> st;
        for (int i = 0; i < 4; ++i)
            st.append({insert, {"G", QStringLiteral("K%1").arg(i), 1.5}});
        if (bad >= 0)
            st[bad] = {insert, {"G", QStringLiteral("K%1").arg(bad - 1), 1.5}}; // key taken
        if (bad == 0)
            st[0] = {"insert into nosuch(a) values (?)", {1}};
        int failed = -1;
        {
            Transaction t(c);
            try {
                c.executeAll(st, &failed);
                QCOMPARE(bad, -1);
                t.commit();
            } catch (const DbError &) {
                QCOMPARE(failed, bad);
            }
        }
        QVERIFY(c.isOpen());
        QCOMPARE(c.scalar("select count(*) from tbda_wagegrid").toInt(), bad < 0 ? 4 : 0);
        if (bad >= 0) { // the statements after a failure run again
            c.executeAll(st.mid(3));
            QCOMPARE(c.scalar("select count(*) from tbda_wagegrid where f_clbm = ?", {"K3"}).toInt(),
                     1);
        }
    }

    // A transaction begun with its reads and committed with its writes (one round trip
    // each on PostgreSQL): the reads answer their first value, a failing write names its
    // statement and leaves nothing, and the session works on.
    void beginAndCommitTogether_data()
    {
        QTest::addColumn<QString>("engine");
        QTest::addColumn<int>("bad"); // the write that fails, -1 for none
        TestDatabase::addEngineRows([](const TestDatabase::EngineRow &row) {
            for (int bad : {-1, 1})
                row(bad < 0 ? "committed" : "write fails") << bad;
        });
    }
    void beginAndCommitTogether()
    {
        QUENDAL_ENGINE(e);
        QFETCH(int, bad);
        TestDatabase db(e);
        Connection &c = db.conn();
        const QString insert = "insert into tbda_wagegrid(f_gxbm,f_clbm,f_gzdj) values (?,?,?)";
        c.execute(insert, {"G", "K0", 1.5});
        QVector<SqlStatement> writes{{insert, {"G", "K1", 2.0}},
                                     {insert, {"G", bad == 1 ? "K0" : "K2", 2.0}}, // K0: key taken
                                     {"select count(*) from tbda_wagegrid where f_gxbm = ?", {"G"}}};
        int failed = -1;
        QVector<std::optional<QString>> answers, written;
        try {
            Transaction t(c,
                          {{"select f_clbm from tbda_wagegrid where f_gxbm = ?", {"G"}},
                           {"select f_clbm from tbda_wagegrid where f_gxbm = ?", {"none"}}},
                          answers);
            QVERIFY(c.inTransaction());
            QCOMPARE(answers.size(), 2);
            QCOMPARE(answers.at(0).value_or("-"), QString("K0"));
            QVERIFY(!answers.at(1));
            t.commitWith(writes, &failed, &written);
            QCOMPARE(bad, -1);
            QCOMPARE(written.value(2).value_or("-").toInt(), 3);
        } catch (const DbError &) {
            QCOMPARE(failed, bad);
        }
        QVERIFY(!c.inTransaction());
        QVERIFY(c.isOpen());
        QCOMPARE(c.scalar("select count(*) from tbda_wagegrid").toInt(), bad < 0 ? 3 : 1);
    }

    // Many rows at once: texts with the characters COPY escapes arrive unchanged, a
    // value too wide is refused before anything is written.
    void insertRows_data() { TestDatabase::addEngineRows(); }
    void insertRows()
    {
        QUENDAL_ENGINE(e);
        TestDatabase db(e);
        Connection &c = db.conn();
        const QStringList cols{"f_gxbm", "f_clbm", "f_gzdj"};
        const QString odd = QStringLiteral("a\tb\\N\nc\r\\d 金");
        QVariantList values;
        for (int i = 0; i < 450; ++i) // more rows than one insert statement takes
            values << (i == 7 ? odd : QString()) << QStringLiteral("T%1").arg(i) << i + 0.25;
        {
            Transaction t(c);
            c.insertRows("tbda_wagegrid", cols, values);
            t.commit();
        }
        QCOMPARE(c.scalar("select count(*) from tbda_wagegrid").toInt(), 450);
        QCOMPARE(c.scalar("select f_gxbm from tbda_wagegrid where f_clbm = ?", {"T7"}).toString(),
                 odd);
        QCOMPARE(c.scalar("select f_gxbm from tbda_wagegrid where f_clbm = ?", {"T8"}).toString(),
                 QString());
        QCOMPARE(c.scalar("select f_gzdj from tbda_wagegrid where f_clbm = ?", {"T9"}).toDouble(),
                 9.25);
        QVERIFY_THROWS_EXCEPTION(
            WidthError,
            c.insertRows("tbda_wagegrid", cols, {"G", "W1", 1.0, "G", QString(16, 'x'), 1.0}));
        QCOMPARE(c.scalar("select count(*) from tbda_wagegrid where f_clbm = ?", {"W1"}).toInt(), 0);
        // A pair stored already: the rows are refused, the session works on.
        {
            Transaction t(c);
            QVERIFY_THROWS_EXCEPTION(DbError,
                                     c.insertRows("tbda_wagegrid", cols, {"G", "W2", 1.0, "", "T1", 1.0}));
        }
        QVERIFY(c.isOpen());
        QCOMPARE(c.scalar("select count(*) from tbda_wagegrid").toInt(), 450);
    }

    // One statement text runs many times with other values, also after it failed and
    // its transaction was rolled back.
    void statementsRunAgain_data() { TestDatabase::addEngineRows(); }
    void statementsRunAgain()
    {
        QUENDAL_ENGINE(e);
        TestDatabase db(e);
        Connection &c = db.conn();
        const QString insert =
            "insert into tbda_cl(f_clbm,f_clmc,f_zjf,f_lxbm,f_clcd,f_bz) values (?,?,?,?,?,?)";
        const QString read = "select f_clmc from tbda_cl where f_clbm = ?";
        c.execute(insert, {"A", "first", "", "", 0.0, ""});
        {
            Transaction t(c);
            c.execute(insert, {"B", "second", "", "", 0.0, ""});
            QVERIFY_THROWS_EXCEPTION(DbError, c.execute(insert, {"a", "dup", "", "", 0.0, ""}));
        } // rolled back
        QCOMPARE(c.scalar(read, {"A"}).toString(), QStringLiteral("first"));
        QVERIFY(!c.scalar(read, {"B"}).isValid());
        c.execute(insert, {"B", "third", "", "", 0.0, ""});
        QCOMPARE(c.scalar(read, {"B"}).toString(), QStringLiteral("third"));
        QCOMPARE(c.query(read, {"nosuch"}).recordCount(), 0);
        // closing and opening again starts afresh
        c.close();
        c.open(db.config());
        QCOMPARE(c.scalar(read, {"a"}).toString(), QStringLiteral("first"));
    }

    void serverNow_data() { TestDatabase::addEngineRows(); }
    void serverNow()
    {
        QUENDAL_ENGINE(e);
        TestDatabase db(e);
        const QDateTime t = db.conn().serverNow();
        QVERIFY(t.isValid());
        QVERIFY(qAbs(t.secsTo(QDateTime::currentDateTime())) < 120);
    }

    void widthsAreChecked_data() { TestDatabase::addEngineRows(); }
    void widthsAreChecked()
    {
        QUENDAL_ENGINE(e);
        TestDatabase db(e);
        Connection &c = db.conn();
        const QString seven = QString::fromUtf8("一二三四五六七");
        const QString eight = seven + QString::fromUtf8("八");
        c.execute("insert into tbZyda(f_Zybm,f_Zymc,f_Zykl,f_Zylx) values (?,?,?,?)",
                  {"1", seven, "", 1});
        try {
            c.execute("insert into tbZyda(f_Zybm,f_Zymc,f_Zykl,f_Zylx) values (?,?,?,?)",
                      {"2", eight, "", 1});
            QFAIL("no exception");
        } catch (const WidthError &err) {
            QVERIFY(err.message().contains("tbZyda"));
            QVERIFY(err.message().contains("f_Zymc"));
        }
        QVERIFY_THROWS_EXCEPTION(
            WidthError, c.execute("update tbzyda set f_zymc = ? where f_zybm = ?", {eight, "1"}));
        QCOMPARE(c.scalar("select count(*) from tbzyda where f_zybm = ?", {"2"}).toInt(), 0);
        QCOMPARE(c.scalar("select f_zymc from tbzyda where f_zybm = ?", {"1"}).toString(), seven);
        // literal values between placeholders keep the mapping right
        QVERIFY_THROWS_EXCEPTION(
            WidthError,
            c.execute("insert into tbZyda(f_Zybm,f_Zylx,f_Zymc) values (?, 1, ?)", {"3", eight}));
        // every row of a multi-row insert, also before an ON CONFLICT clause
        QVERIFY_THROWS_EXCEPTION(WidthError,
                                 c.execute("insert into tbZyda(f_Zybm,f_Zymc,f_Zykl,f_Zylx) values "
                                           "(?,?,?,?), (?,?,?,?) on conflict (f_zybm) do nothing",
                                           {"4", seven, "", 1, "5", eight, "", 1}));
        QCOMPARE(c.scalar("select count(*) from tbzyda where f_zybm in (?, ?)", {"4", "5"}).toInt(),
                 0);
    }

    // A text holding NUL is refused on both engines before anything is written (libpq would
    // cut it at the NUL, SQLite keep it), in writes and in reads alike.
    void nulIsRefused_data() { TestDatabase::addEngineRows(); }
    void nulIsRefused()
    {
        QUENDAL_ENGINE(e);
        TestDatabase db(e);
        Connection &c = db.conn();
        const QString withNul = QStringLiteral("a") + QChar(0) + QStringLiteral("b");
        auto refused = [&](const std::function<void()> &statement) {
            try {
                statement();
            } catch (const WidthError &err) {
                return err.message().contains("NUL");
            }
            return false;
        };
        QVERIFY(refused([&] {
            c.execute("insert into tbda_cl(f_clbm,f_clmc,f_zjf,f_lxbm,f_clcd,f_bz) "
                      "values (?,?,?,?,?,?)",
                      {"C1", withNul, "", "L1", 1.0, ""});
        }));
        QCOMPARE(c.scalar("select count(*) from tbda_cl").toInt(), 0);
        c.execute("insert into tbda_cllx(f_lxbm,f_lxmc,f_bz) values (?,?,?)", {"L1", "a", ""});
        QVERIFY(refused([&] {
            c.execute("update tbda_cllx set f_lxmc = ? where f_lxbm = ?", {withNul, "L1"});
        }));
        QVERIFY(refused([&] { c.query("select * from tbda_cllx where f_lxmc = ?", {withNul}); }));
        QCOMPARE(c.scalar("select f_lxmc from tbda_cllx").toString(), QStringLiteral("a"));
        // The session goes on working.
        QCOMPARE(c.execute("update tbda_cllx set f_lxmc = ? where f_lxbm = ?", {"ab", "L1"}), 1);
    }

    // Exactly at the limit and one over it, in a column counting GBK bytes (a Chinese
    // character two) and in one counting characters.
    void widthLimits_data()
    {
        QTest::addColumn<QString>("engine");
        QTest::addColumn<QString>("column");
        QTest::addColumn<QString>("value");
        QTest::addColumn<bool>("accepted");
        const QString seven = QString::fromUtf8("一二三四五六七");
        const QString chinese50(50, QChar(0x91D1)); // 金
        TestDatabase::addEngineRows([&](const TestDatabase::EngineRow &row) {
            row("bytes: 15 ASCII") << "f_Zymc" << QString(15, 'a') << true;
            row("bytes: 16 ASCII") << "f_Zymc" << QString(16, 'a') << false;
            row("bytes: 7 Chinese and 1 ASCII") << "f_Zymc" << seven + "a" << true;
            row("bytes: 7 Chinese and 2 ASCII") << "f_Zymc" << seven + "ab" << false;
            row("bytes: 8 Chinese") << "f_Zymc" << seven + seven.left(1) << false;
            row("characters: 50 Chinese") << "f_value" << chinese50 << true;
            row("characters: 51 Chinese") << "f_value" << chinese50 + "a" << false;
            row("characters: 50 ASCII") << "f_value" << QString(50, 'x') << true;
        });
    }
    void widthLimits()
    {
        QUENDAL_ENGINE(e);
        QFETCH(QString, column);
        QFETCH(QString, value);
        QFETCH(bool, accepted);
        TestDatabase db(e);
        Connection &c = db.conn();
        const bool staff = column == "f_Zymc";
        auto insert = [&] {
            if (staff)
                c.execute("insert into tbZyda(f_Zybm,f_Zymc,f_Zykl,f_Zylx) values (?,?,?,?)",
                          {"1", value, "", 1});
            else
                c.execute("insert into tb_QueryWay(f_table,f_name,f_lineno,f_left,f_fieldname,"
                          "f_condition,f_value,f_right,f_logic) values (?,?,?,?,?,?,?,?,?)",
                          {"T", "N", 1, "", "f", "=", value, "", ""});
        };
        const QString read = staff ? "select f_zymc from tbzyda where f_zybm = '1'"
                                   : "select f_value from tb_QueryWay";
        if (accepted) {
            insert();
            QCOMPARE(c.scalar(read).toString(), value);
        } else {
            QVERIFY_THROWS_EXCEPTION(WidthError, insert());
            QVERIFY(!c.scalar(read).isValid());
        }
    }

    // The server ends the session: the failing statement says so plainly, the connection
    // counts as closed, and opening it again gives a new session.
    void lostSession()
    {
        QString why;
        if (!TestDatabase::available("postgresql", &why)) {
            if (TestDatabase::postgresRequired())
                QFAIL(qPrintable(why));
            QSKIP(qPrintable(why));
        }
        TestDatabase db("postgresql");
        auto other = db.openAnother();
        // Met by a read, and by a statement that changes rows (sent its own way).
        for (bool changing : {false, true}) {
            const int pid = other->scalar("select pg_backend_pid()").toInt();
            QVERIFY(db.conn().scalar("select pg_terminate_backend(?)", {pid}).toBool());
            QTRY_COMPARE(db.conn()
                             .scalar("select count(*) from pg_stat_activity where pid = ?", {pid})
                             .toInt(),
                         0);
            try {
                if (changing)
                    other->execute("update tbzyda set f_zymc = f_zymc where f_zybm = ?", {"0000"});
                else
                    other->scalar("select count(*) from tbzyda where f_zybm = ?", {"0000"});
                QFAIL("no exception");
            } catch (const DbError &err) {
                QVERIFY2(err.message().startsWith(QStringLiteral("与数据库服务器的连接已断开")),
                         qPrintable(err.message()));
            }
            QVERIFY(!other->isOpen());
            QVERIFY_THROWS_EXCEPTION(DbError, other->query("select 1"));
            // An ordinary failure does not count as a lost session.
            QVERIFY_THROWS_EXCEPTION(DbError, db.conn().query("select * from no_such_table"));
            QVERIFY_THROWS_EXCEPTION(DbError,
                                     db.conn().execute("update no_such_table set a = ?", {1}));
            QVERIFY(db.conn().isOpen());

            other->open(db.config());
            QVERIFY(other->isOpen());
            QVERIFY(other->scalar("select pg_backend_pid()").toInt() != pid);
            QCOMPARE(
                other->scalar("select count(*) from tbzyda where f_zybm = ?", {"0000"}).toInt(), 1);
            QCOMPARE(other->execute("update tbzyda set f_zymc = f_zymc where f_zybm = ?", {"0000"}),
                     1);
        }
    }

    // The server ends the session while statements sent together are on their way: the
    // failure names the lost connection and the server's own fault, and dropping the session
    // (opening the connection again) leaves nothing else in the log, also for the statements
    // that the session kept prepared.
    void lostSessionInPipeline()
    {
        QString why;
        if (!TestDatabase::available("postgresql", &why)) {
            if (TestDatabase::postgresRequired())
                QFAIL(qPrintable(why));
            QSKIP(qPrintable(why));
        }
        TestDatabase db("postgresql");
        auto other = db.openAnother();
        const QString insert = "insert into tbda_wagegrid(f_gxbm,f_clbm,f_gzdj) values (?,?,?)";
        auto batch = [&](const QString &key) {
            QVector<SqlStatement> st;
            for (int i = 0; i < 4; ++i)
                st.append({insert, {key, QStringLiteral("K%1").arg(i), 1.5}});
            return st;
        };
        // Statements the session keeps: reads prepared by the driver, writes through libpq.
        QCOMPARE(other->scalar("select count(*) from tbzyda where f_zybm = ?", {"0000"}).toInt(),
                 1);
        QCOMPARE(
            other->query("select f_gxbm from tbda_wagegrid where f_gxbm = ?", {"A"}).recordCount(),
            0);
        other->executeAll(batch("A"));

        logged.clear();
        const QtMessageHandler before = qInstallMessageHandler(keepMessage);
        struct Restore
        {
            QtMessageHandler handler;
            ~Restore() { qInstallMessageHandler(handler); }
        } restore{before};
        {
            Transaction t(*other);
            const int pid = other->scalar("select pg_backend_pid()").toInt();
            QVERIFY(db.conn().scalar("select pg_terminate_backend(?)", {pid}).toBool());
            QTRY_COMPARE(db.conn()
                             .scalar("select count(*) from pg_stat_activity where pid = ?", {pid})
                             .toInt(),
                         0);
            int failed = -1;
            try {
                other->executeAll(batch("B"), &failed);
                QFAIL("no exception");
            } catch (const DbError &err) {
                const QStringList lines = err.message().split('\n');
                QVERIFY2(lines.first().startsWith(QStringLiteral("与数据库服务器的连接已断开")),
                         qPrintable(err.message()));
                QVERIFY2(lines.size() > 1 && !lines.at(1).trimmed().isEmpty() &&
                             !err.message().contains("pipeline"),
                         qPrintable(err.message()));
            }
            QVERIFY(failed >= 0 && failed < 4);
            QVERIFY(!other->isOpen());
        }
        other->open(db.config());
        QVERIFY2(logged.isEmpty(), qPrintable(logged.join('\n')));
        QCOMPARE(
            other->scalar("select count(*) from tbda_wagegrid where f_gxbm = ?", {"B"}).toInt(), 0);
        other->executeAll(batch("B"));
        QCOMPARE(other->scalar("select count(*) from tbda_wagegrid").toInt(), 8);
    }

    void missingDatabaseFails()
    {
        ServerConfig cfg;
        cfg.ServerName = ".";
        cfg.DatabaseName = QDir::tempPath() + "/no-such-dir-quendal/none.db";
        Connection c;
        QVERIFY_THROWS_EXCEPTION(DbError, c.open(cfg));
        QVERIFY(!c.isOpen());
        QVERIFY_THROWS_EXCEPTION(DbError, c.query("select 1"));
    }

    // A PostgreSQL session names the program and the workstation, so that the server's
    // list of sessions tells the workstations apart.
    void sessionNamesWorkstation_data()
    {
        QTest::addColumn<QString>("engine");
        QTest::addColumn<QString>("program");
        TestDatabase::addEngineRows([](const TestDatabase::EngineRow &row) {
            row("client") << QStringLiteral("Quendal");
            row("tool") << QStringLiteral("Server");
            row("quoted") << QStringLiteral("a b'c\\d");
        });
    }
    void sessionNamesWorkstation()
    {
        QUENDAL_ENGINE(e);
        QFETCH(QString, program);
        if (e == QLatin1String("sqlite"))
            QSKIP("the embedded engine has no server to name the session to");
        const QString before = QCoreApplication::applicationName();
        QCoreApplication::setApplicationName(program);
        TestDatabase db(e, false);
        Connection c;
        c.open(db.config());
        QCoreApplication::setApplicationName(before);
        const QString expected = program + '@' + QSysInfo::machineHostName();
        QCOMPARE(c.scalar("select application_name from pg_stat_activity where pid = "
                          "pg_backend_pid()")
                     .toString(),
                 expected.left(63));
    }

    // TLS as PGSSLMODE asks (libpq's own, which pg_dump and pg_restore read as well), else
    // whenever the server offers it; with RequireTls no connection without it, whatever
    // PGSSLMODE says. The embedded engine has no network and opens as always.
    void tlsWhenOffered_data()
    {
        QTest::addColumn<QString>("engine");
        QTest::addColumn<bool>("require");
        QTest::addColumn<QString>("environment"); // PGSSLMODE
        TestDatabase::addEngineRows([](const TestDatabase::EngineRow &row) {
            row("prefer") << false << QString();
            row("require") << true << QString();
            row("PGSSLMODE=disable") << false << QStringLiteral("disable");
            row("PGSSLMODE=require") << false << QStringLiteral("require");
            row("require, PGSSLMODE=disable") << true << QStringLiteral("disable");
        });
    }
    void tlsWhenOffered()
    {
        QUENDAL_ENGINE(e);
        QFETCH(bool, require);
        QFETCH(QString, environment);
        TestDatabase db(e, false);
        ServerConfig cfg = db.config();
        cfg.RequireTls = require;
        const QByteArray before = qgetenv("PGSSLMODE");
        const bool had = qEnvironmentVariableIsSet("PGSSLMODE");
        const auto restore = qScopeGuard([&] {
            if (had)
                qputenv("PGSSLMODE", before);
            else
                qunsetenv("PGSSLMODE");
        });
        if (environment.isEmpty())
            qunsetenv("PGSSLMODE");
        else
            qputenv("PGSSLMODE", environment.toUtf8());
        Connection c;
        if (e == QLatin1String("sqlite")) {
            c.open(cfg);
            QVERIFY(c.isOpen());
            return;
        }
        // A socket path reaches the server without the network, where TLS never applies.
        const bool offered = db.conn().scalar("SHOW ssl").toString() == QLatin1String("on") &&
                             !cfg.ServerName.startsWith('/');
        const bool needed = require || environment == QLatin1String("require");
        if (needed && !offered) {
            QVERIFY_THROWS_EXCEPTION(DbError, c.open(cfg));
            return;
        }
        c.open(cfg);
        QCOMPARE(c.scalar("select ssl from pg_stat_ssl where pid = pg_backend_pid()").toBool(),
                 offered && (require || environment != QLatin1String("disable")));
    }
};

QTEST_GUILESS_MAIN(TstConnection)
#include "tst_connection.moc"
