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

} // namespace

ServerConfig ServerLogin::config(const QString &database) const
{
    ServerConfig c;
    c.ServerName = FServer.trimmed();
    c.DatabaseName = database;
    c.LoginName = FUser;
    c.LoginPass = FPassword;
    return c;
}

std::unique_ptr<Connection> connectServer(const ServerLogin &login)
{
    if (login.embedded())
        return nullptr;
    auto conn = std::make_unique<Connection>();
    conn->open(login.config(maintenanceDatabase));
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
    const int n = size.trimmed().toInt(&ok);
    return ok ? n : 0;
}

bool DatabaseCreator::plainFileName(const QString &database)
{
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
    if (database.isEmpty())
        return QStringLiteral("数据库名称不能为空！");
    if (path.isEmpty())
        return QStringLiteral("数据库路径不能为空！");
    if (readSize(size) <= 0)
        return QStringLiteral("数据库起始容量必须为大于零的整数!");
    if (!embedded)
        return {};
    // The name becomes a file name in the chosen folder and must stay inside it.
    if (!plainFileName(database))
        return QStringLiteral("数据库名称不能包含“/”、“\\”、“..”或控制字符！");
    if (!QDir::isAbsolutePath(path))
        return QStringLiteral("数据库路径必须是完整的文件夹路径！");
    if (QFileInfo(path).exists() && !QFileInfo(path).isDir())
        return FolderText::notFolder(path);
    if (!QFileInfo(path).isDir() &&
        QDir::cleanPath(path) != QDir::cleanPath(Connection::dataFolder()))
        return QStringLiteral("数据库路径不存在：") + path;
    return {};
}

QString DatabaseCreator::databaseFile(const QString &path, const QString &database)
{
    return QFileInfo(path + '/' + database + QStringLiteral(".db")).absoluteFilePath();
}

QString DatabaseCreator::quotedIdentifier(const QString &database)
{
    static const QRegularExpression plain(QStringLiteral(R"(^[_\p{L}][_\p{L}\p{Nd}]*$)"));
    if (!plain.match(database).hasMatch() || database.toUtf8().size() > 63)
        throw DbError(QStringLiteral("数据库名称“%1”不可用：名称只能由字母、数字和下划线组成，"
                                     "不能以数字开头，最长 63 字节。")
                          .arg(database));
    // Quoted, the name keeps its letter case, so the client reaches it as typed.
    return '"' + database + '"';
}

void DatabaseCreator::connect()
{
    m_server = connectServer(m_login);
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
            if (!m_server)
                throw DbError(QStringLiteral("未连接到服务器"));
            m_server->execute(QStringLiteral("CREATE DATABASE ") + quotedIdentifier(database));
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
