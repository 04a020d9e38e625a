/*
 * Qt Test cases for StepBook, the layer over the step table tbda_gx, its per-type loss rows in
 * tbda_gx_sh and the work log. Each case seeds one step, 0012, with one loss row, plus two
 * material types and operator 0001. It then checks what insert, update, remove, load and printRows
 * write or return. Insert and update take a StepInput whose fields are text as typed, report a
 * StepRefusal that is empty on success, and write the padded code back into the input. The atomic
 * case drops the loss table so that a later statement fails, and checks that the whole change is
 * undone.
 */
#include "RecordsFixture.h"
#include "StepBook.h"
#include "TestDb.h"

#include <QtTest>

namespace {

// Two material types, staff 0001, and step 0012 "抛光" with one loss row.
void seed(Connection &c)
{
    // Operator 0001 is the one passed to every StepBook below.
    c.execute("insert into tbzyda (f_zybm, f_zymc, f_zykl, f_zylx) values ('0001', '王五', '', 1)");
    c.execute("insert into tbda_cllx (f_lxbm, f_lxmc, f_bz) values ('L1', '黄金', '')");
    c.execute("insert into tbda_cllx (f_lxbm, f_lxmc, f_bz) values ('L2', '白银', '')");
    // Step 0012 uses method 2. load() reads that as LossByType, and printRows shows it as 款式.
    c.execute("insert into tbda_gx (f_gxbm, f_gxmc, f_zjf, f_shjsff, f_shl, f_gzdj, f_bz) "
              "values ('0012', '抛光', 'PG', 2, 0, 1.5, '')");
    c.execute("insert into tbda_gx_sh (f_gxbm, f_lxbm, f_shl) values ('0012', 'L1', 0.03)");
}

int count(Connection &c, const QString &sql)
{
    return c.scalar(sql).toInt();
}

// The loss rows of a step as "type rate", sorted.
QStringList losses(Connection &c, const QString &code)
{
    QStringList rows;
    for (Dataset ds = c.query("select f_lxbm, f_shl from tbda_gx_sh where f_gxbm = ?", {code});
         !ds.eof(); ds.next())
        rows << ds.asString("f_lxbm") + ' ' + QString::number(ds.asFloat("f_shl"));
    // Sorted so that the order the rows come back from the database does not matter.
    rows.sort();
    return rows;
}

QStringList logTexts(Connection &c)
{
    QStringList texts;
    for (Dataset ds = c.query("select f_czmk, f_cznr from Tb_WorkLog"); !ds.eof(); ds.next())
        texts << ds.asString("f_czmk") + ':' + ds.asString("f_cznr");
    return texts;
}

// Mnemonic and remark carry blanks so the insert test can check trimming. The defaults are an
// actual-loss method, a rate of 0 and a wage of 0.00.
StepInput input(const QString &code, const QString &name, int mode = LossActual,
                QVector<StepInput::Loss> rows = {})
{
    StepInput in;
    in.code = code;
    in.name = name;
    in.mnemonic = QStringLiteral(" ZJ ");
    in.lossMode = mode;
    in.lossRate = QStringLiteral("0");
    in.wage = QStringLiteral("0.00");
    in.remark = QStringLiteral("备注 ");
    in.losses = std::move(rows);
    return in;
}

using Loss = StepInput::Loss;

} // namespace

// Lets StepInput be used as a QTest data column.
Q_DECLARE_METATYPE(StepInput)

class TstStepbook : public QObject
{
    Q_OBJECT
private slots:
    void lossFormat_data()
    {
        QTest::addColumn<QString>("precision");
        QTest::addColumn<int>("decimals");
        // The text is trimmed first, so " 0 " gives 0. Text that is not a number, like "x", falls
        // back to 2.
        QTest::newRow("zero") << " 0 " << 0;
        QTest::newRow("three") << "3" << 3;
        QTest::newRow("default") << "2" << 2;
        QTest::newRow("no number") << "x" << 2;
    }
    void lossFormat()
    {
        QFETCH(QString, precision);
        QFETCH(int, decimals);
        QCOMPARE(StepBook::decimalsOf(precision), decimals);
    }

