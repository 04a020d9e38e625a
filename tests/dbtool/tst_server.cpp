/*
 * Qt Test cases that drive the database tool's windows and its command-line program against the
 * embedded SQLite engine and the run's PostgreSQL test cluster. Helpers in the anonymous namespace
 * build logins and unique names, wrap the create window's controls, hash files, read permission
 * bits and check the schema a creation must leave. A guard object drops any PostgreSQL database a
 * test made. Window tests type into fields and click buttons, then compare the messages a
 * MessageHook records, the dialogs a ModalHook intercepts, the memo's lines, the button state and
 * the files left on disk. Command-line tests start the Server program with a chosen environment
 * and compare exit codes (0 done, 1 failed, 2 input refused) and the exact sentences it prints.
 */
#include "Application.h"
#include "DatabaseCreator.h"
#include "HelpWindow.h"
#include "Messages.h"
#include "Modal.h"
#include "TFrmConnection.h"
#include "Pictures.h"
#include "TFrmMain.h"
#include "TFrmNew.h"
#include "TFrmPath.h"
#include "TestDb.h"
#include "ToolRun.h"

#include <QAction>
#include <QCryptographicHash>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProcess>
#include <QPushButton>
#include <QScreen>
#include <QTemporaryDir>
#include <QTextBrowser>
#include <QToolButton>
#include <QUuid>
#include <QtTest>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Lines the create window writes to its memo, and the command line to standard output, compared
// word for word, so rewording them in the program breaks these tests. pgNote says the PostgreSQL
// server manages its own files, so path and size go unused.
const QString creating = QStringLiteral("正在创建数据库......");
const QString pgNote =
    QStringLiteral("PostgreSQL 服务器自行管理数据文件，数据库路径和起始容量不使用。");
const QString tables = QStringLiteral("正在创建数据表......");
const QString done = QStringLiteral("创建完成，请关闭！");
const QString failed = QStringLiteral("创建失败！");
// %1 is the server and %2 the database name. The commandLineSaysWhy rows fill them with
// placeholders that are replaced later.
const QString existingDatabase =
    QStringLiteral("服务器 %1 上已有数据库“%2”：已有的数据库不会被覆盖，请换一个名称。");

// The login for an engine: the embedded one, or the test run's PostgreSQL cluster.
ServerLogin loginFor(const QString &engine)
{
    // The embedded engine gets ".", "sa" and no password, the same values the connection window
    // starts with (see login).
    if (engine == QLatin1String("sqlite"))
        return {QStringLiteral("."), QStringLiteral("sa"), QString()};
    // Only the server, user and password of the cluster's configuration for the "postgres"
    // database are kept. The database is chosen later by the window or by createdConfig.
    const ServerConfig c = TestDatabase::postgresConfig(QStringLiteral("postgres"));
    return {c.ServerName, c.LoginName, c.LoginPass};
}

QString uniqueName()
{
    // Id128 gives 32 hex digits with no braces or hyphens, so the name is "T_" plus 16 of them, 18
    // characters in all. It starts with a letter and holds only letters, digits and underscore, so
    // it passes the identifier check. Each call differs, so runs do not collide on the shared
    // cluster.
    return QStringLiteral("T_") + QUuid::createUuid().toString(QUuid::Id128).left(16);
}

// Drops a PostgreSQL database a test created, however the test ends.
struct DropDatabase
{
    QString engine;
    QString name;
    ~DropDatabase()
    {
        if (engine == QLatin1String("postgresql") && !name.isEmpty())
            TestDatabase::dropPostgres(name);
    }
};

// Tables and rows of a created database: 32 and the three seed rows.
void verifyNewDatabase(const ServerConfig &config)
{
    // A failing QCOMPARE here only leaves this helper, but QtTest still marks the calling test as
    // failed.
    Connection c;
    c.open(config);
    // The same count of 32 tables must hold on both engines. Only the catalog query differs.
    const QString count =
        c.engine() == Engine::Sqlite
            ? QStringLiteral("select count(*) from sqlite_master where type = 'table'")
            : QStringLiteral("select count(*) from information_schema.tables "
                             "where table_schema = 'public'");
    QCOMPARE(c.scalar(count).toInt(), 32);
    // Two rows of tbSysMsg with those f_csmc keys, and exactly one row in tbzyda, code '0000',
    // make up the three seed rows.
    QCOMPARE(
        c.scalar("select count(*) from tbSysMsg where f_csmc in ('JB_QYNY','JB_DQNY')").toInt(), 2);
    QCOMPARE(c.scalar("select f_zymc from tbzyda where f_zybm = '0000'").toString(),
             QStringLiteral("管理员"));
    QCOMPARE(c.scalar("select count(*) from tbzyda").toInt(), 1);
}

// On SQLite the database is the file name.db inside path, for example "/tmp/x/T_ab.db". The second
// field carries that file, and the user and password are left empty. On PostgreSQL it is the
// cluster's configuration aimed at the database name.
ServerConfig createdConfig(const QString &engine, const QString &path, const QString &name)
{
    if (engine == QLatin1String("sqlite"))
        return {QStringLiteral("."), path + '/' + name + QStringLiteral(".db"), {}, {}};
    return TestDatabase::postgresConfig(name);
}

// An unreadable file gives an empty array. Otherwise this is the SHA-256 of the whole content,
// used to show that a refused second creation leaves the file byte for byte as it was.
QByteArray fileDigest(const QString &file)
{
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256);
}

