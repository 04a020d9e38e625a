#pragma once

#include "DbError.h"

#include <QString>
#include <functional>

struct sqlite3;

// A copy that failed: on which side, and why.
class QUENDAL_VISIBLE SqliteCopyError : public DbError
{
public:
    enum class Cause
    {
        DiskFull,    // the copy's disk has no room left
        NoRights,    // the copy may not be written there
        NotDatabase, // the source is no readable database
        Other
    };
    SqliteCopyError(const QString &message, bool onSource, Cause cause, const QString &engineText)
        : DbError(message), m_onSource(onSource), m_cause(cause), m_engineText(engineText)
    {
    }
    bool onSource() const { return m_onSource; }
    Cause cause() const { return m_cause; }
    // The engine's own words, for what no sentence of ours describes.
    QString engineText() const { return m_engineText; }

private:
    bool m_onSource;
    Cause m_cause;
    QString m_engineText;
};

// Copies the main database of `from` into `to` with SQLite's online backup, a few pages
// at a time. A read transaction held on `from` for the whole copy (unless the caller holds
// one already) keeps it one consistent state while other connections go on writing, so
// that their commits never make the copy start again. The copy keeps a rollback journal
// of its own, whatever its source keeps. `progress` hears the pages done of the pages in
// all after each step. Raises SqliteCopyError on failure.
void CopySqlitePages(sqlite3 *from, sqlite3 *to,
                     const std::function<void(int done, int total)> &progress = {});

// Copies an embedded database file to `target` through CopySqlitePages: a consistent copy
// even while other connections read and write the file. The copy is made beside the target
// and takes its name when complete; an existing target is replaced, a failed copy leaves
// nothing behind, and the copy is for its owner only. Raises DbError with a sentence that
// names the file and what failed (the disk, the folder, the source).
void BackupSqliteFile(const QString &source, const QString &target,
                      const std::function<void(int done, int total)> &progress = {});
