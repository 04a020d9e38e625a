// The page engine: page counts and slot plans as plain data, cell texts, wrapping, page tags,
// drawing on images at any zoom, and print jobs into PDF files.
#include "Application.h"
#include "KvStringGrid.h"
#include "PageEngine.h"
#include "PrintCheck.h"
#include "Printers.h"
#include "ReportError.h"

#include <QImage>
#include <QPainter>
#include <QPdfWriter>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// A grid of `fixed` header rows and `data` data rows (cells "r,c" in column 0, the row
// number in column 1, "0000" in column 2), plus a total row when `total`.
ReportGrid makeGrid(int data, int fixed = 1, bool total = false)
{
    QVector<QStringList> rows;
    for (int r = 0; r < fixed; ++r)
        rows << QStringList{QStringLiteral("名称%1").arg(r), QStringLiteral("数量"),
                            QStringLiteral("编码")};
    for (int i = 1; i <= data; ++i)
        rows << QStringList{QStringLiteral("行%1").arg(i), QString::number(i),
                            QStringLiteral("0000")};
    if (total)
        rows << QStringList{QStringLiteral("合计"), QString::number(data * (data + 1) / 2), ""};
    return ReportGrid(rows, fixed);
}

// Every built layout has three shown columns, and only column 1 (数量) is numeric and summed per
// page. Each subtotal, end subtotal and total in the tests below therefore adds up that column
// alone, and the flags map one to one onto the settings set here.
ReportLayout makeLayout(int lineNumber, bool carry, bool sum, bool endSum, bool total,
                        bool nullLine = false)
{
    ReportLayout l;
    l.makeColumns({"名称", "数量", "编码"}, {true, true, true});
    l.cols[1].PageSum = true;
    l.cols[1].Numeric = true;
    ReportSettings &s = l.settings;
    s.LineNumber = lineNumber;
    s.PageContinue = carry;
    s.PageSum = sum;
    s.EndPageShowSum = endSum;
    s.LastShowTotal = total;
    s.NullLine = nullLine;
    return l;
}

// A plan in short: D<first>-<last> for data rows, C, F, S<a>-<b>, E<a>-<b>, T<row>, N.
QString describe(const QVector<Slot> &plan)
{
    // Consecutive Data slots whose grid rows rise by one collapse into a single D<first>-<last>
    // run. A gap, or any other slot kind, ends the run. The numbers are grid row indices, so with
    // two header rows the first data row shows as D2.
    QStringList parts;
    for (int i = 0; i < plan.size(); ++i) {
        const Slot &s = plan.at(i);
        switch (s.kind) {
        case SlotKind::Data: {
            int j = i;
            // j walks forward while the next slot is also Data and its row is exactly one more.
            // For rows 1,2,3 then a Forward slot, j stops on row 3 and gives "D1-3".
            while (j + 1 < plan.size() && plan.at(j + 1).kind == SlotKind::Data &&
                   plan.at(j + 1).row == plan.at(j).row + 1)
                ++j;
            parts << (j == i ? QStringLiteral("D%1").arg(s.row)
                             : QStringLiteral("D%1-%2").arg(s.row).arg(plan.at(j).row));
            // Jumping i to the run's last slot lets the loop's own ++i land on the first slot
            // after the run, so no row is described twice.
            i = j;
            break;
        }
        case SlotKind::Carry:
            parts << "C";
            break;
        case SlotKind::Forward:
            parts << "F";
            break;
        case SlotKind::Subtotal:
            // A subtotal names the first and last grid rows it sums. S1-8 covers rows 1 through 8
            // of the table it closes.
            parts << QStringLiteral("S%1-%2").arg(s.sumFirst).arg(s.sumLast);
            break;
        case SlotKind::EndSubtotal:
            parts << QStringLiteral("E%1-%2").arg(s.sumFirst).arg(s.sumLast);
            break;
        case SlotKind::Total:
            // A total is shown by its grid row. With one header and five data rows, the total row
            // built by makeGrid sits at index 6, giving T6.
            parts << QStringLiteral("T%1").arg(s.row);
            break;
        case SlotKind::Empty:
            parts << "N";
            break;
        }
    }
    // An empty plan, as for a grid with no data rows, joins to an empty string.
    return parts.join(' ');
}

// A report of `columns` columns as a settlement prints: codes, names and numbers under
// six-character captions, three data rows and a totals row.
ReportGrid wideGrid(int columns)
{
    // Captions repeat every five columns through c % captions.size(), so a 19-column grid reuses
    // them. Column 0 holds a code in the data rows and 合计 in the last row; the other columns hold
    // signed decimals up to "-123456.78".
    const QStringList captions{"材料类型编码", "退料重量", "计划损耗率", "合格重量",
                               "实称在手重量"};
    // Five rows: the caption row, three data rows and the totals row. Each column pass appends one
    // cell to every row, so all rows end up with `columns` cells.
    QVector<QStringList> rows(5);
    for (int c = 0; c < columns; ++c) {
        rows[0] << captions.at(c % captions.size());
        rows[1] << (c == 0 ? "202612" : "48.00");
        rows[2] << (c == 0 ? "202612" : "-10.00");
        rows[3] << (c == 0 ? "202612" : "12345.67");
        rows[4] << (c == 0 ? "合计" : "-123456.78");
    }
    return ReportGrid(rows, 1);
}

// The tool's standard output is read as UTF-8. A process that fails to start or to finish within
// 30 seconds gives an empty string, and the callers' contains() checks then fail with the output
// shown.
QString pdfTool(const QString &tool, const QStringList &args)
{
    QProcess p;
    p.start(tool, args);
    if (!p.waitForFinished(30000))
        return {};
    return QString::fromUtf8(p.readAllStandardOutput());
}

} // namespace

// Each private slot is run by QtTest as one test function. A slot ending in _data supplies the
// rows for the test function of the same name, which reads them with QFETCH.
class TestPageEngine : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void plans_data();
    void plans();
    void severalTablesPerPage();
    void closedFormCountForLargeReports();
    void layoutsWithoutRoomAreRefused_data();
    void layoutsWithoutRoomAreRefused();
    void cellTexts();
    void numberRulesOnlyForNumericColumns_data();
    void numberRulesOnlyForNumericColumns();
    void wrapKeepsEveryCharacterWhole_data();
    void wrapKeepsEveryCharacterWhole();
    void pageTags();
    void builtInLayoutFitsThePaper_data();
    void builtInLayoutFitsThePaper();
    void numbersAndTotalsNeverWrap();
    void noGridPagesFollowTheHeadSource();
    void gridCopy();
    void drawsOnAnyDeviceAtAnyZoom();
    void cellTextKeepsOffTheRules();
    void wrappedRowsTakeTheirHeight();
    void overPrintDrawsOnlyFlaggedItems();
    void pdfOfThreePages();
    void printKindsAndRanges();
    void printerErrors_data();
    void printerErrors();
};

