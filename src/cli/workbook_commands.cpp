// The local authorities' workbooks from the command line:
//   workbook orvanne-theoretical|orvanne-realised|ambrevale-theoretical
//            [--month YYYY-MM] [--out FOLDER] [--overwrite]
// The copy goes to FOLDER (default: "Extraction" beside the database); the
// authority's template is looked for in "Extraction" beside the database.
#include "cli/commands.h"

#include "reports/workbooks.h"
#include "shell/refusal.h"
#include "store/store.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonValue>
#include <QRegularExpression>

using namespace calvenor;
using calvenor::cli::UsageError;

namespace {

// Parses the options, checks the workbook kind and month, opens the database, fills an
// ExportRequest and turns the export status into JSON output or a usage error.
int workbook(const QStringList &args, const QString &db, QTextStream &out)
{
    QStringList positional;
    QString month, folder;
    bool overwrite = false;
    QStringList given; // each option once: a repeated one is a mistake, not the last word
    for (int i = 0; i < args.size(); ++i) {
        const QString &a = args.at(i);
        // Every "--" word is recorded before it is recognised, so the repeat check also catches an
        // unknown option. An unknown option is refused on its first use in any case.
        if (a.startsWith(QLatin1String("--"))) {
            if (given.contains(a))
                throw UsageError{QStringLiteral("l'option %1 est donnée deux fois").arg(a)};
            given << a;
        }
        // --month and --out take the next argument whatever it is, even one starting with "--".
        // Which of the two variables receives it is chosen by the ternary.
        if (a == QLatin1String("--month") || a == QLatin1String("--out")) {
            if (i + 1 >= args.size())
                throw UsageError{QStringLiteral("%1 attend une valeur").arg(a)};
            (a == QLatin1String("--month") ? month : folder) = args.at(++i);
        } else if (a == QLatin1String("--overwrite")) {
            overwrite = true;
        } else if (a.startsWith(QLatin1String("--"))) {
            throw UsageError{QStringLiteral("option inconnue « %1 »").arg(a)};
        } else {
            positional << a;
        }
    }
    const QString usage = QStringLiteral("workbook attend orvanne-theoretical, orvanne-realised ou ambrevale-theoretical");
    // Exactly one positional argument, the workbook kind, must remain after the options.
    if (positional.size() != 1)
        throw UsageError{usage};
    reports::WorkbookRequest request;
    const QString kind = positional.first();
    if (kind == QLatin1String("orvanne-theoretical"))
        request.kind = reports::WorkbookKind::OrvanneTheoretical;
    else if (kind == QLatin1String("orvanne-realised"))
        request.kind = reports::WorkbookKind::OrvanneRealised;
    else if (kind == QLatin1String("ambrevale-theoretical"))
        request.kind = reports::WorkbookKind::AmbrevaleTheoretical;
    else
        throw UsageError{QStringLiteral("type de classeur inconnu « %1 » : ").arg(kind) + usage};
    // Only orvanne-realised uses a month. The pattern demands YYYY-MM, then "-01" is appended so
    // QDate checks the month itself. For example, "2024-13" matches the pattern but gives an
    // invalid date and is refused.
    if (request.kind == reports::WorkbookKind::OrvanneRealised) {
        static const QRegularExpression shape(QStringLiteral("^\\d{4}-\\d{2}$"));
        const QDate m = shape.match(month).hasMatch() ? QDate::fromString(month + QStringLiteral("-01"), QStringLiteral("yyyy-MM-dd")) : QDate();
        // An empty month means --month was not given, which gets its own message; a present but
        // bad month is quoted back.
        if (!m.isValid())
            throw UsageError{month.isEmpty() ? QStringLiteral("orvanne-realised attend --month AAAA-MM")
                                             : QStringLiteral("mois invalide « %1 » : attendu AAAA-MM").arg(month)};
        request.month = m;
    } else if (!month.isEmpty()) {
        throw UsageError{QStringLiteral("--month ne vaut que pour orvanne-realised")};
    }
    // A folder given with --out must already exist. Only the default folder is created, further
    // down.
    if (!folder.isEmpty() && !QFileInfo(folder).isDir())
        throw UsageError{QStringLiteral("le dossier « %1 » n'existe pas").arg(folder)};
    Store store;
    cli::openDatabase(store, db);
    reports::ExportRequest exportRequest;
    exportRequest.workbook = request;
    // Templates are always looked for in extractionFolder(store), whatever --out says.
    exportRequest.templateFolder = reports::extractionFolder(store);
    exportRequest.outputFolder = folder;
    // Without --out, the output goes to the template folder, and mkpath creates it, parents
    // included, when it is missing.
    if (folder.isEmpty()) {
        // The default folder is made on first use, as the desktop does.
        exportRequest.outputFolder = exportRequest.templateFolder;
        if (!QDir().mkpath(exportRequest.outputFolder))
            throw UsageError{QStringLiteral("le dossier « %1 » ne peut pas être créé").arg(exportRequest.outputFolder)};
    }
    // The overwrite question gets the same answer for any file name: the --overwrite flag.
    exportRequest.overwrite = [overwrite](const QString &) { return overwrite; };
    const reports::ExportResult r = reports::exportWorkbook(store, exportRequest);
    // NotOverwritten becomes a usage error naming the existing file. NothingToExport prints a null
    // file, zero sheets and a message, and still returns Ok. Cancelled and Written both go on to
    // the normal output.
    switch (r.status) {
    case reports::ExportResult::NotOverwritten:
        throw UsageError{QStringLiteral("le fichier « %1 » existe déjà (--overwrite pour le remplacer)").arg(r.file)};
    case reports::ExportResult::NothingToExport:
        cli::printJson(out, {{QStringLiteral("file"), QJsonValue()},
                             {QStringLiteral("sheets"), 0},
                             {QStringLiteral("message"), reports::nothingToExportText()}});
        return cli::Ok;
    case reports::ExportResult::Cancelled:
    case reports::ExportResult::Written:
        break;
    }
    // The result always carries the file, the sheet count and the template flag. "notices" is
    // added only when the export produced any.
    QJsonObject result{{QStringLiteral("file"), r.file}, {QStringLiteral("sheets"), r.sheets},
                       {QStringLiteral("template"), r.fromTemplate}};
    if (!r.notices.isEmpty())
        result.insert(QStringLiteral("notices"), QJsonArray::fromStringList(r.notices));
    cli::printJson(out, result);
    return cli::Ok;
}

} // namespace

int runWorkbookCommand(const QString &command, const QStringList &args, const QString &dbLocator, QTextStream &out,
                       QTextStream &err, bool &handled)
{
    Q_UNUSED(err);
    // handled comes from a single comparison, so any command other than "workbook" returns Ok at
    // once without touching the arguments.
    handled = command == QLatin1String("workbook");
    if (!handled)
        return cli::Ok;
    // A Refusal from the export becomes a usage error with the same message, like the other
    // command groups.
    try {
        return workbook(args, dbLocator, out);
    } catch (const Refusal &r) {
        throw UsageError{r.message()};
    }
}
