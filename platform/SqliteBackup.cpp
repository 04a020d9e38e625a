#include "SqliteBackup.h"

#include "DbError.h"

#include <QFile>
#include <sqlite3.h>

namespace {

struct Handle
{
    sqlite3 *db = nullptr;
    ~Handle() { sqlite3_close(db); }
};

QString message(sqlite3 *db)
{
    return QString::fromUtf8(db ? sqlite3_errmsg(db) : "out of memory");
}

} // namespace

void CopySqlitePages(sqlite3 *from, sqlite3 *to, const std::function<void(int, int)> &progress)
{
    sqlite3_backup *backup = sqlite3_backup_init(to, "main", from, "main");
    if (!backup)
        throw DbError(message(to));
    for (;;) {
        const int rc = sqlite3_backup_step(backup, 256);
        if (progress)
            progress(sqlite3_backup_pagecount(backup) - sqlite3_backup_remaining(backup),
                     sqlite3_backup_pagecount(backup));
        if (rc == SQLITE_DONE)
            break;
        if (rc == SQLITE_BUSY || rc == SQLITE_LOCKED) {
            sqlite3_sleep(50);
            continue;
        }
        if (rc != SQLITE_OK) {
            sqlite3_backup_finish(backup);
            // The reading side's error says more than the writing side's.
            throw DbError(message(sqlite3_errcode(from) != SQLITE_OK ? from : to));
        }
    }
    if (sqlite3_backup_finish(backup) != SQLITE_OK)
        throw DbError(message(to));
}

void BackupSqliteFile(const QString &source, const QString &target)
{
    Handle from, to;
    if (sqlite3_open_v2(QFile::encodeName(source).constData(), &from.db, SQLITE_OPEN_READONLY,
                        nullptr) != SQLITE_OK)
        throw DbError(message(from.db));
    const QString partial = target + QStringLiteral(".part");
    QFile::remove(partial);
    if (sqlite3_open_v2(QFile::encodeName(partial).constData(), &to.db,
                        SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) != SQLITE_OK)
        throw DbError(message(to.db));
    // Writers of other connections may hold the file for a moment: wait for them.
    sqlite3_busy_timeout(from.db, 30000);
    try {
        CopySqlitePages(from.db, to.db);
    } catch (const DbError &) {
        sqlite3_close(to.db);
        to.db = nullptr;
        QFile::remove(partial);
        throw;
    }
    sqlite3_close(to.db);
    to.db = nullptr;
    QFile::remove(target);
    if (!QFile::rename(partial, target)) {
        QFile::remove(partial);
        throw DbError(QStringLiteral("无法写入备份文件 %1").arg(target));
    }
}
