/*
 * Drives the shell's main window through Qt Test: the menu and toolbar layout, the help and about
 * texts, opening module windows from plug-in files, the login and administrator guards on module
 * commands, the hidden maintenance gesture, the quit question and the order of unloading at
 * shut-down. Most tests run once per database engine row and build a Client, which fills
 * parameters and an operator into a test database and connects a main window. What the plug-in saw
 * is read back from the testModuleLog property the test module writes. init empties that property
 * and the settings before each test.
 */
#include "HelpWindow.h"
#include "Pictures.h"
#include "ShellFixture.h"
#include "TFrmAbout.h"

#include <QLabel>
#include <QLibrary>
#include <QMenuBar>
#include <QMouseEvent>
#include <QScreen>
#include <QTemporaryDir>
#include <QToolBar>

using namespace ShellFixture;

// The main window: menu and toolbar, the module commands' guard, the loader and the
// unloading at shut-down, driven with the test plug-in "Testmodule.dll".
class TstMainWindow : public QObject
{
    Q_OBJECT

    // A connected main window over a database with complete parameters and two operators.
    struct Client
    {
        // Database content and server config are written first, then the new window is connected
        // against them by connectMain.
        explicit Client(const QString &engine) : db(engine)
        {
            completeParams(db.conn());
            addStaff(db.conn(), "A01", "张三", "pw", 1);
            writeServerConfig(db.config());
            frm = std::make_unique<TFrmMain>();
            connectMain(*frm);
        }
        TestDatabase db;
        std::unique_ptr<TFrmMain> frm;
    };

    // Reads back the lines the plug-in appended; init resets the list so each test sees only its
    // own.
    static QStringList log() { return qApp->property("testModuleLog").toStringList(); }

    // A hidden action counts as disabled too: only a shown one is marked disabled.
    static QString state(const QAction *a)
    {
        if (!a->isVisible())
            return " (hidden)";
        return a->isEnabled() ? "" : " (disabled)";
    }

    // Flattens a menu into item texts, walking submenus depth-first and prefixing each with its
    // title and " ▸ ". Separators are skipped, so a submenu 材料入库管理 holding 材料入库单录入 yields "材料入库管理
    // ▸ 材料入库单录入".
    static QStringList entries(const QMenu *menu, const QString &prefix = QString())
    {
        QStringList out;
        for (QAction *a : menu->actions()) {
            if (a->isSeparator())
                continue;
            if (a->menu())
                out << entries(a->menu(), prefix + a->text() + " ▸ ");
            else
                out << prefix + a->text() + state(a);
        }
        return out;
    }

private slots:
    void init()
    {
        clearSettings();
        qApp->setProperty("testModuleLog", QStringList());
    }

