#include "TFrmChangePass.h"

#include "FieldKeys.h"
#include "UntPublic.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

TFrmChangePass::TFrmChangePass(Connection &conn, const QString &code, QWidget *parent)
    : QDialog(parent), m_conn(conn)
{
    setObjectName(QStringLiteral("FrmChangePass"));
    setWindowTitle(QStringLiteral("修改口令"));

    EdtGh = new QLineEdit(code, this);
    EdtGh->setObjectName(QStringLiteral("EdtGh"));
    EdtGh->setMaxLength(15);
    EdtGh->setEnabled(false);
    EdtMc = new QLineEdit(this);
    EdtMc->setObjectName(QStringLiteral("EdtMc"));
    EdtMc->setMaxLength(15);
    EdtMc->setEnabled(false);
    EdtKl = new QLineEdit(this);
    EdtKl->setObjectName(QStringLiteral("EdtKl"));
    EdtKl->setMaxLength(20);
    EdtKl->setEchoMode(QLineEdit::Password);
    BtnOk = new QPushButton(QStringLiteral("确定(&O)"), this);
    BtnOk->setObjectName(QStringLiteral("BtnOk"));
    BtnCancel = new QPushButton(QStringLiteral("取消(&C)"), this);
    BtnCancel->setObjectName(QStringLiteral("BtnCancel"));

    auto *grid = new QGridLayout;
    grid->addWidget(new QLabel(QStringLiteral("工    号："), this), 0, 0);
    grid->addWidget(EdtGh, 0, 1);
    grid->addWidget(new QLabel(QStringLiteral("名    称："), this), 1, 0);
    grid->addWidget(EdtMc, 1, 1);
    grid->addWidget(new QLabel(QStringLiteral("口    令："), this), 2, 0);
    grid->addWidget(EdtKl, 2, 1);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(BtnOk);
    buttons->addWidget(BtnCancel);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addLayout(buttons);
    layout->setSizeConstraint(QLayout::SetFixedSize);

    auto *keys = new FieldKeys(this);
    keys->add(
        EdtKl, FieldKeys::Enter::Action, [this] { BtnOkClick(); }, false);

    connect(BtnOk, &QPushButton::clicked, this, &TFrmChangePass::BtnOkClick);
    connect(BtnCancel, &QPushButton::clicked, this, &QDialog::reject);
}

void TFrmChangePass::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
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
    EdtKl->setModified(false);
    EdtKl->setFocus();
}

void TFrmChangePass::BtnOkClick()
{
    if (!BtnOk->isEnabled())
        return;
    if (EdtKl->isModified())
        ChangePassword(m_conn, EdtGh->text(), EdtKl->text());
    accept();
}
