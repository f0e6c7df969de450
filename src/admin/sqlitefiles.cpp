// The SQLite side of the whole-database operations: the engine's own online
// backup and VACUUM INTO for consistent copies, the exclusive lock, and a
// read-only look at a file that claims to be a Calvenor database.
#include "admin/dbfiles_p.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlDriver>

#include <sqlite3.h>

namespace calvenor::admin::detail {

namespace {

QString tr(const char *text)
{
    return QCoreApplication::translate("DatabaseFiles", text);
}

sqlite3 *handleOf(Store &store)
{
    const QVariant handle = store.database().driver()->handle();
    if (!handle.isValid() || qstrcmp(handle.typeName(), "sqlite3*") != 0)
        throw StoreError(ErrorCode::DatabaseUnreachable, QStringLiteral("connexion SQLite fermée"));
    sqlite3 *h = *static_cast<sqlite3 *const *>(handle.data());
    if (!h)
        throw StoreError(ErrorCode::DatabaseUnreachable, QStringLiteral("connexion SQLite fermée"));
    return h;
}

ErrorCode codeOf(int rc)
{
    switch (rc & 0xff) {
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
        return ErrorCode::DatabaseLocked;
    case SQLITE_NOTADB:
    case SQLITE_CORRUPT:
        return ErrorCode::NotCalvenorDatabase;
    case SQLITE_READONLY:
        return ErrorCode::DatabaseReadOnly;
    case SQLITE_CANTOPEN:
    case SQLITE_FULL:
    case SQLITE_IOERR:
        return ErrorCode::FileError;
    default:
        return ErrorCode::SqlError;
    }
}

// A connection of its own to another database file, closed on scope exit.
class File {
public:
    File(const QString &path, int flags)
    {
        m_rc = sqlite3_open_v2(QFile::encodeName(path).constData(), &m_db, flags, nullptr);
        if (m_db) {
            sqlite3_db_config(m_db, SQLITE_DBCONFIG_DQS_DML, 0, nullptr);
            sqlite3_db_config(m_db, SQLITE_DBCONFIG_DQS_DDL, 0, nullptr);
            sqlite3_busy_timeout(m_db, 5000);
        }
    }
    ~File() { sqlite3_close_v2(m_db); }
    File(const File &) = delete;
    File &operator=(const File &) = delete;
    sqlite3 *db() const { return m_db; }
    bool opened() const { return m_rc == SQLITE_OK; }
    QString error() const { return m_db ? QString::fromUtf8(sqlite3_errmsg(m_db)) : QStringLiteral("mémoire insuffisante"); }
    int errorCode() const { return m_db ? sqlite3_errcode(m_db) : SQLITE_NOMEM; }

    // Rows of the first column of `sql`; false (with `error()`) on failure.
    bool column(const char *sql, QStringList &rows)
    {
        sqlite3_stmt *st = nullptr;
        if (sqlite3_prepare_v2(m_db, sql, -1, &st, nullptr) != SQLITE_OK)
            return false;
        int rc;
        while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
            const unsigned char *text = sqlite3_column_text(st, 0);
            rows << (text ? QString::fromUtf8(reinterpret_cast<const char *>(text)) : QString());
        }
        sqlite3_finalize(st);
        return rc == SQLITE_DONE;
    }

private:
    sqlite3 *m_db = nullptr;
    int m_rc = SQLITE_OK;
};

// Copies every page of `source` into `target` as one transaction of the target.
void copyPages(sqlite3 *target, sqlite3 *source, const QString &what)
{
    sqlite3_backup *backup = sqlite3_backup_init(target, "main", source, "main");
    if (!backup)
        throw StoreError(codeOf(sqlite3_errcode(target)), what + QStringLiteral(" : ") + QString::fromUtf8(sqlite3_errmsg(target)));
    const int rc = sqlite3_backup_step(backup, -1);
    sqlite3_backup_finish(backup);
    if (rc != SQLITE_DONE) {
        const int code = sqlite3_errcode(target) != SQLITE_OK ? sqlite3_errcode(target) : rc;
        throw StoreError(codeOf(code), what + QStringLiteral(" : ") + QString::fromUtf8(sqlite3_errstr(rc)));
    }
}

// A copy is readable by whoever may read the database, no more.
void sameAccessAsDatabase(Store &store, const QString &copy)
{
    QFile::setPermissions(copy, QFileInfo(store.config().file).permissions());
}

} // namespace

