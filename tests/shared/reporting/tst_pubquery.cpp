/*
 * Tests the query dialog TFrmPubQuery against each engine row from TestDatabase::addEngineRows,
 * driving it inside a ModalHook through its grid editors, toolbar actions and scheme list. The
 * condition grid GridCon has six columns, with the value in column 3 edited by EdtValue and the
 * others edited by combo boxes, while GridSort has a caption column and a sort column. Data rows
 * start at 1 in both grids. Results are checked after the dialog closes through GetCondition and
 * GetOrder. They are also checked through messages and queued inputs and answers on
 * QueryDialogHome, the dialog's registry key for the module, ColumnOptions, and the tables
 * tb_QueryWay and tb_QueryWay_Option.
 */
#include "ColumnOptions.h"
#include "KvStringGrid.h"
#include "Messages.h"
#include "Modal.h"
#include "QueryDialogHome.h"
#include "PubOptionList.h"
#include "PubQuery.h"
#include "Registry.h"
#include "TestDb.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QtTest>

namespace {

const QString Module = QStringLiteral("材料档案");

// count takes the first fields in order; savedRowsAreChecked passes 2 to meet a stored scheme with
// more ticks than the dialog has columns.
void addColumns(TFrmPubQuery &dlg, Connection &conn, int count = 3)
{
    dlg.SetConnection(conn);
    dlg.SetModuleName(Module);
    const QList<TPubField> all = {
        {"材料编码", "f_clbm", 0}, {"数量", "f_sl", 1}, {"材料纯度", "f_clcd", 1}};
    for (int i = 0; i < count; ++i)
        dlg.AddField(all[i].Caption, all[i].FieldName, all[i].FieldType);
}

// Shows the dialog through the modal hook; `act` works it. Answers the result.
int showDialog(TFrmPubQuery &dlg, const std::function<void(TFrmPubQuery *)> &act)
{
    ModalHook hook([&](QDialog *d) {
        act(static_cast<TFrmPubQuery *>(d));
        // A still-visible dialog is rejected so Modal::exec can return; the result is then
        // Rejected unless act closed the dialog first.
        if (d->isVisible())
            d->reject(); // never leave a dialog open
        return d->result();
    });
    return Modal::exec(dlg);
}

// Clicks a cell of a grid and works the editor that shows over it.
void enter(TFrmPubQuery *d, TKvStringGrid *grid, int col, int row, const QString &text)
{
    // The grid's tab is made current first so that the click lands on a visible viewport.
    d->PageControl->setCurrentWidget(grid == d->GridCon ? d->TabCon : d->TabSort);
    // Clicking the cell centre moves the current cell and shows that column's editor, which the
    // next two checks confirm.
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->CellRect(col, row).center());
    QCOMPARE(grid->Col(), col);
    QCOMPARE(grid->Row(), row);
    if (grid == d->GridCon && col == 3) {
        QVERIFY(d->EdtValue->isVisible());
        d->EdtValue->setText(text);
        // Emitted by hand because setText does not emit textEdited, and the dialog reacts to that
        // signal.
        emit d->EdtValue->textEdited(text);
        return;
    }
    const QList<QComboBox *> editors =
        grid == d->GridCon
            ? QList<QComboBox *>{d->CmbLeft, d->CmbField, d->CmbCondition, d->CmbRight, d->CmbLogic}
            : QList<QComboBox *>{d->CmbCaption, d->CmbSort};
    QComboBox *combo = nullptr;
    for (QComboBox *c : editors)
        if (c->isVisible()) {
            // Exactly one editor of the grid must be visible; a second visible one means the
            // previous editor was not hidden.
            QVERIFY(!combo); // one editor at a time
            combo = c;
        }
    QVERIFY(combo);
    const int i = combo->findText(text);
    // An empty text works only if the combo has an empty entry, as the connector column does.
    QVERIFY2(i >= 0, qPrintable(text));
    combo->setCurrentIndex(i);
    // setCurrentIndex does not emit activated, so the signal is sent as a user's choice would send
    // it.
    emit combo->activated(i);
}

// Empty cells are skipped and keep what the grid holds; cells go left to right, so the connector
// comes last and can open the next row.
void fillRow(TFrmPubQuery *d, int row, const QStringList &cells)
{
    for (int c = 0; c < cells.size(); ++c)
        if (!cells[c].isEmpty())
            enter(d, d->GridCon, c, row, cells[c]);
}

