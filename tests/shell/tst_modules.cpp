#include "HelpWindow.h"
#include "ShellFixture.h"

#include <QAction>
#include <QFileInfo>
#include <QPushButton>
#include <QTextBlock>
#include <QTextBrowser>

#include <map>
#include <memory>

using namespace ShellFixture;

// Every plug-in of the client's module table that is built, opened as the user opens
// it: from its menu entry, through the loader, over a connected database with an
// operator logged in.
class TstModules : public QObject
{
    Q_OBJECT

    // The module table's entries whose plug-in file lies in the loader's dll folder.
    static QVector<TFrmMain::Module> builtModules()
    {
        QVector<TFrmMain::Module> out;
        const QString dir = QCoreApplication::applicationDirPath() + QStringLiteral("/dll/");
        for (const TFrmMain::Module &m : TFrmMain::moduleTable()) {
            const QString stem = m.file.left(m.file.lastIndexOf('.'));
            if (QFileInfo::exists(dir + stem + QStringLiteral(".so")))
                out << m;
        }
        return out;
    }

    // A client over a fresh database with an operator logged in.
    struct Client
    {
        explicit Client(const QString &engine) : db(engine)
        {
            completeParams(db.conn());
            addStaff(db.conn(), "A01", QStringLiteral("张三"), "pw", 1);
            writeServerConfig(db.config());
            showMain(frm);
            loginAs(frm, "A01", "pw");
        }
        TestDatabase db;
        MessageHook messages;
        TFrmMain frm;
    };

    // One database per engine serves every row of opensFromMenu: opening a window only
    // adds a log row, which each row counts from where it finds it.
    std::map<QString, std::unique_ptr<TestDatabase>> m_databases;
    TestDatabase &database(const QString &engine)
    {
        std::unique_ptr<TestDatabase> &db = m_databases[engine];
        if (!db) {
            db = std::make_unique<TestDatabase>(engine);
            completeParams(db->conn());
            addStaff(db->conn(), "A01", QStringLiteral("张三"), "pw", 1);
        }
        return *db;
    }

private slots:
    void init() { clearSettings(); }
    void cleanupTestCase() { m_databases.clear(); }