// Runs once, before any test function, so the application's fonts are installed before text is
// measured, wrapped or drawn.
void TestPageEngine::initTestCase()
{
    Application::installFonts();
}

void TestPageEngine::plans_data()
{
    // lineNumber counts every line of a table, header rows included. lineNumber 30 with one header
    // row leaves 29 slots for data and special rows.
    QTest::addColumn<int>("lineNumber");
    QTest::addColumn<int>("fixed");
    // c carry, s subtotal, e end subtotal, t total, b blank total row, n null lines
    QTest::addColumn<QString>("options");
    QTest::addColumn<int>("data");
    QTest::addColumn<int>("tables");
    QTest::addColumn<QStringList>("plans");

    // 29 data slots a table: 58 rows fill two tables exactly, and a 59th row opens a third table
    // holding only D59.
    QTest::newRow("default, 58 rows") << 30 << 1 << "" << 58 << 2 << QStringList{"D1-29", "D30-58"};
    QTest::newRow("default, 59 rows")
        << 30 << 1 << "" << 59 << 3 << QStringList{"D1-29", "D30-58", "D59"};
    // With no data rows, no table is counted and no plan is expected.
    QTest::newRow("no data rows") << 30 << 1 << "" << 0 << 0 << QStringList{};
    // With carry lines, every table but the first opens with C and every table but the last ends
    // with F. That leaves 28 rows in the first table (1-28), 27 in the middle (29-55) and the
    // rest, 56-60, after C in the last.
    QTest::newRow("carry lines") << 30 << 1 << "c" << 60 << 3
                                 << QStringList{"D1-28 F", "C D29-55 F", "C D56-60"};
    // A report that fits one table gets neither C nor F, since there is no page before or after
    // it.
    QTest::newRow("carry lines, one table") << 30 << 1 << "c" << 10 << 1 << QStringList{"D1-10"};
    // Ten lines less one header leave 9 slots, and the subtotal takes one, so a table holds 8
    // rows. Row 9 goes to a second table, which without the e option ends with no subtotal.
    QTest::newRow("subtotal slot takes the end of data")
        << 10 << 1 << "s" << 9 << 2 << QStringList{"D1-8 S1-8", "D9"};
    QTest::newRow("subtotals") << 10 << 1 << "s" << 20 << 3
                               << QStringList{"D1-8 S1-8", "D9-16 S9-16", "D17-20"};
    // Five rows, the end subtotal E1-5 and the total row T6 use 7 of the 9 slots, so one table
    // holds them all.
    QTest::newRow("end subtotal and total")
        << 10 << 1 << "set" << 5 << 1 << QStringList{"D1-5 E1-5 T6"};
    // With e, the last table closes with an end subtotal (E9-12) where the earlier ones close with
    // S.
    QTest::newRow("end subtotal only")
        << 10 << 1 << "se" << 12 << 2 << QStringList{"D1-8 S1-8", "D9-12 E9-12"};
    // Carry and subtotal together cost three slots in a middle table (C, S, F), leaving 6 rows
    // (8-13). The first table loses only S and F, leaving 7 rows (1-7).
    QTest::newRow("carry and subtotal")
        << 10 << 1 << "cse" << 16 << 3
        << QStringList{"D1-7 S1-7 F", "C D8-13 S8-13 F", "C D14-16 E14-16"};
    // The end of data on the subtotal slot of a table with carry lines: that table keeps
    // its subtotal (without the row printed next) and its "过次页".
    QTest::newRow("end on subtotal slot, end subtotal")
        << 10 << 1 << "cse" << 8 << 2 << QStringList{"D1-7 S1-7 F", "C D8 E8-8"};
    // With t but no e, the last table holds its carry line, row 8 and then the total row, grid row
    // 9, with no end subtotal before it.
    QTest::newRow("end on subtotal slot, total")
        << 10 << 1 << "cst" << 8 << 2 << QStringList{"D1-7 S1-7 F", "C D8 T9"};
    QTest::newRow("end on subtotal slot, end subtotal and total")
        << 10 << 1 << "cset" << 8 << 2 << QStringList{"D1-7 S1-7 F", "C D8 E8-8 T9"};
    // Without a blank total, the nine rows fill all 9 slots. The total row, grid row 10, then
    // needs a table of its own, unlike the blank total cases below.
    QTest::newRow("total moves to the next table")
        << 10 << 1 << "t" << 9 << 2 << QStringList{"D1-9", "T10"};
    // A blank total row (the log window's) takes a slot where the last table has one, but
    // opens no table of its own.
    QTest::newRow("blank total, full table") << 30 << 1 << "b" << 29 << 1 << QStringList{"D1-29"};
    // b sets the total flag, and plans() clears the total row's cells. With room left, that blank
    // row still takes slot T6.
    QTest::newRow("blank total, room left") << 10 << 1 << "b" << 5 << 1 << QStringList{"D1-5 T6"};
    QTest::newRow("blank total after the end subtotal")
        << 10 << 1 << "seb" << 8 << 1 << QStringList{"D1-8 E1-8"};
    // Nine rows fill table 1. Row 10 opens table 2, where the blank total then finds room as T11.
    QTest::newRow("blank total, two tables")
        << 10 << 1 << "b" << 10 << 2 << QStringList{"D1-9", "D10 T11"};
    // With null lines, the last table is padded with empty slots up to its 9 slots: 3 data rows
    // leave 6 N.
    QTest::newRow("null lines") << 10 << 1 << "n" << 3 << 1 << QStringList{"D1-3 N N N N N N"};
    // Three rows, E1-3 and T4 use 5 slots, so 4 empty slots pad the table to 9.
    QTest::newRow("null lines after the total")
        << 10 << 1 << "setn" << 3 << 1 << QStringList{"D1-3 E1-3 T4 N N N N"};
    // Two header rows leave 8 data slots a table. The data rows sit at grid rows 2 to 17, split
    // 2-9 and 10-17.
    QTest::newRow("two header rows") << 10 << 2 << "" << 16 << 2 << QStringList{"D2-9", "D10-17"};
}

