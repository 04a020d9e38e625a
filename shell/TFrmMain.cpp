/*
 * The main MDI window: it builds the menus, toolbar and six-panel status bar, connects to the
 * database after it is first shown, and opens module windows from plug-in libraries. Each module
 * menu entry comes from moduleTable and calls RunModule, which checks connection and login,
 * refreshes the period panel and refuses admin-only modules to other staff. OpenModule then reuses
 * an open window of that class, or loads the library, records it in DllList and asks its
 * GetFormOne export for a widget. MainConnection, OperatorCode, ConnectString and DllList are
 * shared globals, torn down in a fixed order by the destructor.
 */
#include "TFrmMain.h"

#include "Application.h"
#include "HelpWindow.h"
#include "Messages.h"
#include "Modal.h"
#include "ModuleHelp.h"
#include "Registry.h"
#include "Schema.h"
#include "ScreenFit.h"
#include "TFrmAbout.h"
#include "TFrmChangePass.h"
#include "TFrmLoginSystem.h"
#include "TFrmServerConfig.h"
#include "TFrmSystemConfig.h"
#include "UntPublic.h"

#include <QApplication>
#include <QIcon>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QMouseEvent>
#include <QScreen>
#include <QShortcut>
#include <QStatusBar>
#include <QToolBar>

namespace {

using GetFormOneProc = QWidget *(*)(const char *, Connection *, QApplication *, QScreen *);
using SetOldApplicationProc = QApplication *(*)();

const QString disconnectedText = QStringLiteral("服务器的连接被断开，请重新连接。");
// %1 receives the name of the database that is already open.
const QString connectedText =
    QStringLiteral("已经连接到数据库“%1”。如要连接其他数据库，请先断开服务器。");
const QString connectFailed = QStringLiteral("登录失败，请检查服务器设置！");

// Status panels: width and the text they carry at design time.
struct Panel
{
    int width;
    const char *design;
};
// The array index is the panel number used by setPanelText. ConnectServer fills 0 with the
// database name, leaves 1 blank, and fills 2 with the server date, 3 with the period (JB_DQNY), 4
// with the operator and 5 with the unit name (DW_DWMC).
const Panel panels[6] = {{180, "数据库名称："}, {50, ""},          {130, "系统日期："},
                         {120, "帐务日期："},   {120, "操作员："}, {300, "使用单位："}};

// Modules only a system administrator (staff type 0) may open: they administer staff,
// passwords and permission codes, or close and reopen accounting periods.
bool adminOnly(const QString &file)
{
    // Compared without regard to case, so "PERMBOOK.DLL" counts as well.
    return file.compare(QLatin1String("Staffrights.dll"), Qt::CaseInsensitive) == 0 ||
           file.compare(QLatin1String("Permbook.dll"), Qt::CaseInsensitive) == 0 ||
           file.compare(QLatin1String("Monthroll.dll"), Qt::CaseInsensitive) == 0;
}

QString fileStem(const QString &file)
{
    // Text before the last dot, e.g. "Stockslip.dll" gives "Stockslip"; with no dot, lastIndexOf
    // returns -1 and left(-1) returns the whole string.
    return file.left(file.lastIndexOf('.'));
}

} // namespace