    void menuAndToolbar()
    {
        TFrmMain frm;
        QCOMPARE(frm.windowTitle(), QStringLiteral("Brennvik珠宝加工管理系统 2.0"));
        // Over the work area with its frame: the title bar on the screen.
        frm.show();
        // The frame, not just the client area, must lie inside the available screen area and start
        // at its top-left corner.
        const QRect available = frm.screen()->availableGeometry();
        QVERIFY(available.contains(frm.frameGeometry()));
        QCOMPARE(frm.frameGeometry().topLeft(), available.topLeft());
        QStringList menus;
        QVector<QStringList> items;
        // Each top-level menu's text is collected with its flattened items, so items.at(i) belongs
        // to menus.at(i).
        for (QAction *a : frm.menuBar()->actions()) {
            menus << a->text();
            items << entries(a->menu());
        }
        QCOMPARE(menus, QStringList({"我的操作", "业务管理", "统计分析", "基础档案", "窗口(&W)",
                                     "系统维护", "帮助"}));
        QCOMPARE(items.at(0),
                 QStringList({"结束我的操作...", "开始我的操作...", "服务器设置", "断开服务器",
                              "连接服务器", "修改口令", "操作日志", "退出"}));
        QCOMPARE(items.at(1),
                 QStringList({"材料入库管理 ▸ 材料入库单录入",
                              "材料入库管理 ▸ 材料入库单据查询 (disabled)",
                              "材料入库管理 ▸ 材料入库明细查询", "材料加工管理 ▸ 材料加工单录入",
                              "材料加工管理 ▸ 材料加工单据查询 (disabled)",
                              "材料加工管理 ▸ 材料加工明细查询", "员工领料管理 ▸ 员工领料单录入",
                              "员工领料管理 ▸ 员工领料单据查询 (disabled)",
                              "员工领料管理 ▸ 员工领料明细查询", "员工退料管理 ▸ 员工退料单录入",
                              "员工退料管理 ▸ 员工退料单据查询 (disabled)",
                              "员工退料管理 ▸ 员工退料明细查询", "员工领退单录入"}));
        QCOMPARE(items.at(2),
                 QStringList({"材料日数量合计查询", "材料日重量合计查询", "材料月数量合计查询",
                              "材料月重量合计查询", "员工日数量合计查询", "员工日重量合计查询",
                              "员工月数量合计查询", "员工月重量合计查询", "员工应发工资查询",
                              "员工计划损耗查询", "员工工资结算查询"}));
        QCOMPARE(items.at(3), QStringList({"材料类型档案", "材料档案", "工序档案", "工资对照表",
                                           "系统初始化 ▸ 库房初始化", "系统初始化 ▸ 员工初始化"}));
        QCOMPARE(items.at(4), QStringList({"层叠排列窗口", "平铺排列窗口", "排列最小化窗口"}));
        // Hidden entries are still present in the menu; entries() lists them with the "(hidden)"
        // mark from state().
        QCOMPARE(items.at(5), QStringList({"人员分工", "系统参数设置", "在手警戒设置 (hidden)",
                                           "结转下月", "权限档案 (hidden)"}));
        QCOMPARE(items.at(6), QStringList({"帮助主题", "关于..."}));

        QCOMPARE(frm.ToolBar1->windowTitle(), QStringLiteral("工具条"));
        QCOMPARE(frm.ToolBar1->iconSize(), QSize(32, 32));
        QStringList buttons;
        for (QAction *a : frm.ToolBar1->actions())
            buttons << (a->isSeparator() ? QStringLiteral("-") : a->text() + "|" + a->toolTip());
        QCOMPARE(buttons, QStringList({"开始|开始我的操作", "结束|结束我的操作", "-", "入库|入库",
                                       "加工|加工", "领料|领料", "退料|退料", "-", "领退|领退", "-",
                                       "退出|退出系统"}));
        // Each button has its own picture, drawn for 32 pixels and sharp at twice that.
        QVector<QIcon> icons;
        for (QAction *a : frm.ToolBar1->actions())
            if (!a->isSeparator())
                icons << a->icon();
        // Size 64 checks the double-resolution form of each 32-pixel picture.
        for (const QIcon &icon : icons) {
            QVERIFY(Pictures::drawn(icon, 32));
            QVERIFY(Pictures::drawn(icon, 64));
        }
        QVERIFY(Pictures::allDifferent(icons, 32));
        QVERIFY(Pictures::drawn(frm.windowIcon(), 32));

        // The module table: 30 commands, each with its file and window class.
        const auto &table = TFrmMain::moduleTable();
        QCOMPARE(table.size(), 30);
        for (const auto &m : table) {
            // The window class is derived from the file name: "Monthroll.dll" chopped by four
            // characters gives "Monthroll", so its class must be "TMonthrollForm".
            QVERIFY2(m.formClass == "T" + m.file.chopped(4) + "Form", qPrintable(m.file));
            QVERIFY(m.file.endsWith(".dll"));
        }
        QCOMPARE(table.at(28).file, QStringLiteral("Monthroll.dll"));
    }

