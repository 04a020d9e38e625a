// The string grid's own rules: value formats on write, captions, row helpers, views.
#include "KvStringGrid.h"

#include <QTest>

class TestStringGrid : public QObject
{
    Q_OBJECT

    static void fill(TKvStringGrid &g)
    {
        // Each text names its own row and column, so any shift shows in the values read back.
        for (int r = 0; r < g.RowCount(); ++r)
            for (int c = 0; c < g.ColCount(); ++c)
                g.setCells(c, r, QStringLiteral("r%1c%2").arg(r).arg(c));
    }
    static QStringList column(TKvStringGrid &g, int c)
    {
        QStringList l;
        for (int r = 0; r < g.RowCount(); ++r)
            l << g.Cells(c, r);
        return l;
    }

private slots:
    // A column's format decides how a written value is stored: digits fix the number of decimals,
    // N or n gives the shortest number, and S or any other text keeps the value as written.
    void writeRule_data()
    {
        QTest::addColumn<QString>("format");
        QTest::addColumn<int>("col");
        QTest::addColumn<int>("row");
        QTest::addColumn<QString>("written");
        QTest::addColumn<QString>("stored");
        QTest::newRow("2: integer") << "2" << 1 << 1 << "3"
                                    << "3.00";
        QTest::newRow("2: one decimal") << "2" << 1 << 2 << "1234.5"
                                        << "1234.50";
        QTest::newRow("2: half away from zero") << "2" << 1 << 1 << "2.345"
                                                << "2.35";
        QTest::newRow("2: negative half") << "2" << 1 << 1 << "-2.345"
                                          << "-2.35";
        // Text that is not a number is stored as 0 in the column's format.
        QTest::newRow("2: not a number") << "2" << 1 << 1 << "abc"
                                         << "0.00";
        QTest::newRow("2: empty stays empty") << "2" << 1 << 1 << ""
                                              << "";
        QTest::newRow("0: rounded") << "0" << 1 << 1 << "2.6"
                                    << "3";
        QTest::newRow("0: half") << "0" << 1 << 1 << "2.5"
                                 << "3";
        QTest::newRow("3: blanks around") << "3" << 1 << 1 << " 1.5 "
                                          << "1.500";
        QTest::newRow("N: trailing zero") << "N" << 1 << 1 << "1.50"
                                          << "1.5";
        QTest::newRow("N: leading zeros") << "N" << 1 << 1 << "007"
                                          << "7";
        QTest::newRow("N: not a number") << "N" << 1 << 1 << "abc"
                                         << "0";
        QTest::newRow("n: as N") << "n" << 1 << 1 << "1.50"
                                 << "1.5";
        // The number keeps 15 significant digits, rounding the last one.
        QTest::newRow("N: 15 digits") << "N" << 1 << 1 << "0.1234567890123456"
                                      << "0.123456789012346";
        QTest::newRow("S: as written") << "S" << 1 << 1 << " a b "
                                       << " a b ";
        QTest::newRow("other: as written") << "x" << 1 << 1 << "1.50"
                                           << "1.50";
        // Fixed rows and fixed columns are never formatted.
        QTest::newRow("fixed row never formatted") << "2" << 1 << 0 << "3"
                                                   << "3";
        QTest::newRow("fixed column never formatted") << "2" << 0 << 1 << "3"
                                                      << "3";
        // Only columns 0 to 2 have an entry, so column 3 keeps the text.
        QTest::newRow("column without entry") << "2" << 3 << 1 << "3"
                                              << "3";
    }
    void writeRule()
    {
        QFETCH(QString, format);
        QFETCH(int, col);
        QFETCH(int, row);
        QFETCH(QString, written);
        QFETCH(QString, stored);
        TKvStringGrid g;
        g.AssignColProperty({format, format, format}); // entries for columns 0 to 2
        g.setCells(col, row, written);
        QCOMPARE(g.Cells(col, row), stored);
    }

