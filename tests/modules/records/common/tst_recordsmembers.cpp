/*
 * Drives the materials and material-types records windows directly, building each one on a seeded
 * test database for user "0000", once per engine and window. addUpdateDelete adds a record and
 * checks that a taken code is refused. It also checks that F4 steps the code and that F2 saves,
 * then updates the record and deletes it, verifying each step both in the table and in the tree
 * node text. refreshAndQuery narrows the list through an F5 query answered by the modal handler,
 * restores it with F6, and captures the preview through the replaceable report-window hook.
 * MessageHook and StrictModal record every message and modal dialog so that the tests can compare
 * them.
 */
#include "RecordsFixture.h"
#include "RecordsQuery.h"
#include "TMatbookform.h"
#include "TMattypebookform.h"

#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QStandardPaths>
#include <QTreeWidget>

using RecordsFixture::count;

namespace {

// Any member other than "Matbook" gives the material-types window. The caller owns the window and
// deletes it.
TRecordsForm *openMember(const QString &member, Connection &c)
{
    if (member == "Matbook")
        return new TMatbookform(c, "0000");
    return new TMattypebookform(c, "0000");
}

// The engine and the records window as the data columns of a test, with what tells the
// windows apart.
void addMemberRows()
{
    QTest::addColumn<QString>("engine");
    QTest::addColumn<QString>("member");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QString>("note");  // the red note under the fields
    QTest::addColumn<QString>("code");  // code box
    QTest::addColumn<QString>("name");  // name box
    QTest::addColumn<QString>("taken"); // a code in use
    QTest::addColumn<int>("records");
    QTest::addColumn<QString>("select"); // one record's name by its code
    QTest::addColumn<QString>("queryColumn");
    QTest::addColumn<int>("printedAfterRefresh"); // refresh keeps the query for printing or not
    // The materials window has no note label, so its note is an empty QString. "A02" and "L2" are
    // codes already present in the seeded tables, and they drive the duplicate-code refusal.
    TestDatabase::addEngineRows([](const TestDatabase::EngineRow &row) {
        row("Matbook") << "Matbook" << QStringLiteral("材料档案") << QString() << "EdtClbm"
                       << "EdtClmc"
                       << "A02" << 4 << "select f_clmc from tbda_cl where f_clbm=?"
                       << QStringLiteral("材料编码") << 4;
        row("Mattypebook") << "Mattypebook" << QStringLiteral("材料类型档案")
                           << QStringLiteral("注意：材料类型分类以可以一起称为准！") << "EdtLxbm"
                           << "EdtLxmc"
                           << "L2" << 3 << "select f_lxmc from tbda_cllx where f_lxbm=?"
                           << QStringLiteral("类型编码") << 2;
    });
}

} // namespace