void TestPageEngine::plans()
{
    QFETCH(int, lineNumber);
    QFETCH(int, fixed);
    QFETCH(QString, options);
    QFETCH(int, data);
    QFETCH(int, tables);
    QFETCH(QStringList, plans);
    // A blank total is a total row too, so the b option also turns the layout's total flag on and
    // makes makeGrid add the row that is cleared below.
    const bool total = options.contains('t') || options.contains('b');
    const ReportLayout layout = makeLayout(lineNumber, options.contains('c'), options.contains('s'),
                                           options.contains('e'), total, options.contains('n'));
    ReportGrid grid = makeGrid(data, fixed, total);
    // setCell takes the column first and the row second. This loop empties every cell of the
    // grid's last row, which makeGrid made the total row.
    if (options.contains('b'))
        for (int c = 0; c < grid.colCount(); ++c)
            grid.setCell(c, grid.rowCount() - 1, QString());
    PageEngine engine(layout);
    engine.setGrid(&grid);
    engine.CalcPageCount();
    QCOMPARE(engine.TableCount(), tables);
    // PageGridNum is left unset here, and each case expects one table a page, so the page count
    // must equal the table count.
    QCOMPARE(engine.PageCount(), tables);
    QVERIFY(engine.layoutProblem().isEmpty());
    QStringList got;
    for (int t = 1; t <= engine.TableCount(); ++t) {
        const QVector<Slot> plan = engine.planTable(t);
        // No plan may use more slots than the table has after its header rows, whatever mix of
        // special slots it holds.
        QVERIFY(plan.size() <= lineNumber - fixed);
        got << describe(plan);
    }
    QCOMPARE(got, plans);
}

void TestPageEngine::severalTablesPerPage()
{
    // Ten lines with carry lines: 9 slots, so tables of 8, 7 and 5 rows for 20 rows. PageGridNum 2
    // puts two tables on a page, giving 3 tables on 2 pages.
    ReportLayout layout = makeLayout(10, true, false, false, false);
    layout.settings.PageGridNum = 2;
    const ReportGrid grid = makeGrid(20);
    PageEngine engine(layout);
    engine.setGrid(&grid);
    engine.CalcPageCount();
    QCOMPARE(engine.TableCount(), 3);
    QCOMPARE(engine.PageCount(), 2);
    QCOMPARE(describe(engine.planTable(1)), QStringLiteral("D1-8 F"));
    QCOMPARE(describe(engine.planTable(2)), QStringLiteral("C D9-15 F"));
    QCOMPARE(describe(engine.planTable(3)), QStringLiteral("C D16-20"));

    // Page 2 draws only table 3; page 1 tables 1 and 2 with their own tags.
    layout.heads << HeadRec{true, true, ReportFont(), 10, 0, AlignCenter, "表%g/%G 页%p/%P", {}};
    engine.CurPage = 1;
    // %g/%G are filled with a table number and the table count, and %p/%P with a page number and
    // the page count. The expected "表2/3 页1/2" pairs table 2 with page 1.
    QCOMPARE(engine.ReplacePageTags(layout.heads[0].Text, 1, 2), QStringLiteral("表2/3 页1/2"));
}

void TestPageEngine::closedFormCountForLargeReports()
{
    // Thirty lines with carry, subtotals, end subtotal and total: 29 slots, of which a middle
    // table spends three on C, S and F, leaving 26 data rows.
    const ReportLayout layout = makeLayout(30, true, true, true, true);
    // Every row reads "x","1","0". The total flag makes the last grid row, index 2,000,000, the
    // total row, as T2000000 in the expected plan shows.
    QVector<QStringList> rows(2000001, QStringList{"x", "1", "0"});
    const ReportGrid grid(rows, 1);
    PageEngine engine(layout);
    engine.setGrid(&grid);
    engine.CalcPageCount();
    // 26 data rows a table: 1,999,998 rows after the first fill 76,923 tables exactly, the
    // end subtotal and the total taking the last table's subtotal and "过次页" slots.
    QCOMPARE(engine.TableCount(), 76923);
    // Only the last table's plan is asked for. Its 26 rows 1999974-1999999 match a middle table's
    // share, and the end subtotal and total follow them.
    const QString lastPlan = describe(engine.planTable(engine.TableCount()));
    QVERIFY2(lastPlan.endsWith(QStringLiteral("C D1999974-1999999 E1999974-1999999 T2000000")),
             qPrintable(lastPlan));
}

void TestPageEngine::layoutsWithoutRoomAreRefused_data()
{
    QTest::addColumn<int>("lineNumber");
    QTest::addColumn<QString>("options");
    QTest::addColumn<bool>("zeroWidths");
    // One line taken by the single header row leaves no slot for data.
    QTest::newRow("header rows only") << 1 << "" << false;
    // Four lines less the header leave 3 slots, and a middle table needs C, S and F, leaving no
    // data slot.
    QTest::newRow("carry and subtotal take every slot") << 4 << "cs" << false;
    QTest::newRow("zero lines") << 0 << "" << false;
    QTest::newRow("every column width 0") << 30 << "" << true;
}

void TestPageEngine::layoutsWithoutRoomAreRefused()
{
    QFETCH(int, lineNumber);
    QFETCH(QString, options);
    QFETCH(bool, zeroWidths);
    ReportLayout layout =
        makeLayout(lineNumber, options.contains('c'), options.contains('s'), false, false);
    // With every width 0, no column is shown, so there is nothing to lay a row out in even with 29
    // slots.
    if (zeroWidths)
        for (TableColRec &c : layout.cols)
            c.Width = 0;
    const ReportGrid grid = makeGrid(100);
    PageEngine engine(layout);
    engine.setGrid(&grid);
    // The problem is reported as soon as the grid is set, before CalcPageCount runs.
    QVERIFY(!engine.layoutProblem().isEmpty());
    engine.CalcPageCount();
    QCOMPARE(engine.PageCount(), 0);
    QVERIFY(engine.planTable(1).isEmpty());
    QImage image(200, 300, QImage::Format_RGB32);
    QPainter painter(&image);
    engine.Report(painter, 1); // draws no table, divides by nothing
    painter.end();
    QTemporaryDir dir;
    PrintJob job;
    job.OutputFile = dir.filePath("refused.pdf");
    // Printing a refused layout must throw ReportError with the same text layoutProblem gives. The
    // check below it expects that no PDF file was left behind.
    try {
        engine.BeginPrint(job);
        QFAIL("a layout without room printed");
    } catch (const ReportError &e) {
        QCOMPARE(e.message(), engine.layoutProblem());
    }
    QVERIFY(!QFile::exists(job.OutputFile));
}