// Built on the first call; the returned reference stays valid for the rest of the run.
const QVector<TFrmMain::Module> &TFrmMain::moduleTable()
{
    // Each row holds a menu caption, a plug-in file and the class of the window that plug-in
    // creates. buildMenu finds rows by caption and names each action "Mnu" plus the file stem,
    // e.g. "MnuStockslip", which is the name buildToolBar looks up.
    static const QVector<Module> table = {
        {QStringLiteral("操作日志"), QStringLiteral("Worklogview.dll"),
         QStringLiteral("TWorklogviewForm")},
        {QStringLiteral("材料入库单录入"), QStringLiteral("Stockslip.dll"),
         QStringLiteral("TStockslipForm")},
        {QStringLiteral("材料入库明细查询"), QStringLiteral("Stocklines.dll"),
         QStringLiteral("TStocklinesForm")},
        {QStringLiteral("材料加工单录入"), QStringLiteral("Workslip.dll"),
         QStringLiteral("TWorkslipForm")},
        {QStringLiteral("材料加工明细查询"), QStringLiteral("Worklines.dll"),
         QStringLiteral("TWorklinesForm")},
        {QStringLiteral("员工领料单录入"), QStringLiteral("Drawslip.dll"),
         QStringLiteral("TDrawslipForm")},
        {QStringLiteral("员工领料明细查询"), QStringLiteral("Drawlines.dll"),
         QStringLiteral("TDrawlinesForm")},
        {QStringLiteral("员工退料单录入"), QStringLiteral("Backslip.dll"),
         QStringLiteral("TBackslipForm")},
        {QStringLiteral("员工退料明细查询"), QStringLiteral("Backlines.dll"),
         QStringLiteral("TBacklinesForm")},
        {QStringLiteral("员工领退单录入"), QStringLiteral("Swapslip.dll"),
         QStringLiteral("TSwapslipForm")},
        {QStringLiteral("材料日数量合计查询"), QStringLiteral("Matdaycount.dll"),
         QStringLiteral("TMatdaycountForm")},
        {QStringLiteral("材料日重量合计查询"), QStringLiteral("Matdayweight.dll"),
         QStringLiteral("TMatdayweightForm")},
        {QStringLiteral("材料月数量合计查询"), QStringLiteral("Matmonthcount.dll"),
         QStringLiteral("TMatmonthcountForm")},
        {QStringLiteral("材料月重量合计查询"), QStringLiteral("Matmonthweight.dll"),
         QStringLiteral("TMatmonthweightForm")},
        {QStringLiteral("员工日数量合计查询"), QStringLiteral("Staffdaycount.dll"),
         QStringLiteral("TStaffdaycountForm")},
        {QStringLiteral("员工日重量合计查询"), QStringLiteral("Staffdayweight.dll"),
         QStringLiteral("TStaffdayweightForm")},
        {QStringLiteral("员工月数量合计查询"), QStringLiteral("Staffmonthcount.dll"),
         QStringLiteral("TStaffmonthcountForm")},
        {QStringLiteral("员工月重量合计查询"), QStringLiteral("Staffmonthweight.dll"),
         QStringLiteral("TStaffmonthweightForm")},
        {QStringLiteral("员工应发工资查询"), QStringLiteral("Staffpay.dll"),
         QStringLiteral("TStaffpayForm")},
        {QStringLiteral("员工计划损耗查询"), QStringLiteral("Stafflossplan.dll"),
         QStringLiteral("TStafflossplanForm")},
        {QStringLiteral("员工工资结算查询"), QStringLiteral("Staffsettle.dll"),
         QStringLiteral("TStaffsettleForm")},
        {QStringLiteral("材料类型档案"), QStringLiteral("Mattypebook.dll"),
         QStringLiteral("TMattypebookForm")},
        {QStringLiteral("材料档案"), QStringLiteral("Matbook.dll"), QStringLiteral("TMatbookForm")},
        {QStringLiteral("工序档案"), QStringLiteral("Stepbook.dll"),
         QStringLiteral("TStepbookForm")},
        {QStringLiteral("工资对照表"), QStringLiteral("Wagegrid.dll"),
         QStringLiteral("TWagegridForm")},
        {QStringLiteral("库房初始化"), QStringLiteral("Storeopening.dll"),
         QStringLiteral("TStoreopeningForm")},
        {QStringLiteral("员工初始化"), QStringLiteral("Staffopening.dll"),
         QStringLiteral("TStaffopeningForm")},
        {QStringLiteral("人员分工"), QStringLiteral("Staffrights.dll"),
         QStringLiteral("TStaffrightsForm")},
        {QStringLiteral("结转下月"), QStringLiteral("Monthroll.dll"),
         QStringLiteral("TMonthrollForm")},
        {QStringLiteral("权限档案"), QStringLiteral("Permbook.dll"),
         QStringLiteral("TPermbookForm")},
    };
    return table;
}

TFrmMain::TFrmMain(QWidget *parent) : QMainWindow(parent)
{
    setObjectName(QStringLiteral("FrmMain"));
    setWindowTitle(QStringLiteral("Brennvik珠宝加工管理系统 2.0"));
    setWindowIcon(QIcon(QStringLiteral(":/pictures/Quendal.svg")));
    MdiArea = new QMdiArea(this);
    MdiArea->setObjectName(QStringLiteral("MdiArea"));
    MdiArea->setBackground(palette().brush(QPalette::Dark));
    // The viewport filter lets eventFilter catch the Ctrl+right-click on the empty MDI background.
    MdiArea->viewport()->installEventFilter(this);
    setCentralWidget(MdiArea);
    ScreenFit::fill(this); // the work area, title bar and all

    // The menu is built before the toolbar because buildToolBar finds the menu actions by object
    // name, and action() returns null for any not yet made.
    buildMenu();
    buildToolBar();
    // Creates m_panels; setPanelText, the period handler and the loggedIn handler below all index
    // into it.
    buildStatusBar();

    // F1 opens the help page of the module window that has the focus. A window that uses
    // F1 itself claims the key first (shortcut override), so this never takes it away.
    auto *f1 = new QShortcut(QKeySequence(Qt::Key_F1), this);
    f1->setObjectName(QStringLiteral("ShortcutHelp"));
    // Application context makes F1 fire while any window of the program is active, not only the
    // main one.
    f1->setContext(Qt::ApplicationShortcut);
    connect(f1, &QShortcut::activated, this, &TFrmMain::ShowWindowHelp);

    // A month closed or reopened in a module window shows at once in the status bar, and so
    // does the period a slip window's save read.
    Application::onPeriodChanged(this, [this](const QString &period) {
        // Applies only while connected, so a disconnected status bar keeps its bare label.
        if (MainConnectionOpen())
            setPanelText(3, QStringLiteral("帐务日期:") + period);
    });

    // One login dialog for the whole run, owned by this window; MnuBeginOprateClick and
    // CheckOperator show it modally.
    FrmLoginSystem = new TFrmLoginSystem(this);
    connect(FrmLoginSystem, &TFrmLoginSystem::loggedIn, this,
            [this](const QString &code, const QString &name) {
                setPanelText(4, QStringLiteral("操作员:") + code + QStringLiteral(" ") + name);
            });
}

