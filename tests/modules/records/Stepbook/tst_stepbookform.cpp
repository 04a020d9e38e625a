/*
 * Qt tests for TStepbookform, each run once per database engine from TestDatabase::addEngineRows
 * against a fresh database that seed fills. Every test builds a Window, which opens the form
 * headless for operator 0001. Window sends the type picker to its `pick` callback and records and
 * rejects every other dialog. The tests then drive the step tree, the name field's function keys,
 * the method combo and the loss grid, and check widget state, the messages MessageHook caught, the
 * rows stored and the work log. Print and preview are caught by swapping
 * TRecordsForm::reportWindow for a lambda and resetting it to nullptr afterwards.
 */
#include "KvInplaceEdit.h"
#include "KvStringGrid.h"
#include "Messages.h"
#include "Modal.h"
#include "PubSelectForm.h"
#include "RecordsFixture.h"
#include "TStepbookform.h"
#include "TestDb.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QLineEdit>
#include <QPointer>
#include <QTreeWidget>
#include <QtTest>

namespace {

// Material types L1, L2 and L3; step 0012 by type with one loss row, step 9999 fixed.
void seed(Connection &c)
{
    // The one operator row, whose code 0001 is the operator Window passes to the form.
    c.execute("insert into tbzyda (f_zybm, f_zymc, f_zykl, f_zylx) values ('0001', '王五', '', 1)");
    for (const auto &[code, name] : {std::pair{"L1", "黄金"}, {"L2", "白银"}, {"L3", "铂金"}})
        c.execute("insert into tbda_cllx (f_lxbm, f_lxmc, f_bz) values (?, ?, '')",
                  {QString::fromUtf8(code), QString::fromUtf8(name)});
    // Step 0012 has method value 2, the by-type method, and wage 1.5, which the form shows as
    // 1.50. The method value equals the combo index that Window::mode selects.
    c.execute("insert into tbda_gx (f_gxbm, f_gxmc, f_zjf, f_shjsff, f_shl, f_gzdj, f_bz) "
              "values ('0012', '抛光', 'PG', 2, 0, 1.5, '')");
    // Step 9999 has method value 1, the fixed method, with its own rate 0.25 and wage 3.
    c.execute("insert into tbda_gx (f_gxbm, f_gxmc, f_zjf, f_shjsff, f_shl, f_gzdj, f_bz) "
              "values ('9999', '末道', 'MD', 1, 0.25, 3, '')");
    // The only loss row in the seed, so the tests can count tbda_gx_sh against 1.
    c.execute("insert into tbda_gx_sh (f_gxbm, f_lxbm, f_shl) values ('0012', 'L1', 0.03)");
}

int count(Connection &c, const QString &sql, const QVariantList &values = {})
{
    // The scalar goes through QVariant::toInt, so a result that is not a number compares as 0.
    return c.scalar(sql, values).toInt();
}

QStringList losses(Connection &c, const QString &code)
{
    QStringList rows;
    for (Dataset ds = c.query("select f_lxbm, f_shl from tbda_gx_sh where f_gxbm = ?", {code});
         !ds.eof(); ds.next())
        rows << ds.asString("f_lxbm") + ' ' + QString::number(ds.asFloat("f_shl"));
    // Sorting makes the result independent of query order. The space puts an empty-code row such
    // as " 0.4" before "L1 0.03".
    rows.sort();
    return rows;
}

// The window shown headless, operator 0001. Dialogs go to `pick` (the type picker), else
// they are recorded and refused.
struct Window
{
    // `modal` is declared after `pick` and `unexpected`, so the lambda capturing `this` only ever
    // reaches members that are already built. The lambda reads `pick` when a dialog opens, so a
    // test may set it at any time.
    explicit Window(Connection &c)
        : conn(c), modal([this](QDialog *d) {
              if (pick && d->inherits("TFrmPubSelect"))
                  return pick(d);
              unexpected << d->metaObject()->className();
              // Any dialog other than a picker handled by `pick` is refused, so the form goes on
              // as if the user cancelled it.
              return int(QDialog::Rejected);
          })
    {
        form = new TStepbookform(c, "0001");
        form->resize(900, 600);
        form->show();
        // Activating the window lets simulated clicks and key presses reach the form's widgets
        // while no real display is used.
        QApplication::setActiveWindow(form);
        // Expanding makes the step nodes visible, so visualItemRect gives a clickable rectangle
        // for each of them.
        form->TrVw->expandAll();
    }
    // The form may already be gone after an exit the user confirmed. The QPointer is then null and
    // deleting it does nothing.
    ~Window() { delete form.data(); }

