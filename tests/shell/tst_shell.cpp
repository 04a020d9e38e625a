/*
 * Drives the client shell end to end, mostly once per database engine row: each test builds a
 * TestDatabase, writes its server settings, creates a TFrmMain and goes through connecting, the
 * system-parameter dialog, login, turn of work, password change and period changes made at another
 * workstation. Dialogs are answered by the handler given to withDialogs, and messages are caught
 * and answered by a MessageHook. The connection, ConnectString, OperatorCode and the stored
 * settings outlive a single TFrmMain, so init clears the settings before each test. The status bar
 * is read as six panels; index 3 is the period panel and index 4 the operator panel.
 */
#include "KvStringGrid.h"
#include "MonthClose.h"
#include "MonthFixture.h"
#include "ShellFixture.h"
#include "SlipFixture.h"
#include "ToolRun.h"
#include "TBackslipForm.h"
#include "TFrmChangePass.h"
#include "TFrmLoginSystem.h"
#include "TFrmServerConfig.h"
#include "TFrmSystemConfig.h"
#include "TMonthrollForm.h"

#include <QAction>
#include <QCheckBox>
#include <QFileInfo>
#include <QProcess>
#include <list>
#include <unistd.h>

using namespace ShellFixture;

namespace {

// Records the status bar's period panel as each message shows.
class PeriodAtMessages : public MessageHook
{
    Q_OBJECT
public:
    // Holds a reference to the main window, so the window must outlive the hook.
    explicit PeriodAtMessages(const TFrmMain &frm) : m_frm(frm) {}
    QStringList panels;

    // Reads the period panel before handing the request to MessageHook::answer. Each message thus
    // adds one entry, in the order the messages appear, and the entry shows the panel as it was
    // while that message was up.
    Q_INVOKABLE QVariantMap answer(const QVariantMap &request)
    {
        panels << m_frm.panelText(3);
        return MessageHook::answer(request);
    }

private:
    const TFrmMain &m_frm;
};

// An environment variable set for as long as this lives, then as it was.
class SetEnvironment
{
public:
    // The earlier state is read before qputenv overwrites it, so the destructor can restore it.
    SetEnvironment(const char *name, const QByteArray &value)
        : m_name(name), m_was(qEnvironmentVariableIsSet(name)), m_before(qgetenv(name))
    {
        qputenv(name, value);
    }
    // A variable that was unset before is removed again rather than left set to an empty value.
    ~SetEnvironment()
    {
        if (m_was)
            qputenv(m_name, m_before);
        else
            qunsetenv(m_name);
    }
    // A copy would restore the variable a second time, after the first copy had already restored
    // it.
    SetEnvironment(const SetEnvironment &) = delete;
    SetEnvironment &operator=(const SetEnvironment &) = delete;

private:
    // Only the pointer is kept, so the name must outlive the object; every caller here passes a
    // string literal.
    const char *m_name;
    bool m_was;
    QByteArray m_before;
};

} // namespace

// The client's start-up, connection, system parameters, login, turn of work and password.
class TstShell : public QObject
{
    Q_OBJECT

    static QStringList panels(const TFrmMain &frm)
    {
        // Panels 0 to 5, in status-bar order.
        QStringList out;
        for (int i = 0; i < 6; ++i)
            out << frm.panelText(i);
        return out;
    }
    static const QStringList &designPanels()
    {
        // The labels as designed, written with full-width colons. After a connection the client
        // rewrites them with ASCII colons, so a match with this list shows that no panel was ever
        // written.
        static const QStringList p = {"数据库名称：", "",         "系统日期：",
                                      "帐务日期：",   "操作员：", "使用单位："};
        return p;
    }

private slots:
    // Stored server settings from an earlier test would otherwise decide how this test connects.
    void init() { clearSettings(); }

    void firstStartOpensSystemParameters_data() { TestDatabase::addEngineRows(); }
    // A fresh database without completeParams lacks the parameters, so connecting must open the
    // system-parameter dialog exactly once.
    void firstStartOpensSystemParameters()
    {
        QUENDAL_ENGINE(e);
        TestDatabase db(e);
        writeServerConfig(db.config());
        const QString period = ReadSysParam(db.conn(), "JB_DQNY");
        TFrmMain frm;
        QStringList shownDefaults;
        // Any dialog other than the parameter window is rejected. For that window, the handler
        // records the value of each field as shown, fills in the company name and saves; after the
        // save, d->result() is what the dialog ended with.
        const int shown = withDialogs(
            [&](QDialog *d) {
                auto *f = qobject_cast<TFrmSystemConfig *>(d);
                if (!f)
                    return int(QDialog::Rejected);
                for (const auto &p : f->params())
                    shownDefaults << p.field->text();
                f->EdtDwmc->setText(QStringLiteral("金匠工坊"));
                f->BtnSave->click();
                return d->result();
            },
            [&] {
                frm.show();
                // Waits until the connection has either opened or left a connect string, then lets
                // pending events run so the status bar is filled.
                QTRY_VERIFY(MainConnectionOpen() || !ConnectString.isEmpty());
                QCoreApplication::processEvents();
            });
        QCOMPARE(shown, 1);
        // The fifteen fields in the window's order. Only the two period fields (both the stored
        // JB_DQNY) and the last four carry defaults; every other field starts empty.
        QCOMPARE(shownDefaults, QStringList({"", "", "", "", "", "", "", "", "", period, period,
                                             "AAA", "2", "2", "2"}));
        QVERIFY(MainConnectionOpen());
        const QString today = GetServerDate(db.conn()).toString("yyyy-MM-dd");
        QCOMPARE(panels(frm),
                 QStringList({"数据库名称:" + db.config().DatabaseName, "", "系统日期:" + today,
                              "帐务日期:" + period, "操作员:", "使用单位:金匠工坊"}));
        // Saving writes a row for each of the fifteen parameters.
        QCOMPARE(db.conn().scalar("select count(*) from tbsysmsg").toInt(), 15);
        QCOMPARE(ReadSysParam(db.conn(), "jb_kpdh"), QStringLiteral("AAA"));
        QCOMPARE(ReadSysParam(db.conn(), "JB_BLJD"), QStringLiteral("2"));
        // Connecting never logs anyone in.
        QVERIFY(OperatorCode.isEmpty());
    }