QStringList rowOf(TKvStringGrid *grid, int row)
{
    QStringList cells;
    for (int c = 0; c < grid->ColCount(); ++c)
        cells << grid->Cells(c, row);
    return cells;
}

void selectWay(TFrmPubQuery *d, const QString &name)
{
    const QList<QListWidgetItem *> items = d->LvWay->findItems(name, Qt::MatchExactly);
    // The name must match exactly one item; both current item and selection are set, since
    // deleting checks the selection.
    QCOMPARE(items.size(), 1);
    d->LvWay->setCurrentItem(items.first());
    items.first()->setSelected(true);
}

QStringList ways(const QListWidget *list)
{
    QStringList names;
    for (int i = 0; i < list->count(); ++i)
        names << list->item(i)->text();
    return names;
}

} // namespace

class TstPubQuery : public QObject
{
    Q_OBJECT
private slots:
    void init()
    {
        m_home = std::make_unique<QueryDialogHome>();
        // Any question without a queued answer gets No, so an unplanned overwrite or delete prompt
        // writes nothing.
        m_home->messages.defaultAnswer = Messages::IdNo;
    }
    void cleanup() { m_home.reset(); }

    // The worked example entered through the editors; "AND"/"OR" in a complete last row
    // opens the next row.
    void composeThroughTheGrids_data() { TestDatabase::addEngineRows(); }
    void composeThroughTheGrids()
    {
        QUENDAL_ENGINE(engineName);
        TestDatabase db(engine);
        TFrmPubQuery dlg;
        addColumns(dlg, db.conn());
        const int result = showDialog(dlg, [](TFrmPubQuery *d) {
            QCOMPARE(d->windowTitle(), QString("查询"));
            QCOMPARE(d->PageControl->currentWidget(), d->TabCon);
            QVERIFY(!d->ChkOption->isChecked()); // no stored value
            fillRow(d, 1, {"(", "材料编码", "=", "abc", "", "OR"});
            // OR in the complete last row opened row 2; the count includes row 0.
            QCOMPARE(d->GridCon->RowCount(), 3);
            QCOMPARE(rowOf(d->GridCon, 2), QStringList({"", "", "", "", "", ""}));
            fillRow(d, 2, {"", "数量", ">", "5", ")", ""});
            // Row 2 has no connector, so no further row opens.
            QCOMPARE(d->GridCon->RowCount(), 3);
            enter(d, d->GridSort, 0, 1, "数量");
            enter(d, d->GridSort, 1, 1, "降序");
            QCOMPARE(d->GridSort->RowCount(), 3);
            enter(d, d->GridSort, 0, 2, "材料编码");
            enter(d, d->GridSort, 1, 2, "升序");
            d->TbQuery->trigger();
        });
        QCOMPARE(result, int(QDialog::Accepted));
        QVERIFY(m_home->messages.messages.isEmpty());
        // The text field is quoted and the numeric field is not, and the brackets wrap both rows.
        QCOMPARE(dlg.GetCondition(), QString(" (f_clbm = 'abc' OR f_sl > 5) "));
        // Descending adds DESC; ascending adds no keyword.
        QCOMPARE(dlg.GetOrder(), QString("f_sl DESC ,f_clbm"));
    }

