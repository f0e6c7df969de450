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

#include <cstdlib>
#include <cstring>
#include <mutex>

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

// The engine writes a file one page (4 KB) at a time. A copy made page after
// page is written sequentially, and many small writes cost the file system
// about twice as much to put on the disk as the same bytes in large blocks.
// Files opened through this layer gather consecutive writes into blocks of
// 64 KB (the largest single write the engine's own file layer accepts is just
// under 128 KB) and pass them on whole; every read, size, truncation, sync
// and close first passes on what is gathered, so the engine never sees a
// difference.
namespace gathered {

constexpr int kBlock = 64 * 1024;

struct File {
    sqlite3_file base;
    sqlite3_file *real;
    unsigned char *block;
    sqlite3_int64 start;
    int length;
};

sqlite3_vfs g_vfs;
sqlite3_vfs *g_real = nullptr;

File *self(sqlite3_file *f)
{
    return reinterpret_cast<File *>(f);
}

int flush(File *f)
{
    if (f->length == 0)
        return SQLITE_OK;
    const int rc = f->real->pMethods->xWrite(f->real, f->block, f->length, f->start);
    f->length = 0;
    return rc;
}

int xClose(sqlite3_file *p)
{
    File *f = self(p);
    const int rc = flush(f);
    const int closed = f->real->pMethods->xClose(f->real);
    sqlite3_free(f->real);
    sqlite3_free(f->block);
    return rc != SQLITE_OK ? rc : closed;
}

int xRead(sqlite3_file *p, void *data, int amount, sqlite3_int64 offset)
{
    File *f = self(p);
    if (const int rc = flush(f); rc != SQLITE_OK)
        return rc;
    return f->real->pMethods->xRead(f->real, data, amount, offset);
}

int xWrite(sqlite3_file *p, const void *data, int amount, sqlite3_int64 offset)
{
    File *f = self(p);
    if (f->length > 0 && (offset != f->start + f->length || f->length + amount > kBlock)) {
        if (const int rc = flush(f); rc != SQLITE_OK)
            return rc;
    }
    if (amount > kBlock)
        return f->real->pMethods->xWrite(f->real, data, amount, offset);
    if (f->length == 0)
        f->start = offset;
    std::memcpy(f->block + f->length, data, std::size_t(amount));
    f->length += amount;
    return SQLITE_OK;
}

int xTruncate(sqlite3_file *p, sqlite3_int64 size)
{
    File *f = self(p);
    if (const int rc = flush(f); rc != SQLITE_OK)
        return rc;
    return f->real->pMethods->xTruncate(f->real, size);
}

int xSync(sqlite3_file *p, int flags)
{
    File *f = self(p);
    if (const int rc = flush(f); rc != SQLITE_OK)
        return rc;
    return f->real->pMethods->xSync(f->real, flags);
}

int xFileSize(sqlite3_file *p, sqlite3_int64 *size)
{
    File *f = self(p);
    if (const int rc = flush(f); rc != SQLITE_OK)
        return rc;
    return f->real->pMethods->xFileSize(f->real, size);
}

int xLock(sqlite3_file *p, int level)
{
    return self(p)->real->pMethods->xLock(self(p)->real, level);
}

int xUnlock(sqlite3_file *p, int level)
{
    return self(p)->real->pMethods->xUnlock(self(p)->real, level);
}

int xCheckReservedLock(sqlite3_file *p, int *out)
{
    return self(p)->real->pMethods->xCheckReservedLock(self(p)->real, out);
}

int xFileControl(sqlite3_file *p, int op, void *arg)
{
    File *f = self(p);
    if (const int rc = flush(f); rc != SQLITE_OK)
        return rc;
    return f->real->pMethods->xFileControl(f->real, op, arg);
}

int xSectorSize(sqlite3_file *p)
{
    return self(p)->real->pMethods->xSectorSize(self(p)->real);
}

int xDeviceCharacteristics(sqlite3_file *p)
{
    return self(p)->real->pMethods->xDeviceCharacteristics(self(p)->real);
}

// Version 1: no shared memory (the copy is never in WAL mode) and no
// memory mapping, so every access goes through the methods above.
const sqlite3_io_methods g_methods = {1,      xClose,       xRead,        xWrite,           xTruncate,
                                      xSync,  xFileSize,    xLock,        xUnlock,          xCheckReservedLock,
                                      xFileControl, xSectorSize, xDeviceCharacteristics, nullptr, nullptr,
                                      nullptr, nullptr,     nullptr,      nullptr};

int xOpen(sqlite3_vfs *, const char *name, sqlite3_file *p, int flags, int *outFlags)
{
    File *f = self(p);
    f->base.pMethods = nullptr;
    f->real = static_cast<sqlite3_file *>(sqlite3_malloc(g_real->szOsFile));
    f->block = static_cast<unsigned char *>(sqlite3_malloc(kBlock));
    if (!f->real || !f->block) {
        sqlite3_free(f->real);
        sqlite3_free(f->block);
        return SQLITE_NOMEM;
    }
    std::memset(f->real, 0, std::size_t(g_real->szOsFile));
    const int rc = g_real->xOpen(g_real, name, f->real, flags, outFlags);
    if (rc != SQLITE_OK) {
        if (f->real->pMethods)
            f->real->pMethods->xClose(f->real);
        sqlite3_free(f->real);
        sqlite3_free(f->block);
        return rc;
    }
    f->start = 0;
    f->length = 0;
    f->base.pMethods = &g_methods;
    return SQLITE_OK;
}

// The layer's name for sqlite3_open_v2, registered once over the default file layer.
const char *name()
{
    static std::once_flag once;
    std::call_once(once, [] {
        g_real = sqlite3_vfs_find(nullptr);
        g_vfs = *g_real;
        g_vfs.zName = "calvenor-gathered";
        g_vfs.szOsFile = int(sizeof(File));
        g_vfs.xOpen = xOpen;
        g_vfs.pNext = nullptr;
        sqlite3_vfs_register(&g_vfs, 0);
    });
    return g_vfs.zName;
}

} // namespace gathered

// A connection of its own to another database file, closed on scope exit.
class File {
public:
    File(const QString &path, int flags, const char *vfs = nullptr)
    {
        m_rc = sqlite3_open_v2(QFile::encodeName(path).constData(), &m_db, flags, vfs);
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
        File copy(target, SQLITE_OPEN_READWRITE, gathered::name());
        if (!copy.opened())
            throw StoreError(ErrorCode::FileError, QDir::toNativeSeparators(target) + QStringLiteral(" : ") + copy.error());
        // The copy is a temporary file until it is complete and in place
        // (publishFile): no journal is needed. The engine flushes it once at
        // the end of the copy, so that a write that fails (a full disk)
        // fails the copy itself.
        QStringList ignored;
        copy.column("PRAGMA journal_mode = OFF", ignored);
        copy.column("PRAGMA synchronous = NORMAL", ignored);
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
