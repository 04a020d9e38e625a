#include "ColumnOptions.h"
#include "KvStringGrid.h"
#include "Messages.h"
#include "Modal.h"
#include "PageEngine.h"
#include "Print.h"
#include "PubQuery.h"
#include "QueryFixture.h"
#include "QueryWindow.h"
#include "TBacklinesForm.h"
#include "TDrawlinesForm.h"
#include "TStocklinesForm.h"
#include "TWorklinesForm.h"
#include "TestDb.h"

#include <QDateEdit>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QToolButton>
#include <QtTest>

namespace {

// One slip-line window on a seeded database, operator 0001.
struct Window : QueryWindow
{
    Window(const QString &engine, const QString &window) : QueryWindow(engine)
    {
        QueryFixture::seedMasterData(db.conn());
        const QString kind = window == "Backlines"    ? "tl"
                             : window == "Drawlines"  ? "ll"
                             : window == "Stocklines" ? "rk"
                                                      : "workslip";
        QueryFixture::seedSlips(db.conn(), kind);
        if (window == "Backlines")
            show(new TBacklinesForm(db.conn(), "0001"));
        else if (window == "Drawlines")
            show(new TDrawlinesForm(db.conn(), "0001"));
        else if (window == "Stocklines")
            show(new TStocklinesForm(db.conn(), "0001"));
        else
            show(new TWorklinesForm(db.conn(), "0001"));
    }

    void query(const QDate &from, const QDate &to, int group = 0)
    {
        form->DtDate1->setDate(from);
        form->DtDate2->setDate(to);
        form->RdoSum[group]->setChecked(true);
        form->TbSubQuery->click();
    }
};

const QDate Dec1(2026, 12, 1), Dec5(2026, 12, 5);

// The weight column of each window and what its line view totals.
QString weightColumn(const QString &window)
{
    return window == "Stocklines" ? "入库重量" : "材料重量";
}
QString qtyColumn(const QString &window)
{
    return window == "Stocklines" ? "入库数量" : "材料数量";
}

} // namespace

