#include "KeyPreview.h"

#include <QApplication>
#include <QKeyEvent>
#include <QWidget>

KeyPreview::KeyPreview(QWidget *form, Handler handler)
    : QObject(form), m_form(form), m_handler(std::move(handler))
{
    // Keys go to the focused control first; only the application sees them before it.
    qApp->installEventFilter(this);
}

KeyPreview::~KeyPreview()
{
    if (qApp)
        qApp->removeEventFilter(this);
}

bool KeyPreview::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() != QEvent::KeyPress || !watched->isWidgetType())
        return false;
    auto *target = static_cast<QWidget *>(watched);
    // isAncestorOf stops at window borders, so dialogs and popups stay their own.
    if (target != m_form && !m_form->isAncestorOf(target))
        return false;
    if (!m_form->isVisible() || !m_form->isEnabled())
        return false;
    auto *key = static_cast<QKeyEvent *>(event);
    if (!m_handler(key->key(), key->modifiers()))
        return false;
    key->accept();
    return true;
}
