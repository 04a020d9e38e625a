/*
 * Implements the in-cell line edit, which lives on the grid's viewport and sends input back to the
 * grid. Each user edit is written to the editor cell through SetEditText. ReloadEditorText fills
 * the edit from GetEditMask and GetEditText, while moveTo and hideEditor place it over a cell or
 * give the focus back to the grid. keyPressEvent decides per key whether the grid's gridKeyDown or
 * the line edit handles it. charKey runs gridKeyPress first and then types the character, which a
 * handler may have changed. The first left click after a load selects the whole text, and loss of
 * focus is reported to the grid once QLineEdit has handled it.
 */
#include "KvInplaceEdit.h"

#include "KvGrids.h"
#include "KvKeys.h"

#include <QApplication>
#include <QKeyEvent>
#include <QPointer>

using namespace KvKey;

// Parenting to the viewport puts the editor's geometry in viewport coordinates, the same space as
// CellBounds. ClickFocus keeps Tab focus traversal from landing on it, and it stays hidden until
// moveTo shows it.
TInplaceEdit::TInplaceEdit(TKvCustomGrid *grid) : QLineEdit(grid->viewport()), m_grid(grid)
{
    setObjectName(QStringLiteral("InplaceEdit"));
    setFrame(false);
    setFocusPolicy(Qt::ClickFocus);
    setFont(grid->font());
    hide();
    // The cell follows every change the user makes.
    connect(this, &QLineEdit::textEdited, this, [this](const QString &text) {
        // A negative coordinate means no cell is being edited, so nothing is written.
        const QPoint cell = m_grid->model().editorCell();
        if (cell.x() >= 0 && cell.y() >= 0)
            m_grid->SetEditText(cell.x(), cell.y(), text);
    });
}

// The mask is set before the text so the new text is laid against the new mask rather than the old
// one. Setting m_loaded makes the next left click select all instead of placing the caret.
void TInplaceEdit::ReloadEditorText()
{
    clear();
    const QPoint cell = m_grid->model().editorCell();
    const QString mask = m_grid->GetEditMask(cell.x(), cell.y());
    setInputMask(mask);
    setText(m_grid->GetEditText(cell.x(), cell.y()));
    // 32767 is QLineEdit's default maximum length.
    setMaxLength(32767); // no limit of the grid's own
    m_loaded = true;
}

void TInplaceEdit::EditorBoundsChanged()
{
    setTextMargins(2, 0, 0, 0);
}

// An empty rectangle is a cell that is not on screen, so the editor hides. It takes the focus only
// when the grid itself holds it, and a move that shows a hidden editor always repaints it.
void TInplaceEdit::moveTo(const QRect &rect, bool redraw)
{
    if (rect.isEmpty()) {
        hideEditor();
        return;
    }
    const bool wasHidden = !isVisible();
    setGeometry(rect);
    show();
    EditorBoundsChanged();
    if (redraw || wasHidden)
        update();
    if (m_grid->hasFocus())
        setFocus(Qt::OtherFocusReason);
}

// Hiding a focused widget moves the focus elsewhere, so the grid takes it back explicitly. The
// handingFocus property is set while that happens. The viewport repaints the area the editor
// covered so the cell underneath shows again.
void TInplaceEdit::hideEditor()
{
    if (!isVisible())
        return;
    const bool hadFocus = hasFocus();
    if (hadFocus)
        setProperty("handingFocus", true);
    hide();
    m_grid->viewport()->update(geometry());
    if (hadFocus)
        m_grid->setFocus(Qt::OtherFocusReason);
    setProperty("handingFocus", false);
}

// Puts the caret at the end of the text with nothing selected.
void TInplaceEdit::Deselect()
{
    end(false);
}

// True when the caret is at 0 and nothing or everything is selected. With "abc" and the caret at 0
// this is true; with the caret at 1 it is false.
bool TInplaceEdit::leftSide() const
{
    const int start = selectionStart();
    const int len = text().length();
    const int selLen = selectedText().length();
    return cursorPosition() == 0 && (start <= 0) && (selLen == 0 || selLen == len);
}

