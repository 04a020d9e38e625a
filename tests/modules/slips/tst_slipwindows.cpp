/*
 * Drives the slip entry windows on each database engine and checks the messages they show, the
 * rows they store and the totals they update. Each test either uses the Window template or builds
 * a TSlipForm for a SlipKind by hand. Either way it seeds the database, opens the form as operator
 * 0001, shows it and makes it the active window, then types through the grids with GridDriver's
 * type and key. A MessageHook installed before an action is triggered hands out the queued answers
 * and records each text. A ModalHook rejects every dialog; in Window it also records the dialog's
 * class, which the tests check is empty at the end.
 */
#include "GridDriver.h"
#include "KvStringGrid.h"
#include "Messages.h"
#include "Modal.h"
#include "SlipFixture.h"
#include "SlipForm.h"
#include "SlipKind.h"
#include "TStaffopeningForm.h"
#include "TStoreopeningForm.h"
#include "TSwapslipForm.h"
#include "TWorkslipForm.h"
#include "TestDb.h"

#include <QAction>
#include <QDialog>
#include <QLineEdit>
#include <QtTest>

using namespace SlipFixture;
using GridDriver::key;
using GridDriver::type;

namespace {

// A slip window of the given class on a seeded database, shown headless, operator 0001.
// Any modal dialog is rejected and recorded: a test never blocks.
template <class Form> struct Window
{
    // Members are built in declaration order, so the database exists before seed runs and before
    // the form is given its connection.
    explicit Window(const QString &engine)
        : db(engine), dialogs([this](QDialog *d) {
              // Records the class of any dialog that opens so the test can fail on it afterwards,
              // instead of waiting for a user.
              unexpected << QString::fromLatin1(d->metaObject()->className());
              return int(QDialog::Rejected);
          })
    {
        // Seeding happens before the form exists, because the form reads the seeded rows while it
        // is being built.
        seed(db.conn());
        form = new Form(db.conn(), "0001");
        form->resize(900, 600);
        form->show();
        // Some key handling in the grids depends on the form being the active window, even when it
        // is shown headless.
        QApplication::setActiveWindow(form);
    }
    // The form is deleted in the destructor body, before the hook and the database members are
    // destroyed, so it never outlives its connection.
    ~Window() { delete form; }

    Connection &conn() { return db.conn(); }
    // Finds the action by object name among the form's children; the template keyword is needed
    // because Form is a dependent type.
    void trigger(const char *action) { form->template findChild<QAction *>(action)->trigger(); }
    // Types into a head cell and presses Enter there.
    void headEnter(int col, int row, const QString &text)
    {
        type(form->GridHead, col, row, text);
        key(form->GridHead, Qt::Key_Return);
    }

    TestDatabase db;
    ModalHook dialogs;
    QStringList unexpected;
    Form *form = nullptr;
};

// Every slip kind by name.
QMap<QString, const SlipKind *> slipKinds()
{
    // QMap keeps its keys sorted, so keys() gives the data rows built from this map in
    // alphabetical order of kind.
    return {{"back", &SlipKind::back()},
            {"draw", &SlipKind::draw()},
            {"stock", &SlipKind::stock()},
            {"work", &SlipKind::work()},
            {"swap", &SlipKind::swap()},
            {"staffOpening", &SlipKind::staffOpening()},
            {"storeOpening", &SlipKind::storeOpening()}};
}

} // namespace

