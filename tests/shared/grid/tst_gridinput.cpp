// Keyboard, mouse and the in-cell editor, driven headless through QTest events.
#include "KvInplaceEdit.h"
#include "KvKeys.h"
#include "KvStringGrid.h"

#include <QApplication>
#include <QDialog>
#include <QInputMethodEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

// Each test gets a fresh dialog from init holding the grid, a line edit that focus can move to,
// and a default OK button whose clicks are counted. Tests compare that count with zero to show
// that Return and Enter stay inside the grid.
class TestGridInput : public QObject
{
    Q_OBJECT

    QDialog *window = nullptr;
    TKvStringGrid *grid = nullptr;
    // Taking focus here moves it out of the grid, so the grid's editor ends editing as it would
    // when the user leaves the grid.
    QLineEdit *other = nullptr;
    QPushButton *okButton = nullptr;
    // Reset in init, because the same test object runs every test and the count would otherwise
    // carry over from the last one.
    int okClicks = 0;

    // Mouse events are sent to the viewport at the middle of the cell's CellRect, so a click lands
    // inside the cell whatever the column widths.
    QPoint centre(int col, int row) const { return grid->CellRect(col, row).center(); }
    // Can be null until the grid has made an editor, which is why tests that may run before that
    // check editor() && ... first.
    TInplaceEdit *editor() const { return grid->InplaceEditor(); }
    // Focus only moves within an active window, and the QTRY checks on hasFocus depend on it. A
    // QVERIFY failing here returns from this helper only.
    void activate()
    {
        window->show();
        QApplication::setActiveWindow(window);
        QVERIFY(QTest::qWaitForWindowActive(window));
    }
    // An editing grid whose editor is always shown, as in the slip windows.
    void makeEntryGrid()
    {
        // goAlwaysShowEditor keeps the in-cell editor shown on the current cell, unlike goEditing
        // alone, where it opens on a key or a click.
        grid->setOptions(grid->Options() | goEditing | goAlwaysShowEditor);
        // Formats by column index: 0 and 1 hold text, and 2 holds numbers to two decimals, as the
        // tests on column 2 show with values such as "2.00".
        grid->AssignColProperty({QStringLiteral("S"), QStringLiteral("S"), QStringLiteral("2")});
        grid->setFocus();
        // The editor appears and takes focus after setFocus returns, so the check polls instead of
        // testing once.
        QTRY_VERIFY(editor() && editor()->isVisible() && editor()->hasFocus());
    }

private slots:
    void init()
    {
        // Made without a parent; cleanup deletes it, and every widget below is its child, so each
        // test starts from a new grid.
        window = new QDialog;
        window->resize(600, 400);
        grid = new TKvStringGrid(window);
        grid->setObjectName(QStringLiteral("Grid"));
        grid->setGeometry(10, 10, 420, 200);
        other = new QLineEdit(window);
        other->setObjectName(QStringLiteral("Other"));
        other->setGeometry(10, 250, 100, 24);
        okButton = new QPushButton(QStringLiteral("OK"), window);
        okButton->setGeometry(200, 250, 80, 24);
        // As the default button it would be clicked by a Return that reached the dialog.
        okButton->setDefault(true);
        okClicks = 0;
        connect(okButton, &QPushButton::clicked, this, [this] { ++okClicks; });
        activate();
    }
    void cleanup()
    {
        delete window;
        window = nullptr;
    }

    void typingUpdatesCellOnEveryKeystroke()
    {
        makeEntryGrid();
        int exits = 0;
        // Counts how often the grid reports leaving; moving focus to the line edit below must
        // raise it exactly once.
        grid->OnExit = [&](QObject *sender) {
            QCOMPARE(sender, grid);
            ++exits;
        };
        // Column 2 has the two-decimal format, so each keystroke is stored rounded.
        grid->setCol(2);
        QTRY_VERIFY(editor()->hasFocus());
        // A decimal beyond the column's two is taken, and the cell holds the value rounded.
        const QStringList typed{"2", "2.", "2.3", "2.34", "2.345"};
        const QStringList stored{"2.00", "2.00", "2.30", "2.34", "2.35"};
        for (int i = 0; i < typed.size(); ++i) {
            // Each prefix adds one character, so the click sends its last one. For example, "2.34"
            // to "2.345" sends '5', after which the cell holds "2.35".
            QTest::keyClick(editor(), typed.at(i).back().toLatin1());
            QCOMPARE(grid->Cells(2, 1), stored.at(i));
            QCOMPARE(editor()->text(), typed.at(i)); // the editor keeps what was typed
        }
        // Leaving the grid commits the editor: the cell keeps "2.35", and the editor's own "2.345"
        // is replaced by the stored text.
        other->setFocus();
        QTRY_VERIFY(other->hasFocus());
        QCOMPARE(grid->Cells(2, 1), QStringLiteral("2.35"));
        QCOMPARE(editor()->text(), QStringLiteral("2.35")); // what was typed reads as stored
        QCOMPARE(exits, 1);
    }