    QTreeWidgetItem *node(const QString &code)
    {
        // Only the children of the single top-level node, the "all steps" root, are searched.
        QTreeWidgetItem *root = form->TrVw->topLevelItem(0);
        for (int i = 0; i < root->childCount(); ++i)
            if (root->child(i)->text(0).startsWith(code + ' '))
                return root->child(i);
        return nullptr;
    }
    QStringList nodes()
    {
        QStringList texts;
        QTreeWidgetItem *root = form->TrVw->topLevelItem(0);
        for (int i = 0; i < root->childCount(); ++i)
            texts << root->child(i)->text(0);
        return texts;
    }
    void click(QTreeWidgetItem *item)
    {
        // Clicking the centre of the item's rectangle in viewport coordinates selects the step the
        // way a user does.
        QTest::mouseClick(form->TrVw->viewport(), Qt::LeftButton, {},
                          form->TrVw->visualItemRect(item).center());
    }
    // A key as the user presses it in the name field; the form takes its function keys.
    void key(Qt::Key k) { QTest::keyClick(form->ed_gxmc, k); }
    // The text goes straight into the cell editor without key events. Nothing is committed until
    // enter() sends Return.
    void type(int col, int row, const QString &text)
    {
        TKvStringGrid *g = form->DzGrid;
        g->setFocus();
        g->setRow(row);
        g->setCol(col);
        g->setEditingActive(true);
        QVERIFY(g->InplaceEditor());
        g->InplaceEditor()->setText(text);
    }
    void enter() { QTest::keyClick(form->DzGrid->InplaceEditor(), Qt::Key_Return); }
    void mode(int index)
    {
        QComboBox *box = form->Cob_shjsfs;
        // The index changes one arrow key at a time, so the form sees the change as a user's and
        // reacts to it, as in the rate field being disabled and zeroed.
        while (box->currentIndex() < index)
            QTest::keyClick(box, Qt::Key_Right);
        while (box->currentIndex() > index)
            QTest::keyClick(box, Qt::Key_Left);
    }

    Connection &conn;
    std::function<int(QDialog *)> pick;
    ModalHook modal;
    QStringList unexpected;
    QPointer<TStepbookform> form;
};

} // namespace

