#include "DatabaseBackup.h"

#include "OwnerOnly.h"
#include "PartFile.h"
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
#include <cerrno>
#include <csignal>
#include <pwd.h>
#include <sqlite3.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

const QString backingUp = QStringLiteral("正在备份数据库......");
const QString checkingCopy = QStringLiteral("正在检查备份文件......");
const QString backupDone = QStringLiteral("备份完成：%1（%2）");
const QString backupFailed = QStringLiteral("备份失败！");
const QString restoring = QStringLiteral("正在恢复数据库......");
const QString checkingRestore = QStringLiteral("正在检查恢复的数据库......");
const QString restoreDone = QStringLiteral("恢复完成，请关闭！");
const QString restoredFile = QStringLiteral("恢复完成：%1（%2）");
const QString restoredDatabase = QStringLiteral("恢复完成：服务器 %1 上的数据库“%2”");
const QString restoreFailed = QStringLiteral("恢复失败！");
const QString tableLine = QStringLiteral("数据表 %1");
const QString targetExists = QStringLiteral("备份文件已存在：%1");
const QString targetIsFolder =
    QStringLiteral("“%1”是一个文件夹，不能作为备份文件：请给出文件夹中备份文件的名称。");
const QString sourceNotDatabase = QStringLiteral("“%1”不是数据库文件，或文件已损坏，不能备份。");
const QString fileMissing = QStringLiteral("备份文件不存在：%1");
const QString fileUnreadable = QStringLiteral("用户“%2”没有读取备份文件“%1”的权限。");
const QString socketReader = QStringLiteral("通过本机套接字恢复时，备份文件要能由服务器的用户“%1”"
                                            "读取（例如用 install -o %1 -m 0600 复制过去）。");
const QString socketReaderUnknown =
    QStringLiteral("通过本机套接字恢复时，备份文件要能由服务器的用户读取。");
const QString notBackup = QStringLiteral("“%1”不是本系统的备份文件，或文件已损坏，不能恢复。");
const QString damagedDatabase = QStringLiteral(
    "“%1”有 SQLite 数据库的文件头，但其中没有可以读取的数据库：文件已损坏，不能恢复。");
const QString damagedContent =
    QStringLiteral("“%1”已损坏：其中的数据库不完整，不能恢复。");
const QString otherProgram =
    QStringLiteral("“%1”是其他程序的数据库，其中没有本系统的数据表，不能恢复。");
const QString someTablesMissing =
    QStringLiteral("“%1”缺少本系统的数据表 %2，不能恢复。");
const QString damagedDumpHeader = QStringLiteral(
    "“%1”的文件头已损坏，无法作为 PostgreSQL 数据库的备份读取，不能恢复。");
const QString damagedDump =
    QStringLiteral("“%1”已损坏：pg_restore 无法读取其中的全部内容，不能恢复。");
const QString cannotRestoreTo = QStringLiteral("无法恢复到“%1”：%2");
const QString cannotWriteBackup = QStringLiteral("无法写入备份文件“%1”：%2");
const QString serverDiskFull =
    QStringLiteral("服务器 %1 的磁盘空间不足，无法恢复数据库“%2”。");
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
const QString tableUnreadable =
    QStringLiteral("用户“%1”没有读取数据表 %2 的权限，不能备份数据库“%3”。");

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

// What a file to restore lacks, as a sentence: none of the system's tables is another
// program's database; some missing are named.
QString lackingSentence(const QString &file, const QStringList &lacking)
{
    if (lacking.size() == int(Schema::tables().size()))
        return otherProgram.arg(file);
    return someTablesMissing.arg(file, lacking.join(QStringLiteral("、")));
}

// Whether a system error text says the disk has no room.
bool saysDiskFull(const QString &text)
{
    return text.contains(QLatin1String("No space left on device")) ||
           text.contains(QLatin1String("Disk quota exceeded")) ||
           text.contains(QLatin1String("File too large")) ||
           text.contains(QLatin1String("could not extend file"));
}