    void quittingSystemParametersLeavesDisconnected_data() { TestDatabase::addEngineRows(); }
    // Quitting the parameter window must leave the client disconnected, without writing anything
    // and without any message.
    void quittingSystemParametersLeavesDisconnected()
    {
        QUENDAL_ENGINE(e);
        TestDatabase db(e);
        writeServerConfig(db.config());
        TFrmMain frm;
        MessageHook messages;
        const int shown = withDialogs(
            [](QDialog *d) {
                // The company name is typed before quitting, to show that a typed value is not
                // saved on quit.
                d->findChild<QLineEdit *>("EdtDwmc")->setText("X");
                d->findChild<QPushButton *>("BtnQuit")->click();
                return d->result();
            },
            [&] { frm.ConnectServer(); });
        QCOMPARE(shown, 1);
        QVERIFY(!MainConnectionOpen());
        QCOMPARE(panels(frm), designPanels());
        QVERIFY(messages.messages.isEmpty());
        // The table keeps only the two rows a fresh database holds; the typed company name is not
        // among them.
        QCOMPARE(db.conn().scalar("select count(*) from tbsysmsg").toInt(), 2);
        // The commands that need the connection say so.
        frm.MnuBeginOprateClick();
        // Without a connection, starting a turn of work gives the disconnected message instead of
        // the login dialog.
        QCOMPARE(messages.lastText(), QStringLiteral("服务器的连接被断开，请重新连接。"));
    }

    // The period must be six characters and the code three; a row one character short or long on
    // either side is invalid.
    void validityTest_data()
    {
        QTest::addColumn<QString>("engine");
        QTest::addColumn<QString>("dqny");
        QTest::addColumn<QString>("kpdh");
        QTest::addColumn<bool>("valid");
        TestDatabase::addEngineRows([](const TestDatabase::EngineRow &row) {
            row("valid") << "202401"
                         << "AAA" << true;
            row("period of 5") << "20241"
                               << "AAA" << false;
            row("period of 7") << "2024011"
                               << "AAA" << false;
            row("code of 2") << "202401"
                             << "AA" << false;
            row("code of 4") << "202401"
                             << "AAAA" << false;
        });
    }
    void validityTest()
    {
        QUENDAL_ENGINE(e);
        QFETCH(QString, dqny);
        QFETCH(QString, kpdh);
        QFETCH(bool, valid);
        TestDatabase db(e);
        // The period row already exists and is updated, while the company name and code rows are
        // inserted.
        db.conn().execute("update tbsysmsg set f_csz = ? where f_csmc = ?", {dqny, "JB_DQNY"});
        db.conn().execute("insert into tbsysmsg(f_csmc,f_csz) values (?,?)", {"DW_DWMC", "W"});
        db.conn().execute("insert into tbsysmsg(f_csmc,f_csz) values (?,?)", {"JB_KPDH", kpdh});
        // The check is compared directly first, then through ConnectServer. With valid parameters
        // no dialog appears and the client connects. With invalid ones the dialog appears once,
        // the handler leaves it as it ended, and the client stays disconnected.
        QCOMPARE(SysParamsValid(db.conn()), valid);
        writeServerConfig(db.config());
        TFrmMain frm;
        const int shown =
            withDialogs([](QDialog *d) { return d->result(); }, [&] { frm.ConnectServer(); });
        QCOMPARE(shown, valid ? 0 : 1);
        QCOMPARE(MainConnectionOpen(), valid);
    }

