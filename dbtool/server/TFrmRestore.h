#pragma once

#include "ToolDialog.h"

// The modal window "恢复数据库": a backup file restored as a new database, never over an
// existing one; progress and the steps in the memo. A restored database ends the
// window's work, as a created one does.
class TFrmRestore : public ToolDialog
{
    Q_OBJECT
public:
    TFrmRestore(const ServerLogin &login, QWidget *parent = nullptr);

private:
    void BtnOkClick();
    void BtnFileClick();
    void BtntreeClick();

    QLineEdit *EdtFile;
    QToolButton *BtnFile;
    QLineEdit *EdtDatabase;
    QLineEdit *EdtPath;
    QToolButton *Btntree;
};
