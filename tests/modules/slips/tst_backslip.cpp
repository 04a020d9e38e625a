#include "GridDriver.h"
#include "KvStringGrid.h"
#include "Messages.h"
#include "Modal.h"
#include "Pictures.h"
#include "SlipFixture.h"
#include "TBackslipForm.h"
#include "TestDb.h"

#include <QAction>
#include <QDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QtTest>

using namespace SlipFixture;

namespace {

// The return window on a seeded database, shown headless, operator 0001. Every message
// and modal dialog is recorded; one nobody expected is answered No (or OK) and a dialog
// rejected, so that no test can block on it.
struct Window
{
    explicit Window(const QString &engine)
        : db(engine), modal([](QDialog *d) {
              d->reject();
              return int(QDialog::Rejected);
          })
    {
        messages.defaultAnswer = Messages::IdNo;
        seed(db.conn());
        form = new TBackslipForm(db.conn(), "0001");
        form->resize(900, 600);
        form->show();
        QApplication::setActiveWindow(form);
    }
    ~Window() { delete form; }

    Connection &conn() { return db.conn(); }

    void type(TKvStringGrid *grid, int col, int row, const QString &text)
    {
        GridDriver::type(grid, col, row, text);
    }
    void key(TKvStringGrid *grid, Qt::Key k) { GridDriver::key(grid, k); }
    // Enters one line through the keyboard: codes looked up with Enter, the quantity typed.
    void line(int row, const QString &material, const QString &step, const QString &quantity,
              bool notQualified = false, const QString &remark = QString())
    {
        if (row >= form->GridTemp->RowCount()) { // Enter at the end of the line above adds it
            type(form->Grid, 6, row - 1, form->GridTemp->Cells(8, row - 1));
            key(form->Grid, Qt::Key_Return);
        }
        type(form->Grid, 0, row, material);
        key(form->Grid, Qt::Key_Return);
        type(form->Grid, 2, row, step);
        key(form->Grid, Qt::Key_Return);
        type(form->Grid, 4, row, quantity);
        key(form->Grid, Qt::Key_Return); // to the qualified column
        if (notQualified)
            QTest::keyClick(form->Grid, Qt::Key_Space);
        key(form->Grid, Qt::Key_Return);
        type(form->Grid, 6, row, remark);
    }
    void head(const QString &staff, const QString &weight, const QString &remark)
    {
        type(form->GridHead, 1, 0, staff);
        key(form->GridHead, Qt::Key_Return); // exact code: the name comes, on to the weight
        type(form->GridHead, 5, 0, weight);
        key(form->GridHead, Qt::Key_Return);
        type(form->GridHead, 1, 1, remark);
    }
    void trigger(const char *action) { form->findChild<QAction *>(action)->trigger(); }
    QString hidden(int col, int row) { return form->GridTemp->Cells(col, row); }

    // Every message text and dialog class that appeared, in order of kind.
    QStringList dialogs() const { return messages.texts() + modal.classNames; }

    TestDatabase db;
    MessageHook messages;
    ModalHook modal;
    TBackslipForm *form = nullptr;
};

} // namespace

// The return window headless, through its named controls, on both engines.
class TstBackslip : public QObject
{
    Q_OBJECT
private slots:
    void opens_data() { TestDatabase::addEngineRows(); }
    void opens()
    {
        QUENDAL_ENGINE(e);
        Window w(e);
        Connection &c = w.conn();
        TBackslipForm *f = w.form;
        QCOMPARE(f->windowTitle(), QStringLiteral("员工退料单录入"));
        Dataset log = c.query("select * from Tb_WorkLog");
        QCOMPARE(log.recordCount(), 1);
        QCOMPARE(log.asString("f_czmk"), QStringLiteral("员工退料单录入"));
        QCOMPARE(log.asString("f_cznr"), QStringLiteral("进入员工退料单录入模块"));
        QCOMPARE(log.asString("f_zybm"), QStringLiteral("0001"));
        QCOMPARE(f->EdtNo->text(), head(c) + "-0000001");
        QCOMPARE(f->EdtDate->text(), c.serverNow().toString("yyyy-MM-dd"));
        QCOMPARE(f->EdtTime->text().size(), 8);
        QCOMPARE(f->GridInfomation->Cells(1, 0), QStringLiteral("0001 王五"));
        QCOMPARE(f->GridInfomation->Cells(0, 0), QStringLiteral("制 单 人:"));
        QCOMPARE(f->GridHead->Cells(0, 0), QStringLiteral("退料人编码"));
        QCOMPARE(f->GridHead->Cells(0, 1), QStringLiteral("备    注"));
        QCOMPARE(f->GridSum->Cells(0, 0), QStringLiteral("合  计：  "));
        QVERIFY(f->tbSave->isEnabled());
        QVERIFY(!f->TbCheck->isEnabled());
        QVERIFY(!f->TbDeleteNote->isEnabled());
        QCOMPARE(f->EditState(), 0);
        QCOMPARE(w.dialogs(), QStringList());

        // The command pictures (image 12 is the approved slip's, below): each drawn, no
        // two alike.
        QVector<QIcon> icons;
        for (const char *name : {"TbInsertLine", "TbDelLine", "tbSave", "TbNote", "TbCl1", "TbCl2",
                                 "TbNoteNo", "TbFirst", "TbPrevious", "TbNext", "TbLast", "TbCheck",
                                 "TbDeleteNote", "TbHelp", "TbExit"})
            icons << f->findChild<QAction *>(name)->icon();
        for (const QIcon &icon : icons)
            QVERIFY(Pictures::drawn(icon, 32));
        QVERIFY(Pictures::allDifferent(icons, 32));
    }

