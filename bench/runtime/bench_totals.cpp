// Approvals per second through the running-total updaters, on each engine, beside the
// same statements sent bare through the engine's own C client library; both ways of
// sending a change list (one statement per totals row, and one multi-row upsert per
// totals table), each measured against the bare client sending the same statements.
// The bare clients prepare each distinct statement text once and reuse it, as the best
// hand-written client would. Each comparison runs in three trials, the two sides in turn
// first, each on a fresh database; the median of the trials' ratios is printed.
//
//   bench_totals [approvals] [lines]        (defaults: 200 approvals of 20-line slips)
//
// PostgreSQL is reached through PGHOST/PGPORT/PGUSER/PGPASSWORD (run it inside
// pg_virtualenv); without them it is skipped. The C libraries (libsqlite3.so.0 and
// libpq.so.5, which Qt's database drivers already need) are opened with dlopen, so no
// development package is needed to build this.

#include "Connection.h"
#include "PubUnitModule.h"
#include "Schema.h"
#include "TestDb.h"
#include "Totals.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QHash>
#include <QRandomGenerator>

#include <algorithm>
#include <cstdio>
#include <dlfcn.h>
#include <stdexcept>

namespace {

// ---- the work: approvals of return slips ------------------------------------------------

struct Line
{
    QString material;
    QString step;
    double quantity;
};

struct Slip
{
    QString staff;
    QString date;
    QString materialType;
    double weight;
    QVector<Line> lines;
};

QVector<Slip> makeSlips(int count, int lines)
{
    QRandomGenerator rng(20240301);
    QVector<Slip> slips;
    for (int i = 0; i < count; ++i) {
        Slip s;
        s.staff = QStringLiteral("E%1").arg(rng.bounded(10), 2, 10, QChar('0'));
        s.date = QStringLiteral("202403%1").arg(1 + rng.bounded(5), 2, 10, QChar('0'));
        s.materialType = QStringLiteral("T%1").arg(rng.bounded(4));
        s.weight = 0;
        for (int l = 0; l < lines; ++l) {
            Line line{QStringLiteral("M%1").arg(rng.bounded(100), 3, 10, QChar('0')),
                      QStringLiteral("S%1").arg(rng.bounded(5)), double(1 + rng.bounded(10))};
            s.weight += line.quantity * 0.5;
            s.lines << line;
        }
        slips << s;
    }
    return slips;
}

// A return slip's approval: every line's quantity to the material and staff quantity
// totals, the slip's weight once to the weight totals.
TotalsChanges changesOf(const Slip &s)
{
    TotalsChanges c;
    for (const Line &l : s.lines) {
        c.addMaterialQty(s.date, l.material, l.step, TotalKinds::Return, l.quantity);
        c.addStaffQty(s.staff, s.date, l.material, TotalKinds::Return, l.quantity);
    }
    c.addMaterialWeight(s.date, s.materialType, TotalKinds::Return, s.weight);
    c.addStaffWeight(s.staff, s.date, s.materialType, TotalKinds::Return, s.weight);
    return c;
}

// ---- bare clients: the same statements, through the engines' C libraries ---------------

const QByteArray kPeriodRead = "select * from tbsysmsg where f_csmc = ?";

void *symbol(void *lib, const char *name)
{
    void *p = dlsym(lib, name);
    if (!p)
        throw std::runtime_error(std::string("missing symbol ") + name);
    return p;
}

// ---- bare SQLite through libsqlite3's C API -----------------------------------------------

struct sqlite3;
struct sqlite3_stmt;

class BareSqlite
{
public:
    explicit BareSqlite(const QString &path)
    {
        m_lib = dlopen("libsqlite3.so.0", RTLD_NOW | RTLD_LOCAL);
        if (!m_lib)
            throw std::runtime_error("cannot load libsqlite3.so.0");
        load(open_v2, "sqlite3_open_v2");
        load(prepare_v2, "sqlite3_prepare_v2");
        load(reset, "sqlite3_reset");
        load(clear_bindings, "sqlite3_clear_bindings");
        load(bind_text, "sqlite3_bind_text");
        load(bind_double, "sqlite3_bind_double");
        load(step, "sqlite3_step");
        load(column_text, "sqlite3_column_text");
        load(finalize, "sqlite3_finalize");
        load(close_v2, "sqlite3_close_v2");
        load(errmsg, "sqlite3_errmsg");
        load(busy_timeout, "sqlite3_busy_timeout");
        if (open_v2(path.toUtf8().constData(), &m_db, 0x2 /* READWRITE */, nullptr) != 0)
            throw std::runtime_error("cannot open " + path.toStdString());
        busy_timeout(m_db, 30000);
    }
    ~BareSqlite()
    {
        for (sqlite3_stmt *st : std::as_const(m_prepared))
            finalize(st);
        if (m_db)
            close_v2(m_db);
    }

