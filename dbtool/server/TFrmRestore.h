#pragma once

#include "DatabaseCreator.h"

#include <QDialog>

class QLineEdit;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class QToolButton;

// The modal window "恢复数据库": a backup file restored as a new database, never over an
// existing one; progress and the steps in the memo. A restored database ends the
// window's work, as a created one does.
class TFrmRestore : public QDialog
{
    Q_OBJECT
public:
    TFrmRestore(const ServerLogin &login, QWidget *parent = nullptr);

private:
    void BtnOkClick();
    void BtnFileClick();
    void BtntreeClick();

    ServerLogin m_login;
    QLineEdit *EdtFile;
    QToolButton *BtnFile;
    QLineEdit *EdtDatabase;
    QLineEdit *EdtPath;
    QToolButton *Btntree;
    QPushButton *BtnOk;
    QPushButton *BtnCancel;
    QProgressBar *PrbProgress;
    QPlainTextEdit *MemInfo;
};