// The processing, requisition-and-return and opening windows through their named
// controls, on both engines.
class TstSlipWindows : public QObject
{
    Q_OBJECT
private slots:
    // Processing: per-line weight and nature, a one-row head, kinds 5 and -5 per line.
    void processing_data() { TestDatabase::addEngineRows(); }
    // One workslip with an input line and an output line; the sums are 10+20 = 30.00 for column 4
    // and 1.5+2.5 = 4.00 for column 5.
    void processing()
    {
        QUENDAL_ENGINE(e);
        Window<TWorkslipForm> w(e);
        TWorkslipForm *f = w.form;
        QCOMPARE(f->GridHead->RowCount(), 1);
        QCOMPARE(f->GridHead->Cells(4, 0), QStringLiteral("备    注"));
        QCOMPARE(f->Grid->Cells(6, 0), QStringLiteral("性质"));
        // The processing window has no time field to fill.
        QVERIFY(!f->EdtTime->isVisibleTo(f));
        w.headEnter(1, 0, "0001"); // an operator: the name comes, on to the remark
        QCOMPARE(f->GridHead->Cells(3, 0), QStringLiteral("王五"));
        // After the operator's name is filled in, the cursor skips the name cell and lands on the
        // remark in column 5.
        QCOMPARE(f->GridHead->Col(), 5);
        type(f->GridHead, 5, 0, QStringLiteral("加工"));

        // Line 1 an input, line 2 toggled to an output by a space in the nature column.
        const QStringList materials{"M1", "M2"};
        // Each pass fills material, step, column 4 with 10*r and column 5 with r+0.5, so row 1
        // gets 10 and 1.5, row 2 gets 20 and 2.5.
        for (int r = 1; r <= 2; ++r) {
            type(f->Grid, 0, r, materials[r - 1]);
            key(f->Grid, Qt::Key_Return);
            type(f->Grid, 2, r, "G1");
            key(f->Grid, Qt::Key_Return);
            type(f->Grid, 4, r, QString::number(10 * r));
            key(f->Grid, Qt::Key_Return);
            type(f->Grid, 5, r, QString::number(r + 0.5));
            key(f->Grid, Qt::Key_Return);
            // After column 5 the cursor stops at the nature column, which starts as "投入".
            QCOMPARE(f->Grid->Col(), 6);
            QCOMPARE(f->GridTemp->Cells(8, r), QStringLiteral("投入"));
            if (r == 2)
                QTest::keyClick(f->Grid, Qt::Key_Space);
            key(f->Grid, Qt::Key_Return);
            key(f->Grid, Qt::Key_Return); // the remark, then on to the next line
        }
        QCOMPARE(f->GridTemp->Cells(8, 2), QStringLiteral("产出"));
        QCOMPARE(f->GridSum->Cells(4, 0), QStringLiteral("30.00"));
        QCOMPARE(f->GridSum->Cells(5, 0), QStringLiteral("4.00"));

        MessageHook messages;
        // The Yes answer goes to the audit question that the save asks, so the slip is saved and
        // audited.
        messages.answers << Messages::IdYes;
        w.trigger("tbSave");
        QCOMPARE(messages.texts(), QStringList{QStringLiteral("是否现在就审核该单据？")});
        Connection &c = w.conn();
        QCOMPARE(c.scalar("select f_jgbz from tbnote_workslipzb").toString(),
                 QStringLiteral("加工"));
        // The output line is stored with f_jgxz = 1, weight 2.5 and quantity 20.
        QCOMPARE(count(c, "select count(*) from tbnote_workslipcb where f_jgxz = 1 and "
                          "f_clzl = 2.5 and f_clsl = 20"),
                 1);
        // Inputs go to the trsl/trzl totals and outputs to the ccsl/cczl totals; the weight totals
        // are keyed by L1 and L2 from the seeded data rather than by material.
        QCOMPARE(amount(c, "tbhj_matmonthcount", "f_jgtrsl", {"M1", "G1"}), 10.0);
        QCOMPARE(amount(c, "tbhj_matmonthcount", "f_jgccsl", {"M2", "G1"}), 20.0);
        QCOMPARE(amount(c, "tbhj_matmonthweight", "f_jgtrzl", {"L1"}), 1.5);
        QCOMPARE(amount(c, "tbhj_matmonthweight", "f_jgcczl", {"L2"}), 2.5);
        // After a save the slip number moves on to the next one in the series.
        QCOMPARE(f->EdtNo->text(), head(c) + "-0000002");
        QCOMPARE(w.unexpected, QStringList());
    }