    // "帮助主题" opens the table of contents; "关于..." names the program, the version of
    // the build, Qt, and the database the client works on, or that it works on none.
    void helpAndAbout_data() { TestDatabase::addEngineRows(); }
    void helpAndAbout()
    {
        QUENDAL_ENGINE(e);
        Client c(e);
        QVERIFY(MainConnectionOpen());
        c.frm->action("MnuHelpTopics")->trigger();
        THelpWindow *help = THelpWindow::of(c.frm.get());
        QVERIFY(help);
        QVERIFY(help->isVisible());
        QCOMPARE(help->currentPage(), THelpWindow::contentsPage());

        // Triggers the about command, reads the four labels from the dialog it shows and closes it
        // with OK. If not exactly one dialog appears the list comes back empty, so the size check
        // fails instead of an index going out of range.
        auto about = [&] {
            QStringList texts;
            const int shown = withDialogs(
                [&](QDialog *d) {
                    for (const char *name : {"LblProgram", "LblVersion", "LblQt", "LblDatabase"})
                        texts << d->findChild<QLabel *>(name)->text();
                    d->findChild<QPushButton *>("BtnOk")->click();
                    return d->result();
                },
                [&] { c.frm->action("MnuAbout")->trigger(); });
            return shown == 1 ? texts : QStringList();
        };
        const QStringList texts = about();
        QCOMPARE(texts.size(), 4);
        QCOMPARE(texts.at(0), QStringLiteral("Brennvik珠宝加工管理系统"));
        QCOMPARE(texts.at(1), QStringLiteral("版本：" QUENDAL_EXPECTED_VERSION));
        QCOMPARE(texts.at(2), QStringLiteral("Qt 版本：") + QString::fromLatin1(qVersion()));
        const ServerConfig &config = c.db.config();
        // SQLite ends the text with its file path; PostgreSQL names server and database in a fixed
        // sentence.
        if (e == QLatin1String("sqlite")) {
            QVERIFY2(texts.at(3).contains("SQLite"), qPrintable(texts.at(3)));
            QVERIFY2(texts.at(3).endsWith(Connection::sqliteFilePath(config)),
                     qPrintable(texts.at(3)));
        } else {
            QCOMPARE(texts.at(3), QStringLiteral("数据库：PostgreSQL，服务器 %1，数据库 %2")
                                      .arg(config.ServerName, config.DatabaseName));
        }
        c.frm->MnuDisConnectionClick();
        // value(3) yields an empty string if about() returned an empty list, so a missing dialog
        // fails the comparison rather than the access.
        QCOMPARE(about().value(3), QStringLiteral("数据库：未连接"));
    }

