#include "Connection.h"

#include "Gbk.h"
#include "OwnerOnly.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSqlDatabase>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QStandardPaths>
#include <QSysInfo>
#include <QUuid>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstring>
#include <libpq-fe.h>
#include <memory>
#include <pwd.h>
#include <sqlite3.h>
#include <unistd.h>

namespace {

const QString OneStatementOnly = QStringLiteral("一次只能执行一条语句：%1");
const QString TableChangedElsewhere =
    QStringLiteral("数据库的表刚被其他工作站升级，本次操作没有完成，请重新操作。");

// Why a database could not be opened; the client and the tool say the same.
const QString WrongPassword = QStringLiteral("用户“%1”的密码不对，无法登录服务器 %2。");
const QString NoPassword = QStringLiteral(
    "服务器 %2 要求用户“%1”的密码：请输入密码（命令行上请在终端中运行，或设置 PGPASSWORD）。");
const QString NoSuchUser = QStringLiteral("服务器 %2 上没有用户“%1”。");
const QString NotAllowed = QStringLiteral("服务器 %2 不允许用户“%1”从这台电脑登录。");
const QString RefusedByServer = QStringLiteral(
    "服务器 %2 拒绝用户“%1”的这次登录：不允许从这台电脑登录，或不允许登录数据库“%3”。");
const QString NoSuchDatabase = QStringLiteral("服务器 %1 上没有数据库“%2”。");
const QString Unreachable = QStringLiteral("无法连接服务器 %1：服务器没有运行，或名称、端口不对。");
const QString UnknownHost =
    QStringLiteral("找不到服务器 %1：网络上没有这个名称的电脑，请检查服务器名称。");
const QString NoSocketFolder =
    QStringLiteral("无法连接服务器 %1：本机没有文件夹“%2”（以“/”开头的服务器名称是本机 PostgreSQL "
                   "套接字所在的文件夹）。");
const QString TlsNotOffered =
    QStringLiteral("无法登录服务器 %1：服务器不提供加密连接（TLS），而设置要求只用加密连接。");
const QString BadSslMode =
    QStringLiteral("环境变量 PGSSLMODE 的值“%1”无效：可用的值为 disable、allow、prefer、require、"
                   "verify-ca、verify-full。");
const QString NoRootCertificate =
    QStringLiteral("PGSSLMODE 为 %1 时要用根证书核对服务器的证书，但根证书文件“%2”不存在（文件由 "
                   "PGSSLROOTCERT 指定，未指定时为运行本程序的用户的 ~/.postgresql/root.crt）。");
const QString LoginFailed = QStringLiteral("无法登录服务器 %1：%2");
const QString DatabaseFileMissing = QStringLiteral("数据库文件不存在：%1");
const QString DatabaseFileExists = QStringLiteral("数据库文件已存在：%1");
const QString DatabaseFileUnreadable = QStringLiteral("没有读取数据库文件“%1”的权限。");

// The sslmode a PostgreSQL login of these settings asks libpq for.
QString sslModeOf(const ServerConfig &config)
{
    for (const PgSetting &s : Connection::loginSettings(config))
        if (qstrcmp(s.keyword, "sslmode") == 0)
            return s.value;
    return {};
}

// The host of a server name "host[:port]".
QString hostOf(const QString &server)
{
    QString host = server.trimmed();
    if (const int colon = int(host.lastIndexOf(':')); colon > 0)
        host.truncate(colon);
    return host;
}

// What in the settings or the environment keeps a PostgreSQL login from being tried,
// which libpq would refuse in any case or hide behind another fault: an unknown
// PGSSLMODE, a certificate check without the root certificate to check against (over the
// network; a local socket never uses TLS), a socket folder that is not there. Empty when
// nothing does.
QString settingsProblem(const ServerConfig &config)
{
    static const QStringList sslModes{QStringLiteral("disable"),   QStringLiteral("allow"),
                                      QStringLiteral("prefer"),    QStringLiteral("require"),
                                      QStringLiteral("verify-ca"), QStringLiteral("verify-full")};
    const QString asked = qEnvironmentVariable("PGSSLMODE").trimmed();
    if (!asked.isEmpty() && !sslModes.contains(asked))
        return BadSslMode.arg(asked);
    const QString host = hostOf(config.ServerName);
    const bool socket = host.startsWith('/');
    if (socket && !QFileInfo(host).isDir())
        return NoSocketFolder.arg(config.ServerName.trimmed(), host);
    const QString sslmode = sslModeOf(config);
    if (!socket && sslmode.startsWith(QLatin1String("verify-"))) {
        // Where libpq looks for it: PGSSLROOTCERT, else in the home folder of the user
        // running the program ("system": the system's own certificates).
        QString root = qEnvironmentVariable("PGSSLROOTCERT");
        if (root.isEmpty()) {
            const passwd *pw = ::getpwuid(::geteuid());
            root = (pw ? QString::fromLocal8Bit(pw->pw_dir) : QDir::homePath()) +
                   QStringLiteral("/.postgresql/root.crt");
        }
        if (root != QLatin1String("system") && !QFileInfo::exists(root))
            return NoRootCertificate.arg(sslmode, root);
    }
    return {};
}

// libpq takes values as C strings, so a NUL would cut a text short there, while SQLite would
// keep it. Both engines refuse such a text before anything is written or read.
void refuseNul(const QVariantList &values)
{
    for (const QVariant &v : values)
        if (v.metaType().id() == QMetaType::QString && v.toString().contains(QChar(0)))
            throw WidthError(QStringLiteral("输入的文字中含有空字符(NUL)，不能保存！"));
}

// A value of a libpq connection string, quoted. Qt's driver reads ";" as the separator of
// its options, so none may stay inside a value.
QString conninfoValue(QString value)
{
    value.replace(QLatin1Char(';'), QLatin1Char(' '));
    value.replace(QLatin1Char('\\'), QStringLiteral("\\\\"));
    value.replace(QLatin1Char('\''), QStringLiteral("\\'"));
    return QLatin1Char('\'') + value + QLatin1Char('\'');
}

QString errorText(const QSqlError &e)
{
    QString text = e.databaseText().trimmed();
    const QString driver = e.driverText().trimmed();
    if (text.isEmpty())
        text = driver;
    else if (!driver.isEmpty() && !text.contains(driver))
        text = driver + ": " + text;
    return text.isEmpty() ? QStringLiteral("unknown database error") : text;
}

// A null string would be bound as NULL; every column is NOT NULL, so bind "" instead.
QVariant bindable(const QVariant &v)
{
    if (v.metaType().id() == QMetaType::QString && v.toString().isNull())
        return QVariant(QString::fromLatin1("", 0));
    return v;
}

// Binds a statement's values as Qt's SQLite driver binds them, so that a value compares the
// same whichever way it reaches the engine. Answers the engine's result code.
int bindSqlite(sqlite3_stmt *stmt, const QVariantList &values)
{
    for (int i = 0; i < values.size(); ++i) {
        const QVariant v = bindable(values.at(i));
        const int at = i + 1;
        int rc = SQLITE_OK;
        const int type = v.metaType().id();
        const bool null = v.isNull() ||
                          (type == QMetaType::QDateTime && !v.toDateTime().isValid()) ||
                          (type == QMetaType::QByteArray && v.toByteArray().isNull());
        if (null) {
            rc = sqlite3_bind_null(stmt, at);
        } else {
            switch (type) {
            case QMetaType::QByteArray: {
                const QByteArray b = v.toByteArray();
                rc = sqlite3_bind_blob(stmt, at, b.constData(), int(b.size()), SQLITE_TRANSIENT);
                break;
            }
            case QMetaType::Int:
            case QMetaType::Bool:
                rc = sqlite3_bind_int(stmt, at, v.toInt());
                break;
            case QMetaType::Double:
                rc = sqlite3_bind_double(stmt, at, v.toDouble());
                break;
            case QMetaType::UInt:
            case QMetaType::LongLong:
                rc = sqlite3_bind_int64(stmt, at, v.toLongLong());
                break;
            default: {
                const QString text =
                    type == QMetaType::QDateTime ? v.toDateTime().toString(Qt::ISODateWithMs)
                    : type == QMetaType::QTime   ? v.toTime().toString(u"hh:mm:ss.zzz")
                                                 : v.toString();
                rc = sqlite3_bind_text16(stmt, at, text.utf16(), int(text.size() * sizeof(QChar)),
                                         SQLITE_TRANSIENT);
            }
            }
        }
        if (rc != SQLITE_OK)
            return rc;
    }
    return SQLITE_OK;
}

// The statement with its "?" placeholders numbered "$1", "$2", ... as PostgreSQL takes
// them; marks inside quotes are text.
QByteArray numberedPlaceholders(const QString &sql)
{
    QString out;
    out.reserve(sql.size() + 16);
    QChar quote;
    int n = 0;
    for (QChar c : sql) {
        if (!quote.isNull()) {
            if (c == quote)
                quote = QChar();
        } else if (c == '\'' || c == '"') {
            quote = c;
        } else if (c == '?') {
            out += '$' + QString::number(++n);
            continue;
        }
        out += c;
    }
    return out.toUtf8();
}

// A bound value as PostgreSQL's text form; no value for NULL.
std::optional<QByteArray> postgresText(const QVariant &v)
{
    if (v.isNull() && v.metaType().id() != QMetaType::QString)
        return std::nullopt;
    switch (v.metaType().id()) {
    case QMetaType::Double:
    case QMetaType::Float: {
        const double d = v.toDouble();
        if (std::isnan(d))
            return QByteArray("NaN");
        if (std::isinf(d))
            return QByteArray(d > 0 ? "Infinity" : "-Infinity");
        return QByteArray::number(d, 'g', 17);
    }
    case QMetaType::Bool:
        return QByteArray(v.toBool() ? "true" : "false");
    case QMetaType::QDateTime:
        return v.toDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz")).toUtf8();
    case QMetaType::QDate:
        return v.toDate().toString(QStringLiteral("yyyy-MM-dd")).toUtf8();
    default:
        return v.toString().toUtf8();
    }
}

// Splits a comma list at its top level (outside brackets and quotes).
QStringList splitTopLevel(const QString &text)
{
    QStringList parts;
    int depth = 0;
    bool quoted = false;
    QString cur;
    for (QChar c : text) {
        if (c == '\'')
            quoted = !quoted;
        if (!quoted) {
            if (c == '(')
                ++depth;
            else if (c == ')')
                --depth;
            else if (c == ',' && depth == 0) {
                parts << cur.trimmed();
                cur.clear();
                continue;
            }
        }
        cur += c;
    }
    if (!cur.trimmed().isEmpty())
        parts << cur.trimmed();
    return parts;
}

int countPlaceholders(const QString &text)
{
    int n = 0;
    bool quoted = false;
    for (QChar c : text) {
        if (c == '\'')
            quoted = !quoted;
        else if (c == '?' && !quoted)
            ++n;
    }
    return n;
}

} // namespace

