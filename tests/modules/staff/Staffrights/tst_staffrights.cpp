/*
 * Drives the staff rights window on each database engine: the member tree grouped by staff type,
 * the add and edit dialog, deleting a member, clearing a password, and the tri-state permission
 * tree. Window seeds A01 (type 1, password "pw") and B01 (type 2, empty password, right 01) and
 * four permission codes, then opens the form for an operator code. The 0000 administrator is not
 * inserted here, yet it appears under type 0 and counts among the three tbzyda rows the tests
 * expect. Dialogs are answered through ModalHook handlers, mostly fillDialog. MessageHook records
 * the questions and supplies the queued answers. The results are read from tbzyda, tbstaffrights
 * and Tb_WorkLog entries of the 职员权限 module.
 */
#include "Messages.h"
#include "Modal.h"
#include "Password.h"
#include "StaffAccount.h"
#include "TFrmStaffrights_Add.h"
#include "TStaffrightsform.h"
#include "TestDb.h"
#include "XTreeView.h"

#include <QAbstractItemView>
#include <QAction>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>
#include <QtTest>
#include <functional>

namespace {

int count(Connection &c, const QString &sql, const QVariantList &values = {})
{
    // Returns the first column of the first row as an int, which is enough for count(*) queries.
    return c.scalar(sql, values).toInt();
}

int logRows(Connection &c, const QString &content)
{
    // Counts log rows by module and content, so each test can check that an action logged exactly
    // once or not at all.
    return count(c, "select count(*) from Tb_WorkLog where f_czmk = ? and f_cznr = ?",
                 {QStringLiteral("职员权限"), content});
}

// The staff window over staff of every type and a small permission tree, shown headless.
struct Window
{
    explicit Window(const QString &engine, const QString &operatorCode = "0000") : db(engine)
    {
        Connection &c = db.conn();
        const auto staff = [&](const char *code, const QString &name, const QString &pw, int t) {
            // Passwords are stored as Password::hash of the text, also for the empty one given to
            // B01.
            c.execute("insert into tbzyda(f_zybm,f_zymc,f_zykl,f_zylx) values (?,?,?,?)",
                      {code, name, Password::hash(pw), t});
        };
        staff("A01", QStringLiteral("张三"), "pw", 1);
        staff("B01", QStringLiteral("李四"), "", 2);
        c.execute("insert into tbstaffrights(f_zybm,f_qxbm) values ('B01','01')");
        // Builds the tree 01 (with children 0101 and 0102) and 02; f_mj is 0 only for 01, the one
        // code that has children here.
        for (const auto &[code, level] :
             QList<QPair<QString, int>>{{"01", 1}, {"0101", 2}, {"0102", 2}, {"02", 1}})
            c.execute("insert into tbqx(f_qxbm,f_qxmc,f_jb,f_mj) values (?,?,?,?)",
                      {code, QStringLiteral("权限") + code, level, code == "01" ? 0 : 1});
        form = new TStaffrightsform(c, operatorCode);
        form->resize(800, 600);
        form->show();
    }
    ~Window() { delete form; }
    Connection &conn() { return db.conn(); }

    QTreeWidgetItem *node(QTreeWidget *tree, const QString &code) const
    {
        // Walks the whole tree depth first and matches the code kept under CodeRole in column 0;
        // returns nullptr when no item has it.
        QTreeWidgetItemIterator it(tree);
        for (; *it; ++it)
            if ((*it)->data(0, TStaffrightsform::CodeRole).toString() == code)
                return *it;
        return nullptr;
    }
    QTreeWidgetItem *member(const QString &code) const { return node(form->TvZy, code); }
    QStringList members(int type) const
    {
        QStringList out;
        // Collects the texts of the type node's children, e.g. "A01 张三" under type 1.
        QTreeWidgetItem *t = form->typeNode(type);
        for (int i = 0; i < t->childCount(); ++i)
            out << t->child(i)->text(0);
        return out;
    }
    void select(const QString &code) { form->TvZy->setCurrentItem(member(code)); }
    void clickState(const QString &code)
    {
        // An empty code stands for the root item.
        QTreeWidgetItem *n = code.isEmpty() ? form->TvQx->topLevelItem(0) : node(form->TvQx, code);
        const QRect r = form->TvQx->visualItemRect(n);
        // Clicks 8 pixels in from the item's left edge, at its vertical centre; a click there is
        // what changes the check state in permissionTree.
        QTest::mouseClick(form->TvQx->viewport(), Qt::LeftButton, {},
                          QPoint(r.left() + 8, r.center().y()));
    }
    QString states() const
    {
        QStringList out;
        // States come in tree order root, 01, 0101, 0102, 02; 1 is unchecked, 2 checked and 3
        // partly checked, as the permissionTree checks show.
        QTreeWidgetItemIterator it(form->TvQx);
        for (; *it; ++it)
            out << QString::number(TXTreeView::StateIndex(*it));
        return out.join(' ');
    }

