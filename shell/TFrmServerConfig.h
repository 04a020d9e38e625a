#pragma once

#include <QDialog>

class QLineEdit;
class QPushButton;

// The server-settings window: edits the four settings under
// "Software\Zorrel\Quendal\ServerConfig". They take effect at the next connection.
class TFrmServerConfig : public QDialog
{
    Q_OBJECT
public:
    explicit TFrmServerConfig(QWidget *parent = nullptr);

    QLineEdit *EdtServerName;
    QLineEdit *EdtDatabaseName;
    QLineEdit *EdtLoginName;
    QLineEdit *EdtLoginPass;
    QPushButton *BtnOk;
    QPushButton *BtnCancel;

private:
    void BtnOkClick();
};
