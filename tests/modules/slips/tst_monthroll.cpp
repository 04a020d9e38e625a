#include "GridDriver.h"
#include "KvStringGrid.h"
#include "Messages.h"
#include "MonthClose.h"
#include "MonthFixture.h"
#include "NumberFormat.h"
#include "OpeningBook.h"
#include "PartFile.h"
#include "PubUnitModule.h"
#include "ReportGrid.h"
#include "SlipBook.h"
#include "SlipFixture.h"
#include "TMatbookform.h"
#include "TMonthrollForm.h"
#include "TestDb.h"

#include <QClipboard>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>
#include <QtTest>
#include <optional>

using namespace SlipFixture;
using namespace MonthFixture;

namespace {

int rowOf(TKvStringGrid *grid, const QString &staff, const QString &type)
{
    for (int r = 1; r < grid->RowCount(); ++r)
        if (grid->Cells(TMonthrollForm::ColStaff, r) == staff &&
            grid->Cells(TMonthrollForm::ColType, r) == type)
            return r;
    return -1;
}

// Types into a cell key by key, as the user does.
void typeInto(TKvStringGrid *grid, int col, int row, const QString &text)
{
    GridDriver::type(grid, col, row, QString());
    QTest::keyClicks(grid->InplaceEditor(), text);
}

// Shows the window as the client does and makes it the active one, the keyboard where the
// window puts it.
void showActive(TMonthrollForm &w)
{
    w.setAttribute(Qt::WA_DeleteOnClose, false);
    w.resize(1400, 400); // every column in view
    w.show();
    QApplication::setActiveWindow(&w);
    QVERIFY(QTest::qWaitForWindowActive(&w));
}

void clickCell(TKvStringGrid *grid, int col, int row)
{
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->CellRect(col, row).center());
}

// The cell the editor is shown over; (-1, -1) when it is hidden.
QPoint editorCell(TKvStringGrid *grid)
{
    TInplaceEdit *editor = grid->InplaceEditor();
    if (!editor || !editor->isVisible())
        return {-1, -1};
    return grid->model().editorCell();
}

// Whether the editor is shown whole over its cell inside the grid's viewport, with the
// keyboard.
bool editorInView(TKvStringGrid *grid)
{
    const TInplaceEdit *editor = grid->InplaceEditor();
    const QPoint cell = grid->model().editorCell();
    return editor && editor->isVisible() && QApplication::focusWidget() == editor &&
           editor->geometry() == grid->CellRect(cell.x(), cell.y()) &&
           grid->viewport()->rect().contains(editor->geometry());
}

// Types on the keyboard: into whatever has the focus.
void keys(const QString &text)
{
    QTest::keyClicks(QApplication::focusWidget(), text);
}

void enter()
{
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
}

// The first row of a staff member.
int firstRowOf(TKvStringGrid *grid, const QString &staff)
{
    for (int r = 1; r < grid->RowCount(); ++r)
        if (grid->Cells(TMonthrollForm::ColStaff, r) == staff)
            return r;
    return -1;
}

// The texts of the two typed columns, row by row.
QStringList typedTexts(TKvStringGrid *grid, int row)
{
    return {grid->Cells(TMonthrollForm::ColWeighed, row),
            grid->Cells(TMonthrollForm::ColBonus, row)};
}

// The texts of the columns before the figures (codes and names), row by row.
QStringList codeTexts(TKvStringGrid *grid)
{
    QStringList texts;
    for (int r = 1; r < grid->RowCount(); ++r)
        for (int col = TMonthrollForm::ColStaff; col < TMonthrollForm::ColOpening; ++col)
            texts << grid->Cells(col, r);
    return texts;
}

// Staff S10, S11, ... with an opening of L1 each: one settlement row apiece, enough rows for
// the grid to scroll.
void addStaffRows(Connection &c, int n)
{
    OpeningBook opening(c, SlipKind::staffOpening());
    for (int i = 0; i < n; ++i) {
        const QString code = QStringLiteral("S%1").arg(10 + i);
        c.execute("insert into tbzyda (f_zybm, f_zymc, f_zykl, f_zylx) values (?, ?, '', 2)",
                  {code, code});
        Slip s = slip({{"M1", "G1", 1}}, 1, code);
        opening.save(s, opening.check(s));
    }
}

} // namespace

// The month-end window driven through its controls: weighed, checked, closed, reopened,
// printed; an operator is refused.
class TstMonthroll : public QObject
{
    Q_OBJECT
private slots:
    void closeAndReopen_data() { TestDatabase::addEngineRows(); }
    void closeAndReopen()
    {
        QUENDAL_ENGINE(e);
        Month fixture(e);
        Connection &c = fixture.c;
        const QString period = MonthClose(c).currentPeriod();
        const QString next = MonthClose::nextPeriod(period);
        MessageHook hook;
        auto *w = new TMonthrollForm(c, "0000");
        QPointer<TMonthrollForm> guard(w);
        w->show();
        QVERIFY(w->LblPeriod->text().contains(period));
        QVERIFY(w->LblNext->text().contains(next));
        TKvStringGrid *grid = w->Grid;
        const int row = rowOf(grid, "S01", "L1");
        QVERIFY(row > 0);
        QCOMPARE(grid->Cells(TMonthrollForm::ColBooks, row), QStringLiteral("20.00"));
        QCOMPARE(grid->Cells(TMonthrollForm::ColWages, row), QStringLiteral("24.00"));
        QCOMPARE(grid->Cells(TMonthrollForm::ColStaff, grid->RowCount() - 1), QStringLiteral("合计"));

        typeInto(grid, TMonthrollForm::ColWeighed, row, "19.7");
        QCOMPARE(grid->Cells(TMonthrollForm::ColActual, row), QStringLiteral("0.30"));

        w->BtnCheck->click();
        QCOMPARE(hook.lastText(), TMonthrollForm::checkPassedText());
        QVERIFY(!w->GridCheck->isVisible());

        // A preview hands the grid over, totals row included.
        int printed = 0;
        TMonthrollForm::reportWindow() = [&](const ReportGrid &g, bool preview, QWidget *) {
            QVERIFY(preview);
            printed = g.rowCount();
        };
        w->BtnPreview->click();
        TMonthrollForm::reportWindow() = nullptr;
        QCOMPARE(printed, grid->RowCount());

        hook.clear();
        hook.defaultAnswer = Messages::IdYes;
        w->BtnClose->click();
        // On the last day the question says that saving waits for the new period.
        QCOMPARE(hook.messages.first().text, TMonthrollForm::confirmCloseText(period, next) + '\n' +
                                                 TMonthrollForm::lastDayText(next));
        QVERIFY2(hook.lastText().startsWith(TMonthrollForm::closedText(next)),
                 qPrintable(hook.lastText()));
        QCOMPARE(hook.lastText().contains("备份"), e == "sqlite");
        QCOMPARE(ReadSysParam(c, "JB_DQNY"), next);
        QVERIFY(w->LblPeriod->text().contains(next));
        QVERIFY(qAbs(c.scalar("select f_sjsh from tbhj_yggzhjb where f_zq = ? and f_ygbm = 'S01'",
                              {period})
                         .toDouble() -
                     0.3) < 1e-9);

        hook.clear();
        w->BtnReopen->click();
        QCOMPARE(hook.messages.first().text, TMonthrollForm::confirmReopenText(period));
        QCOMPARE(hook.lastText(), TMonthrollForm::reopenedText(period));
        QCOMPARE(ReadSysParam(c, "JB_DQNY"), period);
        QCOMPARE(count(c, "select count(*) from tbhj_yggzhjb"), 0);
        // The weigh-in of the reopened close is proposed again.
        QCOMPARE(grid->Cells(TMonthrollForm::ColWeighed, row), QStringLiteral("19.70"));
        QCOMPARE(grid->Cells(TMonthrollForm::ColActual, row), QStringLiteral("0.30"));
        w->BtnExit->click();
        QTRY_VERIFY(guard.isNull());
    }

