/*
 * Derives Easter Sunday from integer arithmetic on the year and builds one school year's French
 * public holidays. Fixed month and day pairs and offsets from Easter make up the list, which is
 * then sorted by date and merged so each date appears once. Names pass through Qt translation
 * under the "FrenchHolidays" context.
 */
#include "calendar/frenchholidays.h"

#include <QCoreApplication>

#include <algorithm>

namespace calvenor::calendar {

// Every division truncates. The last two lines split the same sum: dividing by 31 gives the month,
// and the remainder plus one gives the day.
QDate easterSunday(int year)
{
    const int a = year % 19;
    const int b = year / 100;
    const int c = year % 100;
    const int d = b / 4;
    const int e = b % 4;
    const int f = (b + 8) / 25;
    const int g = (b - f + 1) / 3;
    const int h = (19 * a + b - d - g + 15) % 30;
    const int i = c / 4;
    const int k = c % 4;
    const int l = (32 + 2 * e + 2 * i - h - k) % 7;
    const int m = (a + 11 * h + 22 * l) / 451;
    const int month = (h + l - 7 * m + 114) / 31;
    const int day = (h + l - 7 * m + 114) % 31 + 1;
    return QDate(year, month, day);
}

std::vector<FrenchHoliday> frenchPublicHolidays(int year)
{
    auto text = [](const char *s) { return QCoreApplication::translate("FrenchHolidays", s); };
    // Autumn and winter holidays fall in `year`, the others in the next one.
    const int next = year + 1;
    // The Easter-based holidays fall in spring, so they use the Easter of the following calendar
    // year.
    const QDate easter = easterSunday(next);
    // The offsets from Easter Sunday are +1 for Monday, +39 for the Thursday of Ascension and +50
    // for Whit Monday.
    std::vector<FrenchHoliday> list = {
        {QDate(year, 11, 1), text(QT_TRANSLATE_NOOP("FrenchHolidays", "Toussaint"))},
        {QDate(year, 11, 11), text(QT_TRANSLATE_NOOP("FrenchHolidays", "Armistice 1918"))},
        {QDate(year, 12, 25), text(QT_TRANSLATE_NOOP("FrenchHolidays", "Noël"))},
        {QDate(next, 1, 1), text(QT_TRANSLATE_NOOP("FrenchHolidays", "Jour de l'an"))},
        {easter.addDays(1), text(QT_TRANSLATE_NOOP("FrenchHolidays", "Lundi de Pâques"))},
        {QDate(next, 5, 1), text(QT_TRANSLATE_NOOP("FrenchHolidays", "Fête du travail"))},
        {QDate(next, 5, 8), text(QT_TRANSLATE_NOOP("FrenchHolidays", "Victoire 1945"))},
        {easter.addDays(39), text(QT_TRANSLATE_NOOP("FrenchHolidays", "Ascension"))},
        {easter.addDays(50), text(QT_TRANSLATE_NOOP("FrenchHolidays", "Lundi de Pentecôte"))},
        {QDate(next, 7, 14), text(QT_TRANSLATE_NOOP("FrenchHolidays", "Fête nationale"))},
        {QDate(next, 8, 15), text(QT_TRANSLATE_NOOP("FrenchHolidays", "Assomption"))},
    };
    // Stable sorting keeps list order among equal dates. Ascension on 1 May therefore reads "Fête
    // du travail, Ascension".
    std::stable_sort(list.begin(), list.end(),
                     [](const FrenchHoliday &x, const FrenchHoliday &y) { return x.date < y.date; });
    // Two holidays may fall on one day (Ascension on 1 May, as in 2008): the
    // school's list has one row per date, so they become one.
    std::vector<FrenchHoliday> merged;
    // Comparing only with the last kept entry is enough because the list is already sorted.
    for (const FrenchHoliday &h : list) {
        if (!merged.empty() && merged.back().date == h.date)
            merged.back().description += QStringLiteral(", ") + h.description;
        else
            merged.push_back(h);
    }
    return merged;
}

} // namespace calvenor::calendar
