/*
 * Builds the server-settings dialog and stores what it shows. The constructor lays out four line
 * edits and a TLS check box through DialogFrame, then fills them from the stored settings. 确定, or
 * Enter in the password field, writes all five values under ServerConfigKey and then accepts. 取消
 * rejects and writes nothing.
 */
#include "TFrmServerConfig.h"

#include "DialogFrame.h"
#include "FieldKeys.h"
#include "Registry.h"
#include "UntPublic.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>

namespace {
const QString requireTlsText = QStringLiteral("只用加密连接（TLS）");
}

TFrmServerConfig::TFrmServerConfig(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("FrmServerConfig"));
    setWindowTitle(QStringLiteral("服务器设置"));
    setWindowFlag(Qt::MSWindowsFixedSizeDialogHint);

    EdtServerName = DialogFrame::field(this, "EdtServerName");
    EdtDatabaseName = DialogFrame::field(this, "EdtDatabaseName");
    EdtLoginName = DialogFrame::field(this, "EdtLoginName");
    EdtLoginPass = DialogFrame::field(this, "EdtLoginPass");
    // The database password is masked on screen.
    EdtLoginPass->setEchoMode(QLineEdit::Password);
    ChkRequireTls = new QCheckBox(requireTlsText, this);
    ChkRequireTls->setObjectName(QStringLiteral("ChkRequireTls"));
    BtnOk = DialogFrame::button(this, QStringLiteral("确定(&O)"), "BtnOk");
    BtnCancel = DialogFrame::button(this, QStringLiteral("取消(&C)"), "BtnCancel");
    // Auto-default is off on both buttons, so a button never becomes the default by taking focus.
    // Enter in the fields is left to the FieldKeys rules below.
    BtnOk->setAutoDefault(false);
    BtnCancel->setAutoDefault(false);
    DialogFrame::lay(this,
                     {{QStringLiteral("服务器名称："), EdtServerName},
                      {QStringLiteral("数据库名称："), EdtDatabaseName},
                      {QStringLiteral("数据库用户："), EdtLoginName},
                      {QStringLiteral("数据库密码："), EdtLoginPass},
                      {QString(), ChkRequireTls}},
                     {BtnOk, BtnCancel});

    // The tab order runs down the form, then to the check box, 确定 and 取消.
    setTabOrder(EdtServerName, EdtDatabaseName);
    setTabOrder(EdtDatabaseName, EdtLoginName);
    setTabOrder(EdtLoginName, EdtLoginPass);
    setTabOrder(EdtLoginPass, ChkRequireTls);
    setTabOrder(ChkRequireTls, BtnOk);
    setTabOrder(BtnOk, BtnCancel);

    // FieldKeys is parented to the dialog, so it goes with it. The first three fields get the
    // default Enter handling. Enter in the password field runs BtnOkClick directly, saving without
    // a click on 确定.
    auto *keys = new FieldKeys(this);
    keys->add(EdtServerName);
    keys->add(EdtDatabaseName);
    keys->add(EdtLoginName);
    keys->add(EdtLoginPass, FieldKeys::Enter::Action, [this] { BtnOkClick(); });

    connect(BtnOk, &QPushButton::clicked, this, &TFrmServerConfig::BtnOkClick);
    connect(BtnCancel, &QPushButton::clicked, this, &QDialog::reject);

    // What is stored is shown as stored. A value not stored shows what the client uses:
    // the open connection's own, or unconnected what the next connection would take (the
    // database "Quendal"), so that 确定 never points the next connection elsewhere.
    const ServerConfig c = MainConnectionOpen()
                               ? ReadServerConfig(MainConnection->config())
                               : ReadServerConfig(QString::fromLatin1(DefaultDatabase));
    EdtServerName->setText(c.ServerName);
    EdtDatabaseName->setText(c.DatabaseName);
    EdtLoginName->setText(c.LoginName);
    EdtLoginPass->setText(c.LoginPass);
    ChkRequireTls->setChecked(c.RequireTls);
}

void TFrmServerConfig::BtnOkClick()
{
    // Every value is written, changed or not, so after 确定 all five are stored and none falls back
    // to a default on the next read.
    Registry reg(QString::fromLatin1(ServerConfigKey));
    reg.writeString(QStringLiteral("ServerName"), EdtServerName->text());
    reg.writeString(QStringLiteral("DatabaseName"), EdtDatabaseName->text());
    reg.writeString(QStringLiteral("LoginName"), EdtLoginName->text());
    reg.writeString(QStringLiteral("LoginPass"), EdtLoginPass->text());
    // The check box is stored as the integer 1 or 0, the form ReadServerConfig reads back with
    // readInteger and compares with 0.
    reg.writeInteger(QStringLiteral("RequireTls"), ChkRequireTls->isChecked() ? 1 : 0);
    // accept() comes only after the last write, so the dialog closes as accepted only once all
    // five writes have run.
    accept();
}
