/*
 * Qt Test cases drive the permission window TPermbookform. The Window helper builds a database per
 * engine holding five codes, shows the form as the active window, and offers counting and
 * tree-reading helpers. Tests trigger toolbar actions, keys and tree expansion. MessageHook
 * collects message boxes and supplies queued answers, and StrictModal scripts the query dialog.
 * Covered are lazy loading of tree levels, rows deleted elsewhere, add mode with F4 and F2 saves,
 * renaming, confirmed and refused deletes, the F5 query, the exported statements and the print
 * list.
 */
#include "Messages.h"
#include "PermBook.h"
#include "RecordsFixture.h"
#include "RecordsQuery.h"
#include "TPermbookform.h"
#include "TestDb.h"

#include <QAction>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTreeWidget>
#include <QtTest>

namespace {

// The window over 01 (with 0101 and 0102 below it), 02 and 03, shown headless.
struct Window
{
    // db is declared before form, so the database exists before the form is built. The codes are
    // inserted with no operator, so logRows only counts rows the form itself writes.
    explicit Window(const QString &engine) : db(engine)
    {
        PermBook book(db.conn());
        for (const QString code : {"01", "0101", "0102", "02", "03"})
            book.insert(code, "n" + code, std::nullopt);
        form = new TPermbookform(db.conn(), "0000");
        form->resize(800, 600);
        form->show();
        // The form is made the active window before any key events are sent to it.
        QApplication::setActiveWindow(form);
    }
    // Tests that close the form themselves set form to nullptr first, so it is not deleted twice.
    ~Window() { delete form; }
    Connection &conn() { return db.conn(); }
    int count(const QString &sql, const QVariantList &values = {})
    {
        return conn().scalar(sql, values).toInt();
    }
    int logRows(const QString &content)
    {
        return count("select count(*) from Tb_WorkLog where f_czmk = ? and f_cznr = ?",
                     {QStringLiteral("权限档案"), content});
    }
    // Returns the texts of the node's direct children in tree order; grandchildren are not
    // included.
    QStringList children(QTreeWidgetItem *node) const
    {
        QStringList out;
        for (int i = 0; i < node->childCount(); ++i)
            out << node->child(i)->text(0);
        return out;
    }
    // Setting the current item runs the form's own selection handling, which is what removes a
    // code deleted elsewhere.
    void select(const QString &code) { form->TrVw->setCurrentItem(form->findCode(code)); }

    TestDatabase db;
    TPermbookform *form;
};

} // namespace

class TstPermbookForm : public QObject
{
    Q_OBJECT
private slots:
    void treeLoadsLevelByLevel_data() { TestDatabase::addEngineRows(); }
    void treeLoadsLevelByLevel()
    {
        QUENDAL_ENGINE(e);
        Window w(e);
        QCOMPARE(w.form->windowTitle(), QStringLiteral("权限档案管理"));
        QCOMPARE(w.logRows(QStringLiteral("进入权限档案模块")), 1);
        QTreeWidgetItem *root = w.form->TrVw->topLevelItem(0);
        QCOMPARE(root->text(0), QStringLiteral("所有权限"));
        QCOMPARE(w.children(root), (QStringList{"01  n01", "02  n02", "03  n03"}));
        QTreeWidgetItem *n01 = w.form->findCode("01");
        // An unexpanded node holds one placeholder child, null; its real children are loaded when
        // it is expanded.
        QCOMPARE(w.children(n01), QStringList{"null"});
        n01->setExpanded(true);
        QCOMPARE(w.children(n01), (QStringList{"0101  n0101", "0102  n0102"}));
        // Expanding makes the node current and fills its code. The code field is disabled in
        // browse mode.
        QCOMPARE(w.form->TrVw->currentItem(), n01);
        QCOMPARE(w.form->EdtQxbm->text(), QStringLiteral("01"));
        QVERIFY(!w.form->EdtQxbm->isEnabled());
        n01->setExpanded(false);
        n01->setExpanded(true);
        // Collapsing and expanding again still gives two children, not four.
        QCOMPARE(n01->childCount(), 2);

        // A code deleted at another workstation leaves the tree when selected.
        MessageHook messages;
        // The row is deleted behind the form's back, as another workstation would do it.
        w.conn().execute("delete from tbqx where f_qxbm='03'");
        w.select("03");
        QCOMPARE(messages.texts(), QStringList{QStringLiteral("该权限已被网络用户!")});
        QVERIFY(!w.form->findCode("03"));

        // Esc asks; No keeps the window, Yes closes it with its log row.
        messages.clear();
        // The queued IdNo answers the exit confirmation, so the window stays open.
        messages.answers << Messages::IdNo;
        QTest::keyClick(w.form->TrVw, Qt::Key_Escape);
        QCOMPARE(messages.messages.value(0).caption, QStringLiteral("确认退出"));
        QCOMPARE(messages.lastText(), QStringLiteral("是否真的退出该模块？"));
        QVERIFY(w.form->isVisible());
        QPointer<TPermbookform> alive(w.form);
        w.form->TbExit->trigger();
        // QTRY_VERIFY keeps processing events until the QPointer reports that the form has been
        // destroyed.
        QTRY_VERIFY(!alive);
        // Cleared so that ~Window does not delete the form again.
        w.form = nullptr;
        QCOMPARE(w.logRows(QStringLiteral("退出权限档案模块")), 1);
    }

