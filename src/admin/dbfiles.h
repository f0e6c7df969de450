// The database as a whole: backup, restore, compaction, integrity check and
// the names of backups and archives. The same operations on both engines:
//  - SQLite: copies are consistent copies of the live database taken by the
//    engine itself (online backup, VACUUM INTO), never a copy of a file in
//    use; a restore writes the validated backup into the live database through
//    the same online backup, as one transaction; compaction is VACUUM in place.
//  - PostgreSQL: backups are the server's custom-format dumps (pg_dump); a
//    restore loads the dump into a new database, checks it, and swaps it with
//    the working one; compaction and repair are the server's business.
// Every operation that replaces or rebuilds the database first asks
// otherWorkstations() and refuses while another workstation is connected.
// New files are written under a temporary name and put in place whole, so a
// failure never leaves a half-written backup behind a proper name.
#pragma once

#include "shell/refusal.h"
#include "store/store.h"

#include <QDateTime>
#include <QString>
#include <QStringList>

namespace calvenor::admin {

// Why an operation was refused. The command line turns BadInput and Exists
// into exit code 2, the others into 1.
enum class RefusalKind {
    BadInput,   // a folder that does not exist, a file that is not a valid backup
    Exists,     // the file to write exists already (the caller may ask and retry)
    Busy,       // other workstations are connected
    Refused,    // the open database does not allow it (an archived year, a missing tool)
};

class OperationRefused : public Refusal {
public:
    OperationRefused(RefusalKind kind, QString title, QString message)
        : Refusal(std::move(title), std::move(message)), m_kind(kind) {}
    RefusalKind kind() const { return m_kind; }

private:
    RefusalKind m_kind;
};

// ---------------------------------------------------------------------------
// Names.

// "hhmm.ddmmyyyy" of a moment.
QString timeStamp(const QDateTime &when);
// The backup file's name: "calvenor.1530.12122026", or for an archived year
// "calvenor.2014.1530.12122026" (archiveYear -1: the working database).
QString backupFileName(const QDateTime &when, int archiveYear = -1);
// The copy made before a restore: "calvenor avant restauration du.1530.12122026".
QString safetyCopyName(const QDateTime &when);

// The year of the archived school year the store is open on, or -1 for the
// working database. SQLite: a file named like "calvenor.2014"; PostgreSQL: a
// database named like "<base>_2014".
int archiveYearOf(Store &store);
// What the archive of `year` is called for the working database the store is
// open on: SQLite, the absolute path of the file beside it with the year in
// place of its extension ("…/calvenor.2024"); PostgreSQL, the database name
// "<database>_2024".
QString archiveName(Store &store, int year);
// Whether that archive exists already.
bool archiveExists(Store &store, int year);
// The databases of the archived years on the store's PostgreSQL server that
// belong to its working database, sorted by year; the working database last.
QStringList serverYearDatabases(Store &store);

// ---------------------------------------------------------------------------
// The advanced dialog's information.

struct DatabaseInfo {
    QString location;        // file path, or user@host:port/database
    qint64 bytes = -1;       // size on disk (-1 unknown)
    double version = 0;      // `Version de la base`
    QDateTime lastBackup;    // `Date_derniere_sauvegarde`
};
DatabaseInfo databaseInfo(Store &store);
// "12.35 Mo." (bytes / 1,000,000 with two decimals).
QString sizeText(qint64 bytes);
// "2.620"
QString versionText(double version);

// ---------------------------------------------------------------------------
// Operations.

// Writes a consistent copy of the open database into `folder` under
// backupFileName(when, archiveYearOf(store)) and records `when` as the last
// backup (`Date_derniere_sauvegarde`). Returns the copy's path. Refused: a
// folder that does not exist (BadInput), a file of that name (Exists, unless
// overwrite), no pg_dump on a PostgreSQL store (Refused).
QString backupDatabase(Store &store, const QString &folder, bool overwrite = false,
                       const QDateTime &when = QDateTime::currentDateTime());

// Checks that `file` can be restored into the store's database: SQLite, a
// Calvenor database file (it opens, has `Systeme`, passes the integrity check,
// its schema is not newer than the program's); PostgreSQL, a dump of the
// server's tools that holds `Systeme`. Refused with BadInput otherwise.
// Returns the backup's schema version (PostgreSQL: 0, read after loading).
double validateBackup(Store &store, const QString &file);

struct RestoreResult {
    QString restored;     // the backup that was restored
    QString safetyCopy;   // the copy of the database as it was before
    double fromVersion = 0; // the backup's schema version
};
// Validates `file`, refuses while other workstations are connected, copies
// the database as it is to the safety copy (SQLite: in the database's folder;
// PostgreSQL: beside the backup), then replaces the database's content with
// the backup's in one piece of work. A failure before the replacement leaves
// the database as it was (and the safety copy, once made). The store stays
// open on the database.
RestoreResult restoreDatabase(Store &store, const QString &file, const QDateTime &when = QDateTime::currentDateTime());

// Called after a backup of an older schema was restored: brings it to the
// current schema. The schema upgrade chain is wired here.
void upgradeRestoredDatabase(Store &store, double fromVersion);

struct CompactResult {
    qint64 bytesBefore = 0;
    qint64 bytesAfter = 0;
};
// SQLite: VACUUM in place (refused while other workstations are connected),
// and `date_dernier_compactage` set. PostgreSQL: Refused (the server's business).
CompactResult compactDatabase(Store &store);

struct CheckResult {
    bool ok = true;
    bool repaired = false;     // damage was found and the repair removed it
    QStringList messages;      // what was found, in French
};
// SQLite: PRAGMA integrity_check and the relations' check; with `repair`, the
// indexes are rebuilt when the check finds damage and the file checked again.
// PostgreSQL: the program's tables and the `Systeme` row are checked; the
// storage itself is the server's business.
CheckResult checkDatabase(Store &store, bool repair = false);

// The texts shared by the command line and the dialogs.
QString serverBusinessText();

} // namespace calvenor::admin