    // A failed connection keeps its sentence and says why on a second line, as the tool
    // says it; {server}, {user} and {file} stand for what the row tries.
    void connectFailureSaysWhy_data()
    {
        QTest::addColumn<QString>("engine");
        QTest::addColumn<QString>("what");
        QTest::addColumn<QString>("cause");
        // The row name joins engine and case, for example "sqlite: missing database". The engine
        // is also the first column, which QUENDAL_ENGINE reads.
        const auto row = [](const char *engine, const char *what, const QString &cause) {
            QTest::newRow(qPrintable(QStringLiteral("%1: %2").arg(engine, what)))
                << engine << what << cause;
        };
        const QString unreachable =
            QStringLiteral("无法连接服务器 {server}：服务器没有运行，或名称、端口不对。");
        row("sqlite", "missing database", QStringLiteral("数据库文件不存在：{file}"));
        row("sqlite", "unreadable database", QStringLiteral("没有读取数据库文件“{file}”的权限。"));
        row("sqlite", "unreachable server", unreachable);
        row("postgresql", "missing database",
            QStringLiteral("服务器 {server} 上没有数据库“no_such_database”。"));
        row("postgresql", "unreachable server", unreachable);
        row("postgresql", "wrong password",
            QStringLiteral("用户“{user}”的密码不对，无法登录服务器 {server}。"));
        row("postgresql", "unknown host",
            QStringLiteral("找不到服务器 {server}：网络上没有这个名称的电脑，请检查服务器名称。"));
        row("postgresql", "unknown user", QStringLiteral("服务器 {server} 上没有用户“{user}”。"));
        row("postgresql", "TLS required",
            QStringLiteral("无法登录服务器 {server}：服务器不提供加密连接（TLS），"
                           "而设置要求只用加密连接。"));
        row("postgresql", "unknown PGSSLMODE",
            QStringLiteral("环境变量 PGSSLMODE 的值“sometimes”无效：可用的值为 disable、allow、"
                           "prefer、require、verify-ca、verify-full。"));
        row("postgresql", "no root certificate",
            QStringLiteral("PGSSLMODE 为 verify-ca 时要用根证书核对服务器的证书，但根证书文件"
                           "“{file}”不存在（文件由 PGSSLROOTCERT 指定，未指定时为运行本程序的"
                           "用户的 ~/.postgresql/root.crt）。"));
        row("postgresql", "missing socket folder",
            QStringLiteral("无法连接服务器 {server}：本机没有文件夹“/no/such/folder”（以“/”开头"
                           "的服务器名称是本机 PostgreSQL 套接字所在的文件夹）。"));
    }
    // Each row breaks the connection in one way, then checks the single failure message. The
    // connection stays closed, ConnectString stays empty and the panels keep their design labels.
    void connectFailureSaysWhy()
    {
        QUENDAL_ENGINE(e);
        QFETCH(QString, what);
        QFETCH(QString, cause);
        TestDatabase db(e);
        ServerConfig c = db.config();
        QTemporaryDir dir;
        // The SQLite path is computed before any change; it fills {file} for the rows that do not
        // set their own.
        QString file = Connection::sqliteFilePath(c);
        // A std::list because SetEnvironment cannot be copied or moved, and emplace_back on a list
        // never relocates its elements. Every variable is restored when the row ends.
        std::list<SetEnvironment> environment; // for the row alone
        if (what == "missing database") {
            // For SQLite, the file lies in a folder that does not exist; the end of the test
            // checks that connecting did not create it.
            c.DatabaseName = e == "sqlite" ? QDir::tempPath() + "/quendal-no-such-dir/none.db"
                                           : "no_such_database";
            file = c.DatabaseName;
        } else if (what == "unreadable database") {
            // Permission bits do not stop root, so the row could not fail as expected.
            if (::geteuid() == 0)
                QSKIP("root reads every file");
            // The fixture's own connection is closed before the file loses every permission.
            db.conn().close();
            QFile::setPermissions(file, QFileDevice::Permissions());
        } else if (what == "unreachable server") {
            // The row expects nothing to answer on port 1 of the loopback address.
            c.ServerName = "127.0.0.1:1";
        } else if (what == "wrong password") {
            c.LoginPass = "wrong password";
        } else if (what == "unknown host") {
            // .invalid is a reserved top-level domain, so the name never resolves.
            c.ServerName = "nosuchhost.invalid";
        } else if (what == "unknown user") {
            // Through the cluster's socket the system user is known to the server, which
            // then says that no role of that name is there.
            const QString socket =
                db.conn().scalar("show unix_socket_directories").toString().section(',', 0, 0);
            // The server name is the socket folder, then ':' and the port; only the first of the
            // configured socket folders is used.
            c.ServerName = socket + ':' + db.conn().scalar("show port").toString();
            c.LoginName = systemUser();
            // An empty password, so the server refuses because of the role name and not because of
            // the password.
            c.LoginPass.clear();
            // If the system user does have a role, the connection could succeed and the row would
            // not test anything.
            if (db.conn()
                    .scalar("select count(*) from pg_roles where rolname = ?", {c.LoginName})
                    .toInt() > 0)
                QSKIP("the system user has a role in the test cluster");
        } else if (what == "TLS required") {
            // This error can only come from a cluster reached over TCP that does not offer TLS.
            if (db.conn().scalar("show ssl").toString() == "on" || c.ServerName.startsWith('/'))
                QSKIP("the test cluster offers TLS (or is reached through its socket)");
            c.RequireTls = true;
        } else if (what == "unknown PGSSLMODE") {
            // The variable applies only while the row runs, through the list above.
            environment.emplace_back("PGSSLMODE", "sometimes");
        } else if (what == "no root certificate") {
            if (c.ServerName.startsWith('/'))
                QSKIP("a local socket never uses TLS");
            // The file name lies in a fresh temporary folder, so it surely does not exist, and the
            // message is expected to name it.
            file = dir.filePath("root.crt");
            environment.emplace_back("PGSSLMODE", "verify-ca");
            environment.emplace_back("PGSSLROOTCERT", QFile::encodeName(file));
        } else if (what == "missing socket folder") {
            c.ServerName = "/no/such/folder";
        }
        // QString::replace edits cause in place; each call returns the same string, so the calls
        // chain.
        cause.replace("{server}", c.ServerName)
            .replace("{user}", c.LoginName)
            .replace("{file}", file);
        writeServerConfig(c);
        TFrmMain frm;
        MessageHook messages;
        frm.ConnectServer();
        // The message is the fixed sentence, a line break, then the cause with its placeholders
        // filled in.
        QCOMPARE(messages.texts(), QStringList{"登录失败，请检查服务器设置！\n" + cause});
        QVERIFY(!MainConnectionOpen());
        QVERIFY(ConnectString.isEmpty());
        QCOMPARE(panels(frm), designPanels());
        if (what == "missing database" && e == "sqlite")
            QVERIFY(!QFileInfo::exists(c.DatabaseName));
    }

    // Runs once, without an engine row, because it only reads and writes the stored settings.
    void serverSettings()
    {
        // Nothing stored: the window proposes what the connection uses, "Quendal".
        QCOMPARE(ReadServerConfig("Quendal").DatabaseName, QStringLiteral("Quendal"));
        {
            TFrmServerConfig dlg;
            QCOMPARE(dlg.EdtServerName->text(), QStringLiteral("."));
            QCOMPARE(dlg.EdtDatabaseName->text(), QStringLiteral("Quendal"));
            QCOMPARE(dlg.EdtLoginName->text(), QStringLiteral("sa"));
            QCOMPARE(dlg.EdtLoginPass->text(), QString());
            QCOMPARE(dlg.EdtLoginPass->echoMode(), QLineEdit::Password);
            QVERIFY(!dlg.ChkRequireTls->isChecked());
            dlg.EdtDatabaseName->setText("Other");
            dlg.BtnCancel->click();
        }
        // Cancel stores nothing, not even the edited database name.
        QVERIFY(!Registry(QString::fromLatin1(ServerConfigKey)).valueExists("DatabaseName"));
        {
            TFrmServerConfig dlg;
            dlg.show();
            dlg.EdtServerName->setText("db.example:5433");
            dlg.EdtDatabaseName->setText("Work");
            dlg.EdtLoginName->setText("clerk");
            dlg.ChkRequireTls->setChecked(true);
            dlg.EdtLoginPass->setFocus();
            QTest::keyClicks(dlg.EdtLoginPass, "s3cret");
            // Enter in the password field accepts the dialog, and with it everything typed in the
            // other fields.
            QTest::keyClick(dlg.EdtLoginPass, Qt::Key_Return); // Enter in the password saves
            QCOMPARE(dlg.result(), int(QDialog::Accepted));
        }
        const ServerConfig c = ReadServerConfig("Quendal");
        QCOMPARE(c.ServerName, QStringLiteral("db.example:5433"));
        QCOMPARE(c.DatabaseName, QStringLiteral("Work"));
        QCOMPARE(c.LoginName, QStringLiteral("clerk"));
        QCOMPARE(c.LoginPass, QStringLiteral("s3cret"));
        QVERIFY(c.RequireTls);
        {
            TFrmServerConfig dlg;
            QVERIFY(dlg.ChkRequireTls->isChecked());
        }
        // The settings file holds the password, so the test checks that neither group nor others
        // can read or write it.
        const QFileInfo file(Registry(QString::fromLatin1(ServerConfigKey)).filePath());
        QCOMPARE(file.permissions() &
                     (QFile::ReadGroup | QFile::ReadOther | QFile::WriteGroup | QFile::WriteOther),
                 QFile::Permissions());
    }