// The create window's controls by name.
struct NewForm
{
    // The controls are found by object name, so renaming a control in TFrmNew must be mirrored
    // here.
    explicit NewForm(const ServerLogin &login) : form(login)
    {
        database = form.findChild<QLineEdit *>("EdtDatabase");
        path = form.findChild<QLineEdit *>("EdtPath");
        size = form.findChild<QLineEdit *>("EdtSize");
        ok = form.findChild<QPushButton *>("BtnOk");
        memo = form.findChild<QPlainTextEdit *>("MemInfo");
        tree = form.findChild<QToolButton *>("Btntree");
    }
    QStringList lines() const
    {
        const QString t = memo->toPlainText();
        // Splitting an empty string would give one empty element. Returning an empty list instead
        // lets tests use isEmpty() to assert the window wrote nothing.
        return t.isEmpty() ? QStringList() : t.split('\n');
    }
    // The default size "100" is the value the window starts with (mainWindowCommands sees it). The
    // path is set as given, even when empty.
    void run(const QString &name, const QString &dir, const QString &mb = QStringLiteral("100"))
    {
        database->setText(name);
        path->setText(dir);
        size->setText(mb);
        QTest::mouseClick(ok, Qt::LeftButton);
    }

    TFrmNew form;
    QLineEdit *database, *path, *size;
    QPushButton *ok;
    QPlainTextEdit *memo;
    QToolButton *tree;
};

int modeOf(const QString &path)
{
    // The mask keeps only the permission bits and drops the file type and the set-id bits. For
    // example, a folder only its owner may use gives 0700. A path stat cannot read gives -1, which
    // never equals a mode.
    struct stat st{};
    if (::stat(QFile::encodeName(path).constData(), &st) != 0)
        return -1;
    return int(st.st_mode & 0777);
}

QString serverProgram()
{
    // The program's folder comes from an environment variable. Everything the command-line tests
    // check depends on this path.
    return qEnvironmentVariable("QUENDAL_BIN_DIR") + QStringLiteral("/Server");
}

// The test cluster reached through its local socket: "folder:port".
QString socketServer()
{
    // unix_socket_directories may list several folders separated by commas. The first is joined
    // with the port, for example "/var/run/postgresql:5432". A server name that starts with "/" is
    // read as a socket folder (see the missing-socket-folder row).
    Connection admin;
    admin.open(TestDatabase::postgresConfig(QStringLiteral("postgres")));
    return admin.scalar("show unix_socket_directories").toString().section(',', 0, 0) + ':' +
           admin.scalar("show port").toString();
}

bool clusterHasRole(const QString &name)
{
    Connection admin;
    admin.open(TestDatabase::postgresConfig(QStringLiteral("postgres")));
    // The role name is bound as a parameter, so any name can be checked. A count above zero means
    // the role exists.
    return admin.scalar("select count(*) from pg_roles where rolname = ?", {name}).toInt() > 0;
}

} // namespace