    // A new slip entered with the keyboard and saved; the question answered No or Yes.
    void saveNew_data()
    {
        QTest::addColumn<QString>("engine");
        QTest::addColumn<bool>("approve");
        TestDatabase::addEngineRows([](const TestDatabase::EngineRow &row) {
            row("no") << false;
            row("yes") << true;
        });
    }
    void saveNew()
    {
        QUENDAL_ENGINE(e);
        QFETCH(bool, approve);
        Window w(e);
        Connection &c = w.conn();
        MessageHook &messages = w.messages;
        messages.answers << (approve ? Messages::IdYes : Messages::IdNo);
        w.head("S01", "7.5", QStringLiteral("退回"));
        QCOMPARE(w.form->GridHead->Cells(3, 0), QStringLiteral("张三"));
        w.line(1, "M1", "G1", "2.345");
        QCOMPARE(w.hidden(2, 1), QStringLiteral("戒指"));
        QCOMPARE(w.hidden(5, 1), QStringLiteral("抛光"));
        QCOMPARE(w.hidden(6, 1), QStringLiteral("2.35")); // the quantity format rounds
        QCOMPARE(w.hidden(7, 1), QStringLiteral("合格"));
        w.line(2, "M2", "G2", "abc", true, QStringLiteral("未离开的备注"));
        QCOMPARE(w.hidden(6, 2), QStringLiteral("0.00")); // not a number
        QCOMPARE(w.hidden(7, 2), QStringLiteral("不合格"));
        QCOMPARE(w.form->GridSum->Cells(4, 0), QStringLiteral("2.35"));
        const QString number = w.form->EdtNo->text();

        w.trigger("tbSave");
        QCOMPARE(messages.texts(), QStringList{QStringLiteral("是否现在就审核该单据？")});
        Dataset m = c.query("select * from tbnote_tlzb");
        QCOMPARE(m.recordCount(), 1);
        QCOMPARE(m.asString("f_djhm"), number);
        QCOMPARE(m.asString("f_jsrmc"), QStringLiteral("张三"));
        QCOMPARE(m.asString("f_tlbz"), QStringLiteral("退回"));
        QCOMPARE(m.asFloat("f_clzl"), 7.5);
        QCOMPARE(m.asString("f_zdrbm"), QStringLiteral("0001"));
        QCOMPARE(m.asString("f_shrbm"), approve ? QStringLiteral("0001") : QString());
        Dataset l = c.query("select * from tbnote_tlcb order by f_dnxh");
        QCOMPARE(l.recordCount(), 2);
        QCOMPARE(l.asFloat("f_clsl"), 2.35);
        QCOMPARE(l.asInteger("f_hg"), 0);
        l.next();
        QCOMPARE(l.asInteger("f_dnxh"), 2);
        QCOMPARE(l.asInteger("f_hg"), 1);
        QCOMPARE(l.asString("f_bz"), QStringLiteral("未离开的备注")); // the editor's pending text
        if (approve) {
            QCOMPARE(amount(c, "tbhj_matdaycount", "f_tlsl", {"M1", "G1"}), 2.35);
            QCOMPARE(amount(c, "tbhj_matmonthcount", "f_tlsl", {"M1", "G1"}), 2.35);
            QCOMPARE(amount(c, "tbhj_staffmonthcount", "f_tlsl", {"S01", "M1"}), 2.35);
            QCOMPARE(amount(c, "tbhj_matdayweight", "f_tlzl", {"L2"}), 7.5);
            QCOMPARE(amount(c, "tbhj_staffmonthweight", "f_tlzl", {"S01", "L2"}), 7.5);
        } else {
            QVERIFY(totals(c).isEmpty());
        }
        // The window shows a new slip under the next number.
        QCOMPARE(w.form->EdtNo->text(), head(c) + "-0000002");
        QCOMPARE(w.form->GridHead->Cells(1, 0), QString());
        QCOMPARE(w.form->GridTemp->RowCount(), 2);
        QCOMPARE(w.form->Grid->Cells(0, 1), QString());
        QCOMPARE(w.form->EditState(), 0);
        QCOMPARE(w.dialogs(), QStringList{QStringLiteral("是否现在就审核该单据？")});
    }

