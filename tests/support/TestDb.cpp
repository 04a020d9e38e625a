/*
 * Gives each test a throw-away database on SQLite or PostgreSQL, cloned from a schema template
 * that is built once per engine and program. `templates()` holds the shared template state behind
 * a mutex. `templateFor` builds a template lazily, and the `TestDatabase` constructor copies its
 * file or names it as the `TEMPLATE` of a new database. The destructor and `dropPostgres` remove
 * PostgreSQL databases again, and a post routine drops the PostgreSQL template when the
 * application object goes away.
 */
#include "TestDb.h"

#include "Schema.h"

#include <QCoreApplication>
#include <QFile>
#include <QMutex>
#include <QUuid>

namespace {

// One database with the schema per engine and test program, made at first use and
// copied for every test database: making 32 tables per data row is what the suite used
// to spend its time on. The copy is a file copy (SQLite) or CREATE DATABASE ... TEMPLATE.
struct Templates
{
    QMutex mutex;
    std::unique_ptr<QTemporaryDir> sqliteDir;
    QString sqliteFile;
    QString postgresName;
};

Templates &templates()
{
    // A function-local static, built on first call, so every test database of the program sees the
    // same templates.
    static Templates t;
    return t;
}

void dropPostgresTemplate()
{
    Templates &t = templates();
    if (t.postgresName.isEmpty())
        return;
    TestDatabase::dropPostgres(t.postgresName);
    t.postgresName.clear();
}

QString uniqueName(const char *head)
{
    // Keeps 20 of the 32 hex digits, e.g. "qt_" plus 20 digits. The name goes unquoted into CREATE
    // DATABASE and quoted into DROP DATABASE, so it must stay a plain identifier.
    return QLatin1String(head) + QUuid::createUuid().toString(QUuid::Id128).left(20);
}

// The template's file (SQLite) or database name (PostgreSQL), made on first call.
QString templateFor(const QString &engine)
{
    Templates &t = templates();
    // The lock is held through the whole build, so two callers never make two templates of one
    // engine.
    QMutexLocker lock(&t.mutex);
    if (engine == QLatin1String("postgresql")) {
        if (t.postgresName.isEmpty()) {
            const QString name = uniqueName("qt_tpl_");
            {
                Connection admin;
                admin.open(TestDatabase::postgresConfig(QStringLiteral("postgres")));
                admin.execute(QStringLiteral("CREATE DATABASE ") + name);
            }
            t.postgresName = name;
            Connection conn;
            conn.open(TestDatabase::postgresConfig(name));
            Schema::createTables(conn);
            // Closed because PostgreSQL refuses CREATE DATABASE ... TEMPLATE while any session is
            // connected to the template.
            conn.close();
            // The cluster outlives the program when the tests run outside tests/run.sh.
            qAddPostRoutine(dropPostgresTemplate);
        }
        return t.postgresName;
    }
    if (t.sqliteFile.isEmpty()) {
        // The folder lives in the static struct, so the template file lasts as long as the
        // program.
        t.sqliteDir = std::make_unique<QTemporaryDir>();
        const QString file = t.sqliteDir->filePath(QStringLiteral("template.db"));
        ServerConfig c;
        c.ServerName = QStringLiteral(".");
        c.DatabaseName = file;
        Connection conn;
        conn.open(c, Connection::OpenMode::CreateNew);
        Schema::createTables(conn);
        conn.close();
        t.sqliteFile = file;
    }
    return t.sqliteFile;
}

} // namespace

QStringList TestDatabase::engines()
{
    return {QStringLiteral("sqlite"), QStringLiteral("postgresql")};
}

void TestDatabase::addEngineRows()
{
    QTest::addColumn<QString>("engine");
    for (const QString &e : engines())
        QTest::newRow(qPrintable(e)) << e;
}

void TestDatabase::addEngineRows(const char *column, const QStringList &cases)
{
    QTest::addColumn<QString>("engine");
    QTest::addColumn<QString>(column);
    // Each case becomes a row "engine: case" carrying the engine and then the case text.
    addEngineRows([&](const EngineRow &row) {
        for (const QString &c : cases)
            row(c) << c;
    });
}

