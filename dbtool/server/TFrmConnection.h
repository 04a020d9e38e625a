#pragma once

#include <QWidget>

class QLineEdit;
class QPushButton;
class TFrmMain;

// The first window, "连接到SQL SERVER": logs in to the server and hands the login to
// the main window. Closing it before a login ends the program.
class TFrmConnection : public QWidget
{
    Q_OBJECT
public:
    explicit TFrmConnection(TFrmMain *main, QWidget *parent = nullptr);

protected:
    void showEvent(QShowEvent *event) override;

private:
    void BtnOkClick();

    bool m_placed = false;
    TFrmMain *m_main;
    QLineEdit *EdtServerName;
    QLineEdit *EdtUserName;
    QLineEdit *EdtPassword;
    QPushButton *BtnOk;
    QPushButton *BtnCancel;
};
