/*
 * Drives the materials record window TMatbookform against a seeded database on each engine. It
 * checks the tree of "code name" nodes and the fields a selected node fills, then adding, saving
 * and deleting records, refusals with their messages and focus, the type picker, help, print
 * options, printing and the query dialog. Each test calls open(), which builds a fresh database,
 * message hook, modal-dialog hook and form; cleanup() removes them again, form first, so the form
 * never outlives the connection it uses. MessageHook records message boxes and hands out queued
 * answers. StrictModal records the class of each modal dialog and lets a handler set by the test
 * drive it.
 */
#include "KvStringGrid.h"
#include "PubSelectLx.h"
#include "PubUnitModule.h"
#include "RecordBook.h"
#include "RecordsFixture.h"
#include "RecordsQuery.h"
#include "Registry.h"
#include "Ropwin.h"
#include "TMatbookform.h"

#include <QAction>
#include <QLineEdit>
#include <QStandardPaths>
#include <QTableWidget>
#include <QTreeWidget>

using RecordsFixture::count;

namespace {

// Collects the texts of the root's children in tree order. The null check means an empty tree
// gives an empty list.
QStringList childTexts(QTreeWidget *tree)
{
    QStringList texts;
    QTreeWidgetItem *root = tree->topLevelItem(0);
    for (int i = 0; root && i < root->childCount(); ++i)
        texts << root->child(i)->text(0);
    return texts;
}

// Finds a child of the root by its full node text, such as "A01 金戒指", and returns null when none
// matches. Unlike childTexts, it assumes a top-level item exists.
QTreeWidgetItem *nodeOf(QTreeWidget *tree, const QString &text)
{
    QTreeWidgetItem *root = tree->topLevelItem(0);
    for (int i = 0; i < root->childCount(); ++i)
        if (root->child(i)->text(0) == text)
            return root->child(i);
    return nullptr;
}

} // namespace

// The materials window: its tree, add, save, delete, the type lookup, keys, help and the
// print list, on both engines.
class TstMatbook : public QObject
{
    Q_OBJECT

    std::unique_ptr<TestDatabase> db;
    // Captures message boxes and supplies answers; replaced by each open().
    std::unique_ptr<MessageHook> messages;
    std::unique_ptr<StrictModal> modal;
    // QPointer goes null when the window deletes itself, as it does after Esc in helpAndExit, so
    // the delete in cleanup() then does nothing.
    QPointer<TMatbookform> frm;