    void movingOntoAFilledCellNeverRewritesIt()
    {
        // Written while column 2 still has no format, so the cell holds "7" and not "7.00"; moving
        // onto it must show and keep it as written.
        grid->setCells(2, 1, QStringLiteral("7")); // stored before the format is set
        grid->setCells(2, 2, QStringLiteral("1.5"));
        makeEntryGrid();
        grid->setCol(2);
        QCOMPARE(editor()->text(), QStringLiteral("7"));
        QTest::keyClick(editor(), Qt::Key_Down);
        QCOMPARE(grid->Row(), 2);
        QCOMPARE(editor()->text(), QStringLiteral("1.5"));
        // Moving off and back again loads both cells but writes neither: "7" is not turned into
        // "7.00".
        QTest::keyClick(editor(), Qt::Key_Up);
        QCOMPARE(grid->Cells(2, 1), QStringLiteral("7"));
        QCOMPARE(grid->Cells(2, 2), QStringLiteral("1.5"));
    }

    void rightAtTheEndMovesToTheNextCell()
    {
        grid->setCells(1, 1, QStringLiteral("ab"));
        makeEntryGrid();
        QCOMPARE(grid->Col(), 1);
        // With the whole text selected the caret counts as being at the right side, so Right
        // leaves the cell.
        QTest::keyClick(editor(), Qt::Key_Right); // all selected: the right side
        QCOMPARE(grid->Col(), 2);
        QTest::keyClick(editor(), Qt::Key_Left); // empty cell: the left side
        QCOMPARE(grid->Col(), 1);
        QCOMPARE(editor()->selectedText(), QStringLiteral("ab"));
        // End and Home act on the caret only when it is not already at that side; here they jump
        // to the last column (4) and to the first (1).
        QTest::keyClick(editor(), Qt::Key_End); // End at the right side goes to the last column
        QCOMPARE(grid->Col(), 4);
        QTest::keyClick(editor(), Qt::Key_Home);
        QCOMPARE(grid->Col(), 1);
        // Clears the selection and puts the caret between 'a' and 'b', so Right moves the caret
        // first and leaves the cell only on the next press.
        editor()->setCursorPosition(1);
        QTest::keyClick(editor(), Qt::Key_Right); // inside the text: moves the caret
        QCOMPARE(grid->Col(), 1);
        QCOMPARE(editor()->cursorPosition(), 2);
        QTest::keyClick(editor(), Qt::Key_Right);
        QCOMPARE(grid->Col(), 2);
    }

    void enterReachesOnKeyDownAndNeverTheDialog()
    {
        makeEntryGrid();
        QList<int> keys;
        // Keys arrive as KvKey codes: letters in upper case, and both Return and Enter as
        // VK_RETURN, as the list below expects.
        grid->OnKeyDown = [&](QObject *sender, int &key, Qt::KeyboardModifiers) {
            QCOMPARE(sender, grid);
            keys << key;
        };
        QTest::keyClicks(editor(), QStringLiteral("ab"));
        QTest::keyClick(editor(), Qt::Key_Return);
        QTest::keyClick(editor(), Qt::Key_Enter);
        QCOMPARE(keys, QList<int>({'A', 'B', KvKey::VK_RETURN, KvKey::VK_RETURN}));
        // No click and a result of 0 show the dialog neither pressed its default button nor
        // closed.
        QCOMPARE(okClicks, 0);
        QVERIFY(window->isVisible());
        QCOMPARE(window->result(), 0);
        QCOMPARE(editor()->text(), QStringLiteral("ab"));
        QCOMPARE(grid->Cells(1, 1), QStringLiteral("ab"));
        // Enter toggles between all selected and the caret at the end.
        QTest::keyClick(editor(), Qt::Key_Return);
        QCOMPARE(editor()->selectedText(), QStringLiteral("ab"));
        QTest::keyClick(editor(), Qt::Key_Return);
        QVERIFY(!editor()->hasSelectedText());
        // Esc changes nothing and closes nothing.
        QTest::keyClick(editor(), Qt::Key_Escape);
        QCOMPARE(keys.last(), int(KvKey::VK_ESCAPE));
        QVERIFY(window->isVisible());
        QCOMPARE(editor()->text(), QStringLiteral("ab"));
        QCOMPARE(grid->Cells(1, 1), QStringLiteral("ab"));
    }

