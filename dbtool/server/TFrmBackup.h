#pragma once

#include "ToolDialog.h"

class QComboBox;

// The modal window "备份数据库": the database and the backup file, proposed in the
// documents folder under the database's name with date and time; the copy's progress and
// the steps in the memo.
class TFrmBackup : public ToolDialog
{
    Q_OBJECT
public:
    TFrmBackup(const ServerLogin &login, QWidget *parent = nullptr);

private:
    void BtnOkClick();
    void BtnDatabaseClick();
    void BtnFileClick();
    void proposeFile();
    // The database the box names: a file on the embedded engine, else the name.
    QString chosenDatabase() const;

    QComboBox *CmbDatabase;
    QToolButton *BtnDatabase;
    QLineEdit *EdtFile;
    QToolButton *BtnFile;
};
