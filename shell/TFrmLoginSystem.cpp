#include "TFrmLoginSystem.h"

#include "FieldKeys.h"
#include "Messages.h"
#include "UntPublic.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

TFrmLoginSystem::TFrmLoginSystem(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("FrmLoginSystem"));
    setWindowTitle(QStringLiteral("登录系统"));

    CmbGh = new QComboBox(this);
    CmbGh->setObjectName(QStringLiteral("CmbGh"));
    CmbGh->setEditable(true);
    CmbGh->setInsertPolicy(QComboBox::NoInsert);
    EdtKl = new QLineEdit(this);
    EdtKl->setObjectName(QStringLiteral("EdtKl"));
    EdtKl->setEchoMode(QLineEdit::Password);
    BtnOk = new QPushButton(QStringLiteral("确定(&O)"), this);
    BtnOk->setObjectName(QStringLiteral("BtnOk"));
    BtnCancel = new QPushButton(QStringLiteral("取消(&C)"), this);
    BtnCancel->setObjectName(QStringLiteral("BtnCancel"));

    auto *grid = new QGridLayout;
    grid->addWidget(new QLabel(QStringLiteral("工    号："), this), 0, 0);
    grid->addWidget(CmbGh, 0, 1);
    grid->addWidget(new QLabel(QStringLiteral("口    令："), this), 1, 0);
    grid->addWidget(EdtKl, 1, 1);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(BtnOk);
    buttons->addWidget(BtnCancel);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addLayout(buttons);
    layout->setSizeConstraint(QLayout::SetFixedSize);

    setTabOrder(EdtKl, CmbGh);
    setTabOrder(CmbGh, BtnOk);
    setTabOrder(BtnOk, BtnCancel);

    auto *keys = new FieldKeys(this);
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
        if (!ds.isEmpty()) {
            CmbGh->clear();
            for (Dataset d = ds; !d.eof(); d.next())
                CmbGh->addItem(d.asString(QStringLiteral("f_Zybm")));
        }
    }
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
    const StaffLogin staff = CheckLogin(*MainConnection, code, EdtKl->text());
    if (!staff.found) {
        Messages::showMessage(QStringLiteral("密码错误或工号不存在！"), this);
        return;
    }
    // The code as typed (trailing blanks dropped); the status bar shows the stored one.
    QString typed = code;
    while (!typed.isEmpty() && typed.back().isSpace())
        typed.chop(1);
    OperatorCode = typed;
    emit loggedIn(staff.code, staff.name);
    accept();
}