void TestPageEngine::cellTexts()
{
    // Ten lines with every option: table 1 holds rows 1-7, then its subtotal at index 7 and its
    // "过次页" at index 8. Table 2 holds C, row 8, E8-8 and the total.
    ReportLayout layout = makeLayout(10, true, true, true, true);
    layout.settings.PageSumText = QStringLiteral("本页小计");
    // The assertions put the subtotal words in slot column 0 and the carry words in slot column 2.
    // The settings' column numbers therefore count from 1, while slotText's column counts from 0.
    layout.settings.PageSumTextCol = 1;
    layout.settings.PageContinueCol = 3;
    ReportGrid grid = makeGrid(8, 1, true);
    // Column 1 of row 3 becomes unreadable as a number and is summed as 0, and row 4 becomes 2.5.
    // Rows 1-7 then add to 1+2+0+2.5+5+6+7 = 23.5.
    grid.setCell(1, 3, QStringLiteral("not a number"));
    grid.setCell(1, 4, QStringLiteral("2.5"));
    PageEngine engine(layout);
    engine.setGrid(&grid);
    engine.CalcPageCount();
    const QVector<Slot> first = engine.planTable(1);
    const Slot subtotal = first.at(7);
    QCOMPARE(subtotal.kind, SlotKind::Subtotal);
    QCOMPARE(engine.slotText(subtotal, 0), QStringLiteral("本页小计"));
    QCOMPARE(engine.slotText(subtotal, 1), QStringLiteral("23.5")); // 1+2+2.5+5+6+7
    QCOMPARE(engine.slotText(subtotal, 2), QString());
    QCOMPARE(engine.slotText(first.at(8), 2), QStringLiteral("过次页"));
    QCOMPARE(engine.slotText(first.at(8), 0), QString());
    const QVector<Slot> second = engine.planTable(2);
    QCOMPARE(engine.slotText(second.at(0), 2), QStringLiteral("承前页"));
    QCOMPARE(engine.slotText(second.at(1), 0), QStringLiteral("行8"));
    // The end subtotal of table 2 covers row 8 alone, so it shows 8.
    QCOMPARE(engine.slotText(second.at(2), 1), QStringLiteral("8")); // end subtotal
    QCOMPARE(engine.slotText(second.at(3), 0), QStringLiteral("合计"));

    // Column precision: data formatted (0 for what does not read), sums by Precision.
    layout.settings.ColPrecition = true;
    layout.cols[1].Precision = 2;
    QCOMPARE(engine.slotText(first.at(0), 1), QStringLiteral("1.00"));
    // Row 3's unreadable text is shown as 0 in the column's precision: "0.00".
    QCOMPARE(engine.slotText(first.at(2), 1), QStringLiteral("0.00"));
    QCOMPARE(engine.slotText(subtotal, 1), QStringLiteral("23.50"));
    // The total row's own cell, 36 (1+2+…+8 from makeGrid), is formatted to two places.
    QCOMPARE(engine.slotText(second.at(3), 1), QStringLiteral("36.00"));
    layout.cols[1].Precision = 0;
    grid.setCell(1, 4, QStringLiteral("2.5"));
    // Row 4's 2.5 at precision 0 rounds to 3, half away from zero.
    QCOMPARE(engine.slotText(first.at(3), 1), QStringLiteral("3")); // half away from zero
    // A column of width 0 is hidden, so even a data cell in it gives no text.
    layout.cols[1].Width = 0;
    QCOMPARE(engine.slotText(first.at(0), 1), QString());
}

void TestPageEngine::numberRulesOnlyForNumericColumns_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("printZero");
    QTest::addColumn<bool>("section");
    QTest::addColumn<QString>("shown");
    // With PrintZero off, a zero in any spelling, including "0.00" and "-0", is shown blank.
    QTest::newRow("zero blank") << "0" << false << false << "";
    QTest::newRow("0.00 blank") << "0.00" << false << false << "";
    QTest::newRow("-0 blank") << "-0" << false << false << "";
    QTest::newRow("zero printed") << "0.00" << true << false << "0.00";
    QTest::newRow("separators") << "1234567.5" << true << true << "1,234,567.5";
    QTest::newRow("separators, negative") << "-1234" << true << true << "-1,234";
    QTest::newRow("no separators") << "1234567.5" << true << false << "1234567.5";
    // Text that is not a number passes through unchanged even with separators on.
    QTest::newRow("words") << "本页小计" << false << true << "本页小计";
}

void TestPageEngine::numberRulesOnlyForNumericColumns()
{
    QFETCH(QString, text);
    QFETCH(bool, printZero);
    QFETCH(bool, section);
    QFETCH(QString, shown);
    ReportLayout layout = makeLayout(30, false, false, false, false);
    layout.settings.PrintZero = printZero;
    layout.settings.PrintSection = section;
    PageEngine engine(layout);
    // numberText needs no grid: it applies the PrintZero and PrintSection rules to the text alone.
    QCOMPARE(engine.numberText(text), shown);

    // Drawn: a column not marked numeric keeps "0000" and "0101" as they stand.
    QImage blank(120, 40, QImage::Format_RGB32), code(120, 40, QImage::Format_RGB32),
        numeric(120, 40, QImage::Format_RGB32);
    // Each draw starts from white, so two images compare equal exactly when the drawn text left no
    // ink. The last argument of DrawCellText says whether the column is numeric.
    const auto draw = [&](QImage &image, const QString &t, bool isNumeric) {
        image.fill(Qt::white);
        QPainter p(&image);
        p.setFont(ReportFont().toQFont(14));
        engine.DrawCellText(p, QRectF(0, 0, 120, 40), 1, AlignLeft, t, isNumeric);
    };
    draw(blank, QString(), false);
    draw(code, QStringLiteral("0000"), false);
    // A column not marked numeric draws "0000" whatever PrintZero says.
    QVERIFY(code != blank);
    draw(numeric, QStringLiteral("0000"), true);
    // In a numeric column, "0000" is blanked exactly when PrintZero is off.
    QCOMPARE(numeric == blank, !printZero);
}

void TestPageEngine::wrapKeepsEveryCharacterWhole_data()
{
    QTest::addColumn<QString>("text");
    // The line width is given in bytes: "a", "b" and "c" count 1 each and a Chinese character
    // counts 2, as the cases below show.
    QTest::addColumn<int>("bytes");
    QTest::addColumn<QStringList>("lines");
    const QString thirty = QString(30, QChar(0x91d1)); // 金 x 30
    QStringList thirtyIn25;
    // Twenty-five bytes hold 12 two-byte characters (24 bytes). The odd byte stays unused, since a
    // character is never cut, so 30 characters wrap as 12, 12 and 6.
    thirtyIn25 << QString(12, QChar(0x91d1)) << QString(12, QChar(0x91d1))
               << QString(6, QChar(0x91d1));
    QTest::newRow("30 Chinese characters, 25 bytes a line") << thirty << 25 << thirtyIn25;
    // Three bytes take "a金" (1+2) exactly. The next line takes "b金", and "c" is left for the last.
    QTest::newRow("mixed, odd cut") << "a金b金c" << 3 << QStringList{"a金", "b金", "c"};
    // Two bytes cannot take "a金" (3 bytes), so "a" stands alone. Each 金 then fills a line by
    // itself.
    QTest::newRow("tail kept when cuts lose a byte")
        << "a金金金" << 2 << QStringList{"a", "金", "金", "金"};
    // A character wider than the line still goes on a line of its own, whole, rather than being
    // dropped or split.
    QTest::newRow("character wider than a line") << "金金" << 1 << QStringList{"金", "金"};
    // The character outside the basic plane is two UTF-16 units. It stays whole and does not share
    // the 4-byte line with "ab".
    QTest::newRow("beyond the basic plane") << QString::fromUtf8("ab\U0002070E") << 4
                                            << QStringList{"ab", QString::fromUtf8("\U0002070E")};
    // A width of 0 gives no lines at all. The rejoin check below is skipped for it.
    QTest::newRow("no room") << "abc" << 0 << QStringList{};
}

