// The grid's model without a window: counts, errors, geometry, current cell and scrolling.
#include "KvGridModel.h"

#include <QTest>
#include <functional>

namespace {
// Records what the model asks of its window and answers OnSelectCell.
class Observer : public TKvGridObserver
{
public:
    // When left empty, selectCell lets the model move to every cell; a test sets it to refuse
    // chosen cells.
    std::function<bool(int, int)> canSelect;
    // Counts topLeftMoved calls, so a test can check that one scroll into view reports exactly one
    // move.
    int topLeftMoves = 0;
    bool selectCell(int col, int row) override { return canSelect ? canSelect(col, row) : true; }
    void topLeftMoved(const QPoint &) override { ++topLeftMoves; }
};

// The model state compared before and after an operation that must fail without side effects.
struct Snapshot
{
    // w0 is the width of column 0, so a width table built by a failed call would show up here.
    int cols, rows, fixedCols, fixedRows, col, row, w0;
    bool operator==(const Snapshot &o) const
    {
        return cols == o.cols && rows == o.rows && fixedCols == o.fixedCols &&
               fixedRows == o.fixedRows && col == o.col && row == o.row && w0 == o.w0;
    }
};
Snapshot snap(const TKvGridModel &m)
{
    // Reads each value through the model's public getters; the initialiser order must match the
    // field order of Snapshot.
    return {m.ColCount(), m.RowCount(), m.FixedCols(), m.FixedRows(),
            m.Col(),      m.Row(),      m.ColWidths(0)};
}
} // namespace

class TestGridModel : public QObject
{
    Q_OBJECT

private slots:
    // Defaults of an unconfigured model: 5 by 5 cells, one fixed row and column, and current,
    // anchor and top-left all on the first non-fixed cell.
    void freshGrid()
    {
        TKvGridModel m;
        QCOMPARE(m.ColCount(), 5);
        QCOMPARE(m.RowCount(), 5);
        QCOMPARE(m.FixedCols(), 1);
        QCOMPARE(m.FixedRows(), 1);
        QCOMPARE(m.DefaultColWidth(), 64);
        QCOMPARE(m.DefaultRowHeight(), 24);
        QCOMPARE(m.current(), QPoint(1, 1));
        QCOMPARE(m.anchor(), QPoint(1, 1));
        QCOMPARE(m.topLeft(), QPoint(1, 1));
        QCOMPARE(m.Options(), TGridOptions(goFixedVertLine | goFixedHorzLine | goVertLine |
                                           goHorzLine | goRangeSelect));
    }

    void misuseRaisesAndChangesNothing_data()
    {
        // op picks a case of the switch in the test below; message is the exact text the exception
        // must carry.
        QTest::addColumn<int>("op");
        QTest::addColumn<QString>("message");
        // 5 equals the default column count, and the fixed count must stay below it.
        QTest::newRow("FixedCols := ColCount")
            << 0 << "Fixed column count must be less than column count";
        QTest::newRow("FixedRows := RowCount")
            << 1 << "Fixed row count must be less than row count";
        QTest::newRow("FixedCols := -1") << 2 << "Grid index out of range";
        QTest::newRow("FixedRows := -1") << 3 << "Grid index out of range";
        QTest::newRow("ColWidths[ColCount]") << 4 << "Grid index out of range";
        QTest::newRow("RowHeights[-1]") << 5 << "Grid index out of range";
        QTest::newRow("current column beyond") << 6 << "Grid index out of range";
        QTest::newRow("current row negative") << 7 << "Grid index out of range";
    }
    void misuseRaisesAndChangesNothing()
    {
        // Each row runs one misuse, which must throw EInvalidGridOperation with the expected
        // message.
        QFETCH(int, op);
        QFETCH(QString, message);
        TKvGridModel m;
        // Moves current off (1,1) so that any reset caused by the failing call would differ from
        // the snapshot.
        m.moveCurrent(2, 3, true, true);
        const Snapshot before = snap(m);
        try {
            switch (op) {
            case 0:
                m.setFixedCols(5);
                break;
            case 1:
                m.setFixedRows(5);
                break;
            case 2:
                m.setFixedCols(-1);
                break;
            case 3:
                m.setFixedRows(-1);
                break;
            case 4:
                // Column 5 is one past the last of the 5 columns.
                m.setColWidths(5, 10);
                break;
            case 5:
                m.setRowHeights(-1, 10);
                break;
            case 6:
                m.moveCurrent(5, 1, true, true);
                break;
            case 7:
                m.moveCurrent(1, -1, true, true);
                break;
            }
            // Only reached when the call returned normally, which counts as a failure.
            QFAIL("no error");
        } catch (const EInvalidGridOperation &e) {
            QCOMPARE(e.message(), message);
        }
        // The model must be left exactly as it was, including the current cell set above.
        QVERIFY(snap(m) == before);
        // Even the rejected setColWidths must not create a per-column width table.
        QVERIFY(!m.hasColWidths());
    }