    void openModuleOnce_data() { TestDatabase::addEngineRows(); }
    void openModuleOnce()
    {
        QUENDAL_ENGINE(e);
        Client c(e);
        TFrmMain &frm = *c.frm;
        frm.resize(1000, 700);
        frm.show();
        // The expected module geometry is built from the MDI viewport size, so the window is shown
        // and its pending events processed first.
        QVERIFY(QTest::qWaitForWindowExposed(&frm));
        QCoreApplication::processEvents();
        loginAs(frm, "a01", "pw");
        MessageHook messages;

        // Opened in upper case and looked up in lower case: the lookup ignores case, and DllList
        // keeps the spelling of the first open.
        frm.OpenModule("Testmodule.dll", "TTESTMODULEFORM");
        QWidget *first = frm.findModuleWindow("ttestmoduleform");
        QVERIFY(first);
        QCOMPARE(QString(first->metaObject()->className()), QStringLiteral("TTestModuleForm"));
        QCOMPARE(first->findChild<QLabel *>("LblOperator")->text(), QStringLiteral("a01"));
        auto *sub = qobject_cast<QMdiSubWindow *>(first->parentWidget());
        QVERIFY(sub);
        const QSize area = frm.MdiArea->viewport()->size();
        // A new module window fills the viewport less 4 pixels in width and 67 in height; a
        // 996×650 viewport, for example, gives a 992×583 sub-window at the origin.
        QCOMPARE(sub->geometry(), QRect(0, 0, area.width() - 4, area.height() - 67));
        // The module window carries the system's icon.
        QCOMPARE(Pictures::image(sub->windowIcon(), 16), Pictures::image(frm.windowIcon(), 16));
        // Opening again with other letter case reuses both the window and the loaded file: still
        // one sub-window and one DllList entry.
        frm.OpenModule("Testmodule.dll", "TTestModuleForm");
        QCOMPARE(frm.MdiArea->subWindowList().size(), 1);
        QCOMPARE(frm.findModuleWindow("TTestModuleForm"), first);
        QCOMPARE(DllList.size(), 1);
        QCOMPARE(DllList.at(0).FormClass, QStringLiteral("TTESTMODULEFORM"));
        QVERIFY(messages.messages.isEmpty());

        // The window menu lists it.
        QMenu *windowMenu = frm.findChild<QMenu *>("MnuWindow");
        // Emitting aboutToShow makes the window menu rebuild its list of windows, numbered from &1
        // with each window's title.
        emit windowMenu->aboutToShow();
        QCOMPARE(windowMenu->actions().last()->text(), QStringLiteral("&1 测试模块"));

        // The window frees itself when closed; the next command makes a new one.
        first->close();
        // Deletion on close is deferred, so the count is polled until the destructor has run.
        QTRY_COMPARE(liveModuleWindows(), 0);
        QTRY_VERIFY(frm.MdiArea->subWindowList().isEmpty());
        QVERIFY(!frm.findModuleWindow("TTestModuleForm"));
        // The file stays loaded: the fresh window comes from the same DllList entry, and the log
        // gains its second open line.
        frm.OpenModule("Testmodule.dll", "TTestModuleForm");
        QVERIFY(frm.findModuleWindow("TTestModuleForm"));
        QCOMPARE(liveModuleWindows(), 1);
        QCOMPARE(DllList.size(), 1);
        QCOMPARE(
            log().filter(QRegularExpression("^open operator=a01 client=1 connection=open$")).size(),
            2);
    }

    void guardOfModuleCommands_data() { TestDatabase::addEngineRows(); }
    void guardOfModuleCommands()
    {
        QUENDAL_ENGINE(e);
        Client c(e);
        TFrmMain &frm = *c.frm;
        MessageHook messages;
        // A module command whose file is not there (the built plug-ins may be copied beside
        // the tests): the guard first, then the loader's message.
        QAction module;
        // A bare action wired to RunModule lets the guard be triggered like a menu command, for a
        // file that cannot be found.
        QObject::connect(&module, &QAction::triggered, &frm,
                         [&frm] { frm.RunModule("Missing.dll", "TMissingForm"); });

        // Nobody logged in: the login window; cancelling leaves the command without effect.
        int shown = withDialogs(
            [](QDialog *d) {
                d->findChild<QPushButton *>("BtnCancel")->click();
                return d->result();
            },
            [&] { module.trigger(); });
        QCOMPARE(shown, 1);
        QVERIFY(messages.messages.isEmpty());
        QVERIFY(DllList.isEmpty());

        // Logging in there goes on with the command; the file cannot be loaded.
        shown = withDialogs([](QDialog *d) { return loginHandler(d, "0000", ""); },
                            [&] { module.trigger(); });
        QCOMPARE(shown, 1);
        QCOMPARE(messages.texts(), QStringList{"装载动态链接库Missing.dll时错误!"});
        QVERIFY(DllList.isEmpty());

        // A file without the entry stays loaded and recorded.
        messages.clear();
        // A file that loads but lacks the entry gives the internal-error message yet is kept in
        // DllList, so opening it again adds no entry.
        frm.OpenModule("Noentry.dll", "TNoentryForm");
        QCOMPARE(messages.texts(), QStringList{"动态链接库Noentry.dll内部错误!"});
        QCOMPARE(DllList.size(), 1);
        frm.OpenModule("Noentry.dll", "TNoentryForm");
        QCOMPARE(DllList.size(), 1);

        // A closed connection stops every guarded command, operator or not.
        messages.clear();
        // With the connection closed, each of the four guarded commands shows the disconnection
        // message instead of a dialog, and the operator from the earlier login stays set.
        MainConnection->close();
        shown = withDialogs([](QDialog *d) { return d->result(); },
                            [&] {
                                module.trigger();
                                frm.action("MnuChangePassword")->trigger();
                                frm.action("MnuXtcssz")->trigger();
                                frm.action("MnuBeginOprate")->trigger();
                            });
        QCOMPARE(shown, 0);
        QCOMPARE(messages.texts(), QStringList(4, "服务器的连接被断开，请重新连接。"));
        QCOMPARE(OperatorCode, QStringLiteral("0000"));
    }