    // Without goAlwaysShowEditor the grid starts with no editor shown, and it must open one
    // itself.
    void enterOnGridWithoutEditorTogglesIt()
    {
        grid->setOptions(grid->Options() | goEditing);
        grid->setCells(1, 1, QStringLiteral("old"));
        grid->setFocus();
        QTRY_VERIFY(grid->hasFocus());
        QVERIFY(!editor() || !editor()->isVisible());
        // Typing a digit opens the editor with the digit replacing the text.
        QTest::keyClick(grid, Qt::Key_5);
        QVERIFY(editor() && editor()->isVisible());
        QCOMPARE(editor()->text(), QStringLiteral("5"));
        QCOMPARE(grid->Cells(1, 1), QStringLiteral("5"));
        // Return in the editor stores and hides it; Return on the grid then shows it again, and
        // neither reaches the OK button.
        QTest::keyClick(editor(), Qt::Key_Return); // stores and hides
        QVERIFY(!editor()->isVisible());
        QTest::keyClick(grid, Qt::Key_Return); // shows again
        QVERIFY(editor()->isVisible());
        QCOMPARE(okClicks, 0);
    }

    void inputMethodTextGoesThroughTheEditor()
    {
        grid->setOptions(grid->Options() | goEditing);
        grid->setFocus();
        QTRY_VERIFY(grid->hasFocus());
        // Without this attribute the platform sends no input-method events to the grid, so
        // composed text could never reach it.
        QVERIFY(grid->testAttribute(Qt::WA_InputMethodEnabled));
        QInputMethodEvent compose;
        compose.setCommitString(QStringLiteral("金戒指"));
        // Sent to the grid, not the editor: the grid must open its editor on cell (1,1) and pass
        // the committed text through it.
        QCoreApplication::sendEvent(grid, &compose);
        QVERIFY(editor() && editor()->isVisible());
        QCOMPARE(editor()->text(), QStringLiteral("金戒指"));
        QCOMPARE(grid->Cells(1, 1), QStringLiteral("金戒指"));
    }

    void commitEditorTakesPendingText()
    {
        makeEntryGrid();
        grid->setCol(2);
        QTest::keyClicks(editor(), QStringLiteral("4"));
        // setText skips the key handling that stores each keystroke, so the cell still holds what
        // came from "4" until CommitEditor reads the editor.
        editor()->setText(QStringLiteral("4.5")); // a change not yet stored
        grid->CommitEditor();
        QCOMPARE(grid->Cells(2, 1), QStringLiteral("4.50"));
    }

    // A command commits the open editor: the editor then shows what the cell stores.
    void commitShowsWhatTheCellStores_data()
    {
        QTest::addColumn<QString>("format");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("stored");
        // A number column takes what text it can read as a number and stores 0 in the column's
        // format when it can read none. A comma is not taken as a decimal point, so "1,5" also
        // becomes "0.00".
        QTest::newRow("text in a number column") << "2" << "abc" << "0.00";
        QTest::newRow("comma") << "2" << "1,5" << "0.00";
        QTest::newRow("number") << "2" << "9.7" << "9.70";
        // "N" stores "9.7g" as "0" with no decimals, while a text column "S" stores what was typed
        // unchanged.
        QTest::newRow("general") << "N" << "9.7g" << "0";
        QTest::newRow("text column") << "S" << "9.7g" << "9.7g";
    }
    void commitShowsWhatTheCellStores()
    {
        QFETCH(QString, format);
        QFETCH(QString, typed);
        QFETCH(QString, stored);
        makeEntryGrid();
        // ColProperty returns the formats by reference, so this changes column 2's format after
        // makeEntryGrid has set it.
        grid->ColProperty()[2] = format;
        grid->setCol(2);
        QTest::keyClicks(editor(), typed);
        QCOMPARE(editor()->text(), typed);
        grid->CommitEditor();
        QCOMPARE(grid->Cells(2, 1), stored);
        // After the commit the editor shows the stored text in place of what was typed, and it
        // stays open.
        QCOMPARE(editor()->text(), stored);
        QVERIFY(editor()->isVisible());
    }

