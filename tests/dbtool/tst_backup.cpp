/*
 * Tests backup and restore of the system database on each engine TestDatabase offers: the embedded
 * SQLite one and PostgreSQL. They run through DatabaseBackup in process, through the Server
 * command-line tool, and through the main window's backup and restore windows. Helpers at the top
 * fill every table, take a text snapshot of all rows for comparison, run the tool with a chosen
 * environment, and make PostgreSQL roles and pg_hba.conf lines that their destructors undo. Each
 * test checks the outcome and also what is left behind: files in the target folder, databases on
 * the server, and the exact wording of messages.
 */
#include "Application.h"
#include "DatabaseBackup.h"
#include "FileDialogs.h"
#include "FullDisk.h"
#include "Messages.h"
#include "Modal.h"
#include "Schema.h"
#include "TFrmConnection.h"
#include "TFrmMain.h"
#include "TestDb.h"
#include "ToolRun.h"

#include <QAction>
#include <QComboBox>
#include <QCryptographicHash>
#include <QDialog>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProcess>
#include <QProgressBar>
#include <QPushButton>
#include <QScopeGuard>
#include <QStandardPaths>
#include <QSysInfo>
#include <QTemporaryDir>
#include <QThread>
#include <QToolButton>
#include <QUuid>
#include <QtTest>
#include <atomic>
#include <csignal>
#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace {

// The expected texts of the tool's and the windows' messages, compared whole or by containment in
// the tests below.
const QString backupFailed = QStringLiteral("备份失败！");
const QString restoreDone = QStringLiteral("恢复完成，请关闭！");
const QString restoreFailed = QStringLiteral("恢复失败！");
const QString notBackup = QStringLiteral("不是本系统的备份文件");
const QString clientPackage = QStringLiteral("postgresql-client");
const QString restoredSentence = QStringLiteral("恢复完成：");
// %1 is the login name and %2 the server, filled by arg() in that order.
const QString administratorNeeded =
    QStringLiteral("用户“%1”不能在服务器 %2 上创建数据库：创建和恢复数据库需要管理员的登录"
                   "（可以进入维护数据库 postgres 并创建数据库的登录名）。");

// %1 is the user, %2 the server and %3 the database, in the order the arg() calls below pass them.
const QString refusedHost = QStringLiteral(
    "服务器 %2 拒绝用户“%1”的这次登录：不允许从这台电脑登录，或不允许登录数据库“%3”。");

// Gives only the permission bits, e.g. 0600, or -1 when stat fails, so a missing file never equals
// a mode.
int modeOf(const QString &path)
{
    struct stat st{};
    if (::stat(QFile::encodeName(path).constData(), &st) != 0)
        return -1;
    return int(st.st_mode & 0777);
}

bool isPg(const QString &engine)
{
    return engine == QLatin1String("postgresql");
}

// The embedded engine gets server ".", login "sa" and an empty password. PostgreSQL gets the test
// cluster's settings for its maintenance database postgres.
ServerLogin loginFor(const QString &engine)
{
    if (!isPg(engine))
        return {QStringLiteral("."), QStringLiteral("sa"), QString()};
    const ServerConfig c = TestDatabase::postgresConfig(QStringLiteral("postgres"));
    return {c.ServerName, c.LoginName, c.LoginPass};
}

// "R_" plus the first 16 hex digits of a new UUID: 18 characters, new on each call, starting with
// a letter, unlike the name 1abc that commandLine expects to be refused.
QString uniqueName()
{
    return QStringLiteral("R_") + QUuid::createUuid().toString(QUuid::Id128).left(16);
}

// A database a test restores: dropped (PostgreSQL) however the test ends.
struct Restored
{
    QString engine;
    QString name;
    QString folder;
    // Only a PostgreSQL database is dropped. The embedded one is a file in folder, which the tests
    // put inside their own QTemporaryDir.
    ~Restored()
    {
        if (isPg(engine))
            TestDatabase::dropPostgres(name);
    }
    ServerConfig config() const
    {
        if (isPg(engine))
            return TestDatabase::postgresConfig(name);
        // Embedded, the database field holds the file that DatabaseCreator places for name in
        // folder.
        return {QStringLiteral("."), DatabaseCreator::databaseFile(folder, name), {}, {}};
    }
    // Asks the server on PostgreSQL and the file system otherwise, so a refused restore can be
    // shown to have made nothing.
    bool exists() const
    {
        return isPg(engine) ? TestDatabase::postgresHas(name)
                            : QFileInfo::exists(DatabaseCreator::databaseFile(folder, name));
    }
};

// A value of a column for row i, distinct per row and within the column's width.
QVariant valueFor(const Schema::Column &c, int i)
{
    switch (c.type) {
    case Schema::Type::Varchar:
    case Schema::Type::NVarchar: {
        const QString number = QString::number(i);
        // Example: a Varchar of width 5 and i = 12 has room 3 ≥ 2 and gives "金12". With width 2
        // the room is 0, so the bare digits "12" are cut to the width.
        const int room = c.type == Schema::Type::Varchar ? c.width - 2 : c.width - 1;
        return room >= number.size() ? QStringLiteral("金") + number : number.right(c.width);
    }
    case Schema::Type::Int:
        // 7i − 3 gives −3, 4 and 11 for rows 0 to 2: distinct, and including a negative value.
        return i * 7 - 3;
    case Schema::Type::Float:
        // A fraction with many significant digits, so a backup or restore that rounds the value
        // changes its text and the snapshot comparison fails.
        return i + 0.1 - 1e-9;
    case Schema::Type::DateTime:
        // Each row is 3601 seconds after the last, so both the hour and the second differ between
        // rows.
        return QDateTime(QDate(2026, 1, 2), QTime(3, 4, 5)).addSecs(i * 3601);
    }
    // Reached only for a type the switch does not name; the column then gets a null value.
    return {};
}

// Rows in every one of the system's tables (slips of every kind, totals, master data,
// query schemes, staff, parameters, log), beside the seed rows.
void fillEveryTable(Connection &conn, int rows = 3)
{
    // All inserts of all tables go in one transaction, committed once at the end.
    Transaction t(conn);
    for (const Schema::Table &table : Schema::tables()) {
        QStringList names;
        for (const Schema::Column &c : table.columns)
            names << c.name;
        // One insert statement per table, built from the schema's column list with one placeholder
        // per column, reused for each row.
        const QString sql =
            QStringLiteral("insert into %1 (%2) values (%3)")
                .arg(table.name, names.join(','), Connection::placeholders(int(names.size())));
        for (int i = 0; i < rows; ++i) {
            QVariantList values;
            for (const Schema::Column &c : table.columns)
                values << valueFor(c, i);
            conn.execute(sql, values);
        }
    }
    t.commit();
}

// Every table's rows as texts, in a fixed order.
QMap<QString, QStringList> everyTable(const ServerConfig &config)
{
    // Opens its own connection to config, so it reads what was committed, from a source or from a
    // restored copy alike.
    Connection conn;
    conn.open(config);
    QMap<QString, QStringList> all;
    for (const Schema::Table &table : Schema::tables()) {
        // Orders by every column position from 1 to n, so the row order does not depend on how the
        // engine stored the rows after a restore.
        QStringList order;
        for (int i = 1; i <= table.columns.size(); ++i)
            order << QString::number(i);
        Dataset ds = conn.query(
            QStringLiteral("select * from %1 order by %2").arg(table.name, order.join(',')));
        QStringList rows;
        for (; !ds.eof(); ds.next()) {
            QStringList fields;
            for (int f = 0; f < ds.fieldCount(); ++f)
                fields << ds.value(f).toString();
            // The fields are joined with a single separator character, so each row becomes one
            // string and two snapshots compare with ==.
            rows << fields.join(QChar(0x1f));
        }
        all.insert(table.name, rows);
    }
    return all;
}

QString sourceOf(const QString &engine, const TestDatabase &db)
{
    // A PostgreSQL backup names the database; an embedded one names the SQLite file.
    return isPg(engine) ? db.config().DatabaseName : Connection::sqliteFilePath(db.config());
}

QString suffixFor(const QString &engine)
{
    return isPg(engine) ? QStringLiteral(".dump") : QStringLiteral(".db");
}

// SHA-256 of the whole file, or an empty array when the file cannot be opened, e.g. when it is
// missing. The tests use it to prove that a file was left untouched.
QByteArray digest(const QString &file)
{
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256);
}

// Hidden entries are included, so a left-over ".quendal-" part file shows; the list is sorted by
// name and has no . or ..
QStringList entries(const QString &folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot,
                                  QDir::Name);
}

// Runs the built tool; `path` replaces PATH when given, `password` PGPASSWORD.
RunResult runServer(const QStringList &arguments, const QString &path = {},
                    const QString &password = {})
{
    // Starts from the inherited environment. A null argument keeps the variable as it is, while an
    // empty non-null path would replace PATH with nothing.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    if (!path.isNull())
        env.insert(QStringLiteral("PATH"), path);
    if (!password.isNull())
        env.insert(QStringLiteral("PGPASSWORD"), password);
    return runServerIn(arguments, env);
}

QStringList loginArguments(const QString &engine)
{
    // Embedded tool calls take no login options.
    if (!isPg(engine))
        return {};
    const ServerLogin l = loginFor(engine);
    return {QStringLiteral("--server"), l.FServer, QStringLiteral("--user"), l.FUser};
}

// A login role of the cluster as `scripts/quendal server` makes one for the workshop: it
// may not create databases and, when `keptOut`, may not connect to the maintenance
// database (as the script's pg_hba lines have it). Dropped, and the maintenance database
// open again, however the test ends.
struct WorkshopRole
{
    // A new name and password on each run, so roles from parallel or earlier runs do not collide.
    QString name = QStringLiteral("r_") + QUuid::createUuid().toString(QUuid::Id128).left(16);
    QString password = QUuid::createUuid().toString(QUuid::Id128);
    bool keptOut;

