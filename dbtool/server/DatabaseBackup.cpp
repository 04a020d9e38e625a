#include "DatabaseBackup.h"

#include "Schema.h"
#include "SqliteBackup.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QProcess>
#include <QRegularExpression>
#include <QSet>
#include <QStandardPaths>
#include <QTemporaryFile>
#include <sqlite3.h>

namespace {

const QString backingUp = QStringLiteral("正在备份数据库......");
const QString checkingCopy = QStringLiteral("正在检查备份文件......");
const QString backupDone = QStringLiteral("备份完成：%1（%2）");
const QString backupFailed = QStringLiteral("备份失败！");
const QString restoring = QStringLiteral("正在恢复数据库......");
const QString checkingRestore = QStringLiteral("正在检查恢复的数据库......");
const QString restoreDone = QStringLiteral("恢复完成，请关闭！");
const QString restoreFailed = QStringLiteral("恢复失败！");
const QString tableLine = QStringLiteral("数据表 %1");
const QString targetExists = QStringLiteral("备份文件已存在：%1");
const QString sourceMissing = QStringLiteral("数据库文件不存在: %1");
const QString fileMissing = QStringLiteral("备份文件不存在：%1");
const QString databaseExists = QStringLiteral("数据库文件已存在: %1");
const QString notBackup = QStringLiteral("“%1”不是本系统的备份文件，或文件已损坏，不能恢复。");
const QString postgresBackup =
    QStringLiteral("“%1”是 PostgreSQL 数据库的备份，只能恢复到 PostgreSQL 服务器。");
const QString embeddedBackup =
    QStringLiteral("“%1”是本机嵌入式数据库的备份，只能恢复到服务器“.”。");
const QString missingTables = QStringLiteral("缺少本系统的数据表：%1");
const QString badCopy = QStringLiteral("备份文件检查未通过，已删除：%1");
const QString notSystemDatabase = QStringLiteral("“%1”不是本系统的数据库：%2");
const QString toolMissing =
    QStringLiteral("找不到程序 %1，请安装 postgresql-client 软件包后再试。");
const QString toolTooOld = QStringLiteral("%1 的版本 %2 低于服务器的版本 %3，"
                                          "请安装相同或更新版本的 postgresql-client 软件包。");
const QString dumpTooNew = QStringLiteral("“%1”由更新版本的 pg_dump 生成，"
                                          "请安装更新版本的 postgresql-client 软件包后再恢复。");
const QString toolFailed = QStringLiteral("%1 执行失败：%2");
const QString cannotRename = QStringLiteral("无法写入文件：%1");

const QByteArray sqliteMagic("SQLite format 3", 16); // with its closing zero byte
const QByteArray dumpMagic("PGDMP");

enum class FileKind
{
    Missing,
    Embedded,
    Postgres,
    Other
};

FileKind fileKind(const QString &file)
{
    QFile f(file);
    if (!QFileInfo(file).isFile() || !f.open(QIODevice::ReadOnly))
        return FileKind::Missing;
    const QByteArray head = f.read(16);
    if (head == sqliteMagic)
        return FileKind::Embedded;
    if (head.startsWith(dumpMagic))
        return FileKind::Postgres;
    return FileKind::Other;
}

// The names of the system's tables that `present` (lower case) lacks.
QStringList lackingTables(const QSet<QString> &present)
{
    QStringList lacking;
    for (const Schema::Table &t : Schema::tables())
        if (!present.contains(t.name.toLower()))
            lacking << t.name;
    return lacking;
}

void removeFile(const QString &file)
{
    for (const char *suffix : {"", "-journal", "-wal", "-shm"})
        QFile::remove(file + QLatin1String(suffix));
}

QString sizeText(qint64 bytes)
{
    return QLocale::c().formattedDataSize(bytes, 1, QLocale::DataSizeTraditionalFormat);
}

// A temporary file beside `file`, reserved under a name of its own.
QString partFile(const QString &file)
{
    QTemporaryFile part(QFileInfo(file).absolutePath() + QStringLiteral("/.quendal-XXXXXX.part"));
    part.setAutoRemove(false);
    if (!part.open())
        throw DbError(cannotRename.arg(file) + '\n' + part.errorString());
    return part.fileName();
}

// Moves the checked copy to its place; `replace` allows an existing file there.
void moveInto(const QString &part, const QString &file, bool replace)
{
    if (replace && QFileInfo::exists(file))
        QFile::remove(file);
    if (!QFile::rename(part, file))
        throw DbError(cannotRename.arg(file));
}

// ---- SQLite through its own library -------------------------------------------------------

class Sqlite
{
public:
    Sqlite(const QString &file, int flags)
    {
        const int rc = sqlite3_open_v2(QFile::encodeName(file).constData(), &m_db, flags, nullptr);
        if (rc != SQLITE_OK)
            fail();
        sqlite3_busy_timeout(m_db, 30000);
    }
    ~Sqlite() { sqlite3_close_v2(m_db); }
    Sqlite(const Sqlite &) = delete;
    Sqlite &operator=(const Sqlite &) = delete;

