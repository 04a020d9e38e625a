#include "KvInplaceEdit.h"
#include "KvStringGrid.h"
#include "Messages.h"
#include "Modal.h"
#include "RecordsForm.h"
#include "TWagegridForm.h"
#include "TestDb.h"
#include "WageTable.h"

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QPushButton>
#include <QtTest>

namespace {

// Three materials and, unless `steps` is false, two steps entered out of code order; one
// wage stored.
void seed(Connection &c, bool steps = true)
{
    for (const auto &[code, name] : {std::pair{"M1", "戒指"}, {"M2", "项链"}, {"M3", "耳环"}})
        c.execute("insert into tbda_cl (f_clbm, f_clmc, f_zjf, f_lxbm, f_clcd, f_bz) "
                  "values (?, ?, '', 'L1', 0, '')",
                  {QString::fromUtf8(code), QString::fromUtf8(name)});
    if (steps)
        for (const auto &[code, name] : {std::pair{"0002", "抛光"}, {"0001", "切割"}})
            c.execute("insert into tbda_gx (f_gxbm, f_gxmc, f_zjf, f_shjsff, f_shl, f_gzdj, f_bz) "
                      "values (?, ?, '', 0, 0, 0, '')",
                      {QString::fromUtf8(code), QString::fromUtf8(name)});
    c.execute("insert into tbda_wagegrid (f_clbm, f_gxbm, f_gzdj) values ('M2', '0002', 12.5)");
}

int count(Connection &c, const char *sql)
{
    return c.scalar(QString::fromUtf8(sql)).toInt();
}

// The stored table as "step material wage" lines, sorted.
QStringList stored(Connection &c)
{
    QStringList rows;
    for (Dataset ds = c.query("select f_gxbm, f_clbm, f_gzdj from tbda_wagegrid"); !ds.eof();
         ds.next())
        rows << ds.asString("f_gxbm") + ' ' + ds.asString("f_clbm") + ' ' +
                    QString::number(ds.asFloat("f_gzdj"));
    rows.sort();
    return rows;
}

// The window shown headless, operator 0001; any dialog it would open is refused.
struct Window
{
    explicit Window(Connection &conn)
        : modal([this](QDialog *d) {
              if (onDialog)
                  return onDialog(d);
              unexpected << d->metaObject()->className();
              return int(QDialog::Rejected);
          })
    {
        form = new TWagegridForm(conn, "0001");
        form->resize(640, 480);
        form->show();
        QApplication::setActiveWindow(form);
    }
    ~Window() { delete form; }

    void type(int row, const QString &text)
    {
        TKvStringGrid *g = form->Grid;
        g->setFocus();
        g->setRow(row);
        g->setCol(4);
        g->setEditingActive(true);
        QVERIFY(g->InplaceEditor());
        g->InplaceEditor()->setText(text);
    }
    // Types key by key into the wage cell of `row`, emptied first.
    void typeKeys(int row, const QString &text)
    {
        type(row, QString());
        QTest::keyClicks(form->Grid->InplaceEditor(), text);
    }
    int rowOf(const QString &step, const QString &material) const
    {
        for (int r = 1; r < form->Grid->RowCount(); ++r)
            if (form->Grid->Cells(0, r) == step && form->Grid->Cells(2, r) == material)
                return r;
        return -1;
    }

    // The rows the grid lists, as "step material wage" with the wage as a number.
    QStringList listed() const
    {
        QStringList rows;
        for (int r = 1; r < form->Grid->RowCount(); ++r)
            if (!form->Grid->Cells(2, r).isEmpty())
                rows << form->Grid->Cells(0, r) + ' ' + form->Grid->Cells(2, r) + ' ' +
                            QString::number(form->Grid->Cells(4, r).toDouble());
        return rows;
    }

    std::function<int(QDialog *)> onDialog; // answers the dialogs when set
    ModalHook modal;
    QStringList unexpected;
    TWagegridForm *form = nullptr;
};

} // namespace

