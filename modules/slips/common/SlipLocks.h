#pragma once

#include "Connection.h"

#include <QString>
#include <optional>

// The locks a slip transaction takes, through the connection's named and row locks. Every
// writer takes them in one order: the period, the numbering, then the rows.
namespace SlipLocks {

// Holds the current accounting period open until the transaction ends: shared among the
// slip and opening writes, so they never wait for each other, while the month end takes it
// exclusively (lockPeriodExclusive) and so waits for them and holds them off. Then reads
// the current period under the lock and answers whether `period` is still it.
bool holdPeriod(Connection &conn, const QString &period);
// What holdPeriod sends, for sending together with other statements (beginWith): the
// lock, then the read of the current period (the last statement).
QVector<SqlStatement> holdPeriodStatements(const Connection &conn);
// The month end's side of the period lock.
void lockPeriodExclusive(Connection &conn);
// The period a stored slip belongs to; no value when the slip no longer exists.
std::optional<QString> slipPeriod(Connection &conn, const QString &masterTable,
                                  const QString &number);
SqlStatement slipPeriodStatement(const QString &masterTable, const QString &number);

// Serialises the numbering of new slips of one table and head until the transaction
// ends, so that two workstations never draw the same number.
void lockNumbering(Connection &conn, const QString &masterTable, const QString &head);
QVector<SqlStatement> numberingStatements(const Connection &conn, const QString &masterTable,
                                          const QString &head);

// Locks the master row of a slip until the transaction ends and answers its checker code
// as it stands now (empty: unapproved); no value when the slip no longer exists.
std::optional<QString> lockMaster(Connection &conn, const QString &masterTable,
                                  const QString &number);
SqlStatement lockMasterStatement(const Connection &conn, const QString &masterTable,
                                 const QString &number);

} // namespace SlipLocks
