/*
 * Checks the table definitions held by Schema and the databases they build, on SQLite and on
 * PostgreSQL. The helpers in the anonymous namespace read each engine's own catalog and return
 * lower-cased names, so both engines can be compared against the lower-cased definitions. Each
 * data-driven test gets one row per engine from TestDatabase::addEngineRows and builds a fresh
 * TestDatabase for that row. The tests cover layout and seed rows, the day-total indexes, NOT NULL
 * and defaults, keyless tables and case-insensitive keys, upgrading an earlier table, reading
 * while another connection upgrades, and rollback of a failed creation.
 */
#include "Schema.h"
#include "TestDb.h"

#include <QtTest>

namespace {

// Returns every table name, lower-cased and sorted, from sqlite_master on SQLite and from the
// public schema's information_schema elsewhere. The final sort makes the result independent of
// each engine's stored case and of its collation in order by.
QStringList tableNames(Connection &c)
{
    QStringList out;
    Dataset ds = c.engine() == Engine::Sqlite
                     ? c.query("select name from sqlite_master where type = 'table' order by name")
                     : c.query("select table_name as name from information_schema.tables "
                               "where table_schema = 'public' order by table_name");
    for (; !ds.eof(); ds.next())
        out << ds.asString("name").toLower();
    out.sort();
    return out;
}

QStringList columnNames(Connection &c, const QString &table)
{
    QStringList out;
    if (c.engine() == Engine::Sqlite) {
        Dataset ds = c.query(QStringLiteral("PRAGMA table_info(%1)").arg(table));
        for (; !ds.eof(); ds.next())
            out << ds.asString("name").toLower();
    } else {
        Dataset ds =
            c.query("select column_name from information_schema.columns where table_name = ? "
                    "order by ordinal_position",
                    {table.toLower()});
        for (; !ds.eof(); ds.next())
            out << ds.asString("column_name").toLower();
    }
    return out;
}

// Returns the primary key columns in key order, or an empty list for a keyless table.
QStringList keyColumns(Connection &c, const QString &table)
{
    QStringList out;
    if (c.engine() == Engine::Sqlite) {
        Dataset ds = c.query(QStringLiteral("PRAGMA table_info(%1)").arg(table));
        QMap<int, QString> byPos;
        for (; !ds.eof(); ds.next())
            if (ds.asInteger("pk") > 0)
                byPos.insert(ds.asInteger("pk"), ds.asString("name").toLower());
        out = byPos.values();
    } else {
        // PostgreSQL joins the key usage rows to the primary key constraint by name, and
        // ordinal_position gives each column's place in the key.
        Dataset ds = c.query(
            "select k.column_name from information_schema.table_constraints t "
            "join information_schema.key_column_usage k on k.constraint_name = t.constraint_name "
            "where t.table_name = ? and t.constraint_type = 'PRIMARY KEY' "
            "order by k.ordinal_position",
            {table.toLower()});
        for (; !ds.eof(); ds.next())
            out << ds.asString("column_name").toLower();
    }
    return out;
}

// Takes the list by value, so it returns a lower-cased copy and the caller's list stays as it was.
QStringList lower(QStringList l)
{
    for (QString &s : l)
        s = s.toLower();
    return l;
}

} // namespace

class TstSchema : public QObject
{
    Q_OBJECT
private slots:
    // Checks the static definitions without a database: 32 tables, the names at the first,
    // fifteenth (index 14) and last places, and the column order of one table. That table is
    // looked up by an upper-case name, so the test needs findTable to ignore case.
    void definitionsHoldThirtyTwoTables()
    {
        const auto &t = Schema::tables();
        QCOMPARE(t.size(), 32);
        QCOMPARE(t.first().name, QStringLiteral("tbSysMsg"));
        QCOMPARE(t.at(14).name, QStringLiteral("tbnote_rkzb"));
        QCOMPARE(t.last().name, QStringLiteral("tbhj_yggzmxb"));
        const Schema::Table *tl = Schema::findTable("TBNOTE_TLZB");
        QVERIFY(tl);
        QStringList cols;
        for (const auto &c : tl->columns)
            cols << c.name;
        QCOMPARE(cols.join(','),
                 QStringLiteral("f_zq,f_djhm,f_zdrq,f_tlrq,f_tlsj,f_jsrbm,f_jsrmc,f_zdrbm,"
                                "f_zdrmc,f_shrbm,f_shrmc,f_clzl,f_tlbz"));
    }

