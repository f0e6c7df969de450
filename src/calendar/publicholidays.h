// The public holidays of each staff member: the copies of the school's list
// (`Jour_ferie`) in `Jour_ferie_personnel`, each with the hours the holiday is
// worth for that person under the settings of the person's tenure.
#pragma once

#include "calendar/personyear.h"
#include "calendar/schoolcalendar.h"

#include <QDate>

namespace calvenor {
class Store;
}

namespace calvenor::calendar {

// A row of the school's list.
struct SchoolHoliday {
    QDate date;
    QString travail;     // "Oui": counted in the hours
    QString description;
};

// Reads `Jour_ferie` in the order of its dates.
std::vector<SchoolHoliday> loadSchoolHolidays(Store &store);

// The hours a holiday is worth for the person, by the mode of the person's
// tenure: mode 0 the fixed duration x `Quotité`; mode 1 the hours the planning
// gives that day when it is an ordinary working day (an absence, training or
// authorisation counts as one), else 0; mode 2 none. Mode 1 on a week without
// template gives no value at all (an empty `Duree`).
std::optional<float> holidayHours(const PersonYear &year, const CalendarSettings &settings, const QDate &date);

// `Creation_jour_ferie`: creates the missing holiday rows of one person (code
// non-zero) or of the whole staff (0), within each contract period (an empty
// bound sets no limit). Rows that exist are left unchanged, so a re-run keeps
// changes made by hand; with `deleteFirst` the person's rows (or all rows) are
// removed first. One piece of work: on failure nothing is kept. Returns the
// number of rows created.
int Creation_jour_ferie(Store &store, qint64 code, bool deleteFirst);

// `Suppression_jour_ferie`: removes the person's holiday on that date.
// Returns the number of rows removed.
int Suppression_jour_ferie(Store &store, qint64 code, const QDate &date);

// "Suppression des jours fériés existants": removes the holiday rows of the
// whole staff (the school's own list stays). Returns the number removed.
int deleteStaffHolidays(Store &store);

} // namespace calvenor::calendar
