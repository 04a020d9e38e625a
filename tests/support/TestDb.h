#pragma once

#include "Connection.h"

#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QtTest>
#include <functional>
#include <memory>

// A throw-away database for one test: a temporary SQLite file, or a new database in
// the PostgreSQL cluster that the test run started (reached through PGHOST, PGPORT,
// PGUSER, PGPASSWORD). Dropped when it goes out of scope.
class TestDatabase
{
public:
    // engine: "sqlite" or "postgresql". withSchema: create the 32 tables and seed rows.
    explicit TestDatabase(const QString &engine, bool withSchema = true);
    ~TestDatabase();

    Connection &conn() { return *m_conn; }
    const ServerConfig &config() const { return m_config; }
    // A further connection to the same database, as a second workstation.
    std::unique_ptr<Connection> openAnother() const;

    // The engines every database test runs on.
    static QStringList engines();
    // Adds the column "engine" and one row per engine (for tests without own data).
    static void addEngineRows();
    // Adds the columns "engine" and `column` (a text): a row per engine and case, named
    // "engine: case".
    static void addEngineRows(const char *column, const QStringList &cases);
    // Starts the row "engine: name" with the engine in its column.
    using EngineRow = std::function<QTestData &(const QString &name)>;
    // For cases of several columns: the data function adds "engine" as its first column,
    // then its own; `rows` runs once per engine and adds the cases through `row`.
    static void addEngineRows(const std::function<void(const EngineRow &row)> &rows);
    // Whether the engine can be reached; `why` says why not.
    static bool available(const QString &engine, QString *why = nullptr);
    // Settings that reach the PostgreSQL cluster's database `name`.
    static ServerConfig postgresConfig(const QString &name);
    // Whether the PostgreSQL cluster holds the database `name`.
    static bool postgresHas(const QString &name);
    // Drops the cluster's database `name` if it exists, whoever is connected to it;
    // a failure is ignored (for clean-up, however a test ends).
    static void dropPostgres(const QString &name);
    // Whether a missing PostgreSQL cluster is a failure (the test script sets it).
    static bool postgresRequired();

private:
    QString m_engine;
    ServerConfig m_config;
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<Connection> m_conn;
};

// At the start of a data-driven database test: fetches the "engine" column and skips
// (or, when PostgreSQL is required, fails) when the engine is not reachable.
#define QUENDAL_ENGINE(var)                                                                        \
    QFETCH(QString, engine);                                                                       \
    const QString var = engine;                                                                    \
    do {                                                                                           \
        QString why_;                                                                              \
        if (!TestDatabase::available(var, &why_)) {                                                \
            if (TestDatabase::postgresRequired())                                                  \
                QFAIL(qPrintable(why_));                                                           \
            QSKIP(qPrintable(why_));                                                               \
        }                                                                                          \
    } while (0)
