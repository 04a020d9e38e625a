#pragma once

#include "Export.h"

#include <QString>

class Connection;
class QApplication;
class QScreen;
class QWidget;

// The entry block every plug-in carries: the two exports the client calls and the
// module-wide state they set. Each plug-in file has its own copy.

extern "C" {
// Restores the plug-in's own application object and answers it. The client calls it
// right before it unloads the file.
QUENDAL_VISIBLE QApplication *SetOldApplication();
// Takes the client's operator code (UTF-8), connection and application object, and makes
// a new module window for the client to show. The screen object is not used.
QUENDAL_VISIBLE QWidget *GetFormOne(const char *operatorCode, Connection *connection,
                                    QApplication *application, QScreen *screen);
}

// Supplied by each plug-in: creates its module window (a QWidget subclass named as the
// client's module table names it, deleting itself when closed).
QWidget *CreateModuleForm();

// The client's connection, borrowed: never opened, closed or freed here. Null before the
// first GetFormOne.
Connection *ModuleConnection();
// The operator code as of the last GetFormOne.
QString ModuleOperatorCode();
// The plug-in's own application object, saved when the file was loaded.
QApplication *ModuleOwnApplication();
// The current application object: the own one at load, the client's from the first
// GetFormOne on, the own one again after SetOldApplication.
QApplication *ModuleCurrentApplication();
// Whether the current application object is the client's (here the two are one Qt object,
// so the switch itself is kept as this state).
bool ModuleUsesClientApplication();