    // `rights` as CREATE ROLE takes them: "SUPERUSER" for an administrator.
    explicit WorkshopRole(bool keptOut, const char *rights = "NOCREATEDB") : keptOut(keptOut)
    {
        // Runs as the test cluster's administrator. Revoking CONNECT on postgres from PUBLIC keeps
        // out every role of the cluster that has no grant of its own, not only this one, until the
        // destructor grants it back.
        admin([&](Connection &c) {
            c.execute(QStringLiteral("CREATE ROLE %1 LOGIN %2 PASSWORD '%3'")
                          .arg(name, QLatin1String(rights), password));
            if (keptOut)
                c.execute(QStringLiteral("REVOKE CONNECT ON DATABASE postgres FROM PUBLIC"));
        });
    }
    ~WorkshopRole()
    {
        admin([&](Connection &c) {
            // The constructor's steps are undone in reverse: the grant comes back first, then the
            // role is dropped.
            if (keptOut)
                c.execute(QStringLiteral("GRANT CONNECT ON DATABASE postgres TO PUBLIC"));
            c.execute(QStringLiteral("DROP ROLE IF EXISTS ") + name);
        });
    }
    // Lets the role read every table of `db`, as the owner of a backup's source may.
    void mayRead(TestDatabase &db) const
    {
        // Runs on the test database's own connection and covers the tables that exist at the time
        // of the call.
        db.conn().execute(QStringLiteral("GRANT SELECT ON ALL TABLES IN SCHEMA public TO ") +
                          name);
    }
    ServerLogin login() const
    {
        const ServerConfig c = TestDatabase::postgresConfig(QStringLiteral("postgres"));
        return {c.ServerName, name, password};
    }
    QStringList arguments() const
    {
        return {QStringLiteral("--server"), login().FServer, QStringLiteral("--user"), name};
    }
    static void admin(const std::function<void(Connection &)> &work)
    {
        // Each call opens a fresh connection to the maintenance database, so the work never runs
        // inside a test's own transaction.
        Connection c;
        c.open(TestDatabase::postgresConfig(QStringLiteral("postgres")));
        work(c);
    }
};

// A line put at the head of the test cluster's pg_hba.conf for `role`, and taken out
// again however the test ends. `ok` is false where this user may not change the file.
struct HbaLine
{
    QString file;
    QByteArray before;
    bool ok = false;

    HbaLine(const QString &line, const WorkshopRole &role)
    {
        WorkshopRole::admin(
            [&](Connection &c) { file = c.scalar(QStringLiteral("show hba_file")).toString(); });
        QFile f(file);
        // When the file cannot be read, ok stays false and before stays empty, so the destructor
        // writes nothing back.
        if (!f.open(QIODevice::ReadOnly))
            return;
        before = f.readAll();
        f.close();
        // The line goes first because pg_hba.conf is read from the top and the first matching line
        // decides.
        ok = write(line.toUtf8() + '\n' + before);
        // The server reads the file again when told; wait until it refuses the role.
        ok = ok && QTest::qWaitFor(
                       [&] {
                           Connection c;
                           try {
                               c.open(role.login().config(QStringLiteral("postgres")));
                               return false;
                           } catch (const DbError &) {
                               return true;
                           }
                       },
                       30000);
    }
    ~HbaLine()
    {
        // The original text is written back only if it was read.
        if (!before.isEmpty())
            write(before);
    }
    bool write(const QByteArray &text) const
    {
        QFile f(file);
        // The file is truncated before the write, and a short write counts as a failure. Only on
        // success does pg_reload_conf make the server read the file again.
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(text) != text.size())
            return false;
        f.close();
        WorkshopRole::admin(
            [](Connection &c) { c.scalar(QStringLiteral("select pg_reload_conf()")); });
        return true;
    }
};

// A backup of a fresh system database with every table filled, in `folder`.
QString makeBackup(const QString &engine, const QString &folder,
                   QMap<QString, QStringList> *tables = nullptr)
{
    // When tables is given, it receives the snapshot of the filled source, so a caller can compare
    // a restore with it.
    TestDatabase db(engine);
    fillEveryTable(db.conn());
    if (tables)
        *tables = everyTable(db.config());
    // The file is "backup.dump" or "backup.db" directly in folder; the progress lines are dropped.
    const QString file = folder + QStringLiteral("/backup") + suffixFor(engine);
    DatabaseBackup worker(loginFor(engine));
    worker.connect();
    worker.backup(sourceOf(engine, db), file, false, [](const QString &) {});
    return file;
}

} // namespace

class TstBackup : public QObject
{
    Q_OBJECT
private slots:
    // Every table comes back equal, on both engines; progress reaches its end.
    void roundTrip_data() { TestDatabase::addEngineRows(); }
    void roundTrip()
    {
        QUENDAL_ENGINE(e);
        QTemporaryDir dir;
        TestDatabase db(e);
        fillEveryTable(db.conn());
        const QMap<QString, QStringList> before = everyTable(db.config());
        // Each table holds at least the three filled rows, so an empty snapshot cannot make the
        // comparison pass.
        for (const QStringList &rows : before)
            QVERIFY(rows.size() >= 3);

        DatabaseBackup worker(loginFor(e));
        worker.connect();
        QPair<int, int> last{0, 0};
        // Keeps only the last (done, total) pair. The check below needs total > 0 and the last
        // call at done == total.
        worker.setProgress([&](int done, int total) { last = {done, total}; });
        QStringList lines;
        const QString file = dir.filePath("copy" + suffixFor(e));
        const qint64 size =
            worker.backup(sourceOf(e, db), file, false, [&](const QString &l) { lines << l; });
        // backup returns the number of bytes written, which must equal the size of the file on
        // disk.
        QCOMPARE(size, QFileInfo(file).size());
        QVERIFY(last.second > 0 && last.first == last.second);
        // The last progress line names the file with native separators.
        QVERIFY2(lines.last().contains(QDir::toNativeSeparators(file)), qPrintable(lines.last()));
        // Only the backup is left in the folder, no temporary file.
        QCOMPARE(entries(dir.path()), QStringList{QFileInfo(file).fileName()});

        // The backup is for its owner only.
        QCOMPARE(modeOf(file), 0600);

        // Declared after dir, restored is destroyed first, so a PostgreSQL copy is dropped while
        // the folder still exists.
        Restored restored{e, uniqueName(), dir.path()};
        lines.clear();
        const QString done =
            worker.restore(file, restored.name, dir.path(), [&](const QString &l) { lines << l; });
        // The last progress line is the window's completion text, while the return value is the
        // sentence naming the new database.
        QCOMPARE(lines.last(), restoreDone);
        QVERIFY2(done.startsWith(restoredSentence) && done.contains(restored.name),
                 qPrintable(done));
        // On the embedded engine, the restored database file is also readable by its owner only.
        if (!isPg(e))
            QCOMPARE(modeOf(DatabaseCreator::databaseFile(dir.path(), restored.name)), 0600);
        QCOMPARE(everyTable(restored.config()), before);

        // The restored database is a working one: a write checked against the widths.
        Connection c;
        c.open(restored.config());
        // attach gives the connection the schema's width checks. A 61-character value is too wide
        // for f_csz, so the second insert must raise WidthError.
        Schema::attach(c);
        c.execute("insert into tbSysMsg (f_csmc, f_csz) values (?, ?)", {"DW_DWMC", "珠宝"});
        QVERIFY_THROWS_EXCEPTION(WidthError, c.execute("insert into tbSysMsg (f_csmc, f_csz) "
                                                       "values (?, ?)",
                                                       {"X", QString(61, 'x')}));
    }

