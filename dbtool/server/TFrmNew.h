#pragma once

#include "ToolDialog.h"

// The modal create window "创建数据库": checks the input, creates the database and
// its tables, and reports each step in the memo. One attempt per window.
class TFrmNew : public ToolDialog
{
    Q_OBJECT
public:
    TFrmNew(const ServerLogin &login, QWidget *parent = nullptr);

private:
    void BtnOkClick();
    void BtntreeClick();

    QLineEdit *EdtDatabase;
    QLineEdit *EdtPath;
    QToolButton *Btntree;
    QLineEdit *EdtSize;
};