    void newDatabaseHoldsTablesKeysAndSeeds_data() { TestDatabase::addEngineRows(); }
    void newDatabaseHoldsTablesKeysAndSeeds()
    {
        // The table, column and key lists from the definitions are lower-cased and sorted the same
        // way the helpers treat the catalog.
        QUENDAL_ENGINE(e);
        TestDatabase db(e);
        Connection &c = db.conn();
        QStringList expected;
        for (const auto &t : Schema::tables())
            expected << t.name.toLower();
        expected.sort();
        QCOMPARE(tableNames(c), expected);
        for (const auto &t : Schema::tables()) {
            QStringList cols;
            for (const auto &col : t.columns)
                cols << col.name.toLower();
            QCOMPARE(columnNames(c, t.name), cols);
            QCOMPARE(keyColumns(c, t.name), lower(t.keyColumns));
        }
        // exactly three rows: the two periods and the administrator
        int rows = 0;
        // Summing over every table means a stray seed row in any table breaks the count of three.
        for (const auto &t : Schema::tables())
            rows += c.scalar(QStringLiteral("select count(*) from %1").arg(t.name)).toInt();
        QCOMPARE(rows, 3);
        // The seeded periods must come from the server clock as yyyyMM: a server date in March
        // 2026 gives "202603".
        const QString period = c.serverNow().toString("yyyyMM");
        QCOMPARE(c.scalar("select f_csz from tbSysMsg where f_csmc = 'JB_QYNY'").toString(),
                 period);
        // This query uses upper-case identifiers and a lower-case key value, and it must still
        // find the row.
        QCOMPARE(c.scalar("select F_CSZ from TBSYSMSG where F_CSMC='jb_dqny'").toString(), period);
        // The admin Dataset is read at its first row. The mixed-case field name f_Zybm expects
        // field lookup to ignore case.
        Dataset admin = c.query("select * from tbzyda");
        QCOMPARE(admin.asString("f_Zybm"), QStringLiteral("0000"));
        QCOMPARE(admin.asString("f_zymc"), QString::fromUtf8("管理员"));
        QCOMPARE(admin.asString("f_zykl"), QString());
        QCOMPARE(admin.asInteger("f_zylx"), 0);
    }

    // The day totals carry an index on their key columns then the date, on both engines;
    // no other table has one.
    void dayTotalsIndexes_data() { TestDatabase::addEngineRows(); }
    // First checks in the definitions that exactly these four tables name an index. Then it checks
    // that each index exists in the database as the table name plus "_day".
    void dayTotalsIndexes()
    {
        QUENDAL_ENGINE(e);
        TestDatabase db(e);
        Connection &c = db.conn();
        const QMap<QString, QString> expected{
            {"tbhj_staffdaycount", "f_zq, f_ygbm, f_clbm, f_zdrq"},
            {"tbhj_staffdayweight", "f_zq, f_ygbm, f_lxbm, f_zdrq"},
            {"tbhj_matdaycount", "f_zq, f_clbm, f_gxbm, f_zdrq"},
            {"tbhj_matdayweight", "f_zq, f_lxbm, f_zdrq"}};
        QMap<QString, QString> found;
        for (const auto &t : Schema::tables())
            if (!t.indexName.isEmpty())
                found.insert(t.name, t.indexColumns.join(", "));
        QCOMPARE(found, expected);
        for (auto it = expected.cbegin(); it != expected.cend(); ++it) {
            const QString name = it.key() + "_day";
            const QString def =
                c.engine() == Engine::Sqlite
                    ? c.scalar("select sql from sqlite_master where type = 'index' and name = ?",
                               {name})
                          .toString()
                    : c.scalar("select indexdef from pg_indexes where indexname = ?", {name})
                          .toString();
            // The catalog text must hold the column list in parentheses with ", " between names. A
            // different order, column set or spacing in the stored definition fails here.
            QVERIFY2(def.contains("(" + it.value() + ")"), qPrintable(name + ": " + def));
        }
    }