    // The refusals of a save, in the order checked; each leaves the database unchanged.
    // The accounting period is wrong in every row, so that each earlier refusal shows it
    // comes before the period check.
    void refusals_data()
    {
        QTest::addColumn<QString>("engine");
        QTest::addColumn<QString>("staff");
        QTest::addColumn<QString>("material");
        QTest::addColumn<QString>("quantity");
        QTest::addColumn<QString>("message");
        TestDatabase::addEngineRows([](const TestDatabase::EngineRow &row) {
            row("staff") << "S99"
                         << "X9"
                         << "1"
                         << "退料人编码不存在，请更换再试！";
            row("lines") << "S01"
                         << "X9"
                         << "1"
                         << "没有可保存的行！";
            row("amount") << "S01"
                          << "M1"
                          << "1e308" << SlipBook::lineAmountText(1);
            row("period") << "S01"
                          << "M1"
                          << "1"
                          << "当前系统日期与帐务日期不符！";
        });
    }
    void refusals()
    {
        QUENDAL_ENGINE(e);
        QFETCH(QString, staff);
        QFETCH(QString, material);
        QFETCH(QString, quantity);
        QFETCH(QString, message);
        Window w(e);
        Connection &c = w.conn();
        MessageHook &messages = w.messages;
        w.form->GridHead->setCells(1, 0, staff);
        // A line as a picker left it.
        w.form->GridTemp->setCells(0, 1, material);
        w.form->GridTemp->setCells(3, 1, "G1");
        w.form->GridTemp->setCells(6, 1, quantity);
        c.execute("update tbSysMsg set f_csz = '199901' where f_csmc = 'JB_DQNY'");
        w.trigger("tbSave");
        QCOMPARE(messages.texts(), QStringList{message});
        QCOMPARE(count(c, "select count(*) from tbnote_tlzb"), 0);
        QCOMPARE(count(c, "select count(*) from tbnote_tlcb"), 0);
        // A refused slip stays in the window; an unknown material has lost its code.
        QCOMPARE(w.form->GridHead->Cells(1, 0), staff);
        QCOMPARE(w.hidden(0, 1), material == "X9" && staff == "S01" ? QString() : material);
    }

    // Approve a loaded slip, then withdraw: every total back where it was.
    void approveThenWithdraw_data() { TestDatabase::addEngineRows(); }
    void approveThenWithdraw()
    {
        QUENDAL_ENGINE(e);
        Window w(e);
        Connection &c = w.conn();
        MessageHook &messages = w.messages;
        messages.answers << Messages::IdYes << Messages::IdNo;
        w.head("S01", "3", QString());
        w.line(1, "M1", "G1", "5");
        w.trigger("tbSave"); // approved: totals before
        w.head("S01", "4.5", QString());
        w.line(1, "M2", "G2", "1");
        w.line(2, "M3", "G1", "2");
        w.trigger("tbSave"); // unapproved
        const Totals before = totals(c);
        const QString number = head(c) + "-0000002";

        w.trigger("TbLast");
        QCOMPARE(w.form->EdtNo->text(), number);
        QCOMPARE(w.form->EditState(), 1);
        QCOMPARE(w.form->CheckState(), 0);
        QVERIFY(w.form->TbCheck->isEnabled());
        QCOMPARE(w.form->TbCheck->property("ImageIndex").toInt(), 11);
        const QImage approve = Pictures::image(w.form->TbCheck->icon(), 32);
        w.trigger("TbCheck");
        QCOMPARE(c.scalar("select f_shrbm from tbnote_tlzb where f_djhm = ?", {number}).toString(),
                 QStringLiteral("0001"));
        QCOMPARE(amount(c, "tbhj_matmonthweight", "f_tlzl", {"L1"}), 7.5);
        QCOMPARE(w.form->EdtNo->text(), head(c) + "-0000003"); // on a new slip again

        w.trigger("TbLast");
        QCOMPARE(w.form->CheckState(), 1);
        QVERIFY(!w.form->tbSave->isEnabled());
        QVERIFY(!w.form->TbDeleteNote->isEnabled());
        QCOMPARE(w.form->TbCheck->property("ImageIndex").toInt(), 12);
        QVERIFY(Pictures::drawn(w.form->TbCheck->icon(), 32));
        QVERIFY(Pictures::image(w.form->TbCheck->icon(), 32) != approve);
        QCOMPARE(w.form->GridInfomation->Cells(3, 0), QStringLiteral("0001 王五"));
        w.trigger("TbCheck");
        QCOMPARE(w.form->CheckState(), 0);
        QCOMPARE(w.form->GridInfomation->Cells(3, 0), QString());
        QCOMPARE(w.form->EdtNo->text(), number);
        QVERIFY(w.form->tbSave->isEnabled());
        QVERIFY(sameTotals(before, totals(c)));
        QCOMPARE(c.scalar("select f_shrbm from tbnote_tlzb where f_djhm = ?", {number}).toString(),
                 QString());
        QCOMPARE(messages.texts().size(), 2); // the two questions, nothing else
    }

