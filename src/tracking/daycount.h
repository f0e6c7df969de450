// What a person was planned to work set against what the record of actual
// hours says, day by day over a period (the day-by-day count), and the same
// laid out by calendar month (the calendar count of the staff record).
//
// The planned hours of a day follow the day classification:
//
//   1 ordinary day, 4 absence, 6 training, 7 authorisation, and a public
//   holiday (9) that does not count as work: the day's activities (the week
//   modified for the person, else the fixed weekly planning of a fixed-hours
//   person, else the template the annual planning gives the week); the
//   day-by-day count adds Duree x Majoration of those that count as working
//   time ("Travail");
//   3 permanence day: `Nombre heures` of the person's permanence row
//   ("Permanence");
//   9 and 10 public holiday: `Duree` of the person's holiday row whose
//   `Travail` is "Oui" ("Ferié"; no such row, no planned line);
//   13 RTT day: 0 ("Rtt");
//   any other day: no planned line.
//
// The actual hours of a day are Duree x Majoration of the detail rows of that
// date that count as working time, in the person's week record of the week
// (the first record by key when there are two). A day with hours worked but
// no planned line (a school holiday, outside the planning) still gets a line,
// with 0 planned, so that nothing worked is lost.
//
// Everything is computed in memory from rows read once per table; nothing is
// written (two workstations counting at once never disturb each other).
#pragma once

#include "calendar/classification.h"
#include "tracking/planningwindow.h"

#include <QDate>
#include <QString>

#include <functional>
#include <optional>
#include <unordered_map>
#include <vector>

namespace calvenor {
class Store;
}

namespace calvenor::tracking {

// ---------------------------------------------------------------------------
// The planned day, shared by the day-by-day count and the sector counts.

struct PlannedDay {
    enum Kind {
        None,       // nothing planned (school holiday, outside the contract, ...)
        Activities, // the day's activities
        Permanence, // a permanence day
        Holiday,    // a public holiday (types 9 and 10)
        Rtt,        // an RTT day
    };
    Kind kind = None;
    calendar::DayClass day;
    DayActivities activities;                        // Activities
    const calendar::PermanenceDay *permanence = nullptr; // Permanence: the first row of the day, if any
};
// `withActivities` false leaves `activities` empty (a caller that walks many
// days reads them through plannedWeek()).
PlannedDay plannedDay(const PlanningWindow &window, const PlannedPerson &person, const QDate &date,
                      bool withActivities = true);

// ---------------------------------------------------------------------------
// The hours worked, read from the record of actual hours.

struct ActualPerson {
    std::unordered_map<qint64, double> hours; // julian day -> Duree x Majoration of the working rows
    std::vector<QDate> mondays;               // the Mondays of the person's week records found, in order
};

struct ActualHours {
    QDate first;
    QDate last;
    std::unordered_map<qint64, ActualPerson> persons; // by `Code personnel`

    const ActualPerson *person(qint64 code) const;
};

// Reads the hours worked from `first` to `last` for one person or, without a
// code, for everybody: the week records whose Monday lies in the weeks of the
// period and their working detail rows of the period's dates. Throws
// StoreError.
ActualHours readActualHours(Store &store, const QDate &first, const QDate &last, std::optional<qint64> person);

// ---------------------------------------------------------------------------
// The day-by-day count.

enum class DayKind { Travail, Permanence, Ferie, Rtt, Worked };
// "Travail", "Permanence", "Ferié", "Rtt"; "Travail" for a day that has only
// hours worked.
QString dayKindText(DayKind kind);

struct CountedDay {
    QDate day;
    float planned = 0; // decimal hours
    float actual = 0;
    DayKind kind = DayKind::Travail;
};

struct DayByDayCount {
    qint64 person = 0;
    QDate from;
    QDate to;
    std::vector<CountedDay> days; // the days that have a line, in order
    // The last day entered: the Sunday of the latest week record found for a
    // date of the period; nothing when none was found.
    std::optional<QDate> lastDayEntered;

