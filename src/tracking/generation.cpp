/*
 * Turns what a person was planned to do into detail rows of actual hours, day by day, and adds up
 * the theoretical hours alongside. GenerationSettings::load reads the settings once from the
 * store. DayWriter then classifies each date, picks a handler by day type, passes every row
 * through one write() gate, and adds to a float accumulator that the caller owns. The four entry
 * points share that writer; theoreticalHours and theoreticalWeek give it no row vector, so only
 * the accumulator moves. Periods and activities are compared as whole minutes on a single axis,
 * while Duree_reelle_absence separately sums, in seconds, the planned time an absence overlaps.
 */
#include "tracking/generation.h"

#include "store/timevalues.h"
#include "store/store.h"

#include <QSqlQuery>

#include <algorithm>
#include <cmath>

namespace calvenor::tracking {

using calendar::DayClass;
using calendar::Period;
namespace daytype = calendar::daytype;

namespace {

// The statut of a period whose covered permanence time is written as not counting as work.
const QString kWithMakeUp = QStringLiteral("Avec récupération");

// Reads the `Numero secteur` of the row named " Aucun" in the given table. The table and column
// names are quoted through Store::q; only the name is bound as a parameter.
QVariant sectorOf(Store &store, const QString &table)
{
    return store.scalar(QStringLiteral("SELECT %1 FROM %2 WHERE %3 = ?")
                            .arg(Store::q(QStringLiteral("Numero secteur")), Store::q(table), Store::q(QStringLiteral("Nom"))),
                        {QStringLiteral(" Aucun")});
}

qint64 requiredSector(Store &store, const QString &table)
{
    const QVariant v = sectorOf(store, table);
    // No row (invalid variant) and a null column both throw, so a generation never starts without
    // both default sectors.
    if (!v.isValid() || v.isNull())
        throw StoreError(ErrorCode::MissingReferenceRow, QStringLiteral("aucun secteur « Aucun » dans la table %1").arg(table));
    return v.toLongLong();
}

} // namespace

// Only the first row of Constantes is read, and an empty table throws. The daily absence limit is
// on only when the local authority text equals calendar::authority::ambrevale exactly.
GenerationSettings GenerationSettings::load(Store &store)
{
    GenerationSettings s;
    QSqlQuery row = store.select(QStringLiteral("SELECT %1 FROM %2")
                                     .arg(Store::q(QStringLiteral("Collectivite_locale")), Store::q(QStringLiteral("Constantes"))));
    if (!row.next())
        throw StoreError(ErrorCode::MissingReferenceRow, QStringLiteral("Constantes"));
    s.dailyAbsenceLimit = Store::text(row.value(0)) == calendar::authority::ambrevale;
    s.noActivitySector = requiredSector(store, QStringLiteral("Secteur_activite"));
    s.noGeographicSector = requiredSector(store, QStringLiteral("Secteur_geographique"));
    return s;
}

// ---------------------------------------------------------------------------
// Spans

qint64 minuteOf(const QDateTime &t)
{
    // Seconds are dropped. Julian day × 1440 puts every date on one minute axis, so spans that
    // cross midnight compare directly: 08:30 on day d gives d*1440 + 510.
    return t.date().toJulianDay() * 1440 + t.time().hour() * 60 + t.time().minute();
}

QDateTime fromMinute(qint64 minute)
{
    // Floor division, so negative minutes still leave a remainder of 0..1439: minute -1 gives day
    // -1 and rest 1439, that is 23:59.
    const qint64 day = minute >= 0 ? minute / 1440 : (minute - 1439) / 1440;
    const int rest = int(minute - day * 1440);
    return QDateTime(QDate::fromJulianDay(day), QTime(rest / 60, rest % 60));
}

MinuteSpan spanOn(const QDate &date, const QTime &start, const QTime &end)
{
    const qint64 base = date.toJulianDay() * 1440;
    const qint64 s = base + start.hour() * 60 + start.minute();
    qint64 e = base + end.hour() * 60 + end.minute();
    // Example: 22:00–06:00 gives start 1320 and end 360 + 1440 = 1800 (480 minutes). Equal times
    // give a span of zero length.
    if (e < s)
        e += 1440; // runs to the next morning
    return {s, e};
}

Cut cutBy(const MinuteSpan &a, const MinuteSpan &p)
{
    Cut cut;
    // Spans that do not overlap, or only touch, are not cut.
    if (p.end <= a.start || a.end <= p.start || p.end <= p.start)
        return cut;
    cut.overlaps = true;
    const qint64 from = std::max(a.start, p.start);
    const qint64 to = std::min(a.end, p.end);
    // Covered is the intersection. Before and after are set only when the span sticks out on that
    // side. Example: span [480,720] cut by [600,900] gives covered [600,720], before [480,600] and
    // no after.
    cut.covered = {from, to};
    if (a.start < from)
        cut.before = MinuteSpan{a.start, from};
    if (to < a.end)
        cut.after = MinuteSpan{to, a.end};
    return cut;
}

// Periods without both a start and an end are skipped. The list order decides which period wins
// when several overlap, and later overlapping periods are never used for that span.
const Period *firstOverlapping(const std::vector<Period> &periods, const MinuteSpan &span)
{
    for (const Period &p : periods) {
        if (!p.hasDebut || !p.hasFin)
            continue;
        if (cutBy(span, {minuteOf(p.debut), minuteOf(p.fin)}).overlaps)
            return &p;
    }
    return nullptr;
}

// The sum is in single precision, so the order of the rows can change the last bits; generateWeek
// sorts before calling this.
float weightedTotal(const std::vector<DetailRow> &rows)
{
    float total = 0;
    for (const DetailRow &r : rows)
        if (r.work)
            total += r.factor * r.hours;
    return total;
}

// ---------------------------------------------------------------------------
// The days

namespace {

QTime timeOf(qint64 minute)
{
    return fromMinute(minute).time();
}

float hoursOf(const MinuteSpan &span)
{
    // The span's minute count becomes the row's decimal hours through Minutes_to_decimal.
    return Minutes_to_decimal(int(span.length()));
}

// The hours of a permanence half-day: the difference of its two times read as
// hours texts; one ending earlier than it starts runs past midnight.
float halfDayHours(const QTime &start, const QTime &end)
{
    // Example: if 20:00 and 02:00 read as 20 and 2, the end is earlier than the start and the
    // result is 24 - 20 + 2 = 6 hours.
    const float s = weeks::decimalFromTime(start);
    const float e = weeks::decimalFromTime(end);
    return e >= s ? e - s : 24.0f - s + e;
}

// Holds references to the window, the person, the settings and the caller's accumulator. A null
// row pointer makes write() return at once, so only the accumulator changes. run() sets m_date and
// m_day before any handler reads them, so one writer can be reused date after date.
class DayWriter {
public:
    DayWriter(const PlanningWindow &window, const PlannedPerson &person, const GenerationSettings &settings,
              float &accumulator, std::vector<DetailRow> *rows)
        : m_window(window), m_person(person), m_settings(settings), m_accumulator(accumulator), m_rows(rows)
    {
    }