class TstQueryLines : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase()
    {
        m_home = std::make_unique<QTemporaryDir>();
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(m_home->path()));
        qputenv("XDG_DATA_HOME", QFile::encodeName(m_home->path())); // the layout file
    }

    // Each window's rows for a date range, its grouping options and its totals row. Approved
    // and unapproved slips show alike; a slip without lines falls out of the like-tests; the
    // head weight of a slip totals once per slip in the line view.
    void rowsGroupsAndTotals_data()
    {
        QTest::addColumn<QString>("engine");
        QTest::addColumn<QString>("window");
        QTest::addColumn<int>("group");
        QTest::addColumn<int>("rows");
        QTest::addColumn<QString>("weight");
        QTest::addColumn<QString>("qty");
        TestDatabase::addEngineRows([](const TestDatabase::EngineRow &row) {
            for (const QString w : {"Backlines", "Drawlines", "Stocklines"}) {
                row(w + " lines") << w << 0 << 3 << "14.00"
                                  << "10.00";
                row(w + " slips") << w << 1 << 2 << "14.00"
                                  << "10.00";
                row(w + " materials") << w << 2 << 2 << "0.00"
                                      << "10.00";
            }
            for (const QString w : {"Backlines", "Drawlines"})
                row(w + " staff") << w << 3 << 2 << "0.00"
                                  << "10.00";
            // Processing lines weigh each line: 1.5 + 2.5 + 4.
            row("Worklines lines") << "Worklines" << 0 << 3 << "8.00"
                                   << "10.00";
            row("Worklines slips") << "Worklines" << 1 << 2 << "8.00"
                                   << "10.00";
            row("Worklines materials") << "Worklines" << 2 << 2 << "8.00"
                                       << "10.00";
            row("Worklines steps") << "Worklines" << 3 << 3 << "8.00"
                                   << "10.00";
        });
    }
    void rowsGroupsAndTotals()
    {
        QUENDAL_ENGINE(e);
        QFETCH(QString, window);
        QFETCH(int, group);
        QFETCH(int, rows);
        QFETCH(QString, weight);
        QFETCH(QString, qty);
        Window w(e, window);
        QCOMPARE(w.form->Grid->RowCount(), 1); // no query on opening
        w.query(Dec1, Dec5, group);
        QVERIFY2(w.messages.messages.isEmpty(), qPrintable(w.messages.texts().join('|')));
        QCOMPARE(w.dataRows(), rows);
        QCOMPARE(w.form->Grid->Cells(0, w.form->Grid->RowCount() - 1), QString("合计"));
        QCOMPARE(w.total(weightColumn(window)), weight);
        QCOMPARE(w.total(qtyColumn(window)), qty);
        if (group == 0) {
            // Approved and unapproved alike; checker columns empty for the unapproved one.
            QStringList checkers = w.columnTexts("审核人编码");
            checkers.sort();
            QCOMPARE(checkers, (QStringList{"", "0001", "0001"}));
            QCOMPARE(w.columnTexts("材料名称").count("戒指"), 2);
            if (window != "Worklines")
                QCOMPARE(w.columnTexts("材料纯度").count("1.00"), 2); // 0.999 at 2 decimals
            else
                QCOMPARE(w.columnTexts("加工性质").count("产出"), 1);
        }
        if (group == 2 && window != "Worklines")
            QCOMPARE(w.columnTexts(weightColumn(window)), (QStringList{"", ""}));
    }

    void startAfterEndRunsNothing_data() { TestDatabase::addEngineRows(); }
    void startAfterEndRunsNothing()
    {
        QUENDAL_ENGINE(e);
        Window w(e, "Backlines");
        w.query(Dec1, Dec5);
        QCOMPARE(w.dataRows(), 3);
        w.query(Dec5, Dec1);
        QCOMPARE(w.messages.texts(), QStringList{"起始日期必须小于等于结束日期！"});
        QCOMPARE(w.dataRows(), 3); // the grid keeps what it showed
        w.query(Dec5, Dec5);       // equal ends select that one day
        QCOMPARE(w.dataRows(), 1);
    }

    // Typed texts are bound: quotes and would-be SQL match nothing and fail nothing; "%"
    // stays a wildcard; the slip number box tests the end, the code boxes the start.
    void simpleConditions_data()
    {
        addEngineBoxRows({{"quote", "EdtDjh", "a'b", 0},
                          {"injection", "EdtClbm", "' or '1'='1", 0},
                          {"percent", "EdtDjh", "%", 3},
                          {"slip end", "EdtDjh", "0000002", 1},
                          {"slip start", "EdtDjh", "TL1212", 0},
                          {"material", "EdtClbm", "m1", 2},
                          {"step", "EdtGxbm", "G2", 1}});
    }
    void simpleConditions()
    {
        QUENDAL_ENGINE(e);
        QFETCH(QString, box);
        QFETCH(QString, text);
        QFETCH(int, rows);
        Window w(e, "Backlines");
        w.form->edit(box)->setText(text);
        w.query(Dec1, Dec5);
        QVERIFY2(w.messages.messages.isEmpty(), qPrintable(w.messages.texts().join('|')));
        QCOMPARE(w.dataRows(), rows);
        QCOMPARE(w.form->Grid->Cells(0, w.form->Grid->RowCount() - 1), QString("合计"));
        QCOMPARE(QueryFixture::count(w.db.conn(), "select count(*) from tbnote_tlcb"), 4);
    }

    // A complex condition "a OR b" cannot widen the date range; leaving the dialog without a
    // condition runs nothing.
    void complexConditionStaysInTheRange_data() { TestDatabase::addEngineRows(); }
    void complexConditionStaysInTheRange()
    {
        QUENDAL_ENGINE(e);
        Window w(e, "Backlines");
        w.form->TbComp->trigger();
        QVERIFY(w.form->PnlSimp->isHidden());
        w.onDialog = [](QDialog *d) {
            auto *q = qobject_cast<TFrmPubQuery *>(d);
            if (!q)
                return int(QDialog::Rejected);
            q->GridCon->setRowCount(3);
            const QStringList a{"", "材料编码", "=", "M2", "", "OR"};
            const QStringList b{"", "材料编码", "=", "M1", "", ""};
            for (int c = 0; c < 6; ++c) {
                q->GridCon->setCells(c, 1, a.at(c));
                q->GridCon->setCells(c, 2, b.at(c));
            }
            q->GridSort->setCells(0, 1, "材料数量");
            q->GridSort->setCells(1, 1, "降序");
            if (!q->BuildQuery())
                return int(QDialog::Rejected);
            q->accept();
            return int(QDialog::Accepted);
        };
        w.query(Dec1, Dec5);
        QVERIFY2(w.messages.messages.isEmpty(), qPrintable(w.messages.texts().join('|')));
        QCOMPARE(w.dialogs, 1);
        // Slip 3 (M2, outside the range) stays out; the order is the dialog's.
        QCOMPARE(w.columnTexts("材料数量"), (QStringList{"5.00", "3.00", "2.00"}));

        w.onDialog = nullptr; // the dialog left without a query
        w.query(Dec5, Dec5);
        QCOMPARE(w.dialogs, 2);
        QCOMPARE(w.dataRows(), 3);
    }

    // With the first column hidden, "合计" moves to the first shown column (in the grid and in
    // print), and columns that fit need no horizontal scroll bar.
    void firstColumnHiddenKeepsTheTotalsLabel_data() { TestDatabase::addEngineRows(); }
    void firstColumnHiddenKeepsTheTotalsLabel()
    {
        QUENDAL_ENGINE(e);
        Window w(e, "Stocklines");
        w.query(Dec1, Dec5);
        const QString first = w.form->Grid->Cells(0, 0);
        const int last = w.form->Grid->RowCount() - 1;
        QCOMPARE(w.form->Grid->Cells(0, last), QString("合计"));
        ColumnOptions options(w.form->windowTitle());
        options.setShown(first, false);
        w.query(Dec1, Dec5);
        int shown = -1, width = 0;
        for (int c = w.form->Grid->ColCount() - 1; c >= 0; --c)
            if (w.form->Grid->ColWidths(c) > 0) {
                shown = c;
                width += w.form->Grid->ColWidths(c) + 1;
            }
        QVERIFY(shown > 0);
        QCOMPARE(w.form->Grid->Cells(0, last), QString());
        QCOMPARE(w.form->Grid->Cells(shown, last), QString("合计"));
        QCOMPARE(w.total(qtyColumn("Stocklines")), QString("10.00")); // sums stay

        w.form->resize(width + 200, 600);
        QCoreApplication::processEvents();
        QVERIFY(w.form->Grid->viewport()->width() > width);
        QCOMPARE(w.form->Grid->horizontalScrollBar()->maximum(), 0);

        QueryPrint printed;
        TQueryForm::reportWindow() = [&](const QueryPrint &p, bool, QWidget *) { printed = p; };
        w.form->TbPrint->trigger();
        TQueryForm::reportWindow() = nullptr;
        QCOMPARE(printed.widths.at(0), 0);
        QCOMPARE(printed.grid.cell(shown, printed.grid.rowCount() - 1), QString("合计"));

        options.setShown(first, true); // shown again: the label goes back
        w.query(Dec1, Dec5);
        QCOMPARE(w.form->Grid->Cells(0, last), QString("合计"));
        QCOMPARE(w.form->Grid->Cells(shown, last), QString());
    }

    // Hidden columns are hidden in the grid and print with width 0; the print table holds
    // the title, the range and the totals row.
    void hiddenColumnsAndPrint_data() { TestDatabase::addEngineRows(); }
    void hiddenColumnsAndPrint()
    {
        QUENDAL_ENGINE(e);
        Window w(e, "Stocklines");
        QueryPrint printed;
        int prints = 0;
        TQueryForm::reportWindow() = [&](const QueryPrint &p, bool preview, QWidget *) {
            printed = p;
            prints += preview ? 1 : 10;
        };
        w.form->TbPreview->trigger(); // nothing before the first query
        QCOMPARE(prints, 0);
        ColumnOptions(w.form->windowTitle()).setShown("材料名称", false);
        ColumnOptions(w.form->windowTitle()).setShown("备注", true);
        w.query(Dec1, Dec5);
        const int hidden = w.column("材料名称");
        QCOMPARE(w.form->Grid->ColWidths(hidden), -1);
        QVERIFY(w.form->Grid->ColWidths(w.column("备注")) > 0);
        QVERIFY(w.form->Grid->ColWidths(w.column("入库数量")) > 0);
        w.form->TbPrint->trigger();
        QCOMPARE(prints, 10);
        QCOMPARE(printed.moduleName, QString("材料入库明细查询"));
        QCOMPARE(printed.heads.at(0).Text, QString("材料入库明细查询"));
        QCOMPARE(printed.heads.at(1).Text, QString("查询日期：从2026-12-01到2026-12-05"));
        QCOMPARE(printed.foots.at(0).Text, QString("制单人：王五"));
        QCOMPARE(printed.widths.at(hidden), 0);
        QVERIFY(printed.widths.at(w.column("入库数量")) > 0);
        QCOMPARE(printed.colAligns.at(w.column("入库数量")), int(AlignRight));
        QCOMPARE(printed.grid.rowCount(), 5);
        QCOMPARE(printed.grid.cell(0, 4), QString("合计"));
        TQueryForm::reportWindow() = nullptr;

        // The preview goes to the report window: the module's title, the hidden column at
        // width 0, the last row as the totals row.
        bool previewed = false;
        w.onDialog = [&](QDialog *d) {
            if (auto *report = qobject_cast<TFrmPrint *>(d)) {
                previewed = report->ModuleName == "材料入库明细查询" && report->LastShowTotal &&
                            report->cols().value(hidden).Width == 0 &&
                            report->cols().value(w.column("入库数量")).Width > 0;
            }
            d->reject();
            return int(QDialog::Rejected);
        };
        w.form->TbPreview->trigger();
        QVERIFY(previewed);
        w.onDialog = nullptr;

        // Printed to PDF through the page engine as the report window lays it out: the title,
        // the range and the totals row.
        if (QStandardPaths::findExecutable("pdftotext").isEmpty())
            QSKIP("poppler-utils (pdftotext) is not installed");
        ReportLayout layout;
        layout.heads = printed.heads;
        layout.feet = printed.foots;
        layout.makeColumns(printed.grid.captions(), printed.grid.shownColumns());
        for (int c = 0; c < layout.cols.size(); ++c)
            layout.cols[c].ColAlign = printed.colAligns.at(c);
        layout.settings.LastShowTotal = printed.lastShowTotal;
        layout.settings.Orientation = 1;
        PageEngine pages(layout, ReportEdition::Second);
        pages.setGrid(&printed.grid);
        QTemporaryDir dir;
        PrintJob job;
        job.OutputFile = dir.filePath("stocklines.pdf");
        QCOMPARE(pages.BeginPrint(job), job.OutputFile);
        QProcess pdf;
        pdf.start("pdftotext", {job.OutputFile, "-"});
        QVERIFY(pdf.waitForFinished());
        const QString text = QString::fromUtf8(pdf.readAllStandardOutput());
        QVERIFY2(text.contains("材料入库明细查询"), qPrintable(text));
        QVERIFY(text.contains("查询日期：从2026-12-01到2026-12-05"));
        QVERIFY(text.contains("合计"));
    }

    // A statement that fails shows the engine's error and leaves the last result standing.
    void failingStatementKeepsTheGrid_data() { TestDatabase::addEngineRows(); }
    void failingStatementKeepsTheGrid()
    {
        QUENDAL_ENGINE(e);
        Window w(e, "Worklines");
        w.query(Dec1, Dec5);
        QCOMPARE(w.dataRows(), 3);
        w.db.conn().execute("drop table tbda_gx");
        w.query(Dec1, Dec5, 1);
        QCOMPARE(w.messages.messages.size(), 1);
        QCOMPARE(w.messages.messages.at(0).kind, QString("error"));
        QCOMPARE(w.dataRows(), 3);
        QCOMPARE(w.total("材料重量"), QString("8.00"));
    }

    // The material picker fills its box with the chosen code.
    void pickerFillsTheBox_data() { TestDatabase::addEngineRows(); }
    void pickerFillsTheBox()
    {
        QUENDAL_ENGINE(e);
        Window w(e, "Drawlines");
        w.onDialog = [](QDialog *d) {
            auto *grid = d->findChild<TKvStringGrid *>("Grid");
            if (!grid || grid->RowCount() < 3)
                return int(QDialog::Rejected);
            grid->setRow(2);
            QTest::keyClick(grid, Qt::Key_Return);
            return d->result();
        };
        w.form->findChild<QPushButton *>("BtnClbm")->click();
        QCOMPARE(w.dialogs, 1);
        QCOMPARE(w.form->edit("EdtClbm")->text(), QString("M2"));
    }

private:
    std::unique_ptr<QTemporaryDir> m_home;
};

QTEST_MAIN(TstQueryLines)
#include "tst_querylines.moc"
