/*
 * Checks the operator's staff type and, for type 0 only, empties Tb_WorkLog and logs the clearing
 * within one transaction.
 */
#include "WorkLogClear.h"

#include "PubUnitModule.h"

bool MayClearWorkLog(Connection &conn, const QString &operatorCode)
{
    const QVariant type =
        conn.scalar(QStringLiteral("select f_zylx from tbzyda where f_zybm=?"), {operatorCode});
    // An operator code with no row gives an invalid value and is refused.
    return type.isValid() && type.toInt() == 0;
}

int ClearWorkLog(Connection &conn, const QString &operatorCode)
{
    if (!MayClearWorkLog(conn, operatorCode))
        return -1;
    Transaction t(conn);
    const int deleted = conn.execute(QStringLiteral("delete from Tb_WorkLog"));
    WriteWorkLog(conn, operatorCode, QStringLiteral("操作日志"),
                 QStringLiteral("清除操作日志，共删除%1条").arg(deleted));
    t.commit();
    return deleted;
}
