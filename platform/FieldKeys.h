#pragma once

#include <QHash>
#include <QObject>
#include <functional>

class QWidget;

// The designed field keys of the system's dialogs: Enter and Down move to the next
// control in tab order, Up to the previous one; a field may run an action on Enter
// instead of moving on (or after moving on).
class FieldKeys : public QObject
{
public:
    enum class Enter
    {
        Next,
        Action,
        NextThenAction,
        Ignore
    };

    explicit FieldKeys(QWidget *form);
    // Handles the keys of `field`. With arrows false, Up and Down stay the field's own.
    void add(QWidget *field, Enter enter = Enter::Next, std::function<void()> action = {},
             bool arrows = true);

    // Moves the focus from `from` to the next (or previous) control that takes Tab focus.
    static void moveFocus(QWidget *from, bool forward);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    struct Rule
    {
        QWidget *field = nullptr;
        Enter enter = Enter::Next;
        std::function<void()> action;
        bool arrows = true;
    };
    QHash<QObject *, Rule> m_rules;
};
