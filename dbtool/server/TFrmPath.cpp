#include "TFrmPath.h"

#include "FileDialogs.h"

#include <QDir>
#include <QFileInfo>

TFrmPath::TFrmPath(QWidget *parent, const QString &start) : QFileDialog(parent)
{
    setObjectName(QStringLiteral("TFrmPath"));
    setWindowTitle(QStringLiteral("选择路径"));
    // Qt's own dialog, so that the captions and the dates are ours on every desktop.
    FileDialogs::setUp(*this);
    setOption(QFileDialog::ShowDirsOnly);
    setFileMode(QFileDialog::Directory);
    setAcceptMode(QFileDialog::AcceptOpen);
    setLabelText(QFileDialog::Accept, QStringLiteral("确定(&O)"));
    setLabelText(QFileDialog::Reject, QStringLiteral("关闭(&C)"));
    setDirectory(startFolder(start));
}

QString TFrmPath::startFolder(const QString &start)
{
    // The folder itself, or the nearest of its parents that exists.
    if (start.isEmpty() || !QDir::isAbsolutePath(start))
        return QDir::homePath();
    QString folder = QDir::cleanPath(start);
    while (!QFileInfo(folder).isDir()) {
        const QString parent = QFileInfo(folder).absolutePath();
        if (parent == folder)
            return QDir::homePath();
        folder = parent;
    }
    return folder;
}

void TFrmPath::showEvent(QShowEvent *event)
{
    m_chosen.clear();
    QFileDialog::showEvent(event);
}

void TFrmPath::done(int result)
{
    if (result == QDialog::Accepted)
        m_chosen = selectedFiles().value(0);
    QFileDialog::done(result);
}
