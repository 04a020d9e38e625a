#pragma once

#include "DbError.h"
#include "SqlDialect.h"

#include <QDateTime>
#include <QElapsedTimer>
#include <QHash>
#include <QSqlError>
#include <QSqlQuery>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVector>
#include <functional>
#include <optional>

struct pg_conn;   // libpq's PGconn
struct pg_result; // libpq's PGresult
struct sqlite3;
struct sqlite3_stmt;

// The four server settings that choose and reach the database.
struct ServerConfig
{
    QString ServerName;   // "." or empty: the embedded engine; else a PostgreSQL host[:port]
    QString DatabaseName; // file name without ".db" (or an absolute path), or database name
    QString LoginName;
    QString LoginPass;
    // PostgreSQL: refuse a server that offers no TLS. Otherwise TLS is used whenever the
    // server offers it.
    bool RequireTls = false;
};

// One of libpq's settings of a PostgreSQL login: its keyword in a connection string and
// the environment variable that client programs (pg_dump, pg_restore) read it from.
struct PgSetting
{
    const char *keyword;
    const char *variable;
    QString value;
};

// A statement's result read into memory: rows in order, fields by name in any letter
// case. Read it as `while (!ds.eof()) { ...; ds.next(); }`.
class Dataset
{
public:
    bool eof() const { return m_row >= m_rows.size(); }
    bool isEmpty() const { return m_rows.isEmpty(); }
    void next() { ++m_row; }
    void first() { m_row = 0; }
    int recordCount() const { return int(m_rows.size()); }
    int fieldCount() const { return int(m_names.size()); }
    QString fieldName(int i) const { return m_names.at(i); }
    bool hasField(const QString &name) const { return m_index.contains(name.toLower()); }

    // Value of a field of the current row; throws DbError for an unknown field or
    // when there is no current row.
    QVariant value(const QString &name) const;
    QVariant value(int field) const;
    QString asString(const QString &name) const;
    double asFloat(const QString &name) const;
    int asInteger(const QString &name) const;

private:
    friend class Connection;
    QStringList m_names;
    QHash<QString, int> m_index; // lower-case name -> field
    QVector<QVector<QVariant>> m_rows;
    qsizetype m_row = 0;
};

// One statement with its bound values, for Connection::executeAll.
struct SqlStatement
{
    QString sql;
    QVariantList values;
};

// One row of a statement read forward (Connection::readRows), valid only inside the call
// that receives it. Values are as the engine holds them: numbers stay numbers.
class RowCursor
{
public:
    enum class Kind
    {
        Null,
        Integer,
        Real,
        Text,
        Other // dates, times, blobs: read through value()
    };
    int fieldCount() const { return m_fields; }
    Kind kind(int field) const;
    // An Integer or Real field's value; 0 for the others.
    double number(int field) const;
    // The field as text: an Integer in digits, a Text as stored, anything else as its
    // value's text; empty for NULL.
    QString text(int field) const;
    // A Text field's characters without a copy, valid until the next row; empty for the
    // other kinds.
    QStringView textView(int field) const;
    // The field as Connection::query would hold it.
    QVariant value(int field) const;

private:
    friend class Connection;
    int m_fields = 0;
    sqlite3_stmt *m_stmt = nullptr; // SQLite: read from the engine's statement
    QVector<QVariant> m_values;     // PostgreSQL: the row as the driver gives it
};

// Width of a text column: bytes of GBK (varchar) or characters (nvarchar).
struct ColumnWidth
{
    int width = 0;
    bool countsBytes = true;
};
// Lower-case table name -> lower-case column name -> width.
using ColumnWidths = QHash<QString, QHash<QString, ColumnWidth>>;

// The one database connection: owned by the client and lent to every plug-in.
// Every failure raises DbError with the engine's message; values go in as bound
// parameters only.
class Connection
{
public:
    enum class OpenMode
    {
        Existing,
        CreateNew,
        // Embedded only: an existing file opened for reading, nothing ever written to it
        // (not even the switch to WAL), so that a file can be judged as it is.
        ReadOnly
    };

