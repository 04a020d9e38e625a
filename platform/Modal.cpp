/*
 * Routes every modal dialog either through QDialog::exec or, when a ModalHook has stored itself as
 * a property of the application object, through the hook's run slot. That slot shows the dialog
 * without a modal loop, lets the handler work it and answers the handler's result.
 */
#include "Modal.h"

#include <QApplication>
#include <QDialog>

namespace {
const char *hookProperty = "quendalModalHook";
}

namespace Modal {

int exec(QDialog &dialog)
{
    QObject *hook = qApp ? qApp->property(hookProperty).value<QObject *>() : nullptr;
    if (!hook)
        return dialog.exec();
    // This stays the answer when the call to run cannot be made.
    int result = QDialog::Rejected;
    QMetaObject::invokeMethod(hook, "run", Qt::DirectConnection, Q_RETURN_ARG(int, result),
                              Q_ARG(QObject *, &dialog));
    return result;
}

} // namespace Modal

ModalHook::ModalHook(std::function<int(QDialog *)> h) : handler(std::move(h))
{
    qApp->setProperty(hookProperty, QVariant::fromValue<QObject *>(this));
}

ModalHook::~ModalHook()
{
    // Clears the property only while it still names this hook, so a newer hook stays installed.
    if (qApp && qApp->property(hookProperty).value<QObject *>() == this)
        qApp->setProperty(hookProperty, QVariant());
}

int ModalHook::run(QObject *object)
{
    auto *dialog = qobject_cast<QDialog *>(object);
    ++shown;
    classNames << QString::fromLatin1(object->metaObject()->className());
    if (!dialog || !handler)
        return QDialog::Rejected;
    // Starting from Rejected means a handler that never closes the dialog answers Rejected through
    // result().
    dialog->setResult(QDialog::Rejected);
    dialog->show();
    QCoreApplication::processEvents();
    const int r = handler(dialog);
    dialog->hide();
    return r;
}
