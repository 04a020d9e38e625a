/*
 * Routes every open and save request either to a test hook or to Qt's own file dialog. A
 * FileDialogHook stores itself as a property of the application object, and while it is set, both
 * getters send a request map to the hook's answer method through invokeMethod. Otherwise they run
 * a modal QFileDialog prepared by setUp, whose proxy model rewrites the date column. A save result
 * on either path gets the default suffix when the chosen name has none.
 */
#include "FileDialogs.h"

#include "DateText.h"
#include "Modal.h"

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QIdentityProxyModel>
#include <QStandardPaths>

namespace {
const char *hookProperty = "quendalFileDialogHook";

QObject *hook()
{
    // With no application object there is no hook, and the property holds the hook as a plain
    // QObject pointer.
    return qApp ? qApp->property(hookProperty).value<QObject *>() : nullptr;
}

// The file list's "date modified" column in the system's own date form: Qt's file model
// writes it in the workstation's locale ("14 Dec 2026" under C).
class SystemDates : public QIdentityProxyModel
{
public:
    using QIdentityProxyModel::QIdentityProxyModel;
    QVariant data(const QModelIndex &index, int role) const override
    {
        // Only the display text of the date column is replaced; every other role and column passes
        // through unchanged.
        if (role == Qt::DisplayRole && index.column() == DateColumn)
            if (const auto *files = qobject_cast<const QFileSystemModel *>(sourceModel()))
                return DateText::dateTime(files->lastModified(mapToSource(index)));
        return QIdentityProxyModel::data(index, role);
    }

private:
    static constexpr int DateColumn = 3; // QFileSystemModel: name, size, type, date
};

QString ask(const QString &kind, const QString &filter, const QString &proposed = QString())
{
    QString file;
    // DirectConnection runs answer in this thread, so file is filled before returning; if the call
    // does not happen, file stays empty, which callers read as cancel.
    QMetaObject::invokeMethod(
        hook(), "answer", Qt::DirectConnection, Q_RETURN_ARG(QString, file),
        Q_ARG(QVariantMap, (QVariantMap{{QStringLiteral("kind"), kind},
                                        {QStringLiteral("filter"), filter},
                                        {QStringLiteral("folder"), FileDialogs::startFolder()},
                                        {QStringLiteral("proposed"), proposed}})));
    return file;
}
} // namespace

namespace FileDialogs {

void setUp(QFileDialog &dialog)
{
    // Qt's own dialog: a native one would take none of the system's forms.
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setProxyModel(new SystemDates(&dialog));
}

QString startFolder()
{
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    return documents.isEmpty() ? QDir::homePath() : documents;
}

QString getSaveFileName(const QString &filter, const QString &suffix, QWidget *parent,
                        const QString &proposed)
{
    QString file;
    if (hook()) {
        file = ask(QStringLiteral("save"), filter, proposed);
    } else {
        QFileDialog dialog(parent, QString(), startFolder(), filter);
        setUp(dialog);
        if (!proposed.isEmpty()) {
            dialog.setDirectory(QFileInfo(proposed).absolutePath());
            dialog.selectFile(QFileInfo(proposed).fileName());
        }
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        dialog.setFileMode(QFileDialog::AnyFile);
        dialog.setDefaultSuffix(suffix);
        if (Modal::exec(dialog) == QDialog::Accepted && !dialog.selectedFiles().isEmpty())
            file = dialog.selectedFiles().constFirst();
    }
    // Hook answers are covered too: an answer "report" with suffix htm becomes "report.htm", while
    // "report.txt" already has a suffix and stays as it is.
    if (!file.isEmpty() && !suffix.isEmpty() && QFileInfo(file).suffix().isEmpty())
        file += QLatin1Char('.') + suffix;
    return file;
}

QString getOpenFileName(const QString &filter, QWidget *parent)
{
    if (hook())
        return ask(QStringLiteral("open"), filter);
    QFileDialog dialog(parent, QString(), startFolder(), filter);
    setUp(dialog);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::ExistingFile);
    if (Modal::exec(dialog) == QDialog::Accepted && !dialog.selectedFiles().isEmpty())
        return dialog.selectedFiles().constFirst();
    return {};
}

} // namespace FileDialogs

FileDialogHook::FileDialogHook()
{
    // A newer hook replaces any hook registered before it.
    qApp->setProperty(hookProperty, QVariant::fromValue<QObject *>(this));
}

FileDialogHook::~FileDialogHook()
{
    // The property is cleared only while it still points at this hook, so destroying an older hook
    // does not unregister a newer one.
    if (qApp && qApp->property(hookProperty).value<QObject *>() == this)
        qApp->setProperty(hookProperty, QVariant());
}

QString FileDialogHook::answer(const QVariantMap &request)
{
    requests.append({request.value(QStringLiteral("kind")).toString(),
                     request.value(QStringLiteral("filter")).toString(),
                     request.value(QStringLiteral("folder")).toString(),
                     request.value(QStringLiteral("proposed")).toString()});
    // Each queued answer is used once, in order; an empty queue gives an empty name, which the
    // dialogs treat as cancel.
    return answers.isEmpty() ? QString() : answers.takeFirst();
}