class TstWagegrid : public QObject
{
    Q_OBJECT
private slots:
    // Every step paired with every material, ordered by step code, stored wages shown.
    void opens_data() { TestDatabase::addEngineRows(); }
    void opens()
    {
        QUENDAL_ENGINE(e);
        TestDatabase db(e);
        Connection &c = db.conn();
        seed(c);
        MessageHook messages;
        Window w(c);
        TWagegridForm *f = w.form;
        QCOMPARE(f->windowTitle(), QStringLiteral("工资对照表"));
        Dataset log = c.query("select * from Tb_WorkLog");
        QCOMPARE(log.recordCount(), 1);
        QCOMPARE(log.asString("f_czmk"), QStringLiteral("工资对照表"));
        QCOMPARE(log.asString("f_cznr"), QStringLiteral("进入工资对照表模块"));
        QCOMPARE(log.asString("f_zybm"), QStringLiteral("0001"));

        TKvStringGrid *g = f->Grid;
        QCOMPARE(g->RowCount(), 7);
        QCOMPARE(g->Rows(0).toStringList(),
                 (QStringList{"工序编码", "工序名称", "材料编码", "材料名称", "工资单价"}));
        QStringList materials[2];
        for (int r = 1; r <= 6; ++r) {
            const int step = r <= 3 ? 0 : 1;
            QCOMPARE(g->Cells(0, r), step == 0 ? QStringLiteral("0001") : QStringLiteral("0002"));
            QCOMPARE(g->Cells(1, r), step == 0 ? QStringLiteral("切割") : QStringLiteral("抛光"));
            materials[step] << g->Cells(2, r);
            const bool paid = g->Cells(0, r) == "0002" && g->Cells(2, r) == "M2";
            QCOMPARE(g->Cells(4, r), paid ? QStringLiteral("12.50") : QStringLiteral("0.00"));
        }
        for (QStringList &m : materials) {
            m.sort();
            QCOMPARE(m, (QStringList{"M1", "M2", "M3"}));
        }
        QCOMPARE(g->Cells(3, w.rowOf("0001", "M3")), QStringLiteral("耳环"));

        // Only the wage column can be selected; the window keeps its size.
        QCOMPARE(g->Col(), 4);
        g->setCol(1);
        QCOMPARE(g->Col(), 4);
        g->setRow(3);
        QCOMPARE(g->Row(), 3);
        QCOMPARE(f->minimumSize(), f->maximumSize());

        // The other buttons are there and do nothing.
        for (QAction *a : {f->TbOption, f->TbColWidth, f->TbRefresh, f->TbHelp})
            a->trigger();
        QVERIFY(messages.messages.isEmpty());
        QVERIFY(w.unexpected.isEmpty());
        QCOMPARE(g->RowCount(), 7);
        QCOMPARE(count(c, "select count(*) from Tb_WorkLog"), 1);
    }

    // In the client's work area the window keeps the size it is given there and offers no
    // minimise or maximise button.
    void inWorkArea_data() { TestDatabase::addEngineRows(); }
    void inWorkArea()
    {
        QUENDAL_ENGINE(e);
        TestDatabase db(e);
        Connection &c = db.conn();
        seed(c);
        QMdiArea area;
        area.resize(900, 700);
        area.show();
        auto *form = new TWagegridForm(c, "0001");
        QMdiSubWindow *sub = area.addSubWindow(form);
        sub->setGeometry(0, 0, 896, 633);
        form->show();
        sub->show();
        QVERIFY(sub->isVisible());
        QVERIFY(form->isVisible());
        QVERIFY(!(sub->windowFlags() & Qt::WindowMinMaxButtonsHint));
        QVERIFY(sub->windowFlags() & Qt::WindowSystemMenuHint);
        const QSize size = form->size();
        QCOMPARE(form->minimumSize(), size);
        QCOMPARE(form->maximumSize(), size);
        QVERIFY(size.width() > 800);
        QCOMPARE(form->Grid->RowCount(), 7);

        // The keyboard starts in the first wage cell: what is typed goes there.
        QApplication::setActiveWindow(&area);
        area.setActiveSubWindow(sub);
        QTRY_VERIFY(QApplication::focusWidget());
        QWidget *focus = QApplication::focusWidget();
        QVERIFY2(focus == form->Grid || focus == form->Grid->InplaceEditor(),
                 focus->metaObject()->className());
        QCOMPARE(form->Grid->Row(), 1);
        QCOMPARE(form->Grid->Col(), 4);
        QTest::keyClicks(focus, "7");
        form->Grid->CommitEditor();
        QCOMPARE(form->Grid->Cells(4, 1).toDouble(), 7.0);
        QCOMPARE(form->EdtClbm->text(), QString());
        QPointer<TWagegridForm> closing(form);
        form->TbExit->trigger();
        QTRY_VERIFY(!closing);
    }

