// The in-memory picture of one person's year: the person's record and every
// row that the day classification, the public-holiday creation and the hour
// count read, taken from the database once (one query per table) and then
// looked up day by day without going back to the engine.
//
// Rows keep the order of their keys, so that "the first row found" of a lookup
// is the row the engine would have returned first.
#pragma once

#include "calendar/schoolcalendar.h"

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QVariant>

#include <array>
#include <memory>
#include <optional>
#include <unordered_map>
#include <vector>

namespace calvenor {
class Store;
}

namespace calvenor::calendar {

// The hours of one weekly schedule per weekday (1 = Monday ... 7 = Sunday):
// the sum of `Duree` x `Majoration` of the activities that count as working
// time, and whether the weekday has any such activity at all (a weekday
// without one gives no sum, which some rules tell from a sum of 0).
struct WeekdayHours {
    std::array<double, 8> sum{};
    std::array<bool, 8> present{};

    // Adds one activity row. The product and the sum are taken as the database
    // engine takes an aggregate: in double precision over the single values; a
    // day's total is rounded once to single precision when read.
    void add(int weekday, const QVariant &duree, const QVariant &majoration, bool workingTime);
    bool has(int weekday) const { return weekday >= 1 && weekday <= 7 && present[weekday]; }
    float hours(int weekday) const { return has(weekday) ? static_cast<float>(sum[weekday]) : 0.0f; }
};

// The week templates' day hours, by `Code semaine`.
using TemplateHours = std::unordered_map<qint64, WeekdayHours>;

// The fields of `Personnel` the rules read.
struct StaffMember {
    qint64 code = 0;
    QString nom;
    QString prenom;
    QDate debut; // empty: no limit on that side
    QDate fin;
    bool titulaire = true;
    float quotite = 1;
    float totalTempsTravailAnnuel = 0;
    float dureeJourContractuel = 0;
    float nbreJourCongeMois = 0;
    float totalHeureTheorique = 0;
    float heureLibre = 0;
    QString libelleLibre;
    bool horaireFixe = false;
    bool travailNuit = false;
    qint64 categorie = 0;
};

// A row of `Jour_ferie_personnel`.
struct PersonalHoliday {
    qint64 id = 0;
    QDate date;
    QString travail;
    bool hasDuree = false; // `Duree` is empty for a mode-1 holiday of a week without template
    float duree = 0;
    QString notes;
    // "Oui" in any case: the holiday counts in the hours.
    bool counted() const;
};

// A row of `Vacance_personnel` (leave day or RTT day).
struct LeaveDay {
    QDate jour;
    bool rtt = false;
};

// A row of `Jours_travailles` (permanence day).
struct PermanenceDay {
    qint64 numero = 0;
    QDate jour;
    float nombreHeures = 0;
    QString commentaire;
};

// A row of `Absences`, `Autorisation_absence` or `Formation`: a period with a
// start and an end (date and time of day).
struct Period {
    qint64 key = 0;
    QDateTime debut;
    QDateTime fin;
    QString type;        // `Type`, or `Type de formation`
    QString statut;      // `Statut` (absences and authorisations)
    QString description; // `Description` (training)

    // The period touches the day: it starts during the day, or ends during the
    // day (00:00:00 to 23:59:59), or covers the whole day.
    bool touches(const QDate &day) const;

    // Julian days of the two ends, read once (the rules compare days).
    qint64 debutDay = 0;
    qint64 finDay = 0;
    bool hasDebut = false;
    bool hasFin = false;
    void setEnds(const QDateTime &start, const QDateTime &end);
};

// A row of `Horaire annuel`: the template a week follows.
struct AnnualWeek {
    QDate monday;
    qint64 templateCode = 0;
};

// A week modified for the person (`Semaine_modifie` with its activities).
struct ModifiedWeek {
    qint64 id = 0;
    QDate monday;
    WeekdayHours days;
};

// What the actual-hours record says about the person.
struct ActualHoursSummary {
    bool anyWorked = false;      // some detail row counts as working time
    float worked = 0;            // sum of `Duree` of those rows
    float workedWeighted = 0;    // sum of `Duree` x `Majoration` of those rows
    QDate lastWorkedDay;         // latest `Jour` of those rows
    QDate lastWeekStart;         // latest `date_debut` of the person's week records
};

class PersonYear {
public:
    StaffMember person;
    std::shared_ptr<const SchoolCalendar> calendar;
    std::shared_ptr<const TemplateHours> templates;

