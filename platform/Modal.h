#pragma once

#include <QObject>
#include <functional>

class QDialog;

// Shows a dialog modally. Every modal window of the system goes through here, so that a
// headless test can drive it: with a ModalHook installed, the hook gets the dialog
// (shown, not modal), works its named controls and answers the result instead of a
// modal loop.
namespace Modal {
int exec(QDialog &dialog);
}

// Drives modal dialogs in tests. One at a time; reaches plug-ins too.
class ModalHook : public QObject
{
    Q_OBJECT
public:
    // handler(dialog) works the dialog and answers its result (QDialog::Accepted, ...);
    // when it leaves the dialog's result to the dialog (done()/accept()/reject()), return
    // dialog->result().
    explicit ModalHook(std::function<int(QDialog *)> handler);
    ~ModalHook() override;

    std::function<int(QDialog *)> handler;
    int shown = 0;          // dialogs seen
    QStringList classNames; // their class names, in order

    Q_INVOKABLE int run(QObject *dialog);
};