    void countRules()
    {
        TKvGridModel m;
        // A row count of 0 still leaves one row, and the current row falls back to row 0.
        m.setRowCount(0);
        QCOMPARE(m.RowCount(), 1);
        QCOMPARE(m.FixedRows(), 0); // lowered to the new count less one
        QCOMPARE(m.current(), QPoint(1, 0));
        m.setRowCount(10);
        // Raising the fixed rows to 2 pushes the current row from 1 to 2, the first non-fixed row.
        m.setFixedRows(2);
        QCOMPARE(m.current(), QPoint(1, 2));
        m.moveCurrent(3, 9, true, true);
        m.setRowCount(4); // current row beyond the new count moves to the last row
        QCOMPARE(m.current(), QPoint(3, 3));
        // Only columns 0 and 1 remain, so the current column 3 is clamped to 1.
        m.setColCount(2);
        QCOMPARE(m.current(), QPoint(1, 3));
        // As with rows, the fixed count is lowered to the new count less one.
        m.setColCount(1);
        QCOMPARE(m.FixedCols(), 0);
    }

    void cellGeometry()
    {
        TKvGridModel m;
        m.setClientSize(QSize(316, 116));
        // Column 0 is 64 wide and is followed by a 1-pixel line, so column 1 starts at 64 + 1 =
        // 65; row 1 likewise starts at 24 + 1 = 25.
        QCOMPARE(m.CellRect(1, 1), QRect(65, 25, 64, 24));
        QCOMPARE(m.CellRect(0, 0), QRect(0, 0, 64, 24));
        QCOMPARE(m.MouseCoord(65, 25), QPoint(1, 1));
        QCOMPARE(m.MouseCoord(64, 24), QPoint(0, 0)); // the grid line belongs to the cell before
        // CellRect(1,1) ends at x 128 and y 48, so (129, 49) is the line after the cell and still
        // maps to (1,1); one pixel further lands in (2,2).
        QCOMPARE(m.MouseCoord(129, 49), QPoint(1, 1));
        QCOMPARE(m.MouseCoord(130, 50), QPoint(2, 2));
        // A column of width -1 is hidden: it takes no room, the next starts where it would.
        m.setColWidths(1, -1);
        // 65 is where column 1 itself would have started.
        QCOMPARE(m.CellRect(2, 1).left(), 65);
        // x 70 would fall in column 1, but with it hidden it hits column 2.
        QCOMPARE(m.MouseCoord(70, 30), QPoint(2, 1));
        m.setColWidths(1, 64);
        // Only the visible part of a cut-off cell; nothing for cells beyond.
        QCOMPARE(m.CellRect(4, 1), QRect(260, 25, 56, 24));
        m.setColCount(10);
        // Column 9 starts past the 316-pixel client width, so the rectangle is empty.
        QCOMPARE(m.CellRect(9, 1), QRect());
        // Only whole cells count: 316 - 65 = 251 pixels leave room for 3 columns of 65, and 116 -
        // 25 = 91 pixels for 3 rows of 25.
        QCOMPARE(m.VisibleColCount(), 3);
        QCOMPARE(m.VisibleRowCount(), 3);
        m.setGridLineWidth(3);
        // Thicker lines push every offset: 64 + 3 = 67 and 24 + 3 = 27.
        QCOMPARE(m.CellRect(1, 1), QRect(67, 27, 64, 24));
    }