    sqlite3 *handle() const { return m_db; }
    [[noreturn]] void fail() const
    {
        throw DbError(m_db ? QString::fromUtf8(sqlite3_errmsg(m_db))
                           : QStringLiteral("out of memory"));
    }
    // The first column of every row of a statement.
    QStringList rows(const char *sql) const
    {
        sqlite3_stmt *stmt = nullptr;
        if (sqlite3_prepare_v2(m_db, sql, -1, &stmt, nullptr) != SQLITE_OK)
            fail();
        QStringList out;
        int rc;
        while ((rc = sqlite3_step(stmt)) == SQLITE_ROW)
            out << QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(stmt, 0)));
        sqlite3_finalize(stmt);
        if (rc != SQLITE_DONE)
            fail();
        return out;
    }

private:
    sqlite3 *m_db = nullptr;
};

// Copies `from` into `to` page by page. The read transaction held on `from` for the whole
// copy keeps it one consistent state while other connections go on writing.
void copyPages(Sqlite &from, Sqlite &to, const std::function<void(int, int)> &progress)
{
    from.rows("BEGIN");
    from.rows("SELECT count(*) FROM sqlite_master");
    CopySqlitePages(from.handle(), to.handle(), progress);
    from.rows("COMMIT");
    // The copy is one file of its own, whatever journal its source keeps.
    to.rows("PRAGMA journal_mode=DELETE");
}

// An empty text when the database is sound and holds the system's tables; else why not.
QString checkEmbedded(const QString &file)
{
    try {
        Sqlite db(file, SQLITE_OPEN_READONLY);
        const QStringList integrity = db.rows("PRAGMA integrity_check");
        if (integrity != QStringList{QStringLiteral("ok")})
            return integrity.mid(0, 5).join('\n');
        QSet<QString> present;
        for (const QString &t : db.rows("SELECT name FROM sqlite_master WHERE type = 'table'"))
            present.insert(t.toLower());
        const QStringList lacking = lackingTables(present);
        if (!lacking.isEmpty())
            return missingTables.arg(lacking.join(QStringLiteral("、")));
    } catch (const DbError &e) {
        return e.message();
    }
    return {};
}

// ---- PostgreSQL's client programs ---------------------------------------------------------

struct ToolResult
{
    int exitCode = -1;
    QString output;       // standard output
    QStringList messages; // standard error, lines other than progress
};

// The environment that reaches the server: host, port and login name, and the password
// when one was typed (else libpq's own sources answer). Never on the command line.
QProcessEnvironment toolEnvironment(const ServerLogin &login)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    QString host = login.FServer.trimmed();
    const int colon = int(host.lastIndexOf(':'));
    if (colon > 0) {
        env.insert(QStringLiteral("PGPORT"), host.mid(colon + 1));
        host.truncate(colon);
    }
    env.insert(QStringLiteral("PGHOST"), host);
    if (!login.FUser.isEmpty())
        env.insert(QStringLiteral("PGUSER"), login.FUser);
    if (!login.FPassword.isEmpty())
        env.insert(QStringLiteral("PGPASSWORD"), login.FPassword);
    env.insert(QStringLiteral("PGCONNECT_TIMEOUT"), QStringLiteral("10"));
    // Progress lines are read by their English wording.
    env.insert(QStringLiteral("LC_MESSAGES"), QStringLiteral("C"));
    env.remove(QStringLiteral("LANGUAGE"));
    return env;
}

// Runs a client program to its end; each line on its standard error goes to `onLine`
// as it comes, and answers true when it was progress.
ToolResult runTool(const QString &program, const QStringList &arguments,
                   const QProcessEnvironment &env,
                   const std::function<bool(const QString &)> &onLine = {})
{
    ToolResult result;
    QProcess p;
    p.setProcessEnvironment(env);
    p.setReadChannel(QProcess::StandardError);
    p.start(program, arguments);
    if (!p.waitForStarted(-1)) {
        result.messages << p.errorString();
        return result;
    }
    p.closeWriteChannel();
    QByteArray pending;
    auto take = [&](bool all) {
        pending += p.readAllStandardError();
        int nl;
        while ((nl = int(pending.indexOf('\n'))) >= 0 || (all && !pending.isEmpty())) {
            const QByteArray line = nl >= 0 ? pending.left(nl) : pending;
            pending = nl >= 0 ? pending.mid(nl + 1) : QByteArray();
            const QString text = QString::fromUtf8(line).trimmed();
            if (!text.isEmpty() && !(onLine && onLine(text)))
                result.messages << text;
        }
    };
    while (p.state() != QProcess::NotRunning) {
        p.waitForReadyRead(100);
        take(false);
        result.output += QString::fromUtf8(p.readAllStandardOutput());
    }
    take(true);
    result.output += QString::fromUtf8(p.readAllStandardOutput());
    result.exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    return result;
}