// ---- Dataset --------------------------------------------------------------------------

QVariant Dataset::value(const QString &name) const
{
    const auto it = m_index.constFind(name.toLower());
    if (it == m_index.cend())
        throw DbError(QStringLiteral("字段 %1 不存在").arg(name));
    return value(it.value());
}

QVariant Dataset::value(int field) const
{
    if (eof())
        throw DbError(QStringLiteral("数据集没有当前记录"));
    return m_rows.at(m_row).at(field);
}

QString Dataset::asString(const QString &name) const
{
    return value(name).toString();
}

double Dataset::asFloat(const QString &name) const
{
    return value(name).toDouble();
}

int Dataset::asInteger(const QString &name) const
{
    return value(name).toInt();
}

// ---- Connection -----------------------------------------------------------------------

Connection::Connection()
    : m_name(QStringLiteral("quendal-") + QUuid::createUuid().toString(QUuid::WithoutBraces))
{
}

Connection::~Connection()
{
    close();
}

bool Connection::isEmbedded(const QString &serverName)
{
    const QString s = serverName.trimmed();
    return s.isEmpty() || s == QLatin1String(".");
}

QString Connection::dataFolder()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) +
           QStringLiteral("/Zorrel/Quendal");
}

QString Connection::sqliteFilePath(const ServerConfig &config)
{
    const QString name = config.DatabaseName.trimmed();
    const QString suffix = QStringLiteral(".db");
    if (QDir::isAbsolutePath(name))
        return name.endsWith(suffix) ? name : name + suffix;
    return dataFolder() + '/' + name + suffix;
}

QString Connection::applicationName()
{
    QString program = QCoreApplication::applicationName();
    if (program.isEmpty())
        program = QStringLiteral("Quendal");
    return program + QLatin1Char('@') + QSysInfo::machineHostName();
}

QVector<PgSetting> Connection::loginSettings(const ServerConfig &config)
{
    // TLS as the environment asks (libpq's own PGSSLMODE, which the client programs read
    // too), else whenever the server offers it. RequireTls refuses a server without it:
    // a weaker mode asked for becomes "require", a stricter one (verify-ca, verify-full)
    // stays.
    QString sslmode = qEnvironmentVariable("PGSSLMODE").trimmed();
    if (sslmode.isEmpty())
        sslmode = QStringLiteral("prefer");
    if (config.RequireTls && !sslmode.startsWith(QLatin1String("verify-")))
        sslmode = QStringLiteral("require");
    // The session names the program and the workstation, so that the server's
    // pg_stat_activity tells the workstations apart.
    return {{"connect_timeout", "PGCONNECT_TIMEOUT", QStringLiteral("10")},
            {"sslmode", "PGSSLMODE", sslmode},
            {"application_name", "PGAPPNAME", applicationName()}};
}

QString Connection::loginUser(const ServerConfig &config)
{
    if (!config.LoginName.isEmpty())
        return config.LoginName;
    if (const QString user = qEnvironmentVariable("PGUSER"); !user.isEmpty())
        return user;
    const passwd *pw = ::getpwuid(::geteuid());
    return pw ? QString::fromLocal8Bit(pw->pw_name) : QString();
}

QString Connection::noSuchDatabase(const QString &server, const QString &database)
{
    return NoSuchDatabase.arg(server, database);
}

QString Connection::databaseFileExists(const QString &file)
{
    return DatabaseFileExists.arg(file);
}

QString Connection::databaseFileProblem(const QString &file)
{
    const int error = OwnerOnly::readError(file);
    if (error == 0)
        return {};
    if (OwnerOnly::noRights(error))
        return DatabaseFileUnreadable.arg(QDir::toNativeSeparators(file));
    return DatabaseFileMissing.arg(file);
}

