/*
 * Sizes and places top-level windows inside their screen's available area, allowing for the window
 * manager's frame. apply places a window at once with the best frame it knows. It then installs,
 * once per window, a Refit event filter that places the window again on Show, Move or Resize
 * whenever the measured frame has changed. filling and fitting hold the rectangle arithmetic that
 * both paths share.
 */
#include "ScreenFit.h"

#include <QApplication>
#include <QEvent>
#include <QPointer>
#include <QScreen>
#include <QVariant>
#include <QWidget>
#include <QWindow>

namespace {

// The frame of a window: its own once it is shown, else that of a window already shown
// (the window manager gives every window of the application the same decoration).
QMargins frameOf(const QWidget *window)
{
    // Margins are the distances between client and frame edges; a frame (0,0)-(809,629) round a
    // client (4,24)-(805,625) gives 4, 24, 4, 4.
    const auto margins = [](const QWidget *w) {
        const QRect frame = w->frameGeometry(), client = w->geometry();
        return QMargins(client.left() - frame.left(), client.top() - frame.top(),
                        frame.right() - client.right(), frame.bottom() - client.bottom());
    };
    if (window->isVisible())
        return margins(window);
    // A hidden window has no frame yet, so a visible decorated window lends its own; frameless,
    // popup and tooltip windows are skipped. Without one the margins are empty.
    for (const QWidget *w : QApplication::topLevelWidgets())
        if (w != window && w->isVisible() && !(w->windowFlags() & Qt::FramelessWindowHint) &&
            w->windowType() != Qt::Popup && w->windowType() != Qt::ToolTip)
            return margins(w);
    return {};
}

QRect availableOf(const QWidget *window)
{
    // An empty rectangle, when there is no screen at all, makes callers skip placement.
    const QScreen *screen = window->screen();
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    return screen ? screen->availableGeometry() : QRect();
}

// Applies the placement again once the window manager has put its frame round the window,
// whose size is known only then.
class Refit : public QObject
{
public:
    Refit(QWidget *window, bool filling) : QObject(window), m_window(window), m_filling(filling)
    {
        window->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // m_tries caps re-placement at three passes; the event is never consumed.
        if (watched == m_window && m_tries > 0 &&
            (event->type() == QEvent::Show || event->type() == QEvent::Move ||
             event->type() == QEvent::Resize)) {
            const QMargins frame = frameOf(m_window);
            // Acting only on a changed frame keeps the Move and Resize caused by setGeometry from
            // starting another pass.
            if (m_window->isVisible() && frame != m_applied) {
                --m_tries;
                m_applied = frame;
                place(m_window, m_filling, frame);
            }
        }
        return false;
    }

public:
    static void place(QWidget *window, bool filling, const QMargins &frame)
    {
        const QRect available = availableOf(window);
        if (available.isEmpty())
            return;
        const QRect client = filling ? ScreenFit::filling(available, frame)
                                     : ScreenFit::fitting(window->geometry(), available, frame);
        // A layout asking for more than the screen holds gives way.
        window->setMinimumSize(window->minimumSize().boundedTo(client.size()));
        window->setGeometry(client);
    }

    QPointer<QWidget> m_window;
    bool m_filling;
    QMargins m_applied;
    int m_tries = 3;
};

void apply(QWidget *window, bool filling)
{
    const QMargins frame = frameOf(window);
    Refit::place(window, filling, frame);
    // The property marks a window that already has a Refit, so later calls add no second filter;
    // the filter keeps the filling mode of the first call.
    static const char *watched = "quendalScreenFit";
    if (!window->property(watched).toBool()) {
        window->setProperty(watched, true);
        auto *refit = new Refit(window, filling);
        // Starting from the frame just used means the filter acts only when the real frame turns
        // out different.
        refit->m_applied = frame;
    }
}

} // namespace

namespace ScreenFit {

QRect filling(const QRect &available, const QMargins &frame)
{
    // For example, available (0,0) sized 1920×1040 less margins 4, 24, 4, 4 gives a client at
    // (4,24) sized 1912×1012.
    return available.marginsRemoved(frame);
}

QRect fitting(const QRect &client, const QRect &available, const QMargins &frame)
{
    // The size is bounded first, and then the rectangle is moved in. With a room spanning x from 4
    // to 1915, a client at left 1800 that is 300 wide moves right to 1915, so its left becomes
    // 1616.
    const QRect room = available.marginsRemoved(frame);
    QRect r(client.topLeft(), client.size().boundedTo(room.size()));
    if (r.right() > room.right())
        r.moveRight(room.right());
    if (r.bottom() > room.bottom())
        r.moveBottom(room.bottom());
    if (r.left() < room.left())
        r.moveLeft(room.left());
    if (r.top() < room.top())
        r.moveTop(room.top());
    return r;
}

void fill(QWidget *window)
{
    apply(window, true);
}

void fit(QWidget *window)
{
    apply(window, false);
}

void centre(QWidget *dialog)
{
    const QRect available = availableOf(dialog);
    // Only the client size is centred; a dialog larger than the area starts above or left of it.
    if (!available.isEmpty())
        dialog->move(available.center() - dialog->rect().center());
}

} // namespace ScreenFit