class TstStepbookform : public QObject
{
    Q_OBJECT
private slots:
    void opens_data() { TestDatabase::addEngineRows(); }
    void opens()
    {
        QUENDAL_ENGINE(e);
        TestDatabase db(e);
        Connection &c = db.conn();
        seed(c);
        // The parameter is set to 3 by updating its row, or by inserting one when none exists.
        // With it, this test sees three decimals in the rate field and the grid, whereas tests
        // that leave it alone see 0.05 and 0.00 in the grid.
        c.execute("update tbSysMsg set f_csz = '3' where f_csmc = 'JB_BLJD'");
        if (count(c, "select count(*) from tbSysMsg where f_csmc = 'JB_BLJD'") == 0)
            c.execute("insert into tbSysMsg (f_csmc, f_csz) values ('JB_BLJD', '3')");
        MessageHook messages;
        Window w(c);
        TStepbookform *f = w.form;
        QCOMPARE(f->windowTitle(), QStringLiteral("工序档案"));
        QCOMPARE(f->objectName(), QStringLiteral("TStepbookform"));
        // Opening the form writes exactly one work log entry. Later tests count it as the log's
        // baseline.
        QCOMPARE(c.scalar("select f_cznr from Tb_WorkLog").toString(),
                 QStringLiteral("进入工序档案"));
        QCOMPARE(f->TrVw->topLevelItem(0)->text(0), QStringLiteral("所有工序"));
        // The steps appear under the root in code order.
        QCOMPARE(w.nodes(), (QStringList{"0012 抛光", "9999 末道"}));
        // With the root selected no step is loaded: the code field is locked, the combo is at
        // index 0 and the rate is zero and locked.
        QVERIFY(f->TbDelete->isEnabled());
        QVERIFY(!f->ed_gxbm->isEnabled());
        QCOMPARE(f->Cob_shjsfs->currentText(), QStringLiteral("1.实耗"));
        QCOMPARE(f->ed_shl->text(), QStringLiteral("0.000"));
        QVERIFY(!f->ed_shl->isEnabled());
        QCOMPARE(f->ed_gzdj->text(), QStringLiteral("0.00"));
        QVERIFY(f->PnlDz->isHidden());

        // A by-type step shows its loss rows; a fixed step its rate and no rows.
        w.click(w.node("0012"));
        QCOMPARE(f->ed_gxbm->text(), QStringLiteral("0012"));
        QCOMPARE(f->ed_zjf->text(), QStringLiteral("PG"));
        QCOMPARE(f->ed_gzdj->text(), QStringLiteral("1.50"));
        QVERIFY(!f->PnlDz->isHidden());
        QCOMPARE(f->DzGrid->Cells(0, 1), QStringLiteral("L1"));
        QCOMPARE(f->DzGrid->Cells(1, 1), QStringLiteral("黄金"));
        QCOMPARE(f->DzGrid->Cells(2, 1), QStringLiteral("0.030"));
        // The type-name column takes the width the others leave, at any window width.
        for (int width : {900, 1300, 700}) {
            f->resize(width, 600);
            QCoreApplication::processEvents();
            // processEvents delivers the resize before the check. With a grid 600 wide, column 1
            // would be 600 - 85 - 112 - 30 = 373.
            QCOMPARE(f->DzGrid->ColWidths(1), f->DzGrid->width() - 85 - 112 - 30);
        }
        w.click(w.node("9999"));
        QCOMPARE(f->Cob_shjsfs->currentText(), QStringLiteral("2.固定"));
        QVERIFY(f->ed_shl->isEnabled());
        QCOMPARE(f->ed_shl->text(), QStringLiteral("0.250"));
        QVERIFY(f->PnlDz->isHidden());
        QCOMPARE(f->DzGrid->Cells(0, 1), QString()); // the rows of 0012 are gone
        // Loading a fixed step clears the grid back to two rows, row 0 and one empty data row.
        QCOMPARE(f->DzGrid->RowCount(), 2);
        f->ed_shl->setFocus();
        f->ed_shl->setText("0.12345");
        QTest::keyClick(f->ed_shl, Qt::Key_Return); // on to the wage field
        // Return rounds the rate to three decimals: 0.12345 becomes 0.123.
        QCOMPARE(f->ed_shl->text(), QStringLiteral("0.123"));

        // Switching to by-type empties the grid and zeroes the rate; back to fixed frees it.
        w.mode(2);
        QVERIFY(!f->ed_shl->isEnabled());
        QCOMPARE(f->ed_shl->text(), QStringLiteral("0.000"));
        w.mode(1);
        QVERIFY(f->ed_shl->isEnabled());
        QVERIFY(messages.messages.isEmpty());
        QVERIFY(w.unexpected.isEmpty());
    }

