#include "TFrmBackup.h"

#include "DatabaseBackup.h"
#include "FileDialogs.h"
#include "Messages.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QDateTime>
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
const QString caption = QStringLiteral("备份数据库");
const QString noDatabase = QStringLiteral("请选择要备份的数据库！");
const QString noFile = QStringLiteral("备份文件不能为空！");
const QString replaceFile = QStringLiteral("文件“%1”已存在，是否覆盖？");
const QString databaseFilter = QStringLiteral("数据库文件 (*.db)");
const QString embeddedFilter = QStringLiteral("嵌入式数据库备份 (*.db)");
const QString dumpFilter = QStringLiteral("PostgreSQL 数据库备份 (*.dump)");
} // namespace

TFrmBackup::TFrmBackup(const ServerLogin &login, QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint), m_login(login)
{
    setObjectName(QStringLiteral("TFrmBackup"));
    setWindowTitle(caption);

    CmbDatabase = new QComboBox(this);
    CmbDatabase->setObjectName(QStringLiteral("CmbDatabase"));
    CmbDatabase->setEditable(true);
    CmbDatabase->setMinimumWidth(300);
    BtnDatabase = new QToolButton(this);
    BtnDatabase->setObjectName(QStringLiteral("BtnDatabase"));
    BtnDatabase->setText(QStringLiteral("..."));
    BtnDatabase->setFocusPolicy(Qt::NoFocus);
    // Any .db file can be chosen on the embedded engine; a server offers its list only.
    BtnDatabase->setVisible(m_login.embedded());
    EdtFile = new QLineEdit(this);
    EdtFile->setObjectName(QStringLiteral("EdtFile"));
    BtnFile = new QToolButton(this);
    BtnFile->setObjectName(QStringLiteral("BtnFile"));
    BtnFile->setText(QStringLiteral("..."));
    BtnFile->setFocusPolicy(Qt::NoFocus);

    auto *fields = new QGridLayout;
    fields->addWidget(new QLabel(QStringLiteral("数据库名称："), this), 0, 0);
    fields->addWidget(CmbDatabase, 0, 1);
    fields->addWidget(BtnDatabase, 0, 2);
    fields->addWidget(new QLabel(QStringLiteral("备份文件："), this), 1, 0);
    fields->addWidget(EdtFile, 1, 1);
    fields->addWidget(BtnFile, 1, 2);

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

    // The list is an offer: a failing login shows its message when the backup starts.
    try {
        DatabaseBackup lister(m_login);
        CmbDatabase->addItems(lister.databases());
    } catch (const DbError &) {
    }
    proposeFile();

    connect(CmbDatabase, &QComboBox::currentTextChanged, this, &TFrmBackup::proposeFile);
    connect(BtnDatabase, &QToolButton::clicked, this, &TFrmBackup::BtnDatabaseClick);
    connect(BtnFile, &QToolButton::clicked, this, &TFrmBackup::BtnFileClick);
    connect(BtnOk, &QPushButton::clicked, this, &TFrmBackup::BtnOkClick);
    connect(BtnCancel, &QPushButton::clicked, this, &QDialog::reject);
}

QString TFrmBackup::chosenDatabase() const
{
    const QString text = CmbDatabase->currentText().trimmed();
    if (text.isEmpty() || !m_login.embedded())
        return text;
    return DatabaseBackup::embeddedFile(text, Connection::dataFolder());
}

void TFrmBackup::proposeFile()
{
    const QString database = CmbDatabase->currentText().trimmed();
    if (database.isEmpty())
        return;
    EdtFile->setText(DatabaseBackup::proposedFile(database, m_login.embedded(),
                                                  QDateTime::currentDateTime(),
                                                  DatabaseBackup::documentsFolder()));
}

void TFrmBackup::BtnDatabaseClick()
{
    const QString file = FileDialogs::getOpenFileName(databaseFilter, this);
    if (!file.isEmpty())
        CmbDatabase->setCurrentText(file);
}

void TFrmBackup::BtnFileClick()
{
    const bool embedded = m_login.embedded();
    const QString file = FileDialogs::getSaveFileName(
        embedded ? embeddedFilter : dumpFilter,
        embedded ? QStringLiteral("db") : QStringLiteral("dump"), this);
    if (!file.isEmpty())
        EdtFile->setText(file);
}

void TFrmBackup::BtnOkClick()
{
    const QString database = chosenDatabase();
    const QString file = EdtFile->text().trimmed();
    if (database.isEmpty()) {
        Messages::showMessage(noDatabase, this);
        return;
    }
    if (file.isEmpty()) {
        Messages::showMessage(noFile, this);
        return;
    }
    const bool replace = QFileInfo::exists(file);
    if (replace && Messages::messageBox(replaceFile.arg(file), caption, Messages::MbYesNo,
                                        Messages::IconQuestion, this) != Messages::IdYes)
        return;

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
    QString last;
    try {
        worker.backup(database, QFileInfo(file).absoluteFilePath(), replace,
                      [this, &last](const QString &line) {
                          last = line;
                          MemInfo->appendPlainText(line);
                          QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
                      });
        PrbProgress->setValue(100);
        Messages::showMessage(last, this);
    } catch (const DbError &e) {
        Messages::showError(e.message(), this);
    }
    BtnOk->setEnabled(true);
}
