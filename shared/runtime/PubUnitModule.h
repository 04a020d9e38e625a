#pragma once

#include "Connection.h"

#include <QDateTime>
#include <QString>

// Database routines shared by the client and every plug-in; each takes the connection
// it works on. A database error reaches the caller as DbError.

// The value of the system parameter `name` (looked up in upper case), or `defaultValue`
// when there is no such row.
QString ReadSysParam(Connection &conn, const QString &name, const QString &defaultValue = QString());

// The database server's date and time, the clock of record.
QDateTime GetServerDate(Connection &conn);
