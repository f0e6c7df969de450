// What the staff were planned to do over a few days, read from the database
// at once (one statement per table for the whole staff, never one per day or
// per activity): the rows the day classification needs, restricted to the
// days of the window, and the three sources of activities (weeks modified for
// one person, the fixed weekly planning, the week templates of the annual
// planning) with the half-days of the permanence days.
//
// The generation of actual hours and the actual duration of an absence work
// from it in memory.
#pragma once

#include "calendar/personyear.h"
#include "calendar/schoolcalendar.h"
#include "weeks/activity.h"

#include <QDate>
#include <QTime>

#include <memory>
#include <optional>
#include <unordered_map>
#include <vector>

namespace calvenor {
class Store;
}

namespace calvenor::tracking {

// A permanence day with its two half-days (`Jours_travailles`). A time that
// is empty reads as midnight.
struct PermanenceHalfDays {
    qint64 key = 0;
    QDate day;
    QTime morningStart;   // `Debut_matin`
    QTime morningEnd;     // `Fin_matin`
    QTime afternoonStart; // `Debut_am`
    QTime afternoonEnd;   // `Fin_am`
    std::optional<qint64> type = std::nullopt; // `Type permanence`
};

// Activities in the order of their keys (the order the database reads them).
using ActivityList = std::vector<weeks::Activity>;

// One person's planning in the window.
struct PlannedPerson {
    // The person and the rows of the days of the window (public holidays,
    // leave and RTT days, permanence days, absences, authorisations and
    // training touching the window, annual-planning weeks and modified weeks
    // starting in it), ready for the day classification.
    calendar::PersonYear year;
    ActivityList fixedWeekly;                   // `Planning_hebdo`, every weekday
    std::unordered_map<qint64, ActivityList> modified; // `Id_semaine_modifie` -> its activities
    std::vector<PermanenceHalfDays> permanence; // by key

    const PermanenceHalfDays *permanenceOn(const QDate &day) const;
    // The activities of the modified week starting on that Monday, or null
    // when the person has no modified week then (a modified week without any
    // activity gives an empty list).
    const ActivityList *modifiedWeek(const QDate &monday) const;
};

class PlanningWindow {
public:
    QDate first;
    QDate last;
    std::shared_ptr<const calendar::SchoolCalendar> calendar;
    // Week templates used in the window: `Code semaine` -> its activities.
    std::unordered_map<qint64, ActivityList> templates;
    std::vector<PlannedPerson> persons; // by `Code personnel`

    const PlannedPerson *person(qint64 code) const;
    // The activities of a week template (null for a template without any).
    const ActivityList *templateActivities(qint64 code) const;

    // Builds the lookups (persons by code, each person's day lookups); call
    // after filling or changing the rows.
    void index();

private:
    std::unordered_map<qint64, std::size_t> m_index;
};

// Reads the planning of the days first..last (inclusive) for one person or,
// without a code, for the whole staff. Periods (absences, authorisations,
// training) are read when they touch the window or the day after it, so that
// a night activity running into the next morning meets them too. An unknown
// person gives a window without persons. Throws StoreError.
PlanningWindow loadPlanning(Store &store, const QDate &first, const QDate &last, std::optional<qint64> person,
                            std::shared_ptr<const calendar::SchoolCalendar> calendar);

// Where the activities of a day come from.
enum class ActivitySource { None, ModifiedWeek, FixedWeekly, WeekTemplate };

// The activities planned for a person on a date, by the precedence of the
// sources: the week modified for the person (when `useModifiedWeek`), else the
// fixed weekly planning of a fixed-hours person, else the template that the
// annual planning gives the week. Activities of that weekday, in key order.
struct DayActivities {
    ActivitySource source = ActivitySource::None;
    std::vector<const weeks::Activity *> activities;
};
DayActivities plannedActivities(const PlanningWindow &window, const PlannedPerson &person, const QDate &date,
                                bool useModifiedWeek = true);
// The same source, as the whole list of the week's activities (every
// weekday, key order; null when no source gives the day any): for callers
// that walk many days and pick the weekday themselves.
const ActivityList *plannedWeek(const PlanningWindow &window, const PlannedPerson &person, const QDate &date,
                                bool useModifiedWeek = true, ActivitySource *source = nullptr);

} // namespace calvenor::tracking