    void formatsApplyToLaterWritesOnly()
    {
        TKvStringGrid g;
        g.setCells(1, 1, QStringLiteral("7"));
        // Formats assigned later do not change values already stored.
        g.AssignColProperty({QStringLiteral("S"), QStringLiteral("2")});
        QCOMPARE(g.Cells(1, 1), QStringLiteral("7"));
        // ColProperty gives access to the stored list itself, so the change applies to the next
        // write.
        g.ColProperty()[1] = QStringLiteral("N"); // replaced in place
        g.setCells(1, 2, QStringLiteral("7.0"));
        QCOMPARE(g.Cells(1, 2), QStringLiteral("7"));
        // Indexes beyond the counts are stored without being shown.
        g.setCells(20, 30, QStringLiteral("far"));
        QCOMPARE(g.Cells(20, 30), QStringLiteral("far"));
    }

    void captions()
    {
        TKvStringGrid g;
        g.setRowCount(4);
        // setHCol fills row 0 from column 0 on; columns with no caption stay empty.
        g.setHCol({QStringLiteral("a"), QStringLiteral("b")});
        QCOMPARE(column(g, 0).first(), QStringLiteral("a"));
        QCOMPARE(g.Cells(1, 0), QStringLiteral("b"));
        QCOMPARE(g.Cells(2, 0), QString());
        // setHRow fills column 0 from row 1 down, below the caption already in row 0.
        g.setHRow({QStringLiteral("x"), QStringLiteral("y")});
        QCOMPARE(column(g, 0), QStringList({"a", "x", "y", ""}));
        // Without a fixed row the captions are ordinary values and take the formats.
        TKvStringGrid totals;
        totals.setFixedRows(0);
        totals.AssignColProperty({QStringLiteral("S"), QStringLiteral("2"), QStringLiteral("S")});
        const QString caption = QStringLiteral("合  计：  ");
        // Column 1 has format 2 and the caption is not a number, so it is stored as 0.00; column 2
        // has S and keeps it.
        totals.setHCol({QString(), caption, caption});
        QCOMPARE(totals.Cells(1, 0), QStringLiteral("0.00"));
        QCOMPARE(totals.Cells(2, 0), caption);
        totals.setHCol({});
        totals.Loaded(); // an empty HCol blanks row 0
        QCOMPARE(totals.Cells(2, 0), QString());
    }

    void removeRow_data()
    {
        QTest::addColumn<int>("rows");
        QTest::addColumn<int>("remove");
        QTest::addColumn<QStringList>("col1");
        QTest::addColumn<int>("fixedRows");
        QTest::newRow("first") << 5 << 0 << QStringList{"r1c1", "r2c1", "r3c1", "r4c1"} << 1;
        QTest::newRow("middle") << 5 << 2 << QStringList{"r0c1", "r1c1", "r3c1", "r4c1"} << 1;
        QTest::newRow("last") << 5 << 4 << QStringList{"r0c1", "r1c1", "r2c1", "r3c1"} << 1;
        // Removing a row from a grid of two leaves one row, so the fixed rows drop to 0.
        QTest::newRow("two rows, one fixed") << 2 << 1 << QStringList{"r0c1"} << 0;
        // Indexes outside 0..RowCount-1 leave the grid as it was.
        QTest::newRow("outside: nothing") << 3 << 3 << QStringList{"r0c1", "r1c1", "r2c1"} << 1;
        QTest::newRow("negative: nothing") << 3 << -1 << QStringList{"r0c1", "r1c1", "r2c1"} << 1;
    }
    void removeRow()
    {
        QFETCH(int, rows);
        QFETCH(int, remove);
        QFETCH(QStringList, col1);
        QFETCH(int, fixedRows);
        TKvStringGrid g;
        g.setRowCount(rows);
        fill(g);
        g.RemoveRow(remove);
        QCOMPARE(g.RowCount(), int(col1.size()));
        QCOMPARE(g.FixedRows(), fixedRows);
        QCOMPARE(column(g, 1), col1);
        // The rows below move up, so the old last row must read empty.
        if (remove >= 0 && remove < rows) // the dropped last row is blank
            QCOMPARE(g.Cells(1, rows - 1), QString());
    }

    void removeRowKeepsCurrentWithinCount()
    {
        TKvStringGrid g;
        g.setRowCount(30);
        g.setRow(29);
        // Removing the current last row moves the current row onto the new last row.
        g.RemoveRow(29);
        QCOMPARE(g.RowCount(), 29);
        QCOMPARE(g.Row(), 28);
    }

