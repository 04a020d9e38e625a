// Fills a string grid of 100,000 rows x 10 columns with short texts and prints what it
// costs beside a QStandardItemModel of the same size (the two alternate, three rounds each,
// and the median of the ratios is printed), and how long one repaint of the visible area
// takes at 100 and at 100,000 rows. The texts are made once beforehand, as a window has
// them from its query before it fills the grid: making them costs more than either fill.
#include "../BenchRounds.h"
#include "KvStringGrid.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QStandardItemModel>
#include <cstdio>
#include <malloc.h>

namespace {
constexpr int Rows = 100000;
constexpr int Cols = 10;

QString textFor(int col, int row)
{
    return QStringLiteral("R%1C%2").arg(row).arg(col);
}

// Every cell's text, row after row.
const QVector<QString> &texts()
{
    static const QVector<QString> all = [] {
        QVector<QString> out;
        out.reserve(qsizetype(Rows) * Cols);
        for (int r = 0; r < Rows; ++r)
            for (int c = 0; c < Cols; ++c)
                out.append(textFor(c, r));
        return out;
    }();
    return all;
}

size_t heapInUse()
{
    return mallinfo2().uordblks + mallinfo2().hblkhd;
}

long peakRssKb()
{
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray &line : f.readAll().split('\n'))
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').first().toLong();
    return 0;
}

double repaintMs(TKvStringGrid &grid, int rounds)
{
    QImage image(grid.viewport()->size(), QImage::Format_ARGB32_Premultiplied);
    grid.viewport()->render(&image); // warm up fonts and caches
    QElapsedTimer t;
    t.start();
    for (int i = 0; i < rounds; ++i)
        grid.viewport()->render(&image);
    return double(t.nsecsElapsed()) / 1e6 / rounds;
}

void fillGrid(TKvStringGrid &grid, int rows)
{
    grid.setColCount(Cols);
    grid.setRowCount(rows);
    const QString *text = texts().constData();
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < Cols; ++c)
            grid.setCells(c, r, *text++);
}
} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);

    size_t rawBytes = 0;
    for (const QString &text : texts())
        rawBytes += size_t(text.size()) * sizeof(QChar);

    // Grid fill, with its memory, beside the model; each round makes a fresh grid and frees it
    // again in its own time, as the model's destructor does.
    size_t gridHeap = 0, modelHeap = 0;
    long gridPeakKb = 0;
    bool first = true;
    const BenchRounds fill = BenchRounds::run(
        [&] {
            const size_t before = heapInUse();
            QStandardItemModel model(Rows, Cols);
            const QString *text = texts().constData();
            for (int r = 0; r < Rows; ++r)
                for (int c = 0; c < Cols; ++c)
                    model.setItem(r, c, new QStandardItem(*text++));
            modelHeap = heapInUse() - before;
        },
        [&] {
            const long rssBefore = peakRssKb();
            const size_t before = heapInUse();
            TKvStringGrid fresh;
            fillGrid(fresh, Rows);
            if (first) {
                gridHeap = heapInUse() - before;
                gridPeakKb = peakRssKb() - rssBefore;
            }
            first = false;
        });
    auto *grid = new TKvStringGrid;
    grid->resize(800, 600);
    grid->show();
    fillGrid(*grid, Rows);
    std::printf("cells                      %d x %d\n", Rows, Cols);
    std::printf("raw text bytes (UTF-16)    %zu\n", rawBytes);
    std::printf("fill: grid %.1f ms, QStandardItemModel %.1f ms, ratio grid/model %.2f "
                "(rounds %s)\n",
                fill.ours, fill.theirs, fill.ratio, qPrintable(fill.rounds));
    std::printf("memory: grid heap %zu bytes (peak RSS growth %ld KiB), ratio to raw text %.2f\n",
                gridHeap, gridPeakKb, double(gridHeap) / double(rawBytes));
    // The model's items share the texts made beforehand; the grid keeps copies of its own.
    std::printf("        QStandardItemModel heap %zu bytes without the shared texts, with them "
                "ratio to raw text %.2f\n",
                modelHeap, double(modelHeap + rawBytes) / double(rawBytes));

    // One full repaint of the visible area at 100 and at 100,000 rows.
    auto *small = new TKvStringGrid;
    small->resize(800, 600);
    small->show();
    fillGrid(*small, 100);
    app.processEvents();
    const int rounds = 50;
    const double smallMs = repaintMs(*small, rounds);
    const double bigTopMs = repaintMs(*grid, rounds);
    grid->setRow(Rows / 2);
    app.processEvents();
    const double bigMidMs = repaintMs(*grid, rounds);
    std::printf("repaint %dx%d px: 100 rows %.3f ms, 100,000 rows %.3f ms (at row %d: %.3f ms), "
                "ratio %.2f\n",
                small->viewport()->width(), small->viewport()->height(), smallMs, bigTopMs,
                Rows / 2, bigMidMs, bigTopMs / smallMs);
    delete small;
    delete grid;
    return 0;
}
