// The report window headless: preview paging and zoom, printing ranges into PDF files through
// the print dialogs, direct printing, layouts saved and listed again, the number box, and the
// HTML and Excel exports.
#include "FileDialogs.h"
#include "Messages.h"
#include "Modal.h"
#include "NumberBox.h"
#include "Print.h"
#include "PrintDialogs.h"
#include "Printers.h"
#include "SampleGrid.h"

#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QListWidget>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QToolButton>
#include <QXmlStreamReader>
#include <QtTest>

namespace {

// `data` data rows under one caption row; column 2 holds codes, column 4 is hidden.
ReportGrid makeGrid(int data, int cols = 5)
{
    // Each cell reads "row-column", and the HTML export test shows data rows counted from 1, so
    // the first data row holds "1-0", "1-2" and so on. Only the default five-column grid hides
    // anything: setShown(1, false) drops the second column, which is why that export lists
    // captions 列0, 列2, 列3 and 列4.
    ReportGrid grid =
        sampleGrid(data, cols, [](int i, int c) { return QStringLiteral("%1-%2").arg(i).arg(c); });
    if (cols == 5)
        grid.setShown(1, false);
    return grid;
}

// `data` rows of `cols` columns as a query window hands them over: a code, a name, then
// amounts, the last row their totals; a few texts stand out by their width.
ReportGrid amountGrid(int data, int cols)
{
    // Row i takes names[i % 4], so neighbouring rows alternate between long and short texts of
    // mixed scripts, which gives the fitting test uneven widths to measure.
    const QStringList names{QStringLiteral("黄金饰品加工"), QStringLiteral("银"),
                            QStringLiteral("Alpha-7 widget"), QStringLiteral("铂金WWW")};
    // One row more than asked for: rows numbered up to `data` carry figures, and the row numbered
    // past `data` becomes the totals row.
    return sampleGrid(data + 1, cols, [data, names](int i, int c) {
        // The code column pads the row number to five digits, so row 42 reads "材料00042"; the
        // totals row shows "合计" there instead.
        if (c == 0)
            return i > data ? QStringLiteral("合计")
                            : QStringLiteral("材料%1").arg(i, 5, 10, QLatin1Char('0'));
        if (c == 1)
            return i > data ? QString() : names.at(i % names.size());
        // All amount cells of the totals row hold the same text, whatever the column.
        if (i > data)
            return QStringLiteral("9876.5");
        // Worked example: row 3, column 2 gives (111 + 22) % 100000 = 133, which is 1.33 and is
        // shown with two decimals. Row 7 is negated, giving "-2.81". Row 5 keeps one decimal, so
        // 2.18 becomes "2.2". The modulo keeps every amount below 1000.
        const double v = ((i * 37 + c * 11) % 100000) / 100.0;
        return QString::number(i % 7 == 0 ? -v : v, 'f', i % 5 == 0 ? 1 : 2);
    });
}

// Runs a helper program and waits up to 30 seconds for it. It returns only what was written to
// standard output, decoded as UTF-8. The exit code and standard error are dropped, so a missing
// program simply yields empty text to the parsers below.
QString run(const QString &program, const QStringList &args)
{
    QProcess p;
    p.start(program, args);
    p.waitForFinished(30000);
    return QString::fromUtf8(p.readAllStandardOutput());
}

// Works the print dialog: "确定" clicked; `stayed` says whether the dialog stayed open.
std::function<int(QDialog *)> printWithOk(bool &stayed)
{
    // The lambda holds `stayed` by reference, so the caller's bool must outlive the hook.
    // Visibility is read straight after the click: a dialog that accepted has closed, while one
    // that refused its input is still shown. The dialog's own result is returned as the hook's
    // answer.
    return [&stayed](QDialog *dialog) {
        auto *print = qobject_cast<TFrmBeginPrint *>(dialog);
        if (!print)
            return int(QDialog::Rejected);
        print->BtnOk->click();
        stayed = dialog->isVisible();
        return dialog->result();
    };
}

// Reads the "Pages:" line of pdfinfo's report. It returns -1 when there is no such line, for
// example when the file is absent, and no test expects that value.
int pdfPages(const QString &file)
{
    const QString info = run(QStringLiteral("pdfinfo"), {file});
    const QRegularExpressionMatch m =
        QRegularExpression(QStringLiteral("Pages:\\s+(\\d+)")).match(info);
    return m.hasMatch() ? m.captured(1).toInt() : -1;
}

// One cell of an .xlsx sheet as Excel reads it: its type ("n" number, "s" shared string),
// its stored value (the text itself for strings) and its number format.
struct XlsxCell
{
    QString type;
    QString value;
    QString format;
};

// Three passes over the unzipped workbook. Shared strings are read first, then styles, which map
// each style index to a format code, and finally the sheet, whose cells are resolved through both
// lists.
QMap<QString, XlsxCell> xlsxCells(const QString &file)
{
    // Strings are collected in the order of their <t> elements. Their positions match the
    // shared-string numbers as long as each entry holds a single <t>.
    QStringList strings;
    QXmlStreamReader s(run(QStringLiteral("unzip"), {"-p", file, "xl/sharedStrings.xml"}));
    while (!s.atEnd())
        if (s.readNext() == QXmlStreamReader::StartElement && s.name() == u"t")
            strings << s.readElementText();
    // Number formats: Excel's built-in ones by id, the workbook's own from styles.xml.
    QMap<int, QString> codes{{0, "General"}, {1, "0"}, {2, "0.00"}};
    // One entry per <xf> inside <cellXfs>, in file order, so a cell's "s" attribute indexes this
    // list directly.
    QStringList xfFormats;
    QXmlStreamReader st(run(QStringLiteral("unzip"), {"-p", file, "xl/styles.xml"}));
    // <cellStyleXfs> also contains <xf> elements. The flag keeps those out of the list, or every
    // style index after them would shift.
    bool inXfs = false;
    while (!st.atEnd()) {
        const auto token = st.readNext();
        if (token == QXmlStreamReader::StartElement && st.name() == u"numFmt")
            codes[st.attributes().value("numFmtId").toInt()] =
                st.attributes().value("formatCode").toString();
        // This line sees both the start and the end element of cellXfs: the start sets the flag
        // and the end clears it.
        if (st.name() == u"cellXfs")
            inXfs = token == QXmlStreamReader::StartElement;
        if (token == QXmlStreamReader::StartElement && inXfs && st.name() == u"xf")
            xfFormats << codes.value(st.attributes().value("numFmtId").toInt());
    }
    QMap<QString, XlsxCell> cells;
    QXmlStreamReader x(run(QStringLiteral("unzip"), {"-p", file, "xl/worksheets/sheet1.xml"}));
    // `ref` carries the cell reference from a <c> element down to its <v> child, which has no
    // reference of its own.
    QString ref;
    while (!x.atEnd()) {
        if (x.readNext() != QXmlStreamReader::StartElement)
            continue;
        if (x.name() == u"c") {
            ref = x.attributes().value("r").toString();
            XlsxCell &cell = cells[ref];
            cell.type = x.attributes().value("t").toString();
            // A cell without a "t" attribute is numeric in SpreadsheetML, so it is recorded as "n"
            // to compare like the explicit types.
            if (cell.type.isEmpty())
                cell.type = QStringLiteral("n");
            // Without an "s" attribute toInt() gives 0, so such a cell takes the format of the
            // first style.
            cell.format = xfFormats.value(x.attributes().value("s").toInt());
        } else if (x.name() == u"v") {
            XlsxCell &cell = cells[ref];
            cell.value = x.readElementText();
            // For shared strings the stored value is an index, and it is swapped for the text. An
            // index outside the list yields empty text.
            if (cell.type == u"s")
                cell.value = strings.value(cell.value.toInt());
        }
    }
    return cells;
}

template <typename T> T *child(QObject *parent, const char *name)
{
    // findChild searches recursively by objectName. The warning names the missing control so that
    // a later null check can be traced back to it.
    T *w = parent->findChild<T *>(QString::fromLatin1(name));
    if (!w)
        qWarning() << "no control" << name;
    return w;
}

void click(QObject *parent, const char *name)
{
    QToolButton *b = child<QToolButton>(parent, name);
    // QVERIFY returns from this helper only. The test is marked failed, but the caller's following
    // lines still run.
    QVERIFY(b);
    b->click();
}

void trigger(QObject *parent, const char *name)
{
    QAction *a = child<QAction>(parent, name);
    QVERIFY(a);
    a->trigger();
}

} // namespace