    // Requisition and return at once: two head staff and steps, the qualified toggle in
    // the head, two slips with numbers of their own series.
    void swap_data() { TestDatabase::addEngineRows(); }
    // One save writes a return slip (tlzb/tlcb) for the returner and a requisition slip
    // (llzb/llcb) for the requisitioner.
    void swap()
    {
        QUENDAL_ENGINE(e);
        Window<TSwapslipForm> w(e);
        TSwapslipForm *f = w.form;
        Connection &c = w.conn();
        // Each series starts at -0000001, and each has its own number edit.
        QCOMPARE(f->findChild<QLineEdit *>("EdtLlNo")->text(), head(c) + "-0000001");
        QCOMPARE(f->findChild<QLineEdit *>("EdtTlNo")->text(), head(c) + "-0000001");
        // This window has none of these members; their pointers are null.
        QVERIFY(!f->TbCheck && !f->TbNoteNo && !f->SubGx);
        QCOMPARE(f->GridHead->Cells(0, 3), QStringLiteral("合格情况"));

        MessageHook messages;
        // The head is walked in the order that Enter moves through it: return step, returner,
        // requisition step, requisitioner, weight, qualified cell, remark.
        w.headEnter(1, 0, "G1"); // return step
        QCOMPARE(f->GridHead->Cells(3, 0), QStringLiteral("抛光"));
        QCOMPARE(QPoint(f->GridHead->Col(), f->GridHead->Row()), QPoint(5, 0));
        w.headEnter(5, 0, "S01"); // returner
        // Entering the returner code in row 0 fills its name into row 1 and moves the cursor on to
        // (3,1).
        QCOMPARE(f->GridHead->Cells(1, 1), QStringLiteral("张三"));
        QCOMPARE(QPoint(f->GridHead->Col(), f->GridHead->Row()), QPoint(3, 1));
        w.headEnter(3, 1, "G2");  // requisition step
        w.headEnter(1, 2, "S02"); // requisitioner
        QCOMPARE(QPoint(f->GridHead->Col(), f->GridHead->Row()), QPoint(5, 2));
        // The weight of 4 typed at (5,2) is what ends up as f_clzl in the requisition head.
        type(f->GridHead, 5, 2, "4");
        key(f->GridHead, Qt::Key_Return);
        QCOMPARE(QPoint(f->GridHead->Col(), f->GridHead->Row()), QPoint(1, 3));
        QTest::keyClick(f->GridHead, Qt::Key_Space); // empty: "合格"
        // The second space turns "合格" into "不合格", which is stored on the return line as f_hg = 1.
        QTest::keyClick(f->GridHead, Qt::Key_Space);
        QCOMPARE(f->GridHead->Cells(1, 3), QStringLiteral("不合格"));
        type(f->GridHead, 3, 3, QStringLiteral("领退"));

        type(f->Grid, 0, 1, "M2");
        key(f->Grid, Qt::Key_Return);
        QCOMPARE(f->Grid->Col(), 2);
        type(f->Grid, 2, 1, "3");
        key(f->Grid, Qt::Key_Return);
        // Entering a material moves the cursor straight to column 2, the quantity; the sum row
        // then shows 3.00.
        QCOMPARE(f->GridSum->Cells(2, 0), QStringLiteral("3.00"));

        messages.answers << Messages::IdYes;
        w.trigger("tbSave");
        QCOMPARE(messages.texts(), QStringList{QStringLiteral("是否现在就审核该单据？")});
        QCOMPARE(count(c,
                       "select count(*) from tbnote_tlzb where f_jsrbm = 'S01' and "
                       "f_tlbz = ? and f_shrbm = '0001'",
                       {QStringLiteral("领退")}),
                 1);
        QCOMPARE(count(c,
                       "select count(*) from tbnote_llzb where f_jsrbm = 'S02' and "
                       "f_llbz = ? and f_clzl = 4",
                       {QStringLiteral("领退")}),
                 1);
        QCOMPARE(count(c, "select count(*) from tbnote_tlcb where f_gxbm = 'G1' and f_hg = 1"), 1);
        QCOMPARE(count(c, "select count(*) from tbnote_llcb where f_gxbm = 'G2'"), 1);
        // The returner's weight total gets the 4 and the requisitioner's quantity total gets the
        // 3.
        QCOMPARE(amount(c, "tbhj_staffmonthweight", "f_tlzl", {"S01", "L2"}), 4.0);
        QCOMPARE(amount(c, "tbhj_staffmonthcount", "f_llsl", {"S02", "M2"}), 3.0);
        // Cleared for the next entry, the qualified cell "合格", the next numbers.
        QCOMPARE(f->GridHead->Cells(1, 3), QStringLiteral("合格"));
        QCOMPARE(f->findChild<QLineEdit *>("EdtTlNo")->text(), head(c) + "-0000002");

        // Refusals in order: the returner, then the requisitioner.
        messages.clear();
        // The save cleared the head, so a second save is refused on the empty returner code first.
        w.trigger("tbSave");
        QCOMPARE(messages.texts(), QStringList{QStringLiteral("退料人编码不存在，请更换再试！")});
        // Once the returner is back, the next refusal is about the requisitioner; neither save
        // writes another slip.
        type(f->GridHead, 5, 0, "S01");
        messages.clear();
        w.trigger("tbSave");
        QCOMPARE(messages.texts(), QStringList{QStringLiteral("领料人编码不存在，请更换再试！")});
        QCOMPARE(count(c, "select count(*) from tbnote_tlzb"), 1);
        QCOMPARE(w.unexpected, QStringList());
    }

