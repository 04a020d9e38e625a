#include "TFrmPath.h"

#include <QDir>

TFrmPath::TFrmPath(QWidget *parent, const QString &start) : QFileDialog(parent)
{
    setObjectName(QStringLiteral("TFrmPath"));
    setWindowTitle(QStringLiteral("选择路径"));
    // Qt's own dialog, so that the captions are ours on every desktop.
    setOption(QFileDialog::DontUseNativeDialog);
    setOption(QFileDialog::ShowDirsOnly);
    setFileMode(QFileDialog::Directory);
    setAcceptMode(QFileDialog::AcceptOpen);
    setLabelText(QFileDialog::Accept, QStringLiteral("确定(&O)"));
    setLabelText(QFileDialog::Reject, QStringLiteral("关闭(&C)"));
    setDirectory(!start.isEmpty() && QDir(start).exists() ? start : QDir::homePath());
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
