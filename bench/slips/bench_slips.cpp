// Slips per second for every kind of slip that moves running totals (stock-in,
// requisition, processing, return, and requisition-and-return), on each engine, by one
// and by eight workstations at once, each workstation a thread with its own connection.
// Each kind is measured in three trials; a trial runs three sides, each on a fresh
// database: one workstation sending one statement per line and per totals row, one
// workstation batched, eight workstations batched. The ratios are taken within a trial and
// their median printed. Per slip the work is what the windows do, in both ways a slip gets
// approved: a single kind checks a new 20-line slip and saves it approved at once (the
// save answered "yes" to approving), or saves it unapproved, loads it, checks it again and
// saves it approved (approved later); the requisition-and-return entry checks and saves a
// new pair of 20-line slips approved in one go. Lines of different workstations share materials, so
// their approvals meet on the same totals rows. After each run the day and month totals are
// compared with what the run approved, column by column.
//
//   bench_slips [scale] [engine]   (default 1: 150 slips by one workstation, 25 by each of
//                                   eight; engine "sqlite" or "postgresql": that one only)
//
// PostgreSQL is measured when a cluster is reachable (PGHOST/PGPORT, as tests/run.sh
// provides): `pg_virtualenv -t build/bin/bench_slips`; otherwise it is skipped.

#include "PubUnitModule.h"
#include "Schema.h"
#include "SlipBook.h"
#include "TestDb.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QMap>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <latch>
#include <mutex>
#include <thread>

