/*
 * Builds the modal about box: selectable labels for the program name, the version string, the Qt
 * runtime version and the current database, then an OK button that accepts. The database line
 * comes from the static databaseText, which reads the connection's configuration only when the
 * connection exists and is open. Because of that, the dialog can be built before any connection is
 * made.
 */
#include "TFrmAbout.h"

#include "Connection.h"
#include "Version.h"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
const QString AboutCaption = QStringLiteral("关于");
const QString ProgramName = QStringLiteral("Brennvik珠宝加工管理系统");
const QString VersionText = QStringLiteral("版本：");
const QString QtText = QStringLiteral("Qt 版本：");
const QString DatabaseText = QStringLiteral("数据库：");
const QString NotConnected = QStringLiteral("未连接");
const QString EmbeddedText = QStringLiteral("SQLite（本机），文件 ");
const QString PostgresText = QStringLiteral("PostgreSQL，服务器 %1，数据库 %2");
} // namespace

QString TFrmAbout::databaseText(const Connection *conn)
{
    // The null test comes first, so isOpen is never called through a null pointer.
    if (!conn || !conn->isOpen())
        return DatabaseText + NotConnected;
    const ServerConfig &c = conn->config();
    // An embedded server name means a local SQLite file, so the file path is shown instead of a
    // server and database name.
    if (Connection::isEmbedded(c.ServerName))
        return DatabaseText + EmbeddedText + Connection::sqliteFilePath(c);
    return DatabaseText + PostgresText.arg(c.ServerName, c.DatabaseName);
}

TFrmAbout::TFrmAbout(const Connection *conn, QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("FrmAbout"));
    setWindowTitle(AboutCaption);
    // Each label is a child of the dialog and is deleted with it; mouse selection lets the user
    // copy the text.
    auto label = [this](const char *name, const QString &text) {
        auto *l = new QLabel(text, this);
        l->setObjectName(QLatin1String(name));
        l->setTextInteractionFlags(Qt::TextSelectableByMouse);
        return l;
    };
    LblProgram = label("LblProgram", ProgramName);
    QFont big = LblProgram->font();
    big.setBold(true);
    // Four points above the inherited size, e.g. 9 pt becomes 13 pt.
    big.setPointSize(big.pointSize() + 4);
    LblProgram->setFont(big);
    LblVersion = label("LblVersion", VersionText + quendalVersion());
    // qVersion reports the Qt library loaded at run time, not the one the program was built
    // against.
    LblQt = label("LblQt", QtText + QString::fromLatin1(qVersion()));
    LblDatabase = label("LblDatabase", databaseText(conn));
    LblDatabase->setWordWrap(true);
    BtnOk = new QPushButton(QStringLiteral("确定(&O)"), this);
    BtnOk->setObjectName(QStringLiteral("BtnOk"));
    BtnOk->setDefault(true);
    connect(BtnOk, &QPushButton::clicked, this, &QDialog::accept);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(LblProgram);
    layout->addWidget(LblVersion);
    layout->addWidget(LblQt);
    layout->addWidget(LblDatabase);
    layout->addWidget(BtnOk, 0, Qt::AlignRight);
}