    void systemParametersKeys_data() { TestDatabase::addEngineRows(); }
    // The first period is deleted before completeParams, and the rest of the test shows that it
    // stays missing.
    void systemParametersKeys()
    {
        QUENDAL_ENGINE(e);
        TestDatabase db(e);
        db.conn().execute("delete from tbsysmsg where f_csmc = ?", {"JB_QYNY"});
        completeParams(db.conn());
        writeServerConfig(db.config());
        TFrmMain frm;
        connectMain(frm);
        QVERIFY(MainConnectionOpen());
        TFrmSystemConfig dlg;
        dlg.show();
        // The window opens with the focus on the save button, and both period fields are disabled.
        QCOMPARE(dlg.focusWidget(), dlg.BtnSave);
        QVERIFY(!dlg.EdtQyny->isEnabled() && !dlg.EdtDqny->isEnabled());
        QCOMPARE(dlg.EdtDwmc->text(), QStringLiteral("测试单位"));
        // Seven Chinese characters show whole in the company name and invoicing point.
        for (QLineEdit *box : {dlg.EdtDwmc, dlg.Edtkpdh}) {
            const QString seven = QStringLiteral("金银珠宝加工厂");
            // Eight pixels of the content width are set aside for margins; the seven characters
            // must fit in what is left.
            QVERIFY2(box->contentsRect().width() - 8 >= box->fontMetrics().horizontalAdvance(seven),
                     qPrintable(box->objectName()));
        }
        dlg.EdtDwmc->setFocus();
        // Enter moves the focus to the next field; Down and Up move forward and back.
        QTest::keyClick(dlg.EdtDwmc, Qt::Key_Return);
        QCOMPARE(dlg.focusWidget(), dlg.EdtSh);
        QTest::keyClick(dlg.EdtSh, Qt::Key_Down);
        QCOMPARE(dlg.focusWidget(), dlg.EdtZh);
        QTest::keyClick(dlg.EdtZh, Qt::Key_Up);
        QCOMPARE(dlg.focusWidget(), dlg.EdtSh);
        dlg.EdtEmail->setFocus();
        // Down from the email field passes over the two disabled period fields.
        QTest::keyClick(dlg.EdtEmail, Qt::Key_Down); // the disabled periods are skipped
        QCOMPARE(dlg.focusWidget(), dlg.Edtkpdh);
        // Spaces, a dash and quotes are stored exactly as typed.
        dlg.EdtSh->setText("91-0001 'x'");
        dlg.EdtSjjd->setFocus();
        QTest::keyClick(dlg.EdtSjjd, Qt::Key_Return); // Enter in the last field saves
        QCOMPARE(dlg.result(), int(QDialog::Accepted));
        QCOMPARE(ReadSysParam(db.conn(), "DW_SH"), QStringLiteral("91-0001 'x'"));
        // The periods are not written: the missing first period stays missing.
        QCOMPARE(db.conn().scalar("select count(*) from tbsysmsg").toInt(), 14);
        QCOMPARE(
            db.conn().scalar("select count(*) from tbsysmsg where f_csmc = ?", {"JB_QYNY"}).toInt(),
            0);
        // The routines take names in any case and edit the row in place.
        WriteSysParam("dw_sh", "2");
        QCOMPARE(ReadSysParam("Dw_Sh"), QStringLiteral("2"));
        QCOMPARE(db.conn().scalar("select count(*) from tbsysmsg").toInt(), 14);
    }

    // The window left open at one workstation while another closes the period: its save
    // writes no period back. A period closed before is not closed again even when the
    // current period is set back (as an earlier build's save did): nothing is carried twice.
    void systemParametersAcrossClose_data() { TestDatabase::addEngineRows(); }
    // Connects the client, opens the parameter window, then closes the period at a second
    // connection. Saving the window afterwards must leave the periods as the close left them.
    // Setting the current period back and closing again must be refused, and the carried totals
    // must not change.
    void systemParametersAcrossClose()
    {
        QUENDAL_ENGINE(e);
        MonthFixture::Month fixture(e);
        Connection &c = fixture.c;
        c.execute("insert into tbsysmsg(f_csmc,f_csz) values (?,?)",
                  {"DW_DWMC", QStringLiteral("测试单位")});
        writeServerConfig(fixture.db.config());
        TFrmMain frm;
        connectMain(frm);
        QVERIFY(MainConnectionOpen());
        const QString period = ReadSysParam(c, "JB_DQNY");
        // The period after the current one, as a month close moves it.
        const QString next = MonthClose::nextPeriod(period);
        TFrmSystemConfig dlg;
        dlg.show();
        // The window shows the period as it read it when it opened, before the close at the other
        // workstation.
        QCOMPARE(dlg.EdtDqny->text(), period);

        // A second connection to the same database stands for the other workstation.
        const std::unique_ptr<Connection> other = fixture.db.openAnother();
        MessageHook hook;
        hook.defaultAnswer = Messages::IdYes;
        auto closeAtOther = [&] {
            // The window is on the stack, so deleting it on close would delete it twice.
            TMonthrollForm w(*other, "0000");
            w.setAttribute(Qt::WA_DeleteOnClose, false);
            w.show();
            // Cleared before the click, so lastText and texts hold only what this close showed.
            hook.clear();
            w.BtnClose->click();
        };
        closeAtOther();
        QVERIFY2(hook.lastText().startsWith(TMonthrollForm::closedText(next)),
                 qPrintable(hook.lastText()));
        // Counts and sums the opening rows of a period into one "count/sum" string; comparing the
        // string before and after shows whether anything was carried again.
        const QString openings = "select count(*) || '/' || sum(f_qczl) from tbhj_staffmonthweight "
                                 "where f_zq = ?";
        const QString carried = c.scalar(openings, {next}).toString();

        dlg.EdtDwmc->setText(QStringLiteral("金匠工坊"));
        dlg.BtnSave->click();
        QCOMPARE(dlg.result(), int(QDialog::Accepted));
        QCOMPARE(ReadSysParam(c, "DW_DWMC"), QStringLiteral("金匠工坊"));
        // The save wrote the company name, yet the periods remain what the close at the other
        // connection set.
        QCOMPARE(ReadSysParam(c, "JB_DQNY"), next);
        QCOMPARE(ReadSysParam(c, "JB_QYNY"), period);

        // Sets the current period back behind the client's back, the case where a second close
        // would carry the same month twice.
        c.execute("update tbsysmsg set f_csz = ? where f_csmc = 'JB_DQNY'", {period});
        closeAtOther();
        // The close is refused with the single already-closed message, and the period stays where
        // it was set.
        QCOMPARE(hook.texts(), QStringList{MonthClose::closedBeforeText(period)});
        QCOMPARE(ReadSysParam(c, "JB_DQNY"), period);
        QCOMPARE(c.scalar(openings, {next}).toString(), carried);
    }

