/*
 * Loads one person's or every person's planning year from the database into PersonYear values and
 * answers per-day lookups on them. YearReader runs the statement list from steps() in a fixed
 * order, personnel first. It attaches each later row to the year whose person code matches, and
 * rows for unknown codes are dropped. After reading, index() builds sorted Julian-day indexes and
 * a per-day flag array, and the lookups read only those. Any change to a year's lists therefore
 * needs another index() call. readYearRows runs the same statements only to count values.
 */
#include "calendar/personyear.h"

#include "store/datereader.h"
#include "store/store.h"

#include <QHash>
#include <QSqlQuery>
#include <QSqlRecord>

#include <algorithm>
#include <limits>


namespace calvenor::calendar {

// ------------------------------------------------------------------ rows

void WeekdayHours::add(int weekday, const QVariant &duree, const QVariant &majoration, bool workingTime)
{
    // Rows not counted as working time, or with a weekday outside 1 to 7, are ignored completely.
    if (!workingTime || weekday < 1 || weekday > 7)
        return;
    present[weekday] = true;
    // An empty duration or factor leaves the product empty: the sum skips it.
    if (duree.isNull() || majoration.isNull())
        return;
    // Example: a duration of 3.5 with a factor of 1.25 adds 4.375 to that weekday, multiplied in
    // double from single-precision values.
    sum[weekday] += static_cast<double>(Store::single(duree)) * static_cast<double>(Store::single(majoration));
}

bool PersonalHoliday::counted() const
{
    // Case and surrounding spaces are ignored: " Oui " counts, while "non" or an empty text does
    // not.
    return travail.trimmed().compare(QLatin1String("oui"), Qt::CaseInsensitive) == 0;
}

void Period::setEnds(const QDateTime &start, const QDateTime &end)
{
    debut = start;
    fin = end;
    // The Julian days are computed once so that touches() compares integers. A missing end gets
    // day 0 and a false flag.
    hasDebut = start.isValid();
    hasFin = end.isValid();
    debutDay = hasDebut ? start.date().toJulianDay() : 0;
    finDay = hasFin ? end.date().toJulianDay() : 0;
}

bool Period::touches(const QDate &day) const
{
    // With S = the day at 00:00:00 and E = the day at 23:59:59 (times are kept
    // to the second): "S <= start <= E" is "start falls on the day", the same
    // for the end, and "start <= S and end >= E" adds the periods that begin
    // before the day and end after it.
    const qint64 d = day.toJulianDay();
    // A period with only one valid end touches only that end's day. One with neither touches no
    // day, because the spanning test needs both ends.
    if (hasDebut && debutDay == d)
        return true;
    if (hasFin && finDay == d)
        return true;
    return hasDebut && hasFin && debutDay < d && finDay > d;
}

// ------------------------------------------------------------------ lookups

namespace {

// Builds a day index over a list: the position of the first row of each day.
template <typename Row, typename DateOf>
std::vector<std::pair<qint64, int>> indexByDay(const std::vector<Row> &rows, DateOf dateOf)
{
    // Rows with an invalid date are left out of the index. The stored positions refer to the
    // original vector.
    std::vector<std::pair<qint64, int>> index;
    index.reserve(rows.size());
    for (int i = 0; i < int(rows.size()); ++i) {
        const QDate d = dateOf(rows[std::size_t(i)]);
        if (d.isValid())
            index.emplace_back(d.toJulianDay(), i);
    }
    // Sorting the pairs keeps, for each day, its first row in front.
    std::sort(index.begin(), index.end());
    return index;
}

bool containsDay(const std::vector<qint64> &days, const QDate &day)
{
    // This needs the vector sorted, which index() ensures for both day lists.
    return std::binary_search(days.begin(), days.end(), day.toJulianDay());
}

} // namespace

// This must run after the lists are filled. Every vector is cleared or reassigned first, so
// repeated calls give the same result.
void PersonYear::index()
{
    m_holidayByDay = indexByDay(holidays, [](const PersonalHoliday &h) { return h.date; });
    m_permanenceByDay = indexByDay(permanenceDays, [](const PermanenceDay &p) { return p.jour; });
    m_modifiedByMonday = indexByDay(modifiedWeeks, [](const ModifiedWeek &w) { return w.monday; });
    m_annualByMonday = indexByDay(annualWeeks, [](const AnnualWeek &w) { return w.monday; });
    m_countedDays.clear();
    for (const PersonalHoliday &h : holidays)
        if (h.date.isValid() && h.counted())
            m_countedDays.push_back(h.date.toJulianDay());
    std::sort(m_countedDays.begin(), m_countedDays.end());
    m_rttDays.clear();
    for (const LeaveDay &l : leaveDays)
        if (l.rtt && l.jour.isValid())
            m_rttDays.push_back(l.jour.toJulianDay());
    std::sort(m_rttDays.begin(), m_rttDays.end());

    // The flag array covers holiday, permanence and RTT days only. Counted days are a subset of
    // holiday days, so they fall inside the range. Week lookups always search.
    m_flags.clear();
    qint64 first = std::numeric_limits<qint64>::max();
    qint64 last = std::numeric_limits<qint64>::min();
    // Front and back are the smallest and largest days because the indexes are sorted.
    for (const auto *list : {&m_holidayByDay, &m_permanenceByDay})
        if (!list->empty()) {
            first = std::min(first, list->front().first);
            last = std::max(last, list->back().first);
        }
    if (!m_rttDays.empty()) {
        first = std::min(first, m_rttDays.front());
        last = std::max(last, m_rttDays.back());
    }
    // Example: if the earliest and latest days lie 1465 days apart, the flags stay empty.
    if (first > last || last - first > 4 * 366) // nothing, or stray dates: search every time
        return;
    m_flagsFirst = first;
    // One byte per day from first to last inclusive, so days 100 and 110 give 11 entries.
    m_flags.assign(std::size_t(last - first + 1), 0);
    // Bits are ORed, so one day can be a holiday, an RTT day and a permanence day at once.
    for (const auto &[jd, row] : m_holidayByDay)
        m_flags[std::size_t(jd - first)] |= HasHoliday;
    for (qint64 jd : m_countedDays)
        m_flags[std::size_t(jd - first)] |= HasCounted;
    for (qint64 jd : m_rttDays)
        m_flags[std::size_t(jd - first)] |= HasRtt;
    for (const auto &[jd, row] : m_permanenceByDay)
        m_flags[std::size_t(jd - first)] |= HasPermanence;
}

int PersonYear::find(const DayIndex &index, const QDate &day)
{
    const qint64 jd = day.toJulianDay();
    // Pairing the day with the lowest int finds its first pair, which is the lowest row position
    // for that day. A day that is not present gives -1.
    const auto it = std::lower_bound(index.begin(), index.end(), std::make_pair(jd, std::numeric_limits<int>::min()));
    return it != index.end() && it->first == jd ? it->second : -1;
}

const PersonalHoliday *PersonYear::holidayOn(const QDate &day) const
{
    if (!mayHave(day, HasHoliday))
        return nullptr;
    const int i = find(m_holidayByDay, day);
    return i < 0 ? nullptr : &holidays[std::size_t(i)];
}

bool PersonYear::countedHolidayOn(const QDate &day) const
{
    return mayHave(day, HasCounted) && containsDay(m_countedDays, day);
}

bool PersonYear::rttOn(const QDate &day) const
{
    return mayHave(day, HasRtt) && containsDay(m_rttDays, day);
}

const PermanenceDay *PersonYear::permanenceOn(const QDate &day) const
{
    if (!mayHave(day, HasPermanence))
        return nullptr;
    const int i = find(m_permanenceByDay, day);
    return i < 0 ? nullptr : &permanenceDays[std::size_t(i)];
}

const ModifiedWeek *PersonYear::modifiedWeekStarting(const QDate &monday) const
{
    // Weeks have no flag bit, so this always does a binary search.
    const int i = find(m_modifiedByMonday, monday);
    return i < 0 ? nullptr : &modifiedWeeks[std::size_t(i)];
}

const AnnualWeek *PersonYear::annualWeekStarting(const QDate &monday) const
{
    const int i = find(m_annualByMonday, monday);
    return i < 0 ? nullptr : &annualWeeks[std::size_t(i)];
}

const WeekdayHours *PersonYear::templateHours(qint64 code) const
{
    // Every year built by read() gets the shared map, even an empty one when templates were not
    // read. A year built elsewhere may have none.
    if (!templates)
        return nullptr;
    const auto it = templates->find(code);
    return it == templates->end() ? nullptr : &it->second;
}

const Period *PersonYear::firstTouching(const std::vector<Period> &periods, const QDate &day)
{
    // Stored order follows each statement's ORDER BY on the period code, so the lowest code wins
    // when several periods touch the day.
    for (const Period &p : periods)
        if (p.touches(day))
            return &p;
    return nullptr;
}

// ------------------------------------------------------------------ reading

namespace {

QString q(const QString &name)
{
    return Store::q(name);
}

// The statements of a year read, for one person (a bound code) or for all.
// Every statement returns the person's code first.
struct YearStatements {
    // When this is true, every statement filters on a single ? bound to the person code. When
    // false, there is no WHERE clause.
    bool onePerson;