    // After a reopen, a slip approved in the period moves S01's books of L1 from 20 to 25:
    // the window opened again proposes the books there (the weigh-in of 19.7 and its bonus
    // no longer fit) and names the row; S01's L2, whose books stand, keeps its weigh-in.
    void reopenReproposesMovedBooks_data() { TestDatabase::addEngineRows(); }
    void reopenReproposesMovedBooks()
    {
        QUENDAL_ENGINE(e);
        Month fixture(e);
        Connection &c = fixture.c;
        MessageHook hook;
        hook.defaultAnswer = Messages::IdYes;
        {
            TMonthrollForm w(c, "0000");
            w.setAttribute(Qt::WA_DeleteOnClose, false);
            w.show();
            typeInto(w.Grid, TMonthrollForm::ColWeighed, rowOf(w.Grid, "S01", "L1"), "19.7");
            typeInto(w.Grid, TMonthrollForm::ColWeighed, rowOf(w.Grid, "S01", "L2"), "7.9");
            w.BtnClose->click();
            w.BtnReopen->click();
            QCOMPARE(hook.lastText(), TMonthrollForm::reopenedText(MonthClose(c).currentPeriod()));
            QCOMPARE(w.Grid->Cells(TMonthrollForm::ColWeighed, rowOf(w.Grid, "S01", "L1")),
                     QStringLiteral("19.70"));
            QVERIFY(w.LblReproposed->isHidden());
        }
        SlipBook draw(c, SlipKind::draw());
        saveNew(draw, slip({{"M1", "G1", 1}}, 5), true);

        TMonthrollForm w(c, "0000");
        w.setAttribute(Qt::WA_DeleteOnClose, false);
        w.show();
        TKvStringGrid *grid = w.Grid;
        const int l1 = rowOf(grid, "S01", "L1"), l2 = rowOf(grid, "S01", "L2");
        QCOMPARE(grid->Cells(TMonthrollForm::ColBooks, l1), QStringLiteral("25.00"));
        QCOMPARE(grid->Cells(TMonthrollForm::ColWeighed, l1), QStringLiteral("25.00"));
        QCOMPARE(grid->Cells(TMonthrollForm::ColActual, l1), QStringLiteral("0.00"));
        QCOMPARE(grid->Cells(TMonthrollForm::ColBonus, l1), QStringLiteral("2.00")); // 0.4 x 5
        QCOMPARE(grid->Cells(TMonthrollForm::ColWeighed, l2), QStringLiteral("7.90"));
        QVERIFY(!w.LblReproposed->isHidden());
        QCOMPARE(w.LblReproposed->text(), TMonthrollForm::reproposedText({"S01/L1"}));
        // The proposed bonus follows the weigh-in again.
        typeInto(grid, TMonthrollForm::ColWeighed, l1, "24.7");
        QCOMPARE(grid->Cells(TMonthrollForm::ColBonus, l1), QStringLiteral("0.50"));
    }

    // The copy before the close cannot be made (a plain file named "备份" where its folder
    // goes): the window says so and closes nothing. On PostgreSQL, answering No to the
    // server backup question stops the same way.
    void backupFails_data() { TestDatabase::addEngineRows(); }
    void backupFails()
    {
        QUENDAL_ENGINE(e);
        Month fixture(e);
        Connection &c = fixture.c;
        const QString period = MonthClose(c).currentPeriod();
        const QString folder =
            e == "sqlite" ? QFileInfo(Connection::sqliteFilePath(c.config())).absolutePath() + "/备份"
                          : QString();
        if (!folder.isEmpty()) {
            QFile plain(folder);
            QVERIFY(plain.open(QIODevice::WriteOnly));
        }
        MessageHook hook;
        TMonthrollForm w(c, "0000");
        w.setAttribute(Qt::WA_DeleteOnClose, false);
        w.show();
        hook.clear();
        // Yes to the close; on PostgreSQL No to the question whether the server is backed up.
        hook.answers.enqueue(Messages::IdYes);
        hook.defaultAnswer = e == "sqlite" ? Messages::IdYes : Messages::IdNo;
        w.BtnClose->click();
        if (!folder.isEmpty()) {
            QCOMPARE(hook.lastText(),
                     MonthClose::backupFolderText(folder, FolderText::notFolder(folder)));
            QVERIFY(QFileInfo(folder).isFile());
        } else {
            QCOMPARE(hook.lastText(), TMonthrollForm::serverBackupText());
        }
        QCOMPARE(ReadSysParam(c, "JB_DQNY"), period);
        QCOMPARE(count(c, "select count(*) from tbhj_yggzhjb"), 0);
        QCOMPARE(count(c, "select count(*) from tbhj_staffmonthweight where f_zq <> ?", {period}), 0);
    }

    // Before the period's last day 结转 is refused at once: no question, nothing closed.
    void tooEarly_data() { TestDatabase::addEngineRows(); }
    void tooEarly()
    {
        QUENDAL_ENGINE(e);
        Month fixture(e);
        Connection &c = fixture.c;
        const QString period = MonthClose(c).currentPeriod();
        ClockOn clock(c, periodEnd(c).addDays(-1));
        MessageHook hook;
        hook.defaultAnswer = Messages::IdYes;
        TMonthrollForm w(c, "0000");
        w.setAttribute(Qt::WA_DeleteOnClose, false);
        w.show();
        hook.clear();
        w.BtnClose->click();
        QCOMPARE(hook.messages.size(), 1);
        QCOMPARE(hook.lastText(), MonthClose::tooEarlyText(period));
        QCOMPARE(ReadSysParam(c, "JB_DQNY"), period);
    }

    // Answering No closes nothing; an operator, a hand-edited total and a bad weight are
    // refused with their message and leave the period open.
    void refused_data()
    {
        TestDatabase::addEngineRows("fault", {"answered no", "operator", "edited", "weight"});
    }
    void refused()
    {
        QUENDAL_ENGINE(e);
        QFETCH(QString, fault);
        Month fixture(e);
        Connection &c = fixture.c;
        const QString period = MonthClose(c).currentPeriod();
        MessageHook hook;
        hook.defaultAnswer = fault == "answered no" ? Messages::IdNo : Messages::IdYes;
        TMonthrollForm w(c, fault == "operator" ? "0001" : "0000");
        w.setAttribute(Qt::WA_DeleteOnClose, false);
        w.show();
        if (fault == "edited")
            c.execute("update tbhj_matdayweight set f_rkzl = f_rkzl + 1");
        if (fault == "weight") {
            typeInto(w.Grid, TMonthrollForm::ColWeighed, 1, "10000000000000");
        }
        hook.clear();
        w.BtnClose->click();
        if (fault == "operator")
            QCOMPARE(hook.lastText(), MonthClose::notAdministratorText());
        else if (fault == "edited") {
            QVERIFY(hook.lastText().startsWith(MonthClose::differencesText(4).left(6)));
            QVERIFY(w.GridCheck->isVisibleTo(&w));
            QVERIFY(w.GridCheck->RowCount() > 1);
        } else if (fault == "weight")
            QCOMPARE(hook.lastText(),
                     MonthClose::amountText(w.Grid->Cells(0, 1), w.Grid->Cells(2, 1),
                                            MonthClose::weighedCaption(), "10000000000000"));
        else
            QCOMPARE(hook.messages.size(), 1); // only the question
        QCOMPARE(ReadSysParam(c, "JB_DQNY"), period);
        QCOMPARE(count(c, "select count(*) from tbhj_yggzhjb"), 0);
    }

