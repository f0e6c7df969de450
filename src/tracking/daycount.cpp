/*
 * Builds, for one person and period, the day-by-day comparison of planned and actually worked
 * hours, and the monthly calendar summary drawn from it. plannedDay classifies each date from the
 * person's year as activities, permanence, holiday, RTT or nothing. readActualHours sums the
 * weighted working detail rows per person and day, using one week record per person and Monday.
 * countDays walks the dates in order and pairs the planned and actual values into CountedDay
 * lines. Affiche_decompte_heure chains loading, reading and counting for one person. calendarCount
 * splits the result by month into planned, entered and remaining hours, which missing and forecast
 * combine with the person's yearly figures.
 */
#include "tracking/daycount.h"

#include "store/timevalues.h"
#include "shell/refusal.h"
#include "store/store.h"

#include <QLocale>
#include <QSqlQuery>

#include <algorithm>
#include <cmath>

namespace calvenor::tracking {

namespace daytype = calendar::daytype;

namespace {

QString q(const QString &name)
{
    // Quotes the table and column names used in the SQL of this file.
    return Store::q(name);
}

QString dateText(const QDate &d)
{
    // Two-digit day and month, so dates read like 05/09/2024 in the refusal texts.
    return d.toString(QStringLiteral("dd/MM/yyyy"));
}

} // namespace

// ---------------------------------------------------------------------------
// The planned day

PlannedDay plannedDay(const PlanningWindow &window, const PlannedPerson &person, const QDate &date, bool withActivities)
{
    PlannedDay p;
    // Absence, training and authorisation days still take the Activities kind, so their planned
    // activities are counted like an ordinary day's.
    p.day = calendar::Recherche_type_journee(person.year, date);
    switch (p.day.type) {
    case daytype::Ordinaire:
    case daytype::Absence:
    case daytype::Formation:
    case daytype::Autorisation:
        p.kind = PlannedDay::Activities;
        break;
    case daytype::Ferie:
        // A public holiday that does not count as work is an ordinary day.
        p.kind = p.day.work ? PlannedDay::Holiday : PlannedDay::Activities;
        break;
    case daytype::FerieVacances:
        p.kind = PlannedDay::Holiday;
        break;
    case daytype::Permanence:
        p.kind = PlannedDay::Permanence;
        // May yield nothing, in which case countDays counts 0 planned hours for that day.
        p.permanence = person.year.permanenceOn(date);
        break;
    case daytype::Rtt:
        p.kind = PlannedDay::Rtt;
        break;
    // Any other day type yields None, which countDays keeps only when hours were entered that day.
    default:
        p.kind = PlannedDay::None;
        break;
    }
    // Activities are looked up only for the Activities kind, and only when withActivities is set.
    if (p.kind == PlannedDay::Activities && withActivities)
        p.activities = plannedActivities(window, person, date);
    return p;
}

// ---------------------------------------------------------------------------
// Hours worked

const ActualPerson *ActualHours::person(qint64 code) const
{
    // Gives nullptr when no week record was read for the code.
    const auto it = persons.find(code);
    return it == persons.end() ? nullptr : &it->second;
}

ActualHours readActualHours(Store &store, const QDate &first, const QDate &last, std::optional<qint64> person)
{
    ActualHours actual;
    actual.first = first;
    actual.last = last;
    // An invalid or reversed period returns an empty result that still carries both bounds.
    if (!first.isValid() || !last.isValid() || last < first)
        return actual;
    // The lower bound is the Monday of first's week, so a record that starts before first but
    // covers it is included. If first is a Wednesday, the record starting two days earlier is
    // read.
    QVariantList values{mondayOf(first), last};
    QString andPerson;
    if (person) {
        andPerson = QStringLiteral(" AND h.%1 = ?").arg(q(QStringLiteral("Code personnel")));
        values << *person;
    }

    // The week records of the weeks of the period: the first by key of each
    // person and Monday receives the hours of that week.
    std::unordered_map<qint64, std::pair<qint64, QDate>> chosen; // record -> (person, Monday)
    {
        QSqlQuery row = store.select(QStringLiteral("SELECT h.%1, h.%2, h.%3 FROM %4 h WHERE h.%3 BETWEEN ? AND ?%5 ORDER BY h.%1")
                                         .arg(q(QStringLiteral("Numero horaire")), q(QStringLiteral("Code personnel")),
                                              q(QStringLiteral("date_debut")), q(QStringLiteral("Horaire_reel")), andPerson),
                                     values);
        // Rows come in key order, so the first record per person and Monday is kept and later
        // duplicates are skipped.
        std::unordered_map<qint64, std::vector<qint64>> seen; // person -> julian Mondays taken
        while (row.next()) {
            const QDate monday = Store::date(row.value(2));
            if (!monday.isValid())
                continue;
            const qint64 code = row.value(1).toLongLong();
            std::vector<qint64> &taken = seen[code];
            if (std::find(taken.begin(), taken.end(), monday.toJulianDay()) != taken.end())
                continue;
            taken.push_back(monday.toJulianDay());
            chosen.emplace(row.value(0).toLongLong(), std::make_pair(code, monday));
            actual.persons[code].mondays.push_back(monday);
        }
    }
    // Sorted so that countDays can take the last Monday that overlaps the period as the latest
    // one.
    for (auto &[code, p] : actual.persons)
        std::sort(p.mondays.begin(), p.mondays.end());
    // No record chosen means no person either, so the detail query is skipped.
    if (chosen.empty())
        return actual;

    // Their working rows of the period's dates, weighted; a row counts for the
    // record of its own week only.
    QVariantList detailValues{mondayOf(first), last, first, last, true};
    if (person)
        detailValues << *person;
    // Placeholders bind in this order: record Mondays, detail days within the period, the
    // working-time flag true, then the optional person.
    QSqlQuery row = store.select(
        QStringLiteral("SELECT d.%1, d.%2, d.%3, d.%4 FROM %5 d JOIN %6 h ON h.%1 = d.%1"
                       " WHERE h.%7 BETWEEN ? AND ? AND d.%2 BETWEEN ? AND ? AND d.%8 = ?%9")
            .arg(q(QStringLiteral("Numero horaire")), q(QStringLiteral("Jour")), q(QStringLiteral("Duree")),
                 q(QStringLiteral("Majoration")), q(QStringLiteral("Detail_horaire_reel")), q(QStringLiteral("Horaire_reel")),
                 q(QStringLiteral("date_debut")), q(QStringLiteral("Temps_travail")), andPerson),
        detailValues);
    std::unordered_map<qint64, std::unordered_map<qint64, double>> sums; // person -> day -> sum
    while (row.next()) {
        const auto it = chosen.find(row.value(0).toLongLong());
        if (it == chosen.end())
            continue;
        const QDate day = Store::date(row.value(1));
        // A row dated outside its record's week counts for nothing, even when it falls inside the
        // period.
        if (!day.isValid() || mondayOf(day) != it->second.second)
            continue;
        // A null Majoration counts as 1. Sums are kept in double and stored per Julian day.
        const double factor = row.value(3).isNull() ? 1.0 : double(Store::single(row.value(3)));
        sums[it->second.first][day.toJulianDay()] += double(Store::single(row.value(2))) * factor;
    }
    // Persons whose records have no qualifying row keep an empty hours map.
    for (auto &[code, days] : sums)
        actual.persons[code].hours = std::move(days);
    return actual;
}

// ---------------------------------------------------------------------------
// The day-by-day count

QString dayKindText(DayKind kind)
{
    // Travail and Worked lines both display as "Travail".
    switch (kind) {
    case DayKind::Permanence:
        return QStringLiteral("Permanence");
    case DayKind::Ferie:
        return QStringLiteral("Ferié");
    case DayKind::Rtt:
        return QStringLiteral("Rtt");
    case DayKind::Travail:
    case DayKind::Worked:
        break;
    }
    return QStringLiteral("Travail");
}

double DayByDayCount::planned() const
{
    // Adds the float hours in double precision.
    double sum = 0;
    for (const CountedDay &d : days)
        sum += double(d.planned);
    return sum;
}

double DayByDayCount::actual() const
{
    double sum = 0;
    for (const CountedDay &d : days)
        sum += double(d.actual);
    return sum;
}

const CountedDay *DayByDayCount::on(const QDate &day) const
{
    // The binary search needs days sorted by date, which countDays ensures by appending in
    // increasing date order.
    const auto it = std::lower_bound(days.begin(), days.end(), day, [](const CountedDay &d, const QDate &x) { return d.day < x; });
    return it != days.end() && it->day == day ? &*it : nullptr;
}

namespace {

// The hours of the person's counted holiday row on the date (the first by
// key), or nothing.
std::optional<float> countedHolidayHours(const calendar::PersonYear &year, const QDate &date)
{
    // The first counted row for the date wins. Without a duration it gives 0 hours, which still
    // produces a Ferie line.
    for (const calendar::PersonalHoliday &h : year.holidays)
        if (h.date == date && h.counted())
            return h.hasDuree ? h.duree : 0.0f;
    return std::nullopt;
}

} // namespace

DayByDayCount countDays(const PlanningWindow &window, const PlannedPerson &person, const ActualHours &actual,
                        const QDate &from, const QDate &to)
{
    DayByDayCount count;
    count.person = person.year.person.code;
    count.from = from;
    count.to = to;
    // An invalid or reversed range gives a count with no days and no last day entered.
    if (!from.isValid() || !to.isValid() || to < from)
        return count;
    const ActualPerson *worked = actual.person(count.person);
    std::optional<QDate> latestMonday;
    if (worked)
        for (const QDate &monday : worked->mondays)
            if (monday.addDays(6) >= from && monday <= to)
                latestMonday = monday; // in order: the last one wins
    // The last entered day is the Sunday of the latest overlapping week, so it can fall after
    // `to`.
    if (latestMonday)
        count.lastDayEntered = latestMonday->addDays(6);

    // Visits every date from `from` to `to` inclusive, once each.
    for (QDate d = from; d <= to; d = d.addDays(1)) {
        float done = 0;
        if (worked) {
            const auto it = worked->hours.find(d.toJulianDay());
            if (it != worked->hours.end())
                done = float(it->second);
        }
        const PlannedDay planned = plannedDay(window, person, d);
        std::optional<CountedDay> line;
        switch (planned.kind) {
        case PlannedDay::Activities: {
            double sum = 0;
            // Only working-time activities count, each weighted by its factor: 3 hours at 1.5
            // counts as 4.5.
            for (const weeks::Activity *a : planned.activities.activities)
                if (a->workTime)
                    sum += double(a->duration) * double(a->factor);
            line = CountedDay{d, float(sum), done, DayKind::Travail};
            break;
        }
        case PlannedDay::Permanence:
            line = CountedDay{d, planned.permanence ? planned.permanence->nombreHeures : 0.0f, done, DayKind::Permanence};
            break;
        case PlannedDay::Holiday:
            // A holiday without a counted row gives no planned line.
            if (const std::optional<float> hours = countedHolidayHours(person.year, d))
                line = CountedDay{d, *hours, done, DayKind::Ferie};
            break;
        case PlannedDay::Rtt:
            // An RTT day always plans 0 hours but keeps its line and its entered hours.
            line = CountedDay{d, 0.0f, done, DayKind::Rtt};
            break;
        case PlannedDay::None:
            break;
        }
        // Hours worked on a day without a planned line still count.
        if (!line && done != 0.0f)
            line = CountedDay{d, 0.0f, done, DayKind::Worked};
        if (line)
            count.days.push_back(*line);
    }
    return count;
}

QString countRefusalTitle()
{
    return QStringLiteral("Décompte des heures");
}

QString unknownPersonText(qint64 code)
{
    return QStringLiteral("La personne n°%1 n'existe pas.").arg(code);
}

QString reversedPeriodText(const QDate &from, const QDate &to)
{
    return QStringLiteral("La fin de la période (%1) précède son début (%2).").arg(dateText(to), dateText(from));
}

DayByDayCount Affiche_decompte_heure(Store &store, qint64 person, const QDate &from, const QDate &to)
{
    // Refused before anything is loaded. The message shows both bounds, including when one of them
    // is invalid.
    if (!from.isValid() || !to.isValid() || to < from)
        throw Refusal(countRefusalTitle(), reversedPeriodText(from, to));
    const PlanningWindow window = loadPlanning(store, from, to, person, calendar::SchoolCalendar::load(store));
    const PlannedPerson *p = window.person(person);
    if (!p)
        throw Refusal(countRefusalTitle(), unknownPersonText(person));
    // The actual hours are read for the same person and range as the planning.
    return countDays(window, *p, readActualHours(store, from, to, person), from, to);
}

// ---------------------------------------------------------------------------
// The person

std::optional<CountedPerson> readCountedPerson(Store &store, qint64 code)
{
    QSqlQuery row = store.select(
        QStringLiteral("SELECT %1 FROM %2 WHERE %3 = ?")
            .arg(quotedList({QStringLiteral("Code personnel"), QStringLiteral("Nom"), QStringLiteral("Prénom"), QStringLiteral("Debut"),
                             QStringLiteral("Fin"), QStringLiteral("Titulaire"), QStringLiteral("Horaire fixe"), QStringLiteral("Quotité"),
                             QStringLiteral("Total_temps_travail_annuel"), QStringLiteral("duree_jour_contractuel"),
                             QStringLiteral("Nbre_jour_conge_mois"), QStringLiteral("Total_heure_theorique"),
                             QStringLiteral("Heure libre"), QStringLiteral("Libelle libre"), QStringLiteral("Id_categorie")}),
                 q(QStringLiteral("Personnel")), q(QStringLiteral("Code personnel"))),
        {code});
    if (!row.next())
        return std::nullopt;
    CountedPerson p;
    p.code = row.value(0).toLongLong();
    p.nom = Store::text(row.value(1));
    p.prenom = Store::text(row.value(2));
    p.debut = Store::date(row.value(3));
    p.fin = Store::date(row.value(4));
    p.titulaire = Store::boolean(row.value(5));
    p.fixedHours = Store::boolean(row.value(6));
    // A null Quotité means a full share, 1.0. The other figures go through Store::single whatever
    // their value.
    p.quotite = row.value(7).isNull() ? 1.0f : Store::single(row.value(7));
    p.totalTempsTravailAnnuel = Store::single(row.value(8));
    p.dureeJourContractuel = Store::single(row.value(9));
    p.nbreJourCongeMois = Store::single(row.value(10));
    p.totalHeureTheorique = Store::single(row.value(11));
    p.heureLibre = Store::single(row.value(12));
    p.libelleLibre = Store::text(row.value(13));
    p.category = row.value(14).toLongLong();
    return p;
}

std::pair<QDate, QDate> contractPeriod(const CountedPerson &person, int schoolYear)
{
    // A missing contract bound falls back to the school year, from 1 September of schoolYear to 31
    // August of the next year.
    const QDate from = person.debut.isValid() ? person.debut : QDate(schoolYear, 9, 1);
    const QDate to = person.fin.isValid() ? person.fin : QDate(schoolYear + 1, 8, 31);
    return {from, to};
}

// ---------------------------------------------------------------------------
// The calendar count

int CalendarCount::monthOf(const QDate &day) const
{
    // Linear search over the months. It returns -1 for a day outside them.
    for (std::size_t i = 0; i < months.size(); ++i)
        if (months[i].year == day.year() && months[i].month == day.month())
            return int(i);
    return -1;
}

CalendarCell CalendarCount::cell(const QDate &day) const
{
    CalendarCell c;
    const CountedDay *d = count.on(day);
    if (!d)
        return c;
    c.line = true;
    c.kind = d->kind;
    // Entered hours are shown only when the option is on and the day is on or before the last
    // entered day. Otherwise the planned hours are shown.
    c.showsActual = showActual && count.lastDayEntered && day <= *count.lastDayEntered;
    c.hours = c.showsActual ? d->actual : d->planned;
    return c;
}

double CalendarCount::missing() const
{
    // B is the hours entered and C the planned hours still to come. With a theoretical 1600, B
    // 900, C 650 and free hours 20, this gives 700 − 670 = 30.
    return (double(person.totalHeureTheorique) - B) - (C + double(person.heureLibre));
}

QString CalendarCount::missingCaption() const
{
    // Exactly zero reads as "Heures en trop".
    return missing() > 0 ? QStringLiteral("Heures manquantes") : QStringLiteral("Heures en trop");
}

double CalendarCount::forecast() const
{
    // The hours expected by the end of the period. With the figures above it gives 900 + 650 + 20
    // = 1570.
    return B + C + double(person.heureLibre);
}

CalendarCount calendarCount(const CountedPerson &person, DayByDayCount count, bool showActual)
{
    CalendarCount c;
    c.person = person;
    c.count = std::move(count);
    c.showActual = showActual;
    const QDate from = c.count.from;
    const QDate to = c.count.to;
    if (from.isValid() && to.isValid() && from <= to)
        for (QDate m(from.year(), from.month(), 1); m <= to; m = m.addMonths(1))
            c.months.push_back({m.year(), m.month()});
    for (const CountedDay &d : c.count.days) {
        const int i = c.monthOf(d.day);
        if (i < 0)
            continue;
        CalendarMonth &m = c.months[std::size_t(i)];
        // A takes every planned value. Each line then adds to exactly one of B or C, according to
        // whether its cell shows the entered hours.
        m.A += double(d.planned);
        if (c.cell(d.day).showsActual)
            m.B += double(d.actual);
        else
            m.C += double(d.planned);
    }
    // The totals are the sums of the monthly figures.
    for (const CalendarMonth &m : c.months) {
        c.A += m.A;
        c.B += m.B;
        c.C += m.C;
    }
    return c;
}

QString calendarTitle(const CountedPerson &person, const QDate &from, const QDate &to)
{
    return QStringLiteral("Décompte des heures pour %1 du %2 au %3").arg(person.name(), dateText(from), dateText(to));
}

QString calendarSecondLine(const CountedPerson &p)
{
    // The share is shown in French with up to four significant digits, so 0.755 shows as "75,5".
    const QString share = QLocale(QLocale::French, QLocale::France).toString(double(p.quotite) * 100.0, 'g', 4);
    // Permanent staff (titulaire) see the yearly full-time duration. Others see a weekly duration
    // taken as five contractual days, so 7 hours a day shows 35 hours.
    if (p.titulaire)
        return QStringLiteral("Durée annuelle pour un plein temps : %1 - Quotité : %2% - Nombre d'heures à réaliser : %3")
            .arg(Decimal_to_heure(p.totalTempsTravailAnnuel), share, Decimal_to_heure(p.totalHeureTheorique));
    return QStringLiteral("Durée hebdomdaire théorique: %1 - Quotité : %2% - Nombre de jours de congés par mois : %3"
                          " - Nombre d'heures à réaliser : %4")
        .arg(Decimal_to_heure(5 * p.dureeJourContractuel), share,
             QLocale(QLocale::French, QLocale::France).toString(double(p.nbreJourCongeMois), 'g', 4),
             Decimal_to_heure(p.totalHeureTheorique));
}

} // namespace calvenor::tracking