    // Always returns true. The hooks are created before the form, so any box or dialog the form
    // raises while it is being built is caught.
    bool open(const QString &engine)
    {
        db = std::make_unique<TestDatabase>(engine);
        RecordsFixture::seed(db->conn());
        messages = std::make_unique<MessageHook>();
        modal = std::make_unique<StrictModal>();
        frm = new TMatbookform(db->conn(), "0000");
        frm->show();
        return true;
    }
    // Making the node current is what makes the form fill its fields. A failing QVERIFY2 returns
    // only from this helper: the test is marked failed, but the caller goes on.
    void select(const QString &text)
    {
        QTreeWidgetItem *node = nodeOf(frm->TrVw, text);
        QVERIFY2(node, qPrintable(text));
        frm->TrVw->setCurrentItem(node);
    }

private slots:
    // Test mode redirects QStandardPaths locations, keeping options saved by the window out of the
    // user's own directories.
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }
    void cleanup()
    {
        delete frm;
        modal.reset();
        messages.reset();
        db.reset();
    }

    void listsAndShows_data() { TestDatabase::addEngineRows(); }
    void listsAndShows()
    {
        QUENDAL_ENGINE(e);
        open(e);
        QCOMPARE(frm->windowTitle(), QStringLiteral("材料档案"));
        QCOMPARE(frm->TrVw->topLevelItem(0)->text(0), QStringLiteral("所有材料"));
        QStringList texts = childTexts(frm->TrVw);
        texts.sort();
        QCOMPARE(texts, (QStringList{QStringLiteral("A 1 空格码"), QStringLiteral("A 单码"),
                                     QStringLiteral("A01 金戒指"), QStringLiteral("A02 金手镯")}));
        // Opening the window writes exactly one log row.
        QCOMPARE(count(db->conn(), "select count(*) from Tb_WorkLog where f_cznr = ?",
                       {QStringLiteral("进入材料档案模块")}),
                 1);

        // The purity with the ratio decimals, at least three.
        select(QStringLiteral("A01 金戒指"));
        QCOMPARE(frm->edit("EdtClbm")->text(), QStringLiteral("A01"));
        QCOMPARE(frm->edit("EdtLxmc")->text(), QStringLiteral("黄金"));
        QCOMPARE(frm->edit("EdtClcd")->text(), QStringLiteral("0.999"));
        QCOMPARE(frm->edit("EdtBz")->text(), QStringLiteral("足金"));
        // A loaded record's code box is locked; only adding unlocks it.
        QVERIFY(!frm->edit("EdtClbm")->isEnabled());
        db->conn().execute("insert into tbsysmsg(f_csmc,f_csz) values (?,?)", {"JB_BLJD", "3"});
        select(QStringLiteral("A 单码"));
        QCOMPARE(frm->edit("EdtClcd")->text(), QStringLiteral("0.925"));

        // The root empties the fields.
        frm->TrVw->setCurrentItem(frm->TrVw->topLevelItem(0));
        QCOMPARE(frm->edit("EdtClbm")->text(), QString());
        QVERIFY(messages->messages.isEmpty());
    }

    // A loaded purity is saved as it was stored while its box is not edited, whatever the
    // decimals it is shown with; an edited box is saved as typed.
    void purityKept_data()
    {
        QTest::addColumn<QString>("engine");
        QTest::addColumn<QString>("decimals"); // JB_BLJD; empty: missing
        QTest::addColumn<double>("stored");
        QTest::addColumn<QString>("shown");
        TestDatabase::addEngineRows([](const TestDatabase::EngineRow &row) {
            // Without JB_BLJD the purity still shows three decimals.
            row("missing") << QString() << 0.999 << "0.999";
            row("2") << "2" << 0.999 << "0.999";
            // Two decimals are raised to the minimum of three, and 0.99951 rounds to "1.000". The
            // save must still write 0.99951, not 1.
            row("finer") << "2" << 0.99951 << "1.000";
            // With five decimals the stored value shows exactly.
            row("5") << "5" << 0.99951 << "0.99951";
        });
    }
    void purityKept()
    {
        QUENDAL_ENGINE(e);
        QFETCH(QString, decimals);
        QFETCH(double, stored);
        QFETCH(QString, shown);
        open(e);
        Connection &c = db->conn();
        if (!decimals.isEmpty())
            c.execute("insert into tbsysmsg(f_csmc,f_csz) values (?,?)", {"JB_BLJD", decimals});
        c.execute("update tbda_cl set f_clcd = ? where f_clbm = ?", {stored, "A01"});
        select(QStringLiteral("A01 金戒指"));
        QCOMPARE(frm->edit("EdtClcd")->text(), shown);
        // Typing into the remark box changes the record without touching the purity box; F2 then
        // saves.
        frm->edit("EdtBz")->setFocus();
        QTest::keyClicks(frm->edit("EdtBz"), "x");
        QTest::keyClick(frm->edit("EdtBz"), Qt::Key_F2);
        QVERIFY2(messages->messages.isEmpty(), qPrintable(messages->texts().join('|')));
        const auto purity = [&] {
            return c.scalar("select f_clcd from tbda_cl where f_clbm = ?", {"A01"}).toDouble();
        };
        QCOMPARE(c.scalar("select f_bz from tbda_cl where f_clbm = ?", {"A01"}).toString(),
                 QStringLiteral("足金x"));
        // The purity box was not edited, so the stored value comes back exactly rather than the
        // rounded text on screen.
        QCOMPARE(purity(), stored);

        // Selecting all and typing counts as an edit of the purity box, so the typed 0.5 is what
        // gets saved.
        frm->edit("EdtClcd")->setFocus();
        frm->edit("EdtClcd")->selectAll();
        QTest::keyClicks(frm->edit("EdtClcd"), "0.5");
        QTest::keyClick(frm->edit("EdtClcd"), Qt::Key_F2);
        QCOMPARE(purity(), 0.5);
    }

    // The code of a node travels with it: "A 1" is its own record, not "A".
    void codeWithBlank_data() { TestDatabase::addEngineRows(); }
    void codeWithBlank()
    {
        QUENDAL_ENGINE(e);
        open(e);
        select(QStringLiteral("A 1 空格码"));
        // The node text begins "A 1 ", and a record "A" also exists. A code taken only up to the
        // first blank would hit the wrong record, which the checks on both codes below would show.
        QCOMPARE(frm->edit("EdtClbm")->text(), QStringLiteral("A 1"));
        QCOMPARE(frm->edit("EdtClmc")->text(), QStringLiteral("空格码"));
        frm->edit("EdtClmc")->setText(QStringLiteral("新名"));
        frm->TbSave->trigger();
        QCOMPARE(db->conn().scalar("select f_clmc from tbda_cl where f_clbm=?", {"A 1"}).toString(),
                 QStringLiteral("新名"));
        QCOMPARE(db->conn().scalar("select f_clmc from tbda_cl where f_clbm=?", {"A"}).toString(),
                 QStringLiteral("单码"));
        QVERIFY(nodeOf(frm->TrVw, QStringLiteral("A 1 新名")));

        // No answer is queued here, yet the counts below show the record deleted while "A"
        // remains.
        frm->TbDelete->trigger();
        QCOMPARE(messages->lastText(), QStringLiteral("是否真的删除【A 1 新名】数据？"));
        QCOMPARE(count(db->conn(), "select count(*) from tbda_cl where f_clbm=?", {"A 1"}), 0);
        QCOMPARE(count(db->conn(), "select count(*) from tbda_cl where f_clbm=?", {"A"}), 1);
        QVERIFY(!nodeOf(frm->TrVw, QStringLiteral("A 1 新名")));
    }

    // RecordBook::proposeCode increments the trailing number and keeps its width where it fits:
    // "009" gives "010" and "0099" gives "0100", while "099" and "99" become "100". An empty code
    // starts at "001", text with no digits comes back as typed, and the largest signed 64-bit
    // number is returned unchanged instead of overflowing.
    void proposal_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("proposed");
        QTest::newRow("empty") << ""
                               << "001";
        QTest::newRow("099") << "099"
                             << "100";
        QTest::newRow("009") << "009"
                             << "010";
        QTest::newRow("99 grows") << "99"
                                  << "100";
        QTest::newRow("0099") << "0099"
                              << "0100";
        QTest::newRow("letters") << "ABC"
                                 << "ABC";
        QTest::newRow("largest") << "9223372036854775807"
                                 << "9223372036854775807";
    }
    void proposal()
    {
        QFETCH(QString, typed);
        QFETCH(QString, proposed);
        QCOMPARE(RecordBook::proposeCode(typed), proposed);
    }

    // F4 proposes from the code shown, empties name and mnemonic and keeps the rest; F2 then
    // inserts and lists the new record.
    void addAndSave_data() { TestDatabase::addEngineRows(); }
    void addAndSave()
    {
        QUENDAL_ENGINE(e);
        open(e);
        select(QStringLiteral("A01 金戒指"));
        QTest::keyClick(frm->TrVw, Qt::Key_F4);
        QVERIFY(frm->edit("EdtClbm")->isEnabled());
        QCOMPARE(frm->edit("EdtClbm")->text(), QStringLiteral("A01")); // no number: kept
        QCOMPARE(frm->edit("EdtClmc")->text(), QString());
        QCOMPARE(frm->edit("EdtZjf")->text(), QString());
        QCOMPARE(frm->edit("EdtLxbm")->text(), QStringLiteral("L1"));

        // F4 inside the code box proposes the next code from the typed text, here "099" to "100".
        frm->edit("EdtClbm")->setText("099");
        QTest::keyClick(frm->edit("EdtClbm"), Qt::Key_F4);
        QCOMPARE(frm->edit("EdtClbm")->text(), QStringLiteral("100"));
        frm->edit("EdtClmc")->setText(QStringLiteral("新材料"));
        // A purity that is not a number is saved as 0, as checked below, rather than refused.
        frm->edit("EdtClcd")->setText("abc");
        QTest::keyClick(frm->edit("EdtClmc"), Qt::Key_F2);
        QVERIFY2(messages->messages.isEmpty(), qPrintable(messages->texts().join('|')));
        Dataset ds = db->conn().query("select * from tbda_cl where f_clbm=?", {"100"});
        QCOMPARE(ds.recordCount(), 1);
        QCOMPARE(ds.asString("f_clmc"), QStringLiteral("新材料"));
        QCOMPARE(ds.asString("f_lxbm"), QStringLiteral("L1"));
        QCOMPARE(ds.asFloat("f_clcd"), 0.0);
        // The remark carried over from A01 is saved with the new record.
        QCOMPARE(ds.asString("f_bz"), QStringLiteral("足金"));
        // After the insert the code box locks again and the new node is current.
        QVERIFY(!frm->edit("EdtClbm")->isEnabled());
        QCOMPARE(frm->TrVw->currentItem()->text(0), QStringLiteral("100 新材料"));
    }

    void refusals_data()
    {
        QTest::addColumn<QString>("engine");
        QTest::addColumn<bool>("add");
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("purity");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("focus");
        TestDatabase::addEngineRows([](const TestDatabase::EngineRow &row) {
            row("empty code") << true << ""
                              << "n"
                              << "1" << QStringLiteral("编码不能为空！") << "EdtClbm";
            row("blank code") << true << "  "
                              << "n"
                              << "1" << QStringLiteral("编码不能为空！") << "EdtClbm";
            row("empty name") << true << "B1"
                              << ""
                              << "1" << QStringLiteral("名称不能为空！") << "EdtClmc";
            row("code exists") << true << "A02"
                               << "n"
                               << "1" << QStringLiteral("编码已经存在，请更换再试！") << "EdtClbm";
            // A name of 31 characters is refused with a message containing the column name f_clmc.
            // The empty focus skips the focus check for this row.
            row("name too wide") << true << "B1" << QString(31, QChar(0x4E2D)) << "1"
                                 << QStringLiteral("f_clmc") << "";
            // 1e12 parses as a number but lies outside the purity range.
            row("purity too large") << true << "B1"
                                    << "n"
                                    << "1e12" << QStringLiteral("材料纯度超出范围！") << "EdtClcd";
            // With add false, A02 is edited in place, and the update path checks the name as well.
            row("update, name empty") << false << "A02"
                                      << ""
                                      << "1" << QStringLiteral("名称不能为空！") << "EdtClmc";
        });
    }
    void refusals()
    {
        QUENDAL_ENGINE(e);
        QFETCH(bool, add);
        QFETCH(QString, code);
        QFETCH(QString, name);
        QFETCH(QString, purity);
        QFETCH(QString, message);
        QFETCH(QString, focus);
        open(e);
        // The window must be active for focusWidget() to report the box the refusal moves focus
        // to.
        QApplication::setActiveWindow(frm);
        select(QStringLiteral("A02 金手镯"));
        if (add)
            frm->TbAdd->trigger();
        frm->edit("EdtClbm")->setText(code);
        frm->edit("EdtClmc")->setText(name);
        frm->edit("EdtClcd")->setText(purity);
        const int before = count(db->conn(), "select count(*) from tbda_cl");
        frm->TbSave->trigger();
        // Each refusal shows exactly one message, adds no row and leaves A02's stored name as it
        // was.
        QCOMPARE(messages->messages.size(), 1);
        QVERIFY2(messages->lastText().contains(message), qPrintable(messages->lastText()));
        QCOMPARE(count(db->conn(), "select count(*) from tbda_cl"), before);
        QCOMPARE(db->conn().scalar("select f_clmc from tbda_cl where f_clbm=?", {"A02"}).toString(),
                 QStringLiteral("金手镯"));
        // The code box stays enabled only in add mode, so a refused add stays in add mode.
        QCOMPARE(frm->edit("EdtClbm")->isEnabled(), add);
        if (!focus.isEmpty())
            QCOMPARE(QApplication::focusWidget()->objectName(), focus);
    }

    // An update of a record deleted meanwhile at another workstation says so.
    void updateDeletedMeanwhile_data() { TestDatabase::addEngineRows(); }
    void updateDeletedMeanwhile()
    {
        QUENDAL_ENGINE(e);
        open(e);
        select(QStringLiteral("A02 金手镯"));
        // A second connection deletes A02 after the form has loaded it, as another workstation
        // would.
        db->openAnother()->execute("delete from tbda_cl where f_clbm=?", {"A02"});
        frm->edit("EdtClmc")->setText(QStringLiteral("改名"));
        frm->TbSave->trigger();
        QCOMPARE(messages->texts(),
                 QStringList{QStringLiteral("该档案已经不存在,可能被其他网络用户删除！")});
        QCOMPARE(count(db->conn(), "select count(*) from tbda_cl where f_clbm=?", {"A02"}), 0);
        // The refusal leaves the tree as it was, stale node included.
        QVERIFY(nodeOf(frm->TrVw, QStringLiteral("A02 金手镯")));
    }

    // A material's type stays while a slip of the current period has the material: the
    // totals of its slips hold the type they were booked under, and a change would keep
    // the month from closing. The window says why; the record book refuses any caller.
    void typeChangeRefused_data()
    {
        QTest::addColumn<QString>("engine");
        QTest::addColumn<QString>("kind");
        QTest::addColumn<bool>("current");
        QTest::addColumn<bool>("typeChanged");
        QTest::addColumn<bool>("refused");
        TestDatabase::addEngineRows([](const TestDatabase::EngineRow &row) {
            row("requisition slip") << "ll" << true << true << true;
            row("processing slip") << "workslip" << true << true << true;
            // Slips of period 200001 lie before the current period, so the type may change.
            row("slip of an earlier period") << "ll" << false << true << false;
            // A current slip blocks type changes only; a change of name still saves.
            row("name changed only") << "tl" << true << false << false;
        });
    }
    void typeChangeRefused()
    {
        QUENDAL_ENGINE(e);
        QFETCH(QString, kind);
        QFETCH(bool, current);
        QFETCH(bool, typeChanged);
        QFETCH(bool, refused);
        open(e);
        Connection &c = db->conn();
        // JB_DQNY holds the current period; otherwise the slip is booked under 200001, an earlier
        // period.
        const QString period = current ? ReadSysParam(c, "JB_DQNY") : QStringLiteral("200001");
        // The slip's own columns: its date (and time), weight and remark; its lines' amounts.
        const QMap<QString, std::pair<QString, QString>> own{
            {"ll", {"f_llrq, f_llsj, f_clzl, f_llbz", "f_clsl"}},
            {"tl", {"f_tlrq, f_tlsj, f_clzl, f_tlbz", "f_clsl, f_hg"}},
            {"workslip", {"f_jgrq, f_jgbz", "f_clsl, f_clzl, f_jgxz"}}};
        // Builds one literal per column for the values list: '' for columns ending in rq, sj or
        // bz, and 0 for the rest. For example, "f_llrq, f_llsj, f_clzl, f_llbz" gives '','',0,''.
        auto zeros = [](const QString &columns) {
            QStringList z;
            for (const QString &col : columns.split(',')) {
                const QString n = col.trimmed();
                z << (n.endsWith("rq") || n.endsWith("sj") || n.endsWith("bz") ? "''" : "0");
            }
            return z.join(',');
        };
        // Inserts a head row X-1 into tbnote_<kind>zb for the chosen period, with the kind's own
        // columns appended after the common ones.
        c.execute("insert into tbnote_" + kind + "zb (f_zq, f_djhm, f_zdrq, f_jsrbm, f_jsrmc, "
                  "f_zdrbm, f_zdrmc, f_shrbm, f_shrmc, " + own[kind].first + ") values "
                  "(?, 'X-1', '', '', '', '', '', '0000', '', " + zeros(own[kind].first) + ")",
                  {period});
        // The line names the material as 'a01' in lower case, while the record's code is "A01";
        // the refusal expected below still follows.
        c.execute("insert into tbnote_" + kind + "cb (f_djhm, f_dnxh, f_clbm, f_gxbm, f_bz, " +
                  own[kind].second + ") values ('X-1', 1, 'a01', '', '', " +
                  zeros(own[kind].second) + ")");
        select(QStringLiteral("A01 金戒指"));
        // Either the type changes to L2 or, for the name-only row, just the name changes.
        if (typeChanged)
            frm->edit("EdtLxbm")->setText("L2");
        else
            frm->edit("EdtClmc")->setText(QStringLiteral("金戒指二"));
        frm->TbSave->trigger();
        const QString type =
            c.scalar("select f_lxbm from tbda_cl where f_clbm = ?", {"A01"}).toString();
        if (!refused) {
            QVERIFY2(messages->messages.isEmpty(), qPrintable(messages->texts().join('|')));
            QCOMPARE(type, typeChanged ? QStringLiteral("L2") : QStringLiteral("L1"));
            return;
        }
        QCOMPARE(messages->texts(), QStringList{TMatbookform::typeChangeRefusedText()});
        QCOMPARE(type, QStringLiteral("L1"));
        QCOMPARE(c.scalar("select f_clmc from tbda_cl where f_clbm = ?", {"A01"}).toString(),
                 QStringLiteral("金戒指"));

        // Another caller of the records' logic is refused alike.
        RecordBook book(TMatbookform::records(), c);
        try {
            book.update({QStringLiteral("金戒指"), "JJZ", "L2", 0.999, QStringLiteral("足金"), "A01"});
            QFAIL("type change not refused");
        } catch (const RecordRefused &r) {
            QCOMPARE(r.text(), TMatbookform::typeChangeRefusedText());
        }
        QCOMPARE(c.scalar("select f_lxbm from tbda_cl where f_clbm = ?", {"A01"}).toString(),
                 QStringLiteral("L1"));
    }

    void deleteAsks_data() { TestDatabase::addEngineRows(); }
    void deleteAsks()
    {
        QUENDAL_ENGINE(e);
        open(e);
        // The root: nothing, not even the question.
        frm->TbDelete->trigger();
        QVERIFY(messages->messages.isEmpty());
        select(QStringLiteral("A01 金戒指"));
        // F3 on the tree asks first; the answer No keeps all four records.
        messages->answers.enqueue(Messages::IdNo);
        QTest::keyClick(frm->TrVw, Qt::Key_F3);
        QCOMPARE(messages->texts(),
                 QStringList{QStringLiteral("是否真的删除【A01 金戒指】数据？")});
        QCOMPARE(count(db->conn(), "select count(*) from tbda_cl"), 4);
        // Yes removes A01, three nodes remain, and one of them becomes current.
        messages->answers.enqueue(Messages::IdYes);
        frm->TbDelete->trigger();
        QCOMPARE(count(db->conn(), "select count(*) from tbda_cl where f_clbm=?", {"A01"}), 0);
        QCOMPARE(childTexts(frm->TrVw).size(), 3);
        // The newly selected node is shown.
        QCOMPARE(frm->edit("EdtClbm")->text(), TRecordsForm::nodeCode(frm->TrVw->currentItem()));
    }

    // Enter in the type field: an exact code takes its name, a prefix shows the picker, text
    // no code begins with empties both fields.
    void typeLookup_data() { TestDatabase::addEngineRows(); }
    void typeLookup()
    {
        QUENDAL_ENGINE(e);
        open(e);
        // The window must be active for the focus check after Return to mean anything.
        QApplication::setActiveWindow(frm);
        frm->edit("EdtLxbm")->setFocus();
        frm->edit("EdtLxbm")->setText("L1");
        QTest::keyClick(frm->edit("EdtLxbm"), Qt::Key_Return);
        QCOMPARE(frm->edit("EdtLxmc")->text(), QStringLiteral("黄金"));
        // An exact code opens no dialog and moves focus on to the purity box.
        QCOMPARE(modal->seen, QStringList());
        QCOMPARE(QApplication::focusWidget(), frm->edit("EdtClcd"));

        QStringList listed;
        // Records the codes the picker lists, picks grid row 1 and presses Return. The row order
        // is not fixed, so the result is compared with the picker's own name lookup rather than
        // with a fixed code.
        modal->handler = [&](QDialog *d) {
            auto *grid = d->findChild<TKvStringGrid *>("Grid");
            for (int r = 1; r < grid->RowCount(); ++r)
                listed << grid->Cells(0, r);
            grid->setRow(1);
            QTest::keyClick(grid, Qt::Key_Return);
            return d->result();
        };
        frm->edit("EdtLxbm")->setText("L");
        QTest::keyClick(frm->edit("EdtLxbm"), Qt::Key_Return);
        QCOMPARE(modal->seen, QStringList{"TFrmPubSelectLx"});
        listed.sort();
        QCOMPARE(listed, (QStringList{"L1", "L10", "L2"}));
        QVERIFY(!frm->edit("EdtLxbm")->text().isEmpty());
        QCOMPARE(frm->edit("EdtLxmc")->text(),
                 TFrmPubSelectLx().GetLxmc(frm->edit("EdtLxbm")->text()));

        frm->edit("EdtLxbm")->setText("X");
        // Return on the name box runs the same lookup as on the code box. X begins no code, so
        // both boxes are emptied.
        QTest::keyClick(frm->edit("EdtLxmc"), Qt::Key_Return);
        QCOMPARE(frm->edit("EdtLxbm")->text(), QString());
        QCOMPARE(frm->edit("EdtLxmc")->text(), QString());
    }

    // F1 and the 帮助 button show the help notice with the window's lines, F1 before any
    // shortcut of the host; Esc closes the window without asking.
    void helpAndExit_data() { TestDatabase::addEngineRows(); }
    void helpAndExit()
    {
        QUENDAL_ENGINE(e);
        open(e);
        QStringList lines;
        // Captures the notice's lines and presses A to dismiss it.
        modal->handler = [&](QDialog *d) {
            lines = static_cast<TRopInst *>(d)->Lines;
            QTest::keyClick(d, Qt::Key_A);
            return d->result();
        };
        // The event starts ignored, so its acceptance shows the edit box claims F1 as a key press
        // before any application shortcut on F1 can take it.
        QKeyEvent f1(QEvent::ShortcutOverride, Qt::Key_F1, Qt::NoModifier);
        f1.ignore();
        QCoreApplication::sendEvent(frm->edit("EdtClmc"), &f1);
        QVERIFY(f1.isAccepted());
        QTest::keyClick(frm->edit("EdtClmc"), Qt::Key_F1);
        QCOMPARE(modal->seen, QStringList{"TRopInst"});
        QCOMPARE(lines.size(), 13);
        QCOMPARE(lines.at(4), QStringLiteral("        F1    帮助            "));
        QCOMPARE(lines.at(5), QStringLiteral("        F4    增加材料档案    "));
        lines.clear();
        frm->TbHelp->trigger();
        QCOMPARE(modal->seen, (QStringList{"TRopInst", "TRopInst"}));
        QCOMPARE(lines.size(), 13);
        // F7 has no binding, so the window stays open.
        QTest::keyClick(frm->TrVw, Qt::Key_F7); // nothing
        QVERIFY(frm);
        // Esc closes the window without a question; QTRY_VERIFY waits until the window is gone and
        // the QPointer is null.
        QTest::keyClick(frm->TrVw, Qt::Key_Escape);
        QTRY_VERIFY(!frm);
        QVERIFY(messages->messages.isEmpty());
    }

    // The print list: the title, the server date, the columns with hidden ones at width 0.
    void printList_data() { TestDatabase::addEngineRows(); }
    void printList()
    {
        QUENDAL_ENGINE(e);
        open(e);
        // Clears the module's saved column options before and after, so hidden columns from one
        // run do not carry into the next.
        RecordsFixture::clearOptions(QStringLiteral("材料档案"));
        QStringList offered;
        // Records the captions the option dialog offers, then hides 助记符 through it.
        modal->handler = [&](QDialog *d) {
            for (const TPubField &f : static_cast<TFrmPubOption *>(d)->Fields())
                offered << f.Caption;
            return RecordsQuery::hide(d, {QStringLiteral("助记符")});
        };
        frm->TbOption->trigger();
        QCOMPARE(modal->seen, QStringList{"TFrmPubOption"});
        QCOMPARE(offered, (QStringList{"材料编码", "材料名称", "助记符", "材料类型编码", "材料纯度",
                                       "备注"}));
        QVector<RecordsPrint> printed;
        QVector<bool> previews;
        // reportWindow is a replaceable hook. The lambda captures each print and its preview flag
        // instead of showing a report, and it is reset to nullptr right after.
        TRecordsForm::reportWindow() = [&](const RecordsPrint &p, bool preview, QWidget *) {
            printed << p;
            previews << preview;
        };
        // F8 previews and the print button prints, which gives the preview flags true then false.
        QTest::keyClick(frm->TrVw, Qt::Key_F8);
        frm->TbPrint->trigger();
        TRecordsForm::reportWindow() = nullptr;
        QCOMPARE(previews, (QVector<bool>{true, false}));
        const RecordsPrint &p = printed.first();
        QCOMPARE(p.heads.first().text, QStringLiteral("材 料 档 案"));
        QCOMPARE(p.heads.at(1).text,
                 QStringLiteral("打印日期:") + GetServerDate(db->conn()).toString("yyyy-MM-dd"));
        QCOMPARE(p.moduleName, QStringLiteral("材料档案"));
        QCOMPARE(p.visibleCaptions(),
                 (QStringList{"材料编码", "材料名称", "材料类型编码", "材料纯度", "备注"}));
        // Four records print. The form's grid holds a caption row plus the four, and the hidden
        // column stays in the grid at width 0.
        QCOMPARE(p.rows.size(), 4);
        QCOMPARE(frm->Grid->rowCount(), 5);
        QCOMPARE(frm->Grid->item(0, 2)->text(), QStringLiteral("助记符"));
        QCOMPARE(frm->Grid->columnWidth(2), 0);
        RecordsFixture::clearOptions(QStringLiteral("材料档案"));
    }

    // F5: the dialog's condition replaces the tree by the records it selects, in its order;
    // printing prints them; refresh lists every record and prints all again.
    void query_data() { TestDatabase::addEngineRows(); }
    void query()
    {
        QUENDAL_ENGINE(e);
        open(e);
        QString module;
        // Supplies the condition code = A01 OR purity < 0.95, sorted by code descending, and
        // records the module name the dialog was opened for.
        modal->handler = [&](QDialog *d) {
            module = static_cast<TFrmPubQuery *>(d)->ModuleName();
            return RecordsQuery::query(
                d, {{"", "材料编码", "=", "A01", "", "OR"}, {"", "材料纯度", "<", "0.95", "", ""}},
                {{"材料编码", "降序"}});
        };
        QTest::keyClick(frm->TrVw, Qt::Key_F5);
        QCOMPARE(module, QStringLiteral("材料档案"));
        QCOMPARE(frm->TrVw->topLevelItemCount(), 1);
        QTreeWidgetItem *root = frm->TrVw->topLevelItem(0);
        QCOMPARE(root->text(0), QStringLiteral("查询材料档案"));
        QVERIFY(root->isExpanded());
        // The children follow the query's descending code order, not the tree's usual listing.
        QCOMPARE(childTexts(frm->TrVw),
                 (QStringList{QStringLiteral("A02 金手镯"), QStringLiteral("A01 金戒指"),
                              QStringLiteral("A 1 空格码"), QStringLiteral("A 单码")}));

        // A dialog left without a query keeps the tree.
        modal->handler = [](QDialog *d) {
            d->reject();
            return d->result();
        };
        frm->TbQuery->trigger();
        QCOMPARE(frm->TrVw->topLevelItem(0)->text(0), QStringLiteral("查询材料档案"));

        // Work on the listed records: an insert goes under the query root.
        frm->TbAdd->trigger();
        frm->edit("EdtClbm")->setText("Q1");
        frm->edit("EdtClmc")->setText(QStringLiteral("查询中新增"));
        frm->edit("EdtClcd")->setText("1");
        frm->TbSave->trigger();
        // The new record joins the query root, making five children.
        QCOMPARE(root->childCount(), 5);

        QVector<RecordsPrint> printed;
        TRecordsForm::reportWindow() = [&](const RecordsPrint &p, bool, QWidget *) {
            printed << p;
        };
        frm->TbPrint->trigger();
        // Printing still lists the four queried records, starting with A02, so the print follows
        // the query's result, not the tree with its added node.
        QCOMPARE(printed.last().rows.size(), 4);
        QCOMPARE(printed.last().rows.first().first(), QStringLiteral("A02"));
        // F6 refreshes to all records: the root returns to 所有材料 with five children, and printing
        // then lists all five.
        QTest::keyClick(frm->TrVw, Qt::Key_F6);
        QCOMPARE(frm->TrVw->topLevelItem(0)->text(0), QStringLiteral("所有材料"));
        QCOMPARE(childTexts(frm->TrVw).size(), 5);
        frm->TbPrint->trigger();
        QCOMPARE(printed.last().rows.size(), 5);
        TRecordsForm::reportWindow() = nullptr;
        QVERIFY2(messages->messages.isEmpty(), qPrintable(messages->texts().join('|')));
    }
};

QTEST_MAIN(TstMatbook)
#include "tst_matbook.moc"
