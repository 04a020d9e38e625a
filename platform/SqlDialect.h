#pragma once

#include <QString>
#include <QStringList>

// The two engines behind Connection.
enum class Engine
{
    Sqlite,
    Postgres
};

// Where a typed text must stand in a LIKE test.
enum class LikeMatch
{
    Prefix,   // the value begins with the text
    Suffix,   // the value ends with the text
    Contains, // the text stands anywhere in the value
};

// Everything the two engines spell differently in SQL, in one place: literals, casts,
// LIKE patterns, column types, row locks. Code above the platform reaches it through
// Connection::dialect() (or builds one from an engine when it has no connection) and
// never asks which engine it is on.
class SqlDialect
{
public:
    SqlDialect(Engine engine = Engine::Sqlite) : m_engine(engine) {}
    Engine engine() const { return m_engine; }

    // A text as an SQL string literal that means exactly that text: between single quotes
    // with quotes doubled; on PostgreSQL a text with a backslash becomes an escape-string
    // literal with backslashes doubled too, so the server's string settings do not matter.
    // Answers false for a text holding NUL, which no literal can carry.
    bool textLiteral(const QString &text, QString *literal) const;
    // A typed text as it must stand inside a LIKE pattern so that a backslash stays an
    // ordinary character (PostgreSQL alone reads it as the escape of LIKE). "%" and "_"
    // stay wildcards, as the windows have always treated them.
    QString likeText(const QString &text) const;
    // The bound value of "column like ?" for a typed text.
    QString likePattern(const QString &text, LikeMatch match) const;
    // A number column's text as LIKE compares it, the same on both engines: integral
    // values without a decimal part.
    QString numberAsText(const QString &expression) const;

    // The clause that makes a select lock the rows it reads until the transaction ends
    // (" for update" on PostgreSQL; nothing on SQLite, whose writers already queue).
    QString rowLockClause() const;
    // Whether writers queue by themselves (SQLite's transactions begin IMMEDIATE), so that
    // no named lock is needed to serialise them.
    bool writersQueue() const { return m_engine == Engine::Sqlite; }
    // Whether a transaction can carry a value from one statement to the next on the
    // server (set_config and current_setting), so that a value drawn under a lock can be
    // used by the statements sent with it, with no round trip to the client between.
    bool carriesSettings() const { return m_engine == Engine::Postgres; }
    // Whether emptying a table by TRUNCATE belongs to the transaction (PostgreSQL), which
    // leaves no dead row versions behind as a delete of every row does.
    bool truncatesInTransaction() const { return m_engine == Engine::Postgres; }

    // Column types of the schema.
    QString codeType(int width) const; // text compared without regard to letter case
    QString textType(int width) const;
    QString integerType() const;
    QString floatType() const;
    QString dateTimeType() const;
    // Statements a new database needs before its tables.
    QStringList schemaSetup() const;
    // The statement that lists the columns of every table of the database: a row per
    // column, the table's name in the first field and the column's in the second.
    QString tableColumnsQuery() const;

private:
    Engine m_engine;
};
