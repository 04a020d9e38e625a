/*
 * Qt Test suite for the program's platform layer: number formatting and parsing, GBK byte counts,
 * the ini-backed Registry, message and dialog hooks, screen fitting, key preview, file dialogs,
 * period announcements, locale and translations. A custom main builds the program's Application
 * before running the slots, so its locale, notice title and exception handling are what each test
 * sees. MessageHook, ModalHook and FileDialogHook are built in a test's scope to record what a box
 * or dialog was asked and to answer it from queues or callbacks, so no test waits on a real modal
 * window.
 */
#include "Application.h"
#include "FileDialogs.h"
#include "Gbk.h"
#include "KeyPreview.h"
#include "Messages.h"
#include "Modal.h"
#include "NumberFormat.h"
#include "Registry.h"
#include "ScreenFit.h"

#include <QDialog>
#include <QDir>
#include <QDoubleSpinBox>
#include <QFile>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QStandardPaths>
#include <QTreeView>
#include <QtTest>
#include <cmath>
#include <cstdlib>
#include <limits>

class TstPlatform : public QObject
{
    Q_OBJECT
private slots:
    // Test mode points QStandardPaths at test locations, so the registry file and the Documents
    // folder used below stay apart from the user's real files.
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }

    void formatNumber_data()
    {
        QTest::addColumn<double>("value");
        QTest::addColumn<int>("decimals");
        QTest::addColumn<QString>("expected");
        // Ties round away from zero on both signs (2.345 to 2.35, -2.345 to -2.35, 2.5 to 3), and
        // 1.005, whose double lies just below the tie, must still give 1.01.
        QTest::newRow("tie up") << 2.345 << 2 << "2.35";
        QTest::newRow("tie negative") << -2.345 << 2 << "-2.35";
        QTest::newRow("tie to integer") << 0.5 << 0 << "1";
        QTest::newRow("tie 2.5") << 2.5 << 0 << "3";
        QTest::newRow("tie 1.005") << 1.005 << 2 << "1.01";
        QTest::newRow("below tie") << 2.344 << 2 << "2.34";
        QTest::newRow("padding") << 3.0 << 3 << "3.000";
        QTest::newRow("carry") << 9.995 << 2 << "10.00";
        // Rounding -0.001 to two places gives zero, and the sign must not survive as "-0.00".
        QTest::newRow("negative zero") << -0.001 << 2 << "0.00";
        QTest::newRow("zero") << 0.0 << 2 << "0.00";
        QTest::newRow("small") << 0.000123 << 4 << "0.0001";
        QTest::newRow("small tie") << 0.00005 << 4 << "0.0001";
        QTest::newRow("far below") << 0.0000001 << 2 << "0.00";
        QTest::newRow("large") << 1234567.891 << 2 << "1234567.89";
        // Large values come out in full fixed-point digits, never in exponent form.
        QTest::newRow("big exponent") << 1e20 << 0 << "100000000000000000000";
        QTest::newRow("no decimals") << 12.49 << 0 << "12";
    }
    void formatNumber()
    {
        QFETCH(double, value);
        QFETCH(int, decimals);
        QFETCH(QString, expected);
        // Qualified with :: because inside this slot the unqualified name would find the slot
        // itself.
        QCOMPARE(::formatNumber(value, decimals), expected);
    }
    void formatNumberRefusesNonFinite()
    {
        // Non-finite input is refused with std::invalid_argument rather than printed as text.
        QVERIFY_THROWS_EXCEPTION(std::invalid_argument,
                                 ::formatNumber(std::numeric_limits<double>::quiet_NaN(), 2));
        QVERIFY_THROWS_EXCEPTION(std::invalid_argument,
                                 ::formatNumber(std::numeric_limits<double>::infinity(), 2));
    }
    // Parsing in the C locale, and which parsed values are amounts the system may write.
    void parseNumber_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<double>("value"); // what parseNumber answers
        // The amount column judges strtod's reading of the text, not parseNumber's: "1,5" fails to
        // parse, yet strtod stops at the comma and gives 1.0, a valid amount.
        QTest::addColumn<bool>("amount");  // isValidAmount of the text's value
        QTest::newRow("blanks around") << " 1.5 " << true << 1.5 << true;
        QTest::newRow("decimal comma") << "1,5" << false << 0.0 << true;
        QTest::newRow("thousands comma") << "1,000" << false << 0.0 << true;
        QTest::newRow("exponent") << "-2.5e3" << true << -2500.0 << true;
        QTest::newRow("not a number") << "abc" << false << 0.0 << true;
        QTest::newRow("empty") << "" << false << 0.0 << true;
        QTest::newRow("inf") << "inf" << false << 0.0 << false;
        QTest::newRow("-inf") << "-inf" << false << 0.0 << false;
        QTest::newRow("nan") << "nan" << false << 0.0 << false;
        // 1e309 overflows a double: parseNumber refuses it, while strtod gives infinity, which is
        // no amount.
        QTest::newRow("overflow") << "1e309" << false << 0.0 << false;
        QTest::newRow("just below the bound")
            << "999999999999.99" << true << 999999999999.99 << true;
        QTest::newRow("negative below the bound")
            << "-999999999999" << true << -999999999999.0 << true;
        // The rows bound amounts strictly inside plus and minus 1e12: 999999999999.99 passes, 1e12
        // and -1e12 parse but fail.
        QTest::newRow("the bound") << "1e12" << true << 1e12 << false;
        QTest::newRow("minus the bound") << "-1e12" << true << -1e12 << false;
        QTest::newRow("huge") << "1e308" << true << 1e308 << false;
        QTest::newRow("zero") << "0" << true << 0.0 << true;
    }
    void parseNumber()
    {
        QFETCH(QString, text);
        QFETCH(bool, ok);
        QFETCH(double, value);
        QFETCH(bool, amount);
        // Seeded with the opposite of the expected flag, so the compare proves parseNumber writes
        // the flag on success and on failure alike.
        bool parsed = !ok;
        QCOMPARE(::parseNumber(text, &parsed), value);
        QCOMPARE(parsed, ok);
        // The raw value, infinities and NaN included, as a sum or a typed text may give.
        const QByteArray raw = text.trimmed().toLatin1();
        // strtod reads "inf", "nan" and overflow to non-finite values, so isValidAmount is fed
        // those as well as ordinary numbers.
        QCOMPARE(isValidAmount(std::strtod(raw.constData(), nullptr)), amount);
    }

    void gbk_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("bytes");
        QTest::addColumn<int>("cut");
        QTest::addColumn<QString>("left");
        // ASCII counts one byte a character and each Chinese character two.
        QTest::newRow("ascii") << "abc" << 3 << 2 << "ab";
        QTest::newRow("chinese") << QString::fromUtf8("管理员") << 6 << 6
                                 << QString::fromUtf8("管理员");
        // "a管理" is 1+2+2 = 5 bytes; a cut at 4 would split the last character, so it is dropped
        // and 3 bytes are left.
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
        // The key path maps onto an ini file named from its second and third parts; the later
        // parts keep separate values, as the Other key below shows.
        Registry reg(QStringLiteral("Software\\Zorrel\\Quendal\\ServerConfig"));
        // The file is removed first so values from an earlier run cannot answer valueExists.
        QFile::remove(reg.filePath());
        QVERIFY(reg.filePath().endsWith(QStringLiteral("/Zorrel/Quendal.ini")));
        QVERIFY(!reg.valueExists(QStringLiteral("ServerName")));
        // An absent value yields the default passed in.
        QCOMPARE(reg.readString(QStringLiteral("ServerName"), QStringLiteral(".")),
                 QStringLiteral("."));
        reg.writeString(QStringLiteral("LoginPass"), QStringLiteral("secret"));
        reg.writeInteger(QStringLiteral("Width"), 42);
        const auto perms = QFile::permissions(reg.filePath());
        // The file holds values such as LoginPass, so it must be readable and writable by its
        // owner and open to no group or other bits.
        QVERIFY(perms.testFlag(QFileDevice::ReadOwner) && perms.testFlag(QFileDevice::WriteOwner));
        const QFileDevice::Permissions others = QFileDevice::ReadGroup | QFileDevice::WriteGroup |
                                                QFileDevice::ExeGroup | QFileDevice::ReadOther |
                                                QFileDevice::WriteOther | QFileDevice::ExeOther;
        QVERIFY(!(perms & others));
        // A second Registry on the same key reads the file, proving the values were written out
        // and not only held in the first object.
        Registry again(QStringLiteral("Software\\Zorrel\\Quendal\\ServerConfig"));
        QCOMPARE(again.readString(QStringLiteral("LoginPass")), QStringLiteral("secret"));
        QCOMPARE(again.readInteger(QStringLiteral("Width")), 42);
        // Another key path of the same file keeps its own values.
        Registry other(QStringLiteral("Software\\Zorrel\\Quendal\\Other"));
        QVERIFY(!other.valueExists(QStringLiteral("LoginPass")));
        // A delete through one object is seen by another on the same key.
        again.deleteValue(QStringLiteral("LoginPass"));
        QVERIFY(!reg.valueExists(QStringLiteral("LoginPass")));
    }

    // A write that cannot reach the file fails loudly instead of passing as saved (here a
    // folder stands where the file should be, which holds for root too).
    void registryWriteFailureRaises()
    {
        Registry reg(QStringLiteral("Software\\Zorrel\\Unwritable\\Key"));
        QFile::remove(reg.filePath());
        // A folder at the file's path makes the write fail even for root, whom permission bits
        // would not stop.
        QVERIFY(QDir().mkpath(reg.filePath()));
        QVERIFY_THROWS_EXCEPTION(std::runtime_error,
                                 reg.writeString(QStringLiteral("A"), QStringLiteral("b")));
        // The failed write leaves no value behind.
        QVERIFY(!reg.valueExists(QStringLiteral("A")));
        QVERIFY(QDir(reg.filePath()).removeRecursively());
        // Once the folder is gone the same object writes normally.
        reg.writeString(QStringLiteral("A"), QStringLiteral("b"));
        QCOMPARE(reg.readString(QStringLiteral("A")), QStringLiteral("b"));
        QFile::remove(reg.filePath());
    }

    void messageHookRecordsAndAnswers()
    {
        MessageHook hook;
        // The queued answer goes to the first box; the second finds the queue empty and gets
        // IdYes.
        hook.answers.enqueue(Messages::IdNo);
        QCOMPARE(Messages::messageBox(QStringLiteral("是否退出系统"), QStringLiteral("提示窗"),
                                      Messages::MbYesNo),
                 int(Messages::IdNo));
        QCOMPARE(
            Messages::messageBox(QStringLiteral("again"), QStringLiteral("c"), Messages::MbYesNo),
            int(Messages::IdYes));
        Messages::showMessage(QStringLiteral("note"));
        QString value = QStringLiteral("old");
        // With no input queued inputQuery answers false and leaves the value as it was.
        QVERIFY(!Messages::inputQuery(QStringLiteral("c"), QStringLiteral("p"), value, true));
        QCOMPARE(value, QStringLiteral("old"));
        hook.inputs.enqueue(QStringLiteral("typed"));
        QVERIFY(Messages::inputQuery(QStringLiteral("c"), QStringLiteral("p"), value));
        QCOMPARE(value, QStringLiteral("typed"));
        // Five records: two boxes, the notice at index 2, and two input queries.
        QCOMPARE(hook.messages.size(), 5);
        QCOMPARE(hook.messages.at(0).caption, QStringLiteral("提示窗"));
        QCOMPARE(hook.messages.at(2).kind, QStringLiteral("show"));
    }

    // Notices and error boxes carry the application's title; window captions stay as they
    // are (Qt's display name would be appended to every caption on X11).
    void applicationTitleIsTheNoticeCaption()
    {
        MessageHook hook;
        // The title is cleared at the end so later tests see the default caption.
        Application::setTitle(QStringLiteral("珠宝生产加工管理"));
        Messages::showMessage(QStringLiteral("note"));
        Messages::showError(QStringLiteral("boom"));
        QCOMPARE(hook.messages.at(0).caption, QStringLiteral("珠宝生产加工管理"));
        QCOMPARE(hook.messages.at(1).caption, QStringLiteral("珠宝生产加工管理"));
        // Only notice captions carry the title; the display name stays unset.
        QVERIFY(QGuiApplication::applicationDisplayName() != QStringLiteral("珠宝生产加工管理"));
        Application::setTitle(QString());
    }

    void modalHookDrivesDialogs()
    {
        QDialog dlg;
        dlg.setObjectName("Dlg");
        auto *edit = new QLineEdit(&dlg);
        edit->setObjectName("EdtNo");
        // In place of a real exec, the callback gets the dialog, fills its edit, accepts it and
        // returns its result, which Modal::exec passes back.
        ModalHook hook([](QDialog *d) {
            d->findChild<QLineEdit *>("EdtNo")->setText("12");
            d->accept();
            return d->result();
        });
        QCOMPARE(Modal::exec(dlg), int(QDialog::Accepted));
        QCOMPARE(edit->text(), QStringLiteral("12"));
        QCOMPARE(hook.shown, 1);
        // Each dialog shown is recorded by class name; a plain QDialog is recorded as "QDialog".
        QCOMPARE(hook.classNames, QStringList{"QDialog"});
    }

    // An exception that escapes an event handler ends in the default error box, whether
    // the event was sent or came through the event loop.
    void applicationTurnsExceptionsIntoErrorBox()
    {
        struct Thrower : QObject
        {
            bool event(QEvent *e) override
            {
                if (e->type() == QEvent::User)
                    throw std::runtime_error("boom");
                return QObject::event(e);
            }
        } thrower;
        MessageHook hook;
        QEvent sent(QEvent::User);
        // The throw does not reach this line: sendEvent returns false and one error record is
        // made.
        QCOMPARE(QCoreApplication::sendEvent(&thrower, &sent), false);
        QCoreApplication::postEvent(&thrower, new QEvent(QEvent::User));
        // Posted events are delivered at once here, so the test needs no running event loop.
        QCoreApplication::sendPostedEvents(&thrower, QEvent::User);
        // One record for each event, each an error carrying the exception's message.
        QCOMPARE(hook.messages.size(), 2);
        for (const auto &m : std::as_const(hook.messages)) {
            QCOMPARE(m.kind, QStringLiteral("error"));
            QCOMPARE(m.text, QStringLiteral("boom"));
        }
    }

    // A short text under a long caption: the box is as wide as the caption needs.
    void messageBoxShowsItsWholeCaption_data()
    {
        QTest::addColumn<QString>("caption");
        QTest::newRow("short") << QStringLiteral("提示窗");
        QTest::newRow("long") << QStringLiteral("珠宝生产加工管理 — 数据库服务器的连接被断开");
    }
    void messageBoxShowsItsWholeCaption()
    {
        QFETCH(QString, caption);
        QMessageBox box;
        box.setWindowTitle(caption);
        box.setText(QStringLiteral("是"));
        box.setIcon(QMessageBox::Information);
        box.setStandardButtons(QMessageBox::Ok);
        // fitCaption is checked after show and processEvents, so the box's layout has set its
        // width.
        Messages::fitCaption(box);
        box.show();
        QCoreApplication::processEvents();
        // The title-bar font measures the caption; the box must be at least 150 pixels wider than
        // that text.
        const QFontMetrics title(QApplication::font("QMdiSubWindowTitleBar"));
        QVERIFY2(box.width() >= title.horizontalAdvance(caption) + 150,
                 qPrintable(QString::number(box.width())));
        box.hide();
    }

    // Qt's own dialogs speak Chinese.
    // A window fits the work area with its frame: the title bar (the top margin) is on
    // the screen, the client area what is left; a window too large shrinks, one outside
    // moves in as little as needed.
    void screenFit_data()
    {
        QTest::addColumn<QRect>("client");
        QTest::addColumn<QMargins>("frame");
        QTest::addColumn<QRect>("fitted");
        // The frame adds 4 pixels at left, right and bottom and 30 at the top for the title bar.
        const QMargins decorated(4, 30, 4, 4);
        // Work area (0,40) 1600x960 on a 1600x1000 screen.
        QTest::newRow("too large")
            << QRect(0, 40, 1600, 1000) << decorated << QRect(4, 70, 1592, 926);
        QTest::newRow("fits") << QRect(100, 100, 400, 300) << decorated
                              << QRect(100, 100, 400, 300);
        // A client top of 40 would put the title bar at y 10, above the work area, so it moves
        // down to 70.
        QTest::newRow("under the top")
            << QRect(100, 40, 400, 300) << decorated << QRect(100, 70, 400, 300);
        // Frame right edge 1500+400+4 = 1904 overshoots 1600 by 304, giving x 1196; frame bottom
        // 900+300+4 = 1204 overshoots 1000 by 204, giving y 696.
        QTest::newRow("off the right")
            << QRect(1500, 900, 400, 300) << decorated << QRect(1196, 696, 400, 300);
        QTest::newRow("no frame") << QRect(0, 0, 1600, 1000) << QMargins()
                                  << QRect(0, 40, 1600, 960);
    }
    void screenFit()
    {
        QFETCH(QRect, client);
        QFETCH(QMargins, frame);
        QFETCH(QRect, fitted);
        const QRect available(0, 40, 1600, 960);
        QCOMPARE(ScreenFit::fitting(client, available, frame), fitted);
        QCOMPARE(ScreenFit::filling(available, frame), available.marginsRemoved(frame));
        // Whatever the row, the fitted window with its frame lies inside the work area.
        QVERIFY(available.contains(fitted.marginsAdded(frame)));
    }

    // A window filled over the screen's work area stays inside it whatever its layout asks.
    void screenFitWindow()
    {
        QWidget w;
        // A minimum size larger than any screen: fill must still keep the framed window inside the
        // work area and at its top-left.
        w.setMinimumSize(5000, 4000);
        ScreenFit::fill(&w);
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        const QRect available = w.screen()->availableGeometry();
        QVERIFY2(available.contains(w.frameGeometry()),
                 qPrintable(QStringLiteral("%1,%2 %3x%4")
                                .arg(w.frameGeometry().x())
                                .arg(w.frameGeometry().y())
                                .arg(w.frameGeometry().width())
                                .arg(w.frameGeometry().height())));
        QCOMPARE(w.frameGeometry().topLeft(), available.topLeft());
    }

    // Key preview: the form sees its keys from any of its controls first, a dialog's keys
    // stay the dialog's.
    void keyPreview()
    {
        QWidget form;
        auto *edit = new QLineEdit(&form);
        QStringList seen;
        new KeyPreview(&form, [&](int key, Qt::KeyboardModifiers) {
            seen << QKeySequence(key).toString();
            // The callback sees each key before the control; true swallows it, so F2 never reaches
            // the edit while "a" does.
            return key == Qt::Key_F2;
        });
        form.show();
        QTest::keyClick(edit, Qt::Key_F2);
        QTest::keyClicks(edit, "a");
        QCOMPARE(edit->text(), QStringLiteral("a"));
        QCOMPARE(seen, (QStringList{"F2", "A"}));
        // The dialog is the form's child, yet its keys bypass the form's preview and the count
        // stays at 2.
        QDialog dialog(&form);
        auto *other = new QLineEdit(&dialog);
        dialog.show();
        QTest::keyClick(other, Qt::Key_F2);
        QCOMPARE(seen.size(), 2);
    }

    // The open and save dialogs start in the user's documents folder, not in the program's.
    void fileDialogsStartInDocuments_data()
    {
        QTest::addColumn<bool>("save");
        QTest::newRow("save") << true;
        QTest::newRow("open") << false;
    }
    void fileDialogsStartInDocuments()
    {
        QFETCH(bool, save);
        const QString documents =
            QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
        QVERIFY(QDir().mkpath(documents));
        QString started;
        // Rejecting makes both dialogs return an empty name; the callback records the folder the
        // file dialog opened in.
        ModalHook modal([&](QDialog *d) {
            if (auto *files = qobject_cast<QFileDialog *>(d))
                started = files->directory().absolutePath();
            return int(QDialog::Rejected);
        });
        const QString file = save ? FileDialogs::getSaveFileName("HTML (*.htm)", "htm")
                                  : FileDialogs::getOpenFileName("HTML (*.htm)");
        QCOMPARE(file, QString());
        QCOMPARE(modal.shown, 1);
        QCOMPARE(started, QDir(documents).absolutePath());
        // The start folder must not simply be the current directory.
        QVERIFY(started != QDir::currentPath());

        // With FileDialogHook in place the request itself records the folder asked for, compared
        // with the unnormalised Documents path.
        FileDialogHook hook;
        save ? FileDialogs::getSaveFileName("HTML (*.htm)", "htm")
             : FileDialogs::getOpenFileName("HTML (*.htm)");
        QCOMPARE(hook.requests.value(0).folder, documents);
    }

    // A period announced reaches every listener, the same period again too, and a listener
    // goes with its context.
    void periodAnnouncements()
    {
        QStringList heard, other;
        // Held by unique_ptr so it can be destroyed in the middle of the test.
        auto context = std::make_unique<QObject>();
        QObject keeper;
        Application::onPeriodChanged(context.get(), [&](const QString &p) { heard << p; });
        Application::onPeriodChanged(&keeper, [&](const QString &p) { other << p; });
        Application::announcePeriod("202701");
        // A repeated period is announced again, not filtered as a duplicate.
        Application::announcePeriod("202701");
        // Destroying the context drops its listener; the keeper's listener still hears the next
        // period.
        context.reset();
        Application::announcePeriod("202612");
        QCOMPARE(heard, (QStringList{"202701", "202701"}));
        QCOMPARE(other, (QStringList{"202701", "202701", "202612"}));
    }

    // The windows show dates in Chinese whatever the workstation's locale; numbers keep
    // the system's own form.
    void chineseLocale()
    {
        // The Application built in main makes zh_CN the default locale.
        QCOMPARE(QLocale().name(), QStringLiteral("zh_CN"));
        QCOMPARE(QLocale().toString(QDate(2026, 12, 14), QStringLiteral("MMMM")),
                 QStringLiteral("十二月"));
        QCOMPARE(QLocale().decimalPoint(), QStringLiteral("."));
        QCOMPARE(::formatNumber(1234567.5, 2), QStringLiteral("1234567.50"));
        bool ok = true;
        ::parseNumber("1,234.5", &ok);
        QVERIFY(!ok);
        QCOMPARE(::parseNumber("1234.5", &ok), 1234.5);
        QDoubleSpinBox box;
        box.setRange(0, 1e7);
        box.setDecimals(2);
        box.setValue(1234567.5);
        QCOMPARE(box.text(), QStringLiteral("1234567.50"));
    }

    // The file list shows dates in the system's own form, not the workstation's locale's.
    void fileDialogsShowSystemDates_data()
    {
        QTest::addColumn<bool>("save");
        QTest::newRow("save") << true;
        QTest::newRow("open") << false;
    }
    void fileDialogsShowSystemDates()
    {
        QFETCH(bool, save);
        const QDir documents(QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation));
        // mkpath(".") creates the Documents folder itself when it is missing.
        QVERIFY(documents.mkpath("."));
        QFile file(documents.filePath("dated.htm"));
        QVERIFY(file.open(QIODevice::WriteOnly));
        const QDateTime when(QDate(2026, 12, 14), QTime(9, 5));
        // A fixed modification time makes the expected date text known in advance.
        QVERIFY(file.setFileTime(when, QFileDevice::FileModificationTime));
        file.close();
        QString shown;
        ModalHook modal([&](QDialog *d) {
            // Only the widget-based dialog has this view; without it the dialog is rejected, shown
            // stays empty and the compare fails.
            auto *view = d->findChild<QTreeView *>("treeView");
            if (!view)
                return int(QDialog::Rejected);
            QAbstractItemModel *model = view->model();
            auto row = [&] {
                for (int r = 0; r < model->rowCount(view->rootIndex()); ++r)
                    if (model->index(r, 0, view->rootIndex()).data().toString() == "dated.htm")
                        return r;
                return -1;
            };
            // The file list fills in asynchronously, so the row is polled every 20 ms for up to
            // ten seconds.
            QDeadlineTimer deadline(10000);
            while (row() < 0 && !deadline.hasExpired())
                QTest::qWait(20);
            if (row() >= 0)
                shown = model->index(row(), 3, view->rootIndex()).data().toString();
            return int(QDialog::Rejected);
        });
        save ? FileDialogs::getSaveFileName("HTML (*.htm)", "htm")
             : FileDialogs::getOpenFileName("HTML (*.htm)");
        // Removed before the compares so a failure does not leave the file behind.
        QFile::remove(file.fileName());
        QCOMPARE(modal.shown, 1);
        QCOMPARE(shown, QStringLiteral("2026-12-14 09:05"));
    }

    void standardDialogsSpeakChinese()
    {
        QVERIFY(Application::installTranslations());
        QFileDialog dlg;
        // The non-native dialog builds Qt's own widgets, among them the label looked up next.
        dlg.setOption(QFileDialog::DontUseNativeDialog);
        auto *lookIn = dlg.findChild<QLabel *>("lookInLabel");
        QVERIFY(lookIn);
        QVERIFY2(lookIn->text() != QStringLiteral("Look in:"), qPrintable(lookIn->text()));
        // The translation is checked directly too, apart from any one widget.
        QVERIFY(QCoreApplication::translate("QFileDialog", "Look in:") !=
                QStringLiteral("Look in:"));
    }
};

// A hand-written main replaces QTEST_MAIN so the program's own Application object, with its locale
// and exception handling, runs the tests.
int main(int argc, char **argv)
{
    Application app(argc, argv);
    TstPlatform t;
    return QTest::qExec(&t, argc, argv);
}

#include "tst_platform.moc"
