#pragma once

#include <QBrush>
#include <QDialog>
#include <QPixmap>
#include <QStringList>

class QTimer;

// The popup help notice itself: a borderless window that draws its lines on a framed body
// with a checkerboard shadow to the right and below. Where it does not paint, what lies
// beneath it stays visible. Any key, any mouse click (the mouse is captured while it is
// shown) or its close time ends it. Made by TRopWin::Execute for one showing.
class TRopInst : public QDialog
{
    Q_OBJECT
public:
    explicit TRopInst(QWidget *owner = nullptr);
    ~TRopInst() override;

    QStringList Lines;
    QBrush Brush = QBrush(Qt::white);
    int xPos = 0;
    int yPos = 0;
    int TimeClose = 0;
    QTimer *Timer1 = nullptr;

    // Places the notice after its text: centred on the screen by the text's size unless
    // xPos or yPos give the edge, 40 pixels wider and 30 higher than the text.
    void FitToText();
    // Bounds for a text of `text` size on a screen of `screen` size. Each coordinate is
    // decided on its own; the halving truncates toward zero.
    static QRect placement(QSize text, QSize screen, int xPos, int yPos);

    // What lies beneath the notice, painted where the notice leaves its area unpainted when
    // no compositor shows the screen through a see-through window.
    void setBeneath(const QPixmap &beneath) { m_beneath = beneath; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void done(int result) override;

private:
    void FormPaint(QPainter &painter);
    void FormClose();
    void Timer1Timer() { done(Accepted); }

    QPixmap m_beneath;
    bool m_captured = false;
};