    // Another workstation keeps writing pairs of rows in one transaction while the
    // backup runs: the copy holds whole pairs only, and the backup ends.
    void backupWhileWriting_data() { TestDatabase::addEngineRows(); }
    void backupWhileWriting()
    {
        QUENDAL_ENGINE(e);
        QTemporaryDir dir;
        TestDatabase db(e);
        {
            // Some bulk, so that the copy takes several steps.
            Transaction t(db.conn());
            // 200 rows of 5 values per statement, run 150 times: 30000 rows with f_zybm "B",
            // counted at the end.
            QVariantList values;
            const int perStatement = 200;
            for (int i = 0; i < perStatement; ++i)
                values << "B"
                       << "bulk" << QDateTime(QDate(2026, 1, 1), QTime(0, 0)) << "module"
                       << QString(90, 'x');
            QStringList marks;
            for (int i = 0; i < perStatement; ++i)
                marks << "(" + Connection::placeholders(5) + ")";
            const QString sql = "insert into Tb_WorkLog (f_zybm, f_zymc, f_czsj, f_czmk, "
                                "f_cznr) values " +
                                marks.join(',');
            for (int n = 0; n < 150; ++n)
                db.conn().execute(sql, values);
            t.commit();
        }

        // stop and written are shared with the writer thread, so both are atomic.
        std::atomic<bool> stop{false};
        std::atomic<int> written{0};
        QString writerError;
        const ServerConfig config = db.config();
        std::thread writer([&] {
            try {
                Connection c;
                c.open(config);
                // Each turn commits one tbSysMsg row and one Tb_WorkLog row with the same key, so
                // a copy taken at a consistent point has equal counts.
                for (int i = 0; !stop; ++i) {
                    Transaction t(c);
                    const QString key = QStringLiteral("W%1").arg(i);
                    c.execute("insert into tbSysMsg (f_csmc, f_csz) values (?, ?)", {key, "v"});
                    c.execute("insert into Tb_WorkLog (f_zybm, f_zymc, f_czsj, f_czmk, f_cznr) "
                              "values (?, ?, ?, ?, ?)",
                              {key, "w", QDateTime::currentDateTime(), "m", "n"});
                    t.commit();
                    ++written;
                }
            } catch (const DbError &err) {
                writerError = err.message();
            }
        });
        // The backup starts only after at least 5 pairs are committed, or after the writer has
        // failed.
        while (written < 5 && writerError.isEmpty())
            QThread::msleep(5);

        DatabaseBackup worker(loginFor(e));
        int duringCopy = -1;
        // The first progress call records how many pairs existed when the copy began. Each call
        // then sleeps 30 ms, so the copy lasts long enough for the writer to commit more.
        worker.setProgress([&](int, int) {
            if (duringCopy < 0)
                duringCopy = written;
            QThread::msleep(30);
        });
        const QString file = dir.filePath("busy" + suffixFor(e));
        // On a failed backup the writer is stopped and joined before QFAIL returns from the
        // function. A std::thread still joinable when destroyed would call std::terminate.
        try {
            worker.connect();
            worker.backup(sourceOf(e, db), file, false, [](const QString &) {});
        } catch (const DbError &err) {
            stop = true;
            writer.join();
            QFAIL(qPrintable(err.message()));
        }
        const int afterCopy = written;
        stop = true;
        writer.join();
        QCOMPARE(writerError, QString());
        // More pairs after the copy than at its start shows that the writer committed while the
        // copy ran.
        QVERIFY2(afterCopy > duringCopy, "the writer wrote while the copy ran");

        Restored restored{e, uniqueName(), dir.path()};
        worker.restore(file, restored.name, dir.path(), [](const QString &) {});
        Connection c;
        c.open(restored.config());
        const int params = c.scalar("select count(*) from tbSysMsg where f_csmc like 'W%'").toInt();
        const int logs = c.scalar("select count(*) from Tb_WorkLog where f_zybm like 'W%'").toInt();
        // Equal counts, and no tbSysMsg key without its log row, show that the copy holds whole
        // pairs only.
        QCOMPARE(params, logs);
        QCOMPARE(c.scalar("select count(*) from tbSysMsg s where f_csmc like 'W%' and not "
                          "exists (select 1 from Tb_WorkLog l where l.f_zybm = s.f_csmc)")
                     .toInt(),
                 0);
        // At least the 5 pairs committed before the backup began.
        QVERIFY(params >= 5);
        QCOMPARE(c.scalar("select count(*) from Tb_WorkLog where f_zybm = 'B'").toInt(), 30000);
    }

    // Files that are no backup of this system, and a name that exists: refused with the
    // reason, nothing made, the existing database untouched.
    void refusals_data()
    {
        TestDatabase::addEngineRows("kind", {"garbage", "truncated", "other program",
                                             "damaged header", "newer dump", "other engine",
                                             "existing name", "missing file"});
    }
    void refusals()
    {
        QUENDAL_ENGINE(e);
        QFETCH(QString, kind);
        QTemporaryDir dir;
        // The restore target is a separate folder, so entries(folder) sees only what the restore
        // itself might make.
        const QString folder = dir.filePath("data");
        QDir().mkpath(folder);
        QString file = dir.filePath("input" + suffixFor(e));
        // The default expectation fits "garbage"; each other kind sets its own.
        QString expected = notBackup;
        Restored restored{e, uniqueName(), folder};

        if (kind == "garbage") {
            QFile f(file);
            QVERIFY(f.open(QIODevice::WriteOnly));
            // 4096 bytes of one repeated byte: no header of either engine.
            f.write(QByteArray(4096, '\x5a'));
        } else if (kind == "truncated") {
            QFile::rename(makeBackup(e, dir.path()), file);
            QFile f(file);
            // The backup is cut to half its size.
            QVERIFY(f.resize(f.size() / 2));
            expected = QStringLiteral("已损坏");
        } else if (kind == "damaged header" || kind == "newer dump") {
            // The dump's version bytes, or what follows the SQLite header.
            QFile::rename(makeBackup(e, dir.path()), file);
            QFile f(file);
            QVERIFY(f.open(QIODevice::ReadWrite));
            if (!isPg(e)) {
                if (kind == "newer dump")
                    QSKIP("a PostgreSQL dump only");
                // Bytes 16 to 99 are overwritten and the first 16 are kept, so the file still
                // begins like an SQLite file.
                f.seek(16);
                f.write(QByteArray(84, '\xa5'));
                expected = QStringLiteral("有 SQLite 数据库的文件头，但其中没有可以读取的数据库");
            } else if (kind == "damaged header") {
                // Three bytes from offset 5 of the dump are replaced.
                f.seek(5);
                f.write("\xff\xff\xff");
                expected = QStringLiteral("的文件头已损坏");
            } else {
                // The byte at offset 6 is replaced; the restore must then report a newer pg_dump.
                f.seek(6);
                f.write("\x30");
                expected = QStringLiteral("由更新版本的 pg_dump 生成");
            }
        } else if (kind == "other program") {
            // A database holding only a table of its own, none of the system's.
            TestDatabase other(e, false);
            other.conn().execute("create table accounts (id integer, name varchar(20))");
            other.conn().execute("insert into accounts values (1, 'x')");
            if (isPg(e)) {
                QProcess p;
                QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
                // pg_dump takes the database from PGDATABASE and the rest of the login from the
                // inherited environment.
                env.insert("PGDATABASE", other.config().DatabaseName);
                p.setProcessEnvironment(env);
                p.start("pg_dump", {"--format=custom", "--file", file});
                QVERIFY(p.waitForFinished(60000));
                QCOMPARE(p.exitCode(), 0);
            } else {
                // The connection is closed first, then the SQLite file itself is copied as the
                // input.
                other.conn().close();
                QVERIFY(QFile::copy(Connection::sqliteFilePath(other.config()), file));
            }
            expected = QStringLiteral("是其他程序的数据库，其中没有本系统的数据表");
        } else if (kind == "other engine") {
            if (isPg(e)) {
                // Each engine is handed the other's backup: an embedded backup for PostgreSQL, and
                // for the embedded engine a file that begins "PGDMP" followed by filler.
                file = makeBackup("sqlite", dir.path());
                expected = QStringLiteral("是本机嵌入式数据库的备份");
            } else {
                QFile f(file);
                QVERIFY(f.open(QIODevice::WriteOnly));
                f.write("PGDMP" + QByteArray(100, '\x01'));
                expected = QStringLiteral("是 PostgreSQL 数据库的备份");
            }
        } else if (kind == "existing name") {
            file = makeBackup(e, dir.path());
            // The name of a database with data of its own.
            DatabaseBackup first(loginFor(e));
            first.connect();
            // A first restore makes the database, and the row MINE gives it data of its own. The
            // refused second restore must leave that row as it is.
            first.restore(file, restored.name, folder, [](const QString &) {});
            Connection c;
            c.open(restored.config());
            c.execute("insert into tbSysMsg (f_csmc, f_csz) values ('MINE', 'kept')");
            // On PostgreSQL the message names the server and the database; embedded, it only says
            // that the database exists.
            expected = isPg(e) ? QStringLiteral("服务器 %1 上已有数据库“%2”")
                                     .arg(loginFor(e).FServer, restored.name)
                               : QStringLiteral("已存在");
        } else {
            file = dir.filePath("no such file");
            expected = QStringLiteral("备份文件不存在");
        }

        // The folder listing and the file's digest before the attempt, compared after it.
        const QStringList before = entries(folder);
        const QByteArray fileDigest = digest(file);
        DatabaseBackup worker(loginFor(e));
        worker.connect();
        QStringList lines;
        try {
            worker.restore(file, restored.name, folder, [&](const QString &l) { lines << l; });
            // Reached only if the restore returns instead of raising.
            QFAIL("restored");
        } catch (const DbError &err) {
            QVERIFY2(err.message().contains(expected), qPrintable(err.message()));
            // The file is named; neither the engine's English nor a list of every table.
            if (kind != "existing name") {
                QVERIFY2(err.message().contains(file), qPrintable(err.message()));
                QVERIFY2(!err.message().contains("not a database") &&
                             !err.message().contains("tbSysMsg") &&
                             !err.message().contains("malformed"),
                         qPrintable(err.message()));
            }
            QVERIFY2(!err.message().contains("already exists"), qPrintable(err.message()));
        }
        // A restore refused before it starts may print no line; any line it does print must end
        // with the failure text.
        if (!lines.isEmpty())
            QCOMPARE(lines.last(), restoreFailed);
        QCOMPARE(digest(file), fileDigest);
        QCOMPARE(entries(folder), before);
        if (kind == "existing name") {
            Connection c;
            c.open(restored.config());
            QCOMPARE(c.scalar("select f_csz from tbSysMsg where f_csmc = 'MINE'").toString(),
                     QStringLiteral("kept"));
        } else {
            // No database of that name was made.
            QVERIFY(!restored.exists());
        }
    }

    // A database of another program is no backup source, and nothing is left of the try;
    // the message names the database given, not the copy's hidden part file.
    void backupOfAnotherDatabase_data() { TestDatabase::addEngineRows(); }
    void backupOfAnotherDatabase()
    {
        QUENDAL_ENGINE(e);
        QTemporaryDir dir;
        TestDatabase other(e, false);
        other.conn().execute("create table accounts (id integer)");
        DatabaseBackup worker(loginFor(e));
        worker.connect();
        QStringList lines;
        try {
            // The target lies directly in dir, so the empty listing at the end also catches a
            // left-over part file.
            worker.backup(sourceOf(e, other), dir.filePath("x" + suffixFor(e)), false,
                          [&](const QString &l) { lines << l; });
            QFAIL("backed up");
        } catch (const DbError &err) {
            // PostgreSQL finds it in the check of the finished dump, which is then removed.
            const QString expected =
                QStringLiteral("“%1”不是本系统的数据库").arg(sourceOf(e, other));
            QVERIFY2(err.message().startsWith(expected), qPrintable(err.message()));
            QVERIFY(err.message().contains("tbSysMsg"));
            // ".quendal-" begins the part files' names, which the message must not show.
            QVERIFY2(!err.message().contains(".quendal-"), qPrintable(err.message()));
        }
        QCOMPARE(lines.last(), backupFailed);
        QCOMPARE(entries(dir.path()), QStringList());
    }

