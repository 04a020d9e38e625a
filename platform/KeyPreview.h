#pragma once

#include <QObject>
#include <functional>

class QWidget;

// A form's key preview: the form sees every key pressed in any of its controls (grids and
// their cell editors included) before the control does. The handler answers true for a
// key it took; the control then never sees it. Keys pressed in other windows (dialogs the
// form opened, popups) are not the form's.
class KeyPreview : public QObject
{
public:
    using Handler = std::function<bool(int key, Qt::KeyboardModifiers modifiers)>;

    KeyPreview(QWidget *form, Handler handler);
    ~KeyPreview() override;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QWidget *m_form;
    Handler m_handler;
};
