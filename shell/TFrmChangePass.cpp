/*
 * Shows the operator's code and name as read-only fields and takes a new password. The staff
 * record is looked up on the first show only; if no record matches the code, OK is disabled and
 * the dialog can only be cancelled. OK, or Enter in the password field, calls BtnOkClick, which
 * writes a password only if the field was edited and then accepts.
 */
#include "TFrmChangePass.h"

#include "DialogFrame.h"
#include "FieldKeys.h"
#include "UntPublic.h"

#include <QLineEdit>
#include <QPushButton>

TFrmChangePass::TFrmChangePass(Connection &conn, const QString &code, QWidget *parent)
    : QDialog(parent), m_conn(conn)
{
    setObjectName(QStringLiteral("FrmChangePass"));
    setWindowTitle(QStringLiteral("修改口令"));

    EdtGh = DialogFrame::field(this, "EdtGh");
    EdtGh->setText(code);
    EdtGh->setMaxLength(15);
    EdtGh->setEnabled(false);
    EdtMc = DialogFrame::field(this, "EdtMc");
    EdtMc->setMaxLength(15);
    EdtMc->setEnabled(false);
    EdtKl = DialogFrame::field(this, "EdtKl");
    EdtKl->setMaxLength(20);
    EdtKl->setEchoMode(QLineEdit::Password);
    BtnOk = DialogFrame::button(this, QStringLiteral("确定(&O)"), "BtnOk");
    BtnCancel = DialogFrame::button(this, QStringLiteral("取消(&C)"), "BtnCancel");
    DialogFrame::lay(this,
                     {{QStringLiteral("工    号："), EdtGh},
                      {QStringLiteral("名    称："), EdtMc},
                      {QStringLiteral("口    令："), EdtKl}},
                     {BtnOk, BtnCancel});

    auto *keys = new FieldKeys(this);
    // Enter in the password field acts like OK; the enabled check at the top of BtnOkClick stops
    // this path from getting past a disabled OK button.
    keys->add(
        EdtKl, FieldKeys::Enter::Action, [this] { BtnOkClick(); }, false);

    connect(BtnOk, &QPushButton::clicked, this, &TFrmChangePass::BtnOkClick);
    connect(BtnCancel, &QPushButton::clicked, this, &QDialog::reject);
}

void TFrmChangePass::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // m_read limits the database lookup to the first show, so showing the dialog again leaves its
    // fields as they are.
    if (m_read)
        return;
    m_read = true;
    const Dataset ds =
        m_conn.query(QStringLiteral("select * from tbzyda where f_zybm = ?"), {EdtGh->text()});
    if (ds.eof())
        BtnOk->setEnabled(false);
    else
        EdtMc->setText(ds.asString(QStringLiteral("f_zymc")));
    EdtKl->clear();
    // With the flag cleared, an untouched field later means "keep the password"; only typing sets
    // the flag again.
    EdtKl->setModified(false);
    EdtKl->setFocus();
}

void TFrmChangePass::BtnOkClick()
{
    if (!BtnOk->isEnabled())
        return;
    // A field that was edited and then emptied counts as modified and is passed on as an empty
    // password.
    if (EdtKl->isModified())
        ChangePassword(m_conn, EdtGh->text(), EdtKl->text());
    accept();
}
