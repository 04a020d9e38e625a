// Saves return slips of 20 lines and approves each one (a second transaction on the loaded
// slip), as many workstations at once as asked, and prints slips per second. PostgreSQL is
// measured when a cluster is reachable (PGHOST/PGPORT, as tests/run.sh provides).

#include "PubUnitModule.h"
#include "Schema.h"
#include "SlipBook.h"
#include "TestDb.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <cstdio>
#include <latch>
#include <mutex>
#include <thread>

namespace {

const int LinesPerSlip = 20;

void seed(Connection &c, int stations)
{
    c.execute("insert into tbSysMsg (f_csmc, f_csz) values (?, ?)", {"JB_KPDH", "BEN"});
    for (int t = 1; t <= 4; ++t)
        c.execute("insert into tbda_cllx (f_lxbm, f_lxmc, f_bz) values (?, ?, '')",
                  {QStringLiteral("T%1").arg(t), QStringLiteral("类型%1").arg(t)});
    for (int m = 1; m <= 40; ++m)
        c.execute("insert into tbda_cl (f_clbm, f_clmc, f_zjf, f_lxbm, f_clcd, f_bz) "
                  "values (?, ?, ?, ?, 0, '')",
                  {QStringLiteral("B%1").arg(m, 2, 10, QChar('0')), QStringLiteral("材料%1").arg(m),
                   QStringLiteral("Z%1").arg(m), QStringLiteral("T%1").arg(m % 4 + 1)});
    for (int g = 1; g <= 5; ++g)
        c.execute("insert into tbda_gx (f_gxbm, f_gxmc, f_zjf, f_shjsff, f_shl, f_gzdj, f_bz) "
                  "values (?, ?, ?, 0, 0, 0, '')",
                  {QStringLiteral("G%1").arg(g), QStringLiteral("工序%1").arg(g),
                   QStringLiteral("G%1").arg(g)});
    for (int s = 1; s <= stations; ++s)
        c.execute("insert into tbzyda (f_zybm, f_zymc, f_zykl, f_zylx) values (?, ?, '', 2)",
                  {QStringLiteral("S%1").arg(s), QStringLiteral("员工%1").arg(s)});
}

// One slip of workstation `station`; materials overlap between workstations, so their
// approvals meet on the same totals rows.
Slip makeSlip(int station, int n)
{
    Slip s;
    s.staffCode = QStringLiteral("S%1").arg(station + 1);
    s.weight = 12.5;
    for (int i = 0; i < LinesPerSlip; ++i) {
        SlipLine l;
        l.materialCode =
            QStringLiteral("B%1").arg((n * 7 + i * 3 + station) % 40 + 1, 2, 10, QChar('0'));
        l.stepCode = QStringLiteral("G%1").arg(i % 5 + 1);
        l.quantity = 1 + i % 3;
        s.lines.append(l);
    }
    return s;
}

void run(const QString &engine, int stations, int slipsPerStation)
{
    TestDatabase db(engine);
    seed(db.conn(), stations);
    std::latch ready(stations + 1), start(1);
    std::vector<std::thread> threads;
    QStringList errors;
    std::mutex errorLock;
    for (int st = 0; st < stations; ++st) {
        threads.emplace_back([&, st] {
            bool counted = false; // a workstation counts itself ready exactly once
            try {
                Connection c;
                c.open(db.config());
                Schema::attach(c);
                SlipBook book(c, SlipKind::back());
                counted = true;
                ready.count_down();
                start.wait();
                for (int n = 0; n < slipsPerStation; ++n) {
                    Slip s = makeSlip(st, n);
                    auto check = book.check(s);
                    book.save(s, check, true, false, "0000", "0000");
                    Slip loaded = *book.load(s.number);
                    check = book.check(loaded);
                    book.save(loaded, check, false, true, loaded.makerCode, "0000");
                }
            } catch (const std::exception &e) {
                if (!counted)
                    ready.count_down();
                std::lock_guard<std::mutex> g(errorLock);
                errors << QString::fromUtf8(e.what());
            }
        });
    }
    ready.arrive_and_wait();
    QElapsedTimer timer;
    timer.start();
    start.count_down();
    for (auto &t : threads)
        t.join();
    const double seconds = timer.nsecsElapsed() / 1e9;
    const int slips =
        db.conn().scalar("select count(*) from tbnote_tlzb where f_shrbm <> ''").toInt();
    std::printf("%-10s  workstations %d  slips %4d (20 lines, saved and approved)  %7.2f s  %8.1f "
                "slips/s%s\n",
                qPrintable(engine), stations, slips, seconds, slips / seconds,
                errors.isEmpty() ? "" : qPrintable("  errors: " + errors.join("; ")));
    std::fflush(stdout);
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const int perStation = argc > 1 ? std::atoi(argv[1]) : 40;
    run(QStringLiteral("sqlite"), 1, perStation * 2);
    run(QStringLiteral("sqlite"), 8, perStation / 2);
    if (!TestDatabase::available(QStringLiteral("postgresql"))) {
        std::printf(
            "postgresql  not reachable: run it inside pg_virtualenv (as tests/run.sh does)\n");
        return 0;
    }
    run(QStringLiteral("postgresql"), 1, perStation * 2);
    run(QStringLiteral("postgresql"), 8, perStation / 2);
    return 0;
}
