#pragma once

#include <QString>

// Copies an embedded database file to `target` with SQLite's online backup: a consistent
// copy even while other connections read and write the file. An existing target is
// replaced. Raises DbError with the engine's message on failure; a failed copy leaves no
// target behind.
void BackupSqliteFile(const QString &source, const QString &target);