// Whether a client program's messages say that its login failed, in libpq's words:
// "connection to server at ... failed: ..." (older: "connection to database ... failed").
bool saysLoginFailed(const QString &text)
{
    static const QRegularExpression failed(
        QStringLiteral(R"(connection to (server|database)[^\n]* failed:)"));
    return failed.match(text).hasMatch();
}

// Whether the head of a custom-format dump is one pg_dump could have written: version
// 1.x, sizes of 4 or 8 bytes, the custom format. A newer pg_dump writes such a head with a
// higher minor version; anything else is damage.
bool plausibleDumpHead(const QString &file)
{
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly))
        return false;
    const QByteArray head = f.read(11);
    if (head.size() < 11 || !head.startsWith(dumpMagic))
        return false;
    const auto byte = [&](int i) { return int(quint8(head.at(i))); };
    const bool sizeOk = (byte(8) == 4 || byte(8) == 8) && (byte(9) == 4 || byte(9) == 8);
    return byte(5) == 1 && byte(6) <= 60 && byte(7) <= 9 && sizeOk && byte(10) == 1;
}

// The name of a system user, or its number when it has none.
QString userName(uid_t uid)
{
    if (const passwd *pw = ::getpwuid(uid))
        return QString::fromLocal8Bit(pw->pw_name);
    return QString::number(uid);
}

// Why a backup file that exists cannot be read, and by whom. Through the server's local
// socket the server's user runs the restore: the socket's folder is its own.
QString unreadableBackup(const QString &file, const QString &server)
{
    QString text = fileUnreadable.arg(file, userName(::geteuid()));
    if (!server.startsWith('/'))
        return text;
    QString folder = server;
    if (const int colon = int(folder.lastIndexOf(':')); colon > 0)
        folder.truncate(colon);
    struct stat st{};
    if (::stat(QFile::encodeName(folder).constData(), &st) != 0)
        return text + socketReaderUnknown;
    return text + socketReader.arg(userName(st.st_uid));
}