void TestPageEngine::wrapKeepsEveryCharacterWhole()
{
    QFETCH(QString, text);
    QFETCH(int, bytes);
    QFETCH(QStringList, lines);
    QCOMPARE(PageEngine::wrapLines(text, bytes), lines);
    // Joining the lines must give back the text exactly: wrapping neither drops nor repeats a
    // character.
    if (bytes > 0)
        QCOMPARE(PageEngine::wrapLines(text, bytes).join(QString()), text);
}

// The built-in layout goes landscape when portrait is too narrow, and takes smaller type
// when landscape is too: every number, caption and total then prints whole, on paper and on
// the screen alike.
void TestPageEngine::builtInLayoutFitsThePaper_data()
{
    QTest::addColumn<int>("columns");
    // Orientation 0 is portrait and 1 is landscape. "smaller" means the fit brought the foot font
    // below size 10.
    QTest::addColumn<int>("orientation");
    QTest::addColumn<bool>("smaller");
    QTest::newRow("5 columns: portrait") << 5 << 0 << false;
    QTest::newRow("10 columns: landscape") << 10 << 1 << false;
    QTest::newRow("19 columns: landscape, smaller type") << 19 << 1 << true;
}

void TestPageEngine::builtInLayoutFitsThePaper()
{
    QFETCH(int, columns);
    QFETCH(int, orientation);
    QFETCH(bool, smaller);
    const ReportGrid grid = wideGrid(columns);
    ReportLayout layout;
    layout.settings.LastShowTotal = true;
    // Columns are made from the grid's captions, then the built-in layout and second-edition
    // values are applied, before the column alignments and widths are set.
    layout.makeColumns(grid.captions(), grid.shownColumns());
    layout.applyBuiltIn(grid.captions(), grid.shownColumns());
    layout.settings.setSecondEditionValues();
    for (int c = 1; c < columns; ++c)
        layout.cols[c].ColAlign = AlignRight;
    // A narrow code column and wide number columns, so the wide cases start out with problems for
    // the fit to mend.
    layout.cols[0].Width = 3; // a window's widths: narrow code, wide numbers
    PageEngine engine(layout, ReportEdition::Second);
    engine.setGrid(&grid);
    // Problems are gathered before fitting at 600 dots per inch, to compare with the final check
    // below.
    QStringList before = PrintCheck::problems(engine, 600);
    fitToPaper(layout, grid, ReportEdition::Second);
    QCOMPARE(layout.settings.Orientation, orientation);
    QCOMPARE(layout.settings.FootFont.Size < 10, smaller);
    // However many columns there are, the fit never takes the foot font below MinFitFontSize.
    QVERIFY(layout.settings.FootFont.Size >= MinFitFontSize);
    const QStringList problems =
        PrintCheck::problems(engine, 600) + PrintCheck::problems(engine, 96);
    QVERIFY2(problems.isEmpty(), qPrintable(PrintCheck::summary(problems)));
    // Fitting what fits changes nothing.
    const ReportLayout fitted = layout;
    // A second fit of an already fitted layout must keep the orientation and foot font it found.
    fitToPaper(layout, grid, ReportEdition::Second);
    QCOMPARE(layout.settings.Orientation, fitted.settings.Orientation);
    QCOMPARE(layout.settings.FootFont, fitted.settings.FootFont);
    if (columns > 5)
        QVERIFY(!before.isEmpty()); // the case is one the fit mends
}

// A layout the user made is printed as it is, however narrow: a number is narrowed to its
// cell instead of broken, and a totals row whose words wrap takes the height they need.
void TestPageEngine::numbersAndTotalsNeverWrap()
{
    ReportGrid grid = wideGrid(19);
    // setCell takes the column first: this puts long words in column 1 of row 4, the totals row.
    grid.setCell(1, 4, QStringLiteral("合计金额共计"));
    ReportLayout layout;
    layout.settings.LastShowTotal = true;
    layout.makeColumns(grid.captions(), grid.shownColumns());
    PageEngine engine(layout, ReportEdition::Second);
    engine.setGrid(&grid);
    QStringList broken;
    // Only the problems whose text contains "数字被折行" count here. Other problems are allowed, since
    // the user's layout is printed as it is.
    for (const QString &p : PrintCheck::problems(engine, 600) + PrintCheck::problems(engine, 96))
        if (p.contains("数字被折行"))
            broken << p;
    QVERIFY2(broken.isEmpty(), qPrintable(PrintCheck::summary(broken)));
    // The totals row's wrapped words make it span more than one line.
    QVERIFY(engine.rowSpan(4) > 1);
    QCOMPARE(engine.planTable(1).last().kind, SlotKind::Total);
    // The Total slot at the end of table 1 carries the full span of the totals row.
    QCOMPARE(engine.planTable(1).last().span, engine.rowSpan(4));
}

void TestPageEngine::pageTags()
{
    ReportLayout layout = makeLayout(10, false, false, false, false);
    // Ten lines leave 9 slots, so 30 rows make 4 tables, each on its own page, which gives "共4页"
    // and "/4".
    const ReportGrid grid = makeGrid(30);
    PageEngine full(layout);
    full.setGrid(&grid);
    full.CalcPageCount();
    QCOMPARE(full.ReplacePageTags("第%p页 共%P页 表%g/%G %p", 2, 2),
             QStringLiteral("第2页 共4页 表2/4 2"));
    PageEngine second(layout, ReportEdition::Second);
    second.setGrid(&grid);
    second.CalcPageCount();
    // The second edition fills %p and %P but leaves %g and %G as written.
    QCOMPARE(second.ReplacePageTags("第%p页 共%P页 表%g/%G", 3, 3),
             QStringLiteral("第3页 共4页 表%g/%G"));
}

void TestPageEngine::noGridPagesFollowTheHeadSource()
{
    ReportLayout layout = makeLayout(10, false, false, false, false);
    // With no grid set, PageGridNum 3 yields 3 tables on a single page.
    layout.settings.PageGridNum = 3;
    PageEngine engine(layout);
    engine.CalcPageCount();
    QCOMPARE(engine.TableCount(), 3);
    QCOMPARE(engine.PageCount(), 1);
    const ReportGrid heads({{"标题"}, {"第一张"}, {"第二张"}}, 1);
    engine.setHeadSource(&heads);
    // With a head source of one caption row and two further rows, the count gives two pages.
    engine.CalcPageCount();
    QCOMPARE(engine.PageCount(), 2);
}