    // The head of every slip kind shows all its rows and never scrolls: walking through
    // its fields with Down keeps the first row and the first value column in sight.
    void headNeverScrolls_data() { TestDatabase::addEngineRows("kind", slipKinds().keys()); }
    // Builds a bare TSlipForm for the kind, since no form class exists for each kind here.
    void headNeverScrolls()
    {
        QUENDAL_ENGINE(e);
        QFETCH(QString, kind);
        const SlipKind &k = *slipKinds().value(kind);
        TestDatabase db(e);
        seed(db.conn());
        MessageHook messages;
        // Dialogs are rejected but not recorded here: only the focus walk and the scroll position
        // are checked.
        ModalHook dialogs([](QDialog *) { return int(QDialog::Rejected); });
        auto *f = new TSlipForm(k, db.conn(), "0001");
        // Takes ownership, so the form is deleted when the test returns, also on an early return
        // after a failed check.
        std::unique_ptr<TSlipForm> owner(f);
        f->resize(900, 600);
        f->show();
        QApplication::setActiveWindow(f);
        TKvStringGrid *g = f->GridHead;
        const int lastRow = g->RowCount() - 1;
        // The value cell of the last head row must fit inside the viewport, so every row is
        // visible without scrolling.
        QVERIFY(g->CellRect(1, lastRow).bottom() < g->viewport()->height());
        const SlipHeadCell &first = k.headCells.first();
        // Typing an empty text opens the editor on the first head cell, which gives the grid focus
        // at that cell.
        type(g, first.col, first.row, QString());
        QStringList visited;
        // The walk stops after as many steps as the kind has head cells, or earlier once focus
        // leaves the grid and its in-place editor.
        for (int i = 0; i < k.headCells.size() &&
                        (g->hasFocus() || g->isAncestorOf(QApplication::focusWidget()));
             ++i) {
            visited << QStringLiteral("(%1,%2)").arg(g->Col()).arg(g->Row());
            // After every Down key the top row stays 0 and the leftmost scrolled column stays 1.
            QCOMPARE(g->TopRow(), 0);
            QCOMPARE(g->LeftCol(), 1);
            key(g, Qt::Key_Down);
        }
        // The walk has to reach the last row; on failure the message lists every cell that was
        // visited.
        QVERIFY2(visited.last().endsWith(QStringLiteral(",%1)").arg(lastRow)),
                 qPrintable(visited.join(' ')));
    }

