/*
 * Counts each person's planned hours into a cross-table of columns. SectorNames::load reads the
 * sector names and permanence type names. countSectors first gives every possible column a dense
 * index. It then walks each day of the part of the period each person's contract covers and adds
 * hours into a per-person array. Finally it keeps only the columns something was added to, sorts
 * them and the persons by folded text, and projects the arrays onto that order. The Store overload
 * validates the input, loads the window and delegates; sectorCountSheet lays the result out as a
 * GridSheet.
 */
#include "tracking/sectorcount.h"

#include "shell/refusal.h"
#include "persons/persons.h"
#include "store/store.h"
#include "tracking/daycount.h"

#include <QHash>
#include <QLocale>
#include <QSqlQuery>

#include <algorithm>
#include <cmath>

namespace calvenor::tracking {

namespace daytype = calendar::daytype;

namespace {

QString q(const QString &name)
{
    return Store::q(name);
}

QString dateText(const QDate &d)
{
    return d.toString(QStringLiteral("dd/MM/yyyy"));
}

// Headings of the holiday and adjustment columns, also used as their Key names when sorting.
const QString kHoliday = QStringLiteral("Jour ferie");
const QString kAdjustment = QStringLiteral(" Ajustement particulier");
// A permanence day without a known type.
const QString kPermanence = QStringLiteral("Permanence");

// A column while counting: the kind, then the sector number or the name.
struct Key {
    // Orders by kind, then number, then name. It serves only as the last tie-break between
    // identical headings.
    SectorColumn::Kind kind;
    qint64 number;
    QString name;
    bool operator<(const Key &o) const
    {
        if (kind != o.kind)
            return kind < o.kind;
        if (number != o.number)
            return number < o.number;
        return name < o.name;
    }
};

// The theoretical hours written "as a number": no trailing zeros, decimal comma.
QString numberText(float value)
{
    // Rounds to two decimals, and 'g' with 12 digits drops trailing zeros: 1607.5 gives "1607,5"
    // and 35 gives "35". Omitting the group separator avoids "1 607,5".
    QLocale french(QLocale::French, QLocale::France);
    french.setNumberOptions(QLocale::OmitGroupSeparator);
    return french.toString(std::round(double(value) * 100.0) / 100.0, 'g', 12);
}

} // namespace

SectorNames SectorNames::load(Store &store, SectorGrouping grouping)
{
    SectorNames n;
    // The grouping picks which sector table supplies the names.
    const QString table = grouping == SectorGrouping::Activity ? QStringLiteral("Secteur_activite") : QStringLiteral("Secteur_geographique");
    {
        QSqlQuery row = store.select(QStringLiteral("SELECT %1, %2 FROM %3 ORDER BY %1")
                                         .arg(q(QStringLiteral("Numero secteur")), q(QStringLiteral("Nom")), q(table)));
        while (row.next()) {
            const qint64 key = row.value(0).toLongLong();
            const QString name = Store::text(row.value(1));
            n.sectors.emplace(key, name);
            // The first " Aucun" in number order becomes the none sector; none stays 0 when there
            // is none.
            if (name == QLatin1String(" Aucun") && n.none == 0)
                n.none = key;
        }
    }
    {
        // Permanence types are read whatever the grouping.
        QSqlQuery row = store.select(QStringLiteral("SELECT %1, %2 FROM %3")
                                         .arg(q(QStringLiteral("Numero type")), q(QStringLiteral("Nom type")),
                                              q(QStringLiteral("Type_permanence"))));
        while (row.next())
            n.permanenceTypes.emplace(row.value(0).toLongLong(), Store::text(row.value(1)));
    }
    return n;
}

// Linear search. With a number it matches by number, otherwise by name, and it returns -1 when
// nothing matches. Non-sector columns carry no number, so passing one never finds them.
int SectorCount::columnOf(SectorColumn::Kind kind, const QString &name, std::optional<qint64> number) const
{
    for (std::size_t i = 0; i < columns.size(); ++i) {
        const SectorColumn &c = columns[i];
        if (c.kind == kind && (number ? c.number == number : c.name == name))
            return int(i);
    }
    return -1;
}

// Linear search by person code; nullptr when the person has no row.
const SectorCountRow *SectorCount::row(qint64 person) const
{
    for (const SectorCountRow &r : rows)
        if (r.person == person)
            return &r;
    return nullptr;
}

SectorCount countSectors(const PlanningWindow &window, const SectorNames &names, SectorGrouping grouping, const QDate &from,
                         const QDate &to, const CountProgress &progress, bool *cancelled)
{
    SectorCount result;
    result.grouping = grouping;
    result.from = from;
    result.to = to;
    if (cancelled)
        *cancelled = false;
    // An invalid or reversed period gives an empty result, with cancelled left false.
    if (!from.isValid() || !to.isValid() || to < from)
        return result;

    // Every possible column gets a dense index: the sectors, the permanence
    // types (and a permanence day without a known type), "Jour ferie" and the
    // adjustment. A person's hours go into a plain array of them.
    std::vector<Key> keys;
    std::unordered_map<qint64, int> sectorIndex;
    // The unordered_map iteration makes the dense indices arbitrary; the visible column order
    // comes only from the sort further down.
    for (const auto &[number, name] : names.sectors) {
        sectorIndex.emplace(number, int(keys.size()));
        keys.push_back({SectorColumn::Sector, number, name});
    }
    int noneIndex = -1;
    // When none is not among the read sectors, for example 0 when no " Aucun" row exists, an extra
    // " Aucun" column is added so unassigned hours still have a place.
    if (const auto it = sectorIndex.find(names.none); it != sectorIndex.end()) {
        noneIndex = it->second;
    } else {
        noneIndex = int(keys.size());
        keys.push_back({SectorColumn::Sector, names.none, QStringLiteral(" Aucun")});
    }
    std::unordered_map<qint64, int> typeIndex;
    QHash<QString, int> typeNames;
    // Deduplicates by name, so permanence types sharing a `Nom type` share one column.
    const auto typeColumn = [&](const QString &name) {
        const auto it = typeNames.constFind(name);
        if (it != typeNames.cend())
            return *it;
        const int i = int(keys.size());
        keys.push_back({SectorColumn::Permanence, 0, name});
        typeNames.insert(name, i);
        return i;
    };
    for (const auto &[number, name] : names.permanenceTypes)
        typeIndex.emplace(number, typeColumn(name));
    // A permanence of unknown type goes under "Permanence", which merges with a real type of that
    // name.
    const int untypedIndex = typeColumn(kPermanence);
    const int holidayIndex = int(keys.size());
    keys.push_back({SectorColumn::Holiday, 0, kHoliday});
    const int adjustmentIndex = int(keys.size());
    keys.push_back({SectorColumn::Adjustment, 0, kAdjustment});

    // Picks the sector that matches the grouping. An empty, 0 or unlisted sector maps to the none
    // column.
    const auto sectorOf = [&](const weeks::Activity &a) -> int {
        const std::optional<qint64> s = grouping == SectorGrouping::Activity ? a.activitySector : a.geographicSector;
        if (s && *s != 0)
            if (const auto it = sectorIndex.find(*s); it != sectorIndex.end())
                return it->second;
        return noneIndex;
    };

    struct Counted {
        SectorCountRow row;
        std::vector<double> hours; // by dense index
        QString sortKey;
    };
    std::vector<Counted> counted;
    // A column is kept when any add touched it, even with 0 hours. Since the adjustment is added
    // for every counted person, its column is present whenever anyone is counted.
    std::vector<char> used(keys.size(), 0); // the columns some person has a line in
    const int total = int(window.persons.size());
    int done = 0;
    for (const PlannedPerson &person : window.persons) {
        const calendar::StaffMember &m = person.year.person;
        const QString name = m.nom + QLatin1Char(' ') + m.prenom;
        // Called before each person with the number already done. On cancel the whole result is
        // emptied, not just cut short.
        if (progress && !progress(done, total, name)) {
            if (cancelled)
                *cancelled = true;
            return SectorCount{grouping, from, to, {}, {}, {}, 0};
        }
        ++done;
        // The part of the period the contract covers; nothing when none.
        const QDate first = m.debut.isValid() ? std::max(from, m.debut) : from;
        const QDate last = m.fin.isValid() ? std::min(to, m.fin) : to;
        if (last < first)
            continue;

        Counted c;
        c.hours.assign(keys.size(), 0.0);
        const auto add = [&](int index, double hours) {
            c.hours[std::size_t(index)] += hours;
            used[std::size_t(index)] = 1;
        };
        // Tracks the weekday incrementally (1 is Monday, 7 % 7 + 1 wraps to 1) instead of asking
        // each date.
        int weekday = first.dayOfWeek();
        const ActivityList *week = nullptr; // the activities of the current week, found once a week
        bool weekFound = false;
        for (QDate d = first; d <= last; d = d.addDays(1), weekday = weekday % 7 + 1) {
            // Resetting on Monday makes plannedWeek run at most once per week, on that week's
            // first activity day.
            if (weekday == 1)
                weekFound = false;
            const PlannedDay day = plannedDay(window, person, d, false);
            switch (day.kind) {
            case PlannedDay::Activities:
                if (!weekFound) {
                    week = plannedWeek(window, person, d);
                    weekFound = true;
                }
                if (week)
                    for (const weeks::Activity &a : *week)
                        if (a.weekday == weekday && a.workTime)
                            add(sectorOf(a), double(a.duration));
                break;
            case PlannedDay::Permanence: {
                // A permanence day without permanence data adds nothing and marks no column.
                if (!day.permanence)
                    break;
                int index = untypedIndex;
                // Uses the half-days' permanence type when it is listed; otherwise the untyped
                // column.
                if (const PermanenceHalfDays *half = person.permanenceOn(d); half && half->type)
                    if (const auto i = typeIndex.find(*half->type); i != typeIndex.end())
                        index = i->second;
                add(index, double(day.permanence->nombreHeures));
                break;
            }
            case PlannedDay::Holiday:
                // A non-working holiday adds 0 but still marks the holiday column as used.
                add(holidayIndex, day.day.work ? double(day.day.hours) : 0.0);
                break;
            case PlannedDay::Rtt:
            case PlannedDay::None:
                break;
            }
        }
        // The adjustment is added once per person, not once per day.
        add(adjustmentIndex, double(m.heureLibre));

        c.row.person = m.code;
        c.row.nom = m.nom;
        c.row.prenom = m.prenom;
        c.row.from = first;
        c.row.to = last;
        c.row.theoretical = m.totalHeureTheorique;
        c.row.label = name + QLatin1Char('\n') + QStringLiteral("Du %1 au %2").arg(dateText(first), dateText(last))
            + QLatin1Char('\n') + QStringLiteral("Heure dûes :") + numberText(m.totalHeureTheorique);
        c.sortKey = persons::foldForSearch(c.row.label);
        counted.push_back(std::move(c));
    }

    // The columns that hold a line, ordered by their headings as the
    // cross-table sorts them.
    std::vector<int> order;
    for (std::size_t i = 0; i < keys.size(); ++i)
        if (used[i])
            order.push_back(int(i));
    std::vector<QString> folded(keys.size());
    for (int i : order)
        folded[std::size_t(i)] = persons::foldForSearch(keys[std::size_t(i)].name);
    // Sorts by folded heading, then by raw heading, then by Key. Identical headings therefore keep
    // a fixed order.
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
        if (folded[std::size_t(a)] != folded[std::size_t(b)])
            return folded[std::size_t(a)] < folded[std::size_t(b)];
        if (keys[std::size_t(a)].name != keys[std::size_t(b)].name)
            return keys[std::size_t(a)].name < keys[std::size_t(b)].name;
        return keys[std::size_t(a)] < keys[std::size_t(b)];
    });
    for (int i : order) {
        const Key &key = keys[std::size_t(i)];
        SectorColumn col;
        col.kind = key.kind;
        if (key.kind == SectorColumn::Sector)
            col.number = key.number;
        col.name = key.name;
        result.columns.push_back(col);
    }

    // Persons are sorted by folded label, with equal labels ordered by person code.
    std::stable_sort(counted.begin(), counted.end(), [](const Counted &a, const Counted &b) {
        if (a.sortKey != b.sortKey)
            return a.sortKey < b.sortKey;
        return a.row.person < b.row.person;
    });
    // Index k of columnTotals matches result.columns[k], since both follow order.
    result.columnTotals.assign(result.columns.size(), 0.0);
    for (Counted &c : counted) {
        c.row.hours.reserve(order.size());
        for (std::size_t k = 0; k < order.size(); ++k) {
            // Projects the person's dense array onto the kept columns; hours in columns nobody
            // used are necessarily 0.
            const double h = c.hours[std::size_t(order[k])];
            c.row.hours.push_back(h);
            c.row.total += h;
            result.columnTotals[k] += h;
        }
        result.rows.push_back(std::move(c.row));
    }
    // The grand total adds the column totals, so it can differ from the sum of row totals by float
    // rounding only.
    for (double t : result.columnTotals)
        result.total += t;
    return result;
}

