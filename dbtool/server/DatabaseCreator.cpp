/*
 * Creates a new database on the embedded engine or a PostgreSQL server, and holds the login
 * helpers that backup and restore share. ServerLogin::config turns the login fields into
 * connection settings. connectServer and connectToCreate log in to the maintenance database
 * "postgres"; connectToCreate also checks that the role may create databases. A creation runs
 * checkInput, then connect, then create. create makes the file or runs CREATE DATABASE, opens the
 * new database and builds its tables with Schema::createTables, reporting each step as a memo
 * line. Every failure is a DbError or one of its subclasses.
 */
#include "DatabaseCreator.h"

#include "PartFile.h"
#include "Schema.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>

namespace {

// Where a PostgreSQL login without a database goes.
const QString maintenanceDatabase = QStringLiteral("postgres");
const QString serverNote =
    QStringLiteral("PostgreSQL 服务器自行管理数据文件，数据库路径和起始容量不使用。");
const QString createdLine = QStringLiteral("创建完成，请关闭！");
const QString administratorNeeded =
    QStringLiteral("用户“%1”不能在服务器 %2 上创建数据库：创建和恢复数据库需要管理员的登录"
                   "（可以进入维护数据库 postgres 并创建数据库的登录名）。");
const QString createsThroughMaintenance = QStringLiteral(
    "创建和恢复数据库要用可以从这台电脑进入维护数据库 postgres 并创建数据库的登录名。");
const QString databaseExists =
    QStringLiteral("服务器 %1 上已有数据库“%2”：已有的数据库不会被覆盖，请换一个名称。");
const QString notIdentifier = QStringLiteral("数据库名称“%1”不可用：名称只能由字母、数字和下划线"
                                             "组成，不能以数字开头，最长 63 字节。");

// Why a name cannot be a PostgreSQL database's: not a plain identifier (letters, digits
// and underscores, not starting with a digit, at most 63 bytes). Empty when it can.
QString identifierProblem(const QString &database)
{
    // The first character is a letter or underscore, the rest letters, underscores or decimal
    // digits, and an empty name never matches. \p{L} admits non-ASCII letters, so the limit is
    // counted in UTF-8 bytes: a 21-character Chinese name takes 63 bytes and passes, a
    // 22-character one takes 66 and is refused.
    static const QRegularExpression plain(QStringLiteral(R"(^[_\p{L}][_\p{L}\p{Nd}]*$)"));
    if (!plain.match(database).hasMatch() || database.toUtf8().size() > 63)
        return notIdentifier.arg(database);
    return {};
}
} // namespace

ServerConfig ServerLogin::config(const QString &database) const
{
    ServerConfig c;
    // Only the server is trimmed, so " host " reaches host; the login name and password go on
    // exactly as typed.
    c.ServerName = FServer.trimmed();
    c.DatabaseName = database;
    c.LoginName = FUser;
    c.LoginPass = FPassword;
    return c;
}

std::unique_ptr<Connection> connectServer(const ServerLogin &login)
{
    // The embedded engine answers a null pointer without an error, so every caller must accept a
    // null connection.
    if (login.embedded())
        return nullptr;
    auto conn = std::make_unique<Connection>();
    conn->open(login.config(maintenanceDatabase));
    return conn;
}

bool serverHolds(Connection &server, const QString &database)
{
    // The name is bound as a parameter, so it never becomes part of the statement text.
    return server
               .scalar(QStringLiteral("select count(*) from pg_database where datname = ?"),
                       {database})
               .toInt() > 0;
}

bool refusedByRules(const DbError &error)
{
    const QString message = error.message();
    // The decision rests on the text of the server's message; a failure whose message holds none
    // of these three phrases counts as a password, network or other failure.
    return message.contains(QLatin1String("pg_hba.conf rejects connection")) ||
           message.contains(QLatin1String("no pg_hba.conf entry")) ||
           message.contains(QLatin1String("permission denied for database"));
}

std::unique_ptr<Connection> connectToCreate(const ServerLogin &login)
{
    const ServerConfig config = login.config(maintenanceDatabase);
    // Built before the attempt, so both AdministratorNeeded throws below carry the same sentence,
    // naming the user as Connection::loginUser gives it.
    const QString refused =
        administratorNeeded.arg(Connection::loginUser(config), config.ServerName);
    std::unique_ptr<Connection> conn;
    try {
        conn = connectServer(login);
    } catch (const DbError &e) {
        // Kept out by pg_hba.conf: a superuser is refused there as any login is, so the
        // sentence says what the server refused, as for the other commands.
        if (refusedByRules(e) && !e.message().contains(QLatin1String("pg_hba.conf")))
            throw AdministratorNeeded(refused);
        // Kept out by pg_hba.conf: the server's own reason, followed by the advice to use a login
        // that can reach postgres from this computer.
        if (refusedByRules(e))
            throw LoginRefused(Connection::loginFailure(config, e.message()) +
                               createsThroughMaintenance);
        throw LoginRefused(Connection::loginFailure(config, e.message()));
    }
    // conn is null on the embedded engine, so the role check is skipped there. On PostgreSQL, a
    // role with neither CREATEDB nor superuser is refused here, before anything is created.
    if (conn && !conn->scalar(QStringLiteral("select rolcreatedb or rolsuper from pg_roles "
                                             "where rolname = current_user"))
                     .toBool())
        throw AdministratorNeeded(refused);
    return conn;
}

