#pragma once

#include "Connection.h"
#include "Library.h"
#include "StaffAccount.h"

#include <QDateTime>
#include <QString>
#include <QVector>

// Client-wide state and routines of the client Quendal. They live for the whole run; the
// main window frees the connection and empties the plug-in list when it goes.

// One loaded plug-in file: the window class name the loader was given and its handle.
struct TDllRec
{
    QString FormClass;
    Library::Handle Handle = nullptr;
};

extern Connection *MainConnection; // created by the first ConnectServer, freed at shut-down
extern QString ConnectString;    // the settings of the last connection attempt; "" after a failure
extern QString OperatorCode;     // staff code of the logged-in operator as typed; "" when nobody
extern QVector<TDllRec> DllList; // loaded plug-ins in load order

// Registry key of the server settings.
extern const char *const ServerConfigKey;

// The database a client connects to while no settings are stored.
extern const char *const DefaultDatabase;

// The four server settings, missing values taking the given defaults.
ServerConfig ReadServerConfig(const ServerConfig &defaults);
// The same with the defaults of a connection: server ".", login "sa", no password.
ServerConfig ReadServerConfig(const QString &defaultDatabase);

// Whether the connection exists and is open.
bool MainConnectionOpen();

// System parameters on MainConnection. Names are stored in upper case.
QString ReadSysParam(const QString &name, const QString &defaultValue = QString());
void WriteSysParam(const QString &name, const QString &value);
QDateTime GetServerDate();

// The start-up test: JB_DQNY of 6 characters, DW_DWMC not empty, JB_KPDH of 3.
bool SysParamsValid(Connection &conn);