    // Runs one statement, prepared on its text's first use and reused after that;
    // answers the first row's column `column` as text (for reads).
    QByteArray run(const QByteArray &sql, const QVariantList &values = {}, int column = -1)
    {
        sqlite3_stmt *st = m_prepared.value(sql);
        if (!st) {
            if (prepare_v2(m_db, sql.constData(), int(sql.size()), &st, nullptr) != 0)
                fail(sql);
            m_prepared.insert(sql, st);
        } else {
            reset(st);
            clear_bindings(st);
        }
        QVector<QByteArray> texts; // kept alive until the step
        texts.reserve(values.size());
        for (int i = 0; i < values.size(); ++i) {
            const QVariant &v = values.at(i);
            if (v.metaType().id() == QMetaType::Double) {
                bind_double(st, i + 1, v.toDouble());
            } else {
                texts << v.toString().toUtf8();
                bind_text(st, i + 1, texts.last().constData(), int(texts.last().size()), nullptr);
            }
        }
        QByteArray result;
        int rc = step(st);
        if (rc == 100 /* ROW */ && column >= 0)
            result = reinterpret_cast<const char *>(column_text(st, column));
        while (rc == 100)
            rc = step(st);
        if (rc != 101 /* DONE */)
            fail(sql);
        return result;
    }
    void begin() { run("BEGIN IMMEDIATE"); }
    void commit() { run("COMMIT"); }

private:
    template <typename F> void load(F &f, const char *name)
    {
        f = reinterpret_cast<F>(symbol(m_lib, name));
    }
    [[noreturn]] void fail(const QByteArray &sql)
    {
        throw std::runtime_error(std::string(errmsg(m_db)) + " in: " + sql.toStdString());
    }

    void *m_lib = nullptr;
    sqlite3 *m_db = nullptr;
    QHash<QByteArray, sqlite3_stmt *> m_prepared;
    int (*open_v2)(const char *, sqlite3 **, int, const char *) = nullptr;
    int (*prepare_v2)(sqlite3 *, const char *, int, sqlite3_stmt **, const char **) = nullptr;
    int (*reset)(sqlite3_stmt *) = nullptr;
    int (*clear_bindings)(sqlite3_stmt *) = nullptr;
    int (*bind_text)(sqlite3_stmt *, int, const char *, int, void (*)(void *)) = nullptr;
    int (*bind_double)(sqlite3_stmt *, int, double) = nullptr;
    int (*step)(sqlite3_stmt *) = nullptr;
    const unsigned char *(*column_text)(sqlite3_stmt *, int) = nullptr;
    int (*finalize)(sqlite3_stmt *) = nullptr;
    int (*close_v2)(sqlite3 *) = nullptr;
    const char *(*errmsg)(sqlite3 *) = nullptr;
    int (*busy_timeout)(sqlite3 *, int) = nullptr;
};

// ---- bare PostgreSQL through libpq ----------------------------------------------------------

struct pg_conn;
struct pg_result;

class BarePostgres
{
public:
    explicit BarePostgres(const QString &database)
    {
        m_lib = dlopen("libpq.so.5", RTLD_NOW | RTLD_LOCAL);
        if (!m_lib)
            throw std::runtime_error("cannot load libpq.so.5");
        load(connectdb, "PQconnectdb");
        load(status, "PQstatus");
        load(errorMessage, "PQerrorMessage");
        load(prepare, "PQprepare");
        load(execPrepared, "PQexecPrepared");
        load(resultStatus, "PQresultStatus");
        load(ntuples, "PQntuples");
        load(getvalue, "PQgetvalue");
        load(clear, "PQclear");
        load(finish, "PQfinish");
        // Host, port, user and password come from the PG* variables, as for libpq's tools.
        m_conn = connectdb(("dbname=" + database).toUtf8().constData());
        if (status(m_conn) != 0 /* CONNECTION_OK */)
            throw std::runtime_error(errorMessage(m_conn));
    }
    ~BarePostgres()
    {
        if (m_conn)
            finish(m_conn);
    }