    DayClass run(const QDate &date)
    {
        m_date = date;
        // Kept in m_day before the dispatch because single(), fromEight() and cutDay() take the
        // day's hours, description and work flag from it.
        const DayClass day = calendar::Recherche_type_journee(m_person.year, date);
        m_day = day;
        switch (day.type) {
        case daytype::Ordinaire:
            ordinaryDay();
            break;
        case daytype::Vacances:
            single(QTime(8, 0), QTime(18, 0));
            break;
        case daytype::Permanence:
            permanenceDay();
            break;
        case daytype::Absence:
            cutDay(m_person.year.absences, true);
            break;
        case daytype::Formation:
            cutDay(m_person.year.trainings, false);
            break;
        case daytype::Autorisation:
            cutDay(m_person.year.authorisations, true);
            break;
        case daytype::AbsenceVacances:
            fromEight();
            break;
        case daytype::Ferie:
        case daytype::FerieVacances:
            // Public holidays add their hours to the theoretical total only when the day counts as
            // work. School holidays and absences in holidays write a row but add nothing.
            fromEight();
            if (day.work)
                m_accumulator += day.hours;
            break;
        default: // outside the contract, RTT days and the public holidays on them
            break;
        }
        return day;
    }

private:
    void write(const QTime &start, const QTime &end, float hours, const QString &description, bool work,
               std::optional<qint64> activitySector, std::optional<qint64> geographicSector, float factor)
    {
        // A row of no hours is never written.
        if (hours == 0.0f || !m_rows)
            return;
        DetailRow r;
        r.day = m_date;
        r.start = start;
        r.end = end;
        r.hours = hours;
        r.description = description;
        r.work = work;
        r.activitySector = activitySector ? activitySector : std::optional<qint64>(m_settings.noActivitySector);
        r.geographicSector = geographicSector;
        r.factor = factor;
        m_rows->push_back(std::move(r));
    }