    // Another workstation closes or reopens the period while this client works: the status
    // bar follows at this client's next action. A module window opened (or brought to the
    // front) reads the period again; a slip's save shows the period it read, before its
    // refusal by the period lock shows, and when it saves.
    void periodOfAnotherWorkstation_data() { TestDatabase::addEngineRows(); }
    // The other workstation's close or reopen is imitated by rewriting only the period row.
    // Opening a module, bringing it to the front and saving a slip must each read the period again
    // and show it in the status bar.
    void periodOfAnotherWorkstation()
    {
        QUENDAL_ENGINE(e);
        TestDatabase db(e);
        Connection &c = db.conn();
        SlipFixture::seed(c);
        c.execute("insert into tbsysmsg(f_csmc,f_csz) values (?,?)",
                  {"DW_DWMC", QStringLiteral("测试单位")});
        // The period is taken from the server's clock, so a slip dated today falls in that month.
        const QString month = c.serverNow().toString("yyyyMM");
        const QString next = MonthClose::nextPeriod(month);
        // What a close or reopen at another workstation leaves behind: the period moved.
        const std::unique_ptr<Connection> other = db.openAnother();
        auto moveAtOther = [&](const QString &period) {
            // Moves only the stored period; none of a real close's other effects take place.
            other->execute("update tbsysmsg set f_csz = ? where f_csmc = 'JB_DQNY'", {period});
        };
        moveAtOther(month);
        writeServerConfig(db.config());
        TFrmMain frm;
        connectMain(frm);
        loginAs(frm, "0001", "");
        const QString label = QStringLiteral("帐务日期:");
        QCOMPARE(frm.panelText(3), label + month);
        // Kept to show at the end that nothing but the period panel changed.
        QStringList expected = panels(frm);

        moveAtOther(next);
        frm.RunModule("Testmodule.dll", "TTestModuleForm");
        QVERIFY(frm.findModuleWindow("TTestModuleForm"));
        QCOMPARE(frm.panelText(3), label + next);
        moveAtOther(month);
        // A second call does not open another window; it brings the open one to the front and
        // still reads the period again.
        frm.RunModule("Testmodule.dll", "TTestModuleForm"); // the open window to the front
        QCOMPARE(frm.MdiArea->subWindowList().size(), 1);
        QCOMPARE(frm.panelText(3), label + month);

        // A return slip as the window holds it once typed, on this client's connection.
        const auto slip = std::make_unique<TBackslipForm>(*MainConnection, OperatorCode);
        slip->show();
        slip->GridHead->setCells(1, 0, "S01");
        slip->GridTemp->setCells(0, 1, "M1");
        slip->GridTemp->setCells(3, 1, "G1");
        slip->GridTemp->setCells(6, 1, "1");
        PeriodAtMessages messages(frm);
        // No is the answer to any question asked, which leaves the slip saved but not approved.
        messages.defaultAnswer = Messages::IdNo; // saved unapproved
        moveAtOther(next);
        slip->tbSave->trigger();
        // With the period moved on, the save shows only the period-mismatch message. While that
        // message is up the panel already shows the new period, and no slip row is written.
        QCOMPARE(messages.texts(), QStringList{SlipBook::periodMismatchText()});
        QCOMPARE(messages.panels, QStringList{label + next});
        QCOMPARE(SlipFixture::count(c, "select count(*) from tbnote_tlzb"), 0);

        moveAtOther(month);
        messages.clear();
        messages.panels.clear();
        // With the period moved back, the save gets as far as the approval question. The panel
        // shows the restored month at that point, and exactly one slip row is stored for it.
        slip->tbSave->trigger();
        QCOMPARE(messages.texts(), QStringList{QStringLiteral("是否现在就审核该单据？")});
        QCOMPARE(messages.panels, QStringList{label + month});
        QCOMPARE(SlipFixture::count(c, "select count(*) from tbnote_tlzb where f_zq = ?", {month}),
                 1);
        // The rest of the status bar is as it was.
        expected[3] = label + month;
        QCOMPARE(panels(frm), expected);
    }

