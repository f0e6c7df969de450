// calvenor-cli: the command line of Calvenor, for scripts, servers and tests.
// One JSON document on standard output per command. Bad arguments or input: a
// one-line message on standard error and exit code 2, nothing written. A
// database failure: exit code 1.
#include "cli/commands.h"

#include "store/timevalues.h"
#include "shell/refusal.h"
#include "store/database.h"
#include "store/errors.h"
#include "store/schema.h"
#include "store/store.h"
#include "store/workstation.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>

#include <memory>

using namespace calvenor;
using calvenor::cli::UsageError;

namespace {

// Printed for --help or -h wherever it appears in the arguments. The command names here are the
// strings that runTimeCommand and the runners compare against.
const char *usageText =
    "usage: calvenor-cli [--db FILE|postgresql://...] COMMAND [ARGS]\n"
    "commands:\n"
    "  init                          create the database at the current schema\n"
    "  where                         the database this workstation is configured for\n"
    "  hours-to-decimal TEXT         \"7:30\" -> 7.5\n"
    "  decimal-to-hours NUMBER       7.5 -> \"7:30\"\n"
    "  week-start WEEK YEAR          Monday of an ISO week\n"
    "  school-holiday DATE           is DATE inside a school holiday\n"
    "  day CODE DATE                 classification of a person's day\n"
    "  create-public-holidays [--person CODE] [--replace]\n"
    "  theoretical CODE              theoretical hours of a person\n"
    "  hour-count CODE               every counter of a person's year\n"
    "  demo [--persons N] [--seed S] fill a new database with a demo school\n"
    "  french-public-holidays YEAR   French public holidays of the school year YEAR-YEAR+1\n"
    "  job-description CODE --out FILE.odt|FILE.docx   a person's job description document\n"
    "  report N [--person CODE] [--from DATE --to DATE] [--week MONDAY] [--authorisation CODE] [--detail] --pdf OUT.pdf\n"
    "                                a printed report as PDF (1, 2, 5, 9, 19, 20, 21)\n"
    "  backup FOLDER [--overwrite]   consistent copy of the database into FOLDER\n"
    "  restore BACKUP                replace the database by a backup (a safety copy is kept)\n"
    "  check [--repair]              integrity check of the database\n"
    "  compact                       compact the database file\n"
    "  rollover --persons all|CODE,CODE... [--calendar] [--overwrite]\n"
    "                                archive the school year and start the next one\n"
    "  version                       schema version of the database\n"
    "  upgrade [--backup-folder DIR] bring an older database to the current schema (backup first)\n"
    "  generate-week MONDAY [--person CODE]  actual hours of that week for the staff (or one person)\n"
    "  delete-week MONDAY [--person CODE]    delete that week's actual hours\n"
    "  permanence-from-models CATEGORY  permanence days of a category's staff from its models\n"
    "  on-call CODE SATURDAY [--off] give (or take away) an on-call weekend\n"
    "  rotation CODE FIRST_MONDAY LAST_MONDAY TEMPLATE[,TEMPLATE...]\n"
    "                                rotation of week templates over a person's weeks\n"
    "  rotation CODE FIRST_MONDAY LAST_MONDAY --clear\n"
    "                                remove the templates of those weeks\n"
    "  sector-count FROM TO [--geographic]   planned hours of all staff by sector over FROM..TO\n"
    "  actual-count CODE FROM TO             a person's planned and actual hours over FROM..TO\n"
    "  recalculate-theoretical               rewrite the totals of every week of actual hours\n"
    "  workbook orvanne-theoretical|orvanne-realised|ambrevale-theoretical [--month YYYY-MM]\n"
    "           [--out FOLDER] [--overwrite]   the local authority's workbook (.xlsx)\n";

using calvenor::cli::printJson;

// Single-precision hours printed as the float's shortest text, not its double expansion.
double jsonSingle(float value)
{
    // A float widened to double shows its binary error: 7.1f becomes 7.099999904632568. Seven
    // significant digits give "7.1", which is read back as the double 7.1.
    return QString::number(value, 'g', 7).toDouble();
}

// Exact count, not a minimum. For "week-start 12" the message reads "week-start attend 2
// arguments"; a count of 1 takes the singular wording.
void requireArgs(const QStringList &args, int count, const QString &what)
{
    if (args.size() != count)
        throw UsageError{QStringLiteral("%1 attend %2").arg(what, count == 1 ? QStringLiteral("un argument") : QStringLiteral("%1 arguments").arg(count))};
}

// Needs an explicit --db and no further arguments. It never touches the workstation's configured
// database.
int runInit(const QString &db, const QStringList &args, QTextStream &out)
{
    cli::requireNoArguments(QStringLiteral("init"), args);
    if (db.isEmpty())
        throw UsageError{QStringLiteral("init demande --db FICHIER")};
    // Checks the folder before any file is built, so a mistyped path becomes a usage error instead
    // of a database failure.
    cli::requireExistingFolder(db);
    // Built whole beside the target, then put in place only if nothing is
    // there: a concurrent init, a kill part-way or a failure never leaves a
    // half-made file, and nothing already there is touched.
    createNewDatabase(ConnectionConfig::fromLocator(db), [](Store &store) { schema::createDatabase(store); });
    // The version reported is this program's constant, which is the schema createDatabase has just
    // written.
    printJson(out, {{QStringLiteral("schema_version"), schema::currentVersionText()}});
    return cli::Ok;
}

// Qt's own chatter (a driver's "Unable to free statement" after a refused
// statement) would add lines to the command's one-line message: only its
// critical messages are kept, on one line.
void oneLineMessages(QtMsgType type, const QMessageLogContext &, const QString &message)
{
    // Warnings, debug and info messages are dropped entirely, not merely reformatted.
    if (type != QtCriticalMsg && type != QtFatalMsg)
        return;
    QTextStream(stderr) << "calvenor-cli: " << cli::oneLine(message) << Qt::endl;
}

// An argument the system gives as bytes that are not UTF-8 text would reach
// Qt as another name (its bad bytes replaced): refused rather than used.
int firstUnfaithfulArgument(int argc, char **argv)
{
    // Starts at 1 to skip the program name. It returns the argument's position, so 0 means every
    // argument is faithful, and main tests the result as a truth value.
    for (int i = 1; i < argc; ++i) {
        const QByteArray raw(argv[i]);
        // QFile decodes with the local file-name encoding; an argument whose bytes change on the
        // round trip is one Qt would see under a different name.
        if (QFile::encodeName(QFile::decodeName(raw)) != raw)
            return i;
    }
    return 0;
}

// Sets handled to false only when the command is none of its three, and the return value then
// means nothing. None of these commands opens a database, so --db is ignored for them.
int runTimeCommand(const QString &command, const QStringList &args, QTextStream &out, bool &handled)
{
    handled = true;
    if (command == QLatin1String("hours-to-decimal")) {
        requireArgs(args, 1, command);
        bool ok = false;
        // The duration text is parsed by Heure_to_decimal; ok reports whether it could be read.
        const float v = Heure_to_decimal(args.at(0), &ok);
        if (!ok)
            throw UsageError{QStringLiteral("durée illisible « %1 » : attendu h:mm (par exemple 7:30)").arg(args.at(0))};
        printJson(out, {{QStringLiteral("value"), jsonSingle(v)}});
        return cli::Ok;
    }
    if (command == QLatin1String("decimal-to-hours")) {
        requireArgs(args, 1, command);
        QString text = args.at(0);
        // Accepts a French decimal comma: "7,5" is read as 7.5.
        text.replace(QLatin1Char(','), QLatin1Char('.'));
        bool ok = false;
        const double v = text.toDouble(&ok);
        if (!ok)
            throw UsageError{QStringLiteral("nombre illisible « %1 »").arg(args.at(0))};
        bool converted = false;
        // Parsed as a double and then narrowed to float. Decimal_to_heure decides through
        // converted whether the value can be written as hours.
        const QString hours = Decimal_to_heure(static_cast<float>(v), &converted);
        if (!converted)
            throw UsageError{QStringLiteral("valeur hors limites « %1 »").arg(args.at(0))};
        printJson(out, {{QStringLiteral("text"), hours}});
        return cli::Ok;
    }
    if (command == QLatin1String("week-start")) {
        requireArgs(args, 2, command);
        bool okWeek = false;
        bool okYear = false;
        const int week = args.at(0).toInt(&okWeek);
        const int year = args.at(1).toInt(&okYear);
        // Both numbers are range-checked before Recherche_date_debut_semaine sees them, so a week
        // 0 or a year 12 never reaches it.
        if (!okWeek || week < 1 || week > 53)
            throw UsageError{QStringLiteral("numéro de semaine illisible « %1 » (1 à 53)").arg(args.at(0))};
        if (!okYear || year < 1900 || year > 9999)
            throw UsageError{QStringLiteral("année illisible « %1 »").arg(args.at(1))};
        const QDate d = Recherche_date_debut_semaine(week, year);
        printJson(out, {{QStringLiteral("date"), d.toString(QStringLiteral("yyyy-MM-dd"))}});
        return cli::Ok;
    }
    // Not one of the time commands; main goes on to the subsystem runners.
    handled = false;
    return cli::Ok;
}

} // namespace

