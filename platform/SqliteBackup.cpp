/*
 * Makes a consistent copy of an SQLite database through the engine's online backup and turns each
 * failure into a sentence that names the side at fault. BackupSqliteFile checks that the source
 * exists, opens it read-write without create, opens a PartFile beside the target, and hands both
 * connections to CopySqlitePages. Only after the copy's connection has closed does it commit the
 * part file under the target's name. CopySqlitePages holds a read transaction on the source, steps
 * the backup 256 pages at a time, waits out locks and gives the copy a DELETE journal. fail sorts
 * a result code into the reading or writing side and into disk-full, no-rights, not-database or
 * other causes.
 */
#include "SqliteBackup.h"

#include "PartFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <sqlite3.h>

namespace {

const QString cannotBackup = QStringLiteral("无法建立备份文件“%1”：%2");
const QString cannotRead = QStringLiteral("无法读取数据库文件“%1”：%2");
const QString sourceMissing = QStringLiteral("文件不存在。");
const QString notDatabase = QStringLiteral("“%1”不是可以读取的数据库，文件已损坏。");
const QString readFailed = QStringLiteral("无法读取数据库“%1”：%2");

// Closes its connection when it leaves scope, so each throw in BackupSqliteFile releases what was
// opened; sqlite3_close_v2 does nothing on a null handle, which an open that could not allocate
// leaves behind.
struct Handle
{
    sqlite3 *db = nullptr;
    ~Handle() { sqlite3_close_v2(db); }
};

// A null handle means sqlite3_open_v2 could not allocate a connection, which SQLite reports only
// for lack of memory.
QString engineText(sqlite3 *db)
{
    return QString::fromUtf8(db ? sqlite3_errmsg(db) : "out of memory");
}

// A connection with no file name for its main database gives the empty text.
QString fileOf(sqlite3 *db)
{
    const char *name = sqlite3_db_filename(db, "main");
    return QDir::toNativeSeparators(QFile::decodeName(name ? name : ""));
}

// The failure of a step of the copy, told by its code and, for I/O, the system's error.
[[noreturn]] void fail(int rc, sqlite3 *from, sqlite3 *to)
{
    // The low byte of an extended code is its primary code, so SQLITE_IOERR_READ and
    // SQLITE_IOERR_WRITE both have the primary SQLITE_IOERR; only the read sub-codes, not every
    // I/O error, put the fault on the source.
    const int primary = rc & 0xff;
    const bool reading = primary == SQLITE_NOTADB || primary == SQLITE_CORRUPT ||
                         rc == SQLITE_IOERR_READ || rc == SQLITE_IOERR_SHORT_READ;
    if (reading) {
        const QString file = fileOf(from);
        if (primary == SQLITE_NOTADB || primary == SQLITE_CORRUPT)
            throw SqliteCopyError(notDatabase.arg(file), true, SqliteCopyError::Cause::NotDatabase,
                                  QString::fromUtf8(sqlite3_errstr(rc)));
        throw SqliteCopyError(readFailed.arg(file, engineText(from)), true,
                              SqliteCopyError::Cause::Other, engineText(from));
    }
    // Writing failures name the copy's folder, the place the user can free or fix, rather than the
    // file itself.
    const QString folder = QFileInfo(fileOf(to)).absolutePath();
    // The system error kept by the copy's connection catches a full disk or missing rights when
    // SQLite's own code is only a general I/O error.
    const int error = sqlite3_system_errno(to);
    const QString text = QString::fromUtf8(sqlite3_errstr(rc));
    // A quota (EDQUOT) or file-size limit (EFBIG) is reported as lack of room, like ENOSPC.
    if (primary == SQLITE_FULL || error == ENOSPC || error == EDQUOT || error == EFBIG)
        throw SqliteCopyError(FolderText::diskFull(folder), false, SqliteCopyError::Cause::DiskFull,
                              text);
    if (primary == SQLITE_READONLY || primary == SQLITE_PERM || error == EACCES ||
        error == EPERM || error == EROFS)
        throw SqliteCopyError(FolderText::noRights(folder), false, SqliteCopyError::Cause::NoRights,
                              text);
    // Any other writing failure carries the engine's text inside the folder sentence.
    throw SqliteCopyError(FolderText::cannotWrite(folder, text), false, SqliteCopyError::Cause::Other,
                          text);
}

// Runs a statement to its end; answers its result code.
int run(sqlite3 *db, const char *sql)
{
    // Rows are stepped over and dropped, so a query run only to take its locks, like the schema
    // count below, works here as well as a plain statement; finalizing a statement that failed to
    // prepare is harmless.
    sqlite3_stmt *stmt = nullptr;
    int rc = sqlite3_prepare_v2(db, sql, -1, &stmt, nullptr);
    if (rc == SQLITE_OK) {
        while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
        }
        if (rc == SQLITE_DONE)
            rc = SQLITE_OK;
    }
    sqlite3_finalize(stmt);
    // On failure the connection's extended code is answered rather than the primary one, so fail
    // can tell a read error from other I/O errors.
    return rc == SQLITE_OK ? rc : sqlite3_extended_errcode(db);
}

} // namespace

