// Commands of the hours counts: the planned hours of all staff by sector over
// a period, one person's planned and actual hours over a period, and the
// recalculation of the totals of every week record.
#include "cli/commands.h"

#include "calendar/schoolcalendar.h"
#include "shell/refusal.h"
#include "store/store.h"
#include "tracking/daycount.h"
#include "tracking/recalculation.h"
#include "tracking/sectorcount.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>

#include <cmath>

using namespace calvenor;
using calvenor::cli::UsageError;

namespace {

using calvenor::cli::printJson;

// Hours summed from single-precision values, printed to the hundredth of a
// second's worth of precision they carry (no binary noise).
double hours(double value)
{
    // Rounds to six decimals: a sum of 37.50000190734863 gives 37500001.9 after multiplying,
    // rounds to 37500002, and prints as 37.500002.
    return std::round(value * 1e6) / 1e6;
}

std::pair<QDate, QDate> parsePeriod(const QString &fromText, const QString &toText)
{
    const QDate from = cli::parseDate(fromText);
    const QDate to = cli::parseDate(toText);
    // The period includes both ends; a single day, with from equal to to, is accepted.
    if (to < from)
        throw UsageError{tracking::reversedPeriodText(from, to)};
    return {from, to};
}

void openExisting(Store &store, const QString &db)
{
    cli::openDatabase(store, db);
}

int sectorCount(const QStringList &args, const QString &db, QTextStream &out)
{
    QStringList positional;
    bool geographic = false;
    // --geographic may appear anywhere and more than once. Any other word, including an unknown
    // "--" option, counts as a positional and fails on the count or on the date.
    for (const QString &a : args) {
        if (a == QLatin1String("--geographic"))
            geographic = true;
        else
            positional << a;
    }
    if (positional.size() != 2)
        throw UsageError{QStringLiteral("sector-count attend DEBUT FIN (AAAA-MM-JJ) [--geographic]")};
    const auto [from, to] = parsePeriod(positional.at(0), positional.at(1));
    Store store;
    openExisting(store, db);
    const tracking::SectorCount count = tracking::countSectors(
        store, geographic ? tracking::SectorGrouping::Geographic : tracking::SectorGrouping::Activity, from, to);
    QJsonArray sectors;
    // columns and columnTotals are read by the same index, one total per column.
    for (std::size_t i = 0; i < count.columns.size(); ++i) {
        const tracking::SectorColumn &c = count.columns[i];
        // A column without a number is printed with a JSON null number.
        sectors.append(QJsonObject{{QStringLiteral("number"), c.number ? QJsonValue(double(*c.number)) : QJsonValue()},
                                   {QStringLiteral("name"), c.name},
                                   {QStringLiteral("hours"), hours(count.columnTotals[i])}});
    }
    printJson(out, {{QStringLiteral("sectors"), sectors}, {QStringLiteral("total"), hours(count.total)}});
    return cli::Ok;
}

int actualCount(const QStringList &args, const QString &db, QTextStream &out)
{
    if (args.size() != 3)
        throw UsageError{QStringLiteral("actual-count attend CODE DEBUT FIN (AAAA-MM-JJ)")};
    bool ok = false;
    // The code is parsed here rather than through parseKey; zero, negative and non-numeric codes
    // are refused with exit 2.
    const qint64 person = args.at(0).toLongLong(&ok);
    if (!ok || person <= 0)
        throw UsageError{QStringLiteral("code de personne invalide « %1 » : attendu un nombre entier positif").arg(args.at(0))};
    const auto [from, to] = parsePeriod(args.at(1), args.at(2));
    Store store;
    openExisting(store, db);
    // The count covers from to to, both included, for one person; the difference comes from the
    // count itself.
    const tracking::DayByDayCount count = tracking::Affiche_decompte_heure(store, person, from, to);
    printJson(out, {{QStringLiteral("planned"), hours(count.planned())},
                    {QStringLiteral("actual"), hours(count.actual())},
                    {QStringLiteral("difference"), hours(count.difference())},
                    {QStringLiteral("last_day_entered"), count.lastDayEntered
                                                             ? QJsonValue(count.lastDayEntered->toString(QStringLiteral("yyyy-MM-dd")))
                                                             : QJsonValue()}});
    return cli::Ok;
}

int recalculate(const QStringList &args, const QString &db, QTextStream &out)
{
    if (!args.isEmpty())
        throw UsageError{QStringLiteral("recalculate-theoretical n'attend aucun argument")};
    Store store;
    openExisting(store, db);
    // The school year of the stored calendar selects which week records are recalculated.
    const int schoolYear = calendar::SchoolCalendar::load(store)->schoolYear();
    const tracking::RecalculationResult r = tracking::Recalcul_heure_theorique(store, schoolYear);
    // The printed counters are the ones Recalcul_heure_theorique returns, each under its own key.
    printJson(out, {{QStringLiteral("records"), r.records},
                    {QStringLiteral("dated"), r.dated},
                    {QStringLiteral("deleted"), r.deleted},
                    {QStringLiteral("totals"), r.totals},
                    {QStringLiteral("theoretical"), r.theoretical}});
    return cli::Ok;
}

} // namespace

int runCountCommand(const QString &command, const QStringList &args, const QString &dbLocator, QTextStream &out,
                    QTextStream &err, bool &handled)
{
    Q_UNUSED(err);
    handled = true;
    try {
        if (command == QLatin1String("sector-count"))
            return sectorCount(args, dbLocator, out);
        if (command == QLatin1String("actual-count"))
            return actualCount(args, dbLocator, out);
        if (command == QLatin1String("recalculate-theoretical"))
            return recalculate(args, dbLocator, out);
    } catch (const Refusal &r) {
        // A Refusal from any of the three commands becomes a UsageError, so it ends with exit 2.
        throw UsageError{r.message()};
    }
    // An unknown name returns Ok with handled false, for the caller to try another group.
    handled = false;
    return cli::Ok;
}
