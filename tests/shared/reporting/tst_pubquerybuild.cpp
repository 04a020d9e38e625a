/*
 * Tests BuildQuery, which turns grid condition rows and sort rows, checked against a
 * caption-to-column field list, into a WHERE fragment and an ORDER BY text for SQLite or
 * PostgreSQL. Some slots only compare the generated text for each engine. Others seed tbda_cl,
 * splice the fragment into a real query and check which material codes come back and that no table
 * changed. A failed build must return ok false, the message of the first check that failed, and an
 * empty condition and order. Every case is run once per engine.
 */
#include "PubQueryBuild.h"
#include "TestDb.h"

#include <QtTest>

using namespace PubQuery;

namespace {

// Conditions and sorts name a column by its caption, never by its column name: a row naming
// "f_clbm" is refused as an unknown column, and a sort row naming it is skipped.
const TPubFieldList Fields = {{"材料编码", "f_clbm", TPubField::ftText},
                              {"材料名称", "f_clmc", TPubField::ftText},
                              {"材料纯度", "f_clcd", TPubField::ftNumber},
                              {"数量", "f_sl", TPubField::ftNumber},
                              {"日期", "f_rq", TPubField::ftDate}};

// Arguments follow the grid's column order: opening bracket, caption, operator, value, closing
// bracket, then the connector to the next row.
ConditionRow row(const QString &left, const QString &field, const QString &cond,
                 const QString &value, const QString &right, const QString &logic)
{
    return {left, field, cond, value, right, logic};
}

// Leaves both brackets empty, and by default the connector too, which is what the last row needs:
// a connector there is refused as superfluous.
ConditionRow simple(const QString &field, const QString &cond, const QString &value,
                    const QString &logic = {})
{
    return {{}, field, cond, value, {}, logic};
}

// Names hold a quote, a whole statement, and backslashes before or beside a quote. Purity 100 puts
// A05 outside the caller's filter f_clcd < 50 in valuesRunOnBothEngines, and A01 and A06 share
// 0.5. The values are bound parameters, so each name is stored exactly as written here, whatever
// BuildQuery's quoting does.
void seedMaterials(Connection &c)
{
    const QString sql =
        "insert into tbda_cl(f_clbm,f_clmc,f_zjf,f_lxbm,f_clcd,f_bz) values (?,?,?,?,?,?)";
    c.execute(sql, {"A01", "O'Brien", "", "", 0.5, ""});
    c.execute(sql, {"A02", "'; delete from tbZyda; --", "", "", 1.0, ""});
    c.execute(sql, {"A03", "a\\b", "", "", 2.25, ""});
    c.execute(sql, {"A04", "a\\'b", "", "", 10.0, ""});
    c.execute(sql, {"A05", "ab", "", "", 100.0, ""});
    c.execute(sql, {"A06", "a\\\\b", "", "", 0.5, ""});
}

} // namespace

// Needed so that QVector<ConditionRow> can be a QTest data column and a QFETCH type.
Q_DECLARE_METATYPE(QVector<PubQuery::ConditionRow>)

class TstPubQueryBuild : public QObject
{
    Q_OBJECT
private slots:
    // The worked example: brackets, a text and a number column, two sort rows.
    void compositionExample_data() { TestDatabase::addEngineRows(); }
    // The field types here are plain integers; the output quotes 'abc' and leaves 5 bare, so 0 is
    // built as text and 1 as a number. The opening bracket on row 1 and the closing one on row 2
    // enclose the OR. The whole condition is padded with one space on each side, and the text is
    // the same on both engines.
    void compositionExample()
    {
        QFETCH(QString, engine);
        const TPubFieldList fields = {{"材料编码", "f_clbm", 0}, {"数量", "f_sl", 1}};
        const QVector<ConditionRow> rows = {row("(", "材料编码", "=", "abc", "", "OR"),
                                            row("", "数量", ">", "5", ")", "")};
        const QVector<SortRow> sorts = {{"数量", "降序"}, {"材料编码", "升序"}};
        const BuildResult r =
            BuildQuery(fields, rows, sorts, engine == "sqlite" ? Engine::Sqlite : Engine::Postgres);
        QVERIFY(r.ok);
        QCOMPARE(r.condition, QString(" (f_clbm = 'abc' OR f_sl > 5) "));
        // A descending sort row ends in "DESC " with its trailing space, an ascending one adds
        // nothing to the column, and the entries are joined with commas in sort-row order.
        QCOMPARE(r.order, QString("f_sl DESC ,f_clbm"));
    }