    // A step shown by a code with a trailing blank, its loss rows with their type names.
    void load_data() { TestDatabase::addEngineRows(); }
    void load()
    {
        QUENDAL_ENGINE(e);
        TestDatabase db(e);
        Connection &c = db.conn();
        seed(c);
        // L9 has no row in tbda_cllx. load() still returns it, with an empty type name.
        c.execute("insert into tbda_gx_sh (f_gxbm, f_lxbm, f_shl) values ('0012', 'L9', 0.5)");
        StepBook book(c, "0001");
        QCOMPARE(book.lossPrecision(), QStringLiteral("2"));
        // The trailing blank is trimmed before the lookup.
        const auto step = book.load(QStringLiteral("0012 "));
        QVERIFY(step);
        QCOMPARE(step->code, QStringLiteral("0012"));
        QCOMPARE(step->name, QStringLiteral("抛光"));
        QCOMPARE(step->lossMode, int(LossByType));
        QCOMPARE(step->wage, 1.5);
        QCOMPARE(step->losses.size(), 2);
        QStringList rows;
        for (const StepLoss &l : step->losses)
            rows << l.typeCode + '/' + l.typeName + '/' + QString::number(l.rate);
        rows.sort();
        QCOMPARE(rows, (QStringList{"L1/黄金/0.03", "L9//0.5"}));
        // An unknown code yields an empty result.
        QVERIFY(!book.load(QStringLiteral("0013")));
        QCOMPARE(book.steps(), (QVector<QPair<QString, QString>>{{"0012", "抛光"}}));
    }

    // Every refusal of an insert, with its text and its field; nothing is written.
    void insertRefused_data()
    {
        QTest::addColumn<QString>("engine");
        QTest::addColumn<StepInput>("in");
        QTest::addColumn<QString>("message");
        QTest::addColumn<int>("field");
        QTest::addColumn<int>("row");
        // The code column shows the insert writes the padded code back even when refused. 12
        // becomes 0012 before the duplicate check, but the empty-name row keeps 7, so the name is
        // checked before padding.
        QTest::addColumn<QString>("code"); // the code field afterwards
        TestDatabase::addEngineRows([](const TestDatabase::EngineRow &row) {
            row("no number") << input("A7", "切割") << "工序编码错误！" << int(StepRefusal::Code)
                             << -1 << "A7";
            row("empty code") << input("", "切割") << "工序编码错误！" << int(StepRefusal::Code)
                              << -1 << "";
            row("empty name") << input("7", "  ") << "工序名称不能为空！" << int(StepRefusal::Name)
                              << -1 << "7";
            row("duplicate") << input("12", "切割") << "工序编码重复！" << int(StepRefusal::Code)
                             << -1 << "0012";
            // The blank row 1 is skipped. "L9 " is unknown after trimming, so the refusal points
            // at grid row 2.
            row("unknown type") << input("7", "切割", LossByType,
                                         {{"L1", "", "0.1"}, {"", "", ""}, {"L9 ", "", "0.2"}})
                                << "材料类型编码输入错误！" << int(StepRefusal::LossGrid) << 2
                                << "0007";
            // A rate typed without a type is refused at grid row 0.
            row("rate without type")
                << input("7", "切割", LossByType, {{"", "", "0.1"}}) << "材料类型编码输入错误！"
                << int(StepRefusal::LossGrid) << 0 << "0007";
            StepInput rate = input("7", "切割", LossFixed);
            // A fixed-method rate of 1e12 is out of range.
            rate.lossRate = "1e12";
            row("huge rate") << rate << "损耗率超出范围！" << int(StepRefusal::LossRate) << -1
                             << "0007";
            StepInput wage = input("7", "切割");
            // The range check on the wage covers negative values too.
            wage.wage = "-2e12";
            row("huge wage") << wage << "工资单价超出范围！" << int(StepRefusal::Wage) << -1
                             << "0007";
            row("huge type rate") << input("7", "切割", LossByType, {{"L1", "", "5e15"}})
                                  << "损耗率超出范围！" << int(StepRefusal::LossGrid) << 0
                                  << "0007";
        });
    }
    void insertRefused()
    {
        QUENDAL_ENGINE(e);
        QFETCH(StepInput, in);
        QFETCH(QString, message);
        QFETCH(int, field);
        QFETCH(int, row);
        QFETCH(QString, code);
        TestDatabase db(e);
        Connection &c = db.conn();
        seed(c);
        StepBook book(c, "0001");
        // The input is passed by reference, so its code can change even when the insert is
        // refused.
        const StepRefusal r = book.insert(in);
        QCOMPARE(r.text, message);
        QCOMPARE(int(r.field), field);
        QCOMPARE(r.lossRow, row);
        QCOMPARE(in.code, code);
        // The counts are the seed's own: one step, one loss row, no log row.
        QCOMPARE(count(c, "select count(*) from tbda_gx"), 1);
        QCOMPARE(count(c, "select count(*) from tbda_gx_sh"), 1);
        QCOMPARE(count(c, "select count(*) from Tb_WorkLog"), 0);
    }