    TestDatabase db;
    TStaffrightsform *form;
};

// Fills the staff dialog and confirms; cancels it when it stays open. `seen` gets what the
// dialog showed before it was filled.
struct DialogInput
{
    QString code, name, password;
    // A type of -1 leaves the type list alone; touchPassword set to false leaves the password
    // field untouched.
    int type = -1;
    bool touchPassword = true;
};
int fillDialog(QDialog *d, const DialogInput &in, QStringList *seen = nullptr)
{
    auto *dlg = qobject_cast<TFrmStaffrights_Add *>(d);
    // Any other dialog is rejected without being touched.
    if (!dlg)
        return QDialog::Rejected;
    if (seen)
        *seen << dlg->EdtZybm->text() << QString::number(dlg->EdtZybm->isEnabled())
              << dlg->EdtZymc->text() << dlg->EdtZykl->text()
              << QString::number(dlg->CmbZylx->currentIndex())
              << QString::number(dlg->CmbZylx->isEnabled());
    // The code is only written where it can be edited; in edit mode it stays as shown.
    if (dlg->EdtZybm->isEnabled())
        dlg->EdtZybm->setText(in.code);
    dlg->EdtZymc->setText(in.name);
    if (in.touchPassword) {
        // The password is cleared and typed by keys, so the dialog sees it as edited; a field that
        // is only set by setText might not count as touched.
        dlg->EdtZykl->setFocus();
        dlg->EdtZykl->selectAll();
        QTest::keyClick(dlg->EdtZykl, Qt::Key_Delete);
        QTest::keyClicks(dlg->EdtZykl, in.password);
    }
    if (in.type >= 0)
        dlg->CmbZylx->setCurrentIndex(in.type);
    dlg->BtnOk->click();
    // A refused OK keeps the dialog open; Cancel then closes it, so the hook always returns.
    if (d->result() != QDialog::Accepted)
        dlg->BtnCancel->click();
    return d->result();
}

} // namespace

class TstStaffrights : public QObject
{
    Q_OBJECT
private slots:
    void loadsAndAdds_data() { TestDatabase::addEngineRows(); }
    // Checks the first load of the tree and an add that takes the selected member's type as the
    // dialog's default.
    void loadsAndAdds()
    {
        QUENDAL_ENGINE(e);
        Window w(e);
        QCOMPARE(w.form->windowTitle(), QStringLiteral("人员分工"));
        QCOMPARE(logRows(w.conn(), QStringLiteral("进入职员权限模块")), 1);
        QCOMPARE(w.members(0), QStringList{QStringLiteral("0000 管理员")});
        QCOMPARE(w.members(1), QStringList{QStringLiteral("A01 张三")});
        QCOMPARE(w.members(2), QStringList{QStringLiteral("B01 李四")});
        QCOMPARE(w.member("B01")->data(0, TStaffrightsform::ImageRole).toInt(), 7);

        // The selected member's type is the dialog's default.
        w.select("A01");
        MessageHook messages;
        QStringList seen;
        ModalHook modal([&](QDialog *d) {
            return fillDialog(d, {"C01", QStringLiteral("王五"), "secret"}, &seen);
        });
        w.form->TbAdd->trigger();
        QCOMPARE(modal.shown, 1);
        // Code, name and password start empty, and the type index is 1, taken from the selected
        // A01.
        QCOMPARE(seen, (QStringList{"", "1", "", "", "1", "1"}));
        QVERIFY(messages.messages.isEmpty());
        QCOMPARE(w.members(1),
                 (QStringList{QStringLiteral("A01 张三"), QStringLiteral("C01 王五")}));
        // The type node of the new member is expanded, so the new member is in sight.
        QVERIFY(w.form->typeNode(1)->isExpanded());
        QCOMPARE(w.member("C01")->data(0, TStaffrightsform::ImageRole).toInt(), 6);
        QCOMPARE(logRows(w.conn(), QStringLiteral("增加职员")), 1);
        // Stored as the client's login expects: a hash, never the typed text.
        const QString stored =
            w.conn().scalar("select f_zykl from tbzyda where f_zybm='C01'").toString();
        QVERIFY(stored != "secret" && !stored.isEmpty());
        // The login check is case sensitive: "Secret" fails where "secret" passes.
        QVERIFY(CheckLogin(w.conn(), "C01", "secret").found);
        QVERIFY(!CheckLogin(w.conn(), "C01", "Secret").found);

        // A new member without a password logs in with an empty field.
        modal.handler = [&](QDialog *d) { return fillDialog(d, {"C02", "x", ""}); };
        w.form->TbAdd->trigger();
        // An empty password is stored as an empty string rather than as a hash.
        QCOMPARE(w.conn().scalar("select f_zykl from tbzyda where f_zybm='C02'").toString(),
                 QString());
        QVERIFY(CheckLogin(w.conn(), "C02", "").found);
    }