    void writeActivity(const weeks::Activity &a)
    {
        write(a.start, a.end, a.duration, a.comment, a.workTime, a.activitySector, a.geographicSector, a.factor);
    }

    void writePiece(const MinuteSpan &span, const QString &description, bool work, const weeks::Activity &a)
    {
        // Zero-length pieces are dropped before they are turned into times and hours.
        if (span.length() <= 0)
            return;
        write(timeOf(span.start), timeOf(span.end), hoursOf(span), description, work, a.activitySector,
              a.geographicSector, a.factor);
    }

    // One row carrying the day's hours, description and work flag.
    void single(const QTime &start, const QTime &end)
    {
        write(start, end, m_day.hours, m_day.description, m_day.work, std::nullopt, std::nullopt, 1.0f);
    }

    // From 08:00 for the day's hours.
    void fromEight()
    {
        const QTime start(8, 0);
        // The hours are rounded to whole minutes, so 7.5 hours gives 450 minutes and a row from
        // 08:00 to 15:30.
        const int minutes = int(std::lround(double(m_day.hours) * 60.0));
        single(start, start.addSecs(qint64(minutes) * 60));
    }

    void addPlanned(const weeks::Activity &a)
    {
        // Weighted by the factor and added before any cutting, so an absence, training or
        // authorisation never lowers the theoretical hours of its day.
        if (a.workTime)
            m_accumulator += a.duration * a.factor;
    }

    void ordinaryDay()
    {
        for (const weeks::Activity *a : plannedActivities(m_window, m_person, m_date).activities) {
            addPlanned(*a);
            writeActivity(*a);
        }
    }

    // Days of absence, training and authorisation: the planned activities cut
    // where the period overlaps them. The absent part takes the day's
    // description; it counts as work when both the activity and the day do.
    void cutDay(const std::vector<Period> &periods, bool limited)
    {
        // Restarts with each call, so the 425-minute limit is counted per day.
        int counter = 0; // absent minutes counted as work so far today
        for (const weeks::Activity *a : plannedActivities(m_window, m_person, m_date).activities) {
            addPlanned(*a);
            // Activities without valid times cannot be placed on the minute axis, so they are
            // written whole.
            if (!a->start.isValid() || !a->end.isValid()) {
                writeActivity(*a);
                continue;
            }
            const MinuteSpan span = spanOn(m_date, a->start, a->end);
            // Only the first overlapping period cuts the activity; its covered part is the only
            // one written under the day's description.
            const Period *period = firstOverlapping(periods, span);
            if (!period) {
                writeActivity(*a);
                continue;
            }
            const Cut cut = cutBy(span, {minuteOf(period->debut), minuteOf(period->fin)});
            if (cut.before)
                writePiece(*cut.before, a->comment, a->workTime, *a);
            const bool absentWork = a->workTime && m_day.work;
            const qint64 m = cut.covered.length();
            // Applies only to absences and authorisations (limited) and only with the Ambrevale
            // setting. Example: counter 400 and 60 covered minutes give over = 35. The first 25
            // minutes keep absentWork, the last 35 are written as not work, and the counter stops
            // at 425.
            if (limited && m_settings.dailyAbsenceLimit && counter + m > absenceMinutesLimit) {
                // Past the limit the absent time no longer counts as work.
                const qint64 over = counter + m - absenceMinutesLimit;
                const qint64 x = cut.covered.end - over;
                writePiece({cut.covered.start, x}, m_day.description, absentWork, *a);
                writePiece({x, cut.covered.end}, m_day.description, false, *a);
                counter = absenceMinutesLimit;
            } else {
                writePiece(cut.covered, m_day.description, absentWork, *a);
                // The counter grows by the covered minutes of any working activity, even on a day
                // whose work flag is off.
                if (limited && a->workTime)
                    counter += int(m);
            }
            if (cut.after)
                writePiece(*cut.after, a->comment, a->workTime, *a);
        }
    }