// Drives the report window without a user. Modal dialogs, message boxes and file dialogs are
// answered through hook objects. Results are checked on the files written: PDFs through pdfinfo,
// and xlsx files through unzip.
class TestPrint : public QObject
{
    Q_OBJECT

private:
    // Becomes HOME and the config home in initTestCase. The documents folder, the layout database
    // and the exported files therefore all live here and vanish with the test object.
    QTemporaryDir m_home;
    // Every report built through makeReport shares this layout database, so layouts saved by one
    // test are still present in later ones. This is why the layout tests each use their own module
    // name.
    QString wayFile() const { return m_home.filePath(QStringLiteral("PrintWay.db")); }
    QString documents() const { return m_home.filePath(QStringLiteral("Documents")); }
    // Lists only file names directly inside the documents folder, relative to it.
    QStringList pdfFiles() const
    {
        return QDir(documents()).entryList({QStringLiteral("*.pdf")}, QDir::Files);
    }
    void clearDocuments() { QDir(documents()).removeRecursively(); }

    // A second-edition report over `rows` data rows, initialised.
    std::unique_ptr<TFrmPrint> makeReport(int rows, const QString &module = QStringLiteral("测试"),
                                          ReportEdition edition = ReportEdition::Second)
    {
        // Adds a title and a footer, then the data, then the module name, and calls Initialize
        // last. Every test keeps this order, because a reopened window must list the layouts saved
        // under the same module.
        auto frm = std::make_unique<TFrmPrint>(nullptr, edition, wayFile());
        ReportFont title;
        title.Size = 20;
        title.Bold = true;
        title.Color = 0x0000FF;
        // The title contains <, > and &, which the HTML export test expects escaped as entities.
        frm->AddHead(true, title, 20, 0, AlignCenter, QStringLiteral("报表<标题>&"));
        // The footer's %P and %p show up as page counts in the preview status ("共3页" for 60 rows),
        // but the HTML export writes them literally.
        frm->AddFoot(true, ReportFont(), 10, 0, AlignCenter, QStringLiteral("共%P页 第%p页"));
        frm->SetDataSource(makeGrid(rows));
        frm->ModuleName = module;
        frm->Initialize();
        return frm;
    }

private slots:
    void initTestCase()
    {
        // HOME and XDG_CONFIG_HOME are switched before any report exists, so no file under the
        // real user's folders is read or written.
        QVERIFY(m_home.isValid());
        qputenv("HOME", m_home.path().toUtf8());
        qputenv("XDG_CONFIG_HOME", m_home.filePath(QStringLiteral(".config")).toUtf8());
        // A QSKIP in initTestCase skips every test of the class, not just this one.
        if (QStandardPaths::findExecutable(QStringLiteral("pdfinfo")).isEmpty())
            QSKIP("poppler-utils (pdfinfo) is not installed");
    }

    void previewPagesAndZoom()
    {
        // 60 data rows make three pages under the built-in layout.
        auto frm = makeReport(60);
        QCOMPARE(frm->PageCount(), 3);
        MessageHook messages;
        // Only the report window itself is handled; any other modal dialog is rejected at once.
        ModalHook modal([&](QDialog *dialog) {
            if (dialog != frm.get())
                return int(QDialog::Rejected);
            // grab() renders the window before the first status text is read.
            dialog->grab();
            // QCOMPARE and QVERIFY return void on failure, which would not compile inside the
            // int-returning hook. Running them in an inner void lambda lets a failure leave only
            // that lambda.
            [&] {
                QCOMPARE(frm->statusText(1), QStringLiteral("共3页，当前第1页"));
                // Three Next clicks from page 1 of 3 reach page 2, then page 3, and the third
                // click must leave the view on page 3.
                click(dialog, "TbNext");
                click(dialog, "TbNext");
                click(dialog, "TbNext");
                QCOMPARE(frm->CurPage(), 3);
                click(dialog, "TbPrevious");
                QCOMPARE(frm->CurPage(), 2);
                click(dialog, "TbFirst");
                QCOMPARE(frm->CurPage(), 1);
                click(dialog, "TbLast");
                dialog->grab();
                QCOMPARE(frm->statusText(1), QStringLiteral("共3页，当前第3页"));

                // The page fits the view: its height or width fills the view less 20 pixels.
                const double fitted = frm->zoom();
                const QSize view = child<QWidget>(dialog, "ScrBxMain")->size();
                // The fitted zoom is taken from the view size, so only a range is checked. The
                // 30-pixel allowance covers the 20 pixels the fit leaves free.
                QVERIFY(fitted > 0.2 && fitted < 1);
                QVERIFY(frm->pageSize().height() >= view.height() - 30 ||
                        frm->pageSize().width() >= view.width() - 30);
                click(dialog, "TbZoonIn");
                // From the fitted zoom below 1, zooming in doubles it; from 1, zooming out halves
                // it to 0.5.
                QCOMPARE(frm->zoom(), fitted * 2);
                trigger(dialog, "Mnu100");
                QCOMPARE(frm->zoom(), 1.0);
                click(dialog, "TbZoonOut");
                QCOMPARE(frm->zoom(), 0.5);
                click(dialog, "TbZoonOut"); // below 1: only the cursor
                QCOMPARE(frm->zoom(), 0.5);
                QCOMPARE(frm->pageCursor(), 11);
                trigger(dialog, "Mnu200");
                QCOMPARE(frm->zoom(), 2.0);
                QCOMPARE(frm->pageCursor(), 12);
                dialog->grab();
                QCOMPARE(frm->statusText(2), QStringLiteral("当前显示比例：200%"));
                click(dialog, "TbZoonIn"); // above 1: only the cursor
                QCOMPARE(frm->zoom(), 2.0);
                trigger(dialog, "Mnu25");
                QCOMPARE(frm->zoom(), 0.25);
                QCOMPARE(frm->pageCursor(), 11);
            }();
            // Accepting closes the preview, so ShowModal returns.
            return int(QDialog::Accepted);
        });
        frm->ShowModal();
        QCOMPARE(modal.shown, 1);
        // On failure the joined texts of any unexpected messages become the report.
        QVERIFY2(messages.messages.isEmpty(), qPrintable(messages.texts().join('|')));
    }