QString sizeText(qint64 bytes)
{
    return QLocale::c().formattedDataSize(bytes, 1, QLocale::DataSizeTraditionalFormat);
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

// What a check of an embedded database found.
struct Checked
{
    bool sound = true;     // readable throughout
    QString detail;        // the engine's words when it is not
    QStringList lacking;   // the system's tables it lacks
    bool ok() const { return sound && lacking.isEmpty(); }
    // Why not, for a copy just made.
    QString why() const
    {
        if (!sound)
            return detail;
        return missingTables.arg(lacking.join(QStringLiteral("、")));
    }
};

Checked checkEmbedded(const QString &file)
{
    Checked c;
    try {
        Sqlite db(file, SQLITE_OPEN_READONLY);
        const QStringList integrity = db.rows("PRAGMA integrity_check");
        if (integrity != QStringList{QStringLiteral("ok")}) {
            c.sound = false;
            c.detail = integrity.mid(0, 5).join('\n');
            return c;
        }
        QSet<QString> present;
        for (const QString &t : db.rows("SELECT name FROM sqlite_master WHERE type = 'table'"))
            present.insert(t.toLower());
        c.lacking = lackingTables(present);
    } catch (const DbError &e) {
        c.sound = false;
        c.detail = e.message();
    }
    return c;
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
    // The name the tool's own session logs in with, also where none was given.
    env.insert(QStringLiteral("PGUSER"), Connection::loginUser(login.config(QString())));
    if (!login.FPassword.isEmpty())
        env.insert(QStringLiteral("PGPASSWORD"), login.FPassword);
    // The time limit, TLS and the tool's name, as its own session logs in.
    for (const PgSetting &s : Connection::loginSettings(login.config(QString())))
        env.insert(QLatin1String(s.variable), s.value);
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
    // The child ends with this process, also when this one is killed.
    const pid_t parent = ::getpid();
    p.setChildProcessModifier([parent] {
        ::prctl(PR_SET_PDEATHSIG, SIGTERM);
        if (::getppid() != parent)
            ::_exit(127);
    });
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

// What a check of a dump found: pg_restore's words when it could not read it whole.
struct DumpChecked
{
    bool readable = true;
    bool headRead = true; // the head and its table of contents were read
    QString detail;
    QStringList lacking;
    bool ok() const { return readable && lacking.isEmpty(); }
    QString why() const
    {
        return readable ? missingTables.arg(lacking.join(QStringLiteral("、"))) : detail;
    }
};

// Whether pg_restore can read the whole dump and it holds the system's tables.
DumpChecked checkDump(const QString &pgRestore, const QString &file,
                      const QProcessEnvironment &env)
{
    DumpChecked c;
    const ToolResult r = runTool(pgRestore, {QStringLiteral("--list"), file}, env);
    if (r.exitCode != 0) {
        c.readable = c.headRead = false;
        c.detail = r.messages.join('\n');
        return c;
    }
    // The list is read from the head of the file; the data only by a whole read.
    const ToolResult whole =
        runTool(pgRestore, {QStringLiteral("--file"), QStringLiteral("/dev/null"), file}, env);
    if (whole.exitCode != 0) {
        c.readable = false;
        c.detail = whole.messages.join('\n');
        return c;
    }
    QSet<QString> present;
    static const QRegularExpression entry(QStringLiteral(R"(\sTABLE\s+\S+\s+(\S+)\s)"));
    for (const QString &line : r.output.split('\n')) {
        if (line.startsWith(';'))
            continue;
        const auto m = entry.match(line + ' ');
        if (m.hasMatch())
            present.insert(m.captured(1).toLower());
    }
    c.lacking = lackingTables(present);
    return c;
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

void DatabaseBackup::connect(const QString &database)
{
    m_mayCreate = database.isEmpty();
    if (m_mayCreate) {
        m_server = connectToCreate(m_login);
    } else if (!m_login.embedded()) {
        m_server = std::make_unique<Connection>();
        try {
            m_server->open(m_login.config(database));
        } catch (const DbError &e) {
            // Logging in to a database that is not there is the server's way of saying so.
            m_server.reset();
            if (e.message().contains(QLatin1String("does not exist")) &&
                e.message().contains(QLatin1String("database \"")))
                throw NoSuchDatabase(
                    Connection::noSuchDatabase(m_login.FServer.trimmed(), database));
            throw LoginRefused(Connection::loginFailure(m_login.config(database), e.message()));
        }
    }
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
        m_server = connectServer(m_login);
    Dataset ds = m_server->query(QStringLiteral(
        "select datname from pg_database where not datistemplate and datname <> 'postgres' "
        "order by datname"));
    for (; !ds.eof(); ds.next())
        names << ds.asString(QStringLiteral("datname"));
    return names;
}

bool DatabaseBackup::serverHas(const QString &database)
{
    if (!m_server)
        connect();
    return serverHolds(*m_server, database);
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
    if (QFileInfo(file).isDir())
        throw DbError(targetIsFolder.arg(file));
    if (!replace && QFileInfo::exists(file))
        throw DbError(targetExists.arg(file));
    if (m_login.embedded()) {
        if (const QString problem = Connection::databaseFileProblem(database); !problem.isEmpty())
            throw DbError(problem);
    } else {
        if (!m_server)
            connect(database);
        if (!serverHas(database))
            throw DbError(Connection::noSuchDatabase(m_login.FServer.trimmed(), database));
    }
    addLine(backingUp);
    try {
        std::unique_ptr<PartFile> part;
        try {
            part = std::make_unique<PartFile>(file);
        } catch (const DbError &e) {
            throw DbError(cannotWriteBackup.arg(file, e.message()));
        }
        if (m_login.embedded())
            backupEmbedded(database, part->path(), file, addLine);
        else
            backupPostgres(database, part->path(), file, addLine);
        try {
            part->commit(replace);
        } catch (const DbError &e) {
            throw DbError(cannotWriteBackup.arg(file, e.message()));
        }
    } catch (const SqliteCopyError &e) {
        addLine(backupFailed);
        if (e.onSource())
            throw DbError(e.message());
        throw DbError(cannotWriteBackup.arg(file, e.message()));
    } catch (const DbError &) {
        addLine(backupFailed);
        throw;
    }
    const qint64 size = QFileInfo(file).size();
    addLine(backupDone.arg(QDir::toNativeSeparators(file), sizeText(size)));
    return size;
}

void DatabaseBackup::backupEmbedded(const QString &source, const QString &part,
                                    const QString &target, const AddLine &addLine)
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
            const int code = from ? sqlite3_errcode(from->handle()) : SQLITE_CANTOPEN;
            if (code == SQLITE_NOTADB || code == SQLITE_CORRUPT)
                throw DbError(sourceNotDatabase.arg(source));
            throw DbError(notSystemDatabase.arg(source, e.message()));
        }
        // Not a database of the system: nothing to back up.
        if (!lacking.isEmpty())
            throw DbError(notSystemDatabase.arg(
                source, missingTables.arg(lacking.join(QStringLiteral("、")))));
        Sqlite to(part, SQLITE_OPEN_READWRITE);
        CopySqlitePages(from->handle(), to.handle(),
                        [this](int done, int total) { report(done, total); });
    }
    addLine(checkingCopy);
    const Checked checked = checkEmbedded(part);
    if (!checked.ok())
        throw DbError(badCopy.arg(target) + '\n' + checked.why());
}

