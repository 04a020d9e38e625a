/*
 * Checks the query-building functions on the fixed tables of the Backlines and Worklog windows. It
 * covers the select list and group by of a grouping option, the full statement with its bound
 * values, how typed texts and a complex condition enter it, the date-range check, reading a result
 * into grid rows, the totals row and the print table. Only the row-reading test touches a
 * database, once per engine. The rest check built text and values alone.
 */
#include "QueryBuild.h"
#include "KvCellFormat.h"
#include "QueryPrint.h"
#include "TBacklinesForm.h"
#include "TWorklogviewForm.h"
#include "TestDb.h"

#include <QtTest>

// The statements, totals and print table of the query windows, and the rows read into
// the grid.
class TstQueryBuild : public QObject
{
    Q_OBJECT

    static QVector<TFieldRec> backFields()
    {
        // The callback returns "2" for every field, so all Backlines fields carry the same format
        // here.
        return QueryBuild::fields(TBacklinesForm::table(), [](const QString &) { return "2"; });
    }
    static QueryRequest range()
    {
        // December 1 to 5 with three empty simple boxes. Each empty box still binds a value, a
        // lone "%".
        QueryRequest r;
        r.date1 = QDate(2026, 12, 1);
        r.date2 = QDate(2026, 12, 5);
        r.simpleTexts = QStringList{"", "", ""};
        return r;
    }

private slots:
    void groupingStatements()
    {
        const QueryTable &t = TBacklinesForm::table();
        const QVector<TFieldRec> fields = backFields();
        // Group 2 groups on the returning staff. Its grouped columns pass through, 材料数量 is summed,
        // and every other column becomes an empty-string literal, so the column count and order
        // stay those of the line view.
        QCOMPARE(QueryBuild::selectList(fields, t.groups.at(2)),
                 QString("'' as 帐期,'' as 单据号码,'' as 制单日期,'' as 退料日期,'' as 退料时间,"
                         "退料人编码 as 退料人编码,退料人名称 as 退料人名称,'' as 制单人编码,'' as "
                         "制单人名称,'' as 审核人编码,'' as 审核人名称,'' as 材料重量,'' as "
                         "退料备注,'' as 材料编码,'' as 材料名称,'' as 材料助记符,'' as "
                         "材料类型编码,'' as 材料类型名称,'' as 材料纯度,'' as 材料备注,'' as "
                         "工序编码,'' as 工序名称,'' as 工序助记符,Sum(材料数量) as 材料数量,'' "
                         "as 备注"));
        // Only the grouped columns are listed, and the text is padded by a space on both sides.
        QCOMPARE(QueryBuild::groupBy(fields, t.groups.at(2)),
                 QString(" group by 退料人编码,退料人名称 "));

        QueryRequest r = range();
        // Group 1 keeps the slip header columns grouped, averages 材料重量 instead of summing it, sums
        // 材料数量, and empties the material and step columns.
        r.group = 1;
        const QueryStatement s = QueryBuild::statement(t, fields, r, Engine::Sqlite);
        QCOMPARE(s.sql,
                 "select 帐期 as 帐期,单据号码 as 单据号码,制单日期 as 制单日期,退料日期 as "
                 "退料日期,退料时间 as 退料时间,退料人编码 as 退料人编码,退料人名称 as "
                 "退料人名称,制单人编码 as 制单人编码,制单人名称 as 制单人名称,审核人编码 as "
                 "审核人编码,审核人名称 as 审核人名称,Avg(材料重量) as 材料重量,退料备注 as "
                 "退料备注,'' as 材料编码,'' as 材料名称,'' as 材料助记符,'' as 材料类型编码,'' "
                 "as 材料类型名称,'' as 材料纯度,'' as 材料备注,'' as 工序编码,'' as 工序名称,'' "
                 "as 工序助记符,Sum(材料数量) as 材料数量,'' as 备注 " +
                     t.fromText +
                     " where  (退料日期 between ? and ?) and (单据号码 like ? and 材料编码 like ? "
                     "and 工序编码 like ?) group by 帐期,单据号码,制单日期,退料日期,退料时间,"
                     "退料人编码,退料人名称,制单人编码,制单人名称,审核人编码,审核人名称,"
                     "退料备注 ");
        // The dates bind as yyyyMMdd strings, followed by one pattern per simple box.
        QCOMPARE(s.values, (QVariantList{"20261201", "20261205", "%", "%", "%"}));
    }

    // Typed texts are values only: whatever they hold, the statement text stays the same.
    void typedTextsChangeNoStatement_data()
    {
        QTest::addColumn<QString>("text");
        QTest::newRow("quote") << "a'b";
        QTest::newRow("percent") << "%";
        QTest::newRow("injection") << "' or '1'='1";
        QTest::newRow("comment") << "x'); delete from tbda_cl; --";
    }
    void typedTextsChangeNoStatement()
    {
        QFETCH(QString, text);
        const QueryTable &t = TBacklinesForm::table();
        const QVector<TFieldRec> fields = backFields();
        // The statement built with empty boxes is the baseline that every typed text is compared
        // against.
        const QString plain = QueryBuild::statement(t, fields, range(), Engine::Postgres).sql;
        QueryRequest r = range();
        r.simpleTexts = QStringList{text, text, text};
        const QueryStatement s = QueryBuild::statement(t, fields, r, Engine::Postgres);
        QCOMPARE(s.sql, plain);
        // The first box binds as "%" + text and the other two as text + "%". The text goes in
        // exactly as typed, so a typed "%" stays a wildcard.
        QCOMPARE(s.values.mid(2), (QVariantList{"%" + text, text + "%", text + "%"}));
    }