    // An edited wage is stored with every other pair and shows again after reopening.
    void saveAndReopen_data() { TestDatabase::addEngineRows(); }
    void saveAndReopen()
    {
        QUENDAL_ENGINE(e);
        TestDatabase db(e);
        Connection &c = db.conn();
        seed(c);
        MessageHook messages;
        {
            Window w(c);
            // A third decimal is taken as typed and the wage rounded to the column's two.
            w.typeKeys(w.rowOf("0001", "M3"), "3.456");
            QCOMPARE(w.form->Grid->InplaceEditor()->text(), QStringLiteral("3.456"));
            w.form->TbSave->trigger(); // the wage still in the editor goes in
            QCOMPARE(messages.texts(), QStringList{"保存成功！"});
            QCOMPARE(w.form->Grid->InplaceEditor()->text(), QStringLiteral("3.46"));
        }
        QCOMPARE(stored(c), (QStringList{"0001 M1 0", "0001 M2 0", "0001 M3 3.46", "0002 M1 0",
                                         "0002 M2 12.5", "0002 M3 0"}));
        Window again(c);
        QCOMPARE(again.form->Grid->Cells(4, again.rowOf("0001", "M3")), QStringLiteral("3.46"));
        QCOMPARE(again.form->Grid->Cells(4, again.rowOf("0002", "M2")), QStringLiteral("12.50"));
    }

    // An emptied wage cell fails the save and leaves the stored table as it was.
    void emptyWage_data() { TestDatabase::addEngineRows(); }
    void emptyWage()
    {
        QUENDAL_ENGINE(e);
        TestDatabase db(e);
        Connection &c = db.conn();
        seed(c);
        MessageHook messages;
        Window w(c);
        w.type(w.rowOf("0001", "M1"), "7");
        w.type(w.rowOf("0002", "M3"), "");
        w.form->TbSave->trigger();
        QCOMPARE(messages.texts(), QStringList{"保存失败！"});
        QCOMPARE(stored(c), QStringList{"0002 M2 12.5"});
        QVERIFY(!c.inTransaction());
    }

    // The filter bar lists the pairs whose material and step codes begin with its texts,
    // letter case aside.
    void filters_data()
    {
        QTest::addColumn<QString>("engine");
        QTest::addColumn<QString>("material");
        QTest::addColumn<QString>("step");
        QTest::addColumn<QStringList>("expected");
        const QStringList all{"0001 M1 0", "0001 M2 0", "0001 M3 0",
                              "0002 M1 0", "0002 M2 12.5", "0002 M3 0"};
        TestDatabase::addEngineRows([&](const TestDatabase::EngineRow &engineRow) {
            auto row = [&](const char *name, const char *m, const char *s, QStringList x) {
                engineRow(name) << m << s << x;
            };
            row("none", "", "", all);
            row("material", "m2", "", {"0001 M2 0", "0002 M2 12.5"});
            row("step", "", "0001", {"0001 M1 0", "0001 M2 0", "0001 M3 0"});
            row("both", "M", "0002", {"0002 M1 0", "0002 M2 12.5", "0002 M3 0"});
            row("stepPrefix", "M3", "00", {"0001 M3 0", "0002 M3 0"});
            row("nothing", "M4", "", {});
            row("longer", "M2", "00021", {});
        });
    }
    void filters()
    {
        QUENDAL_ENGINE(e);
        QFETCH(QString, material);
        QFETCH(QString, step);
        QFETCH(QStringList, expected);
        TestDatabase db(e);
        seed(db.conn());
        MessageHook messages;
        Window w(db.conn());
        w.form->EdtClbm->setText(material);
        w.form->EdtGxbm->setText(step);
        QStringList listed = w.listed();
        listed.sort();
        QCOMPARE(listed, expected);
        // The grid holds the listed rows and no stale ones below them.
        QCOMPARE(w.form->Grid->RowCount(), std::max(int(expected.size()) + 1, 2));
        w.form->EdtClbm->clear();
        w.form->EdtGxbm->clear();
        QCOMPARE(w.listed().size(), 6);
        QVERIFY(messages.messages.isEmpty());
    }

