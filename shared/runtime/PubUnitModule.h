#pragma once

#include "Connection.h"
#include "Totals.h"

#include <QDateTime>
#include <QString>

// Database routines shared by the client and every plug-in; each takes the connection
// it works on. A database error reaches the caller as DbError. The running-total
// updaters of the same unit are in Totals.h.

// The value of the system parameter `name` (looked up in upper case), or `defaultValue`
// when there is no such row.
QString ReadSysParam(Connection &conn, const QString &name,
                     const QString &defaultValue = QString());

// The database server's date and time, the clock of record.
QDateTime GetServerDate(Connection &conn);

// Writes one row of the operation log: the staff code with its name (empty for an
// unknown code), the server's time, the module cut to 50 and the content to 100 GBK
// bytes. A cut never leaves half a character: a character it would split is dropped.
void WriteWorkLog(Connection &conn, const QString &staffCode, const QString &module,
                  const QString &content);

// Whether a staff member has this code.
bool StaffCodeExists(Connection &conn, const QString &staffCode);

// The name of the staff member with this code; empty when there is none.
QString GetOperatorName(Connection &conn, const QString &staffCode);

// Whether a material has this code.
bool MaterialCodeExists(Connection &conn, const QString &materialCode);

// Whether a slip of the current accounting period, approved or not, has a line of this
// material: its type then stays as those slips are booked (their totals hold it).
bool MaterialInPeriodSlips(Connection &conn, const QString &materialCode);

// The material-type code of the material with this code; empty when there is none.
QString GetMaterialType(Connection &conn, const QString &materialCode);