    // A code matches whatever its case and any trailing blank, while a password must match
    // exactly. Only type-1 staff and the administrator "0000" may log in, and codes containing
    // quotes are refused like any other unknown code. The panel column is what the operator panel
    // shows afterwards.
    void login_data()
    {
        QTest::addColumn<QString>("engine");
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("message"); // empty: logged in
        QTest::addColumn<QString>("panel");
        const QString refused = "密码错误或工号不存在！";
        TestDatabase::addEngineRows([&](const TestDatabase::EngineRow &row) {
            row("admin with empty password") << "0000"
                                             << ""
                                             << ""
                                             << "操作员:0000 管理员";
            row("admin with a password") << "0000"
                                         << "x" << refused << "操作员:";
            row("operator") << "A01"
                            << "Secret"
                            << ""
                            << "操作员:A01 张三";
            row("code in other case") << "a01"
                                      << "Secret"
                                      << ""
                                      << "操作员:A01 张三";
            row("trailing blank") << "A01 "
                                  << "Secret"
                                  << ""
                                  << "操作员:A01 张三";
            row("password in other case") << "A01"
                                          << "secret" << refused << "操作员:";
            row("wrong password") << "A01"
                                  << "Secrets" << refused << "操作员:";
            row("staff of type 2") << "B02"
                                   << "pw" << refused << "操作员:";
            row("unknown code") << "Z99"
                                << "" << refused << "操作员:";
            row("empty code") << ""
                              << "Secret"
                              << "工号不能为空！"
                              << "操作员:";
            row("quote in code") << "A01'"
                                 << "Secret" << refused << "操作员:";
            row("injection in code") << "' or '1'='1"
                                     << "" << refused << "操作员:";
            row("injection in password") << "A01"
                                         << "' or '1'='1" << refused << "操作员:";
            row("injection in both") << "x' or '1'='1' --"
                                     << "' or '1'='1" << refused << "操作员:";
        });
    }
    // Runs the login dialog once per row through the begin-work command, then checks the message
    // shown, the operator panel, OperatorCode and that the staff table did not change.
    void login()
    {
        QUENDAL_ENGINE(e);
        QFETCH(QString, code);
        QFETCH(QString, password);
        QFETCH(QString, message);
        QFETCH(QString, panel);
        TestDatabase db(e);
        completeParams(db.conn());
        addStaff(db.conn(), "A01", "张三", "Secret", 1);
        addStaff(db.conn(), "B02", "李四", "pw", 2);
        writeServerConfig(db.config());
        TFrmMain frm;
        connectMain(frm);
        MessageHook messages;
        QStringList codes;
        QString keptCode, keptPassword;
        withDialogs(
            [&](QDialog *d) {
                // Records every code the dropdown offers, so the test can check that type-2 staff
                // are not listed.
                auto *cmb = d->findChild<QComboBox *>("CmbGh");
                for (int i = 0; i < cmb->count(); ++i)
                    codes << cmb->itemText(i);
                d->findChild<QComboBox *>("CmbGh")->setEditText(code);
                d->findChild<QLineEdit *>("EdtKl")->setText(password);
                d->findChild<QPushButton *>("BtnOk")->click();
                // Read after OK; a refused login must leave both texts as they were typed.
                keptCode = cmb->currentText();
                keptPassword = d->findChild<QLineEdit *>("EdtKl")->text();
                // A refused login leaves the dialog open, so Cancel ends it and withDialogs can
                // return.
                if (d->result() != QDialog::Accepted)
                    d->findChild<QPushButton *>("BtnCancel")->click();
                return d->result();
            },
            [&] { frm.MnuBeginOprateClick(); });
        codes.sort();
        QCOMPARE(codes, QStringList({"0000", "A01"}));
        if (!message.isEmpty()) { // a refused login keeps both texts
            QCOMPARE(keptCode, code);
            QCOMPARE(keptPassword, password);
        }
        QCOMPARE(messages.texts(), message.isEmpty() ? QStringList() : QStringList{message});
        QCOMPARE(frm.panelText(4), panel);
        // OperatorCode is the code as typed, without its blanks but keeping its case. The "a01"
        // row therefore yields "a01", while the panel shows the stored "A01".
        QCOMPARE(OperatorCode, message.isEmpty() ? code.trimmed() : QString());
        // Nothing was changed by the typed texts.
        QCOMPARE(db.conn().scalar("select count(*) from tbzyda").toInt(), 3);
        QVERIFY(!Password::verify(
            db.conn().scalar("select f_zykl from tbzyda where f_zybm = ?", {"A01"}).toString(),
            "x"));
        // The administrator's stored password stays empty, which is why the empty password logs
        // in.
        QCOMPARE(
            db.conn().scalar("select f_zykl from tbzyda where f_zybm = ?", {"0000"}).toString(),
            QString());
    }

    void loginKeys_data() { TestDatabase::addEngineRows(); }
    // Types the administrator code and presses Enter in the code field, then presses Enter in the
    // password field.
    void loginKeys()
    {
        QUENDAL_ENGINE(e);
        TestDatabase db(e);
        completeParams(db.conn());
        writeServerConfig(db.config());
        TFrmMain frm;
        connectMain(frm);
        QWidget *startFocus = nullptr, *afterEnter = nullptr;
        bool openAfterEnter = false;
        withDialogs(
            [&](QDialog *d) {
                auto *f = qobject_cast<TFrmLoginSystem *>(d);
                startFocus = f->focusWidget();
                QTest::keyClicks(f->focusWidget(), "0000");
                // Enter in the code field only moves the focus to OK; the dialog must still be
                // open afterwards.
                QTest::keyClick(f->focusWidget(), Qt::Key_Return); // consumed, focus moves on
                openAfterEnter = f->isVisible();
                afterEnter = f->focusWidget();
                f->EdtKl->setFocus();
                QTest::keyClick(f->EdtKl, Qt::Key_Return); // Enter in the password logs in
                return d->result();
            },
            [&] { frm.MnuBeginOprateClick(); });
        QCOMPARE(OperatorCode, QStringLiteral("0000"));
        // The focus may be on the editable combo box or on its line edit.
        QVERIFY(startFocus == frm.FrmLoginSystem->CmbGh ||
                startFocus == frm.FrmLoginSystem->CmbGh->lineEdit());
        QVERIFY(openAfterEnter);
        QCOMPARE(afterEnter, frm.FrmLoginSystem->BtnOk);
        // Logged in: the begin command does nothing.
        const int shown =
            withDialogs([](QDialog *d) { return d->result(); }, [&] { frm.MnuBeginOprateClick(); });
        QCOMPARE(shown, 0);
    }

    // While connected, the window shows what is stored and, for what is not, the
    // connection's own values: 确定 keeps the client on its database.
    void serverSettingsWhileConnected_data() { TestDatabase::addEngineRows(); }
    void serverSettingsWhileConnected()
    {
        QUENDAL_ENGINE(e);
        TestDatabase db(e);
        completeParams(db.conn());
        writeServerConfig(db.config());
        TFrmMain frm;
        connectMain(frm);
        QVERIFY(MainConnectionOpen());
        // Deleting these stored values makes the window fall back to the open connection's own
        // values for them.
        Registry reg(QString::fromLatin1(ServerConfigKey));
        reg.deleteValue("DatabaseName");
        reg.deleteValue("ServerName");
        {
            TFrmServerConfig dlg;
            QCOMPARE(dlg.EdtServerName->text(), db.config().ServerName);
            QCOMPARE(dlg.EdtDatabaseName->text(), db.config().DatabaseName);
            QCOMPARE(dlg.EdtLoginName->text(), db.config().LoginName);
            dlg.BtnOk->click();
        }
        // OK stores the values shown, so the client stays on the database it is using.
        QCOMPARE(ReadServerConfig("Quendal").DatabaseName, db.config().DatabaseName);
        // A value stored is shown as stored.
        reg.writeString("DatabaseName", "Other");
        {
            TFrmServerConfig dlg;
            QCOMPARE(dlg.EdtDatabaseName->text(), QStringLiteral("Other"));
        }
    }