TFrmMain::~TFrmMain()
{
    // The module windows go first, then the plug-ins in load order, then the connection.
    const auto subs = MdiArea->findChildren<QMdiSubWindow *>();
    // Deleting a frame deletes the module widget inside it while the plug-in's code is still
    // loaded.
    for (QMdiSubWindow *sub : subs)
        delete sub;
    // Runs pending deleteLater calls now, such as frames queued from a form's destroyed signal, so
    // none of them is deleted after its library has been freed.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    unloadPlugins();
    // The connection goes last because every module window was handed this pointer.
    if (MainConnection) {
        MainConnection->close();
        delete MainConnection;
        MainConnection = nullptr;
    }
    // Clearing the globals leaves no operator code or connection description behind once the
    // window is gone.
    OperatorCode.clear();
    ConnectString.clear();
}

void TFrmMain::unloadPlugins()
{
    for (const TDllRec &rec : std::as_const(DllList)) {
        try {
            // SetOldApplication is optional; a plug-in without that export is freed without the
            // call.
            auto setOld = reinterpret_cast<SetOldApplicationProc>(
                Library::procAddress(rec.Handle, "SetOldApplication"));
            if (setOld)
                setOld();
            Library::freeLibrary(rec.Handle);
        } catch (...) {
            // One failing plug-in never stops the others from unloading.
        }
    }
    // Emptied after the loop, so DllList holds no handles that were already freed.
    DllList.clear();
}

// ---- Building the window ---------------------------------------------------------------