    QString where(const QString &column, const QString &alias = QString()) const
    {
        if (!onePerson)
            return QString();
        // With alias "s" the condition reads s. followed by the quoted column, as the
        // modified-weeks join needs.
        return QStringLiteral(" WHERE ") + (alias.isEmpty() ? QString() : alias + QLatin1Char('.')) + q(column) + QStringLiteral(" = ?");
    }

    // This column order fixes the value indices that readPerson uses, from 0 for the code to 15
    // for the category.
    QString personnel() const
    {
        return QStringLiteral("SELECT %1 FROM %2%3 ORDER BY %4")
            .arg(quotedList({QStringLiteral("Code personnel"), QStringLiteral("Nom"), QStringLiteral("Prénom"),
                             QStringLiteral("Debut"), QStringLiteral("Fin"), QStringLiteral("Titulaire"), QStringLiteral("Quotité"),
                             QStringLiteral("Total_temps_travail_annuel"), QStringLiteral("duree_jour_contractuel"),
                             QStringLiteral("Nbre_jour_conge_mois"), QStringLiteral("Total_heure_theorique"),
                             QStringLiteral("Heure libre"), QStringLiteral("Libelle libre"), QStringLiteral("Horaire fixe"),
                             QStringLiteral("travail_nuit"), QStringLiteral("Id_categorie")}),
                 q(QStringLiteral("Personnel")), where(QStringLiteral("Code personnel")), q(QStringLiteral("Code personnel")));
    }
    QString holidays() const
    {
        return QStringLiteral("SELECT %1 FROM %2%3 ORDER BY %4")
            .arg(quotedList({QStringLiteral("Id_personnel"), QStringLiteral("Id_jour_ferie"), QStringLiteral("Date_jour_ferie"),
                             QStringLiteral("Travail"), QStringLiteral("Duree"), QStringLiteral("Notes")}),
                 q(QStringLiteral("Jour_ferie_personnel")), where(QStringLiteral("Id_personnel")), q(QStringLiteral("Id_jour_ferie")));
    }
    QString leave() const
    {
        return QStringLiteral("SELECT %1 FROM %2%3")
            .arg(quotedList({QStringLiteral("Id_personnel"), QStringLiteral("Jour"), QStringLiteral("Rtt")}),
                 q(QStringLiteral("Vacance_personnel")), where(QStringLiteral("Id_personnel")));
    }
    QString permanence() const
    {
        return QStringLiteral("SELECT %1 FROM %2%3 ORDER BY %4")
            .arg(quotedList({QStringLiteral("Code personnel"), QStringLiteral("Numero jour"), QStringLiteral("Jour"),
                             QStringLiteral("nombre heures"), QStringLiteral("Commentaire")}),
                 q(QStringLiteral("Jours_travailles")), where(QStringLiteral("Code personnel")), q(QStringLiteral("Numero jour")));
    }
    QString periods(const QString &table, const QString &key, const QStringList &rest) const
    {
        return QStringLiteral("SELECT %1 FROM %2%3 ORDER BY %4")
            .arg(quotedList(QStringList{QStringLiteral("Code personnel"), key} + rest), q(table),
                 where(QStringLiteral("Code personnel")), q(key));
    }
    QString absences() const
    {
        return periods(QStringLiteral("Absences"), QStringLiteral("Code absence"),
                       {QStringLiteral("Debut"), QStringLiteral("Fin"), QStringLiteral("Type"), QStringLiteral("Statut")});
    }
    QString authorisations() const
    {
        return periods(QStringLiteral("Autorisation_absence"), QStringLiteral("Code autorisation"),
                       {QStringLiteral("Debut"), QStringLiteral("Fin"), QStringLiteral("Type"), QStringLiteral("Statut")});
    }
    QString trainings() const
    {
        return periods(QStringLiteral("Formation"), QStringLiteral("Code formation"),
                       {QStringLiteral("Date début"), QStringLiteral("Date fin"), QStringLiteral("Type de formation"),
                        QStringLiteral("Description")});
    }
    QString annual() const
    {
        return QStringLiteral("SELECT %1 FROM %2%3")
            .arg(quotedList({QStringLiteral("Code personnel"), QStringLiteral("Date debut semaine"), QStringLiteral("Code semaine")}),
                 q(QStringLiteral("Horaire annuel")), where(QStringLiteral("Code personnel")));
    }
    // Ordering by week id keeps each week's rows together, which the TModified reading depends on.
    QString modifiedWeeks() const
    {
        // A modified week without activities still replaces its template: the
        // outer join keeps it.
        return QStringLiteral("SELECT s.%1, s.%2, s.%3, d.%4, d.%5, d.%6, d.%7 FROM %8 s LEFT JOIN %9 d ON d.%2 = s.%2%10"
                              " ORDER BY s.%2, d.%11")
            .arg(q(QStringLiteral("Id_personnel")), q(QStringLiteral("Id_semaine_modifie")), q(QStringLiteral("Date_debut_semaine")),
                 q(QStringLiteral("Jour_semaine")), q(QStringLiteral("Duree")), q(QStringLiteral("Majoration")),
                 q(QStringLiteral("Temps_travail")), q(QStringLiteral("Semaine_modifie")), q(QStringLiteral("Detail_semaine_modifie")))
            .arg(where(QStringLiteral("Id_personnel"), QStringLiteral("s")), q(QStringLiteral("Id_detail_semaine_modifie")));
    }
    QString weeklyPlanning() const
    {
        return QStringLiteral("SELECT %1 FROM %2%3 ORDER BY %4")
            .arg(quotedList({QStringLiteral("Code personnel"), QStringLiteral("Jour semaine"), QStringLiteral("Duree"),
                             QStringLiteral("Majoration"), QStringLiteral("Temps_travail")}),
                 q(QStringLiteral("Planning_hebdo")), where(QStringLiteral("Code personnel")), q(QStringLiteral("Numero planning_hebdo")));
    }
    // Template rows carry no person column. For one person, they are limited to the week codes in
    // that person's annual schedule.
    QString templates() const
    {
        QString sql = QStringLiteral("SELECT %1 FROM %2")
                          .arg(quotedList({QStringLiteral("Code semaine"), QStringLiteral("Jour semaine"), QStringLiteral("Duree"),
                                           QStringLiteral("Majoration"), QStringLiteral("Temps_travail")}),
                               q(QStringLiteral("Detail_modele_semaine")));
        if (onePerson)
            sql += QStringLiteral(" WHERE %1 IN (SELECT %1 FROM %2 WHERE %3 = ?)")
                       .arg(q(QStringLiteral("Code semaine")), q(QStringLiteral("Horaire annuel")), q(QStringLiteral("Code personnel")));
        return sql;
    }
    // This gives one row per person: total duration, total weighted duration, latest day and row
    // count. Only working-time detail rows are counted.
    QString actualWorked() const
    {
        // Sums in double precision whatever the engine's own type for a sum of
        // single values; the totals are rounded to single precision when read.
        const QString duree = QStringLiteral("CAST(d.%1 AS DOUBLE PRECISION)").arg(q(QStringLiteral("Duree")));
        const QString majoration = QStringLiteral("CAST(d.%1 AS DOUBLE PRECISION)").arg(q(QStringLiteral("Majoration")));
        QString sql = QStringLiteral("SELECT h.%1, SUM(%2), SUM(%2 * %3), MAX(d.%4), COUNT(*) FROM %5 h INNER JOIN %6 d ON h.%7 = d.%7"
                                     " WHERE d.%8 = ?")
                          .arg(q(QStringLiteral("Code personnel")), duree, majoration, q(QStringLiteral("Jour")),
                               q(QStringLiteral("Horaire_reel")), q(QStringLiteral("Detail_horaire_reel")),
                               q(QStringLiteral("Numero horaire")), q(QStringLiteral("Temps_travail")));
        if (onePerson)
            sql += QStringLiteral(" AND h.%1 = ?").arg(q(QStringLiteral("Code personnel")));
        return sql + QStringLiteral(" GROUP BY h.%1").arg(q(QStringLiteral("Code personnel")));
    }
    // This gives the latest real-schedule week start per person.
    QString actualWeeks() const
    {
        return QStringLiteral("SELECT %1, MAX(%2) FROM %3%4 GROUP BY %1")
            .arg(q(QStringLiteral("Code personnel")), q(QStringLiteral("date_debut")), q(QStringLiteral("Horaire_reel")),
                 where(QStringLiteral("Code personnel")));
    }
};


// The statements of a read, each with its bound values, in reading order.
struct Step {
    QString sql;
    QVariantList values;
    // The handler is chosen by this value, not by the position in the list.
    int table; // which handler reads its rows
};

enum Table { TPersonnel, THolidays, TLeave, TPermanence, TAbsences, TAuthorisations, TTrainings,
             TAnnual, TModified, TPlanning, TTemplates, TActualWorked, TActualWeeks };

// Personnel must come first because later rows attach only to people already read. Days gives 7
// statements, Everything gives 13, and any other value gives 11.
std::vector<Step> steps(std::optional<qint64> code, YearParts parts)
{
    const YearStatements s{code.has_value()};
    const QVariantList one = code ? QVariantList{*code} : QVariantList{};
    std::vector<Step> list = {
        {s.personnel(), one, TPersonnel},
        {s.holidays(), one, THolidays},
        {s.leave(), one, TLeave},
        {s.permanence(), one, TPermanence},
        {s.absences(), one, TAbsences},
        {s.authorisations(), one, TAuthorisations},
        {s.trainings(), one, TTrainings},
    };
    if (parts != YearParts::Days) {
        list.push_back({s.annual(), one, TAnnual});
        list.push_back({s.modifiedWeeks(), one, TModified});
        list.push_back({s.weeklyPlanning(), one, TPlanning});
        list.push_back({s.templates(), one, TTemplates});
    }
    if (parts == YearParts::Everything) {
        // The bound values follow the placeholder order: the working-time flag true first, then
        // the person code.
        QVariantList worked{true};
        if (code)
            worked << *code;
        list.push_back({s.actualWorked(), worked, TActualWorked});
        list.push_back({s.actualWeeks(), one, TActualWeeks});
    }
    return list;
}

class YearReader {
public:
    YearReader(std::shared_ptr<const SchoolCalendar> calendar) : m_calendar(std::move(calendar)) {}