    void administrationIsForAdministrators_data() { TestDatabase::addEngineRows(); }
    void administrationIsForAdministrators()
    {
        QUENDAL_ENGINE(e);
        Client c(e);
        TFrmMain &frm = *c.frm;
        MessageHook messages;
        loginAs(frm, "A01", "pw");
        frm.action("MnuStaffrights")->trigger();
        frm.action("MnuPermbook")->trigger();
        frm.action("MnuMonthroll")->trigger();
        // Staff rights, permission book and month roll are refused for A01 before any load is
        // attempted, so DllList stays empty.
        QCOMPARE(messages.texts(), QStringList(3, "只有系统管理员才能使用本模块！"));
        QVERIFY(DllList.isEmpty());
        // Other modules are open to operators.
        messages.clear();
        frm.RunModule("Missing.dll", "TMissingForm");
        QCOMPARE(messages.texts(), QStringList{"装载动态链接库Missing.dll时错误!"});

        // Ending the operation logs A01 out so the administrator can log in.
        frm.MnuEndOprateClick();
        loginAs(frm, "0000", "");
        messages.clear();
        frm.action("MnuStaffrights")->trigger();
        // Past the gate: the loader's turn (the plug-in file may be beside the tests).
        QVERIFY(!messages.texts().contains("只有系统管理员才能使用本模块！"));
    }

    void maintenanceGesture_data() { TestDatabase::addEngineRows(); }
    void maintenanceGesture()
    {
        QUENDAL_ENGINE(e);
        Client c(e);
        TFrmMain &frm = *c.frm;
        loginAs(frm, "0000", "");
        MessageHook messages;
        QWidget *area = frm.MdiArea->viewport();
        // Sends a press straight to the viewport at (10,10) with the given button and modifiers.
        auto press = [&](Qt::MouseButton button, Qt::KeyboardModifiers mods) {
            QMouseEvent ev(QEvent::MouseButtonPress, QPointF(10, 10),
                           area->mapToGlobal(QPointF(10, 10)), button, button, mods);
            QCoreApplication::sendEvent(area, &ev);
        };

        // Right without modifiers, left with Control and right with Control+Shift ask for nothing;
        // only right with Control alone prompts.
        press(Qt::RightButton, Qt::NoModifier);
        press(Qt::LeftButton, Qt::ControlModifier);
        press(Qt::RightButton, Qt::ControlModifier | Qt::ShiftModifier);
        QVERIFY(messages.messages.isEmpty());

        // Queued inputs answer the input prompts in order; with this answer the prompt is the only
        // message shown.
        messages.inputs << "quillfernbato";
        press(Qt::RightButton, Qt::ControlModifier);
        QCOMPARE(messages.messages.size(), 1);
        QCOMPARE(messages.messages.at(0).kind, QStringLiteral("input"));
        QCOMPARE(messages.messages.at(0).caption, QStringLiteral("输入特殊密码"));
        QCOMPARE(messages.messages.at(0).text,
                 QStringLiteral("本模块为维护人员使用，请输入密码："));

        messages.clear();
        messages.inputs << "QuillFernBato";
        // The mixed-case answer matches the default password and opens the window of class
        // TPermbookform.
        press(Qt::RightButton, Qt::ControlModifier);
        QCOMPARE(messages.texts(), QStringList({"本模块为维护人员使用，请输入密码："}));
        QWidget *permbook = frm.findModuleWindow(QStringLiteral("TPermbookform"));
        QVERIFY(permbook);
        permbook->close();
        QTRY_VERIFY(!frm.findModuleWindow(QStringLiteral("TPermbookform")));

        // The password is a setting; the designed value is only its default.
        Registry("Software\\Zorrel\\Quendal\\Maintenance").writeString("MaintenancePass", "Other1");
        messages.clear();
        messages.inputs << "QuillFernBato"
                        << "Other1";
        press(Qt::RightButton, Qt::ControlModifier);
        press(Qt::RightButton, Qt::ControlModifier);
        QCOMPARE(messages.texts(), QStringList({"本模块为维护人员使用，请输入密码：",
                                                "本模块为维护人员使用，请输入密码："}));
        QVERIFY(frm.findModuleWindow(QStringLiteral("TPermbookform")));
    }

