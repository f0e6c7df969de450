/*
 * Builds the school-year grid of weeks for each person the user may see, with a state and a colour
 * for each week. loadHoursYear lists the persons by name and drops those whose category gives
 * AccessLevel::Aucun. It sets the columns from the earliest contract start to the latest end,
 * clamped to the school year. layContract then greys the weeks outside each contract, and
 * layRecords fills weeks from Horaire_reel. loadHoursYearPerson rebuilds one row on the same
 * columns, and writablePersons picks the codes a batch action may touch.
 */
#include "tracking/hoursyear.h"

#include "store/timevalues.h"
#include "shell/rights.h"
#include "shell/sharedvalues.h"

#include <QHash>
#include <QSet>
#include <QSqlQuery>

#include <algorithm>
#include <cmath>
#include <unordered_map>

namespace calvenor::tracking {

namespace {

QString q(const QString &name)
{
    return Store::q(name);
}

// Two decimals, as the totals are compared.
qint64 cents(float value)
{
    // Example: 35.004 and 35.0 both give 3500, so they count as equal.
    return qint64(std::llround(double(value) * 100.0));
}

} // namespace

quint32 weekStateColour(WeekState state)
{
    // Each state maps to a fixed integer colour; a value outside the enumeration falls back to the
    // colour of Missing.
    switch (state) {
    case WeekState::OutsideContract:
        return 8421504u;
    case WeekState::Missing:
        return 16777215u;
    case WeekState::Unchanged:
        return 65280u;
    case WeekState::Modified:
        return 27391u;
    }
    return 16777215u;
}

QString weekStateLegend(WeekState state)
{
    switch (state) {
    case WeekState::Unchanged:
        return QStringLiteral("Semaine saisie sans modification");
    case WeekState::Modified:
        return QStringLiteral("Semaine saisie avec modification");
    case WeekState::OutsideContract:
        return QStringLiteral("Hors contrat");
    case WeekState::Missing:
        return QStringLiteral("Semaine non saisie");
    }
    return QString();
}

WeekState recordState(std::optional<float> total, std::optional<float> theoretical)
{
    // A missing total or theoretical total counts as 0, so a record with both null is Unchanged.
    // Example: 35.0 against 34.99 gives 3500 against 3499, so Modified.
    return cents(total.value_or(0.0f)) == cents(theoretical.value_or(0.0f)) ? WeekState::Unchanged : WeekState::Modified;
}

int HoursYear::columnOf(const QDate &monday) const
{
    // Gives -1 for invalid dates, for dates before the first column, for dates that are not a
    // whole number of weeks after it, and for dates past the last column.
    if (!monday.isValid() || !firstMonday.isValid())
        return -1;
    const qint64 days = firstMonday.daysTo(monday);
    if (days < 0 || days % 7 != 0 || days / 7 >= weekCount)
        return -1;
    return int(days / 7);
}

QString HoursYear::monthHeader(int week) const
{
    // The Monday's month and two-digit year, month first.
    return monday(week).toString(QStringLiteral("MM-yy"));
}

int HoursYear::weekNumber(int week) const
{
    return monday(week).weekNumber();
}

int HoursYear::rowOf(qint64 code) const
{
    // A linear search in list order; -1 when the code is not listed.
    for (std::size_t i = 0; i < persons.size(); ++i)
        if (persons[i].code == code)
            return int(i);
    return -1;
}

namespace {

// One Personnel row as read; name is the first name, a space, then the last name.
struct Listed {
    qint64 code;
    QString nom;
    QString name;
    QDate debut;
    QDate fin;
    bool fixedHours;
    qint64 category;
};

// The weeks of a person, grey outside the contract, white elsewhere.
void layContract(const HoursYear &year, YearPerson &p)
{
    // Every call resets all weeks, record included. Contract bounds are taken to their Mondays, so
    // a mid-week start or end keeps its week. A null bound leaves that side open.
    p.weeks.assign(std::size_t(year.weekCount), YearWeek{});
    const QDate from = p.debut.isValid() ? mondayOf(p.debut) : QDate();
    const QDate to = p.fin.isValid() ? mondayOf(p.fin) : QDate();
    for (int w = 0; w < year.weekCount; ++w) {
        const QDate m = year.monday(w);
        if ((from.isValid() && m < from) || (to.isValid() && m > to))
            p.weeks[std::size_t(w)].state = WeekState::OutsideContract;
    }
}

// Colours the weeks from the records: the first record (by key) of each
// person and Monday.
void layRecords(Store &store, HoursYear &year, std::optional<qint64> person)
{
    std::unordered_map<qint64, std::size_t> rows;
    for (std::size_t i = 0; i < year.persons.size(); ++i)
        rows.emplace(year.persons[i].code, i);
    // Covers the first to the last column. The max keeps the index at 0 when weekCount is 0.
    QVariantList values{year.monday(0), year.monday(std::max(0, year.weekCount - 1))};
    QString sql = QStringLiteral("SELECT %1, %2, %3, %4, %5 FROM %6 WHERE %3 BETWEEN ? AND ?")
                      .arg(q(QStringLiteral("Numero horaire")), q(QStringLiteral("Code personnel")), q(QStringLiteral("date_debut")),
                           q(QStringLiteral("Total semaine")), q(QStringLiteral("Total semaine theorique")),
                           q(QStringLiteral("Horaire_reel")));
    if (person) {
        sql += QStringLiteral(" AND %1 = ?").arg(q(QStringLiteral("Code personnel")));
        values << *person;
    }
    // Records come in key order, so the first record met for a week is the lowest key.
    sql += QStringLiteral(" ORDER BY %1").arg(q(QStringLiteral("Numero horaire")));
    QSqlQuery row = store.select(sql, values);
    QHash<QString, int> columns; // storage text of a Monday -> column
    while (row.next()) {
        const auto it = rows.find(row.value(1).toLongLong());
        if (it == rows.end())
            continue;
        int column;
        const QVariant v = row.value(2);
        // Dates stored as text are parsed once per distinct text, and -1 columns are cached too.
        // Other value types are converted each time.
        if (v.typeId() == QMetaType::QString) {
            const QString text = v.toString();
            const auto c = columns.constFind(text);
            column = c != columns.cend() ? *c : *columns.insert(text, year.columnOf(Store::date(v)));
        } else {
            column = year.columnOf(Store::date(v));
        }
        if (column < 0)
            continue;
        YearWeek &w = year.persons[it->second].weeks[std::size_t(column)];
        if (w.record != 0)
            continue; // the first record of the week is the one shown
        w.record = row.value(0).toLongLong();
        const std::optional<float> total = row.value(3).isNull() ? std::nullopt : std::optional<float>(Store::single(row.value(3)));
        const std::optional<float> theoretical =
            row.value(4).isNull() ? std::nullopt : std::optional<float>(Store::single(row.value(4)));
        // A null total is shown as 0. A week outside the contract keeps its grey state but still
        // gets the record and totals.
        w.total = total.value_or(0.0f);
        w.theoretical = theoretical.value_or(0.0f);
        if (w.state != WeekState::OutsideContract)
            w.state = recordState(total, theoretical);
    }
}

// Ordered by Nom then code; a code restricts the list to that person.
std::vector<Listed> listPersons(Store &store, std::optional<qint64> code)
{
    QString sql = QStringLiteral("SELECT %1 FROM %2")
                      .arg(quotedList({QStringLiteral("Code personnel"), QStringLiteral("Nom"), QStringLiteral("Prénom"),
                                       QStringLiteral("Debut"), QStringLiteral("Fin"), QStringLiteral("Horaire fixe"),
                                       QStringLiteral("Id_categorie")}),
                           q(QStringLiteral("Personnel")));
    QVariantList values;
    if (code) {
        sql += QStringLiteral(" WHERE %1 = ?").arg(q(QStringLiteral("Code personnel")));
        values << *code;
    }
    sql += QStringLiteral(" ORDER BY %1, %2").arg(q(QStringLiteral("Nom")), q(QStringLiteral("Code personnel")));
    QSqlQuery row = store.select(sql, values);
    std::vector<Listed> list;
    while (row.next()) {
        Listed p;
        p.code = row.value(0).toLongLong();
        p.nom = Store::text(row.value(1));
        p.name = Store::text(row.value(2)) + QLatin1Char(' ') + p.nom;
        p.debut = Store::date(row.value(3));
        p.fin = Store::date(row.value(4));
        p.fixedHours = Store::boolean(row.value(5));
        p.category = row.value(6).toLongLong();
        list.push_back(std::move(p));
    }
    return list;
}

// The user's level on each category listed (once per category).
class Rights {
public:
    Rights(Store &store, const SharedValues &values) : m_store(store), m_values(values) {}
    AccessLevel level(qint64 category)
    {
        if (!rightsApply(m_values))
            return AccessLevel::Ecriture;
        const auto it = m_levels.constFind(category);
        if (it != m_levels.cend())
            return *it;
        const AccessLevel l = accessLevel(m_store, category, m_values);
        m_levels.insert(category, l);
        return l;
    }

private:
    Store &m_store;
    const SharedValues &m_values;
    QHash<qint64, AccessLevel> m_levels;
};

} // namespace

HoursYear loadHoursYear(Store &store, int schoolYear, const SharedValues &values)
{
    HoursYear year;
    Rights rights(store, values);
    // From the mondayOf of 1 September to the mondayOf of the next 31 August.
    const QDate yearStart = mondayOf(QDate(schoolYear, 9, 1));
    const QDate yearEnd = mondayOf(QDate(schoolYear + 1, 8, 31));
    QDate first;
    QDate last;
    for (const Listed &l : listPersons(store, std::nullopt)) {
        const AccessLevel level = rights.level(l.category);
        if (level == AccessLevel::Aucun)
            continue;
        YearPerson p;
        p.code = l.code;
        p.name = l.name;
        p.write = level == AccessLevel::Ecriture;
        p.debut = l.debut;
        p.fin = l.fin;
        p.fixedHours = l.fixedHours;
        // A missing contract start or end counts as the school year's bound.
        const QDate from = l.debut.isValid() ? mondayOf(l.debut) : yearStart;
        const QDate to = l.fin.isValid() ? mondayOf(l.fin) : yearEnd;
        if (!first.isValid() || from < first)
            first = from;
        if (!last.isValid() || to > last)
            last = to;
        year.persons.push_back(std::move(p));
    }
    // Within the school year (the database holds one); nobody listed: the
    // whole school year.
    first = std::clamp(first.isValid() ? first : yearStart, yearStart, yearEnd);
    last = std::clamp(last.isValid() ? last : yearEnd, first, yearEnd);
    year.firstMonday = first;
    // Inclusive of both Mondays.
    year.weekCount = int(first.daysTo(last) / 7) + 1;
    for (YearPerson &p : year.persons)
        layContract(year, p);
    // With nobody listed the records query is skipped.
    if (!year.persons.empty())
        layRecords(store, year, std::nullopt);
    return year;
}

std::optional<YearPerson> loadHoursYearPerson(Store &store, const HoursYear &year, qint64 code, bool write)
{
    // An unknown code gives nothing. The write flag is the caller's; rights are not checked here.
    const std::vector<Listed> list = listPersons(store, code);
    if (list.empty())
        return std::nullopt;
    HoursYear one;
    // Borrows the given grid's columns so the rebuilt row lines up with the other rows.
    one.firstMonday = year.firstMonday;
    one.weekCount = year.weekCount;
    YearPerson p;
    p.code = code;
    p.name = list.front().name;
    p.write = write;
    p.debut = list.front().debut;
    p.fin = list.front().fin;
    p.fixedHours = list.front().fixedHours;
    one.persons.push_back(std::move(p));
    layContract(one, one.persons.front());
    layRecords(store, one, code);
    return std::move(one.persons.front());
}

QSet<qint64> writablePersons(const HoursYear &year, std::optional<int> week, bool missingOnly)
{
    QSet<qint64> codes;
    for (const YearPerson &p : year.persons) {
        if (!p.write)
            continue;
        // With missingOnly and a week inside the grid, persons whose week already holds a record
        // are left out. Missing and OutsideContract weeks stay, and a week out of range or absent
        // makes missingOnly have no effect.
        if (missingOnly && week && *week >= 0 && *week < int(p.weeks.size())) {
            const WeekState s = p.weeks[std::size_t(*week)].state;
            if (s == WeekState::Unchanged || s == WeekState::Modified)
                continue;
        }
        codes.insert(p.code);
    }
    return codes;
}

} // namespace calvenor::tracking
