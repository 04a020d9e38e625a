/*
 * Seeds a database per engine, adds two tbsysmsg settings, writes the server config, shows the
 * main form and logs in as 0001. It then opens every query window in turn through its menu action,
 * finds it by class name, and checks its class, its title and that Tb_WorkLog holds exactly one
 * row with that title and the expected text. Each window is closed and waited out before the next
 * one opens.
 */
#include "ShellFixture.h"
#include "SlipFixture.h"
#include "TotalsFixture.h"

#include <QAction>

using namespace ShellFixture;

// The client opens each query window from its menu entry and plug-in file; the window writes
// its log row and runs no query until asked.
class TstQueriesLoader : public QObject
{
    Q_OBJECT
private slots:
    // Runs before every data row, so each engine starts from cleared settings.
    void init() { clearSettings(); }

    void opensEachWindow_data() { TestDatabase::addEngineRows(); }
    void opensEachWindow()
    {
        QUENDAL_ENGINE(e);
        TestDatabase db(e);
        TotalsFixture::seed(db.conn());
        db.conn().execute("insert into tbsysmsg(f_csmc,f_csz) values (?,?)",
                          {"DW_DWMC", QStringLiteral("测试单位")});
        db.conn().execute("insert into tbsysmsg(f_csmc,f_csz) values (?,?)", {"JB_KPDH", "ABC"});
        writeServerConfig(db.config());
        MessageHook messages;
        TFrmMain frm;
        showMain(frm);
        QVERIFY(MainConnectionOpen());
        loginAs(frm, "0001", "");
        // The log row says "进入" + title + "模块" unless the window names its own.
        const struct
        {
            const char *file, *title, *log = nullptr;
        } windows[] = {{"Backlines", "员工退料明细查询"},
                       {"Drawlines", "员工领料明细查询"},
                       {"Worklines", "材料加工明细查询"},
                       {"Stocklines", "材料入库明细查询"},
                       {"Worklogview", "操作日志", "进入操作日志查询模块"},
                       {"Matdaycount", "材料日数量合计查询"},
                       {"Staffdaycount", "员工日数量合计查询"},
                       {"Staffdayweight", "员工日重量合计查询"},
                       {"Matdayweight", "材料日重量合计查询"},
                       {"Matmonthcount", "材料月数量合计查询"},
                       {"Staffmonthcount", "员工月数量合计查询"},
                       {"Staffmonthweight", "员工月重量合计查询"},
                       {"Matmonthweight", "材料月重量合计查询"},
                       {"Staffpay", "员工应发工资查询"},
                       {"Stafflossplan", "员工计划损耗查询"}};
        for (const auto &w : windows) {
            // For example, Backlines gives TBacklinesForm, and the found window's meta-object must
            // report that exact name.
            const QString className = QStringLiteral("T%1Form").arg(w.file);
            const QString title = QString::fromUtf8(w.title);
            const QString log = w.log ? QString::fromUtf8(w.log) : "进入" + title + "模块";
            frm.action(QStringLiteral("Mnu") + w.file)->trigger();
            QWidget *form = frm.findModuleWindow(className);
            QVERIFY2(form, w.file);
            QCOMPARE(QString::fromLatin1(form->metaObject()->className()), className);
            QCOMPARE(form->windowTitle(), title);
            // The count must be exactly 1. A window that logs twice on opening, or not at all,
            // fails here.
            QCOMPARE(SlipFixture::count(db.conn(),
                                        "select count(*) from Tb_WorkLog where f_czmk=? and "
                                        "f_cznr=?",
                                        {title, log}),
                     1);
            form->close();
            // Closing may only take effect once events are processed, so QTRY_VERIFY polls until
            // the window is gone.
            QTRY_VERIFY(!frm.findModuleWindow(className));
        }
        // The hook collects every message shown during the whole loop, and none is expected.
        QVERIFY2(messages.messages.isEmpty(), qPrintable(messages.texts().join('|')));
    }
};

QUENDAL_SHELL_TEST_MAIN(TstQueriesLoader)
#include "tst_queries_loader.moc"