void TestDatabase::addEngineRows(const std::function<void(const EngineRow &row)> &rows)
{
    for (const QString &e : engines())
        rows([&e](const QString &name) -> QTestData & {
            return QTest::newRow(qPrintable(e + QStringLiteral(": ") + name)) << e;
        });
}

bool TestDatabase::postgresRequired()
{
    return qEnvironmentVariableIntValue("QUENDAL_REQUIRE_PG") == 1;
}

bool TestDatabase::available(const QString &engine, QString *why)
{
    // Only the environment is checked; no connection is tried, so a set but unreachable cluster
    // still counts as available.
    if (engine != QLatin1String("postgresql"))
        return true;
    if (qEnvironmentVariableIsEmpty("PGHOST") && qEnvironmentVariableIsEmpty("PGPORT")) {
        if (why)
            *why = QStringLiteral("no PostgreSQL cluster (run the tests through tests/run.sh)");
        return false;
    }
    return true;
}

ServerConfig TestDatabase::postgresConfig(const QString &name)
{
    ServerConfig c;
    QString host = qEnvironmentVariable("PGHOST", QStringLiteral("localhost"));
    const QString port = qEnvironmentVariable("PGPORT");
    // For example, PGHOST unset and PGPORT=5433 give "localhost:5433".
    c.ServerName = port.isEmpty() ? host : host + ':' + port;
    c.DatabaseName = name;
    c.LoginName = qEnvironmentVariable("PGUSER", QStringLiteral("postgres"));
    c.LoginPass = qEnvironmentVariable("PGPASSWORD");
    return c;
}

TestDatabase::TestDatabase(const QString &engine, bool withSchema) : m_engine(engine)
{
    m_conn = std::make_unique<Connection>();
    if (engine == QLatin1String("postgresql")) {
        const QString name = uniqueName("qt_");
        const QString from = withSchema ? templateFor(engine) : QString();
        {
            Connection admin;
            admin.open(postgresConfig(QStringLiteral("postgres")));
            admin.execute(QStringLiteral("CREATE DATABASE ") + name +
                          (from.isEmpty() ? QString() : QStringLiteral(" TEMPLATE ") + from));
        }
        m_config = postgresConfig(name);
        m_conn->open(m_config);
    } else {
        m_dir = std::make_unique<QTemporaryDir>();
        m_config.ServerName = QStringLiteral(".");
        m_config.DatabaseName = m_dir->filePath(QStringLiteral("test.db"));
        if (withSchema) {
            // A failed copy aborts the whole test program rather than leaving a test without
            // tables.
            if (!QFile::copy(templateFor(engine), m_config.DatabaseName))
                qFatal("cannot copy the template database");
            m_conn->open(m_config);
        } else {
            m_conn->open(m_config, Connection::OpenMode::CreateNew);
        }
    }
    Schema::attach(*m_conn);
}

TestDatabase::~TestDatabase()
{
    // Closes this test's own connection before the drop. It must happen in the body, since members
    // are destroyed only after it.
    m_conn.reset();
    if (m_engine == QLatin1String("postgresql"))
        dropPostgres(m_config.DatabaseName);
}

bool TestDatabase::postgresHas(const QString &name)
{
    Connection admin;
    admin.open(postgresConfig(QStringLiteral("postgres")));
    return admin.scalar("select count(*) from pg_database where datname = ?", {name}).toInt() == 1;
}

void TestDatabase::dropPostgres(const QString &name)
{
    try {
        Connection admin;
        admin.open(postgresConfig(QStringLiteral("postgres")));
        // FORCE ends other sessions, such as those from openAnother, that are still connected.
        admin.execute(QStringLiteral("DROP DATABASE IF EXISTS \"%1\" WITH (FORCE)").arg(name));
    } catch (...) {
    }
}

std::unique_ptr<Connection> TestDatabase::openAnother() const
{
    auto c = std::make_unique<Connection>();
    c->open(m_config);
    Schema::attach(*c);
    return c;
}