    // Each check of the rows, in order, with its message.
    void rowChecks_data()
    {
        // Each case is built so that it fails exactly one check; the message tells which check
        // ran, with rows counted from 1.
        QTest::addColumn<QVector<ConditionRow>>("rows");
        QTest::addColumn<QString>("message");
        const ConditionRow ok = simple("材料编码", "=", "x");
        QTest::newRow("empty first row")
            << QVector<ConditionRow>{ConditionRow{}} << "第1行字段不能为空!";
        QTest::newRow("two double brackets")
            << QVector<ConditionRow>{row("((", "材料编码", "=", "x", "))", "")} << "第1行括号过多!";
        // The brackets balance overall, but the closing one comes before any opening, so row 1 is
        // refused rather than the final count.
        QTest::newRow("closing first")
            << QVector<ConditionRow>{row("", "材料编码", "=", "x", ")", "AND"),
                                     row("(", "材料编码", "=", "x", "", "")}
            << "第1行括号错误!";
        QTest::newRow("no condition")
            << QVector<ConditionRow>{simple("材料编码", "", "x")} << "第1行条件不能为空!";
        QTest::newRow("no connector")
            << QVector<ConditionRow>{ok, ok} << "第1行逻辑运算符不能为空!";
        QTest::newRow("connector on last row")
            << QVector<ConditionRow>{simple("材料编码", "=", "x", "AND"),
                                     simple("材料名称", "LIKE", "y", "OR")}
            << "第2行逻辑运算符多余!";
        // A lone opening bracket passes every per-row check and only fails the count taken after
        // the last row; that message carries no row number.
        QTest::newRow("unbalanced")
            << QVector<ConditionRow>{row("(", "材料编码", "=", "x", "", "")} << "括号个数不匹配!";
        // The AND on row 1 is valid because a row follows, and the check then reaches row 2, which
        // has no field.
        QTest::newRow("empty row after AND")
            << QVector<ConditionRow>{simple("材料编码", "=", "x", "AND"), ConditionRow{}}
            << "第2行字段不能为空!";
        // Month 13 and slashes in place of dashes.
        QTest::newRow("bad date") << QVector<ConditionRow>{simple("日期", ">", "2026/13/01")}
                                  << "第1行取值输入非法，请按YYYY-MM-DD格式输入。";
        QTest::newRow("XOR refused")
            << QVector<ConditionRow>{simple("材料编码", "=", "x", "XOR"), ok}
            << "第1行逻辑运算符XOR不能使用，请改用AND或OR!";
        // Rows edited in the saved scheme: anything but the fixed lists is refused.
        QTest::newRow("SQL in bracket")
            << QVector<ConditionRow>{row("(1=1) or (", "材料编码", "=", "x", ")", "")}
            << "第1行括号错误!";
        QTest::newRow("SQL in closing bracket")
            << QVector<ConditionRow>{row("", "材料编码", "=", "x", "); delete from tbZyda; --", "")}
            << "第1行括号错误!";
        QTest::newRow("SQL in operator")
            << QVector<ConditionRow>{simple("材料编码", "= 'x' or 1=1 or f_clbm =", "x")}
            << "第1行条件错误!";
        // The operator must match its list exactly: lower-case "like" counts as an unknown
        // operator.
        QTest::newRow("lower-case like")
            << QVector<ConditionRow>{simple("材料编码", "like", "x")} << "第1行条件错误!";
        QTest::newRow("SQL in connector")
            << QVector<ConditionRow>{simple("材料编码", "=", "x", "; delete from tbZyda; --"), ok}
            << "第1行逻辑运算符错误!";
        QTest::newRow("unknown column")
            << QVector<ConditionRow>{simple("f_clbm", "=", "x")} << "第1行字段不存在!";
        QTest::newRow("NUL in value")
            << QVector<ConditionRow>{simple("材料名称", "=", QString("a") + QChar(0) + "b")}
            << "第1行取值含有非法字符!";
    }
    // A valid sort row is passed, so the failure comes only from the condition rows, yet a failed
    // build still leaves the order empty too.
    void rowChecks()
    {
        QFETCH(QVector<ConditionRow>, rows);
        QFETCH(QString, message);
        for (Engine e : {Engine::Sqlite, Engine::Postgres}) {
            const BuildResult r = BuildQuery(Fields, rows, {{"材料编码", "升序"}}, e);
            QVERIFY(!r.ok);
            QCOMPARE(r.message, message);
            QVERIFY(r.condition.isEmpty() && r.order.isEmpty());
        }
    }

