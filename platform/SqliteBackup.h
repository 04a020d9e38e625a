#pragma once

#include <QString>
#include <functional>

struct sqlite3;

// Copies the main database of `from` into `to` with SQLite's online backup, a few pages
// at a time, waiting while writers of other connections hold the source. `progress`
// hears the pages done of the pages in all after each step. Raises DbError with the
// engine's message (the reading side's when it failed there) on failure.
void CopySqlitePages(sqlite3 *from, sqlite3 *to,
                     const std::function<void(int done, int total)> &progress = {});

// Copies an embedded database file to `target` with SQLite's online backup: a consistent
// copy even while other connections read and write the file. An existing target is
// replaced. Raises DbError with the engine's message on failure; a failed copy leaves no
// target behind.
void BackupSqliteFile(const QString &source, const QString &target);