    std::vector<PersonalHoliday> holidays;        // by `Id_jour_ferie`
    std::vector<LeaveDay> leaveDays;
    std::vector<PermanenceDay> permanenceDays;    // by `Numero jour`
    std::vector<Period> absences;                 // by `Code absence`
    std::vector<Period> authorisations;           // by `Code autorisation`
    std::vector<Period> trainings;                // by `Code formation`
    std::vector<AnnualWeek> annualWeeks;
    std::vector<ModifiedWeek> modifiedWeeks;      // by `Id_semaine_modifie`
    WeekdayHours weeklyPlanning;                  // `Planning_hebdo`
    float weeklyPlanningTotal = 0;                // its week total, single precision, row by row
    ActualHoursSummary actual;

    // Builds the day lookups; call after filling or changing the rows.
    void index();

    // The first holiday row on the date, or null.
    const PersonalHoliday *holidayOn(const QDate &day) const;
    // Some holiday row on the date counts in the hours.
    bool countedHolidayOn(const QDate &day) const;
    // `Test_rtt`: an RTT row (`Rtt` true) on the date.
    bool rttOn(const QDate &day) const;
    // The first permanence row on the date, or null.
    const PermanenceDay *permanenceOn(const QDate &day) const;
    // The first modified week starting on that Monday, or null.
    const ModifiedWeek *modifiedWeekStarting(const QDate &monday) const;
    // The annual-planning row of the week starting on that date, or null.
    const AnnualWeek *annualWeekStarting(const QDate &monday) const;
    // The day hours of a template, or null when it has no working activity.
    const WeekdayHours *templateHours(qint64 code) const;

    // The first row of the list that touches the day, or null.
    static const Period *firstTouching(const std::vector<Period> &periods, const QDate &day);

private:
    // (julian day, position of the first row of that day), sorted by day.
    using DayIndex = std::vector<std::pair<qint64, int>>;
    static int find(const DayIndex &index, const QDate &day);
    DayIndex m_holidayByDay;
    DayIndex m_permanenceByDay;
    DayIndex m_modifiedByMonday;
    DayIndex m_annualByMonday;
    std::vector<qint64> m_countedDays; // sorted
    std::vector<qint64> m_rttDays;     // sorted
    // What each day of the rows' span holds, so that the many days without
    // any row are answered without a search.
    enum DayFlag : quint8 { HasHoliday = 1, HasCounted = 2, HasRtt = 4, HasPermanence = 8 };
    qint64 m_flagsFirst = 0;
    std::vector<quint8> m_flags;
    // False when the day surely has none of the rows of `flag`.
    bool mayHave(const QDate &day, quint8 flag) const
    {
        if (m_flags.empty())
            return true;
        const qint64 i = day.toJulianDay() - m_flagsFirst;
        return i >= 0 && i < qint64(m_flags.size()) && (m_flags[std::size_t(i)] & flag);
    }
};

// Which parts of a year to read. Classification needs the days; the hour
// count and the public-holiday creation need the weeks as well.
enum class YearParts { Days, DaysAndWeeks, Everything };

// Reads one person's year. Returns nothing when the person does not exist.
std::optional<PersonYear> loadPersonYear(Store &store, qint64 code, std::shared_ptr<const SchoolCalendar> calendar,
                                         YearParts parts = YearParts::Everything);
// Reads the years of all persons, in the order of `Code personnel`, with one
// query per table for the whole staff.
std::vector<PersonYear> loadAllPersonYears(Store &store, std::shared_ptr<const SchoolCalendar> calendar,
                                           YearParts parts = YearParts::Everything);

// Runs the queries of loadPersonYear (one person) or loadAllPersonYears (no
// code) and steps through every value they return without building anything:
// the cost of merely reading the rows. Returns the number of values read.
qint64 readYearRows(Store &store, std::optional<qint64> code, YearParts parts = YearParts::Everything);

} // namespace calvenor::calendar