// True when the caret and any selection end at the text's end and the selection is empty or whole.
// With "abc" after selectAll (start 0, end 3, caret 3) it is true. With 1..3 selected it is false.
bool TInplaceEdit::rightSide() const
{
    const int len = text().length();
    const int start = hasSelectedText() ? selectionStart() : cursorPosition();
    const int selEnd = hasSelectedText() ? selectionEnd() : cursorPosition();
    return cursorPosition() == len && selEnd == len && (start == 0 || start == selEnd);
}

// Accepting ShortcutOverride for Enter and Esc keeps a dialog's default button and shortcuts from
// taking them. With goTabs, Tab is sent straight to keyPressEvent, because QWidget::event would
// otherwise use it to move the focus.
bool TInplaceEdit::event(QEvent *event)
{
    const bool tabs = m_grid->Options() & goTabs;
    if (event->type() == QEvent::ShortcutOverride &&
        claimedByGrid(static_cast<QKeyEvent *>(event))) {
        event->accept();
        return true;
    }
    if (event->type() == QEvent::KeyPress) {
        auto *ke = static_cast<QKeyEvent *>(event);
        if (tabs && (ke->key() == Qt::Key_Tab || ke->key() == Qt::Key_Backtab)) {
            keyPressEvent(ke);
            return true;
        }
    }
    return QLineEdit::event(event);
}

// Sorts each key between the grid and the line edit. Vertical moves and Esc always go to the grid.
// Left, Home, Right and End go to the grid only with goAlwaysShowEditor, and then only with Ctrl
// or with the caret at that edge of the text. Insert goes to the grid without modifiers, so
// Shift+Insert and Ctrl+Insert stay with the edit. Tab goes unless Alt is held, and Delete only
// with Ctrl.
void TInplaceEdit::keyPressEvent(QKeyEvent *event)
{
    event->accept();
    m_loaded = false;
    QPointer<TInplaceEdit> self(this);
    int key = fromQt(event->key());
    const Qt::KeyboardModifiers shift = modifiers(event);
    const bool ctrl = shift & Qt::ControlModifier;
    const bool forward = m_grid->Options() & goAlwaysShowEditor;
    bool toGrid = false;
    switch (key) {
    case VK_UP:
    case VK_DOWN:
    case VK_PRIOR:
    case VK_NEXT:
    case VK_ESCAPE:
        toGrid = true;
        break;
    case VK_INSERT:
        toGrid = !(shift & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier));
        break;
    case VK_LEFT:
    case VK_HOME:
        toGrid = forward && (ctrl || leftSide());
        break;
    case VK_RIGHT:
    case VK_END:
        toGrid = forward && (ctrl || rightSide());
        break;
    case VK_TAB:
        toGrid = !(shift & Qt::AltModifier);
        break;
    case VK_DELETE:
        toGrid = ctrl;
        break;
    default:
        break;
    }
    if (toGrid) {
        m_grid->gridKeyDown(key, shift);
        key = 0;
    } else if (key != 0) {
        if (m_grid->OnKeyDown)
            m_grid->OnKeyDown(m_grid, key, shift);
        if (key == VK_F2) {
            Deselect();
            return;
        }
    }
    // A grid handler may have destroyed the editor, and the QPointer detects that.
    if (!self)
        return;

    const QString text = event->text();
    const QChar ch = text.isEmpty() ? QChar() : text.at(0);
    // Printable characters plus Backspace, Tab, Enter and Esc count as characters; DEL does not.
    const bool isChar = !ch.isNull() && ch != QChar(0x7f) &&
                        (ch.unicode() >= 32 || ch == QChar(8) || ch == QChar(9) ||
                         ch == QChar(13) || ch == QChar(27));
    if (isChar) {
        charKey(event);
        return;
    }
    // Keys without a character: the edit's own handling unless already taken.
    if (!toGrid && (key != 0 || fromQt(event->key()) == 0))
        QLineEdit::keyPressEvent(event);
}