void DatabaseBackup::backupPostgres(const QString &database, const QString &part,
                                    const QString &target, const AddLine &addLine)
{
    if (!m_server)
        connect(database);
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
    if (r.exitCode != 0) {
        const QString said = r.messages.join('\n');
        if (saysDiskFull(said))
            throw DbError(FolderText::diskFull(QDir::toNativeSeparators(QFileInfo(part).absolutePath())));
        // Logged in as the tool's own session does: a refusal reads as the tool's.
        if (saysLoginFailed(said))
            throw DbError(Connection::loginFailure(m_login.config(database), said));
        // A login that may read some tables but not all.
        static const QRegularExpression denied(
            QStringLiteral(R"(permission denied for table "?([^"\s]+))"));
        if (const auto m = denied.match(said); m.hasMatch())
            throw DbError(tableUnreadable.arg(Connection::loginUser(m_login.config(database)),
                                              m.captured(1), database));
        throw DbError(toolFailed.arg(QStringLiteral("pg_dump"), said));
    }
    addLine(checkingCopy);
    const DumpChecked checked = checkDump(pgRestore, part, env);
    // A whole dump without the system's tables: the database is another program's.
    if (checked.readable && !checked.lacking.isEmpty())
        throw DbError(notSystemDatabase.arg(database, checked.why()));
    if (!checked.ok())
        throw DbError(badCopy.arg(target) + '\n' + checked.why());
}

QString DatabaseBackup::restore(const QString &file, const QString &database,
                                const QString &path, const AddLine &addLine)
{
    // The new database is made from the maintenance database: a login that may not
    // create one is refused first.
    if (!m_login.embedded() && !m_mayCreate)
        connect();
    const FileKind kind = fileKind(file);
    if (kind == FileKind::Missing) {
        if (OwnerOnly::noRights(OwnerOnly::readError(file)))
            throw DbError(unreadableBackup(file, m_login.FServer.trimmed()));
        throw DbError(fileMissing.arg(file));
    }
    if (kind == FileKind::Other)
        throw DbError(notBackup.arg(file));
    if (m_login.embedded() && kind == FileKind::Postgres)
        throw DbError(postgresBackup.arg(file));
    if (!m_login.embedded() && kind == FileKind::Embedded)
        throw DbError(embeddedBackup.arg(file));
    QString done;
    if (m_login.embedded()) {
        const QString target = DatabaseCreator::databaseFile(path, database);
        addLine(restoring);
        try {
            // As the creation does: an existing file is refused untouched.
            if (QFileInfo::exists(target))
                throw DbError(Connection::databaseFileExists(target));
            restoreEmbedded(file, target, addLine);
        } catch (const DbError &) {
            addLine(restoreFailed);
            throw;
        }
        done = restoredFile.arg(QDir::toNativeSeparators(target),
                                sizeText(QFileInfo(target).size()));
    } else {
        DatabaseCreator::quotedIdentifier(database);
        addLine(restoring);
        try {
            restorePostgres(file, database, addLine);
        } catch (const DbError &) {
            addLine(restoreFailed);
            throw;
        }
        done = restoredDatabase.arg(m_login.FServer.trimmed(), database);
    }
    addLine(restoreDone);
    return done;
}

const QString &DatabaseBackup::restoreDoneLine()
{
    return restoreDone;
}

void DatabaseBackup::restoreEmbedded(const QString &file, const QString &target,
                                     const AddLine &addLine)
{
    // The per-user data folder is made when first needed, as the creation does, for its
    // owner only.
    const QString folder = QFileInfo(target).absolutePath();
    if (QDir::cleanPath(folder) == QDir::cleanPath(Connection::dataFolder()))
        OwnerOnly::makeFolder(folder);
    const QString shownTarget = QDir::toNativeSeparators(target);
    std::unique_ptr<PartFile> part;
    try {
        part = std::make_unique<PartFile>(target);
    } catch (const DbError &e) {
        throw DbError(cannotRestoreTo.arg(shownTarget, e.message()));
    }
    try {
        Sqlite from(file, SQLITE_OPEN_READONLY);
        Sqlite to(part->path(), SQLITE_OPEN_READWRITE);
        CopySqlitePages(from.handle(), to.handle(),
                        [this](int done, int total) { report(done, total); });
    } catch (const SqliteCopyError &e) {
        // What failed: the file read, or the disk and folder written.
        if (!e.onSource())
            throw DbError(cannotRestoreTo.arg(shownTarget, e.message()));
        if (e.cause() == SqliteCopyError::Cause::NotDatabase)
            throw DbError(damagedDatabase.arg(file));
        throw DbError(notBackup.arg(file) + '\n' + e.engineText());
    } catch (const DbError &e) {
        throw DbError(notBackup.arg(file) + '\n' + e.message());
    }
    addLine(checkingRestore);
    const Checked checked = checkEmbedded(part->path());
    if (!checked.sound)
        throw DbError(damagedContent.arg(file));
    if (!checked.lacking.isEmpty())
        throw DbError(lackingSentence(file, checked.lacking));
    // Never over a database that appeared meanwhile: rename refuses an existing name.
    if (QFileInfo::exists(target))
        throw DbError(Connection::databaseFileExists(target));
    try {
        part->commit(false);
    } catch (const DbError &e) {
        throw DbError(cannotRestoreTo.arg(shownTarget, e.message()));
    }
}

void DatabaseBackup::restorePostgres(const QString &file, const QString &database,
                                     const AddLine &addLine)
{
    // An existing database is never touched: refused before the file is read.
    if (serverHas(database))
        throw DbError(DatabaseCreator::existingDatabase(m_login.FServer.trimmed(), database));
    const QString pgRestore = toolPath(QStringLiteral("pg_restore"));
    QProcessEnvironment env = toolEnvironment(m_login);
    const DumpChecked checked = checkDump(pgRestore, file, env);
    if (!checked.headRead) {
        // pg_restore reads every version up to its own: a head it refuses is either a
        // newer pg_dump's or damaged.
        if (checked.detail.contains(QLatin1String("unsupported version")) &&
            plausibleDumpHead(file))
            throw DbError(dumpTooNew.arg(file));
        if (!plausibleDumpHead(file))
            throw DbError(damagedDumpHeader.arg(file));
        throw DbError(damagedDump.arg(file));
    }
    if (!checked.readable)
        throw DbError(damagedDump.arg(file));
    if (!checked.lacking.isEmpty())
        throw DbError(lackingSentence(file, checked.lacking));

    // The creation refuses a name made meanwhile with the server's message; only a
    // database made here is ever dropped.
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
        if (r.exitCode != 0) {
            const QString said = r.messages.join('\n');
            if (saysDiskFull(said))
                throw DbError(serverDiskFull.arg(m_login.FServer.trimmed(), database));
            if (saysLoginFailed(said))
                throw DbError(Connection::loginFailure(m_login.config(database), said));
            throw DbError(toolFailed.arg(QStringLiteral("pg_restore"), said));
        }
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
            throw DbError(lackingSentence(file, lacking));
    } catch (const DbError &) {
        try {
            m_server->execute(QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)")
                                  .arg(DatabaseCreator::quotedIdentifier(database)));
        } catch (const DbError &) {
        }
        throw;
    }
}