    // Runs one statement, prepared under a generated name on its text's first use and
    // executed by that name after that; answers the first row's column `column` as text.
    QByteArray run(const QByteArray &sql, const QVariantList &values = {}, int column = -1)
    {
        QByteArray name = m_prepared.value(sql);
        if (name.isEmpty()) {
            // ? placeholders become $1, $2, ...
            QByteArray text;
            int n = 0;
            for (char ch : sql) {
                if (ch == '?')
                    text += '$' + QByteArray::number(++n);
                else
                    text += ch;
            }
            name = "s" + QByteArray::number(m_prepared.size() + 1);
            check(prepare(m_conn, name.constData(), text.constData(), n, nullptr), sql);
            m_prepared.insert(sql, name);
        }
        QVector<QByteArray> texts;
        QVector<const char *> params;
        texts.reserve(values.size());
        for (const QVariant &v : values) {
            texts << (v.metaType().id() == QMetaType::Double
                          ? QByteArray::number(v.toDouble(), 'g', 17)
                          : v.toString().toUtf8());
            params << texts.last().constData();
        }
        pg_result *res = execPrepared(m_conn, name.constData(), int(params.size()),
                                      params.constData(), nullptr, nullptr, 0);
        check(res, sql, false);
        QByteArray result;
        if (column >= 0 && ntuples(res) > 0)
            result = getvalue(res, 0, column);
        clear(res);
        return result;
    }
    void begin() { run("BEGIN"); }
    void commit() { run("COMMIT"); }

private:
    template <typename F> void load(F &f, const char *name)
    {
        f = reinterpret_cast<F>(symbol(m_lib, name));
    }
    // Throws the connection's message when `res` failed; clears it when `release`.
    void check(pg_result *res, const QByteArray &sql, bool release = true)
    {
        const int st = resultStatus(res);
        if (st != 1 /* COMMAND_OK */ && st != 2 /* TUPLES_OK */) {
            clear(res);
            throw std::runtime_error(std::string(errorMessage(m_conn)) +
                                     " in: " + sql.toStdString());
        }
        if (release)
            clear(res);
    }