    void deleteSlip_data() { TestDatabase::addEngineRows(); }
    void deleteSlip()
    {
        QUENDAL_ENGINE(e);
        Window w(e);
        Connection &c = w.conn();
        MessageHook &messages = w.messages;
        messages.defaultAnswer = Messages::IdNo;
        for (int i = 0; i < 2; ++i) {
            w.head("S01", "1", QString());
            w.line(1, "M1", "G1", "1");
            w.trigger("tbSave");
        }
        const QString newest = head(c) + "-0000002";
        w.trigger("TbLast");
        messages.clear();
        w.trigger("TbDeleteNote"); // answered No
        QCOMPARE(messages.texts(), QStringList{QStringLiteral("是否真的删除【") + newest +
                                               QStringLiteral("】单据？")});
        QCOMPARE(count(c, "select count(*) from tbnote_tlzb"), 2);
        messages.answers << Messages::IdYes;
        w.trigger("TbDeleteNote");
        QCOMPARE(count(c, "select count(*) from tbnote_tlzb where f_djhm = ?", {newest}), 0);
        QCOMPARE(count(c, "select count(*) from tbnote_tlcb where f_djhm = ?", {newest}), 0);
        QCOMPARE(w.form->EdtNo->text(), newest); // its number proposed again
        QCOMPARE(w.form->EditState(), 0);
    }

    void browse_data() { TestDatabase::addEngineRows(); }
    void browse()
    {
        QUENDAL_ENGINE(e);
        Window w(e);
        Connection &c = w.conn();
        MessageHook &messages = w.messages;
        messages.defaultAnswer = Messages::IdNo;
        w.trigger("TbFirst"); // no slip yet: nothing happens
        QCOMPARE(w.form->EditState(), 0);
        for (int i = 0; i < 3; ++i) {
            w.head("S01", "1", QString::number(i));
            w.line(1, "M1", "G1", QString::number(i + 1));
            w.trigger("tbSave");
        }
        const QString h = head(c);
        w.trigger("TbPrevious"); // from the new slip: the newest stored one
        QCOMPARE(w.form->EdtNo->text(), h + "-0000003");
        QCOMPARE(w.form->Grid->Cells(4, 1), QStringLiteral("3.00"));
        QCOMPARE(w.form->GridHead->Cells(1, 1), QStringLiteral("2"));
        w.trigger("TbFirst");
        QCOMPARE(w.form->EdtNo->text(), h + "-0000001");
        w.trigger("TbPrevious"); // nothing before the first
        QCOMPARE(w.form->EdtNo->text(), h + "-0000001");
        w.trigger("TbNext");
        QCOMPARE(w.form->EdtNo->text(), h + "-0000002");
        w.trigger("TbLast");
        w.trigger("TbNext"); // past the last: a new slip
        QCOMPARE(w.form->EdtNo->text(), h + "-0000004");
        QCOMPARE(w.form->EditState(), 0);

        // Opening by number through the slip-number dialog.
        QString serial = "2";
        ModalHook &modal = w.modal;
        modal.handler = [&](QDialog *d) {
            d->findChild<QLineEdit *>("EdtNo")->setText(serial);
            d->findChild<QPushButton *>("BtnOk")->click();
            return d->result();
        };
        w.trigger("TbNoteNo");
        QCOMPARE(w.form->EdtNo->text(), h + "-0000002");
        QCOMPARE(w.form->EditState(), 1);
        serial = "12";
        messages.clear();
        w.trigger("TbNoteNo");
        QCOMPARE(messages.texts(),
                 QStringList{QStringLiteral("单据号[") + h + QStringLiteral("-0000012]不存在！")});
        QCOMPARE(w.form->EdtNo->text(), h + "-0000002");
        QCOMPARE(modal.classNames, QStringList({"TFrmPubGetNoteNo", "TFrmPubGetNoteNo"}));
    }

    // A loaded unapproved slip saved again is rewritten whole: the saving operator as
    // maker, today's date, the lines numbered again by position, a removed line gone.
    void saveLoaded_data() { TestDatabase::addEngineRows(); }
    void saveLoaded()
    {
        QUENDAL_ENGINE(e);
        Window w(e);
        Connection &c = w.conn();
        MessageHook &messages = w.messages;
        messages.defaultAnswer = Messages::IdNo;
        w.head("S01", "6", QStringLiteral("旧"));
        w.line(1, "M1", "G1", "1");
        w.line(2, "M2", "G2", "2");
        w.line(3, "M3", "G1", "3");
        w.trigger("tbSave");
        const QString number = head(c) + "-0000001";
        // As if another operator had made it on an earlier day.
        c.execute("update tbnote_tlzb set f_zdrbm = '0000', f_zdrmc = '管理员', "
                  "f_zdrq = '20000101', f_tlrq = '20000101', f_tlsj = '000000'");

        w.trigger("TbLast");
        QCOMPARE(w.form->EdtNo->text(), number);
        QCOMPARE(w.form->EdtDate->text(), QStringLiteral("2000-01-01"));
        QCOMPARE(w.form->GridInfomation->Cells(1, 0), QStringLiteral("0000 管理员"));
        w.form->Grid->setRow(1);
        w.trigger("TbDelLine");
        w.type(w.form->Grid, 4, 2, "5"); // still being typed when saving
        messages.clear();
        w.trigger("tbSave");
        QCOMPARE(messages.texts(), QStringList{QStringLiteral("是否现在就审核该单据？")});

        QCOMPARE(count(c, "select count(*) from tbnote_tlzb"), 1);
        Dataset m = c.query("select * from tbnote_tlzb");
        QCOMPARE(m.asString("f_djhm"), number);
        QCOMPARE(m.asString("f_zdrbm"), QStringLiteral("0001"));
        QCOMPARE(m.asString("f_zdrmc"), QStringLiteral("王五"));
        const QString today = c.serverNow().toString("yyyyMMdd");
        QCOMPARE(m.asString("f_zdrq"), today);
        QCOMPARE(m.asString("f_tlrq"), today);
        QVERIFY(m.asString("f_tlsj") != QStringLiteral("000000"));
        QCOMPARE(m.asString("f_shrbm"), QString());
        Dataset l = c.query("select * from tbnote_tlcb order by f_dnxh");
        QCOMPARE(l.recordCount(), 2);
        const QList<QVariantList> want = {{1, "M2", 2.0}, {2, "M3", 5.0}};
        for (const QVariantList &x : want) {
            QCOMPARE(l.asInteger("f_dnxh"), x[0].toInt());
            QCOMPARE(l.asString("f_clbm"), x[1].toString());
            QCOMPARE(l.asFloat("f_clsl"), x[2].toDouble());
            l.next();
        }
        QVERIFY(totals(c).isEmpty());
        QCOMPARE(w.form->EdtNo->text(), head(c) + "-0000002");
        QCOMPARE(w.form->EditState(), 0);
    }