// The major version a client program reports ("pg_dump (PostgreSQL) 15.4"), 0 if none.
int toolMajor(const QString &versionLine)
{
    static const QRegularExpression re(QStringLiteral(R"(\)\s+(\d+))"));
    const auto m = re.match(versionLine);
    return m.hasMatch() ? m.captured(1).toInt() : 0;
}

// An empty text when pg_restore can read the whole dump and it holds the system's tables.
QString checkDump(const QString &pgRestore, const QString &file, const QProcessEnvironment &env)
{
    const ToolResult r = runTool(pgRestore, {QStringLiteral("--list"), file}, env);
    if (r.exitCode != 0)
        return r.messages.join('\n');
    // The list is read from the head of the file; the data only by a whole read.
    const ToolResult whole =
        runTool(pgRestore, {QStringLiteral("--file"), QStringLiteral("/dev/null"), file}, env);
    if (whole.exitCode != 0)
        return whole.messages.join('\n');
    QSet<QString> present;
    static const QRegularExpression entry(QStringLiteral(R"(\sTABLE\s+\S+\s+(\S+)\s)"));
    for (const QString &line : r.output.split('\n')) {
        if (line.startsWith(';'))
            continue;
        const auto m = entry.match(line + ' ');
        if (m.hasMatch())
            present.insert(m.captured(1).toLower());
    }
    const QStringList lacking = lackingTables(present);
    return lacking.isEmpty() ? QString() : missingTables.arg(lacking.join(QStringLiteral("、")));
}

} // namespace

DatabaseBackup::DatabaseBackup(ServerLogin login) : m_login(std::move(login)) {}

DatabaseBackup::~DatabaseBackup() = default;

QString DatabaseBackup::embeddedFile(const QString &database, const QString &folder)
{
    if (DatabaseCreator::plainFileName(database) && !database.endsWith(QLatin1String(".db")))
        return DatabaseCreator::databaseFile(folder, database);
    return QFileInfo(database).absoluteFilePath();
}

QString DatabaseBackup::documentsFolder()
{
    return QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
}

QString DatabaseBackup::proposedFile(const QString &database, bool embedded, const QDateTime &at,
                                     const QString &folder)
{
    QString base = QFileInfo(database).completeBaseName();
    if (!database.endsWith(QLatin1String(".db")))
        base = QFileInfo(database).fileName();
    const QString stamp = at.toString(QStringLiteral("yyyyMMdd_HHmmss"));
    return folder + '/' + base + '_' + stamp +
           (embedded ? QStringLiteral(".db") : QStringLiteral(".dump"));
}

void DatabaseBackup::connect()
{
    m_server = connectServer(m_login);
}

QStringList DatabaseBackup::databases()
{
    QStringList names;
    if (m_login.embedded()) {
        const QFileInfoList files =
            QDir(Connection::dataFolder())
                .entryInfoList({QStringLiteral("*.db")}, QDir::Files, QDir::Name);
        for (const QFileInfo &f : files)
            if (f.fileName() != QLatin1String("PrintWay.db"))
                names << f.completeBaseName();
        return names;
    }
    if (!m_server)
        connect();
    Dataset ds = m_server->query(QStringLiteral(
        "select datname from pg_database where not datistemplate and datname <> 'postgres' "
        "order by datname"));
    for (; !ds.eof(); ds.next())
        names << ds.asString(QStringLiteral("datname"));
    return names;
}

void DatabaseBackup::report(int done, int total) const
{
    if (m_progress)
        m_progress(done, total);
}

