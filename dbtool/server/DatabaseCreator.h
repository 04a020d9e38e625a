#pragma once

#include "Connection.h"

#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

// What the login window asks for: the server ("." is the embedded engine, anything else
// a PostgreSQL host[:port]), the login name and the password.
struct ServerLogin
{
    QString FServer;
    QString FUser;
    QString FPassword;

    bool embedded() const { return Connection::isEmbedded(FServer); }
    // Settings that reach the given database on this server.
    ServerConfig config(const QString &database) const;
};

// Logs in to the server without a database. The embedded engine needs no server, so
// there it succeeds at once and answers no connection; on PostgreSQL it answers a
// connection to the maintenance database. A failure raises DbError.
std::unique_ptr<Connection> connectServer(const ServerLogin &login);

// A failed login said in a sentence (Connection::loginFailure), shown as it stands by the
// windows and the command line alike.
class LoginRefused : public DbError
{
public:
    using DbError::DbError;
};

// A login that may not create databases, refused before a creation or a restore.
class AdministratorNeeded : public LoginRefused
{
public:
    using LoginRefused::LoginRefused;
};

// Logs in to the maintenance database to create a database there, as a creation and a
// restore do (the embedded engine: no connection). A login without the right to reach
// that database or to create databases raises AdministratorNeeded before anything is
// done; one that the server's pg_hba.conf keeps out of it (from this computer, or that
// database) is told so, as the other commands tell it; any other failure LoginRefused.
std::unique_ptr<Connection> connectToCreate(const ServerLogin &login);

// Whether the PostgreSQL server of `server` (a connection to any of its databases) holds
// the database `database`.
bool serverHolds(Connection &server, const QString &database);

// Whether a failed PostgreSQL login was refused by the server's rules for this login and
// database (pg_hba.conf, or no right to connect to the database), not by its password or
// the network.
bool refusedByRules(const DbError &error);

// Creates a new database and its tables, as the create window and the command line do.
// The caller checks the input first, then connects, then creates; the steps report
// their progress as memo lines.
class DatabaseCreator
{
public:
    using AddLine = std::function<void(const QString &)>;

    explicit DatabaseCreator(ServerLogin login);
    ~DatabaseCreator();

    // The input checks in their order; answers the message of the first that fails,
    // or an empty text when the input may be used. On the embedded engine the name must
    // be a plain file name and the path an existing folder given in full (the per-user
    // data folder is made when first needed); on PostgreSQL a plain identifier
    // (quotedIdentifier).
    static QString checkInput(const QString &database, const QString &path, const QString &size,
                              bool embedded);
    // Whether a name can be a file name on its own: no "/", "\", ".." or control character.
    static bool plainFileName(const QString &database);
    // The size as a whole number, 0 when the text is not one.
    static int readSize(const QString &size);
    // The file of an embedded database: path + "/" + name + ".db", made absolute.
    static QString databaseFile(const QString &path, const QString &database);
    // The name as a quoted PostgreSQL identifier; a name that is not a plain identifier
    // (letters, digits and underscores, not starting with a digit, at most 63 bytes) is
    // refused with DbError, so that nothing typed becomes part of the statement.
    static QString quotedIdentifier(const QString &database);
    // The sentence for a name already taken on the server, said by a creation and a
    // restore alike.
    static QString existingDatabase(const QString &server, const QString &database);

    // The memo's lines meant for the window: the last one after a creation, and the note
    // that a server keeps its own files.
    static const QString &doneLine();
    static const QString &serverNoteLine();

    // Logs in for the creation (connectToCreate); a failure raises DbError and changes
    // nothing.
    void connect();
    // Creates the database and runs the table creation in it, reporting each step
    // through addLine. On failure it adds "创建失败！" and raises the DbError. The size
    // has been checked and is not used: both engines grow their files as needed.
    void create(const QString &database, const QString &path, const AddLine &addLine);

private:
    ServerLogin m_login;
    std::unique_ptr<Connection> m_server; // PostgreSQL: the login connection
    std::unique_ptr<Connection> m_conn;   // the new database
};