void TFrmMain::buildMenu()
{
    QMenuBar *bar = menuBar();
    // slot is a member-function pointer, or nullptr for an action with no handler; if constexpr
    // drops the connect at compile time in the nullptr case.
    auto add = [this](QMenu *menu, const QString &text, const QString &name, auto slot) {
        QAction *a = menu->addAction(text);
        a->setObjectName(name);
        if constexpr (!std::is_same_v<decltype(slot), std::nullptr_t>)
            connect(a, &QAction::triggered, this, slot);
        return a;
    };
    // Finds the table row whose caption equals entry, adds an action with that caption and binds
    // it to RunModule with the row's file and class; returns null when no row matches.
    auto addModule = [this](QMenu *menu, const QString &entry) {
        for (const Module &m : moduleTable()) {
            if (m.entry != entry)
                continue;
            QAction *a = menu->addAction(entry);
            a->setObjectName(QStringLiteral("Mnu") + fileStem(m.file));
            const QString file = m.file, formClass = m.formClass;
            connect(a, &QAction::triggered, this,
                    [this, file, formClass] { RunModule(file, formClass); });
            return a;
        }
        return static_cast<QAction *>(nullptr);
    };
    // An entry without a command: shown disabled, so that it never seems to do something.
    auto none = [](QMenu *menu, const QString &text, const QString &name) {
        QAction *a = menu->addAction(text);
        a->setObjectName(name);
        a->setEnabled(false);
        return a;
    };

    QMenu *my = bar->addMenu(QStringLiteral("我的操作"));
    my->setObjectName(QStringLiteral("MnuMyOperate"));
    add(my, QStringLiteral("结束我的操作..."), QStringLiteral("MnuEndOprate"),
        &TFrmMain::MnuEndOprateClick);
    add(my, QStringLiteral("开始我的操作..."), QStringLiteral("MnuBeginOprate"),
        &TFrmMain::MnuBeginOprateClick);
    my->addSeparator();
    add(my, QStringLiteral("服务器设置"), QStringLiteral("MnuServerConfig"),
        &TFrmMain::MnuServerConfigClick);
    add(my, QStringLiteral("断开服务器"), QStringLiteral("MnuDisConnection"),
        &TFrmMain::MnuDisConnectionClick);
    add(my, QStringLiteral("连接服务器"), QStringLiteral("MnuConection"),
        &TFrmMain::MnuConectionClick);
    my->addSeparator();
    add(my, QStringLiteral("修改口令"), QStringLiteral("MnuChangePassword"),
        &TFrmMain::MnuChangePasswordClick);
    addModule(my, QStringLiteral("操作日志"));
    my->addSeparator();
    add(my, QStringLiteral("退出"), QStringLiteral("MnuQuit"), &TFrmMain::MnuQuitClick);

    QMenu *work = bar->addMenu(QStringLiteral("业务管理"));
    work->setObjectName(QStringLiteral("MnuBusiness"));
    struct Family
    {
        // Each family becomes a submenu holding its entry window, a disabled query placeholder and
        // then its lines query.
        const char *title, *name, *entry, *query, *queryName, *lines;
    };
    const Family families[] = {
        {"材料入库管理", "MnuStock", "材料入库单录入", "材料入库单据查询", "MnuStockQuery",
         "材料入库明细查询"},
        {"材料加工管理", "MnuWork", "材料加工单录入", "材料加工单据查询", "MnuWorkQuery",
         "材料加工明细查询"},
        {"员工领料管理", "MnuDraw", "员工领料单录入", "员工领料单据查询", "MnuDrawQuery",
         "员工领料明细查询"},
        {"员工退料管理", "MnuBack", "员工退料单录入", "员工退料单据查询", "MnuBackQuery",
         "员工退料明细查询"},
    };
    for (const Family &f : families) {
        QMenu *sub = work->addMenu(QString::fromUtf8(f.title));
        sub->setObjectName(QString::fromLatin1(f.name));
        addModule(sub, QString::fromUtf8(f.entry));
        none(sub, QString::fromUtf8(f.query), QString::fromLatin1(f.queryName));
        addModule(sub, QString::fromUtf8(f.lines));
    }
    work->addSeparator();
    addModule(work, QStringLiteral("员工领退单录入"));

    QMenu *stats = bar->addMenu(QStringLiteral("统计分析"));
    stats->setObjectName(QStringLiteral("MnuStatistics"));
    for (const char *entry :
         {"材料日数量合计查询", "材料日重量合计查询", "材料月数量合计查询", "材料月重量合计查询"})
        addModule(stats, QString::fromUtf8(entry));
    stats->addSeparator();
    for (const char *entry :
         {"员工日数量合计查询", "员工日重量合计查询", "员工月数量合计查询", "员工月重量合计查询"})
        addModule(stats, QString::fromUtf8(entry));
    stats->addSeparator();
    addModule(stats, QStringLiteral("员工应发工资查询"));
    addModule(stats, QStringLiteral("员工计划损耗查询"));
    addModule(stats, QStringLiteral("员工工资结算查询"));

    QMenu *books = bar->addMenu(QStringLiteral("基础档案"));
    books->setObjectName(QStringLiteral("MnuBooks"));
    for (const char *entry : {"材料类型档案", "材料档案", "工序档案", "工资对照表"})
        addModule(books, QString::fromUtf8(entry));
    books->addSeparator();
    QMenu *init = books->addMenu(QStringLiteral("系统初始化"));
    init->setObjectName(QStringLiteral("MnuInit"));
    addModule(init, QStringLiteral("库房初始化"));
    addModule(init, QStringLiteral("员工初始化"));

    // Kept as a member because fillWindowMenu appends the open windows to this menu each time it
    // opens.
    m_windowMenu = bar->addMenu(QStringLiteral("窗口(&W)"));
    m_windowMenu->setObjectName(QStringLiteral("MnuWindow"));
    add(m_windowMenu, QStringLiteral("层叠排列窗口"), QStringLiteral("MnuCascade"),
        &TFrmMain::MnuCascadeClick);
    add(m_windowMenu, QStringLiteral("平铺排列窗口"), QStringLiteral("MnuTile"),
        &TFrmMain::MnuTileClick);
    add(m_windowMenu, QStringLiteral("排列最小化窗口"), QStringLiteral("MnuArrange"),
        &TFrmMain::MnuArrangeClick);
    connect(m_windowMenu, &QMenu::aboutToShow, this, &TFrmMain::fillWindowMenu);

    QMenu *sys = bar->addMenu(QStringLiteral("系统维护"));
    sys->setObjectName(QStringLiteral("MnuSystem"));
    addModule(sys, QStringLiteral("人员分工"));
    add(sys, QStringLiteral("系统参数设置"), QStringLiteral("MnuXtcssz"),
        &TFrmMain::MnuXtcsszClick);
    // Hidden as well as disabled, so the entry neither shows nor triggers.
    none(sys, QStringLiteral("在手警戒设置"), QStringLiteral("MnuZsjjsz"))->setVisible(false);
    sys->addSeparator();
    addModule(sys, QStringLiteral("结转下月"));
    // Hidden; the maintenance gesture opens the same module through RunModule, so the
    // administrator check still applies.
    addModule(sys, QStringLiteral("权限档案"))->setVisible(false);

    QMenu *help = bar->addMenu(QStringLiteral("帮助"));
    help->setObjectName(QStringLiteral("MnuHelp"));
    add(help, QStringLiteral("帮助主题"), QStringLiteral("MnuHelpTopics"),
        &TFrmMain::MnuHelpTopicsClick);
    add(help, QStringLiteral("关于..."), QStringLiteral("MnuAbout"), &TFrmMain::MnuAboutClick);
}

