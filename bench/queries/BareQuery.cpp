/*
 * Runs a query window's statement straight through sqlite3 or libpq and counts the rows read. The
 * constructor opens one connection, read-only for SQLite and by database name for PostgreSQL, and
 * run() reuses it for every statement. run() turns the window's fields into one digit code per
 * column with columnDigits, then hands the statement and the codes to bareSqlite or barePostgres.
 * Each of these steps through every row and builds the shown text of each value, adding up its
 * characters into a count that is then discarded. Both answer the rows read, or -1 when
 * connecting, preparing or executing failed.
 */
#include "BareQuery.h"

#include "KvCellFormat.h"
#include "NumberFormat.h"

#include <cstdio>
#include <cstdlib>
#include <libpq-fe.h>
#include <sqlite3.h>
#include <vector>

namespace {

// The statement with "?" numbered "$n" for libpq.
QString numbered(const QString &sql)
{
    QString out;
    int n = 0;
    bool quoted = false;
    for (const QChar ch : sql) {
        // Each apostrophe flips the quoted state, so a question mark inside a literal is kept; for
        // example "a=? and b='?'" becomes "a=$1 and b='?'".
        if (ch == '\'')
            quoted = !quoted;
        if (ch == '?' && !quoted)
            out += QStringLiteral("$%1").arg(++n);
        else
            out += ch;
    }
    return out;
}

// Digits of each column: -1 for a number in general form, -2 for a text column.
std::vector<int> columnDigits(const QVector<TFieldRec> &fields)
{
    std::vector<int> digits;
    for (const TFieldRec &f : fields) {
        bool isInteger = false;
        const int d = f.Format.toInt(&isInteger);
        // An integer format gives its digits with negatives clamped to 0 ("2" gives 2, "-1" gives
        // 0), "N" in either case gives -1, and any other format such as "abc" gives -2.
        digits.push_back(isInteger ? std::max(d, 0) : f.Format.compare("N", Qt::CaseInsensitive) ? -2 : -1);
    }
    return digits;
}

QString numberText(double v, int digits)
{
    // Both -1 and -2 take the general form here; callers pass -2 only for a value they have
    // already chosen to show as a number.
    return digits >= 0 ? formatNumber(v, digits) : KvGeneralNumber(v);
}

long bareSqlite(sqlite3 *db, const QueryStatement &s, const std::vector<int> &digits)
{
    sqlite3_stmt *st = nullptr;
    const QByteArray sql = s.sql.toUtf8();
    long rows = -1;
    qsizetype shown = 0; // characters shown: each text is made, then dropped
    if (sqlite3_prepare_v2(db, sql.constData(), int(sql.size()), &st, nullptr) == SQLITE_OK) {
        QList<QByteArray> values;
        for (int i = 0; i < s.values.size(); ++i) {
            values << s.values.at(i).toString().toUtf8();
            // SQLITE_TRANSIENT has SQLite copy the text when it is bound; parameters are numbered
            // from 1, hence i + 1.
            sqlite3_bind_text(st, i + 1, values.last().constData(), int(values.last().size()),
                              SQLITE_TRANSIENT);
        }
        rows = 0;
        const int columns = sqlite3_column_count(st);
        while (sqlite3_step(st) == SQLITE_ROW) {
            ++rows;
            for (int c = 0; c < columns; ++c) {
                // Columns beyond the fields given are treated as text.
                const int d = c < int(digits.size()) ? digits[size_t(c)] : -2;
                switch (sqlite3_column_type(st, c)) {
                case SQLITE_NULL:
                    break;
                case SQLITE_INTEGER:
                case SQLITE_FLOAT:
                    // An integer in a text column (d == -2) falls through and is shown as its
                    // text, while a float is always formatted as a number.
                    if (d != -2 || sqlite3_column_type(st, c) == SQLITE_FLOAT) {
                        shown += numberText(sqlite3_column_double(st, c), d).size();
                        break;
                    }
                    [[fallthrough]];
                default:
                    shown += QString(static_cast<const QChar *>(sqlite3_column_text16(st, c)),
                                     sqlite3_column_bytes16(st, c) / 2)
                                 .size();
                }
            }
        }
    } else {
        std::fprintf(stderr, "%s\n", sqlite3_errmsg(db));
    }
    (void)shown;
    // This is also reached when prepare failed, and sqlite3_finalize accepts a null statement.
    sqlite3_finalize(st);
    return rows;
}

long barePostgres(PGconn *pg, const QueryStatement &s, const std::vector<int> &digits)
{
    long rows = -1;
    qsizetype shown = 0; // characters shown: each text is made, then dropped
    if (PQstatus(pg) == CONNECTION_OK) {
        QList<QByteArray> values;
        std::vector<const char *> params;
        for (const QVariant &v : s.values)
            values << v.toString().toUtf8();
        for (const QByteArray &v : values)
            params.push_back(v.constData());
        const QByteArray sql = numbered(s.sql).toUtf8();
        // Parameters are sent as text with their types left to the server, and the result comes
        // back in text format, which strtod and fromUtf8 read below.
        PGresult *r = PQexecParams(pg, sql.constData(), int(params.size()), nullptr, params.data(),
                                   nullptr, nullptr, 0);
        if (PQresultStatus(r) == PGRES_TUPLES_OK) {
            rows = PQntuples(r);
            const int columns = PQnfields(r);
            std::vector<bool> numeric;
            for (int c = 0; c < columns; ++c) {
                const Oid type = PQftype(r, c); // float4, float8, numeric
                numeric.push_back(type == 700 || type == 701 || type == 1700);
            }
            for (int i = 0; i < rows; ++i)
                for (int c = 0; c < columns; ++c) {
                    const int d = c < int(digits.size()) ? digits[size_t(c)] : -2;
                    if (PQgetisnull(r, i, c))
                        continue;
                    // A column that either holds a floating or numeric type or has a number format
                    // is parsed and formatted; every other column is measured as its UTF-8 text.
                    if (numeric[size_t(c)] || d != -2)
                        shown += numberText(std::strtod(PQgetvalue(r, i, c), nullptr), d).size();
                    else
                        shown +=
                            QString::fromUtf8(PQgetvalue(r, i, c), PQgetlength(r, i, c)).size();
                }
        } else {
            std::fprintf(stderr, "%s\n", PQresultErrorMessage(r));
        }
        PQclear(r);
    }
    (void)shown;
    return rows;
}

} // namespace

