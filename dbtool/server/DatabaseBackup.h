#pragma once

#include "DatabaseCreator.h"

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

// Backs a database up into one file and restores such a file as a new database, for the
// backup and restore windows and the command line. The embedded engine copies through
// SQLite's online backup, consistent while clients keep working; PostgreSQL runs pg_dump
// and pg_restore as child processes, the password passed through their environment.
// Every copy is checked before it counts; a failure leaves nothing half-made behind,
// adds "备份失败！" or "恢复失败！" and raises DbError with the reason.
// The database named for a backup is not on the server: said in a sentence of the
// tool's own, shown as it stands.
class NoSuchDatabase : public LoginRefused
{
public:
    using LoginRefused::LoginRefused;
};

class DatabaseBackup
{
public:
    using AddLine = std::function<void(const QString &)>;
    // Progress of the copy: `done` of `total` steps (pages or tables).
    using Progress = std::function<void(int done, int total)>;

    explicit DatabaseBackup(ServerLogin login);
    ~DatabaseBackup();

    void setProgress(Progress progress) { m_progress = std::move(progress); }

    // The embedded database a name stands for: a plain name is NAME.db in `folder`, a
    // path (or a name ending in ".db") the file itself.
    static QString embeddedFile(const QString &database, const QString &folder);
    // The proposed backup file: the database's name with date and time in `folder`.
    static QString proposedFile(const QString &database, bool embedded, const QDateTime &at,
                                const QString &folder);
    // The user's documents folder, where backups are proposed.
    static QString documentsFolder();

    // Logs in (PostgreSQL). A backup of `database` needs that database alone; without a
    // name the login is for a restore, to the maintenance database (connectToCreate).
    // A failure raises LoginRefused with the sentence that says why.
    void connect(const QString &database = {});
    // The databases to offer: the .db files of the per-user data folder by name, or the
    // databases on the server other than its templates and maintenance database.
    QStringList databases();

    // Backs `database` (the embedded file, or the name on the server) up into `file`.
    // An existing file is refused unless `replace`. Answers the size of the checked copy.
    qint64 backup(const QString &database, const QString &file, bool replace,
                  const AddLine &addLine);
    // Restores `file` as the new database `database` (in `path` on the embedded engine).
    // An existing database is never touched. Answers the sentence that tells where the
    // database now is. A failure says what failed: the file (and what is wrong with it),
    // the disk or the target folder.
    QString restore(const QString &file, const QString &database, const QString &path,
                    const AddLine &addLine);
    // The memo's last line after a restore, which the windows show.
    static const QString &restoreDoneLine();

private:
    // `part` is written; `target` is the file the user gave, which messages name.
    void backupEmbedded(const QString &source, const QString &part, const QString &target,
                        const AddLine &addLine);
    void backupPostgres(const QString &database, const QString &part, const QString &target,
                        const AddLine &addLine);
    void restoreEmbedded(const QString &file, const QString &target, const AddLine &addLine);
    void restorePostgres(const QString &file, const QString &database, const AddLine &addLine);
    // Whether the server holds the database `database` (PostgreSQL).
    bool serverHas(const QString &database);
    // Refuses a missing pg_dump/pg_restore or one older than the server.
    QString toolPath(const QString &program);
    void report(int done, int total) const;

    ServerLogin m_login;
    std::unique_ptr<Connection> m_server; // PostgreSQL: the login connection
    bool m_mayCreate = false;             // m_server is connectToCreate's
    Progress m_progress;
};