    // Enter, Up and Down in the head follow the head's own table; the head grid never
    // moves by itself, and the remark hands the focus to the lines.
    void headKeys_data()
    {
        QTest::addColumn<QString>("engine");
        QTest::addColumn<QPoint>("from");
        QTest::addColumn<int>("key");
        QTest::addColumn<QPoint>("to"); // (-1,-1): the focus went to the line grid
        TestDatabase::addEngineRows([](const TestDatabase::EngineRow &engineRow) {
            auto row = [&](const char *n, QPoint from, Qt::Key k, QPoint to) {
                engineRow(n) << from << int(k) << to;
            };
            row("codeUp", {1, 0}, Qt::Key_Up, {1, 0});
            row("codeDown", {1, 0}, Qt::Key_Down, {3, 0});
            row("nameUp", {3, 0}, Qt::Key_Up, {1, 0});
            row("nameDown", {3, 0}, Qt::Key_Down, {5, 0});
            row("weightEnter", {5, 0}, Qt::Key_Return, {1, 1});
            row("weightUp", {5, 0}, Qt::Key_Up, {3, 0});
            row("weightDown", {5, 0}, Qt::Key_Down, {1, 1});
            row("remarkEnter", {1, 1}, Qt::Key_Return, {-1, -1});
            row("remarkUp", {1, 1}, Qt::Key_Up, {5, 0});
            row("remarkDown", {1, 1}, Qt::Key_Down, {-1, -1});
            row("spareUp", {3, 1}, Qt::Key_Up, {3, 1});
            row("spareWeightUp", {5, 1}, Qt::Key_Up, {5, 1});
        });
    }
    void headKeys()
    {
        QUENDAL_ENGINE(e);
        QFETCH(QPoint, from);
        QFETCH(int, key);
        QFETCH(QPoint, to);
        Window w(e);
        TKvStringGrid *g = w.form->GridHead;
        w.type(g, from.x(), from.y(), QString());
        w.key(g, Qt::Key(key));
        if (to.x() < 0) {
            QWidget *focus = QApplication::focusWidget();
            QVERIFY(focus == w.form->Grid || w.form->Grid->isAncestorOf(focus));
        } else {
            QCOMPARE(QPoint(g->Col(), g->Row()), to);
        }
        QCOMPARE(w.dialogs(), QStringList());
    }

    // The head row never scrolls: its six columns fit whatever the window's width, so that
    // clicking the weight, or arriving there after choosing the returner by Enter, keeps
    // the returner's code in sight.
    void headFits_data()
    {
        QTest::addColumn<QString>("engine");
        QTest::addColumn<int>("width");
        TestDatabase::addEngineRows([](const TestDatabase::EngineRow &row) {
            for (int width : {700, 900, 1283})
                row(QString::number(width)) << width;
        });
    }
    void headFits()
    {
        QUENDAL_ENGINE(e);
        QFETCH(int, width);
        Window w(e);
        w.form->resize(width, 600);
        QCoreApplication::processEvents();
        TKvStringGrid *g = w.form->GridHead;
        int right = 0;
        for (int c = 0; c < g->ColCount(); ++c)
            right += g->ColWidths(c) + g->GridLineWidth();
        QVERIFY2(right <= g->viewport()->width() + g->GridLineWidth(),
                 qPrintable(QStringLiteral("%1 > %2").arg(right).arg(g->viewport()->width())));
        QTest::mouseClick(g->viewport(), Qt::LeftButton, {}, g->CellRect(5, 0).center());
        QCOMPARE(g->Col(), 5);
        QCOMPARE(g->LeftCol(), 1);
        w.type(g, 1, 0, "S01");
        w.key(g, Qt::Key_Return);
        QCOMPARE(QPoint(g->Col(), g->Row()), QPoint(5, 0));
        QCOMPARE(g->LeftCol(), 1);
        QCOMPARE(w.dialogs(), QStringList());
    }

