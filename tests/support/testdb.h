// Fresh databases for tests, on SQLite always and on PostgreSQL when a
// throwaway server is named by CALVENOR_TEST_PG (./test.sh starts one).
#pragma once

#include "store/schema.h"
#include "store/store.h"

#include <QList>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

namespace calvenor::test {

// The engines to run store-touching tests on.
QList<Engine> engines();
QString engineName(Engine e);
// Adds the column "engine" (int) and one row per available engine, named
// after the engine; for data-driven tests: QFETCH(int, engine).
void addEngineRows();
inline Engine fetchEngine(int value) { return static_cast<Engine>(value); }

class TestDatabase {
public:
    // A new database at the current schema with its reference rows
    // (createSchema false: an empty database).
    explicit TestDatabase(Engine engine, bool createSchema = true, const QDate &today = QDate(2025, 10, 6));
    ~TestDatabase();
    Store &store() { return *m_store; }
    // What `--db` takes to reach the same database (file path or URI).
    QString locator() const { return m_locator; }
    Engine engine() const { return m_engine; }
    // Reopens the connection (same database).
    void reopen();

private:
    Engine m_engine;
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<Store> m_store;
    QString m_locator;
    QString m_pgName;
};

} // namespace calvenor::test