    // Values by column type, and sort rows that are incomplete or name no column.
    void values_data()
    {
        // Quotes are doubled on both engines. PostgreSQL writes a backslash value as an E''
        // literal with the backslash doubled, while SQLite keeps it single. In the LIKE case the
        // one backslash of "a\%" shows up four times in the PostgreSQL text: doubled for LIKE's
        // escape character, then doubled again inside E''.
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("cond");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("sqlite");
        QTest::addColumn<QString>("postgres");
        QTest::newRow("quote") << "材料名称"
                               << "="
                               << "O'Brien"
                               << " f_clmc = 'O''Brien' "
                               << " f_clmc = 'O''Brien' ";
        QTest::newRow("backslash") << "材料名称"
                                   << "="
                                   << "a\\b"
                                   << " f_clmc = 'a\\b' "
                                   << " f_clmc = E'a\\\\b' ";
        QTest::newRow("backslash like") << "材料名称"
                                        << "LIKE"
                                        << "a\\%"
                                        << " f_clmc LIKE 'a\\%' "
                                        << " f_clmc LIKE E'a\\\\\\\\%' ";
        // The number is trimmed and written in short form (" 1.50 " becomes 1.5), and text that is
        // not a number becomes 0.
        QTest::newRow("number") << "数量"
                                << ">="
                                << " 1.50 "
                                << " f_sl >= 1.5 "
                                << " f_sl >= 1.5 ";
        QTest::newRow("not a number") << "数量"
                                      << "="
                                      << "abc"
                                      << " f_sl = 0 "
                                      << " f_sl = 0 ";
        // On SQLite a whole value is cast through INTEGER first, so text such as "10" matches a
        // purity stored as 10.0, as the run test shows with A04. PostgreSQL casts the column
        // directly.
        QTest::newRow("number like")
            << "数量"
            << "LIKE"
            << "5"
            << " CASE WHEN f_sl = CAST(f_sl AS INTEGER) THEN CAST(CAST(f_sl AS INTEGER) AS TEXT) "
               "ELSE CAST(f_sl AS TEXT) END LIKE '5' "
            << " CAST(f_sl AS TEXT) LIKE '5' ";
        // "2026-1-5" is padded to 2026-01-05. A LIKE on a date compares the column cast to text.
        QTest::newRow("date") << "日期"
                              << "<"
                              << "2026-1-5"
                              << " f_rq < '2026-01-05' "
                              << " f_rq < '2026-01-05' ";
        QTest::newRow("date like") << "日期"
                                   << "LIKE"
                                   << "2026-01-05"
                                   << " CAST(f_rq AS TEXT) LIKE '2026-01-05' "
                                   << " CAST(f_rq AS TEXT) LIKE '2026-01-05' ";
    }
    // Sort rows traced to "f_clcd,f_clmc DESC ": row 1 has no order, row 2 no caption, and row 3
    // names a column rather than a caption, so all three are skipped. Row 4 sorts ascending, and
    // row 5, with order "?", comes out as DESC. Only the SQLite order text is compared.
    void values()
    {
        QFETCH(QString, field);
        QFETCH(QString, cond);
        QFETCH(QString, value);
        QFETCH(QString, sqlite);
        QFETCH(QString, postgres);
        const QVector<SortRow> sorts = {{"材料编码", ""},
                                        {"", "降序"},
                                        {"f_clbm", "升序"},
                                        {"材料纯度", "升序"},
                                        {"材料名称", "?"}};
        const BuildResult s =
            BuildQuery(Fields, {simple(field, cond, value)}, sorts, Engine::Sqlite);
        QVERIFY(s.ok);
        QCOMPARE(s.condition, sqlite);
        QCOMPARE(s.order, QString("f_clcd,f_clmc DESC "));
        const BuildResult p =
            BuildQuery(Fields, {simple(field, cond, value)}, sorts, Engine::Postgres);
        QVERIFY(p.ok);
        QCOMPARE(p.condition, postgres);
    }