    void turnOfWorkAndConnection_data() { TestDatabase::addEngineRows(); }
    // Checks the two connection commands and their enabled state. Ending the turn of work logs out
    // and closes every module window but keeps the connection. Disconnecting also logs out and
    // clears the panels. Connecting again restores the company name.
    void turnOfWorkAndConnection()
    {
        QUENDAL_ENGINE(e);
        TestDatabase db(e);
        completeParams(db.conn());
        writeServerConfig(db.config());
        TFrmMain frm;
        QAction *mnuConnect = frm.action("MnuConection");
        QAction *mnuDisconnect = frm.action("MnuDisConnection");
        QVERIFY(mnuConnect->isEnabled() && mnuDisconnect->isEnabled());
        connectMain(frm);
        // Both commands stay enabled, because connecting through ConnectServer does not touch
        // them.
        QVERIFY(mnuConnect->isEnabled() &&
                mnuDisconnect->isEnabled()); // ConnectServer alone changes neither
        {
            // Connecting while connected says so and keeps the connection.
            MessageHook messages;
            mnuConnect->trigger();
            QCOMPARE(messages.texts(),
                     QStringList{QStringLiteral(
                                     "已经连接到数据库“%1”。如要连接其他数据库，请先断开服务器。")
                                     .arg(db.config().DatabaseName)});
            QVERIFY(MainConnectionOpen());
        }
        loginAs(frm, "0000", "");
        frm.OpenModule("Testmodule.dll", "TTestModuleForm");
        QVERIFY(frm.findModuleWindow("TTestModuleForm"));

        // Ends the turn of work: the operator is cleared and the module windows close, but the
        // connection stays open.
        frm.MnuEndOprateClick();
        QVERIFY(OperatorCode.isEmpty());
        QCOMPARE(frm.panelText(4), QStringLiteral("操作员:"));
        QVERIFY(!frm.findModuleWindow("TTestModuleForm"));
        // The windows are deleted later, so the count is polled until none is left.
        QTRY_COMPARE(liveModuleWindows(), 0);
        QVERIFY(MainConnectionOpen());

        loginAs(frm, "0000", "");
        frm.OpenModule("Testmodule.dll", "TTestModuleForm");
        frm.MnuDisConnectionClick();
        QVERIFY(!MainConnectionOpen());
        QVERIFY(OperatorCode.isEmpty());
        // The labels with ASCII colons, as the client writes them, not the design labels.
        QCOMPARE(panels(frm), QStringList({"数据库名称:", "",
                                           "系统日期:", "帐务日期:", "操作员:", "使用单位:"}));
        QTRY_COMPARE(liveModuleWindows(), 0);
        QTRY_VERIFY(frm.MdiArea->subWindowList().isEmpty());
        // Connect is enabled and disconnect disabled; the real connect command at 1008 turns both
        // round.
        QVERIFY(mnuConnect->isEnabled() && !mnuDisconnect->isEnabled());

        frm.MnuConectionClick();
        QVERIFY(MainConnectionOpen());
        QVERIFY(!mnuConnect->isEnabled() && mnuDisconnect->isEnabled());
        QCOMPARE(frm.panelText(5), QStringLiteral("使用单位:测试单位"));
        // Connecting while connected changes nothing but says so.
        MessageHook messages;
        frm.MnuConectionClick();
        QVERIFY(MainConnectionOpen());
        // A second connect keeps the connection and shows a single message.
        QCOMPARE(messages.messages.size(), 1);
    }

    // The server drops the workstation's session: the next command says so once, and
    // "连接服务器" reconnects without restarting the client.
    void reconnectAfterTheServerDropsTheSession()
    {
        QString why;
        if (!TestDatabase::available("postgresql", &why)) {
            if (TestDatabase::postgresRequired())
                QFAIL(qPrintable(why));
            QSKIP(qPrintable(why));
        }
        TestDatabase db("postgresql");
        completeParams(db.conn());
        writeServerConfig(db.config());
        TFrmMain frm;
        connectMain(frm);
        loginAs(frm, "0000", "");
        QCOMPARE(OperatorCode, QStringLiteral("0000"));
        // The backend process of the client's main connection, which the fixture's own connection
        // then ends.
        const int pid = MainConnection->scalar("select pg_backend_pid()").toInt();
        QVERIFY(db.conn().scalar("select pg_terminate_backend(?)", {pid}).toBool());
        // Waits until the server has actually removed the session.
        QTRY_COMPARE(
            db.conn().scalar("select count(*) from pg_stat_activity where pid = ?", {pid}).toInt(),
            0);

        // The next command that reads the database, from the event loop as a user's click.
        MessageHook messages;
        // Rejects any dialog that the command would open.
        ModalHook modal([](QDialog *) { return int(QDialog::Rejected); });
        // Queued, so the command runs from the event loop as a real click does. The message that
        // the connection was lost must be a single error, after which the main connection counts
        // as closed.
        QMetaObject::invokeMethod(frm.action("MnuXtcssz"), &QAction::trigger, Qt::QueuedConnection);
        QCoreApplication::processEvents();
        QCOMPARE(messages.messages.size(), 1);
        QCOMPARE(messages.messages.at(0).kind, QStringLiteral("error"));
        QVERIFY2(messages.lastText().startsWith(QStringLiteral("与数据库服务器的连接已断开")),
                 qPrintable(messages.lastText()));
        QVERIFY(!MainConnectionOpen());

        // Later commands meet the closed connection; the connect command reconnects.
        messages.clear();
        // Once closed, every later command shows the ordinary disconnected message.
        frm.action("MnuXtcssz")->trigger();
        QCOMPARE(messages.texts(), QStringList{"服务器的连接被断开，请重新连接。"});
        messages.clear();
        frm.action("MnuConection")->trigger();
        QVERIFY(MainConnectionOpen());
        QCOMPARE(messages.texts(), QStringList());
        QCOMPARE(frm.panelText(5), QStringLiteral("使用单位:测试单位"));
        // A new backend shows that this is a fresh session, and the unqualified ReadSysParam reads
        // through it.
        QVERIFY(MainConnection->scalar("select pg_backend_pid()").toInt() != pid);
        QCOMPARE(ReadSysParam("JB_KPDH"), QStringLiteral("AAA"));
    }