    void addAndSave_data() { TestDatabase::addEngineRows(); }
    void addAndSave()
    {
        QUENDAL_ENGINE(e);
        Window w(e);
        MessageHook messages;
        w.select("03");
        w.form->TbAdd->trigger();
        QVERIFY(w.form->EdtQxbm->isEnabled());
        // Add proposes the selected code plus one: 03 gives 04, and in remove() 02 gives 03 even
        // though 03 exists.
        QCOMPARE(w.form->EdtQxbm->text(), QStringLiteral("04"));
        QCOMPARE(w.form->EdtQxmc->text(), QString());

        // F4 in add mode saves the typed code without a log row and proposes the next one.
        w.form->EdtQxmc->setText("n04");
        // Triggering Add while already in add mode is the F4 path: it saves 04 without a log row
        // and proposes 05.
        w.form->TbAdd->trigger();
        QVERIFY(messages.messages.isEmpty());
        QVERIFY(w.form->findCode("04"));
        QCOMPARE(w.count("select count(*) from tbqx where f_qxbm='04'"), 1);
        QCOMPARE(w.logRows(QStringLiteral("新增权限档案,编码:04,名称:n04")), 0);
        QVERIFY(w.form->EdtQxbm->isEnabled());
        QCOMPARE(w.form->EdtQxbm->text(), QStringLiteral("05"));

        // A refused code keeps add mode, with the code field selected.
        w.form->EdtQxbm->setText("12a");
        w.form->EdtQxmc->setText("x");
        w.form->TbSave->trigger();
        QCOMPARE(messages.texts(), QStringList{QStringLiteral("权限编码必须为数字,请核对!")});
        QVERIFY(w.form->EdtQxbm->isEnabled());
        QCOMPARE(w.form->EdtQxbm->selectedText(), QStringLiteral("12a"));

        // F2 saves with its log row; the parent shows its new child.
        w.form->EdtQxbm->setText("0401");
        // The name is trimmed before saving. With an operator the save logs it, 04 stops being a
        // leaf, and its node expands with the new child current.
        w.form->EdtQxmc->setText(" n0401 ");
        w.form->TbSave->trigger();
        QCOMPARE(w.logRows(QStringLiteral("新增权限档案,编码:0401,名称:n0401")), 1);
        QCOMPARE(w.conn().scalar("select f_mj from tbqx where f_qxbm='04'").toInt(), 0);
        QTreeWidgetItem *n04 = w.form->findCode("04");
        QVERIFY(n04->isExpanded());
        QCOMPARE(w.children(n04), QStringList{"0401  n0401"});
        QCOMPARE(w.form->TrVw->currentItem(), n04->child(0));
        QVERIFY(!w.form->EdtQxbm->isEnabled());

        // In browse mode save renames.
        w.form->EdtQxmc->setText(QStringLiteral("改名"));
        w.form->TbSave->trigger();
        QCOMPARE(n04->child(0)->text(0), QStringLiteral("0401  改名"));
        QCOMPARE(w.conn().scalar("select f_qxmc from tbqx where f_qxbm='0401'").toString(),
                 QStringLiteral("改名"));
    }

