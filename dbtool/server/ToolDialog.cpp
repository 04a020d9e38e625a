/*
 * Builds and drives what the tool windows share. A window's constructor makes its boxes with edit
 * and pickButton, places them in fields, then calls finishLayout, which adds the buttons, the
 * optional bar and the memo under the grid. beginWork, addLine and showProgress use BtnOk, MemInfo
 * or PrbProgress, so they need finishLayout to have run.
 */
#include "ToolDialog.h"

#include "Modal.h"
#include "TFrmPath.h"

#include <QCoreApplication>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

ToolDialog::ToolDialog(const ServerLogin &login, const char *name, const QString &caption,
                       QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint), m_login(login),
      fields(new QGridLayout)
{
    setObjectName(QLatin1String(name));
    setWindowTitle(caption);
}

QLineEdit *ToolDialog::edit(const char *name, const QString &text)
{
    auto *e = new QLineEdit(text, this);
    e->setObjectName(QLatin1String(name));
    return e;
}

QToolButton *ToolDialog::pickButton(const char *name)
{
    auto *b = new QToolButton(this);
    b->setObjectName(QLatin1String(name));
    b->setText(QStringLiteral("..."));
    // NoFocus keeps the button out of Tab's way through the boxes.
    b->setFocusPolicy(Qt::NoFocus);
    return b;
}

void ToolDialog::finishLayout(bool withProgress, int memoWidth)
{
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    auto button = [&](const char *name, const QString &text) {
        auto *b = new QPushButton(text, this);
        b->setObjectName(QLatin1String(name));
        // Not auto-default, so Enter in a box does not press "确定" by itself.
        b->setAutoDefault(false);
        buttons->addWidget(b);
        return b;
    };
    BtnOk = button("BtnOk", QStringLiteral("确定(&O)"));
    BtnCancel = button("BtnCancel", QStringLiteral("关闭(&C)"));

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(fields);
    layout->addLayout(buttons);
    if (withProgress) {
        PrbProgress = new QProgressBar(this);
        PrbProgress->setObjectName(QStringLiteral("PrbProgress"));
        PrbProgress->setRange(0, 100);
        PrbProgress->setValue(0);
        layout->addWidget(PrbProgress);
    }
    MemInfo = new QPlainTextEdit(this);
    MemInfo->setObjectName(QStringLiteral("MemInfo"));
    MemInfo->setReadOnly(true);
    MemInfo->setMinimumSize(memoWidth, 120);
    layout->addWidget(MemInfo);
    // SetFixedSize holds the window at its layout's size, so it cannot be resized.
    layout->setSizeConstraint(QLayout::SetFixedSize);

    connect(BtnCancel, &QPushButton::clicked, this, &QDialog::reject);
}

void ToolDialog::pickFolder(QLineEdit *path)
{
    TFrmPath picker(this, path->text());
    // The chosen folder is empty when the picker closes without "确定", and then the box keeps its
    // text.
    Modal::exec(picker);
    if (!picker.chosenFolder().isEmpty())
        path->setText(picker.chosenFolder());
}

void ToolDialog::beginWork()
{
    BtnOk->setEnabled(false);
    MemInfo->clear();
    if (PrbProgress)
        PrbProgress->setValue(0);
}

void ToolDialog::addLine(const QString &line)
{
    MemInfo->appendPlainText(line);
    // Repaints while the work runs on this thread, without taking clicks or keys in between.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

void ToolDialog::showProgress(int done, int total)
{
    // Whole percent: 3 of 8 steps gives 3*100/8 = 37; a total of zero or less shows 0. PrbProgress
    // is used unchecked, so only windows with a bar may call this.
    PrbProgress->setValue(total > 0 ? done * 100 / total : 0);
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}
