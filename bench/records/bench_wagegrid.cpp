// Opens the wage table window with 2,000 materials x 30 process steps (60,000 pairs, every
// one with a stored wage), changes one wage and saves; then saves the table alone as loaded
// and with every wage changed. Three rounds; prints each time and the medians, on
// SQLite and, when a cluster is reachable (PGHOST/PGPORT, as tests/run.sh provides), on
// PostgreSQL.

#include "../BenchRounds.h"
#include "KvStringGrid.h"
#include "Messages.h"
#include "TWagegridForm.h"
#include "TestDb.h"
#include "WageTable.h"

#include <QApplication>
#include <QElapsedTimer>
#include <cstdio>

namespace {

// Seeding writes one wage for each of the 2,000 × 30 = 60,000 pairs, so the grid is full at its
// largest.
const int Materials = 2000;
const int Steps = 30;

void seed(Connection &c)
{
    // The material and step rows are committed in one transaction before any wage is saved against
    // them.
    Transaction t(c);
    for (int m = 1; m <= Materials; ++m)
        c.execute(
            "insert into tbda_cl (f_clbm, f_clmc, f_zjf, f_lxbm, f_clcd, f_bz) "
            "values (?, ?, '', 'L1', 0, '')",
            {QStringLiteral("M%1").arg(m, 5, 10, QChar('0')), QStringLiteral("材料%1").arg(m)});
    for (int g = 1; g <= Steps; ++g)
        c.execute(
            "insert into tbda_gx (f_gxbm, f_gxmc, f_zjf, f_shjsff, f_shl, f_gzdj, f_bz) "
            "values (?, ?, '', 0, 0, 0, '')",
            {QStringLiteral("%1").arg(g, 4, 10, QChar('0')), QStringLiteral("工序%1").arg(g)});
    t.commit();
    QVector<WageEntry> all;
    for (int g = 1; g <= Steps; ++g)
        for (int m = 1; m <= Materials; ++m)
            all.append({QStringLiteral("%1").arg(g, 4, 10, QChar('0')),
                        QStringLiteral("M%1").arg(m, 5, 10, QChar('0')),
                        QString::number((m + g) % 50) + ".25"});
    if (!WageTable(c).save(all))
        qFatal("seeding the wage table failed");
}

// Converts nanoseconds to milliseconds: 2,500,000 ns gives 2.5 ms.
double ms(const QElapsedTimer &t)
{
    return double(t.nsecsElapsed()) / 1e6;
}

void run(const QString &engine)
{
    TestDatabase db(engine);
    Connection &c = db.conn();
    seed(c);
    // Its lastText() reports the outcome of each window save in that round's line.
    MessageHook messages;
    std::vector<double> opens, saves, loads, tableSaves, allSaves;
    for (int round = 1; round <= 3; ++round) {
        QElapsedTimer t;
        t.start();
        // A new window is built in every round, so each open time includes loading all 60,000
        // pairs.
        auto *form = new TWagegridForm(c, "0001");
        form->resize(800, 600);
        form->show();
        opens.push_back(ms(t));
        const int rows = form->Grid->RowCount() - 1;
        // The value differs per round (1.5, 2.5, 3.5), so each save carries a real change even
        // after an earlier round saved its own value to that cell.
        form->Grid->setCells(4, 2, QString::number(round) + ".5"); // one wage changed
        t.restart();
        form->TbSaveClick();
        saves.push_back(ms(t));
        // The window is gone before the table is timed on its own, so the two measurements do not
        // overlap.
        delete form;
        std::printf("%-10s round %d: %d pairs, window open %8.1f ms, save %8.1f ms (%s)\n",
                    qPrintable(engine), round, rows, opens.back(), saves.back(),
                    qPrintable(messages.lastText()));
        // The database side alone: the statement read into memory, and the transaction.
        WageTable table(c);
        t.restart();
        const QVector<WagePair> pairs = table.load();
        loads.push_back(ms(t));
        QVector<WageEntry> entries;
        for (const WagePair &p : pairs)
            entries.append({p.stepCode, p.materialCode, QString::number(p.wage)});
        t.restart();
        const bool saved = table.save(entries);
        tableSaves.push_back(ms(t));
        for (WageEntry &e : entries)
            e.wage = QString::number(e.wage.toDouble() + 1);
        t.restart();
        const bool savedAll = table.save(entries);
        allSaves.push_back(ms(t));
        std::printf("%-10s round %d: table alone: load %8.1f ms, save as loaded %8.1f ms (%s), "
                    "every wage changed %8.1f ms (%s)\n",
                    qPrintable(engine), round, loads.back(), tableSaves.back(),
                    saved ? "saved" : "failed", allSaves.back(), savedAll ? "saved" : "failed");
    }
    // With three rounds, each median is the middle one of the three times.
    std::printf("%-10s median: window open %.1f ms, save of one changed wage %.1f ms; table "
                "alone load %.1f ms, save as loaded %.1f ms, every wage changed %.1f ms\n",
                qPrintable(engine), BenchRounds::median(opens), BenchRounds::median(saves),
                BenchRounds::median(loads), BenchRounds::median(tableSaves),
                BenchRounds::median(allSaves));
}

} // namespace

int main(int argc, char **argv)
{
    // Uses the offscreen platform unless the caller chose one, so the window opens without a
    // display.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    run(QStringLiteral("sqlite"));
    // PostgreSQL is measured only when a cluster answers; SQLite always runs.
    if (TestDatabase::available(QStringLiteral("postgresql")))
        run(QStringLiteral("postgresql"));
    else
        std::printf("postgresql: no cluster reachable (run through pg_virtualenv)\n");
    return 0;
}