    // Wages typed and not yet saved survive filtering; saving while filtered stores the
    // whole table, the rows not listed included.
    void filterKeepsTyped_data() { TestDatabase::addEngineRows(); }
    void filterKeepsTyped()
    {
        QUENDAL_ENGINE(e);
        TestDatabase db(e);
        Connection &c = db.conn();
        seed(c);
        MessageHook messages;
        Window w(c);
        w.type(w.rowOf("0001", "M1"), "7"); // still in the editor
        w.form->EdtClbm->setText("M2");
        QCOMPARE(w.listed().size(), 2);
        w.type(w.rowOf("0001", "M2"), "3.5");
        w.form->EdtGxbm->setText("0002"); // the editor's text is taken on filtering
        QCOMPARE(w.listed(), QStringList{"0002 M2 12.5"});
        w.type(w.rowOf("0002", "M2"), "4");
        w.form->EdtClbm->setText("M3");
        QCOMPARE(w.listed(), QStringList{"0002 M3 0"});
        w.form->TbSave->trigger();
        QCOMPARE(messages.texts(), QStringList{"保存成功！"});
        QCOMPARE(stored(c), (QStringList{"0001 M1 7", "0001 M2 3.5", "0001 M3 0", "0002 M1 0",
                                         "0002 M2 4", "0002 M3 0"}));
        w.form->EdtClbm->clear();
        w.form->EdtGxbm->clear();
        QStringList listed = w.listed();
        listed.sort();
        QCOMPARE(listed, (QStringList{"0001 M1 7", "0001 M2 3.5", "0001 M3 0", "0002 M1 0",
                                      "0002 M2 4", "0002 M3 0"}));
        QVERIFY(w.unexpected.isEmpty());
    }

