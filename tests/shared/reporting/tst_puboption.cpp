/*
 * Tests the column-options dialog TFrmPubOption by running it through Modal::exec with a
 * ModalHook, so each test's lambda works the shown dialog's ticks and toolbar actions before
 * control returns. Each test adds the same three captions and then reads the module's registry
 * key, found with ColumnOptions::keyPath, to see what was stored. Each caption is stored as one
 * integer value named by the caption, and the view style is stored as "KvPubOptionShowType".
 * QueryDialogHome collects the messages the dialog shows, so a test can check which prompts
 * appeared. Tests that reopen a dialog check that stored ticks and style are loaded on the next
 * showing.
 */
#include "ColumnOptions.h"
#include "Messages.h"
#include "Modal.h"
#include "QueryDialogHome.h"
#include "PubOption.h"
#include "PubOptionList.h"
#include "Registry.h"

#include <QAction>
#include <QListWidget>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// One module name is used both for SetModuleName and for keyPath, so the dialog and the assertions
// address the same registry key.
const QString Module = QStringLiteral("材料档案");

// Shows the dialog through the modal hook and lets `act` work it; answers the result.
int showDialog(TFrmPubOption &dlg, const std::function<void(TFrmPubOption *)> &act)
{
    // The hook runs while the dialog is being shown, so act sees the ticks and title as loaded for
    // showing (compare the unticked list before showing), and its return value becomes what
    // Modal::exec gives back.
    ModalHook hook([&](QDialog *d) {
        act(static_cast<TFrmPubOption *>(d));
        return d->result();
    });
    return Modal::exec(dlg);
}

// Order fixes the positions that ticks() compares: index 0 is 材料编码, 1 is 材料名称 and 2 is 材料纯度, the
// last added with type 1.
void addColumns(TFrmPubOption &dlg)
{
    dlg.SetModuleName(Module);
    dlg.AddField("材料编码", "f_clbm", 0);
    dlg.AddField("材料名称", "f_clmc", 0);
    dlg.AddField("材料纯度", "f_clcd", 1);
}

// One entry per list item in list order; only Qt::Checked counts as true, so a partly checked item
// reads as false.
QList<bool> ticks(const QListWidget *list)
{
    QList<bool> t;
    for (int i = 0; i < list->count(); ++i)
        t << (list->item(i)->checkState() == Qt::Checked);
    return t;
}

} // namespace

class TstPubOption : public QObject
{
    Q_OBJECT
private slots:
    // A fresh QueryDialogHome per test keeps one test's messages out of the next test's checks;
    // cleanup drops it.
    void init()
    {
        m_home = std::make_unique<QueryDialogHome>();
    }
    void cleanup() { m_home.reset(); }

    void firstShowingTicksAllAsList()
    {
        TFrmPubOption dlg;
        addColumns(dlg);
        QCOMPARE(ticks(dlg.LvOption), QList<bool>({false, false, false})); // before showing
        showDialog(dlg, [](TFrmPubOption *d) {
            QCOMPARE(d->windowTitle(), QString("选项"));
            QCOMPARE(ticks(d->LvOption), QList<bool>({true, true, true}));
            QCOMPARE(PubOptionList::style(d->LvOption), int(PubOptionList::vsList));
            d->TbExit->trigger();
        });
        // Leaving through TbExit still stores the view style, here the list style used on a first
        // showing.
        QCOMPARE(Registry(ColumnOptions::keyPath(Module)).readInteger("KvPubOptionShowType"),
                 int(PubOptionList::vsList));
        QVERIFY(m_home->messages.messages.isEmpty());
    }

    void executeWritesTicksAndReopenShowsThem()
    {
        {
            TFrmPubOption dlg;
            addColumns(dlg);
            const int result = showDialog(dlg, [](TFrmPubOption *d) {
                d->LvOption->item(1)->setCheckState(Qt::Unchecked);
                d->TbExecute->trigger();
            });
            QCOMPARE(result, int(QDialog::Accepted));
        }
        const Registry key(ColumnOptions::keyPath(Module));
        // Ticks are stored per caption as integers, 1 for ticked and 0 for unticked, after
        // TbExecute accepts the dialog.
        QCOMPARE(key.readInteger("材料编码", -1), 1);
        QCOMPARE(key.readInteger("材料名称", -1), 0);
        QCOMPARE(key.readInteger("材料纯度", -1), 1);
        // Another window with the same title sees the same values.
        QVERIFY(!ColumnOptions(Module).isShown("材料名称"));
        QVERIFY(ColumnOptions(Module).isShown("材料编码"));
        // A different module reads its own key, where nothing is stored, so the caption counts as
        // shown.
        QVERIFY(ColumnOptions(QStringLiteral("材料类型档案")).isShown("材料名称"));

        TFrmPubOption again;
        addColumns(again);
        showDialog(again, [](TFrmPubOption *d) {
            QCOMPARE(ticks(d->LvOption), QList<bool>({true, false, true}));
            d->reject();
        });
    }

