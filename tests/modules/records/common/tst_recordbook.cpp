/*
 * Tests RecordBook, the records logic, without opening a window: the condition and order it
 * splices into a query, the print list it builds, the writes it refuses, the five statements it
 * derives from a table description, the next four-digit code it proposes, and the hidden columns
 * it reads from per-user options. The database tests run once per engine row added by TestDatabase
 * and seed the shared material fixture first. materials() describes tbda_cl field by field for
 * those tests, while the statements test takes the descriptions that the material and
 * material-type windows publish.
 */
#include "RecordBook.h"
#include "RecordsFixture.h"
#include "Registry.h"
#include "TMatbookform.h"
#include "TMattypebookform.h"
#include "TestDb.h"

#include <QtTest>

namespace {

// The materials' table as far as the logic needs it.
RecordsTable materials()
{
    // Only the members the tested logic reads are filled; the print title shows up as the first
    // print head.
    RecordsTable t;
    t.moduleName = "材料档案";
    t.codeField = "f_clbm";
    t.nameField = "f_clmc";
    t.table = "tbda_cl";
    // The field order gives the order of the insert values: code, name, the cleared field, type
    // code, purity, remark. EdtLxmc has no database field. The widths are what refusedWrites
    // checks its over-wide name against.
    t.fields = {{"EdtClbm", "", "f_clbm", 15, RecordsField::Code},
                {"EdtClmc", "", "f_clmc", 60, RecordsField::Name},
                {"EdtZjf", "", "f_zjf", 30, RecordsField::Cleared},
                {"EdtLxbm", "", "f_lxbm", 30},
                {"EdtLxmc", "", "", 30, RecordsField::Shown},
                {"EdtClcd", "", "f_clcd", 30},
                {"EdtBz", "", "f_bz", 40}};
    t.columns = {{"材料编码", "f_clbm", 0}, {"材料名称", "f_clmc", 0}, {"材料纯度", "f_clcd", 1}};
    t.printTitle = "材 料 档 案";
    return t;
}

QStringList codes(const QVector<RecordNode> &nodes)
{
    QStringList c;
    for (const RecordNode &n : nodes)
        c << n.code;
    return c;
}

} // namespace

