// How the commands reach their database: only a database of the program, at
// the schema version this program writes, is read or written.
#include "cli/commands.h"

#include "store/database.h"
#include "store/schema.h"
#include "store/store.h"
#include "store/upgrade.h"

#include <QDir>
#include <QFileInfo>

namespace calvenor::cli {

// Refuses an empty locator as a usage error instead of falling back to some other database, opens
// the store from the parsed locator, and checks the schema version only when asked for
// Versions::CurrentOnly; any other Versions value returns with the store open at whatever version
// it holds.
void openDatabase(Store &store, const QString &db, Versions versions)
{
    if (db.isEmpty())
        throw UsageError{QStringLiteral("indiquer la base avec --db FICHIER ou --db postgresql://...")};
    openCalvenorDatabase(store, ConnectionConfig::fromLocator(db));
    if (versions == Versions::CurrentOnly)
        requireCurrentVersion(store, db);
}

// Reads the schema version once and refuses it when it is older or newer than this program's. Both
// tests use upgrade::isBefore, so a version that is neither before nor after the current one
// passes.
void requireCurrentVersion(Store &store, const QString &db)
{
    const double version = schema::databaseVersion(store);
    const QString described = store.config().describe();
    if (upgrade::isBefore(version, schema::currentVersion)) {
        // The store is closed before the throw, so the refused database is not held open while the
        // error climbs to main, which reports DatabaseRefused as a database failure.
        store.close();
        throw DatabaseRefused{QStringLiteral("la base %1 est en version %2, antérieure à celle de ce programme (%3) : "
                                             "mettez-la d'abord à jour avec « calvenor-cli --db %4 upgrade » (ou en "
                                             "l'ouvrant dans Calvenor), puis relancez la commande ; elle n'a pas été modifiée")
                                  .arg(described, upgrade::versionText(version), schema::currentVersionText(), db)};
    }
    // Kept apart from the older case so that a newer database is pointed at a newer program
    // instead of at the upgrade command.
    if (upgrade::isBefore(schema::currentVersion, version)) {
        store.close();
        throw DatabaseRefused{QStringLiteral("la base %1 est en version %2, plus récente que ce programme, qui connaît les "
                                             "versions jusqu'à %3 : utilisez la version de Calvenor des autres postes ou "
                                             "installez la nouvelle version de ce programme ; elle n'a pas été modifiée")
                                  .arg(described, upgrade::versionText(version), schema::currentVersionText())};
    }
}

// Only an SQLite locator names a file; any other engine returns at once. The file's parent folder
// must already be a directory: for "--db /data/x.sqlite", /data must exist. QFileInfo resolves a
// relative path against the current directory.
void requireExistingFolder(const QString &db)
{
    const ConnectionConfig config = ConnectionConfig::fromLocator(db);
    if (config.engine != Engine::SQLite)
        return;
    const QFileInfo target(config.file);
    const QFileInfo folder(target.absolutePath());
    if (!folder.isDir())
        throw UsageError{QStringLiteral("le dossier %1 n'existe pas : créez-le d'abord, ou vérifiez le chemin de la base")
                             .arg(QDir::toNativeSeparators(folder.absoluteFilePath()))};
}

} // namespace calvenor::cli
