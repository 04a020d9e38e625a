#include "FileDialogs.h"

#include <QApplication>
#include <QFileDialog>
#include <QFileInfo>

namespace {
const char *hookProperty = "quendalFileDialogHook";

QObject *hook()
{
    return qApp ? qApp->property(hookProperty).value<QObject *>() : nullptr;
}

QString ask(const QString &kind, const QString &filter, const QString &proposed = QString())
{
    QString file;
    QMetaObject::invokeMethod(
        hook(), "answer", Qt::DirectConnection, Q_RETURN_ARG(QString, file),
        Q_ARG(QVariantMap, (QVariantMap{{QStringLiteral("kind"), kind},
                                        {QStringLiteral("filter"), filter},
                                        {QStringLiteral("proposed"), proposed}})));
    return file;
}
} // namespace

namespace FileDialogs {

QString getSaveFileName(const QString &filter, const QString &suffix, QWidget *parent,
                        const QString &proposed)
{
    QString file;
    if (hook()) {
        file = ask(QStringLiteral("save"), filter, proposed);
    } else {
        QFileDialog dialog(parent, QString(), QString(), filter);
        if (!proposed.isEmpty()) {
            dialog.setDirectory(QFileInfo(proposed).absolutePath());
            dialog.selectFile(QFileInfo(proposed).fileName());
        }
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        dialog.setFileMode(QFileDialog::AnyFile);
        dialog.setDefaultSuffix(suffix);
        if (dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty())
            file = dialog.selectedFiles().constFirst();
    }
    if (!file.isEmpty() && !suffix.isEmpty() && QFileInfo(file).suffix().isEmpty())
        file += QLatin1Char('.') + suffix;
    return file;
}

QString getOpenFileName(const QString &filter, QWidget *parent)
{
    if (hook())
        return ask(QStringLiteral("open"), filter);
    return QFileDialog::getOpenFileName(parent, QString(), QString(), filter);
}

} // namespace FileDialogs

FileDialogHook::FileDialogHook()
{
    qApp->setProperty(hookProperty, QVariant::fromValue<QObject *>(this));
}

FileDialogHook::~FileDialogHook()
{
    if (qApp && qApp->property(hookProperty).value<QObject *>() == this)
        qApp->setProperty(hookProperty, QVariant());
}

QString FileDialogHook::answer(const QVariantMap &request)
{
    requests.append({request.value(QStringLiteral("kind")).toString(),
                     request.value(QStringLiteral("filter")).toString(),
                     request.value(QStringLiteral("proposed")).toString()});
    return answers.isEmpty() ? QString() : answers.takeFirst();
}
