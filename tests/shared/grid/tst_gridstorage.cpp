// Sparse cell storage: only written cells take memory, counts follow the stored items.
#include "KvStringCells.h"

#include <QMap>
#include <QTest>

class TestGridStorage : public QObject
{
    Q_OBJECT

private slots:
    void farWriteStoresOnlyThatCell()
    {
        TKvStringCells cells;
        // The last argument is the grid's column count, which sets the slot count of a new row.
        cells.write(3, 100000, QStringLiteral("x"), 5);
        const auto &rows = cells.rows();
        QCOMPARE(rows.array().directorySlots(), 6251);
        // Only the section holding row 100000 is allocated.
        QCOMPARE(rows.array().sectionCount(), 1);
        // The row count is the highest stored row plus one.
        QCOMPARE(rows.count(), 100001);
        const TKvPackedRow *row = cells.rowList(100000);
        QVERIFY(row);
        QCOMPARE(row->slotCount(), 5); // a slot per column of the grid, in one block
        QCOMPARE(row->textSize(), 1);
        // A row's count is its highest filled column plus one: column 3 gives 4.
        QCOMPARE(row->count(), 4);
        QCOMPARE(cells.read(3, 100000), QStringLiteral("x"));
        // Unwritten neighbours of a filled cell read as empty.
        QCOMPARE(cells.read(2, 99999), QString());
        QCOMPARE(cells.read(7, 5000000), QString()); // an untouched far row reads empty
    }

    void removingLastTextFreesRow()
    {
        TKvStringCells cells;
        cells.write(2, 40, QStringLiteral("a"), 5);
        cells.write(1, 7, QStringLiteral("b"), 5);
        cells.write(2, 40, QString(), 5);
        // Emptying the only text of row 40 frees the whole row.
        QVERIFY(!cells.rowList(40));
        // Row 7 is now the highest stored row, so the count falls to 8.
        QCOMPARE(cells.rows().count(), 8);
        // The section stays allocated while row 7 still holds a text.
        QCOMPARE(cells.rows().array().sectionCount(), 1);
        cells.write(1, 7, QString(), 5);
        // With no text left, the count and the sections both drop to zero.
        QCOMPARE(cells.rows().count(), 0);
        QCOMPARE(cells.rows().array().sectionCount(), 0);
        // Writing the empty text where nothing is stored allocates nothing.
        cells.write(4, 300, QString(), 5);
        QCOMPARE(cells.rows().array().directorySlots(), 3);
    }

    // Texts growing, shrinking and emptied in any order, beyond the first slots too: every
    // other cell of the row keeps its text.
    void rewritesKeepEveryOtherText()
    {
        TKvStringCells cells;
        QMap<std::pair<int, int>, QString> expected;
        // A fixed seed with a linear congruential step makes every run write the same sequence.
        quint32 seed = 7;
        auto next = [&seed](int n) {
            seed = seed * 1103515245u + 12345u;
            // Takes the upper bits of the state, which vary more than the low ones.
            return int((seed >> 16) % quint32(n));
        };
        for (int step = 0; step < 4000; ++step) {
            // After step 2000 columns reach up to 13, beyond the 6 slots given for the row.
            const int row = next(4), col = next(step < 2000 ? 6 : 14);
            // About one write in five is empty, which removes the cell's text.
            const int length = next(5) == 0 ? 0 : next(40);
            QString text;
            for (int i = 0; i < length; ++i)
                text += QChar(next(3) ? u'a' + next(26) : u'\u4e00' + next(500));
            cells.write(col, row, text, 6);
            if (text.isEmpty())
                expected.remove({row, col});
            else
                expected[{row, col}] = text;
            // Checks every 97 steps and once after the last write.
            if (step % 97 == 0 || step == 3999) {
                for (int r = 0; r < 4; ++r) {
                    int count = 0;
                    // Reading columns up to 15 also covers columns that were never written.
                    for (int c = 0; c < 16; ++c) {
                        QCOMPARE(cells.read(c, r), expected.value({r, c}));
                        if (expected.contains({r, c}))
                            count = c + 1;
                    }
                    const TKvPackedRow *stored = cells.rowList(r);
                    // A freed row has no stored list, which counts as 0.
                    QCOMPARE(stored ? stored->count() : 0, count);
                }
            }
        }
    }

