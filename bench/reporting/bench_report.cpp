// Opens the preview of a 10,000-row report as a query window does and prints the time to its
// first page; then renders a 10,000-row, 8-column report to PDF through the page engine and
// prints the pages per second and the time, beside LibreOffice converting the same rows from
// CSV to PDF where `soffice` is installed.
#include "Application.h"
#include "Modal.h"
#include "PageEngine.h"
#include "PartFile.h"
#include "Print.h"

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTextStream>
#include <cstdio>

namespace {
constexpr int Rows = 10000;
const QString pdfIsFolder = QStringLiteral("“%1”是一个文件夹，不能写成 PDF 文件。");
const QString pdfNotWritable = QStringLiteral("不能写入“%1”：%2");
const QString pdfFailed = QStringLiteral("PDF 文件“%1”没有写成：%2");

// Why the PDF cannot be written at `file` (the folder is known to take files); empty when
// it can. A file already there is kept as it was.
QString pdfProblem(const QString &file)
{
    const QFileInfo info(file);
    if (info.exists() && !info.isFile())
        return pdfIsFolder.arg(QDir::toNativeSeparators(file));
    QFile probe(file);
    const bool existed = info.exists();
    if (!probe.open(QIODevice::WriteOnly | QIODevice::Append))
        return pdfNotWritable.arg(QDir::toNativeSeparators(file), probe.errorString());
    probe.close();
    if (!existed)
        probe.remove();
    return QString();
}

constexpr int Cols = 8;

ReportGrid makeGrid(int cols = Cols)
{
    QVector<QStringList> rows;
    rows.reserve(Rows + 1);
    QStringList head;
    for (int c = 0; c < cols; ++c)
        head << QStringLiteral("栏目%1").arg(c + 1);
    rows << head;
    for (int r = 1; r <= Rows; ++r) {
        QStringList row;
        row << QStringLiteral("材料%1").arg(r, 5, 10, QLatin1Char('0'))
            << QStringLiteral("黄金饰品加工");
        for (int c = 2; c < cols; ++c)
            row << QString::number((r * 37 + c * 11) % 10000 / 100.0, 'f', 2);
        rows << row;
    }
    return ReportGrid(rows, 1);
}

// The preview of `cols` columns opened as a query window opens it (head and foot lines, the
// grid, Initialize, the window's column widths and alignments, ShowModal); answers the
// milliseconds until its first page is painted, and prints them with the fitted layout.
double previewFirstPage(int cols, const QString &wayFile)
{
    const ReportGrid grid = makeGrid(cols);
    QElapsedTimer timer;
    timer.start();
    TFrmPrint report(nullptr, ReportEdition::Second, wayFile);
    ReportFont title;
    title.Size = 20;
    title.Bold = true;
    report.AddHead(true, title, 20, 0, AlignCenter, QStringLiteral("材料入库明细表"));
    report.AddFoot(true, ReportFont(), 10, 0, AlignCenter, QStringLiteral("共%P页 第%p页"));
    report.SetDataSource(grid);
    report.LastShowTotal = true;
    report.ModuleName = QStringLiteral("预览%1").arg(cols);
    report.Initialize();
    for (int c = 0; c < cols; ++c) {
        report.cols()[c].Width = c < 2 ? 80 : 60;
        report.cols()[c].ColAlign = c < 2 ? AlignLeft : AlignRight;
    }
    double ms = 0;
    ModalHook modal([&](QDialog *dialog) {
        dialog->findChild<QWidget *>(QStringLiteral("PntBx"))->grab();
        ms = timer.nsecsElapsed() / 1e6;
        return int(QDialog::Rejected);
    });
    report.ShowModal();
    const ReportSettings &s = report.reportLayout().settings;
    std::printf("preview: %d rows x %d columns, first page after %.0f ms (%d pages, %s, "
                "type %d pt)\n",
                Rows, cols, ms, report.PageCount(), s.Orientation == 1 ? "landscape" : "portrait",
                s.FootFont.Size);
    return ms;
}
} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM",
            qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
    QApplication app(argc, argv);
    Application::installFonts();
    QTemporaryDir dir;
    // A folder given on the command line keeps the PDF for a look; one that cannot take it
    // is refused before anything is measured.
    const QString keep = argc > 1 ? QString::fromLocal8Bit(argv[1]) : dir.path();
    const QString pdf = keep + QStringLiteral("/engine.pdf");
    QString problem = FolderWriteProblem(keep);
    if (problem.isEmpty())
        problem = pdfProblem(pdf);
    if (!problem.isEmpty()) {
        std::fprintf(stderr, "%s\n", problem.toLocal8Bit().constData());
        return 2;
    }

    // Each once for a warm start, then as measured.
    const QString wayFile = dir.filePath(QStringLiteral("PrintWay.db"));
    previewFirstPage(Cols, wayFile);
    previewFirstPage(Cols, wayFile);
    previewFirstPage(20, wayFile);

    const ReportGrid grid = makeGrid();
    ReportLayout layout;
    layout.makeColumns(grid.captions(), grid.shownColumns());
    for (int c = 2; c < Cols; ++c) {
        layout.cols[c].Numeric = true;
        layout.cols[c].PageSum = true;
        layout.cols[c].ColAlign = AlignRight;
    }
    layout.settings.PageContinue = true;
    layout.settings.PageSum = true;
    layout.settings.EndPageShowSum = true;
    HeadRec title;
    title.Font.Size = 16;
    title.TopSpace = 12;
    title.Align = AlignCenter;
    title.Text = QStringLiteral("材料入库明细表");
    layout.heads << title;
    HeadRec foot;
    foot.TopSpace = 8;
    foot.Align = AlignCenter;
    foot.Text = QStringLiteral("共%P页 第%p页");
    layout.feet << foot;

    PageEngine engine(layout);
    engine.setGrid(&grid);
    engine.CalcPageCount();
    PrintJob job;
    job.OutputFile = pdf;
    QElapsedTimer timer;
    timer.start();
    try {
        engine.BeginPrint(job);
    } catch (const std::exception &e) {
        // The figures printed so far stay; what failed is said, not aborted on.
        std::fprintf(stderr, "%s\n",
                     pdfFailed.arg(QDir::toNativeSeparators(pdf), QString::fromUtf8(e.what()))
                         .toLocal8Bit()
                         .constData());
        return 1;
    }
    const double engineMs = timer.nsecsElapsed() / 1e6;
    std::printf("page engine: %d rows x %d columns, %d pages, %.0f ms, %.1f pages/s, %.1f MB\n",
                Rows, Cols, engine.PageCount(), engineMs, engine.PageCount() * 1000.0 / engineMs,
                QFileInfo(job.OutputFile).size() / 1e6);

    const QString soffice = QStandardPaths::findExecutable(QStringLiteral("soffice"));
    if (soffice.isEmpty()) {
        std::printf("LibreOffice (soffice) is not installed: comparison skipped\n");
        return 0;
    }
    const QString csv = dir.filePath(QStringLiteral("rows.csv"));
    {
        QFile f(csv);
        if (!f.open(QIODevice::WriteOnly | QIODevice::Text))
            return 1;
        QTextStream out(&f);
        for (int r = 0; r < grid.rowCount(); ++r) {
            QStringList cells;
            for (int c = 0; c < Cols; ++c)
                cells << grid.cell(c, r);
            out << cells.join(',') << '\n';
        }
    }
    QProcess office;
    timer.restart();
    office.start(soffice, {QStringLiteral("--headless"), QStringLiteral("--convert-to"),
                           QStringLiteral("pdf"), QStringLiteral("--outdir"), dir.path(), csv});
    if (!office.waitForFinished(600000) || office.exitCode() != 0) {
        std::printf("LibreOffice failed: %s\n", office.readAllStandardError().constData());
        return 1;
    }
    const double officeMs = timer.nsecsElapsed() / 1e6;
    std::printf("LibreOffice: same rows from CSV, %.0f ms (%.1f times the page engine's time)\n",
                officeMs, officeMs / engineMs);
    return 0;
}