void TFrmMain::buildToolBar()
{
    ToolBar1 = new QToolBar(QStringLiteral("工具条"), this);
    ToolBar1->setObjectName(QStringLiteral("ToolBar1"));
    ToolBar1->setIconSize(QSize(32, 32));
    ToolBar1->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    // No close button: the toolbar cannot be hidden from its dock.
    ToolBar1->toggleViewAction()->setEnabled(false);
    ToolBar1->toggleViewAction()->setVisible(false);
    addToolBar(Qt::TopToolBarArea, ToolBar1);

    // Each button forwards to the menu action it duplicates, so both share one handler and the
    // same checks.
    auto button = [this](const QString &text, const QString &name, const QString &hint,
                         QAction *same) {
        // Each button's picture is drawn for it and named after it.
        QAction *a = ToolBar1->addAction(QIcon(QStringLiteral(":/pictures/%1.svg").arg(name)), text);
        a->setObjectName(name);
        // An empty hint falls back to the button text as the tooltip.
        a->setToolTip(hint.isEmpty() ? text : hint);
        // If action() found nothing, same is null and Qt refuses the connection, so the button
        // does nothing.
        connect(a, &QAction::triggered, same, &QAction::trigger);
        return a;
    };
    button(QStringLiteral("开始"), QStringLiteral("TbtBegin"), QStringLiteral("开始我的操作"),
           action(QStringLiteral("MnuBeginOprate")));
    button(QStringLiteral("结束"), QStringLiteral("TbtEnd"), QStringLiteral("结束我的操作"),
           action(QStringLiteral("MnuEndOprate")));
    ToolBar1->addSeparator();
    // MnuStockslip and the names below are the ones addModule built from the plug-in file stems.
    button(QStringLiteral("入库"), QStringLiteral("TbtStockslip"), QString(),
           action(QStringLiteral("MnuStockslip")));
    button(QStringLiteral("加工"), QStringLiteral("TbtWorkslip"), QString(),
           action(QStringLiteral("MnuWorkslip")));
    button(QStringLiteral("领料"), QStringLiteral("TbtDrawslip"), QString(),
           action(QStringLiteral("MnuDrawslip")));
    button(QStringLiteral("退料"), QStringLiteral("TbtBackslip"), QString(),
           action(QStringLiteral("MnuBackslip")));
    ToolBar1->addSeparator();
    button(QStringLiteral("领退"), QStringLiteral("TbtSwapslip"), QString(),
           action(QStringLiteral("MnuSwapslip")));
    ToolBar1->addSeparator();
    button(QStringLiteral("退出"), QStringLiteral("TbtQuit"), QStringLiteral("退出系统"),
           action(QStringLiteral("MnuQuit")));
}

void TFrmMain::buildStatusBar()
{
    QStatusBar *bar = statusBar();
    bar->setObjectName(QStringLiteral("StbMain"));
    bar->setSizeGripEnabled(false);
    // Six panels, matching panels[]; m_panels keeps them in order, so a position in it is the
    // panel number.
    for (int i = 0; i < 6; ++i) {
        auto *label = new QLabel(QString::fromUtf8(panels[i].design), bar);
        label->setObjectName(QStringLiteral("StbMainPanel%1").arg(i));
        label->setFrameShape(QFrame::Panel);
        label->setFrameShadow(QFrame::Sunken);
        // The first five have fixed widths; the last has only a minimum width and stretch factor
        // 1, so it takes the rest of the bar.
        if (i < 5)
            label->setFixedWidth(panels[i].width);
        else
            label->setMinimumWidth(panels[i].width);
        bar->addWidget(label, i == 5 ? 1 : 0);
        m_panels.append(label);
    }
}

QString TFrmMain::panelText(int panel) const
{
    return m_panels.at(panel)->text();
}

void TFrmMain::setPanelText(int panel, const QString &text)
{
    m_panels.at(panel)->setText(text);
}

QAction *TFrmMain::action(const QString &objectName) const
{
    // Searches all descendants by object name and returns the first match, or null.
    return findChild<QAction *>(objectName);
}

void TFrmMain::fillWindowMenu()
{
    // Removes the separator and window entries added the last time; the three arrangement actions
    // are not in this list and stay.
    qDeleteAll(m_windowActions);
    m_windowActions.clear();
    const auto subs = MdiArea->subWindowList();
    int n = 0;
    for (QMdiSubWindow *sub : subs) {
        // Hidden frames and frames without a widget are left out of the list.
        if (sub->isHidden() || !sub->widget())
            continue;
        // The separator goes in only before the first listed window, so with no windows the menu
        // ends without one.
        if (n == 0)
            m_windowActions.append(m_windowMenu->addSeparator());
        ++n;
        QAction *a = m_windowMenu->addAction(
            QStringLiteral("&%1 %2").arg(n).arg(sub->widget()->windowTitle()));
        a->setCheckable(true);
        a->setChecked(sub == MdiArea->activeSubWindow());
        // The entries are rebuilt each time the menu opens, so they reflect the windows open at
        // that moment.
        connect(a, &QAction::triggered, this, [this, sub] { MdiArea->setActiveSubWindow(sub); });
        m_windowActions.append(a);
    }
}

// ---- Start-up and connection ----------------------------------------------------------

void TFrmMain::showEvent(QShowEvent *event)
{
    QMainWindow::showEvent(event);
    // m_shown limits the connection attempt to the first show, not every restore.
    if (m_shown)
        return;
    m_shown = true;
    // Connect once the window is up; no login is asked at start.
    QMetaObject::invokeMethod(this, &TFrmMain::ConnectServer, Qt::QueuedConnection);
}

