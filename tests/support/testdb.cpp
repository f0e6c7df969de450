/*
 * Gives each test its own database: a file in a fresh temporary directory for SQLite, or a
 * uniquely named database created on the CALVENOR_TEST_PG server through a short-lived maintenance
 * connection. The store opens it, builds the schema when asked, and is closed before the
 * PostgreSQL database is dropped.
 */
#include "support/testdb.h"

#include <QUuid>
#include <QUrl>
#include <QUrlQuery>

namespace calvenor::test {

namespace {
QString pgServer()
{
    return qEnvironmentVariable("CALVENOR_TEST_PG");
}

// Runs one statement on the server's maintenance database.
void adminExec(const QString &sql)
{
    Store admin;
    admin.open(ConnectionConfig::fromLocator(pgServer()));
    admin.exec(sql);
    admin.close();
}

QString withDatabase(const QString &locator, const QString &name)
{
    QUrl url(locator);
    // Swaps only the URL's path for "/name", keeping server, credentials and query of the locator.
    url.setPath(QLatin1Char('/') + name);
    return url.toString();
}
} // namespace

QList<Engine> engines()
{
    QList<Engine> list{Engine::SQLite};
    if (!pgServer().isEmpty())
        list << Engine::PostgreSQL;
    return list;
}

QString engineName(Engine e)
{
    return e == Engine::SQLite ? QStringLiteral("sqlite") : QStringLiteral("postgresql");
}

void addEngineRows()
{
    QTest::addColumn<int>("engine");
    for (Engine e : engines())
        QTest::newRow(qPrintable(engineName(e))) << static_cast<int>(e);
}

TestDatabase::TestDatabase(Engine engine, bool createSchema, const QDate &today) : m_engine(engine)
{
    if (engine == Engine::SQLite) {
        m_dir = std::make_unique<QTemporaryDir>();
        m_locator = m_dir->filePath(QStringLiteral("calvenor.db"));
    } else {
        // "t_" plus the first 16 hex digits of a new UUID gives a name that starts with a letter
        // and differs from run to run.
        m_pgName = QStringLiteral("t_") + QUuid::createUuid().toString(QUuid::Id128).left(16);
        adminExec(QStringLiteral("CREATE DATABASE %1").arg(Store::q(m_pgName)));
        m_locator = withDatabase(pgServer(), m_pgName);
    }
    m_store = std::make_unique<Store>();
    m_store->open(ConnectionConfig::fromLocator(m_locator), true);
    if (createSchema)
        schema::createDatabase(*m_store, today);
}

void TestDatabase::reopen()
{
    m_store->close();
    m_store->open(ConnectionConfig::fromLocator(m_locator));
}

TestDatabase::~TestDatabase()
{
    m_store->close();
    m_store.reset();
    if (!m_pgName.isEmpty()) {
        // Errors from the drop are swallowed so that the destructor never throws out of a test.
        try {
            adminExec(QStringLiteral("DROP DATABASE IF EXISTS %1").arg(Store::q(m_pgName)));
        } catch (const StoreError &) {
        }
    }
}

} // namespace calvenor::test