QString DatabaseBackup::toolPath(const QString &program)
{
    const QString path = QStandardPaths::findExecutable(program);
    if (path.isEmpty())
        throw DbError(toolMissing.arg(program));
    const ToolResult r =
        runTool(path, {QStringLiteral("--version")}, QProcessEnvironment::systemEnvironment());
    const QString version = r.output.trimmed();
    const int major = toolMajor(version);
    if (r.exitCode != 0 || major == 0)
        throw DbError(toolMissing.arg(program));
    if (!m_server)
        connect();
    const int serverNum = m_server->scalar(QStringLiteral("show server_version_num")).toInt();
    const int serverMajor = serverNum >= 100000 ? serverNum / 10000 : serverNum / 100;
    if (major < serverMajor)
        throw DbError(toolTooOld.arg(
            program, version.section(' ', 2, 2),
            m_server->scalar(QStringLiteral("show server_version")).toString().section(' ', 0, 0)));
    return path;
}

qint64 DatabaseBackup::backup(const QString &database, const QString &file, bool replace,
                              const AddLine &addLine)
{
    if (!replace && QFileInfo::exists(file))
        throw DbError(targetExists.arg(file));
    if (m_login.embedded() && !QFileInfo(database).isFile())
        throw DbError(sourceMissing.arg(database));
    addLine(backingUp);
    QString part;
    try {
        part = partFile(file);
        if (m_login.embedded())
            backupEmbedded(database, part, addLine);
        else
            backupPostgres(database, part, addLine);
        moveInto(part, file, replace);
    } catch (const DbError &) {
        if (!part.isEmpty())
            removeFile(part);
        addLine(backupFailed);
        throw;
    }
    const qint64 size = QFileInfo(file).size();
    addLine(backupDone.arg(QDir::toNativeSeparators(file), sizeText(size)));
    return size;
}

void DatabaseBackup::backupEmbedded(const QString &source, const QString &part,
                                    const AddLine &addLine)
{
    {
        // Read-write without create: a WAL database needs its shared-memory file, and a
        // missing file must not be made.
        std::unique_ptr<Sqlite> from;
        QStringList lacking;
        try {
            from = std::make_unique<Sqlite>(source, SQLITE_OPEN_READWRITE);
            QSet<QString> present;
            for (const QString &t :
                 from->rows("SELECT name FROM sqlite_master WHERE type = 'table'"))
                present.insert(t.toLower());
            lacking = lackingTables(present);
        } catch (const DbError &e) {
            throw DbError(notSystemDatabase.arg(source, e.message()));
        }
        // Not a database of the system: nothing to back up.
        if (!lacking.isEmpty())
            throw DbError(notSystemDatabase.arg(
                source, missingTables.arg(lacking.join(QStringLiteral("、")))));
        Sqlite to(part, SQLITE_OPEN_READWRITE);
        copyPages(*from, to, [this](int done, int total) { report(done, total); });
    }
    addLine(checkingCopy);
    const QString why = checkEmbedded(part);
    if (!why.isEmpty())
        throw DbError(badCopy.arg(part) + '\n' + why);
}

