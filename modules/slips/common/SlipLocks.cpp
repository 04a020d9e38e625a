#include "SlipLocks.h"

namespace SlipLocks {

void lockNumbering(Connection &conn, const QString &masterTable, const QString &head)
{
    if (conn.engine() != Engine::Postgres)
        return;
    // Held until commit or rollback; numbers compare without regard to case.
    conn.query(QStringLiteral("select pg_advisory_xact_lock(hashtext(?))"),
               {masterTable.toLower() + '|' + head.toLower()});
}

std::optional<QString> lockMaster(Connection &conn, const QString &masterTable,
                                  const QString &number)
{
    QString sql = QStringLiteral("select f_shrbm from %1 where f_djhm = ?").arg(masterTable);
    if (conn.engine() == Engine::Postgres)
        sql += QStringLiteral(" for update");
    const Dataset ds = conn.query(sql, {number});
    if (ds.eof())
        return std::nullopt;
    return ds.asString(QStringLiteral("f_shrbm"));
}

} // namespace SlipLocks