    // The preview fits the screen's work area with its frame, whatever its toolbar and
    // status bar would ask for: the status bar and the scroll bars stay in sight.
    void previewFitsTheScreen()
    {
        auto frm = makeReport(60);
        ModalHook modal([&](QDialog *dialog) {
            [&] {
                // Geometry is only meaningful once the window is really shown, so the test waits
                // for it to be exposed first.
                QVERIFY(QTest::qWaitForWindowExposed(dialog));
                const QRect available = dialog->screen()->availableGeometry();
                // The whole frame must lie inside the available area and start at its top-left
                // corner. The status bar is then checked separately in global coordinates.
                QVERIFY(available.contains(dialog->frameGeometry()));
                QCOMPARE(dialog->frameGeometry().topLeft(), available.topLeft());
                QWidget *status = child<QWidget>(dialog, "StbMain");
                QVERIFY(status->isVisible());
                QVERIFY(
                    available.contains(QRect(status->mapToGlobal(QPoint(0, 0)), status->size())));
            }();
            return int(QDialog::Rejected);
        });
        frm->ShowModal();
        QCOMPARE(modal.shown, 1);
    }

    void fullEditionZoomToggles()
    {
        auto frm = makeReport(10, QStringLiteral("测试"), ReportEdition::Full);
        // Below 1 the zoom doubles, from 1 on it halves: 0.6 gives 1.2 and then 0.6 again.
        auto toggled = [](double z) { return z >= 1 ? z / 2 : z * 2; };
        // The Full edition starts fitted below 1 as well.
        const double fitted = frm->zoom();
        QVERIFY(fitted < 1);
        // The click handlers are called directly here, without finding the buttons.
        frm->TbZoonInClick();
        QCOMPARE(frm->zoom(), fitted * 2);
        frm->TbZoonOutClick();
        QCOMPARE(frm->zoom(), toggled(fitted * 2));
    }

    void printRange_data()
    {
        // kind is the CmbPrint index: 0 all pages, 1 odd pages, 2 even pages.
        QTest::addColumn<QString>("range"); // all, cur, group
        QTest::addColumn<int>("from");
        QTest::addColumn<int>("to");
        QTest::addColumn<int>("kind");
        QTest::addColumn<int>("copies");
        QTest::addColumn<int>("pages");
        QTest::newRow("all") << "all" << 0 << 0 << 0 << 1 << 3;
        // Two copies of the three pages give a six-page PDF.
        QTest::newRow("all, two copies") << "all" << 0 << 0 << 0 << 2 << 6;
        QTest::newRow("current") << "cur" << 0 << 0 << 0 << 1 << 1;
        QTest::newRow("2 to 3") << "group" << 2 << 3 << 0 << 1 << 2;
        // Of pages 1 to 3, the odd ones are 1 and 3 (two pages) and the only even one is 2. Page 1
        // alone holds no even page, so that row expects no file at all.
        QTest::newRow("odd") << "all" << 0 << 0 << 1 << 1 << 2;
        QTest::newRow("even") << "all" << 0 << 0 << 2 << 1 << 1;
        QTest::newRow("1 to 1, even: nothing") << "group" << 1 << 1 << 2 << 1 << 0;
    }

    void printRange()
    {
        QFETCH(QString, range);
        QFETCH(int, from);
        QFETCH(int, to);
        QFETCH(int, kind);
        QFETCH(int, copies);
        QFETCH(int, pages);
        // Each data row starts from an empty folder, so pdfFiles() sees only this row's output.
        clearDocuments();
        auto frm = makeReport(60);
        // The line width is recorded to check that printing leaves the layout as it found it.
        const int lineWidth = frm->reportLayout().settings.LineWidth;
        MessageHook messages;
        FileDialogHook pdf; // the PDF file is named in the documents folder
        // The queued path is the answer the file dialog hook gives when a PDF name is asked for.
        pdf.answers << documents() + QStringLiteral("/报表.pdf");
        ModalHook modal([&](QDialog *dialog) {
            auto *print = qobject_cast<TFrmBeginPrint *>(dialog);
            if (!print)
                return int(QDialog::Rejected);
            if (range == "cur")
                print->RdoCur->setChecked(true);
            if (range == "group") {
                print->RdoGroup->setChecked(true);
                print->EdtFrom->setText(QString::number(from));
                print->EdtTo->setText(QString::number(to));
            }
            print->CmbPrint->setCurrentIndex(kind);
            print->EdtCopies->setValue(copies);
            print->BtnOk->click();
            return dialog->result();
        });
        // Moving to page 2 first gives "current" its page to print, and lets the test check that
        // printing leaves the view on page 2.
        frm->TbNextClick();
        click(frm.get(), "TbPrint");
        // Only the print dialog may show modally. No other dialog is expected on the way.
        QCOMPARE(modal.classNames, QStringList{"TFrmBeginPrint"});
        QVERIFY2(messages.messages.isEmpty(), qPrintable(messages.texts().join('|')));
        const QStringList files = pdfFiles();
        if (pages == 0) {
            QVERIFY(files.isEmpty());
        } else {
            QCOMPARE(files.size(), 1);
            QCOMPARE(pdfPages(QDir(documents()).filePath(files.first())), pages);
        }
        QCOMPARE(frm->CurPage(), 2);
        QCOMPARE(frm->reportLayout().settings.LineWidth, lineWidth);
    }