struct BareQuery::Handles
{
    sqlite3 *db = nullptr;
    PGconn *pg = nullptr;
};

BareQuery::BareQuery(const QString &engine, const ServerConfig &config) : m(new Handles)
{
    if (engine == QLatin1String("sqlite")) {
        const QByteArray file = Connection::sqliteFilePath(config).toUtf8();
        if (sqlite3_open_v2(file.constData(), &m->db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK)
            std::fprintf(stderr, "%s\n", sqlite3_errmsg(m->db));
    } else {
        // Only the database name is given, so libpq takes the host and port from its environment,
        // such as PGHOST and PGPORT.
        const QByteArray conninfo = "dbname=" + config.DatabaseName.toUtf8();
        m->pg = PQconnectdb(conninfo.constData());
        if (PQstatus(m->pg) != CONNECTION_OK)
            std::fprintf(stderr, "%s\n", PQerrorMessage(m->pg));
    }
}

BareQuery::~BareQuery()
{
    if (m->db)
        sqlite3_close(m->db);
    if (m->pg)
        PQfinish(m->pg);
}

const char *BareQuery::library() const
{
    // The PostgreSQL handle is set only when the engine was not "sqlite", so it decides the name.
    return m->pg ? "libpq" : "sqlite3";
}

long BareQuery::run(const QueryStatement &s, const QVector<TFieldRec> &fields)
{
    const std::vector<int> digits = columnDigits(fields);
    if (m->pg)
        return PQstatus(m->pg) == CONNECTION_OK ? barePostgres(m->pg, s, digits) : -1;
    return m->db ? bareSqlite(m->db, s, digits) : -1;
}
