#include "QueryFixture.h"
#include "ShellFixture.h"

#include <QAction>

using namespace ShellFixture;

// The client opens each query window from its plug-in file; the window writes its log row
// and runs no query until asked.
class TstQueriesLoader : public QObject
{
    Q_OBJECT
private slots:
    void init() { clearSettings(); }

    void opensEachWindow_data() { TestDatabase::addEngineRows(); }
    void opensEachWindow()
    {
        QUENDAL_ENGINE(e);
        TestDatabase db(e);
        QueryFixture::seedMasterData(db.conn());
        db.conn().execute("insert into tbsysmsg(f_csmc,f_csz) values (?,?)",
                          {"DW_DWMC", QStringLiteral("测试单位")});
        db.conn().execute("insert into tbsysmsg(f_csmc,f_csz) values (?,?)", {"JB_KPDH", "ABC"});
        writeServerConfig(db.config());
        MessageHook messages;
        TFrmMain frm;
        showMain(frm);
        QVERIFY(MainConnectionOpen());
        loginAs(frm, "0001", "");
        const struct
        {
            const char *file, *className, *title, *log;
        } windows[] = {
            {"Backlines", "TBacklinesForm", "员工退料明细查询", "进入员工退料明细查询模块"},
            {"Drawlines", "TDrawlinesForm", "员工领料明细查询", "进入员工领料明细查询模块"},
            {"Worklines", "TWorklinesForm", "材料加工明细查询", "进入材料加工明细查询模块"},
            {"Stocklines", "TStocklinesForm", "材料入库明细查询", "进入材料入库明细查询模块"},
            {"Worklogview", "TWorklogviewForm", "操作日志", "进入操作日志查询模块"}};
        for (const auto &w : windows) {
            frm.action(QStringLiteral("Mnu") + w.file)->trigger();
            QWidget *form = frm.findModuleWindow(w.className);
            QVERIFY2(form, w.file);
            QCOMPARE(QString::fromLatin1(form->metaObject()->className()),
                     QString::fromLatin1(w.className));
            QCOMPARE(form->windowTitle(), QString::fromUtf8(w.title));
            QCOMPARE(QueryFixture::count(db.conn(),
                                         "select count(*) from Tb_WorkLog where f_czmk=? and "
                                         "f_cznr=?",
                                         {QString::fromUtf8(w.title), QString::fromUtf8(w.log)}),
                     1);
            form->close();
            QTRY_VERIFY(!frm.findModuleWindow(w.className));
        }
        QVERIFY2(messages.messages.isEmpty(), qPrintable(messages.texts().join('|')));
    }
};

QUENDAL_SHELL_TEST_MAIN(TstQueriesLoader)
#include "tst_queries_loader.moc"