    void badRangeIsRefused_data()
    {
        QTest::addColumn<int>("from");
        QTest::addColumn<int>("to");
        // Start page 0 is below 1, 3 to 2 runs backwards, and page 4 lies past the three pages.
        // Each of them must be refused.
        QTest::newRow("0 to 3") << 0 << 3;
        QTest::newRow("3 to 2") << 3 << 2;
        QTest::newRow("2 to 4") << 2 << 4;
    }

    void badRangeIsRefused()
    {
        QFETCH(int, from);
        QFETCH(int, to);
        clearDocuments();
        auto frm = makeReport(60);
        MessageHook messages;
        bool stayed = false;
        ModalHook modal([&](QDialog *dialog) {
            // The base class exposes the range controls of both print dialogs, so the same hook
            // also answers the dialog that OnlyPrint opens later.
            auto *print = qobject_cast<TPrintDialogBase *>(dialog);
            if (!print)
                return int(QDialog::Rejected);
            print->RdoGroup->setChecked(true);
            print->EdtFrom->setText(QString::number(from));
            print->EdtTo->setText(QString::number(to));
            print->BtnOk->click();
            stayed = dialog->isVisible();
            return dialog->result();
        });
        click(frm.get(), "TbPrint");
        // A refused range keeps the dialog open and shows the message, instead of closing it.
        QVERIFY(stayed);
        QCOMPARE(messages.texts(),
                 QStringList{"页码范围必须在1~3之间，并且终止页码大于等于开始页码。"});
        // Direct printing must refuse the same range with the same text, giving a second,
        // identical message.
        frm->OnlyPrint();
        QCOMPARE(messages.texts().size(), 2);
        QCOMPARE(messages.messages.last().text, messages.messages.first().text);
        QVERIFY(pdfFiles().isEmpty());
    }

    void printerFailureLeavesDialogOpen()
    {
        clearDocuments();
        // A plain file stands at the documents folder's path, so no PDF can be created inside it.
        QFile blocker(documents()); // a file where the documents folder should be
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        auto frm = makeReport(10);
        MessageHook messages;
        FileDialogHook pdf; // the PDF file is named in the documents folder
        pdf.answers << documents() + QStringLiteral("/报表.pdf");
        bool stayed = false;
        ModalHook modal(printWithOk(stayed));
        click(frm.get(), "TbPrint");
        QVERIFY(stayed);
        QCOMPARE(messages.messages.size(), 1);
        QCOMPARE(messages.messages.first().kind, QStringLiteral("error"));
        QCOMPARE(messages.messages.first().text, PrinterNotValidText);
        // Removing the blocking file frees the path for the second attempt.
        QFile::remove(documents());
        // The window prints again afterwards.
        pdf.answers << documents() + QStringLiteral("/报表.pdf");
        ModalHook again([&](QDialog *dialog) {
            qobject_cast<TPrintDialogBase *>(dialog)->BtnOk->click();
            return dialog->result();
        });
        click(frm.get(), "TbPrint");
        // The same window, once the path is free, writes exactly one PDF.
        QCOMPARE(pdfFiles().size(), 1);
    }

    // With no printer the pages go into a PDF file: a save dialog asks for it, starting in the
    // documents folder with a proposed name; cancelling it prints nothing and the print
    // dialog stays open.
    void pdfFileIsAskedFor_data()
    {
        QTest::addColumn<bool>("cancel");
        QTest::newRow("named") << false;
        QTest::newRow("cancelled") << true;
    }

    void pdfFileIsAskedFor()
    {
        QFETCH(bool, cancel);
        // Only meaningful when printing falls back to a PDF file, which is the case when THPrinter
        // reports isPdf().
        if (!THPrinter().isPdf())
            QSKIP("a printer is installed");
        clearDocuments();
        const QString chosen = m_home.filePath(QStringLiteral("月报.pdf"));
        // Both data rows share this path, so a file left by the named row is removed before the
        // cancelled row checks it stays absent.
        QFile::remove(chosen);
        auto frm = makeReport(10);
        MessageHook messages;
        FileDialogHook pdf;
        pdf.answers << (cancel ? QString() : chosen);
        bool stayed = false;
        ModalHook modal(printWithOk(stayed));
        click(frm.get(), "TbPrint");
        QCOMPARE(pdf.requests.size(), 1);
        QCOMPARE(pdf.requests.first().kind, QStringLiteral("save"));
        QCOMPARE(pdf.requests.first().filter, QStringLiteral("PDF文件 (*.pdf)"));
        const QFileInfo proposed(pdf.requests.first().proposed);
        // The proposed name sits in the documents folder and starts with "报表-". Only its start and
        // end are compared, because the middle varies.
        QCOMPARE(proposed.absolutePath(), documents());
        QVERIFY2(proposed.fileName().startsWith(QStringLiteral("报表-")) &&
                     proposed.fileName().endsWith(QStringLiteral(".pdf")),
                 qPrintable(proposed.fileName()));
        QVERIFY2(messages.messages.isEmpty(), qPrintable(messages.texts().join('|')));
        QCOMPARE(stayed, cancel);
        QCOMPARE(QFileInfo::exists(chosen), !cancel);
        // The chosen file lies in the home folder, so the documents folder must stay empty in both
        // rows.
        QVERIFY(pdfFiles().isEmpty()); // nothing written behind the user's back
        if (!cancel)
            QCOMPARE(pdfPages(chosen), 1);
    }