    // A typed weight or bonus that is no number or too large to store, a negative weight or
    // more decimals than the column shows is refused at 结转, naming staff and type (and for
    // a figure it cannot read, the column and the text as typed), with the editor still
    // open; nothing is written.
    void typedRefused_data()
    {
        QTest::addColumn<QString>("engine");
        QTest::addColumn<int>("col");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("refusal"); // empty: amountText of the column and the text
        const auto negative = MonthClose::negativeWeightText("S01", "L1");
        const auto decimals = TMonthrollForm::decimalsText("S01", "L1", 2);
        const int weighed = TMonthrollForm::ColWeighed, bonus = TMonthrollForm::ColBonus;
        const struct
        {
            int col;
            const char *text;
            QString refusal;
        } cases[] = {{weighed, "abc", {}},
                     {weighed, "1,5", {}},
                     {weighed, "nan", {}},
                     {weighed, "inf", {}},
                     {weighed, "9.7g", {}},
                     {weighed, "", {}},
                     {weighed, "1e20", {}},
                     {weighed, "99999999999999999999", {}},
                     {weighed, "-1", negative},
                     {weighed, "19.705", decimals},
                     {bonus, "abc", {}},
                     {bonus, "1,5", {}},
                     {bonus, "inf", {}},
                     {bonus, "9.7g", {}},
                     {bonus, "", {}},
                     {bonus, "1e20", {}},
                     {bonus, "99999999999999999999", {}},
                     {bonus, "-3.005", decimals}};
        TestDatabase::addEngineRows([&](const TestDatabase::EngineRow &row) {
            for (const auto &k : cases) {
                const QString text = QString::fromUtf8(k.text);
                const QString refusal =
                    !k.refusal.isEmpty()
                        ? k.refusal
                        : MonthClose::amountText("S01", "L1",
                                                 k.col == weighed ? MonthClose::weighedCaption()
                                                                  : MonthClose::bonusCaption(),
                                                 text);
                row(QStringLiteral("%1 '%2'").arg(k.col == weighed ? "weighed" : "bonus", text))
                    << k.col << text << refusal;
            }
        });
    }
    void typedRefused()
    {
        QUENDAL_ENGINE(e);
        QFETCH(int, col);
        QFETCH(QString, text);
        QFETCH(QString, refusal);
        Month fixture(e);
        Connection &c = fixture.c;
        const QString period = MonthClose(c).currentPeriod();
        MessageHook hook;
        hook.defaultAnswer = Messages::IdYes;
        TMonthrollForm w(c, "0000");
        w.setAttribute(Qt::WA_DeleteOnClose, false);
        w.show();
        const int row = rowOf(w.Grid, "S01", "L1");
        typeInto(w.Grid, col, row, text);
        QVERIFY(w.Grid->InplaceEditor()->isVisible());
        hook.clear();
        w.BtnClose->click();
        // First: a bonus still proposed follows a weight typed too large into a refusal of
        // its own on the next line.
        QCOMPARE(hook.lastText().section('\n', 0, 0), refusal);
        bool readable = false;
        if (!isValidAmount(parseNumber(text, &readable)) || !readable) {
            // Named by its column and its text, blank as blank.
            QVERIFY(refusal.contains(col == TMonthrollForm::ColWeighed ? "的实称在手重量“"
                                                                       : "的奖罚金额“"));
            QVERIFY(refusal.contains("“" + text + "”"));
        }
        // The cell still shows what was typed; a number, at its decimals.
        QCOMPARE(w.Grid->Cells(col, row),
                 refusal == MonthClose::negativeWeightText("S01", "L1") ? "-1.00" : text);
        QCOMPARE(ReadSysParam(c, "JB_DQNY"), period);
        QCOMPARE(count(c, "select count(*) from tbhj_yggzhjb"), 0);
        // A close called past the window refuses a negative weight as well.
        if (refusal == MonthClose::negativeWeightText("S01", "L1")) {
            QVector<SettlementRow> rows = MonthClose(c).rows();
            for (SettlementRow &r : rows)
                if (r.staff == "S01" && r.type == "L1")
                    r.weighed = -1;
            try {
                MonthClose(c).close(period, rows, "0000");
                QFAIL("a negative weight was closed");
            } catch (const MonthRefused &refused) {
                QCOMPARE(refused.text(), refusal);
            }
            QCOMPARE(ReadSysParam(c, "JB_DQNY"), period);
        }
    }

    // The proposed bonus follows each weighed value until a bonus is typed; 实发工资
    // follows; the close stores the bonus the cells show.
    void proposalFollowsWeighIn_data() { TestDatabase::addEngineRows(); }
    void proposalFollowsWeighIn()
    {
        QUENDAL_ENGINE(e);
        Month fixture(e);
        Connection &c = fixture.c;
        const QString period = MonthClose(c).currentPeriod();
        MonthClose month(c);
        const double rate = month.bonusRate();
        QVERIFY(rate != 0);
        SettlementRow l1;
        for (const SettlementRow &r : month.rows())
            if (r.staff == "S01" && r.type == "L1")
                l1 = r;
        QCOMPARE(l1.books(), 20.0);
        MessageHook hook;
        hook.defaultAnswer = Messages::IdYes;
        TMonthrollForm w(c, "0000");
        w.setAttribute(Qt::WA_DeleteOnClose, false);
        w.show();
        TKvStringGrid *grid = w.Grid;
        const int row = rowOf(grid, "S01", "L1");
        auto proposal = [&](double weighed) {
            return -((l1.books() - weighed) - l1.planned) * rate;
        };
        for (const char *weighed : {"19.7", "19.5", "20.1"}) {
            typeInto(grid, TMonthrollForm::ColWeighed, row, weighed);
            const double bonus = proposal(QString::fromLatin1(weighed).toDouble());
            QCOMPARE(grid->Cells(TMonthrollForm::ColBonus, row), formatNumber(bonus, 2));
            QCOMPARE(grid->Cells(TMonthrollForm::ColPaid, row), formatNumber(l1.wages + bonus, 2));
        }
        typeInto(grid, TMonthrollForm::ColWeighed, row, "19.7");
        QCOMPARE(grid->Cells(TMonthrollForm::ColBonus, row), formatNumber(proposal(19.7), 2));

        // A typed bonus stays whatever is weighed after it.
        typeInto(grid, TMonthrollForm::ColBonus, row, "12");
        typeInto(grid, TMonthrollForm::ColWeighed, row, "19.2");
        QCOMPARE(grid->Cells(TMonthrollForm::ColBonus, row), QStringLiteral("12.00"));
        QCOMPARE(grid->Cells(TMonthrollForm::ColPaid, row), formatNumber(l1.wages + 12, 2));

        double shown = 0;
        for (int r = 1; r < grid->RowCount() - 1; ++r)
            if (grid->Cells(TMonthrollForm::ColStaff, r) == "S01")
                shown += grid->Cells(TMonthrollForm::ColBonus, r).toDouble();
        w.BtnClose->click();
        QVERIFY2(hook.lastText().startsWith(TMonthrollForm::closedText(MonthClose::nextPeriod(period))),
                 qPrintable(hook.lastText()));
        const double stored =
            c.scalar("select f_jfje from tbhj_yggzhjb where f_zq = ? and f_ygbm = 'S01'", {period})
                .toDouble();
        QVERIFY2(qAbs(stored - shown) < 1e-9, qPrintable(QString::number(stored)));
    }
    // With nothing to reopen, 反结转 says so at once and asks nothing.
    void nothingToReopen_data() { TestDatabase::addEngineRows(); }
    void nothingToReopen()
    {
        QUENDAL_ENGINE(e);
        Month fixture(e);
        Connection &c = fixture.c;
        const QString period = MonthClose(c).currentPeriod();
        MessageHook hook;
        hook.defaultAnswer = Messages::IdYes;
        TMonthrollForm w(c, "0000");
        w.setAttribute(Qt::WA_DeleteOnClose, false);
        w.show();
        hook.clear();
        w.BtnReopen->click();
        QCOMPARE(hook.texts(), QStringList{MonthClose::nothingToReopenText()});
        QCOMPARE(ReadSysParam(c, "JB_DQNY"), period);
    }

