/*
 * Checks, once for each row of engines and windows, that a menu action of the main shell window
 * opens the records window from its plug-in. The window must carry the expected caption, list the
 * seeded records under its root node and leave exactly one work-log entry for entering the module.
 * Before the action is triggered, the test seeds the database, completes the parameters, writes
 * the server config, shows the main window and logs in as "0000". It then saves a new record with
 * no name, expects the single empty-name refusal and closes the window.
 */
#include "RecordsFixture.h"
#include "ShellFixture.h"

#include <QAction>
#include <QLineEdit>
#include <QTreeWidget>

using namespace ShellFixture;

// The client opens the materials and material-types windows from their plug-in files, as
// the user does from the menu.
class TstRecordsLoader : public QObject
{
    Q_OBJECT
private slots:
    // Settings are cleared before every row, so one row's stored settings cannot change the next.
    void init() { clearSettings(); }

    void opensFromMenu_data()
    {
        QTest::addColumn<QString>("engine");
        QTest::addColumn<QString>("action");
        QTest::addColumn<QString>("formClass");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<int>("records");
        // The values of each row follow the engine column in the order the columns are declared
        // above; the record counts are what RecordsFixture::seed puts in each table.
        TestDatabase::addEngineRows([](const TestDatabase::EngineRow &row) {
            row("materials") << "MnuMatbook"
                             << "TMatbookform" << QStringLiteral("材料档案") << 4;
            row("material types") << "MnuMattypebook"
                                  << "TMattypebookform" << QStringLiteral("材料类型档案") << 3;
        });
    }
    void opensFromMenu()
    {
        QUENDAL_ENGINE(e);
        QFETCH(QString, action);
        QFETCH(QString, formClass);
        QFETCH(QString, caption);
        QFETCH(int, records);
        TestDatabase db(e);
        RecordsFixture::seed(db.conn());
        completeParams(db.conn());
        writeServerConfig(db.config());
        MessageHook messages;
        TFrmMain frm;
        showMain(frm);
        QVERIFY(MainConnectionOpen());
        loginAs(frm, "0000", "");

        frm.action(action)->trigger();
        QWidget *form = frm.findModuleWindow(formClass);
        QVERIFY(form);
        QCOMPARE(form->windowTitle(), caption);
        auto *tree = form->findChild<QTreeWidget *>("TrVw");
        // The root is the first top-level item, and only its direct children are counted against
        // the seeded total.
        QCOMPARE(tree->topLevelItem(0)->childCount(), records);
        // The logged text is "进入" + caption + "模块", for example "进入材料档案模块", and it must appear
        // exactly once.
        QCOMPARE(RecordsFixture::count(db.conn(),
                                       "select count(*) from Tb_WorkLog where f_cznr = ?",
                                       {QStringLiteral("进入") + caption + QStringLiteral("模块")}),
                 1);

        // The window's commands run inside the plug-in; its messages reach the test.
        messages.clear();
        form->findChild<QAction *>("TbAdd")->trigger();
        form->findChild<QAction *>("TbSave")->trigger();
        // Add followed directly by save leaves the name empty, so the only message must be the
        // empty-name refusal.
        QCOMPARE(messages.texts(), QStringList{QStringLiteral("名称不能为空！")});
        form->close();
        // This polls rather than checking once, because the window may still be found by the shell
        // for a while after close returns.
        QTRY_VERIFY(!frm.findModuleWindow(formClass));
    }
};

QUENDAL_SHELL_TEST_MAIN(TstRecordsLoader)
#include "tst_records_loader.moc"
