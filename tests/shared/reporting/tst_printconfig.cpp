// The layout editor headless: its controls hold the report window's layout, "应用" changes
// exactly what was edited (and survives a save and reload), "取消" changes nothing, the
// column grid's cycles, free lines and texts, and the layouts it refuses to hand over.
#include "KvPrintConfig.h"
#include "KvStringGrid.h"
#include "Messages.h"
#include "Modal.h"
#include "NumberBox.h"
#include "Print.h"
#include "SampleGrid.h"

#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QFontDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTextEdit>
#include <QToolButton>
#include <QtTest>

namespace {

// Builds a grid of data rows by cols columns whose cell text is row times ten plus column, so row
// 3, column 2 reads "32".
ReportGrid makeGrid(int data, int cols = 4)
{
    return sampleGrid(data, cols, [](int i, int c) { return QString::number(i * 10 + c); });
}

// Looks a control up by object name anywhere under parent; when none matches it logs the name and
// returns null.
template <typename T> T *child(QObject *parent, const char *name)
{
    T *w = parent->findChild<T *>(QString::fromLatin1(name));
    if (!w)
        qWarning() << "no control" << name;
    return w;
}

QLineEdit *edit(QObject *parent, const char *name)
{
    return child<QLineEdit>(parent, name);
}

// Types into a box as a user would: the whole text replaced, key by key.
void type(QLineEdit *box, const QString &text)
{
    // Select-all plus Backspace empties the box through key events, so the box's own input checks
    // run as they would for a user; an empty target stops there, and the box may then show "0" in
    // place of nothing.
    box->selectAll();
    QTest::keyClick(box, Qt::Key_Backspace);
    if (!text.isEmpty())
        QTest::keyClicks(box, text);
}

void clickButton(QObject *parent, const char *name)
{
    // The control is found as a QAbstractButton, so the same helper clicks push buttons, tool
    // buttons and check boxes.
    child<QAbstractButton>(parent, name)->click();
}

} // namespace

class TestPrintConfig : public QObject
{
    Q_OBJECT

private:
    // Holds the temporary home directory for the whole run; the layout file and the environment
    // paths set at start both point inside it, so nothing reaches the real user profile.
    QTemporaryDir m_home;
    QString wayFile() const { return m_home.filePath(QStringLiteral("PrintWay.db")); }

    std::unique_ptr<TFrmPrint> makeReport(ReportEdition edition = ReportEdition::Full)
    {
        // The layout store file sits in the temporary home, so a save in one test lands in this
        // run's file only.
        auto frm = std::make_unique<TFrmPrint>(nullptr, edition, wayFile());
        ReportFont title;
        title.Size = 20;
        title.Bold = true;
        // Two heads and one foot are added. Head 0 is the centred bold title with the remark
        // "报表标题", and head 1 is the right-aligned date, which fill later gives a side space.
        frm->AddHead(true, title, 20, 0, AlignCenter, QStringLiteral("标题"),
                     QStringLiteral("报表标题"));
        frm->AddHead(true, ReportFont(), 5, 0, AlignRight, QStringLiteral("日期"));
        frm->AddFoot(true, ReportFont(), 10, 0, AlignCenter, QStringLiteral("第%p页"));
        // Forty data rows of four columns, so the column grid below shows four column rows.
        frm->SetDataSource(makeGrid(40));
        // The module name is the key the tests pass to store().save and store().load.
        frm->ModuleName = QStringLiteral("编辑器");
        frm->Initialize();
        frm->resize(800, 600);
        return frm;
    }