    // Typed values find the rows holding exactly that text, and change nothing.
    void valuesRunOnBothEngines_data()
    {
        // The expected codes are listed in material-code order, the order given by the one
        // ascending sort row that valuesRunOnBothEngines passes.
        QTest::addColumn<QString>("engine");
        QTest::addColumn<QVector<ConditionRow>>("rows");
        QTest::addColumn<QStringList>("found");
        TestDatabase::addEngineRows([](const TestDatabase::EngineRow &engineRow) {
            auto add = [&](const char *name, QVector<ConditionRow> rows, QStringList found) {
                engineRow(name) << rows << found;
            };
            add("quote", {simple("材料名称", "=", "O'Brien")}, {"A01"});
            add("statement in value", {simple("材料名称", "=", "'; delete from tbZyda; --")},
                {"A02"});
            add("backslash", {simple("材料名称", "=", "a\\b")}, {"A03"});
            add("backslash and quote", {simple("材料名称", "=", "a\\'b")}, {"A04"});
            add("two backslashes", {simple("材料名称", "=", "a\\\\b")}, {"A06"});
            // A literal backslash followed by the % wildcard: A03, A04 and A06 all begin with "a"
            // and a backslash, while A05 "ab" does not.
            add("backslash like", {simple("材料名称", "LIKE", "a\\%")}, {"A03", "A04", "A06"});
            add("statement like", {simple("材料名称", "LIKE", "%delete from%")}, {"A02"});
            // Without a wildcard LIKE matches the whole text, so "10" finds A04, stored as 10.0,
            // only.
            add("number like", {simple("材料纯度", "LIKE", "10")}, {"A04"});
            add("number like with decimals", {simple("材料纯度", "LIKE", "2.25")}, {"A03"});
            // A01 and A06 both hold 0.5.
            add("number", {simple("材料纯度", "<", "1")}, {"A01", "A06"});
            // The OR alone would also let A05 in by its code, but its purity of 100 fails the
            // filter that the caller puts in front.
            add("brackets and OR",
                {row("(", "材料纯度", "=", "0.5", "", "OR"),
                 row("", "材料编码", "=", "A05", ")", "")},
                {"A01", "A06"}); // A05 stays out: the caller's filter holds
        });
    }
    void valuesRunOnBothEngines()
    {
        QUENDAL_ENGINE(engineName);
        QFETCH(QVector<ConditionRow>, rows);
        QFETCH(QStringList, found);
        TestDatabase db(engine);
        Connection &c = db.conn();
        seedMaterials(c);
        // The engine comes from the connection, so the quoting matches the server the fragment
        // will run on.
        const BuildResult r = BuildQuery(Fields, rows, {{"材料编码", "升序"}}, c.engine());
        QVERIFY2(r.ok, qPrintable(r.message));
        // Spliced as a caller does: inside its own parentheses after its own filter.
        Dataset ds = c.query("select f_clbm from tbda_cl where (f_clcd < 50) and (" + r.condition +
                             ") order by " + r.order);
        // Codes are collected in the order the spliced ORDER BY returns them.
        QStringList got;
        for (; !ds.eof(); ds.next())
            got << ds.asString("f_clbm");
        QCOMPARE(got, found);
        // The statements typed as values must have been matched as data: the staff table keeps its
        // one row and tbda_cl keeps the six seeded rows.
        QCOMPARE(c.scalar("select count(*) from tbZyda").toInt(), 1);
        QCOMPARE(c.scalar("select count(*) from tbda_cl").toInt(), 6);
    }

    // A date column compares and matches its text on both engines without an error.
    void dateColumnRuns_data() { TestDatabase::addEngineRows(); }
    // The stored value carries a time after the start of 2026-03-04. So ">" finds the row, while
    // "=" and LIKE without a wildcard find nothing; each query must also run without a database
    // error. An empty sort list still builds.
    void dateColumnRuns()
    {
        QUENDAL_ENGINE(engineName);
        TestDatabase db(engine);
        Connection &c = db.conn();
        c.execute("insert into Tb_WorkLog (f_zybm,f_zymc,f_czsj,f_czmk,f_cznr) values (?,?,?,?,?)",
                  {"0000", "管理员", "2026-03-04 10:00:00", "操作日志", "x"});
        const TPubFieldList fields = {{"操作时间", "f_czsj", TPubField::ftDate}};
        for (const char *cond : {">", "LIKE", "="}) {
            const BuildResult r =
                BuildQuery(fields, {simple("操作时间", cond, "2026-03-04")}, {}, c.engine());
            QVERIFY(r.ok);
            const int n = c.scalar("select count(*) from Tb_WorkLog where " + r.condition).toInt();
            QCOMPARE(n, QByteArray(cond) == ">" ? 1 : 0);
        }
    }
};

QTEST_MAIN(TstPubQueryBuild)
#include "tst_pubquerybuild.moc"
