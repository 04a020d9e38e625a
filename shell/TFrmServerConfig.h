#pragma once

#include <QDialog>

class QCheckBox;
class QLineEdit;
class QPushButton;

// The server-settings window: edits the four settings under
// "Software\Zorrel\Quendal\ServerConfig", and whether the connection must use TLS.
// They take effect at the next connection.
class TFrmServerConfig : public QDialog
{
    Q_OBJECT
public:
    explicit TFrmServerConfig(QWidget *parent = nullptr);

    QLineEdit *EdtServerName;
    QLineEdit *EdtDatabaseName;
    QLineEdit *EdtLoginName;
    QLineEdit *EdtLoginPass;
    // Connect to a PostgreSQL server only over TLS (value RequireTls).
    QCheckBox *ChkRequireTls;
    QPushButton *BtnOk;
    QPushButton *BtnCancel;

private:
    void BtnOkClick();
};
