#pragma once

#include <QObject>
#include <QQueue>
#include <QString>
#include <QVariantMap>
#include <QVector>

class QMessageBox;
class QWidget;

// The one message service: message boxes, the short notice, input boxes and the
// application's default error box. In tests a MessageHook answers instead of a window.
namespace Messages {

// Answers, numbered as the buttons of the original message boxes.
enum Answer
{
    IdOk = 1,
    IdCancel = 2,
    IdAbort = 3,
    IdRetry = 4,
    IdIgnore = 5,
    IdYes = 6,
    IdNo = 7
};
enum Buttons
{
    MbOk,
    MbOkCancel,
    MbAbortRetryIgnore,
    MbYesNoCancel,
    MbYesNo,
    MbRetryCancel
};
enum Icon
{
    IconNone,
    IconInformation,
    IconWarning,
    IconError,
    IconQuestion
};

// A message box with the given text, caption, buttons and icon; answers the button.
int messageBox(const QString &text, const QString &caption, Buttons buttons = MbOk,
               Icon icon = IconNone, QWidget *parent = nullptr);
// A notice with an OK button under the application's title.
void showMessage(const QString &text, QWidget *parent = nullptr);
// The default error box for an error nobody handled.
void showError(const QString &text, QWidget *parent = nullptr);
// An input box; answers false when cancelled, leaving `value` unchanged.
bool inputQuery(const QString &caption, const QString &prompt, QString &value,
                bool password = false, QWidget *parent = nullptr);

// Widens a message box so that its whole caption shows in the title bar: Qt sizes a box
// by its text alone, and a short text under a long caption would cut the caption off.
// Call it once the box has its text, icon and buttons.
void fitCaption(QMessageBox &box);

} // namespace Messages

// Records every message and answers it, for headless tests. Installing it (one at a time)
// reaches the message service of every module in the process, plug-ins included.
class MessageHook : public QObject
{
    Q_OBJECT
public:
    struct Message
    {
        QString kind; // "box", "show", "error", "input"
        QString caption;
        QString text;
        int buttons = 0;
        int icon = 0;
    };

    MessageHook();
    ~MessageHook() override;

    // Answers given in order; when none is queued a box answers `defaultAnswer`
    // (IdOk for a box with only OK) and an input box is cancelled.
    QQueue<int> answers;
    QQueue<QString> inputs; // texts typed into input boxes (an input answered IdOk)
    int defaultAnswer = Messages::IdYes;
    QVector<Message> messages;

    QStringList texts() const;
    QString lastText() const { return messages.isEmpty() ? QString() : messages.last().text; }
    void clear() { messages.clear(); }

    // Called by the message service, possibly from another module.
    Q_INVOKABLE QVariantMap answer(const QVariantMap &request);
};
