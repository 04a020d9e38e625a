// Printers and paper forms: the list, the paper forms with the user-defined paper, the
// matching rule and the name look-up. Without a printer installed the PDF entry stands in.
#include "Printers.h"

#include <QPrinterInfo>
#include <QtTest>

// Three of these tests skip when a real printer is installed, because only the PDF entry's paper
// forms are fixed enough to compare against exact values.
class TestPrinters : public QObject
{
    Q_OBJECT

private slots:
    void listAndCurrentPrinter();
    void userPaperAddedOnce();
    void matching_data();
    void matching();
    void nameLookupIgnoresCase();
    void invalidIndexRaises();
};

void TestPrinters::listAndCurrentPrinter()
{
    THPrinter printer;
    const QStringList list = printer.Printers();
    QVERIFY(!list.isEmpty());
    // With no printer installed, the list must be exactly the PDF entry, selected at index 0.
    // Otherwise the test only checks that the system's default printer is the current one, and
    // only when a default exists.
    if (QPrinterInfo::availablePrinterNames().isEmpty()) {
        QCOMPARE(list, QStringList{THPrinter::PdfPrinterName});
        QCOMPARE(printer.PrinterIndex(), 0);
        QVERIFY(printer.isPdf());
    } else if (!QPrinterInfo::defaultPrinterName().isEmpty()) {
        QCOMPARE(printer.printerName(), QPrinterInfo::defaultPrinterName());
    }
}

void TestPrinters::userPaperAddedOnce()
{
    THPrinter printer;
    if (!printer.isPdf())
        QSKIP("a real printer is installed; its forms are the driver's");
    // Counting by name shows the user-defined form appears once. PaperForms must then give an
    // equal list on a second call and after reselecting index 0, so neither of these adds another
    // copy.
    const QVector<TPaperFormItem> first = printer.PaperForms();
    const auto users = std::count_if(first.cbegin(), first.cend(), [](const TPaperFormItem &i) {
        return i.Name == UserPaperName;
    });
    QCOMPARE(users, 1);
    const TPaperFormItem *user = printer.formByName(UserPaperName);
    QVERIFY(user && user->Custom);
    QCOMPARE(user->PaperId, UserPaperId);
    // Widths here are ten units per millimetre, as A4's 2100 x 2970 in nameLookupIgnoresCase
    // shows.
    QCOMPARE(user->Width, 2100); // the physical page
    QCOMPARE(printer.PaperForms(), first);
    printer.setPrinterIndex(0);
    QCOMPARE(printer.PaperForms(), first);
}

void TestPrinters::matching_data()
{
    QTest::addColumn<double>("width");
    QTest::addColumn<double>("height");
    QTest::addColumn<int>("paperId");
    QTest::addColumn<QSizeF>("pageMm");
    // Each row gives a size in millimetres, the paper id matchPaper must return, and the
    // millimetre size pageSizeFor must produce.
    QTest::newRow("A4") << 210.0 << 297.0 << 9 << QSizeF(210, 297);
    // Letter is 215.9 x 279.4 mm, and its whole-millimetre size still matches id 1. The page
    // returned is Letter's exact size, not the size given.
    QTest::newRow("Letter by whole mm") << 215.0 << 279.0 << 1 << QSizeF(215.9, 279.4);
    // Half a millimetre more than A4 matches nothing and gives id 256. The page comes back 211
    // wide, so the fraction goes to a whole millimetre.
    QTest::newRow("a fraction matches nothing") << 210.5 << 297.0 << 256 << QSizeF(211, 297);
    QTest::newRow("user size") << 100.0 << 150.0 << 256 << QSizeF(100, 150);
}

void TestPrinters::matching()
{
    QFETCH(double, width);
    QFETCH(double, height);
    QFETCH(int, paperId);
    QFETCH(QSizeF, pageMm);
    THPrinter printer;
    if (!printer.isPdf())
        QSKIP("a real printer is installed; its forms are the driver's");
    QCOMPARE(printer.matchPaper(width, height), paperId);
    const QSizeF got = printer.pageSizeFor(width, height).size(QPageSize::Millimeter);
    // The 0.2 mm tolerance allows for converting the page size to millimetres. On failure, the
    // message prints the size actually obtained.
    QVERIFY2(qAbs(got.width() - pageMm.width()) < 0.2 && qAbs(got.height() - pageMm.height()) < 0.2,
             qPrintable(QStringLiteral("%1 x %2").arg(got.width()).arg(got.height())));
}

void TestPrinters::nameLookupIgnoresCase()
{
    THPrinter printer;
    if (!printer.isPdf())
        QSKIP("a real printer is installed; its forms are the driver's");
    // The look-up finds the lower-case "a4" as the form named "A4". An unknown name gives a null
    // pointer rather than an exception.
    const TPaperFormItem *a4 = printer.formByName(QStringLiteral("a4"));
    QVERIFY(a4);
    QCOMPARE(a4->Name, QStringLiteral("A4"));
    QCOMPARE(a4->Width, 2100);
    QCOMPARE(a4->Height, 2970);
    QVERIFY(!printer.formByName(QStringLiteral("no such paper")));
}

void TestPrinters::invalidIndexRaises()
{
    THPrinter printer;
    try {
        // Printers().size() is one past the last valid index, so setPrinterIndex must throw
        // EHPrinter; QFAIL is reached only if it returns. A look-up by an unknown name instead
        // reports failure by returning false.
        printer.setPrinterIndex(printer.Printers().size());
        QFAIL("an invalid printer was selected");
    } catch (const EHPrinter &e) {
        QCOMPARE(e.message(), QStringLiteral("Printer selected is not valid"));
    }
    QVERIFY(!printer.selectPrinter(QStringLiteral("no such printer")));
}

QTEST_MAIN(TestPrinters)
#include "tst_printers.moc"
