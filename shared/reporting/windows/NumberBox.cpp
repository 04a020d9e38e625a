/*
 * A whole-number entry made of a line edit and two auto-repeating arrow buttons, keeping an int
 * position inside a minimum and a maximum. Typing goes to textEdited and the arrows go to stepUp
 * and stepDown. Each of these clamps the value, rewrites the edit from it and emits edited.
 * setValue and setRange clamp and rewrite without emitting anything.
 */
#include "NumberBox.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QRegularExpressionValidator>
#include <QToolButton>
#include <QVBoxLayout>

NumberBox::NumberBox(const QString &name, int minimum, int maximum, int value, QWidget *parent)
    : QWidget(parent), m_min(minimum), m_max(maximum), m_position(value)
{
    m_edit = new QLineEdit(this);
    m_edit->setObjectName(name);
    m_edit->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), m_edit));
    m_up = new QToolButton(this);
    m_down = new QToolButton(this);
    // mid(3) drops the first three characters: "EdtCopies" gives "UDCopies", and the arrows become
    // "UDCopiesUp" and "UDCopiesDown".
    const QString ud = QStringLiteral("UD") + name.mid(3);
    m_up->setObjectName(ud + QStringLiteral("Up"));
    m_down->setObjectName(ud + QStringLiteral("Down"));
    m_up->setArrowType(Qt::UpArrow);
    m_down->setArrowType(Qt::DownArrow);
    m_up->setAutoRepeat(true);
    m_down->setAutoRepeat(true);
    setObjectName(ud);

    auto *arrows = new QVBoxLayout;
    arrows->setContentsMargins(0, 0, 0, 0);
    arrows->setSpacing(0);
    arrows->addWidget(m_up);
    arrows->addWidget(m_down);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    row->addWidget(m_edit, 1);
    row->addLayout(arrows);

    m_edit->setText(QString::number(value));
    connect(m_edit, &QLineEdit::textEdited, this, &NumberBox::textEdited);
    connect(m_up, &QToolButton::clicked, this, &NumberBox::stepUp);
    connect(m_down, &QToolButton::clicked, this, &NumberBox::stepDown);
}

void NumberBox::setValue(int value)
{
    // With range 1..99, setValue(150) stores and shows 99 and emits no signal.
    m_position = qBound(m_min, value, m_max);
    m_edit->setText(QString::number(m_position));
}

void NumberBox::setRange(int minimum, int maximum)
{
    m_min = minimum;
    // A maximum below the minimum is raised to it, so setRange(5, 2) gives 5..5, and setValue then
    // pulls the position into the new bounds.
    m_max = qMax(minimum, maximum);
    setValue(m_position);
}

void NumberBox::setAcceptMinus(bool accept)
{
    m_edit->setValidator(new QRegularExpressionValidator(
        QRegularExpression(accept ? QStringLiteral("-?[0-9]*") : QStringLiteral("[0-9]*")),
        m_edit));
}

void NumberBox::stepUp()
{
    // setValue bounds the step, so at the maximum a click leaves the value as it was but still
    // emits edited.
    setValue(m_position + 1);
    emit edited(m_position);
}

void NumberBox::stepDown()
{
    setValue(m_position - 1);
    emit edited(m_position);
}

void NumberBox::textEdited(const QString &text)
{
    bool ok = false;
    const qlonglong typed = text.toLongLong(&ok);
    // Empty or unparsable text counts as 0, so with a minimum of 1, clearing the edit snaps it
    // back to 1.
    const qlonglong v = ok ? typed : 0;
    // The comparison is done in qlonglong, so a digit run longer than an int still clamps. With
    // range 1..999, typing "1500" becomes 999, selected whole so that the next key replaces it.
    if (v > m_max || v < m_min) {
        m_position = v > m_max ? m_max : m_min;
        m_edit->setText(QString::number(m_position));
        m_edit->selectAll();
        emit edited(m_position);
        return;
    }
    m_position = int(v);
    m_edit->setText(QString::number(m_position));
    // Leading zeros vanish here ("007" becomes "7"), and the caret goes back to the end.
    m_edit->setCursorPosition(int(m_edit->text().size()));
    emit edited(m_position);
}
