/*
 * The restore window: a backup file box with its file picker, the new database's name and, for the
 * embedded engine only, its folder. Pressing "确定" first requires a file, then puts the name and
 * folder through the create window's checks, connects with the login and restores. Progress goes
 * to the bar and each step to the memo. Success fills the bar and shows the message the restore
 * returns; a failed restore enables "确定" again.
 */
#include "TFrmRestore.h"

#include "DatabaseBackup.h"
#include "FileDialogs.h"
#include "Messages.h"

#include <QFileInfo>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QToolButton>

namespace {
const QString caption = QStringLiteral("恢复数据库");
const QString noFile = QStringLiteral("备份文件不能为空！");
// The file picker's filter: backup files ending in .db or .dump first, then any file.
const QString backupFilter = QStringLiteral("数据库备份 (*.db *.dump);;所有文件 (*)");
} // namespace

TFrmRestore::TFrmRestore(const ServerLogin &login, QWidget *parent)
    : ToolDialog(login, "TFrmRestore", caption, parent)
{
    EdtFile = edit("EdtFile");
    EdtFile->setMinimumWidth(300);
    BtnFile = pickButton("BtnFile");
    EdtDatabase = edit("EdtDatabase");
    EdtPath = edit("EdtPath", Connection::dataFolder());
    Btntree = pickButton("Btntree");
    // A PostgreSQL server keeps its files where it likes.
    EdtPath->setEnabled(m_login.embedded());
    Btntree->setEnabled(m_login.embedded());

    fields->addWidget(new QLabel(QStringLiteral("备份文件："), this), 0, 0);
    fields->addWidget(EdtFile, 0, 1);
    fields->addWidget(BtnFile, 0, 2);
    fields->addWidget(new QLabel(QStringLiteral("新数据库名称："), this), 1, 0);
    fields->addWidget(EdtDatabase, 1, 1, 1, 2);
    fields->addWidget(new QLabel(QStringLiteral("数据库路径："), this), 2, 0);
    fields->addWidget(EdtPath, 2, 1);
    fields->addWidget(Btntree, 2, 2);
    // true: this window has the progress bar that showProgress writes to.
    finishLayout(true, 420);

    connect(BtnFile, &QToolButton::clicked, this, &TFrmRestore::BtnFileClick);
    connect(Btntree, &QToolButton::clicked, this, &TFrmRestore::BtntreeClick);
    connect(BtnOk, &QPushButton::clicked, this, &TFrmRestore::BtnOkClick);
}

void TFrmRestore::BtnFileClick()
{
    const QString file = FileDialogs::getOpenFileName(backupFilter, this);
    if (!file.isEmpty())
        EdtFile->setText(file);
}

void TFrmRestore::BtntreeClick()
{
    pickFolder(EdtPath);
}

void TFrmRestore::BtnOkClick()
{
    // Only the file text is trimmed; the name and path reach the checks as typed.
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
    // Progress arrives as steps done of a total; showProgress turns it into a percentage of the 0
    // to 100 bar.
    worker.setProgress([this](int done, int total) { showProgress(done, total); });
    beginWork();
    try {
        // The file is passed as an absolute path, so a relative text is resolved against the
        // program's current folder.
        const QString done =
            worker.restore(QFileInfo(file).absoluteFilePath(), database, path,
                           [this](const QString &line) { addLine(line); });
        // Full on success, whatever step was last reported.
        PrbProgress->setValue(100);
        // As the backup does: the end is told where the new database is.
        Messages::showMessage(done, this);
    } catch (const DbError &e) {
        // Nothing was made: the input may be corrected and tried again.
        BtnOk->setEnabled(true);
        Messages::showError(e.message(), this);
    }
}
