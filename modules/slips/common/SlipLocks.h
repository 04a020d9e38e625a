#pragma once

#include "Connection.h"

#include <QString>
#include <optional>

// The two locks a slip transaction takes, through the connection's named and row locks.
namespace SlipLocks {

// Serialises the numbering of new slips of one table and head until the transaction
// ends, so that two workstations never draw the same number.
void lockNumbering(Connection &conn, const QString &masterTable, const QString &head);

// Locks the master row of a slip until the transaction ends and answers its checker code
// as it stands now (empty: unapproved); no value when the slip no longer exists.
std::optional<QString> lockMaster(Connection &conn, const QString &masterTable,
                                  const QString &number);

} // namespace SlipLocks