    void quitAsks()
    {
        TFrmMain frm;
        frm.show();
        MessageHook messages;
        // The first question, from the toolbar, is answered No and the window stays; the second,
        // from the menu's quit, is answered Yes and closes it.
        messages.answers << Messages::IdNo << Messages::IdYes;
        frm.action("TbtQuit")->trigger();
        QVERIFY(frm.isVisible());
        QCOMPARE(messages.messages.size(), 1);
        QCOMPARE(messages.messages.at(0).text, QStringLiteral("是否退出系统"));
        QCOMPARE(messages.messages.at(0).caption, QStringLiteral("提示窗"));
        QCOMPARE(messages.messages.at(0).buttons, int(Messages::MbYesNo));
        QCOMPARE(messages.messages.at(0).icon, int(Messages::IconInformation));
        frm.action("MnuQuit")->trigger();
        QVERIFY(!frm.isVisible());
        // The close box closes without a question.
        frm.show();
        messages.clear();
        frm.close();
        QVERIFY(!frm.isVisible());
        QVERIFY(messages.messages.isEmpty());
    }

    void shutDownOrder_data() { TestDatabase::addEngineRows(); }
    void shutDownOrder()
    {
        QUENDAL_ENGINE(e);
        Client c(e);
        loginAs(*c.frm, "0000", "");
        MessageHook messages;
        // Found beside the program, whatever the working directory.
        QTemporaryDir elsewhere;
        const QString cwd = QDir::currentPath();
        QDir::setCurrent(elsewhere.path());
        c.frm->OpenModule("Testmodule.dll", "TTestModuleForm");
        QDir::setCurrent(cwd);
        c.frm->OpenModule("Noentry.dll", "TNoentryForm");
        QCOMPARE(liveModuleWindows(), 1);
        QCOMPARE(DllList.size(), 2);

        // Destroying the main window starts the shut-down; afterwards the connection, the DllList
        // entries and the loaded file are all gone.
        c.frm.reset();
        // Window gone while the plug-in still had the client's application, then
        // SetOldApplication, then the file unloaded with the connection still open.
        QCOMPARE(log(),
                 QStringList({"open operator=0000 client=1 connection=open", "close client=1",
                              "unload windows=0 client=0 connection=open"}));
        QVERIFY(!MainConnection);
        QVERIFY(DllList.isEmpty());
        QVERIFY(!Library::moduleHandle("dll\\Testmodule.dll"));
    }

    // Loads the plug-in outside the shell and calls SetOldApplication without ever creating a
    // window. It must return the running application, and the unload probe then logs no windows,
    // client 0 and no connection.
    void setOldApplicationWithoutGetFormOne()
    {
        QLibrary lib(Library::filePath("dll\\Testmodule.dll"));
        QVERIFY2(lib.load(), qPrintable(lib.errorString()));
        auto setOld = reinterpret_cast<QApplication *(*)()>(lib.resolve("SetOldApplication"));
        QVERIFY(setOld);
        QCOMPARE(setOld(), qApp);
        QVERIFY(lib.unload());
        QCOMPARE(log(), QStringList{"unload windows=0 client=0 connection=none"});
    }
};

QUENDAL_SHELL_TEST_MAIN(TstMainWindow)
#include "tst_mainwindow.moc"