    // A layout with values in every list, some of them with fractions.
    void fill(ReportLayout &l)
    {
        // Values like 12.5, 3.25 and 33.33 carry more decimals than some boxes show, which lets
        // the tests tell a shown value from a kept one.
        ReportSettings &s = l.settings;
        s.PaperWidth = 210.4;
        s.LeftMargin = 12.5;
        s.LineNumber = 25;
        s.PageGridNum = 2;
        s.PageGridSpace = 3.25;
        s.PageSum = true;
        s.PageSumText = QStringLiteral("小计");
        s.PageSumTextCol = 2;
        s.LineColor = 0x0000FF;
        s.LineWidth = 2;
        l.heads[1].LrSpace = 7.5;
        l.cols[1].Width = 33.33;
        l.cols[2].Merge = 1;
        l.cols[3].PageSum = true;
        l.cols[3].Precision = 2;
        // Three free lines. The second has 5.5 as its begin X and 255 as its colour, and later
        // checks follow it after an insert moves it.
        l.lines = {LineRec{true, false, 1, 2, 3, 4, 1, 0},
                   LineRec{false, true, 5.5, 6, 7, 8, 3, 255},
                   LineRec{true, true, 9, 9, 9, 9, 1, 0}};
        TextRec t;
        t.Text = QStringLiteral("备注");
        t.Left = 10.7;
        t.Align = AlignCenter;
        // The three texts are alike except that the last reads "末", so a deletion by index can be
        // told apart.
        l.texts = {t, t, t};
        l.texts[2].Text = QStringLiteral("末");
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_home.isValid());
        // Pointing HOME and the XDG config directory at the temporary folder keeps any settings
        // the dialog writes inside this run.
        qputenv("HOME", m_home.path().toUtf8());
        qputenv("XDG_CONFIG_HOME", m_home.filePath(QStringLiteral(".config")).toUtf8());
    }

    // Every tab shows the layout; "应用" with no edit keeps it exactly, fractions included.
    void controlsHoldTheLayout()
    {
        auto frm = makeReport();
        fill(frm->reportLayout());
        // The copy is taken before the dialog is built, so the final comparison covers both the
        // dialog's construction and the apply.
        const ReportLayout before = frm->reportLayout();
        TFrmKvPrintConfig dlg(frm.get(), frm.get());
        QCOMPARE(edit(&dlg, "EdtPaperWidth")->text(), QStringLiteral("210.4"));
        // Paper height was never set by fill, so the box shows the layout's default.
        QCOMPARE(edit(&dlg, "EdtPaperHeight")->text(), QStringLiteral("297"));
        QCOMPARE(edit(&dlg, "EdtLeftMargin")->text(), QStringLiteral("12.5"));
        QVERIFY(child<QRadioButton>(&dlg, "RdoVertical")->isChecked());
        QCOMPARE(edit(&dlg, "EdtLineNumber")->text(), QStringLiteral("25"));
        QCOMPARE(edit(&dlg, "EdtPageGridNum")->text(), QStringLiteral("2"));
        // The box shows one decimal, so 3.25 reads "3.3"; the unedited value still comes back as
        // 3.25 on apply, as the final comparison proves.
        QCOMPARE(edit(&dlg, "EdtPageGridSpace")->text(), QStringLiteral("3.3"));
        QVERIFY(child<QCheckBox>(&dlg, "ChkPageSum")->isChecked());
        QCOMPARE(edit(&dlg, "EdtPageSumText")->text(), QStringLiteral("小计"));
        QCOMPARE(edit(&dlg, "EdtPageSumTextCol")->text(), QStringLiteral("2"));
        QVERIFY(!child<QCheckBox>(&dlg, "ChkContinue")->isChecked());
        QVERIFY(!edit(&dlg, "EdtContinue")->isEnabled());
        QCOMPARE(edit(&dlg, "EdtLineWidth")->text(), QStringLiteral("2"));
        QCOMPARE(child<QLabel>(&dlg, "LblHeadRemark")->text(), QStringLiteral("报表标题"));
        QCOMPARE(child<QTextEdit>(&dlg, "MemHeadSample")->toPlainText(), QStringLiteral("标题"));
        // The entry text is the number followed by the name, here for head 0's centred alignment.
        QCOMPARE(child<QComboBox>(&dlg, "CmbHeadAlign")->currentText(), QStringLiteral("1 - 居中"));
        QCOMPARE(edit(&dlg, "EdtHeadTopSpace")->text(), QStringLiteral("20"));
        // The free-line and text tabs open on entry 0, whose end Y and left are 4 and 10.7 from
        // fill.
        QCOMPARE(edit(&dlg, "EdtLineIndex")->text(), QStringLiteral("0"));
        QCOMPARE(edit(&dlg, "EdtEndY")->text(), QStringLiteral("4"));
        QCOMPARE(edit(&dlg, "EdtTextLeft")->text(), QStringLiteral("10.7"));
        QCOMPARE(child<QPlainTextEdit>(&dlg, "MemText")->toPlainText(), QStringLiteral("备注"));
        auto *grid = child<TKvStringGrid>(&dlg, "GridCol");
        // One header row plus one row per data column, so four columns give five rows.
        QCOMPARE(grid->RowCount(), 5);
        // Grid cells take the column first, then the row, and row r shows layout column r-1. Row 2
        // is column 1, whose width 33.33 shows as "33.3"; row 4 is column 3, with page sum "是" and
        // precision "2".
        QCOMPARE(grid->Cells(1, 2), QStringLiteral("列1"));
        QCOMPARE(grid->Cells(2, 2), QStringLiteral("33.3"));
        QCOMPARE(grid->Cells(3, 2), QStringLiteral("左对齐"));
        QCOMPARE(grid->Cells(4, 2), QStringLiteral("居中"));
        QCOMPARE(grid->Cells(5, 3), QStringLiteral("向右合并"));
        QCOMPARE(grid->Cells(6, 4), QStringLiteral("是"));
        QCOMPARE(grid->Cells(7, 4), QStringLiteral("2"));
        // Column 0 was never given a precision, so its cell shows -1.
        QCOMPARE(grid->Cells(7, 1), QStringLiteral("-1"));

        // BtnApplyClick returns whether the layout was taken; it is true here, and the layout must
        // still equal the copy.
        QVERIFY(dlg.BtnApplyClick());
        QVERIFY(frm->reportLayout() == before);
    }

    // "应用" takes exactly the edited settings; a save and reload brings them back; "取消"
    // after more edits leaves the report window as it was.
    void applyThenCancel()
    {
        auto frm = makeReport();
        fill(frm->reportLayout());
        ReportLayout expected = frm->reportLayout();
        {
            TFrmKvPrintConfig dlg(frm.get(), frm.get());
            QLineEdit *paperWidth = edit(&dlg, "EdtPaperWidth");
            type(paperWidth, QStringLiteral("6000"));
            // The width box clamps 6000 to its maximum of 5000 and leaves the whole clamped text
            // selected.
            QCOMPARE(paperWidth->text(), QStringLiteral("5000"));
            QCOMPARE(paperWidth->selectedText(), QStringLiteral("5000"));
            type(edit(&dlg, "EdtRightMargin"), QString());
            QCOMPARE(edit(&dlg, "EdtRightMargin")->text(), QStringLiteral("0"));
            type(edit(&dlg, "EdtLineNumber"), QStringLiteral("20"));
            child<QCheckBox>(&dlg, "ChkOverPrint")->click();
            child<QCheckBox>(&dlg, "ChkContinue")->click();
            type(edit(&dlg, "EdtContinue"), QStringLiteral("9"));
            // The continue column box clamps 9 down to 4.
            QCOMPARE(edit(&dlg, "EdtContinue")->text(), QStringLiteral("4"));
            // Head line 1: a minus top space, clamped at -500; centred.
            type(edit(&dlg, "EdtHeadIndex"), QStringLiteral("1"));
            // Switching the head index to 1 loads head 1's values, here the side space fill gave
            // it.
            QCOMPARE(edit(&dlg, "EdtHeadLrSpace")->text(), QStringLiteral("7.5"));
            // A lone minus reads as 0, so the sign goes in front of the digits.
            QLineEdit *topSpace = edit(&dlg, "EdtHeadTopSpace");
            type(topSpace, QStringLiteral("60"));
            QTest::keyClick(topSpace, Qt::Key_Home);
            QTest::keyClick(topSpace, Qt::Key_Minus);
            // Putting the sign in front of existing digits gives -60; appending a 0 then makes
            // -600, which the box clamps to -500.
            QCOMPARE(topSpace->text(), QStringLiteral("-60"));
            QTest::keyClick(topSpace, Qt::Key_End);
            QTest::keyClick(topSpace, Qt::Key_0);
            QCOMPARE(topSpace->text(), QStringLiteral("-500"));
            type(topSpace, QStringLiteral("-"));
            QCOMPARE(topSpace->text(), QStringLiteral("0"));
            // Typing 20 and then the sign at the front leaves -20, the top space expected after
            // apply.
            type(topSpace, QStringLiteral("20"));
            QTest::keyClick(topSpace, Qt::Key_Home);
            QTest::keyClick(topSpace, Qt::Key_Minus);
            auto *align = child<QComboBox>(&dlg, "CmbHeadAlign");
            align->setCurrentIndex(1);
            // setCurrentIndex alone does not emit activated, which Qt sends only for user choices,
            // so the signal is emitted by hand to run the dialog's handler.
            emit align->activated(1);
            // A colour chosen for the table lines is kept as 0x00BBGGRR.
            ModalHook modal([](QDialog *d) {
                auto *colors = qobject_cast<QColorDialog *>(d);
                if (!colors)
                    return int(QDialog::Rejected);
                colors->setCurrentColor(QColor(0x12, 0x34, 0x56));
                return int(QDialog::Accepted);
            });
            clickButton(&dlg, "BtnLineColorTable");
            QCOMPARE(modal.shown, 1);
            // Second free line: its end X.
            type(edit(&dlg, "EdtLineIndex"), QStringLiteral("1"));
            QCOMPARE(edit(&dlg, "EdtBeginX")->text(), QStringLiteral("5.5"));
            // Only the second line's end X changes; its other fields must keep fill's values.
            type(edit(&dlg, "EdtEndX"), QStringLiteral("70"));

            QVERIFY(dlg.BtnApplyClick());
            // The expected layout starts from fill's values and takes only the fields edited
            // above, so any other change made by apply fails the comparison.
            ReportSettings &s = expected.settings;
            s.PaperWidth = 5000;
            s.RightMargin = 0;
            s.LineNumber = 20;
            s.OverPrint = true;
            s.PageContinue = true;
            s.PageContinueCol = 4;
            s.LineColor = 0x563412;
            expected.heads[1].TopSpace = -20;
            expected.heads[1].Align = AlignCenter;
            expected.lines[1].EndX = 70;
            QVERIFY(frm->reportLayout() == expected);
        }

        // The dialog was destroyed at the closing brace; the applied layout is saved under the
        // module name with the key "A".
        QVERIFY(frm->store().save(frm->ModuleName, QStringLiteral("A"), frm->reportLayout()));
        ReportLayout reloaded = frm->reportLayout();
        // Settings, lines and texts are cleared before the load, so equality with the expected
        // layout can only come from the stored copy.
        reloaded.settings = ReportSettings();
        reloaded.lines.clear();
        reloaded.texts.clear();
        QVERIFY(frm->store().load(frm->ModuleName, QStringLiteral("A"), reloaded));
        QVERIFY(reloaded == expected);

        // A second dialog edits every tab, including fonts, lines, texts and the grid, and then
        // cancels.
        TFrmKvPrintConfig dlg(frm.get(), frm.get());
        type(edit(&dlg, "EdtTopMargin"), QStringLiteral("99"));
        child<QRadioButton>(&dlg, "RdoHorizontal")->setChecked(true);
        clickButton(&dlg, "ChkHeadVisible");
        // Accepts each font dialog with a point size of 30, so the font buttons below are answered
        // with a changed font.
        ModalHook fonts([](QDialog *d) {
            auto *f = qobject_cast<QFontDialog *>(d);
            if (!f)
                return int(QDialog::Rejected);
            QFont font = f->currentFont();
            font.setPointSize(30);
            f->setCurrentFont(font);
            return int(QDialog::Accepted);
        });
        clickButton(&dlg, "BtnHeadFontTable");
        clickButton(&dlg, "BtnTextFont");
        clickButton(&dlg, "BtnInsertLine");
        clickButton(&dlg, "BtnDeleteText");
        auto *grid = child<TKvStringGrid>(&dlg, "GridCol");
        // Double-clicking column 3 of row 1 cycles layout column 0's alignment in the grid.
        grid->setCol(3);
        grid->setRow(1);
        dlg.GridColDblClick();
        clickButton(&dlg, "BtnCancal");
        // After the cancel, none of these edits may reach the report window.
        QVERIFY(frm->reportLayout() == expected);
    }

    void columnGridCycles_data()
    {
        QTest::addColumn<int>("col");
        QTest::addColumn<QString>("start");
        QTest::addColumn<QStringList>("steps");
        QTest::newRow("列对齐") << 3 << QStringLiteral("左对齐")
                                << QStringList{QStringLiteral("居中"), QStringLiteral("右对齐"),
                                               QStringLiteral("左对齐")};
        // A value outside the cycle restarts it at the first choice.
        QTest::newRow("列标题 other text")
            << 4 << QStringLiteral("?") << QStringList{QStringLiteral("左对齐")};
        // Merge cycles through right, then down, then back to empty.
        QTest::newRow("合并方式") << 5 << QString()
                                  << QStringList{QStringLiteral("向右合并"),
                                                 QStringLiteral("向下合并"), QString()};
        QTest::newRow("小计") << 6 << QStringLiteral("否")
                              << QStringList{QStringLiteral("是"), QStringLiteral("否")};
    }

    void columnGridCycles()
    {
        QFETCH(int, col);
        QFETCH(QString, start);
        QFETCH(QStringList, steps);
        auto frm = makeReport();
        TFrmKvPrintConfig dlg(frm.get(), frm.get());
        auto *grid = child<TKvStringGrid>(&dlg, "GridCol");
        grid->setCol(col);
        // Row 2 is layout column 1; the start value is written first so each data row begins from
        // a known text.
        grid->setRow(2);
        grid->setCells(col, 2, start);
        for (const QString &step : steps) {
            dlg.GridColDblClick();
            QCOMPARE(grid->Cells(col, 2), step);
        }
    }

    // Precision: a left click raises -1..8 and wraps anything else to -1; a right click lowers
    // 0..9 and wraps anything else to 9. Alignment and merge reach the layout on "应用".
    void precisionAndWidth()
    {
        auto frm = makeReport();
        TFrmKvPrintConfig dlg(frm.get(), frm.get());
        auto *grid = child<TKvStringGrid>(&dlg, "GridCol");
        grid->setCol(7);
        grid->setRow(1);
        const QVector<QPair<QString, QString>> up = {
            {"-1", "0"}, {"8", "9"}, {"9", "-1"}, {"x", "1"}, {"-5", "-1"}};
        for (const auto &[from, to] : up) {
            grid->setCells(7, 1, from);
            dlg.GridColClick();
            QCOMPARE(grid->Cells(7, 1), to);
        }
        const QVector<QPair<QString, QString>> down = {
            {"9", "8"}, {"0", "-1"}, {"-1", "9"}, {"12", "9"}};
        for (const auto &[from, to] : down) {
            grid->setCells(7, 1, from);
            dlg.GridColRightClick();
            QCOMPARE(grid->Cells(7, 1), to);
        }
        // Leaves column 0 at precision 3, which is checked after apply.
        grid->setCells(7, 1, QStringLiteral("3"));

        // The width box follows Up and Down and writes numbers into its cell.
        grid->setCol(2);
        grid->setRow(2);
        // In this edition a single click on a width cell opens the box over it.
        dlg.GridColClick();
        QLineEdit *box = dlg.widthBox();
        QVERIFY(!box->isHidden());
        QTest::keyClick(box, Qt::Key_Up);
        QCOMPARE(grid->Row(), 1);
        // Up on the first row keeps the grid there, since row 0 is the header.
        QTest::keyClick(box, Qt::Key_Up);
        QCOMPARE(grid->Row(), 1);
        box->selectAll();
        QTest::keyClicks(box, QStringLiteral("12.50"));
        // Each key updates the cell at once, and 12.50 is stored as 12.5.
        QCOMPARE(grid->Cells(2, 1), QStringLiteral("12.5"));
        QTest::keyClick(box, Qt::Key_Down);
        QCOMPARE(grid->Row(), 2);
        box->selectAll();
        QTest::keyClicks(box, QStringLiteral("abc"));
        // Text that is not a number becomes 0 in the cell.
        QCOMPARE(grid->Cells(2, 2), QStringLiteral("0"));

        QVERIFY(dlg.BtnApplyClick());
        const QVector<TableColRec> &cols = frm->cols();
        QCOMPARE(cols[0].Width, 12.5);
        QCOMPARE(cols[0].Precision, 3);
        // The width of 0 came from the "abc" entry; the caption on that row was untouched.
        QCOMPARE(cols[1].Width, 0.0);
        QCOMPARE(cols[1].Caption, QStringLiteral("列1"));
    }

    // Lines insert after the current entry; the last deletion disables all but the insert.
    void freeLinesAndTexts()
    {
        auto frm = makeReport();
        fill(frm->reportLayout());
        TFrmKvPrintConfig dlg(frm.get(), frm.get());
        clickButton(&dlg, "BtnInsertLine");
        // The dialog works on its own lines and texts lists, so these checks run before any apply.
        QCOMPARE(dlg.lines.size(), 4);
        QCOMPARE(edit(&dlg, "EdtLineIndex")->text(), QStringLiteral("1"));
        // The new entry gets default values, and the former entries 1 and 2 move to 2 and 3, as
        // their begin X shows.
        QVERIFY(dlg.lines[1] == (LineRec{true, false, 0, 0, 0, 0, 1, 0}));
        QCOMPARE(dlg.lines[2].BeginX, 5.5);
        QCOMPARE(dlg.lines[3].BeginX, 9.0);

        type(edit(&dlg, "EdtTextIndex"), QStringLiteral("2"));
        clickButton(&dlg, "BtnDeleteText");
        QCOMPARE(dlg.texts.size(), 2);
        // Deleting the last entry moves the index to the new last one.
        QCOMPARE(edit(&dlg, "EdtTextIndex")->text(), QStringLiteral("1"));
        clickButton(&dlg, "BtnDeleteText");
        clickButton(&dlg, "BtnDeleteText");
        QVERIFY(dlg.texts.isEmpty());
        for (const char *name : {"EdtTextIndex", "EdtTextLeft", "MemText"})
            QVERIFY(!child<QWidget>(&dlg, name)->isEnabled());
        for (const char *name : {"BtnDeleteText", "BtnTextFont", "ChkTextBack"})
            QVERIFY(!child<QWidget>(&dlg, name)->isEnabled());
        QVERIFY(child<QWidget>(&dlg, "BtnInsertText")->isEnabled());

        clickButton(&dlg, "BtnInsertText");
        QVERIFY(child<QWidget>(&dlg, "MemText")->isEnabled());
        QCOMPARE(dlg.texts.size(), 1);
        const TextRec &t = dlg.texts[0];
        QVERIFY(t.Visible && t.OverPrint && !t.Back);
        QCOMPARE(t.Align, int(AlignLeft));
        QVERIFY(t.Font == ReportFont());
        // Typing into the memo writes the current text entry straight away.
        child<QPlainTextEdit>(&dlg, "MemText")->insertPlainText(QStringLiteral("第%p页"));
        QCOMPARE(dlg.texts[0].Text, QStringLiteral("第%p页"));

        // A colour dialog cancelled leaves the line's colour.
        type(edit(&dlg, "EdtLineIndex"), QStringLiteral("2"));
        ModalHook cancel([](QDialog *) { return int(QDialog::Rejected); });
        clickButton(&dlg, "BtnLineColor");
        // lines[2] is fill's second line, moved there by the insert; its colour 255 stays when the
        // dialog is rejected.
        QCOMPARE(dlg.lines[2].LineColor, 255);

        QVERIFY(dlg.BtnApplyClick());
        // Apply copies the dialog's lists to the report: the inserted line makes four lines, and
        // the one new text replaces the three deleted ones.
        QCOMPARE(frm->reportLayout().lines.size(), 4);
        QCOMPARE(frm->reportLayout().texts.size(), 1);
        QCOMPARE(frm->reportLayout().texts[0].Text, QStringLiteral("第%p页"));
    }

    // A layout the page engine cannot print is refused with a message and changes nothing.
    void applyRefusesUnprintable()
    {
        auto frm = makeReport();
        // With page sum on, a count of 2 data lines per page cannot be printed.
        frm->reportLayout().settings.PageSum = true;
        const ReportLayout before = frm->reportLayout();
        // Collects the messages shown while the dialog runs instead of displaying them.
        MessageHook messages;
        TFrmKvPrintConfig dlg(frm.get(), frm.get());
        type(edit(&dlg, "EdtLineNumber"), QStringLiteral("2"));
        QVERIFY(!dlg.BtnApplyClick());
        QCOMPARE(messages.messages.size(), 1);
        QVERIFY(messages.messages[0].text.contains(QStringLiteral("每页打印数据行数")));
        QVERIFY(frm->reportLayout() == before);

        type(edit(&dlg, "EdtLineNumber"), QStringLiteral("30"));
        auto *grid = child<TKvStringGrid>(&dlg, "GridCol");
        // Setting every width cell to 0 causes the second refusal, this time through the OK
        // button.
        for (int r = 1; r <= 4; ++r)
            grid->setCells(2, r, QStringLiteral("0"));
        clickButton(&dlg, "BtnOk");
        QCOMPARE(messages.messages.size(), 2);
        QVERIFY(messages.messages[1].text.contains(QStringLiteral("宽度都为0")));
        QVERIFY(frm->reportLayout() == before);
        // A refused OK leaves the dialog open, so its result stays Rejected.
        QCOMPARE(dlg.result(), int(QDialog::Rejected));
    }

    // "参数" opens the editor; landscape is applied; the default layout stays the default.
    void landscapeAndDefault()
    {
        auto frm = makeReport();
        frm->reportLayout().settings.DefaultWay = true;
        // Called for each modal shown. The first call is for the report window itself, whose
        // config button opens the editor as a nested modal; the second is for the editor.
        ModalHook modal([&](QDialog *d) {
            if (d == frm.get()) {
                [&] { child<QToolButton>(d, "TbConfig")->click(); }();
                return int(QDialog::Rejected);
            }
            auto *dlg = qobject_cast<TFrmKvPrintConfig *>(d);
            if (!dlg)
                return int(QDialog::Rejected);
            // QVERIFY leaves its function with a plain return on failure, so the checks sit in a
            // lambda returning void inside this one, which returns int.
            [&] {
                auto *def = child<QCheckBox>(dlg, "ChkDefaultWay");
                QVERIFY(def->isChecked());
                QVERIFY(!def->isEnabled());
                child<QRadioButton>(dlg, "RdoHorizontal")->setChecked(true);
                clickButton(dlg, "BtnOk");
            }();
            // The editor's result after BtnOk is handed back as the modal's result.
            return dlg->result();
        });
        frm->ShowModal();
        QCOMPARE(modal.shown, 2);
        QCOMPARE(modal.classNames.value(1), QStringLiteral("TFrmKvPrintConfig"));
        // Horizontal orientation is stored as 1.
        QCOMPARE(frm->reportLayout().settings.Orientation, 1);
        QVERIFY(frm->reportLayout().settings.DefaultWay);
    }

    // The second edition lacks the settings it does not keep; its top spaces take no minus.
    void secondEdition()
    {
        auto frm = makeReport(ReportEdition::Second);
        TFrmKvPrintConfig dlg(frm.get(), frm.get());
        // These controls must not exist at all in this edition, not merely be hidden.
        for (const char *name : {"EdtPageGridNum", "EdtPageGridSpace", "ChkColPrecition",
                                 "ChkPrintZero", "ChkPrintSection", "LblHeadRemark"})
            QVERIFY2(!dlg.findChild<QWidget *>(QString::fromLatin1(name)), name);
        QCOMPARE(child<QCheckBox>(&dlg, "ChkEndPageShowSum")->text(), QStringLiteral("末页打印"));
        QLineEdit *top = edit(&dlg, "EdtHeadTopSpace");
        type(top, QStringLiteral("20"));
        QTest::keyClick(top, Qt::Key_Home);
        QTest::keyClick(top, Qt::Key_Minus);
        // The minus key is refused, so the text stays 20.
        QCOMPARE(top->text(), QStringLiteral("20"));
        // A width cell opens only on a double click.
        auto *grid = child<TKvStringGrid>(&dlg, "GridCol");
        grid->setCol(2);
        grid->setRow(1);
        // Unlike in the full edition, a single click leaves the width box hidden.
        dlg.GridColClick();
        QVERIFY(dlg.widthBox()->isHidden());
        dlg.GridColDblClick();
        QVERIFY(!dlg.widthBox()->isHidden());
    }
};

QTEST_MAIN(TestPrintConfig)
#include "tst_printconfig.moc"