SqliteExclusive::SqliteExclusive(Store &store, const QString &title) : m_store(store)
{
    // In exclusive locking mode the connection keeps the lock that its first
    // write transaction takes until the mode is set back.
    store.exec(QStringLiteral("PRAGMA locking_mode = EXCLUSIVE"));
    try {
        store.exec(QStringLiteral("BEGIN EXCLUSIVE"));
        store.exec(QStringLiteral("COMMIT"));
    } catch (const StoreError &e) {
        try {
            store.exec(QStringLiteral("PRAGMA locking_mode = NORMAL"));
        } catch (const StoreError &) {
        }
        if (e.code() == ErrorCode::DatabaseLocked)
            throw OperationRefused(RefusalKind::Busy, title,
                                   tr("Un autre programme utilise la base de données en ce moment : l'opération ne "
                                      "peut pas commencer. Réessayez dans un instant. Rien n'a été modifié."));
        throw;
    }
}

SqliteExclusive::~SqliteExclusive()
{
    try {
        m_store.exec(QStringLiteral("PRAGMA locking_mode = NORMAL"));
        // The lock is released at the next access of the file.
        m_store.scalar(QStringLiteral("SELECT count(*) FROM sqlite_master"));
    } catch (const StoreError &) {
    }
}

void sqliteBackupTo(Store &store, const QString &target)
{
    {
        File copy(target, SQLITE_OPEN_READWRITE);
        if (!copy.opened())
            throw StoreError(ErrorCode::FileError, QDir::toNativeSeparators(target) + QStringLiteral(" : ") + copy.error());
        // The copy is a temporary file until it is complete and flushed
        // (publishFile): no journal and no flush of its own are needed.
        QStringList ignored;
        copy.column("PRAGMA journal_mode = OFF", ignored);
        copy.column("PRAGMA synchronous = OFF", ignored);
        copy.column("PRAGMA locking_mode = EXCLUSIVE", ignored);
        copyPages(copy.db(), handleOf(store), QDir::toNativeSeparators(target));
    }
    sameAccessAsDatabase(store, target);
}

void sqliteVacuumInto(Store &store, const QString &target)
{
    store.exec(QStringLiteral("VACUUM INTO ?"), {target});
    sameAccessAsDatabase(store, target);
}

void sqliteRestoreFrom(Store &store, const QString &source)
{
    File backup(source, SQLITE_OPEN_READONLY);
    if (!backup.opened())
        throw StoreError(codeOf(backup.errorCode()), QDir::toNativeSeparators(source) + QStringLiteral(" : ") + backup.error());
    copyPages(handleOf(store), backup.db(), QDir::toNativeSeparators(source));
}

SqliteFileCheck inspectSqliteFile(const QString &file, bool quick)
{
    SqliteFileCheck check;
    File db(file, SQLITE_OPEN_READONLY);
    QStringList rows;
    if (!db.opened() || !db.column("SELECT count(*) FROM sqlite_master", rows)) {
        check.problem = tr("ce n'est pas une base de données SQLite (%1).").arg(db.error());
        return check;
    }
    rows.clear();
    if (!db.column(quick ? "PRAGMA quick_check" : "PRAGMA integrity_check", rows)) {
        check.problem = tr("le fichier est endommagé (%1).").arg(db.error());
        return check;
    }
    if (rows != QStringList{QStringLiteral("ok")}) {
        check.problem = tr("le fichier est endommagé (%1).").arg(rows.mid(0, 3).join(QStringLiteral(" ; ")));
        return check;
    }
    rows.clear();
    if (!db.column("SELECT count(*) FROM sqlite_master WHERE type = 'table' AND name = 'Systeme'", rows)
        || rows.value(0) != QLatin1String("1")) {
        check.problem = tr("la table Systeme manque : ce n'est pas une base de données Calvenor.");
        return check;
    }
    rows.clear();
    if (!db.column("SELECT \"Version de la base\" FROM \"Systeme\"", rows) || rows.isEmpty()) {
        check.problem = tr("la table Systeme n'a pas de ligne : ce n'est pas une base de données Calvenor complète.");
        return check;
    }
    bool ok = false;
    check.version = rows.value(0).toDouble(&ok);
    if (!ok || check.version <= 0) {
        check.problem = tr("la version de la base de données est illisible.");
        return check;
    }
    rows.clear();
    if (db.column("SELECT count(*) FROM \"Personnel\"", rows))
        check.persons = rows.value(0).toLongLong();
    return check;
}

} // namespace calvenor::admin::detail
