// Painting of the string grid, checked on the pixels of the grabbed viewport.
#include "KvStringGrid.h"

#include <QApplication>
#include <QScrollBar>
#include <QTest>

namespace {
QColor pixel(TKvStringGrid &g, int x, int y)
{
    // Grabbing renders the viewport anew, so each read sees any change made since the last one.
    const QImage img = g.viewport()->grab().toImage();
    return img.pixelColor(x, y);
}

QPoint centre(TKvStringGrid &g, int col, int row)
{
    // In viewport coordinates, the same system pixel() reads.
    return g.CellRect(col, row).center();
}

// x range of the dark (text) pixels inside a cell, or (-1, -1).
QPair<int, int> inkRange(TKvStringGrid &g, int col, int row)
{
    // The viewport is grabbed once and then scanned column by column.
    const QImage img = g.viewport()->grab().toImage();
    const QRect r = g.CellRect(col, row);
    int lo = -1, hi = -1;
    // Starting and ending one pixel inside the cell rectangle keeps the cell's edge lines out of
    // the scan.
    for (int x = r.left() + 1; x < r.right(); ++x)
        for (int y = r.top() + 1; y < r.bottom(); ++y)
            if (qGray(img.pixel(x, y)) < 100) {
                // x is the outer loop, so the first dark pixel found has the smallest x.
                if (lo < 0)
                    lo = x;
                hi = x;
            }
    return {lo, hi};
}
} // namespace

class TestGridPaint : public QObject
{
    Q_OBJECT

    QWidget *window = nullptr;
    TKvStringGrid *grid = nullptr;

private slots:
    // Runs before every test, so each test starts from a new window and a grid with default
    // settings.
    void init()
    {
        window = new QWidget;
        window->resize(600, 400);
        grid = new TKvStringGrid(window);
        grid->setObjectName(QStringLiteral("Grid"));
        grid->setGeometry(10, 10, 400, 200);
        window->show();
        // The window must be active for the grid to take focus, and focus changes how the current
        // cell is drawn.
        QApplication::setActiveWindow(window);
        QVERIFY(QTest::qWaitForWindowActive(window));
        grid->setFocus();
    }
    void cleanup()
    {
        // Deleting the window also deletes the grid, its child.
        delete window;
        window = nullptr;
    }

    void gridLinesAndCellEdges()
    {
        QCOMPARE(grid->LineColor(), KvColor::clGreen);
        // x 64 and y 24 are the lines after column 0 and row 0; where the fixed lines cross they
        // are black, not LineColor.
        QCOMPARE(pixel(*grid, 64, 24), KvColor::clBlack);   // fixed lines cross
        QCOMPARE(pixel(*grid, 64, 10), KvColor::clGreen);   // a fixed cell's own edge line
        QCOMPARE(pixel(*grid, 129, 30), KvColor::clGreen);  // body cell edge
        QCOMPARE(pixel(*grid, 129, 49), KvColor::clGreen);  // body lines cross
        // (100, 60) lies inside body cell (1,1), away from all lines.
        QCOMPARE(pixel(*grid, 100, 60), KvColor::clWindow); // body cell
        QCOMPARE(pixel(*grid, 30, 12), KvColor::clBtnFace); // fixed cell
    }

    void reverseLineColourWhenBackgroundHasLineColour()
    {
        // Body background and line colour are now both green, which is when ReverseLineColor is
        // used.
        grid->setColor(KvColor::clGreen);
        grid->setReverseLineColor(KvColor::clRed);
        // Makes the new colours painted before the pixels are read.
        grid->viewport()->repaint();
        QCOMPARE(pixel(*grid, 129, 49), KvColor::clRed);   // body line crossing
        QCOMPARE(pixel(*grid, 129, 30), KvColor::clGreen); // the cell's edge keeps LineColor
        QCOMPARE(pixel(*grid, 64, 24), KvColor::clBlack);
    }