    // Every column is NOT NULL; defaults exist exactly where the schema gives one.
    void notNullAndDefaults_data() { TestDatabase::addEngineRows(); }
    void notNullAndDefaults()
    {
        QUENDAL_ENGINE(e);
        TestDatabase db(e);
        Connection &c = db.conn();
        // Each entry is lower-case table.column=default as the catalog gives it after the cast is
        // cut away. The list is sorted below before it is compared.
        const QStringList designed = {"tbsysmsg.f_csz=''", "tbzyda.f_zymc=''", "tbzyda.f_zykl=''",
                                      "tbzyda.f_zylx=0",   "tbqx.f_qxmc=''",   "tbqx.f_mj=1",
                                      "tbnote_tlcb.f_hg=0", "tbhj_yggzmxb.f_sjzsz=0",
                                      "tbhj_yggzmxb.f_jfje=0", "tbhj_yggzmxb.f_jzjl=0",
                                      "tbhj_yggzmxb.f_zmzsz=0"};
        QStringList defaults;
        int nullable = 0, columns = 0;
        for (const auto &t : Schema::tables()) {
            const QString table = t.name.toLower();
            Dataset ds = c.engine() == Engine::Sqlite
                             ? c.query(QStringLiteral("PRAGMA table_info(%1)").arg(table))
                             : c.query("select column_name as name, is_nullable, column_default "
                                       "as dflt_value from information_schema.columns "
                                       "where table_name = ?",
                                       {table});
            for (; !ds.eof(); ds.next()) {
                ++columns;
                const bool notNull = c.engine() == Engine::Sqlite
                                         ? ds.asInteger("notnull") == 1
                                         : ds.asString("is_nullable") == QLatin1String("NO");
                if (!notNull)
                    ++nullable;
                // Columns without a default add nothing, so any default beyond the designed ones
                // shows up as an extra entry.
                if (ds.value("dflt_value").isNull())
                    continue;
                // PostgreSQL writes a text default with its type: ''::character varying.
                const QString value = ds.asString("dflt_value").section(QStringLiteral("::"), 0, 0);
                defaults << table + '.' + ds.asString("name").toLower() + '=' + value;
            }
        }
        // Guards against the catalog query returning nothing, which would leave nullable at 0 and
        // pass trivially.
        QVERIFY(columns > 200);
        QCOMPARE(nullable, 0);
        defaults.sort();
        QStringList expected = designed;
        expected.sort();
        QCOMPARE(defaults, expected);
    }

    void keylessTablesAndDefaults_data() { TestDatabase::addEngineRows(); }
    // Two identical inserts into tbda_cllx and into tbSysMsg must both succeed, so neither table
    // may carry a key or a unique constraint on these values.
    void keylessTablesAndDefaults()
    {
        QUENDAL_ENGINE(e);
        TestDatabase db(e);
        Connection &c = db.conn();
        for (int i = 0; i < 2; ++i) {
            c.execute("insert into tbda_cllx(f_lxbm,f_lxmc,f_bz) values (?,?,?)", {"01", "金", ""});
            c.execute("insert into tbSysMsg(f_csmc,f_csz) values (?,?)", {"DW_DWMC", "x"});
        }
        QCOMPARE(c.scalar("select count(*) from tbda_cllx").toInt(), 2);
        QCOMPARE(c.scalar("select count(*) from tbsysmsg where f_csmc = 'DW_DWMC'").toInt(), 2);
        // f_hg is left out of the insert, so it must get its designed default of 0.
        c.execute(
            "insert into tbnote_tlcb(f_djhm,f_dnxh,f_clbm,f_gxbm,f_clsl,f_bz) values (?,?,?,?,?,?)",
            {"A", 1, "C", "G", 1.5, ""});
        QCOMPARE(c.scalar("select f_hg from tbnote_tlcb").toInt(), 0);
        // primary keys on codes hold without regard to case
        c.execute(
            "insert into tbda_cl(f_clbm,f_clmc,f_zjf,f_lxbm,f_clcd,f_bz) values (?,?,?,?,?,?)",
            {"ab1", "n", "", "", 0.0, ""});
        // "AB1" differs from the stored "ab1" only in case, and the key must still reject it with
        // DbError.
        QVERIFY_THROWS_EXCEPTION(
            DbError, c.execute("insert into tbda_cl(f_clbm,f_clmc,f_zjf,f_lxbm,f_clcd,f_bz) "
                               "values (?,?,?,?,?,?)",
                               {"AB1", "n", "", "", 0.0, ""}));
    }