    void onlyPrintLoadsTheChosenLayout()
    {
        clearDocuments();
        const QString module = QStringLiteral("直接打印");
        {
            // This scope saves a layout named "十行" for the module and then closes the window. The
            // second window below therefore has to read the layout back from the database.
            auto frm = makeReport(60, module);
            frm->reportLayout().settings.LineNumber = 11; // 10 data rows a page
            // With DefaultWay off, the saved layout does not become the default, so the new window
            // opens with the built-in layout and its three pages.
            frm->reportLayout().settings.DefaultWay = false;
            MessageHook messages;
            ModalHook save([](QDialog *dialog) {
                qobject_cast<TFrmPrintSaveWay *>(dialog)->CmbWay->setEditText("十行");
                return int(QDialog::Accepted);
            });
            click(frm.get(), "TbSave");
            QCOMPARE(frm->wayNames(), (QStringList{"默认方案", "十行"}));
        }
        auto frm = makeReport(60, module);
        QCOMPARE(frm->PageCount(), 3);
        MessageHook messages;
        FileDialogHook pdf; // the PDF file is named in the documents folder
        pdf.answers << documents() + QStringLiteral("/报表.pdf");
        QString toText, firstTo;
        ModalHook modal([&](QDialog *dialog) {
            auto *print = qobject_cast<TFrmOnlyPrint *>(dialog);
            if (!print)
                return int(QDialog::Rejected);
            // The end page is read before the layout changes, so it shows the built-in count of 3.
            firstTo = print->EdtTo->text();
            print->CmbWay->setCurrentIndex(1);
            // setCurrentIndex does not emit activated, which only user interaction sends. The
            // signal is emitted by hand so the dialog reacts as to a real choice.
            emit print->CmbWay->activated(1);
            // Under the saved layout, 60 rows at 10 per page make 6 pages, and the end page
            // follows.
            toText = print->EdtTo->text();
            print->BtnOk->click();
            return dialog->result();
        });
        frm->OnlyPrint();
        QCOMPARE(firstTo, QStringLiteral("3"));
        QCOMPARE(toText, QStringLiteral("6"));
        QVERIFY2(messages.messages.isEmpty(), qPrintable(messages.texts().join('|')));
        // The window keeps the layout chosen in the print dialog after printing.
        QCOMPARE(frm->wayIndex(), 1);
        QCOMPARE(frm->reportLayout().settings.LineWidth, 1);
        const QStringList files = pdfFiles();
        QCOMPARE(files.size(), 1);
        QCOMPARE(pdfPages(QDir(documents()).filePath(files.first())), 6);
    }

    void layoutsSavedAndListedAgain()
    {
        const QString module = QStringLiteral("方案");
        // This hook lives for the whole test, so all later messages, including the delete
        // question, pass through it.
        MessageHook messages;
        {
            auto frm = makeReport(5, module, ReportEdition::Full);
            frm->reportLayout().settings.LineNumber = 12;
            ModalHook save([](QDialog *dialog) {
                auto *d = qobject_cast<TFrmPrintSaveWay *>(dialog);
                // The name depends on whether the save dialog's combo is still empty: the first
                // save names 甲, the second 乙.
                d->CmbWay->setEditText(d->CmbWay->count() == 0 ? "甲" : "乙");
                return int(QDialog::Accepted);
            });
            click(frm.get(), "TbSave"); // the built-in layout is the default: 甲 becomes it
            // The second save is made with DefaultWay off, so 乙 does not take the default from 甲.
            frm->reportLayout().settings.DefaultWay = false;
            click(frm.get(), "TbSave");
            QCOMPARE(frm->wayNames(), (QStringList{"默认方案", "甲", "乙"}));
        }
        auto frm = makeReport(5, module, ReportEdition::Full);
        QCOMPARE(frm->wayNames(), (QStringList{"默认方案", "甲", "乙"}));
        // Reopening selects the default layout, 甲 at index 1.
        QCOMPARE(frm->wayIndex(), 1);
        frm->selectWay(0);
        // Choosing the built-in layout and then loading the default returns to 甲, with its 12
        // lines.
        frm->LoadDefaultWay();
        QCOMPARE(frm->wayIndex(), 1);
        QCOMPARE(frm->reportLayout().settings.LineNumber, 12);

        // Deleting asks first and lists the built-in layout afterwards.
        frm->selectWay(2);
        // The queued Yes answers the confirmation asked before deleting.
        messages.answers << Messages::IdYes;
        click(frm.get(), "TbDelete");
        QCOMPARE(messages.lastText(), QStringLiteral("是否删除方案【乙】?"));
        QCOMPARE(frm->wayNames(), (QStringList{"默认方案", "甲"}));
        QCOMPARE(frm->wayIndex(), 0);

        // A refused name.
        messages.clear();
        ModalHook blank([](QDialog *dialog) {
            // The reserved name is padded with spaces and must still be refused.
            qobject_cast<TFrmPrintSaveWay *>(dialog)->CmbWay->setEditText(" 默认方案 ");
            return int(QDialog::Accepted);
        });
        click(frm.get(), "TbSave");
        QCOMPARE(messages.texts(), QStringList{"默认方案为系统保留，请更换名称！"});
    }

    void exportAndImportLayouts()
    {
        const QString module = QStringLiteral("导出");
        auto frm = makeReport(5, module);
        MessageHook messages;
        {
            ModalHook save([](QDialog *dialog) {
                qobject_cast<TFrmPrintSaveWay *>(dialog)->CmbWay->setEditText("A");
                return int(QDialog::Accepted);
            });
            click(frm.get(), "TbSave");
        }
        const QString target = m_home.filePath(QStringLiteral("export.db"));
        FileDialogHook files;
        // Two answers are queued: the first names the export file, the second opens the same file
        // for import.
        files.answers << target << target;
        ModalHook none([](QDialog *dialog) {
            auto *d = qobject_cast<TFrmOutWaySelect *>(dialog);
            // The only layout is unchecked and OK clicked, which must be refused and keep the
            // dialog open. The layout is then checked again, and OK clicked once more only if the
            // dialog really stayed.
            d->LstWay->item(0)->setCheckState(Qt::Unchecked);
            d->findChild<QPushButton *>("BtnOk")->click();
            const bool stayed = d->isVisible() && !d->OK;
            d->LstWay->item(0)->setCheckState(Qt::Checked);
            if (stayed)
                d->findChild<QPushButton *>("BtnOk")->click();
            return d->result();
        });
        trigger(frm.get(), "MnuOutput");
        // The refusal comes first and the success message second, in that order.
        QCOMPARE(messages.texts(), (QStringList{"至少有一个方案被选择！", "方案导出成功！"}));
        QVERIFY(QFile::exists(target));
        trigger(frm.get(), "MnuInput");
        QCOMPARE(messages.lastText(), QStringLiteral("方案导入成功！"));
        // Importing layout A into a module that already has A adds it under the name "A~1".
        QCOMPARE(frm->wayNames(), (QStringList{"默认方案", "A", "A~1"}));
        QCOMPARE(frm->statusText(3), QStringLiteral("就绪"));
    }

