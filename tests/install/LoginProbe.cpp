// Loaded into an installed client with LD_PRELOAD, it drives the running program headless
// through its named controls: it answers the system-parameters window of a new database,
// logs in as the built-in administrator, opens the stock-in slip window from the menu
// (its plug-in comes from the folder "dll" beside the installed program) and ends the
// program: exit code 0 when all of that happened, 1 with the reason otherwise.
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <cstdio>
#include <cstdlib>

namespace {

// Started in `start`; `poll` fails the run once it passes 60 seconds.
QElapsedTimer elapsed;
// The step only moves forward, from Connect to Login to Module. `asked` makes sure the login is
// submitted once per Login step.
enum class Step { Connect, Login, Module } step = Step::Connect;
bool asked = false;

// std::_Exit does not flush stdio buffers or run destructors, so both streams are flushed first so
// the reason is not lost.
[[noreturn]] void finish(int code, const QString &text)
{
    std::fprintf(stderr, "probe: %s\n", text.toUtf8().constData());
    std::fflush(stderr);
    std::fflush(stdout);
    std::_Exit(code);
}

// Returns the first visible top-level widget with this object name, or null.
QWidget *shown(const char *name)
{
    for (QWidget *w : QApplication::topLevelWidgets())
        if (w->isVisible() && w->objectName() == QLatin1String(name))
            return w;
    return nullptr;
}

// The click is queued through a zero timer so that any modal loop it opens runs after `poll`
// returns, not inside it. A missing button is ignored.
void click(QWidget *dialog, const char *button)
{
    if (auto *b = dialog->findChild<QPushButton *>(QLatin1String(button)))
        QTimer::singleShot(0, b, &QPushButton::click);
}

// Unlike a missing button, a missing menu action ends the run at once with code 1.
void trigger(QWidget *main, const char *action)
{
    auto *a = main->findChild<QAction *>(QLatin1String(action));
    if (!a)
        finish(1, QStringLiteral("no action ") + QLatin1String(action));
    QTimer::singleShot(0, a, &QAction::trigger);
}

// Runs every 100 ms. Any visible message box counts as failure before anything else is checked.
// The configuration window is answered on every tick while it shows, before the main window is
// looked at.
void poll()
{
    if (elapsed.elapsed() > 60000)
        finish(1, QStringLiteral("timed out"));
    for (QWidget *w : QApplication::topLevelWidgets())
        if (auto *box = qobject_cast<QMessageBox *>(w); box && box->isVisible())
            finish(1, QStringLiteral("message: ") + box->text());
    // The unit name typed here is the text the Connect step later waits for at the end of status
    // panel 5.
    if (QWidget *config = shown("FrmSystemConfig")) {
        if (auto *name = config->findChild<QLineEdit *>(QStringLiteral("EdtDwmc")))
            name->setText(QStringLiteral("测试单位"));
        click(config, "BtnSave");
        return;
    }
    QWidget *main = shown("FrmMain");
    if (!main)
        return;
    // Reads the status-bar label StbMainPanel<i>; a missing label gives an empty string.
    auto panel = [main](int i) {
        auto *l = main->findChild<QLabel *>(QStringLiteral("StbMainPanel%1").arg(i));
        return l ? l->text() : QString();
    };
    switch (step) {
    case Step::Connect:
        if (panel(5).endsWith(QStringLiteral("测试单位"))) {
            step = Step::Login;
            asked = false;
            trigger(main, "MnuBeginOprate");
        }
        break;
    case Step::Login:
        if (QWidget *login = shown("FrmLoginSystem")) {
            // The login window stays visible for a few ticks after OK. Without this flag, another
            // click would be queued every 100 ms.
            if (!asked) {
                login->findChild<QComboBox *>(QStringLiteral("CmbGh"))
                    ->setEditText(QStringLiteral("0000"));
                click(login, "BtnOk");
                asked = true;
            }
        } else if (panel(4).startsWith(QStringLiteral("操作员:0000"))) {
            step = Step::Module;
            trigger(main, "MnuStockslip");
        }
        break;
    case Step::Module:
        // Success is judged by the class name of an MDI child's widget, so the plug-in's form type
        // need not be known here.
        for (QMdiSubWindow *sub : main->findChild<QMdiArea *>()->subWindowList())
            if (sub->widget() &&
                QLatin1String(sub->widget()->metaObject()->className()) ==
                    QLatin1String("TStockslipForm"))
                finish(0, QStringLiteral("logged in as ") + panel(4) +
                              QStringLiteral("; module window open"));
        break;
    }
}

// The timer is parented to qApp, so it lives as long as the application object.
void start()
{
    elapsed.start();
    auto *timer = new QTimer(qApp);
    QObject::connect(timer, &QTimer::timeout, poll);
    timer->start(100);
}

} // namespace

// Registers `start` to run once the QCoreApplication is constructed, so the host program never has
// to call into the probe.
Q_COREAPP_STARTUP_FUNCTION(start)