    // A period closed before is refused by 结转 before any question or backup, whatever the
    // current period says, and nothing is written.
    void closedBeforeRefused_data() { TestDatabase::addEngineRows(); }
    void closedBeforeRefused()
    {
        QUENDAL_ENGINE(e);
        Month fixture(e);
        Connection &c = fixture.c;
        const QString period = MonthClose(c).currentPeriod();
        const QString next = MonthClose::nextPeriod(period);
        MessageHook hook;
        hook.defaultAnswer = Messages::IdYes;
        {
            TMonthrollForm w(c, "0000");
            w.setAttribute(Qt::WA_DeleteOnClose, false);
            w.show();
            w.BtnClose->click();
        }
        QCOMPARE(ReadSysParam(c, "JB_DQNY"), next);
        // The current period set back, as a parameters window of an earlier build did.
        c.execute("update tbSysMsg set f_csz = ? where f_csmc = 'JB_DQNY'", {period});
        const double openings =
            c.scalar("select sum(f_qczl) from tbhj_staffmonthweight where f_zq = ?", {next})
                .toDouble();
        const int settled = count(c, "select count(*) from tbhj_yggzhjb");
        TMonthrollForm w(c, "0000");
        w.setAttribute(Qt::WA_DeleteOnClose, false);
        w.show();
        hook.clear();
        w.BtnClose->click();
        QCOMPARE(hook.texts(), QStringList{MonthClose::closedBeforeText(period)});
        QCOMPARE(ReadSysParam(c, "JB_DQNY"), period);
        QCOMPARE(c.scalar("select sum(f_qczl) from tbhj_staffmonthweight where f_zq = ?", {next})
                     .toDouble(),
                 openings);
        QCOMPARE(count(c, "select count(*) from tbhj_yggzhjb"), settled);
    }

    // A material's type changed in 材料档案 while its period is closed (no slip of the
    // current period has it): 反结转 is refused naming the types whose totals would no
    // longer agree, and writes nothing; with the type changed back the period reopens and
    // closes again.
    void typeChangedWhileClosed_data() { TestDatabase::addEngineRows(); }
    void typeChangedWhileClosed()
    {
        QUENDAL_ENGINE(e);
        Month fixture(e);
        Connection &c = fixture.c;
        const QString period = MonthClose(c).currentPeriod();
        const QString next = MonthClose::nextPeriod(period);
        MessageHook hook;
        hook.defaultAnswer = Messages::IdYes;
        TMonthrollForm w(c, "0000");
        w.setAttribute(Qt::WA_DeleteOnClose, false);
        w.show();
        w.BtnClose->click();
        QCOMPARE(ReadSysParam(c, "JB_DQNY"), next);

        TMatbookform materials(c, "0000");
        materials.setAttribute(Qt::WA_DeleteOnClose, false);
        materials.show();
        auto retype = [&](const QString &type) {
            const QList<QTreeWidgetItem *> found = materials.TrVw->findItems(
                QStringLiteral("M1 戒指"), Qt::MatchExactly | Qt::MatchRecursive);
            QCOMPARE(found.size(), 1);
            materials.TrVw->setCurrentItem(found.first());
            materials.edit("EdtLxbm")->setText(type);
            hook.clear();
            materials.TbSave->trigger();
            QCOMPARE(hook.texts(), QStringList());
            QCOMPARE(GetMaterialType(c, "M1"), type);
        };
        retype("L2");

        const QString totals =
            "select count(*) || '/' || sum(f_qczl) from tbhj_staffmonthweight where f_zq = ?";
        const QString before = c.scalar(totals, {next}).toString();
        const int settled = count(c, "select count(*) from tbhj_yggzhjb where f_zq = ?", {period});
        QVERIFY(settled > 0);
        hook.clear();
        w.BtnReopen->click();
        QCOMPARE(hook.messages.size(), 2); // the question, then the refusal
        QCOMPARE(hook.lastText(), MonthClose::reopenUnclosableText(period, 16, {"L1", "L2"}));
        QCOMPARE(ReadSysParam(c, "JB_DQNY"), next);
        QCOMPARE(c.scalar(totals, {next}).toString(), before);
        QCOMPARE(count(c, "select count(*) from tbhj_yggzhjb where f_zq = ?", {period}), settled);

        retype("L1");
        hook.clear();
        w.BtnReopen->click();
        QCOMPARE(hook.lastText(), TMonthrollForm::reopenedText(period));
        hook.clear();
        w.BtnClose->click();
        QVERIFY2(hook.lastText().startsWith(TMonthrollForm::closedText(next)),
                 qPrintable(hook.lastText()));
        QCOMPARE(ReadSysParam(c, "JB_DQNY"), next);
        QVERIFY(count(c, "select count(*) from tbhj_yggzhjb where f_zq = ?", {period}) > 0);
    }

    // The rate per gram set in the window is stored as the parameter when it is a number of
    // at least 0, and refused with a message otherwise; the proposed bonuses follow it, a
    // typed bonus stays.
    void bonusRate_data()
    {
        QTest::addColumn<QString>("engine");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("enter");     // Enter in the field, else the button
        QTest::addColumn<QString>("stored"); // empty: refused
        TestDatabase::addEngineRows([](const TestDatabase::EngineRow &row) {
            row("2.5 by the button") << "2.5" << false << "2.5";
            row("0.75 by Enter") << " 0.75 " << true << "0.75";
            row("0") << "0" << false << "0";
            row("-0") << "-0" << true << "0";
            row("-1") << "-1" << false << "";
            row("text") << "abc" << false << "";
            row("comma") << "1,5" << true << "";
            row("empty") << "" << false << "";
            row("nan") << "nan" << false << "";
            row("inf") << "inf" << false << "";
        });
    }
    void bonusRate()
    {
        QUENDAL_ENGINE(e);
        QFETCH(QString, text);
        QFETCH(bool, enter);
        QFETCH(QString, stored);
        Month fixture(e);
        Connection &c = fixture.c;
        const QString before = ReadSysParam(c, "JB_JFDJ");
        SettlementRow l1;
        for (const SettlementRow &r : MonthClose(c).rows())
            if (r.staff == "S01" && r.type == "L1")
                l1 = r;
        MessageHook hook;
        hook.defaultAnswer = Messages::IdYes;
        TMonthrollForm w(c, "0000");
        w.setAttribute(Qt::WA_DeleteOnClose, false);
        w.show();
        QCOMPARE(w.EdtJfdj->text(), before);
        TKvStringGrid *grid = w.Grid;
        const int row = rowOf(grid, "S01", "L1");
        const int typed = rowOf(grid, "S01", "L2");
        QVERIFY(row > 0 && typed > 0);
        typeInto(grid, TMonthrollForm::ColWeighed, row, "19.7");
        typeInto(grid, TMonthrollForm::ColBonus, typed, "12");
        const QString proposed = grid->Cells(TMonthrollForm::ColBonus, row);

        hook.clear();
        w.EdtJfdj->clear();
        QTest::keyClicks(w.EdtJfdj, text);
        if (enter)
            QTest::keyClick(w.EdtJfdj, Qt::Key_Return);
        else
            w.BtnRate->click();
        QCOMPARE(grid->Cells(TMonthrollForm::ColBonus, typed), QStringLiteral("12.00"));
        if (stored.isEmpty()) {
            QCOMPARE(hook.texts(), QStringList{MonthClose::bonusRateText()});
            QCOMPARE(ReadSysParam(c, "JB_JFDJ"), before);
            QCOMPARE(grid->Cells(TMonthrollForm::ColBonus, row), proposed);
            return;
        }
        QCOMPARE(hook.texts(), QStringList());
        QCOMPARE(ReadSysParam(c, "JB_JFDJ"), stored);
        QCOMPARE(w.EdtJfdj->text(), stored);
        const double bonus = -((l1.books() - 19.7) - l1.planned) * stored.toDouble();
        QCOMPARE(grid->Cells(TMonthrollForm::ColBonus, row), formatNumber(bonus + 0.0, 2));
        QCOMPARE(grid->Cells(TMonthrollForm::ColPaid, row), formatNumber(l1.wages + bonus, 2));
        QCOMPARE(grid->Cells(TMonthrollForm::ColWeighed, row), QStringLiteral("19.70"));
        // The next window proposes from the stored rate.
        TMonthrollForm again(c, "0000");
        again.setAttribute(Qt::WA_DeleteOnClose, false);
        again.show();
        QCOMPARE(again.EdtJfdj->text(), stored);
    }