    // An empty row after "AND" stops the query until "删行" removes it; "清除" leaves one
    // empty row and no old texts behind.
    void rowButtons_data() { TestDatabase::addEngineRows(); }
    void rowButtons()
    {
        QUENDAL_ENGINE(engineName);
        TestDatabase db(engine);
        TFrmPubQuery dlg;
        addColumns(dlg, db.conn());
        const int result = showDialog(dlg, [&](TFrmPubQuery *d) {
            d->TbQuery->trigger();
            // With nothing entered the query is refused on row 1 and the dialog stays open.
            QCOMPARE(m_home->messages.lastText(), QString("第1行字段不能为空!"));
            fillRow(d, 1, {"", "数量", "=", "abc", "", "AND"});
            d->TbQuery->trigger();
            // AND opened an empty row 2, which now blocks the query.
            QCOMPARE(m_home->messages.lastText(), QString("第2行字段不能为空!"));
            QVERIFY(d->isVisible());
            d->GridCon->setRow(2);
            d->TbConDelete->trigger();
            QCOMPARE(d->GridCon->RowCount(), 2);
            QVERIFY(d->CmbLogic->isVisible()); // the editor of the current cell shows again
            enter(d, d->GridCon, 5, 1, "");    // the empty connector
            d->TbQuery->trigger();
            QVERIFY(!d->isVisible());
            // The text abc entered for the numeric field 数量 comes out as 0.
            QCOMPARE(d->GetCondition(), QString(" f_sl = 0 "));
        });
        QCOMPARE(result, int(QDialog::Accepted));

        TFrmPubQuery again;
        addColumns(again, db.conn());
        showDialog(again, [&](TFrmPubQuery *d) {
            fillRow(d, 1, {"(", "数量", "=", "1", "", "AND"});
            fillRow(d, 2, {"", "材料编码", "LIKE", "x", ")", "OR"});
            // Rows 1 and 2 each end with a connector, so a third data row was opened.
            QCOMPARE(d->GridCon->RowCount(), 4);
            d->TbConClear->trigger();
            QCOMPARE(d->GridCon->RowCount(), 2);
            QCOMPARE(rowOf(d->GridCon, 1), QStringList({"", "", "", "", "", ""}));
            fillRow(d, 1, {"", "数量", "=", "1", "", "AND"});
            QCOMPARE(rowOf(d->GridCon, 2), QStringList({"", "", "", "", "", ""}));
            // Only the row of a one-row grid is emptied.
            d->GridSort->setRow(1);
            enter(d, d->GridSort, 0, 1, "数量");
            d->TbSortDelete->trigger();
            QCOMPARE(d->GridSort->RowCount(), 2);
            QCOMPARE(d->GridSort->Cells(0, 1), QString());
            d->TbExit->trigger();
        });
        // Exit without a successful query hands over no condition.
        QVERIFY(again.GetCondition().isEmpty());
    }

    // With "查询时更改选项" ticked and nothing ticked the query stays open, yet the texts
    // are composed and "退出" hands them over; ticks go to the module's column options.
    void queryWithOptions_data() { TestDatabase::addEngineRows(); }
    void queryWithOptions()
    {
        QUENDAL_ENGINE(engineName);
        TestDatabase db(engine);
        ColumnOptions(Module).setShown("数量", false);
        // Presets the dialog's own key so that ChkOption starts ticked on the next showing.
        Registry(QStringLiteral("Software\\Zorrel\\PubQuery\\") + Module)
            .writeInteger("KvPubQueryOption", 1);
        {
            TFrmPubQuery dlg;
            addColumns(dlg, db.conn());
            showDialog(dlg, [&](TFrmPubQuery *d) {
                QVERIFY(d->ChkOption->isChecked());
                QCOMPARE(d->LvOption->item(1)->checkState(), Qt::Unchecked);
                QCOMPARE(d->LvOption->item(0)->checkState(), Qt::Checked);
                fillRow(d, 1, {"", "材料编码", "=", "x", "", ""});
                d->TbSelectNone->trigger();
                d->TbQuery->trigger();
                QCOMPARE(m_home->messages.lastText(), QString("至少要有一个选项。"));
                QVERIFY(d->isVisible());
                d->TbExit->trigger();
            });
            // The refused query had already composed the condition, and exit handed it over.
            QCOMPARE(dlg.GetCondition(), QString(" f_clbm = 'x' "));
        }
        // The refused query stored no ticks, so 数量 stays hidden.
        QVERIFY(!ColumnOptions(Module).isShown("数量"));
        {
            TFrmPubQuery dlg;
            addColumns(dlg, db.conn());
            const int result = showDialog(dlg, [&](TFrmPubQuery *d) {
                d->LvOption->item(1)->setCheckState(Qt::Checked);
                d->LvOption->item(2)->setCheckState(Qt::Unchecked);
                // TbExecute stores the ticks and accepts without composing a condition.
                d->TbExecute->trigger(); // closes without a query
            });
            QCOMPARE(result, int(QDialog::Accepted));
            QVERIFY(dlg.GetCondition().isEmpty());
        }
        QVERIFY(ColumnOptions(Module).isShown("数量"));
        QVERIFY(!ColumnOptions(Module).isShown("材料纯度"));
    }