    void changePassword_data() { TestDatabase::addEngineRows(); }
    // Logs in with the code in lower case and changes the password several ways through the
    // change-password dialog. The stored hash is checked after each change.
    void changePassword()
    {
        QUENDAL_ENGINE(e);
        TestDatabase db(e);
        completeParams(db.conn());
        addStaff(db.conn(), "A01", "张三", "Old1", 1);
        writeServerConfig(db.config());
        TFrmMain frm;
        connectMain(frm);
        loginAs(frm, "a01", "Old1");
        QCOMPARE(OperatorCode, QStringLiteral("a01"));
        const QString before =
            db.conn().scalar("select f_zykl from tbzyda where f_zybm = ?", {"A01"}).toString();

        // OK without touching the field writes nothing; the stored value is never shown.
        QStringList shown;
        withDialogs(
            [&](QDialog *d) {
                auto *f = qobject_cast<TFrmChangePass *>(d);
                // Code as typed at login, name, the password field (which starts empty), whether
                // it echoes as a password, and its maximum length.
                shown = {f->EdtGh->text(), f->EdtMc->text(), f->EdtKl->text(),
                         QString::number(f->EdtKl->echoMode() == QLineEdit::Password),
                         QString::number(f->EdtKl->maxLength())};
                f->BtnOk->click();
                return d->result();
            },
            [&] { frm.MnuChangePasswordClick(); });
        QCOMPARE(shown, QStringList({"a01", "张三", "", "1", "20"}));
        // An untouched field writes nothing, so the stored value is unchanged.
        QCOMPARE(db.conn().scalar("select f_zykl from tbzyda where f_zybm = ?", {"A01"}).toString(),
                 before);

        withDialogs(
            [&](QDialog *d) {
                auto *f = qobject_cast<TFrmChangePass *>(d);
                f->EdtKl->setFocus();
                // The quote checks that the password is stored as typed; Enter in the field
                // accepts the dialog.
                QTest::keyClicks(f->EdtKl, "New'Pw");
                QTest::keyClick(f->EdtKl, Qt::Key_Return);
                return d->result();
            },
            [&] { frm.MnuChangePasswordClick(); });
        const QString stored =
            db.conn().scalar("select f_zykl from tbzyda where f_zybm = ?", {"A01"}).toString();
        // The password is stored as an Argon2id hash that contains no trace of the plain text;
        // only the new password logs in.
        QVERIFY(stored.startsWith("$argon2id$"));
        QVERIFY(!stored.contains("New'Pw"));
        QVERIFY(CheckLogin(db.conn(), "A01", "New'Pw").found);
        QVERIFY(!CheckLogin(db.conn(), "A01", "Old1").found);

        // Cancel writes nothing; an emptied field stores "no password".
        withDialogs(
            [&](QDialog *d) {
                auto *f = qobject_cast<TFrmChangePass *>(d);
                QTest::keyClicks(f->EdtKl, "zzz");
                f->BtnCancel->click();
                return d->result();
            },
            [&] { frm.MnuChangePasswordClick(); });
        // After Cancel the earlier password still works.
        QVERIFY(CheckLogin(db.conn(), "A01", "New'Pw").found);
        withDialogs(
            [&](QDialog *d) {
                auto *f = qobject_cast<TFrmChangePass *>(d);
                QTest::keyClicks(f->EdtKl, "a");
                // The field is edited but left empty. Unlike an untouched field this stores an
                // empty value, and an empty password then logs in.
                QTest::keyClick(f->EdtKl, Qt::Key_Backspace);
                f->BtnOk->click();
                return d->result();
            },
            [&] { frm.MnuChangePasswordClick(); });
        QCOMPARE(db.conn().scalar("select f_zykl from tbzyda where f_zybm = ?", {"A01"}).toString(),
                 QString());
        QVERIFY(CheckLogin(db.conn(), "A01", "").found);
    }

    // --help and --version need no display; the usage names the program as it was called.
    void commandLineWithoutDisplay_data()
    {
        QTest::addColumn<QString>("called");
        QTest::addColumn<QString>("argument");
        QTest::addColumn<QString>("output");
        QTest::newRow("help") << "Quendal"
                              << "--help"
                              << "用法：Quendal ";
        QTest::newRow("help by launcher") << "quendal"
                                          << "--help"
                                          << "用法：quendal ";
        QTest::newRow("version") << "quendal"
                                 << "--version"
                                 << "Quendal ";
    }
    void commandLineWithoutDisplay()
    {
        QFETCH(QString, called);
        QFETCH(QString, argument);
        QFETCH(QString, output);
        QTemporaryDir dir;
        const QString program = dir.filePath(called);
        // A symbolic link with the row's name lets the program see that name in argv[0].
        QVERIFY(QFile::link(QStringLiteral(QUENDAL_CLIENT), program));
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // Without these variables no graphical platform can start, so the options must be answered
        // before any window system is needed.
        for (const char *name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
            env.remove(QString::fromLatin1(name));
        p.setProcessEnvironment(env);
        p.start(program, {argument});
        // Waits up to thirty seconds; the run must end normally with code 0, the expected output
        // and nothing on standard error.
        QVERIFY(p.waitForFinished(30000));
        const QString out = QString::fromUtf8(p.readAllStandardOutput());
        QCOMPARE(p.exitStatus(), QProcess::NormalExit);
        QCOMPARE(p.exitCode(), 0);
        QVERIFY2(out.startsWith(output), qPrintable(out));
        QVERIFY2(p.readAllStandardError().isEmpty(), qPrintable(out));
    }
};

QUENDAL_SHELL_TEST_MAIN(TstShell)
#include "tst_shell.moc"