    // The head weight of every kind that has one takes the weight decimals: what is typed
    // there reads, once the cell is left, as the number a save stores. The requisition and
    // return window's weight shares its column with a staff code and a step name, which
    // stay texts.
    void headWeightAsStored_data()
    {
        QTest::addColumn<QString>("engine");
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("shown");
        TestDatabase::addEngineRows([](const TestDatabase::EngineRow &row) {
            const QMap<QString, const SlipKind *> kinds = slipKinds();
            for (auto k = kinds.cbegin(); k != kinds.cend(); ++k) {
                // Only kinds that have a weight head cell get rows.
                if (!k.value()->headCell(SlipHeadCell::Weight, 0))
                    continue;
                // "3,2" is not a number and reads as 0.00; "3.256" is rounded to two decimals as
                // 3.26; "4" reads as 4.00.
                for (const auto &[typed, shown] :
                     {std::pair{"3,2", "0.00"}, {"3.256", "3.26"}, {"4", "4.00"}})
                    row(qPrintable(k.key() + ' ' + typed)) << k.key() << typed << shown;
            }
        });
    }
    void headWeightAsStored()
    {
        QUENDAL_ENGINE(e);
        QFETCH(QString, kind);
        QFETCH(QString, typed);
        QFETCH(QString, shown);
        const SlipKind &k = *slipKinds().value(kind);
        TestDatabase db(e);
        seed(db.conn());
        MessageHook messages;
        ModalHook dialogs([](QDialog *) { return int(QDialog::Rejected); });
        auto *f = new TSlipForm(k, db.conn(), "0001");
        std::unique_ptr<TSlipForm> owner(f);
        f->resize(900, 600);
        f->show();
        QApplication::setActiveWindow(f);
        TKvStringGrid *g = f->GridHead;
        const SlipHeadCell &weight = *k.headCell(SlipHeadCell::Weight, 0);
        type(g, weight.col, weight.row, QString());
        // Types keys into the open editor rather than setting the cell, so the text passes through
        // the editor's own input handling.
        QTest::keyClicks(g->InplaceEditor(), typed);
        key(g, Qt::Key_Return);
        // Enter must leave the weight cell; the text is only reformatted once the cell is left.
        QVERIFY(QPoint(g->Col(), g->Row()) != QPoint(weight.col, weight.row));
        QCOMPARE(g->Cells(weight.col, weight.row), shown);
        // The shown text converts back to the same number, e.g. "3.26" gives 3.26, so what the
        // cell shows is what a save would store.
        QCOMPARE(TSlipForm::TextToFloat(g->Cells(weight.col, weight.row)), shown.toDouble());
        // The other values of the weight's column keep their texts.
        for (const SlipHeadCell &c : k.headCells)
            if (c.col == weight.col && c.field != SlipHeadCell::Weight) {
                // Up leaves the cell without going through Enter's handling, and "S01" must stay
                // as typed rather than become "0.00".
                type(g, c.col, c.row, QStringLiteral("S01"));
                QTest::keyClick(g->InplaceEditor(), Qt::Key_Up);
                QCOMPARE(g->Cells(c.col, c.row), QStringLiteral("S01"));
            }
        QCOMPARE(messages.texts(), QStringList());
    }