SectorCount countSectors(Store &store, SectorGrouping grouping, const QDate &from, const QDate &to,
                         std::optional<qint64> person, const CountProgress &progress, bool *cancelled)
{
    // The period is checked before any database read.
    if (!from.isValid() || !to.isValid() || to < from)
        throw Refusal(countRefusalTitle(), reversedPeriodText(from, to));
    const PlanningWindow window = loadPlanning(store, from, to, person, calendar::SchoolCalendar::load(store));
    // The person is checked against the loaded window, so a code with no matching staff is
    // refused.
    if (person && !window.person(*person))
        throw Refusal(countRefusalTitle(), unknownPersonText(*person));
    return countSectors(window, SectorNames::load(store, grouping), grouping, from, to, progress, cancelled);
}

QString sectorCountTitle(SectorGrouping grouping)
{
    return grouping == SectorGrouping::Activity ? QStringLiteral("Décompte des heures par secteur d'activité")
                                                : QStringLiteral("Décompte des heures par secteurs géographiques");
}

QString sectorHoursText(double hours)
{
    // Two decimals, rounded half away from zero; never "-0,00".
    const double cents = std::round(hours * 100.0);
    QString text = QString::number((cents == 0 ? 0.0 : cents) / 100.0, 'f', 2);
    text.replace(QLatin1Char('.'), QLatin1Char(','));
    return text;
}

