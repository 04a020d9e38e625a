/*
 * Defines the client-wide globals and the routines built on them. The server settings are read
 * from the registry key ServerConfigKey, and each missing value takes a default. The system
 * parameters in tbsysmsg are read and written on MainConnection. Every routine that needs the
 * connection goes through mainConnection(), so a call made before the first connection raises
 * DbError instead of using a null pointer.
 */
#include "UntPublic.h"

#include "PubUnitModule.h"
#include "Registry.h"

Connection *MainConnection = nullptr;
QString ConnectString;
QString OperatorCode;
QVector<TDllRec> DllList;

const char *const ServerConfigKey = "Software\\Zorrel\\Quendal\\ServerConfig";
const char *const DefaultDatabase = "Quendal";

namespace {

// Only the pointer is checked, not whether the connection is open; MainConnectionOpen answers
// that.
Connection &mainConnection()
{
    if (!MainConnection)
        throw DbError(QStringLiteral("数据库连接未打开"));
    return *MainConnection;
}

} // namespace

ServerConfig ReadServerConfig(const ServerConfig &defaults)
{
    const Registry reg(QString::fromLatin1(ServerConfigKey));
    ServerConfig c;
    c.ServerName = reg.readString(QStringLiteral("ServerName"), defaults.ServerName);
    c.DatabaseName = reg.readString(QStringLiteral("DatabaseName"), defaults.DatabaseName);
    c.LoginName = reg.readString(QStringLiteral("LoginName"), defaults.LoginName);
    c.LoginPass = reg.readString(QStringLiteral("LoginPass"), defaults.LoginPass);
    c.RequireTls = reg.readInteger(QStringLiteral("RequireTls"), defaults.RequireTls ? 1 : 0) != 0;
    return c;
}

// Example: with nothing stored, ReadServerConfig("Quendal") yields server ".", database "Quendal"
// and login "sa", with LoginPass left as a default-built ServerConfig has it.
ServerConfig ReadServerConfig(const QString &defaultDatabase)
{
    ServerConfig defaults;
    defaults.ServerName = QStringLiteral(".");
    defaults.DatabaseName = defaultDatabase;
    defaults.LoginName = QStringLiteral("sa");
    return ReadServerConfig(defaults);
}

bool MainConnectionOpen()
{
    return MainConnection && MainConnection->isOpen();
}

QString ReadSysParam(const QString &name, const QString &defaultValue)
{
    return ::ReadSysParam(mainConnection(), name, defaultValue);
}

void WriteSysParam(const QString &name, const QString &value)
{
    Connection &conn = mainConnection();
    // The name is upper-cased for both the lookup and the write, so "dw_dwmc" and "DW_DWMC" reach
    // the same row.
    const QString key = name.toUpper();
    // Edit the existing row (the first, should there be duplicates) or append one.
    const Dataset ds =
        conn.query(QStringLiteral("select f_csmc from tbsysmsg where f_csmc = ?"), {key});
    // No row with this key means an insert; otherwise the existing row takes the new value.
    if (ds.eof())
        conn.execute(QStringLiteral("INSERT INTO tbsysmsg (f_csmc, f_csz) VALUES (?, ?)"),
                     {key, value});
    else
        conn.execute(QStringLiteral("UPDATE tbsysmsg SET f_csmc = ?, f_csz = ? WHERE f_csmc = ?"),
                     {key, value, key});
}

QDateTime GetServerDate()
{
    return ::GetServerDate(mainConnection());
}

bool SysParamsValid(Connection &conn)
{
    // Each read has an empty default, so a missing parameter fails its test. Example: a JB_DQNY of
    // 6 characters passes and one of 4 fails; a JB_KPDH of 3 characters passes.
    return ::ReadSysParam(conn, QStringLiteral("JB_DQNY"), QString()).length() == 6 &&
           !::ReadSysParam(conn, QStringLiteral("DW_DWMC"), QString()).isEmpty() &&
           ::ReadSysParam(conn, QStringLiteral("JB_KPDH"), QString()).length() == 3;
}