    // Openings: the question answered Yes saves, anything else (No, Esc, the close box)
    // writes nothing; the storeroom keeps the remark after a save. A save that fails says
    // why as a slip does: the kind's text, then the engine's message (a totals table gone,
    // or the session the server ended), and stores nothing.
    void opening_data()
    {
        QTest::addColumn<QString>("engine");
        QTest::addColumn<bool>("storeroom");
        QTest::addColumn<int>("answer");
        QTest::addColumn<QString>("fault"); // "dropped" or "lost" at the quantities' update
        // For each engine and each opening window: Yes, Cancel, and Yes with a dropped quantity
        // table. A lost session is only tried on postgresql.
        for (const QString &e : TestDatabase::engines())
            for (bool store : {false, true}) {
                const QString name = e + ": " + (store ? "storeroom" : "staff");
                auto row = [&](const char *what, int answer, const char *fault) {
                    // Row names read like "postgresql: storeroom:lost".
                    QTest::newRow(qPrintable(name + what)) << e << store << answer << fault;
                };
                row(":yes", Messages::IdYes, "");
                row(":esc", Messages::IdCancel, "");
                row(":dropped", Messages::IdYes, "dropped");
                if (e == QLatin1String("postgresql")) // only a server ends a session
                    row(":lost", Messages::IdYes, "lost");
            }
    }
    void opening()
    {
        QUENDAL_ENGINE(e);
        QFETCH(bool, storeroom);
        QFETCH(int, answer);
        QFETCH(QString, fault);
        // Only the window for the row's kind is created; the other pointer stays null and is never
        // used, because both branches test the same flag.
        std::unique_ptr<Window<TStaffopeningForm>> staff;
        std::unique_ptr<Window<TStoreopeningForm>> store;
        TSlipForm *f;
        if (storeroom) {
            store = std::make_unique<Window<TStoreopeningForm>>(e);
            f = store->form;
        } else {
            staff = std::make_unique<Window<TStaffopeningForm>>(e);
            f = staff->form;
        }
        Connection &c = storeroom ? store->conn() : staff->conn();
        QCOMPARE(f->windowTitle(),
                 storeroom ? QStringLiteral("库房初始化") : QStringLiteral("员工初始化"));
        QVERIFY(!f->GridInfomation->isVisibleTo(f));
        QVERIFY(f->NumberBoxes.isEmpty());
        // Opening the window writes exactly one work log entry, whose text depends on the kind.
        QCOMPARE(count(c, "select count(*) from Tb_WorkLog where f_cznr = ?",
                       {storeroom ? QStringLiteral("进入库房初始化录入模块")
                                  : QStringLiteral("进入员工初始化模块")}),
                 1);
        // The head code is the operator for the storeroom and a staff member for staff; Enter
        // moves on to the weight in column 5.
        type(f->GridHead, 1, 0, storeroom ? "0001" : "S01");
        key(f->GridHead, Qt::Key_Return);
        QCOMPARE(f->GridHead->Col(), 5);
        type(f->GridHead, 5, 0, "2.5");
        // The remark at (1,1) is checked later: a storeroom keeps it after a save and a staff
        // opening clears it.
        type(f->GridHead, 1, 1, QStringLiteral("期初"));
        type(f->Grid, 0, 1, "M1");
        key(f->Grid, Qt::Key_Return);
        type(f->Grid, 2, 1, "G1");
        key(f->Grid, Qt::Key_Return);
        type(f->Grid, 4, 1, "4");
        key(f->Grid, Qt::Key_Return);

        const QString qtyTable = storeroom ? "tbhj_matmonthcount" : "tbhj_staffmonthcount";
        const QString weightTable = storeroom ? "tbhj_matmonthweight" : "tbhj_staffmonthweight";
        // The fault hits the quantity totals update, which runs after the weight totals have been
        // written in the same save.
        if (fault == QLatin1String("dropped")) {
            c.execute("drop table " + qtyTable);
        } else if (fault == QLatin1String("lost")) { // the session ends inside the update
            // The trigger ends its own backend on any write to the quantity table, so the
            // connection is gone in the middle of the save.
            c.execute(
                "create function end_session() returns trigger language plpgsql as "
                "$$ begin perform pg_terminate_backend(pg_backend_pid()); return new; end $$");
            c.execute("create trigger end_session before insert or update on " + qtyTable +
                      " for each row execute function end_session()");
        }

        MessageHook messages;
        messages.answers << answer;
        f->findChild<QAction *>("tbSave")->trigger();
        const QString question =
            storeroom ? QStringLiteral("确认保存该单据？") : QStringLiteral("是否保存该单据");
        if (!fault.isEmpty()) {
            // The question comes first, then a failure text made of the kind's text, a newline and
            // the engine's message.
            QCOMPARE(messages.texts().size(), 2);
            QCOMPARE(messages.texts().first(), question);
            const QString shown = messages.texts().last();
            const QString failure = storeroom
                                        ? QStringLiteral("保存失败，更新材料数量初始化时错误！")
                                        : QStringLiteral("保存失败，更新员工数量初始化时错误！");
            if (fault == QLatin1String("lost"))
                QVERIFY2(
                    shown.startsWith(failure + QStringLiteral("\n与数据库服务器的连接已断开，"
                                                              "请通过“连接服务器”重新连接。\n")),
                    qPrintable(shown));
            else
                QVERIFY2(shown.startsWith(failure + '\n') &&
                             shown.contains(qtyTable, Qt::CaseInsensitive),
                         qPrintable(shown));
            // A fresh connection is used because c may be dead after the session ends.
            const std::unique_ptr<Connection> other =
                (storeroom ? store->db : staff->db).openAnother();
            // No weight totals are left behind, so the earlier writes of the failed save did not
            // stay.
            QCOMPARE(count(*other, "select count(*) from " + weightTable), 0);
            // After a drop the quantity table no longer exists, so it can only be counted for the
            // lost session.
            if (fault == QLatin1String("lost"))
                QCOMPARE(count(*other, "select count(*) from " + qtyTable), 0);
            return;
        }
        QCOMPARE(messages.texts(), QStringList{question});
        // The storeroom totals are keyed by material and step, the staff totals by staff code and
        // material.
        const QStringList key = storeroom ? QStringList{"M1", "G1"} : QStringList{"S01", "M1"};
        if (answer != Messages::IdYes) {
            // Cancel writes nothing and leaves the entered head as it was.
            QVERIFY(totals(c).isEmpty());
            QCOMPARE(f->GridHead->Cells(1, 1), QStringLiteral("期初"));
            return;
        }
        QCOMPARE(amount(c, qtyTable, "f_qcsl", key), 4.0);
        // A save clears the head code, the weight and the line, and keeps the remark only for the
        // storeroom.
        QCOMPARE(f->GridHead->Cells(1, 0), QString());
        QCOMPARE(f->GridHead->Cells(5, 0), QString());
        QCOMPARE(f->GridHead->Cells(1, 1), storeroom ? QStringLiteral("期初") : QString());
        QCOMPARE(f->GridTemp->Cells(0, 1), QString());
    }