    // Ctrl+Shift+F1 shows the texts and hands nothing over; Esc closes; the view style and
    // the check box are remembered.
    void keysAndSettings_data() { TestDatabase::addEngineRows(); }
    void keysAndSettings()
    {
        QUENDAL_ENGINE(engineName);
        TestDatabase db(engine);
        {
            TFrmPubQuery dlg;
            addColumns(dlg, db.conn());
            showDialog(dlg, [&](TFrmPubQuery *d) {
                // With nothing stored the scheme list starts in icon style.
                QCOMPARE(PubOptionList::style(d->LvWay), int(PubOptionList::vsIcon));
                fillRow(d, 1, {"", "材料纯度", ">=", "0.9", "", ""});
                QTest::keyClick(d->GridCon, Qt::Key_F1, Qt::ControlModifier);
                QVERIFY(m_home->messages.messages.isEmpty());
                // Ctrl+F1 alone showed nothing; adding Shift shows the composed condition and an
                // empty order text.
                QTest::keyClick(d->GridCon, Qt::Key_F1, Qt::ControlModifier | Qt::ShiftModifier);
                QCOMPARE(m_home->messages.lastText(),
                         QString("Sorvel提示\r条件： f_clcd >= 0.9    排序："));
                QVERIFY(d->GetCondition().isEmpty());
                // One view step goes from icon to small icon; Escape still stores it together with
                // the check box.
                d->TbView->trigger();
                d->ChkOption->setChecked(true);
                QTest::keyClick(d->GridCon, Qt::Key_Escape);
                QVERIFY(!d->isVisible());
            });
            QVERIFY(dlg.GetCondition().isEmpty());
        }
        const Registry key(QStringLiteral("Software\\Zorrel\\PubQuery\\") + Module);
        QCOMPARE(key.readInteger("KvPubQueryShowType"), int(PubOptionList::vsSmallIcon));
        QCOMPARE(key.readInteger("KvPubQueryOption"), 1);
        TFrmPubQuery dlg;
        addColumns(dlg, db.conn());
        showDialog(dlg, [&](TFrmPubQuery *d) {
            QCOMPARE(PubOptionList::style(d->LvWay), int(PubOptionList::vsSmallIcon));
            QVERIFY(d->ChkOption->isChecked());
            d->TbView->trigger();
            d->TbView->trigger();
            d->ChkOption->setChecked(false);
        });
        // Two more steps go from small icon through list back to icon, and the cleared box is
        // stored as 0.
        QCOMPARE(key.readInteger("KvPubQueryShowType"), int(PubOptionList::vsIcon));
        QCOMPARE(key.readInteger("KvPubQueryOption"), 0);
    }

    // Saving, reading and deleting schemes through the dialog.
    void schemes_data() { TestDatabase::addEngineRows(); }
    void schemes()
    {
        QUENDAL_ENGINE(engineName);
        TestDatabase db(engine);
        Connection &c = db.conn();
        // The 30 characters take 60 bytes; the saved name keeps 25 of them, which is 50 bytes.
        const QString longName = QString(30, QChar(u'方')); // 60 bytes
        const QString cutName = QString(25, QChar(u'方'));
        TFrmPubQuery dlg;
        addColumns(dlg, c);
        showDialog(dlg, [&](TFrmPubQuery *d) {
            fillRow(d, 1, {"(", "材料编码", "LIKE", "A'%", "", "OR"});
            fillRow(d, 2, {"", "数量", "<", "3", ")", ""});
            enter(d, d->GridSort, 0, 1, "数量");
            enter(d, d->GridSort, 1, 1, "降序");
            d->LvOption->item(2)->setCheckState(Qt::Unchecked);

            // No input is queued, so the name prompt is cancelled and nothing is saved.
            d->TbSave->trigger(); // cancelled
            QVERIFY(d->LvWay->count() == 0);
            m_home->messages.inputs << longName;
            d->TbSave->trigger();
            QCOMPARE(m_home->messages.messages.last().caption, QString("输入提示"));
            QCOMPARE(m_home->messages.messages.last().text, QString("请输入方案名称(最长50个字符)："));
            QCOMPARE(ways(d->LvWay), QStringList{cutName});

            // The same name again: No writes nothing, Yes overwrites without a new entry.
            selectWay(d, cutName);
            d->TbConClear->trigger();
            fillRow(d, 1, {"", "材料纯度", "=", "1", "", ""});
            m_home->messages.inputs << cutName;
            m_home->messages.answers << Messages::IdNo;
            d->TbSave->trigger();
            QCOMPARE(m_home->messages.lastText(), QString("该方案名称已经存在，是否覆盖？"));
            // tb_QueryWay still holds only the two condition rows of the first scheme; after No,
            // the one-row grid was not written.
            QCOMPARE(c.scalar("select count(*) from tb_QueryWay").toInt(), 2);
            m_home->messages.inputs << "第二";
            d->TbSave->trigger();
            // A new name is appended after the existing one; this scheme holds the cleared grid's
            // single row.
            QCOMPARE(ways(d->LvWay), QStringList({cutName, "第二"}));

            // Reading restores rows, sort rows and ticks.
            d->TbSelectAll->trigger();
            selectWay(d, cutName);
            d->TbRead->trigger();
            QCOMPARE(d->GridCon->RowCount(), 3);
            QCOMPARE(rowOf(d->GridCon, 1), QStringList({"(", "材料编码", "LIKE", "A'%", "", "OR"}));
            QCOMPARE(rowOf(d->GridCon, 2), QStringList({"", "数量", "<", "3", ")", ""}));
            QCOMPARE(rowOf(d->GridSort, 1), QStringList({"数量", "降序"}));
            QCOMPARE(d->LvOption->item(2)->checkState(), Qt::Unchecked);
            QCOMPARE(d->LvOption->item(1)->checkState(), Qt::Checked);

            m_home->messages.inputs << cutName;
            m_home->messages.answers << Messages::IdYes;
            selectWay(d, "第二");
            // 第二 is read into the grids and then saved as cutName; Yes overwrites without adding a
            // list entry.
            d->TbRead->trigger();
            d->TbSave->trigger();
            QCOMPARE(ways(d->LvWay), QStringList({cutName, "第二"}));
            // One row remains under cutName, because 第二 had one condition row and the overwrite
            // replaced the old two.
            QCOMPARE(c.scalar("select count(*) from tb_QueryWay where f_name=?", {cutName}).toInt(),
                     1);

            // Deleting: a scheme must be selected, and only Yes deletes.
            d->LvWay->clearSelection();
            d->TbDelete->trigger();
            QCOMPARE(m_home->messages.lastText(), QString("请先选择一个方案。"));
            selectWay(d, "第二");
            m_home->messages.answers << Messages::IdNo;
            d->TbDelete->trigger();
            QCOMPARE(m_home->messages.lastText(), QString("是否真的删除【第二】方案？"));
            QCOMPARE(ways(d->LvWay).size(), 2);
            m_home->messages.answers << Messages::IdYes;
            d->TbDelete->trigger();
            QCOMPARE(ways(d->LvWay), QStringList{cutName});
            // Yes also removed the scheme's ticks from tb_QueryWay_Option.
            QCOMPARE(c.scalar("select count(*) from tb_QueryWay_Option where f_name=?", {"第二"})
                         .toInt(),
                     0);
            d->TbExit->trigger();
        });
        // No transaction remains open after the saves and deletes.
        QVERIFY(!c.inTransaction());
    }

