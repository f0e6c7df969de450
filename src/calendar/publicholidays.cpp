/*
 * Copies the school's public-holiday list into per-person rows of `Jour_ferie_personnel` and works
 * out what each copy is worth in hours. Creation reads the settings, the school calendar, the
 * person years (days and weeks only) and the school list, then walks each person's holidays and
 * adds the missing ones through one batch insert. Every write of creation and of single deletion
 * runs inside a `Transaction` that is committed only at the end, so an early exit keeps nothing.
 */
#include "calendar/publicholidays.h"

#include "calendar/classification.h"
#include "store/store.h"

#include <QSet>
#include <QSqlQuery>

namespace calvenor::calendar {

std::vector<SchoolHoliday> loadSchoolHolidays(Store &store)
{
    QSqlQuery q = store.select(QStringLiteral("SELECT %1, %2, %3 FROM %4 ORDER BY %1")
                                   .arg(Store::q(QStringLiteral("Date")), Store::q(QStringLiteral("TRAVAIL")),
                                        Store::q(QStringLiteral("Description")), Store::q(QStringLiteral("Jour_ferie"))));
    std::vector<SchoolHoliday> list;
    while (q.next())
        list.push_back({Store::date(q.value(0)), Store::text(q.value(1)), Store::text(q.value(2))});
    return list;
}

std::optional<float> holidayHours(const PersonYear &year, const CalendarSettings &settings, const QDate &date)
{
    const StaffMember &p = year.person;
    // Mode and fixed duration both come from the pair that matches the person's tenure.
    const int mode = p.titulaire ? settings.modeJourFerie : settings.modeJourFerieNonTitulaire;
    const float fixed = p.titulaire ? settings.dureeJourFerie : settings.dureeJourFerieNonTitulaire;
    switch (mode) {
    case int(HolidayMode::FixedDuration):
        // For example, a `Quotité` of 0.8 with a fixed duration of 7 gives 5.6 hours.
        return p.quotite * fixed;
    case int(HolidayMode::RealDuration): {
        int type = Recherche_type_journee(year, date).type;
        // Absence, training and authorisation days still owe the planned hours.
        if (type == daytype::Absence || type == daytype::Formation || type == daytype::Autorisation)
            type = daytype::Ordinaire;
        // Any other day type, such as a leave or week-end day, is worth nothing.
        if (type != daytype::Ordinaire)
            return 0.0f;
        const int weekday = date.dayOfWeek();
        // A person on a fixed schedule takes the weekday's hours from the weekly planning, never
        // from the annual weeks.
        if (p.horaireFixe)
            return year.weeklyPlanning.hours(weekday);
        // The week row whose Monday is date + 2 - the Sunday-first weekday (a
        // Sunday takes the next week's template). A modified week is not read.
        const QDate monday = date.addDays(2 - (date.dayOfWeek() % 7 + 1));
        const AnnualWeek *week = year.annualWeekStarting(monday);
        if (!week)
            return std::nullopt;
        const WeekdayHours *tpl = year.templateHours(week->templateCode);
        // A template without any working activity counts as 0 hours, not as no value.
        return tpl ? tpl->hours(weekday) : 0.0f;
    }
    default:
        return 0.0f;
    }
}

int Creation_jour_ferie(Store &store, qint64 code, bool deleteFirst)
{
    Transaction work(store);
    const QString table = QStringLiteral("Jour_ferie_personnel");
    if (deleteFirst) {
        if (code != 0)
            store.exec(QStringLiteral("DELETE FROM %1 WHERE %2 = ?").arg(Store::q(table), Store::q(QStringLiteral("Id_personnel"))), {code});
        else
            store.exec(QStringLiteral("DELETE FROM %1").arg(Store::q(table)));
    }
    // The years are read after the delete, so rows just removed are no longer seen as existing.
    const CalendarSettings settings = CalendarSettings::load(store);
    const auto calendar = SchoolCalendar::load(store);
    std::vector<PersonYear> years;
    if (code != 0) {
        if (auto y = loadPersonYear(store, code, calendar, YearParts::DaysAndWeeks))
            years.push_back(std::move(*y));
    } else {
        years = loadAllPersonYears(store, calendar, YearParts::DaysAndWeeks);
    }
    const std::vector<SchoolHoliday> schoolHolidays = loadSchoolHolidays(store);

    BatchInsert insert(store, table,
                       {QStringLiteral("Id_personnel"), QStringLiteral("Date_jour_ferie"), QStringLiteral("Travail"),
                        QStringLiteral("Duree"), QStringLiteral("Notes")});
    for (const PersonYear &year : years) {
        const StaffMember &p = year.person;
        // Julian days inserted for this person, so a date listed twice in the school list gives
        // only one row.
        QSet<qint64> added;
        for (const SchoolHoliday &h : schoolHolidays) {
            if (!h.date.isValid())
                continue;
            if ((p.debut.isValid() && h.date < p.debut) || (p.fin.isValid() && h.date > p.fin))
                continue;
            const qint64 jd = h.date.toJulianDay();
            // A date that already has a row keeps it untouched.
            if (year.holidayOn(h.date) || added.contains(jd))
                continue;
            const std::optional<float> hours = holidayHours(year, settings, h.date);
            insert.add({p.code, h.date, h.travail,
                        hours ? QVariant(*hours) : QVariant(), h.description});
            added.insert(jd);
        }
    }
    work.commit();
    return insert.count();
}

int Suppression_jour_ferie(Store &store, qint64 code, const QDate &date)
{
    Transaction work(store);
    QSqlQuery q = store.select(QStringLiteral("SELECT %1, %2 FROM %3 WHERE %4 = ?")
                                   .arg(Store::q(QStringLiteral("Id_jour_ferie")), Store::q(QStringLiteral("Date_jour_ferie")),
                                        Store::q(QStringLiteral("Jour_ferie_personnel")), Store::q(QStringLiteral("Id_personnel"))),
                               {code});
    // All keys are collected before any delete runs, so the select is read to its end before the
    // table changes.
    QVariantList keys;
    while (q.next())
        if (Store::date(q.value(1)) == date)
            keys << q.value(0);
    for (const QVariant &key : keys)
        store.exec(QStringLiteral("DELETE FROM %1 WHERE %2 = ?")
                       .arg(Store::q(QStringLiteral("Jour_ferie_personnel")), Store::q(QStringLiteral("Id_jour_ferie"))),
                   {key});
    work.commit();
    return int(keys.size());
}

int deleteStaffHolidays(Store &store)
{
    // Runs outside any `Transaction`, as a single statement.
    return store.exec(QStringLiteral("DELETE FROM %1").arg(Store::q(QStringLiteral("Jour_ferie_personnel")))).numRowsAffected();
}

} // namespace calvenor::calendar
