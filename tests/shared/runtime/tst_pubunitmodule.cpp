/*
 * Tests the shared routines of PubUnitModule on each engine, with a fresh TestDatabase for every
 * data row. The tests seed rows with bound-parameter execute calls and then compare what the
 * routines return or store. Each *_data slot adds one row per engine through
 * TestDatabase::addEngineRows, placing any test-specific columns after "engine". The last test
 * drops a table before calling a routine and expects a DbError exception rather than a quiet empty
 * answer.
 */
#include "PubUnitModule.h"
#include "TestDb.h"

#include <QtTest>
#include <functional>
#include <map>

// The shared routines on both engines: parameters, the operation log, staff and
// material look-ups, and their failures.
class TstPubUnitModule : public QObject
{
    Q_OBJECT
private slots:
    void readSysParam_data() { TestDatabase::addEngineRows(); }
    void readSysParam()
    {
        QUENDAL_ENGINE(e);
        TestDatabase db(e);
        Connection &c = db.conn();
        c.execute("insert into tbSysMsg(f_csmc,f_csz) values (?,?)",
                  {"DW_DWMC", QStringLiteral("金铺")});
        // The name is found whatever its letter case: it is stored as "DW_DWMC" and asked for as
        // "dw_dwmc".
        QCOMPARE(ReadSysParam(c, "dw_dwmc", "x"), QStringLiteral("金铺"));
        QCOMPARE(ReadSysParam(c, "Dw_Dwmc"), QStringLiteral("金铺"));
        // JB_DQNY is never inserted here, yet it must read as the server's current month in yyyyMM
        // form rather than the default "x".
        QCOMPARE(ReadSysParam(c, "jb_dqny", "x"), c.serverNow().toString("yyyyMM"));
        QCOMPARE(ReadSysParam(c, "nosuch", "dflt"), QStringLiteral("dflt"));
        QCOMPARE(ReadSysParam(c, "nosuch", ""), QString());
        // a quote in the name is a value, not SQL
        QCOMPARE(ReadSysParam(c, "x' or '1'='1", "dflt"), QStringLiteral("dflt"));
    }

    void writeWorkLog_data()
    {
        QTest::addColumn<QString>("engine");
        QTest::addColumn<QString>("staff");
        QTest::addColumn<QString>("module");
        QTest::addColumn<QString>("content");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("storedModule");
        QTest::addColumn<QString>("storedContent");
        // Each of these characters counts as two bytes, so 26 of them take 52 bytes. The module
        // column keeps 50 bytes, which is 25 characters.
        const QString c26 = QString(26, QChar(0x4E2D));                         // 52 bytes
        const QString a51 = QString(51, 'a');                                   // 51 bytes
        // One byte for "a" plus 50 two-byte characters gives 101 bytes. The 50th wide character
        // spans bytes 100 and 101, so only "a" and 49 characters (99 bytes) fit in the 100-byte
        // content, which is mixed.left(50).
        const QString mixed = QStringLiteral("a") + QString(50, QChar(0x6587)); // 101 bytes
        TestDatabase::addEngineRows([&](const TestDatabase::EngineRow &row) {
            // "0000" resolves to a fixed name even though no staff row is seeded.
            row("administrator") << "0000" << QStringLiteral("操作日志") << QStringLiteral("打开")
                                 << QStringLiteral("管理员") << QStringLiteral("操作日志")
                                 << QStringLiteral("打开");
            // A staff code with no staff row is still logged, with an empty name.
            row("unknown staff") << "9999"
                                 << "m"
                                 << "c" << QString() << "m"
                                 << "c";
            row("26 Chinese characters")
                << "0000" << c26 << "c" << QStringLiteral("管理员") << c26.left(25) << "c";
            row("51 letters") << "0000" << a51 << "c" << QStringLiteral("管理员") << a51.left(50)
                              << "c";
            // the 100th byte falls inside a character: the character is dropped whole
            row("content cut inside a character")
                << "0000"
                << "m" << mixed << QStringLiteral("管理员") << "m" << mixed.left(50);
            // Quotes are stored verbatim, which shows the values are bound rather than spliced
            // into the SQL.
            row("quotes") << "0000"
                          << "it's"
                          << "a 'b'" << QStringLiteral("管理员") << "it's"
                          << "a 'b'";
        });
    }
    void writeWorkLog()
    {
        QUENDAL_ENGINE(e);
        QFETCH(QString, staff);
        QFETCH(QString, module);
        QFETCH(QString, content);
        QFETCH(QString, name);
        QFETCH(QString, storedModule);
        QFETCH(QString, storedContent);
        TestDatabase db(e);
        Connection &c = db.conn();
        // The reference time comes from the server clock, so the check does not depend on the
        // local clock.
        const QDateTime before = c.serverNow();
        WriteWorkLog(c, staff, module, content);
        Dataset ds = c.query("select f_zybm, f_zymc, f_czsj, f_czmk, f_cznr from Tb_WorkLog");
        // Tb_WorkLog starts empty in a fresh database, so the single call must leave exactly one
        // row.
        QCOMPARE(ds.recordCount(), 1);
        QCOMPARE(ds.asString("f_zybm"), staff);
        QCOMPARE(ds.asString("f_zymc"), name);
        QCOMPARE(ds.asString("f_czmk"), storedModule);
        QCOMPARE(ds.asString("f_cznr"), storedContent);
        const QDateTime at = ds.value("f_czsj").toDateTime();
        QVERIFY2(at.isValid(), qPrintable(ds.asString("f_czsj")));
        // A window of five seconds either way allows for the time taken between reading the clock
        // and inserting.
        QVERIFY(qAbs(before.secsTo(at)) <= 5);
        // the log view filters on "YYYY-MM-DD hh:mm:ss" texts
        QCOMPARE(c.scalar("select count(*) from Tb_WorkLog where f_czsj >= ? and f_czsj <= ?",
                          {before.addSecs(-5).toString("yyyy-MM-dd HH:mm:ss"),
                           before.addSecs(5).toString("yyyy-MM-dd HH:mm:ss")})
                     .toInt(),
                 1);
    }

