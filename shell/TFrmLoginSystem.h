#pragma once

#include <QDialog>

class QComboBox;
class QLineEdit;
class QPushButton;

// The login window: one object for the whole run, shown modally whenever an operator
// must log in. A successful login sets OperatorCode and announces the staff member.
class TFrmLoginSystem : public QDialog
{
    Q_OBJECT
public:
    explicit TFrmLoginSystem(QWidget *parent = nullptr);

    QComboBox *CmbGh;
    QLineEdit *EdtKl;
    QPushButton *BtnOk;
    QPushButton *BtnCancel;

signals:
    // The stored code and the name of the staff member who logged in.
    void loggedIn(const QString &code, const QString &name);

protected:
    void showEvent(QShowEvent *event) override;

private:
    void BtnOkClick();
};
