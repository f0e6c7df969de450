/*
 * Backs up, restores, compacts and checks a database that is either one SQLite file or a database
 * on a PostgreSQL server, and derives the names of backups and of year archives. Backups and
 * safety copies are written to a temporary file and only then published under their final name. A
 * restore first validates the backup and requires that no one else is connected. It then takes a
 * safety copy of the current data and swaps in the backup: in place under an exclusive lock for
 * SQLite, or by loading it into a new server database, checking it and renaming for PostgreSQL. An
 * older restored schema is then upgraded.
 */
#include "admin/dbfiles.h"
#include "store/upgrade.h"

#include "admin/dbfiles_p.h"
#include "admin/workstations.h"
#include "store/schema.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSqlQuery>
#include <QTemporaryFile>

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace calvenor::admin {

namespace {

// Translates text under the "DatabaseFiles" context.
QString tr(const char *text)
{
    return QCoreApplication::translate("DatabaseFiles", text);
}

// Quotes a table or column name given as a UTF-8 literal, for use in SQL text.
QString col(const char *name)
{
    return Store::q(QString::fromUtf8(name));
}

QString native(const QString &path)
{
    return QDir::toNativeSeparators(path);
}

// Titles of the refusals each operation raises.
const QString kBackupTitle = QStringLiteral("Sauvegarde de la base de données");
const QString kRestoreTitle = QStringLiteral("Restauration de la base de données");
const QString kToolboxTitle = QStringLiteral("Gestion avancée de la base de données");

// "calvenor.2014" -> 2014; "<base>_2014" on a server.
int yearSuffix(const QString &name, QChar separator)
{
    // The name must have at least one character before the separator and end in exactly four
    // digits, so "2014" alone and "calvenor.20145" give -1; years outside 1900–2999, such as
    // "x.0042", give -1 too.
    static const QRegularExpression dotted(QStringLiteral("^.+\\.([0-9]{4})$"));
    static const QRegularExpression underscored(QStringLiteral("^.+_([0-9]{4})$"));
    const QRegularExpressionMatch m = (separator == QLatin1Char('.') ? dotted : underscored).match(name);
    if (!m.hasMatch())
        return -1;
    const int year = m.captured(1).toInt();
    return (year >= 1900 && year <= 2999) ? year : -1;
}

qint64 fileSize(const QString &path)
{
    const QFileInfo info(path);
    // A missing file gives -1; sizeText shows it as zero.
    return info.exists() ? info.size() : -1;
}

} // namespace

// ---------------------------------------------------------------- names

QString timeStamp(const QDateTime &when)
{
    // Minute precision: 14:05 on 6 October 2025 gives "1405.06102025", so two backups in the same
    // minute share a name.
    return when.toString(QStringLiteral("hhmm.ddMMyyyy"));
}

QString backupFileName(const QDateTime &when, int archiveYear)
{
    // E.g. archive year 2014 gives "calvenor.2014.1405.06102025"; -1 (the working database) gives
    // "calvenor.1405.06102025".
    QString name = QStringLiteral("calvenor.");
    if (archiveYear >= 0)
        name += QString::number(archiveYear) + QLatin1Char('.');
    return name + timeStamp(when);
}

QString safetyCopyName(const QDateTime &when)
{
    return QStringLiteral("calvenor avant restauration du.") + timeStamp(when);
}

int archiveYearOf(Store &store)
{
    // SQLite looks at the file name's ".yyyy" suffix, PostgreSQL at the database name's "_yyyy"
    // suffix; -1 means no archive year.
    if (store.engine() == Engine::SQLite)
        return yearSuffix(QFileInfo(store.config().file).fileName(), QLatin1Char('.'));
    return yearSuffix(store.config().database, QLatin1Char('_'));
}

QString archiveName(Store &store, int year)
{
    if (store.engine() == Engine::SQLite) {
        const QFileInfo working(store.config().file);
        // completeBaseName drops only the last suffix: "/d/calvenor.db" with 2014 gives
        // "/d/calvenor.2014". On a server, "calvenor" gives "calvenor_2014".
        return working.absoluteDir().absoluteFilePath(working.completeBaseName() + QLatin1Char('.') + QString::number(year));
    }
    return store.config().database + QLatin1Char('_') + QString::number(year);
}

bool archiveExists(Store &store, int year)
{
    if (store.engine() == Engine::SQLite)
        return QFileInfo::exists(archiveName(store, year));
    return store.scalar(QStringLiteral("SELECT count(*) FROM pg_database WHERE datname = ?"), {archiveName(store, year)})
               .toInt()
        > 0;
}

QStringList serverYearDatabases(Store &store)
{
    if (store.engine() != Engine::PostgreSQL)
        return {};
    QString base = store.config().database;
    // When the open database is itself an archive, its "_yyyy" is cut off to get the working
    // database's name.
    if (archiveYearOf(store) >= 0)
        base = base.left(base.lastIndexOf(QLatin1Char('_')));
    std::vector<std::pair<int, QString>> archives;
    bool workingExists = false;
    QSqlQuery q = store.select(QStringLiteral("SELECT datname FROM pg_database WHERE NOT datistemplate"));
    while (q.next()) {
        const QString name = Store::text(q.value(0));
        if (name == base) {
            workingExists = true;
            continue;
        }
        // Length base + 5 is the underscore plus four digits, so only direct archives of base
        // match; yearSuffix then checks the digits and the range.
        if (name.size() == base.size() + 5 && name.startsWith(base + QLatin1Char('_'))) {
            const int year = yearSuffix(name, QLatin1Char('_'));
            if (year >= 0)
                archives.emplace_back(year, name);
        }
    }
    // Pairs sort by year first, so archives come oldest first and the working database, when
    // present, comes last.
    std::sort(archives.begin(), archives.end());
    QStringList names;
    for (const auto &a : archives)
        names << a.second;
    if (workingExists)
        names << base;
    return names;
}

// ---------------------------------------------------------------- information

DatabaseInfo databaseInfo(Store &store)
{
    DatabaseInfo info;
    if (store.engine() == Engine::SQLite) {
        info.location = native(QFileInfo(store.config().file).absoluteFilePath());
        info.bytes = fileSize(store.config().file);
    } else {
        info.location = store.config().describe();
        info.bytes = store.scalar(QStringLiteral("SELECT pg_database_size(current_database())")).toLongLong();
    }
    info.version = schema::databaseVersion(store);
    // The date of the last backup is read from the Systeme table.
    info.lastBackup = Store::dateTime(store.scalar(
        QStringLiteral("SELECT %1 FROM %2").arg(col("Date_derniere_sauvegarde"), col("Systeme"))));
    return info;
}

QString sizeText(qint64 bytes)
{
    // Decimal megabytes: 2 500 000 bytes give "2.50 Mo."; a negative size, such as -1 for a
    // missing file, shows as "0.00 Mo.".
    return QString::number(double(std::max<qint64>(bytes, 0)) / 1000000.0, 'f', 2) + QStringLiteral(" Mo.");
}

QString versionText(double version)
{
    // Three decimals: 2.5 gives "2.500".
    return QString::number(version, 'f', 3);
}

QString serverBusinessText()
{
    return tr("Cette base de données se trouve sur un serveur PostgreSQL : son compactage et sa réparation sont "
              "assurés par le serveur lui-même (VACUUM automatique, contrôles de l'administrateur du serveur).");
}

// ---------------------------------------------------------------- backup

QString backupDatabase(Store &store, const QString &folder, bool overwrite, const QDateTime &when)
{
    const QFileInfo dir(folder);
    // Checked before anything is written.
    if (folder.trimmed().isEmpty() || !dir.isDir())
        throw OperationRefused(RefusalKind::BadInput, kBackupTitle,
                               tr("Le dossier de destination « %1 » n'existe pas. Aucune sauvegarde n'a été faite.")
                                   .arg(native(folder)));
    const QString name = backupFileName(when, archiveYearOf(store));
    const QString target = QDir(dir.absoluteFilePath()).absoluteFilePath(name);
    // An existing target is refused unless overwrite is set; with minute precision, this is a
    // second backup in the same minute.
    if (!overwrite && QFileInfo::exists(target))
        throw OperationRefused(RefusalKind::Exists, kBackupTitle,
                               tr("Le fichier « %1 » existe déjà (une sauvegarde a déjà été faite dans la même minute).")
                                   .arg(native(target)));

    // The backup is written to a temporary file in the destination folder; if the copy or dump
    // fails, the temporary file is removed and the error goes on, and the target name only appears
    // through publishFile.
    const QString temporary = detail::newTemporaryFile(dir.absoluteFilePath(), name);
    try {
        if (store.engine() == Engine::SQLite)
            detail::sqliteBackupTo(store, temporary);
        else
            detail::pgDump(store.config(), store.config().database, temporary);
    } catch (...) {
        QFile::remove(temporary);
        throw;
    }
    detail::publishFile(temporary, target, overwrite, kBackupTitle);

    // Recorded only after publishing, so a failed backup leaves the last backup date unchanged;
    // milliseconds are dropped from the time.
    store.exec(QStringLiteral("UPDATE %1 SET %2 = ?").arg(col("Systeme"), col("Date_derniere_sauvegarde")),
               {QDateTime(when.date(), QTime(when.time().hour(), when.time().minute(), when.time().second()))});
    return target;
}

// ---------------------------------------------------------------- restore

namespace {

// Builds, without throwing, the refusal for a file that is not a usable backup.
OperationRefused invalidBackup(const QString &file, const QString &problem)
{
    return OperationRefused(RefusalKind::BadInput, kRestoreTitle,
                            tr("Le fichier « %1 » n'est pas une sauvegarde valide de Calvenor : %2\n"
                               "La base de données n'a pas été modifiée.")
                                .arg(native(file), problem));
}

OperationRefused newerBackup(const QString &file, double version)
{
    return OperationRefused(RefusalKind::BadInput, kRestoreTitle,
                            tr("Le fichier « %1 » a été fait par une version plus récente de Calvenor (base de données "
                               "version %2, ce logiciel connaît la version %3). Installez la nouvelle version avant "
                               "de le restaurer. La base de données n'a pas été modifiée.")
                                .arg(native(file), versionText(version), versionText(schema::currentVersion)));
}

bool newerThanProgram(double version)
{
    // The 1e-9 margin keeps a version equal to the current one, give or take floating-point error,
    // from counting as newer.
    return version > schema::currentVersion + 1e-9;
}

} // namespace

double validateBackup(Store &store, const QString &file)
{
    const QFileInfo info(file);
    if (file.trimmed().isEmpty() || !info.exists() || info.isDir())
        throw OperationRefused(RefusalKind::BadInput, kRestoreTitle,
                               tr("Le fichier « %1 » est introuvable. La base de données n'a pas été modifiée.").arg(native(file)));
    if (store.engine() == Engine::SQLite) {
        // Canonical paths resolve links, so the open file is recognised even when it is chosen
        // through another path.
        if (info.canonicalFilePath() == QFileInfo(store.config().file).canonicalFilePath())
            throw OperationRefused(RefusalKind::BadInput, kRestoreTitle,
                                   tr("Le fichier « %1 » est la base de données ouverte elle-même : choisissez une "
                                      "sauvegarde.").arg(native(file)));
        const detail::SqliteFileCheck check = detail::inspectSqliteFile(info.absoluteFilePath(), false);
        // An unreadable file is refused before its version is compared.
        if (!check.problem.isEmpty())
            throw invalidBackup(file, check.problem);
        if (newerThanProgram(check.version))
            throw newerBackup(file, check.version);
        return check.version;
    }
    QString problem;
    if (!detail::pgDumpLooksValid(store.config(), info.absoluteFilePath(), &problem))
        throw invalidBackup(file, problem);
    // A PostgreSQL dump's version is unknown here, so 0 is returned; restorePostgres reads it
    // after loading the dump.
    return 0;
}

void upgradeRestoredDatabase(Store &store, double fromVersion)
{
    // A backup of an older schema is brought to the current one at once, with
    // the upgrade chain's own verified copy taken first. When a step fails, the
    // restored data stays in place at its own version (the chain rolls the step
    // back) and the user is told; the next start-up tries the chain again.
    Q_UNUSED(fromVersion);
    // The upgrade chain reads the version from the database itself, which is why fromVersion goes
    // unused.
    try {
        upgrade::run(store);
    } catch (const upgrade::Failure &failure) {
        throw OperationRefused(RefusalKind::Refused, failure.title(),
                               QCoreApplication::translate("admin", "La sauvegarde a été restaurée, mais sa mise à jour vers la version actuelle a échoué.\n%1")
                                   .arg(failure.text()));
    }
}

namespace {

RestoreResult restoreSqlite(Store &store, const QString &file, const QDateTime &when)
{
    RestoreResult result;
    result.restored = QFileInfo(file).absoluteFilePath();
    // Validation comes before requireAlone and the exclusive lock, so a bad file is refused
    // without disturbing anyone.
    result.fromVersion = validateBackup(store, file);
    detail::requireAlone(store, kRestoreTitle);
    {
        // The exclusive lock covers both the safety copy and the restore, and is released at the
        // end of the block, before restoreDatabase runs any upgrade.
        detail::SqliteExclusive exclusive(store, kRestoreTitle);
        const QString folder = QFileInfo(store.config().file).absolutePath();
        // The safety copy goes beside the working file and is published with overwrite off.
        const QString safety = detail::freeName(QDir(folder).absoluteFilePath(safetyCopyName(when)));
        const QString temporary = detail::newTemporaryFile(folder, QFileInfo(safety).fileName());
        try {
            detail::sqliteBackupTo(store, temporary);
        } catch (...) {
            QFile::remove(temporary);
            throw;
        }
        detail::publishFile(temporary, safety, false, kRestoreTitle);
        result.safetyCopy = safety;
        // The backup replaces the data only after the safety copy is published; any earlier
        // failure throws before the database is touched.
        detail::sqliteRestoreFrom(store, result.restored);
    }
    return result;
}

RestoreResult restorePostgres(Store &store, const QString &file, const QDateTime &when)
{
    RestoreResult result;
    result.restored = QFileInfo(file).absoluteFilePath();
    // The version returned here is 0 for a server; result.fromVersion is set once the dump is
    // loaded.
    validateBackup(store, file);
    detail::requireAlone(store, kRestoreTitle);
    const ConnectionConfig config = store.config();

    // The database as it is, beside the backup being restored.
    const QString folder = QFileInfo(file).absolutePath();
    const QString safety = detail::freeName(QDir(folder).absoluteFilePath(safetyCopyName(when)));
    const QString temporary = detail::newTemporaryFile(folder, QFileInfo(safety).fileName());
    detail::pgDump(config, config.database, temporary);
    detail::publishFile(temporary, safety, false, kRestoreTitle);
    result.safetyCopy = safety;

    // The backup is loaded into a database of its own and checked there.
    Store maintenance;
    detail::openMaintenance(maintenance, config);
    // A free database name derived from the working one receives the dump.
    const QString loaded = detail::pgFreeDatabaseName(maintenance, config.database, QStringLiteral("restauration"));
    // template0 gives an empty database for pg_restore to fill.
    maintenance.exec(QStringLiteral("CREATE DATABASE %1 TEMPLATE template0").arg(Store::q(loaded)));
    // Errors are swallowed here, so the cleanup never hides the error that led to it.
    auto dropLoaded = [&] {
        try {
            maintenance.exec(QStringLiteral("DROP DATABASE IF EXISTS %1").arg(Store::q(loaded)));
        } catch (const StoreError &) {
        }
    };
    try {
        detail::pgRestore(config, loaded, result.restored);
        ConnectionConfig loadedConfig = config;
        loadedConfig.database = loaded;
        Store check;
        check.open(loadedConfig);
        try {
            // A database without a readable Systeme row counts as an invalid backup.
            result.fromVersion = schema::databaseVersion(check);
        } catch (const StoreError &) {
            throw invalidBackup(file, tr("la table Systeme ou sa ligne manque."));
        }
        if (newerThanProgram(result.fromVersion))
            throw newerBackup(file, result.fromVersion);
    } catch (const StoreError &e) {
        dropLoaded();
        throw invalidBackup(file, e.message());
    } catch (...) {
        dropLoaded();
        throw;
    }

    // The swap: the working database is renamed aside, the loaded one takes
    // its name, then the old one goes. The server refuses both renames while
    // anyone else is connected to them.
    const QString aside = detail::pgFreeDatabaseName(maintenance, config.database, QStringLiteral("avant_restauration"));
    // The program's own connection is closed so it doesn't block the rename; every exit path below
    // reopens it.
    store.close();
    auto reopen = [&] { store.open(config); };
    // If other sessions remain, the restore stops before any rename, with the loaded copy dropped.
    const QStringList others = detail::pgSessionNamesAfterClosing(maintenance, config.database);
    if (!others.isEmpty()) {
        dropLoaded();
        reopen();
        throw detail::busyRefusal(kRestoreTitle, others);
    }
    try {
        maintenance.exec(QStringLiteral("ALTER DATABASE %1 RENAME TO %2").arg(Store::q(config.database), Store::q(aside)));
    } catch (...) {
        dropLoaded();
        reopen();
        throw;
    }
    try {
        maintenance.exec(QStringLiteral("ALTER DATABASE %1 RENAME TO %2").arg(Store::q(loaded), Store::q(config.database)));
    } catch (...) {
        // The second rename failed, so the first is undone and the working name points at the
        // original data again.
        maintenance.exec(QStringLiteral("ALTER DATABASE %1 RENAME TO %2").arg(Store::q(aside), Store::q(config.database)));
        dropLoaded();
        reopen();
        throw;
    }
    try {
        // Dropping the data set aside is the last step; its failure doesn't undo the restore.
        maintenance.exec(QStringLiteral("DROP DATABASE %1").arg(Store::q(aside)));
    } catch (const StoreError &) {
        // Left on the server under its own name: nothing is lost.
    }
    // The connection reopens under the original name, which now holds the restored data.
    reopen();
    return result;
}

} // namespace

RestoreResult restoreDatabase(Store &store, const QString &file, const QDateTime &when)
{
    RestoreResult result = store.engine() == Engine::SQLite ? restoreSqlite(store, file, when)
                                                            : restorePostgres(store, file, when);
    // Upgraded only when the version is known (above 0) and older than the current one; a restore
    // of a 2.5 backup, for instance, runs the chain.
    if (result.fromVersion > 0 && result.fromVersion < schema::currentVersion - 1e-9)
        upgradeRestoredDatabase(store, result.fromVersion);
    return result;
}

// ---------------------------------------------------------------- compaction and check

CompactResult compactDatabase(Store &store)
{
    if (store.engine() != Engine::SQLite)
        throw OperationRefused(RefusalKind::Refused, kToolboxTitle, serverBusinessText());
    detail::requireAlone(store, kToolboxTitle);
    CompactResult result;
    // The lock covers VACUUM and both size readings.
    detail::SqliteExclusive exclusive(store, kToolboxTitle);
    result.bytesBefore = fileSize(store.config().file);
    store.exec(QStringLiteral("VACUUM"));
    // The date is written after VACUUM, so bytesAfter already includes that write.
    store.exec(QStringLiteral("UPDATE %1 SET %2 = ?").arg(col("Systeme"), col("date_dernier_compactage")),
               {QDateTime::currentDateTime()});
    result.bytesAfter = fileSize(store.config().file);
    return result;
}

namespace {

QStringList integrityProblems(Store &store, bool quick)
{
    QStringList problems;
    // Each row is a problem, except a row reading "ok".
    QSqlQuery q = store.select(quick ? QStringLiteral("PRAGMA quick_check") : QStringLiteral("PRAGMA integrity_check"));
    while (q.next()) {
        const QString line = Store::text(q.value(0));
        if (line != QLatin1String("ok"))
            problems << tr("Contrôle d'intégrité : %1").arg(line);
    }
    return problems;
}

QStringList relationProblems(Store &store)
{
    QStringList problems;
    QSqlQuery q = store.select(QStringLiteral("PRAGMA foreign_key_check"));
    // Each row of foreign_key_check gives the child table, the row id and the parent table the row
    // points to.
    while (q.next())
        problems << tr("Table « %1 », ligne %2 : elle fait référence à une ligne absente de la table « %3 ».")
                        .arg(Store::text(q.value(0)), Store::text(q.value(1)), Store::text(q.value(2)));
    return problems;
}

QStringList calvenorProblems(Store &store)
{
    QStringList problems;
    for (const schema::Table &t : schema::tables())
        if (!store.tableExists(t.name))
            problems << tr("La table « %1 » manque.").arg(t.name);
    // The Systeme row is checked only when every table exists, so a missing Systeme table is
    // reported once.
    if (problems.isEmpty()) {
        try {
            schema::databaseVersion(store);
        } catch (const StoreError &) {
            problems << tr("La table Systeme n'a pas de ligne.");
        }
    }
    return problems;
}

} // namespace

CheckResult checkDatabase(Store &store, bool repair)
{
    CheckResult result;
    if (store.engine() != Engine::SQLite) {
        // On a server only the table and Systeme checks run, and repair is not used.
        result.messages = calvenorProblems(store);
        result.ok = result.messages.isEmpty();
        return result;
    }
    QStringList found;
    try {
        // Always the full integrity_check here; quick_check is not used by this path.
        found = integrityProblems(store, false);
    } catch (const StoreError &e) {
        // A file damaged enough makes the check itself fail.
        found << tr("Contrôle d'intégrité impossible : %1").arg(e.message());
    }
    // damaged keeps the first verdict even when found is replaced after the repair attempt.
    const bool damaged = !found.isEmpty();
    if (damaged && repair) {
        // Most damage that a check reports lies in the indexes, which the
        // engine rebuilds from the tables.
        QStringList after;
        try {
            store.exec(QStringLiteral("REINDEX"));
            after = integrityProblems(store, false);
        } catch (const StoreError &e) {
            after << tr("Reconstruction des index impossible : %1").arg(e.message());
        }
        if (after.isEmpty()) {
            result.repaired = true;
            found.prepend(tr("Les index de la base ont été reconstruits ; les défauts suivants ont disparu :"));
        } else {
            found = after;
            found << tr("La base de données reste endommagée : restaurez la dernière sauvegarde.");
        }
    }
    QStringList relations;
    // Foreign-key and table checks run only on a sound or repaired file; a file that is still
    // damaged reports its damage alone.
    if (found.isEmpty() || result.repaired) {
        relations = relationProblems(store);
        relations += calvenorProblems(store);
    }
    result.messages = found + relations;
    // E.g. a damaged file with repair off gives ok false, and the foreign-key check never runs.
    result.ok = (!damaged || result.repaired) && relations.isEmpty();
    return result;
}

} // namespace calvenor::admin
