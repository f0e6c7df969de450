// Commands of the administration: backup, restore, integrity check,
// compaction and the annual roll-over, for servers and scripts.
//   backup FOLDER [--overwrite]                 -> {"file": "..."}
//   restore BACKUP                              -> {"restored": "...", "safety_copy": "..."}
//   check [--repair]                            -> {"ok": true, "messages": [...]} (exit 1 when not ok)
//   compact                                     -> {"bytes_before": n, "bytes_after": m}
//   rollover --persons all|CODE,CODE... [--calendar] [--overwrite]
//                                               -> {"archive": "...", "persons": N}
// A refusal writes nothing: exit 2 for a bad argument or file, 1 when the
// database refuses (an archived year, other workstations connected).
#include "cli/commands.h"

#include "admin/dbfiles.h"
#include "admin/rollover.h"
#include "store/database.h"
#include "store/schema.h"
#include "store/store.h"

#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

using namespace calvenor;
using calvenor::cli::UsageError;

using calvenor::cli::printJson;

namespace {


// A file that is not a Calvenor database is refused before anything; a
// backup copies a database of any version (the copy before an upgrade).
void openExisting(Store &store, const QString &db, cli::Versions versions = cli::Versions::CurrentOnly)
{
    // Only backup passes Versions::Any. Restore, compact and rollover keep the default, so a
    // database at another schema version is refused with DatabaseRefused before anything is done
    // to it.
    cli::openDatabase(store, db, versions);
}

// The positional arguments and the flags of a command; unknown flags refused.
struct Arguments {
    // Every argument that does not start with "--" and is not the value of --persons, in the order
    // given.
    QStringList positional;
    // Only flags from the command's allowed list; a flag given twice is kept twice, and the
    // commands only ask whether it is present.
    QStringList flags;
    // The value after --persons as typed, not yet split; empty when --persons was not given.
    QString persons;
};

// Reads the arguments once, left to right. With takesPersons, "--persons" takes the next argument
// as its value; any other word starting with "--" must be in allowedFlags; anything else is
// positional. For example, "--persons 12,14 --calendar" gives persons "12,14", flags
// ["--calendar"] and no positional. Without takesPersons, "--persons" is an unknown option.
Arguments parse(const QString &command, const QStringList &args, const QStringList &allowedFlags, bool takesPersons = false)
{
    Arguments a;
    for (int i = 0; i < args.size(); ++i) {
        const QString &arg = args.at(i);
        if (takesPersons && arg == QLatin1String("--persons")) {
            // A second --persons is refused once the first has given a non-empty value.
            if (!a.persons.isEmpty())
                throw UsageError{QStringLiteral("%1 : --persons est donné deux fois").arg(command)};
            // A --persons given as the last argument has no value to take.
            if (i + 1 >= args.size())
                throw UsageError{QStringLiteral("--persons attend « all » ou une liste de codes séparés par des virgules")};
            // The pre-increment consumes the value, so the loop never reads it as a flag or a
            // positional. A value starting with "--" is still taken as the list.
            a.persons = args.at(++i);
        } else if (arg.startsWith(QLatin1String("--"))) {
            if (!allowedFlags.contains(arg))
                throw UsageError{QStringLiteral("%1 : option inconnue « %2 »").arg(command, arg)};
            a.flags << arg;
        } else {
            a.positional << arg;
        }
    }
    return a;
}

// The count must match exactly: too many positionals are refused as well as too few. `what` says
// in the message what was expected.
void requirePositional(const QString &command, const Arguments &a, int count, const QString &what)
{
    if (a.positional.size() != count)
        throw UsageError{QStringLiteral("%1 attend %2").arg(command, what)};
}

int backup(const QStringList &args, const QString &db, QTextStream &out)
{
    const Arguments a = parse(QStringLiteral("backup"), args, {QStringLiteral("--overwrite")});
    requirePositional(QStringLiteral("backup"), a, 1, QStringLiteral("un dossier de destination"));
    Store store;
    // Any version is accepted here, so a copy can be taken of a database this program would not
    // otherwise open.
    openExisting(store, db, cli::Versions::Any);
    // The printed path is the one backupDatabase returns, not the folder given on the command
    // line.
    const QString file = admin::backupDatabase(store, a.positional.at(0), a.flags.contains(QStringLiteral("--overwrite")));
    printJson(out, {{QStringLiteral("file"), file}});
    return cli::Ok;
}

int restore(const QStringList &args, const QString &db, QTextStream &out)
{
    const Arguments a = parse(QStringLiteral("restore"), args, {});
    requirePositional(QStringLiteral("restore"), a, 1, QStringLiteral("le fichier de sauvegarde à restaurer"));
    Store store;
    openExisting(store, db);
    // The store is open on the current database, which must be at this program's version. The
    // result names the restored file and the safety copy taken by restoreDatabase.
    const admin::RestoreResult r = admin::restoreDatabase(store, a.positional.at(0));
    printJson(out, {{QStringLiteral("restored"), r.restored}, {QStringLiteral("safety_copy"), r.safetyCopy}});
    return cli::Ok;
}

int check(const QStringList &args, const QString &db, QTextStream &out)
{
    const Arguments a = parse(QStringLiteral("check"), args, {QStringLiteral("--repair")});
    requirePositional(QStringLiteral("check"), a, 0, QStringLiteral("aucun argument (sauf --repair)"));
    // Check opens the database itself rather than through openExisting, so a missing --db gets its
    // own refusal here.
    if (db.isEmpty())
        throw UsageError{QStringLiteral("indiquer la base avec --db FICHIER ou --db postgresql://...")};
    Store store;
    admin::CheckResult r;
    try {
        const ConnectionConfig config = ConnectionConfig::fromLocator(db);
        // Another program's file is answered without being opened for
        // writing: a repair never touches it.
        if (config.engine == Engine::SQLite && examinePath(config.file) == PathContents::OtherFile)
            throw StoreError(ErrorCode::NotCalvenorDatabase, QDir::toNativeSeparators(config.file));
        store.open(config);
        // A database whose version can be read is checked at this program's
        // version only; one too damaged to say is checked as it is.
        bool versionRead = false;
        try {
            // The returned version is not used; the call only shows whether the version can be
            // read at all.
            schema::databaseVersion(store);
            versionRead = true;
        } catch (const StoreError &) {
        }
        // A readable version that differs from this program's is refused here; that refusal is not
        // a StoreError, so the catch below lets it through.
        if (versionRead)
            cli::requireCurrentVersion(store, db);
        // With --repair, checkDatabase may change the database; r.repaired reports whether it did.
        r = admin::checkDatabase(store, a.flags.contains(QStringLiteral("--repair")));
    } catch (const StoreError &e) {
        // A file too damaged to open is the check's answer, not a failure of the command.
        if (e.code() != ErrorCode::NotCalvenorDatabase)
            throw;
        // Only NotCalvenorDatabase becomes a negative answer. Any other StoreError leaves the
        // command with nothing printed.
        r.ok = false;
        r.messages << e.message();
    }
    QJsonObject o{{QStringLiteral("ok"), r.ok}, {QStringLiteral("messages"), QJsonArray::fromStringList(r.messages)}};
    // "repaired" appears only when true, so a plain check prints just "ok" and "messages".
    if (r.repaired)
        o.insert(QStringLiteral("repaired"), true);
    printJson(out, o);
    // The JSON is printed in both cases; only the exit code tells a failed check apart.
    return r.ok ? cli::Ok : cli::DatabaseFailure;
}

int compact(const QStringList &args, const QString &db, QTextStream &out)
{
    const Arguments a = parse(QStringLiteral("compact"), args, {});
    requirePositional(QStringLiteral("compact"), a, 0, QStringLiteral("aucun argument"));
    Store store;
    openExisting(store, db);
    // Compaction applies to SQLite files only; a server database is refused as a bad argument
    // (exit 2) with serverBusinessText.
    if (store.engine() != Engine::SQLite)
        throw UsageError{admin::serverBusinessText()};
    const admin::CompactResult r = admin::compactDatabase(store);
    printJson(out, {{QStringLiteral("bytes_before"), r.bytesBefore}, {QStringLiteral("bytes_after"), r.bytesAfter}});
    return cli::Ok;
}

int rollover(const QStringList &args, const QString &db, QTextStream &out)
{
    // Only rollover passes takesPersons, so no other command accepts --persons.
    const Arguments a = parse(QStringLiteral("rollover"), args, {QStringLiteral("--calendar"), QStringLiteral("--overwrite")}, true);
    requirePositional(QStringLiteral("rollover"), a, 0, QStringLiteral("--persons all|CODE,CODE… [--calendar] [--overwrite]"));
    // A missing or empty --persons is refused before the database is opened.
    if (a.persons.isEmpty())
        throw UsageError{QStringLiteral("rollover attend --persons all ou une liste de codes séparés par des virgules")};
    admin::RolloverOptions options;
    options.prepareCalendar = a.flags.contains(QStringLiteral("--calendar"));
    options.overwriteArchive = a.flags.contains(QStringLiteral("--overwrite"));
    QList<qint64> codes;
    // Codes are checked before the database is opened. Each part is trimmed, so "12, 14" gives 12
    // and 14. "12,,14" fails on the empty part, and "0" or "-3" is refused.
    if (a.persons != QLatin1String("all")) {
        for (const QString &part : a.persons.split(QLatin1Char(','))) {
            bool ok = false;
            const qint64 code = part.trimmed().toLongLong(&ok);
            if (!ok || code <= 0)
                throw UsageError{QStringLiteral("code de personne invalide « %1 » : attendu des nombres entiers positifs "
                                                "séparés par des virgules, ou « all »")
                                     .arg(part)};
            codes << code;
        }
    }
    Store store;
    openExisting(store, db);
    // With "all", the list comes from rolloverCandidates, so it is known only once the database is
    // open.
    if (a.persons == QLatin1String("all"))
        for (const admin::RolloverPerson &p : admin::rolloverCandidates(store))
            codes << p.code;
    options.persons = codes;
    const admin::RolloverResult r = admin::runRollover(store, options);
    // Besides the archive and the person count, the new school year from runRollover is printed.
    printJson(out, {{QStringLiteral("archive"), r.archive},
                    {QStringLiteral("persons"), r.persons},
                    {QStringLiteral("school_year"), r.newYear}});
    return cli::Ok;
}

} // namespace