    // The window takes the focus in its first head field when it opens: what is typed
    // straight away goes there.
    void focusOnOpen_data() { TestDatabase::addEngineRows(); }
    void focusOnOpen()
    {
        QUENDAL_ENGINE(e);
        Window w(e);
        TKvStringGrid *g = w.form->GridHead;
        QWidget *focus = QApplication::focusWidget();
        QVERIFY(focus && (focus == g || g->isAncestorOf(focus)));
        QCOMPARE(QPoint(g->Col(), g->Row()), QPoint(1, 0));
        QTest::keyClicks(focus, "S01");
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QCOMPARE(g->Cells(1, 0), QStringLiteral("S01"));
        QCOMPARE(g->Cells(3, 0), QStringLiteral("张三"));
        QCOMPARE(w.dialogs(), QStringList());
    }

    // A dialog that nobody expects is recorded and turned down; the test goes on.
    void unexpectedDialogs_data() { TestDatabase::addEngineRows(); }
    void unexpectedDialogs()
    {
        QUENDAL_ENGINE(e);
        Window w(e);
        const QString number = w.form->EdtNo->text();
        w.trigger("TbNoteNo"); // the slip-number dialog, rejected
        QCOMPARE(w.form->EdtNo->text(), number);
        w.head("S01", "1", QString());
        w.line(1, "M1", "G1", "1");
        w.trigger("tbSave"); // the question, answered No
        QCOMPARE(w.conn().scalar("select f_shrbm from tbnote_tlzb").toString(), QString());
        QCOMPARE(w.dialogs(), QStringList({QStringLiteral("是否现在就审核该单据？"),
                                           QStringLiteral("TFrmPubGetNoteNo")}));
    }

    // Commands on a slip that another workstation changed meanwhile are refused.
    void staleSlip_data() { TestDatabase::addEngineRows(); }
    void staleSlip()
    {
        QUENDAL_ENGINE(e);
        Window w(e);
        Connection &c = w.conn();
        MessageHook &messages = w.messages;
        messages.defaultAnswer = Messages::IdNo;
        w.head("S01", "1", QString());
        w.line(1, "M1", "G1", "1");
        w.trigger("tbSave");
        w.trigger("TbLast");
        auto other = w.db.openAnother();
        SlipBook there(*other, SlipKind::back());
        const Slip loaded = *there.load(w.form->EdtNo->text());
        Slip s = loaded;
        auto check = there.check(s);
        there.save(s, check, &loaded, true, s.makerCode, "0000"); // approved over there
        const Totals t = totals(c);
        messages.clear();
        w.trigger("TbCheck");
        QCOMPARE(messages.texts(), QStringList{SlipBook::saveRefusedText()});
        QVERIFY(sameTotals(t, totals(c)));
        QCOMPARE(c.scalar("select f_shrbm from tbnote_tlzb").toString(), QStringLiteral("0000"));
        messages.clear();
        w.trigger("TbDeleteNote");
        QCOMPARE(messages.texts(), QStringList{SlipBook::deleteRefusedText()});
        QCOMPARE(count(c, "select count(*) from tbnote_tlzb"), 1);
    }

    // "保存" on a slip that another workstation changed, deleted, replaced or approved since
    // it was loaded, or whose period was closed: refused at once, without the question
    // whether to approve it, and nothing written.
    void staleSave_data()
    {
        TestDatabase::addEngineRows("change",
                                    {"changed", "deleted", "reused", "approved", "closed"});
    }
    void staleSave()
    {
        QUENDAL_ENGINE(e);
        QFETCH(QString, change);
        Window w(e);
        Connection &c = w.conn();
        MessageHook &messages = w.messages;
        messages.defaultAnswer = Messages::IdNo;
        w.head("S01", "1", QString());
        w.line(1, "M1", "G1", "1");
        w.trigger("tbSave");
        w.trigger("TbLast");
        const QString number = w.form->EdtNo->text();

        auto other = w.db.openAnother();
        SlipBook there(*other, SlipKind::back());
        const Slip loaded = *there.load(number);
        QString refusal = SlipBook::slipChangedText();
        if (change == "changed" || change == "approved") {
            Slip s = loaded;
            s.lines[0].quantity = 4;
            const auto check = there.check(s);
            there.save(s, check, &loaded, change == "approved", s.makerCode, "0000");
            if (change == "approved")
                refusal = SlipBook::saveRefusedText();
        } else if (change == "closed") {
            other->execute("update tbnote_tlzb set f_zq = '200001'");
            refusal = SlipBook::periodClosedText();
        } else {
            there.remove(loaded);
            refusal = SlipBook::saveRefusedText();
            if (change == "reused") {
                Slip s = slip({{"M3", "G1", 5}}, 7, "S02");
                const auto check = there.check(s);
                there.save(s, check, nullptr, false, "0000", "0000");
                QCOMPARE(s.number, number);
                refusal = SlipBook::slipChangedText();
            }
        }
        const auto stored = there.load(number);
        const Totals t = totals(c);

        messages.clear();
        messages.defaultAnswer = Messages::IdYes; // were it asked, the slip would be approved
        w.form->Grid->setRow(1);
        w.type(w.form->Grid, 4, 1, "2");
        w.trigger("tbSave");
        QCOMPARE(messages.texts(), QStringList{refusal});
        QVERIFY(sameTotals(t, totals(c)));
        const auto now = there.load(number);
        QCOMPARE(bool(now), bool(stored));
        if (now) {
            QVERIFY(SlipBook::sameSlip(*now, *stored));
            QCOMPARE(now->checkerCode, stored->checkerCode);
        }
        QCOMPARE(w.form->EdtNo->text(), number);          // the window stays on what it showed
        QCOMPARE(w.hidden(6, 1), QStringLiteral("2.00")); // what was typed stays
    }