    Connection();
    ~Connection();
    Connection(const Connection &) = delete;
    Connection &operator=(const Connection &) = delete;

    // Opens the database the settings name. With CreateNew the embedded engine makes a
    // new file and refuses an existing one.
    void open(const ServerConfig &config, OpenMode mode = OpenMode::Existing);
    void close();
    bool isOpen() const;
    Engine engine() const { return m_engine; }
    // How this engine spells what the two spell differently.
    SqlDialect dialect() const { return SqlDialect(m_engine); }
    const ServerConfig &config() const { return m_config; }
    // The file of the embedded database for these settings: NAME.db in the per-user data
    // folder, or an absolute path, ".db" added where it is missing.
    static QString sqliteFilePath(const ServerConfig &config);
    // The per-user data folder where embedded databases live unless a path is given.
    static QString dataFolder();
    static bool isEmbedded(const QString &serverName);
    // How a PostgreSQL session names itself to the server: the program and the
    // workstation, "Quendal@host".
    static QString applicationName();
    // How a PostgreSQL session of these settings logs in beyond its host, port, database
    // and login: the time limit, TLS and the session's name. The session opened here and
    // the client programs started for it (through their environment) take the same, so
    // that they log in alike. TLS as PGSSLMODE asks, else whenever the server offers it;
    // with RequireTls never without it.
    static QVector<PgSetting> loginSettings(const ServerConfig &config);
    // The login name a PostgreSQL session of these settings uses, and the one its
    // sentences name: the one given, else libpq's own default (PGUSER, else the name of
    // the system user running the program). The session and the client programs started
    // for it are given this name, so that what is tried and what is named agree.
    static QString loginUser(const ServerConfig &config);
    // Why opening a database of these settings failed, in a sentence said alike by the
    // client and the tool, from what the engine said (open()'s message, or that of
    // pg_dump and pg_restore, which log in as the session does). PostgreSQL: the server's
    // words where no sentence fits. The embedded engine: what is wrong with the file, or
    // nothing when the file is not the cause.
    static QString loginFailure(const ServerConfig &config, const QString &message);
    // The sentence for a database that the server does not hold.
    static QString noSuchDatabase(const QString &server, const QString &database);
    // The sentence for an embedded database file that is already there.
    static QString databaseFileExists(const QString &file);
    // Why an embedded database file cannot be read, in a sentence: missing, or no right
    // to read it (also when a folder above it is closed); empty when it can be read.
    static QString databaseFileProblem(const QString &file);

    // A statement that changes data; answers the number of rows it touched.
    int execute(const QString &sql, const QVariantList &values = {});
    // Statements that change data, run in order as execute() runs them one after the
    // other: the first that fails raises DbError (its index in `failed` when given) and
    // the ones after it do not run. On PostgreSQL they reach the server together, in
    // libpq's pipeline mode: one round trip for all of them.
    void executeAll(const QVector<SqlStatement> &statements, int *failed = nullptr);
    // Begins a transaction and runs `reads` in it, in order; answers the first field of
    // each one's first row as text (no value: no row, or NULL). On PostgreSQL the BEGIN
    // and the reads reach the server together: one round trip. A failure rolls back.
    QVector<std::optional<QString>> beginWith(const QVector<SqlStatement> &reads);
    // executeAll(), then the commit; on PostgreSQL the COMMIT goes in the same pipeline,
    // so that locks the statements take are held for no round trip of their own. A
    // failing commit answers statements.size() in `failed`; the transaction then stays
    // open for the caller's rollback, as after a failing statement.
    // With `answers`, the first field of each statement's first row, as beginWith().
    void commitWith(const QVector<SqlStatement> &statements, int *failed = nullptr,
                    QVector<std::optional<QString>> *answers = nullptr);
    // Inserts many rows into `table`: `values` holds the values of `columns` row after row.
    // Widths are checked as execute() checks an insert. On PostgreSQL the rows go in one
    // COPY, on SQLite as multi-row inserts. DbError when a row is refused: none is kept
    // then within the caller's transaction.
    void insertRows(const QString &table, const QStringList &columns, const QVariantList &values);
    // A statement that reads; the whole result is read before it returns.
    Dataset query(const QString &sql, const QVariantList &values = {});
    // Reads a statement's rows forward, one at a time, without keeping them: `row` is called
    // for each in turn and must not keep the cursor. Answers the field names (also when there
    // is no row). Failures raise DbError as query() does; rows handed over stay handed over.
    QStringList readRows(const QString &sql, const QVariantList &values,
                         const std::function<void(const RowCursor &)> &row);
    // First field of the first row, or an invalid QVariant when there is no row.
    QVariant scalar(const QString &sql, const QVariantList &values = {});