// Sends the five admin commands to their functions. Only OperationRefused is turned into a message
// and exit code here; UsageError, StoreError and DatabaseRefused go back to the caller.
int runAdminCommand(const QString &command, const QStringList &args, const QString &dbLocator, QTextStream &out,
                    QTextStream &err, bool &handled)
{
    handled = true;
    try {
        if (command == QLatin1String("backup"))
            return backup(args, dbLocator, out);
        if (command == QLatin1String("restore"))
            return restore(args, dbLocator, out);
        if (command == QLatin1String("check"))
            return check(args, dbLocator, out);
        if (command == QLatin1String("compact"))
            return compact(args, dbLocator, out);
        if (command == QLatin1String("rollover"))
            return rollover(args, dbLocator, out);
    } catch (const admin::OperationRefused &e) {
        QString message = e.message();
        // Multi-line refusal messages are flattened so that standard error gets a single line.
        message.replace(QLatin1Char('\n'), QLatin1Char(' '));
        err << "calvenor-cli: " << message.simplified() << Qt::endl;
        // BadInput and Exists give exit 2; Busy and Refused give exit 1.
        switch (e.kind()) {
        case admin::RefusalKind::BadInput:
        case admin::RefusalKind::Exists:
            return cli::BadArguments;
        case admin::RefusalKind::Busy:
        case admin::RefusalKind::Refused:
            return cli::DatabaseFailure;
        }
        // Reached only if kind() holds a value outside the enumerators listed above.
        return cli::DatabaseFailure;
    }
    // An unknown name returns Ok with handled false, so the caller can offer the command to
    // another group.
    handled = false;
    return cli::Ok;
}
