// Commands of the printed reports: a report of the catalogue written as a PDF
// file, without a display.
//   report N [--person CODE] [--from DATE --to DATE] [--week MONDAY]
//            [--authorisation CODE] [--detail] --pdf OUT.pdf
#include "cli/commands.h"

#include "reports/catalogue.h"
#include "reports/print/reportprint.h"
#include "store/store.h"

#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocale>
#include <QRegularExpression>

using namespace calvenor;
using calvenor::cli::UsageError;

namespace {

// Unlike cli::parseDate, the message names the option whose value was wrong.
QDate parseDate(const QString &option, const QString &text)
{
    static const QRegularExpression shape(QStringLiteral("^\\d{4}-\\d{2}-\\d{2}$"));
    const QDate d = shape.match(text).hasMatch() ? QDate::fromString(text, QStringLiteral("yyyy-MM-dd")) : QDate();
    if (!d.isValid())
        throw UsageError{QStringLiteral("%1 : date invalide « %2 » (attendu AAAA-MM-JJ)").arg(option, text)};
    return d;
}

qint64 parseKey(const QString &option, const QString &text)
{
    bool ok = false;
    // Not trimmed, unlike cli::parseKey: "--person ' 12'" is refused here.
    const qint64 key = text.toLongLong(&ok);
    if (!ok || key <= 0)
        throw UsageError{QStringLiteral("%1 : code invalide « %2 » (attendu un nombre entier positif)").arg(option, text)};
    return key;
}

// Builds the number list used in error messages from every catalogue entry, including reports
// marked unavailable.
QString numbersList()
{
    QStringList numbers;
    for (const reports::ReportInfo &r : reports::catalogue())
        numbers << QString::number(r.number);
    return numbers.join(QStringLiteral(", "));
}

int report(const QStringList &args, const QString &db, QTextStream &out)
{
    QString number;
    QString pdf;
    reports::ReportSelection selection;
    // Holds the option names seen, not their values, so --person is refused the second time even
    // with the same code.
    QStringList given; // each option once: a repeated one is a mistake, not the last word
    reports::ReportContext context;
    // The duplicate check runs before the missing-value check. The lambda advances i past the
    // value it returns.
    auto value = [&](int &i) {
        if (given.contains(args.at(i)))
            throw UsageError{QStringLiteral("%1 est donné deux fois").arg(args.at(i))};
        given << args.at(i);
        if (i + 1 >= args.size())
            throw UsageError{QStringLiteral("%1 attend une valeur").arg(args.at(i))};
        return args.at(++i);
    };
    // The first word that is not an option is the report number; any second such word is refused.
    for (int i = 0; i < args.size(); ++i) {
        const QString &a = args.at(i);
        if (a == QLatin1String("--pdf"))
            pdf = value(i);
        else if (a == QLatin1String("--person"))
            selection.person = parseKey(a, value(i));
        else if (a == QLatin1String("--authorisation"))
            selection.authorisation = parseKey(a, value(i));
        else if (a == QLatin1String("--from"))
            selection.from = parseDate(a, value(i));
        else if (a == QLatin1String("--to"))
            selection.to = parseDate(a, value(i));
        else if (a == QLatin1String("--week"))
            selection.week = parseDate(a, value(i));
        else if (a == QLatin1String("--detail"))
            context.detailFlag = QStringLiteral("1"); // report 23: each day under its week
        else if (number.isEmpty() && !a.startsWith(QLatin1String("--")))
            number = a;
        else
            throw UsageError{QStringLiteral("argument inattendu « %1 »").arg(a)};
    }
    if (number.isEmpty())
        throw UsageError{QStringLiteral("report attend le numéro du relevé (%1)").arg(numbersList())};
    bool ok = false;
    const int n = number.toInt(&ok);
    // A non-numeric word never reaches findReport.
    const reports::ReportInfo *info = ok ? reports::findReport(n) : nullptr;
    if (!info)
        throw UsageError{QStringLiteral("relevé inconnu « %1 » (relevés : %2)").arg(number, numbersList())};
    if (!info->available)
        throw UsageError{QStringLiteral("le relevé %1 (« %2 ») n'est pas encore disponible dans cette version").arg(n).arg(info->documentTitle)};
    // An option the report does not read is refused rather than ignored: a
    // register asked "--from" would otherwise print the whole register as if
    // it had been filtered.
    const auto takes = [&](const QString &option) {
        // Report 4 also accepts --person and --week without declaring them. --detail is accepted
        // only by report 23, and --pdf, like any option not listed here, is always accepted.
        const unsigned needs = info->needs;
        if (option == QLatin1String("--person"))
            return (needs & (reports::NeedsPerson | reports::NeedsAuthorisation)) != 0 || n == 4;
        if (option == QLatin1String("--from") || option == QLatin1String("--to"))
            return (needs & reports::NeedsPeriod) != 0;
        if (option == QLatin1String("--week"))
            return (needs & reports::NeedsWeek) != 0 || n == 4;
        if (option == QLatin1String("--authorisation"))
            return (needs & reports::NeedsAuthorisation) != 0;
        if (option == QLatin1String("--detail"))
            return n == 23;
        return true;
    };
    for (const QString &option : given)
        if (!takes(option))
            throw UsageError{QStringLiteral("le relevé %1 (« %2 ») ne prend pas l'option %3").arg(n).arg(info->documentTitle, option)};
    // --detail takes no value and so never enters given; it is checked here instead.
    if (context.detailFlag == QLatin1String("1") && !takes(QStringLiteral("--detail")))
        throw UsageError{QStringLiteral("le relevé %1 (« %2 ») ne prend pas l'option --detail").arg(n).arg(info->documentTitle)};
    if (pdf.isEmpty())
        throw UsageError{QStringLiteral("report attend --pdf FICHIER.pdf")};
    const QFileInfo target(pdf);
    // The target folder must already exist, and the target itself must not be a directory.
    if (!target.absoluteDir().exists())
        throw UsageError{QStringLiteral("dossier inexistant : %1").arg(target.absolutePath())};
    if (target.isDir())
        throw UsageError{QStringLiteral("« %1 » est un dossier").arg(pdf)};
    // Day 1 is Monday. For 2024-06-05 the message names the day in French ("mercredi").
    if (selection.week.isValid() && selection.week.dayOfWeek() != 1)
        throw UsageError{QStringLiteral("--week attend le lundi de la semaine (%1 est un %2)")
                             .arg(selection.week.toString(QStringLiteral("yyyy-MM-dd")), QLocale(QLocale::French).dayName(selection.week.dayOfWeek()))};
    // An equal --from and --to is allowed, which gives a one-day period.
    if (selection.from.isValid() && selection.to.isValid() && selection.to < selection.from)
        throw UsageError{QStringLiteral("--to précède --from")};
    // The hours statement also takes one week alone.
    const bool weekAsPeriod = n == 4 && selection.week.isValid() && !selection.from.isValid() && !selection.to.isValid();
    // For report 4, --week alone stands in for the period. Once --from or --to is given, both are
    // required.
    if ((info->needs & reports::NeedsPeriod) && !weekAsPeriod && (!selection.from.isValid() || !selection.to.isValid()))
        throw UsageError{QStringLiteral("le relevé %1 attend --from AAAA-MM-JJ --to AAAA-MM-JJ").arg(n)};
    if ((info->needs & reports::NeedsWeek) && !selection.week.isValid())
        throw UsageError{QStringLiteral("le relevé %1 attend --week LUNDI").arg(n)};
    Store store;
    // Opened only after every argument check, so a usage error never opens the database.
    cli::openDatabase(store, db);
    reports::Report r;
    try {
        r = reports::loadReport(store, n, selection, context);
    } catch (const Refusal &refusal) {
        throw UsageError{refusal.message()};
    }
    int pages = 0;
    try {
        pages = reports::writeReportPdf(r, target.absoluteFilePath());
    } catch (const StoreError &e) {
        // Only a file-writing failure becomes a usage error. Any other StoreError goes on to main
        // as a database failure.
        if (e.code() != ErrorCode::FileError)
            throw;
        throw UsageError{QStringLiteral("impossible d'écrire « %1 »").arg(target.absoluteFilePath())};
    }
    // Prints the absolute path, so a relative --pdf is reported as the file actually written.
    cli::printJson(out, {{QStringLiteral("pages"), pages}, {QStringLiteral("file"), target.absoluteFilePath()}});
    return cli::Ok;
}

} // namespace

