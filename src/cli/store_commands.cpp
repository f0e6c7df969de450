// Commands of the data store: the schema version of a database and its
// upgrade to the current version.
#include "cli/commands.h"

#include "store/schema.h"
#include "store/store.h"
#include "store/upgrade.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>

using namespace calvenor;
using calvenor::cli::UsageError;

using calvenor::cli::printJson;

namespace {


// Both commands work on a database of any version: saying it, and bringing
// it to this program's.
void openExisting(Store &store, const QString &db)
{
    // Versions::Any is passed so that a database of another schema version still opens, which both
    // commands here need: one reports that version and the other raises it.
    cli::openDatabase(store, db, cli::Versions::Any);
}

int version(const QStringList &args, const QString &db, QTextStream &out)
{
    // version takes no arguments at all, and any extra word is a usage error.
    if (!args.isEmpty())
        throw UsageError{QStringLiteral("version n'attend aucun argument")};
    Store store;
    openExisting(store, db);
    // The schema version read from the database is printed through upgrade::versionText, under
    // "schema_version".
    printJson(out, {{QStringLiteral("schema_version"), upgrade::versionText(schema::databaseVersion(store))}});
    return cli::Ok;
}

int upgradeDatabase(const QStringList &args, const QString &db, QTextStream &out, QTextStream &err)
{
    upgrade::Options options;
    for (int i = 0; i < args.size(); ++i) {
        // The only accepted form is "--backup-folder" followed by a value, given once. Anything
        // else, a trailing "--backup-folder" or a second one all fall to the usage error.
        if (args.at(i) == QLatin1String("--backup-folder") && i + 1 < args.size() && options.backupFolder.isEmpty())
            options.backupFolder = args.at(++i);
        else
            throw UsageError{QStringLiteral("upgrade attend au plus --backup-folder DOSSIER (PostgreSQL)")};
    }
    Store store;
    openExisting(store, db);
    // The engine is known only once the store is open, so this check comes after openExisting. For
    // example, a folder given for a file database is refused before any upgrade step runs.
    if (!options.backupFolder.isEmpty() && store.engine() != Engine::PostgreSQL)
        throw UsageError{QStringLiteral("--backup-folder ne vaut que pour PostgreSQL : la copie d'un fichier se fait à côté de lui")};
    // An upgrade::Failure is written to the error stream as title and one line, and the command
    // returns DatabaseFailure rather than raising a usage error. Other exceptions propagate. An
    // empty backup path is printed as JSON null.
    try {
        const upgrade::Result r = upgrade::run(store, options);
        printJson(out, {{QStringLiteral("from"), upgrade::versionText(r.from)},
                        {QStringLiteral("to"), upgrade::versionText(r.to)},
                        {QStringLiteral("steps"), r.steps},
                        {QStringLiteral("backup"), r.backup.isEmpty() ? QJsonValue(QJsonValue::Null) : QJsonValue(r.backup)}});
        return cli::Ok;
    } catch (const upgrade::Failure &f) {
        err << "calvenor-cli: " << f.title() << " : " << f.oneLine() << Qt::endl;
        return cli::DatabaseFailure;
    }
}

} // namespace

int runStoreCommand(const QString &command, const QStringList &args, const QString &dbLocator, QTextStream &out,
                    QTextStream &err, bool &handled)
{
    // Two commands belong here, "version" and "upgrade"; any other command leaves handled false.
    handled = true;
    if (command == QLatin1String("version"))
        return version(args, dbLocator, out);
    if (command == QLatin1String("upgrade"))
        return upgradeDatabase(args, dbLocator, out, err);
    handled = false;
    return cli::Ok;
}
