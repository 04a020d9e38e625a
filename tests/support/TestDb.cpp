#include "TestDb.h"

#include "Schema.h"

#include <QUuid>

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

bool TestDatabase::postgresRequired()
{
    return qEnvironmentVariableIntValue("QUENDAL_REQUIRE_PG") == 1;
}

bool TestDatabase::available(const QString &engine, QString *why)
{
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
    c.ServerName = port.isEmpty() ? host : host + ':' + port;
    c.DatabaseName = name;
    c.LoginName = qEnvironmentVariable("PGUSER", QStringLiteral("postgres"));
    c.LoginPass = qEnvironmentVariable("PGPASSWORD");
    return c;
}

TestDatabase::TestDatabase(const QString &engine, bool withSchema) : m_engine(engine)
{
    if (engine == QLatin1String("postgresql")) {
        const QString name =
            QStringLiteral("qt_") + QUuid::createUuid().toString(QUuid::Id128).left(20);
        Connection admin;
        admin.open(postgresConfig(QStringLiteral("postgres")));
        admin.execute(QStringLiteral("CREATE DATABASE ") + name);
        m_config = postgresConfig(name);
        m_conn = std::make_unique<Connection>();
        m_conn->open(m_config);
    } else {
        m_dir = std::make_unique<QTemporaryDir>();
        m_config.ServerName = QStringLiteral(".");
        m_config.DatabaseName = m_dir->filePath(QStringLiteral("test.db"));
        m_conn = std::make_unique<Connection>();
        m_conn->open(m_config, Connection::OpenMode::CreateNew);
    }
    if (withSchema)
        Schema::createTables(*m_conn);
    else
        Schema::attach(*m_conn);
}

TestDatabase::~TestDatabase()
{
    m_conn.reset();
    if (m_engine == QLatin1String("postgresql")) {
        try {
            Connection admin;
            admin.open(postgresConfig(QStringLiteral("postgres")));
            admin.execute(QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)")
                              .arg(m_config.DatabaseName));
        } catch (...) {
        }
    }
}

std::unique_ptr<Connection> TestDatabase::openAnother() const
{
    auto c = std::make_unique<Connection>();
    c->open(m_config);
    Schema::attach(*c);
    return c;
}