    // A database of an earlier build, whose settlement details lack the columns added since:
    // upgrading adds them with their defaults and keeps the rows; a current database, or
    // one upgraded already, gets nothing.
    void upgradeAddsLaterColumns_data() { TestDatabase::addEngineRows(); }
    void upgradeAddsLaterColumns()
    {
        QUENDAL_ENGINE(e);
        TestDatabase db(e);
        Connection &c = db.conn();
        // A freshly created database is already current, so upgrade reports no columns.
        QCOMPARE(Schema::upgrade(c), QStringList());
        const Schema::Table &now = *Schema::findTable("tbhj_yggzmxb");
        // The copy keeps only the first 9 columns, giving the earlier shape of the table to
        // recreate with one row.
        Schema::Table earlier = now;
        earlier.columns.resize(9);
        c.execute("drop table tbhj_yggzmxb");
        c.execute(Schema::createStatement(earlier, c.engine()));
        c.execute("insert into tbhj_yggzmxb (f_zq,f_ygbm,f_lxbm,f_tlzl,f_hgzl,f_gzdj,f_gzje,"
                  "f_jhshl,f_jhsh) values ('202611','S01','L1',20,20,8,24,0.02,0.4)");

        // upgrade returns table.column for each column it adds, in declared order.
        QCOMPARE(Schema::upgrade(c),
                 (QStringList{"tbhj_yggzmxb.f_sjzsz", "tbhj_yggzmxb.f_jfje", "tbhj_yggzmxb.f_jzjl",
                              "tbhj_yggzmxb.f_zmzsz"}));
        QStringList expected;
        for (const Schema::Column &col : now.columns)
            expected << col.name.toLower();
        QCOMPARE(columnNames(c, "tbhj_yggzmxb"), expected);
        Dataset ds = c.query("select f_gzje, f_sjzsz, f_jfje, f_jzjl, f_zmzsz from tbhj_yggzmxb");
        QVERIFY(!ds.eof());
        QCOMPARE(ds.asFloat("f_gzje"), 24.0);
        QCOMPARE(ds.asFloat("f_sjzsz"), 0.0);
        QCOMPARE(ds.asFloat("f_jfje"), 0.0);
        // f_jzjl is read as an integer, while the other added columns are read as floats; all must
        // hold their default 0 in the row that already existed.
        QCOMPARE(ds.asInteger("f_jzjl"), 0);
        QCOMPARE(ds.asFloat("f_zmzsz"), 0.0);
        // Running upgrade again adds nothing, so a database that is already upgraded is left
        // alone.
        QCOMPARE(Schema::upgrade(c), QStringList());
    }

