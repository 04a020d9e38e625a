#include "Ropwin.h"

#include <QFontMetrics>
#include <QGuiApplication>
#include <QImage>
#include <QKeyEvent>
#include <QPainter>
#include <QScreen>
#include <QTimer>

namespace {

QString joined(const QStringList &lines)
{
    return lines.join(QLatin1Char('\n'));
}

// The shadow pattern: rows alternately 0xAA and 0x55 ANDed onto what lies beneath, so every
// pixel whose x + y is odd turns black and the others stay as they are.
QBrush shadowBrush()
{
    QImage tile(8, 8, QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x)
            tile.setPixel(x, y, (x + y) % 2 ? qRgba(0, 0, 0, 255) : qRgba(0, 0, 0, 0));
    return QBrush(tile);
}

// Where a compositor shows the screen through a see-through window, nothing needs grabbing.
bool composited()
{
    return QGuiApplication::platformName().startsWith(QLatin1String("wayland"));
}

} // namespace

TRopInst::TRopInst(QWidget *owner)
    : QDialog(owner, Qt::Dialog | Qt::FramelessWindowHint | Qt::NoDropShadowWindowHint)
{
    // FormCreate
    setObjectName(QStringLiteral("TRopInst"));
    setWindowTitle(QStringLiteral("提示窗"));
    // No background of its own: unpainted parts show what lies beneath.
    setAttribute(Qt::WA_TranslucentBackground);
    setAttribute(Qt::WA_NoSystemBackground);
    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    Timer1->setSingleShot(true);
    connect(Timer1, &QTimer::timeout, this, [this] { Timer1Timer(); });
}

TRopInst::~TRopInst() = default;

QRect TRopInst::placement(QSize text, QSize screen, int xPos, int yPos)
{
    const int left = xPos != 0 ? xPos : (screen.width() - text.width()) / 2;
    const int top = yPos != 0 ? yPos : (screen.height() - text.height()) / 2;
    return QRect(left, top, text.width() + 40, text.height() + 30);
}

void TRopInst::FitToText()
{
    const QScreen *screen = QGuiApplication::primaryScreen();
    const QSize screenSize = screen ? screen->geometry().size() : QSize(0, 0);
    // Measured without word wrap: the widest line and the height of all lines.
    const QRect text = QFontMetrics(font()).boundingRect(
        QRect(0, 0, 0, 0), Qt::AlignLeft | Qt::AlignTop, joined(Lines));
    const QRect bounds = placement(text.size(), screenSize, xPos, yPos);
    setGeometry(bounds);
    if (screen && !composited())
        m_beneath = const_cast<QScreen *>(screen)->grabWindow(0, bounds.x(), bounds.y(),
                                                              bounds.width(), bounds.height());
    if (TimeClose > 0) {
        Timer1->setInterval(TimeClose);
        Timer1->start();
    }
}

void TRopInst::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    FormPaint(painter);
}

void TRopInst::FormPaint(QPainter &painter)
{
    const int cw = width();
    const int ch = height();
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    if (!m_beneath.isNull())
        painter.drawPixmap(0, 0, m_beneath);
    else
        painter.fillRect(rect(), Qt::transparent);
    painter.setCompositionMode(QPainter::CompositionMode_SourceOver);

    // Body: the brush inside a black frame of width 2, from (1, 1) to (cw - 16, ch - 16).
    painter.setPen(QPen(Qt::black, 2));
    painter.setBrush(Brush);
    painter.drawRect(QRect(QPoint(1, 1), QPoint(cw - 17, ch - 17)));

    // Text: transparent, left and top aligned, never wrapped.
    painter.setPen(palette().color(QPalette::WindowText));
    painter.setFont(font());
    painter.drawText(QRect(QPoint(6, 6), QPoint(cw - 22, ch - 22)), Qt::AlignLeft | Qt::AlignTop,
                     joined(Lines));

    // Shadow: the bottom band and the right band; the top-right and bottom-left corners
    // stay unpainted.
    painter.setBrushOrigin(0, 0);
    const QBrush shadow = shadowBrush();
    painter.fillRect(QRect(16, ch - 16, cw - 16, 16), shadow);
    painter.fillRect(QRect(cw - 16, 16, 16, ch), shadow);
}

void TRopInst::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Every click anywhere on the screen reaches the notice.
    grabMouse();
    m_captured = true;
}

void TRopInst::keyPressEvent(QKeyEvent *)
{
    done(Accepted);
}

void TRopInst::mousePressEvent(QMouseEvent *)
{
    done(Accepted);
}

void TRopInst::closeEvent(QCloseEvent *event)
{
    FormClose();
    QDialog::closeEvent(event);
}

void TRopInst::done(int result)
{
    FormClose();
    QDialog::done(result);
}

void TRopInst::FormClose()
{
    Timer1->stop();
    if (m_captured) {
        releaseMouse();
        m_captured = false;
    }
}