    // A complex condition sits inside its own parentheses after the date filter, and its order
    // closes the statement; the simple boxes take no part.
    void complexConditionIsEnclosed()
    {
        const QueryTable &t = TBacklinesForm::table();
        QueryRequest r = range();
        r.complex = true;
        r.condition = QStringLiteral(" 材料编码 = 'M1' OR 材料编码 = 'M2' ");
        r.order = QStringLiteral("材料数量 DESC ");
        // With complex set, the simple texts are ignored. The condition and order text are pasted
        // in as written.
        const QueryStatement s = QueryBuild::statement(t, backFields(), r, Engine::Sqlite);
        QVERIFY(s.sql.endsWith(" where  (退料日期 between ? and ?) and ( 材料编码 = 'M1' OR "
                               "材料编码 = 'M2' ) order by 材料数量 DESC "));
        // Only the two dates are bound, because the condition's literals stay inside the statement
        // text.
        QCOMPARE(s.values.size(), 2);
    }

    void logFilterUsesOneTextForm()
    {
        const QueryTable &t = TWorklogviewForm::table();
        QueryRequest r;
        // The date and time bounds combine into full timestamps on f_czsj, here covering one whole
        // day.
        r.date1 = r.date2 = QDate(2026, 11, 13);
        r.time1 = QTime(0, 0, 0);
        r.time2 = QTime(23, 59, 59);
        r.simpleTexts = QStringList{"0001", "员工", ""};
        const QVector<TFieldRec> fields =
            QueryBuild::fields(t, [](const QString &) { return "2"; });
        const QueryStatement s = QueryBuild::statement(t, fields, r, Engine::Sqlite);
        // This table selects * with no grouping or order, and all three boxes match by prefix,
        // unlike the first Backlines box.
        QCOMPARE(s.sql, QString("select * from Tb_WorkLog  where  (f_czsj between ? and ?) and "
                                "(f_zybm like ? and f_czmk like ? and f_cznr like ?)"));
        QCOMPARE(s.values, (QVariantList{"2026-11-13 00:00:00", "2026-11-13 23:59:59", "0001%",
                                         "员工%", "%"}));
        // The head line shows the times too, unlike the date-only line of the Backlines print.
        QCOMPARE(QueryBuild::printHeadLine(t, r.date1, r.date2, r.time1, r.time2),
                 QString("查询时间：从2026-11-13 00:00:00到2026-11-13 23:59:59"));
    }

    void rangeMustNotStartAfterItEnds()
    {
        QueryRequest r = range();
        QVERIFY(QueryBuild::rangeValid(TBacklinesForm::table(), r));
        // Equal dates still form a valid range. Only a start later than the end is rejected.
        r.date1 = r.date2;
        QVERIFY(QueryBuild::rangeValid(TBacklinesForm::table(), r));
        r.date1 = r.date2.addDays(1);
        QVERIFY(!QueryBuild::rangeValid(TBacklinesForm::table(), r));
    }