    void dialogRefusals_data()
    {
        QTest::addColumn<QString>("engine");
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("kind");
        TestDatabase::addEngineRows([](const TestDatabase::EngineRow &row) {
            // The empty and blank codes give the same message, so the code is checked after
            // trimming.
            row("empty code") << ""
                              << "x" << QStringLiteral("职员编码不能为空！") << "show";
            row("blank code") << "  "
                              << "x" << QStringLiteral("职员编码不能为空！") << "show";
            row("empty name") << "C01"
                              << "" << QStringLiteral("职员名称不能为空！") << "show";
            // "a01" clashes with the existing A01, so the check for existing codes ignores letter
            // case.
            row("code exists in other case")
                << "a01"
                << "x" << QStringLiteral("职员编码已经存在，请更换再试！") << "show";
            // Eight Chinese characters are 16 bytes in a 15-byte column: the write fails.
            row("failing save") << "C01" << QStringLiteral("一二三四五六七八") << ""
                                << "error";
        });
    }
    void dialogRefusals()
    {
        QUENDAL_ENGINE(e);
        QFETCH(QString, code);
        QFETCH(QString, name);
        QFETCH(QString, message);
        QFETCH(QString, kind);
        Window w(e);
        MessageHook messages;
        bool stayedOpen = false;
        // Only a refusal keeps the dialog open; stayedOpen is taken right after OK and before
        // Cancel closes the dialog.
        ModalHook modal([&](QDialog *d) {
            auto *dlg = static_cast<TFrmStaffrights_Add *>(d);
            dlg->EdtZybm->setText(code);
            dlg->EdtZymc->setText(name);
            dlg->BtnOk->click();
            stayedOpen = d->result() != QDialog::Accepted && d->isVisible();
            dlg->BtnCancel->click();
            return d->result();
        });
        w.form->TbAdd->trigger();
        QVERIFY(stayedOpen);
        QCOMPARE(messages.messages.size(), 1);
        QCOMPARE(messages.messages.first().kind, kind);
        if (!message.isEmpty())
            QCOMPARE(messages.lastText(), message);
        // Nothing written, nothing logged, nothing added to the tree.
        QCOMPARE(count(w.conn(), "select count(*) from tbzyda"), 3);
        QCOMPARE(logRows(w.conn(), QStringLiteral("增加职员")), 0);
        QCOMPARE(w.members(0).size() + w.members(1).size() + w.members(2).size(), 3);
    }

