/*
 * Builds and takes the locks of a slip transaction through the connection: one named period lock,
 * a named numbering lock per master table and head, and a row lock on a master row. Each lock has
 * a statement builder and a function that runs it; the runner sends the builder's statement
 * through firstValue, so statements sent together (beginWith) and locks taken one by one read the
 * same way. holdPeriod and lockPeriodExclusive share one lock name, so month end and slip writes
 * exclude each other.
 */
#include "SlipLocks.h"

namespace SlipLocks {

namespace {
// One name for both sides of the period lock: holdPeriod takes it shared, lockPeriodExclusive
// takes it alone.
const QString PeriodLock = QStringLiteral("quendal|period");

// The first field of the statement's first row; no value when there is no row.
std::optional<QString> firstValue(Connection &conn, const SqlStatement &st)
{
    const Dataset ds = conn.query(st.sql, st.values);
    // An empty result means no row; a row whose field is null still gives a value, because every
    // query here wraps the field in coalesce(..., '').
    if (ds.eof())
        return std::nullopt;
    return ds.value(0).toString();
}
} // namespace

QVector<SqlStatement> holdPeriodStatements(const Connection &conn)
{
    // The read of the current period must stay the last statement, since holdPeriod runs only
    // statements.constLast().
    return conn.lockStatements(PeriodLock, true) +
           QVector<SqlStatement>{{QStringLiteral("select coalesce(f_csz, '') from tbsysmsg where f_csmc = ?"),
                                  {QStringLiteral("JB_DQNY")}}};
}

bool holdPeriod(Connection &conn, const QString &period)
{
    // The lock is taken directly here, so only the read from the statement list is sent.
    conn.lockSharedUntilCommit(PeriodLock);
    const QVector<SqlStatement> statements = holdPeriodStatements(conn);
    // A missing period setting reads as an empty string, which then compares with `period` like
    // any other text.
    return firstValue(conn, statements.constLast()).value_or(QString()) == period;
}

void lockPeriodExclusive(Connection &conn)
{
    conn.lockUntilCommit(PeriodLock);
}

SqlStatement slipPeriodStatement(const QString &masterTable, const QString &number)
{
    return {QStringLiteral("select coalesce(f_zq, '') from %1 where f_djhm = ?").arg(masterTable), {number}};
}

std::optional<QString> slipPeriod(Connection &conn, const QString &masterTable,
                                  const QString &number)
{
    return firstValue(conn, slipPeriodStatement(masterTable, number));
}

QVector<SqlStatement> numberingStatements(const Connection &conn, const QString &masterTable,
                                          const QString &head)
{
    // Held until commit or rollback; numbers compare without regard to case.
    return conn.lockStatements(masterTable + '|' + head, false);
}

void lockNumbering(Connection &conn, const QString &masterTable, const QString &head)
{
    // The same name numberingStatements builds: a table "T" and head "A" give "T|A".
    conn.lockUntilCommit(masterTable + '|' + head);
}

SqlStatement lockMasterStatement(const Connection &conn, const QString &masterTable,
                                 const QString &number)
{
    // The connection's row-lock clause makes the select lock the row it finds; an empty checker
    // code then means unapproved.
    return {QStringLiteral("select coalesce(f_shrbm, '') from %1 where f_djhm = ?").arg(masterTable) +
                conn.rowLockClause(),
            {number}};
}

std::optional<QString> lockMaster(Connection &conn, const QString &masterTable,
                                  const QString &number)
{
    return firstValue(conn, lockMasterStatement(conn, masterTable, number));
}

} // namespace SlipLocks