    // F1 in a module window opens the help section of that window, its heading at the top
    // of the help window, whatever control of the window has the focus; the records windows
    // whose keys include F1 (materials, material types, permission codes) show their key
    // notice instead, the client's help staying shut.
    void f1ShowsWindowHelp_data()
    {
        QTest::addColumn<QString>("engine");
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("page"); // a help section, or the class of the key notice
        const QString slips = "slips.html#keys", opening = "slips.html#opening",
                      lines = "queries.html#lines", totals = "queries.html#totals",
                      notice = "TRopInst";
        const QMap<QString, QString> pages{
            {"Stockslip.dll", slips},
            {"Workslip.dll", slips},
            {"Drawslip.dll", slips},
            {"Backslip.dll", slips},
            {"Swapslip.dll", "slips.html#swap"},
            {"Storeopening.dll", opening},
            {"Staffopening.dll", opening},
            {"Stocklines.dll", lines},
            {"Worklines.dll", lines},
            {"Drawlines.dll", lines},
            {"Backlines.dll", lines},
            {"Matdaycount.dll", totals},
            {"Matdayweight.dll", totals},
            {"Matmonthcount.dll", totals},
            {"Matmonthweight.dll", totals},
            {"Staffdaycount.dll", totals},
            {"Staffdayweight.dll", totals},
            {"Staffmonthcount.dll", totals},
            {"Staffmonthweight.dll", totals},
            {"Staffpay.dll", totals},
            {"Stafflossplan.dll", totals},
            {"Staffsettle.dll", "queries.html#settle"},
            {"Worklogview.dll", "queries.html#log"},
            {"Mattypebook.dll", notice},
            {"Matbook.dll", notice},
            {"Stepbook.dll", "records.html#step"},
            {"Wagegrid.dll", "records.html#wage"},
            {"Permbook.dll", notice},
            {"Staffrights.dll", "records.html#staff"},
            {"Monthroll.dll", "monthend.html#roll"},
        };
        const QVector<TFrmMain::Module> modules = builtModules();
        QVERIFY(!modules.isEmpty());
        TestDatabase::addEngineRows([&](const TestDatabase::EngineRow &row) {
            for (const TFrmMain::Module &m : modules)
                row(m.file) << m.file << pages.value(m.file);
        });
    }
    void f1ShowsWindowHelp()
    {
        QUENDAL_ENGINE(e);
        QFETCH(QString, file);
        QFETCH(QString, page);
        QVERIFY2(!page.isEmpty(), "no help section expected for this window");
        const QString stem = file.left(file.lastIndexOf('.'));
        TestDatabase &db = database(e);
        writeServerConfig(db.config());
        MessageHook messages;
        TFrmMain frm;
        showMain(frm);
        const bool adminOnly = file == QLatin1String("Staffrights.dll") ||
                               file == QLatin1String("Permbook.dll") ||
                               file == QLatin1String("Monthroll.dll");
        loginAs(frm, adminOnly ? "0000" : "A01", adminOnly ? "" : "pw");
        frm.action("Mnu" + stem)->trigger();
        QMdiSubWindow *sub = frm.MdiArea->activeSubWindow();
        QVERIFY(sub && sub->widget());
        QCOMPARE(messages.texts(), QStringList());
        // The key goes to whatever control of the window has the focus, the client being
        // the active window as it is when the user types.
        frm.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&frm));
        QWidget *target =
            sub->widget()->focusWidget() ? sub->widget()->focusWidget() : sub->widget();
        QStringList dialogs;
        withDialogs(
            [&](QDialog *d) {
                dialogs << d->metaObject()->className();
                d->close();
                return int(QDialog::Rejected);
            },
            [&] { QTest::keyClick(target, Qt::Key_F1); });
        if (!page.contains('#')) { // the window's key notice
            QCOMPARE(dialogs, QStringList{page});
            QVERIFY(!THelpWindow::of(&frm));
            QCOMPARE(messages.texts(), QStringList());
            return;
        }
        QCOMPARE(dialogs, QStringList());
        THelpWindow *help = THelpWindow::of(&frm);
        QVERIFY(help);
        QVERIFY(help->isVisible());
        QCOMPARE(help->currentPage(), page);
        // The section is what the help window shows first: its heading at the top.
        QVERIFY(QTest::qWaitForWindowExposed(help));
        const QTextBlock top = help->Browser->cursorForPosition(QPoint(20, 4)).block();
        QStringList anchors;
        for (auto it = top.begin(); !it.atEnd(); ++it)
            anchors << it.fragment().charFormat().anchorNames();
        QCOMPARE(anchors, QStringList{page.section('#', 1)});
        // The page names the window by its caption.
        QVERIFY2(help->Browser->toPlainText().contains(sub->widget()->windowTitle()) ||
                     help->Browser->toPlainText().contains(sub->widget()->windowTitle().left(4)),
                 qPrintable(sub->widget()->windowTitle()));
        QCOMPARE(messages.texts(), QStringList());
    }

    // A month closed or reopened in its window shows at once in the status bar.
    void monthEndShowsInStatusBar_data() { TestDatabase::addEngineRows(); }
    void monthEndShowsInStatusBar()
    {
        QUENDAL_ENGINE(e);
        if (!QFileInfo::exists(QCoreApplication::applicationDirPath() + "/dll/Monthroll.so"))
            QSKIP("plug-in not built");
        TestDatabase db(e);
        completeParams(db.conn());
        for (const char *name : {"JB_QYNY", "JB_DQNY"})
            db.conn().execute("update tbsysmsg set f_csz = ? where f_csmc = ?", {"202001", name});
        writeServerConfig(db.config());
        MessageHook messages;
        TFrmMain frm;
        showMain(frm);
        loginAs(frm, "0000", "");
        QCOMPARE(frm.panelText(3), QStringLiteral("帐务日期:202001"));
        frm.action("MnuMonthroll")->trigger();
        QWidget *form = frm.findModuleWindow("TMonthrollForm");
        QVERIFY(form);
        messages.clear();
        messages.defaultAnswer = Messages::IdYes;
        form->findChild<QPushButton *>("BtnClose")->click();
        QVERIFY2(messages.lastText().startsWith(QStringLiteral("结转完成")),
                 qPrintable(messages.texts().join('|')));
        QCOMPARE(ReadSysParam(db.conn(), "JB_DQNY"), QStringLiteral("202002"));
        QCOMPARE(frm.panelText(3), QStringLiteral("帐务日期:202002"));
        messages.clear();
        form->findChild<QPushButton *>("BtnReopen")->click();
        QVERIFY2(messages.lastText().startsWith(QStringLiteral("反结转完成")),
                 qPrintable(messages.texts().join('|')));
        QCOMPARE(frm.panelText(3), QStringLiteral("帐务日期:202001"));
    }

    void opensFromMenu_data()
    {
        QTest::addColumn<QString>("engine");
        QTest::addColumn<QString>("entry");
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("formClass");
        const QVector<TFrmMain::Module> modules = builtModules();
        QVERIFY(!modules.isEmpty());
        TestDatabase::addEngineRows([&](const TestDatabase::EngineRow &row) {
            for (const TFrmMain::Module &m : modules)
                row(m.file) << m.entry << m.file << m.formClass;
        });
    }
    void opensFromMenu()
    {
        QUENDAL_ENGINE(e);
        QFETCH(QString, entry);
        QFETCH(QString, file);
        QFETCH(QString, formClass);
        TestDatabase &db = database(e);
        writeServerConfig(db.config());
        MessageHook messages;
        TFrmMain frm;
        showMain(frm);
        QVERIFY(MainConnectionOpen());
        // Staff, permission and month-end windows are for system administrators only.
        const bool adminOnly = file == QLatin1String("Staffrights.dll") ||
                               file == QLatin1String("Permbook.dll") ||
                               file == QLatin1String("Monthroll.dll");
        const QString op = adminOnly ? QStringLiteral("0000") : QStringLiteral("A01");
        loginAs(frm, op, adminOnly ? "" : "pw");
        QCOMPARE(OperatorCode, op);
        const int logRows = db.conn().scalar("select count(*) from Tb_WorkLog").toInt();
        auto entered = [&] {
            return db.conn()
                .scalar("select count(*) from Tb_WorkLog where f_zybm = ? and f_cznr like ?",
                        {op, QStringLiteral("进入%")})
                .toInt();
        };
        const int enteredBefore = entered();
        messages.clear();

        // Opening asks nothing: any dialog would be rejected and recorded.
        QAction *menu = frm.action(QStringLiteral("Mnu") + file.left(file.lastIndexOf('.')));
        QVERIFY(menu);
        const int dialogs =
            withDialogs([](QDialog *) { return int(QDialog::Rejected); }, [&] { menu->trigger(); });
        QCOMPARE(dialogs, 0);
        QCOMPARE(messages.texts(), QStringList());
        QWidget *form = frm.findModuleWindow(formClass);
        QVERIFY(form);
        // Class names compare without regard to case, as the loader compares them.
        QVERIFY2(QString::fromLatin1(form->metaObject()->className())
                         .compare(formClass, Qt::CaseInsensitive) == 0,
                 form->metaObject()->className());
        // The permission window's caption is longer than its menu entry, as designed.
        QCOMPARE(form->windowTitle(),
                 file == QLatin1String("Permbook.dll") ? QStringLiteral("权限档案管理") : entry);

        // One log row of the operator entering the module.
        QCOMPARE(db.conn().scalar("select count(*) from Tb_WorkLog").toInt(), logRows + 1);
        QCOMPARE(entered(), enteredBefore + 1);

        // The menu entry again shows the open window instead of a second one.
        menu->trigger();
        QCOMPARE(frm.MdiArea->subWindowList().size(), 1);
        form->close();
        QTRY_VERIFY(!frm.findModuleWindow(formClass));
    }
};

QUENDAL_SHELL_TEST_MAIN(TstModules)
#include "tst_modules.moc"