namespace {

const int LinesPerSlip = 20;
const int Materials = 40;

// The kinds measured; `pair` marks the requisition-and-return entry.
struct Bench
{
    const char *name;
    const SlipKind *kind;
    bool pair;
};

QVector<Bench> benches()
{
    return {{"stock", &SlipKind::stock(), false},
            {"draw", &SlipKind::draw(), false},
            {"work", &SlipKind::work(), false},
            {"back", &SlipKind::back(), false},
            {"swap", &SlipKind::swap(), true}};
}

void seed(Connection &c, int staff)
{
    c.execute("insert into tbSysMsg (f_csmc, f_csz) values (?, ?)", {"JB_KPDH", "BEN"});
    for (int t = 1; t <= 4; ++t)
        c.execute("insert into tbda_cllx (f_lxbm, f_lxmc, f_bz) values (?, ?, '')",
                  {QStringLiteral("T%1").arg(t), QStringLiteral("类型%1").arg(t)});
    for (int m = 1; m <= Materials; ++m)
        c.execute("insert into tbda_cl (f_clbm, f_clmc, f_zjf, f_lxbm, f_clcd, f_bz) "
                  "values (?, ?, ?, ?, 0, '')",
                  {QStringLiteral("B%1").arg(m, 2, 10, QChar('0')), QStringLiteral("材料%1").arg(m),
                   QStringLiteral("Z%1").arg(m), QStringLiteral("T%1").arg(m % 4 + 1)});
    for (int g = 1; g <= 5; ++g)
        c.execute("insert into tbda_gx (f_gxbm, f_gxmc, f_zjf, f_shjsff, f_shl, f_gzdj, f_bz) "
                  "values (?, ?, ?, 0, 0, 0, '')",
                  {QStringLiteral("G%1").arg(g), QStringLiteral("工序%1").arg(g),
                   QStringLiteral("G%1").arg(g)});
    for (int s = 1; s <= staff; ++s)
        c.execute("insert into tbzyda (f_zybm, f_zymc, f_zykl, f_zylx) values (?, ?, '', 2)",
                  {QStringLiteral("S%1").arg(s), QStringLiteral("员工%1").arg(s)});
}

// Slip `n` of workstation `station`; materials overlap between workstations. Processing
// lines alternate input and output and carry their own weights; amounts are multiples
// of a quarter, so every sum is exact in binary.
Slip makeSlip(int station, int n, const QString &staff)
{
    Slip s;
    s.staffCode = staff;
    s.weight = 12.5;
    for (int i = 0; i < LinesPerSlip; ++i) {
        SlipLine l;
        l.materialCode =
            QStringLiteral("B%1").arg((n * 7 + i * 3 + station) % Materials + 1, 2, 10, QChar('0'));
        l.stepCode = QStringLiteral("G%1").arg(i % 5 + 1);
        l.quantity = 1 + i % 3;
        l.weight = 0.25 * (1 + (i + n) % 4);
        l.output = i % 2 == 1;
        s.lines.append(l);
    }
    return s;
}

// What the approved slips of a run should have added: amount per totals column, keyed
// "mat" or "staff", "count" or "weight", and the column; the day and the month tables
// of a key both hold the same sums.
using Amounts = QMap<QString, double>;

void addMovement(Amounts &a, const Slip &s, const QString &qty, const QString &weight, bool staff)
{
    double sum = 0;
    for (const SlipLine &l : s.lines)
        sum += l.quantity;
    a["mat count " + qty] += sum;
    a["mat weight " + weight] += s.weight;
    if (staff) {
        a["staff count " + qty] += sum;
        a["staff weight " + weight] += s.weight;
    }
}

void addApproved(Amounts &a, const Bench &b, const Slip &s)
{
    const QString name = QString::fromLatin1(b.name);
    if (name == "stock") {
        addMovement(a, s, "f_rksl", "f_rkzl", false);
    } else if (name == "draw") {
        addMovement(a, s, "f_llsl", "f_llzl", true);
    } else if (name == "back") {
        addMovement(a, s, "f_tlsl", "f_tlzl", true);
    } else if (name == "work") {
        for (const SlipLine &l : s.lines) {
            a[l.output ? "mat count f_jgccsl" : "mat count f_jgtrsl"] += l.quantity;
            a[l.output ? "mat weight f_jgcczl" : "mat weight f_jgtrzl"] += l.weight;
        }
    }
}

// "exact", or "WRONG (...)" naming every table column that differs from the run's sums.
QString compareTotals(Connection &c, const Amounts &want)
{
    QStringList wrong;
    for (auto it = want.cbegin(); it != want.cend(); ++it) {
        const QStringList key = it.key().split(' ');
        for (const char *span : {"day", "month"}) {
            const QString table = "tbhj_" + key[0] + span + key[1];
            const double have =
                c.scalar(QStringLiteral("select sum(%1) from %2").arg(key[2], table)).toDouble();
            if (std::abs(have - it.value()) > 1e-6)
                wrong << QStringLiteral("%1.%2 %3, approved %4")
                             .arg(table, key[2])
                             .arg(have, 0, 'f', 2)
                             .arg(it.value(), 0, 'f', 2);
        }
    }
    if (want.isEmpty())
        return QStringLiteral("nothing approved");
    return wrong.isEmpty() ? QStringLiteral("exact")
                           : QStringLiteral("WRONG (%1)").arg(wrong.join("; "));
}

struct Result
{
    int slips = 0;
    double seconds = 0;
    QString totals;
    QStringList errors;
    double rate() const { return seconds > 0 ? slips / seconds : 0; }
};

// One workstation's slips: single kinds approved on saving or saved, loaded and approved
// later; pairs saved approved.
void workstation(Connection &c, const Bench &b, TotalsSending sending, bool later, int station,
                 int stations, int count, Amounts &approved, int &done)
{
    const QString staff = QStringLiteral("S%1").arg(station + 1);
    if (b.pair) {
        // Slip 0 the requisition (of the next workstation's staff), slip 1 the return.
        const QString other = QStringLiteral("S%1").arg((station + 1) % std::max(stations, 2) + 1);
        for (int n = 0; n < count; ++n) {
            Slip req = makeSlip(station, n, other), ret = makeSlip(station, n, staff);
            for (SlipLine &l : req.lines)
                l.stepCode = QStringLiteral("G2");
            for (SlipLine &l : ret.lines)
                l.stepCode = QStringLiteral("G1");
            QVector<Slip> slips{req, ret};
            const auto check = SlipPair::check(c, slips, sending);
            if (!check.refusal.isEmpty())
                throw std::runtime_error(check.refusal.toStdString());
            SlipPair::save(c, slips, check, true, "0000", "0000", sending);
            addMovement(approved, slips[0], "f_llsl", "f_llzl", true);
            addMovement(approved, slips[1], "f_tlsl", "f_tlzl", true);
            ++done;
        }
        return;
    }
    SlipBook book(c, *b.kind);
    book.setSending(sending);
    for (int n = 0; n < count; ++n) {
        Slip s = makeSlip(station, n, staff);
        // Only processing lines carry weights, only the other kinds a head weight.
        if (b.kind->lineColumnOf(SlipLineColumn::Weight) < 0)
            for (SlipLine &l : s.lines)
                l.weight = 0;
        if (b.kind->weightColumn.isEmpty())
            s.weight = 0;
        auto check = book.check(s);
        if (!check.refusal.isEmpty())
            throw std::runtime_error(check.refusal.toStdString());
        if (!later) {
            book.save(s, check, nullptr, true, "0000", "0000");
        } else {
            book.save(s, check, nullptr, false, "0000", "0000");
            const Slip loaded = *book.load(s.number);
            Slip edited = loaded;
            check = book.check(edited);
            if (!check.refusal.isEmpty())
                throw std::runtime_error(check.refusal.toStdString());
            book.save(edited, check, &loaded, true, loaded.makerCode, "0000");
        }
        addApproved(approved, b, s);
        ++done;
    }
}

Result run(const QString &engine, const Bench &b, TotalsSending sending, bool later, int stations,
           int perStation)
{
    TestDatabase db(engine);
    seed(db.conn(), std::max(stations, 2));
    std::latch ready(stations + 1), start(1);
    std::vector<std::thread> threads;
    Result r;
    Amounts approved;
    std::mutex lock;
    for (int st = 0; st < stations; ++st) {
        threads.emplace_back([&, st] {
            bool counted = false; // a workstation counts itself ready exactly once
            Amounts mine;
            int done = 0;
            QString error;
            try {
                Connection c;
                c.open(db.config());
                Schema::attach(c);
                counted = true;
                ready.count_down();
                start.wait();
                workstation(c, b, sending, later, st, stations, perStation, mine, done);
            } catch (const std::exception &e) { // refusals, totals failures, DbError
                error = QString::fromUtf8(e.what());
            }
            if (!counted)
                ready.count_down();
            std::lock_guard<std::mutex> g(lock);
            for (auto it = mine.cbegin(); it != mine.cend(); ++it)
                approved[it.key()] += it.value();
            r.slips += done;
            if (!error.isEmpty())
                r.errors << QStringLiteral("workstation %1: %2").arg(st + 1).arg(error);
        });
    }
    ready.arrive_and_wait();
    QElapsedTimer timer;
    timer.start();
    start.count_down();
    for (auto &t : threads)
        t.join();
    r.seconds = timer.nsecsElapsed() / 1e9;
    r.totals = compareTotals(db.conn(), approved);
    return r;
}

// The median of three (or of however many there are).
double median(QVector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.isEmpty() ? 0 : v.at(v.size() / 2);
}

// One kind's figures: per trial, the three sides measured one after the other (in turn
// forwards and backwards, so that neither side always runs first): one workstation
// sending one statement per row, one workstation batched, eight workstations batched.
struct Figures
{
    QVector<Result> perStatement, batched, shared;
    QStringList problems; // errors and totals that are not exact, named by side
};

void note(Figures &f, const char *side, const Result &r)
{
    for (const QString &e : r.errors)
        f.problems << QStringLiteral("%1 error: %2").arg(QLatin1String(side), e);
    if (r.totals != QLatin1String("exact"))
        f.problems << QStringLiteral("%1 totals: %2").arg(QLatin1String(side), r.totals);
}

Figures measure(const QString &engine, const Bench &b, bool later, int alone, int each, int trials)
{
    Figures f;
    for (int t = 0; t < trials; ++t) {
        QVector<int> sides{0, 1, 2};
        if (t % 2 == 1)
            std::reverse(sides.begin(), sides.end());
        for (int side : sides) {
            switch (side) {
            case 0:
                f.perStatement << run(engine, b, TotalsSending::PerStatement, later, 1, alone);
                note(f, "per-statement", f.perStatement.constLast());
                break;
            case 1:
                f.batched << run(engine, b, TotalsSending::Batched, later, 1, alone);
                note(f, "batched", f.batched.constLast());
                break;
            default:
                f.shared << run(engine, b, TotalsSending::Batched, later, 8, each);
                note(f, "8 workstations", f.shared.constLast());
            }
        }
    }
    return f;
}

// The median over the trials of a ratio of rates taken within one trial.
double medianRatio(const QVector<Result> &over, const QVector<Result> &under)
{
    QVector<double> ratios;
    for (int t = 0; t < over.size(); ++t)
        ratios << (under.at(t).rate() > 0 ? over.at(t).rate() / under.at(t).rate() : 0);
    return median(ratios);
}

double medianRate(const QVector<Result> &runs)
{
    QVector<double> rates;
    for (const Result &r : runs)
        rates << r.rate();
    return median(rates);
}

void printRow(const char *kind, const char *approved, const QString &engine, const Figures &f)
{
    std::printf("%-6s %-8s %-10s %10.1f %10.1f %10.1f %9.2fx %9.2fx   %s\n", kind, approved,
                qPrintable(engine), medianRate(f.perStatement), medianRate(f.batched),
                medianRate(f.shared), medianRatio(f.batched, f.perStatement),
                medianRatio(f.shared, f.batched),
                f.problems.isEmpty() ? "exact" : "WRONG");
    for (const QString &p : f.problems)
        std::printf("       %s\n", qPrintable(p));
    std::fflush(stdout);
}

// Every kind's runs of a trial summed into one: slips and seconds of the same side.
Figures overall(const QVector<Figures> &all)
{
    Figures sum;
    auto add = [](QVector<Result> &into, const QVector<Result> &from) {
        if (into.isEmpty())
            into.resize(from.size());
        for (int t = 0; t < from.size(); ++t) {
            into[t].slips += from.at(t).slips;
            into[t].seconds += from.at(t).seconds;
        }
    };
    for (const Figures &f : all) {
        add(sum.perStatement, f.perStatement);
        add(sum.batched, f.batched);
        add(sum.shared, f.shared);
        sum.problems += f.problems;
    }
    return sum;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const double scale = argc > 1 ? std::max(0.01, std::atof(argv[1])) : 1.0;
    // Slips per workstation: one workstation alone, and each of eight.
    const int alone = std::max(1, int(std::lround(150 * scale)));
    const int shared = std::max(1, int(std::lround(25 * scale)));

    const int trials = 3;

    std::printf("Slips of %d lines per second: one workstation sending one statement per row,\n"
                "one workstation batched, eight workstations batched (%d slips alone, %d each);\n"
                "approved on save, or saved, loaded and approved later (pairs: on save).\n"
                "Each ratio is taken within one trial; the median of %d trials is shown.\n\n",
                LinesPerSlip, alone, shared, trials);
    std::printf("%-6s %-8s %-10s %10s %10s %10s %10s %10s   %s\n", "kind", "approved", "engine",
                "per-stmt/s", "batched/s", "8 ws/s", "b / p", "8 ws / 1", "totals");

    QStringList engines;
    const QString only = argc > 2 ? QString::fromLocal8Bit(argv[2]) : QString();
    if (only.isEmpty() || only == QLatin1String("sqlite"))
        engines << QStringLiteral("sqlite");
    QString why;
    const bool postgres = (only.isEmpty() || only == QLatin1String("postgresql")) &&
                          TestDatabase::available(QStringLiteral("postgresql"), &why);
    if (postgres)
        engines << QStringLiteral("postgresql");
    int status = 0;
    for (const QString &engine : engines) {
        QVector<Figures> all;
        for (const Bench &b : benches())
            for (bool later : {false, true}) {
                if (later && b.pair)
                    continue; // pairs are written only as new slips
                all << measure(engine, b, later, alone, shared, trials);
                printRow(b.name, later ? "later" : "on save", engine, all.constLast());
                if (!all.constLast().problems.isEmpty())
                    status = 1;
            }
        const Figures sum = overall(all);
        printRow("all", "", engine, {sum.perStatement, sum.batched, sum.shared, {}});
    }
    if (!postgres)
        std::printf("postgresql skipped: %s; run it inside pg_virtualenv (as tests/run.sh "
                    "does)\n",
                    qPrintable(why));
    std::printf("\n\"b / p\": one workstation batched over one sending one statement per row;\n"
                "\"8 ws / 1\": eight workstations batched over one batched (slips per second).\n"
                "\"all\": every kind's slips over every kind's seconds, per side and trial.\n");
    return status;
}