    // Another workstation upgrades the database while this one is connected and has read
    // the table already: the next reads of every kind (with values, without, read forward,
    // within a transaction or not) give the table's new columns and the session works on.
    void upgradeWhileAnotherReads_data()
    {
        // Each engine row is split into two cases, one reading outside a transaction and one
        // inside it.
        QTest::addColumn<QString>("engine");
        QTest::addColumn<bool>("inTransaction");
        TestDatabase::addEngineRows([](const TestDatabase::EngineRow &row) {
            row("reads alone") << false;
            row("reads in a transaction") << true;
        });
    }
    void upgradeWhileAnotherReads()
    {
        QUENDAL_ENGINE(e);
        QFETCH(bool, inTransaction);
        TestDatabase db(e);
        Connection &upgrader = db.conn();
        Schema::Table earlier = *Schema::findTable("tbhj_yggzmxb");
        earlier.columns.resize(9);
        upgrader.execute("drop table tbhj_yggzmxb");
        upgrader.execute(Schema::createStatement(earlier, upgrader.engine()));
        upgrader.execute("insert into tbhj_yggzmxb (f_zq,f_ygbm,f_lxbm,f_tlzl,f_hgzl,f_gzdj,"
                         "f_gzje,f_jhshl,f_jhsh) values ('202611','S01','L1',20,20,8,24,0.02,0.4)");

        // A second connection plays the other workstation. It reads the table before and after the
        // first connection upgrades it.
        auto reader = db.openAnother();
        const QString withValue = "select * from tbhj_yggzmxb where f_zq = ?";
        const QString plain = "select * from tbhj_yggzmxb";
        // Each call checks a query with a bound value, a plain query and a forward readRows
        // against the expected field count. It optionally wraps all three in a transaction, which
        // is committed at the end.
        auto read = [&](int fields) {
            std::optional<Transaction> t;
            if (inTransaction)
                t.emplace(*reader);
            for (const QString &sql : {withValue, plain}) {
                const Dataset ds =
                    reader->query(sql, sql == plain ? QVariantList{} : QVariantList{"202611"});
                QCOMPARE(ds.fieldCount(), fields);
                QCOMPARE(ds.recordCount(), 1);
                QCOMPARE(ds.asFloat("f_gzje"), 24.0);
                if (fields > 9)
                    QCOMPARE(ds.asInteger("f_jzjl"), 0);
            }
            int rows = 0;
            const QStringList names =
                reader->readRows(withValue, {"202611"}, [&](const RowCursor &r) {
                    QCOMPARE(r.fieldCount(), fields);
                    ++rows;
                });
            QCOMPARE(names.size(), fields);
            QCOMPARE(rows, 1);
            if (t)
                t->commit();
        };
        // The reader reads the old 9-column shape before the upgrade.
        read(9);
        const int all = int(Schema::findTable("tbhj_yggzmxb")->columns.size());
        // The upgrade through the first connection must add every column past the ninth; 13
        // defined columns give 4.
        QCOMPARE(Schema::upgrade(upgrader).size(), all - 9);
        // Only PostgreSQL inside a transaction expects the first read after the upgrade to fail.
        // The message prefix is checked, and afterwards no transaction may remain open.
        if (inTransaction && e == QLatin1String("postgresql")) {
            // The server refuses the statement prepared before, and with it the
            // transaction's work: the refusal says so, and the next transaction reads on.
            try {
                read(all);
                QFAIL("no exception");
            } catch (const DbError &err) {
                QVERIFY2(err.message().startsWith(QStringLiteral("数据库的表刚被其他工作站升级")),
                         qPrintable(err.message()));
            }
            QVERIFY(!reader->inTransaction());
        }
        // Two reads show that the session keeps working with the new shape, not just once.
        read(all);
        read(all);
        QVERIFY(reader->isOpen());
    }

    void failedCreationLeavesNothing_data() { TestDatabase::addEngineRows(); }
    // Afterwards only tbda_cl may exist, so the database must start without the schema tables.
    void failedCreationLeavesNothing()
    {
        QUENDAL_ENGINE(e);
        TestDatabase db(e, false);
        Connection &c = db.conn();
        // A table in the way makes the creation fail half-way.
        c.execute("create table tbda_cl (x integer)");
        // createTables must throw, close its transaction and leave none of the tables it created
        // before the failure.
        QVERIFY_THROWS_EXCEPTION(DbError, Schema::createTables(c));
        QVERIFY(!c.inTransaction());
        QCOMPARE(tableNames(c), QStringList{"tbda_cl"});
    }
};

// Runs every private slot as a test with a QCoreApplication and no GUI. The moc include is needed
// because the Q_OBJECT class is declared in this .cpp file.
QTEST_GUILESS_MAIN(TstSchema)
#include "tst_schema.moc"
