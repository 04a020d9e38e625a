#include "UntPublic.h"

#include "Password.h"
#include "PubUnitModule.h"
#include "Registry.h"

Connection *MainConnection = nullptr;
QString ConnectString;
QString OperatorCode;
QVector<TDllRec> DllList;

const char *const ServerConfigKey = "Software\\Zorrel\\Quendal\\ServerConfig";

namespace {

QString trimmedCode(const QString &code)
{
    qsizetype n = code.size();
    while (n > 0 && code.at(n - 1).isSpace())
        --n;
    return code.left(n);
}

Connection &mainConnection()
{
    if (!MainConnection)
        throw DbError(QStringLiteral("数据库连接未打开"));
    return *MainConnection;
}

} // namespace

ServerConfig ReadServerConfig(const QString &defaultDatabase)
{
    const Registry reg(QString::fromLatin1(ServerConfigKey));
    ServerConfig c;
    c.ServerName = reg.readString(QStringLiteral("ServerName"), QStringLiteral("."));
    c.DatabaseName = reg.readString(QStringLiteral("DatabaseName"), defaultDatabase);
    c.LoginName = reg.readString(QStringLiteral("LoginName"), QStringLiteral("sa"));
    c.LoginPass = reg.readString(QStringLiteral("LoginPass"), QString());
    return c;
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
    const QString key = name.toUpper();
    // Edit the existing row (the first, should there be duplicates) or append one.
    const Dataset ds =
        conn.query(QStringLiteral("select f_csmc from tbsysmsg where f_csmc = ?"), {key});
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
    return ::ReadSysParam(conn, QStringLiteral("JB_DQNY"), QString()).length() == 6 &&
           !::ReadSysParam(conn, QStringLiteral("DW_DWMC"), QString()).isEmpty() &&
           ::ReadSysParam(conn, QStringLiteral("JB_KPDH"), QString()).length() == 3;
}

StaffLogin CheckLogin(Connection &conn, const QString &code, const QString &password)
{
    StaffLogin out;
    const Dataset ds = conn.query(
        QStringLiteral("Select * from tbzyda where ((f_zylx=0) or (f_zylx=1)) and f_zybm = ?"),
        {trimmedCode(code)});
    if (ds.eof() || !Password::verify(ds.asString(QStringLiteral("f_zykl")), password))
        return out;
    out.found = true;
    out.code = ds.asString(QStringLiteral("f_zybm"));
    out.name = ds.asString(QStringLiteral("f_zymc"));
    out.type = ds.asInteger(QStringLiteral("f_zylx"));
    return out;
}

void ChangePassword(Connection &conn, const QString &code, const QString &password)
{
    conn.execute(QStringLiteral("UPDATE tbzyda SET f_zykl = ? WHERE f_zybm = ?"),
                 {Password::hash(password), trimmedCode(code)});
}

int StaffType(Connection &conn, const QString &code)
{
    const QVariant v = conn.scalar(QStringLiteral("select f_zylx from tbzyda where f_zybm = ?"),
                                   {trimmedCode(code)});
    return v.isValid() ? v.toInt() : -1;
}