void TestPageEngine::gridCopy()
{
    TKvStringGrid grid;
    grid.setColCount(3);
    grid.setRowCount(4);
    grid.setFixedRows(2);
    grid.setCells(0, 0, QStringLiteral("名称"));
    grid.setCells(2, 3, QStringLiteral("0101"));
    // Setting column 1's width to 0 makes the copy report it as not shown.
    grid.setColWidths(1, 0);
    const ReportGrid copy = ReportGrid::fromGrid(grid);
    QCOMPARE(copy.rowCount(), 4);
    QCOMPARE(copy.colCount(), 3);
    QCOMPARE(copy.fixedRows(), 2);
    QCOMPARE(copy.cell(0, 0), QStringLiteral("名称"));
    QCOMPARE(copy.cell(2, 3), QStringLiteral("0101"));
    // Reading a cell outside the grid gives an empty string.
    QCOMPARE(copy.cell(5, 9), QString());
    QCOMPARE(copy.shownColumns(), (QVector<bool>{true, false, true}));
    grid.setCells(2, 3, QStringLiteral("changed"));
    QCOMPARE(copy.cell(2, 3), QStringLiteral("0101")); // a copy, taken once
}

// Left-aligned text starts, and right-aligned numbers end, a little way from the rules.
void TestPageEngine::cellTextKeepsOffTheRules()
{
    ReportLayout layout = makeLayout(10, false, false, false, false);
    layout.cols[1].ColAlign = AlignRight;
    // LineColor is given as 0x0000FF. The existing comment calls the rules red, and isText only
    // counts pixels dark in all three channels, so rule pixels are not taken for text.
    layout.settings.LineColor = 0x0000FF; // red rules, black text
    const ReportGrid grid = makeGrid(5);
    PageEngine engine(layout);
    engine.setGrid(&grid);
    const double zoom = 2;
    const QSizeF size = engine.pageSize(96, 96, zoom);
    QImage image(size.toSize(), QImage::Format_RGB32);
    image.setDotsPerMeterX(int(96 / 0.0254));
    image.setDotsPerMeterY(int(96 / 0.0254));
    QPainter painter(&image);
    engine.Report(painter, zoom);
    painter.end();

    const PageGeometry g = engine.geometry(96, 96, zoom);
    double total = 0;
    for (const TableColRec &c : layout.cols)
        total += c.Width;
    // Each column gets a share of the printable width g.PWid in proportion to its Width. x0 to x1
    // is column 0, and x1 to x2 is column 1.
    const double x0 = g.LM, x1 = x0 + layout.cols[0].Width * g.PWid / total,
                 x2 = x1 + layout.cols[1].Width * g.PWid / total;
    // Every line of the table gets the same height: the table height g.TH over the line count.
    const double RH = g.TH / layout.settings.LineNumber;
    const auto isText = [&](int x, int y) {
        const QRgb p = image.pixel(x, y);
        return qRed(p) < 160 && qGreen(p) < 160 && qBlue(p) < 160;
    };
    // The least gap scales with the zoom, so the check holds at the 2x zoom drawn here.
    const double least = zoom * 0.5 * g.pxX; // half a millimetre at least
    for (int row = 1; row <= 5; ++row) {
        // Row 0 is the caption row, so data row `row` starts RH·row below the first table's top
        // plus its heading height.
        const double top = g.BT(1) + g.HA + RH * row;
        int firstLeft = INT_MAX, lastRight = -1;
        // Scanning 3 pixels inside the row's top and bottom keeps the horizontal rules out of the
        // search.
        for (int y = int(top) + 3; y < int(top + RH) - 3; ++y) {
            // Column 0 is left-aligned, so its leftmost ink is sought. Column 1 was made
            // right-aligned above, so its rightmost ink is sought, starting 2 pixels past the rule
            // at x1.
            for (int x = int(x0) + 1; x < int(x1) - 1; ++x)
                if (isText(x, y))
                    firstLeft = qMin(firstLeft, x);
            for (int x = int(x1) + 2; x < int(x2) - 1; ++x)
                if (isText(x, y))
                    lastRight = qMax(lastRight, x);
        }
        QVERIFY2(firstLeft != INT_MAX && lastRight >= 0, "no text drawn");
        QVERIFY2(firstLeft - x0 >= least, qPrintable(QString::number(firstLeft - x0)));
        QVERIFY2(x2 - lastRight >= least, qPrintable(QString::number(x2 - lastRight)));
    }
}

// A data row whose text wraps takes as many slots as its lines need, in the preview and on
// paper alike: every line is printed, and the rows it pushes out go to the next table.
void TestPageEngine::wrappedRowsTakeTheirHeight()
{
    if (QStandardPaths::findExecutable("pdftotext").isEmpty())
        QSKIP("poppler-utils (pdftotext) is not installed");
    // Thirty lines with subtotals and an end subtotal: 29 slots, of which the subtotal takes one,
    // leaving 28 for data.
    const ReportLayout layout = makeLayout(30, false, true, true, false);
    ReportGrid grid = makeGrid(27); // with the subtotal, 28 rows fill a table exactly
    // Eighty-two characters, ending in "终点", so the last wrapped line can be recognised in the PDF
    // text.
    const QString wrapped = QStringLiteral("甲乙丙丁戊己庚辛壬癸").repeated(8) + "终点";
    // setCell takes the column first: the long text goes into column 0 of row 3.
    grid.setCell(0, 3, wrapped);
    PageEngine engine(layout);
    engine.setGrid(&grid);
    engine.CalcPageCount();
    const int span = engine.rowSpan(3);
    QVERIFY2(span >= 3, qPrintable(QString::number(span)));
    QCOMPARE(engine.rowSpan(4), 1);
    QCOMPARE(engine.PageCount(), 2);
    int taken = 0;
    const QVector<Slot> first = engine.planTable(1);
    for (const Slot &slot : first)
        taken += slot.span;
    // However the slots are split, their spans must add up to the table's 29 lines.
    QCOMPARE(taken, 29); // the table keeps its height
    QCOMPARE(first.last().kind, SlotKind::Subtotal);
    const int lastOnFirst = first.at(first.size() - 2).row;
    // Rows 1 to n take 28 slots when row 3 takes `span` of them: n − 1 + span = 28, so n = 29 −
    // span.
    QCOMPARE(lastOnFirst, 29 - span); // 28 slots for data: the wrapped row takes `span`
    QCOMPARE(describe(engine.planTable(2)),
             QStringLiteral("D%1-27 E%2-27").arg(lastOnFirst + 1).arg(lastOnFirst + 1));

    QTemporaryDir dir;
    PrintJob job;
    job.OutputFile = dir.filePath("wrapped.pdf");
    engine.BeginPrint(job);
    // With "-" as output, pdftotext writes the text to standard output. Whitespace is then
    // removed, so the lines of a wrapped cell read as one string.
    QString text = pdfTool("pdftotext", {job.OutputFile, "-"});
    text.remove(QRegularExpression("\\s"));
    QVERIFY2(text.contains("终点"), qPrintable(text)); // the last wrapped line is printed too
    QVERIFY(text.contains("行27"));
}

