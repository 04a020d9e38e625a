#pragma once

#include <QObject>
#include <QString>
#include <QVariantMap>
#include <QVector>
#include <functional>

class QFileDialog;
class QWidget;

// The open and save file dialogs of the system. Every file dialog goes through here, so that
// a headless test answers it with a FileDialogHook instead of a real dialog.
namespace FileDialogs {

// A file to write: `filter` in Qt's form ("HTML文件格式 (*.htm)"), `suffix` added when the
// typed name has none; the dialog asks before overwriting. Empty when cancelled. A
// `proposed` path opens the dialog in its folder with its name filled in.
QString getSaveFileName(const QString &filter, const QString &suffix, QWidget *parent = nullptr,
                        const QString &proposed = QString());
// An existing file to read. Empty when cancelled.
QString getOpenFileName(const QString &filter, QWidget *parent = nullptr);
// Where both dialogs start: the user's documents folder (the home folder without one).
QString startFolder();
// Sets up a file or folder dialog of the system: Qt's own dialog, its list showing dates
// in the system's form whatever the workstation's locale.
void setUp(QFileDialog &dialog);

} // namespace FileDialogs

// Answers file dialogs in tests: records each request and answers the queued file names in
// order (an empty answer, or none queued, cancels). One at a time; reaches plug-ins too.
class FileDialogHook : public QObject
{
    Q_OBJECT
public:
    struct Request
    {
        QString kind; // "save" or "open"
        QString filter;
        QString folder; // where the dialog starts
        QString proposed; // the path a save dialog offers, if any
    };

    FileDialogHook();
    ~FileDialogHook() override;

    QVector<QString> answers;
    QVector<Request> requests;

    Q_INVOKABLE QString answer(const QVariantMap &request);
};
