/*
 * Qt Test cases for PermBook, the layer over the tbqx permission codes. They run without a window
 * and check what it writes through direct queries. In these tests codes form a hierarchy by
 * length: two characters are level 1, four are level 2, six are level 3. f_mj is 1 for a leaf and
 * 0 for a code with children, and insert and remove keep the parent's flag in step. checkInsert
 * returns a refusal carrying a message and a field, or nothing when the code is accepted. The
 * cases also cover the rollback of a failed insert and the replay of exportStatements on every
 * available engine.
 */
#include "PermBook.h"
#include "RecordsFixture.h"
#include "TestDb.h"

#include <QtTest>

// The permission codes: levels, leaf flags, the checks of a new code, the transactions and
// the export, on both engines.
class TstPermBook : public QObject
{
    Q_OBJECT

    static int leafOf(Connection &c, const QString &code)
    {
        // f_mj read as a number: 1 for a leaf, 0 for a code with children, as the checks below
        // show.
        return c.scalar("select f_mj from tbqx where f_qxbm = ?", {code}).toInt();
    }
    static int logRows(Connection &c, const QString &content)
    {
        // Counts log rows for the 权限档案 module whose content matches the given text exactly.
        return c
            .scalar("select count(*) from Tb_WorkLog where f_czmk = ? and f_cznr = ?",
                    {QStringLiteral("权限档案"), content})
            .toInt();
    }

private slots:
    void levelsAndLeaves_data() { TestDatabase::addEngineRows(); }
    void levelsAndLeaves()
    {
        QUENDAL_ENGINE(e);
        TestDatabase db(e);
        Connection &c = db.conn();
        PermBook book(c);
        // Parents are inserted before their children, because checkInsert refuses a code whose
        // parent is missing.
        for (const QString code : {"01", "0101", "0102", "010201"}) {
            QVERIFY(!book.checkInsert(code, "n" + code));
            book.insert(code, "n" + code, QStringLiteral("0000"));
        }
        QCOMPARE(book.read("01")->level, 1);
        QCOMPARE(book.read("0102")->level, 2);
        QCOMPARE(book.read("010201")->level, 3);
        // 01 and 0102 have children, so their flag is 0; 0101 has none, so it is 1.
        QCOMPARE(leafOf(c, "01"), 0);
        QCOMPARE(leafOf(c, "0102"), 0);
        QCOMPARE(leafOf(c, "0101"), 1);
        QCOMPARE(logRows(c, QStringLiteral("新增权限档案,编码:0101,名称:n0101")), 1);
        // The parent is the code without its last level, 010201 gives 0102; a top-level code gives
        // an empty string.
        QCOMPARE(book.parentOf("010201"), QStringLiteral("0102"));
        QCOMPARE(book.parentOf("01"), QString());

        QCOMPARE(book.topLevel().size(), 1);
        QStringList kids;
        for (const auto &k : book.children("01"))
            kids << k.code;
        QCOMPARE(kids, (QStringList{"0101", "0102"}));

        // A code with children stays; leaves go, and a parent without children is a leaf.
        QVERIFY(!book.remove("01", "0000"));
        QVERIFY(!book.remove("0102", "0000"));
        QVERIFY(book.remove("010201", "0000"));
        // Removing the only child 010201 turns 0102 back into a leaf.
        QCOMPARE(leafOf(c, "0102"), 1);
        QVERIFY(book.remove("0101", "0000"));
        // 01 still has 0102, so it stays at 0 until that child goes too.
        QCOMPARE(leafOf(c, "01"), 0);
        QVERIFY(book.remove("0102", "0000"));
        QCOMPARE(leafOf(c, "01"), 1);
        QCOMPARE(logRows(c, QStringLiteral("删除权限档案,编码:0102,名称:n0102")), 1);
        QVERIFY(!book.remove("0102", "0000")); // gone
        QVERIFY(book.remove("01", "0000"));
        QCOMPARE(c.scalar("select count(*) from tbqx").toInt(), 0);
        // Without an operator the insert writes no log row (F4 in add mode).
        book.insert("05", "x", std::nullopt);
        QCOMPARE(logRows(c, QStringLiteral("新增权限档案,编码:05,名称:x")), 0);
    }