    // A new step: code padded, texts trimmed, amounts rounded to their formats, loss rows
    // (a type given twice keeps its last rate) only for the by-type method, one log row.
    void insert_data()
    {
        QTest::addColumn<QString>("engine");
        QTest::addColumn<int>("mode");
        QTest::addColumn<QString>("precision");
        QTest::addColumn<double>("rate");
        QTest::addColumn<QStringList>("rows");
        TestDatabase::addEngineRows([](const TestDatabase::EngineRow &row) {
            // "l2 " replaces the earlier L2 row, so duplicate types are matched ignoring case and
            // trailing blanks, and the last row's trimmed text and rate are kept. With three
            // decimals, 0.12345 becomes 0.123. The blank row is skipped.
            row("by type") << int(LossByType) << "3" << 0.0 << QStringList{"L1 0.123", "l2 0.5"};
            // With two decimals, the fixed rate 0.1234 is stored as 0.12. Methods other than
            // by-type store no loss rows.
            row("fixed") << int(LossFixed) << "2" << 0.12 << QStringList();
            row("actual") << int(LossActual) << "0" << 0.0 << QStringList();
        });
    }
    void insert()
    {
        QUENDAL_ENGINE(e);
        QFETCH(int, mode);
        QFETCH(QString, precision);
        QFETCH(double, rate);
        QFETCH(QStringList, rows);
        TestDatabase db(e);
        Connection &c = db.conn();
        seed(c);
        StepBook book(c, "0001");
        book.setLossDecimals(StepBook::decimalsOf(precision));
        StepInput in =
            input(" 7", QStringLiteral(" 切割 "), mode,
                  {{"L2", "", "0.9"}, {"", "", ""}, {"L1", "黄金", "0.12345"}, {"l2 ", "", "0.5"}});
        in.lossRate = mode == LossFixed ? "0.1234" : "0";
        in.wage = "3.456";
        QVERIFY(!book.insert(in));
        QCOMPARE(in.code, QStringLiteral("0007"));
        Dataset s = c.query("select * from tbda_gx where f_gxbm = '0007'");
        QCOMPARE(s.recordCount(), 1);
        QCOMPARE(s.asString("f_gxmc"), QStringLiteral("切割"));
        QCOMPARE(s.asString("f_zjf"), QStringLiteral("ZJ"));
        QCOMPARE(s.asString("f_bz"), QStringLiteral("备注"));
        QCOMPARE(s.asInteger("f_shjsff"), mode);
        QCOMPARE(s.asFloat("f_shl"), rate);
        // The wage 3.456 is stored as 3.46 in every row, even the one with three loss decimals.
        QCOMPARE(s.asFloat("f_gzdj"), 3.46);
        QCOMPARE(losses(c, "0007"), rows);
        // The seeded step's loss rows are untouched.
        QCOMPARE(losses(c, "0012"), QStringList{"L1 0.03"});
        // One log row: module, then 增加, then the padded code and the name.
        QCOMPARE(logTexts(c), QStringList{"工序档案:增加0007 切割"});
    }

    // An update rewrites the step and its loss rows; leaving the by-type method drops
    // them. A step deleted meanwhile is not written.
    void update_data() { TestDatabase::addEngineRows(); }
    void update()
    {
        QUENDAL_ENGINE(e);
        TestDatabase db(e);
        Connection &c = db.conn();
        seed(c);
        StepBook book(c, "0001");
        StepInput in = input("12", "精抛", LossByType, {{"L2", "", "0.2"}, {"L1", "", "0.1"}});
        in.wage = "2";
        // The old code may carry a trailing blank. The second argument is the text the log row
        // uses, as the expected log texts below show.
        QVERIFY(!book.update("0012 ", "0012 抛光", in));
        QCOMPARE(in.code, QStringLiteral("0012"));
        QCOMPARE(c.scalar("select f_gxmc from tbda_gx where f_gxbm = '0012'").toString(),
                 QStringLiteral("精抛"));
        QCOMPARE(c.scalar("select f_gzdj from tbda_gx where f_gxbm = '0012'").toDouble(), 2.0);
        QCOMPARE(losses(c, "0012"), (QStringList{"L1 0.1", "L2 0.2"}));

        in.lossMode = LossActual;
        // Switching to the actual method stores 0 and deletes every loss row of the step.
        QVERIFY(!book.update("0012", "0012 精抛", in));
        QCOMPARE(losses(c, "0012"), QStringList());
        QCOMPARE(c.scalar("select f_shjsff from tbda_gx where f_gxbm = '0012'").toInt(), 0);
        QCOMPARE(logTexts(c), (QStringList{"工序档案:修改0012 抛光", "工序档案:修改0012 精抛"}));

        // An update looks no type code up: a rate without a type, or an unknown type, is
        // stored as typed.
        StepInput untyped = input("12", "精抛", LossByType, {{"", "", "0.2"}, {"L7", "", "0.3"}});
        // An update does no type lookup: the untyped rate and the unknown L7 are stored as typed.
        QVERIFY(!book.update("0012", "0012 精抛", untyped));
        QCOMPARE(losses(c, "0012"), (QStringList{" 0.2", "L7 0.3"}));

        // Refusals of an update.
        StepInput noName = input("12", " ");
        QCOMPARE(book.update("0012", "0012 精抛", noName).text,
                 QStringLiteral("工序名称不能为空！"));
        StepInput noCode = input(" ", "x");
        // Update's empty-code text differs from insert's 工序编码错误.
        QCOMPARE(book.update("0012", "0012 精抛", noCode).text,
                 QStringLiteral("工序编码不能为空！"));

        c.execute("delete from tbda_gx where f_gxbm = '0012'");
        StepInput gone = input("12", "精抛", LossByType, {{"L1", "", "0.1"}});
        // The step was deleted meanwhile, so the update returns goneText and writes nothing. Three
        // log rows remain, one per successful update; refusals log nothing.
        QCOMPARE(book.update("0012", "0012 精抛", gone).text, StepBook::goneText());
        QCOMPARE(losses(c, "0012"), (QStringList{" 0.2", "L7 0.3"}));
        QCOMPARE(count(c, "select count(*) from Tb_WorkLog"), 3);
    }

