// Commands of the calendar rules: the school calendar, the classification of
// a person's day, the public holidays of the staff, the theoretical hours and
// the annual hour count of a person, and the demonstration school.
#include "cli/commands.h"

#include "calendar/classification.h"
#include "demo/demo.h"
#include "calendar/personyear.h"
#include "calendar/publicholidays.h"
#include "calendar/schoolcalendar.h"
#include "calendar/theoretical.h"
#include "store/database.h"
#include "store/schema.h"
#include "store/store.h"

#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>

#include <charconv>

using namespace calvenor;
using namespace calvenor::calendar;
using calvenor::cli::UsageError;

namespace {

using calvenor::cli::printJson;

// Single-precision hours written as the shortest text that reads back as the
// same single value (5.6, not 5.599999904632568).
double jsonSingle(float value)
{
    // 64 characters is more than any float needs in its shortest form.
    char buffer[64];
    // Without a format, std::to_chars writes the shortest text that reads back as the same float.
    // Parsing that text as a double gives 5.6 for 5.6f, where widening the float directly would
    // give 5.599999904632568.
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    return QByteArray(buffer, int(result.ptr - buffer)).toDouble();
}

qint64 parseCode(const QString &text)
{
    // parseKey refuses anything but a positive whole number, with "code de personne" in its
    // message.
    return cli::parseKey(text, QStringLiteral("code de personne"));
}

void requireCount(const QString &command, const QStringList &args, int count, const QString &usage)
{
    // The argument count must match exactly; the usage text names what was expected.
    if (args.size() != count)
        throw UsageError{QStringLiteral("%1 attend %2").arg(command, usage)};
}

// Only a database of the program, at this program's schema version, is
// opened: another program's file is refused before anything is read or written.
void openExisting(Store &store, const QString &db)
{
    // The default CurrentOnly applies: every calendar command needs a database at this program's
    // version.
    cli::openDatabase(store, db);
}

PersonYear personYear(Store &store, qint64 code, YearParts parts)
{
    // The school calendar is loaded again on each call. `parts` chooses how much of the year is
    // read: Days for day and theoretical, Everything for hour-count. An empty result means the
    // code matches no person and is refused with exit 2.
    std::optional<PersonYear> year = loadPersonYear(store, code, SchoolCalendar::load(store), parts);
    if (!year)
        throw UsageError{QStringLiteral("personne inconnue : %1").arg(code)};
    return std::move(*year);
}

bool personExists(Store &store, qint64 code)
{
    // Store::q quotes the table and column names, which contain spaces. The code is bound as a
    // parameter, and any count above zero counts as present.
    return store.scalar(QStringLiteral("SELECT count(*) FROM %1 WHERE %2 = ?")
                            .arg(Store::q(QStringLiteral("Personnel")), Store::q(QStringLiteral("Code personnel"))),
                        {code})
               .toLongLong()
        > 0;
}

int schoolHoliday(const QStringList &args, const QString &db, QTextStream &out)
{
    requireCount(QStringLiteral("school-holiday"), args, 1, QStringLiteral("une date AAAA-MM-JJ"));
    const QDate date = cli::parseDate(args.at(0));
    Store store;
    openExisting(store, db);
    // The answer is only whether the date falls in a school holiday according to the stored
    // calendar.
    printJson(out, {{QStringLiteral("holiday"), SchoolCalendar::load(store)->Test_vacance(date)}});
    return cli::Ok;
}

int day(const QStringList &args, const QString &db, QTextStream &out)
{
    requireCount(QStringLiteral("day"), args, 2, QStringLiteral("un code de personne et une date AAAA-MM-JJ"));
    const qint64 code = parseCode(args.at(0));
    const QDate date = cli::parseDate(args.at(1));
    Store store;
    openExisting(store, db);
    // The type, hours, description and work flag of the day come from Recherche_type_journee on
    // the person's year. The hours pass through jsonSingle.
    const DayClass d = Recherche_type_journee(personYear(store, code, YearParts::Days), date);
    printJson(out, {{QStringLiteral("type"), d.type},
                    {QStringLiteral("hours"), jsonSingle(d.hours)},
                    {QStringLiteral("description"), d.description},
                    {QStringLiteral("work"), d.work}});
    return cli::Ok;
}

int createPublicHolidays(const QStringList &args, const QString &db, QTextStream &out)
{
    qint64 code = 0;
    bool replace = false;
    // --replace may be repeated. --person is accepted once: while code is still 0 and a value
    // follows. A second --person, or one with no value, falls to the refusal.
    for (int i = 0; i < args.size(); ++i) {
        if (args.at(i) == QLatin1String("--replace")) {
            replace = true;
        } else if (args.at(i) == QLatin1String("--person") && i + 1 < args.size() && code == 0) {
            code = parseCode(args.at(++i));
        } else {
            throw UsageError{QStringLiteral("create-public-holidays attend [--person CODE] [--replace], pas « %1 »").arg(args.at(i))};
        }
    }
    Store store;
    openExisting(store, db);
    // Without --person, code stays 0 and is passed to Creation_jour_ferie as 0. A named person
    // must exist, or nothing is created.
    if (code != 0 && !personExists(store, code))
        throw UsageError{QStringLiteral("personne inconnue : %1").arg(code)};
    const int created = Creation_jour_ferie(store, code, replace);
    printJson(out, {{QStringLiteral("created"), created}});
    return cli::Ok;
}

int theoretical(const QStringList &args, const QString &db, QTextStream &out)
{
    requireCount(QStringLiteral("theoretical"), args, 1, QStringLiteral("un code de personne"));
    const qint64 code = parseCode(args.at(0));
    Store store;
    openExisting(store, db);
    const PersonYear year = personYear(store, code, YearParts::Days);
    const StaffMember &p = year.person;
    // Only fields of the person record feed the calculation; the day data loaded with the year is
    // not passed.
    const TheoreticalHours r = Calcul_heures_annuelle_theorique(p.titulaire, p.dureeJourContractuel, p.quotite,
                                                                p.totalTempsTravailAnnuel, p.debut, p.fin, p.nbreJourCongeMois);
    // The three results R0, R1 and R2 are printed to float precision through jsonSingle.
    printJson(out, {{QStringLiteral("R0"), jsonSingle(r.R0)}, {QStringLiteral("R1"), jsonSingle(r.R1)}, {QStringLiteral("R2"), jsonSingle(r.R2)}});
    return cli::Ok;
}

int hourCount(const QStringList &args, const QString &db, QTextStream &out)
{
    requireCount(QStringLiteral("hour-count"), args, 1, QStringLiteral("un code de personne"));
    const qint64 code = parseCode(args.at(0));
    Store store;
    openExisting(store, db);
    const PersonYear year = personYear(store, code, YearParts::Everything);
    // The calendar settings are loaded on their own and given to the count together with the
    // person's full year.
    const HourCount c = Horaire_annuel_decompte_heure(year, CalendarSettings::load(store));
    QJsonArray months;
    // Each month becomes an array of its four counters, in the order m[0] to m[3].
    for (const auto &m : c.days.byMonth)
        months.append(QJsonArray{m[0], m[1], m[2], m[3]});
    QJsonObject o{
        {QStringLiteral("Compteur_heure_en_presence_eleve"), jsonSingle(c.Compteur_heure_en_presence_eleve)},
        {QStringLiteral("Compteur_heure_permanence"), jsonSingle(c.Compteur_heure_permanence)},
        {QStringLiteral("Compteur_jour_ferie"), jsonSingle(c.Compteur_jour_ferie)},
        {QStringLiteral("Compteur_ajustement_particulier"), jsonSingle(c.Compteur_ajustement_particulier)},
        {QStringLiteral("Compteur_total_heure"), jsonSingle(c.Compteur_total_heure)},
        {QStringLiteral("Compteur_total_theorique"), jsonSingle(c.Compteur_total_theorique)},
        {QStringLiteral("Compteur_difference_theorique"), jsonSingle(c.Compteur_difference_theorique)},
        {QStringLiteral("Compteur_heure_realise"), jsonSingle(c.Compteur_heure_realise)},
        {QStringLiteral("Compteur_heure_avenir_eleve"), jsonSingle(c.Compteur_heure_avenir_eleve)},
        {QStringLiteral("Compteur_heure_avenir_permanence"), jsonSingle(c.Compteur_heure_avenir_permanence)},
        {QStringLiteral("Compteur_heure_avenir_ferie"), jsonSingle(c.Compteur_heure_avenir_ferie)},
        {QStringLiteral("Compteur_total_realise"), jsonSingle(c.Compteur_total_realise)},
        {QStringLiteral("Compteur_difference_realise"), jsonSingle(c.Compteur_difference_realise)},
        {QStringLiteral("rtt_surplus"), jsonSingle(c.rttSurplus)},
        {QStringLiteral("school_days"), c.schoolDays},
        {QStringLiteral("permanence_count"), c.permanenceCount},
        {QStringLiteral("permanence_days"), c.days.permanenceDays},
        {QStringLiteral("holiday_days"), c.days.holidayDays},
        {QStringLiteral("rtt_days"), c.days.rttDays},
        {QStringLiteral("working_days"), c.days.workingDays},
        {QStringLiteral("public_holiday_days"), c.days.publicHolidayDays},
        {QStringLiteral("days_by_month"), months},
        {QStringLiteral("difference_text"), c.differenceText()},
        {QStringLiteral("period_start"), c.S.toString(QStringLiteral("yyyy-MM-dd"))},
        {QStringLiteral("period_end"), c.E.toString(QStringLiteral("yyyy-MM-dd"))},
    };
    // The two explanatory texts are added only when the count produced them, so their keys may be
    // absent.
    if (!c.rttEstimateText.isEmpty())
        o.insert(QStringLiteral("rtt_estimate_text"), c.rttEstimateText);
    if (!c.leaveDaysText.isEmpty())
        o.insert(QStringLiteral("leave_days_text"), c.leaveDaysText);
    printJson(out, o);
    return cli::Ok;
}

int demoCommand(const QStringList &args, const QString &db, QTextStream &out)
{
    demo::DemoOptions options;
    QStringList seen; // each option once: a repeated one is a mistake, not the last word
    for (int i = 0; i < args.size(); ++i) {
        bool ok = false;
        // Only option names are recorded: values are skipped by ++i before the next turn. So
        // "--persons 5 --seed 5" passes, while a second "--seed" is refused.
        if (seen.contains(args.at(i)))
            throw UsageError{QStringLiteral("demo : option « %1 » donnée deux fois").arg(args.at(i))};
        seen << args.at(i);
        if (args.at(i) == QLatin1String("--persons") && i + 1 < args.size()) {
            options.persons = args.at(++i).toInt(&ok);
            // Persons must be between 1 and 100000 inclusive.
            if (!ok || options.persons < 1 || options.persons > 100000)
                throw UsageError{QStringLiteral("nombre de personnes invalide « %1 » (1 à 100000)").arg(args.at(i))};
        } else if (args.at(i) == QLatin1String("--seed") && i + 1 < args.size()) {
            options.seed = args.at(++i).toULongLong(&ok);
            if (!ok)
                throw UsageError{QStringLiteral("graine invalide « %1 » : attendu un nombre entier positif").arg(args.at(i))};
        } else {
            throw UsageError{QStringLiteral("demo attend [--persons N] [--seed S], pas « %1 »").arg(args.at(i))};
        }
    }
    if (db.isEmpty())
        throw UsageError{QStringLiteral("demo demande --db FICHIER")};
    // A new file may only go into a folder that already exists.
    cli::requireExistingFolder(db);
    const ConnectionConfig config = ConnectionConfig::fromLocator(db);
    demo::DemoSummary summary;
    // A new database: the schema and the whole school are built together and
    // put in place at once. When a database is already there (made before, or
    // by another command meanwhile), the school goes into it only if it is
    // the program's and has no staff yet.
    bool created = false;
    try {
        createNewDatabase(config, [&](Store &store) {
            schema::createDatabase(store, options.today);
            summary = demo::generateDemoSchool(store, options);
        });
        // Set only when createNewDatabase returned without throwing; the school summary was then
        // filled inside its callback.
        created = true;
    } catch (const StoreError &e) {
        // Only DatabaseExists leads to filling the database that is already there; any other
        // failure ends the command.
        if (e.code() != ErrorCode::DatabaseExists)
            throw;
    }
    if (!created) {
        Store store;
        openExisting(store, db);
        // The check and the school in one piece of work: two demo commands
        // at once make one school.
        Transaction work(store);
        // The lock is taken inside the transaction, before staff are counted. Two demo commands
        // therefore cannot both find zero staff and both generate a school.
        store.lockForCheck(QStringLiteral("Calvenor:demo"));
        const qint64 staff = store.scalar(QStringLiteral("SELECT count(*) FROM %1").arg(Store::q(QStringLiteral("Personnel")))).toLongLong();
        // Any staff at all refuses the demonstration; the refusal is thrown before commit.
        if (staff > 0)
            throw UsageError{QStringLiteral("la base %1 contient déjà du personnel : la démonstration demande une base neuve").arg(config.describe())};
        summary = demo::generateDemoSchool(store, options);
        // The school is committed only after it has been generated completely in this transaction.
        work.commit();
    }
    printJson(out, {{QStringLiteral("school_year"), summary.schoolYear},
                    {QStringLiteral("persons"), summary.persons},
                    {QStringLiteral("templates"), summary.templates},
                    {QStringLiteral("annual_weeks"), summary.annualWeeks},
                    {QStringLiteral("public_holidays"), summary.publicHolidays},
                    {QStringLiteral("rtt_days"), summary.rttDays},
                    {QStringLiteral("leave_days"), summary.leaveDays},
                    {QStringLiteral("modified_weeks"), summary.modifiedWeeks},
                    {QStringLiteral("permanence_days"), summary.permanenceDays},
                    {QStringLiteral("absences"), summary.absences},
                    {QStringLiteral("authorisations"), summary.authorisations},
                    {QStringLiteral("trainings"), summary.trainings},
                    {QStringLiteral("on_call_days"), summary.onCallDays},
                    {QStringLiteral("actual_weeks"), summary.actualWeeks}});
    return cli::Ok;
}

} // namespace

int runCalendarCommand(const QString &command, const QStringList &args, const QString &dbLocator, QTextStream &out,
                       QTextStream &, bool &handled)
{
    // The calendar commands are not wrapped in a catch here: every refusal reaches the caller as
    // thrown, and err is not used.
    handled = true;
    if (command == QLatin1String("school-holiday"))
        return schoolHoliday(args, dbLocator, out);
    if (command == QLatin1String("day"))
        return day(args, dbLocator, out);
    if (command == QLatin1String("create-public-holidays"))
        return createPublicHolidays(args, dbLocator, out);
    if (command == QLatin1String("theoretical"))
        return theoretical(args, dbLocator, out);
    if (command == QLatin1String("hour-count"))
        return hourCount(args, dbLocator, out);
    if (command == QLatin1String("demo"))
        return demoCommand(args, dbLocator, out);
    // An unknown name returns Ok with handled false, for the caller to try another group.
    handled = false;
    return cli::Ok;
}