    // Sources that cannot be backed up, on the engine where each can happen: refused in a
    // sentence naming the source given, never the engine's or pg_dump's English, and
    // nothing is left in the target's folder.
    void backupRefusals_data()
    {
        QTest::addColumn<QString>("engine");
        QTest::addColumn<QString>("kind");
        // Each row's expected text keeps these placeholders; the test replaces them with the
        // actual source and server.
        QTest::addColumn<QString>("expected"); // {source} and {server} stand for the given
        for (const QString &e : TestDatabase::engines()) {
            const auto row = [&](const char *kind, const QString &expected) {
                QTest::newRow(qPrintable(e + QStringLiteral(": ") + kind)) << e << kind << expected;
            };
            if (isPg(e)) {
                const QString missing = QStringLiteral("服务器 {server} 上没有数据库“{source}”。");
                row("missing database", missing);
                row("quote in name", missing);
            } else {
                row("garbage",
                    QStringLiteral("“{source}”不是数据库文件，或文件已损坏，不能备份。"));
            }
        }
    }
    void backupRefusals()
    {
        QUENDAL_ENGINE(e);
        QFETCH(QString, kind);
        QFETCH(QString, expected);
        QTemporaryDir dir;
        const QString folder = dir.filePath("out");
        QDir().mkpath(folder);
        QString source;
        if (kind == "garbage") {
            source = dir.filePath("garbage.db");
            QFile f(source);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(QByteArray(4096, '\x5a'));
        } else if (kind == "missing database") {
            source = uniqueName();
        } else {
            // A name with a single and a double quote plus a fresh suffix. It must get the same
            // sentence, with the name as given.
            source = QStringLiteral("Quen'dal\"") + uniqueName();
        }
        expected.replace("{source}", source).replace("{server}", loginFor(e).FServer);
        DatabaseBackup worker(loginFor(e));
        try {
            // As the tool does: a backup logs in to the database it copies.
            worker.connect(source);
            worker.backup(source, folder + "/copy" + suffixFor(e), false, [](const QString &) {});
            QFAIL("backed up");
        } catch (const DbError &err) {
            // The message is compared whole: exactly the one sentence.
            QCOMPARE(err.message(), expected);
        }
        QCOMPARE(entries(folder), QStringList());
    }

    // A backup onto an existing folder is refused in a sentence that calls it a folder, on
    // the command line and in the window (which asks no question about replacing it);
    // nothing is written into the folder.
    void backupOntoFolder_data() { TestDatabase::addEngineRows(); }
    void backupOntoFolder()
    {
        QUENDAL_ENGINE(e);
        QTemporaryDir dir;
        TestDatabase db(e);
        // The folder's name ends in the backup suffix, so only its being a folder can cause the
        // refusal.
        const QString folder = dir.filePath("copies" + suffixFor(e));
        QDir().mkpath(folder);
        const QString expected =
            QStringLiteral("“%1”是一个文件夹，不能作为备份文件：请给出文件夹中备份文件的名称。")
                .arg(folder);
        const RunResult r =
            runServer(QStringList{"--backup", sourceOf(e, db), "--to", folder} + loginArguments(e));
        QCOMPARE(r.err.trimmed(), expected);
        QCOMPARE(r.code, 1);

        MessageHook messages;
        // Answers the backup window: fills the database and the file, clicks OK, and returns
        // Rejected as the dialog's result.
        ModalHook modal([&](QDialog *d) {
            d->findChild<QComboBox *>("CmbDatabase")->setCurrentText(sourceOf(e, db));
            d->findChild<QLineEdit *>("EdtFile")->setText(folder);
            QTest::mouseClick(d->findChild<QPushButton *>("BtnOk"), Qt::LeftButton);
            return int(QDialog::Rejected);
        });
        TFrmMain main;
        main.setLogin(nullptr, loginFor(e));
        main.findChild<QAction *>("MnuBackup")->trigger();
        // Exactly one message, with the command line's sentence and the kind error; no box asks
        // about replacing.
        QCOMPARE(messages.texts(), QStringList{expected});
        QCOMPARE(messages.messages.at(0).kind, QStringLiteral("error"));
        QCOMPARE(entries(folder), QStringList());
    }

    // A database file this user may not read (another user's, in their folder or on its
    // own) exists: the message says the rights are missing, not that it is not there. As
    // root, who reads everything, the tool runs as nobody; otherwise the test closes the
    // folder or the file to its own user.
    void unreadableSource_data()
    {
        QTest::addColumn<QString>("closed");
        QTest::newRow("folder") << "folder";
        QTest::newRow("file") << "file";
    }
    void unreadableSource()
    {
        QFETCH(QString, closed);
        QTemporaryDir dir;
        ::chmod(QFile::encodeName(dir.path()).constData(), 0755);
        const QString owner = dir.filePath("owner");
        QDir().mkpath(owner);
        ::chmod(QFile::encodeName(owner).constData(), 0755);
        // makeBackup leaves the file at 0600.
        const QString source = makeBackup("sqlite", owner); // for its owner only, 0600
        const QString out = dir.filePath("out");
        QDir().mkpath(out);
        ::chmod(QFile::encodeName(out).constData(), 0777);
        const bool root = ::geteuid() == 0;
        const QString shut = closed == "folder" ? owner : source;
        ::chmod(QFile::encodeName(shut).constData(), root ? (closed == "folder" ? 0700 : 0600) : 0);

        QProcess p;
        if (root) {
            const passwd *nobody = ::getpwnam("nobody");
            QVERIFY(nobody);
            const uid_t uid = nobody->pw_uid;
            const gid_t gid = nobody->pw_gid;
            // Runs in the child before exec. The supplementary groups and the gid are dropped
            // before the uid, because after setuid the process may no longer change them. On any
            // failure the child exits with 99.
            p.setChildProcessModifier([uid, gid] {
                if (::setgroups(0, nullptr) != 0 || ::setgid(gid) != 0 || ::setuid(uid) != 0)
                    ::_exit(99);
            });
        }
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // The tool's per-user data folder lies under out, where it may write.
        env.insert("XDG_DATA_HOME", out + "/data");
        p.setProcessEnvironment(env);
        p.setWorkingDirectory(out);
        p.start(qEnvironmentVariable("QUENDAL_BIN_DIR") + QStringLiteral("/Server"),
                {"--backup", source, "--to", out + "/copy.db"});
        QVERIFY(p.waitForFinished(60000));
        ::chmod(QFile::encodeName(shut).constData(), 0700);
        const QString err = QString::fromUtf8(p.readAllStandardError()).trimmed();
        QCOMPARE(err, QStringLiteral("没有读取数据库文件“%1”的权限。").arg(source));
        QCOMPARE(p.exitCode(), 1);
        // The refused backup made no copy.
        QVERIFY(!QFileInfo::exists(out + "/copy.db"));
    }

    // A backup file that exists but that the tool's user may not read: said so, naming the
    // user, never that it is missing. Through the server's socket the restore is the
    // server's user's (the README's administrator as the postgres user, the dump left root's
    // 0600), and the sentence says that user must be able to read the file. As root the
    // tool runs as nobody (or the server's user); otherwise the file is closed to its owner.
    void unreadableBackup_data()
    {
        QTest::addColumn<QString>("engine");
        QTest::addColumn<QString>("way");
        for (const QString &e : TestDatabase::engines()) {
            const auto row = [&](const char *way) {
                QTest::newRow(qPrintable(e + QStringLiteral(": ") + way)) << e << way;
            };
            if (isPg(e)) {
                row("network");
                row("socket");
            } else {
                row("file");
            }
        }
    }
    void unreadableBackup()
    {
        QUENDAL_ENGINE(e);
        QFETCH(QString, way);
        const bool root = ::geteuid() == 0;
        // Only root can run the tool as the server's user through the socket.
        if (way == "socket" && !root)
            QSKIP("the server's user runs the restore through the socket: needs root");
        QTemporaryDir dir;
        ::chmod(QFile::encodeName(dir.path()).constData(), 0755);
        const QString file = makeBackup(e, dir.path());
        ::chmod(QFile::encodeName(file).constData(), root ? 0600 : 0);
        const QString out = dir.filePath("out");
        QDir().mkpath(out);
        ::chmod(QFile::encodeName(out).constData(), 0777);
        Restored target{e, uniqueName(), out};

        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("XDG_DATA_HOME", out + "/data");
        QStringList arguments{"--restore", file, "--as", target.name};
        QString user = root ? QStringLiteral("nobody") : systemUser();
        QString expected;
        if (way == "file") {
            arguments << "--path" << out;
        } else if (way == "network") {
            arguments << loginArguments(e);
        } else {
            // The cluster's own socket; its folder is the server's user's.
            QString socketFolder;
            QString port;
            WorkshopRole::admin([&](Connection &c) {
                // The first of the cluster's socket folders and its port. The owner of that folder
                // is taken as the server's user named in the message.
                socketFolder =
                    c.scalar("show unix_socket_directories").toString().section(',', 0, 0);
                port = c.scalar("show port").toString();
            });
            struct stat st{};
            QVERIFY(::stat(QFile::encodeName(socketFolder).constData(), &st) == 0);
            const passwd *pw = ::getpwuid(st.st_uid);
            QVERIFY(pw);
            user = QString::fromLocal8Bit(pw->pw_name);
            // The server is given as the socket folder and the port, joined by a colon.
            arguments << "--server" << socketFolder + ':' + port;
            // PGUSER is removed, so the inherited environment does not choose the login.
            env.remove("PGUSER");
            expected = QStringLiteral("通过本机套接字恢复时，备份文件要能由服务器的用户“%1”读取"
                                      "（例如用 install -o %1 -m 0600 复制过去）。")
                           .arg(user);
        }
        // Every way begins with the sentence naming the user and the file; the socket way adds the
        // hint after it.
        expected.prepend(QStringLiteral("用户“%1”没有读取备份文件“%2”的权限。").arg(user, file));
        // As root, the user's name goes to runServerIn as the user to run as; otherwise null is
        // passed.
        const RunResult r = runServerIn(arguments, env, root ? qPrintable(user) : nullptr);
        ::chmod(QFile::encodeName(file).constData(), 0600);
        QCOMPARE(r.err.trimmed(), expected);
        QCOMPARE(r.code, 1);
        QVERIFY(!target.exists());
    }