    void executeWithNothingTickedStaysOpen()
    {
        TFrmPubOption dlg;
        addColumns(dlg);
        bool stillOpen = false;
        showDialog(dlg, [&](TFrmPubOption *d) {
            d->TbSelectNone->trigger();
            d->TbExecute->trigger();
            // Read inside the hook, because after the hook returns the dialog is closed either
            // way.
            stillOpen = d->isVisible();
            d->TbSelectAll->trigger();
            QCOMPARE(ticks(d->LvOption), QList<bool>({true, true, true}));
            d->TbExit->trigger();
        });
        QVERIFY(stillOpen);
        QCOMPARE(m_home->messages.texts(), QStringList{"至少要有一个选项。"});
        const QStringList names = Registry(ColumnOptions::keyPath(Module)).valueNames();
        // Only the style value exists: the refused execute wrote no ticks, while exit still wrote
        // the style.
        QCOMPARE(names, QStringList{"KvPubOptionShowType"}); // no tick was written
    }

    void exitKeepsValuesButWritesStyle()
    {
        ColumnOptions(Module).setShown("材料纯度", false);
        TFrmPubOption dlg;
        addColumns(dlg);
        showDialog(dlg, [](TFrmPubOption *d) {
            // The stored 0 for 材料纯度 unticks only that item; captions with nothing stored start
            // ticked.
            QCOMPARE(ticks(d->LvOption), QList<bool>({true, true, false}));
            d->TbSelectAll->trigger();
            d->TbStyle->trigger(); // list -> icon
            d->TbStyle->trigger(); // icon -> small icon
            QTest::keyClick(d->LvOption, Qt::Key_Escape);
        });
        // Select-all followed by Escape stores no ticks, so the stored hidden state survives, yet
        // the two style steps are stored.
        QVERIFY(!ColumnOptions(Module).isShown("材料纯度"));
        QCOMPARE(ColumnOptions(Module).showType(0), int(PubOptionList::vsSmallIcon));
        // The stored style is shown next time.
        TFrmPubOption again;
        addColumns(again);
        showDialog(again, [](TFrmPubOption *d) {
            QCOMPARE(PubOptionList::style(d->LvOption), int(PubOptionList::vsSmallIcon));
            // The style cycle wraps after three: small icon goes back to list, then list goes to
            // icon.
            d->TbStyle->trigger(); // small icon -> list
            d->TbStyle->trigger(); // list -> icon
            d->TbExit->trigger();
        });
        QCOMPARE(ColumnOptions(Module).showType(0), int(PubOptionList::vsIcon));
    }

    // Stored values other than 1 hide; a style that is none of the three shows as icon.
    void storedValuesRead_data()
    {
        // A null QString in stored means the row writes nothing, which is distinct from an empty
        // or text value.
        QTest::addColumn<QString>("stored");
        QTest::addColumn<bool>("shown");
        QTest::newRow("1") << "1" << true;
        QTest::newRow("0") << "0" << false;
        QTest::newRow("2") << "2" << false;
        QTest::newRow("-1") << "-1" << false;
        QTest::newRow("text") << "abc" << false;
        QTest::newRow("missing") << QString() << true;
    }
    void storedValuesRead()
    {
        QFETCH(QString, stored);
        QFETCH(bool, shown);
        Registry key(ColumnOptions::keyPath(Module));
        if (!stored.isNull())
            key.writeString("材料名称", stored);
        // 7 is no known style, so the dialog must fall back to icon.
        key.writeInteger("KvPubOptionShowType", 7);
        QCOMPARE(ColumnOptions(Module).isShown("材料名称"), shown);
        TFrmPubOption dlg;
        addColumns(dlg);
        showDialog(dlg, [&](TFrmPubOption *d) {
            // Only the middle tick depends on the row; the other captions have nothing stored and
            // stay ticked.
            QCOMPARE(ticks(d->LvOption), QList<bool>({true, shown, true}));
            QCOMPARE(PubOptionList::style(d->LvOption), int(PubOptionList::vsIcon));
            d->reject();
        });
    }

    // A "/" or "\" in a caption names one value and never a settings group.
    void captionsWithSlashes()
    {
        const QStringList captions = {"重量/克", "A\\B", "100%", "%2F"};
        ColumnOptions options(Module);
        for (const QString &c : captions)
            options.setShown(c, false);
        // Written after the slash captions, so a value named 重量 that the slash captions had
        // created would be overwritten here and go unnoticed.
        options.setShown("重量", true);
        for (const QString &c : captions)
            QVERIFY2(!ColumnOptions(Module).isShown(c), qPrintable(c));
        QVERIFY(ColumnOptions(Module).isShown("重量"));
        // 克 has nothing stored, so writing 重量/克 did not create a value 克 beneath a group 重量.
        QVERIFY(ColumnOptions(Module).isShown("克"));
        QVERIFY(ColumnOptions(Module + "\\重量").isShown("克"));
        // Five values: the four captions plus 重量; no dialog was shown, so no style value was
        // written.
        QCOMPARE(Registry(ColumnOptions::keyPath(Module)).valueNames().size(), 5);
        // The parts of a slashed caption never became sub-keys of the module key.
        QCOMPARE(Registry(ColumnOptions::keyPath(Module + "\\重量")).valueNames().size(), 0);
        QCOMPARE(Registry(ColumnOptions::keyPath(Module + "\\A")).valueNames().size(), 0);
    }

private:
    std::unique_ptr<QueryDialogHome> m_home;
};

QTEST_MAIN(TstPubOption)
#include "tst_puboption.moc"