    // An empty message means the code is accepted. level is the level the stored code must then
    // get. Every row is judged against a table holding only 01 and 0101.
    void insertChecks_data()
    {
        QTest::addColumn<QString>("engine");
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("message");
        QTest::addColumn<int>("level");
        TestDatabase::addEngineRows([](const TestDatabase::EngineRow &row) {
            // A code of one blank counts as empty.
            row("empty") << " "
                         << "x" << QStringLiteral("权限编码不能为空,请核对!") << 0;
            row("exists") << "0101"
                          << "x" << QStringLiteral("该权限编码已存在,请更换!") << 0;
            row("not a number") << "12a"
                                << "x" << QStringLiteral("权限编码必须为数字,请核对!") << 0;
            // 0201 has a valid level-2 length, but its parent 02 does not exist.
            row("no parent") << "0201"
                             << "x" << QStringLiteral("该权限不存在上一级编码,请核对!") << 0;
            // Three characters match no existing level length.
            row("no level of that length")
                << "011"
                << "x" << QStringLiteral("该权限编码长度不正确,请核对!") << 0;
            // A six-character code may open a new level, but its parent 0201 is still missing.
            row("new level without parent")
                << "020101"
                << "x" << QStringLiteral("该权限不存在上一级编码,请核对!") << 0;
            row("empty name") << "02"
                              << "  " << QStringLiteral("该权限名称不能为空!") << 0;
            row("new top code") << "02"
                                << "x"
                                << "" << 1;
            row("code of level 2") << "0102"
                                   << "x"
                                   << "" << 2;
            // Six characters under the existing 0101 start level 3.
            row("new level") << "010101"
                             << "x"
                             << "" << 3;
        });
    }
    void insertChecks()
    {
        QUENDAL_ENGINE(e);
        QFETCH(QString, code);
        QFETCH(QString, name);
        QFETCH(QString, message);
        QFETCH(int, level);
        TestDatabase db(e);
        PermBook book(db.conn());
        // An empty table takes any number as level 1.
        QVERIFY(!book.checkInsert("01", "a"));
        book.insert("01", "a", std::nullopt);
        book.insert("0101", "b", std::nullopt);
        const auto refusal = book.checkInsert(code, name);
        QCOMPARE(refusal ? refusal->message : QString(), message);
        if (refusal) {
            // The expected field is derived from the message: Name when the text mentions 名称,
            // otherwise Code.
            QCOMPARE(refusal->field, message.contains(QStringLiteral("名称"))
                                         ? PermBook::Field::Name
                                         : PermBook::Field::Code);
            return;
        }
        book.insert(code, name, std::nullopt);
        QCOMPARE(book.read(code)->level, level);
    }

    void failedInsertLeavesNothing_data() { TestDatabase::addEngineRows(); }
    void failedInsertLeavesNothing()
    {
        QUENDAL_ENGINE(e);
        TestDatabase db(e);
        PermBook book(db.conn());
        book.insert("01", "a", std::nullopt);
        // 21 Chinese characters are 42 bytes in a 40-byte column.
        const QString wide = QString(21, QChar(0x4E00));
        QVERIFY_THROWS_EXCEPTION(DbError, book.insert("0101", wide, QStringLiteral("0000")));
        // One row left, 01 still a leaf and no log row: the insert, the parent flag change and the
        // log write are undone together.
        QCOMPARE(db.conn().scalar("select count(*) from tbqx").toInt(), 1);
        QCOMPARE(leafOf(db.conn(), "01"), 1);
        QCOMPARE(db.conn().scalar("select count(*) from Tb_WorkLog").toInt(), 0);
    }

    void exportRunsOnBothEngines_data() { TestDatabase::addEngineRows(); }
    void exportRunsOnBothEngines()
    {
        QUENDAL_ENGINE(e);
        TestDatabase db(e);
        PermBook book(db.conn());
        // One name holds a single quote and another holds statement-like text. The export doubles
        // quotes inside literals, and the replayed copy must return both names unchanged.
        book.insert("01", QStringLiteral("O'Brien的权限"), std::nullopt);
        book.insert("0101", QStringLiteral("''; drop table tbqx; --"), std::nullopt);
        const QStringList statements = book.exportStatements();
        QCOMPARE(statements.size(), 2);
        QVERIFY(statements.contains(QStringLiteral(
            "INSERT INTO TBQX(F_QXBM,F_QXMC,F_JB,F_MJ) VALUES ('01','O''Brien的权限',1,0)")));
        // Each available engine gets a fresh database, including the engine the statements came
        // from.
        for (const QString &target : TestDatabase::engines()) {
            if (!TestDatabase::available(target))
                continue;
            TestDatabase other(target);
            for (const QString &s : statements)
                other.conn().execute(s);
            PermBook copy(other.conn());
            QCOMPARE(copy.read("01")->name, QStringLiteral("O'Brien的权限"));
            QCOMPARE(copy.read("0101")->name, QStringLiteral("''; drop table tbqx; --"));
            // The level and leaf columns are exported as stored, so the copy keeps the leaf flag 0
            // for 01 and level 2 for 0101.
            QCOMPARE(copy.read("01")->leaf, 0);
            QCOMPARE(copy.read("0101")->level, 2);
        }
    }
};

QTEST_MAIN(TstPermBook)
#include "tst_permbook.moc"