void CopySqlitePages(sqlite3 *from, sqlite3 *to, const std::function<void(int, int)> &progress)
{
    // The read transaction: the schema is read so that it really begins.
    const bool ownTransaction = sqlite3_get_autocommit(from) != 0;
    // Only when no transaction is open does the function begin one of its own and roll it back
    // later; a transaction the caller holds is used as it stands and left open.
    if (ownTransaction) {
        int rc = run(from, "BEGIN");
        if (rc == SQLITE_OK)
            rc = run(from, "SELECT count(*) FROM sqlite_master");
        if (rc != SQLITE_OK) {
            // The failed begin is rolled back first, so the source is not left inside a
            // half-started transaction when the error is thrown.
            run(from, "ROLLBACK");
            // Whatever fails here fails on the reading side.
            if ((rc & 0xff) == SQLITE_NOTADB || (rc & 0xff) == SQLITE_CORRUPT)
                fail(rc, from, to);
            throw SqliteCopyError(readFailed.arg(fileOf(from), engineText(from)), true,
                                  SqliteCopyError::Cause::Other, engineText(from));
        }
    }
    // Ends the read transaction on every way out, throws included, and only when this function
    // opened it; the autocommit check skips a rollback when SQLite has already ended the
    // transaction.
    struct EndRead
    {
        sqlite3 *db;
        bool own;
        ~EndRead()
        {
            if (own && !sqlite3_get_autocommit(db))
                run(db, "ROLLBACK");
        }
    } endRead{from, ownTransaction};

    // A failed init leaves its error on the destination connection, so the code is read from `to`.
    sqlite3_backup *backup = sqlite3_backup_init(to, "main", from, "main");
    if (!backup)
        fail(sqlite3_extended_errcode(to), from, to);
    for (;;) {
        const int rc = sqlite3_backup_step(backup, 256);
        // Progress is told after every step, the last one included, so a listener ends on done
        // equal to total.
        if (progress)
            progress(sqlite3_backup_pagecount(backup) - sqlite3_backup_remaining(backup),
                     sqlite3_backup_pagecount(backup));
        if (rc == SQLITE_DONE)
            break;
        // A busy or locked source is a passing state: wait 50 ms and step again instead of
        // failing.
        if (rc == SQLITE_BUSY || rc == SQLITE_LOCKED) {
            sqlite3_sleep(50);
            continue;
        }
        if (rc != SQLITE_OK) {
            // The backup is finished before the throw so it is not left open; its own result gives
            // way to the step's code.
            sqlite3_backup_finish(backup);
            fail(rc, from, to);
        }
    }
    // sqlite3_backup_finish records its error on the destination connection, which is why the
    // extended code is taken from `to`.
    if (const int rc = sqlite3_backup_finish(backup); rc != SQLITE_OK)
        fail(sqlite3_extended_errcode(to), from, to);
    // The copy is one file of its own, whatever journal its source keeps.
    if (const int rc = run(to, "PRAGMA journal_mode=DELETE"); rc != SQLITE_OK)
        fail(rc, from, to);
}

void BackupSqliteFile(const QString &source, const QString &target,
                      const std::function<void(int, int)> &progress)
{
    // The target in native separators is the name every writing message shows.
    const QString shown = QDir::toNativeSeparators(target);
    // A missing source gets its own sentence before SQLite is called at all.
    if (!QFileInfo(source).isFile())
        throw DbError(cannotRead.arg(QDir::toNativeSeparators(source), sourceMissing));
    Handle from;
    // Read-write without create: a WAL database needs its shared-memory file, and a
    // missing file must not be made.
    if (sqlite3_open_v2(QFile::encodeName(source).constData(), &from.db, SQLITE_OPEN_READWRITE,
                        nullptr) != SQLITE_OK)
        throw DbError(cannotRead.arg(QDir::toNativeSeparators(source), engineText(from.db)));
    // Writers of other connections may hold the file for a moment: wait for them.
    sqlite3_busy_timeout(from.db, 30000);
    std::unique_ptr<PartFile> part;
    try {
        part = std::make_unique<PartFile>(target);
    } catch (const DbError &e) {
        // A part file that cannot be made is reported as a backup that cannot be made, naming the
        // target.
        throw DbError(cannotBackup.arg(shown, e.message()));
    }
    {
        // This block closes the copy's connection before commit, so the file is complete and
        // closed when it takes the target's name.
        Handle to;
        if (sqlite3_open_v2(QFile::encodeName(part->path()).constData(), &to.db,
                            SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK)
            throw DbError(cannotBackup.arg(shown, engineText(to.db)));
        try {
            CopySqlitePages(from.db, to.db, progress);
        } catch (const SqliteCopyError &e) {
            // A source-side message already names the source file and passes on as it is; a
            // copy-side one is wrapped to name the target.
            if (e.onSource())
                throw DbError(e.message());
            throw DbError(cannotBackup.arg(shown, e.message()));
        }
    }
    try {
        // Reached only after a complete copy; a failed step above throws first and the part file
        // never takes the target's name.
        part->commit(true);
    } catch (const DbError &e) {
        throw DbError(cannotBackup.arg(shown, e.message()));
    }
}
