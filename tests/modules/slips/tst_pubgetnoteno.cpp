/*
 * Drives the slip-number dialog through its named child controls and checks the number it builds
 * and the messages it shows. ModalHook's lambda runs when Modal::exec shows the dialog: it fills
 * in the fields, presses a button or key, and returns the dialog's result as the answer from exec.
 * MessageHook gathers the texts of any messages shown meanwhile. The data rows cover padding,
 * Enter and Escape, empty or malformed input, and the different ways to close the dialog.
 */
#include "Messages.h"
#include "Modal.h"
#include "PubGetNoteNo.h"

#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QtTest>

// The slip-number dialog through its named controls, shown as the windows show it.
class TstPubGetNoteNo : public QObject
{
    Q_OBJECT
private slots:
    void answers_data()
    {
        QTest::addColumn<QString>("head");
        QTest::addColumn<QString>("serial");
        // The "enterCancel" action sends Return to the focused Cancel button, not to the number
        // field.
        QTest::addColumn<QString>("action"); // button name, "enter", "enterCancel", "escape"
        QTest::addColumn<QString>("result");
        QTest::addColumn<QString>("message"); // shown message; the dialog then stays open
        // The serial is left-padded with zeros to seven characters after the head and a dash, so
        // "12" becomes "0000012".
        QTest::newRow("padded") << "ABC0301"
                                << "12"
                                << "BtnOk"
                                << "ABC0301-0000012"
                                << "";
        QTest::newRow("full") << "ABC0301"
                              << "1234567"
                              << "BtnOk"
                              << "ABC0301-1234567"
                              << "";
        // Padding does not check for digits: "x1" gets five zeros to fill seven characters.
        QTest::newRow("notDigits") << "ABC0301"
                                   << "x1"
                                   << "BtnOk"
                                   << "ABC0301-00000x1"
                                   << "";
        QTest::newRow("enter") << "ABC0301"
                               << "5"
                               << "enter"
                               << "ABC0301-0000005"
                               << "";
        // Return on the Cancel button still accepts and builds the number, rather than cancelling.
        QTest::newRow("enterOnCancel") << "ABC0301"
                                       << "6"
                                       << "enterCancel"
                                       << "ABC0301-0000006"
                                       << "";
        // An empty serial shows this message whether it comes from Enter or OK, and the dialog
        // stays open with no number.
        QTest::newRow("enterEmpty") << "ABC0301"
                                    << ""
                                    << "enter"
                                    << ""
                                    << "请输入单据号！";
        QTest::newRow("emptySerial") << "ABC0301"
                                     << ""
                                     << "BtnOk"
                                     << ""
                                     << "请输入单据号！";
        // This six-character head is rejected with a message, while the seven-character "ABC0301"
        // in the other rows is accepted.
        QTest::newRow("shortHead") << "AB0301"
                                   << "5"
                                   << "BtnOk"
                                   << ""
                                   << "单据前段设置错误！";
        QTest::newRow("cancel") << "ABC0301"
                                << "5"
                                << "BtnCancel"
                                << ""
                                << "";
        QTest::newRow("close") << "ABC0301"
                               << "5"
                               << "BtnClose"
                               << ""
                               << "";
        QTest::newRow("escape") << "ABC0301"
                                << "5"
                                << "escape"
                                << ""
                                << "";
    }
    void answers()
    {
        QFETCH(QString, head);
        QFETCH(QString, serial);
        QFETCH(QString, action);
        QFETCH(QString, result);
        QFETCH(QString, message);
        MessageHook messages;
        bool stillOpen = false, headEnabled = true;
        // The lambda captures the row's data by reference and writes into stillOpen and
        // headEnabled, which are checked after exec returns.
        ModalHook modal([&](QDialog *d) {
            // The head field is read before any input so the check reflects
            // SetHeadEditable(false).
            headEnabled = d->findChild<QLineEdit *>("EdtHead")->isEnabled();
            auto *no = d->findChild<QLineEdit *>("EdtNo");
            no->setText(serial);
            if (action == "enter")
                QTest::keyClick(no, Qt::Key_Return);
            else if (action == "enterCancel")
                QTest::keyClick(d->findChild<QPushButton *>("BtnCancel"), Qt::Key_Return);
            else if (action == "escape")
                QTest::keyClick(no, Qt::Key_Escape);
            else
                d->findChild<QPushButton *>(action)->click();
            // Visibility is taken right after the action: a row that shows a message must leave
            // the dialog open, and every other row must close it.
            stillOpen = d->isVisible();
            return d->result();
        });
        TFrmPubGetNoteNo dialog;
        dialog.SetHead(head);
        dialog.SetHeadEditable(false);
        const int answer = Modal::exec(dialog);
        QCOMPARE(dialog.GetNoteNo(), result);
        // An empty expected number goes with Rejected, including the rows that show a message;
        // every other row is Accepted.
        QCOMPARE(answer, result.isEmpty() ? int(QDialog::Rejected) : int(QDialog::Accepted));
        QVERIFY(!headEnabled);
        QCOMPARE(messages.texts(), message.isEmpty() ? QStringList() : QStringList{message});
        QCOMPARE(stillOpen, !message.isEmpty());
    }

    // Shown in the middle of the screen, whatever window owns it.
    void centred()
    {
        QWidget owner;
        // The owner sits in the top-left corner, so a dialog centred on its owner would not land
        // on the screen centre.
        owner.setGeometry(0, 0, 200, 100);
        owner.show();
        QPoint centre;
        ModalHook modal([&](QDialog *d) {
            centre = d->frameGeometry().center();
            d->findChild<QPushButton *>("BtnCancel")->click();
            return d->result();
        });
        TFrmPubGetNoteNo dialog(&owner);
        Modal::exec(dialog);
        QCOMPARE(centre, QGuiApplication::primaryScreen()->availableGeometry().center());
        // The dialog keeps this fixed size whatever its owner is.
        QCOMPARE(dialog.size(), QSize(272, 128));
    }

    void headEditable()
    {
        ModalHook modal([](QDialog *d) {
            d->findChild<QLineEdit *>("EdtHead")->setText("XYZ0302");
            d->findChild<QLineEdit *>("EdtNo")->setText("7");
            d->findChild<QPushButton *>("BtnOk")->click();
            return d->result();
        });
        TFrmPubGetNoteNo dialog;
        dialog.SetHead("ABC0301");
        // With the head editable, text typed into EdtHead replaces the head given by SetHead, as
        // the expected "XYZ0302" shows.
        dialog.SetHeadEditable(true);
        Modal::exec(dialog);
        QCOMPARE(dialog.GetNoteNo(), QStringLiteral("XYZ0302-0000007"));
    }
};

QTEST_MAIN(TstPubGetNoteNo)
#include "tst_pubgetnoteno.moc"