    // The window opens with the keyboard on the first weighed weight: typed with no click,
    // it goes there. No click, key, F2 or paste puts text into a code or name, nor moves the
    // editor off the two typed columns of the staff rows; the close stores the codes shown.
    // A weighed cell the editor only passed keeps its proposal, below zero as it may be.
    void onlyTypedCellsTakeText_data() { TestDatabase::addEngineRows(); }
    void onlyTypedCellsTakeText()
    {
        QUENDAL_ENGINE(e);
        Month fixture(e);
        Connection &c = fixture.c;
        const QString period = MonthClose(c).currentPeriod();
        MessageHook hook;
        hook.defaultAnswer = Messages::IdYes;
        TMonthrollForm w(c, "0000");
        showActive(w);
        TKvStringGrid *grid = w.Grid;
        const int weighed = TMonthrollForm::ColWeighed, bonus = TMonthrollForm::ColBonus;
        const int staffRows = grid->RowCount() - 2;
        QVERIFY(staffRows >= 2);
        auto onTypedCell = [&] {
            const QPoint at = editorCell(grid);
            return (at.x() == weighed || at.x() == bonus) && at.y() >= 1 && at.y() <= staffRows;
        };
        TInplaceEdit *editor = grid->InplaceEditor();
        QVERIFY(editor);
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget *>(editor));
        QCOMPARE(editorCell(grid), QPoint(weighed, 1));
        QCOMPARE(editor->selectedText(), grid->Cells(weighed, 1));
        const QString staff = grid->Cells(TMonthrollForm::ColStaff, 1);
        const QString type = grid->Cells(TMonthrollForm::ColType, 1);

        QTest::keyClicks(QApplication::focusWidget(), "9.7");
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QCOMPARE(grid->Cells(weighed, 1), QStringLiteral("9.70"));