    // Without pg_dump, or with one older than the server, the message names the package
    // to install; the embedded engine needs neither.
    void clientPrograms_data() { TestDatabase::addEngineRows("programs", {"missing", "old"}); }
    void clientPrograms()
    {
        QUENDAL_ENGINE(e);
        QFETCH(QString, programs);
        QTemporaryDir dir;
        const QString bin = dir.filePath("bin");
        QDir().mkpath(bin);
        if (programs == "old") {
            for (const char *name : {"pg_dump", "pg_restore"}) {
                QFile f(bin + '/' + name);
                QVERIFY(f.open(QIODevice::WriteOnly));
                // "old" puts scripts into bin that answer with a 9.6.24 version line. "missing"
                // leaves bin empty, so with PATH set to bin no pg_dump is found.
                f.write(QByteArray("#!/bin/sh\necho '") + name + " (PostgreSQL) 9.6.24'\n");
                f.close();
                f.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
            }
        }
        TestDatabase db(e);
        const QString file = dir.filePath("x" + suffixFor(e));
        // bin replaces PATH entirely.
        const RunResult r = runServer(
            QStringList{"--backup", sourceOf(e, db), "--to", file} + loginArguments(e), bin);
        // The embedded engine uses no client program, so its backup succeeds with the same PATH.
        if (!isPg(e)) {
            QCOMPARE(r.code, 0);
            QVERIFY(QFileInfo::exists(file));
            return;
        }
        QCOMPARE(r.code, 1);
        QVERIFY2(r.err.contains(clientPackage), qPrintable(r.err));
        // The message names version 9.6 for the old programs, or pg_dump when it is missing.
        QVERIFY2(r.err.contains(programs == "old" ? "9.6" : "pg_dump"), qPrintable(r.err));
        QVERIFY(!QFileInfo::exists(file));
        // Only bin is left: no backup and no part file.
        QCOMPARE(entries(dir.path()), QStringList{"bin"});
    }

    // The command line: progress lines, exit codes as for --create.
    void commandLine_data() { TestDatabase::addEngineRows(); }
    void commandLine()
    {
        QUENDAL_ENGINE(e);
        QTemporaryDir dir;
        TestDatabase db(e);
        fillEveryTable(db.conn());
        const QStringList login = loginArguments(e);
        const QString file = dir.filePath("cli" + suffixFor(e));
        // The embedded database by its name and folder, as --create made it.
        QStringList source{"--backup", sourceOf(e, db)};
        // Embedded, the source is given by the name test and the folder of its file, instead of
        // the file path.
        if (!isPg(e))
            source = {"--backup", "test", "--path", QFileInfo(sourceOf(e, db)).absolutePath()};

        RunResult r = runServer(source + QStringList{"--to", file} + login);
        QCOMPARE(r.code, 0);
        // The progress lines reach 100%, and the last line names the file.
        QVERIFY2(r.out.contains(QStringLiteral("已完成 100%")), qPrintable(r.out));
        QVERIFY(r.out.trimmed().split('\n').last().contains(QDir::toNativeSeparators(file)));
        const QByteArray made = digest(file);

        // An existing file is not overwritten.
        r = runServer(source + QStringList{"--to", file} + login);
        // A second run onto the same file exits with 1, and the digest proves the file unchanged.
        QCOMPARE(r.code, 1);
        QVERIFY2(r.err.contains(QStringLiteral("已存在")), qPrintable(r.err));
        QCOMPARE(digest(file), made);

        Restored restored{e, uniqueName(), dir.path()};
        const QStringList restore =
            QStringList{"--restore", file, "--as", restored.name, "--path", dir.path()} + login;
        r = runServer(restore);
        QCOMPARE(r.code, 0);
        // The command line's own sentence, not the window's "请关闭".
        QVERIFY2(r.out.trimmed().split('\n').last().startsWith(restoredSentence) &&
                     r.out.contains(restored.name),
                 qPrintable(r.out));
        // The command line must not print the window's completion text.
        QVERIFY(!r.out.contains(restoreDone));
        QCOMPARE(everyTable(restored.config()), everyTable(db.config()));

        // A second restore to the same name exits with 1 and ends on the failure line.
        r = runServer(restore);
        QCOMPARE(r.code, 1);
        QCOMPARE(r.out.trimmed().split('\n').last(), restoreFailed);

        // Without --path the embedded database lands in the data folder, made if missing.
        if (!isPg(e)) {
            // The data folder lies under the XDG_DATA_HOME that main set for this run, so removing
            // it touches nothing else.
            QDir(Connection::dataFolder()).removeRecursively();
            r = runServer({"--restore", file, "--as", "Quendal"});
            QCOMPARE(r.code, 0);
            // The default database "Quendal" in the data folder that the restore made again.
            QCOMPARE(everyTable({".", "Quendal", {}, {}}), everyTable(db.config()));
        }

        // A name the new database cannot have: refused before anything is made, on either
        // engine with the usage's exit code.
        const QString bad = isPg(e) ? QStringLiteral("1abc") : QStringLiteral("a/b");
        r = runServer(QStringList{"--restore", file, "--as", bad, "--path", dir.path()} + login);
        QCOMPARE(r.code, 2);
        QCOMPARE(r.out, QString());
        QVERIFY2(r.err.contains(isPg(e) ? bad : QStringLiteral("“..”")), qPrintable(r.err));
        if (isPg(e))
            QVERIFY(!TestDatabase::postgresHas(bad));
    }