    // Loss rows are stored for the by-type method only; switching away drops them; a new
    // step added after viewing a by-type step inherits none of its rows.
    void lossRows_data() { TestDatabase::addEngineRows(); }
    void lossRows()
    {
        QUENDAL_ENGINE(e);
        TestDatabase db(e);
        Connection &c = db.conn();
        seed(c);
        MessageHook messages;
        Window w(c);
        TStepbookform *f = w.form;
        // F4 starts an add. With the root selected no code is proposed, and delete is disabled
        // while adding.
        w.key(Qt::Key_F4); // root selected: no proposal
        QVERIFY(f->ed_gxbm->isEnabled());
        QVERIFY(!f->TbDelete->isEnabled());
        QCOMPARE(f->ed_gxbm->text(), QString());
        // The code "7" is stored padded to four digits as 0007, as checked after the save.
        f->ed_gxbm->setText("7");
        f->ed_gxmc->setText(QStringLiteral("切割"));
        w.mode(2);
        // An exact type code filled on Enter brings in its name and moves on to the rate column,
        // without opening the picker.
        w.type(0, 1, "L1");
        w.enter();
        QCOMPARE(f->DzGrid->Cells(1, 1), QStringLiteral("黄金"));
        QCOMPARE(f->DzGrid->Col(), 2);
        w.type(2, 1, "0.05");
        w.enter();
        // Enter on the rate of the last row appends a row and puts the cursor at its type column.
        QCOMPARE(f->DzGrid->RowCount(), 3);
        QCOMPARE(f->DzGrid->Row(), 2);
        QCOMPARE(f->DzGrid->Col(), 0);
        w.type(0, 2, "L2");
        w.enter();
        // This rate is left in the open editor without Enter; the F2 that follows still stores it.
        w.type(2, 2, "0.1");
        w.key(Qt::Key_F2);
        QVERIFY2(messages.messages.isEmpty(), qPrintable(messages.texts().join('|')));
        QCOMPARE(losses(c, "0007"), (QStringList{"L1 0.05", "L2 0.1"}));
        QCOMPARE(f->ed_gxbm->text(), QStringLiteral("0007"));
        QVERIFY(f->TbDelete->isEnabled());
        QVERIFY(!f->ed_gxbm->isEnabled());
        // After the save the new step is in the tree in code order and selected.
        QCOMPARE(w.nodes(), (QStringList{"0007 切割", "0012 抛光", "9999 末道"}));
        QCOMPARE(f->TrVw->currentItem()->text(0), QStringLiteral("0007 切割"));

        // The same step switched to actual loss: saved as an update, its rows gone.
        w.mode(0);
        w.key(Qt::Key_F2);
        QCOMPARE(losses(c, "0007"), QStringList());
        // Method value 0 is stored for the actual-loss method, and its loss rows are deleted in
        // the same save.
        QCOMPARE(c.scalar("select f_shjsff from tbda_gx where f_gxbm = '0007'").toInt(), 0);

        // Viewing the by-type step, then adding a fixed step after it.
        w.click(w.node("0012"));
        QCOMPARE(f->DzGrid->Cells(0, 1), QStringLiteral("L1"));
        w.key(Qt::Key_F4);
        // F4 with step 0012 selected proposes the next code, 0013.
        QCOMPARE(f->ed_gxbm->text(), QStringLiteral("0013"));
        f->ed_gxmc->setText(QStringLiteral("焊接"));
        w.mode(1);
        f->ed_shl->setText("0.2");
        w.key(Qt::Key_F2);
        QVERIFY(messages.messages.isEmpty());
        // The new fixed step stores no loss rows even though 0012's row was on view before F4.
        QCOMPARE(losses(c, "0013"), QStringList());
        QCOMPARE(losses(c, "0012"), QStringList{"L1 0.03"});
        QCOMPARE(c.scalar("select f_shl from tbda_gx where f_gxbm = '0013'").toDouble(), 0.2);
        QStringList log;
        for (Dataset ds = c.query("select f_cznr from Tb_WorkLog"); !ds.eof(); ds.next())
            log << ds.asString("f_cznr");
        // Sorting makes the comparison independent of log order. Two saves of 0007 give one add
        // entry and one modify entry, and viewing a step writes none.
        log.sort();
        QCOMPARE(log,
                 (QStringList{"修改0007 切割", "增加0007 切割", "增加0013 焊接", "进入工序档案"}));
    }