GridSheet sectorCountSheet(const SectorCount &count, const QString &sheetName)
{
    // One names column, then the result columns, then "Total".
    const int columns = int(count.columns.size()) + 2;
    // A header row, one row per person, then the "Total" row.
    GridSheet sheet(int(count.rows.size()) + 2, columns);
    sheet.name = sheetName;
    sheet.title = sectorCountTitle(count.grouping) + QStringLiteral(" du %1 au %2").arg(dateText(count.from), dateText(count.to));
    const weeks::Colour header = 0xE4E4E4u;
    const auto head = [&](int c, const QString &text) {
        SheetCell &cell = sheet.at(0, c);
        cell.text = text;
        cell.bold = true;
        cell.centred = true;
        cell.background = header;
    };
    head(0, QStringLiteral("Personnel"));
    for (std::size_t i = 0; i < count.columns.size(); ++i)
        head(int(i) + 1, count.columns[i].name);
    head(columns - 1, QStringLiteral("Total"));
    const auto value = [&](int r, int c, double hours, bool bold) {
        SheetCell &cell = sheet.at(r, c);
        // Cells hold numbers rounded to two decimals; only column 0 holds text.
        cell.number = std::round(hours * 100.0) / 100.0;
        cell.bold = bold;
    };
    int r = 1;
    for (const SectorCountRow &row : count.rows) {
        sheet.at(r, 0).text = row.label;
        for (std::size_t i = 0; i < row.hours.size(); ++i)
            value(r, int(i) + 1, row.hours[i], false);
        value(r, columns - 1, row.total, true);
        ++r;
    }
    // r is now just past the last person, so this is the "Total" row.
    sheet.at(r, 0).text = QStringLiteral("Total");
    sheet.at(r, 0).bold = true;
    for (std::size_t i = 0; i < count.columnTotals.size(); ++i)
        value(r, int(i) + 1, count.columnTotals[i], true);
    value(r, columns - 1, count.total, true);
    sheet.columnWidths.fill(12, columns);
    sheet.columnWidths[0] = 34;
    return sheet;
}

} // namespace calvenor::tracking