    void beginTrans();
    void commitTrans();
    void rollbackTrans();
    bool inTransaction() const { return m_inTransaction; }

    // The clock of record: the database server's local time, to the second.
    QDateTime serverNow();
    // For tests: moves the clock of record of every connection in the process by whole
    // days, so that a test can stand on a given day of a period on either engine; 0 (the
    // default) is the server's own clock.
    static void setClockShiftDays(int days);
    static int clockShiftDays();

    // The bound value of "column like ?" for a typed text. "%" and "_" typed stay
    // wildcards, as the windows have always treated them; a backslash stays an ordinary
    // character on both engines (PostgreSQL alone reads it as the escape of LIKE).
    static QString likePattern(Engine engine, const QString &text, LikeMatch match)
    {
        return SqlDialect(engine).likePattern(text, match);
    }
    QString likePattern(const QString &text, LikeMatch match) const
    {
        return dialect().likePattern(text, match);
    }

    // Serialises, until the transaction ends, every transaction that takes the same named
    // lock (names compare without regard to case). SQLite needs none: its transactions
    // begin IMMEDIATE, so writers already queue.
    void lockUntilCommit(const QString &name);
    // The same lock taken shared: transactions that take it shared run side by side, and
    // one that takes it with lockUntilCommit waits for them all and holds them off.
    void lockSharedUntilCommit(const QString &name);
    // The statements the two take the lock with, for sending together with others
    // (beginWith); none where the engine needs no lock.
    QVector<SqlStatement> lockStatements(const QString &name, bool shared) const;
    // The marks of `n` bound values: "?,?,?".
    static QString placeholders(int n);
    // Rows of bound values one multi-row statement carries at most: a slip's lines, its
    // totals or its materials fit in one, and the values stay well within what either
    // engine takes.
    static constexpr int MaxRowsPerStatement = 200;

    // The clause that makes a select lock the rows it reads until the transaction ends
    // (" for update" on PostgreSQL; nothing on SQLite, whose writers already queue).
    QString rowLockClause() const { return dialect().rowLockClause(); }

    // Text widths that writes are checked against (see checkWidths).
    void setColumnWidths(const ColumnWidths &widths) { m_widths = widths; }
    const ColumnWidths &columnWidths() const { return m_widths; }
    // Refuses with WidthError a value wider than its column. Statements of the forms
    // "INSERT INTO t (cols) VALUES (...)" and "UPDATE t SET c = ?, ..." are checked by
    // execute() itself.
    void checkWidth(const QString &table, const QString &column, const QVariant &value) const;