    void permanenceRow(const MinuteSpan &span, float hours)
    {
        write(timeOf(span.start), timeOf(span.end), hours, QStringLiteral("Permanence"), true,
              m_settings.noActivitySector, m_settings.noGeographicSector, 1.0f);
    }

    // A permanence day: its morning and afternoon, cut where an absence (or
    // else an authorisation) of the person overlaps them.
    void permanenceDay()
    {
        // Without permanence half-days on this date nothing is written and nothing is added.
        const PermanenceHalfDays *p = m_person.permanenceOn(m_date);
        if (!p)
            return;
        const MinuteSpan halves[2] = {spanOn(m_date, p->morningStart, p->morningEnd),
                                      spanOn(m_date, p->afternoonStart, p->afternoonEnd)};
        const float hours[2] = {halfDayHours(p->morningStart, p->morningEnd), halfDayHours(p->afternoonStart, p->afternoonEnd)};
        // Both half-days count in full towards the theoretical hours before any absence cuts them.
        m_accumulator += hours[0];
        m_accumulator += hours[1];

        const std::vector<Period> *periods = nullptr;
        QString prefix;
        // Absences come first: when one touches the date, authorisations are not looked at, even
        // if only an authorisation overlaps a half-day.
        if (calendar::PersonYear::firstTouching(m_person.year.absences, m_date)) {
            periods = &m_person.year.absences;
            prefix = QStringLiteral("Absent : ");
        } else if (calendar::PersonYear::firstTouching(m_person.year.authorisations, m_date)) {
            periods = &m_person.year.authorisations;
            prefix = QStringLiteral("Aut. Abs. : ");
        }
        for (int i = 0; i < 2; ++i) {
            const Period *period = periods ? firstOverlapping(*periods, halves[i]) : nullptr;
            if (!period) {
                if (hours[i] > 0)
                    permanenceRow(halves[i], hours[i]);
                continue;
            }
            const Cut cut = cutBy(halves[i], {minuteOf(period->debut), minuteOf(period->fin)});
            if (cut.before && cut.before->length() > 0)
                permanenceRow(*cut.before, hoursOf(*cut.before));
            if (cut.covered.length() > 0)
                write(timeOf(cut.covered.start), timeOf(cut.covered.end), hoursOf(cut.covered), prefix + period->type,
                      period->statut != kWithMakeUp, m_settings.noActivitySector, m_settings.noGeographicSector, 1.0f);
            if (cut.after && cut.after->length() > 0)
                permanenceRow(*cut.after, hoursOf(*cut.after));
        }
    }