    // Calls the tool cannot carry out print the usage and exit 2, never opening a window
    // (a window would keep the process running past the wait).
    void usage_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::newRow("unknown option") << QStringList{"--bogus"};
        QTest::newRow("backup without name") << QStringList{"--backup"};
        QTest::newRow("backup without target") << QStringList{"--backup", "A"};
        QTest::newRow("restore without name") << QStringList{"--restore", "f.db"};
        QTest::newRow("target without backup") << QStringList{"--to", "f.db"};
        QTest::newRow("two commands")
            << QStringList{"--create", "A", "--backup", "B", "--to", "f.db"};
        QTest::newRow("no command") << QStringList{"--server", "."};
        QTest::newRow("stray argument") << QStringList{"stray"};
        QTest::newRow("size with restore")
            << QStringList{"--restore", "f.db", "--as", "A", "--size", "5"};
    }
    void usage()
    {
        QFETCH(QStringList, arguments);
        QTemporaryDir dir;
        QProcess p;
        // A working folder of its own, which must still be empty after the call.
        p.setWorkingDirectory(dir.path());
        p.start(qEnvironmentVariable("QUENDAL_BIN_DIR") + QStringLiteral("/Server"), arguments);
        // A window would keep the process running, and the 30-second wait would then fail.
        QVERIFY(p.waitForFinished(30000));
        QCOMPARE(p.exitCode(), 2);
        const QString err = QString::fromUtf8(p.readAllStandardError());
        // The usage text shows both the restore and the backup command.
        QVERIFY2(err.contains("--restore <FILE>") && err.contains("--backup <NAME>"),
                 qPrintable(err));
        QVERIFY(entries(dir.path()).isEmpty());
    }

    // The command line names itself by the name it was called by and speaks Chinese.
    void calledName()
    {
        QTemporaryDir dir;
        // A symbolic link with another name, so the texts must use the name the program was called
        // by.
        const QString link = dir.filePath("quendal-server");
        QVERIFY(QFile::link(qEnvironmentVariable("QUENDAL_BIN_DIR") + QStringLiteral("/Server"),
                            link));
        QProcess p;
        p.start(link, {"--bogus"});
        QVERIFY(p.waitForFinished(30000));
        QCOMPARE(p.exitCode(), 2);
        const QString err = QString::fromUtf8(p.readAllStandardError());
        QVERIFY2(err.startsWith(QStringLiteral("不认识的选项：--bogus。")), qPrintable(err));
        // The usage names the link, never "Server", and contains none of Qt's English texts.
        QVERIFY2(err.contains("quendal-server --backup NAME --to FILE") &&
                     !err.contains("Server --") && !err.contains("Usage") &&
                     !err.contains("Unknown option") && !err.contains("Displays"),
                 qPrintable(err));
        // The same QProcess is started again, for a missing value and then for --version.
        p.start(link, {"--backup"});
        QVERIFY(p.waitForFinished(30000));
        QVERIFY(QString::fromUtf8(p.readAllStandardError())
                    .startsWith(QStringLiteral("选项 --backup 后面缺少取值。")));
        p.start(link, {"--version"});
        QVERIFY(p.waitForFinished(30000));
        QVERIFY(QString::fromUtf8(p.readAllStandardOutput()).startsWith("quendal-server "));
    }

    // A restore or backup that cannot write says what failed: the disk without room, the
    // folder without rights; the good backup is not blamed, and nothing is left behind.
    void writeFailures_data()
    {
        QTest::addColumn<QString>("work");
        QTest::addColumn<QString>("fault");
        for (const char *work : {"restore", "backup"})
            for (const char *fault : {"full disk", "no rights"})
                QTest::newRow(qPrintable(QStringLiteral("%1, %2").arg(work, fault)))
                    << work << fault;
    }
    void writeFailures()
    {
        QFETCH(QString, work);
        QFETCH(QString, fault);
        QTemporaryDir dir;
        ::chmod(QFile::encodeName(dir.path()).constData(), 0755);
        // The good backup is readable by all users (0644), so as nobody the only fault is in the
        // target folder.
        const QString good = makeBackup("sqlite", dir.path());
        ::chmod(QFile::encodeName(good).constData(), 0644);
        const QString folder = dir.filePath("target");
        QDir().mkpath(folder);
        // A restore writes the database file of R in folder; a backup writes copy.db there.
        const QString target = work == "restore"
                                   ? DatabaseCreator::databaseFile(folder, QStringLiteral("R"))
                                   : folder + QStringLiteral("/copy.db");
        QString message;
        if (fault == "full disk") {
            // FullDisk is held for the in-process run only and ends at the closing brace.
            FullDisk full(folder);
            DatabaseBackup worker(loginFor("sqlite"));
            worker.connect();
            try {
                if (work == "restore")
                    worker.restore(good, QStringLiteral("R"), folder, [](const QString &) {});
                else
                    worker.backup(good, target, false, [](const QString &) {});
                QFAIL("written");
            } catch (const DbError &err) {
                message = err.message();
            }
            QVERIFY2(message.contains(QStringLiteral("磁盘空间不足")), qPrintable(message));
        } else {
            // A folder this user may not write into: as root the tool runs as nobody.
            ::chmod(QFile::encodeName(folder).constData(), 0555);
            QProcess p;
            if (::geteuid() == 0) {
                const passwd *nobody = ::getpwnam("nobody");
                QVERIFY(nobody);
                const uid_t uid = nobody->pw_uid;
                const gid_t gid = nobody->pw_gid;
                p.setChildProcessModifier([uid, gid] {
                    if (::setgroups(0, nullptr) != 0 || ::setgid(gid) != 0 || ::setuid(uid) != 0)
                        ::_exit(99);
                });
            }
            QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
            env.insert("XDG_DATA_HOME", dir.filePath("data"));
            p.setProcessEnvironment(env);
            p.setWorkingDirectory(dir.path());
            p.start(qEnvironmentVariable("QUENDAL_BIN_DIR") + QStringLiteral("/Server"),
                    work == "restore"
                        ? QStringList{"--restore", good, "--as", "R", "--path", folder}
                        : QStringList{"--backup", good, "--to", target});
            QVERIFY(p.waitForFinished(60000));
            QCOMPARE(p.exitCode(), 1);
            message = QString::fromUtf8(p.readAllStandardError());
            QVERIFY2(message.contains(QStringLiteral("没有在文件夹“%1”中写入文件的权限").arg(folder)),
                     qPrintable(message));
        }
        // For each fault, the message names the target and neither blames the backup nor uses the
        // engine's English, and the folder stays empty.
        QVERIFY2(message.contains(target), qPrintable(message));
        QVERIFY2(!message.contains(notBackup) && !message.contains("disk is full"),
                 qPrintable(message));
        QCOMPARE(entries(folder), QStringList());
    }

    // A backup killed halfway: its pg_dump ends with it, and the part file it leaves is
    // removed by the next backup into the same folder.
    void killedBackup_data() { TestDatabase::addEngineRows(); }
    void killedBackup()
    {
        QUENDAL_ENGINE(e);
        QTemporaryDir dir;
        TestDatabase db(e);
        const QString folder = dir.filePath("copies");
        QDir().mkpath(folder);
        if (isPg(e)) {
            // A pg_dump that tells its process number and waits.
            const QString bin = dir.filePath("bin");
            QDir().mkpath(bin);
            for (const char *name : {"pg_dump", "pg_restore"}) {
                QFile f(bin + '/' + name);
                QVERIFY(f.open(QIODevice::WriteOnly));
                // The script answers --version with 99.0. Any other call writes its process number
                // to the file in QUENDAL_FAKE_PID and then execs sleep, which keeps that same
                // process number.
                f.write(QByteArray("#!/bin/sh\n"
                                   "if [ \"$1\" = --version ]; then echo '") +
                        name +
                        " (PostgreSQL) 99.0'; exit 0; fi\n"
                        "echo $$ > \"$QUENDAL_FAKE_PID\"\nexec sleep 120\n");
                f.close();
                f.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
            }
            const QString pidFile = dir.filePath("pid");
            QProcess p;
            QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
            // bin goes in front of the rest of PATH, so the scripts are found first.
            env.insert("PATH", bin + ':' + env.value("PATH"));
            env.insert("QUENDAL_FAKE_PID", pidFile);
            p.setProcessEnvironment(env);
            p.start(qEnvironmentVariable("QUENDAL_BIN_DIR") + QStringLiteral("/Server"),
                    QStringList{"--backup", sourceOf(e, db), "--to", folder + "/half.dump"} +
                        loginArguments(e));
            // Waits until the script has written its process number.
            QVERIFY(QTest::qWaitFor([&] { return QFileInfo(pidFile).size() > 0; }, 60000));
            QFile f(pidFile);
            QVERIFY(f.open(QIODevice::ReadOnly));
            const pid_t child = pid_t(f.readAll().trimmed().toInt());
            QVERIFY(child > 0);
            // The tool is killed while its pg_dump sleeps.
            p.kill();
            QVERIFY(p.waitForFinished(30000));
            // Gone, or a zombie nobody has reaped yet.
            const auto ended = [child] {
                QFile stat(QStringLiteral("/proc/%1/stat").arg(child));
                if (!stat.open(QIODevice::ReadOnly))
                    return true;
                const QByteArray line = stat.readAll();
                const int close = int(line.lastIndexOf(')'));
                return close < 0 || line.mid(close + 2, 1) == "Z";
            };
            const bool childEnded = QTest::qWaitFor(ended, 15000);
            // A pg_dump that outlived the tool is killed here, so it does not sleep on for 120 s.
            if (!childEnded)
                ::kill(child, SIGKILL);
            QVERIFY2(childEnded, "pg_dump ran on after the tool was killed");
        } else {
            // What a killed embedded backup leaves.
            QFile f(folder + "/.quendal-Ab12Cd.part");
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(QByteArray(8192, '\0'));
        }
        QStringList left = entries(folder);
        // Exactly one entry: the part file of the interrupted backup.
        QCOMPARE(left.size(), 1);
        QVERIFY2(left.at(0).startsWith(".quendal-") && left.at(0).endsWith(".part"),
                 qPrintable(left.at(0)));
        {
            QFile f(folder + '/' + left.at(0));
            QVERIFY(f.open(QIODevice::ReadWrite));
            // Its time is set back an hour, so the next backup meets a part file that has not just
            // been written.
            QVERIFY(f.setFileTime(QDateTime::currentDateTime().addSecs(-3600),
                                  QFileDevice::FileModificationTime));
        }
        const QString next = folder + "/next" + suffixFor(e);
        const RunResult r =
            runServer(QStringList{"--backup", sourceOf(e, db), "--to", next} + loginArguments(e));
        QCOMPARE(r.code, 0);
        // The next backup leaves only its own file.
        QCOMPARE(entries(folder), QStringList{QFileInfo(next).fileName()});
    }

    // A login that may not read one of the tables: the backup names the table and the
    // user, not pg_dump's English, and leaves no file.
    void backupWithoutReadRight_data()
    {
        QTest::addColumn<QString>("engine");
        QTest::newRow("postgresql") << "postgresql";
    }
    void backupWithoutReadRight()
    {
        QUENDAL_ENGINE(e);
        QTemporaryDir dir;
        WorkshopRole role(false);
        TestDatabase db(e);
        role.mayRead(db);
        // The role may read every table except tbsysmsg.
        db.conn().execute(QStringLiteral("REVOKE SELECT ON tbsysmsg FROM ") + role.name);
        const QString file = dir.filePath("x.dump");
        // The role's password reaches the tool through PGPASSWORD.
        const RunResult r =
            runServer(QStringList{"--backup", sourceOf(e, db), "--to", file} + role.arguments(), {},
                      role.password);
        QCOMPARE(r.err.trimmed(),
                 QStringLiteral("用户“%1”没有读取数据表 tbsysmsg 的权限，不能备份数据库“%2”。")
                     .arg(role.name, sourceOf(e, db)));
        QCOMPARE(r.code, 1);
        // The last progress line is the failure text, and nothing is left in the folder.
        QCOMPARE(r.out.trimmed().split('\n').last(), backupFailed);
        QCOMPARE(entries(dir.path()), QStringList());
    }

    // The workshop's role, kept out of the maintenance database, backs up its own database
    // from the command line and through the windows; the copy restores, as the
    // administrator, to a database equal to the source.
    void roleBacksUpItsOwnDatabase_data() { TestDatabase::addEngineRows(); }
    void roleBacksUpItsOwnDatabase()
    {
        QUENDAL_ENGINE(e);
        if (!isPg(e))
            QSKIP("the embedded engine has no login");
        QTemporaryDir dir;
        // keptOut: this role may not connect to postgres.
        WorkshopRole role(true);
        TestDatabase db(e);
        fillEveryTable(db.conn());
        role.mayRead(db);
        const QString source = sourceOf(e, db);

        const QString file = dir.filePath("role.dump");
        const RunResult r = runServer(QStringList{"--backup", source, "--to", file} +
                                          role.arguments(),
                                      {}, role.password);
        QVERIFY2(r.code == 0, qPrintable(r.err));
        Restored restored{e, uniqueName(), dir.path()};
        // The role's dump is restored with the administrator's login.
        DatabaseBackup administrator(loginFor(e));
        administrator.connect();
        administrator.restore(file, restored.name, dir.path(), [](const QString &) {});
        QCOMPARE(everyTable(restored.config()), everyTable(db.config()));

        // The windows: the login goes on, the backup window copies the database named, the
        // restore window asks for an administrator.
        MessageHook messages;
        TFrmMain main;
        // Logs in through the connection window as the role. No message may appear, and the main
        // window stays visible.
        TFrmConnection form(&main);
        form.findChild<QLineEdit *>("EdtServerName")->setText(role.login().FServer);
        form.findChild<QLineEdit *>("EdtUserName")->setText(role.name);
        form.findChild<QLineEdit *>("EdtPassword")->setText(role.password);
        QTest::mouseClick(form.findChild<QPushButton *>("BtnOk"), Qt::LeftButton);
        QCOMPARE(messages.texts(), QStringList());
        QVERIFY(main.isVisible());
        const QString windowFile = dir.filePath("window.dump");
        const QString refusedName = uniqueName();
        // One hook answers both windows, told apart by their object names.
        ModalHook modal([&](QDialog *d) {
            if (d->objectName() == "TFrmBackup") {
                d->findChild<QComboBox *>("CmbDatabase")->setCurrentText(source);
                d->findChild<QLineEdit *>("EdtFile")->setText(windowFile);
            } else {
                d->findChild<QLineEdit *>("EdtFile")->setText(file);
                d->findChild<QLineEdit *>("EdtDatabase")->setText(refusedName);
            }
            QTest::mouseClick(d->findChild<QPushButton *>("BtnOk"), Qt::LeftButton);
            return int(QDialog::Rejected);
        });
        main.findChild<QAction *>("MnuBackup")->trigger();
        // One message of the kind show, naming the file the window wrote.
        QCOMPARE(messages.messages.size(), 1);
        QCOMPARE(messages.messages.at(0).kind, QStringLiteral("show"));
        QVERIFY2(messages.lastText().contains(windowFile), qPrintable(messages.lastText()));
        QVERIFY(QFileInfo(windowFile).size() > 0);
        messages.clear();
        main.findChild<QAction *>("MnuRestore")->trigger();
        // The restore is refused with the administrator sentence, and the refused name is not
        // made.
        QCOMPARE(messages.texts(),
                 QStringList{administratorNeeded.arg(role.name, role.login().FServer)});
        QVERIFY(!TestDatabase::postgresHas(refusedName));
    }

    // A creation or a restore needs the maintenance database and the right to create
    // databases: a login without either is refused in a sentence before anything is done.
    void creationNeedsAdministrator_data()
    {
        QTest::addColumn<QString>("engine");
        QTest::addColumn<QString>("command");
        QTest::addColumn<bool>("keptOut");
        for (const char *command : {"--create", "--restore"}) {
            QTest::newRow(qPrintable(QStringLiteral("%1, kept out of postgres").arg(command)))
                << "postgresql" << command << true;
            QTest::newRow(qPrintable(QStringLiteral("%1, may not create").arg(command)))
                << "postgresql" << command << false;
        }
    }
    void creationNeedsAdministrator()
    {
        QUENDAL_ENGINE(e);
        QFETCH(QString, command);
        QFETCH(bool, keptOut);
        QTemporaryDir dir;
        const QString file = makeBackup(e, dir.path());
        WorkshopRole role(keptOut);
        Restored target{e, uniqueName(), dir.path()};
        const QStringList arguments =
            command == "--create" ? QStringList{"--create", target.name}
                                  : QStringList{"--restore", file, "--as", target.name};
        // The sentence is compared whole, stdout stays empty, and no database is made.
        const RunResult r = runServer(arguments + role.arguments(), {}, role.password);
        QCOMPARE(r.code, 1);
        QCOMPARE(r.err.trimmed(), administratorNeeded.arg(role.name, role.login().FServer));
        QCOMPARE(r.out, QString());
        QVERIFY(!target.exists());
    }

    // An administrator that pg_hba.conf keeps out (from this computer, or the maintenance
    // database) is told so by a creation and a restore as by a backup, never that an
    // administrator's login is needed; nothing is made.
    void administratorKeptOut_data()
    {
        QTest::addColumn<QString>("engine");
        QTest::addColumn<QString>("command");
        QTest::newRow("--create") << "postgresql"
                                  << "--create";
        QTest::newRow("--restore") << "postgresql"
                                   << "--restore";
    }
    void administratorKeptOut()
    {
        QUENDAL_ENGINE(e);
        QFETCH(QString, command);
        QTemporaryDir dir;
        const QString file = makeBackup(e, dir.path());
        WorkshopRole administrator(false, "SUPERUSER");
        // A "host" line matches connections over TCP only, and "reject" refuses the administrator
        // from any address.
        HbaLine refusal(QStringLiteral("host all %1 all reject").arg(administrator.name),
                        administrator);
        // Without write access to the file the refusal cannot be set up, so the test is skipped.
        if (!refusal.ok)
            QSKIP("the test cluster's pg_hba.conf cannot be changed by this user");
        const QString server = administrator.login().FServer;
        // A backup of postgres gives the refusal sentence alone. A creation or a restore must give
        // the same sentence followed by the extra one.
        const RunResult backup =
            runServer(QStringList{"--backup", "postgres", "--to", dir.filePath("p.dump")} +
                          administrator.arguments(),
                      {}, administrator.password);
        const QString sentence = refusedHost.arg(administrator.name, server, "postgres");
        QCOMPARE(backup.err.trimmed(), sentence);

        Restored target{e, uniqueName(), dir.path()};
        const QStringList arguments = command == "--create"
                                          ? QStringList{"--create", target.name}
                                          : QStringList{"--restore", file, "--as", target.name};
        const RunResult r =
            runServer(arguments + administrator.arguments(), {}, administrator.password);
        QCOMPARE(r.err.trimmed(),
                 sentence + QStringLiteral("创建和恢复数据库要用可以从这台电脑进入维护数据库 "
                                           "postgres 并创建数据库的登录名。"));
        QCOMPARE(r.code, 1);
        QCOMPARE(r.out, QString());
        QVERIFY(!target.exists());
    }

    // pg_dump and pg_restore log in as the tool's own session does: TLS as PGSSLMODE asks
    // (against a server without TLS, "require" refuses the tool's login before pg_dump
    // runs), and a refusal of their login reads as the tool's own.
    void clientProgramsLogInAsTheTool_data()
    {
        QTest::addColumn<QString>("engine");
        QTest::addColumn<QString>("command");
        QTest::newRow("--backup, PGSSLMODE") << "postgresql"
                                             << "sslmode";
        QTest::newRow("--backup, pg_dump refused") << "postgresql"
                                                   << "--backup";
        QTest::newRow("--restore, pg_restore refused") << "postgresql"
                                                       << "--restore";
    }
    void clientProgramsLogInAsTheTool()
    {
        QUENDAL_ENGINE(e);
        QFETCH(QString, command);
        QTemporaryDir dir;
        TestDatabase db(e);
        const ServerLogin login = loginFor(e);
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        if (command == "sslmode") {
            const bool offered = db.conn().scalar("SHOW ssl").toString() == QLatin1String("on");
            // The check only makes sense against a server without TLS reached over the network.
            if (offered || login.FServer.startsWith('/'))
                QSKIP("the test cluster offers TLS (or is reached through its socket)");
            // The tool's own login is refused under "require" before pg_dump runs, so the message
            // does not mention pg_dump.
            env.insert("PGSSLMODE", "require");
            const QString file = dir.filePath("tls.dump");
            const RunResult r = runServerIn(
                QStringList{"--backup", sourceOf(e, db), "--to", file} + loginArguments(e), env);
            QCOMPARE(r.code, 1);
            QVERIFY2(r.err.startsWith(QStringLiteral("无法登录服务器 %1：").arg(login.FServer)),
                     qPrintable(r.err));
            QVERIFY2(!r.err.contains("pg_dump"), qPrintable(r.err));
            QCOMPARE(r.out, QString());
            QVERIFY(!QFileInfo::exists(file));
            return;
        }
        // The programs of the package, but the one that logs in refused as pg_hba.conf
        // refuses a connection without TLS.
        const QString bin = dir.filePath("bin");
        QDir().mkpath(bin);
        // Only the program under test becomes a script; the other is linked to the real one.
        const QString program = command == "--backup" ? "pg_dump" : "pg_restore";
        for (const QString &name : {QStringLiteral("pg_dump"), QStringLiteral("pg_restore")}) {
            const QString real = QStandardPaths::findExecutable(name);
            QVERIFY(!real.isEmpty());
            if (name != program) {
                QVERIFY(QFile::link(real, bin + '/' + name));
                continue;
            }
            QFile f(bin + '/' + name);
            QVERIFY(f.open(QIODevice::WriteOnly));
            // pg_dump logs in unless asked its version; pg_restore when given a database.
            const QByteArray logsIn =
                name == "pg_dump" ? "[ \"$1\" != --version ]"
                                  : "case \" $* \" in *\" --dbname \"*) true;; *) false;; esac";
            // The script takes the database from PGDATABASE, or from the value after --dbname.
            // When the program would log in, it prints a refusal in libpq's form and exits 1;
            // otherwise it execs the real program.
            f.write(
                "#!/bin/sh\n"
                "db=$PGDATABASE; last=\n"
                "for a; do [ \"$last\" = --dbname ] && db=$a; last=$a; done\n"
                "if " +
                logsIn +
                "; then\n"
                "  echo \"$0: error: connection to server at \\\"$PGHOST\\\", port 5432 failed: "
                "FATAL:  pg_hba.conf rejects connection for host \\\"127.0.0.1\\\", user "
                "\\\"$PGUSER\\\", database \\\"$db\\\", no encryption\" >&2\n"
                "  exit 1\n"
                "fi\n"
                "exec '" +
                QFile::encodeName(real) + "' \"$@\"\n");
            f.close();
            f.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        }
        Restored target{e, uniqueName(), dir.path()};
        // The database the expected sentence names: the source of a backup, or the target of a
        // restore.
        const QString source = command == "--backup" ? sourceOf(e, db) : target.name;
        QStringList arguments{"--backup", sourceOf(e, db), "--to", dir.filePath("x.dump")};
        if (command == "--restore")
            arguments = QStringList{"--restore", makeBackup(e, dir.path()), "--as", target.name};
        // PATH holds bin alone.
        env.insert("PATH", bin);
        const RunResult r = runServerIn(arguments + loginArguments(e), env);
        const QString sentence = refusedHost.arg(login.FUser, login.FServer, source);
        QCOMPARE(r.err.trimmed(), sentence);
        QCOMPARE(r.code, 1);
        QVERIFY(!target.exists());
        QVERIFY(!QFileInfo::exists(dir.filePath("x.dump")));

        // The window says the same.
        const QByteArray path = qgetenv("PATH");
        qputenv("PATH", QFile::encodeName(bin));
        const auto restorePath = qScopeGuard([&] { qputenv("PATH", path); });
        MessageHook messages;
        ModalHook modal([&](QDialog *d) {
            if (d->objectName() == "TFrmBackup") {
                // arguments holds the source at 1 and the target at 3 for a backup, and the backup
                // file at 1 for a restore.
                d->findChild<QComboBox *>("CmbDatabase")->setCurrentText(arguments.at(1));
                d->findChild<QLineEdit *>("EdtFile")->setText(arguments.at(3));
            } else {
                d->findChild<QLineEdit *>("EdtFile")->setText(arguments.at(1));
                d->findChild<QLineEdit *>("EdtDatabase")->setText(target.name);
            }
            QTest::mouseClick(d->findChild<QPushButton *>("BtnOk"), Qt::LeftButton);
            return int(QDialog::Rejected);
        });
        TFrmMain main;
        main.setLogin(nullptr, login);
        main.findChild<QAction *>(command == "--backup" ? "MnuBackup" : "MnuRestore")->trigger();
        QCOMPARE(messages.texts(), QStringList{sentence});
        QVERIFY(!target.exists());
    }

    // pg_dump names itself to the server as the tool does: seen in pg_stat_activity while
    // it waits for a table another session holds.
    void dumpCarriesTheToolsName_data() { TestDatabase::addEngineRows(); }
    void dumpCarriesTheToolsName()
    {
        QUENDAL_ENGINE(e);
        if (!isPg(e))
            QSKIP("the embedded engine runs no client program");
        QTemporaryDir dir;
        TestDatabase db(e);
        std::unique_ptr<Connection> holder = db.openAnother();
        // An exclusive lock held in an open transaction makes pg_dump wait on tbSysMsg, so it
        // shows in pg_stat_activity with the wait type Lock.
        holder->beginTrans();
        holder->execute("lock table tbSysMsg in access exclusive mode");
        QProcess p;
        p.start(qEnvironmentVariable("QUENDAL_BIN_DIR") + QStringLiteral("/Server"),
                QStringList{"--backup", sourceOf(e, db), "--to", dir.filePath("named.dump")} +
                    loginArguments(e));
        // The tool gets no input on stdin.
        p.closeWriteChannel();
        const QString waiting =
            "select application_name from pg_stat_activity where datname = current_database() "
            "and wait_event_type = 'Lock'";
        QString name;
        // Polls until a waiting session's name is seen or the tool has ended.
        const bool settled = QTest::qWaitFor(
            [&] {
                name = db.conn().scalar(waiting).toString();
                return !name.isEmpty() || p.state() == QProcess::NotRunning;
            },
            60000);
        // The rollback frees the table, so pg_dump can finish.
        holder->rollbackTrans();
        QVERIFY2(settled, "pg_dump neither waited for the table nor ended");
        QVERIFY(p.waitForFinished(60000));
        QCOMPARE(p.exitCode(), 0);
        // The name the tool gives its session: "Server@" and the host's name.
        QCOMPARE(name, QStringLiteral("Server@") + QSysInfo::machineHostName());
    }

    // Both windows driven through their controls from the main window's menu and toolbar.
    void windows_data() { TestDatabase::addEngineRows(); }
    void windows()
    {
        QUENDAL_ENGINE(e);
        QTemporaryDir dir;
        TestDatabase db(e);
        fillEveryTable(db.conn());
        const ServerLogin login = loginFor(e);
        const QString file = dir.filePath("win" + suffixFor(e));
        Restored restored{e, uniqueName(), dir.path()};
        MessageHook messages;
        FileDialogHook files;
        QStringList memo;
        bool progressFull = false;
        bool okAfter = false;
        QString proposed;
        const QString databaseText = sourceOf(e, db);
        // True from the start on the embedded engine, where no list is checked.
        bool listed = !isPg(e);
        ModalHook modal([&](QDialog *d) {
            auto *ok = d->findChild<QPushButton *>("BtnOk");
            if (d->objectName() == "TFrmBackup") {
                auto *database = d->findChild<QComboBox *>("CmbDatabase");
                // A server offers its databases in the list.
                if (isPg(e))
                    listed = database->findText(databaseText) >= 0;
                // Embedded: any .db file through the button's open dialog.
                if (isPg(e)) {
                    database->setCurrentText(databaseText);
                } else {
                    // Embedded, the file-dialog hook answers the open dialog with the database
                    // file.
                    files.answers = {databaseText};
                    QTest::mouseClick(d->findChild<QToolButton *>("BtnDatabase"), Qt::LeftButton);
                }
                // The proposed file name is read before the save dialog replaces it.
                proposed = d->findChild<QLineEdit *>("EdtFile")->text();
                // The file chosen through the button's save dialog.
                files.answers = {file};
                QTest::mouseClick(d->findChild<QToolButton *>("BtnFile"), Qt::LeftButton);
            } else {
                files.answers = {file};
                QTest::mouseClick(d->findChild<QToolButton *>("BtnFile"), Qt::LeftButton);
                d->findChild<QLineEdit *>("EdtDatabase")->setText(restored.name);
                d->findChild<QLineEdit *>("EdtPath")->setText(dir.path());
            }
            QTest::mouseClick(ok, Qt::LeftButton);
            // After OK, records the memo lines, whether the progress bar is full, and whether OK
            // is still enabled.
            memo = d->findChild<QPlainTextEdit *>("MemInfo")->toPlainText().split('\n');
            progressFull = d->findChild<QProgressBar *>("PrbProgress")->value() == 100;
            okAfter = ok->isEnabled();
            return int(QDialog::Rejected);
        });
        TFrmMain main;
        main.setLogin(nullptr, login);

        main.findChild<QAction *>("MnuBackup")->trigger();
        QCOMPARE(modal.classNames, QStringList{"TFrmBackup"});
        QVERIFY(listed);
        // One file dialog on PostgreSQL; two on the embedded engine, where the database is also
        // chosen by file.
        QCOMPARE(files.requests.size(), isPg(e) ? 1 : 2);
        // The proposal lies in the documents folder, has the engine's suffix, and begins with the
        // database's base name.
        QVERIFY2(proposed.startsWith(DatabaseBackup::documentsFolder() + '/') &&
                     proposed.endsWith(suffixFor(e)) &&
                     QFileInfo(proposed).fileName().startsWith(QFileInfo(databaseText).baseName()),
                 qPrintable(proposed));
        QCOMPARE(messages.texts().size(), 1);
        QCOMPARE(messages.messages.at(0).kind, QStringLiteral("show"));
        QVERIFY2(messages.lastText().contains(QDir::toNativeSeparators(file)),
                 qPrintable(messages.lastText()));
        QCOMPARE(memo.last(), messages.lastText());
        QVERIFY(progressFull);
        QVERIFY(okAfter);

        // Again onto the same file: asked first; "否" leaves the file as it is.
        const QByteArray made = digest(file);
        messages.clear();
        // The overwrite question is answered No: one box, and the file keeps its digest.
        messages.answers.enqueue(Messages::IdNo);
        main.findChild<QAction *>("TbBackup")->trigger();
        QCOMPARE(messages.messages.size(), 1);
        QCOMPARE(messages.messages.at(0).kind, QStringLiteral("box"));
        QCOMPARE(digest(file), made);

        messages.clear();
        main.findChild<QAction *>("MnuRestore")->trigger();
        // As after the backup: a message says where the restored database is.
        QCOMPARE(messages.texts().size(), 1);
        QCOMPARE(messages.messages.at(0).kind, QStringLiteral("show"));
        QVERIFY2(messages.lastText().startsWith(restoredSentence) &&
                     messages.lastText().contains(restored.name),
                 qPrintable(messages.lastText()));
        QCOMPARE(memo.last(), restoreDone);
        QVERIFY(progressFull);
        // OK is disabled after a successful restore and enabled again after a failed one.
        QVERIFY(!okAfter);
        QCOMPARE(everyTable(restored.config()), everyTable(db.config()));

        // The same name again: the error box, the window ready for another name.
        messages.clear();
        main.findChild<QAction *>("TbRestore")->trigger();
        QCOMPARE(messages.messages.size(), 1);
        QCOMPARE(messages.messages.at(0).kind, QStringLiteral("error"));
        QCOMPARE(memo.last(), restoreFailed);
        QVERIFY(okAfter);
        // The four windows in the order the actions opened them.
        QCOMPARE(modal.classNames,
                 (QStringList{"TFrmBackup", "TFrmBackup", "TFrmRestore", "TFrmRestore"}));
    }
};

int main(int argc, char **argv)
{
    // The per-user folders of this run alone.
    QTemporaryDir home;
    // Set before the application starts, so every per-user folder of this run lies in home. home
    // is declared first, so it is removed last.
    qputenv("XDG_DATA_HOME", QFile::encodeName(home.filePath("data")));
    qputenv("HOME", QFile::encodeName(home.path()));
    Application app(argc, argv);
    TstBackup t;
    return QTest::qExec(&t, argc, argv);
}

#include "tst_backup.moc"
