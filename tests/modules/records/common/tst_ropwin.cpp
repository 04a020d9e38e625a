#include "Messages.h"
#include "Modal.h"
#include "Troppop.h"

#include <QtTest>

// The popup help notice: placement, painting, and closing on a key, a click or its timer.
class TstRopwin : public QObject
{
    Q_OBJECT
private slots:
    void placement_data()
    {
        QTest::addColumn<QSize>("text");
        QTest::addColumn<int>("xPos");
        QTest::addColumn<int>("yPos");
        QTest::addColumn<QRect>("bounds");
        const QSize screen(800, 600);
        QTest::newRow("centred by the text's size")
            << QSize(101, 51) << 0 << 0 << QRect(349, 274, 141, 81);
        QTest::newRow("x centred, y given") << QSize(100, 50) << 0 << 7 << QRect(350, 7, 140, 80);
        QTest::newRow("x given, y centred") << QSize(100, 50) << 9 << 0 << QRect(9, 275, 140, 80);
        QTest::newRow("wider than the screen")
            << QSize(1001, 20) << 0 << 0 << QRect(-100, 290, 1041, 50);
    }
    void placement()
    {
        QFETCH(QSize, text);
        QFETCH(int, xPos);
        QFETCH(int, yPos);
        QFETCH(QRect, bounds);
        QCOMPARE(TRopInst::placement(text, QSize(800, 600), xPos, yPos), bounds);
    }

    void emptyLines()
    {
        MessageHook messages;
        ModalHook modal([](QDialog *d) {
            d->reject();
            return d->result();
        });
        TRopWin rop;
        rop.Execute();
        QCOMPARE(messages.messages.size(), 1);
        QCOMPARE(messages.messages.first().text, QStringLiteral("The Lines is empty"));
        QCOMPARE(messages.messages.first().caption, QStringLiteral("Error"));
        QCOMPARE(modal.shown, 0);
    }

    // Each showing is a fresh notice, sized by its text (a line break makes a new line, a
    // long line is not wrapped), and ends on any key, any click or its timer.
    void closes_data()
    {
        QTest::addColumn<QString>("way");
        QTest::newRow("key") << "key";
        QTest::newRow("click") << "click";
        QTest::newRow("timer") << "timer";
    }
    void closes()
    {
        QFETCH(QString, way);
        MessageHook messages;
        TRopWin rop;
        rop.Lines = QStringList{"F1  help", QString(200, 'w')};
        rop.TimeClose = way == "timer" ? 50 : 0;
        rop.yPos = 3;
        QRect bounds;
        bool timerRunning = false;
        ModalHook modal([&](QDialog *d) -> int {
            auto *inst = static_cast<TRopInst *>(d);
            bounds = inst->geometry();
            timerRunning = inst->Timer1->isActive();
            if (way == "key")
                QTest::keyClick(d, Qt::Key_Shift);
            else if (way == "click")
                QTest::mouseClick(d, Qt::RightButton, {}, QPoint(2, 2));
            else
                (void)QTest::qWaitFor([d] { return !d->isVisible(); }, 2000);
            return d->result();
        });
        rop.Execute();
        QCOMPARE(modal.shown, 1);
        QVERIFY(messages.messages.isEmpty());
        QVERIFY(!rop.instance());
        QCOMPARE(timerRunning, way == "timer");
        const QFontMetrics fm(rop.Font);
        QCOMPARE(bounds.y(), 3);
        QCOMPARE(bounds.width(), fm.horizontalAdvance(QString(200, 'w')) + 40);
        QVERIFY(bounds.height() >= 2 * fm.height() + 30);
    }

    // The body in its frame, the checkerboard shadow over what lies beneath, and the two
    // corners left as they are.
    void paints()
    {
        TRopInst inst;
        inst.Lines = QStringList{"x"};
        inst.resize(100, 80);
        QPixmap beneath(100, 80);
        beneath.fill(Qt::blue);
        inst.setBeneath(beneath);
        const QImage img = inst.grab().toImage();
        const QRgb blue = qRgb(0, 0, 255);
        QCOMPARE(img.pixel(95, 3) & 0xffffff, blue & 0xffffff); // top-right corner
        QCOMPARE(img.pixel(3, 75) & 0xffffff, blue & 0xffffff); // bottom-left corner
        QCOMPARE(img.pixel(50, 40) & 0xffffff, qRgb(255, 255, 255) & 0xffffff); // body
        // Bottom band: x + y odd is black, even is what lies beneath.
        QCOMPARE(img.pixel(41, 70) & 0xffffff, 0u);
        QCOMPARE(img.pixel(40, 70) & 0xffffff, blue & 0xffffff);
        // Right band.
        QCOMPARE(img.pixel(90, 41) & 0xffffff, 0u);
        QCOMPARE(img.pixel(91, 41) & 0xffffff, blue & 0xffffff);
    }
};

QTEST_MAIN(TstRopwin)
#include "tst_ropwin.moc"
