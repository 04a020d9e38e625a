/*
 * The main window, shown after the connection window hands over the login. Menu and toolbar items
 * each open the create, backup or restore window modally, passing a copy of the stored login;
 * every window then logs in on its own. Help opens the contents page. Exit, from the menu or the
 * toolbar, closes the window.
 */
#include "TFrmMain.h"

#include "HelpWindow.h"
#include "Modal.h"
#include "ScreenFit.h"
#include "TFrmBackup.h"
#include "TFrmNew.h"
#include "TFrmRestore.h"

#include <QAction>
#include <QGuiApplication>
#include <QIcon>
#include <QMdiArea>
#include <QMenuBar>
#include <QScreen>
#include <QToolBar>

TFrmMain::TFrmMain(QWidget *parent) : QMainWindow(parent)
{
    setObjectName(QStringLiteral("TFrmMain"));
    setWindowTitle(QStringLiteral("Tarvok金银珠宝加工管理软件服务器端"));
    m_area = new QMdiArea(this);
    setCentralWidget(m_area);

    // The menu and the toolbar each have their own items.
    QMenu *mine = menuBar()->addMenu(QStringLiteral("我的操作"));
    mine->setObjectName(QStringLiteral("MnuMine"));
    QAction *create = action("MnuCreate", QStringLiteral("创建数据库"));
    mine->addAction(create);
    QAction *backup = action("MnuBackup", QStringLiteral("备份数据库"));
    mine->addAction(backup);
    QAction *restore = action("MnuRestore", QStringLiteral("恢复数据库"));
    mine->addAction(restore);
    mine->addSeparator();
    QAction *exit = action("MnuExit", QStringLiteral("退出"));
    mine->addAction(exit);
    QMenu *help = menuBar()->addMenu(QStringLiteral("帮助"));
    help->setObjectName(QStringLiteral("MnuHelp"));
    QAction *helpTopics = action("MnuHelpTopics", QStringLiteral("帮助主题"));
    help->addAction(helpTopics);

    QToolBar *bar = addToolBar(QStringLiteral("工具栏"));
    bar->setObjectName(QStringLiteral("ToolBar"));
    bar->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    bar->setIconSize(QSize(32, 32));
    bar->setMovable(false);
    // Toolbar items get a tooltip and status tip from the third argument; the menu items have
    // none.
    QAction *tbCreate = action("TbCreate", QStringLiteral("创建"), QStringLiteral("创建新数据库"));
    bar->addAction(tbCreate);
    QAction *tbBackup = action("TbBackup", QStringLiteral("备份"), QStringLiteral("备份数据库"));
    bar->addAction(tbBackup);
    QAction *tbRestore = action("TbRestore", QStringLiteral("恢复"), QStringLiteral("恢复数据库"));
    bar->addAction(tbRestore);
    bar->addSeparator();
    QAction *tbExit = action("TbExit", QStringLiteral("退出"), QStringLiteral("退出服务端"));
    bar->addAction(tbExit);

    // The toolbar's pictures, drawn for the tool.
    const std::pair<const char *, const char *> pictures[] = {{"TbCreate", "ServerCreate"},
                                                              {"TbBackup", "ServerBackup"},
                                                              {"TbRestore", "ServerRestore"},
                                                              {"TbExit", "ServerExit"}};
    // The actions were created with this window as their parent, so they are found among its
    // direct children by object name; a name that is not found just gets no icon.
    for (const auto &[name, picture] : pictures)
        if (auto *a = findChild<QAction *>(QLatin1String(name), Qt::FindDirectChildrenOnly))
            a->setIcon(QIcon(QStringLiteral(":/pictures/%1.svg").arg(QLatin1String(picture))));
    setWindowIcon(QIcon(QStringLiteral(":/pictures/Server.svg")));

    // Menu and toolbar items are separate actions, so each pair is connected to the same slot.
    connect(create, &QAction::triggered, this, &TFrmMain::createDatabase);
    connect(tbCreate, &QAction::triggered, this, &TFrmMain::createDatabase);
    connect(backup, &QAction::triggered, this, &TFrmMain::backupDatabase);
    connect(tbBackup, &QAction::triggered, this, &TFrmMain::backupDatabase);
    connect(restore, &QAction::triggered, this, &TFrmMain::restoreDatabase);
    connect(tbRestore, &QAction::triggered, this, &TFrmMain::restoreDatabase);
    connect(exit, &QAction::triggered, this, &QWidget::close);
    connect(tbExit, &QAction::triggered, this, &QWidget::close);
    connect(helpTopics, &QAction::triggered, this,
            [this] { THelpWindow::showPage(THelpWindow::contentsPage(), this); });

    // Over the desktop's work area, title bar and all.
    ScreenFit::fill(this);
}

TFrmMain::~TFrmMain() = default;

// An empty hint leaves the tooltip and status tip unset.
QAction *TFrmMain::action(const char *name, const QString &text, const QString &hint)
{
    auto *a = new QAction(text, this);
    a->setObjectName(QLatin1String(name));
    if (!hint.isEmpty()) {
        a->setToolTip(hint);
        a->setStatusTip(hint);
    }
    return a;
}

// conn may be null: on the embedded engine, or when the connection window went on after the
// server's rules refused the maintenance login. It is kept for the window's lifetime.
void TFrmMain::setLogin(std::unique_ptr<Connection> conn, const ServerLogin &login)
{
    m_conn = std::move(conn);
    m_login = login;
}

void TFrmMain::createDatabase()
{
    // Each dialog lives on the stack for one modal run and is destroyed when the slot returns, so
    // every opening starts fresh.
    TFrmNew dlg(m_login, this);
    Modal::exec(dlg);
}

void TFrmMain::backupDatabase()
{
    TFrmBackup dlg(m_login, this);
    Modal::exec(dlg);
}

void TFrmMain::restoreDatabase()
{
    TFrmRestore dlg(m_login, this);
    Modal::exec(dlg);
}