void TestPageEngine::drawsOnAnyDeviceAtAnyZoom()
{
    // Twelve lines with two header rows, carry lines, subtotals, an end subtotal and null lines.
    // PageGridNum 2 with a gap of 5 puts two table blocks on each page.
    ReportLayout layout = makeLayout(12, true, true, true, false, true);
    layout.settings.PageGridNum = 2;
    layout.settings.PageGridSpace = 5;
    layout.cols[0].Merge = 1;
    layout.cols[2].Merge = 2;
    layout.heads << HeadRec{
        true, true, ReportFont{"宋体", 16, 255, true}, 12, 0, AlignCenter, "报表 %g/%G", {}};
    layout.feet << HeadRec{true, true, ReportFont(), 8, 5, AlignRight, "第%p页 共%P页", {}};
    layout.lines << LineRec{true, false, 0, 0, 100, 0, 2, 255};
    layout.texts << TextRec{true, false, 10, 2, 80, 8, "文字 %p", ReportFont(), AlignCenter, false};
    const ReportGrid grid = makeGrid(40, 2);
    PageEngine engine(layout);
    engine.setGrid(&grid);
    engine.setMode(1);
    QStringList status;
    // Each status message is recorded as "<panel>:<text>", so the panel and the text can be
    // checked together.
    engine.onStatus = [&](int panel, const QString &text) {
        status << QString::number(panel) + ':' + text;
    };
    // The zoom shown in status panel 2 comes from PreviewZoom (50%), not from the zoom passed to
    // Report.
    engine.PreviewZoom = 0.5;
    for (double zoom : {0.25, 1.0, 2.0}) {
        // The page size grows with the zoom. The image is made to match and given a 96 dpi
        // resolution, the same as the geometry asked for below.
        const QSizeF size = engine.pageSize(96, 96, zoom);
        QImage image(size.toSize(), QImage::Format_RGB32);
        image.setDotsPerMeterX(int(96 / 0.0254));
        image.setDotsPerMeterY(int(96 / 0.0254));
        QPainter painter(&image);
        engine.CurPage = 2;
        engine.Report(painter, zoom);
        painter.end();
        // Something was drawn in both table blocks.
        const PageGeometry g = engine.geometry(96, 96, zoom);
        // Every line and every second pixel column across the printable width is checked for any
        // pixel that is not white.
        const auto inked = [&](double top, double bottom) {
            for (int y = int(top) + 1; y < int(bottom) - 1; y += 1)
                for (int x = int(g.LM); x < int(g.LM + g.PWid); x += 2)
                    if (image.pixel(x, y) != qRgb(255, 255, 255))
                        return true;
            return false;
        };
        QVERIFY(inked(g.BT(1), g.BT(1) + g.BH));
        QVERIFY(inked(g.BT(2), g.BT(2) + g.BH));
    }
    // Only the first two messages are checked: page 2 of 3 in panel 1 and the zoom in panel 2.
    QCOMPARE(status.at(0), QStringLiteral("1:共3页，当前第2页"));
    QCOMPARE(status.at(1), QStringLiteral("2:当前显示比例：50%"));
}

void TestPageEngine::overPrintDrawsOnlyFlaggedItems()
{
    // Empty data cells: whatever is inked comes from rules, captions, heads, lines or texts.
    QVector<QStringList> rows{{"名称", "数量"}};
    // Five empty data rows, so no data text can account for ink.
    for (int i = 0; i < 5; ++i)
        rows << QStringList{QString(), QString()};
    const ReportGrid grid(rows, 1);
    ReportLayout layout;
    layout.makeColumns(grid.captions(), grid.shownColumns());
    layout.settings.OverPrint = true;
    layout.settings.OverPrintColCap = false;
    layout.heads << HeadRec{true, false, ReportFont(), 10, 0, AlignCenter, "不套打的标题", {}};
    layout.lines << LineRec{true, false, 0, 0, 100, 0, 2, 0};
    // This text's last flag is set, yet the first render below is still all white with OverPrint
    // on.
    layout.texts << TextRec{true,           false,        0,         0,   50, 8,
                            "不套打的文字", ReportFont(), AlignLeft, true};
    PageEngine engine(layout);
    engine.setGrid(&grid);
    // Each render draws the page once at zoom 1, 96 dpi, and reports whether nothing at all was
    // drawn. The layout changes between calls take effect on the same engine.
    const auto render = [&] {
        const QSizeF size = engine.pageSize(96, 96, 1);
        QImage image(size.toSize(), QImage::Format_RGB32);
        image.setDotsPerMeterX(int(96 / 0.0254));
        image.setDotsPerMeterY(int(96 / 0.0254));
        QPainter painter(&image);
        engine.Report(painter, 1);
        painter.end();
        QImage white(image.size(), QImage::Format_RGB32);
        white.fill(Qt::white);
        return image == white;
    };
    // With OverPrint on and nothing flagged, neither the rules nor the captions, heads, lines or
    // texts leave ink.
    QVERIFY(render());
    layout.settings.OverPrintColCap = true; // captions only
    QVERIFY(!render());
    layout.settings.OverPrintColCap = false;
    // Flagging the heading alone is enough to put ink on the page.
    layout.heads[0].OverPrint = true;
    QVERIFY(!render());
    layout.heads[0].OverPrint = false;
    layout.settings.OverPrint = false; // rules, heads, lines and texts
    QVERIFY(!render());
}