    void changedLineColourShowsAfterRepaint()
    {
        // No explicit repaint: the grab inside pixel() shows the new colour.
        grid->setLineColor(KvColor::clNavy);
        QCOMPARE(pixel(*grid, 129, 30), KvColor::clNavy);
    }

    void selectedCellsInHighlightPair()
    {
        grid->setHighLightBackColor(KvColor::clNavy);
        grid->setHighLightTextColor(KvColor::clWhite);
        // A plain click makes (1,1) current, and the shift-click extends the selection to (3,2).
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, centre(*grid, 1, 1));
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, Qt::ShiftModifier, centre(*grid, 3, 2));
        QCOMPARE(grid->Selection(), QRect(QPoint(1, 1), QPoint(3, 2)));
        // Both (2,2) and (3,1) lie inside the range from (1,1) to (3,2).
        QCOMPARE(pixel(*grid, centre(*grid, 2, 2).x(), centre(*grid, 2, 2).y()), KvColor::clNavy);
        QCOMPARE(pixel(*grid, centre(*grid, 3, 1).x(), centre(*grid, 3, 1).y()), KvColor::clNavy);
        // The focused current cell keeps the background ...
        QCOMPARE(pixel(*grid, centre(*grid, 1, 1).x(), centre(*grid, 1, 1).y()), KvColor::clWindow);
        // ... unless focused cells are drawn selected too.
        grid->setOptions(grid->Options() | goDrawFocusSelected);
        // The grab shows the option change without a further repaint call.
        QCOMPARE(pixel(*grid, centre(*grid, 1, 1).x(), centre(*grid, 1, 1).y()), KvColor::clNavy);
        // Outside the selection
        QCOMPARE(pixel(*grid, centre(*grid, 4, 3).x(), centre(*grid, 4, 3).y()), KvColor::clWindow);
    }

    void cellColourEventTakesRowBeforeColumn()
    {
        QList<QPair<int, int>> calls;
        bool fixedSeen = false;
        // The event passes the row before the column, the opposite of CellRect's (col, row).
        grid->OnGetCellColor = [&](QObject *sender, int ARow, int ACol, TGridDrawState state,
                                   QBrush &brush, TKvFont &) {
            QCOMPARE(sender, grid);
            calls << qMakePair(ARow, ACol);
            fixedSeen = fixedSeen || (state & gdFixed);
            // Colours the cell in row 2, column 3, which CellRect addresses as (3, 2).
            if (ARow == 2 && ACol == 3)
                brush = QBrush(KvColor::clRed);
        };
        grid->setColWidths(3, 50); // different from the row count, so the order shows
        QCOMPARE(pixel(*grid, centre(*grid, 3, 2).x(), centre(*grid, 3, 2).y()), KvColor::clRed);
        // The cell with the swapped indices keeps the window colour, which proves the order of the
        // arguments.
        QCOMPARE(pixel(*grid, centre(*grid, 2, 3).x(), centre(*grid, 2, 3).y()), KvColor::clWindow);
        QVERIFY(calls.contains(qMakePair(2, 3)));
        // The event is raised for fixed cells as well.
        QVERIFY(fixedSeen);
    }

    void areaRightOfLastColumnAndBelowLastRow()
    {
        grid->setColor(KvColor::clSilver);
        grid->setColCount(3);
        grid->setRowCount(3);
        // Three columns end at x 195 and three rows at y 75, so (300, 30) and (100, 150) lie in
        // the area past the cells.
        QCOMPARE(pixel(*grid, 300, 30), KvColor::clSilver);
        QCOMPARE(pixel(*grid, 100, 150), KvColor::clSilver);
        grid->setColor(KvColor::clWhite);
        // A new background colour also reaches the area past the cells.
        QCOMPARE(pixel(*grid, 300, 30), KvColor::clWhite);
    }

    void alignmentEventRefinesDefault()
    {
        grid->setCells(2, 1, QStringLiteral("WW"));
        grid->setCells(3, 1, QStringLiteral("WW"));
        const QRect cell2 = grid->CellRect(2, 1);
        // By default the text is left aligned, so all its ink lies left of the cell's centre.
        auto left = inkRange(*grid, 2, 1);
        QVERIFY(left.first >= 0);
        QVERIFY(left.second < cell2.center().x());
        QList<QPair<int, int>> calls;
        // The handler receives the default alignment and may replace it for a single cell.
        grid->OnGetAlignment = [&](QObject *, int ARow, int ACol, TAlignment &a) {
            calls << qMakePair(ARow, ACol);
            QCOMPARE(a, taLeftJustify);
            if (ARow == 1 && ACol == 2)
                a = taRightJustify;
        };
        auto right = inkRange(*grid, 2, 1);
        QVERIFY(right.first > cell2.center().x());
        // Right-justified text keeps a margin of at least two pixels from the cell's right edge.
        QVERIFY(right.second <= cell2.right() - 2);
        QVERIFY(calls.contains(qMakePair(1, 2)));
        // Column 3 was not changed by the handler and stays left aligned.
        QVERIFY(inkRange(*grid, 3, 1).second < grid->CellRect(3, 1).center().x());
        // Removing the handler leaves the new default, centred, in force; its ink spans the
        // centre.
        grid->setAlignment(taCenter);
        grid->OnGetAlignment = nullptr;
        auto mid = inkRange(*grid, 3, 1);
        const int cx = grid->CellRect(3, 1).center().x();
        QVERIFY(mid.first < cx && mid.second > cx);
    }

    void drawCellEventsWithoutDefaultDrawing()
    {
        int draws = 0, aligns = 0, colours = 0;
        grid->OnDrawCell = [&](QObject *, int, int, const QRect &, TGridDrawState) { ++draws; };
        grid->OnGetAlignment = [&](QObject *, int, int, TAlignment &) { ++aligns; };
        grid->OnGetCellColor = [&](QObject *, int, int, TGridDrawState, QBrush &, TKvFont &) {
            ++colours;
        };
        // A single grab paints every visible cell once.
        grid->viewport()->grab();
        const int visibleCells = colours;
        // At least the 25 cells of the default 5 by 5 grid are painted.
        QVERIFY(visibleCells >= 25);
        // With default drawing OnDrawCell is raised once per painted cell.
        QCOMPARE(draws, visibleCells);
        QVERIFY(aligns > 0);
        draws = aligns = colours = 0;
        // Without default drawing the colour is still asked once per cell, OnDrawCell is raised
        // twice and no alignment is asked.
        grid->setDefaultDrawing(false);
        grid->viewport()->grab();
        QCOMPARE(colours, visibleCells);
        QCOMPARE(draws, 2 * visibleCells); // before and after the edge lines
        QCOMPARE(aligns, 0);
    }

    void scrolledPaintShowsTopRows()
    {
        grid->setRowCount(1000);
        for (int r = 1; r < 1000; ++r)
            grid->setCells(1, r, QString::number(r));
        // Making row 500 current scrolls it into view, so the top row moves past 400.
        grid->setRow(500);
        QVERIFY(grid->TopRow() > 400);
        // Lets the scroll bar's shown state and range settle before they are read.
        QCoreApplication::processEvents();
        QVERIFY(grid->verticalScrollBar()->isVisible());
        // With many rows the bar's range is again 0..127, not one step per row.
        QCOMPARE(grid->verticalScrollBar()->maximum(), 127);
        const int topRow = grid->TopRow();
        // The first body cell on screen is the scrolled top row, not row 1.
        QCOMPARE(grid->MouseCoord(70, 30), QPoint(1, topRow));
        // The top row's number text is actually painted there.
        QVERIFY(inkRange(*grid, 1, topRow).first >= 0);
    }
};

QTEST_MAIN(TestGridPaint)
#include "tst_gridpaint.moc"
