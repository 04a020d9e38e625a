#include "Application.h"
#include "Gbk.h"
#include "Messages.h"
#include "Modal.h"
#include "NumberFormat.h"
#include "Registry.h"

#include <QDialog>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QStandardPaths>
#include <QtTest>
#include <cmath>
#include <limits>

class TstPlatform : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }

    void formatNumber_data()
    {
        QTest::addColumn<double>("value");
        QTest::addColumn<int>("decimals");
        QTest::addColumn<QString>("expected");
        QTest::newRow("tie up") << 2.345 << 2 << "2.35";
        QTest::newRow("tie negative") << -2.345 << 2 << "-2.35";
        QTest::newRow("tie to integer") << 0.5 << 0 << "1";
        QTest::newRow("tie 2.5") << 2.5 << 0 << "3";
        QTest::newRow("tie 1.005") << 1.005 << 2 << "1.01";
        QTest::newRow("below tie") << 2.344 << 2 << "2.34";
        QTest::newRow("padding") << 3.0 << 3 << "3.000";
        QTest::newRow("carry") << 9.995 << 2 << "10.00";
        QTest::newRow("negative zero") << -0.001 << 2 << "0.00";
        QTest::newRow("zero") << 0.0 << 2 << "0.00";
        QTest::newRow("small") << 0.000123 << 4 << "0.0001";
        QTest::newRow("small tie") << 0.00005 << 4 << "0.0001";
        QTest::newRow("far below") << 0.0000001 << 2 << "0.00";
        QTest::newRow("large") << 1234567.891 << 2 << "1234567.89";
        QTest::newRow("big exponent") << 1e20 << 0 << "100000000000000000000";
        QTest::newRow("no decimals") << 12.49 << 0 << "12";
    }
    void formatNumber()
    {
        QFETCH(double, value);
        QFETCH(int, decimals);
        QFETCH(QString, expected);
        QCOMPARE(::formatNumber(value, decimals), expected);
    }
    void formatNumberRefusesNonFinite()
    {
        QVERIFY_THROWS_EXCEPTION(std::invalid_argument,
                                 ::formatNumber(std::numeric_limits<double>::quiet_NaN(), 2));
        QVERIFY_THROWS_EXCEPTION(std::invalid_argument,
                                 ::formatNumber(std::numeric_limits<double>::infinity(), 2));
    }
    void parseNumber()
    {
        bool ok = false;
        QCOMPARE(::parseNumber(" 1.5 ", &ok), 1.5);
        QVERIFY(ok);
        QCOMPARE(::parseNumber("1,5", &ok), 0.0);
        QVERIFY(!ok);
        QCOMPARE(::parseNumber("1,000", &ok), 0.0);
        QVERIFY(!ok);
        QCOMPARE(::parseNumber("-2.5e3", &ok), -2500.0);
        QVERIFY(ok);
        QCOMPARE(::parseNumber("abc", &ok), 0.0);
        QVERIFY(!ok);
        ::parseNumber("inf", &ok);
        QVERIFY(!ok);
    }

    void gbk_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("bytes");
        QTest::addColumn<int>("cut");
        QTest::addColumn<QString>("left");
        QTest::newRow("ascii") << "abc" << 3 << 2 << "ab";
        QTest::newRow("chinese") << QString::fromUtf8("管理员") << 6 << 6
                                 << QString::fromUtf8("管理员");
        QTest::newRow("split char dropped")
            << QString::fromUtf8("a管理") << 5 << 4 << QString::fromUtf8("a管");
        QTest::newRow("empty") << "" << 0 << 3 << "";
    }
    void gbk()
    {
        QFETCH(QString, text);
        QFETCH(int, bytes);
        QFETCH(int, cut);
        QFETCH(QString, left);
        QCOMPARE(Gbk::byteLength(text), bytes);
        QCOMPARE(Gbk::leftBytes(text, cut), left);
    }

    void registryKeepsValuesOwnerOnly()
    {
        Registry reg(QStringLiteral("Software\\Zorrel\\Quendal\\ServerConfig"));
        QFile::remove(reg.filePath());
        QVERIFY(reg.filePath().endsWith(QStringLiteral("/Zorrel/Quendal.ini")));
        QVERIFY(!reg.valueExists(QStringLiteral("ServerName")));
        QCOMPARE(reg.readString(QStringLiteral("ServerName"), QStringLiteral(".")),
                 QStringLiteral("."));
        reg.writeString(QStringLiteral("LoginPass"), QStringLiteral("secret"));
        reg.writeInteger(QStringLiteral("Width"), 42);
        const auto perms = QFile::permissions(reg.filePath());
        QVERIFY(perms.testFlag(QFileDevice::ReadOwner) && perms.testFlag(QFileDevice::WriteOwner));
        const QFileDevice::Permissions others = QFileDevice::ReadGroup | QFileDevice::WriteGroup |
                                                QFileDevice::ExeGroup | QFileDevice::ReadOther |
                                                QFileDevice::WriteOther | QFileDevice::ExeOther;
        QVERIFY(!(perms & others));
        Registry again(QStringLiteral("Software\\Zorrel\\Quendal\\ServerConfig"));
        QCOMPARE(again.readString(QStringLiteral("LoginPass")), QStringLiteral("secret"));
        QCOMPARE(again.readInteger(QStringLiteral("Width")), 42);
        // Another key path of the same file keeps its own values.
        Registry other(QStringLiteral("Software\\Zorrel\\Quendal\\Other"));
        QVERIFY(!other.valueExists(QStringLiteral("LoginPass")));
        again.deleteValue(QStringLiteral("LoginPass"));
        QVERIFY(!reg.valueExists(QStringLiteral("LoginPass")));
    }

    // A write that cannot reach the file fails loudly instead of passing as saved (here a
    // folder stands where the file should be, which holds for root too).
    void registryWriteFailureRaises()
    {
        Registry reg(QStringLiteral("Software\\Zorrel\\Unwritable\\Key"));
        QFile::remove(reg.filePath());
        QVERIFY(QDir().mkpath(reg.filePath()));
        QVERIFY_THROWS_EXCEPTION(std::runtime_error,
                                 reg.writeString(QStringLiteral("A"), QStringLiteral("b")));
        QVERIFY(!reg.valueExists(QStringLiteral("A")));
        QVERIFY(QDir(reg.filePath()).removeRecursively());
        reg.writeString(QStringLiteral("A"), QStringLiteral("b"));
        QCOMPARE(reg.readString(QStringLiteral("A")), QStringLiteral("b"));
        QFile::remove(reg.filePath());
    }

    void messageHookRecordsAndAnswers()
    {
        MessageHook hook;
        hook.answers.enqueue(Messages::IdNo);
        QCOMPARE(Messages::messageBox(QStringLiteral("是否退出系统"), QStringLiteral("提示窗"),
                                      Messages::MbYesNo),
                 int(Messages::IdNo));
        QCOMPARE(
            Messages::messageBox(QStringLiteral("again"), QStringLiteral("c"), Messages::MbYesNo),
            int(Messages::IdYes));
        Messages::showMessage(QStringLiteral("note"));
        QString value = QStringLiteral("old");
        QVERIFY(!Messages::inputQuery(QStringLiteral("c"), QStringLiteral("p"), value, true));
        QCOMPARE(value, QStringLiteral("old"));
        hook.inputs.enqueue(QStringLiteral("typed"));
        QVERIFY(Messages::inputQuery(QStringLiteral("c"), QStringLiteral("p"), value));
        QCOMPARE(value, QStringLiteral("typed"));
        QCOMPARE(hook.messages.size(), 5);
        QCOMPARE(hook.messages.at(0).caption, QStringLiteral("提示窗"));
        QCOMPARE(hook.messages.at(2).kind, QStringLiteral("show"));
    }

    // Notices and error boxes carry the application's title; window captions stay as they
    // are (Qt's display name would be appended to every caption on X11).
    void applicationTitleIsTheNoticeCaption()
    {
        MessageHook hook;
        Application::setTitle(QStringLiteral("珠宝生产加工管理"));
        Messages::showMessage(QStringLiteral("note"));
        Messages::showError(QStringLiteral("boom"));
        QCOMPARE(hook.messages.at(0).caption, QStringLiteral("珠宝生产加工管理"));
        QCOMPARE(hook.messages.at(1).caption, QStringLiteral("珠宝生产加工管理"));
        QVERIFY(QGuiApplication::applicationDisplayName() != QStringLiteral("珠宝生产加工管理"));
        Application::setTitle(QString());
    }

    void modalHookDrivesDialogs()
    {
        QDialog dlg;
        dlg.setObjectName("Dlg");
        auto *edit = new QLineEdit(&dlg);
        edit->setObjectName("EdtNo");
        ModalHook hook([](QDialog *d) {
            d->findChild<QLineEdit *>("EdtNo")->setText("12");
            d->accept();
            return d->result();
        });
        QCOMPARE(Modal::exec(dlg), int(QDialog::Accepted));
        QCOMPARE(edit->text(), QStringLiteral("12"));
        QCOMPARE(hook.shown, 1);
        QCOMPARE(hook.classNames, QStringList{"QDialog"});
    }

    void applicationTurnsExceptionsIntoErrorBox()
    {
        MessageHook hook;
        QPushButton button;
        QObject::connect(&button, &QPushButton::clicked, [] { throw std::runtime_error("boom"); });
        auto *app = static_cast<Application *>(qApp);
        QMouseEvent press(QEvent::MouseButtonPress, QPointF(5, 5), QPointF(5, 5), Qt::LeftButton,
                          Qt::LeftButton, Qt::NoModifier);
        QMouseEvent release(QEvent::MouseButtonRelease, QPointF(5, 5), QPointF(5, 5),
                            Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
        button.resize(40, 20);
        app->notify(&button, &press);
        app->notify(&button, &release);
        QCOMPARE(hook.messages.size(), 1);
        QCOMPARE(hook.messages.at(0).kind, QStringLiteral("error"));
        QCOMPARE(hook.messages.at(0).text, QStringLiteral("boom"));
    }
};

int main(int argc, char **argv)
{
    Application app(argc, argv);
    TstPlatform t;
    return QTest::qExec(&t, argc, argv);
}

#include "tst_platform.moc"
