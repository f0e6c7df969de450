/*
 * Builds the school-holiday test from the `Vacances` rows and reads the `Constantes` row into the
 * calendar settings. The constructor sorts the rows, then turns each holiday pair and each gap
 * between consecutive rows into an open interval of julian days. When those intervals cover at
 * most about twenty years, it also fills a per-day flag table. Test_vacance reads the table when
 * it exists and otherwise walks the intervals. load hands the built calendar out as a shared
 * read-only object.
 */
#include "calendar/schoolcalendar.h"

#include "store/store.h"

#include <QSqlQuery>

#include <algorithm>

namespace calvenor::calendar {

// stable_sort keeps rows with equal starts, or with no start, in the order they were read, so the
// row that counts as `previous` for a summer gap follows the query order.
SchoolCalendar::SchoolCalendar(std::vector<SchoolYear> years) : m_years(std::move(years))
{
    // Rows are walked in the order of `debut annee`; a row without one sorts
    // first, as the engine of the original files sorted empty dates.
    std::stable_sort(m_years.begin(), m_years.end(), [](const SchoolYear &a, const SchoolYear &b) {
        // Two empty starts compare equal, which keeps the comparator a strict weak ordering.
        if (!a.debutAnnee.isValid())
            return b.debutAnnee.isValid();
        if (!b.debutAnnee.isValid())
            return false;
        return a.debutAnnee < b.debutAnnee;
    });

    auto addSpan = [this](const QDate &from, const QDate &to) {
        // Strictly between the two boundaries; an empty boundary never matches,
        // and boundaries one day apart or less hold no day.
        if (from.isValid() && to.isValid() && to.toJulianDay() - from.toJulianDay() > 1)
            m_spans.push_back({from.toJulianDay(), to.toJulianDay()});
    };
    // `previous` points into m_years, which is not resized during the loop, so the pointer stays
    // valid. Example: a `fin annee` 58 days before the next row's `debut annee` gives 57 summer
    // holiday days.
    const SchoolYear *previous = nullptr;
    for (const SchoolYear &y : m_years) {
        addSpan(y.debutToussaint, y.finToussaint);
        addSpan(y.debutNoel, y.finNoel);
        addSpan(y.debutFevrier, y.finFevrier);
        addSpan(y.debutPaques, y.finPaques);
        if (previous)
            addSpan(previous->finAnnee, y.debutAnnee);
        previous = &y;
    }

    if (m_spans.empty())
        return;
    // `first` and `last` end as the first and last holiday day over all spans. Each span holds at
    // least one day, so first <= last.
    qint64 first = m_spans.front().after + 1;
    qint64 last = m_spans.front().before - 1;
    for (const Span &s : m_spans) {
        first = std::min(first, s.after + 1);
        last = std::max(last, s.before - 1);
    }
    // Without the table, m_holidayDays stays empty and Test_vacance falls back to the span walk.
    if (last - first > 20 * 366) // a calendar of stray dates keeps the plain walk
        return;
    m_firstDay = first;
    // One flag per day from `first` to `last` inclusive; a day's index is its julian day minus
    // m_firstDay.
    m_holidayDays.assign(std::size_t(last - first + 1), false);
    for (const Span &s : m_spans)
        for (qint64 jd = s.after + 1; jd < s.before; ++jd)
            m_holidayDays[std::size_t(jd - first)] = true;
}

bool SchoolCalendar::Test_vacance(const QDate &date) const
{
    if (!date.isValid())
        return false;
    const qint64 jd = date.toJulianDay();
    if (!m_holidayDays.empty()) {
        // The table runs from the first to the last holiday day, so a date outside it lies in no
        // span and answers false.
        const qint64 i = jd - m_firstDay;
        return i >= 0 && i < qint64(m_holidayDays.size()) && m_holidayDays[std::size_t(i)];
    }
    for (const Span &s : m_spans)
        if (s.after < jd && jd < s.before)
            return true;
    return false;
}

const SchoolYear *SchoolCalendar::current() const
{
    for (const SchoolYear &y : m_years)
        if (y.anneeEnCours)
            return &y;
    return nullptr;
}

int SchoolCalendar::schoolYear(const QDate &today) const
{
    // A current row without `debut annee` falls through to the month rule. A March date gives the
    // previous calendar year; a date from September on gives its own year.
    if (const SchoolYear *y = current(); y && y->debutAnnee.isValid())
        return y->debutAnnee.year();
    return today.month() >= 9 ? today.year() : today.year() - 1;
}

std::shared_ptr<const SchoolCalendar> SchoolCalendar::load(Store &store)
{
    static const QStringList columns = {
        QStringLiteral("Zone"),          QStringLiteral("debut annee"),   QStringLiteral("debut toussaint"),
        QStringLiteral("fin toussaint"), QStringLiteral("debut noel"),    QStringLiteral("fin noel"),
        QStringLiteral("debut fevrier"), QStringLiteral("fin fevrier"),   QStringLiteral("debut paques"),
        QStringLiteral("fin paques"),    QStringLiteral("fin annee"),     QStringLiteral("annee_en_cours"),
    };
    // The order of `columns` fixes the indexes read below: value(0) is `Zone` and value(11) is
    // `annee_en_cours`.
    QSqlQuery q = store.select(QStringLiteral("SELECT %1 FROM %2").arg(quotedList(columns), Store::q(QStringLiteral("Vacances"))));
    std::vector<SchoolYear> years;
    while (q.next()) {
        SchoolYear y;
        y.zone = Store::text(q.value(0));
        y.debutAnnee = Store::date(q.value(1));
        y.debutToussaint = Store::date(q.value(2));
        y.finToussaint = Store::date(q.value(3));
        y.debutNoel = Store::date(q.value(4));
        y.finNoel = Store::date(q.value(5));
        y.debutFevrier = Store::date(q.value(6));
        y.finFevrier = Store::date(q.value(7));
        y.debutPaques = Store::date(q.value(8));
        y.finPaques = Store::date(q.value(9));
        y.finAnnee = Store::date(q.value(10));
        y.anneeEnCours = Store::boolean(q.value(11));
        years.push_back(std::move(y));
    }
    return std::make_shared<const SchoolCalendar>(std::move(years));
}

CalendarSettings CalendarSettings::load(Store &store)
{
    static const QStringList columns = {
        QStringLiteral("Duree_annuel"),
        QStringLiteral("Duree jour ferie"),
        QStringLiteral("Duree_temps_travail_jour_ferie"),
        QStringLiteral("Duree_jour_ferie_non_titulaire"),
        QStringLiteral("Duree_temps_travail_jour_ferie_non_titulaire"),
        QStringLiteral("Collectivite_locale"),
        QStringLiteral("jour_conge_defaut"),
        QStringLiteral("Heure libre"),
        QStringLiteral("Commun libre"),
        QStringLiteral("Jtl"),
    };
    QSqlQuery q = store.select(QStringLiteral("SELECT %1 FROM %2").arg(quotedList(columns), Store::q(QStringLiteral("Constantes"))));
    // Only the first row is read; any further rows are ignored.
    if (!q.next())
        throw StoreError(ErrorCode::MissingReferenceRow, QStringLiteral("Constantes"));
    CalendarSettings s;
    s.dureeAnnuel = Store::single(q.value(0));
    s.dureeJourFerie = Store::single(q.value(1));
    s.modeJourFerie = int(Store::number(q.value(2)));
    s.dureeJourFerieNonTitulaire = Store::single(q.value(3));
    s.modeJourFerieNonTitulaire = int(Store::number(q.value(4)));
    s.collectiviteLocale = Store::text(q.value(5));
    s.jourCongeDefaut = int(Store::number(q.value(6)));
    s.heureLibre = Store::single(q.value(7));
    s.communLibre = Store::boolean(q.value(8));
    s.jtl = Store::boolean(q.value(9));
    return s;
}

} // namespace calvenor::calendar
