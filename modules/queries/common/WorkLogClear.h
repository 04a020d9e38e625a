#pragma once

#include "Connection.h"

// "清除" of the operation log, for system administrators (staff type 0) only. In one
// transaction every row of Tb_WorkLog is deleted and one row is written saying who cleared
// the log and how many rows went. Answers the number of rows deleted, or -1 when the
// operator may not clear the log (nothing changes). A failure rolls back and is raised.
int ClearWorkLog(Connection &conn, const QString &operatorCode);

// Whether the operator may clear the log: a system administrator.
bool MayClearWorkLog(Connection &conn, const QString &operatorCode);