QCoreApplication *cli::createApplication(int &argc, char **argv)
{
    // Reports are drawn with the fonts of the graphical library, which needs
    // an application of its kind; it never opens a window, so no display is
    // needed.
    bool drawing = false;
    // Walks argv the way main does: --db and its value are skipped, and the first other word
    // decides. "--db x.db report 1" draws, while "--help report" does not.
    for (int i = 1; i < argc; ++i) {
        const QByteArray a(argv[i]);
        if (a == "--db") {
            ++i;
            continue;
        }
        drawing = a == "report";
        break;
    }
    if (!drawing)
        return new QCoreApplication(argc, argv);
    // Must be set before QGuiApplication is built, because the platform plugin is chosen during
    // construction.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // Without a desktop session the toolkit warns about its runtime folder,
    // which a command line never uses: that warning says nothing to a script.
    static QtMessageHandler previous = nullptr;
    // previous is static so that the captureless lambda, which qInstallMessageHandler needs as a
    // plain function pointer, can still reach the handler it replaced.
    previous = qInstallMessageHandler([](QtMsgType type, const QMessageLogContext &context, const QString &message) {
        if (message.startsWith(QLatin1String("QStandardPaths: XDG_RUNTIME_DIR")))
            return;
        if (previous)
            previous(type, context, message);
    });
    return new QGuiApplication(argc, argv);
}

int runReportCommand(const QString &command, const QStringList &args, const QString &dbLocator, QTextStream &out,
                     QTextStream &err, bool &handled)
{
    // Set to true first; only "report" is handled here, and anything else falls through with
    // handled set to false.
    Q_UNUSED(err);
    handled = true;
    if (command == QLatin1String("report"))
        return report(args, dbLocator, out);
    handled = false;
    return cli::Ok;
}
