/*
 * Opens existing program databases and creates new ones without ever overwriting what a path
 * already holds. A new SQLite file is refused when anything is at the target, then built whole in
 * a locked temporary file beside it, filled in one transaction by the caller's filler and put in
 * place by a link or rename that cannot replace; any failure deletes the temporary file. A server
 * database is created in one transaction under a lock, only when its current schema holds no
 * table. Temporary files whose lock nobody holds are found by name and removed by the next
 * creation of the same target.
 */
#include "store/database.h"

#include "store/schema.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QUrl>

#include <sqlite3.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace calvenor {

namespace {

// The explicit length of 16 keeps the trailing NUL of the SQLite header, which a constructor from
// a plain C string would stop before.
const QByteArray kSqliteHeader("SQLite format 3\0", 16);
// Its length is also the suffix length given to mkostemps, which must know where the six X's end.
const QString kCreationSuffix = QStringLiteral(".creation");

QString native(const QString &path)
{
    return QDir::toNativeSeparators(path);
}

QString systemError(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

// True when the SQLite file holds the program's Systeme table. Read through
// an immutable read-only connection: no lock, no journal, nothing written.
bool holdsCalvenorTables(const QString &file)
{
    // The path is percent-encoded except for slashes so spaces or '?' cannot break the URI:
    // "/tmp/a b.db" becomes "file:/tmp/a%20b.db?mode=ro&immutable=1".
    const QByteArray uri = "file:" + QUrl::toPercentEncoding(QFileInfo(file).absoluteFilePath(), "/")
        + "?mode=ro&immutable=1";
    sqlite3 *db = nullptr;
    bool found = false;
    if (sqlite3_open_v2(uri.constData(), &db, SQLITE_OPEN_READONLY | SQLITE_OPEN_URI, nullptr) == SQLITE_OK) {
        sqlite3_stmt *statement = nullptr;
        if (sqlite3_prepare_v2(db, "SELECT count(*) FROM sqlite_master WHERE type = 'table' AND name = 'Systeme'", -1,
                               &statement, nullptr)
            == SQLITE_OK) {
            // A file SQLite cannot read as a database fails at prepare or step, leaving found
            // false, so a damaged file counts as another file.
            found = sqlite3_step(statement) == SQLITE_ROW && sqlite3_column_int(statement, 0) > 0;
        }
        sqlite3_finalize(statement);
    }
    // Runs whether or not the open succeeded, since SQLite can allocate a handle even on a failed
    // open, and closing a null handle does nothing.
    sqlite3_close(db);
    return found;
}

// The names a creation of `target` gives its temporary file:
// ".<name>.XXXXXX.creation" in the same folder.
QRegularExpression creationPattern(const QString &target)
{
    // For the target "/data/p.db" it matches ".p.db.a1B2c3.creation" but not its "-journal"
    // companion; the anchors keep other names out, and removeTemporary removes the journals.
    return QRegularExpression(QStringLiteral("^\\.%1\\.[A-Za-z0-9]{6}%2$")
                                  .arg(QRegularExpression::escape(QFileInfo(target).fileName()),
                                       QRegularExpression::escape(kCreationSuffix)));
}

// Removes a temporary database with the journal files SQLite may have left.
void removeTemporary(const QString &path)
{
    // The empty suffix removes the database itself; suffixes SQLite never created are simply
    // absent and their failed removal is ignored.
    for (const QString &suffix : {QString(), QStringLiteral("-journal"), QStringLiteral("-wal"), QStringLiteral("-shm")})
        QFile::remove(path + suffix);
}

// A creation holds a lock on its temporary file while it runs; a temporary
// file nobody holds is what a killed creation left.
bool isAbandoned(const QString &path)
{
    // A file that vanished or cannot be opened is not reported, so only files actually present are
    // listed.
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    // A live creation holds an exclusive flock on its own descriptor, so this non-blocking attempt
    // fails while it runs; closing the descriptor releases the test lock.
    const bool free = ::flock(fd, LOCK_EX | LOCK_NB) == 0;
    ::close(fd);
    return free;
}

void syncFolder(const QString &folder)
{
    // The fsync of the folder makes the new directory entry durable; a folder that cannot be
    // opened is skipped silently.
    const int fd = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

// Puts the finished temporary file at the target only if nothing is there:
// false when something appeared there meanwhile.
bool placeWithoutReplacing(const QString &temporary, const QString &target)
{
    const QByteArray from = QFile::encodeName(temporary);
    const QByteArray to = QFile::encodeName(target);
    // link fails with EEXIST when the target exists, so the no-replace check and the placement are
    // one step; the temporary name is then dropped and the data stays under the target.
    if (::link(from.constData(), to.constData()) == 0) {
        ::unlink(from.constData());
        return true;
    }
    int error = errno;
    if (error == EEXIST)
        return false;
    // File systems without hard links: a rename that refuses to replace.
    if (error == EPERM || error == EOPNOTSUPP || error == ENOSYS || error == EMLINK) {
        if (::renameat2(AT_FDCWD, from.constData(), AT_FDCWD, to.constData(), RENAME_NOREPLACE) == 0)
            return true;
        error = errno;
        if (error == EEXIST)
            return false;
    }
    // Any other failure throws; the caller's catch removes the temporary file.
    throw StoreError(ErrorCode::FileError,
                     QStringLiteral("%1 n'a pas pu être mis en place : %2").arg(native(target), systemError(error)));
}

[[noreturn]] void refuseExisting(const QString &target, PathContents contents)
{
    switch (contents) {
    case PathContents::Folder:
        throw StoreError(ErrorCode::FileError, QStringLiteral("%1 est un dossier, pas un fichier").arg(native(target)));
    case PathContents::CalvenorDatabase:
        throw StoreError(ErrorCode::DatabaseExists, native(target));
    default:
        throw StoreError(ErrorCode::NotCalvenorDatabase,
                         QStringLiteral("%1 existe déjà et n'a pas été modifié").arg(native(target)));
    }
}

void createSqliteFile(const ConnectionConfig &config, const DatabaseFiller &fill)
{
    const QString target = QFileInfo(config.file).absoluteFilePath();
    // Checked first so nothing is created beside a folder or foreign file; something appearing
    // later is caught by placeWithoutReplacing.
    const PathContents before = examinePath(target);
    if (before != PathContents::Nothing)
        refuseExisting(target, before);
    const QString folder = QFileInfo(target).absolutePath();
    if (!QDir().mkpath(folder))
        throw StoreError(ErrorCode::FileError, native(folder));
    // Only files of earlier killed creations of this same target are removed, never a running
    // creation's.
    for (const QString &old : abandonedCreations(target))
        removeTemporary(old);

    // Made in the target's folder so the final link or rename stays within one file system.
    QByteArray name = QFile::encodeName(QDir(folder).filePath(QLatin1Char('.') + QFileInfo(target).fileName()
                                                              + QStringLiteral(".XXXXXX") + kCreationSuffix));
    // mkostemps replaces the six X's in the buffer and creates the file exclusively with mode
    // 0600.
    const int fd = ::mkostemps(name.data(), int(kCreationSuffix.size()), O_CLOEXEC);
    if (fd < 0)
        throw StoreError(ErrorCode::FileError, QStringLiteral("%1 : %2").arg(native(folder), systemError(errno)));
    // Held until the end: a file nobody holds is a killed creation's.
    ::flock(fd, LOCK_EX);
    // umask can only be read by setting it, so it is set and restored; the file then gets 0666
    // less the mask, e.g. 0644 for a mask of 022, as an ordinary file would.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    ::fchmod(fd, 0666 & ~mask);
    const QString temporary = QFile::decodeName(name);

    try {
        {
            // The inner scope destroys the store, closing the database, before the file is moved
            // into place.
            Store store;
            ConnectionConfig c = config;
            c.file = temporary;
            store.open(c, true);
            // The journal mode is the file's own: chosen here, once.
            store.exec(QStringLiteral("PRAGMA journal_mode = DELETE"));
            Transaction work(store);
            // An exception from fill skips the commit and reaches the catch, which deletes the
            // partial file, so a half-filled database never reaches the target.
            fill(store);
            work.commit();
            store.close();
        }
        if (!placeWithoutReplacing(temporary, target))
            throw StoreError(ErrorCode::DatabaseExists,
                             QStringLiteral("%1 (créée par un autre programme pendant cette création)").arg(native(target)));
        syncFolder(folder);
    } catch (...) {
        removeTemporary(temporary);
        ::close(fd);
        throw;
    }
    ::close(fd);
}

void createOnServer(const ConnectionConfig &config, const DatabaseFiller &fill)
{
    Store store;
    store.open(config, false);
    Transaction work(store);
    // Two creators of one database: the second waits, then finds the tables.
    store.lockForCheck(QStringLiteral("Calvenor:creation"));
    // A database of the program is refused first; any other table in the current schema is refused
    // next, with its count in the message.
    if (store.tableExists(QStringLiteral("Systeme")))
        throw StoreError(ErrorCode::DatabaseExists, config.describe());
    const qint64 tables = store.scalar(QStringLiteral("SELECT count(*) FROM information_schema.tables "
                                                      "WHERE table_schema = current_schema()"))
                              .toLongLong();
    if (tables > 0)
        throw StoreError(ErrorCode::NotCalvenorDatabase,
                         QStringLiteral("la base %1 contient déjà %2 table(s) d'un autre programme ; elle n'a pas été modifiée")
                             .arg(config.describe())
                             .arg(tables));
    // The filler runs in the same transaction that holds the creation lock, so a second creator
    // sees all of it or nothing.
    fill(store);
    work.commit();
}

} // namespace

PathContents examinePath(const QString &file)
{
    const QFileInfo info(file);
    // exists() is false for a dangling symbolic link; the isSymLink test makes such a link count
    // as something, and the failed open below makes it OtherFile.
    if (!info.exists() && !info.isSymLink())
        return PathContents::Nothing;
    if (info.isDir())
        return PathContents::Folder;
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly))
        return PathContents::OtherFile;
    // An empty or shorter file yields a shorter header, which differs, so it is OtherFile.
    const QByteArray header = f.read(kSqliteHeader.size());
    f.close();
    if (header != kSqliteHeader)
        return PathContents::OtherFile;
    return holdsCalvenorTables(file) ? PathContents::CalvenorDatabase : PathContents::OtherFile;
}

void openCalvenorDatabase(Store &store, const ConnectionConfig &config)
{
    store.open(config, false);
    try {
        // databaseVersion serves as the identity check; any failure closes the store before
        // rethrowing, so the caller never keeps a half-opened store.
        schema::databaseVersion(store);
    } catch (...) {
        store.close();
        throw;
    }
}

void createNewDatabase(const ConnectionConfig &config, const DatabaseFiller &fill)
{
    if (config.engine == Engine::SQLite)
        createSqliteFile(config, fill);
    else
        createOnServer(config, fill);
}

QStringList abandonedCreations(const QString &file)
{
    const QFileInfo target(QFileInfo(file).absoluteFilePath());
    const QRegularExpression pattern = creationPattern(target.absoluteFilePath());
    QStringList found;
    const QDir folder = target.absoluteDir();
    // QDir::Hidden is needed because creation names start with a dot.
    for (const QString &entry : folder.entryList(QDir::Files | QDir::Hidden | QDir::System)) {
        if (!pattern.match(entry).hasMatch())
            continue;
        const QString path = folder.filePath(entry);
        if (isAbandoned(path))
            found << path;
    }
    return found;
}

} // namespace calvenor