    // Enter in the filter box (filtering or clearing it) takes the keyboard to the first
    // wage cell, its text selected: the next keys type a wage there that replaces it, not
    // more filter text, and a save without leaving the cell stores what the cell shows.
    void typedAfterFilterReplaces_data()
    {
        QTest::addColumn<QString>("engine");
        QTest::addColumn<QString>("filter");
        QTest::addColumn<QString>("pair");
        TestDatabase::addEngineRows([](const TestDatabase::EngineRow &row) {
            row("filter") << "M2" << "0001 M2";
            row("clear") << "" << "0001 M1";
        });
    }
    void typedAfterFilterReplaces()
    {
        QUENDAL_ENGINE(e);
        QFETCH(QString, filter);
        QFETCH(QString, pair);
        TestDatabase db(e);
        Connection &c = db.conn();
        seed(c);
        c.execute("update tbda_wagegrid set f_gzdj = 6 where f_clbm = 'M2'");
        c.execute("insert into tbda_wagegrid (f_clbm, f_gxbm, f_gzdj) values ('M2', '0001', 6)");
        c.execute("insert into tbda_wagegrid (f_clbm, f_gxbm, f_gzdj) values ('M1', '0001', 6)");
        MessageHook messages;
        Window w(c);
        TKvStringGrid *g = w.form->Grid;
        g->setRow(2); // the first wage cell is where Enter goes, not where the grid was
        QLineEdit *box = w.form->EdtClbm;
        box->setFocus();
        QTRY_VERIFY(box->hasFocus());
        QTest::keyClicks(box, "M3");
        QTest::keyClick(box, Qt::Key_Backspace);
        QTest::keyClick(box, Qt::Key_Backspace);
        QTest::keyClicks(box, filter);
        QTest::keyClick(box, Qt::Key_Return);
        QCOMPARE(g->Cells(0, 1) + ' ' + g->Cells(2, 1), pair);
        QCOMPARE(g->Cells(4, 1), QStringLiteral("6.00"));
        QCOMPARE(QPoint(g->Col(), g->Row()), QPoint(4, 1));
        QTRY_VERIFY(g->InplaceEditor() && g->InplaceEditor()->isVisible());
        QWidget *focus = QApplication::focusWidget();
        QCOMPARE(focus, static_cast<QWidget *>(g->InplaceEditor()));
        QCOMPARE(g->InplaceEditor()->selectedText(), QStringLiteral("6.00"));
        QTest::keyClicks(focus, "7");
        QCOMPARE(box->text(), filter);
        QCOMPARE(g->Cells(4, 1), QStringLiteral("7.00"));
        w.form->TbSave->trigger();
        QCOMPARE(messages.texts(), QStringList{"保存成功！"});
        QVERIFY(stored(c).contains(pair + " 7"));
    }

    // A click on a wage cell, the one the editor stands on or another, leaves its wage
    // selected: a wage typed then replaces it.
    void clickedCellTypedReplaces_data()
    {
        QTest::addColumn<QString>("engine");
        QTest::addColumn<int>("row");
        TestDatabase::addEngineRows([](const TestDatabase::EngineRow &row) {
            row("current") << 1;
            row("other") << 3;
        });
    }
    void clickedCellTypedReplaces()
    {
        QUENDAL_ENGINE(e);
        QFETCH(int, row);
        TestDatabase db(e);
        Connection &c = db.conn();
        seed(c);
        MessageHook messages;
        Window w(c);
        TKvStringGrid *g = w.form->Grid;
        QCOMPARE(g->Cells(4, row), QStringLiteral("0.00"));
        // The click lands on whatever shows at the cell's place: the editor where it stands.
        const QPoint at = g->CellRect(4, row).center();
        QWidget *under = g->viewport()->childAt(at);
        QWidget *target = under ? under : g->viewport();
        QTest::mouseClick(target, Qt::LeftButton, {}, target->mapFrom(g->viewport(), at));
        QCOMPARE(g->Row(), row);
        QWidget *focus = QApplication::focusWidget();
        QCOMPARE(focus, static_cast<QWidget *>(g->InplaceEditor()));
        QCOMPARE(g->InplaceEditor()->selectedText(), QStringLiteral("0.00"));
        QTest::keyClicks(focus, "8");
        QCOMPARE(g->InplaceEditor()->text(), QStringLiteral("8"));
        QCOMPARE(g->Cells(4, row), QStringLiteral("8.00"));
        w.form->TbSave->trigger();
        QCOMPARE(messages.texts(), QStringList{"保存成功！"});
        QVERIFY(stored(c).contains(g->Cells(0, row) + ' ' + g->Cells(2, row) + " 8"));
    }

