// The public holidays of France, as a proposal for the school's list: the
// eight holidays of fixed date and the three that follow Easter (Easter
// Monday, Ascension Thursday, Whit Monday).
#pragma once

#include <QDate>
#include <QString>

#include <vector>

namespace calvenor::calendar {

struct FrenchHoliday {
    QDate date;
    QString description;
};

// Easter Sunday of a Gregorian year (the anonymous Gregorian computus).
QDate easterSunday(int year);

// The holidays of the school year that begins in September of `year`: from
// 1 September of `year` to 31 August of `year` + 1, in the order of their dates,
// one per date (two falling on one day share it, their names joined).
std::vector<FrenchHoliday> frenchPublicHolidays(int year);

} // namespace calvenor::calendar