        const QStringList codes = codeTexts(grid);
        for (int r = 1; r < grid->RowCount(); ++r)
            for (int col = TMonthrollForm::ColStaff; col < TMonthrollForm::ColOpening; ++col) {
                // A click on a code or name of a staff row takes the editor to the row's
                // weighed weight; the totals row leaves it where it stands.
                const QPoint at = r <= staffRows ? QPoint(weighed, r) : editorCell(grid);
                clickCell(grid, col, r);
                QCOMPARE(editorCell(grid), at);
                if (grid->Cells(TMonthrollForm::ColBooks, at.y()).startsWith('-'))
                    continue; // typed into, a weight below zero would be refused
                const QString shown = grid->Cells(weighed, at.y());
                QTest::keyClick(QApplication::focusWidget(), Qt::Key_F2);
                QTest::keyClicks(QApplication::focusWidget(), "X");
                // What is typed shows where it goes: in the weighed weight the editor is on.
                QCOMPARE(grid->Cells(weighed, at.y()), shown + "X");
                QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backspace);
                QCOMPARE(grid->Cells(weighed, at.y()), shown);
            }
        QCOMPARE(codeTexts(grid), codes);
        clickCell(grid, weighed, 1);
        QGuiApplication::clipboard()->setText(QStringLiteral("X"));
        const struct
        {
            Qt::Key key;
            Qt::KeyboardModifiers mods;
        } keys[] = {{Qt::Key_Home, {}},
                    {Qt::Key_End, {}},
                    {Qt::Key_Left, {}},
                    {Qt::Key_Right, {}},
                    {Qt::Key_Tab, {}},
                    {Qt::Key_Backtab, Qt::ShiftModifier},
                    {Qt::Key_Up, {}},
                    {Qt::Key_Home, Qt::ControlModifier},
                    {Qt::Key_End, Qt::ControlModifier},
                    {Qt::Key_PageDown, {}},
                    {Qt::Key_Down, {}},
                    {Qt::Key_PageUp, {}},
                    {Qt::Key_V, Qt::ControlModifier},
                    {Qt::Key_Z, Qt::ControlModifier},
                    {Qt::Key_F2, {}}};
        for (const auto &[key, mods] : keys) {
            QTest::keyClick(QApplication::focusWidget(), key, mods);
            QVERIFY2(onTypedCell(), qPrintable(QKeySequence(key | mods).toString()));
        }
        QCOMPARE(codeTexts(grid), codes);
        QCOMPARE(grid->Cells(weighed, 1), QStringLiteral("9.70"));

        // S02's L2 is below zero by the books: passed over, its proposal stays.
        const int below = rowOf(grid, "S02", "L2");
        QVERIFY(grid->Cells(TMonthrollForm::ColBooks, below).startsWith('-'));
        clickCell(grid, weighed, below);
        QCOMPARE(editorCell(grid), QPoint(weighed, below));
        clickCell(grid, weighed, 1);

        // What is printed is what is shown.
        QStringList printed;
        TMonthrollForm::reportWindow() = [&](const ReportGrid &g, bool, QWidget *) {
            for (int r = 1; r < g.rowCount(); ++r)
                for (int col = TMonthrollForm::ColStaff; col < TMonthrollForm::ColOpening; ++col)
                    printed << g.cell(col, r);
        };
        w.BtnPreview->click();
        TMonthrollForm::reportWindow() = nullptr;
        QCOMPARE(printed, codes);

        hook.clear();
        w.BtnClose->click();
        QVERIFY2(
            hook.lastText().startsWith(TMonthrollForm::closedText(MonthClose::nextPeriod(period))),
            qPrintable(hook.lastText()));
        QStringList stored;
        for (Dataset d =
                 c.query("select f_ygbm, f_lxbm from tbhj_yggzmxb where f_zq = ?", {period});
             !d.eof(); d.next())
            stored << d.asString("f_ygbm") + '/' + d.asString("f_lxbm");
        QStringList shown;
        for (int r = 0; r < staffRows; ++r)
            shown << codes.at(r * 4) + '/' + codes.at(r * 4 + 2);
        stored.sort();
        shown.sort();
        QCOMPARE(stored, shown);
        QCOMPARE(c.scalar("select f_sjzsz from tbhj_yggzmxb where f_zq = ? and f_ygbm = ? and "
                          "f_lxbm = ?",
                          {period, staff, type})
                     .toDouble(),
                 9.7);
        // Refilled for the next period, the editor is again on a typed cell.
        QVERIFY(onTypedCell());
        hook.clear();
        w.BtnReopen->click();
        QCOMPARE(hook.lastText(), TMonthrollForm::reopenedText(period));
        QVERIFY(onTypedCell());
    }

    // With more staff rows than the grid shows, keys the grid would refuse or that scroll
    // the view keep the editor on a staff row's figure in view, selected: PageDown and
    // Ctrl+End stop on the last staff row, PageUp and Ctrl+Home on the first, Ctrl+arrows
    // leave it where it is. "5" Enter then lands there, visibly, and nowhere else.
    void keysKeepEditorInView_data()
    {
        QTest::addColumn<QString>("engine");
        QTest::addColumn<int>("col");
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("mods");
        QTest::addColumn<QString>("from"); // "first" or "last" staff row
        QTest::addColumn<QString>("to");
        const int weighed = TMonthrollForm::ColWeighed, bonus = TMonthrollForm::ColBonus;
        const int ctrl = int(Qt::ControlModifier);
        const struct
        {
            const char *name;
            int col;
            Qt::Key key;
            int mods;
            const char *from, *to;
        } cases[] = {{"PageDown", weighed, Qt::Key_PageDown, 0, "first", "last"},
                     {"PageDown on the bonus", bonus, Qt::Key_PageDown, 0, "first", "last"},
                     {"Ctrl+End", weighed, Qt::Key_End, ctrl, "first", "last"},
                     {"Ctrl+End on the bonus", bonus, Qt::Key_End, ctrl, "first", "last"},
                     {"PageUp", weighed, Qt::Key_PageUp, 0, "last", "first"},
                     {"Ctrl+Home", bonus, Qt::Key_Home, ctrl, "last", "first"},
                     {"Ctrl+Down", weighed, Qt::Key_Down, ctrl, "first", "first"},
                     {"Ctrl+Up", weighed, Qt::Key_Up, ctrl, "last", "last"},
                     {"Ctrl+Left", weighed, Qt::Key_Left, ctrl, "first", "first"},
                     {"Ctrl+Right", bonus, Qt::Key_Right, ctrl, "first", "first"}};
        TestDatabase::addEngineRows([&](const TestDatabase::EngineRow &row) {
            for (const auto &k : cases)
                row(k.name) << k.col << int(k.key) << k.mods << QString::fromUtf8(k.from)
                            << QString::fromUtf8(k.to);
        });
    }
    void keysKeepEditorInView()
    {
        QUENDAL_ENGINE(e);
        QFETCH(int, col);
        QFETCH(int, key);
        QFETCH(int, mods);
        QFETCH(QString, from);
        QFETCH(QString, to);
        Month fixture(e);
        addStaffRows(fixture.c, 30);
        MessageHook hook;
        TMonthrollForm w(fixture.c, "0000");
        w.setAttribute(Qt::WA_DeleteOnClose, false);
        w.setFixedSize(640, 300); // a few rows and columns of the grid in view
        w.show();
        QApplication::setActiveWindow(&w);
        QVERIFY(QTest::qWaitForWindowActive(&w));
        TKvStringGrid *grid = w.Grid;
        const int last = grid->RowCount() - 2;
        QVERIFY(grid->VisibleRowCount() < last / 2);
        QVERIFY(grid->VisibleColCount() < TMonthrollForm::ColumnCount);
        const int start = from == "first" ? 1 : last;
        grid->setRow(start);
        grid->setCol(col);
        QCOMPARE(editorCell(grid), QPoint(col, start));
        QVERIFY(editorInView(grid));
        QStringList before;
        for (int r = 1; r <= last; ++r)
            before << typedTexts(grid, r);

        for (int i = 0; i < grid->RowCount(); ++i)
            QTest::keyClick(QApplication::focusWidget(), Qt::Key(key), Qt::KeyboardModifiers(mods));
        const int row = to == "first" ? 1 : last;
        QCOMPARE(editorCell(grid), QPoint(col, row));
        QVERIFY(editorInView(grid));
        QCOMPARE(grid->InplaceEditor()->selectedText(), grid->Cells(col, row));
        keys("5");
        enter();
        QCOMPARE(grid->Cells(col, row), QStringLiteral("5.00"));
        for (int r = 1; r <= last; ++r)
            if (r != row)
                QCOMPARE(typedTexts(grid, r), before.mid((r - 1) * 2, 2));
        QCOMPARE(hook.texts(), QStringList());
    }

    // With no staff row there is nothing to type: no cell of the totals row takes text.
    void nothingToWeigh_data() { TestDatabase::addEngineRows(); }
    void nothingToWeigh()
    {
        QUENDAL_ENGINE(e);
        Month fixture(e, false);
        MessageHook hook;
        TMonthrollForm w(fixture.c, "0000");
        showActive(w);
        TKvStringGrid *grid = w.Grid;
        QCOMPARE(grid->RowCount(), 2);
        const QStringList totals = codeTexts(grid);
        QCOMPARE(totals.first(), QStringLiteral("合计"));
        for (int col = TMonthrollForm::ColStaff; col < TMonthrollForm::ColumnCount; col += 4) {
            clickCell(grid, col, 1);
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_F2);
            QTest::keyClicks(QApplication::focusWidget(), "X");
            QCOMPARE(editorCell(grid), QPoint(-1, -1));
        }
        QCOMPARE(codeTexts(grid), totals);
        QVERIFY(!grid->Cells(TMonthrollForm::ColWeighed, 1).contains('X'));
        QCOMPARE(hook.texts(), QStringList());
    }

    // A typed number shows at its column's decimals once the editor leaves it, by a key,
    // Enter, a click on another cell or a button; a text the close refuses stays as typed.
    // The editor shows its figure aligned as the cells do.
    void typedShownAtDecimals_data()
    {
        QTest::addColumn<QString>("engine");
        QTest::addColumn<int>("col");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("leave");
        QTest::addColumn<QString>("shown");
        const int weighed = TMonthrollForm::ColWeighed, bonus = TMonthrollForm::ColBonus;
        const struct
        {
            const char *name;
            int col;
            const char *typed, *leave, *shown;
        } cases[] = {{"weighed by Down", weighed, "5", "down", "5.00"},
                     {"weighed by Enter", weighed, "19.7", "enter", "19.70"},
                     {"weighed by a button", weighed, "5", "button", "5.00"},
                     {"bonus by a click", bonus, "-3.5", "click", "-3.50"},
                     {"bonus by a button", bonus, "5", "button", "5.00"},
                     {"more decimals stay", weighed, "19.705", "down", "19.705"},
                     {"no number stays", bonus, "abc", "click", "abc"}};
        TestDatabase::addEngineRows([&](const TestDatabase::EngineRow &row) {
            for (const auto &k : cases)
                row(k.name) << k.col << QString::fromUtf8(k.typed) << QString::fromUtf8(k.leave)
                            << QString::fromUtf8(k.shown);
        });
    }
    void typedShownAtDecimals()
    {
        QUENDAL_ENGINE(e);
        QFETCH(int, col);
        QFETCH(QString, typed);
        QFETCH(QString, leave);
        QFETCH(QString, shown);
        Month fixture(e);
        MessageHook hook;
        TMonthrollForm w(fixture.c, "0000");
        showActive(w);
        TKvStringGrid *grid = w.Grid;
        clickCell(grid, col, 1);
        QCOMPARE(editorCell(grid), QPoint(col, 1));
        TInplaceEdit *editor = grid->InplaceEditor();
        QCOMPARE(editor->alignment() & Qt::AlignHorizontal_Mask, Qt::AlignRight);
        QTest::keyClicks(editor, typed);
        if (leave == "down")
            QTest::keyClick(editor, Qt::Key_Down);
        else if (leave == "enter")
            QTest::keyClick(editor, Qt::Key_Return);
        else if (leave == "click")
            clickCell(grid, TMonthrollForm::ColWeighed, 2);
        else
            QTest::mouseClick(w.BtnCheck, Qt::LeftButton);
        QCOMPARE(grid->Cells(col, 1), shown);
        if (editorCell(grid) == QPoint(col, 1))
            QCOMPARE(editor->text(), shown);
    }

    // A click anywhere on 李四's row (a code, a name, a figure, once or twice) takes the
    // editor to his weighed weight, or to his bonus when the bonus is clicked, shades his
    // row and selects the text: "8" Enter lands there and nowhere else. A click on the
    // header or the totals row leaves the editor on 张三's weighed weight.
    void clickTakesEditorToRow_data()
    {
        QTest::addColumn<QString>("engine");
        QTest::addColumn<QString>("where"); // "李四", "header", "totals"
        QTest::addColumn<int>("col");
        QTest::addColumn<bool>("twice");
        QTest::addColumn<int>("to"); // the column the editor goes to; -1: it stays
        const int weighed = TMonthrollForm::ColWeighed, bonus = TMonthrollForm::ColBonus;
        const struct
        {
            const char *name, *where;
            int col;
            bool twice;
            int to;
        } cases[] = {{"code", "李四", TMonthrollForm::ColStaff, false, weighed},
                     {"name", "李四", TMonthrollForm::ColStaffName, false, weighed},
                     {"type name", "李四", TMonthrollForm::ColTypeName, false, weighed},
                     {"books", "李四", TMonthrollForm::ColBooks, false, weighed},
                     {"paid", "李四", TMonthrollForm::ColPaid, false, weighed},
                     {"weighed", "李四", weighed, false, weighed},
                     {"bonus", "李四", bonus, false, bonus},
                     {"name twice", "李四", TMonthrollForm::ColStaffName, true, weighed},
                     {"bonus twice", "李四", bonus, true, bonus},
                     {"header name", "header", TMonthrollForm::ColStaffName, false, -1},
                     {"header bonus", "header", bonus, false, -1},
                     {"totals name", "totals", TMonthrollForm::ColStaffName, false, -1},
                     {"totals weighed", "totals", weighed, false, -1}};
        TestDatabase::addEngineRows([&](const TestDatabase::EngineRow &row) {
            for (const auto &k : cases)
                row(k.name) << QString::fromUtf8(k.where) << k.col << k.twice << k.to;
        });
    }
    void clickTakesEditorToRow()
    {
        QUENDAL_ENGINE(e);
        QFETCH(QString, where);
        QFETCH(int, col);
        QFETCH(bool, twice);
        QFETCH(int, to);
        Month fixture(e);
        MessageHook hook;
        TMonthrollForm w(fixture.c, "0000");
        showActive(w);
        TKvStringGrid *grid = w.Grid;
        const int lisi = firstRowOf(grid, "S02");
        QVERIFY(lisi > 1);
        QCOMPARE(grid->Cells(TMonthrollForm::ColStaffName, lisi), QStringLiteral("李四"));
        const int row = where == "李四" ? lisi : where == "header" ? 0 : grid->RowCount() - 1;
        const QPoint at = to < 0 ? QPoint(TMonthrollForm::ColWeighed, 1) : QPoint(to, lisi);
        QStringList before;
        for (int r = 1; r < grid->RowCount() - 1; ++r)
            before << typedTexts(grid, r);

        const QPoint point = grid->CellRect(col, row).center();
        if (twice)
            QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, point);
        else
            QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, point);
        TInplaceEdit *editor = grid->InplaceEditor();
        QCOMPARE(editorCell(grid), at);
        QCOMPARE(QPoint(grid->Col(), grid->Row()), at);
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget *>(editor));
        QCOMPARE(editor->selectedText(), grid->Cells(at.x(), at.y()));
        // The row being typed is shaded, past its name; the others are not.
        const QImage shot = grid->viewport()->grab().toImage();
        auto shade = [&](int r) {
            const QRect cell = grid->CellRect(TMonthrollForm::ColStaffName, r);
            return shot.pixelColor(QPoint(cell.right() - 3, cell.center().y()));
        };
        const int other = at.y() == 1 ? lisi : 1;
        QCOMPARE(shade(other), grid->Color());
        QVERIFY(shade(at.y()) != grid->Color());

        keys("8");
        enter();
        QCOMPARE(grid->Cells(at.x(), at.y()), QStringLiteral("8.00"));
        for (int r = 1; r < grid->RowCount() - 1; ++r)
            if (r != at.y())
                QCOMPARE(typedTexts(grid, r), before.mid((r - 1) * 2, 2));
        QCOMPARE(hook.texts(), QStringList());
    }

    // Enter takes the figure and goes down the column, the next figure selected: typed
    // right after opening, "9.7 Enter 8.6 Enter" weighs the first two rows; on the last row
    // Enter stays. The same down the bonuses. The preview and the settlement the close
    // writes hold what was typed.
    void enterGoesDown_data()
    {
        QTest::addColumn<QString>("engine");
        QTest::addColumn<int>("col");
        TestDatabase::addEngineRows([](const TestDatabase::EngineRow &row) {
            row("weighed") << int(TMonthrollForm::ColWeighed);
            row("bonus") << int(TMonthrollForm::ColBonus);
        });
    }
    void enterGoesDown()
    {
        QUENDAL_ENGINE(e);
        QFETCH(int, col);
        Month fixture(e);
        Connection &c = fixture.c;
        const QString period = MonthClose(c).currentPeriod();
        MessageHook hook;
        hook.defaultAnswer = Messages::IdYes;
        TMonthrollForm w(c, "0000");
        showActive(w);
        TKvStringGrid *grid = w.Grid;
        TInplaceEdit *editor = grid->InplaceEditor();
        const int last = grid->RowCount() - 2;
        QVERIFY(last >= 3);
        if (col == TMonthrollForm::ColBonus)
            clickCell(grid, col, 1);
        keys("9.7");
        enter();
        keys("8.6");
        enter();
        QCOMPARE(grid->Cells(col, 1), QStringLiteral("9.70"));
        QCOMPARE(grid->Cells(col, 2), QStringLiteral("8.60"));
        QCOMPARE(editorCell(grid), QPoint(col, 3));
        QCOMPARE(grid->Row(), 3);
        QCOMPARE(editor->selectedText(), grid->Cells(col, 3));
        clickCell(grid, col, last);
        keys("7.5");
        enter();
        QCOMPARE(editorCell(grid), QPoint(col, last));
        QCOMPARE(editor->selectedText(), QStringLiteral("7.50"));

        QStringList previewed;
        TMonthrollForm::reportWindow() = [&](const ReportGrid &g, bool, QWidget *) {
            previewed << g.cell(col, 1) << g.cell(col, 2) << g.cell(col, last);
        };
        w.BtnPreview->click();
        TMonthrollForm::reportWindow() = nullptr;
        QCOMPARE(previewed, (QStringList{"9.70", "8.60", "7.50"}));
        QStringList keysOf;
        for (int r : {1, 2, last})
            keysOf << grid->Cells(TMonthrollForm::ColStaff, r) + '/' +
                          grid->Cells(TMonthrollForm::ColType, r);
        w.BtnClose->click();
        QVERIFY2(
            hook.lastText().startsWith(TMonthrollForm::closedText(MonthClose::nextPeriod(period))),
            qPrintable(hook.lastText()));
        const QString column = col == TMonthrollForm::ColWeighed ? "f_sjzsz" : "f_jfje";
        QStringList stored;
        for (const QString &key : keysOf)
            stored << formatNumber(
                c.scalar(QStringLiteral("select %1 from tbhj_yggzmxb where f_zq = ? and "
                                        "f_ygbm = ? and f_lxbm = ?")
                             .arg(column),
                         {period, key.section('/', 0, 0), key.section('/', 1)})
                    .toDouble(),
                2);
        QCOMPARE(stored, (QStringList{"9.70", "8.60", "7.50"}));
    }

    // However the editor arrives on a figure shown as "9.70" (Enter, an arrow, a click on
    // the row, Enter on the last row), the figure is selected: "8" replaces it.
    void typedOverOnArrival_data()
    {
        TestDatabase::addEngineRows(
            "way", {"enter", "up", "down", "click on the name", "enter on the last row"});
    }
    void typedOverOnArrival()
    {
        QUENDAL_ENGINE(e);
        QFETCH(QString, way);
        Month fixture(e);
        MessageHook hook;
        TMonthrollForm w(fixture.c, "0000");
        showActive(w);
        TKvStringGrid *grid = w.Grid;
        const int weighed = TMonthrollForm::ColWeighed;
        const int last = grid->RowCount() - 2;
        keys("9.70");
        enter();
        keys("9.70");
        enter();
        clickCell(grid, weighed, last);
        keys("9.70");
        enter(); // stays on the last row
        int row = last;
        if (way == "enter") {
            clickCell(grid, weighed, 1);
            enter();
            row = 2;
        } else if (way == "up") {
            clickCell(grid, weighed, 3);
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Up);
            row = 2;
        } else if (way == "down") {
            clickCell(grid, weighed, 1);
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
            row = 2;
        } else if (way == "click on the name") {
            clickCell(grid, TMonthrollForm::ColStaffName, 1);
            row = 1;
        }
        QCOMPARE(editorCell(grid), QPoint(weighed, row));
        QCOMPARE(grid->Cells(weighed, row), QStringLiteral("9.70"));
        keys("8");
        QCOMPARE(grid->Cells(weighed, row), QStringLiteral("8"));
    }

    // After 检查, 结转, 反结转 and 设置单价 (by its button or Enter), said or refused, the
    // keyboard is back in the grid on the weighed weight of the row it was on (the first
    // after a refill), selected: typing goes there, not into a button.
    void backToGridAfterCommand_data()
    {
        QTest::addColumn<QString>("engine");
        QTest::addColumn<QString>("command");
        QTest::addColumn<bool>("refill");
        TestDatabase::addEngineRows([](const TestDatabase::EngineRow &row) {
            row("检查") << "检查" << false;
            row("检查 by an operator") << "检查 by an operator" << false;
            row("设置单价") << "设置单价" << false;
            row("设置单价 by Enter") << "设置单价 by Enter" << false;
            row("设置单价 refused") << "设置单价 refused" << false;
            row("结转") << "结转" << true;
            row("结转 refused") << "结转 refused" << false;
            row("反结转") << "反结转" << true;
            row("反结转 refused") << "反结转 refused" << false;
        });
    }
    void backToGridAfterCommand()
    {
        QUENDAL_ENGINE(e);
        QFETCH(QString, command);
        QFETCH(bool, refill);
        Month fixture(e);
        Connection &c = fixture.c;
        std::optional<ClockOn> early;
        if (command == "结转 refused")
            early.emplace(c, periodEnd(c).addDays(-1));
        if (command == "反结转") {
            MonthClose month(c);
            month.close(month.currentPeriod(), month.rows(), "0000");
        }
        MessageHook hook;
        hook.defaultAnswer = Messages::IdYes;
        TMonthrollForm w(c, command == "检查 by an operator" ? "0001" : "0000");
        showActive(w);
        TKvStringGrid *grid = w.Grid;
        QVERIFY(grid->RowCount() - 2 >= 2);
        clickCell(grid, TMonthrollForm::ColBonus, 2);
        QCOMPARE(editorCell(grid), QPoint(TMonthrollForm::ColBonus, 2));
        hook.clear();
        if (command.startsWith("设置单价")) {
            QTest::mouseClick(w.EdtJfdj, Qt::LeftButton);
            w.EdtJfdj->clear();
            QTest::keyClicks(w.EdtJfdj, command.endsWith("refused") ? "abc" : "2");
            if (command.endsWith("Enter"))
                QTest::keyClick(w.EdtJfdj, Qt::Key_Return);
            else
                QTest::mouseClick(w.BtnRate, Qt::LeftButton);
        } else {
            QPushButton *button = command.startsWith("检查")   ? w.BtnCheck
                                  : command.startsWith("结转") ? w.BtnClose
                                                               : w.BtnReopen;
            QTest::mouseClick(button, Qt::LeftButton);
        }
        QCOMPARE(hook.texts().isEmpty(), command == "设置单价" || command == "设置单价 by Enter");
        const int row = refill ? 1 : 2;
        TInplaceEdit *editor = grid->InplaceEditor();
        QCOMPARE(editorCell(grid), QPoint(TMonthrollForm::ColWeighed, row));
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget *>(editor));
        QCOMPARE(editor->selectedText(), grid->Cells(TMonthrollForm::ColWeighed, row));
        keys("8");
        QCOMPARE(grid->Cells(TMonthrollForm::ColWeighed, row), QStringLiteral("8"));
    }

    // 检查 lists every refusal 结转 would meet, each in its own text, one a line, in the
    // close's order, and says 检查通过 only when none applies; 结转 then refuses with the
    // same lines and closes nothing. On the 14th it names the date.
    void checkListsEveryRefusal_data()
    {
        TestDatabase::addEngineRows("fault", {"none", "the 14th", "operator", "closed before",
                                              "unreadable figures", "all at once"});
    }
    void checkListsEveryRefusal()
    {
        QUENDAL_ENGINE(e);
        QFETCH(QString, fault);
        Month fixture(e);
        Connection &c = fixture.c;
        const QString period = MonthClose(c).currentPeriod();
        const bool all = fault == "all at once";
        QStringList expected;
        if (fault == "operator" || all)
            expected << MonthClose::notAdministratorText();
        if (fault == "closed before") {
            MonthClose month(c);
            month.close(period, month.rows(), "0000");
            c.execute("update tbSysMsg set f_csz = ? where f_csmc = 'JB_DQNY'", {period});
            expected << MonthClose::closedBeforeText(period);
        }
        std::optional<ClockOn> early;
        if (fault == "the 14th" || all) {
            const QDate last = periodEnd(c);
            early.emplace(c, QDate(last.year(), last.month(), 14));
            expected << MonthClose::tooEarlyText(period);
        }
        if (all) {
            SlipBook work(c, SlipKind::work());
            saveNew(work, slip({{"M1", "G1", 1}}, 0), false);
            expected << MonthClose(c).check().text();
        }
        MessageHook hook;
        hook.defaultAnswer = Messages::IdYes;
        TMonthrollForm w(c, fault == "operator" || all ? "0001" : "0000");
        showActive(w);
        TKvStringGrid *grid = w.Grid;
        if (fault == "unreadable figures" || all) {
            typeInto(grid, TMonthrollForm::ColWeighed, 1, "abc");
            typeInto(grid, TMonthrollForm::ColBonus, 2, "1,5");
            for (int r : {1, 2})
                expected << MonthClose::amountText(grid->Cells(TMonthrollForm::ColStaff, r),
                                                   grid->Cells(TMonthrollForm::ColType, r),
                                                   r == 1 ? MonthClose::weighedCaption()
                                                          : MonthClose::bonusCaption(),
                                                   r == 1 ? "abc" : "1,5");
        }
        hook.clear();
        QTest::mouseClick(w.BtnCheck, Qt::LeftButton);
        if (expected.isEmpty()) {
            QCOMPARE(hook.texts(), QStringList{TMonthrollForm::checkPassedText()});
            return;
        }
        QCOMPARE(hook.texts(), QStringList{expected.join('\n')});
        hook.clear();
        QTest::mouseClick(w.BtnClose, Qt::LeftButton);
        QCOMPARE(hook.texts(), QStringList{expected.join('\n')});
        QCOMPARE(ReadSysParam(c, "JB_DQNY"), period);
    }
};

QTEST_MAIN(TstMonthroll)
#include "tst_monthroll.moc"
