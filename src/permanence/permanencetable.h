// The permanence table ("Gestion des permanences"): the persons of the
// categories the user may see against the days of a period, each cell the
// person's permanence day of that date.
//
// The periods are those during which the pupils are away (the start of the
// school year before classes, the four holidays, July, August, the whole
// summer), the whole school year, or two dates chosen by the user. The table
// is read with three statements whatever its size (persons, rights, days of
// the period), never one per cell.
#pragma once

#include "calendar/schoolcalendar.h"
#include "permanence/permanencedays.h"
#include "shell/rights.h"
#include "shell/sharedvalues.h"

#include <QDate>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

namespace calvenor {
class Store;
}

namespace calvenor::permanence {

enum class Period {
    Rentree,       // "Rentrée": 1 September to the day before classes start
    Toussaint,     // "Vacances de la toussaint"
    Noel,          // "Vacances de noël"
    Hiver,         // "Vacances d'hiver"
    Paques,        // "Vacances de pâques"
    Juillet,       // "Mois de Juillet"
    Aout,          // "Mois d'Août"
    JuilletAout,   // "Mois de Juillet - Août"
    AnneeScolaire, // "Année scolaire complète": 1 September to 31 August
    Dates,         // "Dates choisies": two dates typed by the user
};
inline constexpr int kPeriodCount = 10;

// The texts of the period list, in the order of Period.
QStringList periodTexts();
QString periodText(Period period);

// The days a period shows, both included.
struct DayRange {
    QDate first;
    QDate last;
    bool isValid() const { return first.isValid() && last.isValid() && first <= last; }
    int dayCount() const { return isValid() ? int(first.daysTo(last)) + 1 : 0; }
};

// The days of a period of the school year `year` (its row of the calendar):
// the holidays run from the day after their first boundary to the day before
// the second. Nothing when the calendar row lacks the dates (or for Dates).
std::optional<DayRange> periodRange(const calendar::SchoolYear &year, Period period);

// The period proposed when the view opens: the next one after `today` in the
// current school year (in August the whole summer, in July August, after the
// spring holiday July, ... before the autumn holiday the autumn holiday).
Period proposedPeriod(const calendar::SchoolYear &current, const QDate &today);

// The school years of the calendar that have both their start and end
// dates, as "2024/2025", with the index of the current one (the first when
// none is current).
struct SchoolYearChoice {
    QString text;
    calendar::SchoolYear year;
};
std::vector<SchoolYearChoice> schoolYearChoices(const calendar::SchoolCalendar &calendar, int *currentIndex = nullptr);

// ------------------------------------------------------------------ the table

struct TableOptions {
    DayRange range;
    qint64 category = 0;    // 0: every category the user may see ("Tous")
    bool showAll = false;   // "Afficher toutes les personnes"
};

struct TablePerson {
    qint64 code = 0;
    QString name;           // `Nom` + " " + `Prénom`
    qint64 category = 0;
    QString categoryName;
    AccessLevel level = AccessLevel::Ecriture; // the user's level on the category
    QDate debut;
    QDate fin;
    int dayCount = 0;       // permanence days in the range
    float hours = 0;        // their hours
};

struct TableDay {
    qint64 numero = 0;
    QDate jour;
    float heures = 0;
    QString typeName;
    QString commentaire;
    DayTimes times;
};

// One cell of a person's row: the day shown there.
struct PermanenceTable {
    DayRange range;
    std::vector<TablePerson> persons;   // the rows, by name
    // Each row's days, by date, one per date (only days whose type exists).
    std::vector<std::vector<TableDay>> days;
    // Persons with a day on each date of the range (index: days from range.first).
    std::vector<int> perDay;

    // The day of a row on a date, or null.
    const TableDay *dayAt(int row, const QDate &date) const;
    int rowOf(qint64 person) const;
};

// Reads the table: the persons of the chosen category (or of every category
// the user may see), by name; with `showAll` every one whose contract
// overlaps the range, otherwise only those with a day in it (a person with a
// day in the range is listed even outside the contract).
PermanenceTable loadPermanenceTable(Store &store, const TableOptions &options, const SharedValues &values = shared());

// The text of a cell: the type's name; in the detailed display the first
// three letters of the type, then the morning ("08:00 - 12:00") and the
// afternoon, one per line, each left out when empty.
QString cellText(const TableDay &day, bool detailed);
// What tells a person apart from a namesake: the name, the category and the
// contract ("Contrat : du 01/09/2025 au 31/08/2026").
QString personToolTip(const QString &name, const QString &category, const QDate &debut, const QDate &fin);

// The tooltip of a cell: type, times, hours and comment.
QString cellTooltip(const TableDay &day);

} // namespace calvenor::permanence