    // The embedded engine only: a statement still running after `milliseconds` (reading its
    // rows included) is interrupted and fails with DbError; 0 lifts the limit. For files
    // that come from elsewhere, whose views could run without end.
    void setStatementTimeLimit(int milliseconds);

private:
    static int progress(void *connection);
    // The table and column one bound value is checked against; empty column: none.
    struct WidthTarget
    {
        QString table;
        QString column;
    };
    static QVector<WidthTarget> widthTargets(const QString &sql);
    void checkStatementWidths(const QString &sql, const QVariantList &values);
    void requireOpen() const;
    // execute() on PostgreSQL, through libpq on the driver's own session.
    int executePostgres(const QString &sql, const QVariantList &values);
    // libpq's connection under the driver; DbError when there is none.
    pg_conn *postgresHandle();
    // The name of the libpq statement prepared for this text, prepared on first use.
    QByteArray postgresPrepared(pg_conn *pg, const QString &sql);
    // The error of a libpq result (or of the connection, without one); clears `res`.
    DbError postgresFailure(pg_conn *pg, pg_result *res);
    // executeAll() in one pipeline; `index` ends on the statement that failed.
    // A statement without a name is sent unprepared. With `answers`, each statement's
    // first field of its first row is kept there as text.
    void runPipeline(pg_conn *pg, const QVector<SqlStatement> &statements,
                     const QVector<QByteArray> &names, int *index,
                     QVector<std::optional<QString>> *answers = nullptr);
    // The error of a failed statement. When the server has dropped the session the
    // connection counts as closed from then on, and the error says so plainly.
    DbError failure(const QSqlError &error, bool broken = false);
    // Runs a statement: one with values through a statement prepared once per text and
    // kept, one without values as it stands. Answers the query to read from.
    // A statement without values runs on `plain`, made here (forward-only when asked).
    QSqlQuery &run(const QString &sql, const QVariantList &values, std::optional<QSqlQuery> &plain,
                   bool forwardOnly);
    // SQLite: the engine's handle under Qt's session; DbError when there is none.
    sqlite3 *sqliteHandle() const;
    // SQLite: reads a statement straight from the engine on Qt's session, `row` called for
    // each row; answers the field names. The fields are taken once the statement has run,
    // so that they are those of the table as it is now, also when another connection has
    // changed it since the statement was prepared.
    QStringList readSqlite(const QString &sql, const QVariantList &values,
                           const std::function<void(const RowCursor &)> &row);
    // SQLite: finalises the statements kept by readSqlite; without `all`, not those still
    // being read.
    void finalizeSqlite(bool all = true);

    QString m_name; // Qt's connection name, unique per object
    Engine m_engine = Engine::Sqlite;
    ServerConfig m_config;
    bool m_inTransaction = false;
    bool m_lost = false; // the server dropped the session; open() or close() clears it
    ColumnWidths m_widths;
    QHash<QString, QVector<WidthTarget>> m_widthTargets; // statement text -> its targets
    QHash<QString, QSqlQuery> m_prepared; // statement text -> its prepared statement
    // PostgreSQL: kept statements refused within a transaction, freed once it has ended
    QList<QSqlQuery> m_stale;
    // SQLite: statement text -> the engine's statement that reads it, prepared once
    QHash<QString, sqlite3_stmt *> m_sqlitePrepared;
    // PostgreSQL: statement text -> name of its statement prepared through libpq
    QHash<QString, QByteArray> m_pgPrepared;
    int m_pgSerial = 0;
    int m_timeLimit = 0;            // milliseconds a statement may run; 0 without limit
    QElapsedTimer m_statementClock; // started by every statement under a limit
};

// Rolls back on scope exit unless committed; the usual shape of a write:
//   Transaction t(conn); ...; t.commit();
class Transaction
{
public:
    explicit Transaction(Connection &conn) : m_conn(conn) { m_conn.beginTrans(); }
    ~Transaction()
    {
        if (!m_done) {
            try {
                m_conn.rollbackTrans();
            } catch (...) {
            }
        }
    }
    void commit()
    {
        m_conn.commitTrans();
        m_done = true;
    }
    void rollback()
    {
        m_done = true;
        m_conn.rollbackTrans();
    }
    // Begins with `reads` sent along (Connection::beginWith); their answers in `answers`.
    Transaction(Connection &conn, const QVector<SqlStatement> &reads,
                QVector<std::optional<QString>> &answers)
        : m_conn(conn)
    {
        answers = m_conn.beginWith(reads);
    }
    // Commits with `statements` sent along (Connection::commitWith).
    void commitWith(const QVector<SqlStatement> &statements, int *failed = nullptr,
                    QVector<std::optional<QString>> *answers = nullptr)
    {
        m_conn.commitWith(statements, failed, answers);
        m_done = true;
    }

private:
    Connection &m_conn;
    bool m_done = false;
};
