// The one shared connection to the school's database, and the only place
// that knows the SQL dialect of the engine behind it (SQLite or PostgreSQL).
//
// Rules every caller follows:
//  - names of tables and columns come from code constants and are written
//    through Store::q() (always quoted, exact spelling: blanks, accents, case);
//  - every value is a bound parameter ('?' placeholders), never text spliced
//    into the statement;
//  - values are passed as QVariant of QDate / QDateTime / QTime / bool /
//    numbers / QString: the store turns them into the engine's storage form;
//  - values read back go through the readers (Store::date(), ::dateTime(),
//    ::time(), ::boolean(), ::text(), ::single()), which accept either form.
#pragma once

#include "store/errors.h"

#include <QDate>
#include <QDateTime>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>
#include <QTime>
#include <QVariant>
#include <QVariantList>

#include <exception>
#include <functional>
#include <utility>
#include <vector>

namespace calvenor {

enum class Engine { SQLite, PostgreSQL };

// Where the database lives. Built from the program's configuration, from the
// command line (--db FILE or --db postgresql://...), or by the database dialog.
struct ConnectionConfig {
    Engine engine = Engine::SQLite;
    QString file;        // SQLite: path of the database file
    QString host;        // PostgreSQL: host name, or the folder of a local socket
    int port = 5432;
    QString database;
    QString user;
    QString password;    // never written anywhere; from the environment or a prompt
    QString options;     // extra QPSQL connect options
    int busyTimeoutMs = 5000; // SQLite: how long a write waits for another program's lock

    // "postgresql://user@host:port/db?host=/socket/dir" or a plain file path.
    static ConnectionConfig fromLocator(const QString &locator);
    QString describe() const; // for messages: the file path, or user@host:port/db
};

class Store;
class BatchInsert;

// A piece of work written as a whole: commit() makes it permanent; leaving the
// scope without commit() rolls every statement of it back. Scopes nest: only
// the outermost one talks to the engine.
class Transaction {
public:
    explicit Transaction(Store &store);
    ~Transaction();
    Transaction(const Transaction &) = delete;
    Transaction &operator=(const Transaction &) = delete;
    void commit();

private:
    Store &m_store;
    bool m_done = false;
    bool m_outer = false;
};

class Store {
public:
    Store();
    ~Store();
    Store(const Store &) = delete;
    Store &operator=(const Store &) = delete;

    // Opens the connection. Throws StoreError (DatabaseMissing when the
    // SQLite file does not exist and create is false, DatabaseUnreachable,
    // NotCalvenorDatabase ...).
    void open(const ConnectionConfig &config, bool create = false);
    void close();
    bool isOpen() const;

    Engine engine() const { return m_config.engine; }
    const ConnectionConfig &config() const { return m_config; }
    QSqlDatabase database() const;

    // A quoted identifier: q("Code personnel") -> "\"Code personnel\"".
    static QString q(const QString &name);

    // Runs one statement with its bound values. Throws StoreError on failure.
    QSqlQuery exec(const QString &sql, const QVariantList &values = {});
    // Same, for statements known to return rows (a forward-only cursor).
    QSqlQuery select(const QString &sql, const QVariantList &values = {});
    // First column of the first row, or an invalid QVariant when no row.
    QVariant scalar(const QString &sql, const QVariantList &values = {});

    // Inserts one row and returns the key the engine gave it (column keyColumn,
    // a counter). Columns and values are given in the same order.
    qint64 insert(const QString &table, const QStringList &columns,
                  const QVariantList &values, const QString &keyColumn);
    // Inserts one row into a table that has no counter.
    void insertRow(const QString &table, const QStringList &columns,
                   const QVariantList &values);

    bool tableExists(const QString &table);
    QStringList columnNames(const QString &table);

    // Converts a value to the form the engine stores (used by exec() on each
    // bound value; public for the few callers that build value lists).
    QVariant toStorage(const QVariant &value) const;

    // Readers: accept the engine's native types as well as the SQLite text
    // forms ("YYYY-MM-DD", "YYYY-MM-DD HH:MM:SS", "HH:MM:SS").
    static QDate date(const QVariant &v);
    static QDateTime dateTime(const QVariant &v); // a bare date reads as midnight
    static QTime time(const QVariant &v);
    static bool boolean(const QVariant &v);
    static QString text(const QVariant &v);     // NULL reads as the empty text
    static float single(const QVariant &v);      // decimal hours; NULL reads 0
    static double number(const QVariant &v);

