#pragma once

// An edit for a whole number with an up-down beside it (the copies and scale boxes of the
// print dialogs, the number fields of the layout editor). Only digits are typed; a value
// above the maximum or below the minimum is replaced by that bound and selected whole,
// otherwise the text is rewritten from the value with the caret at its end.

#include <QWidget>

class QLineEdit;
class QToolButton;

class NumberBox : public QWidget
{
    Q_OBJECT
public:
    // `name` names the edit ("EdtCopies"); the up-down is "UD" + the rest ("UDCopies").
    NumberBox(const QString &name, int minimum, int maximum, int value, QWidget *parent = nullptr);

    int value() const { return m_position; }
    void setValue(int value);
    int minimum() const { return m_min; }
    int maximum() const { return m_max; }
    // New bounds; the position is clamped into them and written back.
    void setRange(int minimum, int maximum);
    // Lets a minus sign be typed (boxes whose range goes below 0).
    void setAcceptMinus(bool accept);
    QLineEdit *edit() const { return m_edit; }

    // The up-down's arrows: one step up or down, written into the edit.
    void stepUp();
    void stepDown();

Q_SIGNALS:
    // The user changed the value: typed into the edit or clicked an arrow.
    void edited(int value);

private:
    void textEdited(const QString &text);

    QLineEdit *m_edit;
    QToolButton *m_up;
    QToolButton *m_down;
    int m_min, m_max, m_position;
};
