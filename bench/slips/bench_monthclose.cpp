// The month end of a large period: at scale 1, 1,000 staff x material-type rows weighed
// (each with a loss to book) among about 100,000 month rows of the four month tables,
// closed through MonthClose (checks, weigh-in rows, loss, settlement, carry, period) and
// reopened, on each engine, beside a bare run of the same carry statements through the
// engine's own client library (sqlite3 or libpq) on the same rows. Scale n has n times the
// staff and materials, so n times the rows. Each engine and scale runs in a process of its
// own, so that its peak resident memory (after seeding, and after the close) is its own;
// a reopen runs in a further process of its own on the closed database, so that its peak
// is reopen's alone (connection and libraries included), its time printed as "alone ms";
// "reopen ms" is that of a reopen after a second close, in the measuring process as the
// close's is.
//
//   bench_monthclose [scale ...]          default: 1 4 16
//
// PostgreSQL is measured when a cluster is reachable (PGHOST/PGPORT, as tests/run.sh
// provides): `pg_virtualenv -t build/bin/bench_monthclose`; otherwise it is skipped.

#include "MonthClose.h"
#include "PubUnitModule.h"
#include "Schema.h"
#include "TestDb.h"

#include <QCoreApplication>
#include <QDate>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>

#include <algorithm>
#include <cstdio>
#include <sys/resource.h>
#include <libpq-fe.h>
#include <sqlite3.h>
#include <vector>

