/*
 * Qt Test cases drive the material-type window over a database seeded by RecordsFixture, once per
 * engine row. addUpdateDelete walks one type through add, rename and delete using toolbar actions
 * and the F2 and F4 keys, and checks the table, the tree node and the collected message texts at
 * each step. refreshKeepsQuery runs an F5 query through a scripted modal dialog, refreshes with
 * F6, and captures the preview data to show that it still holds the query's rows. MessageHook and
 * StrictModal are created before the form, so messages and dialogs raised while it is built are
 * caught too.
 */
#include "RecordsFixture.h"
#include "RecordsQuery.h"
#include "TMattypebookform.h"

#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QStandardPaths>
#include <QTreeWidget>

using RecordsFixture::count;

// The material-types window: the same frame over tbda_cllx.
class TstMattypebook : public QObject
{
    Q_OBJECT
private slots:
    // Test mode moves the standard writable locations to test-specific directories, so these runs
    // do not write into the user's own settings or data.
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }

    // One data row per engine, so the body runs once for each engine it lists.
    void addUpdateDelete_data() { TestDatabase::addEngineRows(); }
    void addUpdateDelete()
    {
        QUENDAL_ENGINE(e);
        TestDatabase db(e);
        RecordsFixture::seed(db.conn());
        MessageHook messages;
        StrictModal modal;
        auto *frm = new TMattypebookform(db.conn(), "0000");
        frm->show();
        QCOMPARE(frm->windowTitle(), QStringLiteral("材料类型档案"));
        QCOMPARE(frm->findChild<QLabel *>("LblNote")->text(),
                 QStringLiteral("注意：材料类型分类以可以一起称为准！"));
        QTreeWidgetItem *root = frm->TrVw->topLevelItem(0);
        QCOMPARE(root->text(0), QStringLiteral("所有材料类型"));
        // The seed puts three types under the root. The same count of 3 at the end shows that the
        // added node is gone again.
        QCOMPARE(root->childCount(), 3);
        // Opening the window writes exactly one entry row into the work log.
        QCOMPARE(count(db.conn(), "select count(*) from Tb_WorkLog where f_cznr = ?",
                       {QStringLiteral("进入材料类型档案模块")}),
                 1);

        // Add from the root: "001"; a duplicate code is refused.
        frm->TbAdd->trigger();
        // With the root selected, Add proposes 001. L2 is already in the seeded table, so the save
        // below is refused with the duplicate text and that is the only message.
        QCOMPARE(frm->edit("EdtLxbm")->text(), QStringLiteral("001"));
        frm->edit("EdtLxbm")->setText("L2");
        frm->edit("EdtLxmc")->setText(QStringLiteral("重复"));
        frm->TbSave->trigger();
        QCOMPARE(messages.texts(), QStringList{QStringLiteral("编码已经存在，请更换再试！")});
        frm->edit("EdtLxbm")->setText("009");
        // F4 on the code field turns the typed 009 into 010 and empties the name field.
        QTest::keyClick(frm->edit("EdtLxbm"), Qt::Key_F4);
        QCOMPARE(frm->edit("EdtLxbm")->text(), QStringLiteral("010"));
        QCOMPARE(frm->edit("EdtLxmc")->text(), QString());
        frm->edit("EdtLxmc")->setText(QStringLiteral("铂金"));
        frm->edit("EdtBz")->setText(QStringLiteral("备注"));
        QTest::keyClick(frm->edit("EdtBz"), Qt::Key_F2);
        // The count is still 1, so the F2 save raised no message of its own.
        QCOMPARE(messages.messages.size(), 1);
        QCOMPARE(
            db.conn().scalar("select f_lxmc from tbda_cllx where f_lxbm=?", {"010"}).toString(),
            QStringLiteral("铂金"));
        // The tree node reads code, one blank, name.
        QCOMPARE(frm->TrVw->currentItem()->text(0), QStringLiteral("010 铂金"));

        // Update: the duplicate test is not run, the node follows the name.
        frm->edit("EdtLxmc")->setText(QStringLiteral("铂金2"));
        frm->TbSave->trigger();
        // The save has no new message, so the existing code 010 was not refused as a duplicate;
        // the row and the node take the new name.
        QCOMPARE(messages.messages.size(), 1);
        QCOMPARE(
            db.conn().scalar("select f_lxmc from tbda_cllx where f_lxbm=?", {"010"}).toString(),
            QStringLiteral("铂金2"));
        QCOMPARE(frm->TrVw->currentItem()->text(0), QStringLiteral("010 铂金2"));

        frm->TbDelete->trigger();
        // No answer is queued, so the confirmation goes ahead, as the row count of 0 below shows.
        QCOMPARE(messages.lastText(), QStringLiteral("是否真的删除【010 铂金2】数据？"));
        QCOMPARE(count(db.conn(), "select count(*) from tbda_cllx where f_lxbm=?", {"010"}), 0);
        QCOMPARE(root->childCount(), 3);
        // The whole add, update and delete flow opened no modal dialog.
        QCOMPARE(modal.seen, QStringList());
        delete frm;
    }

    // Refresh lists every type again but keeps the query for printing.
    void refreshKeepsQuery_data() { TestDatabase::addEngineRows(); }
    void refreshKeepsQuery()
    {
        QUENDAL_ENGINE(e);
        TestDatabase db(e);
        RecordsFixture::seed(db.conn());
        MessageHook messages;
        StrictModal modal;
        // The handler fills the query dialog with one condition, a LIKE on the type code. The two
        // rows it returns below are the seeded codes that match L1%.
        modal.handler = [](QDialog *d) {
            return RecordsQuery::query(d, {{"", "类型编码", "LIKE", "L1%", "", ""}}, {});
        };
        auto *frm = new TMattypebookform(db.conn(), "0000");
        frm->show();
        QTest::keyClick(frm->TrVw, Qt::Key_F5);
        QCOMPARE(modal.seen, QStringList{"TFrmPubQuery"});
        QCOMPARE(frm->TrVw->topLevelItem(0)->text(0), QStringLiteral("查询材料类型档案"));
        QCOMPARE(frm->TrVw->topLevelItem(0)->childCount(), 2);
        // F6 lists every type again under the all-types root.
        QTest::keyClick(frm->TrVw, Qt::Key_F6);
        QCOMPARE(frm->TrVw->topLevelItem(0)->text(0), QStringLiteral("所有材料类型"));
        QCOMPARE(frm->TrVw->topLevelItem(0)->childCount(), 3);
        QVector<RecordsPrint> printed;
        // reportWindow is a settable hook. Replacing it captures the print data instead of opening
        // a report window, and it is reset right after so that later code does not call the
        // captured lambda.
        TRecordsForm::reportWindow() = [&](const RecordsPrint &p, bool, QWidget *) {
            printed << p;
        };
        frm->TbPreview->trigger();
        TRecordsForm::reportWindow() = nullptr;
        QCOMPARE(printed.size(), 1);
        QCOMPARE(printed.first().heads.first().text, QStringLiteral("材料类型档案"));
        // Two rows, not three: the preview prints the last query's result, not the list shown
        // after the refresh.
        QCOMPARE(printed.first().rows.size(), 2);
        QVERIFY(messages.messages.isEmpty());
        delete frm;
    }
};

QTEST_MAIN(TstMattypebook)
#include "tst_mattypebook.moc"
