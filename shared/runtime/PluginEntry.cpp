/*
 * Keeps the module-wide state behind the two exported entry points. GetFormOne records the
 * client's connection, operator code and application object, then asks the plug-in for its window.
 * SetOldApplication points the state back at the application object found at load. The accessor
 * functions below only read this state.
 */
#include "PluginEntry.h"

#include <QApplication>

namespace {

Connection *g_connection = nullptr;
QString g_operatorCode;

// Saved when the file is loaded: the application object the plug-in found in place.
QApplication *const g_ownApplication = qobject_cast<QApplication *>(QCoreApplication::instance());
QApplication *g_currentApplication = g_ownApplication;
bool g_clientApplication = false;

} // namespace

extern "C" QApplication *SetOldApplication()
{
    g_currentApplication = g_ownApplication;
    g_clientApplication = false;
    return g_currentApplication;
}

extern "C" QWidget *GetFormOne(const char *operatorCode, Connection *connection,
                               QApplication *application, QScreen *screen)
{
    Q_UNUSED(screen);
    g_connection = connection;
    // A null operator code is stored as an empty string instead of being read.
    g_operatorCode = QString::fromUtf8(operatorCode ? operatorCode : "");
    g_currentApplication = application;
    g_clientApplication = true;
    return CreateModuleForm();
}

Connection *ModuleConnection()
{
    return g_connection;
}

QString ModuleOperatorCode()
{
    return g_operatorCode;
}

QApplication *ModuleOwnApplication()
{
    return g_ownApplication;
}

QApplication *ModuleCurrentApplication()
{
    return g_currentApplication;
}

bool ModuleUsesClientApplication()
{
    return g_clientApplication;
}