    // The buttons of the filter bar open the material and step pickers; the chosen code
    // fills the box and filters.
    void pickers_data() { TestDatabase::addEngineRows(); }
    void pickers()
    {
        QUENDAL_ENGINE(e);
        TestDatabase db(e);
        seed(db.conn());
        MessageHook messages;
        Window w(db.conn());
        QStringList pickers;
        QString wanted;
        w.onDialog = [&](QDialog *d) {
            pickers << d->metaObject()->className();
            auto *grid = d->findChild<TKvStringGrid *>("Grid");
            for (int r = 1; grid && r < grid->RowCount(); ++r)
                if (grid->Cells(0, r) == wanted) {
                    grid->setRow(r);
                    QTest::keyClick(grid, Qt::Key_Return);
                    return d->result();
                }
            return int(QDialog::Rejected);
        };
        wanted = "M2";
        w.form->BtnClbm->click();
        QCOMPARE(w.form->EdtClbm->text(), QStringLiteral("M2"));
        wanted = "0002";
        w.form->BtnGxbm->click();
        QCOMPARE(w.form->EdtGxbm->text(), QStringLiteral("0002"));
        QCOMPARE(pickers, (QStringList{"TFrmPubSelectCl", "TFrmPubSelectGx"}));
        QCOMPARE(w.listed(), QStringList{"0002 M2 12.5"});
        // A picker closed without a choice leaves the box as it was.
        w.onDialog = [](QDialog *) { return int(QDialog::Rejected); };
        w.form->BtnClbm->click();
        QCOMPARE(w.form->EdtClbm->text(), QStringLiteral("M2"));
        QVERIFY(messages.messages.isEmpty());
    }

    // Preview and print hand the listed rows, typed wages included, to the report window
    // under the window's title.
    void prints_data() { TestDatabase::addEngineRows(); }
    void prints()
    {
        QUENDAL_ENGINE(e);
        TestDatabase db(e);
        seed(db.conn());
        MessageHook messages;
        Window w(db.conn());
        QVector<std::pair<RecordsPrint, bool>> reports;
        TRecordsForm::reportWindow() = [&](const RecordsPrint &list, bool preview, QWidget *) {
            reports.append({list, preview});
        };
        w.form->EdtClbm->setText("M2");
        w.type(w.rowOf("0001", "M2"), "6.5");
        w.form->TbPreview->trigger();
        w.form->TbPrint->trigger();
        TRecordsForm::reportWindow() = nullptr;
        QCOMPARE(reports.size(), 2);
        QVERIFY(reports.at(0).second);
        QVERIFY(!reports.at(1).second);
        const RecordsPrint &list = reports.at(0).first;
        QCOMPARE(list.moduleName, QStringLiteral("工资对照表"));
        QCOMPARE(list.heads.value(0).text, QStringLiteral("工资对照表"));
        QVERIFY(list.heads.value(1).text.startsWith(QStringLiteral("打印日期:")));
        QCOMPARE(list.visibleCaptions(),
                 (QStringList{"工序编码", "工序名称", "材料编码", "材料名称", "工资单价"}));
        QCOMPARE(list.rows.size(), 2);
        QCOMPARE(list.rows.at(0).mid(0, 4),
                 (QStringList{"0001", QStringLiteral("切割"), "M2", QStringLiteral("项链")}));
        QCOMPARE(list.rows.at(0).at(4).toDouble(), 6.5);
        QCOMPARE(list.rows.at(1).at(4).toDouble(), 12.5);
        QCOMPARE(reports.at(1).first.rows, list.rows);
        // The hidden print grid holds the same list.
        QCOMPARE(w.form->GridPrint->RowCount(), 3);
        QCOMPARE(w.form->GridPrint->Cells(2, 2), QStringLiteral("M2"));
        QVERIFY(messages.messages.isEmpty());
        QVERIFY(w.unexpected.isEmpty());
    }

    // With no step the materials are listed alone, and saving empties the table.
    void noSteps_data() { TestDatabase::addEngineRows(); }
    void noSteps()
    {
        QUENDAL_ENGINE(e);
        TestDatabase db(e);
        Connection &c = db.conn();
        seed(c, false);
        MessageHook messages;
        Window w(c);
        TKvStringGrid *g = w.form->Grid;
        QStringList listed;
        for (int r = 1; r <= 3; ++r) {
            QCOMPARE(g->Cells(0, r), QString());
            QCOMPARE(g->Cells(1, r), QString());
            listed << g->Cells(2, r);
        }
        listed.sort();
        QCOMPARE(listed, (QStringList{"M1", "M2", "M3"}));
        w.form->TbSave->trigger();
        QCOMPARE(messages.texts(), QStringList{"保存成功！"});
        QCOMPARE(count(c, "select count(*) from tbda_wagegrid"), 0);
    }