    double planned() const;    // sum of the planned hours of the lines
    double actual() const;     // sum of the actual hours of the lines
    double difference() const { return planned() - actual(); }
    const CountedDay *on(const QDate &day) const;
};

// Counts one person of the window from `from` to `to` (days of the window).
DayByDayCount countDays(const PlanningWindow &window, const PlannedPerson &person, const ActualHours &actual,
                        const QDate &from, const QDate &to);

// `Affiche_decompte_heure`: the count of one person, read from the database.
// Throws Refusal for an unknown person or a period that ends before it
// starts, StoreError on a database failure.
DayByDayCount Affiche_decompte_heure(Store &store, qint64 person, const QDate &from, const QDate &to);

// The refusals of the counts.
QString countRefusalTitle();
QString unknownPersonText(qint64 code);
QString reversedPeriodText(const QDate &from, const QDate &to);

// ---------------------------------------------------------------------------
// The person as the counts show it.

struct CountedPerson {
    qint64 code = 0;
    QString nom;
    QString prenom;
    QDate debut; // contract; empty: no limit on that side
    QDate fin;
    bool titulaire = true;
    bool fixedHours = false;
    float quotite = 1;
    float totalTempsTravailAnnuel = 0; // annual hours of a full-time post
    float dureeJourContractuel = 0;
    float nbreJourCongeMois = 0;
    float totalHeureTheorique = 0;     // the hours the person owes
    float heureLibre = 0;              // the particular adjustment
    QString libelleLibre;
    qint64 category = 0;
    QString name() const { return prenom + QLatin1Char(' ') + nom; } // "Prénom Nom"
};
std::optional<CountedPerson> readCountedPerson(Store &store, qint64 code);

// The contract period of a person, an open side bounded by the school year
// that starts in September of `schoolYear` (1 September, 31 August).
std::pair<QDate, QDate> contractPeriod(const CountedPerson &person, int schoolYear);

// ---------------------------------------------------------------------------
// The calendar count: the day-by-day count of the contract period laid out
// by month, with its subtotals and summary.

struct CalendarMonth {
    int year = 0;
    int month = 0;     // 1 to 12
    double A = 0;      // "A : Théorique": planned hours of the month
    double B = 0;      // "B : Réalisé": actual hours of the days shown as actual
    double C = 0;      // "C : Reste à faire": planned hours of the days shown as planned
    double D() const { return B + C; }    // "D : Cumul prévisionnel"
    double E() const { return D() - A; }  // "E : Différence= D - A"
};

struct CalendarCell {
    bool line = false;     // the day has a line in the count
    bool showsActual = false;
    float hours = 0;       // what the cell shows
    DayKind kind = DayKind::Travail;
};

struct CalendarCount {
    CountedPerson person;
    DayByDayCount count;
    bool showActual = true;   // "Affiche les heures réalisées"
    // One column per month of the period, keyed by year and month (a contract
    // longer than a year never adds two Septembers together).
    std::vector<CalendarMonth> months;
    double A = 0, B = 0, C = 0;
    double D() const { return B + C; }
    double E() const { return D() - A; }

    // The column of a date's month, or -1.
    int monthOf(const QDate &day) const;
    CalendarCell cell(const QDate &day) const;
    // (Total_heure_theorique - B) - (C + Heure libre): above 0, "Heures
    // manquantes"; otherwise "Heures en trop" (the value shown without sign).
    double missing() const;
    QString missingCaption() const;
    // B + C + Heure libre.
    double forecast() const;
};

CalendarCount calendarCount(const CountedPerson &person, DayByDayCount count, bool showActual);

// The title line "Décompte des heures pour Prénom Nom du dd/MM/yyyy au
// dd/MM/yyyy", and the second printed line (tenured: annual hours of a
// full-time post, share, hours to work; others: weekly hours, share, leave
// days per month, hours to work).
QString calendarTitle(const CountedPerson &person, const QDate &from, const QDate &to);
QString calendarSecondLine(const CountedPerson &person);

} // namespace calvenor::tracking
