#include "PubUnitModule.h"

QString ReadSysParam(Connection &conn, const QString &name, const QString &defaultValue)
{
    const Dataset ds = conn.query(QStringLiteral("select * from tbsysmsg where f_csmc = ?"), {name.toUpper()});
    if (ds.eof())
        return defaultValue;
    return ds.asString(QStringLiteral("f_csz"));
}

QDateTime GetServerDate(Connection &conn)
{
    return conn.serverNow();
}