    // Wages that are no valid amount fail the whole save; a valid table replaces the old.
    void saveWages_data()
    {
        QTest::addColumn<QString>("engine");
        QTest::addColumn<QString>("wage");
        QTest::addColumn<bool>("saved");
        TestDatabase::addEngineRows([](const TestDatabase::EngineRow &row) {
            row("number") << "8.25" << true;
            row("negative") << "-1" << true;
            row("empty") << "" << false;
            row("text") << "1'); delete from tbda_cl; --" << false;
            row("huge") << "1e12" << false;
            row("nan") << "nan" << false;
        });
    }
    void saveWages()
    {
        QUENDAL_ENGINE(e);
        QFETCH(QString, wage);
        QFETCH(bool, saved);
        TestDatabase db(e);
        Connection &c = db.conn();
        seed(c);
        WageTable table(c);
        QCOMPARE(table.save({{"0001", "M1", "2"}, {"", "M2", "5"}, {"0002", "M3", wage}}), saved);
        const QStringList expected =
            saved ? QStringList{"0001 M1 2", "0002 M3 " + wage} : QStringList{"0002 M2 12.5"};
        QCOMPARE(stored(c), expected);
        QCOMPARE(count(c, "select count(*) from tbda_cl"), 3);
    }

    // Whatever was stored, the table ends holding exactly the entries: pairs kept, changed,
    // added, gone, codes retyped in other letter case, and a table written whole when much
    // of it goes. Entries that repeat a pair fail and keep the table.
    void savesExactly_data()
    {
        QTest::addColumn<QString>("engine");
        QTest::addColumn<QStringList>("before");
        QTest::addColumn<QStringList>("entries");
        QTest::addColumn<bool>("saved");
        QStringList many;
        for (int m = 1; m <= 600; ++m)
            many << QStringLiteral("0003 X%1 1").arg(m);
        TestDatabase::addEngineRows([&](const TestDatabase::EngineRow &row) {
            const QStringList both{"0001 M1 2", "0002 M2 12.5"};
            row("unchanged") << both << both << true;
            row("one wage changed") << both << QStringList{"0001 M1 2", "0002 M2 3"} << true;
            row("pair gone, pair added")
                << both << QStringList{"0001 M1 2", "0002 M3 0"} << true;
            row("codes in other case") << QStringList{"0001 m1 2", "000a M2 12.5"}
                                       << QStringList{"0001 M1 2", "000A M2 12.5"} << true;
            row("most rows gone") << many + both << both << true;
            row("empty table") << QStringList{} << both << true;
            row("pair twice") << both << QStringList{"0001 M1 2", "0001 m1 2"} << false;
        });
    }
    void savesExactly()
    {
        QUENDAL_ENGINE(e);
        QFETCH(QStringList, before);
        QFETCH(QStringList, entries);
        QFETCH(bool, saved);
        TestDatabase db(e);
        Connection &c = db.conn();
        for (const QString &r : std::as_const(before)) {
            const QStringList f = r.split(' ');
            c.execute("insert into tbda_wagegrid (f_gxbm, f_clbm, f_gzdj) values (?, ?, ?)",
                      {f.at(0), f.at(1), f.at(2)});
        }
        const QStringList was = stored(c);
        QVector<WageEntry> list;
        for (const QString &r : std::as_const(entries)) {
            const QStringList f = r.split(' ');
            list.append({f.at(0), f.at(1), f.at(2)});
        }
        QCOMPARE(WageTable(c).save(list), saved);
        QStringList expected = saved ? entries : was;
        expected.sort();
        QCOMPARE(stored(c), expected);
        QVERIFY(!c.inTransaction());
    }
};

QTEST_MAIN(TstWagegrid)
#include "tst_wagegrid.moc"