class TstServer : public QObject
{
    Q_OBJECT
private slots:
    void inputChecksChangeNothing_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("withPath");
        QTest::addColumn<QString>("size");
        QTest::addColumn<QString>("message");
        // The window checks the name, then the path, then the size, and reports only the first
        // failure. The "empty path" row also has the bad size "abc" but expects only the path
        // message. Zero, negative and fractional sizes are all refused.
        const QString sizeMsg = QStringLiteral("数据库起始容量必须为大于零的整数!");
        QTest::newRow("empty name")
            << "" << true << "100" << QStringLiteral("数据库名称不能为空！");
        QTest::newRow("empty path")
            << "T1" << false << "abc" << QStringLiteral("数据库路径不能为空！");
        QTest::newRow("size 0") << "T1" << true << "0" << sizeMsg;
        QTest::newRow("size -3") << "T1" << true << "-3" << sizeMsg;
        QTest::newRow("size abc") << "T1" << true << "abc" << sizeMsg;
        QTest::newRow("size 1.5") << "T1" << true << "1.5" << sizeMsg;
    }
    void inputChecksChangeNothing()
    {
        QFETCH(QString, name);
        QFETCH(bool, withPath);
        QFETCH(QString, size);
        QFETCH(QString, message);
        QTemporaryDir dir;
        // The hook records every message box, so exactly one entry shows that only one check
        // spoke.
        MessageHook hook;
        NewForm f(loginFor("sqlite"));
        // Text placed in the memo beforehand shows that a refused input writes nothing there.
        f.memo->setPlainText("before");
        f.run(name, withPath ? dir.path() : QString(), size);
        QCOMPARE(hook.texts(), QStringList{message});
        // Input problems come as kind "show", while failures during creation come as "error" (see
        // windowCreatesOnceAndRefusesAnExistingDatabase).
        QCOMPARE(hook.messages.at(0).kind, QStringLiteral("show"));
        // The button stays enabled and the fields keep their text, so the user can correct the
        // input and try again. The empty temporary folder shows that no file was made.
        QVERIFY(f.ok->isEnabled());
        QCOMPARE(f.memo->toPlainText(), QStringLiteral("before"));
        QCOMPARE(f.database->text(), name);
        QCOMPARE(f.size->text(), size);
        QVERIFY(QDir(dir.path()).isEmpty());
    }

    void windowCreatesOnceAndRefusesAnExistingDatabase_data() { TestDatabase::addEngineRows(); }
    void windowCreatesOnceAndRefusesAnExistingDatabase()
    {
        QUENDAL_ENGINE(e);
        QTemporaryDir dir;
        const QString name = uniqueName();
        DropDatabase drop{e, name};
        const ServerLogin login = loginFor(e);
        MessageHook hook;

        NewForm first(login);
        // "007" is accepted as the positive integer 7, so leading zeros pass the size check.
        first.run(name, dir.path(), "007");
        QCOMPARE(hook.texts(), QStringList());
        QStringList expected{creating, tables, done};
        // The note about PostgreSQL managing its own files comes right after the first line,
        // giving creating, note, tables, done.
        if (e == QLatin1String("postgresql"))
            expected.insert(1, pgNote);
        QCOMPARE(first.lines(), expected);
        // Once an attempt has run, the button stays disabled whatever its outcome.
        QVERIFY(!first.ok->isEnabled());
        verifyNewDatabase(createdConfig(e, dir.path(), name));

        // The same name again: the engine's message, "创建失败！", the database as it was.
        const QString file = dir.filePath(name + ".db");
        const QByteArray digest = fileDigest(file);
        NewForm second(login);
        second.run(name, dir.path());
        // The first creation raised no message, so this single entry comes from the second window.
        QCOMPARE(hook.messages.size(), 1);
        QCOMPARE(hook.messages.at(0).kind, QStringLiteral("error"));
        QVERIFY(!hook.messages.at(0).text.isEmpty());
        // On PostgreSQL the name taken is said as a restore says it, the server's words after.
        if (e == QLatin1String("postgresql")) {
            // Line one is the tool's own sentence naming the server and the database. The lines
            // after it hold the server's text, which must mention "already exists".
            const QStringList said = hook.messages.at(0).text.split('\n');
            QCOMPARE(said.first(), existingDatabase.arg(login.FServer, name));
            QVERIFY2(said.size() > 1 && said.at(1).contains("already exists"),
                     qPrintable(hook.messages.at(0).text));
        }
        // The memo starts with the creating line and ends with the failure line, and never shows
        // the tables line. So the name clash stops the run before any table work.
        QCOMPARE(second.lines().first(), creating);
        QCOMPARE(second.lines().last(), failed);
        QVERIFY(!second.lines().contains(tables));
        QVERIFY(!second.ok->isEnabled());
        if (e == QLatin1String("sqlite"))
            QCOMPARE(fileDigest(file), digest);
        // The database from the first window still has its 32 tables and seed rows after the
        // refused attempt.
        verifyNewDatabase(createdConfig(e, dir.path(), name));

        // Clicking again does nothing: one attempt per window.
        QTest::mouseClick(second.ok, Qt::LeftButton);
        // A click on the disabled button starts nothing, so the message count stays at one.
        QCOMPARE(hook.messages.size(), 1);
    }

    // A name with a blank is a file name on the embedded engine; on PostgreSQL it is not
    // a plain identifier and is refused before anything is done, in the window and on the
    // command line, as the embedded engine refuses a name it cannot take.
    void nameThatIsNoIdentifier_data() { TestDatabase::addEngineRows(); }
    void nameThatIsNoIdentifier()
    {
        QUENDAL_ENGINE(e);
        QTemporaryDir dir;
        // The name holds a blank, a double quote and a semicolon. None of these is among the
        // characters the embedded file-name check refuses (slash, backslash, "..", control
        // characters), so SQLite makes a file of that name.
        const QString name = QStringLiteral("T x\"; drop database postgres; --");
        MessageHook hook;
        NewForm f(loginFor(e));
        f.run(name, dir.path());
        if (e == QLatin1String("sqlite")) {
            QCOMPARE(f.lines().last(), done);
            QVERIFY(QFileInfo::exists(dir.filePath(name + ".db")));
            return;
        }
        // The message states the same rules quotedIdentifier enforces: letters, digits and
        // underscore, no leading digit, at most 63 bytes.
        const QString refused = QStringLiteral("数据库名称“%1”不可用：名称只能由字母、数字和下划线"
                                               "组成，不能以数字开头，最长 63 字节。")
                                    .arg(name);
        QCOMPARE(hook.texts(), QStringList{refused});
        QCOMPARE(hook.messages.at(0).kind, QStringLiteral("show"));
        // An empty memo and an enabled button show the refusal came before any connection or
        // creation step.
        QVERIFY(f.lines().isEmpty());
        QVERIFY(f.ok->isEnabled());

        const ServerLogin l = loginFor(e);
        // The command line gives this refusal exit code 2, like other input refusals, and prints
        // nothing on standard output. Afterwards the "postgres" database is still there and none
        // named after the input exists.
        const RunResult r = runServerIn({"--create", name, "--server", l.FServer, "--user", l.FUser});
        QCOMPARE(r.code, 2);
        QCOMPARE(r.err.trimmed(), refused);
        QCOMPARE(r.out, QString());
        QVERIFY(TestDatabase::postgresHas("postgres"));
        QVERIFY(!TestDatabase::postgresHas(name));
    }

    void quotedIdentifier_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("plain");
        QTest::newRow("letters") << "Quendal" << true;
        QTest::newRow("underscore digits") << "_q2024" << true;
        // Chinese letters count as letters. "珠宝_1" is 8 bytes in UTF-8 and is accepted.
        QTest::newRow("chinese") << QStringLiteral("珠宝_1") << true;
        // 63 and 64 'a' characters sit on either side of PostgreSQL's 63-byte identifier limit.
        QTest::newRow("63 bytes") << QString(63, 'a') << true;
        QTest::newRow("64 bytes") << QString(64, 'a') << false;
        QTest::newRow("leading digit") << "1abc" << false;
        QTest::newRow("hyphen") << "a-b" << false;
        QTest::newRow("quote") << "a\"b" << false;
    }
    void quotedIdentifier()
    {
        QFETCH(QString, name);
        QFETCH(bool, plain);
        // An acceptable name comes back wrapped in double quotes with nothing else changed. Any
        // other name throws DbError instead of being escaped.
        if (plain)
            QCOMPARE(DatabaseCreator::quotedIdentifier(name), '"' + name + '"');
        else
            QVERIFY_THROWS_EXCEPTION(DbError, DatabaseCreator::quotedIdentifier(name));
    }

    void login_data()
    {
        QTest::addColumn<QString>("engine");
        QTest::addColumn<bool>("goodRole");
        QTest::newRow("sqlite") << "sqlite" << true;
        QTest::newRow("postgresql") << "postgresql" << true;
        QTest::newRow("postgresql unknown role") << "postgresql" << false;
    }
    void login()
    {
        QUENDAL_ENGINE(e);
        QFETCH(bool, goodRole);
        ServerLogin l = loginFor(e);
        // The unknown-role row keeps the cluster's server and password but swaps in a user the
        // cluster does not have.
        if (!goodRole)
            l.FUser = QStringLiteral("no_such_role");
        MessageHook hook;
        TFrmMain main;
        TFrmConnection form(&main);
        form.show();
        // In the middle of the screen (give or take its frame), not at its corner.
        const QPoint off = form.frameGeometry().center() -
                           QGuiApplication::primaryScreen()->availableGeometry().center();
        QVERIFY2(off.manhattanLength() <= 8, qPrintable(QStringLiteral("%1,%2")
                                                            .arg(off.x())
                                                            .arg(off.y())));
        auto *server = form.findChild<QLineEdit *>("EdtServerName");
        auto *user = form.findChild<QLineEdit *>("EdtUserName");
        auto *password = form.findChild<QLineEdit *>("EdtPassword");
        QCOMPARE(server->text(), QStringLiteral("."));
        QCOMPARE(user->text(), QStringLiteral("sa"));
        QCOMPARE(password->echoMode(), QLineEdit::Password);
        server->setText(l.FServer);
        user->setText(l.FUser);
        password->setText(l.FPassword);
        QTest::mouseClick(form.findChild<QPushButton *>("BtnOk"), Qt::LeftButton);
        // On success the connection window hides itself, the main window shows, and main.login()
        // carries the server and user typed. On failure there is one error message and the
        // connection window stays open.
        if (goodRole) {
            QCOMPARE(hook.texts(), QStringList());
            QVERIFY(main.isVisible());
            QVERIFY(!form.isVisible());
            QCOMPARE(main.login().FServer, l.FServer);
            QCOMPARE(main.login().FUser, l.FUser);
        } else {
            QCOMPARE(hook.messages.size(), 1);
            QCOMPARE(hook.messages.at(0).kind, QStringLiteral("error"));
            QVERIFY(form.isVisible());
            QVERIFY(!main.isVisible());
        }
    }

    void mainWindowCommands()
    {
        MessageHook messages;
        QStringList seen;
        // Each intercepted dialog is rejected at once, so no dialog does any work. Only dialogs
        // with an EdtSize field (the create window) add to seen, which is why "100" appears twice.
        ModalHook modal([&](QDialog *d) {
            if (auto *size = d->findChild<QLineEdit *>("EdtSize"))
                seen << size->text();
            return int(QDialog::Rejected);
        });
        TFrmMain main;
        main.setLogin(nullptr, loginFor("sqlite"));
        main.show();
        // Over the work area with its frame: the title bar on the screen.
        const QRect available = main.screen()->availableGeometry();
        // The whole frame, title bar included, must fit in the work area, and it starts at the
        // work area's top-left corner.
        QVERIFY(available.contains(main.frameGeometry()));
        QCOMPARE(main.frameGeometry().topLeft(), available.topLeft());
        main.findChild<QAction *>("MnuHelpTopics")->trigger();
        // The help topics are not shown through a modal dialog, so the hook counts none.
        QCOMPARE(modal.shown, 0);
        // Each command exists as both a menu item and a toolbar action, and each of the six opens
        // its own modal window of the class listed in order.
        for (const char *name :
             {"MnuCreate", "TbCreate", "MnuBackup", "TbBackup", "MnuRestore", "TbRestore"})
            main.findChild<QAction *>(name)->trigger();
        QCOMPARE(modal.classNames, (QStringList{"TFrmNew", "TFrmNew", "TFrmBackup", "TFrmBackup",
                                                "TFrmRestore", "TFrmRestore"}));
        QCOMPARE(seen, (QStringList{"100", "100"}));
        QCOMPARE(main.findChild<QAction *>("TbCreate")->toolTip(), QStringLiteral("创建新数据库"));
        // The exit action hides the main window, and no message may appear anywhere along the way.
        main.findChild<QAction *>("TbExit")->trigger();
        QVERIFY(!main.isVisible());
        QCOMPARE(messages.texts(), QStringList());
    }

    // "帮助主题" opens the help window on its table of contents, and again brings back the
    // same window.
    void helpTopics()
    {
        TFrmMain main;
        main.show();
        QAction *topics = main.findChild<QAction *>("MnuHelpTopics");
        topics->trigger();
        // THelpWindow::of locates the help window that belongs to main, so it can be checked
        // without a pointer kept by the test.
        THelpWindow *help = THelpWindow::of(&main);
        QVERIFY(help);
        QVERIFY(help->isVisible());
        QCOMPARE(help->currentPage(), THelpWindow::contentsPage());
        QVERIFY(help->Browser->toPlainText().contains(QStringLiteral("备份与恢复数据库")));
        help->close();
        // Triggering again after close must reuse the same window. Exactly one THelpWindow child
        // of main shows that no second one was made.
        topics->trigger();
        QCOMPARE(main.findChildren<THelpWindow *>().size(), 1);
        QVERIFY(THelpWindow::of(&main)->isVisible());
    }

    void toolbarPictures()
    {
        TFrmMain main;
        QVector<QIcon> icons;
        // The icons are checked at 32 pixels. Each must be drawn, all four must differ from one
        // another, and the window icon must be drawn too, as Pictures judges them.
        for (const char *name : {"TbCreate", "TbBackup", "TbRestore", "TbExit"})
            icons << main.findChild<QAction *>(name)->icon();
        for (const QIcon &icon : icons)
            QVERIFY(Pictures::drawn(icon, 32));
        QVERIFY(Pictures::allDifferent(icons, 32));
        QVERIFY(Pictures::drawn(main.windowIcon(), 32));
    }

    void folderPickerFillsPathOnlyWhenChosen()
    {
        QTemporaryDir dir;
        const QString chosen = QFileInfo(dir.path()).canonicalFilePath();
        bool accept = true;
        // The hook sets the picker's folder, then accepts or rejects. It returns the dialog's own
        // result, so the form sees the outcome exactly as a user's click would give it.
        ModalHook modal([&](QDialog *d) {
            auto *picker = qobject_cast<TFrmPath *>(d);
            picker->setDirectory(chosen);
            if (accept)
                d->accept();
            else
                d->reject();
            return picker->result();
        });
        NewForm f(loginFor("sqlite"));
        f.path->setText("/old");
        // accept is captured by reference, so changing it between clicks decides what the next
        // picker does.
        accept = false;
        QTest::mouseClick(f.tree, Qt::LeftButton);
        // A cancelled picker leaves the old path untouched.
        QCOMPARE(f.path->text(), QStringLiteral("/old"));
        accept = true;
        QTest::mouseClick(f.tree, Qt::LeftButton);
        // Both sides are canonicalised, so a temporary folder reached through a symbolic link
        // still compares equal.
        QCOMPARE(QFileInfo(f.path->text()).canonicalFilePath(), chosen);
        QCOMPARE(modal.classNames, (QStringList{"TFrmPath", "TFrmPath"}));
    }

    // The path box starts in the folder where the client looks, and the client finds the
    // database by its name or by its full path with or without ".db".
    void databaseLandsWhereTheClientLooks()
    {
        const QString folder = Connection::dataFolder();
        // The folder is removed first, so the window must create it itself. That makes the 0700
        // check below apply to a folder the tool made.
        QDir(folder).removeRecursively();
        MessageHook hook;
        NewForm f(loginFor("sqlite"));
        QCOMPARE(f.path->text(), folder);
        const QString name = uniqueName();
        f.run(name, f.path->text());
        QCOMPARE(hook.texts(), QStringList());
        QCOMPARE(f.lines().last(), done);
        QVERIFY(QFileInfo::exists(folder + '/' + name + ".db"));
        // The folder made and the database in it are for their owner only.
        QCOMPARE(modeOf(folder), 0700);
        QCOMPARE(modeOf(folder + '/' + name + ".db"), 0600);
        // The client must open the same database whether given the bare name, the full path
        // without ".db", or the full path with it. Each time tbzyda has its single seed row.
        for (const QString &given : {name, folder + '/' + name, folder + '/' + name + ".db"}) {
            Connection c;
            c.open({".", given, "sa", {}});
            QCOMPARE(c.scalar("select count(*) from tbzyda").toInt(), 1);
        }
        // The picker opens at the path box's folder, or the nearest one that exists.
        QCOMPARE(TFrmPath::startFolder(folder), folder);
        // A missing subfolder falls back to the nearest existing ancestor. A relative path falls
        // back to the home folder.
        QCOMPARE(TFrmPath::startFolder(folder + "/no/such"), folder);
        QCOMPARE(TFrmPath::startFolder("relative"), QDir::homePath());
    }

    // On the embedded engine a name is a plain file name and the path an existing folder
    // given in full; refused input makes nothing, in the window and on the command line.
    void namesAndPathsOfEmbeddedDatabases_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("path"); // relative to a fresh folder; "" the folder itself
        QTest::addColumn<QString>("message");
        const QString badName = QStringLiteral("数据库名称不能包含“/”、“\\”、“..”或控制字符！");
        QTest::newRow("parent folder") << "../up"
                                       << "" << badName;
        QTest::newRow("slash") << "a/b"
                               << "" << badName;
        QTest::newRow("backslash") << "a\\b"
                                   << "" << badName;
        QTest::newRow("two dots") << ".."
                                  << "" << badName;
        QTest::newRow("tab") << "a\tb"
                             << "" << badName;
        QTest::newRow("control character") << QString("a\x01") << "" << badName;
        // The missing-folder message is only a prefix, since the test checks with startsWith and
        // the path follows it.
        QTest::newRow("missing folder") << "T1"
                                        << "no/such"
                                        << "数据库路径不存在：";
        // A plain file given as the folder: said so, with the path given.
        QTest::newRow("file as folder") << "T1"
                                        << "plain"
                                        << "“{folder}”不是文件夹，而是一个文件。";
    }
    void namesAndPathsOfEmbeddedDatabases()
    {
        QFETCH(QString, name);
        QFETCH(QString, path);
        QFETCH(QString, message);
        QTemporaryDir root;
        QDir(root.path()).mkdir("in");
        const QString dir = root.filePath("in");
        // The checked folder is "in" itself, or a name below it that either does not exist or, for
        // "plain", is a file.
        const QString folder = path.isEmpty() ? dir : dir + '/' + path;
        QStringList made;
        // The file made for the "file as folder" row is recorded in made, so the final listing
        // expects exactly it and nothing more.
        if (path == "plain") {
            QFile plain(folder);
            QVERIFY(plain.open(QIODevice::WriteOnly));
            made << path;
        }
        // {folder} becomes the absolute path. The command line is later given the relative "plain"
        // with working folder dir, so it must report the path resolved the same way.
        message.replace("{folder}", folder);
        MessageHook hook;
        NewForm f(loginFor("sqlite"));
        f.run(name, folder);
        QCOMPARE(hook.messages.size(), 1);
        QVERIFY2(hook.lastText().startsWith(message), qPrintable(hook.lastText()));
        QVERIFY(f.ok->isEnabled());
        QVERIFY(f.lines().isEmpty());

        // The command line's creation and restore take the same checks.
        const QString relative = path.isEmpty() ? "." : path;
        for (const QStringList &command :
             {QStringList{"--create", name}, QStringList{"--restore", "backup.db", "--as", name}}) {
            QProcess p;
            p.setWorkingDirectory(dir);
            p.start(serverProgram(), command + QStringList{"--path", relative});
            QVERIFY(p.waitForFinished(60000));
            QCOMPARE(p.exitCode(), 2);
            const QString err = QString::fromUtf8(p.readAllStandardError());
            QVERIFY2(err.startsWith(message), qPrintable(err));
        }
        // The temporary root must hold only "in" and "in" only what the test made. This proves
        // that even "../up" made nothing above the folder.
        QCOMPARE(QDir(root.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
                 QStringList{"in"});
        QCOMPARE(QDir(dir).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), made);
    }

    // A relative path means the working directory on the command line only.
    void relativePaths()
    {
        QTemporaryDir root;
        QDir(root.path()).mkdir("sub");
        MessageHook hook;
        NewForm f(loginFor("sqlite"));
        f.run("T1", "sub");
        // The window accepts only full paths, so "sub" is refused with a message asking for a
        // complete folder path.
        QCOMPARE(hook.texts(), QStringList{"数据库路径必须是完整的文件夹路径！"});

        QProcess p;
        p.setWorkingDirectory(root.path());
        // The command line resolves "sub" against its working folder and creates root/sub/T1.db
        // with exit code 0.
        p.start(serverProgram(), {"--create", "T1", "--path", "sub"});
        QVERIFY(p.waitForFinished(60000));
        QCOMPARE(p.exitCode(), 0);
        QVERIFY(QFileInfo::exists(root.filePath("sub/T1.db")));
    }

    // Enter and Down move to the next field, Up back, Enter in the last field runs the
    // window's main button.
    void fieldKeys()
    {
        MessageHook hook;
        TFrmMain main;
        TFrmConnection login(&main);
        login.show();
        auto *server = login.findChild<QLineEdit *>("EdtServerName");
        auto *user = login.findChild<QLineEdit *>("EdtUserName");
        auto *password = login.findChild<QLineEdit *>("EdtPassword");
        server->setFocus();
        QTest::keyClick(server, Qt::Key_Return);
        QCOMPARE(login.focusWidget(), user);
        QTest::keyClick(user, Qt::Key_Return);
        QCOMPARE(login.focusWidget(), password);
        QTest::keyClick(password, Qt::Key_Up);
        QCOMPARE(login.focusWidget(), user);
        QTest::keyClick(user, Qt::Key_Down);
        QCOMPARE(login.focusWidget(), password);
        QVERIFY(!main.isVisible());
        // The fields still hold "." and "sa", so Return here logs in to the embedded engine with
        // no message.
        QTest::keyClick(password, Qt::Key_Return); // logs in to the embedded engine
        QVERIFY(main.isVisible());
        QCOMPARE(hook.texts(), QStringList());

        NewForm f(loginFor("sqlite"));
        f.form.show();
        f.database->setFocus();
        QTest::keyClick(f.database, Qt::Key_Return);
        QCOMPARE(f.form.focusWidget(), f.path);
        QTest::keyClick(f.path, Qt::Key_Down);
        QCOMPARE(f.form.focusWidget(), f.size);
        QTest::keyClick(f.size, Qt::Key_Up);
        QCOMPARE(f.form.focusWidget(), f.path);
        // Return in a middle field only moves focus. The form stays open and no check runs.
        QTest::keyClick(f.path, Qt::Key_Return);
        QVERIFY(f.form.isVisible());
        QTest::keyClick(f.size, Qt::Key_Return); // the last field runs the create button
        // The name is still empty, so running the button gives the empty-name message, and the
        // form stays open for correction.
        QCOMPARE(hook.texts(), QStringList{"数据库名称不能为空！"});
        QVERIFY(f.form.isVisible());
    }

    // The folder picker is Qt's dialog in Chinese, with the window's own button texts.
    void folderPickerSpeaksChinese()
    {
        TFrmPath picker(nullptr, Connection::dataFolder());
        // "lookInLabel" is the object name of a label inside Qt's own file dialog. Finding it
        // shows the picker uses that dialog and not the platform's native one.
        auto *lookIn = picker.findChild<QLabel *>("lookInLabel");
        QVERIFY(lookIn);
        const QString text = lookIn->text();
        // The range 0x4E00 to 0x9FFF is the CJK Unified Ideographs block. One such character shows
        // the label is translated.
        QVERIFY2(
            std::any_of(text.cbegin(), text.cend(),
                        [](QChar c) { return c.unicode() >= 0x4e00 && c.unicode() <= 0x9fff; }),
            qPrintable(text));
        QCOMPARE(picker.windowTitle(), QStringLiteral("选择路径"));
    }

    // A refused login is told in a sentence that names the user and the server.
    void commandLineLogin_data() { TestDatabase::addEngineRows(); }
    void commandLineLogin()
    {
        QUENDAL_ENGINE(e);
        if (e != QLatin1String("postgresql"))
            QSKIP("the embedded engine has no login");
        const ServerLogin l = loginFor(e);
        const QString name = uniqueName();
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // Only the wrong password is offered: PGPASSWORD is set to it and no password file is
        // named.
        env.insert("PGPASSWORD", "wrong password");
        env.remove("PGPASSFILE");
        p.setProcessEnvironment(env);
        p.start(serverProgram(), {"--create", name, "--server", l.FServer, "--user", l.FUser});
        // Closing standard input gives the tool nothing to wait for, so the run ends on its own.
        p.closeWriteChannel();
        QVERIFY(p.waitForFinished(60000));
        // A refused login is a runtime failure (1), not an input refusal (2). Standard output
        // stays empty and no database is made.
        QCOMPARE(p.exitCode(), 1);
        const QString err = QString::fromUtf8(p.readAllStandardError()).trimmed();
        QCOMPARE(err, QStringLiteral("用户“%1”的密码不对，无法登录服务器 %2。").arg(l.FUser, l.FServer));
        QCOMPARE(QString::fromUtf8(p.readAllStandardOutput()), QString());
        QVERIFY(!TestDatabase::postgresHas(name));
    }

    // Without --user the tool logs in as libpq would on its own (PGUSER, else the system
    // user), and a refusal names that user, whatever USER says.
    void commandLineNamesTheUserItTried_data()
    {
        QTest::addColumn<QString>("engine");
        QTest::addColumn<QString>("way");
        QTest::newRow("network") << "postgresql"
                                 << "network";
        QTest::newRow("socket") << "postgresql"
                                << "socket";
    }
    void commandLineNamesTheUserItTried()
    {
        QUENDAL_ENGINE(e);
        QFETCH(QString, way);
        // PGUSER is removed and USER and LOGNAME are set to another name, so the user in the
        // refusal must come from the system account, not from those variables.
        const QString user = systemUser();
        QString server = loginFor(e).FServer;
        QString expected = QStringLiteral("用户“%1”的密码不对，无法登录服务器 %2。");
        if (way == "socket") {
            // Known to the server as the system user, which then finds no role of that name.
            if (clusterHasRole(user))
                QSKIP("the system user has a role in the test cluster");
            server = socketServer();
            expected = QStringLiteral("服务器 %2 上没有用户“%1”。");
        }
        // arg fills %1 with the user and %2 with the server, whatever their order in the sentence.
        // In the socket sentence the server comes first in the text but still takes %2.
        expected = expected.arg(user, server);
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.remove("PGUSER");
        env.remove("PGPASSFILE");
        env.insert("USER", "somebody_else");
        env.insert("LOGNAME", "somebody_else");
        env.insert("PGPASSWORD", "wrong password");
        const QString name = uniqueName();
        const RunResult r = runServerIn({"--create", name, "--server", server}, env);
        QCOMPARE(r.err.trimmed(), expected);
        QCOMPARE(r.code, 1);
        QVERIFY(!TestDatabase::postgresHas(name));
    }

    // Refusals said in sentences, not in the driver's English: a name taken, an unknown
    // PGSSLMODE, a certificate check without its root certificate, a socket folder that is
    // not there. {server}, {name} and {file} stand for what the row tries.
    void commandLineSaysWhy_data()
    {
        QTest::addColumn<QString>("engine");
        QTest::addColumn<QString>("what");
        QTest::addColumn<QString>("expected");
        // Every row runs on the PostgreSQL engine. SQLite rows would have nothing to check here.
        const auto row = [](const char *what, const QString &expected) {
            QTest::newRow(what) << "postgresql" << what << expected;
        };
        // Placeholders go in here because the server and name are known only when the test runs.
        row("existing database", existingDatabase.arg("{server}", "{name}"));
        row("unknown PGSSLMODE",
            QStringLiteral("环境变量 PGSSLMODE 的值“sometimes”无效：可用的值为 disable、allow、"
                           "prefer、require、verify-ca、verify-full。"));
        const QString noRoot =
            QStringLiteral("PGSSLMODE 为 %1 时要用根证书核对服务器的证书，但根证书文件“{file}”"
                           "不存在（文件由 PGSSLROOTCERT 指定，未指定时为运行本程序的用户的 "
                           "~/.postgresql/root.crt）。");
        row("verify-full, PGSSLROOTCERT", noRoot.arg("verify-full"));
        row("verify-ca, home folder", noRoot.arg("verify-ca"));
        row("missing socket folder",
            QStringLiteral("无法连接服务器 {server}：本机没有文件夹“/no/such/folder”（以“/”开头"
                           "的服务器名称是本机 PostgreSQL 套接字所在的文件夹）。"));
    }
    void commandLineSaysWhy()
    {
        QUENDAL_ENGINE(e);
        QFETCH(QString, what);
        QFETCH(QString, expected);
        QTemporaryDir dir;
        const ServerLogin l = loginFor(e);
        QString server = l.FServer;
        QString name = uniqueName();
        QString file;
        DropDatabase drop{e, name};
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        if (what == "existing database") {
            Connection admin;
            admin.open(TestDatabase::postgresConfig("postgres"));
            // The database is made beforehand under the test's unique name, and the DropDatabase
            // guard above removes it afterwards.
            admin.execute(QStringLiteral("CREATE DATABASE \"%1\"").arg(name));
        } else if (what == "unknown PGSSLMODE") {
            env.insert("PGSSLMODE", "sometimes");
        } else if (what.startsWith("verify-full")) {
            // PGSSLROOTCERT names a file in an empty temporary folder, so it cannot exist.
            file = dir.filePath("root.crt");
            env.insert("PGSSLMODE", "verify-full");
            env.insert("PGSSLROOTCERT", file);
        } else if (what.startsWith("verify-ca")) {
            // The home folder is read from the password database for the effective user, not from
            // HOME. The row is skipped if that user really has a root certificate.
            const passwd *pw = ::getpwuid(::geteuid());
            QVERIFY(pw);
            file = QFile::decodeName(pw->pw_dir) + "/.postgresql/root.crt";
            if (QFileInfo::exists(file))
                QSKIP("this user has a root certificate");
            env.insert("PGSSLMODE", "verify-ca");
            env.remove("PGSSLROOTCERT");
        } else {
            server = "/no/such/folder";
        }
        // Rows that ask for certificate checks are skipped when the server is a socket folder,
        // since no TLS would be tried.
        if (what.startsWith("verify") && server.startsWith('/'))
            QSKIP("a local socket never uses TLS");
        // Only the rows that set file use {file}. For the others the replacement finds nothing.
        expected.replace("{server}", server).replace("{name}", name).replace("{file}", file);
        const RunResult r =
            runServerIn({"--create", name, "--server", server, "--user", l.FUser}, env);
        QCOMPARE(r.code, 1);
        // Here standard error is the sentence, a newline, then the server's own text. Standard
        // output has the creating lines and ends with the failure line, as the window's memo does.
        if (what == "existing database") {
            // The server's own words follow the sentence, as the window shows them.
            QVERIFY2(r.err.startsWith(expected + '\n') && r.err.contains("already exists"),
                     qPrintable(r.err));
            QCOMPARE(r.out.trimmed().split('\n').last(), failed);
            return;
        }
        // All other refusals come as one exact sentence on standard error with nothing on standard
        // output, and no database of that name is left.
        QCOMPARE(r.err.trimmed(), expected);
        QCOMPARE(r.out, QString());
        QVERIFY(!TestDatabase::postgresHas(name));
    }

    void commandLine_data() { TestDatabase::addEngineRows(); }
    void commandLine()
    {
        QUENDAL_ENGINE(e);
        QTemporaryDir dir;
        const QString name = uniqueName();
        DropDatabase drop{e, name};
        QStringList args{"--create", name, "--path", dir.path()};
        if (e == QLatin1String("postgresql")) {
            const ServerLogin l = loginFor(e);
            args << "--server" << l.FServer << "--user" << l.FUser;
        }
        // The lambda returns -1 on a two-minute timeout or an abnormal exit, and the exit code
        // otherwise. Standard input is closed so the tool cannot wait on it. out and err are
        // written only when the process finished.
        auto run = [&](const QStringList &a, QString *out = nullptr, QString *err = nullptr) {
            QProcess p;
            p.start(serverProgram(), a);
            p.closeWriteChannel();
            if (!p.waitForFinished(120000))
                return -1;
            if (out)
                *out = QString::fromUtf8(p.readAllStandardOutput());
            if (err)
                *err = QString::fromUtf8(p.readAllStandardError());
            return p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
        };

        QString out, err;
        // A bad size gives exit code 2 with the window's size sentence and leaves the folder
        // empty.
        QCOMPARE(run(QStringList(args) << "--size"
                                       << "abc",
                     &out, &err),
                 2);
        QCOMPARE(err.trimmed(), QStringLiteral("数据库起始容量必须为大于零的整数!"));
        QVERIFY(QDir(dir.path()).isEmpty());

        QCOMPARE(run(args, &out, &err), 0);
        // Sentences of the command line's own, never the window's.
        QStringList expected{creating, tables};
        // On PostgreSQL the note names the --path and --size options and comes first, and the last
        // line names the database and server. On SQLite the last line gives the full file path.
        if (e == QLatin1String("postgresql")) {
            expected.prepend(QStringLiteral(
                "PostgreSQL 服务器自行管理数据文件，不使用 --path 和 --size。"));
            expected << QStringLiteral("数据库“%1”已在服务器 %2 上创建。")
                            .arg(name, loginFor(e).FServer);
        } else {
            expected << QStringLiteral("数据库已创建：%1").arg(dir.filePath(name + ".db"));
            // The created file is for its owner only, mode 0600.
            QCOMPARE(modeOf(dir.filePath(name + ".db")), 0600);
        }
        QCOMPARE(out.trimmed().split('\n'), expected);
        verifyNewDatabase(createdConfig(e, dir.path(), name));

        const QString file = dir.filePath(name + ".db");
        const QByteArray digest = fileDigest(file);
        const QDateTime modified = QFileInfo(file).lastModified();
        // A second run with the same arguments fails with 1. Its output ends with the failure line
        // and never reaches the done line or the note.
        QCOMPARE(run(args, &out, &err), 1);
        QCOMPARE(out.trimmed().split('\n').last(), failed);
        QVERIFY(!err.trimmed().isEmpty());
        QVERIFY(!out.contains(done) && !out.contains(pgNote));
        // On SQLite the existing file keeps both its content and its modification time, so the
        // refused run did not even open it for writing.
        if (e == QLatin1String("sqlite")) {
            QCOMPARE(fileDigest(file), digest);
            QCOMPARE(QFileInfo(file).lastModified(), modified);
        }
        verifyNewDatabase(createdConfig(e, dir.path(), name));
    }
};

int main(int argc, char **argv)
{
    // The per-user data folder of this run alone.
    QTemporaryDir home;
    // The variable is set before the Application object is built and before any test runs. The
    // temporary folder is removed when home goes out of scope after qExec returns.
    qputenv("XDG_DATA_HOME", QFile::encodeName(home.filePath("data")));
    Application app(argc, argv);
    TstServer t;
    return QTest::qExec(&t, argc, argv);
}

#include "tst_server.moc"