    // Esc and the close box leave the dialog as "放弃(&C)" does, also after a refused save:
    // nothing stored, logged or added to the tree, when adding and when editing.
    void leavingCancels_data()
    {
        QTest::addColumn<QString>("engine");
        QTest::addColumn<bool>("edit");
        QTest::addColumn<QString>("how");
        TestDatabase::addEngineRows([](const TestDatabase::EngineRow &row) {
            // Six rows per engine: add or edit, each left by the 放弃 button, by Esc, or by closing
            // the window.
            for (bool edit : {false, true})
                for (const char *how : {"放弃", "Esc", "close"})
                    row(QStringLiteral("%1:%2").arg(edit ? "edit" : "add", how))
                        << edit << QString::fromUtf8(how);
        });
    }
    void leavingCancels()
    {
        QUENDAL_ENGINE(e);
        QFETCH(bool, edit);
        QFETCH(QString, how);
        Window w(e);
        MessageHook messages;
        QSize size;
        ModalHook modal([&](QDialog *d) {
            auto *dlg = static_cast<TFrmStaffrights_Add *>(d);
            size = dlg->size();
            if (!edit)
                dlg->EdtZybm->setText("A01"); // exists: refused
            dlg->EdtZymc->setText(QStringLiteral("鬼"));
            if (!edit)
                dlg->BtnOk->click();
            if (how == "放弃")
                dlg->BtnCancel->click();
            else if (how == "Esc")
                QTest::keyClick(dlg->EdtZymc, Qt::Key_Escape);
            else
                dlg->close();
            return d->result();
        });
        if (edit)
            w.select("A01");
        (edit ? w.form->TbEdit : w.form->TbAdd)->trigger();
        QCOMPARE(modal.shown, 1);
        // The dialog keeps this fixed size of 324 by 227 in both modes.
        QCOMPARE(size, QSize(324, 227));
        // Only the refused add shows a message; the edit is left without pressing OK.
        QCOMPARE(messages.texts(),
                 edit ? QStringList()
                      : QStringList{QStringLiteral("职员编码已经存在，请更换再试！")});
        QCOMPARE(count(w.conn(), "select count(*) from tbzyda"), 3);
        QCOMPARE(count(w.conn(), "select count(*) from tbzyda where f_zymc = ?", {"鬼"}), 0);
        QCOMPARE(logRows(w.conn(), QStringLiteral("增加职员")), 0);
        QCOMPARE(logRows(w.conn(), QStringLiteral("修改职员信息")), 0);
        QCOMPARE(w.members(0), QStringList{QStringLiteral("0000 管理员")});
        QCOMPARE(w.members(1), QStringList{QStringLiteral("A01 张三")});
        QCOMPARE(w.members(2), QStringList{QStringLiteral("B01 李四")});
    }

    // The type list drops down right under its box.
    void typeListOpensUnderItsBox_data() { TestDatabase::addEngineRows(); }
    void typeListOpensUnderItsBox()
    {
        QUENDAL_ENGINE(e);
        Window w(e);
        QRect box, popup;
        ModalHook modal([&](QDialog *d) {
            auto *dlg = static_cast<TFrmStaffrights_Add *>(d);
            QComboBox *list = dlg->CmbZylx;
            list->showPopup();
            // The popup list lives in its own top-level container; its geometry is compared with
            // the box's global position.
            QWidget *container = list->view()->window();
            box = QRect(list->mapToGlobal(QPoint(0, 0)), list->size());
            // A popup that is not visible gives a null rect, which fails the check that follows.
            popup = container->isVisible() ? container->geometry() : QRect();
            list->hidePopup();
            dlg->BtnCancel->click();
            return d->result();
        });
        w.form->TbAdd->trigger();
        QVERIFY(!popup.isNull());
        // The list has to start within 2 pixels of the box's left edge and within 3 pixels of its
        // bottom.
        QVERIFY2(qAbs(popup.left() - box.left()) <= 2 && qAbs(popup.top() - box.bottom()) <= 3,
                 qPrintable(QStringLiteral("box %1,%2 %3x%4, list %5,%6")
                                .arg(box.x())
                                .arg(box.y())
                                .arg(box.width())
                                .arg(box.height())
                                .arg(popup.x())
                                .arg(popup.y())));
    }

