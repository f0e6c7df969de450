/*
 * Derives the period, the week bounds and a selection formula for a printed hours statement from a
 * person, a month and a school year. It also provides the first and last Mondays of that period
 * and the titles of the day-list statements.
 */
#include "tracking/statements.h"

#include "store/timevalues.h"

namespace calvenor::tracking {

QDate HoursStatementSelection::firstMonday() const
{
    return mondayOf(from);
}

QDate HoursStatementSelection::lastMonday() const
{
    return mondayOf(to);
}

HoursStatementSelection hoursStatementSelection(std::optional<qint64> person, int month, int schoolYear)
{
    HoursStatementSelection s;
    s.person = person;
    // Any month outside 1 to 12 selects the whole school year.
    s.month = (month >= 1 && month <= 12) ? month : 0;
    QStringList terms;
    if (person)
        terms << QStringLiteral("{Personnel.Code personnel}=%1").arg(*person);
    if (s.month == 0) {
        s.from = QDate(schoolYear, 9, 1);
        s.to = QDate(schoolYear + 1, 8, 31);
    } else {
        // Month 10 falls in schoolYear, month 2 in schoolYear + 1.
        const int year = s.month >= 9 ? schoolYear : schoolYear + 1;
        s.from = QDate(year, s.month, 1);
        // Adding one month then stepping back one day gives the month's last day, including 28 or
        // 29 for February.
        s.to = s.from.addMonths(1).addDays(-1);
        s.firstWeek = isoWeekNumber(s.from);
        s.lastWeek = isoWeekNumber(s.to);
        terms << QStringLiteral("{Horaire_reel.Numero semaine}>=%1").arg(s.firstWeek)
              << QStringLiteral("{Horaire_reel.Numero semaine}<=%1").arg(s.lastWeek);
    }
    // Empty when there is neither a person nor a month, which selects everything.
    s.formula = terms.join(QStringLiteral(" AND "));
    return s;
}

QString DayListRequest::title() const
{
    return order == DayListOrder::ByMonth ? QStringLiteral("liste des heures de la journée par mois")
                                          : QStringLiteral("liste des heures de la journée par semaine");
}

} // namespace calvenor::tracking
