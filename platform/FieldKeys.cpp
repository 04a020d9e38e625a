/*
 * Handles a form's field keys through one event filter and a hash of rules keyed by the watched
 * object. add stores a rule under the field and, for an editable combo box, also under its line
 * edit, because that is where the keys arrive; adding the same field again replaces its rule.
 * eventFilter first swallows Enter in ShortcutOverride, even for Ignore fields, so the dialog's
 * default button never fires. It then acts on plain KeyPress events by moving focus or calling the
 * stored action. The filter object is a child of the form and lives as long as it does.
 */
#include "FieldKeys.h"

#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QWidget>

FieldKeys::FieldKeys(QWidget *form) : QObject(form) {}

void FieldKeys::add(QWidget *field, Enter enter, std::function<void()> action, bool arrows)
{
    const Rule rule{field, enter, std::move(action), arrows};
    m_rules.insert(field, rule);
    field->installEventFilter(this);
    // An editable drop-down takes its keys in its own line edit.
    if (auto *combo = qobject_cast<QComboBox *>(field); combo && combo->lineEdit()) {
        m_rules.insert(combo->lineEdit(), rule);
        combo->lineEdit()->installEventFilter(this);
    }
}

void FieldKeys::moveFocus(QWidget *from, bool forward)
{
    QWidget *window = from->window();
    QWidget *w = from;
    // Walks the focus chain to the first control in the same window that is enabled, visible and
    // takes Tab focus, skipping controls that only proxy focus; coming back to from means there is
    // none, and focus stays put.
    for (;;) {
        w = forward ? w->nextInFocusChain() : w->previousInFocusChain();
        if (w == from)
            return;
        if (w->window() == window && w->isEnabled() && w->isVisibleTo(window) &&
            (w->focusPolicy() & Qt::TabFocus) && !w->focusProxy())
            break;
    }
    w->setFocus(forward ? Qt::TabFocusReason : Qt::BacktabFocusReason);
}

bool FieldKeys::eventFilter(QObject *watched, QEvent *event)
{
    const auto it = m_rules.constFind(watched);
    if (it == m_rules.cend())
        return false;
    const Rule &rule = it.value();
    if (event->type() == QEvent::ShortcutOverride) {
        // Keep Enter away from the dialog's default button.
        auto *key = static_cast<QKeyEvent *>(event);
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            event->accept();
            return true;
        }
        return false;
    }
    if (event->type() != QEvent::KeyPress)
        return false;
    auto *key = static_cast<QKeyEvent *>(event);
    // Any modifier other than the keypad flag, such as Shift or Ctrl, leaves the key to the field.
    if (key->modifiers() & ~Qt::KeypadModifier)
        return false;
    switch (key->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter: {
        if (rule.enter == Enter::Ignore)
            return false;
        if (rule.enter == Enter::Next || rule.enter == Enter::NextThenAction)
            moveFocus(rule.field, true);
        if ((rule.enter == Enter::Action || rule.enter == Enter::NextThenAction) && rule.action) {
            const auto action = rule.action; // the action may close and free the form
            action();
        }
        // Enter is consumed even when the rule has no action to run.
        return true;
    }
    case Qt::Key_Down:
        if (!rule.arrows)
            return false;
        moveFocus(rule.field, true);
        return true;
    case Qt::Key_Up:
        if (!rule.arrows)
            return false;
        moveFocus(rule.field, false);
        return true;
    default:
        return false;
    }
}