    void defaultWidthReplacesOwnWidths()
    {
        TKvGridModel m;
        m.setColWidths(0, 30); // first width: every column gets the default
        QCOMPARE(m.ColWidths(3), 64);
        m.setColWidths(2, 100);
        // Setting the default width overwrites every column's own width, including columns 0 and 2
        // set above.
        m.setDefaultColWidth(80);
        for (int c = 0; c < 5; ++c)
            QCOMPARE(m.ColWidths(c), 80);
    }

    void selectCellMayRefuse()
    {
        TKvGridModel m;
        Observer o;
        // Refuses only cell (2,3); every other cell may become current.
        o.canSelect = [](int col, int row) { return !(col == 2 && row == 3); };
        m.setObserver(&o);
        m.moveCurrent(2, 3, true, true);
        // The refused move leaves both the current cell and the selection unchanged.
        QCOMPARE(m.current(), QPoint(1, 1));
        QCOMPARE(m.Selection(), QRect(1, 1, 1, 1));
        m.moveCurrent(3, 3, true, true);
        QCOMPARE(m.current(), QPoint(3, 3));
    }

    void rangeAndRowSelection()
    {
        TKvGridModel m;
        m.moveCurrent(1, 1, true, true);
        // Moving the anchor alone widens the selection from the current cell to the anchor.
        m.moveAnchor(QPoint(3, 2));
        QCOMPARE(m.Selection(), QRect(QPoint(1, 1), QPoint(3, 2)));
        m.setOptionsValue(m.Options() | goRowSelect | goAlwaysShowEditor);
        // Turning on row selection drops goAlwaysShowEditor from the options.
        QVERIFY(!(m.Options() & goAlwaysShowEditor));
        m.moveCurrent(3, 2, true, false);
        QCOMPARE(m.current(), QPoint(1, 2)); // the current column is FixedCols
        // With row select the selection spans all non-fixed columns, 1 to 4, of the current row.
        QCOMPARE(m.Selection(), QRect(QPoint(1, 2), QPoint(4, 2)));
    }

    void scrollingByWholeCells()
    {
        TKvGridModel m;
        Observer o;
        m.setObserver(&o);
        m.setClientSize(QSize(316, 116)); // 4 rows of 25 fit, the 5th is cut
        m.setRowCount(200);
        QCOMPARE(m.vertScrollBar().max, 127);
        QCOMPARE(m.vertScrollBar().pos, 0);
        // The five columns need 5 * 65 = 325 pixels and the client is 316 wide, so a horizontal
        // bar is needed.
        QCOMPARE(m.horzScrollBar().max, 127); // the last column is cut off
        // At 325 pixels every column fits exactly.
        m.setClientSize(QSize(325, 116));
        QCOMPARE(m.horzScrollBar().max, 0); // all columns fit: no bar
        m.setColWidths(1, -1);              // nor when the first scrolling column is hidden
        QCOMPARE(m.horzScrollBar().max, 0);
        m.setColWidths(1, 64);
        // With 3 whole rows visible, the last top row that still shows rows 197, 198 and 199 of
        // the 200 rows is 197.
        QCOMPARE(m.maxTopLeft().y(), 197);
        m.moveCurrent(1, 50, true, true); // scrolled into view at the bottom
        // Row 50 becomes the last of the 3 whole visible rows, so the top row is 50 - 2 = 48.
        QCOMPARE(m.topLeft().y(), 48);
        // That one scroll into view reports one top-left move to the observer.
        QCOMPARE(o.topLeftMoves, 1);
        m.moveCurrent(1, 20, true, true); // before the top row: it becomes the top row
        QCOMPARE(m.topLeft().y(), 20);
        m.scrollRequest(false, scLineDown, 0);
        QCOMPARE(m.topLeft().y(), 21);
        QCOMPARE(m.current(), QPoint(1, 20)); // scrolling never moves the current cell
        m.scrollRequest(false, scPageDown, 0);
        // Here the page step takes the top row from 21 to 23.
        QCOMPARE(m.topLeft().y(), 23);
        m.scrollRequest(false, scBottom, 0);
        QCOMPARE(m.topLeft().y(), 197);
        // The bottom top row maps to the end of the bar's 0..127 range.
        QCOMPARE(m.vertScrollBar().pos, 127);
        m.scrollRequest(false, scThumbPosition, 64);
        QCOMPARE(m.topLeft().y(), 100); // 64 of 0..127 over the top rows 1..197
        QCOMPARE(m.vertScrollBar().pos, 64);
        m.scrollRequest(false, scTop, 0);
        // Top means the first non-fixed row, 1, not row 0.
        QCOMPARE(m.topLeft().y(), 1);
        // Hidden rows are stepped over.
        m.setRowHeights(2, -1);
        m.scrollRequest(false, scLineDown, 0);
        // From top row 1 a line down skips the hidden row 2 and lands on 3.
        QCOMPARE(m.topLeft().y(), 3);
    }

