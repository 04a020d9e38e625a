#pragma once

#include "Connection.h"

#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QtTest>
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
    // Whether the engine can be reached; `why` says why not.
    static bool available(const QString &engine, QString *why = nullptr);
    // Settings that reach the PostgreSQL cluster's database `name`.
    static ServerConfig postgresConfig(const QString &name);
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