void DatabaseBackup::backupPostgres(const QString &database, const QString &part,
                                    const AddLine &addLine)
{
    const QString pgDump = toolPath(QStringLiteral("pg_dump"));
    const QString pgRestore = toolPath(QStringLiteral("pg_restore"));
    QProcessEnvironment env = toolEnvironment(m_login);
    // The name goes through the environment, where it is never read as connection options.
    env.insert(QStringLiteral("PGDATABASE"), database);
    const int total = int(Schema::tables().size());
    int done = 0;
    static const QRegularExpression dumping(
        QStringLiteral(R"(dumping contents of table "?(?:[^".]+\.)?([^"\s]+))"));
    const ToolResult r =
        runTool(pgDump,
                {QStringLiteral("--format=custom"), QStringLiteral("--verbose"),
                 QStringLiteral("--file"), part},
                env, [&](const QString &line) {
                    const auto m = dumping.match(line);
                    if (m.hasMatch()) {
                        addLine(tableLine.arg(m.captured(1)));
                        report(++done, std::max(total, done));
                    }
                    // Other verbose lines are progress too; errors say "error".
                    return !line.contains(QLatin1String("error"), Qt::CaseInsensitive);
                });
    if (r.exitCode != 0)
        throw DbError(toolFailed.arg(QStringLiteral("pg_dump"), r.messages.join('\n')));
    addLine(checkingCopy);
    const QString why = checkDump(pgRestore, part, env);
    if (!why.isEmpty())
        throw DbError(badCopy.arg(part) + '\n' + why);
}

void DatabaseBackup::restore(const QString &file, const QString &database, const QString &path,
                             const AddLine &addLine)
{
    const FileKind kind = fileKind(file);
    if (kind == FileKind::Missing)
        throw DbError(fileMissing.arg(file));
    if (kind == FileKind::Other)
        throw DbError(notBackup.arg(file));
    if (m_login.embedded() && kind == FileKind::Postgres)
        throw DbError(postgresBackup.arg(file));
    if (!m_login.embedded() && kind == FileKind::Embedded)
        throw DbError(embeddedBackup.arg(file));
    if (m_login.embedded()) {
        const QString target = DatabaseCreator::databaseFile(path, database);
        addLine(restoring);
        try {
            // As the creation does: an existing file is refused untouched.
            if (QFileInfo::exists(target))
                throw DbError(databaseExists.arg(target));
            restoreEmbedded(file, target, addLine);
        } catch (const DbError &) {
            addLine(restoreFailed);
            throw;
        }
    } else {
        DatabaseCreator::quotedIdentifier(database);
        addLine(restoring);
        try {
            restorePostgres(file, database, addLine);
        } catch (const DbError &) {
            addLine(restoreFailed);
            throw;
        }
    }
    addLine(restoreDone);
}

void DatabaseBackup::restoreEmbedded(const QString &file, const QString &target,
                                     const AddLine &addLine)
{
    // The per-user data folder is made when first needed, as the creation does.
    const QString folder = QFileInfo(target).absolutePath();
    if (QDir::cleanPath(folder) == QDir::cleanPath(Connection::dataFolder()))
        QDir().mkpath(folder);
    const QString part = partFile(target);
    try {
        try {
            Sqlite from(file, SQLITE_OPEN_READONLY);
            Sqlite to(part, SQLITE_OPEN_READWRITE);
            copyPages(from, to, [this](int done, int total) { report(done, total); });
        } catch (const DbError &e) {
            throw DbError(notBackup.arg(file) + '\n' + e.message());
        }
        addLine(checkingRestore);
        const QString why = checkEmbedded(part);
        if (!why.isEmpty())
            throw DbError(notBackup.arg(file) + '\n' + why);
        // Never over a database that appeared meanwhile: rename refuses an existing name.
        if (QFileInfo::exists(target))
            throw DbError(databaseExists.arg(target));
        moveInto(part, target, false);
    } catch (const DbError &) {
        removeFile(part);
        throw;
    }
}

void DatabaseBackup::restorePostgres(const QString &file, const QString &database,
                                     const AddLine &addLine)
{
    const QString pgRestore = toolPath(QStringLiteral("pg_restore"));
    QProcessEnvironment env = toolEnvironment(m_login);
    const QString why = checkDump(pgRestore, file, env);
    // A dump of a newer pg_dump than this pg_restore reads.
    if (why.contains(QLatin1String("unsupported version")))
        throw DbError(dumpTooNew.arg(file) + '\n' + why);
    if (!why.isEmpty())
        throw DbError(notBackup.arg(file) + '\n' + why);

    // The creation refuses an existing name with the server's message; only a database
    // made here is ever dropped.
    m_server->execute(QStringLiteral("CREATE DATABASE ") +
                      DatabaseCreator::quotedIdentifier(database));
    try {
        const int total = int(Schema::tables().size());
        int done = 0;
        static const QRegularExpression processing(
            QStringLiteral(R"(processing data for table "?(?:[^".]+\.)?([^"\s]+))"));
        // The name is a plain identifier (checked above), so it stands as a database name.
        const ToolResult r =
            runTool(pgRestore,
                    {QStringLiteral("--verbose"), QStringLiteral("--exit-on-error"),
                     QStringLiteral("--single-transaction"), QStringLiteral("--no-owner"),
                     QStringLiteral("--no-privileges"), QStringLiteral("--dbname"), database, file},
                    env, [&](const QString &line) {
                        const auto m = processing.match(line);
                        if (m.hasMatch()) {
                            addLine(tableLine.arg(m.captured(1)));
                            report(++done, std::max(total, done));
                        }
                        return !line.contains(QLatin1String("error"), Qt::CaseInsensitive);
                    });
        if (r.exitCode != 0)
            throw DbError(toolFailed.arg(QStringLiteral("pg_restore"), r.messages.join('\n')));
        addLine(checkingRestore);
        Connection restored;
        restored.open(m_login.config(database));
        QSet<QString> present;
        Dataset ds = restored.query(QStringLiteral(
            "select table_name from information_schema.tables where table_schema = 'public'"));
        for (; !ds.eof(); ds.next())
            present.insert(ds.asString(QStringLiteral("table_name")).toLower());
        const QStringList lacking = lackingTables(present);
        if (!lacking.isEmpty())
            throw DbError(notBackup.arg(file) + '\n' +
                          missingTables.arg(lacking.join(QStringLiteral("、"))));
    } catch (const DbError &) {
        try {
            m_server->execute(QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)")
                                  .arg(DatabaseCreator::quotedIdentifier(database)));
        } catch (const DbError &) {
        }
        throw;
    }
}
