#include "BareQuery.h"

#include <cstdio>
#include <cstring>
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
        if (ch == '\'')
            quoted = !quoted;
        if (ch == '?' && !quoted)
            out += QStringLiteral("$%1").arg(++n);
        else
            out += ch;
    }
    return out;
}

long bareSqlite(const QString &file, const QueryStatement &s)
{
    sqlite3 *db = nullptr;
    if (sqlite3_open_v2(file.toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK)
        return -1;
    sqlite3_stmt *st = nullptr;
    const QByteArray sql = s.sql.toUtf8();
    long rows = -1;
    if (sqlite3_prepare_v2(db, sql.constData(), int(sql.size()), &st, nullptr) == SQLITE_OK) {
        QList<QByteArray> values;
        for (int i = 0; i < s.values.size(); ++i) {
            values << s.values.at(i).toString().toUtf8();
            sqlite3_bind_text(st, i + 1, values.last().constData(), int(values.last().size()),
                              SQLITE_TRANSIENT);
        }
        rows = 0;
        size_t bytes = 0;
        while (sqlite3_step(st) == SQLITE_ROW) {
            ++rows;
            for (int c = 0; c < sqlite3_column_count(st); ++c)
                if (const unsigned char *t = sqlite3_column_text(st, c))
                    bytes += std::strlen(reinterpret_cast<const char *>(t));
        }
        (void)bytes;
    } else {
        std::fprintf(stderr, "%s\n", sqlite3_errmsg(db));
    }
    sqlite3_finalize(st);
    sqlite3_close(db);
    return rows;
}

long barePostgres(const ServerConfig &config, const QueryStatement &s)
{
    const QByteArray conninfo = "dbname=" + config.DatabaseName.toUtf8();
    PGconn *pg = PQconnectdb(conninfo.constData());
    long rows = -1;
    if (PQstatus(pg) == CONNECTION_OK) {
        QList<QByteArray> values;
        std::vector<const char *> params;
        for (const QVariant &v : s.values)
            values << v.toString().toUtf8();
        for (const QByteArray &v : values)
            params.push_back(v.constData());
        const QByteArray sql = numbered(s.sql).toUtf8();
        PGresult *r = PQexecParams(pg, sql.constData(), int(params.size()), nullptr, params.data(),
                                   nullptr, nullptr, 0);
        if (PQresultStatus(r) == PGRES_TUPLES_OK) {
            rows = PQntuples(r);
            size_t bytes = 0;
            for (int i = 0; i < rows; ++i)
                for (int c = 0; c < PQnfields(r); ++c)
                    bytes += std::strlen(PQgetvalue(r, i, c));
            (void)bytes;
        } else {
            std::fprintf(stderr, "%s\n", PQresultErrorMessage(r));
        }
        PQclear(r);
    }
    PQfinish(pg);
    return rows;
}

} // namespace

long bareQuery(const QString &engine, const ServerConfig &config, const QueryStatement &s)
{
    return engine == QLatin1String("sqlite") ? bareSqlite(Connection::sqliteFilePath(config), s)
                                             : barePostgres(config, s);
}