    // The slip weight (column 11) counts once per slip number (column 1); quantities
    // (column 23) line by line; a cell that is no number adds 0.
    void readRowsShowWhatWritingTheCellsShows_data() { TestDatabase::addEngineRows(); }
    // Each value is turned into its shown text once, straight from the engine's value: the
    // texts and totals are those of reading the whole result and writing every cell through
    // its column's format.
    void readRowsShowWhatWritingTheCellsShows()
    {
        QUENDAL_ENGINE(name);
        TestDatabase db(name, false);
        // The rows mix rounding edges, texts that are no numbers, a row of nulls, an empty key and
        // a key bound through ?, so each engine's raw values are exercised.
        const QString sql = QStringLiteral(
            "select 'A' as k, 2.345 as r, 7 as i, '1.5' as t, 0.1 as s "
            "union all select 'A', -0.005, -3, 'x', 0.2 "
            "union all select 'B', 1e-20, 123456789, '', 0.7 "
            "union all select '', 9.9999999999999995, 0, ' 2', 1234567.891 "
            "union all select 'C', 1.5, 2, '-0.0005', 1e15 "
            "union all select 'C', null, null, null, null "
            "union all select ?, 0.125, 1, '4', 3.5");
        auto field = [](const QString &caption, const QString &format, int sum,
                        const QString &oncePer = QString()) {
            // The last argument names the column whose value makes a row count once in the sum, as
            // r counts once per k.
            return TFieldRec{caption, caption, 1, format, sum, oncePer};
        };
        const QVector<TFieldRec> fields = {field("k", "S", 0), field("r", "2", 1, "k"),
                                           field("i", "N", 1), field("t", "3", 1),
                                           field("s", "S", 1)};
        // The single bound value "D" fills the ? of the last row's key.
        const QueryStatement statement{sql, {QStringLiteral("D")}};

        QVector<QStringList> expected;
        // The expected texts come from formatting each raw engine value through cellText and the
        // column's format, one cell at a time.
        for (Dataset ds = db.conn().query(sql, statement.values); !ds.eof(); ds.next()) {
            QStringList row;
            for (int c = 0; c < ds.fieldCount(); ++c)
                row << KvFormatCellValue(fields.at(c).Format, QueryBuild::cellText(ds.value(c)));
            expected << row;
        }
        const QueryBuild::GridResult read = QueryBuild::readIntoRows(db.conn(), statement, fields);
        QCOMPARE(read.columns, 5);
        QCOMPARE(int(read.rows.size()), 7);
        for (int r = 0; r < 7; ++r)
            for (int c = 0; c < 5; ++c)
                QCOMPARE(read.rows.at(size_t(r)).get(c), expected.at(r).at(c));
        // The totals from reading must equal totalsRow computed over those expected texts.
        QCOMPARE(read.totals, QueryBuild::totalsRow(fields, expected));
        QCOMPARE(read.totals.at(1), QStringLiteral("13.98")); // 2.35 + 0 + 10 + 1.5 + 0.13

        // A failing statement raises and hands no rows over.
        QVERIFY_THROWS_EXCEPTION(DbError, QueryBuild::readIntoRows(
                                              db.conn(), {"select * from no_such_table", {}}, fields));
    }

    void totalsCountTheSlipWeightOncePerSlip()
    {
        const QVector<TFieldRec> fields = backFields();
        // Builds a row of 25 columns, with only the slip number, the weight and the quantity
        // filled.
        auto row = [](const QString &slip, const QString &weight, const QString &qty) {
            QStringList r(25);
            r[1] = slip;
            r[11] = weight;
            r[23] = qty;
            return r;
        };
        // For quantity, 3 + 2 + 0 for "x" + 5 + 0 for the empty cell gives 10. The two slipless
        // rows both count their weight, because an empty slip number repeats no slip.
        const QStringList totals = QueryBuild::totalsRow(
            fields, {row("A", "10.00", "3.00"), row("A", "10.00", "2.00"), row("B", "4.00", "x"),
                     row("", "1.00", "5.00"), row("", "1.00", "")});
        // The totals here show no decimals (16, not 16.00), unlike the formatted grid cells.
        QCOMPARE(totals.value(0), QString("合计"));
        QCOMPARE(totals.value(11), QString("16")); // 10 + 4 + the two rows without a slip
        QCOMPARE(totals.value(23), QString("10"));
        QCOMPARE(totals.value(18), QString()); // purity is not summed
        const QStringList empty = QueryBuild::totalsRow(fields, {});
        QCOMPARE(empty.value(11), QString("0"));
        QCOMPARE(empty.value(0), QString("合计"));
    }

    void printTableHidesColumnsAndCarriesTheHeads()
    {
        const QueryTable &t = TBacklinesForm::table();
        QVector<QStringList> cells{QStringList{"帐期", "单据号码", "材料数量"},
                                   QStringList{"202612", "X1", "3.00"},
                                   QStringList{"合计", "", "3.00"}};
        // A width of -1 marks a hidden column. It prints with width 0 and is not shown in the
        // print grid.
        const QueryPrint p = QueryBuild::printTable(t, backFields(), cells, {40, -1, 60},
                                                    "查询日期：从2026-12-01到2026-12-05", "王五",
                                                    QDateTime(QDate(2026, 12, 13), QTime(10, 0)));
        QCOMPARE(p.moduleName, t.title);
        QCOMPARE(p.widths, (QVector<int>{40, 0, 60}));
        QVERIFY(!p.grid.shown(1));
        QVERIFY(p.lastShowTotal);
        // There are two heads, the title at size 20 and the centred range line. The feet show the
        // maker, the date without its time, and page-number placeholders.
        QCOMPARE(p.heads.size(), 2);
        QCOMPARE(p.heads.at(0).Text, t.title);
        QCOMPARE(p.heads.at(0).Font.Size, 20);
        QCOMPARE(p.heads.at(1).Align, int(AlignCenter));
        QCOMPARE(p.foots.at(0).Text, QString("制单人：王五"));
        QCOMPARE(p.foots.at(1).Text, QString("制作时间：2026-12-13"));
        QCOMPARE(p.foots.at(2).Text, QString("共%P页 第%p页"));
        // cell takes the column and then the row, so this reads column 0 of row 2, the totals row.
        QCOMPARE(p.grid.cell(0, 2), QString("合计"));
    }
};

// No test here shows a widget, so a GUI-less main is enough.
QTEST_GUILESS_MAIN(TstQueryBuild)
#include "tst_querybuild.moc"