    std::vector<PersonYear> read(Store &store, std::optional<qint64> code, YearParts parts)
    {
        // One template map for the whole read. All years then share it.
        auto templates = std::make_shared<TemplateHours>();
        for (const Step &step : steps(code, parts)) {
            QSqlQuery query = store.select(step.sql, step.values);
            switch (step.table) {
            case TPersonnel:
                while (query.next())
                    readPerson(query);
                // With no person, the read stops at once and runs none of the other statements.
                if (m_years.empty())
                    return {};
                break;
            case THolidays:
                while (query.next())
                    if (PersonYear *y = find(query.value(0))) {
                        PersonalHoliday h;
                        h.id = query.value(1).toLongLong();
                        h.date = m_dates.date(query.value(2));
                        h.travail = Store::text(query.value(3));
                        // hasDuree keeps whether the duration was null, because the single value
                        // read next cannot tell.
                        h.hasDuree = !query.value(4).isNull();
                        h.duree = Store::single(query.value(4));
                        h.notes = Store::text(query.value(5));
                        y->holidays.push_back(std::move(h));
                    }
                break;
            case TLeave:
                while (query.next())
                    if (PersonYear *y = find(query.value(0)))
                        y->leaveDays.push_back({m_dates.date(query.value(1)), Store::boolean(query.value(2))});
                break;
            case TPermanence:
                while (query.next())
                    if (PersonYear *y = find(query.value(0)))
                        y->permanenceDays.push_back({query.value(1).toLongLong(), m_dates.date(query.value(2)),
                                                     Store::single(query.value(3)), Store::text(query.value(4))});
                break;
            case TAbsences:
            case TAuthorisations:
            case TTrainings:
                while (query.next())
                    if (PersonYear *y = find(query.value(0))) {
                        Period p;
                        p.key = query.value(1).toLongLong();
                        // Unreadable date-times become invalid, and setEnds records them as
                        // missing ends.
                        p.setEnds(m_dates.dateTime(query.value(2)), m_dates.dateTime(query.value(3)));
                        p.type = Store::text(query.value(4));
                        // The sixth column holds the description for trainings and the status for
                        // absences and authorisations.
                        if (step.table == TTrainings)
                            p.description = Store::text(query.value(5));
                        else
                            p.statut = Store::text(query.value(5));
                        auto &list = step.table == TAbsences ? y->absences
                            : step.table == TAuthorisations  ? y->authorisations
                                                             : y->trainings;
                        list.push_back(std::move(p));
                    }
                break;
            case TAnnual:
                while (query.next())
                    if (PersonYear *y = find(query.value(0)))
                        y->annualWeeks.push_back({m_dates.date(query.value(1)), query.value(2).toLongLong()});
                break;
            // Weeks are grouped by a change of id. Example: rows for week 5 Monday, week 5
            // Tuesday, then week 7 with a null day give two weeks. The second has no days because
            // the outer join returned no detail.
            case TModified: {
                PersonYear *y = nullptr;
                qint64 lastId = -1;
                while (query.next()) {
                    const qint64 id = query.value(1).toLongLong();
                    if (id != lastId) {
                        lastId = id;
                        y = find(query.value(0));
                        if (y)
                            y->modifiedWeeks.push_back({id, m_dates.date(query.value(2)), {}});
                    }
                    // y stays null for a week of an unknown person, so its detail rows are skipped
                    // too.
                    if (y && !query.value(3).isNull())
                        y->modifiedWeeks.back().days.add(query.value(3).toInt(), query.value(4), query.value(5),
                                                         Store::boolean(query.value(6)));
                }
                break;
            }
            case TPlanning:
                while (query.next())
                    if (PersonYear *y = find(query.value(0))) {
                        const bool work = Store::boolean(query.value(4));
                        y->weeklyPlanning.add(query.value(1).toInt(), query.value(2), query.value(3), work);
                        if (work) // the week total of the weekly tab: single precision, row after row
                            y->weeklyPlanningTotal += Store::single(query.value(3)) * Store::single(query.value(2));
                    }
                break;
            case TTemplates:
                while (query.next())
                    (*templates)[query.value(0).toLongLong()].add(query.value(1).toInt(), query.value(2), query.value(3),
                                                                   Store::boolean(query.value(4)));
                break;
            case TActualWorked:
                while (query.next())
                    if (PersonYear *y = find(query.value(0))) {
                        // A person with no working-time rows gets no row at all, so these fields
                        // keep their defaults.
                        y->actual.anyWorked = query.value(4).toLongLong() > 0;
                        y->actual.worked = Store::single(query.value(1));
                        y->actual.workedWeighted = Store::single(query.value(2));
                        y->actual.lastWorkedDay = m_dates.date(query.value(3));
                    }
                break;
            case TActualWeeks:
                while (query.next())
                    if (PersonYear *y = find(query.value(0)))
                        y->actual.lastWeekStart = m_dates.date(query.value(1));
                break;
            }
        }
        // Converting to a const pointer lets every year share the map read-only.
        std::shared_ptr<const TemplateHours> shared = templates;
        for (PersonYear &y : m_years) {
            y.templates = shared;
            // Indexing waits until all statements are read, since every list it indexes may still
            // grow before then.
            y.index();
        }
        // The reader's vector is moved out. Each load builds a new YearReader, so read() runs once
        // per reader.
        return std::move(m_years);
    }

private:
    void readPerson(QSqlQuery &query)
    {
        PersonYear y;
        y.calendar = m_calendar;
        StaffMember &p = y.person;
        p.code = query.value(0).toLongLong();
        p.nom = Store::text(query.value(1));
        p.prenom = Store::text(query.value(2));
        p.debut = m_dates.date(query.value(3));
        p.fin = m_dates.date(query.value(4));
        p.titulaire = Store::boolean(query.value(5));
        p.quotite = Store::single(query.value(6));
        p.totalTempsTravailAnnuel = Store::single(query.value(7));
        p.dureeJourContractuel = Store::single(query.value(8));
        p.nbreJourCongeMois = Store::single(query.value(9));
        p.totalHeureTheorique = Store::single(query.value(10));
        p.heureLibre = Store::single(query.value(11));
        p.libelleLibre = Store::text(query.value(12));
        p.horaireFixe = Store::boolean(query.value(13));
        p.travailNuit = Store::boolean(query.value(14));
        p.categorie = query.value(15).toLongLong();
        // emplace keeps an existing key, so a repeated code leaves its rows attached to the first
        // year read.
        m_index.emplace(p.code, m_years.size());
        m_years.push_back(std::move(y));
    }