    void edit_data() { TestDatabase::addEngineRows(); }
    void edit()
    {
        QUENDAL_ENGINE(e);
        Window w(e);
        MessageHook messages;
        QStringList seen;
        ModalHook modal([&](QDialog *d) {
            return fillDialog(d, {"", QStringLiteral("张三丰"), "", 2, false}, &seen);
        });
        // With no member selected, Edit opens no dialog at all.
        w.form->TbEdit->trigger(); // nothing selected: nothing
        QCOMPARE(modal.shown, 0);

        // The code is shown but never editable, the stored password never shown; an
        // untouched password field keeps the stored password.
        w.select("A01");
        w.form->TbEdit->trigger();
        // The code A01 is shown but disabled, the password shows empty, the type index is 1 and
        // the type list can be changed.
        QCOMPARE(seen, (QStringList{"A01", "0", QStringLiteral("张三"), "", "1", "1"}));
        // Changing the type to 2 moves A01 from the type 1 node to the end of the type 2 node.
        QCOMPARE(w.members(1), QStringList{});
        QCOMPARE(w.members(2),
                 (QStringList{QStringLiteral("B01 李四"), QStringLiteral("A01 张三丰")}));
        QCOMPARE(logRows(w.conn(), QStringLiteral("修改职员信息")), 1);
        QCOMPARE(w.conn().scalar("select f_zylx from tbzyda where f_zybm='A01'").toInt(), 2);
        // The untouched password field keeps the stored hash, which still verifies "pw".
        QVERIFY(Password::verify(
            w.conn().scalar("select f_zykl from tbzyda where f_zybm='A01'").toString(), "pw"));

        // An edited password is stored hashed.
        w.select("A01");
        modal.handler = [&](QDialog *d) {
            // Changing the type back to 1 with the new password "new" moves A01 back, and the
            // login now takes "new".
            return fillDialog(d, {"", QStringLiteral("张三丰"), "new", 1});
        };
        w.form->TbEdit->trigger();
        QVERIFY(CheckLogin(w.conn(), "A01", "new").found);
        QCOMPARE(w.members(1), QStringList{QStringLiteral("A01 张三丰")});

        // The built-in administrator keeps its type.
        seen.clear();
        w.select("0000");
        modal.handler = [&](QDialog *d) {
            return fillDialog(d, {"", QStringLiteral("管理员"), "", -1, false}, &seen);
        };
        w.form->TbEdit->trigger();
        // For the administrator the sixth value is "0": its type list cannot be changed.
        QCOMPARE(seen.value(5), "0");
        QVERIFY(messages.messages.isEmpty());
    }

    void remove_data() { TestDatabase::addEngineRows(); }
    void remove()
    {
        QUENDAL_ENGINE(e);
        // "b01 " still matches B01, so the self check ignores letter case and the trailing space.
        Window w(e, "b01 "); // the operator's code as typed at login
        MessageHook messages;
        w.select("B01");
        w.form->TbDelete->trigger();
        QCOMPARE(messages.texts(), QStringList{QStringLiteral("不能删除自己！")});
        QCOMPARE(count(w.conn(), "select count(*) from tbzyda where f_zybm='B01'"), 1);

        // "0000" is not protected; No keeps it, Yes deletes it with its rights.
        messages.clear();
        w.select("A01");
        w.conn().execute("insert into tbstaffrights(f_zybm,f_qxbm) values ('A01','02')");
        // The single No answer is used by the first delete; the second delete has no answer queued
        // and the test expects it to go ahead.
        messages.answers << Messages::IdNo;
        w.form->MnuDelete->trigger();
        QCOMPARE(messages.texts(), QStringList{QStringLiteral("是否真的删除【A01 张三】数据？")});
        QVERIFY(w.member("A01"));
        w.form->TbDelete->trigger();
        QVERIFY(!w.member("A01"));
        QCOMPARE(count(w.conn(), "select count(*) from tbzyda where f_zybm='A01'"), 0);
        // Deleting A01 also removes its rights, while B01's right 01 remains, which leaves one
        // row.
        QCOMPARE(count(w.conn(), "select count(*) from tbstaffrights where f_zybm='A01'"), 0);
        QCOMPARE(count(w.conn(), "select count(*) from tbstaffrights"), 1);
        QCOMPARE(logRows(w.conn(), QStringLiteral("删除职员")), 1);

        // A type node is no member: nothing.
        messages.clear();
        w.form->TvZy->setCurrentItem(w.form->typeNode(0));
        // With a type node selected, neither delete nor clear password asks anything.
        w.form->TbDelete->trigger();
        w.form->MnuClear->trigger();
        QVERIFY(messages.messages.isEmpty());
    }

