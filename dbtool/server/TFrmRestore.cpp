#include "TFrmRestore.h"

#include "DatabaseBackup.h"
#include "FileDialogs.h"
#include "Messages.h"
#include "Modal.h"
#include "TFrmPath.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace {
const QString caption = QStringLiteral("恢复数据库");
const QString noFile = QStringLiteral("备份文件不能为空！");
const QString backupFilter = QStringLiteral("数据库备份 (*.db *.dump);;所有文件 (*)");
} // namespace

TFrmRestore::TFrmRestore(const ServerLogin &login, QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint), m_login(login)
{
    setObjectName(QStringLiteral("TFrmRestore"));
    setWindowTitle(caption);

    auto edit = [this](const char *name, const QString &text) {
        auto *e = new QLineEdit(text, this);
        e->setObjectName(QLatin1String(name));
        return e;
    };
    auto button = [this](const char *name) {
        auto *b = new QToolButton(this);
        b->setObjectName(QLatin1String(name));
        b->setText(QStringLiteral("..."));
        b->setFocusPolicy(Qt::NoFocus);
        return b;
    };
    EdtFile = edit("EdtFile", QString());
    EdtFile->setMinimumWidth(300);
    BtnFile = button("BtnFile");
    EdtDatabase = edit("EdtDatabase", QString());
    EdtPath = edit("EdtPath", Connection::dataFolder());
    Btntree = button("Btntree");
    // A PostgreSQL server keeps its files where it likes.
    EdtPath->setEnabled(m_login.embedded());
    Btntree->setEnabled(m_login.embedded());

    auto *fields = new QGridLayout;
    fields->addWidget(new QLabel(QStringLiteral("备份文件："), this), 0, 0);
    fields->addWidget(EdtFile, 0, 1);
    fields->addWidget(BtnFile, 0, 2);
    fields->addWidget(new QLabel(QStringLiteral("新数据库名称："), this), 1, 0);
    fields->addWidget(EdtDatabase, 1, 1, 1, 2);
    fields->addWidget(new QLabel(QStringLiteral("数据库路径："), this), 2, 0);
    fields->addWidget(EdtPath, 2, 1);
    fields->addWidget(Btntree, 2, 2);

    BtnOk = new QPushButton(QStringLiteral("确定(&O)"), this);
    BtnOk->setObjectName(QStringLiteral("BtnOk"));
    BtnOk->setAutoDefault(false);
    BtnCancel = new QPushButton(QStringLiteral("关闭(&C)"), this);
    BtnCancel->setObjectName(QStringLiteral("BtnCancel"));
    BtnCancel->setAutoDefault(false);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(BtnOk);
    buttons->addWidget(BtnCancel);

    PrbProgress = new QProgressBar(this);
    PrbProgress->setObjectName(QStringLiteral("PrbProgress"));
    PrbProgress->setRange(0, 100);
    PrbProgress->setValue(0);
    MemInfo = new QPlainTextEdit(this);
    MemInfo->setObjectName(QStringLiteral("MemInfo"));
    MemInfo->setReadOnly(true);
    MemInfo->setMinimumSize(420, 120);

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(fields);
    layout->addLayout(buttons);
    layout->addWidget(PrbProgress);
    layout->addWidget(MemInfo);
    layout->setSizeConstraint(QLayout::SetFixedSize);

    connect(BtnFile, &QToolButton::clicked, this, &TFrmRestore::BtnFileClick);
    connect(Btntree, &QToolButton::clicked, this, &TFrmRestore::BtntreeClick);
    connect(BtnOk, &QPushButton::clicked, this, &TFrmRestore::BtnOkClick);
    connect(BtnCancel, &QPushButton::clicked, this, &QDialog::reject);
}

void TFrmRestore::BtnFileClick()
{
    const QString file = FileDialogs::getOpenFileName(backupFilter, this);
    if (!file.isEmpty())
        EdtFile->setText(file);
}

void TFrmRestore::BtntreeClick()
{
    TFrmPath picker(this, EdtPath->text());
    Modal::exec(picker);
    if (!picker.chosenFolder().isEmpty())
        EdtPath->setText(picker.chosenFolder());
}

void TFrmRestore::BtnOkClick()
{
    const QString file = EdtFile->text().trimmed();
    const QString database = EdtDatabase->text();
    const QString path = EdtPath->text();
    if (file.isEmpty()) {
        Messages::showMessage(noFile, this);
        return;
    }
    // The new database takes the create window's checks; there is no size to check.
    const QString message =
        DatabaseCreator::checkInput(database, path, QStringLiteral("1"), m_login.embedded());
    if (!message.isEmpty()) {
        Messages::showMessage(message, this);
        return;
    }

    DatabaseBackup worker(m_login);
    try {
        worker.connect();
    } catch (const DbError &e) {
        Messages::showError(e.message(), this);
        return;
    }
    worker.setProgress([this](int done, int total) {
        PrbProgress->setValue(total > 0 ? done * 100 / total : 0);
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    });
    BtnOk->setEnabled(false);
    MemInfo->clear();
    PrbProgress->setValue(0);
    try {
        worker.restore(QFileInfo(file).absoluteFilePath(), database, path,
                       [this](const QString &line) {
                           MemInfo->appendPlainText(line);
                           QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
                       });
        PrbProgress->setValue(100);
    } catch (const DbError &e) {
        // Nothing was made: the input may be corrected and tried again.
        BtnOk->setEnabled(true);
        Messages::showError(e.message(), this);
    }
}
