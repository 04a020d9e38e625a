#pragma once

#include "Connection.h"
#include "QueryBuild.h"

// A query window's statement run bare through the engine's own client library (sqlite3 or
// libpq), every value turned once into the text its column shows (a number with the digits
// of the column's format, a text as it is) and dropped: the yardstick the template's time is
// set beside. Answers the rows read, or -1 when the statement could not run.
long bareQuery(const QString &engine, const ServerConfig &config, const QueryStatement &s,
               const QVector<TFieldRec> &fields);
