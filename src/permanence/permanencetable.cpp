/*
 * Builds the permanence table of a date range. loadPermanenceTable reads the user's rights, the
 * category names, the persons and the days of the range. It produces two parallel vectors: row i
 * is persons[i], and days[i] holds that person's days sorted by date, one per date. It also fills
 * perDay, counting persons for each day of the range. dayAt and rowOf search that result, the text
 * helpers format a day or a person for cells and tooltips, and the period helpers turn a school
 * year and a Period into a range and propose a period for today.
 */
#include "permanence/permanencetable.h"

#include "store/timevalues.h"
#include "persons/persons.h"
#include "store/store.h"

#include <QCoreApplication>
#include <QLocale>
#include <QSqlQuery>

#include <algorithm>
#include <unordered_map>

namespace calvenor::permanence {

namespace {

// Quotes a column or table name through the store; the names are read as UTF-8 because some carry
// accents, such as `Prénom`.
QString q(const char *name)
{
    return Store::q(QString::fromUtf8(name));
}

QString tr(const char *text)
{
    return QCoreApplication::translate("calvenor::permanence::Table", text);
}

QString clock(const QTime &t)
{
    // An invalid time is shown as midnight, as sameTime counts it.
    return t.isValid() ? t.toString(QStringLiteral("HH:mm")) : QStringLiteral("00:00");
}

bool sameTime(const QTime &a, const QTime &b)
{
    // Compares minutes only: seconds are ignored and an invalid time counts as 00:00, so a
    // half-day from 00:00 to an invalid time is empty.
    return (a.isValid() ? a.hour() * 60 + a.minute() : 0) == (b.isValid() ? b.hour() * 60 + b.minute() : 0);
}

// "dd/MM/yyyy", written directly (the tables write two for each of thousands of persons).
QString shortDate(const QDate &d)
{
    // An invalid date gives an empty text, which personToolTip reads as an open contract bound.
    if (!d.isValid())
        return {};
    const int y = d.year(), m = d.month(), j = d.day();
    // 5 March 2024 gives "05/03/2024"; only the last four digits of the year are written.
    const QChar c[10] = {QChar(u'0' + j / 10), QChar(u'0' + j % 10), QChar(u'/'), QChar(u'0' + m / 10), QChar(u'0' + m % 10), QChar(u'/'),
                         QChar(u'0' + (y / 1000) % 10), QChar(u'0' + (y / 100) % 10), QChar(u'0' + (y / 10) % 10), QChar(u'0' + y % 10)};
    return QString(c, 10);
}

DayRange between(const QDate &after, const QDate &before)
{
    // Returns the days strictly between the two dates: after 19 October and before 4 November
    // gives 20 October to 3 November. If either date is invalid, a default range comes back and
    // periodRange checks it with isValid().
    if (!after.isValid() || !before.isValid())
        return {};
    return {after.addDays(1), before.addDays(-1)};
}

} // namespace

QStringList periodTexts()
{
    // periodText indexes this list by the Period's integer value, so the order has to follow the
    // enum.
    return {tr("Rentrée"),
            tr("Vacances de la toussaint"),
            tr("Vacances de noël"),
            tr("Vacances d'hiver"),
            tr("Vacances de pâques"),
            tr("Mois de Juillet"),
            tr("Mois d'Août"),
            tr("Mois de Juillet - Août"),
            tr("Année scolaire complète"),
            tr("Dates choisies")};
}

QString periodText(Period period)
{
    // A value outside the list gives an empty string.
    return periodTexts().value(int(period));
}

std::optional<DayRange> periodRange(const calendar::SchoolYear &year, Period period)
{
    // Every fixed period is placed from the calendar year in which the school year starts.
    if (!year.debutAnnee.isValid())
        return std::nullopt;
    const int y = year.debutAnnee.year();
    DayRange r;
    switch (period) {
    case Period::Rentree:
        // Runs from 1 September to the day before classes start: with debutAnnee on 4 September
        // 2024, that is 1 to 3 September.
        r = between(QDate(y, 8, 31), year.debutAnnee);
        break;
    case Period::Toussaint:
        // A holiday is the days between its two bound dates, both bounds excluded.
        r = between(year.debutToussaint, year.finToussaint);
        break;
    case Period::Noel:
        r = between(year.debutNoel, year.finNoel);
        break;
    case Period::Hiver:
        r = between(year.debutFevrier, year.finFevrier);
        break;
    case Period::Paques:
        r = between(year.debutPaques, year.finPaques);
        break;
    case Period::Juillet:
        // The summer months are those closing the school year, in the year after it starts.
        r = {QDate(y + 1, 7, 1), QDate(y + 1, 7, 31)};
        break;
    case Period::Aout:
        r = {QDate(y + 1, 8, 1), QDate(y + 1, 8, 31)};
        break;
    case Period::JuilletAout:
        r = {QDate(y + 1, 7, 1), QDate(y + 1, 8, 31)};
        break;
    case Period::AnneeScolaire:
        r = {QDate(y, 9, 1), QDate(y + 1, 8, 31)};
        break;
    case Period::Dates:
        return std::nullopt;
    }
    // A range that isValid() rejects gives no period, for example Rentrée when classes start on 1
    // September, which gives 1 September to 31 August.
    if (!r.isValid())
        return std::nullopt;
    return r;
}

Period proposedPeriod(const calendar::SchoolYear &current, const QDate &today)
{
    // A missing bound never counts as passed.
    auto after = [&today](const QDate &d) { return d.isValid() && today > d; };
    // July and August propose what is left of the summer. Otherwise the checks run from the latest
    // holiday back, and the first one already over selects the holiday after it: with finFevrier
    // passed but not finPaques, Paques is proposed.
    if (today.month() == 8)
        return Period::JuilletAout;
    if (today.month() == 7)
        return Period::Aout;
    if (after(current.finPaques))
        return Period::Juillet;
    if (after(current.finFevrier))
        return Period::Paques;
    if (after(current.finNoel))
        return Period::Hiver;
    if (after(current.finToussaint))
        return Period::Noel;
    // Before the end of Toussaint, or when no holiday dates are known, Toussaint is proposed.
    return Period::Toussaint;
}

std::vector<SchoolYearChoice> schoolYearChoices(const calendar::SchoolCalendar &calendar, int *currentIndex)
{
    std::vector<SchoolYearChoice> choices;
    int current = -1;
    for (const calendar::SchoolYear &y : calendar.years()) {
        // Years missing either bound are left out, so currentIndex counts only the years kept.
        if (!y.debutAnnee.isValid() || !y.finAnnee.isValid())
            continue;
        // The first year flagged as current wins; without one, the index is 0.
        if (y.anneeEnCours && current < 0)
            current = int(choices.size());
        // The label comes from the years of the two bounds, such as "2024/2025".
        choices.push_back({QStringLiteral("%1/%2").arg(y.debutAnnee.year()).arg(y.finAnnee.year()), y});
    }
    if (currentIndex)
        *currentIndex = current < 0 ? 0 : current;
    return choices;
}

// ------------------------------------------------------------------ the table

const TableDay *PermanenceTable::dayAt(int row, const QDate &date) const
{
    if (row < 0 || row >= int(days.size()))
        return nullptr;
    const std::vector<TableDay> &list = days[std::size_t(row)];
    // A binary search: it needs days[row] sorted by date with one day per date, as
    // loadPermanenceTable builds it.
    const auto it = std::lower_bound(list.begin(), list.end(), date, [](const TableDay &d, const QDate &x) { return d.jour < x; });
    if (it == list.end() || it->jour != date)
        return nullptr;
    return &*it;
}

int PermanenceTable::rowOf(qint64 person) const
{
    // A linear search; it returns -1 when the person has no row.
    for (std::size_t i = 0; i < persons.size(); ++i)
        if (persons[i].code == person)
            return int(i);
    return -1;
}

PermanenceTable loadPermanenceTable(Store &store, const TableOptions &options, const SharedValues &values)
{
    PermanenceTable table;
    table.range = options.range;
    // An invalid range yields no persons and no days, only the range.
    if (!options.range.isValid())
        return table;

    // The user's level on each category (all "Ecriture" without a login).
    QHash<qint64, AccessLevel> levels;
    const bool restricted = rightsApply(values);
    // levels holds the user's level for each category in `Droit`; a category missing from it
    // counts as Aucun below.
    if (restricted) {
        QSqlQuery r = store.select(QStringLiteral("SELECT %1, %2 FROM %3 WHERE %4 = ?").arg(q("Id_categorie"), q("Niveau_droit"), q("Droit"), q("Id_user")),
                                   {*values.Code_utilisateur});
        while (r.next())
            levels.insert(r.value(0).toLongLong(), accessLevelFromText(Store::text(r.value(1))));
    }

    QHash<qint64, QString> categoryNames;
    {
        QSqlQuery r = store.select(QStringLiteral("SELECT %1, %2 FROM %3").arg(q("Id_categorie"), q("Nom"), q("Categorie_personnel")));
        while (r.next())
            categoryNames.insert(r.value(0).toLongLong(), Store::text(r.value(1)).trimmed());
    }

    // Every candidate person, by name.
    std::vector<TablePerson> candidates;
    std::vector<std::pair<QString, QString>> sortKeys;
    {
        QString sql = QStringLiteral("SELECT %1, %2, %3, %4, %5, %6 FROM %7")
                          .arg(q("Code personnel"), q("Nom"), q("Prénom"), q("Id_categorie"), q("Debut"), q("Fin"), q("Personnel"));
        QVariantList bound;
        if (options.category > 0) {
            sql += QStringLiteral(" WHERE %1 = ?").arg(q("Id_categorie"));
            bound << options.category;
        }
        sql += QStringLiteral(" ORDER BY %1, %2, %3").arg(q("Nom"), q("Prénom"), q("Code personnel"));
        QSqlQuery r = store.select(sql, bound);
        while (r.next()) {
            TablePerson p;
            p.code = r.value(0).toLongLong();
            // A null category becomes 0.
            p.category = r.value(3).isNull() ? 0 : r.value(3).toLongLong();
            if (restricted) {
                // Persons of a category where the user has no level are left out, together with
                // their days.
                p.level = levels.value(p.category, AccessLevel::Aucun);
                if (p.level == AccessLevel::Aucun)
                    continue;
            }
            const QString nom = Store::text(r.value(1)).trimmed(), prenom = Store::text(r.value(2)).trimmed();
            // The name is trimmed again, so a missing first name leaves no trailing blank.
            p.name = (nom + QLatin1Char(' ') + prenom).trimmed();
            p.debut = Store::date(r.value(4));
            p.fin = Store::date(r.value(5));
            p.categoryName = categoryNames.value(p.category);
            // The folded names are kept beside each person, index for index, for the sort below.
            sortKeys.emplace_back(persons::foldForSearch(nom), persons::foldForSearch(prenom));
            candidates.push_back(std::move(p));
        }
    }
    // By name as people read them: accents and case aside.
    {
        std::vector<std::size_t> order(candidates.size());
        for (std::size_t i = 0; i < order.size(); ++i)
            order[i] = i;
        // stable_sort keeps the SQL order (name, first name, code) among persons whose folded
        // names are equal.
        std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) { return sortKeys[a] < sortKeys[b]; });
        std::vector<TablePerson> sorted;
        sorted.reserve(candidates.size());
        for (std::size_t i : order)
            sorted.push_back(std::move(candidates[i]));
        candidates = std::move(sorted);
    }
    // Maps a person code to its index in the sorted order; days of persons not in this map are
    // skipped.
    std::unordered_map<qint64, std::size_t> candidateIndex;
    for (std::size_t i = 0; i < candidates.size(); ++i)
        candidateIndex.emplace(candidates[i].code, i);

    // The days of the range whose type exists, read at once, each with the
    // index of its person.
    std::vector<std::pair<std::size_t, TableDay>> read;
    {
        // The types, read once: a day whose type no longer exists is not shown.
        QHash<qint64, QString> types;
        QSqlQuery t = store.select(QStringLiteral("SELECT %1, %2 FROM %3").arg(q("Numero type"), q("Nom type"), q("Type_permanence")));
        while (t.next())
            types.insert(t.value(0).toLongLong(), Store::text(t.value(1)));
        // The first arg() call fills %1 to %9, and the second fills the lowest placeholders left,
        // %10 and %11. The WHERE bounds keep every day inside the range.
        QSqlQuery r = store.select(QStringLiteral("SELECT %1, %2, %3, %4, %5, %6, %7, %8, %9, %10 FROM %11 WHERE %3 >= ? AND %3 <= ? ORDER BY %1")
                                       .arg(q("Numero jour"), q("Code personnel"), q("Jour"), q("nombre heures"), q("Commentaire"),
                                            q("Type permanence"), q("Debut_matin"), q("Fin_matin"), q("Debut_am"))
                                       .arg(q("Fin_am"), q("Jours_travailles")),
                                   {options.range.first, options.range.last});
        while (r.next()) {
            const auto it = candidateIndex.find(r.value(1).toLongLong());
            if (it == candidateIndex.end())
                continue;
            const QVariant type = r.value(5);
            // A day whose type is null, or missing from `Type_permanence`, is dropped.
            const auto typeName = type.isNull() ? types.cend() : types.constFind(type.toLongLong());
            if (typeName == types.cend())
                continue;
            TableDay d;
            d.numero = r.value(0).toLongLong();
            d.jour = Store::date(r.value(2));
            d.heures = Store::single(r.value(3));
            d.commentaire = Store::text(r.value(4));
            d.typeName = *typeName;
            d.times.debutMatin = Store::time(r.value(6));
            d.times.finMatin = Store::time(r.value(7));
            d.times.debutAm = Store::time(r.value(8));
            d.times.finAm = Store::time(r.value(9));
            read.emplace_back(it->second, std::move(d));
        }
    }

    // By person, then date; of two days on one date (an older database), the first by key.
    std::stable_sort(read.begin(), read.end(), [](const auto &a, const auto &b) {
        // The query came sorted by `Numero jour`, and stable_sort keeps that order on equal person
        // and date, so of two days on one date the lower key comes first.
        return a.first != b.first ? a.first < b.first : a.second.jour < b.second.jour;
    });
    const int n = options.range.dayCount();
    table.perDay.assign(std::size_t(n), 0);
    // next walks read only once: read is sorted by person index, which is also the order of
    // candidates.
    std::size_t next = 0;
    for (std::size_t i = 0; i < candidates.size(); ++i) {
        TablePerson &p = candidates[i];
        std::size_t end = next;
        while (end < read.size() && read[end].first == i)
            ++end;
        // An invalid contract bound is open. A contract ending 31 August 2024 does not overlap a
        // range starting 1 September 2024.
        const bool overlaps = (!p.debut.isValid() || p.debut <= options.range.last) && (!p.fin.isValid() || p.fin >= options.range.first);
        // A person without days is kept only with showAll and an overlapping contract. The skip
        // happens only when end == next, so next never falls behind.
        if (end == next && !(options.showAll && overlaps))
            continue;
        std::vector<TableDay> days;
        days.reserve(end - next);
        for (; next < end; ++next) {
            TableDay &d = read[next].second;
            // A later day on the same date is dropped and not counted, so dayAt finds one day per
            // date.
            if (!days.empty() && days.back().jour == d.jour)
                continue;
            p.dayCount += 1;
            p.hours += d.heures;
            // The index stays inside perDay because the query bounded `Jour` to the range.
            table.perDay[std::size_t(options.range.first.daysTo(d.jour))] += 1;
            days.push_back(std::move(d));
        }
        // persons and days grow together, so their indexes stay paired.
        table.persons.push_back(std::move(p));
        table.days.push_back(std::move(days));
    }
    return table;
}