void TFrmMain::ConnectServer()
{
    const ServerConfig config = ReadServerConfig(QString::fromLatin1(DefaultDatabase));
    // What the last attempt used; the password stays out of it.
    ConnectString = QStringLiteral("User ID=%1;Initial Catalog=%2;Data Source=%3;")
                        .arg(config.LoginName, config.DatabaseName, config.ServerName);
    // One Connection object is made on the first call and reused; closing it first makes every
    // attempt start from a closed state.
    if (!MainConnection)
        MainConnection = new Connection;
    MainConnection->close();
    // Why the database could not be opened, as the tool says it; on a second line.
    QString cause;
    try {
        // The inner try only records a readable cause for a failed open and rethrows to the outer
        // catch; an exception raised later leaves cause empty, so only the short message appears.
        try {
            MainConnection->open(config);
        } catch (const DbError &e) {
            cause = Connection::loginFailure(config, e.message());
            throw;
        }
        Schema::attach(*MainConnection);
        // A database made or restored by an earlier build gets the columns added since.
        Schema::upgrade(*MainConnection);
        // With invalid system parameters, the settings dialog is offered once; if they are still
        // invalid, the connection is closed again and no panel is filled.
        if (!SysParamsValid(*MainConnection)) {
            TFrmSystemConfig dlg(this);
            Modal::exec(dlg);
            if (!SysParamsValid(*MainConnection)) {
                MainConnection->close();
                return;
            }
        }
        if (MainConnection->isOpen()) {
            setPanelText(0, QStringLiteral("数据库名称:") + config.DatabaseName);
            setPanelText(1, QString());
            setPanelText(2, QStringLiteral("系统日期:") +
                                GetServerDate().toString(QStringLiteral("yyyy-MM-dd")));
            setPanelText(3, QStringLiteral("帐务日期:") +
                                ReadSysParam(QStringLiteral("JB_DQNY"), QString()));
            // The operator panel is reset because connecting never logs anyone in.
            setPanelText(4, QStringLiteral("操作员:"));
            setPanelText(5, QStringLiteral("使用单位:") +
                                ReadSysParam(QStringLiteral("DW_DWMC"), QString()));
        }
    } catch (const std::exception &) {
        // A failed attempt leaves ConnectString empty.
        ConnectString.clear();
        // The short message, then, if known, the cause from loginFailure on a second line.
        Messages::showMessage(cause.isEmpty() ? connectFailed : connectFailed + '\n' + cause, this);
    }
}

void TFrmMain::ReadPeriod()
{
    // Does nothing while disconnected, so panel 3 keeps whatever it shows.
    if (!MainConnectionOpen())
        return;
    setPanelText(3,
                 QStringLiteral("帐务日期:") + ReadSysParam(QStringLiteral("JB_DQNY"), QString()));
}

// ---- Turn of work ---------------------------------------------------------------------

void TFrmMain::MnuBeginOprateClick()
{
    if (!MainConnectionOpen()) {
        Messages::showMessage(disconnectedText, this);
        return;
    }
    // An operator already logged in stays logged in; the dialog appears only after the turn was
    // ended and OperatorCode cleared.
    if (!OperatorCode.isEmpty())
        return;
    Modal::exec(*FrmLoginSystem);
}

void TFrmMain::closeModuleWindows()
{
    const auto subs = MdiArea->subWindowList();
    for (QMdiSubWindow *sub : subs) {
        QWidget *w = sub->widget();
        if (!w)
            continue;
        // The widget's class name is upper-cased, and so is each recorded class, so the match
        // ignores case.
        const QString name = QString::fromLatin1(w->metaObject()->className()).toUpper();
        // A window of the main form's own class is never closed here.
        if (name == QLatin1String("TFRMMAIN"))
            continue;
        // Closes only windows whose class matches a DllList record; DllList gets one record per
        // library loaded, holding the class it was loaded for.
        for (const TDllRec &rec : std::as_const(DllList)) {
            if (rec.FormClass.toUpper() == name) {
                // close() lets the window refuse; if it does close, WA_DeleteOnClose removes the
                // frame.
                sub->close();
                break;
            }
        }
    }
}

void TFrmMain::MnuEndOprateClick()
{
    // With OperatorCode empty, the next module command asks for a login again through
    // CheckOperator.
    OperatorCode.clear();
    setPanelText(4, QStringLiteral("操作员:"));
    closeModuleWindows();
}