    void numberBoxClamps_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<bool>("selected");
        QTest::newRow("150") << "150"
                             << "100" << true;
        QTest::newRow("0") << "0"
                           << "1" << true;
        QTest::newRow("empty") << ""
                               << "1" << true;
        QTest::newRow("007") << "007"
                             << "7" << false;
    }

    void numberBoxClamps()
    {
        QFETCH(QString, typed);
        QFETCH(QString, shown);
        QFETCH(bool, selected);
        // A box for values 1 to 100, starting at 1.
        NumberBox box(QStringLiteral("EdtCopies"), 1, 100, 1);
        // Selecting all first makes the first typed key replace the start value.
        box.edit()->selectAll();
        // The empty row deletes the selected text instead of typing.
        if (typed.isEmpty())
            QTest::keyClick(box.edit(), Qt::Key_Backspace);
        else
            QTest::keyClicks(box.edit(), typed);
        // Worked example for "150": typing gives "1", then "15", then "150". That exceeds 100, so
        // the box shows 100 selected. "0" drops below 1 and becomes a selected 1. For "007", each
        // 0 replaces the selected 1 and is raised back to 1, and the 7 then replaces it, leaving
        // "7" unselected.
        QCOMPARE(box.edit()->text(), shown);
        QCOMPARE(box.value(), shown.toInt());
        QCOMPARE(box.edit()->hasSelectedText(), selected);
        // The letter is typed after the value settles, and it must leave the value unchanged in
        // every row.
        QTest::keyClicks(box.edit(), "x"); // only digits are typed
        QCOMPARE(box.value(), shown.toInt());
    }

    void htmlExport()
    {
        auto frm = makeReport(2);
        frm->reportLayout().heads[0].Visible = false; // written all the same
        ReportGrid grid = makeGrid(2);
        const QString file = m_home.filePath(QStringLiteral("报表.htm"));
        MessageHook messages;
        FileDialogHook files;
        files.answers << file;
        trigger(frm.get(), "MnuHtml");
        QCOMPARE(messages.texts(), QStringList{"转换成HTML格式成功！"});
        QCOMPARE(frm->statusText(3), QStringLiteral("就绪"));
        QFile in(file);
        QVERIFY(in.open(QIODevice::ReadOnly));
        // Empty lines are dropped, so blank lines in the written file do not affect the
        // comparison.
        const QStringList lines = QString::fromUtf8(in.readAll()).split('\n', Qt::SkipEmptyParts);
        // The expected page has the title escaped, the hidden second column absent from both
        // captions and data, and the footer placeholders written literally.
        const QStringList expected{
            "<html>",
            "<head> <meta charset=\"utf-8\"> <title> 导出报表 </title> </head>",
            "<body>",
            "<p align=\"center\">报表&lt;标题&gt;&amp;</p>",
            "<TABLE BORDER=\"1\" BGCOLOR=WHITE BORDERCOLOR=Black WIDTH=\"100%\" cellspacing=\"0\" "
            "cellpadding=\"0\">",
            "<tr>",
            "<th>列0 </th>",
            "<th>列2 </th>",
            "<th>列3 </th>",
            "<th>列4 </th>",
            "</tr>",
            "<tr>",
            "<td>1-0 </td>",
            "<td>1-2 </td>",
            "<td>1-3 </td>",
            "<td>1-4 </td>",
            "</tr>",
            "<tr>",
            "<td>2-0 </td>",
            "<td>2-2 </td>",
            "<td>2-3 </td>",
            "<td>2-4 </td>",
            "</tr>",
            "</table>",
            "<p align=\"center\">共%P页 第%p页</p>",
            "</body>",
            "</html>"};
        QCOMPARE(lines, expected);
    }

    void excelExport()
    {
        if (QStandardPaths::findExecutable(QStringLiteral("unzip")).isEmpty())
            QSKIP("unzip is not installed");
        // 30 columns, of which one holds a code and one a text that looks like a formula.
        QVector<QStringList> rows;
        QStringList captions;
        for (int c = 0; c < 30; ++c)
            captions << QStringLiteral("列%1").arg(c);
        rows << captions;
        QStringList data;
        for (int c = 0; c < 30; ++c)
            data << QStringLiteral("v%1").arg(c);
        // A code with leading zeros and a text starting with "=" must both reach the sheet as
        // plain strings.
        data[0] = QStringLiteral("0012");
        data[1] = QStringLiteral("=1+1");
        rows << data;
        auto frm = std::make_unique<TFrmPrint>(nullptr, ReportEdition::Second, wayFile());
        frm->AddHead(true, ReportFont(), 20, 0, AlignCenter, QStringLiteral("标题"));
        // The invisible head must not appear anywhere in the workbook.
        frm->AddHead(false, ReportFont(), 5, 0, AlignRight, QStringLiteral("隐藏"));
        frm->SetDataSource(ReportGrid(rows, 1));
        frm->ModuleName = QStringLiteral("Excel");
        frm->Initialize();

        const QString file = m_home.filePath(QStringLiteral("报表.xlsx"));
        // A stale file already stands at the target name. The export must replace it, as the
        // success message shows.
        QFile old(file); // an earlier file is replaced
        QVERIFY(old.open(QIODevice::WriteOnly));
        old.write("old");
        old.close();
        MessageHook messages;
        FileDialogHook files;
        files.answers << file;
        trigger(frm.get(), "MnuExcel");
        QCOMPARE(messages.texts(), QStringList{"转换成Microsoft Excel格式成功！"});
        // The message box caption is checked as well as its text.
        QCOMPARE(messages.messages.first().caption, QStringLiteral("数据导出"));
        QCOMPARE(files.requests.first().filter, QStringLiteral("Microsoft Excel文件格式 (*.xlsx)"));
        // The dialog proposes a name as the PDF printer does.
        const QFileInfo proposed(files.requests.first().proposed);
        QCOMPARE(proposed.absolutePath(), documents());
        QVERIFY2(proposed.fileName().startsWith(QStringLiteral("报表-")) &&
                     proposed.fileName().endsWith(QStringLiteral(".xlsx")),
                 qPrintable(proposed.fileName()));

        const QString sheet = run("unzip", {"-p", file, "xl/worksheets/sheet1.xml"});
        const QString strings = run("unzip", {"-p", file, "xl/sharedStrings.xml"});
        // Thirty columns run from A to Z and on through AA to AD, so the title is merged across
        // A1:AD1. The sheet has three rows: title, captions and the data row.
        QVERIFY(sheet.contains("<mergeCell ref=\"A1:AD1\"/>"));
        QVERIFY(sheet.contains("<dimension ref=\"A1:AD3\"/>"));
        // No <f> element means "=1+1" was not written as a formula.
        QVERIFY(!sheet.contains("<f>"));
        QVERIFY(strings.contains("<t>0012</t>"));
        QVERIFY(strings.contains("<t>=1+1</t>"));
        QVERIFY(strings.contains("<t>标题</t>"));
        QVERIFY(!strings.contains("隐藏"));
        QVERIFY(strings.contains("<t>列29</t>"));
        // No hidden ".xlsx-*" files may remain in the home folder after writing.
        QCOMPARE(QDir(m_home.path()).entryList({".xlsx-*"}, QDir::Files | QDir::Hidden).size(), 0);
    }

    // A file that cannot be replaced (here a folder of that name) is refused, and no
    // temporary file is left behind.
    void replacingFails_data()
    {
        QTest::addColumn<QString>("command");
        QTest::addColumn<QString>("file");
        QTest::newRow("html") << "MnuHtml"
                              << "blocked.htm";
        QTest::newRow("xlsx") << "MnuExcel"
                              << "blocked.xlsx";
    }

    void replacingFails()
    {
        QFETCH(QString, command);
        QFETCH(QString, file);
        QTemporaryDir dir;
        // A folder with the target's name stands where the file would go, so it cannot be
        // replaced.
        QVERIFY(QDir(dir.path()).mkdir(file));
        auto frm = makeReport(3);
        MessageHook messages;
        FileDialogHook files;
        files.answers << dir.filePath(file);
        // The command name is turned into the const char* that trigger() looks up.
        trigger(frm.get(), command.toLatin1().constData());
        QCOMPARE(messages.texts(), QStringList{"覆盖文件失败！"});
        QCOMPARE(frm->statusText(3), QStringLiteral("就绪"));
        // Only the blocking folder may remain, so no temporary file is left behind.
        QCOMPARE(QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
                 QStringList{file});
    }

    // Number texts become numbers with the decimals their column shows (the column below holds
    // "1.25" under the case, so it shows at least two); anything that must stay text does.
    void excelNumbers_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("format");
        // "48.00" is stored as the number 48, with the column's two-decimal format. "1.440" keeps
        // three decimals, so its format is "0.000". "7" takes "0.00", since the column shows at
        // least two decimals.
        QTest::newRow("weight") << "48.00"
                                << "n"
                                << "48"
                                << "0.00";
        QTest::newRow("small") << "0.03"
                               << "n"
                               << "0.03"
                               << "0.00";
        QTest::newRow("three decimals") << "1.440"
                                        << "n"
                                        << "1.44"
                                        << "0.000";
        QTest::newRow("whole") << "7"
                               << "n"
                               << "7"
                               << "0.00";
        QTest::newRow("negative") << "-5.5"
                                  << "n"
                                  << "-5.5"
                                  << "0.00";
        // Leading zeros, a leading "+", "=" or "@", a text that merely starts with a minus,
        // seventeen digits, and words must all stay strings. The format column is compared for
        // numbers only.
        QTest::newRow("code") << "0012"
                              << "s"
                              << "0012"
                              << "0.00";
        QTest::newRow("formula") << "=1+1"
                                 << "s"
                                 << "=1+1"
                                 << "";
        QTest::newRow("plus") << "+5"
                              << "s"
                              << "+5"
                              << "";
        QTest::newRow("minus text") << "-1-2"
                                    << "s"
                                    << "-1-2"
                                    << "";
        QTest::newRow("at") << "@x"
                            << "s"
                            << "@x"
                            << "";
        QTest::newRow("long code") << "12345678901234567"
                                   << "s"
                                   << "12345678901234567"
                                   << "";
        QTest::newRow("words") << "合计"
                               << "s"
                               << "合计"
                               << "";
    }

    void excelNumbers()
    {
        QFETCH(QString, text);
        QFETCH(QString, type);
        QFETCH(QString, value);
        QFETCH(QString, format);
        if (QStandardPaths::findExecutable(QStringLiteral("unzip")).isEmpty())
            QSKIP("unzip is not installed");
        auto frm = std::make_unique<TFrmPrint>(nullptr, ReportEdition::Second, wayFile());
        // The first row is a caption, "1.00", so A1 is text. The case's text lands in A2, and
        // "1.25" follows in A3.
        frm->SetDataSource(ReportGrid({{"1.00"}, {text}, {"1.25"}}, 1));
        frm->ModuleName = QStringLiteral("Excel");
        frm->Initialize();
        const QString file = m_home.filePath(QStringLiteral("numbers.xlsx"));
        MessageHook messages;
        // exportExcel writes straight to the path, with no file dialog involved.
        QVERIFY(frm->exportExcel(file));
        const QMap<QString, XlsxCell> cells = xlsxCells(file);
        QCOMPARE(cells.value("A1").type, QStringLiteral("s")); // a caption stays text
        QCOMPARE(cells.value("A2").type, type);
        QCOMPARE(cells.value("A2").value, value);
        if (type == u"n")
            QCOMPARE(cells.value("A2").format, format);
        QCOMPARE(cells.value("A3").type, QStringLiteral("n"));
    }

    // A damaged layout file: the message names the file and what is wrong, the preview goes
    // on with the built-in layout, and on "是" the file is renamed aside (never deleted) and a
    // fresh one serves from then on.
    void damagedLayoutFile_data()
    {
        QTest::addColumn<bool>("setAside");
        QTest::newRow("set aside") << true;
        QTest::newRow("kept") << false;
    }

    void damagedLayoutFile()
    {
        QFETCH(bool, setAside);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("PrintWay.db"));
        // "garbage, no database " is 21 bytes, repeated 400 times to make 8400 bytes that are not
        // a database file.
        const QByteArray garbage = QByteArray("garbage, no database ").repeated(400);
        {
            QFile f(path);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(garbage);
        }
        MessageHook messages;
        // The queued answer decides whether the damaged file is set aside.
        messages.answers << (setAside ? Messages::IdYes : Messages::IdNo);
        // This report uses its own damaged file, not the shared layout database.
        TFrmPrint frm(nullptr, ReportEdition::Full, path);
        frm.SetDataSource(makeGrid(60));
        frm.ModuleName = QStringLiteral("损坏");
        frm.Initialize(0);
        frm.LoadDefaultWay();
        QVERIFY(!messages.messages.isEmpty());
        const QString first = messages.messages.first().text;
        QVERIFY2(first.contains(path) && first.contains(QStringLiteral("file is not a database")),
                 qPrintable(first));
        // The first message asks a yes/no question, and its answer decides whether the file is set
        // aside.
        QCOMPARE(messages.messages.first().buttons, int(Messages::MbYesNo));
        QCOMPARE(frm.wayIndex(), 0);
        QCOMPARE(frm.PageCount(), 3); // the preview goes on with the built-in layout
        // A set-aside file keeps the database's name followed by a suffix.
        const QStringList aside =
            QDir(dir.path()).entryList({QStringLiteral("PrintWay.db.*")}, QDir::Files);
        if (!setAside) {
            QCOMPARE(messages.messages.size(), 1);
            QVERIFY(aside.isEmpty());
            QFile f(path);
            QVERIFY(f.open(QIODevice::ReadOnly));
            // Answering No leaves the damaged file byte for byte as it was.
            QCOMPARE(f.readAll(), garbage);
            return;
        }
        QCOMPARE(aside.size(), 1);
        QFile kept(dir.filePath(aside.first()));
        QVERIFY(kept.open(QIODevice::ReadOnly));
        QCOMPARE(kept.readAll(), garbage);
        QCOMPARE(messages.messages.size(), 2);
        // The second message names the file the damaged one was renamed to.
        QVERIFY2(messages.messages.last().text.contains(aside.first()),
                 qPrintable(messages.messages.last().text));
        // The fresh file takes layouts.
        ModalHook save([](QDialog *dialog) {
            qobject_cast<TFrmPrintSaveWay *>(dialog)->CmbWay->setEditText("新方案");
            return int(QDialog::Accepted);
        });
        click(&frm, "TbSave");
        QCOMPARE(frm.wayNames(), (QStringList{"默认方案", "新方案"}));
        // Saving into the fresh file raises no further message.
        QCOMPARE(messages.messages.size(), 2);
    }

    // The built-in layout is fitted to the paper once an opening, with the widths the caller
    // set after Initialize, to the paper, margins, type size and widths it always had;
    // nothing printed is broken across lines.
    void builtInFittedOnce_data()
    {
        QTest::addColumn<int>("cols");
        QTest::addColumn<bool>("callerWidths"); // as a query window sets them
        QTest::addColumn<bool>("preview");      // else printed directly
        QTest::addColumn<int>("orientation");
        QTest::addColumn<int>("typeSize");
        QTest::addColumn<double>("margin");
        // Expected widths, rounded to three decimals. Entry 2 applies to every column from the
        // third on.
        QTest::addColumn<QVector<double>>("widths"); // columns 0, 1 and each of the others
        QTest::newRow("6 columns: portrait")
            << 6 << true << true << 0 << 10 << 20.0 << QVector<double>{34.000, 34.000, 25.500};
        QTest::newRow("8 columns: portrait, widened")
            << 8 << true << true << 0 << 10 << 20.0 << QVector<double>{25.467, 29.929, 19.101};
        QTest::newRow("8 columns, shares of the layout")
            << 8 << false << true << 0 << 10 << 20.0 << QVector<double>{21.221, 29.929, 19.808};
        QTest::newRow("12 columns: landscape")
            << 12 << true << false << 1 << 10 << 20.0 << QVector<double>{26.714, 29.929, 20.036};
        QTest::newRow("16 columns: narrow margins, 9 pt")
            << 16 << true << true << 1 << 9 << 10.0 << QVector<double>{21.692, 27.544, 16.269};
        QTest::newRow("16 columns, shares of the layout")
            << 16 << false << false << 1 << 9 << 10.0 << QVector<double>{19.574, 27.544, 16.420};
        QTest::newRow("20 columns: 7 pt")
            << 20 << true << true << 1 << 7 << 10.0 << QVector<double>{17.590, 21.945, 13.193};
        QTest::newRow("26 columns: 5 pt")
            << 26 << true << true << 1 << 5 << 10.0 << QVector<double>{13.718, 16.360, 10.288};
        QTest::newRow("34 columns: too many, as wide as their texts")
            << 34 << true << true << 1 << 5 << 10.0 << QVector<double>{11.878, 16.360, 9.355};
    }

    void builtInFittedOnce()
    {
        QFETCH(int, cols);
        QFETCH(bool, callerWidths);
        QFETCH(bool, preview);
        QFETCH(int, orientation);
        QFETCH(int, typeSize);
        QFETCH(double, margin);
        QFETCH(QVector<double>, widths);
        auto frm = std::make_unique<TFrmPrint>(nullptr, ReportEdition::Second, wayFile());
        ReportFont title;
        title.Size = 20;
        title.Bold = true;
        frm->AddHead(true, title, 20, 0, AlignCenter, QStringLiteral("标题"));
        frm->AddFoot(true, ReportFont(), 10, 0, AlignCenter, QStringLiteral("共%P页 第%p页"));
        frm->SetDataSource(amountGrid(2000, cols));
        frm->LastShowTotal = true;
        frm->ModuleName = QStringLiteral("适配");
        frm->Initialize();
        // Widths and alignment are set only after Initialize, as a query window would set them;
        // rows without caller widths keep the layout's own shares.
        for (int c = 0; c < cols && callerWidths; ++c) {
            frm->cols()[c].Width = c < 2 ? 80 : 60;
            frm->cols()[c].ColAlign = c < 2 ? AlignLeft : AlignRight;
        }
        int fitsWhenOpen = -1;
        // OnlyPrint also opens a modal dialog, so this hook fires on both paths and reads the fit
        // count while the window is open.
        ModalHook modal([&](QDialog *) {
            fitsWhenOpen = frm->builtInFits();
            return int(QDialog::Rejected);
        });
        if (preview)
            frm->ShowModal();
        else
            frm->OnlyPrint();
        // The built-in layout must have been fitted exactly once at opening, and that count must
        // not grow afterwards.
        QCOMPARE(fitsWhenOpen, 1);
        QCOMPARE(frm->builtInFits(), 1);

        const ReportSettings &s = frm->reportLayout().settings;
        QCOMPARE(s.Orientation, orientation);
        QCOMPARE(s.HeadFont.Size, typeSize);
        QCOMPARE(s.FootFont.Size, typeSize);
        QCOMPARE(s.LeftMargin, margin);
        QCOMPARE(s.RightMargin, margin);
        for (int c = 0; c < cols; ++c) {
            // qMin maps columns 3 and later onto the third expected width.
            const double want = widths.at(qMin(c, 2));
            // The tolerance matches the three decimals given in the data.
            QVERIFY2(std::fabs(frm->cols().at(c).Width - want) < 0.0005,
                     qPrintable(QStringLiteral("column %1: %2 instead of %3")
                                    .arg(c)
                                    .arg(frm->cols().at(c).Width)
                                    .arg(want)));
        }
    }

    void excelExportKeepsHiddenColumnsEmpty()
    {
        auto frm = makeReport(1);
        const QString file = m_home.filePath(QStringLiteral("hidden.xlsx"));
        MessageHook messages;
        QVERIFY(frm->exportExcel(file));
        const QString sheet = run("unzip", {"-p", file, "xl/worksheets/sheet1.xml"});
        // Five columns with the second one hidden: the title merges only the four shown columns,
        // A1:D1. In the caption row, B2 has no cell while E2 still exists, so the hidden column
        // keeps its place but stays empty.
        QVERIFY(sheet.contains("<mergeCell ref=\"A1:D1\"/>"));
        QVERIFY(sheet.contains("<c r=\"A2\""));
        QVERIFY(!sheet.contains("<c r=\"B2\""));
        QVERIFY(sheet.contains("<c r=\"E2\""));
    }
};

// QTEST_MAIN creates the application and runs the private slots. The .moc include is needed
// because the class with Q_OBJECT is declared in this .cpp file.
QTEST_MAIN(TestPrint)
#include "tst_print.moc"
