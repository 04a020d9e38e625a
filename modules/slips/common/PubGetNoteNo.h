#pragma once

#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;

// The slip-number dialog: the user types the serial of a slip, the head (billing-point
// code and period) is given by the window. Shown through Modal::exec; GetNoteNo answers
// the whole number, or empty when cancelled.
class TFrmPubGetNoteNo : public QDialog
{
    Q_OBJECT
public:
    explicit TFrmPubGetNoteNo(QWidget *owner = nullptr);

    void SetHead(const QString &head);
    void SetHeadEditable(bool editable);
    QString GetNoteNo() const { return m_result; }

    void BtnOkClick();
    void BtnCancelClick();
    void BtnCloseClick();

protected:
    void showEvent(QShowEvent *event) override;

private:
    bool m_headEditable = false;
    QString m_result;
    QLineEdit *EdtHead;
    QLineEdit *EdtNo;
    QPushButton *BtnOk;
    QPushButton *BtnCancel;
    QPushButton *BtnClose;
};
