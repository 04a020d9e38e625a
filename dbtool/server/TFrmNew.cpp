#include "TFrmNew.h"

#include "FieldKeys.h"
#include "Messages.h"
#include "Modal.h"
#include "TFrmPath.h"

#include <QCoreApplication>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

TFrmNew::TFrmNew(const ServerLogin &login, QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint), m_login(login)
{
    setObjectName(QStringLiteral("TFrmNew"));
    setWindowTitle(QStringLiteral("创建数据库"));

    auto edit = [this](const char *name, const QString &text) {
        auto *e = new QLineEdit(text, this);
        e->setObjectName(QLatin1String(name));
        return e;
    };
    EdtDatabase = edit("EdtDatabase", QString());
    // The client looks for its embedded databases in the per-user data folder.
    EdtPath = edit("EdtPath", Connection::dataFolder());
    EdtSize = edit("EdtSize", QStringLiteral("100"));
    Btntree = new QToolButton(this);
    Btntree->setObjectName(QStringLiteral("Btntree"));
    Btntree->setText(QStringLiteral("..."));
    // A small button beside the path box, outside the keyboard's way through the fields.
    Btntree->setFocusPolicy(Qt::NoFocus);

    auto *fields = new QGridLayout;
    fields->addWidget(new QLabel(QStringLiteral("数据库名称："), this), 0, 0);
    fields->addWidget(EdtDatabase, 0, 1, 1, 2);
    fields->addWidget(new QLabel(QStringLiteral("数据库路径："), this), 1, 0);
    fields->addWidget(EdtPath, 1, 1);
    fields->addWidget(Btntree, 1, 2);
    fields->addWidget(new QLabel(QStringLiteral("数据库起始容量："), this), 2, 0);
    fields->addWidget(EdtSize, 2, 1);
    fields->addWidget(new QLabel(QStringLiteral("MB"), this), 2, 2);

    BtnOk = new QPushButton(QStringLiteral("确定(&O)"), this);
    BtnOk->setObjectName(QStringLiteral("BtnOk"));
    BtnOk->setAutoDefault(false);
    BtnCancel = new QPushButton(QStringLiteral("关闭(&C)"), this);
    BtnCancel->setObjectName(QStringLiteral("BtnCancel"));
    BtnCancel->setAutoDefault(false);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(BtnOk);
    buttons->addWidget(BtnCancel);

    MemInfo = new QPlainTextEdit(this);
    MemInfo->setObjectName(QStringLiteral("MemInfo"));
    MemInfo->setReadOnly(true);
    MemInfo->setMinimumSize(380, 120);

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(fields);
    layout->addLayout(buttons);
    layout->addWidget(MemInfo);
    layout->setSizeConstraint(QLayout::SetFixedSize);

    setTabOrder(EdtDatabase, EdtPath);
    setTabOrder(EdtPath, EdtSize);
    setTabOrder(EdtSize, BtnOk);
    setTabOrder(BtnOk, BtnCancel);
    // Enter and Down move on, Up back; Enter in the last field creates.
    auto *keys = new FieldKeys(this);
    keys->add(EdtDatabase);
    keys->add(EdtPath);
    keys->add(EdtSize, FieldKeys::Enter::Action, [this] {
        if (BtnOk->isEnabled())
            BtnOkClick();
    });

    connect(BtnOk, &QPushButton::clicked, this, &TFrmNew::BtnOkClick);
    connect(BtnCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(Btntree, &QToolButton::clicked, this, &TFrmNew::BtntreeClick);
}

void TFrmNew::BtntreeClick()
{
    TFrmPath picker(this, EdtPath->text());
    Modal::exec(picker);
    if (!picker.chosenFolder().isEmpty())
        EdtPath->setText(picker.chosenFolder());
}

void TFrmNew::BtnOkClick()
{
    const QString database = EdtDatabase->text();
    const QString path = EdtPath->text();
    const QString message =
        DatabaseCreator::checkInput(database, path, EdtSize->text(), m_login.embedded());
    if (!message.isEmpty()) {
        Messages::showMessage(message, this);
        return;
    }

    DatabaseCreator creator(m_login);
    try {
        creator.connect();
    } catch (const DbError &e) {
        Messages::showError(e.message(), this);
        return;
    }

    // One attempt per window: a second one needs the window closed and opened again.
    BtnOk->setEnabled(false);
    MemInfo->clear();
    try {
        creator.create(database, path, [this](const QString &line) {
            MemInfo->appendPlainText(line);
            QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        });
    } catch (const DbError &e) {
        Messages::showError(e.message(), this);
    }
}
