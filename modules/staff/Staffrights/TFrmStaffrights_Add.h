#pragma once

#include <QDialog>

class Connection;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

// The staff record dialog: a new member or an existing one's name, password and type.
// The caller creates it, calls Prepare, shows it modally, reads it with GetStaff and frees
// it. It saves the record itself; a stored password is never shown, and the password is
// written only when the field was edited (always for a new member).
class TFrmStaffrights_Add : public QDialog
{
    Q_OBJECT
public:
    explicit TFrmStaffrights_Add(QWidget *parent = nullptr);

    void Prepare(bool edit, const QString &code, int type, Connection &conn);
    // 0 when the code field is empty (cancelled); otherwise 1 with the fields' texts and
    // the type list's item index.
    int GetStaff(QString &code, QString &name, int &type) const;

    void BtnOkClick();
    void BtnCancelClick();
    void reject() override;

    QLabel *LblTitle;
    QLineEdit *EdtZybm, *EdtZymc, *EdtZykl;
    QComboBox *CmbZylx;
    QPushButton *BtnOk, *BtnCancel;

private:
    Connection *m_conn = nullptr;
    bool m_edit = false;
};
