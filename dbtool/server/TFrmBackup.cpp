/*
 * The backup window. The box is filled from DatabaseBackup::databases when the window opens, and a
 * file is proposed whenever the database text changes. On OK, the fields are checked, replacing an
 * existing file is confirmed, the login is made, and the copy runs with its progress and memo
 * lines. On the embedded engine, the name in the box is resolved to a file before the backup is
 * given it.
 */
#include "TFrmBackup.h"

#include "DatabaseBackup.h"
#include "FileDialogs.h"
#include "Messages.h"

#include <QComboBox>
#include <QDateTime>
#include <QFileInfo>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QToolButton>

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
    : ToolDialog(login, "TFrmBackup", caption, parent)
{
    CmbDatabase = new QComboBox(this);
    CmbDatabase->setObjectName(QStringLiteral("CmbDatabase"));
    CmbDatabase->setEditable(true);
    CmbDatabase->setMinimumWidth(300);
    BtnDatabase = pickButton("BtnDatabase");
    // Any .db file can be chosen on the embedded engine; a server offers its list only.
    BtnDatabase->setVisible(m_login.embedded());
    EdtFile = edit("EdtFile");
    BtnFile = pickButton("BtnFile");

    fields->addWidget(new QLabel(QStringLiteral("数据库名称："), this), 0, 0);
    fields->addWidget(CmbDatabase, 0, 1);
    fields->addWidget(BtnDatabase, 0, 2);
    fields->addWidget(new QLabel(QStringLiteral("备份文件："), this), 1, 0);
    fields->addWidget(EdtFile, 1, 1);
    fields->addWidget(BtnFile, 1, 2);
    finishLayout(true, 420);

    // The list is an offer: a failing login shows its message when the backup starts.
    try {
        DatabaseBackup lister(m_login);
        CmbDatabase->addItems(lister.databases());
    } catch (const DbError &) {
    }
    // Called once directly, because the change signal is connected only afterwards; adding the
    // items therefore does not trigger it.
    proposeFile();

    connect(CmbDatabase, &QComboBox::currentTextChanged, this, &TFrmBackup::proposeFile);
    connect(BtnDatabase, &QToolButton::clicked, this, &TFrmBackup::BtnDatabaseClick);
    connect(BtnFile, &QToolButton::clicked, this, &TFrmBackup::BtnFileClick);
    connect(BtnOk, &QPushButton::clicked, this, &TFrmBackup::BtnOkClick);
}

QString TFrmBackup::chosenDatabase() const
{
    const QString text = CmbDatabase->currentText().trimmed();
    // On the embedded engine, a plain name such as "shop" becomes shop.db in the per-user data
    // folder, and a path stays the file itself.
    if (text.isEmpty() || !m_login.embedded())
        return text;
    return DatabaseBackup::embeddedFile(text, Connection::dataFolder());
}

void TFrmBackup::proposeFile()
{
    const QString database = CmbDatabase->currentText().trimmed();
    // An empty box keeps whatever file name is already in the field.
    if (database.isEmpty())
        return;
    // Stamped with the current time, so each change of the database replaces any file name typed
    // before.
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
    // Filter and default suffix follow the engine: .db copies for the embedded engine, .dump
    // archives for PostgreSQL.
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
    // A folder is no file to replace: the backup refuses it.
    const bool replace = QFileInfo::exists(file) && !QFileInfo(file).isDir();
    if (replace && Messages::messageBox(replaceFile.arg(file), caption, Messages::MbYesNo,
                                        Messages::IconQuestion, this) != Messages::IdYes)
        return;

    DatabaseBackup worker(m_login);
    try {
        // The login comes before beginWork, so a refused login shows its message without the
        // window entering its working state.
        worker.connect(database);
    } catch (const DbError &e) {
        Messages::showError(e.message(), this);
        return;
    }
    worker.setProgress([this](int done, int total) { showProgress(done, total); });
    beginWork();
    // Holds the last memo line the backup added, which is shown in a message box once the backup
    // succeeds.
    QString last;
    try {
        worker.backup(database, QFileInfo(file).absoluteFilePath(), replace,
                      [this, &last](const QString &line) {
                          last = line;
                          addLine(line);
                      });
        PrbProgress->setValue(100);
        Messages::showMessage(last, this);
    } catch (const DbError &e) {
        Messages::showError(e.message(), this);
    }
    // BtnOk is enabled again after both success and failure.
    BtnOk->setEnabled(true);
}