    // The printed list: every step by code, the method as a word, amounts in the loss-rate
    // format.
    void printRows_data() { TestDatabase::addEngineRows(); }
    void printRows()
    {
        QUENDAL_ENGINE(e);
        TestDatabase db(e);
        Connection &c = db.conn();
        seed(c);
        c.execute("insert into tbda_gx (f_gxbm, f_gxmc, f_zjf, f_shjsff, f_shl, f_gzdj, f_bz) "
                  "values ('0003', '切割', 'QG', 1, 0.0456, 2, '备')");
        c.execute("insert into tbda_gx (f_gxbm, f_gxmc, f_zjf, f_shjsff, f_shl, f_gzdj, f_bz) "
                  "values ('0020', '焊接', '', 0, 0, 0, '')");
        StepBook book(c, "0001");
        book.setLossDecimals(3);
        // Rows come in code order. Methods 1, 2 and 0 print as 固定, 款式 and 实耗. With three decimals,
        // 0.0456 prints as 0.046 and the wage 2 as 2.000.
        QCOMPARE(book.printRows(),
                 (QVector<QStringList>{{"0003", "切割", "QG", "固定", "0.046", "2.000", "备"},
                                       {"0012", "抛光", "PG", "款式", "0.000", "1.500", ""},
                                       {"0020", "焊接", "", "实耗", "0.000", "0.000", ""}}));
    }

    void remove_data() { TestDatabase::addEngineRows(); }
    void remove()
    {
        QUENDAL_ENGINE(e);
        TestDatabase db(e);
        Connection &c = db.conn();
        seed(c);
        StepBook book(c, "0001");
        // The code's trailing blank is ignored. The step goes together with its loss rows, and one
        // log row is written.
        book.remove("0012 ", "0012 抛光");
        QCOMPARE(count(c, "select count(*) from tbda_gx"), 0);
        QCOMPARE(count(c, "select count(*) from tbda_gx_sh"), 0);
        QCOMPARE(logTexts(c), QStringList{"工序档案:删除0012 抛光"});
    }

    // A statement failing after the step row was written takes the step row back too.
    void atomic_data() { TestDatabase::addEngineRows(); }
    void atomic()
    {
        QUENDAL_ENGINE(e);
        TestDatabase db(e);
        Connection &c = db.conn();
        seed(c);
        // With the loss table dropped, each statement below that touches loss rows fails.
        c.execute("drop table tbda_gx_sh");
        StepBook book(c, "0001");
        StepInput in = input("7", "切割", LossByType, {{"L1", "", "0.1"}});
        QVERIFY_THROWS_EXCEPTION(DbError, book.insert(in));
        // The failed insert leaves no open transaction and no step row.
        QVERIFY(!c.inTransaction());
        QCOMPARE(count(c, "select count(*) from tbda_gx where f_gxbm = '0007'"), 0);
        StepInput up = input("12", "精抛", LossFixed);
        // Even the fixed-method update fails on the loss table, and the step keeps its old name.
        QVERIFY_THROWS_EXCEPTION(DbError, book.update("0012", "0012 抛光", up));
        QCOMPARE(c.scalar("select f_gxmc from tbda_gx where f_gxbm = '0012'").toString(),
                 QStringLiteral("抛光"));
        QVERIFY_THROWS_EXCEPTION(DbError, book.remove("0012", "0012 抛光"));
        QCOMPARE(count(c, "select count(*) from tbda_gx"), 1);
        // The remove failed as well, so the step stays and no log row was written by any of the
        // three.
        QCOMPARE(count(c, "select count(*) from Tb_WorkLog"), 0);
    }
};

QTEST_MAIN(TstStepbook)
#include "tst_stepbook.moc"