    void *m_lib = nullptr;
    pg_conn *m_conn = nullptr;
    QHash<QByteArray, QByteArray> m_prepared; // statement text -> prepared name
    pg_conn *(*connectdb)(const char *) = nullptr;
    int (*status)(const pg_conn *) = nullptr;
    char *(*errorMessage)(const pg_conn *) = nullptr;
    pg_result *(*prepare)(pg_conn *, const char *, const char *, int, const unsigned *) = nullptr;
    pg_result *(*execPrepared)(pg_conn *, const char *, int, const char *const *, const int *,
                               const int *, int) = nullptr;
    int (*resultStatus)(const pg_result *) = nullptr;
    int (*ntuples)(const pg_result *) = nullptr;
    char *(*getvalue)(const pg_result *, int, int) = nullptr;
    void (*clear)(pg_result *) = nullptr;
    void (*finish)(pg_conn *) = nullptr;
};

// ---- the runs ------------------------------------------------------------------------------

// Applies every approval bare, one transaction each: the period read, then the statements
// the change list sends (made before the clock starts).
template <typename Bare>
double runBare(Bare &db, const QVector<Slip> &slips, const QString &period, TotalsSending sending)
{
    QVector<QVector<std::pair<QByteArray, QVariantList>>> work;
    for (const Slip &s : slips) {
        work.emplace_back();
        for (const TotalsStatement &st : changesOf(s).statements(period, sending))
            work.last().append({st.sql.toUtf8(), st.values});
    }
    QElapsedTimer timer;
    timer.start();
    for (const auto &statements : work) {
        db.begin();
        if (QString::fromUtf8(db.run(kPeriodRead, {QStringLiteral("JB_DQNY")}, 1)) != period)
            throw std::runtime_error("the period changed");
        for (const auto &[sql, values] : statements)
            db.run(sql, values);
        db.commit();
    }
    return timer.nsecsElapsed() / 1e9;
}

// Applies every approval through the runtime, one transaction each.
double runChangeList(Connection &conn, const QVector<Slip> &slips, TotalsSending sending)
{
    QElapsedTimer timer;
    timer.start();
    for (const Slip &s : slips) {
        Transaction t(conn);
        if (changesOf(s).apply(conn, nullptr, sending) != 1)
            throw DbError(QStringLiteral("an update failed"));
        t.commit();
    }
    return timer.nsecsElapsed() / 1e9;
}

// The same approvals as separate updater calls, line by line, as a slip window without
// the change list would send them.
double runUpdaterCalls(Connection &conn, const QVector<Slip> &slips)
{
    QElapsedTimer timer;
    timer.start();
    for (const Slip &s : slips) {
        Transaction t(conn);
        int ok = 1;
        for (const Line &l : s.lines) {
            ok = std::min(ok, AddMaterialQtyTotals(conn, s.date, l.material, l.step,
                                                   TotalKinds::Return, l.quantity));
            ok = std::min(ok, AddStaffQtyTotals(conn, s.staff, s.date, l.material,
                                                TotalKinds::Return, l.quantity));
        }
        ok = std::min(ok, AddMaterialWeightTotals(conn, s.date, s.materialType, TotalKinds::Return,
                                                  s.weight));
        ok = std::min(ok, AddStaffWeightTotals(conn, s.staff, s.date, s.materialType,
                                               TotalKinds::Return, s.weight));
        if (ok != 1)
            throw DbError(QStringLiteral("an update failed"));
        t.commit();
    }
    return timer.nsecsElapsed() / 1e9;
}

// Whether the month totals hold every approved quantity.
QString check(Connection &conn, const QVector<Slip> &slips)
{
    double want = 0;
    for (const Slip &s : slips)
        for (const Line &l : s.lines)
            want += l.quantity;
    const double mat =
        conn.scalar(QStringLiteral("select sum(f_tlsl) from tbhj_matmonthcount")).toDouble();
    const double staff =
        conn.scalar(QStringLiteral("select sum(f_tlsl) from tbhj_staffmonthcount")).toDouble();
    if (mat == want && staff == want)
        return QStringLiteral("totals ok");
    return QStringLiteral("TOTALS WRONG (%1, %2, expected %3)").arg(mat).arg(staff).arg(want);
}

double median(QVector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.at(v.size() / 2);
}

// The bare client sending one way, on a fresh database; answers its time, and whether the
// totals came out right in `note`.
double runBareEngine(const QString &engine, const QVector<Slip> &slips, TotalsSending sending,
                     QString &note)
{
    TestDatabase db(engine);
    const QString period = ReadSysParam(db.conn(), QStringLiteral("JB_DQNY"));
    double seconds = 0;
    if (engine == QLatin1String("sqlite")) {
        BareSqlite bareDb(db.config().DatabaseName);
        seconds = runBare(bareDb, slips, period, sending);
    } else {
        BarePostgres bareDb(db.config().DatabaseName);
        seconds = runBare(bareDb, slips, period, sending);
    }
    note = check(db.conn(), slips);
    return seconds;
}

// One path of the runtime against the bare client sending the same way: `trials` trials,
// each running both sides on fresh databases, in turn bare first and runtime first. Prints
// the median times and the median of the trials' ratios.
void compare(const QString &engine, const QString &path, const QVector<Slip> &slips,
             TotalsSending sending, double (*runtime)(Connection &, const QVector<Slip> &),
             int trials)
{
    QVector<double> bare, own, ratios;
    QStringList notes;
    for (int t = 0; t < trials; ++t) {
        double b = 0, r = 0;
        for (int side = 0; side < 2; ++side) {
            QString note;
            if ((side == 0) == (t % 2 == 0)) {
                b = runBareEngine(engine, slips, sending, note);
            } else {
                TestDatabase db(engine);
                r = runtime(db.conn(), slips);
                note = check(db.conn(), slips);
            }
            if (!notes.contains(note))
                notes << note;
        }
        bare << b;
        own << r;
        ratios << r / b;
    }
    const int n = int(slips.size());
    std::printf("%-11s %-40s %8.3f %8.3f %10.1f %10.2f   %s\n", qPrintable(engine),
                qPrintable(path), median(own), median(bare), n / median(own), median(ratios),
                qPrintable(notes.join(QStringLiteral(", "))));
    std::fflush(stdout);
}

double changeListPerStatement(Connection &conn, const QVector<Slip> &slips)
{
    return runChangeList(conn, slips, TotalsSending::PerStatement);
}

double changeListBatched(Connection &conn, const QVector<Slip> &slips)
{
    return runChangeList(conn, slips, TotalsSending::Batched);
}

// Every path on one engine, each against the bare client sending the same statements.
void runEngine(const QString &engine, const QVector<Slip> &slips, int trials)
{
    std::printf("-- one statement per totals row (bare: the same statements)\n");
    compare(engine, QStringLiteral("TotalsChanges::apply (PerStatement)"), slips,
            TotalsSending::PerStatement, changeListPerStatement, trials);
    compare(engine, QStringLiteral("Add*Totals, one call per line"), slips,
            TotalsSending::PerStatement, runUpdaterCalls, trials);
    std::printf("-- one multi-row upsert per totals table (bare: the same upserts)\n");
    compare(engine, QStringLiteral("TotalsChanges::apply (Batched)"), slips,
            TotalsSending::Batched, changeListBatched, trials);
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const int approvals = argc > 1 ? std::max(1, atoi(argv[1])) : 200;
    const int lines = argc > 2 ? std::max(1, atoi(argv[2])) : 20;
    const QVector<Slip> slips = makeSlips(approvals, lines);

    std::printf("Running totals: %d approvals of a return slip of %d lines, one transaction each\n"
                "(%d updater calls, %d totals rows per approval)\n\n",
                approvals, lines, 2 * lines + 2, 4 * lines + 4);
    const int trials = 3;
    std::printf("Each side runs %d times, in turn first and second; medians shown, the ratio the\n"
                "median of the trials' own ratios.\n\n",
                trials);
    std::printf("%-11s %-40s %8s %8s %10s %10s\n", "engine", "path", "seconds", "bare s",
                "approvals/s", "x bare");
    int status = 0;
    for (const QString &engine : TestDatabase::engines()) {
        QString why;
        if (!TestDatabase::available(engine, &why)) {
            std::printf("%-11s skipped: %s; set PGHOST/PGPORT or run inside pg_virtualenv\n",
                        qPrintable(engine), qPrintable(why));
            continue;
        }
        try {
            runEngine(engine, slips, trials);
        } catch (const std::exception &err) {
            std::printf("%-11s failed: %s\n", qPrintable(engine), err.what());
            status = 1;
        }
    }
    std::printf(
        "\n\"x bare\": the run's time over the time of the bare client sending the same way,\n"
        "within one trial.\n");
    return status;
}