    void insertRow_data()
    {
        QTest::addColumn<int>("insert");
        QTest::addColumn<QStringList>("col1");
        QTest::newRow("first") << 0 << QStringList{"", "r0c1", "r1c1", "r2c1", "r3c1", "r4c1"};
        QTest::newRow("middle") << 2 << QStringList{"r0c1", "r1c1", "", "r2c1", "r3c1", "r4c1"};
        QTest::newRow("last") << 4 << QStringList{"r0c1", "r1c1", "r2c1", "r3c1", "", "r4c1"};
        QTest::newRow("after the last: nothing")
            << 5 << QStringList{"r0c1", "r1c1", "r2c1", "r3c1", "r4c1"};
    }
    void insertRow()
    {
        QFETCH(int, insert);
        QFETCH(QStringList, col1);
        TKvStringGrid g;
        fill(g);
        // The default grid has 5 rows; a blank row is inserted at the index and the rows from it
        // move down.
        g.InsertRow(insert);
        QCOMPARE(column(g, 1), col1);
        QCOMPARE(g.FixedRows(), 1);
    }

    void loweredCountKeepsTexts()
    {
        TKvStringGrid g;
        g.setRowCount(10);
        fill(g);
        // The count falls to 1, and the fixed rows fall to 0 with it.
        g.setRowCount(1);
        QCOMPARE(g.FixedRows(), 0);
        g.setRowCount(10);
        // Stored texts outlive the lower count and show again once it is raised.
        QCOMPARE(g.Cells(2, 9), QStringLiteral("r9c2"));
    }

    void stretchColumn()
    {
        TKvStringGrid g;
        g.resize(400, 200);
        // The others are exactly as wide as the control: nothing changes.
        g.setColWidths(0, 100);
        g.setColWidths(1, 100);
        g.setColWidths(2, 100);
        g.setColWidths(3, 100);
        g.StretchColumn(4);
        QCOMPARE(g.ColWidths(4), 64);
        g.setColWidths(3, 99);
        g.StretchColumn(4);
        // The other columns now sum to 399; the stretched column takes what remains, even when
        // that is negative.
        QCOMPARE(g.ColWidths(4), -29);
        g.setColWidths(3, 50);
        g.StretchColumn(4);
        // Column 3 is 49 narrower than before, and column 4 grows by the same 49: from -29 to 20.
        QCOMPARE(g.ColWidths(4), 20);
        g.StretchColumn(5); // outside: nothing
        QCOMPARE(g.ColWidths(4), 20);
    }

    void rowAndColumnViews()
    {
        TKvStringGrid g;
        g.AssignColProperty({QStringLiteral("S"), QStringLiteral("2")});
        // A view over row 2; its count is the grid's column count, 5.
        TKvStringGridStrings row = g.Rows(2);
        QCOMPARE(row.Count(), 5);
        // Writes through the view pass the column formats, as setCells does.
        row.Assign(QStringList{"a", "3", "c"});
        QCOMPARE(g.Cells(1, 2), QStringLiteral("3.00")); // through the write rule
        QCOMPARE(g.Cols(1).Get(2), QStringLiteral("3.00"));
        TKvStringGridStrings col = g.Cols(3);
        g.setCells(3, 2, QStringLiteral("z"));
        // Add writes to the first empty cell of the column and returns its row.
        QCOMPARE(col.Add(QStringLiteral("first")), 0);
        QCOMPARE(col.Add(QString()), 1);
        // An added empty text is stored as a single space, so that cell counts as filled.
        QCOMPARE(g.Cells(3, 1), QStringLiteral(" "));
        // Rows 0 and 1 are filled and row 2 holds "z", so the next free row is 3.
        QCOMPARE(col.Add(QStringLiteral("n")), 3);
        // Clearing the row view empties every cell of row 2 and frees its stored list.
        row.Clear();
        QCOMPARE(g.Rows(2).toStringList(), QStringList({"", "", "", "", ""}));
        QVERIFY(!g.cellStore().rowList(2));
        try {
            // Insert on a view is rejected with EInvalidGridOperation.
            col.Insert(0, QStringLiteral("x"));
            QFAIL("no error");
        } catch (const EInvalidGridOperation &e) {
            QCOMPARE(e.message(), QStringLiteral("Cannot insert or delete rows from grid"));
        }
    }
};

QTEST_MAIN(TestStringGrid)
#include "tst_stringgrid.moc"
