// The engine-specific parts of the whole-database operations, shared by the
// backup, restore and roll-over rules. Not for the views.
#pragma once

#include "admin/dbfiles.h"
#include "store/store.h"

#include <QString>
#include <QStringList>

namespace calvenor::admin::detail {

// ---------------------------------------------------------------- files

// A new empty file with a unique hidden name in `folder` ("…/.<base>.XXXXXX.tmp"),
// for a copy that is put in place once complete. Throws StoreError FileError.
QString newTemporaryFile(const QString &folder, const QString &base);

// Puts the complete file `temporary` in place as `target`. Without
// `overwrite`, a target that exists is left alone and OperationRefused Exists
// is thrown (the temporary file removed); the check and the placement are one
// step where the file system allows it (a hard link). Any failure removes the
// temporary file. The folder is flushed to disk afterwards.
void publishFile(const QString &temporary, const QString &target, bool overwrite, const QString &title);

// Moves an existing file out of the way under a unique hidden name beside it
// and returns that name (to be deleted once the operation succeeded, or moved
// back when it failed).
QString setAside(const QString &file);

// Flushes a folder's entries to disk (after a file was put in place).
void syncFolder(const QString &folder);

// `path` with a suffix " (2)", " (3)"… when a file of that name exists.
QString freeName(const QString &path);

// The refusal while other workstations are connected ("…: - POSTE-2").
OperationRefused busyRefusal(const QString &title, const QStringList &hosts);
// Refuses with Busy when otherWorkstations() is not empty.
void requireAlone(Store &store, const QString &title);

// ---------------------------------------------------------------- SQLite

// Holds the database file exclusively on the store's connection while it
// lives: other programs can neither read nor write it meanwhile. Throws
// OperationRefused Busy when another program holds a lock.
class SqliteExclusive {
public:
    SqliteExclusive(Store &store, const QString &title);
    ~SqliteExclusive();
    SqliteExclusive(const SqliteExclusive &) = delete;
    SqliteExclusive &operator=(const SqliteExclusive &) = delete;

private:
    Store &m_store;
};

// A consistent copy of the store's database into the empty file `target`
// (SQLite's online backup). Throws StoreError.
void sqliteBackupTo(Store &store, const QString &target);
// A compacted consistent copy (VACUUM INTO) into the empty file `target`.
void sqliteVacuumInto(Store &store, const QString &target);
// Replaces the content of the store's database by the database file `source`
// in one transaction (SQLite's online backup towards the live file).
void sqliteRestoreFrom(Store &store, const QString &source);

// What a read-only look at an SQLite file finds.
struct SqliteFileCheck {
    QString problem;         // empty when the file is a Calvenor database that passed the check
    double version = 0;      // `Version de la base`
    qint64 persons = -1;     // rows of `Personnel`
};
// Opens `file` read-only and checks it: an SQLite database, `Systeme` with its
// row, `quick` ? PRAGMA quick_check : PRAGMA integrity_check. The schema
// version is not judged here.
SqliteFileCheck inspectSqliteFile(const QString &file, bool quick);

// ---------------------------------------------------------------- PostgreSQL

// The connection to the server's maintenance database ("postgres", else
// "template1") with the store's credentials, for the statements that must not
// run on the database they act on.
ConnectionConfig maintenanceConfig(const ConnectionConfig &config);
void openMaintenance(Store &maintenance, const ConnectionConfig &config);
// The sessions connected to `database` other than the store's own: a
// "Calvenor@<computer>" session by its computer name, any other client by its
// application and user name; one entry per distinct name.
QStringList pgSessionNames(Store &store, const QString &database);
// The same, asked right after this program closed its own connection to
// `database` (or a client tool of its own ended): the server may still list
// such a session for a moment while it finishes it, so sessions are awaited
// for up to `graceMs` before they count as other workstations.
QStringList pgSessionNamesAfterClosing(Store &maintenance, const QString &database, int graceMs = 3000);
// Whether a database of that name exists on the server.
bool pgDatabaseExists(Store &maintenance, const QString &name);
// The server's client tool (pg_dump, pg_restore), or empty when not installed.
QString pgTool(const QString &name);
// pg_dump of `database` in the custom format into `file` (complete or
// removed). Throws OperationRefused Refused when pg_dump is missing, StoreError
// when it fails.
void pgDump(const ConnectionConfig &config, const QString &database, const QString &file);
// pg_restore of `file` into the empty database `database`, in one transaction.
void pgRestore(const ConnectionConfig &config, const QString &database, const QString &file);
// Whether `file` is a dump that pg_restore reads and that holds the table
// `Systeme`.
bool pgDumpLooksValid(const ConnectionConfig &config, const QString &file, QString *problem);
// A database name that does not exist yet: `base` + "_" + `tag` (+ a number).
QString pgFreeDatabaseName(Store &maintenance, const QString &base, const QString &tag);

} // namespace calvenor::admin::detail