    PersonYear *find(const QVariant &code)
    {
        const auto it = m_index.find(code.toLongLong());
        // The pointer stays valid because m_years does not grow after the personnel step.
        return it == m_index.end() ? nullptr : &m_years[it->second];
    }

    std::shared_ptr<const SchoolCalendar> m_calendar;
    DateReader m_dates;
    std::vector<PersonYear> m_years;
    std::unordered_map<qint64, std::size_t> m_index;
};

} // namespace

std::optional<PersonYear> loadPersonYear(Store &store, qint64 code, std::shared_ptr<const SchoolCalendar> calendar,
                                         YearParts parts)
{
    // With a code, only that person's rows are read, so the front element is that person's year.
    std::vector<PersonYear> years = YearReader(std::move(calendar)).read(store, code, parts);
    if (years.empty())
        return std::nullopt;
    return std::move(years.front());
}

std::vector<PersonYear> loadAllPersonYears(Store &store, std::shared_ptr<const SchoolCalendar> calendar, YearParts parts)
{
    return YearReader(std::move(calendar)).read(store, std::nullopt, parts);
}

// This runs the same statements as a load and counts every returned value for which isValid()
// holds, across all rows and columns.
qint64 readYearRows(Store &store, std::optional<qint64> code, YearParts parts)
{
    qint64 values = 0;
    for (const Step &step : steps(code, parts)) {
        QSqlQuery query = store.select(step.sql, step.values);
        const int n = query.record().count();
        while (query.next()) {
            for (int i = 0; i < n; ++i)
                if (query.value(i).isValid())
                    ++values;
        }
    }
    return values;
}

} // namespace calvenor::calendar