    void lookUps_data() { TestDatabase::addEngineRows(); }
    void lookUps()
    {
        QUENDAL_ENGINE(e);
        TestDatabase db(e);
        Connection &c = db.conn();
        c.execute("insert into tbzyda(f_zybm,f_zymc,f_zykl,f_zylx) values (?,?,?,?)",
                  {"A01", QStringLiteral("张三"), "", 2});
        c.execute(
            "insert into tbda_cl(f_clbm,f_clmc,f_zjf,f_lxbm,f_clcd,f_bz) values (?,?,?,?,?,?)",
            {"C01", QStringLiteral("足金"), "ZJ", "L9", 0.999, ""});

        QVERIFY(StaffCodeExists(c, "A01"));
        QVERIFY(StaffCodeExists(c, "a01")); // codes compare without regard to case
        // "0000" counts as existing without any tbzyda row, and GetOperatorName gives it a fixed
        // name.
        QVERIFY(StaffCodeExists(c, "0000"));
        QVERIFY(!StaffCodeExists(c, "A02"));
        QVERIFY(!StaffCodeExists(c, ""));
        QVERIFY(!StaffCodeExists(c, "x' or '1'='1"));
        QCOMPARE(GetOperatorName(c, "A01"), QStringLiteral("张三"));
        QCOMPARE(GetOperatorName(c, "0000"), QStringLiteral("管理员"));
        // An unknown code gives an empty name, not an error.
        QCOMPARE(GetOperatorName(c, "A02"), QString());

        QVERIFY(MaterialCodeExists(c, "C01"));
        QVERIFY(MaterialCodeExists(c, "c01"));
        QVERIFY(!MaterialCodeExists(c, "C02"));
        QVERIFY(!MaterialCodeExists(c, ""));
        // GetMaterialType answers the row's f_lxbm as stored; "L9" is not looked up in any type
        // table.
        QCOMPARE(GetMaterialType(c, "C01"), QStringLiteral("L9"));
        QCOMPARE(GetMaterialType(c, "C02"), QString());

        // an empty code is found once a row has one
        c.execute("insert into tbzyda(f_zybm,f_zymc,f_zykl,f_zylx) values (?,?,?,?)",
                  {"", "", "", 2});
        QVERIFY(StaffCodeExists(c, ""));
    }

    // A failing statement reaches the caller; it never reads as "no" or an empty name.
    void failuresRaise_data()
    {
        QTest::addColumn<QString>("engine");
        QTest::addColumn<QString>("routine");
        QTest::addColumn<QString>("dropped");
        // WriteWorkLog appears twice, so that it must fail both without tbZyda and without
        // Tb_WorkLog.
        const QList<std::pair<const char *, const char *>> cases = {
            {"ReadSysParam", "tbSysMsg"},   {"WriteWorkLog", "tbZyda"},
            {"WriteWorkLog", "Tb_WorkLog"}, {"StaffCodeExists", "tbZyda"},
            {"GetOperatorName", "tbZyda"},  {"MaterialCodeExists", "tbda_cl"},
            {"GetMaterialType", "tbda_cl"},
        };
        TestDatabase::addEngineRows([&](const TestDatabase::EngineRow &row) {
            for (const auto &[routine, dropped] : cases)
                row(QString::fromLatin1(routine) + " without " + dropped) << routine << dropped;
        });
    }
    void failuresRaise()
    {
        QUENDAL_ENGINE(e);
        QFETCH(QString, routine);
        QFETCH(QString, dropped);
        TestDatabase db(e);
        Connection &c = db.conn();
        // The table name is spliced into the statement, which is fine because it comes only from
        // the fixed list above.
        c.execute("drop table " + dropped);
        const std::map<QString, std::function<void()>> calls = {
            {"ReadSysParam", [&] { ReadSysParam(c, "JB_DQNY", "x"); }},
            {"WriteWorkLog", [&] { WriteWorkLog(c, "0000", "m", "c"); }},
            {"StaffCodeExists", [&] { StaffCodeExists(c, "0000"); }},
            {"GetOperatorName", [&] { GetOperatorName(c, "0000"); }},
            {"MaterialCodeExists", [&] { MaterialCodeExists(c, "C01"); }},
            {"GetMaterialType", [&] { GetMaterialType(c, "C01"); }},
        };
        // calls.at throws std::out_of_range for a routine name missing from the map, which fails
        // the check rather than passing it. The names here must therefore match the data rows
        // exactly.
        QVERIFY_THROWS_EXCEPTION(DbError, calls.at(routine)());
    }
};

// Uses QTEST_GUILESS_MAIN because no widget is involved.
QTEST_GUILESS_MAIN(TstPubUnitModule)
#include "tst_pubunitmodule.moc"