void TInplaceEdit::charKey(QKeyEvent *event)
{
    m_loaded = false;
    QPointer<TInplaceEdit> self(this);
    const QString text = event->text();
    // The caller passes only events whose text is not empty.
    QChar ch = text.at(0);
    const QChar original = ch;
    m_grid->gridKeyPress(ch);
    if (!self || ch.isNull())
        return;
    switch (ch.unicode()) {
    // Tab and Esc never reach the edit's text.
    case 9:
    case 27:
        return;
    case 13:
        // Enter toggles between the whole text selected and the caret at its end.
        if (hasSelectedText() && selectedText().length() == QLineEdit::text().length())
            Deselect();
        else
            selectAll();
        return;
    default:
        break;
    }
    // The grid's key press may have hidden the editor, and a hidden editor takes no typing.
    if (!isVisible())
        return;
    if (ch == original) {
        QLineEdit::keyPressEvent(event);
    } else {
        // If a handler turned 'a' into 'A', this event carries 'A' with no key code, so the edit
        // inserts 'A'.
        QKeyEvent changed(QEvent::KeyPress, 0, event->modifiers(), QString(ch));
        QLineEdit::keyPressEvent(&changed);
    }
}

void TInplaceEdit::keyReleaseEvent(QKeyEvent *event)
{
    int key = fromQt(event->key());
    // Only keys with a virtual-key number are reported, with the grid as sender.
    if (m_grid->OnKeyUp && key != 0)
        m_grid->OnKeyUp(m_grid, key, modifiers(event));
    QLineEdit::keyReleaseEvent(event);
}

void TInplaceEdit::mousePressEvent(QMouseEvent *event)
{
    // A click on the editor soon after the click that opened it counts as a double click.
    if (event->button() == Qt::LeftButton && gridClickTime.isValid() &&
        gridClickTime.elapsed() < QApplication::doubleClickInterval()) {
        gridClickTime.invalidate();
        if (m_grid->OnDblClick)
            m_grid->OnDblClick(m_grid);
    }
    // A click on an editor just loaded, or one that brings the keyboard back from another
    // control, reaches the cell as any other way onto it does: its text selected, so that
    // what is typed replaces it. From then on a click places the caret as in any edit.
    if (event->button() == Qt::LeftButton && (m_loaded || !hasFocus())) {
        // m_enteringClick makes the move and release of this press do nothing, so they cannot
        // change the selection just made.
        m_loaded = false;
        m_enteringClick = true;
        setFocus(Qt::MouseFocusReason);
        selectAll();
        return;
    }
    QLineEdit::mousePressEvent(event);
}

void TInplaceEdit::mouseMoveEvent(QMouseEvent *event)
{
    if (!m_enteringClick)
        QLineEdit::mouseMoveEvent(event);
}

void TInplaceEdit::mouseReleaseEvent(QMouseEvent *event)
{
    if (m_enteringClick) {
        m_enteringClick = false;
        return;
    }
    QLineEdit::mouseReleaseEvent(event);
}

void TInplaceEdit::mouseDoubleClickEvent(QMouseEvent *event)
{
    // Reports the double click to the grid first, then lets QLineEdit select the word under the
    // mouse.
    if (m_grid->OnDblClick)
        m_grid->OnDblClick(m_grid);
    QLineEdit::mouseDoubleClickEvent(event);
}

void TInplaceEdit::wheelEvent(QWheelEvent *event)
{
    // Wheel steps scroll the grid rather than the edit.
    m_grid->wheelEvent(event);
}

void TInplaceEdit::focusOutEvent(QFocusEvent *event)
{
    QLineEdit::focusOutEvent(event);
    m_grid->editorFocusOut(event);
}
