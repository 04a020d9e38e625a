#include "SlipLocks.h"

#include "PubUnitModule.h"

namespace SlipLocks {

namespace {
const QString PeriodLock = QStringLiteral("quendal|period");
}

bool holdPeriod(Connection &conn, const QString &period)
{
    conn.lockSharedUntilCommit(PeriodLock);
    return ReadSysParam(conn, QStringLiteral("jb_dqny"), QString()) == period;
}

void lockPeriodExclusive(Connection &conn)
{
    conn.lockUntilCommit(PeriodLock);
}

std::optional<QString> slipPeriod(Connection &conn, const QString &masterTable,
                                  const QString &number)
{
    const Dataset ds =
        conn.query(QStringLiteral("select f_zq from %1 where f_djhm = ?").arg(masterTable), {number});
    if (ds.eof())
        return std::nullopt;
    return ds.asString(QStringLiteral("f_zq"));
}

void lockNumbering(Connection &conn, const QString &masterTable, const QString &head)
{
    // Held until commit or rollback; numbers compare without regard to case.
    conn.lockUntilCommit(masterTable + '|' + head);
}

std::optional<QString> lockMaster(Connection &conn, const QString &masterTable,
                                  const QString &number)
{
    const QString sql = QStringLiteral("select f_shrbm from %1 where f_djhm = ?").arg(masterTable) +
                        conn.rowLockClause();
    const Dataset ds = conn.query(sql, {number});
    if (ds.eof())
        return std::nullopt;
    return ds.asString(QStringLiteral("f_shrbm"));
}

} // namespace SlipLocks
