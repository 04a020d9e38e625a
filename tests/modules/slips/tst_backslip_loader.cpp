#include "ShellFixture.h"
#include "SlipFixture.h"

#include <QAction>
#include <QLineEdit>

using namespace ShellFixture;

// The client opens the return window from its plug-in file, as the user does from the
// menu entry "员工退料单录入" and the toolbar's "退料".
class TstBackslipLoader : public QObject
{
    Q_OBJECT
private slots:
    void init() { clearSettings(); }

    void opensFromMenuAndToolbar_data() { TestDatabase::addEngineRows(); }
    void opensFromMenuAndToolbar()
    {
        QUENDAL_ENGINE(e);
        TestDatabase db(e);
        SlipFixture::seed(db.conn());
        db.conn().execute("insert into tbsysmsg(f_csmc,f_csz) values (?,?)",
                          {"DW_DWMC", QStringLiteral("测试单位")});
        writeServerConfig(db.config());
        MessageHook messages;
        TFrmMain frm;
        withDialogs([](QDialog *d) { return d->result(); },
                    [&] {
                        frm.show();
                        QCoreApplication::processEvents(); // connects once shown
                    });
        QVERIFY(MainConnectionOpen());
        loginAs(frm, "0001", "");
        QCOMPARE(OperatorCode, QStringLiteral("0001"));

        frm.action("MnuBackslip")->trigger();
        QWidget *form = frm.findModuleWindow("TBackslipForm");
        QVERIFY(form);
        QCOMPARE(QString::fromLatin1(form->metaObject()->className()),
                 QStringLiteral("TBackslipForm"));
        QCOMPARE(form->windowTitle(), QStringLiteral("员工退料单录入"));
        QCOMPARE(form->findChild<QLineEdit *>("EdtNo")->text(),
                 SlipFixture::head(db.conn()) + "-0000001");
        QCOMPARE(SlipFixture::count(db.conn(), "select count(*) from Tb_WorkLog where f_cznr = ?",
                                    {QStringLiteral("进入员工退料单录入模块")}),
                 1);

        // The window's commands run inside the plug-in; its messages reach the test.
        messages.clear();
        form->findChild<QAction *>("tbSave")->trigger();
        QCOMPARE(messages.texts(), QStringList{QStringLiteral("退料人编码不存在，请更换再试！")});

        // The toolbar's "退料" shows the open window instead of a second one.
        frm.findChild<QAction *>("MnuBackslip")->trigger();
        QCOMPARE(frm.MdiArea->subWindowList().size(), 1);
        form->close();
        QTRY_VERIFY(!frm.findModuleWindow("TBackslipForm"));
    }
};

QUENDAL_SHELL_TEST_MAIN(TstBackslipLoader)
#include "tst_backslip_loader.moc"
