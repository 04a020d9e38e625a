#pragma once

#include "Connection.h"
#include "QueryBuild.h"

#include <memory>

// A query window's statement run bare through the engine's own client library (sqlite3 or
// libpq) on a connection opened once, as a program of its own would keep it: every value
// turned once into the text its column shows (a number with the digits of the column's
// format, a text as it is) and dropped. The yardstick the template's time is set beside.
class BareQuery
{
public:
    BareQuery(const QString &engine, const ServerConfig &config);
    ~BareQuery();
    BareQuery(const BareQuery &) = delete;
    BareQuery &operator=(const BareQuery &) = delete;

    // Answers the rows read, or -1 when the statement could not run.
    long run(const QueryStatement &s, const QVector<TFieldRec> &fields);
    const char *library() const;

private:
    struct Handles;
    std::unique_ptr<Handles> m;
};
