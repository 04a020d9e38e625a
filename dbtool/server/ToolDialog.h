#pragma once

#include "DatabaseCreator.h"

#include <QDialog>

class QGridLayout;
class QLineEdit;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class QToolButton;

// What the tool's create, backup and restore windows share: a fixed-size modal window
// with its input fields in a grid, "确定(&O)" and "关闭(&C)" under them, an optional
// progress bar and the memo where each step of the work is listed.
class ToolDialog : public QDialog
{
    Q_OBJECT
protected:
    ToolDialog(const ServerLogin &login, const char *name, const QString &caption, QWidget *parent);

    QLineEdit *edit(const char *name, const QString &text = {});
    // The small "..." button beside a box, outside the keyboard's way through the fields.
    QToolButton *pickButton(const char *name);
    // Puts the buttons, the progress bar (when asked for) and the memo under `fields`.
    // Called after the fields are made, so that Tab reaches them first.
    void finishLayout(bool withProgress, int memoWidth);
    // Lets the user choose a folder for `path` with the picker "选择路径".
    void pickFolder(QLineEdit *path);
    // Starts a run: the memo emptied, the progress at zero, "确定" disabled.
    void beginWork();
    // A step of the work in the memo, shown at once.
    void addLine(const QString &line);
    // The work's progress, `done` of `total` steps, shown at once.
    void showProgress(int done, int total);

    ServerLogin m_login;
    QGridLayout *fields;
    QPushButton *BtnOk = nullptr;
    QPushButton *BtnCancel = nullptr;
    QProgressBar *PrbProgress = nullptr;
    QPlainTextEdit *MemInfo = nullptr;
};