namespace {

// At scale 1:
int Staff = 250;                        // x 4 types: 1,000 staff weight rows
const int Types = 4;
const int StaffMaterials = 100;         // 25,000 staff quantity rows
int Materials = 500;                    // x 148 steps: 74,000 material quantity rows
const int Steps = 148;

// Peak resident memory of this process so far, MB: the kernel's high-water mark of its own
// memory (VmHWM), which, unlike getrusage's, does not carry over the parent's peak through
// fork and exec.
double peakMb()
{
    QFile status("/proc/self/status");
    if (status.open(QIODevice::ReadOnly))
        for (const QByteArray &line : status.readAll().split('\n'))
            if (line.startsWith("VmHWM:"))
                return line.mid(6).trimmed().split(' ').value(0).toDouble() / 1024.0;
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return u.ru_maxrss / 1024.0;
}

// Inserts rows of `columns` values, 200 to a statement, in one transaction.
void fill(Connection &c, const QString &table, int columns,
          const std::function<void(int, QVariantList &)> &row, int count)
{
    Transaction t(c);
    const QString tuple = '(' + Connection::placeholders(columns) + ')';
    QStringList tuples;
    QVariantList values;
    for (int i = 0; i < count; ++i) {
        row(i, values);
        tuples << tuple;
        if (tuples.size() == Connection::MaxRowsPerStatement || i == count - 1) {
            c.execute("insert into " + table + " values " + tuples.join(','), values);
            tuples.clear();
            values.clear();
        }
    }
    t.commit();
}

void seed(Connection &c, const QString &p)
{
    fill(c, "tbzyda", 4, [](int i, QVariantList &v) { v << QString("Y%1").arg(i, 4, 10, QChar('0')) << "员工" << "" << 2; }, Staff);
    fill(c, "tbhj_staffmonthweight", 7, [&](int i, QVariantList &v) {
        v << p << QString("Y%1").arg(i / Types, 4, 10, QChar('0')) << QString("L%1").arg(i % Types)
          << 100.0 + i << 0.0 << 0.0 << 0.0;
    }, Staff * Types);
    fill(c, "tbhj_staffmonthcount", 6, [&](int i, QVariantList &v) {
        v << p << QString("Y%1").arg(i / StaffMaterials, 4, 10, QChar('0'))
          << QString("M%1").arg(i % StaffMaterials, 5, 10, QChar('0')) << 3.0 << 0.0 << 0.0;
    }, Staff * StaffMaterials);
    fill(c, "tbhj_matmonthcount", 9, [&](int i, QVariantList &v) {
        v << p << QString("M%1").arg(i / Steps, 5, 10, QChar('0'))
          << QString("G%1").arg(i % Steps, 3, 10, QChar('0')) << 7.0 << 0.0 << 0.0 << 0.0 << 0.0
          << 0.0;
    }, Materials * Steps);
    fill(c, "tbhj_matmonthweight", 8, [&](int i, QVariantList &v) {
        v << p << QString("L%1").arg(i) << 5000.0 << 0.0 << 0.0 << 0.0 << 0.0 << 0.0;
    }, Types);
}

// The carry statements at the database's decimals.
QStringList carryStatements(Connection &c)
{
    return MonthClose::carryStatements(TotalsPrecision::read(c));
}

QString numbered(const QString &sql)
{
    QString out;
    int n = 0;
    for (QChar ch : sql)
        out += ch == '?' ? QStringLiteral("$%1").arg(++n) : QString(ch);
    return out;
}

// The carry statements run bare in one transaction, rolled back, or with `commit`
// committed (the commit timed too) and their rows then deleted again; answers milliseconds.
double bareCarry(Connection &c, const QString &engine, const ServerConfig &config,
                 const QString &period, const QString &next, bool commit = false)
{
    auto undo = [&] {
        if (!commit)
            return;
        Transaction t(c);
        for (const TotalsTableInfo &info : totalsTables())
            c.execute("delete from " + info.name + " where f_zq = ?", {next});
        t.commit();
    };
    const QStringList statements = carryStatements(c);
    QElapsedTimer timer;
    if (engine == "sqlite") {
        sqlite3 *db = nullptr;
        sqlite3_open(QFile::encodeName(Connection::sqliteFilePath(config)).constData(), &db);
        timer.start();
        sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
        for (const QString &sql : statements) {
            sqlite3_stmt *st = nullptr;
            const QByteArray text = sql.toUtf8();
            sqlite3_prepare_v2(db, text.constData(), -1, &st, nullptr);
            const QByteArray n = next.toUtf8(), p = period.toUtf8();
            sqlite3_bind_text(st, 1, n.constData(), -1, SQLITE_TRANSIENT);
            sqlite3_bind_text(st, 2, p.constData(), -1, SQLITE_TRANSIENT);
            if (sqlite3_step(st) != SQLITE_DONE)
                std::fprintf(stderr, "bare: %s\n", sqlite3_errmsg(db));
            sqlite3_finalize(st);
        }
        sqlite3_exec(db, commit ? "COMMIT" : "ROLLBACK", nullptr, nullptr, nullptr);
        const double ms = timer.nsecsElapsed() / 1e6;
        sqlite3_close(db);
        undo();
        return ms;
    }
    const QByteArray conninfo = "dbname=" + config.DatabaseName.toUtf8();
    PGconn *pg = PQconnectdb(conninfo.constData());
    const QByteArray n = next.toUtf8(), p = period.toUtf8();
    const char *params[] = {n.constData(), p.constData()};
    timer.start();
    PQclear(PQexec(pg, "begin"));
    for (const QString &sql : statements) {
        const QByteArray text = numbered(sql).toUtf8();
        PGresult *r = PQexecParams(pg, text.constData(), 2, nullptr, params, nullptr, nullptr, 0);
        if (PQresultStatus(r) != PGRES_COMMAND_OK)
            std::fprintf(stderr, "bare: %s\n", PQerrorMessage(pg));
        PQclear(r);
    }
    PQclear(PQexec(pg, commit ? "commit" : "rollback"));
    const double ms = timer.nsecsElapsed() / 1e6;
    PQfinish(pg);
    undo();
    return ms;
}

// One engine at one scale; prints its line.
void measure(const QString &engine, int scale)
{
    Staff *= scale;
    Materials *= scale;
    TestDatabase db(engine);
    Connection &c = db.conn();
    MonthClose month(c);
    const QString period = month.currentPeriod();
    // A period closes on its last day at the earliest: the clock stands there.
    Connection::setClockShiftDays(0);
    Connection::setClockShiftDays(int(c.serverNow().date().daysTo(
        QDate::fromString(MonthClose::lastDay(period), QStringLiteral("yyyyMMdd")))));
    const QString next = MonthClose::nextPeriod(period);
    seed(c, period);
    int rows = 0;
    for (const char *t : {"tbhj_staffmonthweight", "tbhj_staffmonthcount", "tbhj_matmonthcount",
                          "tbhj_matmonthweight"})
        rows += c.scalar(QStringLiteral("select count(*) from %1").arg(QLatin1String(t))).toInt();

    // The bare carry first, on the rows as they stand (rolled back).
    // The better of two, the first on a cold cache.
    const double bare = std::min(bareCarry(c, engine, db.config(), period, next),
                                 bareCarry(c, engine, db.config(), period, next));
    const double committed = bareCarry(c, engine, db.config(), period, next, true);
    // The carry alone through the connection, rolled back.
    QElapsedTimer timer;
    double carry = 0;
    {
        Transaction t(c);
        timer.start();
        for (const QString &sql : carryStatements(c))
            c.execute(sql, {next, period});
        carry = timer.nsecsElapsed() / 1e6;
    }

    // The check alone (it writes nothing), and the weigh-in rows.
    timer.start();
    if (!month.check().passed())
        std::fprintf(stderr, "check: not passed\n");
    const double check = timer.nsecsElapsed() / 1e6;
    timer.start();
    QVector<SettlementRow> weighed = month.rows();
    const double rowsMs = timer.nsecsElapsed() / 1e6;
    for (SettlementRow &r : weighed)
        r.weighed = r.books() - 0.25;
    const double seeded = peakMb();
    timer.start();
    month.close(period, weighed, "0000");
    const double close = timer.nsecsElapsed() / 1e6;
    const double closed = peakMb();
    // Reopened by a process of its own, for its peak memory ("<ms> <peak MB>"); then closed
    // again and reopened here, timed as the close is, on a connection that has worked.
    QProcess other;
    other.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    other.start(QCoreApplication::applicationFilePath(),
                {"--reopen", engine, db.config().DatabaseName});
    other.waitForFinished(-1);
    const QStringList answer = QString::fromLatin1(other.readAllStandardOutput()).split(' ');
    if (answer.size() != 2)
        std::fprintf(stderr, "reopen: no answer\n");
    const double reopenAlone = answer.value(0).toDouble();
    const double reopenPeak = answer.value(1).toDouble();
    if (month.currentPeriod() != period)
        std::fprintf(stderr, "reopen: period not reopened\n");
    month.close(period, weighed, "0000");
    timer.start();
    month.reopen("0000");
    const double reopen = timer.nsecsElapsed() / 1e6;
    std::printf("%-11s %5d %8d %8d %10.1f %8.1f %8.1f %10.1f %10.1f %10.1f %10.1f %8.2f %8.2f %9.0f %9.0f %8.2f %9.1f %9.0f\n",
                qPrintable(engine), scale, int(weighed.size()), rows, close, check, rowsMs, reopen,
                carry, bare, committed, close / bare, close / committed, seeded, closed,
                reopen / close, reopenAlone, reopenPeak);
    std::fflush(stdout);
}

// Reopens the closed database `name` and prints the milliseconds and the peak resident
// memory of this process.
void reopenOnly(const QString &engine, const QString &name)
{
    ServerConfig config = TestDatabase::postgresConfig(name);
    if (engine == "sqlite") {
        config = ServerConfig();
        config.ServerName = ".";
        config.DatabaseName = name;
    }
    Connection c;
    c.open(config);
    Schema::attach(c);
    MonthClose month(c);
    QElapsedTimer timer;
    timer.start();
    month.reopen("0000");
    const double ms = timer.nsecsElapsed() / 1e6;
    std::printf("%.1f %.0f", ms, peakMb());
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QStringList args = app.arguments().mid(1);
    if (args.size() == 3 && args.first() == "--reopen") {
        reopenOnly(args.at(1), args.at(2));
        return 0;
    }
    if (args.size() == 3 && args.first() == "--one") {
        measure(args.at(1), args.at(2).toInt());
        return 0;
    }
    if (args.isEmpty())
        args = {"1", "4", "16"};
    std::printf("%-11s %5s %8s %8s %10s %8s %8s %10s %10s %10s %10s %8s %8s %9s %9s %8s %9s %9s\n",
                "engine", "scale", "weighed", "rows", "close ms", "check", "rows", "reopen ms",
                "carry ms", "bare ms", "+commit ms", "/bare", "/+commit", "rss MB", "peak MB",
                "/close", "alone ms", "reopen MB");
    std::fflush(stdout);
    for (const QString &engine : TestDatabase::engines()) {
        QString why;
        if (!TestDatabase::available(engine, &why)) {
            std::printf("%-11s skipped: %s\n", qPrintable(engine), qPrintable(why));
            continue;
        }
        for (const QString &scale : args) {
            QProcess one;
            one.setProcessChannelMode(QProcess::ForwardedChannels);
            one.start(app.applicationFilePath(), {"--one", engine, scale});
            one.waitForFinished(-1);
        }
    }
    return 0;
}