// The records windows that are the frame with their table alone: the same add, update,
// delete, query and refresh over their own tables.
class TstRecordsMembers : public QObject
{
    Q_OBJECT
private slots:
    // Test mode points the standard locations at test directories, so files the windows write stay
    // out of the user's own.
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }

    void addUpdateDelete_data() { addMemberRows(); }
    void addUpdateDelete()
    {
        QUENDAL_ENGINE(e);
        QFETCH(QString, member);
        QFETCH(QString, caption);
        QFETCH(QString, note);
        QFETCH(QString, code);
        QFETCH(QString, name);
        QFETCH(QString, taken);
        QFETCH(int, records);
        QFETCH(QString, select);
        TestDatabase db(e);
        RecordsFixture::seed(db.conn());
        MessageHook messages;
        StrictModal modal;
        TRecordsForm *frm = openMember(member, db.conn());
        frm->show();
        QCOMPARE(frm->windowTitle(), caption);
        auto *lblNote = frm->findChild<QLabel *>("LblNote");
        // A window without the label counts as an empty note, which is what the materials row
        // expects.
        QCOMPARE(lblNote ? lblNote->text() : QString(), note);
        QTreeWidgetItem *root = frm->TrVw->topLevelItem(0);
        // chopped(2) drops the trailing "档案", so the caption 材料档案 gives the root "所有材料".
        QCOMPARE(root->text(0), QStringLiteral("所有") + caption.chopped(2));
        QCOMPARE(root->childCount(), records);
        QCOMPARE(count(db.conn(), "select count(*) from Tb_WorkLog where f_cznr = ?",
                       {QStringLiteral("进入") + caption + QStringLiteral("模块")}),
                 1);
        QLineEdit *codeBox = frm->edit(code), *nameBox = frm->edit(name);

        // Add from the root: "001"; a duplicate code is refused.
        frm->TbAdd->trigger();
        QCOMPARE(codeBox->text(), QStringLiteral("001"));
        codeBox->setText(taken);
        nameBox->setText(QStringLiteral("重复"));
        frm->TbSave->trigger();
        QCOMPARE(messages.texts(), QStringList{QStringLiteral("编码已经存在，请更换再试！")});
        codeBox->setText("009");
        // F4 from "009" gives the next code, "010", and clears the name box, as the two checks
        // below show.
        QTest::keyClick(codeBox, Qt::Key_F4);
        QCOMPARE(codeBox->text(), QStringLiteral("010"));
        QCOMPARE(nameBox->text(), QString());
        nameBox->setText(QStringLiteral("铂金"));
        frm->edit("EdtBz")->setText(QStringLiteral("备注"));
        QTest::keyClick(frm->edit("EdtBz"), Qt::Key_F2);
        // The messages were never cleared, so a size of 1 means the save added nothing beyond the
        // earlier duplicate refusal.
        QCOMPARE(messages.messages.size(), 1);
        QCOMPARE(db.conn().scalar(select, {"010"}).toString(), QStringLiteral("铂金"));
        QCOMPARE(frm->TrVw->currentItem()->text(0), QStringLiteral("010 铂金"));

        // Update: the duplicate test is not run, the node follows the name.
        nameBox->setText(QStringLiteral("铂金2"));
        frm->TbSave->trigger();
        // The count is still 1, even though "010" now exists, because saving an existing record
        // skips the duplicate test.
        QCOMPARE(messages.messages.size(), 1);
        QCOMPARE(db.conn().scalar(select, {"010"}).toString(), QStringLiteral("铂金2"));
        QCOMPARE(frm->TrVw->currentItem()->text(0), QStringLiteral("010 铂金2"));

        frm->TbDelete->trigger();
        // The confirmation goes through the message hook and quotes the node text in 【】. The row
        // is gone afterwards, so the hook's answer lets the delete proceed.
        QCOMPARE(messages.lastText(), QStringLiteral("是否真的删除【010 铂金2】数据？"));
        QVERIFY(db.conn().scalar(select, {"010"}).isNull());
        // With "010" removed, the root is back to its seeded record count.
        QCOMPARE(root->childCount(), records);
        QCOMPARE(modal.seen, QStringList());
        delete frm;
    }

    // Refresh lists every record again; the materials' window forgets the query for
    // printing, the material types' keeps it.
    void refreshAndQuery_data() { addMemberRows(); }
    void refreshAndQuery()
    {
        QUENDAL_ENGINE(e);
        QFETCH(QString, member);
        QFETCH(QString, caption);
        QFETCH(int, records);
        QFETCH(QString, queryColumn);
        QFETCH(int, printedAfterRefresh);
        TestDatabase db(e);
        RecordsFixture::seed(db.conn());
        MessageHook messages;
        StrictModal modal;
        // The handler answers the query dialog with one condition, queryColumn LIKE "%1%", which
        // the seeded data matches in two records.
        modal.handler = [&](QDialog *d) {
            return RecordsQuery::query(d, {{"", queryColumn, "LIKE", "%1%", "", ""}}, {});
        };
        TRecordsForm *frm = openMember(member, db.conn());
        frm->show();
        QTest::keyClick(frm->TrVw, Qt::Key_F5);
        QCOMPARE(modal.seen, QStringList{"TFrmPubQuery"});
        // A query renames the root to "查询" plus the full caption and keeps only the matches.
        QCOMPARE(frm->TrVw->topLevelItem(0)->text(0), QStringLiteral("查询") + caption);
        QCOMPARE(frm->TrVw->topLevelItem(0)->childCount(), 2);
        QTest::keyClick(frm->TrVw, Qt::Key_F6);
        QCOMPARE(frm->TrVw->topLevelItem(0)->text(0), QStringLiteral("所有") + caption.chopped(2));
        QCOMPARE(frm->TrVw->topLevelItem(0)->childCount(), records);
        QVector<RecordsPrint> printed;
        // The static hook replaces the real report window, so the preview only records its
        // RecordsPrint. It is reset right after, so later tests open the real window.
        TRecordsForm::reportWindow() = [&](const RecordsPrint &p, bool, QWidget *) {
            printed << p;
        };
        frm->TbPreview->trigger();
        TRecordsForm::reportWindow() = nullptr;
        QCOMPARE(printed.size(), 1);
        // Removing spaces allows the print heading to be spaced out while still matching the
        // caption.
        QCOMPARE(printed.first().heads.first().text.remove(' '), caption);
        // Materials prints all 4 records after the refresh, while material types still prints the
        // 2 query matches.
        QCOMPARE(printed.first().rows.size(), printedAfterRefresh);
        QVERIFY(messages.messages.isEmpty());
        delete frm;
    }
};

QTEST_MAIN(TstRecordsMembers)
#include "tst_recordsmembers.moc"