void TestPageEngine::pdfOfThreePages()
{
    if (QStandardPaths::findExecutable("pdfinfo").isEmpty() ||
        QStandardPaths::findExecutable("pdftotext").isEmpty())
        QSKIP("poppler-utils (pdfinfo, pdftotext) is not installed");
    ReportLayout layout = makeLayout(10, true, true, true, false);
    layout.settings.PaperWidth = 176; // B5
    layout.settings.PaperHeight = 250;
    layout.settings.PrintZero = false;
    // The foot shows "第%p页 共%P页" on each page, so every page's number and the total of 3 can be
    // checked in the text.
    layout.feet << HeadRec{true, true, ReportFont(), 8, 0, AlignCenter, "第%p页 共%P页", {}};
    const ReportGrid grid = makeGrid(16);
    PageEngine engine(layout);
    engine.setGrid(&grid);
    // CurPage is set before printing so the test can check that printing every page leaves it at
    // 2.
    engine.CurPage = 2;
    QTemporaryDir dir;
    PrintJob job;
    job.OutputFile = dir.filePath("three.pdf");
    // BeginPrint returns the file it wrote.
    QCOMPARE(engine.BeginPrint(job), job.OutputFile);
    QCOMPARE(engine.CurPage, 2);

    const QString info = pdfTool("pdfinfo", {job.OutputFile});
    QVERIFY2(info.contains(QRegularExpression("Pages:\\s+3\\n")), qPrintable(info));
    const QRegularExpressionMatch size =
        QRegularExpression("Page size:\\s+([\\d.]+) x ([\\d.]+) pts").match(info);
    QVERIFY(size.hasMatch());
    // Paper in millimetres becomes points at 72 per inch: 176 mm gives about 498.9 pt and 250 mm
    // about 708.7 pt, within 1 pt.
    QVERIFY(qAbs(size.captured(1).toDouble() - 176 / 25.4 * 72) < 1);
    QVERIFY(qAbs(size.captured(2).toDouble() - 250 / 25.4 * 72) < 1);

    const QString text = pdfTool("pdftotext", {"-layout", job.OutputFile, "-"});
    // pdftotext ends each page with a form feed, so splitting on it gives one string a page.
    const QStringList pages = text.split(QChar('\f'), Qt::SkipEmptyParts);
    QCOMPARE(pages.size(), 3);
    // Nine slots a table: table 1 holds rows 1-7 and 过次页, table 2 holds 承前页, rows 8-13 and 过次页,
    // and table 3 holds 承前页 and rows 14-16.
    QVERIFY(!pages[0].contains("承前页") && pages[0].contains("过次页"));
    QVERIFY(pages[1].contains("承前页") && pages[1].contains("过次页"));
    QVERIFY(pages[2].contains("承前页") && !pages[2].contains("过次页"));
    for (int p = 0; p < 3; ++p) {
        QVERIFY2(pages[p].contains("本页小计"), qPrintable(pages[p]));
        QVERIFY(pages[p].contains(QStringLiteral("第%1页 共3页").arg(p + 1)));
        QVERIFY(pages[p].contains("0000")); // a code, not a zero to blank
    }
    // Page 1's subtotal, 1+2+…+7, is 28.
    QVERIFY(pages[0].contains("28")); // 1+...+7
    QVERIFY(pages[2].contains("行16"));
}

void TestPageEngine::printKindsAndRanges()
{
    if (QStandardPaths::findExecutable("pdfinfo").isEmpty())
        QSKIP("poppler-utils (pdfinfo) is not installed");
    const ReportLayout layout = makeLayout(10, false, false, false, false);
    // Ten lines less one header leave 9 rows a table, and nothing else takes a slot, so 45 rows
    // make 5 pages.
    const ReportGrid grid = makeGrid(45); // 5 pages
    PageEngine engine(layout);
    engine.setGrid(&grid);
    QTemporaryDir dir;
    struct Case
    {
        int from, to, kind, pages;
    };
    // From 0 to 0 prints all 5 pages, and 4 to 9 stops at the last page, giving pages 4 and 5.
    // Kinds 1 and 2 over pages 2-5 each print two of those four pages.
    for (const Case &c : {Case{2, 5, 2, 2}, Case{2, 5, 1, 2}, Case{0, 0, 0, 5}, Case{4, 9, 0, 2}}) {
        PrintJob job;
        job.FromPage = c.from;
        job.ToPage = c.to;
        job.Kind = c.kind;
        job.OutputFile =
            dir.filePath(QStringLiteral("k%1-%2-%3.pdf").arg(c.from).arg(c.to).arg(c.kind));
        engine.BeginPrint(job);
        const QString info = pdfTool("pdfinfo", {job.OutputFile});
        QVERIFY2(info.contains(QRegularExpression(QStringLiteral("Pages:\\s+%1\\n").arg(c.pages))),
                 qPrintable(job.OutputFile + info));
    }
}

namespace {
// A PDF writer whose paper runs out after the first page.
class NoNewPageWriter : public QPdfWriter
{
public:
    using QPdfWriter::QPdfWriter;
    // Reporting that no new page could be started makes the print fail once it needs its second
    // page.
    bool newPage() override { return false; }
};
} // namespace

// Printer failures carry the platform's printer texts; the current page is restored and the
// next job runs.
void TestPageEngine::printerErrors_data()
{
    QTest::addColumn<QString>("failure");
    QTest::addColumn<QString>("text");
    // Each row names how printing fails and the platform printer text the thrown EHPrinter must
    // carry.
    QTest::newRow("cannot open") << "open" << PrinterNotValidText;
    QTest::newRow("no new page") << "newPage" << NotPrintingText;
    QTest::newRow("second job") << "nested" << PrintingInProgressText;
}

void TestPageEngine::printerErrors()
{
    QFETCH(QString, failure);
    QFETCH(QString, text);
    const ReportLayout layout = makeLayout(10, false, false, false, false);
    const ReportGrid grid = makeGrid(45);
    PageEngine engine(layout);
    engine.setGrid(&grid);
    // CurPage is set to 3 so the test can check it is restored after the failure.
    engine.CurPage = 3;
    QTemporaryDir dir;
    PrintJob job;
    job.OutputFile = dir.filePath("report.pdf");
    QString thrown;
    try {
        if (failure == "open") {
            // A folder that does not exist cannot be opened for the PDF.
            job.OutputFile = QStringLiteral("/nonexistent-folder/sub/report.pdf");
            engine.BeginPrint(job);
        } else if (failure == "newPage") {
            NoNewPageWriter writer(dir.filePath("short.pdf"));
            // The writer is handed straight to printPages, so the failure comes from newPage
            // rather than from opening a file.
            engine.printPages(writer, 1, 5, 0, 100);
        } else {
            // A job started while one prints (here from the status callback of a page).
            PageEngine other(layout);
            other.setGrid(&grid);
            // While the outer job prints, its status callback starts a job on a second engine.
            // That inner BeginPrint must throw, and the exception leaves through the outer
            // BeginPrint.
            engine.onStatus = [&](int, const QString &) {
                PrintJob inner;
                inner.OutputFile = dir.filePath("inner.pdf");
                other.BeginPrint(inner);
            };
            engine.BeginPrint(job);
        }
    } catch (const EHPrinter &e) {
        thrown = e.message();
    }
    // If nothing was thrown, `thrown` stays empty and this comparison fails.
    QCOMPARE(thrown, text);
    QCOMPARE(engine.CurPage, 3);
    // After any of the failures, no print job may be left marked as running.
    QVERIFY(!THPrinter::printing());
    // The callback is cleared so the job below does not start a nested job again.
    engine.onStatus = nullptr;
    job.OutputFile = dir.filePath("after.pdf");
    // A job after the failure must run and return its own file path.
    QCOMPARE(engine.BeginPrint(job), job.OutputFile);
}

QTEST_MAIN(TestPageEngine)
#include "tst_pageengine.moc"
