#include "TFrmServerConfig.h"

#include "FieldKeys.h"
#include "Registry.h"
#include "UntPublic.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

TFrmServerConfig::TFrmServerConfig(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("FrmServerConfig"));
    setWindowTitle(QStringLiteral("服务器设置"));
    setWindowFlag(Qt::MSWindowsFixedSizeDialogHint);

    auto edit = [this](const char *name) {
        auto *e = new QLineEdit(this);
        e->setObjectName(QString::fromLatin1(name));
        return e;
    };
    EdtServerName = edit("EdtServerName");
    EdtDatabaseName = edit("EdtDatabaseName");
    EdtLoginName = edit("EdtLoginName");
    EdtLoginPass = edit("EdtLoginPass");
    // The database password is masked on screen.
    EdtLoginPass->setEchoMode(QLineEdit::Password);
    BtnOk = new QPushButton(QStringLiteral("确定(&O)"), this);
    BtnOk->setObjectName(QStringLiteral("BtnOk"));
    BtnCancel = new QPushButton(QStringLiteral("取消(&C)"), this);
    BtnCancel->setObjectName(QStringLiteral("BtnCancel"));
    BtnOk->setAutoDefault(false);
    BtnCancel->setAutoDefault(false);

    auto *grid = new QGridLayout;
    const QStringList labels = {QStringLiteral("服务器名称："), QStringLiteral("数据库名称："),
                                QStringLiteral("数据库用户："), QStringLiteral("数据库密码：")};
    const QList<QLineEdit *> edits = {EdtServerName, EdtDatabaseName, EdtLoginName, EdtLoginPass};
    for (int i = 0; i < edits.size(); ++i) {
        grid->addWidget(new QLabel(labels.at(i), this), i, 0);
        grid->addWidget(edits.at(i), i, 1);
    }
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(BtnOk);
    buttons->addWidget(BtnCancel);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addLayout(buttons);
    layout->setSizeConstraint(QLayout::SetFixedSize);

    setTabOrder(EdtServerName, EdtDatabaseName);
    setTabOrder(EdtDatabaseName, EdtLoginName);
    setTabOrder(EdtLoginName, EdtLoginPass);
    setTabOrder(EdtLoginPass, BtnOk);
    setTabOrder(BtnOk, BtnCancel);

    auto *keys = new FieldKeys(this);
    keys->add(EdtServerName);
    keys->add(EdtDatabaseName);
    keys->add(EdtLoginName);
    keys->add(EdtLoginPass, FieldKeys::Enter::Action, [this] { BtnOkClick(); });

    connect(BtnOk, &QPushButton::clicked, this, &TFrmServerConfig::BtnOkClick);
    connect(BtnCancel, &QPushButton::clicked, this, &QDialog::reject);

    // The window proposes its own defaults, "Brisdalm" for the database.
    const ServerConfig c = ReadServerConfig(QStringLiteral("Brisdalm"));
    EdtServerName->setText(c.ServerName);
    EdtDatabaseName->setText(c.DatabaseName);
    EdtLoginName->setText(c.LoginName);
    EdtLoginPass->setText(c.LoginPass);
}

void TFrmServerConfig::BtnOkClick()
{
    Registry reg(QString::fromLatin1(ServerConfigKey));
    reg.writeString(QStringLiteral("ServerName"), EdtServerName->text());
    reg.writeString(QStringLiteral("DatabaseName"), EdtDatabaseName->text());
    reg.writeString(QStringLiteral("LoginName"), EdtLoginName->text());
    reg.writeString(QStringLiteral("LoginPass"), EdtLoginPass->text());
    accept();
}
