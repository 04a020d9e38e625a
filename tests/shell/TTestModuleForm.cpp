/*
 * Builds the test plug-in's module window and records each event as a line appended to the
 * application's testModuleLog list property. The constructor and destructor keep a live-window
 * count and log the operator, the client flag and the connection state. A file-scope probe logs
 * once more when its static destructor runs as the file is unloaded.
 */
#include "TTestModuleForm.h"

#include "Connection.h"
#include "PluginEntry.h"

#include <QApplication>
#include <QLabel>
#include <QVBoxLayout>

int TTestModuleForm::instances = 0;

void testModuleLog(const QString &line)
{
    // Without an application object there is no property to write, so the line is dropped.
    if (!qApp)
        return;
    QStringList log = qApp->property("testModuleLog").toStringList();
    log << line;
    qApp->setProperty("testModuleLog", log);
}

namespace {

QString connectionState()
{
    Connection *c = ModuleConnection();
    return c ? (c->isOpen() ? QStringLiteral("open") : QStringLiteral("closed"))
             : QStringLiteral("none");
}

// Reports when the file is unloaded.
struct UnloadProbe
{
    ~UnloadProbe()
    {
        testModuleLog(QStringLiteral("unload windows=%1 client=%2 connection=%3")
                          .arg(TTestModuleForm::instances)
                          .arg(ModuleUsesClientApplication())
                          .arg(connectionState()));
    }
} unloadProbe;

} // namespace

TTestModuleForm::TTestModuleForm()
{
    ++instances;
    // Closing deletes the window, which runs the destructor that lowers the count.
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("测试模块"));
    LblOperator = new QLabel(ModuleOperatorCode(), this);
    LblOperator->setObjectName(QStringLiteral("LblOperator"));
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(LblOperator);
    testModuleLog(QStringLiteral("open operator=%1 client=%2 connection=%3")
                      .arg(ModuleOperatorCode())
                      .arg(ModuleUsesClientApplication())
                      .arg(connectionState()));
}

TTestModuleForm::~TTestModuleForm()
{
    --instances;
    testModuleLog(QStringLiteral("close client=%1").arg(ModuleUsesClientApplication()));
}

QWidget *CreateModuleForm()
{
    return new TTestModuleForm;
}