QString cellText(const TableDay &day, bool detailed)
{
    // Compact cells show the full type name only.
    if (!detailed)
        return day.typeName;
    QStringList lines;
    const bool morning = !sameTime(day.times.debutMatin, day.times.finMatin);
    const bool afternoon = !sameTime(day.times.debutAm, day.times.finAm);
    // Detailed cells start with the type's first three letters. For a type "Garde" with a morning
    // from 07:00 to 13:00 and an afternoon from 14:00 to 17:00, the cell is "Gar 07:00 - 13:00"
    // with "14:00 - 17:00" on a second line; without a morning, the afternoon goes on the first
    // line.
    QString first = day.typeName.left(3);
    if (morning)
        first += QStringLiteral(" ") + clock(day.times.debutMatin) + QStringLiteral(" - ") + clock(day.times.finMatin);
    lines << first;
    if (afternoon) {
        if (morning)
            lines << clock(day.times.debutAm) + QStringLiteral(" - ") + clock(day.times.finAm);
        else
            lines.last() += QStringLiteral(" ") + clock(day.times.debutAm) + QStringLiteral(" - ") + clock(day.times.finAm);
    }
    return lines.join(QLatin1Char('\n'));
}

QString personToolTip(const QString &name, const QString &category, const QDate &debut, const QDate &fin)
{
    QString text = name;
    if (!category.isEmpty())
        text += QStringLiteral("\nCatégorie : ") + category;
    // Each missing contract bound drops its part of the line; with neither bound there is no
    // contract line.
    const QString d = shortDate(debut), f = shortDate(fin);
    if (!d.isEmpty() && !f.isEmpty())
        text += QStringLiteral("\nContrat : du ") + d + QStringLiteral(" au ") + f;
    else if (!d.isEmpty())
        text += QStringLiteral("\nContrat : depuis le ") + d;
    else if (!f.isEmpty())
        text += QStringLiteral("\nContrat : jusqu'au ") + f;
    return text;
}

QString cellTooltip(const TableDay &day)
{
    QStringList lines;
    // The long French date comes first, then the type; a half-day appears only when it is not
    // empty.
    lines << QLocale(QLocale::French, QLocale::France).toString(day.jour, QStringLiteral("dddd dd MMMM yyyy"));
    lines << tr("Permanence : %1").arg(day.typeName);
    if (!sameTime(day.times.debutMatin, day.times.finMatin))
        lines << tr("Matin : %1 - %2").arg(clock(day.times.debutMatin), clock(day.times.finMatin));
    if (!sameTime(day.times.debutAm, day.times.finAm))
        lines << tr("Après-midi : %1 - %2").arg(clock(day.times.debutAm), clock(day.times.finAm));
    lines << tr("Durée : %1").arg(dayHoursText(day.heures));
    // The comment is shown trimmed, which also drops the leading blank that commentForStorage
    // adds; a blank comment is left out.
    if (!day.commentaire.trimmed().isEmpty())
        lines << day.commentaire.trimmed();
    return lines.join(QLatin1Char('\n'));
}

} // namespace calvenor::permanence