    void remove_data() { TestDatabase::addEngineRows(); }
    void remove()
    {
        QUENDAL_ENGINE(e);
        Window w(e);
        MessageHook messages;
        w.select("01");
        w.form->TbDelete->trigger();
        // Delete first asks for confirmation, then refuses because 01 has children; all five rows
        // remain.
        QCOMPARE(messages.texts(),
                 (QStringList{QStringLiteral("是否真的删除【01  n01】数据？"),
                              QStringLiteral("该权限有明细子目存在，不允许删除!")}));
        QCOMPARE(messages.messages.first().caption, QStringLiteral("确认删除"));
        QCOMPARE(w.count("select count(*) from tbqx"), 5);

        // In add mode the code field holds the proposal "03"; the confirmed node goes.
        messages.clear();
        w.select("02");
        w.form->TbAdd->trigger();
        QCOMPARE(w.form->EdtQxbm->text(), QStringLiteral("03"));
        w.form->TbDelete->trigger();
        QCOMPARE(messages.texts(), QStringList{QStringLiteral("是否真的删除【02  n02】数据？")});
        QCOMPARE(w.count("select count(*) from tbqx where f_qxbm='02'"), 0);
        QCOMPARE(w.count("select count(*) from tbqx where f_qxbm='03'"), 1);
        QVERIFY(!w.form->findCode("02"));
        QCOMPARE(w.logRows(QStringLiteral("删除权限档案,编码:02,名称:n02")), 1);

        // The last children go; their parent is a leaf again.
        w.form->findCode("01")->setExpanded(true);
        w.select("0101");
        w.form->TbDelete->trigger();
        w.select("0102");
        w.form->TbDelete->trigger();
        // Once both children are deleted, 01 is a leaf again and its node has no children.
        QCOMPARE(w.conn().scalar("select f_mj from tbqx where f_qxbm='01'").toInt(), 1);
        QCOMPARE(w.form->findCode("01")->childCount(), 0);

        // The root is never deleted; No keeps the record.
        messages.clear();
        w.form->TrVw->setCurrentItem(w.form->TrVw->topLevelItem(0));
        // With the root current, Delete shows nothing at all.
        w.form->TbDelete->trigger();
        QVERIFY(messages.messages.isEmpty());
        w.select("01");
        messages.answers << Messages::IdNo;
        w.form->TbDelete->trigger();
        QCOMPARE(w.count("select count(*) from tbqx where f_qxbm='01'"), 1);
    }

    // F5: the permission window's own statement (the two columns, grouped) lists the codes
    // the condition selects under "查询权限", each as code, one blank, name.
    void query_data() { TestDatabase::addEngineRows(); }
    void query()
    {
        QUENDAL_ENGINE(e);
        Window w(e);
        MessageHook messages;
        StrictModal modal;
        QString module;
        // The handler records the module name and fills two conditions joined by OR, with a
        // descending order on the code.
        modal.handler = [&](QDialog *d) {
            module = static_cast<TFrmPubQuery *>(d)->ModuleName();
            return RecordsQuery::query(
                d, {{"", "权限名称", "=", "n0101", "", "OR"}, {"", "权限编码", "=", "02", "", ""}},
                {{"权限编码", "降序"}});
        };
        QTest::keyClick(w.form->TrVw, Qt::Key_F5);
        QCOMPARE(modal.seen, QStringList{"TFrmPubQuery"});
        QCOMPARE(module, QStringLiteral("权限"));
        QTreeWidgetItem *root = w.form->TrVw->topLevelItem(0);
        QCOMPARE(root->text(0), QStringLiteral("查询权限"));
        // Query nodes put one blank between code and name; the browse tree puts two.
        QCOMPARE(w.children(root), (QStringList{"0101 n0101", "02 n02"}));
        // On failure, the collected message texts are printed joined by bars.
        QVERIFY2(messages.messages.isEmpty(), qPrintable(messages.texts().join('|')));
    }

    void output_data() { TestDatabase::addEngineRows(); }
    void output()
    {
        QUENDAL_ENGINE(e);
        Window w(e);
        // The output editor stays hidden until export is triggered.
        QVERIFY(!w.form->EdtOutput->isVisible());
        w.form->Tboutput->trigger();
        QVERIFY(w.form->EdtOutput->isVisible());
        const QStringList lines = w.form->EdtOutput->toPlainText().split('\n');
        // One INSERT line per code, five in all.
        QCOMPARE(lines.size(), 5);
        QVERIFY(
            lines.contains("INSERT INTO TBQX(F_QXBM,F_QXMC,F_JB,F_MJ) VALUES ('01','n01',1,0)"));
        // After export, the whole text is selected.
        QCOMPARE(w.form->EdtOutput->textCursor().selectedText().size(),
                 w.form->EdtOutput->toPlainText().size());
        // Refresh hides the output editor again.
        w.form->TbRefresh->trigger();
        QVERIFY(!w.form->EdtOutput->isVisible());

        // The print list: both columns, the title and the workstation's date.
        const RecordsPrint list = w.form->printList();
        // printList holds the module name, the spaced title as its first heading, the two column
        // captions and one row per code.
        QCOMPARE(list.moduleName, QStringLiteral("权限"));
        QCOMPARE(list.heads.value(0).text, QStringLiteral("权  限  档  案"));
        QCOMPARE(list.captions,
                 (QStringList{QStringLiteral("权限编码"), QStringLiteral("权限名称")}));
        QCOMPARE(list.rows.size(), 5);
    }
};

QTEST_MAIN(TstPermbookForm)
#include "tst_permbookform.moc"
