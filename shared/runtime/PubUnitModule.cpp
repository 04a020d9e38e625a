/*
 * Database helpers built on Connection's query, scalar and execute, each passing its values as
 * bound parameters. Most lookups read the first row and fall back to an empty string or a default
 * when there is none. WriteWorkLog combines GetOperatorName and GetServerDate before its insert.
 * MaterialInPeriodSlips joins one count per slip kind into a single summed statement.
 */
#include "PubUnitModule.h"

#include "Gbk.h"

QString ReadSysParam(Connection &conn, const QString &name, const QString &defaultValue)
{
    // The name is upper-cased before binding; the value comes from f_csz of the first row.
    const Dataset ds =
        conn.query(QStringLiteral("select * from tbsysmsg where f_csmc = ?"), {name.toUpper()});
    if (ds.eof())
        return defaultValue;
    return ds.asString(QStringLiteral("f_csz"));
}

QDateTime GetServerDate(Connection &conn)
{
    return conn.serverNow();
}

void WriteWorkLog(Connection &conn, const QString &staffCode, const QString &module,
                  const QString &content)
{
    const QString staffName = GetOperatorName(conn, staffCode);
    // The server's time is bound as formatted text, not as a date value.
    const QString time = GetServerDate(conn).toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    conn.execute(
        QStringLiteral("insert into Tb_WorkLog (f_zybm,f_zymc,f_czsj,f_czmk,f_cznr) "
                       "values (?,?,?,?,?)"),
        {staffCode, staffName, time, Gbk::leftBytes(module, 50), Gbk::leftBytes(content, 100)});
}

bool StaffCodeExists(Connection &conn, const QString &staffCode)
{
    const Dataset ds = conn.query(
        QStringLiteral("select Count(*) as CountNum from tbzyda where f_zybm = ?"), {staffCode});
    // Count(*) gives one row even when nothing matches, so CountNum is read without an eof check.
    return ds.asInteger(QStringLiteral("CountNum")) > 0;
}

QString GetOperatorName(Connection &conn, const QString &staffCode)
{
    const Dataset ds =
        conn.query(QStringLiteral("select f_zymc from tbzyda where f_zybm = ?"), {staffCode});
    if (ds.eof())
        return QString();
    return ds.asString(QStringLiteral("f_Zymc"));
}

bool MaterialCodeExists(Connection &conn, const QString &materialCode)
{
    const Dataset ds =
        conn.query(QStringLiteral("select Count(*) as CountNum from tbda_cl where f_clbm = ?"),
                   {materialCode});
    return ds.asInteger(QStringLiteral("CountNum")) > 0;
}

bool MaterialInPeriodSlips(Connection &conn, const QString &materialCode)
{
    // The line tables of the stock-in, requisition, return and processing slips.
    QStringList parts;
    QVariantList values;
    // Each kind adds one count subquery and its two bound values, in the order of its
    // placeholders. For "rk" the tables are tbnote_rkcb and tbnote_rkzb.
    for (const char *kind : {"rk", "ll", "tl", "workslip"}) {
        parts << QStringLiteral("select count(*) as n from tbnote_%1cb S join tbnote_%1zb N on "
                                "N.f_djhm = S.f_djhm where S.f_clbm = ? and N.f_zq = ?")
                     .arg(QLatin1String(kind));
        // The period parameter is read once per kind, four lookups in all. An absent parameter
        // binds an empty period.
        values << materialCode << ReadSysParam(conn, QStringLiteral("JB_DQNY"), QString());
    }
    // Sums the four counts from the union all and compares the total with zero.
    return conn
               .scalar(QStringLiteral("select sum(n) from (") +
                           parts.join(QStringLiteral(" union all ")) + QStringLiteral(") x"),
                       values)
               .toLongLong() > 0;
}

QString GetMaterialType(Connection &conn, const QString &materialCode)
{
    const Dataset ds =
        conn.query(QStringLiteral("select f_lxbm from tbda_cl where f_clbm = ?"), {materialCode});
    if (ds.eof())
        return QString();
    return ds.asString(QStringLiteral("f_lxbm"));
}