    void singleWideColumnScrollsByPixels()
    {
        TKvGridModel m;
        // With a single column, horizontal scrolling counts pixels instead of columns.
        m.setColCount(1);
        m.setClientSize(QSize(200, 100));
        m.setColWidths(0, 500);
        // The bar covers the part of the 500-pixel column that does not fit: 500 - 200 = 300.
        QCOMPARE(m.horzScrollBar().max, 300);
        // The offset moves by the 8 given as the last argument.
        m.scrollRequest(true, scLineDown, 0, 8);
        QCOMPARE(m.colOffset(), 8);
        // A thumb position past the range is clamped to the maximum offset of 300.
        m.scrollRequest(true, scThumbPosition, 1000);
        QCOMPARE(m.colOffset(), 300);
        m.scrollRequest(true, scTop, 0);
        QCOMPARE(m.colOffset(), 0);
    }

    void sizingZones()
    {
        TKvGridModel m;
        m.setClientSize(QSize(316, 116));
        // Sizing zones exist only while goColSizing or goRowSizing is set.
        QCOMPARE(m.sizingStateAtPoint(129, 10).state, gsNormal); // no sizing option
        m.setOptionsValue(m.Options() | goColSizing | goRowSizing);
        // x 130 is one pixel past the line at 129 after column 1 and still counts as that line:
        // index 1, line at 129.
        const auto col = m.sizingStateAtPoint(130, 10);
        QCOMPARE(col.state, gsColSizing);
        QCOMPARE(col.index, 1);
        QCOMPARE(col.pos, 129);
        // x 100 lies well inside column 1, away from any line.
        QCOMPARE(m.sizingStateAtPoint(100, 10).state, gsNormal);
        // Columns are sized only from the fixed row; y 30 is in body row 1.
        QCOMPARE(m.sizingStateAtPoint(130, 30).state, gsNormal); // not in the fixed row
        // y 49 is the line below row 1, taken from the fixed column at x 10.
        const auto row = m.sizingStateAtPoint(10, 49);
        QCOMPARE(row.state, gsRowSizing);
        QCOMPARE(row.index, 1);
        // Column 1 starts at 65, so a line dragged to 165 gives a width of 165 - 65 = 100.
        QCOMPARE(m.resizeLine(true, 1, 165), 100);
    }

    void movingColumnsAdjustsWidthsAndCursor()
    {
        TKvGridModel m;
        m.setColWidths(1, 11);
        m.setColWidths(2, 22);
        m.setColWidths(3, 33);
        m.moveCurrent(2, 1, true, true);
        // Moving column 1 to position 3 shifts columns 2 and 3 down by one, and their widths go
        // with them.
        m.moveColumn(1, 3);
        QCOMPARE(m.ColWidths(1), 22);
        QCOMPARE(m.ColWidths(2), 33);
        QCOMPARE(m.ColWidths(3), 11);
        QCOMPARE(m.Col(), 1); // between the two: shifted towards from
    }
};

QTEST_APPLESS_MAIN(TestGridModel)
#include "tst_gridmodel.moc"
