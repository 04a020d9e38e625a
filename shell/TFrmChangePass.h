#pragma once

#include <QDialog>

class Connection;
class QLineEdit;
class QPushButton;

// The password window for the logged-in operator. It never shows the stored password;
// it writes a new one only when the field was changed.
class TFrmChangePass : public QDialog
{
    Q_OBJECT
public:
    TFrmChangePass(Connection &conn, const QString &code, QWidget *parent = nullptr);

    QLineEdit *EdtGh;
    QLineEdit *EdtMc;
    QLineEdit *EdtKl;
    QPushButton *BtnOk;
    QPushButton *BtnCancel;

protected:
    void showEvent(QShowEvent *event) override;

private:
    void BtnOkClick();

    Connection &m_conn;
    bool m_read = false;
};