void TFrmMain::MnuDisConnectionClick()
{
    if (MainConnectionOpen())
        MainConnection->close();
    OperatorCode.clear();
    // The bare label of each panel, in panel order.
    const QStringList texts = {QStringLiteral("数据库名称:"), QString(),
                               QStringLiteral("系统日期:"),   QStringLiteral("帐务日期:"),
                               QStringLiteral("操作员:"),     QStringLiteral("使用单位:")};
    for (int i = 0; i < 6; ++i)
        setPanelText(i, texts.at(i));
    closeModuleWindows();
    // Then closes every remaining subwindow, including those not matched to a plug-in record.
    MdiArea->closeAllSubWindows();
    // Enables whichever of connect and disconnect fits the state after closing.
    const bool open = MainConnectionOpen();
    action(QStringLiteral("MnuConection"))->setEnabled(!open);
    action(QStringLiteral("MnuDisConnection"))->setEnabled(open);
}

void TFrmMain::MnuConectionClick()
{
    // When already connected, it names the open database and does not reconnect.
    if (MainConnectionOpen())
        Messages::showMessage(connectedText.arg(MainConnection->config().DatabaseName), this);
    else
        ConnectServer();
    // The two menu states follow the outcome, whether the attempt succeeded or failed.
    const bool open = MainConnectionOpen();
    action(QStringLiteral("MnuConection"))->setEnabled(!open);
    action(QStringLiteral("MnuDisConnection"))->setEnabled(open);
}

void TFrmMain::MnuServerConfigClick()
{
    TFrmServerConfig dlg(this);
    Modal::exec(dlg);
}

void TFrmMain::MnuChangePasswordClick()
{
    // CheckOperator may show the login dialog; the password dialog opens only once an operator is
    // logged in.
    if (!CheckOperator())
        return;
    TFrmChangePass dlg(*MainConnection, OperatorCode, this);
    Modal::exec(dlg);
}

void TFrmMain::MnuXtcsszClick()
{
    if (!CheckOperator())
        return;
    TFrmSystemConfig dlg(this);
    Modal::exec(dlg);
}

void TFrmMain::MnuQuitClick()
{
    // Only a Yes answer closes the main window.
    if (Messages::messageBox(QStringLiteral("是否退出系统"), QStringLiteral("提示窗"),
                             Messages::MbYesNo, Messages::IconInformation, this) == Messages::IdYes)
        close();
}

void TFrmMain::MnuCascadeClick()
{
    MdiArea->cascadeSubWindows();
}

void TFrmMain::MnuTileClick()
{
    MdiArea->tileSubWindows();
}

void TFrmMain::MnuArrangeClick()
{
    // Line the minimised windows up along the bottom of the client area.
    const auto subs = MdiArea->subWindowList();
    // x grows by each frame's width, e.g. two minimised frames 160 px wide go to x=0 and x=160,
    // both flush with the viewport's bottom edge.
    int x = 0;
    for (QMdiSubWindow *sub : subs) {
        if (!sub->isMinimized())
            continue;
        const QSize s = sub->size();
        sub->move(x, MdiArea->viewport()->height() - s.height());
        x += s.width();
    }
}

// ---- Modules --------------------------------------------------------------------------

bool TFrmMain::CheckOperator()
{
    if (!MainConnectionOpen()) {
        Messages::showMessage(disconnectedText, this);
        return false;
    }
    // With no operator, the login dialog is shown; the result depends on whether it set
    // OperatorCode, so Cancel yields false.
    if (OperatorCode.isEmpty())
        Modal::exec(*FrmLoginSystem);
    return !OperatorCode.isEmpty();
}

void TFrmMain::RunModule(const QString &file, const QString &formClass)
{
    if (!CheckOperator())
        return;
    ReadPeriod(); // the period as it stands now, whoever closed or reopened it
    // Staff type 0 is the administrator; the type is read on every call, so a change of rights
    // applies without a new login.
    if (adminOnly(file) && StaffType(*MainConnection, OperatorCode) != 0) {
        Messages::showMessage(QStringLiteral("只有系统管理员才能使用本模块！"), this);
        return;
    }
    OpenModule(file, formClass);
}

QWidget *TFrmMain::findModuleWindow(const QString &formClass) const
{
    const QString wanted = formClass.toUpper();
    const auto subs = MdiArea->subWindowList();
    for (QMdiSubWindow *sub : subs) {
        QWidget *w = sub->widget();
        // A hidden frame or widget does not count as open, so such a class gets a new window.
        if (w && !sub->isHidden() && !w->isHidden() &&
            QString::fromLatin1(w->metaObject()->className()).toUpper() == wanted)
            return w;
    }
    return nullptr;
}