    void listCountFollowsItems()
    {
        TSparseList<QString> list(SPASmall);
        list.put(3, QStringLiteral("a"));
        list.put(20, QStringLiteral("b"));
        QCOMPARE(list.count(), 21);
        // Nulling the top item shrinks the count to the next item, index 3, plus one.
        list.put(20, QString()); // null at the highest index
        QCOMPARE(list.count(), 4);
        // Inserting past the count leaves a gap and puts the count at 11.
        list.insert(10, QStringLiteral("c")); // beyond the count: a gap
        QCOMPARE(list.count(), 11);
        QCOMPARE(list.get(10), QStringLiteral("c"));
        // Inserting at 0 shifts every item up by one: "a" to 4 and "c" to 11.
        list.insert(0, QStringLiteral("d"));
        QCOMPARE(list.get(4), QStringLiteral("a"));
        QCOMPARE(list.get(11), QStringLiteral("c"));
        // Removing index 0 shifts them back.
        list.remove(0);
        QCOMPARE(list.get(3), QStringLiteral("a"));
        // Moving index 3 to 10 shifts the items in between down by one, so "c" goes from 10 to 9.
        list.move(3, 10);
        QCOMPARE(list.get(10), QStringLiteral("a"));
        QCOMPARE(list.get(9), QStringLiteral("c"));
        // Removing a negative index or one past the count changes nothing.
        list.remove(-1); // ignored
        list.remove(500);
        QCOMPARE(list.get(9), QStringLiteral("c"));
    }

    void negativeIndexesRaiseListError_data()
    {
        QTest::addColumn<int>("col");
        QTest::addColumn<int>("row");
        QTest::addColumn<bool>("write");
        // The index the error message must report, which is the negative one given.
        QTest::addColumn<int>("reported");
        QTest::newRow("write negative column") << -1 << 2 << true << -1;
        QTest::newRow("write negative row") << 1 << -3 << true << -3;
        QTest::newRow("read negative row") << 1 << -2 << false << -2;
        QTest::newRow("read negative column of a filled row") << -4 << 2 << false << -4;
    }
    void negativeIndexesRaiseListError()
    {
        QFETCH(int, col);
        QFETCH(int, row);
        QFETCH(bool, write);
        QFETCH(int, reported);
        TKvStringCells cells;
        // Row 2 is filled, so the read tests reach an existing row.
        cells.write(1, 2, QStringLiteral("t"), 5);
        try {
            if (write)
                cells.write(col, row, QStringLiteral("v"), 5);
            else
                cells.read(col, row);
            QFAIL("no error");
        } catch (const EListError &e) {
            QCOMPARE(e.message(), QStringLiteral("List index out of bounds (%1)").arg(reported));
        }
        // A negative column of a row that never held a text reads empty.
        QCOMPARE(cells.read(-1, 9), QString());
    }

    void columnMoveShiftsItemsOfEveryRow()
    {
        TKvStringCells cells;
        for (int r = 0; r < 3; ++r)
            for (int c = 0; c < 4; ++c)
                cells.write(c, r, QStringLiteral("%1/%2").arg(c).arg(r), 4);
        // The move is applied to the cells of every row.
        cells.moveColumn(1, 3);
        for (int r = 0; r < 3; ++r) {
            QCOMPARE(cells.read(0, r), QStringLiteral("0/%1").arg(r));
            QCOMPARE(cells.read(1, r), QStringLiteral("2/%1").arg(r));
            QCOMPARE(cells.read(2, r), QStringLiteral("3/%1").arg(r));
            QCOMPARE(cells.read(3, r), QStringLiteral("1/%1").arg(r));
        }
        // Row 0 moves to index 2 and row 1 shifts down into index 0.
        cells.moveRow(0, 2);
        QCOMPARE(cells.read(0, 2), QStringLiteral("0/0"));
        QCOMPARE(cells.read(0, 0), QStringLiteral("0/1"));
    }
};

QTEST_APPLESS_MAIN(TestGridStorage)
#include "tst_gridstorage.moc"