    // A save given while a line cell's editor is open takes the cell as its column format
    // makes it, and the editor shows that: what is stored is what the cell shows.
    void saveTakesTheCellAsShown_data() { TestDatabase::addEngineRows("typed", {"1,5", "9.7g"}); }
    // Both "1,5" and "9.7g" are not numbers and become "0.00" under the quantity column's format.
    void saveTakesTheCellAsShown()
    {
        QUENDAL_ENGINE(e);
        QFETCH(QString, typed);
        Window<TStaffopeningForm> w(e);
        TSlipForm *f = w.form;
        type(f->GridHead, 1, 0, "S01");
        key(f->GridHead, Qt::Key_Return);
        type(f->GridHead, 5, 0, "2.5");
        type(f->Grid, 0, 1, "M1");
        key(f->Grid, Qt::Key_Return);
        type(f->Grid, 2, 1, "G1");
        key(f->Grid, Qt::Key_Return);
        type(f->Grid, 4, 1, QString());
        QTest::keyClicks(f->Grid->InplaceEditor(), typed);
        // While it is being typed, the editor shows the raw text unchanged.
        QCOMPARE(f->Grid->InplaceEditor()->text(), typed);

        MessageHook messages;
        // Cancel stops the save at its question, so only the effect of the save on the open cell
        // is checked.
        messages.answers << Messages::IdCancel;
        w.trigger("tbSave");
        QCOMPARE(f->Grid->Cells(4, 1), QStringLiteral("0.00"));
        // The cursor and the editor stay on the cell, and the editor now shows the formatted
        // "0.00".
        QCOMPARE(QPoint(f->Grid->Col(), f->Grid->Row()), QPoint(4, 1));
        QCOMPARE(f->Grid->InplaceEditor()->text(), QStringLiteral("0.00"));
    }
};

// Creates the application and runs each private slot once per data row; the moc include is needed
// because the Q_OBJECT class is defined in this file.
QTEST_MAIN(TstSlipWindows)
#include "tst_slipwindows.moc"