DatabaseCreator::DatabaseCreator(ServerLogin login) : m_login(std::move(login)) {}

const QString &DatabaseCreator::doneLine()
{
    return createdLine;
}

const QString &DatabaseCreator::serverNoteLine()
{
    return serverNote;
}

DatabaseCreator::~DatabaseCreator() = default;

int DatabaseCreator::readSize(const QString &size)
{
    bool ok = false;
    // Trimmed first, so " 10 " gives 10; "", "abc", "1.5" and numbers too large for an int give 0.
    // "-3" gives -3, which checkInput refuses through its <= 0 test.
    const int n = size.trimmed().toInt(&ok);
    return ok ? n : 0;
}

bool DatabaseCreator::plainFileName(const QString &database)
{
    // ".." is refused anywhere in the name, "a..b" included, and both separators are refused on
    // every platform.
    if (database.contains('/') || database.contains('\\') || database.contains(QLatin1String("..")))
        return false;
    for (const QChar c : database)
        if (c.category() == QChar::Other_Control)
            return false;
    return true;
}

QString DatabaseCreator::checkInput(const QString &database, const QString &path,
                                    const QString &size, bool embedded)
{
    // The checks run in this order, and only the first failing message is returned. The path and
    // size are required even for PostgreSQL, where neither is used.
    if (database.isEmpty())
        return QStringLiteral("数据库名称不能为空！");
    if (path.isEmpty())
        return QStringLiteral("数据库路径不能为空！");
    if (readSize(size) <= 0)
        return QStringLiteral("数据库起始容量必须为大于零的整数!");
    // PostgreSQL stops here: the path checks below apply only to files. An empty identifierProblem
    // means the name is accepted.
    if (!embedded)
        return identifierProblem(database);
    // The name becomes a file name in the chosen folder and must stay inside it.
    if (!plainFileName(database))
        return QStringLiteral("数据库名称不能包含“/”、“\\”、“..”或控制字符！");
    if (!QDir::isAbsolutePath(path))
        return QStringLiteral("数据库路径必须是完整的文件夹路径！");
    if (QFileInfo(path).exists() && !QFileInfo(path).isDir())
        return FolderText::notFolder(path);
    // A missing folder passes only when it is the per-user data folder. cleanPath makes "D:/data/"
    // and "D:/data" compare equal.
    if (!QFileInfo(path).isDir() &&
        QDir::cleanPath(path) != QDir::cleanPath(Connection::dataFolder()))
        return QStringLiteral("数据库路径不存在：") + path;
    return {};
}

QString DatabaseCreator::databaseFile(const QString &path, const QString &database)
{
    // For example, path "D:/db" and name "shop" give "D:/db/shop.db".
    return QFileInfo(path + '/' + database + QStringLiteral(".db")).absoluteFilePath();
}

QString DatabaseCreator::quotedIdentifier(const QString &database)
{
    // Checked again even after checkInput, so the statement never holds an unchecked name. The
    // pattern admits no double quote, so the quotes cannot be closed early.
    if (const QString problem = identifierProblem(database); !problem.isEmpty())
        throw DbError(problem);
    // Quoted, the name keeps its letter case, so the client reaches it as typed.
    return '"' + database + '"';
}

QString DatabaseCreator::existingDatabase(const QString &server, const QString &database)
{
    return databaseExists.arg(server, database);
}

void DatabaseCreator::connect()
{
    m_server = connectToCreate(m_login);
}

void DatabaseCreator::create(const QString &database, const QString &path, const AddLine &addLine)
{
    addLine(QStringLiteral("正在创建数据库......"));
    try {
        if (m_login.embedded()) {
            // The new file is the new database; an existing file is refused untouched.
            ServerConfig c = m_login.config(databaseFile(path, database));
            m_conn = std::make_unique<Connection>();
            m_conn->open(c, Connection::OpenMode::CreateNew);
        } else {
            addLine(serverNote);
            // connect must have succeeded before create on PostgreSQL.
            if (!m_server)
                throw DbError(QStringLiteral("未连接到服务器"));
            const QString statement =
                QStringLiteral("CREATE DATABASE ") + quotedIdentifier(database);
            try {
                // Only when the name turns out to be taken is the message replaced; any other
                // failure is rethrown unchanged.
                m_server->execute(statement);
            } catch (const DbError &e) {
                // A name taken: said in the sentence a restore says, the server's own words
                // after it.
                if (serverHolds(*m_server, database))
                    throw DbError(existingDatabase(m_login.FServer.trimmed(), database) + '\n' +
                                  e.message());
                throw;
            }
            // The maintenance connection is closed once the database exists, and the tables are
            // made over a fresh connection to the new database.
            m_server->close();
            m_conn = std::make_unique<Connection>();
            m_conn->open(m_login.config(database));
        }
        addLine(QStringLiteral("正在创建数据表......"));
        Schema::createTables(*m_conn);
        m_conn->close();
        addLine(createdLine);
    } catch (const DbError &) {
        if (m_conn)
            m_conn->close();
        addLine(QStringLiteral("创建失败！"));
        throw;
    }
}
