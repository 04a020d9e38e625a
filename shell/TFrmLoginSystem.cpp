/*
 * The login dialog: an editable combo of staff codes and a password field. On each show it refills
 * the combo from the staff table, limited to staff types 0 and 1, and blanks both fields. OK or
 * Enter in the password field checks the code and password with CheckLogin. On success it stores
 * the trimmed code in the global OperatorCode, emits loggedIn with the stored code and name, and
 * accepts.
 */
#include "TFrmLoginSystem.h"

#include "DialogFrame.h"
#include "FieldKeys.h"
#include "Messages.h"
#include "UntPublic.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>

TFrmLoginSystem::TFrmLoginSystem(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("FrmLoginSystem"));
    setWindowTitle(QStringLiteral("登录系统"));

    CmbGh = new QComboBox(this);
    CmbGh->setObjectName(QStringLiteral("CmbGh"));
    CmbGh->setEditable(true);
    // NoInsert keeps typed codes out of the list, so the list holds only codes read from the
    // database.
    CmbGh->setInsertPolicy(QComboBox::NoInsert);
    EdtKl = DialogFrame::field(this, "EdtKl");
    EdtKl->setEchoMode(QLineEdit::Password);
    BtnOk = DialogFrame::button(this, QStringLiteral("确定(&O)"), "BtnOk");
    BtnCancel = DialogFrame::button(this, QStringLiteral("取消(&C)"), "BtnCancel");
    DialogFrame::lay(this,
                     {{QStringLiteral("工    号："), CmbGh}, {QStringLiteral("口    令："), EdtKl}},
                     {BtnOk, BtnCancel});

    // Tab from the password goes back to the code, then on to OK and Cancel.
    setTabOrder(EdtKl, CmbGh);
    setTabOrder(CmbGh, BtnOk);
    setTabOrder(BtnOk, BtnCancel);

    auto *keys = new FieldKeys(this);
    // Enter in the code field moves to the next field instead of submitting.
    keys->add(CmbGh, FieldKeys::Enter::Next, {}, false);
    keys->add(EdtKl, FieldKeys::Enter::Action, [this] { BtnOkClick(); });

    connect(BtnOk, &QPushButton::clicked, this, &TFrmLoginSystem::BtnOkClick);
    connect(BtnCancel, &QPushButton::clicked, this, &QDialog::reject);
}

void TFrmLoginSystem::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    if (MainConnection) {
        const Dataset ds = MainConnection->query(
            QStringLiteral("select * from tbZyda where f_zylx=0 or f_zylx=1"));
        // An empty result keeps the previous items rather than emptying the list.
        if (!ds.isEmpty()) {
            CmbGh->clear();
            for (Dataset d = ds; !d.eof(); d.next())
                CmbGh->addItem(d.asString(QStringLiteral("f_Zybm")));
        }
    }
    // The edit text is blanked even after items were loaded, so no code is preselected.
    CmbGh->setEditText(QString());
    EdtKl->clear();
    CmbGh->setFocus();
}

void TFrmLoginSystem::BtnOkClick()
{
    const QString code = CmbGh->currentText();
    if (code.isEmpty()) {
        Messages::showMessage(QStringLiteral("工号不能为空！"), this);
        return;
    }
    // CheckLogin reports found=false for an unknown code and for a wrong password alike; the one
    // message covers both.
    const StaffLogin staff = CheckLogin(*MainConnection, code, EdtKl->text());
    if (!staff.found) {
        Messages::showMessage(QStringLiteral("密码错误或工号不存在！"), this);
        return;
    }
    // The code as typed (trailing blanks dropped); the status bar shows the stored one.
    OperatorCode = StaffCodeTrimmed(code);
    emit loggedIn(staff.code, staff.name);
    accept();
}