    // Storage forms, for the few places that must write text (CSV, logs of tests).
    static QString dateText(const QDate &d) { return d.toString(QStringLiteral("yyyy-MM-dd")); }

    // Transactions (see Transaction).
    int transactionDepth() const { return m_depth; }

    // Inside a Transaction: a rule checked before writing (the last
    // administrator, a name used once, a record unchanged since it was read)
    // still holds when the write commits, whatever other workstations do at
    // the same time. Call it before the check: every other piece of work that
    // locks the same subject waits until this one ends. On SQLite the write
    // transaction already excludes every other writer; on PostgreSQL a
    // transaction-level advisory lock named after the subject is taken.
    void lockForCheck(const QString &subject);

private:
    friend class Transaction;
    friend class ReadSnapshot;
    friend class BatchInsert;
    void begin(bool forReading = false);
    void commitWork();
    void rollbackWork();
    void configureSqlite();
    [[noreturn]] void fail(const QSqlQuery &query, const QString &sql);
    // Sends the rows the live batch inserts hold, in the order the batches
    // were made; rethrows first a failure met when a batch was destroyed.
    void flushBatches();
    // Forgets the rows the live batch inserts hold (the work is rolled back).
    void discardBatches();

    ConnectionConfig m_config;
    QString m_connectionName;
    int m_depth = 0;
    bool m_rollbackOnly = false;
    std::vector<BatchInsert *> m_batches;     // live batch inserts that hold rows back (PostgreSQL)
    std::exception_ptr m_batchFailure;       // a batch's last rows refused as it was destroyed
};

// Reads made together see the database as it stood at one moment: no other
// workstation's write falls between them (SQLite: one read transaction;
// PostgreSQL: a repeatable-read snapshot). Meant for reading a record with its
// version; inside a Transaction it simply joins it.
class ReadSnapshot {
public:
    explicit ReadSnapshot(Store &store);
    ~ReadSnapshot();
    ReadSnapshot(const ReadSnapshot &) = delete;
    ReadSnapshot &operator=(const ReadSnapshot &) = delete;

private:
    Store &m_store;
};

// Many rows appended to one table through prepared statements (bulk
// generations: the demonstration school, the public holidays of the whole
// staff). Values take the same storage forms as Store::exec(); run it inside
// a Transaction.
//
// SQLite writes each row as it is added, through one prepared statement.
// PostgreSQL would pay one round trip to the server per row: there the rows
// are held back and sent up to 500 at a time in multi-row INSERT statements.
// The holding back is invisible: whatever the same Store does next (a
// statement, a read, the commit) first sends every held row, and the batch
// sends its last rows when it is destroyed (unless an exception is
// unwinding: the work is rolled back anyway). A row refused by the server is
// reported by the Store call that sent it. When one batch fills up, every
// live batch of the Store is sent in the order they were made: make the
// batch of a table that others refer to first.
class BatchInsert {
public:
    BatchInsert(Store &store, const QString &table, const QStringList &columns);
    ~BatchInsert();
    BatchInsert(const BatchInsert &) = delete;
    BatchInsert &operator=(const BatchInsert &) = delete;
    // Appends one row, values in the order of the columns. Throws StoreError.
    void add(const QVariantList &values);
    // Rows added so far (sent or still held).
    int count() const { return m_count; }

private:
    friend class Store;
    // Sends the held rows (PostgreSQL). Throws StoreError.
    void send();
    // The prepared statement for that many rows, made on first use.
    QSqlQuery &statement(int rows, QString &sql);

    Store &m_store;
    QSqlQuery m_query; // SQLite: the one-row statement
    QString m_sql;
    int m_count = 0;
    // PostgreSQL
    QString m_head;                  // INSERT INTO "t" ("a", "b") VALUES
    QString m_rowMarks;              // (?, ?)
    int m_columns = 0;
    int m_rowsPerStatement = 0;
    QVariantList m_held;             // storage values of the rows not yet sent, row after row
    std::vector<std::pair<int, QSqlQuery>> m_statements; // prepared statements by number of rows
    int m_unwinding = 0;             // exceptions in flight when the batch was made
};

// Names the engine may be given a value in: the quoted, comma-joined list.
QString quotedList(const QStringList &names);
// "?, ?, ?" for n values.
QString placeholders(int n);

// The apostrophe doubling of user texts. Values never reach SQL this way (they
// are bound); kept for the few texts shown in SQL-like filters of old exports.
QString Double_apostrophe(const QString &value);

} // namespace calvenor