    const PlanningWindow &m_window;
    const PlannedPerson &m_person;
    const GenerationSettings &m_settings;
    float &m_accumulator;
    std::vector<DetailRow> *m_rows;
    QDate m_date;
    DayClass m_day;
};

float roundedTheoretical(float accumulator)
{
    // Rounded in double precision to five decimals, then back to float. Example: 35.0000019 ×
    // 100000 rounds to 3500000, giving 35.0.
    return float(std::round(double(accumulator) * 100000.0) / 100000.0);
}

} // namespace

DayGeneration generateDay(const PlanningWindow &window, const PlannedPerson &person, const QDate &date,
                          const GenerationSettings &settings)
{
    DayGeneration g;
    float accumulator = 0;
    // The accumulator is local, so theoretical holds only this day's share, unrounded.
    g.day = DayWriter(window, person, settings, accumulator, &g.rows).run(date);
    g.theoretical = accumulator;
    return g;
}

float theoreticalHours(const PlanningWindow &window, const PlannedPerson &person, const QDate &date,
                       const GenerationSettings &settings)
{
    float accumulator = 0;
    DayWriter(window, person, settings, accumulator, nullptr).run(date);
    return accumulator;
}

float theoreticalWeek(const PlanningWindow &window, const PlannedPerson &person, const QDate &monday,
                      const GenerationSettings &settings)
{
    float accumulator = 0;
    DayWriter writer(window, person, settings, accumulator, nullptr);
    // One writer and one accumulator serve all seven days, so the week's theoretical total is a
    // single running float sum.
    for (int i = 0; i < 7; ++i)
        writer.run(monday.addDays(i));
    return roundedTheoretical(accumulator);
}

WeekGeneration generateWeek(const PlanningWindow &window, const PlannedPerson &person, const QDate &monday,
                            const GenerationSettings &settings)
{
    WeekGeneration w;
    w.monday = monday;
    w.weekNumber = isoWeekNumber(monday);
    float accumulator = 0;
    DayWriter writer(window, person, settings, accumulator, &w.rows);
    for (int i = 0; i < 7; ++i)
        writer.run(monday.addDays(i));
    // The total as the week view adds it: rows by day, then by start.
    std::vector<DetailRow> listed = w.rows;
    std::stable_sort(listed.begin(), listed.end(), [](const DetailRow &a, const DetailRow &b) {
        if (a.day != b.day)
            return a.day < b.day;
        return a.start < b.start;
    });
    w.total = weightedTotal(listed);
    w.theoretical = roundedTheoretical(accumulator);
    return w;
}

// ---------------------------------------------------------------------------
// The actual duration of an absence

double Impact_absence(const QDateTime &absenceStart, const QDateTime &absenceEnd, const QDateTime &activityStart,
                      const QDateTime &activityEnd)
{
    // Disjoint or merely touching intervals give 0. Otherwise the result is the seconds of the
    // intersection.
    const QDateTime from = std::max(absenceStart, activityStart);
    const QDateTime to = std::min(absenceEnd, activityEnd);
    if (to <= from)
        return 0;
    return double(from.secsTo(to));
}

double Duree_reelle_absence(const PlanningWindow &window, const PlannedPerson &person, const QDateTime &absenceStart,
                            const QDateTime &absenceEnd)
{
    if (!absenceStart.isValid() || !absenceEnd.isValid())
        return 0;
    const bool night = person.year.person.travailNuit;
    double seconds = 0;
    const auto add = [&](const QDateTime &start, const QDateTime &end) {
        seconds += Impact_absence(absenceStart, absenceEnd, start, end);
    };
    // An invalid time counts as midnight.
    const auto at = [](const QDate &d, const QTime &t) { return QDateTime(d, t.isValid() ? t : QTime(0, 0)); };
    // Every date from the start's day to the end's day inclusive. Each day's planned time is
    // intersected with the whole absence, so time outside it adds 0.
    for (QDate date = absenceStart.date(); date <= absenceEnd.date(); date = date.addDays(1)) {
        // A permanence day replaces the planned activities of that date entirely.
        if (const PermanenceHalfDays *p = person.permanenceOn(date)) {
            for (const auto &[s, e] : {std::pair{p->morningStart, p->morningEnd}, std::pair{p->afternoonStart, p->afternoonEnd}}) {
                const QDateTime start = at(date, s);
                QDateTime end = at(date, e);
                if (end < start)
                    end = end.addDays(1);
                add(start, end);
            }
            continue;
        }
        const DayActivities day = plannedActivities(window, person, date);
        for (const weeks::Activity *a : day.activities) {
            // Only the fixed weekly planning drops non-working activities; the modified week and
            // the week template count them all.
            if (day.source == ActivitySource::FixedWeekly && !a->workTime)
                continue;
            QDate on = date;
            const QTime s = a->start.isValid() ? a->start : QTime(0, 0);
            const QTime e = a->end.isValid() ? a->end : QTime(0, 0);
            // Strictly after midnight, so a night worker's activity starting exactly at 00:00
            // stays on its own date.
            if (night && s > QTime(0, 0) && s < QTime(12, 0))
                on = on.addDays(1); // a night worker's early hours belong to the night that began the day before
            const QDateTime start(on, s);
            QDateTime end(on, e);
            // Example: 22:00–06:00 on day d runs from d 22:00 to d+1 06:00.
            if (e < s)
                end = end.addDays(1);
            add(start, end);
        }
    }
    return seconds;
}

double Duree_reelle_absence(Store &store, qint64 person, const QDateTime &absenceStart, const QDateTime &absenceEnd)
{
    // A reversed absence gives 0 without reading the store.
    if (!absenceStart.isValid() || !absenceEnd.isValid() || absenceEnd < absenceStart)
        return 0;
    // The window runs to the day after the absence's last day, so activities that cross midnight
    // are covered. It is loaded for this person alone.
    const PlanningWindow window = loadPlanning(store, absenceStart.date(), absenceEnd.date().addDays(1), person, nullptr);
    const PlannedPerson *p = window.person(person);
    // A person missing from the window gives 0.
    return p ? Duree_reelle_absence(window, *p, absenceStart, absenceEnd) : 0;
}

} // namespace calvenor::tracking
