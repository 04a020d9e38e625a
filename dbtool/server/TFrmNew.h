#pragma once

#include "DatabaseCreator.h"

#include <QDialog>

class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QToolButton;

// The modal create window "创建数据库": checks the input, creates the database and
// its tables, and reports each step in the memo. One attempt per window.
class TFrmNew : public QDialog
{
    Q_OBJECT
public:
    TFrmNew(const ServerLogin &login, QWidget *parent = nullptr);

private:
    void BtnOkClick();
    void BtntreeClick();

    ServerLogin m_login;
    QLineEdit *EdtDatabase;
    QLineEdit *EdtPath;
    QToolButton *Btntree;
    QLineEdit *EdtSize;
    QPushButton *BtnOk;
    QPushButton *BtnCancel;
    QPlainTextEdit *MemInfo;
};