    // Every way onto another cell loads the editor there with its text selected: what is
    // typed next replaces it.
    void newCellLoadsWithTextSelected_data()
    {
        QTest::addColumn<QString>("way");
        for (const char *way : {"Down", "Tab", "click", "program"})
            QTest::newRow(way) << way;
    }
    void newCellLoadsWithTextSelected()
    {
        QFETCH(QString, way);
        grid->setOptions(grid->Options() | goTabs);
        makeEntryGrid();
        // Written after the formats are set, so cell (2,2) stores "6.00" as the check below
        // expects.
        grid->setCells(2, 2, QStringLiteral("6"));
        grid->setCells(1, 2, QStringLiteral("ab"));
        // Walks through (1,2) and (2,2) and leaves the current cell at (2,1), the start for every
        // way.
        grid->setCol(1);
        grid->setRow(2);
        grid->setCol(2);
        grid->setRow(1);
        // Puts the caret at the end and clears the selection, so a selection seen after the move
        // can only come from loading the new cell.
        editor()->end(false);
        QVERIFY(!editor()->hasSelectedText());
        if (way == "Down") {
            QTest::keyClick(editor(), Qt::Key_Down);
        } else if (way == "Tab") {
            // The Tab case starts from (1,2) instead, so that Tab lands on (2,2) like the other
            // ways.
            grid->setCol(1);
            grid->setRow(2);
            editor()->end(false);
            QTest::keyClick(editor(), Qt::Key_Tab);
        } else if (way == "click") {
            QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, centre(2, 2));
        } else {
            grid->setRow(2);
        }
        QCOMPARE(grid->model().current(), QPoint(2, 2));
        QTRY_VERIFY(editor()->hasFocus());
        QCOMPARE(editor()->selectedText(), QStringLiteral("6.00"));
        // The typed "7" replaces the selected "6.00" instead of being added to it.
        QTest::keyClicks(editor(), QStringLiteral("7"));
        QCOMPARE(editor()->text(), QStringLiteral("7"));
        QCOMPARE(grid->Cells(2, 2), QStringLiteral("7.00"));
    }

    // F2 puts the caret at the end of the editor's text with nothing selected, whether it
    // opens the editor or finds it open: what is typed next is added to the text.
    void f2PutsTheCaretAtTheEnd_data()
    {
        QTest::addColumn<bool>("alwaysShown");
        QTest::newRow("opens the editor") << false;
        QTest::newRow("editor open") << true;
    }
    void f2PutsTheCaretAtTheEnd()
    {
        QFETCH(bool, alwaysShown);
        // This first write happens before the formats are set; the write after setCol stores it
        // again as "6.00".
        grid->setCells(2, 1, QStringLiteral("6"));
        if (alwaysShown) {
            makeEntryGrid();
        } else {
            grid->setOptions(grid->Options() | goEditing);
            grid->AssignColProperty(
                {QStringLiteral("S"), QStringLiteral("S"), QStringLiteral("2")});
            grid->setFocus();
            QTRY_VERIFY(grid->hasFocus());
        }
        grid->setCol(2);
        grid->setCells(2, 1, QStringLiteral("6"));
        // With the editor always shown F2 goes to it, otherwise to the grid, which must open the
        // editor.
        QTest::keyClick(alwaysShown ? static_cast<QWidget *>(editor()) : grid, Qt::Key_F2);
        QVERIFY(editor() && editor()->isVisible());
        QTRY_VERIFY(editor()->hasFocus());
        QCOMPARE(editor()->text(), QStringLiteral("6.00"));
        QVERIFY(!editor()->hasSelectedText());
        // 4 is the length of "6.00": the caret sits after the last character.
        QCOMPARE(editor()->cursorPosition(), 4);
        // A third decimal added is taken and rounded to the column's two in the cell.
        QTest::keyClicks(editor(), QStringLiteral("5"));
        QCOMPARE(editor()->text(), QStringLiteral("6.005"));
        QCOMPARE(grid->Cells(2, 1), QStringLiteral("6.01"));
    }

    void programWriteShowsInOpenEditor()
    {
        makeEntryGrid();
        grid->setCol(2);
        grid->setCells(2, 1, QStringLiteral("9"));
        QCOMPARE(editor()->text(), QStringLiteral("9.00"));
    }

    void keyboardMovesCurrentCell()
    {
        // Rows 0 and column 0 are headers, since the current cell starts at (1,1), so Ctrl+End
        // below reaches (4,49).
        grid->setRowCount(50);
        grid->setFocus();
        QTRY_VERIFY(grid->hasFocus());
        QTest::keyClick(grid, Qt::Key_Down);
        QTest::keyClick(grid, Qt::Key_Right);
        QCOMPARE(grid->model().current(), QPoint(2, 2));
        // Shift with Right extends the selection from (2,2) to (3,2) instead of only moving.
        QTest::keyClick(grid, Qt::Key_Right, Qt::ShiftModifier); // the selection grows
        QCOMPARE(grid->Selection(), QRect(QPoint(2, 2), QPoint(3, 2)));
        QTest::keyClick(grid, Qt::Key_End);
        QCOMPARE(grid->Col(), 4);
        QTest::keyClick(grid, Qt::Key_Home);
        QCOMPARE(grid->Col(), 1);
        QTest::keyClick(grid, Qt::Key_End, Qt::ControlModifier);
        QCOMPARE(grid->model().current(), QPoint(4, 49));
        // Reaching the last row also scrolls it into view.
        QVERIFY(grid->TopRow() > 40);
        QTest::keyClick(grid, Qt::Key_Home, Qt::ControlModifier);
        QCOMPARE(grid->model().current(), QPoint(1, 1));
        QTest::keyClick(grid, Qt::Key_PageDown);
        QVERIFY(grid->Row() > 2);
        // PageDown leaves the new current row as the top visible row.
        QCOMPARE(grid->TopRow(), grid->Row());
    }

    void tabWrapsWithGoTabs()
    {
        grid->setOptions(grid->Options() | goTabs);
        grid->setFocus();
        QTRY_VERIFY(grid->hasFocus());
        // From the last column, Tab with goTabs wraps to column 1 of the next row, and Backtab
        // wraps back; focus never leaves the grid.
        grid->setCol(4);
        QTest::keyClick(grid, Qt::Key_Tab);
        QCOMPARE(grid->model().current(), QPoint(1, 2));
        QTest::keyClick(grid, Qt::Key_Backtab, Qt::ShiftModifier);
        QCOMPARE(grid->model().current(), QPoint(4, 1));
        QVERIFY(grid->hasFocus());
    }

    void rowSelectGrid()
    {
        // In row-select mode Right and Left move by rows, and End and Home go to the last and
        // first rows (9 and 1 of 10).
        grid->setOptions(grid->Options() | goRowSelect);
        grid->setRowCount(10);
        int dbl = 0;
        grid->OnDblClick = [&](QObject *) { ++dbl; };
        grid->setFocus();
        QTRY_VERIFY(grid->hasFocus());
        QTest::keyClick(grid, Qt::Key_Right);
        QCOMPARE(grid->Row(), 2);
        QCOMPARE(grid->Col(), 1);
        QTest::keyClick(grid, Qt::Key_Left);
        QCOMPARE(grid->Row(), 1);
        QTest::keyClick(grid, Qt::Key_End);
        QCOMPARE(grid->Row(), 9);
        QTest::keyClick(grid, Qt::Key_Home);
        QCOMPARE(grid->Row(), 1);
        // The first click selects row 2; the double click is counted once, and the selection
        // covers columns 1 to 4 of that row.
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, centre(2, 2));
        QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, centre(2, 2));
        QCOMPARE(dbl, 1);
        QCOMPARE(grid->Row(), 2);
        QCOMPARE(grid->Selection(), QRect(QPoint(1, 2), QPoint(4, 2)));
    }

    void columnSizingByDraggingTheLine()
    {
        grid->setOptions(grid->Options() | goColSizing);
        QWidget *vp = grid->viewport();
        // Hovering near a column line with goColSizing on must show the split cursor before any
        // button is pressed.
        QMouseEvent hover(QEvent::MouseMove, QPointF(129, 10), vp->mapToGlobal(QPointF(129, 10)),
                          Qt::NoButton, Qt::NoButton, Qt::NoModifier);
        QCoreApplication::sendEvent(vp, &hover);
        QCOMPARE(vp->cursor().shape(), Qt::SplitHCursor);
        // A press on the line enters gsColSizing; the release sets the width and returns to
        // gsNormal.
        QTest::mousePress(vp, Qt::LeftButton, {}, QPoint(129, 10));
        QCOMPARE(grid->GridState(), gsColSizing);
        QTest::mouseMove(vp, QPoint(160, 10));
        QTest::mouseRelease(vp, Qt::LeftButton, {}, QPoint(160, 10));
        QCOMPARE(grid->ColWidths(1), 95);
        QCOMPARE(grid->GridState(), gsNormal);
        // Less than 2 pixels leaves the width.
        const int boundary = grid->CellRect(1, 0).right() + 1;
        // The drag ends at x 66, and the width must stay 95.
        QTest::mousePress(vp, Qt::LeftButton, {}, QPoint(boundary, 10));
        QTest::mouseMove(vp, QPoint(66, 10));
        QTest::mouseRelease(vp, Qt::LeftButton, {}, QPoint(66, 10));
        QCOMPARE(grid->ColWidths(1), 95);
    }

    void columnMoveCarriesTexts()
    {
        grid->setOptions(grid->Options() | goColMoving);
        // Six columns, with cells c1 to c5 in row 2 of columns 1 to 5.
        grid->setColCount(6);
        for (int c = 1; c < 6; ++c)
            grid->setCells(c, 2, QStringLiteral("c%1").arg(c));
        QList<QPair<int, int>> moves;
        grid->OnColumnMoved = [&](QObject *, int from, int to) { moves << qMakePair(from, to); };
        QWidget *vp = grid->viewport();
        // A press on the header cell of column 1 (row 0) starts a move instead of a selection.
        QTest::mousePress(vp, Qt::LeftButton, {}, centre(1, 0));
        QCOMPARE(grid->GridState(), gsColMoving);
        QTest::mouseMove(vp, centre(3, 0)); // over the header the timer moves the drop place
        // The drop place moves on a timer while the mouse is over the header, so the test waits
        // for it before releasing.
        QTest::qWait(200);
        QTest::mouseRelease(vp, Qt::LeftButton, {}, centre(3, 0));
        // One move from 1 to 3: c1 lands in column 3, and c2 and c3 each shift one column left.
        QCOMPARE(moves, (QList<QPair<int, int>>{{1, 3}}));
        QCOMPARE(grid->Cells(3, 2), QStringLiteral("c1"));
        QCOMPARE(grid->Cells(1, 2), QStringLiteral("c2"));
        QCOMPARE(grid->Cells(2, 2), QStringLiteral("c3"));
    }

    void draggingBelowTheGridScrollsByTimer()
    {
        grid->setRowCount(100);
        QWidget *vp = grid->viewport();
        QTest::mousePress(vp, Qt::LeftButton, {}, centre(1, 2));
        QCOMPARE(grid->GridState(), gsSelecting);
        const int top = grid->TopRow();
        // The bottom edge of the viewport; holding the button there lets the timer scroll the grid
        // and extend the selection.
        QTest::mouseMove(vp, QPoint(centre(1, 2).x(), vp->height() - 1));
        QTest::qWait(400);
        QTest::mouseRelease(vp, Qt::LeftButton, {}, QPoint(centre(1, 2).x(), vp->height() - 1));
        QVERIFY(grid->TopRow() > top);
        QVERIFY(grid->Selection().bottom() > 8);
        // Scrolling while selecting grows the selection past row 8 but leaves the current row at
        // 2, where the press was.
        QCOMPARE(grid->Row(), 2);
    }

    void clickShowsEditorOnCurrentCell()
    {
        grid->setOptions(grid->Options() | goEditing);
        grid->setCells(2, 2, QStringLiteral("x"));
        int clicks = 0;
        grid->OnClick = [&](QObject *) { ++clicks; };
        // The first click only makes (2,2) current; a second click on the current cell opens the
        // editor. Each click reaches OnClick.
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, centre(2, 2));
        QCOMPARE(grid->model().current(), QPoint(2, 2));
        QVERIFY(!editor() || !editor()->isVisible());
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, centre(2, 2));
        QVERIFY(editor() && editor()->isVisible());
        QCOMPARE(editor()->text(), QStringLiteral("x"));
        QCOMPARE(clicks, 2);
    }

    void wheelMovesCurrentRow()
    {
        grid->setRowCount(20);
        // An angle delta of -120 is one notch down, which moves the current row by one, from 1 to
        // 2.
        QWheelEvent down(QPointF(50, 50), grid->mapToGlobal(QPoint(50, 50)), QPoint(),
                         QPoint(0, -120), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        QCoreApplication::sendEvent(grid->viewport(), &down);
        QCOMPARE(grid->Row(), 2);
    }
};

// The widget tests need a QApplication, which QTEST_MAIN creates, unlike the GUI-less main of the
// file above.
QTEST_MAIN(TestGridInput)
#include "tst_gridinput.moc"
