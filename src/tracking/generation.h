// Generation of a week of actual hours from what the person was planned to
// do. Each day of the week is classified (calendar/classification.h) and
// turned into detail rows:
//
//   1  ordinary day        the planned activities (modified week, else fixed
//                          weekly planning, else week template)
//   2  school holiday      one row 08:00-18:00 with the day's hours,
//                          description and work flag
//   3  permanence day      its morning and afternoon, cut where an absence or
//                          an authorisation overlaps them
//   4  absence             the planned activities cut by the absence
//   5  absence in holidays one row from 08:00 lasting the day's hours
//   6  training            the planned activities cut by the training
//   7  authorisation       the planned activities cut by the authorisation
//   9, 10 public holiday   as 5
//   8, 13, 14, 15          nothing
//
// Alongside, the theoretical hours of the week are accumulated: the weighted
// hours of the working activities of days 1, 4, 6 and 7, the half-days of a
// permanence day, the hours of a public holiday that counts as work.
//
// Everything here works in memory on a PlanningWindow; storage.h writes the
// result.
#pragma once

#include "calendar/classification.h"
#include "tracking/planningwindow.h"

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QTime>

#include <optional>
#include <vector>

namespace calvenor {
class Store;
}

namespace calvenor::tracking {

// The settings the generation reads.
struct GenerationSettings {
    // "Conseil général de l'Ambrevale" limits the absent time counted as work
    // to 425 minutes a day.
    bool dailyAbsenceLimit = false;
    // `Numero secteur` of the " Aucun" rows: rows without an activity sector
    // take the first; permanence rows take both.
    qint64 noActivitySector = 0;
    qint64 noGeographicSector = 0;

    // Reads `Collectivite_locale` and the " Aucun" sectors. Throws StoreError.
    static GenerationSettings load(Store &store);
};

// The daily limit of absent minutes counted as work (Ambrevale).
inline constexpr int absenceMinutesLimit = 425;

// One detail row of `Detail_horaire_reel` to write. Start and end are times of
// day; an end earlier than the start lies on the next morning.
struct DetailRow {
    QDate day;
    QTime start;
    QTime end;
    float hours = 0;       // `Duree`, decimal hours
    QString description;   // a null text is written as Null
    bool work = false;     // `Temps_travail`
    std::optional<qint64> activitySector;   // already defaulted to " Aucun"
    std::optional<qint64> geographicSector; // may stay empty
    float factor = 1;      // `Majoration`

    bool operator==(const DetailRow &) const = default;
};

// What one day gives.
struct DayGeneration {
    calendar::DayClass day;   // the classification
    std::vector<DetailRow> rows;
    float theoretical = 0;    // what the day adds to the week's theoretical hours
};

// Generates one day of a person (the date must lie in the window).
DayGeneration generateDay(const PlanningWindow &window, const PlannedPerson &person, const QDate &date,
                          const GenerationSettings &settings);

// What one week gives.
struct WeekGeneration {
    QDate monday;
    int weekNumber = 0;          // `Numero semaine`: the week number of the Monday
    std::vector<DetailRow> rows; // day by day
    // `Total semaine`: the sum of `Duree` x `Majoration` over the rows that
    // count as working time, added in the order the week view lists them
    // (day, then start), in single precision as the view adds them.
    float total = 0;
    // `Total semaine theorique`: the days' theoretical hours added in single
    // precision, rounded to five decimals.
    float theoretical = 0;
};

// Generates the week starting on `monday` (a Monday in the window).
WeekGeneration generateWeek(const PlanningWindow &window, const PlannedPerson &person, const QDate &monday,
                            const GenerationSettings &settings);

// The theoretical hours of one day alone (what the day adds to the week's
// accumulator), without producing rows: the count of planned hours uses it.
float theoreticalHours(const PlanningWindow &window, const PlannedPerson &person, const QDate &date,
                       const GenerationSettings &settings);

// `Total semaine theorique` of the week starting on `monday` alone, exactly as
// generateWeek() computes it, without producing rows.
float theoreticalWeek(const PlanningWindow &window, const PlannedPerson &person, const QDate &monday,
                      const GenerationSettings &settings);

// Sum of `Duree` x `Majoration` of the rows that count as working time, in
// the order given, single precision.
float weightedTotal(const std::vector<DetailRow> &rows);

// ---------------------------------------------------------------------------
// Cutting planned time by a period.

// A span of time as whole minutes since an origin (a period is compared with
// activities to the minute).
struct MinuteSpan {
    qint64 start = 0;
    qint64 end = 0;
    qint64 length() const { return end - start; }
};
qint64 minuteOf(const QDateTime &t);
QDateTime fromMinute(qint64 minute);

// The pieces of a span cut by a period: the part the period covers (when the
// two really overlap) and the parts before and after it, each possibly of
// zero length. Spans that only touch are not cut.
struct Cut {
    bool overlaps = false;
    std::optional<MinuteSpan> before;
    MinuteSpan covered;
    std::optional<MinuteSpan> after;
};
Cut cutBy(const MinuteSpan &span, const MinuteSpan &period);

// The first period of the list (in key order) that really overlaps the span
// (a period that only touches it is passed over); null when none.
const calendar::Period *firstOverlapping(const std::vector<calendar::Period> &periods, const MinuteSpan &span);

// A time of day on a date as a span start, and an end on the same date or,
// when it is earlier than the start, on the next morning.
MinuteSpan spanOn(const QDate &date, const QTime &start, const QTime &end);

// ---------------------------------------------------------------------------
// The actual duration of an absence.

// Seconds of an activity [activityStart, activityEnd] that lie inside an
// absence [absenceStart, absenceEnd] (0 when they do not overlap).
double Impact_absence(const QDateTime &absenceStart, const QDateTime &absenceEnd, const QDateTime &activityStart,
                      const QDateTime &activityEnd);

// The seconds of planned time that an absence covers, day by day from the day
// of its start to the day of its end: on each date the permanence day's two
// half-days, else the modified week's activities of the weekday, else for a
// fixed-hours person the working activities of the fixed weekly planning,
// else the week template's activities of the weekday (whatever their work
// flag). For a night worker an activity that starts after midnight and before
// noon is taken on the next day, and an activity ending earlier than it
// starts ends on the next day; a permanence half-day ending earlier than it
// starts ends on the next day. The window must hold the person and the days
// of the absence and the day after.
double Duree_reelle_absence(const PlanningWindow &window, const PlannedPerson &person, const QDateTime &absenceStart,
                            const QDateTime &absenceEnd);
// The same, reading the planning from the database. Throws StoreError.
double Duree_reelle_absence(Store &store, qint64 person, const QDateTime &absenceStart, const QDateTime &absenceEnd);

} // namespace calvenor::tracking
