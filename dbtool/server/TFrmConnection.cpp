#include "TFrmConnection.h"

#include "DatabaseCreator.h"
#include "FieldKeys.h"
#include "Messages.h"
#include "ScreenFit.h"
#include "TFrmMain.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLinearGradient>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// The banner across the top of the window.
QPixmap banner()
{
    QPixmap pix(360, 60);
    QPainter p(&pix);
    QLinearGradient g(0, 0, pix.width(), 0);
    g.setColorAt(0, QColor(0, 64, 128));
    g.setColorAt(1, QColor(160, 200, 240));
    p.fillRect(pix.rect(), g);
    p.setPen(Qt::white);
    QFont f(QStringLiteral("宋体"), 14, QFont::Bold);
    p.setFont(f);
    p.drawText(pix.rect().adjusted(16, 0, 0, 0), Qt::AlignVCenter | Qt::AlignLeft,
               QStringLiteral("连接到SQL SERVER"));
    return pix;
}

} // namespace

TFrmConnection::TFrmConnection(TFrmMain *main, QWidget *parent)
    : QWidget(parent, Qt::Window | Qt::MSWindowsFixedSizeDialogHint), m_main(main)
{
    setObjectName(QStringLiteral("TFrmConnection"));
    setWindowTitle(QStringLiteral("连接到SQL SERVER"));

    auto *picture = new QLabel(this);
    picture->setObjectName(QStringLiteral("Image1"));
    picture->setPixmap(banner());

    auto edit = [this](const char *name, const QString &text) {
        auto *e = new QLineEdit(text, this);
        e->setObjectName(QLatin1String(name));
        return e;
    };
    EdtServerName = edit("EdtServerName", QStringLiteral("."));
    EdtUserName = edit("EdtUserName", QStringLiteral("sa"));
    EdtPassword = edit("EdtPassword", QString());
    EdtPassword->setEchoMode(QLineEdit::Password);

    auto *fields = new QGridLayout;
    fields->addWidget(new QLabel(QStringLiteral("SQL服务器名称："), this), 0, 0);
    fields->addWidget(EdtServerName, 0, 1);
    fields->addWidget(new QLabel(QStringLiteral("登 录 名："), this), 1, 0);
    fields->addWidget(EdtUserName, 1, 1);
    fields->addWidget(new QLabel(QStringLiteral("密    码："), this), 2, 0);
    fields->addWidget(EdtPassword, 2, 1);
    fields->setContentsMargins(24, 12, 24, 0);

    BtnOk = new QPushButton(QStringLiteral("确定(&O)"), this);
    BtnOk->setObjectName(QStringLiteral("BtnOk"));
    BtnOk->setDefault(true);
    BtnCancel = new QPushButton(QStringLiteral("取消(&C)"), this);
    BtnCancel->setObjectName(QStringLiteral("BtnCancel"));
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(BtnOk);
    buttons->addWidget(BtnCancel);
    buttons->setContentsMargins(24, 0, 24, 12);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(picture);
    layout->addLayout(fields);
    layout->addLayout(buttons);
    layout->setSizeConstraint(QLayout::SetFixedSize);

    setTabOrder(EdtServerName, EdtUserName);
    setTabOrder(EdtUserName, EdtPassword);
    setTabOrder(EdtPassword, BtnOk);
    setTabOrder(BtnOk, BtnCancel);
    // Enter and Down move on, Up back; Enter in the password logs in.
    auto *keys = new FieldKeys(this);
    keys->add(EdtServerName);
    keys->add(EdtUserName);
    keys->add(EdtPassword, FieldKeys::Enter::Action, [this] { BtnOkClick(); });

    connect(BtnOk, &QPushButton::clicked, this, &TFrmConnection::BtnOkClick);
    connect(BtnCancel, &QPushButton::clicked, this, &QWidget::close);
}

void TFrmConnection::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // The first window of the tool opens in the middle of the screen.
    if (!m_placed)
        ScreenFit::centre(this);
    m_placed = true;
}

void TFrmConnection::BtnOkClick()
{
    const ServerLogin login{EdtServerName->text(), EdtUserName->text(), EdtPassword->text()};
    std::unique_ptr<Connection> conn;
    try {
        conn = connectServer(login);
    } catch (const DbError &e) {
        // A login that the server's rules keep out of the maintenance database may still
        // reach its own (a workshop's role backs it up): it goes on, and each window logs
        // in where its work is. Any other failure: the window stays for another try.
        if (!refusedByRules(e)) {
            Messages::showError(Connection::loginFailure(login.config(QString()), e.message()),
                                this);
            return;
        }
    }
    m_main->setLogin(std::move(conn), login);
    m_main->show();
    hide();
}