    // The form takes its keys whatever has the focus: pressed in the loss grid itself (on
    // the name column, which takes no editor) and in its cell editor. F2 there saves the
    // shown step, storing a loss row that has a rate but no type code.
    void keysFromTheGrid_data()
    {
        QTest::addColumn<QString>("engine");
        QTest::addColumn<int>("key");
        QTest::addColumn<bool>("inEditor");
        QTest::addColumn<QString>("effect");
        // Each key is paired with the one effect it must have. The texts are the confirmation
        // messages for delete and exit, which the test declines.
        const QList<std::pair<Qt::Key, const char *>> keys = {
            {Qt::Key_F2, "saved"},  {Qt::Key_F3, "确定要删除该工序吗?"},
            {Qt::Key_F4, "adding"}, {Qt::Key_F8, "preview"},
            {Qt::Key_F9, "print"},  {Qt::Key_Escape, "是否退出工序档案"}};
        TestDatabase::addEngineRows([&](const TestDatabase::EngineRow &row) {
            for (bool inEditor : {false, true})
                for (const auto &[key, effect] : keys)
                    row(QStringLiteral("%1:%2").arg(inEditor ? "editor" : "grid",
                                                    QKeySequence(key).toString()))
                        << int(key) << inEditor << QString::fromUtf8(effect);
        });
    }
    void keysFromTheGrid()
    {
        QUENDAL_ENGINE(e);
        QFETCH(int, key);
        QFETCH(bool, inEditor);
        QFETCH(QString, effect);
        TestDatabase db(e);
        Connection &c = db.conn();
        seed(c);
        MessageHook messages;
        // Every confirmation is answered No, so F3 deletes nothing and Esc does not close the
        // form. Each of those keys leaves only its message.
        messages.defaultAnswer = Messages::IdNo;
        Window w(c);
        TStepbookform *f = w.form;
        w.click(w.node("0012"));
        // Loading the step must not count as an effect, so messages from the click are dropped.
        messages.clear();
        TKvStringGrid *g = f->DzGrid;
        g->setRowCount(3);
        // Row 2 gets a rate but no type code; F2 must store it as a row with an empty code.
        g->setCells(2, 2, "0.4");
        // The user clicks the rate cell (its editor takes the keys) or the name cell (the
        // grid itself does).
        QTest::mouseClick(g->viewport(), Qt::LeftButton, {},
                          g->CellRect(inEditor ? 2 : 1, 1).center());
        QWidget *target = QApplication::focusWidget();
        QVERIFY(target);
        // The click must put the cursor on the clicked cell: column 2 opens the editor, column 1
        // leaves the focus on the grid itself.
        QCOMPARE(QPoint(g->Col(), g->Row()), QPoint(inEditor ? 2 : 1, 1));
        if (inEditor)
            QCOMPARE(target, static_cast<QWidget *>(g->InplaceEditor()));
        else
            QVERIFY2(target == g, target->metaObject()->className());

        QStringList effects;
        // Print and preview would open a report window; the lambda records which one instead.
        TRecordsForm::reportWindow() = [&](const RecordsPrint &, bool preview, QWidget *) {
            effects << (preview ? "preview" : "print");
        };
        QTest::keyClick(target, Qt::Key(key));
        TRecordsForm::reportWindow() = nullptr;
        effects << messages.texts();
        // Every possible outcome is collected, and exactly one must appear: a message, the add
        // state, or the modify entry a save of 0012 logs.
        if (f->ed_gxbm->isEnabled())
            effects << "adding";
        if (count(c, "select count(*) from Tb_WorkLog where f_cznr = ?", {"修改0012 抛光"}) == 1)
            effects << "saved";
        QCOMPARE(effects, QStringList{effect});
        if (key == Qt::Key_F2)
            QCOMPARE(losses(c, "0012"), (QStringList{" 0.4", "L1 0.03"}));
    }