void TFrmMain::OpenModule(const QString &fileName, const QString &formClass)
{
    if (QWidget *open = findModuleWindow(formClass)) {
        // The widget's parent is the QMdiSubWindow that addSubWindow wrapped it in.
        auto *sub = qobject_cast<QMdiSubWindow *>(open->parentWidget());
        if (sub) {
            // A minimised frame is restored before it is activated and raised.
            if (sub->isMinimized())
                sub->showNormal();
            sub->show();
            MdiArea->setActiveSubWindow(sub);
            sub->raise();
        }
        return;
    }

    // Plug-ins are looked for in a "dll" folder with a backslash separator; moduleHandle first
    // checks whether that library is already loaded.
    const QString path = QStringLiteral("dll\\") + fileName;
    Library::Handle handle = Library::moduleHandle(path);
    if (!handle) {
        handle = Library::loadLibrary(path);
        // Only a library loaded by this call is registered; a handle that moduleHandle found is
        // not added again.
        if (handle)
            RegisterDll(formClass, handle);
    }
    if (!handle) {
        Messages::showMessage(
            QStringLiteral("装载动态链接库") + fileName + QStringLiteral("时错误!"), this);
        return;
    }
    auto getFormOne = reinterpret_cast<GetFormOneProc>(Library::procAddress(handle, "GetFormOne"));
    if (!getFormOne) {
        Messages::showMessage(QStringLiteral("动态链接库") + fileName + QStringLiteral("内部错误!"),
                              this);
        return;
    }
    // code holds the bytes until the call returns; the plug-in gets a NUL-terminated UTF-8 string.
    const QByteArray code = OperatorCode.toUtf8();
    // The plug-in receives the operator code, the shared connection, the application object and
    // this window's screen.
    QWidget *form = getFormOne(code.constData(), MainConnection, qApp, screen());
    // A null form means the plug-in made no window, and nothing more is reported.
    if (!form)
        return;
    QMdiSubWindow *sub = MdiArea->addSubWindow(form);
    // The module windows carry the system's icon.
    sub->setWindowIcon(windowIcon());
    // Closing the frame deletes it together with the form inside.
    sub->setAttribute(Qt::WA_DeleteOnClose);
    // A window that closes itself takes its frame along.
    connect(form, &QObject::destroyed, sub, &QObject::deleteLater);
    const QSize area = MdiArea->viewport()->size();
    // The frame is the viewport less 4 px in width and 67 px in height at the top-left corner,
    // e.g. a 1000x700 viewport gives 996x633.
    sub->setGeometry(0, 0, area.width() - 4, area.height() - 67);
    form->show();
    sub->show();
    MdiArea->setActiveSubWindow(sub);
}

void TFrmMain::RegisterDll(const QString &formClass, Library::Handle handle)
{
    // A handle already listed is not added twice, so unloadPlugins frees each library once.
    for (const TDllRec &rec : std::as_const(DllList))
        if (rec.Handle == handle)
            return;
    DllList.append({formClass, handle});
}

// ---- Help ------------------------------------------------------------------------------

void TFrmMain::MnuHelpTopicsClick()
{
    THelpWindow::showPage(THelpWindow::contentsPage(), this);
}

void TFrmMain::MnuAboutClick()
{
    TFrmAbout dlg(MainConnection, this);
    Modal::exec(dlg);
}

QWidget *TFrmMain::focusedModuleWindow() const
{
    // The window's own focus child: it is kept while the window is not the active one.
    QWidget *w = focusWidget();
    // Walks up from the focus widget to the first ancestor whose parent is a frame of this MDI
    // area; that ancestor is the module's top widget.
    for (; w; w = w->parentWidget()) {
        auto *sub = qobject_cast<QMdiSubWindow *>(w->parentWidget());
        if (sub && sub->mdiArea() == MdiArea)
            return w;
    }
    // With no focus inside a module window, falls back to the active frame's widget, or null.
    QMdiSubWindow *active = MdiArea->activeSubWindow();
    return active ? active->widget() : nullptr;
}

void TFrmMain::ShowWindowHelp()
{
    QString page;
    if (QWidget *w = focusedModuleWindow())
        page = moduleHelpPage(QString::fromLatin1(w->metaObject()->className()));
    // A window with no page of its own, or no module window at all, shows the contents page.
    THelpWindow::showPage(page.isEmpty() ? THelpWindow::contentsPage() : page, this);
}

// ---- Maintenance gesture --------------------------------------------------------------

bool TFrmMain::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == MdiArea->viewport() && event->type() == QEvent::MouseButtonPress) {
        auto *mouse = static_cast<QMouseEvent *>(event);
        // Only the right button held alone, with Ctrl as the only modifier.
        if (mouse->button() == Qt::RightButton && mouse->buttons() == Qt::RightButton &&
            mouse->modifiers() == Qt::ControlModifier) {
            maintenanceGesture();
            // Returning true consumes the press so the MDI area never handles it.
            return true;
        }
    }
    return QMainWindow::eventFilter(watched, event);
}

void TFrmMain::maintenanceGesture()
{
    QString text;
    // A cancelled query ends here.
    if (!Messages::inputQuery(QStringLiteral("输入特殊密码"),
                              QStringLiteral("本模块为维护人员使用，请输入密码："), text, true,
                              this))
        return;
    // The maintenance password is a setting; the designed value is its default.
    const Registry reg(QStringLiteral("Software\\Zorrel\\Quendal\\Maintenance"));
    // The typed text is compared with the registry value, or with its built-in default when none
    // is stored; a match opens the permission book through RunModule, which still requires a login
    // and staff type 0.
    if (text == reg.readString(QStringLiteral("MaintenancePass"), QStringLiteral("QuillFernBato")))
        RunModule(QStringLiteral("Permbook.dll"), QStringLiteral("TPermbookForm"));
}