int main(int argc, char **argv)
{
    // Created before anything else, because the kind of application depends on the command:
    // "report" needs a graphical one. The unique_ptr destroys it when main returns, on every path.
    std::unique_ptr<QCoreApplication> application(cli::createApplication(argc, argv));
    QCoreApplication &app = *application;
    QCoreApplication::setApplicationName(QStringLiteral("Calvenor"));
    // Installed after the application exists, so messages emitted while it is built go to whatever
    // handler createApplication set up.
    qInstallMessageHandler(oneLineMessages);
    QTextStream out(stdout);
    QTextStream err(stderr);
    // Writes the message and returns the code, so "return fail(...)" both reports and exits.
    const auto fail = [&err](int code, const QString &message) {
        err << "calvenor-cli: " << cli::oneLine(message) << Qt::endl;
        return code;
    };

    // Checked before app.arguments() is read, since Qt would already have decoded the bad bytes
    // there.
    if (const int bad = firstUnfaithfulArgument(argc, argv))
        return fail(cli::BadArguments, QStringLiteral("l'argument n°%1 n'est pas un texte UTF-8 valide : un nom de "
                                                      "fichier doit s'écrire en UTF-8")
                                           .arg(bad));

    QStringList args = app.arguments().mid(1);
    QString db;
    bool dbGiven = false;
    QString command;
    QStringList rest;
    // --db and --help may appear before or after the command. The first other word is the command,
    // and every later word, options included, goes to the command's own arguments in order.
    for (int i = 0; i < args.size(); ++i) {
        const QString &a = args.at(i);
        if (a == QLatin1String("--db")) {
            // --db as the last word has no value to take.
            if (i + 1 >= args.size())
                return fail(cli::BadArguments, QStringLiteral("--db attend un fichier ou une adresse postgresql://"));
            if (dbGiven)
                return fail(cli::BadArguments, QStringLiteral("--db est donné deux fois"));
            dbGiven = true;
            // Consumes the next word whatever it is, and skips it in the scan.
            db = args.at(++i);
            if (db.isEmpty())
                return fail(cli::BadArguments, QStringLiteral("--db attend un fichier ou une adresse postgresql://, pas un texte vide"));
        } else if (a == QLatin1String("--help") || a == QLatin1String("-h")) {
            out << usageText;
            return cli::Ok;
        } else if (command.isEmpty()) {
            // An option before the command can only be --db or --help, so any other "--" word
            // there is refused.
            if (a.startsWith(QLatin1String("--")))
                return fail(cli::BadArguments, QStringLiteral("option inconnue « %1 » (voir --help)").arg(a));
            command = a;
        } else {
            rest << a;
        }
    }
    if (command.isEmpty())
        return fail(cli::BadArguments, QStringLiteral("aucune commande (voir --help)"));
    // A malformed address is refused before anything is tried, never read
    // as the default server.
    if (!db.isEmpty()) {
        // Called only to validate the locator. A StoreError here is the user's mistake and exits
        // with the bad-arguments code, not as a database failure.
        try {
            ConnectionConfig::fromLocator(db);
        } catch (const StoreError &e) {
            return fail(cli::BadArguments, e.detail());
        }
    }

    // Failures on standard error in the same words as the desktop boxes.
    ErrorReporter::setSink([&err](const ErrorReport &r) {
        // Line breaks inside the report text become " — " before oneLine runs, so the separation
        // stays visible on the single line. The sink captures err by reference; err lives until
        // main returns.
        err << "calvenor-cli: " << cli::oneLine(r.title() + QStringLiteral(" : ") + QString(r.text()).replace(QLatin1Char('\n'), QStringLiteral(" — ")))
            << Qt::endl;
    });

    try {
        // init and where are settled before the runners because they need no opened database.
        if (command == QLatin1String("init"))
            return runInit(db, rest, out);
        if (command == QLatin1String("where")) {
            cli::requireNoArguments(command, rest);
            // Without --db, reports the workstation's saved configuration: the file path for
            // SQLite, otherwise the engine's own description.
            const ConnectionConfig config = db.isEmpty() ? loadConnectionConfig() : ConnectionConfig::fromLocator(db);
            printJson(out, {{QStringLiteral("engine"), config.engine == Engine::SQLite ? QStringLiteral("sqlite") : QStringLiteral("postgresql")},
                            {QStringLiteral("database"), config.engine == Engine::SQLite ? config.file : config.describe()}});
            return cli::Ok;
        }
        bool handled = false;
        int code = runTimeCommand(command, rest, out, handled);
        if (handled)
            return code;
        // Each subsystem's commands, asked in turn until one handles the command.
        using Runner = int (*)(const QString &, const QStringList &, const QString &, QTextStream &, QTextStream &, bool &);
        // The order matters: the first runner that sets handled wins. Every runner must set
        // handled to false for a command it does not know.
        static const Runner runners[] = {
            runCalendarCommand,
            runShellCommand,
            runStaffCommand,
            runReportCommand,
            runAdminCommand,
            runStoreCommand,
            runTrackingCommand,
            runPermanenceCommand,
            runWeeksCommand,
            runCountCommand,
            runWorkbookCommand,
        };
        for (Runner run : runners) {
            code = run(command, rest, db, out, err, handled);
            if (handled)
                return code;
        }
        // Reached only when no runner claimed the command.
        return fail(cli::BadArguments, QStringLiteral("commande inconnue « %1 » (voir --help)").arg(command));
    } catch (const UsageError &e) {
        // The catch clauses are tried in order, and std::exception comes last as the catch-all. A
        // StoreError, including printJson's refusal of a non-finite number, exits as a database
        // failure with its error number appended.
        return fail(cli::BadArguments, e.message);
    } catch (const StoreError &e) {
        return fail(cli::DatabaseFailure, e.message() + QStringLiteral(" [%1]").arg(e.number()));
    } catch (const cli::DatabaseRefused &e) {
        return fail(cli::DatabaseFailure, e.message);
    } catch (const Refusal &r) {
        // A rule's refusal: what was asked is not possible, nothing written.
        return fail(cli::BadArguments, r.message());
    } catch (const std::exception &e) {
        return fail(cli::DatabaseFailure, QString::fromUtf8(e.what()));
    }
}