QString Connection::loginFailure(const ServerConfig &config, const QString &message)
{
    if (isEmbedded(config.ServerName))
        return databaseFileProblem(sqliteFilePath(config));
    if (const QString problem = settingsProblem(config); !problem.isEmpty())
        return problem;
    const QString user = loginUser(config);
    const QString server = config.ServerName.trimmed();
    const auto says = [&](const char *text) {
        return message.contains(QLatin1String(text), Qt::CaseInsensitive);
    };
    if (says("password authentication failed"))
        return WrongPassword.arg(user, server);
    if (says("no password supplied"))
        return NoPassword.arg(user, server);
    if (says("role \"") && says("does not exist"))
        return NoSuchUser.arg(user, server);
    static const QRegularExpression missingDatabase(
        QStringLiteral(R"re(database "([^"]*)" does not exist)re"));
    if (const auto m = missingDatabase.match(message); m.hasMatch())
        return NoSuchDatabase.arg(server, m.captured(1));
    if (says("no pg_hba.conf entry"))
        return NotAllowed.arg(user, server);
    if (says("pg_hba.conf rejects connection")) {
        static const QRegularExpression database(QStringLiteral(R"re(database "([^"]*)")re"));
        return RefusedByServer.arg(user, server, database.match(message).captured(1));
    }
    if (says("server does not support SSL, but SSL was required"))
        return TlsNotOffered.arg(server);
    if (says("could not translate host name") || says("Name or service not known") ||
        says("Temporary failure in name resolution"))
        return UnknownHost.arg(server);
    // A socket folder without the server's socket in it says "No such file or directory".
    if (says("connection refused") || says("timeout expired") || says("could not connect") ||
        says("No route to host") || says("No such file or directory"))
        return Unreachable.arg(server);
    return LoginFailed.arg(server, message);
}

void Connection::open(const ServerConfig &config, OpenMode mode)
{
    close();
    m_config = config;
    m_inTransaction = false;
    if (config.DatabaseName.trimmed().isEmpty())
        throw DbError(QStringLiteral("数据库名称为空"));

    if (isEmbedded(config.ServerName)) {
        m_engine = Engine::Sqlite;
        const QString path = sqliteFilePath(config);
        const bool exists = QFileInfo::exists(path);
        if (mode != OpenMode::CreateNew && !exists)
            throw DbError(DatabaseFileMissing.arg(path));
        if (mode == OpenMode::CreateNew && exists)
            throw DbError(databaseFileExists(path));
        // The per-user data folder is the system's own: made when first needed, and it
        // and the databases in it are for their owner only, also when an earlier build
        // made them readable to all.
        const QString folder = QFileInfo(path).absolutePath();
        const bool ownFolder = QDir::cleanPath(folder) == QDir::cleanPath(dataFolder());
        if (mode == OpenMode::CreateNew) {
            // Any other folder must exist already.
            if (ownFolder) {
                if (!OwnerOnly::makeFolder(folder))
                    throw DbError(QStringLiteral("无法创建文件夹: %1").arg(folder));
            } else if (!QFileInfo(folder).isDir()) {
                throw DbError(QStringLiteral("数据库路径不存在: %1").arg(folder));
            }
            // Made empty and owner-only before the engine writes to it; its journals take
            // its mode.
            if (!OwnerOnly::createFile(path))
                throw DbError(QStringLiteral("无法创建数据库文件: %1（%2）")
                                  .arg(path, QString::fromLocal8Bit(std::strerror(errno))));
        } else if (ownFolder && mode == OpenMode::Existing) {
            OwnerOnly::restrictFolder(folder);
            OwnerOnly::restrictDatabase(path);
        }
        QString failure;
        {
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_name);
            db.setDatabaseName(path);
            db.setConnectOptions(mode == OpenMode::ReadOnly
                                     ? QStringLiteral("QSQLITE_BUSY_TIMEOUT=30000;"
                                                      "QSQLITE_OPEN_READONLY")
                                     : QStringLiteral("QSQLITE_BUSY_TIMEOUT=30000"));
            if (!db.open())
                failure = errorText(db.lastError());
        }
        if (!failure.isNull()) {
            close();
            if (mode == OpenMode::CreateNew)
                QFile::remove(path);
            throw DbError(failure);
        }
        if (mode == OpenMode::ReadOnly)
            return;
        try {
            query(QStringLiteral("PRAGMA journal_mode=WAL"));
        } catch (...) {
            close();
            if (mode == OpenMode::CreateNew)
                QFile::remove(path);
            throw;
        }
    } else {
        m_engine = Engine::Postgres;
        if (const QString problem = settingsProblem(config); !problem.isEmpty())
            throw DbError(problem);
        QString host = config.ServerName.trimmed();
        int port = -1;
        const int colon = int(host.lastIndexOf(':'));
        if (colon > 0) {
            bool ok = false;
            port = host.mid(colon + 1).toInt(&ok);
            if (!ok)
                throw DbError(QStringLiteral("服务器名称中的端口无效: %1").arg(host));
            host.truncate(colon);
        }
        QString failure;
        {
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), m_name);
            db.setHostName(host);
            if (port > 0)
                db.setPort(port);
            db.setDatabaseName(config.DatabaseName.trimmed());
            db.setUserName(loginUser(config));
            // An empty password leaves libpq's own sources (PGPASSWORD, ~/.pgpass) in charge.
            if (!config.LoginPass.isEmpty())
                db.setPassword(config.LoginPass);
            QStringList options;
            for (const PgSetting &s : loginSettings(config))
                options << QLatin1String(s.keyword) + '=' + conninfoValue(s.value);
            db.setConnectOptions(options.join(';'));
            if (!db.open())
                failure = errorText(db.lastError());
        }
        if (!failure.isNull()) {
            close();
            throw DbError(failure);
        }
    }
}

void Connection::close()
{
    m_lost = false;
    m_timeLimit = 0;
    finalizeSqlite();
    m_pgPrepared.clear(); // they end with the session
    if (QSqlDatabase::contains(m_name)) {
        {
            QSqlDatabase db = QSqlDatabase::database(m_name, false);
            if (db.isOpen())
                db.close();
        }
        QSqlDatabase::removeDatabase(m_name);
    }
    // The driver's kept statements go after the driver: they end with the session, and
    // one that asked the server to free it would only meet a closed (or lost) session.
    m_prepared.clear();
    m_stale.clear();
    m_inTransaction = false;
}

bool Connection::isOpen() const
{
    return !m_lost && QSqlDatabase::contains(m_name) &&
           QSqlDatabase::database(m_name, false).isOpen();
}

void Connection::requireOpen() const
{
    if (!isOpen())
        throw DbError(QStringLiteral("数据库连接未打开"));
}

DbError Connection::failure(const QSqlError &error, bool broken)
{
    const QString text = errorText(error);
    if (m_engine != Engine::Postgres || m_lost)
        return DbError(text);
    // Connection failures (class 08), the server shutting the session down (57P01 to
    // 57P03), or libpq no longer holding a working connection.
    const QString code = error.nativeErrorCode();
    const bool lost = broken || code.startsWith(QLatin1String("08")) ||
                      code == QLatin1String("57P01") || code == QLatin1String("57P02") ||
                      code == QLatin1String("57P03") ||
                      !QSqlDatabase::database(m_name, false).isOpen();
    if (!lost)
        return DbError(text);
    // Closed for the caller: the client's guard then says so, and its connect command
    // opens a new session on the same object.
    m_lost = true;
    m_inTransaction = false;
    return DbError(QStringLiteral("与数据库服务器的连接已断开，请通过“连接服务器”重新连接。\n") +
                   text);
}

int Connection::progress(void *connection)
{
    const auto *self = static_cast<const Connection *>(connection);
    return self->m_timeLimit > 0 && self->m_statementClock.isValid() &&
                   self->m_statementClock.elapsed() > self->m_timeLimit
               ? 1
               : 0;
}

void Connection::setStatementTimeLimit(int milliseconds)
{
    requireOpen();
    if (m_engine != Engine::Sqlite)
        return;
    const QVariant handle = QSqlDatabase::database(m_name, false).driver()->handle();
    sqlite3 *db = qstrcmp(handle.typeName(), "sqlite3*") == 0
                      ? *static_cast<sqlite3 *const *>(handle.data())
                      : nullptr;
    if (!db)
        return;
    m_timeLimit = qMax(0, milliseconds);
    // Asked every thousand steps of the engine's machine: cheap, and prompt enough.
    sqlite3_progress_handler(db, m_timeLimit > 0 ? 1000 : 0,
                             m_timeLimit > 0 ? &Connection::progress : nullptr, this);
}

QSqlQuery &Connection::run(const QString &sql, const QVariantList &values,
                           std::optional<QSqlQuery> &plain, bool forwardOnly)
{
    if (m_timeLimit > 0)
        m_statementClock.start();
    if (values.isEmpty()) {
        plain.emplace(QSqlDatabase::database(m_name, false));
        plain->setForwardOnly(forwardOnly);
        // Sent as it stands: PostgreSQL prepares only statements that read or change rows
        // (not CREATE, PRAGMA and the like).
        if (!plain->exec(sql)) {
            const QSqlError error = plain->lastError();
            plain->finish();
            throw failure(error);
        }
        return *plain;
    }
    // Statements with values are prepared once per text and kept: the system runs the
    // same few texts again and again, and preparing costs a round trip to the server.
    auto it = m_prepared.find(sql);
    if (it == m_prepared.end()) {
        if (m_prepared.size() >= 512)
            m_prepared.clear();
        QSqlQuery q(QSqlDatabase::database(m_name, false));
        q.setForwardOnly(true);
        if (!q.prepare(sql))
            throw failure(q.lastError());
        it = m_prepared.insert(sql, q);
    }
    QSqlQuery &q = it.value();
    for (int i = 0; i < values.size(); ++i)
        q.bindValue(i, bindable(values.at(i)));
    if (!q.exec()) {
        const QSqlError error = q.lastError();
        q.finish();
        // PostgreSQL refuses a kept statement whose result no longer has the shape it was
        // prepared with (its table has gained columns since), before running any of it.
        // The statement is prepared again against the table as it is: at once outside a
        // transaction; within one, whose work the refusal has ended, at its next use.
        if (m_engine == Engine::Postgres && error.nativeErrorCode() == QLatin1String("0A000")) {
            if (!m_inTransaction) {
                m_prepared.erase(it);
                QSqlQuery again(QSqlDatabase::database(m_name, false));
                again.setForwardOnly(true);
                if (!again.prepare(sql))
                    throw failure(again.lastError());
                QSqlQuery &fresh = m_prepared.insert(sql, again).value();
                for (int i = 0; i < values.size(); ++i)
                    fresh.bindValue(i, bindable(values.at(i)));
                if (fresh.exec())
                    return fresh;
                const QSqlError second = fresh.lastError();
                fresh.finish();
                throw failure(second);
            }
            // Freed by the server only once the transaction has ended.
            m_stale.append(m_prepared.take(sql));
            throw DbError(TableChangedElsewhere + QLatin1Char('\n') + errorText(error));
        }
        throw failure(error);
    }
    return q;
}

int Connection::execute(const QString &sql, const QVariantList &values)
{
    requireOpen();
    refuseNul(values);
    checkStatementWidths(sql, values);
    if (m_engine == Engine::Postgres && !values.isEmpty())
        return executePostgres(sql, values);
    std::optional<QSqlQuery> plain;
    QSqlQuery &q = run(sql, values, plain, false);
    const int n = q.numRowsAffected();
    q.finish();
    return n;
}

PGconn *Connection::postgresHandle()
{
    const QVariant handle = QSqlDatabase::database(m_name, false).driver()->handle();
    // Qt names the handle's type after the struct behind libpq's typedef.
    const bool isPg =
        qstrcmp(handle.typeName(), "PGconn*") == 0 || qstrcmp(handle.typeName(), "pg_conn*") == 0;
    PGconn *pg = isPg ? *static_cast<PGconn *const *>(handle.data()) : nullptr;
    if (!pg)
        throw DbError(QStringLiteral("数据库连接未打开"));
    return pg;
}

DbError Connection::postgresFailure(PGconn *pg, PGresult *res)
{
    QString message = QString::fromUtf8(res ? PQresultErrorMessage(res) : PQerrorMessage(pg));
    const char *state = res ? PQresultErrorField(res, PG_DIAG_SQLSTATE) : nullptr;
    const QString code = state ? QString::fromLatin1(state) : QString();
    if (message.trimmed().isEmpty())
        message = QString::fromUtf8(PQerrorMessage(pg));
    PQclear(res);
    return failure(QSqlError(QString(), message.trimmed(), QSqlError::StatementError, code),
                   PQstatus(pg) == CONNECTION_BAD);
}

QByteArray Connection::postgresPrepared(PGconn *pg, const QString &sql)
{
    auto it = m_pgPrepared.constFind(sql);
    if (it != m_pgPrepared.cend())
        return it.value();
    if (m_pgPrepared.size() >= 512) {
        for (const QByteArray &name : std::as_const(m_pgPrepared))
            PQclear(PQexec(pg, "DEALLOCATE " + name));
        m_pgPrepared.clear();
    }
    const QByteArray name = "quendal_" + QByteArray::number(++m_pgSerial);
    PGresult *res =
        PQprepare(pg, name.constData(), numberedPlaceholders(sql).constData(), 0, nullptr);
    if (PQresultStatus(res) != PGRES_COMMAND_OK)
        throw postgresFailure(pg, res);
    PQclear(res);
    m_pgPrepared.insert(sql, name);
    return name;
}

namespace {

// A statement's values in PostgreSQL's text form, and libpq's pointers to them.
struct PostgresParams
{
    explicit PostgresParams(const QVariantList &values)
    {
        texts.reserve(values.size());
        pointers.reserve(values.size());
        for (const QVariant &v : values)
            texts << postgresText(bindable(v));
        for (const auto &t : std::as_const(texts))
            pointers << (t ? t->constData() : nullptr);
    }
    QVector<std::optional<QByteArray>> texts;
    QVector<const char *> pointers;
};

} // namespace

// Qt's driver sends a prepared statement as "EXECUTE name (literals)", which the server
// parses again each time: a cost that grows with the values, and a multi-row statement
// has many. Statements that change rows therefore go through libpq's own prepared
// statements on the driver's session (the same transaction), their values bound as text.
int Connection::executePostgres(const QString &sql, const QVariantList &values)
{
    PGconn *pg = postgresHandle();
    const QByteArray name = postgresPrepared(pg, sql);
    const PostgresParams params(values);
    PGresult *res = PQexecPrepared(pg, name.constData(), int(params.pointers.size()),
                                   params.pointers.constData(), nullptr, nullptr, 0);
    const ExecStatusType status = PQresultStatus(res);
    if (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK)
        throw postgresFailure(pg, res);
    const int n = QByteArray(PQcmdTuples(res)).toInt();
    PQclear(res);
    return n;
}

void Connection::executeAll(const QVector<SqlStatement> &statements, int *failed)
{
    requireOpen();
    const bool pipeline =
        m_engine == Engine::Postgres && statements.size() > 1 &&
        std::all_of(statements.cbegin(), statements.cend(),
                    [](const SqlStatement &st) { return !st.values.isEmpty(); });
    int index = 0;
    try {
        if (!pipeline) {
            for (; index < statements.size(); ++index)
                execute(statements.at(index).sql, statements.at(index).values);
            return;
        }
        // Everything that can refuse before the server is asked: the widths, and the
        // statements prepared (once per text) outside the pipeline.
        PGconn *pg = postgresHandle();
        QVector<QByteArray> names;
        names.reserve(statements.size());
        for (; index < statements.size(); ++index) {
            checkStatementWidths(statements.at(index).sql, statements.at(index).values);
            names << postgresPrepared(pg, statements.at(index).sql);
        }
        index = 0;
        runPipeline(pg, statements, names, &index);
    } catch (const DbError &) {
        if (failed)
            *failed = index;
        throw;
    }
}

QVector<std::optional<QString>> Connection::beginWith(const QVector<SqlStatement> &reads)
{
    QVector<std::optional<QString>> answers(reads.size());
    if (m_engine != Engine::Postgres) {
        beginTrans();
        try {
            for (int i = 0; i < reads.size(); ++i) {
                const Dataset ds = query(reads.at(i).sql, reads.at(i).values);
                if (!ds.eof() && ds.fieldCount() > 0 && !ds.value(0).isNull())
                    answers[i] = ds.value(0).toString();
            }
        } catch (...) {
            rollbackTrans();
            throw;
        }
        return answers;
    }
    requireOpen();
    if (m_inTransaction)
        throw DbError(QStringLiteral("事务已经开始"));
    for (const SqlStatement &st : reads)
        refuseNul(st.values);
    PGconn *pg = postgresHandle();
    QVector<SqlStatement> statements{{QStringLiteral("BEGIN"), {}}};
    QVector<QByteArray> names{QByteArray()};
    for (const SqlStatement &st : reads) {
        statements << st;
        names << (st.values.isEmpty() ? QByteArray() : postgresPrepared(pg, st.sql));
    }
    QVector<std::optional<QString>> all;
    int index = 0;
    // From here the session may be inside the transaction: a failure ends it again.
    m_inTransaction = true;
    try {
        runPipeline(pg, statements, names, &index, &all);
    } catch (const DbError &) {
        try {
            rollbackTrans();
        } catch (const DbError &) {
        }
        throw;
    }
    for (int i = 0; i < reads.size(); ++i)
        answers[i] = all.at(i + 1);
    return answers;
}

void Connection::commitWith(const QVector<SqlStatement> &statements, int *failed,
                            QVector<std::optional<QString>> *answers)
{
    if (m_engine != Engine::Postgres) {
        if (answers) {
            // A statement that reads answers as beginWith's reads do.
            *answers = QVector<std::optional<QString>>(statements.size());
            for (int i = 0; i < statements.size(); ++i) {
                const SqlStatement &st = statements.at(i);
                try {
                    if (!st.sql.trimmed().startsWith(QLatin1String("select"),
                                                     Qt::CaseInsensitive)) {
                        execute(st.sql, st.values);
                        continue;
                    }
                    const Dataset ds = query(st.sql, st.values);
                    if (!ds.eof() && ds.fieldCount() > 0 && !ds.value(0).isNull())
                        (*answers)[i] = ds.value(0).toString();
                } catch (const DbError &) {
                    if (failed)
                        *failed = i;
                    throw;
                }
            }
        } else {
            executeAll(statements, failed);
        }
        try {
            commitTrans();
        } catch (const DbError &) {
            if (failed)
                *failed = int(statements.size());
            throw;
        }
        return;
    }
    requireOpen();
    if (!m_inTransaction)
        throw DbError(QStringLiteral("没有进行中的事务"));
    int index = 0;
    try {
        PGconn *pg = postgresHandle();
        QVector<QByteArray> names;
        names.reserve(statements.size() + 1);
        for (; index < statements.size(); ++index) {
            const SqlStatement &st = statements.at(index);
            refuseNul(st.values);
            checkStatementWidths(st.sql, st.values);
            names << (st.values.isEmpty() ? QByteArray() : postgresPrepared(pg, st.sql));
        }
        index = 0;
        QVector<SqlStatement> all = statements;
        all.append({QStringLiteral("COMMIT"), {}});
        names << QByteArray();
        runPipeline(pg, all, names, &index, answers);
    } catch (const DbError &) {
        if (failed)
            *failed = index;
        throw;
    }
    m_inTransaction = false;
}

void Connection::insertRows(const QString &table, const QStringList &columns,
                            const QVariantList &values)
{
    requireOpen();
    const int width = int(columns.size());
    if (width == 0 || values.isEmpty())
        return;
    {
        // Each column's width looked up once; a text too wide raises checkWidth's error.
        const auto t = m_widths.constFind(table.toLower());
        QVector<const ColumnWidth *> limits(width, nullptr);
        for (int c = 0; c < width && t != m_widths.cend(); ++c)
            if (const auto w = t->constFind(columns.at(c).toLower()); w != t->cend())
                limits[c] = &*w;
        for (qsizetype i = 0; i < values.size(); ++i) {
            const ColumnWidth *limit = limits.at(i % width);
            const QVariant &v = values.at(i);
            if (!limit || v.metaType().id() != QMetaType::QString)
                continue;
            const QString *text = static_cast<const QString *>(v.constData());
            const int used = limit->countsBytes ? Gbk::byteLength(*text) : int(text->size());
            if (used > limit->width)
                checkWidth(table, columns.at(i % width), v);
        }
    }
    if (m_engine != Engine::Postgres) {
        const QString head =
            QStringLiteral("insert into %1 (%2) values ").arg(table, columns.join(QLatin1Char(',')));
        const QString tuple = QLatin1Char('(') + placeholders(width) + QLatin1Char(')');
        const qsizetype perStatement = qsizetype(MaxRowsPerStatement) * width;
        for (qsizetype from = 0; from < values.size(); from += perStatement) {
            const QVariantList part = values.mid(from, perStatement);
            execute(head + QStringList(part.size() / width, tuple).join(QLatin1Char(',')), part);
        }
        return;
    }
    // COPY's text form: a tab between values, a line per row, \N for NULL, and the
    // backslash, tab, newline and carriage return written as escapes.
    QByteArray data;
    data.reserve(values.size() * 8);
    for (qsizetype i = 0; i < values.size(); ++i) {
        const QVariant &v = values.at(i);
        // A finite number in its shortest text that reads back as the same double.
        if (v.metaType().id() == QMetaType::Double && std::isfinite(v.toDouble())) {
            char digits[32];
            const auto [end, error] = std::to_chars(digits, digits + sizeof digits, v.toDouble());
            if (error == std::errc()) {
                data.append(digits, end - digits);
                data += (i + 1) % width == 0 ? '\n' : '\t';
                continue;
            }
        }
        const std::optional<QByteArray> text =
            v.metaType().id() == QMetaType::QString
                ? std::optional<QByteArray>(static_cast<const QString *>(v.constData())->toUtf8())
                : postgresText(bindable(v));
        const auto special = [](char c) { return c == '\\' || c == '\t' || c == '\n' || c == '\r'; };
        if (!text) {
            data += "\\N";
        } else if (std::none_of(text->cbegin(), text->cend(), special)) {
            data += *text;
        } else {
            for (const char c : *text) {
                switch (c) {
                case '\\':
                    data += "\\\\";
                    break;
                case '\t':
                    data += "\\t";
                    break;
                case '\n':
                    data += "\\n";
                    break;
                case '\r':
                    data += "\\r";
                    break;
                default:
                    data += c;
                }
            }
        }
        data += (i + 1) % width == 0 ? '\n' : '\t';
    }
    PGconn *pg = postgresHandle();
    const QByteArray sql =
        QStringLiteral("copy %1 (%2) from stdin").arg(table, columns.join(QLatin1Char(','))).toUtf8();
    PGresult *res = PQexec(pg, sql.constData());
    if (PQresultStatus(res) != PGRES_COPY_IN)
        throw postgresFailure(pg, res);
    PQclear(res);
    const bool sent = PQputCopyData(pg, data.constData(), int(data.size())) == 1 &&
                      PQputCopyEnd(pg, nullptr) == 1;
    std::optional<DbError> error;
    while ((res = PQgetResult(pg)) != nullptr) {
        if (PQresultStatus(res) != PGRES_COMMAND_OK && !error)
            error = postgresFailure(pg, res);
        else
            PQclear(res);
        if (PQstatus(pg) == CONNECTION_BAD)
            break;
    }
    if (error)
        throw *error;
    if (!sent || PQstatus(pg) == CONNECTION_BAD)
        throw postgresFailure(pg, nullptr);
}

// Sends every statement, then one sync, and reads the results in order. The first error
// is raised once the pipeline has been read to its end (the server skips the statements
// after it) and left, so that the session is back in its ordinary mode.
void Connection::runPipeline(PGconn *pg, const QVector<SqlStatement> &statements,
                             const QVector<QByteArray> &names, int *index,
                             QVector<std::optional<QString>> *answers)
{
    if (answers)
        *answers = QVector<std::optional<QString>>(statements.size());
    // Qt's driver may leave the end of its last result unread (libpq's own synchronous
    // calls read it first, as here).
    while (PGresult *rest = PQgetResult(pg))
        PQclear(rest);
    if (PQenterPipelineMode(pg) != 1)
        throw postgresFailure(pg, nullptr);
    bool broken = false;
    int sent = 0;
    for (; sent < statements.size(); ++sent) {
        const PostgresParams params(statements.at(sent).values);
        const int queued =
            names.at(sent).isEmpty()
                ? PQsendQueryParams(pg, numberedPlaceholders(statements.at(sent).sql).constData(),
                                    int(params.pointers.size()), nullptr,
                                    params.pointers.constData(), nullptr, nullptr, 0)
                : PQsendQueryPrepared(pg, names.at(sent).constData(), int(params.pointers.size()),
                                      params.pointers.constData(), nullptr, nullptr, 0);
        if (queued != 1) {
            broken = true;
            break;
        }
    }
    if (!broken && PQpipelineSync(pg) != 1)
        broken = true;

    std::optional<DbError> error;
    int errorAt = -1;
    // One result and its end (a null) per statement sent, then the sync's own result.
    for (int i = 0; !broken && i <= sent; ++i) {
        PGresult *res = PQgetResult(pg);
        if (!res) {
            broken = true;
            break;
        }
        const ExecStatusType status = PQresultStatus(res);
        if (i == sent) {
            PQclear(res);
            if (status != PGRES_PIPELINE_SYNC)
                broken = true;
            break;
        }
        if (status == PGRES_FATAL_ERROR && !error) {
            errorAt = i;
            error = postgresFailure(pg, res);
        } else if (answers && status == PGRES_TUPLES_OK && PQntuples(res) > 0 &&
                   PQnfields(res) > 0 && !PQgetisnull(res, 0, 0)) {
            (*answers)[i] = QString::fromUtf8(PQgetvalue(res, 0, 0));
            PQclear(res);
        } else {
            PQclear(res);
        }
        // The end of this statement's results.
        while ((res = PQgetResult(pg)) != nullptr) {
            PQclear(res);
            if (PQstatus(pg) == CONNECTION_BAD) {
                broken = true;
                break;
            }
        }
        if (PQstatus(pg) == CONNECTION_BAD)
            broken = true;
    }
    if (broken || PQexitPipelineMode(pg) != 1) {
        // The session can no longer be trusted: it counts as lost from here on, and only
        // opening the connection again (which closes this session) brings it back.
        *index = errorAt >= 0 ? errorAt : std::min(sent, int(statements.size()) - 1);
        const QString text =
            error ? error->message() : QString::fromUtf8(PQerrorMessage(pg)).trimmed();
        // Out of pipeline mode before the failure goes up, so that nothing the driver
        // does with the session until it is closed meets libpq still in that mode.
        for (int i = 0; i <= sent + 2 && PQpipelineStatus(pg) != PQ_PIPELINE_OFF; ++i) {
            if (PQexitPipelineMode(pg) == 1)
                break;
            PQclear(PQgetResult(pg));
        }
        if (error && m_lost)
            throw *error;
        throw failure(QSqlError(QString(), text, QSqlError::ConnectionError), true);
    }
    if (error) {
        *index = errorAt;
        throw *error;
    }
}

Dataset Connection::query(const QString &sql, const QVariantList &values)
{
    requireOpen();
    refuseNul(values);
    if (m_engine == Engine::Sqlite) {
        Dataset ds;
        ds.m_names = readSqlite(sql, values, [&ds](const RowCursor &r) {
            QVector<QVariant> row(r.fieldCount());
            for (int i = 0; i < r.fieldCount(); ++i)
                row[i] = r.value(i);
            ds.m_rows.append(std::move(row));
        });
        for (int i = 0; i < ds.m_names.size(); ++i)
            if (!ds.m_index.contains(ds.m_names.at(i).toLower()))
                ds.m_index.insert(ds.m_names.at(i).toLower(), i);
        return ds;
    }
    std::optional<QSqlQuery> plain;
    QSqlQuery &q = run(sql, values, plain, true);
    Dataset ds;
    const QSqlRecord rec = q.record();
    for (int i = 0; i < rec.count(); ++i) {
        ds.m_names << rec.fieldName(i);
        // A name that occurs twice (a join of tables sharing a column) means its first
        // field, as a dataset's field lookup by name does.
        if (!ds.m_index.contains(rec.fieldName(i).toLower()))
            ds.m_index.insert(rec.fieldName(i).toLower(), i);
    }
    while (q.next()) {
        QVector<QVariant> row(rec.count());
        for (int i = 0; i < rec.count(); ++i)
            row[i] = q.value(i);
        ds.m_rows.append(std::move(row));
    }
    const QSqlError error = q.lastError();
    q.finish();
    if (error.isValid())
        throw failure(error);
    return ds;
}

// ---- Reading forward --------------------------------------------------------------------

RowCursor::Kind RowCursor::kind(int field) const
{
    if (m_stmt) {
        switch (sqlite3_column_type(m_stmt, field)) {
        case SQLITE_NULL:
            return Kind::Null;
        case SQLITE_INTEGER:
            return Kind::Integer;
        case SQLITE_FLOAT:
            return Kind::Real;
        case SQLITE_TEXT:
            return Kind::Text;
        default:
            return Kind::Other;
        }
    }
    const QVariant &v = m_values.at(field);
    if (v.isNull())
        return Kind::Null;
    switch (v.metaType().id()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
        return Kind::Integer;
    case QMetaType::Double:
    case QMetaType::Float:
        return Kind::Real;
    case QMetaType::QString:
        return Kind::Text;
    default:
        return Kind::Other;
    }
}

double RowCursor::number(int field) const
{
    switch (kind(field)) {
    case Kind::Integer:
        return m_stmt ? double(sqlite3_column_int64(m_stmt, field))
                      : m_values.at(field).toDouble();
    case Kind::Real:
        return m_stmt ? sqlite3_column_double(m_stmt, field) : m_values.at(field).toDouble();
    default:
        return 0;
    }
}

QString RowCursor::text(int field) const
{
    if (!m_stmt)
        return m_values.at(field).toString();
    switch (sqlite3_column_type(m_stmt, field)) {
    case SQLITE_NULL:
        return QString();
    case SQLITE_INTEGER:
        return QString::number(sqlite3_column_int64(m_stmt, field));
    case SQLITE_TEXT: {
        const void *text = sqlite3_column_text16(m_stmt, field);
        const int bytes = sqlite3_column_bytes16(m_stmt, field);
        return QString(static_cast<const QChar *>(text), bytes / int(sizeof(QChar)));
    }
    default:
        return value(field).toString();
    }
}

QStringView RowCursor::textView(int field) const
{
    if (!m_stmt) {
        const QVariant &v = m_values.at(field);
        return v.metaType().id() == QMetaType::QString && !v.isNull()
                   ? QStringView(*static_cast<const QString *>(v.constData()))
                   : QStringView();
    }
    if (sqlite3_column_type(m_stmt, field) != SQLITE_TEXT)
        return {};
    const void *text = sqlite3_column_text16(m_stmt, field);
    const int bytes = sqlite3_column_bytes16(m_stmt, field);
    return QStringView(static_cast<const char16_t *>(text), bytes / qsizetype(sizeof(char16_t)));
}

QVariant RowCursor::value(int field) const
{
    if (!m_stmt)
        return m_values.at(field);
    // As Qt's SQLite driver gives it.
    switch (sqlite3_column_type(m_stmt, field)) {
    case SQLITE_NULL:
        return QVariant(QMetaType::fromType<QString>());
    case SQLITE_INTEGER:
        return QVariant(qlonglong(sqlite3_column_int64(m_stmt, field)));
    case SQLITE_FLOAT:
        return QVariant(sqlite3_column_double(m_stmt, field));
    case SQLITE_BLOB:
        return QByteArray(static_cast<const char *>(sqlite3_column_blob(m_stmt, field)),
                          sqlite3_column_bytes(m_stmt, field));
    default:
        return text(field);
    }
}

QStringList Connection::readRows(const QString &sql, const QVariantList &values,
                                 const std::function<void(const RowCursor &)> &row)
{
    requireOpen();
    QStringList names;
    RowCursor cursor;
    if (m_engine == Engine::Postgres) {
        std::optional<QSqlQuery> plain;
        QSqlQuery &q = run(sql, values, plain, true);
        struct Finish
        {
            QSqlQuery &q;
            ~Finish() { q.finish(); }
        } finish{q};
        const QSqlRecord rec = q.record();
        for (int i = 0; i < rec.count(); ++i)
            names << rec.fieldName(i);
        cursor.m_fields = rec.count();
        cursor.m_values.resize(rec.count());
        while (q.next()) {
            for (int i = 0; i < cursor.m_fields; ++i)
                cursor.m_values[i] = q.value(i);
            row(cursor);
        }
        if (const QSqlError error = q.lastError(); error.isValid())
            throw failure(error);
        return names;
    }

    // SQLite: straight from the engine's statement, so no row is copied on the way.
    return readSqlite(sql, values, row);
}

sqlite3 *Connection::sqliteHandle() const
{
    const QVariant handle = QSqlDatabase::database(m_name, false).driver()->handle();
    sqlite3 *db = qstrcmp(handle.typeName(), "sqlite3*") == 0
                      ? *static_cast<sqlite3 *const *>(handle.data())
                      : nullptr;
    if (!db)
        throw DbError(QStringLiteral("数据库连接未打开"));
    return db;
}

void Connection::finalizeSqlite(bool all)
{
    for (auto it = m_sqlitePrepared.begin(); it != m_sqlitePrepared.end();) {
        if (!all && sqlite3_stmt_busy(it.value())) {
            ++it;
            continue;
        }
        sqlite3_finalize(it.value());
        it = m_sqlitePrepared.erase(it);
    }
}

// Reads on Qt's own session (the same file handle, busy timeout and transaction) but not
// through Qt's driver: the driver sizes a row by the statement's fields before the engine
// runs it, and when the table has changed since the statement was prepared the engine
// prepares it again with more fields than that row holds. Here the fields are counted once
// the engine has run the statement.
QStringList Connection::readSqlite(const QString &sql, const QVariantList &values,
                                   const std::function<void(const RowCursor &)> &row)
{
    sqlite3 *db = sqliteHandle();
    auto fail = [db]() { return DbError(QString::fromUtf8(sqlite3_errmsg(db))); };
    if (m_timeLimit > 0)
        m_statementClock.start();
    // Statements with values are prepared once per text and kept, as run() keeps them; a
    // kept one still being read (by a caller that reads again from within its rows) is
    // left alone, and this read gets a statement of its own.
    sqlite3_stmt *stmt = values.isEmpty() ? nullptr : m_sqlitePrepared.value(sql);
    const bool keep = !values.isEmpty() && (!stmt || !sqlite3_stmt_busy(stmt));
    if (!keep)
        stmt = nullptr;
    if (!stmt) {
        const void *tail = nullptr;
        if (sqlite3_prepare16_v2(db, sql.utf16(), int(sql.size() * sizeof(QChar)), &stmt, &tail) !=
            SQLITE_OK) {
            sqlite3_finalize(stmt);
            throw fail();
        }
        const qsizetype used = tail ? static_cast<const char16_t *>(tail) -
                                          reinterpret_cast<const char16_t *>(sql.utf16())
                                    : sql.size();
        if (!QStringView(sql).mid(used).trimmed().isEmpty()) {
            sqlite3_finalize(stmt);
            throw DbError(OneStatementOnly.arg(sql));
        }
        if (!stmt) // nothing but blanks or a comment
            return {};
        if (keep) {
            if (m_sqlitePrepared.size() >= 512)
                finalizeSqlite(false);
            m_sqlitePrepared.insert(sql, stmt);
        }
    }
    // A kept statement is reset for its next use however this one ends (the reset also
    // ends the read that the statement holds open); one made for this call is finalised.
    struct Release
    {
        sqlite3_stmt *stmt;
        bool keep;
        ~Release()
        {
            if (keep)
                sqlite3_reset(stmt);
            else
                sqlite3_finalize(stmt);
        }
    } release{stmt, keep};
    if (sqlite3_bind_parameter_count(stmt) != values.size())
        throw DbError(QStringLiteral("参数个数不符：语句需要 %1 个值，给出 %2 个")
                          .arg(sqlite3_bind_parameter_count(stmt))
                          .arg(values.size()));
    if (bindSqlite(stmt, values) != SQLITE_OK)
        throw fail();
    int rc = sqlite3_step(stmt);
    if (rc != SQLITE_ROW && rc != SQLITE_DONE) {
        sqlite3_reset(stmt); // gives the engine's own message of the fault
        throw fail();
    }
    RowCursor cursor;
    QStringList names;
    cursor.m_fields = sqlite3_column_count(stmt);
    cursor.m_stmt = stmt;
    for (int i = 0; i < cursor.m_fields; ++i)
        names << QString(reinterpret_cast<const QChar *>(sqlite3_column_name16(stmt, i)))
                     .remove(QLatin1Char('"'));
    for (; rc == SQLITE_ROW; rc = sqlite3_step(stmt))
        row(cursor);
    if (rc != SQLITE_DONE) {
        sqlite3_reset(stmt);
        throw fail();
    }
    return names;
}

QVariant Connection::scalar(const QString &sql, const QVariantList &values)
{
    const Dataset ds = query(sql, values);
    if (ds.eof() || ds.fieldCount() == 0)
        return {};
    return ds.value(0);
}

void Connection::beginTrans()
{
    requireOpen();
    if (m_inTransaction)
        throw DbError(QStringLiteral("事务已经开始"));
    QSqlDatabase db = QSqlDatabase::database(m_name, false);
    if (m_engine == Engine::Sqlite) {
        // Take the write lock at once, so two writers queue instead of deadlocking.
        QSqlQuery q(db);
        if (!q.exec(QStringLiteral("BEGIN IMMEDIATE")))
            throw failure(q.lastError());
    } else if (!db.transaction()) {
        throw failure(db.lastError());
    }
    m_inTransaction = true;
}

void Connection::commitTrans()
{
    requireOpen();
    if (!m_inTransaction)
        throw DbError(QStringLiteral("没有进行中的事务"));
    QSqlDatabase db = QSqlDatabase::database(m_name, false);
    if (m_engine == Engine::Sqlite) {
        QSqlQuery q(db);
        if (!q.exec(QStringLiteral("COMMIT")))
            throw failure(q.lastError());
    } else if (!db.commit()) {
        throw failure(db.lastError());
    }
    m_inTransaction = false;
    m_stale.clear();
}

void Connection::rollbackTrans()
{
    if (!m_inTransaction)
        return;
    m_inTransaction = false;
    requireOpen();
    QSqlDatabase db = QSqlDatabase::database(m_name, false);
    if (m_engine == Engine::Sqlite) {
        QSqlQuery q(db);
        if (!q.exec(QStringLiteral("ROLLBACK")))
            throw DbError(errorText(q.lastError()));
    } else if (!db.rollback()) {
        throw DbError(errorText(db.lastError()));
    }
    m_stale.clear();
}

namespace {
std::atomic<int> clockShift{0};
} // namespace

void Connection::setClockShiftDays(int days)
{
    clockShift = days;
}

int Connection::clockShiftDays()
{
    return clockShift;
}

QDateTime Connection::serverNow()
{
    if (m_engine == Engine::Postgres) {
        const QVariant v = scalar(QStringLiteral("SELECT LOCALTIMESTAMP(0)"));
        QDateTime t = v.toDateTime();
        if (!t.isValid())
            throw DbError(QStringLiteral("无法读取服务器时间"));
        return t.addDays(clockShift);
    }
    const QString text =
        scalar(QStringLiteral("SELECT strftime('%Y-%m-%d %H:%M:%S','now','localtime')")).toString();
    const QDateTime t = QDateTime::fromString(text, QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    if (!t.isValid())
        throw DbError(QStringLiteral("无法读取服务器时间"));
    return t.addDays(clockShift);
}

void Connection::lockUntilCommit(const QString &name)
{
    if (dialect().writersQueue())
        return;
    query(QStringLiteral("select pg_advisory_xact_lock(hashtext(?))"), {name.toLower()});
}

void Connection::lockSharedUntilCommit(const QString &name)
{
    if (m_engine != Engine::Postgres)
        return;
    query(QStringLiteral("select pg_advisory_xact_lock_shared(hashtext(?))"), {name.toLower()});
}

QVector<SqlStatement> Connection::lockStatements(const QString &name, bool shared) const
{
    if (m_engine != Engine::Postgres || (!shared && dialect().writersQueue()))
        return {};
    return {{shared ? QStringLiteral("select pg_advisory_xact_lock_shared(hashtext(?))")
                    : QStringLiteral("select pg_advisory_xact_lock(hashtext(?))"),
             {name.toLower()}}};
}

QString Connection::placeholders(int n)
{
    QString out;
    out.reserve(2 * n);
    for (int i = 0; i < n; ++i)
        out += i ? QStringLiteral(",?") : QStringLiteral("?");
    return out;
}

void Connection::checkWidth(const QString &table, const QString &column,
                            const QVariant &value) const
{
    const auto t = m_widths.constFind(table.toLower());
    if (t == m_widths.cend())
        return;
    const auto c = t->constFind(column.toLower());
    if (c == t->cend() || value.metaType().id() != QMetaType::QString)
        return;
    const QString text = value.toString();
    const int used = c->countsBytes ? Gbk::byteLength(text) : int(text.size());
    if (used > c->width) {
        throw WidthError(
            QStringLiteral("数据过长：表 %1 的字段 %2 最多容纳 %3 %4，输入的值“%5”占 %6 %4。")
                .arg(table, column)
                .arg(c->width)
                .arg(c->countsBytes ? QStringLiteral("字节") : QStringLiteral("个字符"), text)
                .arg(used));
    }
}

// Where each bound value of a statement goes: for every placeholder, the table and column
// whose width it is checked against (empty where none). Worked out once per statement text:
// the system sends the same few texts again and again.
QVector<Connection::WidthTarget> Connection::widthTargets(const QString &sql)
{
    QVector<WidthTarget> targets;
    static const QRegularExpression insertRe(
        QStringLiteral(R"(^\s*insert\s+into\s+(\w+)\s*\(([^)]*)\)\s*values\s*\((.*)\))"),
        QRegularExpression::CaseInsensitiveOption | QRegularExpression::DotMatchesEverythingOption);
    static const QRegularExpression updateRe(
        QStringLiteral(R"(^\s*update\s+(\w+)\s+set\s+(.*?)(\s+where\s+.*)?$)"),
        QRegularExpression::CaseInsensitiveOption | QRegularExpression::DotMatchesEverythingOption);
    static const QRegularExpression assignRe(QStringLiteral(R"(^(\w+)\s*=\s*\?$)"));

    // The value of placeholder `placeholder` goes into `column` of `table`.
    auto target = [&targets](int placeholder, const QString &table, const QString &column) {
        if (targets.size() <= placeholder)
            targets.resize(placeholder + 1);
        targets[placeholder] = {table, column};
    };

    if (const auto m = insertRe.match(sql); m.hasMatch()) {
        const QString table = m.captured(1);
        const QStringList cols = splitTopLevel(m.captured(2));
        // Each values list ends at its matching bracket; a further list may follow after a
        // comma. What follows the last (ON CONFLICT ...) holds no placeholders of these
        // columns.
        const QString rest = m.captured(3);
        int placeholder = 0;
        for (int start = 0; start < rest.size();) {
            int depth = 1, end = start;
            bool quoted = false;
            for (; end < rest.size(); ++end) {
                const QChar c = rest.at(end);
                if (c == '\'')
                    quoted = !quoted;
                if (quoted)
                    continue;
                if (c == '(')
                    ++depth;
                else if (c == ')' && --depth == 0)
                    break;
            }
            const QStringList items = splitTopLevel(rest.mid(start, end - start));
            for (int i = 0; i < items.size(); ++i) {
                if (items.at(i) == QLatin1String("?") && i < cols.size())
                    target(placeholder, table, cols.at(i).trimmed());
                placeholder += countPlaceholders(items.at(i));
            }
            // The next list: ", (" after this one's bracket.
            int next = end + 1;
            while (next < rest.size() && rest.at(next).isSpace())
                ++next;
            if (next >= rest.size() || rest.at(next) != ',')
                break;
            ++next;
            while (next < rest.size() && rest.at(next).isSpace())
                ++next;
            if (next >= rest.size() || rest.at(next) != '(')
                break;
            start = next + 1;
        }
        return targets;
    }
    if (const auto m = updateRe.match(sql); m.hasMatch()) {
        const QString table = m.captured(1);
        int placeholder = 0;
        for (const QString &item : splitTopLevel(m.captured(2))) {
            const auto a = assignRe.match(item);
            if (a.hasMatch())
                target(placeholder, table, a.captured(1));
            placeholder += countPlaceholders(item);
        }
    }
    return targets;
}

void Connection::checkStatementWidths(const QString &sql, const QVariantList &values)
{
    if (m_widths.isEmpty() || values.isEmpty())
        return;
    auto it = m_widthTargets.constFind(sql);
    if (it == m_widthTargets.cend()) {
        if (m_widthTargets.size() >= 512)
            m_widthTargets.clear();
        it = m_widthTargets.insert(sql, widthTargets(sql));
    }
    const QVector<WidthTarget> &targets = it.value();
    const qsizetype n = std::min(targets.size(), values.size());
    for (qsizetype i = 0; i < n; ++i) {
        const WidthTarget &t = targets.at(i);
        if (!t.column.isEmpty() && values.at(i).metaType().id() == QMetaType::QString)
            checkWidth(t.table, t.column, values.at(i));
    }
}