    // A scheme from a module with more columns ticks by position; a row edited in the
    // database to hold SQL is refused when the query runs.
    void savedRowsAreChecked_data() { TestDatabase::addEngineRows(); }
    void savedRowsAreChecked()
    {
        QUENDAL_ENGINE(engineName);
        TestDatabase db(engine);
        Connection &c = db.conn();
        PubQuery::Scheme s;
        s.Rows = {{"(", "材料编码", "=", "x", ")", ""}};
        // Four ticks meet a two-column dialog; only the first two apply, by position, as the two
        // checks below show.
        s.Options = {{"a", false}, {"b", true}, {"c", false}, {"d", false}};
        PubQuery::SaveScheme(c, Module, "旧", s, false);
        // The left-bracket cell is changed in the table to SQL text behind the dialog's back.
        c.execute("update tb_QueryWay set f_left=? where f_name=?", {"(1=1) or (", "旧"});
        TFrmPubQuery dlg;
        addColumns(dlg, c, 2);
        showDialog(dlg, [&](TFrmPubQuery *d) {
            QCOMPARE(ways(d->LvWay), QStringList{"旧"});
            selectWay(d, "旧");
            // A double-click reads the scheme as TbRead does.
            emit d->LvWay->itemDoubleClicked(d->LvWay->item(0));
            QCOMPARE(d->LvOption->item(0)->checkState(), Qt::Unchecked);
            QCOMPARE(d->LvOption->item(1)->checkState(), Qt::Checked);
            QCOMPARE(d->GridCon->Cells(0, 1), QString("(1=1) or ("));
            d->TbQuery->trigger();
            // The stored text is shown as is, but running the query rejects it as a bracket error
            // on row 1 and leaves the dialog open.
            QCOMPARE(m_home->messages.lastText(), QString("第1行括号错误!"));
            QVERIFY(d->isVisible());
        });
        QVERIFY(dlg.GetCondition().isEmpty());
    }

private:
    std::unique_ptr<QueryDialogHome> m_home;
};

QTEST_MAIN(TstPubQuery)
#include "tst_pubquery.moc"