    // A loss rate typed key by key with a decimal more than the column shows: the cell
    // rounds it to the column's decimals, and F2 in the still open editor stores the rate
    // the cell shows.
    void rateAsShown_data() { TestDatabase::addEngineRows(); }
    void rateAsShown()
    {
        QUENDAL_ENGINE(e);
        TestDatabase db(e);
        Connection &c = db.conn();
        seed(c);
        MessageHook messages;
        messages.defaultAnswer = Messages::IdNo;
        Window w(c);
        w.click(w.node("0012"));
        TKvStringGrid *g = w.form->DzGrid;
        QTest::mouseClick(g->viewport(), Qt::LeftButton, {}, g->CellRect(2, 1).center());
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget *>(g->InplaceEditor()));
        // Selecting all first makes the typed keys replace the shown rate instead of adding to it.
        g->InplaceEditor()->selectAll();
        QTest::keyClicks(g->InplaceEditor(), "0.045");
        QCOMPARE(g->InplaceEditor()->text(), QStringLiteral("0.045"));
        // The editor keeps the five characters typed, while the cell shows 0.045 rounded to the
        // grid's two decimals, 0.05.
        QCOMPARE(g->Cells(2, 1), QStringLiteral("0.05"));
        QTest::keyClick(g->InplaceEditor(), Qt::Key_F2);
        // F2 in the open editor stores the cell's 0.05, not the editor's 0.045.
        QCOMPARE(losses(c, "0012"), QStringList{"L1 0.05"});
        QCOMPARE(g->Cells(2, 1), QStringLiteral("0.05"));
    }

    // The refusals of a save, each with its text and nothing written.
    void refusals_data()
    {
        QTest::addColumn<QString>("engine");
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("message");
        TestDatabase::addEngineRows([](const TestDatabase::EngineRow &row) {
            // A code with a letter is refused as a wrong code.
            row("code") << "A1"
                        << "切割"
                        << "L1"
                        << "工序编码错误！";
            // A name of one space counts as empty.
            row("name") << "7"
                        << " "
                        << "L1"
                        << "工序名称不能为空！";
            // "12" is padded to 0012 the way "7" became 0007, so it clashes with the seeded step.
            row("duplicate") << "12"
                             << "切割"
                             << "L1"
                             << "工序编码重复！";
            // LX is no seeded type, so only this case has an unknown code in row 2. The other
            // cases put a valid L1 there.
            row("type") << "7"
                        << "切割"
                        << "LX"
                        << "材料类型编码输入错误！";
        });
    }
    void refusals()
    {
        QUENDAL_ENGINE(e);
        QFETCH(QString, code);
        QFETCH(QString, name);
        QFETCH(QString, type);
        QFETCH(QString, message);
        TestDatabase db(e);
        Connection &c = db.conn();
        seed(c);
        MessageHook messages;
        Window w(c);
        TStepbookform *f = w.form;
        w.key(Qt::Key_F4);
        f->ed_gxbm->setText(code);
        f->ed_gxmc->setText(name);
        w.mode(2);
        f->DzGrid->setRowCount(3);
        f->DzGrid->setCells(0, 1, "L2");
        // Cells set directly never pass the Enter lookup, so any check on the type code happens in
        // the save itself.
        f->DzGrid->setCells(0, 2, type); // typed without Enter
        f->DzGrid->setCells(2, 2, "0.4");
        w.key(Qt::Key_F2);
        QCOMPARE(messages.texts(), QStringList{message});
        QCOMPARE(messages.messages.first().caption, QStringLiteral("提示窗"));
        // The refused save writes nothing: still the two seeded steps, the one seeded loss row and
        // the one entry from opening.
        QCOMPARE(count(c, "select count(*) from tbda_gx"), 2);
        QCOMPARE(count(c, "select count(*) from tbda_gx_sh"), 1);
        QCOMPARE(count(c, "select count(*) from Tb_WorkLog"), 1);
        QVERIFY(f->ed_gxbm->isEnabled()); // still adding
        if (type == "LX") {
            QVERIFY(f->DzGrid->hasFocus() || f->DzGrid->InplaceEditor()->hasFocus());
            // For an unknown type the focus goes back to the grid at the row that holds it.
            QCOMPARE(f->DzGrid->Row(), 2);
        }
    }

    // Entering the loss grid: the type picker, Enter at the end of the rows, "删行".
    void gridEntry_data() { TestDatabase::addEngineRows(); }
    void gridEntry()
    {
        QUENDAL_ENGINE(e);
        TestDatabase db(e);
        Connection &c = db.conn();
        seed(c);
        MessageHook messages;
        Window w(c);
        TStepbookform *f = w.form;
        TKvStringGrid *g = f->DzGrid;
        w.key(Qt::Key_F4);
        w.mode(2);
        // A rate entered on a row with no type code is refused, and the cursor goes back to the
        // type column.
        w.type(2, 1, "0.5");
        w.enter();
        QCOMPARE(messages.texts(), QStringList{"材料类型编码不能为空！"});
        QCOMPARE(g->Col(), 0);

        // Candidates: the picker lists them and the choice fills code and name.
        w.pick = [](QDialog *d) {
            // The picker's rows are searched for L3 and it is made the current row before Return
            // accepts the dialog. The dialog's result goes back to the form as the modal result.
            auto *grid = d->findChild<TKvStringGrid *>("Grid");
            for (int r = 1; r < grid->RowCount(); ++r)
                if (grid->Cells(0, r) == "L3")
                    grid->setRow(r);
            QTest::keyClick(d, Qt::Key_Return);
            return d->result();
        };
        // "L" is a prefix of all three seeded types, so Enter opens the picker instead of filling
        // a type directly.
        w.type(0, 1, "L");
        w.enter();
        QCOMPARE(g->Cells(0, 1), QStringLiteral("L3"));
        QCOMPARE(g->Cells(1, 1), QStringLiteral("铂金"));
        QCOMPARE(g->Col(), 2);
        // The name column takes no editor.
        g->setCol(1);
        // Only the rate column has editing enabled in the grid options; the name column never
        // opens an editor.
        QVERIFY(!(g->Options() & goEditing));
        g->setCol(2);
        QVERIFY(g->Options() & goEditing);
        w.type(2, 1, "");
        w.enter(); // an empty rate becomes 0, a new row follows
        QCOMPARE(g->Cells(2, 1), QStringLiteral("0.00"));
        QCOMPARE(g->RowCount(), 3);
        w.type(0, 2, "Q");
        // No picker opens for "Q", as the empty `unexpected` list at the end confirms.
        w.enter(); // no type begins with it: the row is emptied
        QCOMPARE(g->Cells(0, 2), QString());

        g->setRow(1);
        // N1 removes the current row: three rows become two, and the emptied row 2 moves up to row
        // 1.
        f->N1->trigger();
        QCOMPARE(g->RowCount(), 2);
        QCOMPARE(g->Cells(0, 1), QString());
        g->setCells(0, 1, "L1");
        // On the last data row N1 only clears the cells, so the row count stays 2.
        f->N1->trigger();
        QCOMPARE(g->RowCount(), 2);
        QCOMPARE(g->Cells(0, 1), QString());
        QVERIFY(w.unexpected.isEmpty());
    }

    // Proposals, delete, a step deleted elsewhere, print and exit.
    void commands_data() { TestDatabase::addEngineRows(); }
    void commands()
    {
        QUENDAL_ENGINE(e);
        TestDatabase db(e);
        Connection &c = db.conn();
        seed(c);
        MessageHook messages;
        Window w(c);
        TStepbookform *f = w.form;
        w.click(w.node("9999"));
        w.key(Qt::Key_F4);
        // 9999 is the highest code, so F4 proposes no next code after it.
        QCOMPARE(f->ed_gxbm->text(), QString()); // nothing after 9999
        f->TrVw->setFocus();                     // back to browse state
        QVERIFY(f->TbDelete->isEnabled());

        // Column options through the shared dialog; the query button does nothing.
        f->TbOption->trigger();
        // The options dialog is neither the picker nor handled by `pick`, so Window records its
        // class and refuses it.
        QCOMPARE(w.unexpected, QStringList{"TFrmPubOption"});
        w.unexpected.clear();
        f->TbQuery->trigger();
        QVERIFY(w.unexpected.isEmpty());

        RecordsPrint printed;
        // The lambda keeps the print data whether preview or print was asked for.
        TRecordsForm::reportWindow() = [&](const RecordsPrint &p, bool, QWidget *) { printed = p; };
        w.key(Qt::Key_F8);
        TRecordsForm::reportWindow() = nullptr;
        QCOMPARE(printed.heads.value(0).text, QStringLiteral("工  序  档  案"));
        QCOMPARE(printed.heads.value(1).text,
                 QStringLiteral("打印日期:") + QDate::currentDate().toString("yyyy-MM-dd"));
        QCOMPARE(printed.captions, (QStringList{"工序编码", "工序名称", "助记符", "损耗结算方式",
                                                "损耗率", "工资单价", "备注"}));
        QCOMPARE(printed.rows.size(), 2);
        QCOMPARE(printed.rows.at(1),
                 (QStringList{"9999", "末道", "MD", "固定", "0.25", "3.00", ""}));

        // Answers are used in order: the first F3 is declined, the second confirmed.
        messages.answers << Messages::IdNo << Messages::IdYes;
        w.click(w.node("0012"));
        w.key(Qt::Key_F3);
        QCOMPARE(count(c, "select count(*) from tbda_gx"), 2);
        w.key(Qt::Key_F3);
        QCOMPARE(messages.texts(), (QStringList{"确定要删除该工序吗?", "确定要删除该工序吗?"}));
        QCOMPARE(count(c, "select count(*) from tbda_gx where f_gxbm = '0012'"), 0);
        // Deleting 0012 also removes its loss row, which was the only row in tbda_gx_sh.
        QCOMPARE(count(c, "select count(*) from tbda_gx_sh"), 0);
        QCOMPARE(w.nodes(), QStringList{"9999 末道"});
        QCOMPARE(count(c, "select count(*) from Tb_WorkLog where f_cznr = ?", {"删除0012 抛光"}),
                 1);

        // A step deleted at another workstation.
        messages.clear();
        // Deleting the row directly in the database leaves the tree unchanged. The click then
        // finds the step missing, shows a message and clears the fields, and the node stays in the
        // tree.
        c.execute("delete from tbda_gx where f_gxbm = '9999'");
        w.click(w.node("9999"));
        QCOMPARE(messages.texts(), QStringList{"该工序已经不存在,可能被其他网络用户删除！"});
        QCOMPARE(f->ed_gxbm->text(), QString());
        QVERIFY(w.node("9999"));

        messages.clear();
        messages.answers << Messages::IdNo << Messages::IdYes;
        // The first Esc is declined, so the form stays open and visible.
        w.key(Qt::Key_Escape);
        QVERIFY(w.form);
        QVERIFY(f->isVisible());
        w.key(Qt::Key_Escape);
        QCOMPARE(messages.texts(), (QStringList{"是否退出工序档案", "是否退出工序档案"}));
        QCOMPARE(count(c, "select count(*) from Tb_WorkLog where f_cznr = '退出工序档案'"), 1);
        // The confirmed exit deletes the form later, so the check waits until the QPointer turns
        // null.
        QTRY_VERIFY(!w.form);
        QVERIFY(w.unexpected.isEmpty());
    }
};

// QTEST_MAIN creates the QApplication the widgets need and runs every private slot. Each data slot
// of the form name_data supplies its test's rows.
QTEST_MAIN(TstStepbookform)
#include "tst_stepbookform.moc"