    // The slip shown was deleted at another workstation and its number drawn again by a
    // new slip: approving, withdrawing or deleting from the window is refused with a
    // message, and the new slip stays as it was saved.
    void reusedNumber_data() { TestDatabase::addEngineRows("command", {"approve", "withdraw", "delete"}); }
    void reusedNumber()
    {
        QUENDAL_ENGINE(e);
        QFETCH(QString, command);
        Window w(e);
        Connection &c = w.conn();
        MessageHook &messages = w.messages;
        const bool approved = command == "withdraw";
        w.head("S01", "1", QString());
        w.line(1, "M1", "G1", "1");
        messages.answers << (approved ? Messages::IdYes : Messages::IdNo);
        w.trigger("tbSave");
        w.trigger("TbLast");
        const QString number = w.form->EdtNo->text();
        QCOMPARE(w.form->CheckState(), approved ? 1 : 0);

        auto other = w.db.openAnother();
        SlipBook there(*other, SlipKind::back());
        if (approved)
            there.withdraw(*there.load(number));
        there.remove(*there.load(number));
        Slip s = slip({{"M3", "G1", 5}}, 7, "S02");
        const auto check = there.check(s);
        there.save(s, check, nullptr, approved, "0000", "0000");
        QCOMPARE(s.number, number);
        const Slip fresh = *there.load(number);
        const Totals t = totals(c);

        messages.clear();
        messages.answers << Messages::IdYes; // the question before a deletion
        w.trigger(command == "delete" ? "TbDeleteNote" : "TbCheck");
        QCOMPARE(messages.lastText(), SlipBook::slipChangedText());
        QVERIFY(sameTotals(t, totals(c)));
        const auto now = there.load(number);
        QVERIFY(now && SlipBook::sameSlip(*now, fresh));
        QCOMPARE(now->checkerCode, fresh.checkerCode);
        QCOMPARE(w.form->EdtNo->text(), number); // the window stays on what it showed
    }

    // A failure inside the save transaction: the error box, nothing left behind, the
    // window keeps what was entered.
    void failureRollsBack_data() { TestDatabase::addEngineRows(); }
    void failureRollsBack()
    {
        QUENDAL_ENGINE(e);
        Window w(e);
        Connection &c = w.conn();
        MessageHook &messages = w.messages;
        messages.answers << Messages::IdYes;
        c.execute("drop table tbhj_staffmonthweight");
        w.head("S01", "1", QString());
        w.line(1, "M1", "G1", "1");
        w.line(2, "M2", "G1", "2");
        w.trigger("tbSave");
        QCOMPARE(messages.messages.last().kind, QStringLiteral("error"));
        // The text, then the engine's message.
        QVERIFY(messages.lastText().startsWith(
            QStringLiteral("保存失败，更新员工重量合计表时错误！\n")));
        QVERIFY(messages.lastText().contains("tbhj_staffmonthweight", Qt::CaseInsensitive));
        QCOMPARE(count(c, "select count(*) from tbnote_tlzb"), 0);
        QCOMPARE(count(c, "select count(*) from tbnote_tlcb"), 0);
        QCOMPARE(count(c, "select count(*) from tbhj_matdaycount"), 0);
        QCOMPARE(count(c, "select count(*) from tbhj_staffdaycount"), 0);
        QCOMPARE(w.hidden(0, 2), QStringLiteral("M2"));
        QCOMPARE(w.form->GridHead->Cells(1, 0), QStringLiteral("S01"));
    }

