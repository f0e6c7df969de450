// The year of actual hours at a glance: the persons the user may see (rows)
// against the weeks of the school year (columns), each cell telling the state
// of the person's week record:
//
//   grey    the week lies outside the person's contract
//   white   no week record
//   green   "Semaine saisie sans modification": the week total equals the
//           theoretical total (to two decimals)
//   orange  "Semaine saisie avec modification": they differ
//
// Read with one statement per table for the whole staff.
#pragma once

#include "store/store.h"

#include <QDate>
#include <QSet>
#include <QString>

#include <optional>
#include <vector>

namespace calvenor {
struct SharedValues;
}

namespace calvenor::tracking {

enum class WeekState { OutsideContract, Missing, Unchanged, Modified };

// The colours of the states, as the database holds colours (blue * 65536 +
// green * 256 + red): grey 8421504, white 16777215, green 65280, orange 27391.
quint32 weekStateColour(WeekState state);
// "Semaine saisie sans modification", "Semaine saisie avec modification".
QString weekStateLegend(WeekState state);

// The state of a week record's totals (empty totals read 0).
WeekState recordState(std::optional<float> total, std::optional<float> theoretical);

struct YearWeek {
    WeekState state = WeekState::Missing;
    qint64 record = 0; // `Numero horaire`, 0 without a record
    float total = 0;
    float theoretical = 0;
};

struct YearPerson {
    qint64 code = 0;
    QString name;      // "Prénom Nom"
    bool write = true; // "Ecriture" on the person's category (else "Lecture")
    QDate debut;
    QDate fin;
    bool fixedHours = false;
    std::vector<YearWeek> weeks; // one per column
};

struct HoursYear {
    QDate firstMonday;
    int weekCount = 0;
    std::vector<YearPerson> persons; // by name

    QDate monday(int week) const { return firstMonday.addDays(7 * qint64(week)); }
    // The column of a Monday, or -1.
    int columnOf(const QDate &monday) const;
    // Row 0 of the grid: the month of each week's Monday, "mm-yy".
    QString monthHeader(int week) const;
    // Row 1: the week number of the Monday.
    int weekNumber(int week) const;
    // The row of a person, or -1.
    int rowOf(qint64 code) const;
};

// The persons listed: without a login all of them; with a login those of the
// categories on which the user holds "Lecture" or "Ecriture" (with that
// right). The weeks run from the Monday of the earliest contract start to the
// Monday of the latest contract end, kept within the school year that starts
// in September of `schoolYear` (an open contract runs to its end). Throws
// StoreError.
HoursYear loadHoursYear(Store &store, int schoolYear, const SharedValues &values);
// The same for one person's row (its weeks in the same columns); nothing when
// the person is gone.
std::optional<YearPerson> loadHoursYearPerson(Store &store, const HoursYear &year, qint64 code, bool write);

// The persons of the list that may be written, for the bulk commands (only
// those whose week is missing when `missingOnly`).
QSet<qint64> writablePersons(const HoursYear &year, std::optional<int> week = std::nullopt, bool missingOnly = false);

} // namespace calvenor::tracking
