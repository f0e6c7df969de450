/*
 * Builds and edits the on-call weekend planning kept in `Astreintes`. onCallSaturdays fixes the
 * columns of a school year. loadOnCallTable lists the persons flagged `Astreinte`, keeps those the
 * user's rights per category allow, sorts them by folded name and marks each stored weekend
 * through columnOf. setOnCall checks the date, the person, the rights and the flag before adding
 * or removing a single row inside one Transaction. toggleOnCall reads the current state and calls
 * setOnCall within its own piece of work.
 */
#include "permanence/oncall.h"

#include "permanence/permanencetable.h"
#include "shell/refusal.h"
#include "persons/persons.h"
#include "store/errors.h"
#include "store/store.h"

#include <QCoreApplication>
#include <QHash>
#include <QSqlQuery>

#include <algorithm>
#include <unordered_map>

namespace calvenor::permanence {

namespace {

QString q(const char *name)
{
    return Store::q(QString::fromUtf8(name));
}

QString u(const char *name)
{
    return QString::fromUtf8(name);
}

QString tr(const char *text)
{
    return QCoreApplication::translate("calvenor::permanence::OnCall", text);
}

QString title()
{
    return tr("Planning des astreintes");
}

} // namespace

std::vector<QDate> onCallSaturdays(int year)
{
    std::vector<QDate> saturdays;
    const QDate start(year, 9, 1);
    const QDate end(year + 1, 9, 1);
    // The first Saturday after 1 September.
    QDate s = start.addDays(1);
    while (s.dayOfWeek() != Qt::Saturday)
        s = s.addDays(1);
    // The end bound is inclusive, so when 1 September of the next year is a Saturday it is the
    // last column. The same weekday at the start is skipped, because the search begins the day
    // after 1 September.
    for (; s <= end; s = s.addDays(7))
        saturdays.push_back(s);
    return saturdays;
}

bool OnCallTable::isOnCall(int row, int column) const
{
    return row >= 0 && row < int(marks.size()) && marks[std::size_t(row)].contains(column);
}

int OnCallTable::rowOf(qint64 person) const
{
    for (std::size_t i = 0; i < persons.size(); ++i)
        if (persons[i].code == person)
            return int(i);
    return -1;
}

int OnCallTable::columnOf(const QDate &saturday) const
{
    if (saturdays.empty() || !saturday.isValid())
        return -1;
    // Columns are whole weeks from the first Saturday. A date 14 days after it gives column 2. A
    // date 3 days after it, or one past the last Saturday, gives -1.
    const qint64 offset = saturdays.front().daysTo(saturday);
    if (offset < 0 || offset % 7 != 0 || offset / 7 >= qint64(saturdays.size()))
        return -1;
    return int(offset / 7);
}

OnCallTable loadOnCallTable(Store &store, int year, const SharedValues &values)
{
    OnCallTable table;
    table.year = year;
    table.saturdays = onCallSaturdays(year);

    QHash<qint64, AccessLevel> levels;
    // Without logins in force `levels` stays empty and each person keeps OnCallPerson's default
    // level Ecriture.
    const bool restricted = rightsApply(values);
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
    std::unordered_map<qint64, std::size_t> rows;
    std::vector<std::pair<QString, std::size_t>> keys;
    {
        QSqlQuery r = store.select(QStringLiteral("SELECT %1, %2, %3, %4, %5, %6 FROM %7 WHERE %8 = ? ORDER BY %2, %3, %1")
                                       .arg(q("Code personnel"), q("Nom"), q("Prénom"), q("Id_categorie"), q("Debut"), q("Fin"), q("Personnel"),
                                            q("Astreinte")),
                                   {true});
        while (r.next()) {
            OnCallPerson p;
            p.code = r.value(0).toLongLong();
            if (restricted) {
                // A person without a category is looked up as category 0. A category with no
                // `Droit` row for the user counts as Aucun, and its persons are left out of the
                // planning.
                p.level = levels.value(r.value(3).isNull() ? 0 : r.value(3).toLongLong(), AccessLevel::Aucun);
                if (p.level == AccessLevel::Aucun)
                    continue;
            }
            const QString nom = Store::text(r.value(1)).trimmed(), prenom = Store::text(r.value(2)).trimmed();
            p.name = (nom + QLatin1Char(' ') + prenom).trimmed();
            p.toolTip = personToolTip(p.name, categoryNames.value(r.value(3).toLongLong()), Store::date(r.value(4)), Store::date(r.value(5)));
            // The key is the folded surname, character 1, then the folded first name. Character 1
            // sorts below any letter, so a surname that is the prefix of another comes first ("Le"
            // before "Lebrun") whatever the first names.
            keys.emplace_back(persons::foldForSearch(nom) + QChar(1) + persons::foldForSearch(prenom), table.persons.size());
            table.persons.push_back(std::move(p));
        }
    }
    // By name as people read them: accents and case aside.
    std::stable_sort(keys.begin(), keys.end(), [](const auto &a, const auto &b) { return a.first < b.first; });
    {
        // The sort is stable, so equal folded keys keep the query's order of `Nom`, `Prénom` and
        // code.
        std::vector<OnCallPerson> sorted;
        for (const auto &k : keys)
            sorted.push_back(std::move(table.persons[k.second]));
        table.persons = std::move(sorted);
    }
    // `rows` is filled only after sorting because it maps each code to the person's final row.
    for (std::size_t i = 0; i < table.persons.size(); ++i)
        rows.emplace(table.persons[i].code, i);
    // Every person gets a mark set even when there are no Saturdays, which keeps `marks` as long
    // as `persons` for isOnCall.
    table.marks.resize(table.persons.size());
    if (table.saturdays.empty())
        return table;
    // Rows of persons not in the table (hidden, or not flagged `Astreinte`) and dates that are not
    // planning Saturdays are dropped below.
    QSqlQuery r = store.select(QStringLiteral("SELECT %1, %2 FROM %3 WHERE %2 >= ? AND %2 <= ?").arg(q("Id_personnel"), q("Date_astreinte"), q("Astreintes")),
                               {table.saturdays.front(), table.saturdays.back()});
    while (r.next()) {
        const auto it = rows.find(r.value(0).toLongLong());
        if (it == rows.end())
            continue;
        const int column = table.columnOf(Store::date(r.value(1)));
        if (column < 0)
            continue;
        QSet<int> &m = table.marks[it->second];
        // A duplicate row for the same person and Saturday marks the cell once and counts once.
        if (!m.contains(column)) {
            m.insert(column);
            table.persons[it->second].count += 1;
        }
    }
    return table;
}

bool isOnCall(Store &store, qint64 person, const QDate &saturday)
{
    // The scalar is invalid when no row exists for the person on that exact date.
    return store.scalar(QStringLiteral("SELECT %1 FROM %2 WHERE %1 = ? AND %3 = ?").arg(q("Id_personnel"), q("Astreintes"), q("Date_astreinte")),
                        {person, saturday})
        .isValid();
}

bool setOnCall(Store &store, qint64 person, const QDate &saturday, bool on, const SharedValues &values)
{
    if (!saturday.isValid() || saturday.dayOfWeek() != Qt::Saturday)
        throw Refusal(title(), tr("Une astreinte se donne pour un week-end : la date doit être un samedi."));
    Transaction work(store);
    QSqlQuery r = store.select(QStringLiteral("SELECT %1, %2 FROM %3 WHERE %4 = ?").arg(q("Astreinte"), q("Id_categorie"), q("Personnel"), q("Code personnel")),
                               {person});
    if (!r.next())
        throw Refusal(title(), tr("Cette personne n'existe pas."));
    const bool mayBeOnCall = Store::boolean(r.value(0));
    const QVariant category = r.value(1);
    // The query is finished before the checks below run further queries on the store.
    r.finish();
    // With logins in force, a person without a category is refused outright. The rights refusal
    // comes before the `Astreinte` check.
    if (rightsApply(values) && (category.isNull() || !canWrite(store, category.toLongLong(), values)))
        throw Refusal(tr("Pas d'autorisation"), tr("Vous n'avez pas le droit de modifier les astreintes de cette personne."));
    if (!mayBeOnCall)
        throw Refusal(title(), tr("Cette personne ne fait pas d'astreinte (case « Astreinte » de sa fiche)."));
    const bool present = isOnCall(store, person, saturday);
    // Nothing to change: the piece of work is still committed, and false tells the caller that no
    // row was added or removed.
    if (on == present) {
        work.commit();
        return false;
    }
    if (on) {
        // The comment column gets a single blank rather than an empty value.
        store.insertRow(u("Astreintes"), {u("Id_personnel"), u("Date_astreinte"), u("Commentaire")}, {person, saturday, QStringLiteral(" ")});
    } else {
        store.exec(QStringLiteral("DELETE FROM %1 WHERE %2 = ? AND %3 = ?").arg(q("Astreintes"), q("Id_personnel"), q("Date_astreinte")),
                   {person, saturday});
    }
    work.commit();
    return true;
}

bool toggleOnCall(Store &store, qint64 person, const QDate &saturday, const SharedValues &values)
{
    Transaction work(store);
    // The read and the change happen in one piece of work, so the returned state is the inverse of
    // what was stored. A refusal from setOnCall leaves before the commit.
    const bool on = !isOnCall(store, person, saturday);
    setOnCall(store, person, saturday, on, values);
    work.commit();
    return on;
}

} // namespace calvenor::permanence