    void clearPassword_data() { TestDatabase::addEngineRows(); }
    void clearPassword()
    {
        QUENDAL_ENGINE(e);
        Window w(e);
        MessageHook messages;
        w.select("A01");
        messages.answers << Messages::IdNo;
        // No keeps the password "pw"; the second clear has no answer queued and the test expects
        // it to clear the password.
        w.form->MnuClear->trigger();
        QVERIFY(CheckLogin(w.conn(), "A01", "pw").found);
        w.form->MnuClear->trigger();
        QCOMPARE(messages.texts(),
                 QStringList(2, QStringLiteral("是否真的清除【A01 张三】的口令？")));
        // The cleared password is an empty string, which logs in with an empty field.
        QCOMPARE(w.conn().scalar("select f_zykl from tbzyda where f_zybm='A01'").toString(),
                 QString(""));
        QVERIFY(CheckLogin(w.conn(), "A01", "").found);
    }

    void permissionTree_data() { TestDatabase::addEngineRows(); }
    void permissionTree()
    {
        QUENDAL_ENGINE(e);
        Window w(e);
        QTreeWidget *tv = w.form->TvQx;
        // B01 has right 01 stored, yet every state below stays 1.
        w.select("B01");
        // Every code under its parent, all expanded and unchecked: ticks are not loaded.
        QCOMPARE(tv->topLevelItemCount(), 1);
        QTreeWidgetItem *root = tv->topLevelItem(0);
        QCOMPARE(root->text(0), QStringLiteral("所有权限"));
        QCOMPARE(root->childCount(), 2);
        QCOMPARE(w.node(tv, "01")->childCount(), 2);
        QCOMPARE(w.node(tv, "0102")->text(0), QStringLiteral("0102 权限0102"));
        QVERIFY(root->isExpanded() && w.node(tv, "01")->isExpanded());
        QCOMPARE(w.states(), "1 1 1 1 1");
        QCOMPARE(tv->currentItem(), root);

        // A parent's click checks everything below it.
        w.clickState("");
        QCOMPARE(w.states(), "2 2 2 2 2");
        // Unchecking one child leaves its parent and the root partly checked.
        w.clickState("0101");
        // Unchecking 0101 leaves 01 and the root partly checked: root 3, 01 3, 0101 1, 0102 2, 02
        // 2.
        QCOMPARE(w.states(), "3 3 1 2 2");
        w.clickState("0102");
        QCOMPARE(w.states(), "3 1 1 1 2");
        w.clickState("0101");
        // Rechecking 0101 while 0102 is unchecked makes 01 partly checked again, and checking both
        // children makes 01 and the root checked.
        QCOMPARE(w.states(), "3 3 2 1 2");
        w.clickState("0102");
        QCOMPARE(w.states(), "2 2 2 2 2");
        // A partly checked node's click unchecks it with everything below.
        w.clickState("0101");
        // Clicking 01 while it is partly checked unchecks it and both its children: "3 1 1 1 2".
        w.clickState("01");
        QCOMPARE(w.states(), "3 1 1 1 2");
        // Keys change nothing.
        tv->setFocus();
        tv->setCurrentItem(w.node(tv, "02"));
        QTest::keyClick(tv, Qt::Key_Space);
        QTest::keyClick(tv, Qt::Key_Return);
        QCOMPARE(w.states(), "3 1 1 1 2");

        // The select-all and unselect-all menu actions set every node, the root included.
        w.form->MnuSelected->trigger();
        QCOMPARE(w.states(), "2 2 2 2 2");
        w.form->MnuUnSelected->trigger();
        QCOMPARE(w.states(), "1 1 1 1 1");
        w.form->MnuUnExpend->trigger();
        QVERIFY(!root->isExpanded());
        w.form->MnuExpend->trigger();
        QVERIFY(root->isExpanded() && w.node(tv, "01")->isExpanded());
        // Nothing is stored.
        QCOMPARE(count(w.conn(), "select count(*) from tbstaffrights"), 1);

        // A type node shows no permissions.
        w.form->TvZy->setCurrentItem(w.form->typeNode(2));
        // With a type node selected, the permission tree is emptied.
        QCOMPARE(tv->topLevelItemCount(), 0);
    }
};

// Creates the application and runs each private slot once per data row; the moc include is needed
// for the Q_OBJECT class defined in this file.
QTEST_MAIN(TstStaffrights)
#include "tst_staffrights.moc"