    // Pickers with candidates are shown; a confirmed row fills the line or the head.
    void pickers_data() { TestDatabase::addEngineRows(); }
    void pickers()
    {
        QUENDAL_ENGINE(e);
        Window w(e);
        int pick = 1; // grid row to confirm, 0 cancels
        ModalHook &modal = w.modal;
        modal.handler = [&](QDialog *d) {
            auto *grid = d->findChild<TKvStringGrid *>();
            if (pick == 0) {
                QTest::keyClick(grid, Qt::Key_Escape);
            } else {
                grid->setRow(pick);
                QTest::keyClick(grid, Qt::Key_Return);
            }
            return d->result();
        };
        w.type(w.form->Grid, 0, 1, "M"); // three materials begin with M
        w.key(w.form->Grid, Qt::Key_Return);
        QCOMPARE(modal.classNames.value(0), QStringLiteral("TFrmPubSelectCl"));
        QVERIFY(!w.hidden(0, 1).isEmpty());
        QCOMPARE(w.form->Grid->Col(), 2);
        const QString chosen = w.hidden(0, 1);
        w.type(w.form->Grid, 1, 1, QStringLiteral("项")); // by name, one match still shows the list
        pick = 0;
        w.key(w.form->Grid, Qt::Key_Return);
        QCOMPARE(modal.shown, 2);
        QCOMPARE(w.hidden(0, 1), chosen); // cancelled: the line keeps its material
        QCOMPARE(w.form->Grid->Cells(1, 1), w.hidden(2, 1));

        w.type(w.form->Grid, 0, 1, "NOPE"); // nothing matches: the line loses its material
        w.key(w.form->Grid, Qt::Key_Return);
        QCOMPARE(w.hidden(0, 1), QString());
        QCOMPARE(w.form->Grid->Col(), 0);

        pick = 1;
        w.type(w.form->GridHead, 3, 0, QStringLiteral("李")); // staff by name
        w.key(w.form->GridHead, Qt::Key_Return);
        QCOMPARE(modal.classNames.last(), QStringLiteral("TFrmPubSelectZy"));
        QCOMPARE(w.form->GridHead->Cells(1, 0), QStringLiteral("S02"));
        QCOMPARE(w.form->GridHead->Cells(3, 0), QStringLiteral("李四"));
        QCOMPARE(w.form->GridHead->Col(), 5);
        // An operator (staff type 1) is not offered for the returner.
        w.type(w.form->GridHead, 1, 0, "0001");
        w.key(w.form->GridHead, Qt::Key_Return);
        QCOMPARE(w.form->GridHead->Cells(1, 0), QString());
    }

    // Lines: the Enter path at the end of a line, insert and remove, show modes, toggle.
    void lines_data() { TestDatabase::addEngineRows(); }
    void lines()
    {
        QUENDAL_ENGINE(e);
        Window w(e);
        MessageHook &messages = w.messages;
        TBackslipForm *f = w.form;
        w.type(f->Grid, 6, 1, QString()); // Enter on the remark of a line without material
        w.key(f->Grid, Qt::Key_Return);
        QCOMPARE(messages.texts(), QStringList{QStringLiteral("材料编码不能为空！")});
        QCOMPARE(f->Grid->Col(), 0);
        QCOMPARE(f->Grid->Row(), 1);

        w.line(1, "M1", "G1", "1");
        w.key(f->Grid, Qt::Key_Return); // remark of the last line: a new line
        QCOMPARE(f->GridTemp->RowCount(), 3);
        QCOMPARE(f->Grid->Row(), 2);
        f->Grid->setRow(5); // below the last line: refused
        QCOMPARE(f->Grid->Row(), 2);
        w.line(2, "M2", "G2", "2");
        QCOMPARE(f->GridSum->Cells(4, 0), QStringLiteral("3.00"));
        w.type(f->Grid, 4, 2, "4"); // leaving the cell by an arrow key takes the value too
        QTest::keyClick(f->Grid->InplaceEditor(), Qt::Key_Up);
        QCOMPARE(f->Grid->Row(), 1);
        QCOMPARE(w.hidden(6, 2), QStringLiteral("4.00"));
        QCOMPARE(f->GridSum->Cells(4, 0), QStringLiteral("5.00"));

        f->Grid->setRow(1);
        w.trigger("TbInsertLine");
        QCOMPARE(f->GridTemp->RowCount(), 4);
        QCOMPARE(w.hidden(0, 1), QString());
        QCOMPARE(w.hidden(0, 2), QStringLiteral("M1"));
        w.trigger("TbDelLine");
        QCOMPARE(w.hidden(0, 1), QStringLiteral("M1"));
        f->Grid->setRow(2);
        w.trigger("TbDelLine");
        QCOMPARE(f->GridTemp->RowCount(), 2);
        QCOMPARE(f->GridSum->Cells(4, 0), QStringLiteral("1.00"));
        w.trigger("TbDelLine"); // the only line is emptied
        QCOMPARE(f->GridTemp->RowCount(), 2);
        QCOMPARE(w.hidden(0, 1), QString());

        w.line(1, "M1", "G1", "1");
        w.trigger("TbCl2");
        QCOMPARE(f->Grid->Cells(0, 0), QStringLiteral("材料助记符"));
        QCOMPARE(f->Grid->Cells(0, 1), QStringLiteral("JZ"));
        QCOMPARE(f->ClShowMode(), 1);
        f->SubClClick();
        QCOMPARE(f->Grid->Cells(0, 1), QStringLiteral("M1"));
        w.trigger("TbGx2");
        QCOMPARE(f->Grid->Cells(2, 0), QStringLiteral("工序助记符"));
        QCOMPARE(f->Grid->Cells(2, 1), QStringLiteral("PG"));

        f->Grid->setCol(5); // the qualified column: a space toggles, other keys are ignored
        QTest::keyClick(f->Grid, Qt::Key_Space);
        QCOMPARE(w.hidden(7, 1), QStringLiteral("不合格"));
        QTest::keyClicks(f->Grid, "x");
        QCOMPARE(w.hidden(7, 1), QStringLiteral("不合格"));
        QTest::keyClick(f->Grid, Qt::Key_Space);
        QCOMPARE(f->Grid->Cells(5, 1), QStringLiteral("合格"));
        QCOMPARE(w.dialogs(), QStringList{QStringLiteral("材料编码不能为空！")});
    }
};

QTEST_MAIN(TstBackslip)
#include "tst_backslip.moc"