// The records logic without a window: the query splice, the print list, writes that refuse.
class TstRecordBook : public QObject
{
    Q_OBJECT
private slots:
    // Test mode makes QStandardPaths return test-specific writable locations, so files written
    // through them stay out of the user's own.
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }

    // The condition keeps its OR inside parentheses; the order follows.
    void query_data() { TestDatabase::addEngineRows(); }
    void query()
    {
        QUENDAL_ENGINE(e);
        TestDatabase db(e);
        RecordsFixture::seed(db.conn());
        const RecordsTable t = materials();
        RecordBook book(t, db.conn());
        // list() takes no condition and returns all four seeded materials.
        QCOMPARE(book.list().size(), 4);
        // Both strings are passed with their blanks as given; the descending order puts A02 before
        // A01.
        QCOMPARE(codes(book.query(" f_clbm = 'A01' OR f_clbm = 'A02' ", "f_clbm DESC ")),
                 (QStringList{"A02", "A01"}));

        // The print list after that query: only its records, in its order.
        const RecordsPrint p = book.printList(" f_clbm = 'A01' OR f_clbm = 'A02' ", "f_clbm DESC ",
                                              {QStringLiteral("材料名称")}, QDate(2026, 3, 4));
        QCOMPARE(p.heads.size(), 2);
        QCOMPARE(p.heads.at(0).text, QStringLiteral("材 料 档 案"));
        QCOMPARE(p.heads.at(0).pointSize, 20);
        QCOMPARE(p.heads.at(0).align, 2);
        QCOMPARE(p.heads.at(1).text, QStringLiteral("打印日期:2026-03-04"));
        QCOMPARE(p.heads.at(1).align, 1);
        QCOMPARE(p.foots.at(0).text, QStringLiteral("共%P页 第%p页"));
        // The hidden caption's column gets width 0 while the other two keep 100; the rows still
        // carry its cells, as the name checked two lines below shows.
        QCOMPARE(p.widths, (QVector<int>{100, 0, 100}));
        QCOMPARE(p.rows.size(), 2);
        QCOMPARE(p.rows.at(0).at(0), QStringLiteral("A02"));
        QCOMPARE(p.rows.at(1).at(1), QStringLiteral("金戒指"));
        // The purity is compared as a number, so the test does not fix how it is formatted as
        // text.
        QCOMPARE(p.rows.at(0).at(2).toDouble(), 0.9);

        // Nothing matches: one empty data row.
        const RecordsPrint none = book.printList("f_clbm = 'ZZZ'", "", {}, QDate(2026, 3, 4));
        // With no match the list still holds one row of empty cells, one per column.
        QCOMPARE(none.rows, (QVector<QStringList>{QStringList{"", "", ""}}));

        // The workstation's date prints in the system's own form, whatever the locale.
        RecordsTable local = t;
        // The workstation form of the date gives the same year-month-day text here, whatever
        // locale the tests run under.
        local.printDate = RecordsTable::PrintDate::Workstation;
        QCOMPARE(RecordBook(local, db.conn())
                     .printList("", "", {}, QDate(2026, 12, 14))
                     .heads.at(1)
                     .text,
                 QStringLiteral("打印日期:2026-12-14"));
    }

    // An update finds no row when the record is gone; an over-wide value is refused before
    // anything is written.
    void refusedWrites_data() { TestDatabase::addEngineRows(); }
    void refusedWrites()
    {
        QUENDAL_ENGINE(e);
        TestDatabase db(e);
        RecordsFixture::seed(db.conn());
        const RecordsTable t = materials();
        RecordBook book(t, db.conn());
        // Update values follow the update statement: the non-code fields first, the code for the
        // where clause last. "ZZZ" matches no row, so update reports false.
        QVERIFY(!book.update({"n", "", "", 0.0, "", "ZZZ"}));
        QVERIFY(book.update({"n", "", "", 0.0, "", "A01"}));
        QVERIFY_THROWS_EXCEPTION(WidthError,
                                 book.insert({"B1", QString(31, QChar(0x4E2D)), "", "", 0.0, ""}));
        // The throw came before any write: no B1 row exists.
        QCOMPARE(
            RecordsFixture::count(db.conn(), "select count(*) from tbda_cl where f_clbm=?", {"B1"}),
            0);
        // Removing "A 1" deletes exactly one row and leaves "A" in place.
        QCOMPARE(book.remove("A 1"), 1);
        QVERIFY(book.exists("A"));
        QVERIFY(!book.exists("A 1"));
    }

    // The statements of the materials' and material types' windows, from their tables.
    void statements_data()
    {
        QTest::addColumn<QString>("member");
        QTest::addColumn<QStringList>("statements"); // list, select, insert, update, delete
        QTest::newRow("Matbook")
            << "Matbook"
            << QStringList{"select * from tbda_cl", "select * from tbda_cl where f_clbm=?",
                           "insert into tbda_cl (f_clbm,f_clmc,f_zjf,f_lxbm,f_clcd,f_bz) "
                           "values (?,?,?,?,?,?)",
                           "update tbda_cl set f_clmc=?,f_zjf=?,f_lxbm=?,f_clcd=?,f_bz=? "
                           "where f_clbm=?",
                           "delete from tbda_cl where f_clbm=?"};
        QTest::newRow("Mattypebook")
            << "Mattypebook"
            << QStringList{"select * from tbda_cllx", "select * from tbda_cllx where f_lxbm=?",
                           "insert into tbda_cllx (f_lxbm,f_lxmc,f_bz) values (?,?,?)",
                           "update tbda_cllx set f_lxmc=?,f_bz=? where f_lxbm=?",
                           "delete from tbda_cllx where f_lxbm=?"};
    }
    void statements()
    {
        QFETCH(QString, member);
        QFETCH(QStringList, statements);
        const RecordsTable &t =
            member == "Matbook" ? TMatbookform::records() : TMattypebookform::records();
        QCOMPARE((QStringList{RecordBook::listStatement(t), RecordBook::selectStatement(t),
                              RecordBook::insertStatement(t), RecordBook::updateStatement(t),
                              RecordBook::removeStatement(t)}),
                 statements);
    }

    // Each row traces proposeFourDigits. "0012" goes to 13 and pads to "0013", and "7" gives
    // "0008". "9999" would need a fifth digit and yields an empty proposal, as do an empty code
    // and a code with letters.
    void fourDigits_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("proposed");
        QTest::newRow("0012") << "0012"
                              << "0013";
        QTest::newRow("7") << "7"
                           << "0008";
        QTest::newRow("9999") << "9999"
                              << "";
        QTest::newRow("none") << ""
                              << "";
        QTest::newRow("letters") << "AB"
                                 << "";
    }
    void fourDigits()
    {
        QFETCH(QString, code);
        QFETCH(QString, proposed);
        QCOMPARE(RecordBook::proposeFourDigits(code), proposed);
    }

    // Column options: a missing value or 1 shows, anything else hides.
    void hiddenColumns()
    {
        const QString module = "tst_recordbook";
        // Clearing first keeps values left from an earlier run out of the result; clearing again
        // afterwards leaves nothing behind.
        RecordsFixture::clearOptions(module);
        Registry key(QStringLiteral("Software\\Zorrel\\PubOption\\") + module);
        key.writeInteger("a", 1);
        key.writeInteger("b", 0);
        key.writeInteger("c", 2);
        // a holds 1 and d is missing, so both show; b's 0 and c's 2 hide them.
        QCOMPARE(RecordBook::hiddenColumns(module, {"a", "b", "c", "d"}),
                 (QSet<QString>{"b", "c"}));
        RecordsFixture::clearOptions(module);
    }
};

QTEST_MAIN(TstRecordBook)
#include "tst_recordbook.moc"
