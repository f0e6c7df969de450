/*
 * Edits a person's planning data and returns each edit as a PlanningChange that
 * applyPlanningChange can replay forward or backward. The data covers annual week templates,
 * modified weeks with their activity details, RTT leave days, public holidays and permanence days.
 * Each public edit opens a Transaction and builds a Recorder over one or more Scopes, each a table
 * plus a WHERE over the persons concerned. It snapshots those rows, runs its SQL, then diffs the
 * rows into removed and added lists before committing. RowTable gives each table's column order,
 * in which rows are read and reinserted, and the identity columns by which a replayed row is
 * deleted. The chooser functions list persons and week templates, giving same-named persons
 * distinguishing labels.
 */
#include "persons/annualplanningedit.h"

#include "shell/refusal.h"
#include "shell/rights.h"
#include "store/errors.h"
#include "store/store.h"

#include <QSqlQuery>
#include <QHash>
#include <QSet>
#include <QSqlRecord>

namespace calvenor::persons {

namespace {

// Quotes an identifier the way Store::q does, so table and column names containing spaces or
// accents can be used in SQL.
QString q(const QString &name)
{
    return Store::q(name);
}

// Turns UTF-8 literals, such as accented messages, into QString.
QString s(const char *text)
{
    return QString::fromUtf8(text);
}

// ------------------------------------------------------------ recording

// The rows of one table that a command may touch: a condition on the table
// with its bound values.
struct Scope {
    // The table, a condition with ? placeholders, and the values bound to them in order.
    const RowTable *table;
    QString where;
    QVariantList values;
};

// Reads the rows in the table's RowTable column order, so each row is a list indexed by column
// position; identityValues and insertRow rely on that order.
QList<QVariantList> readRows(Store &store, const Scope &scope)
{
    QList<QVariantList> rows;
    QSqlQuery query = store.select(QStringLiteral("SELECT %1 FROM %2 WHERE %3")
                                       .arg(quotedList(scope.table->columns), q(scope.table->table), scope.where),
                                   scope.values);
    const int n = int(scope.table->columns.size());
    while (query.next()) {
        QVariantList row;
        row.reserve(n);
        for (int i = 0; i < n; ++i)
            row << query.value(i);
        rows << row;
    }
    return rows;
}

// Takes the rows of its scopes before and after a command and keeps the
// difference.
class Recorder {
public:
    // The snapshot is taken in the constructor, so the Recorder has to be built after any check
    // that may refuse and before the first write, inside the same transaction.
    Recorder(Store &store, std::vector<Scope> scopes) : m_store(store), m_scopes(std::move(scopes))
    {
        for (const Scope &scope : m_scopes)
            m_before.push_back(readRows(store, scope));
    }

    // Compares rows as whole value lists, so a row with any changed column counts as one removed
    // row plus one added row. Example: changing Code semaine from 3 to 5 for one Monday gives
    // removed {person, Monday, 3} and added {person, Monday, 5}.
    PlanningChange finish()
    {
        PlanningChange change;
        for (std::size_t i = 0; i < m_scopes.size(); ++i) {
            const QList<QVariantList> after = readRows(m_store, m_scopes[i]);
            TableChange t;
            t.table = m_scopes[i].table;
            for (const QVariantList &row : m_before[i])
                if (!after.contains(row))
                    t.removed << row;
            for (const QVariantList &row : after)
                if (!m_before[i].contains(row))
                    t.added << row;
            // Only tables with a difference are kept, so an edit that changed nothing gives a
            // PlanningChange without tables.
            if (!t.removed.isEmpty() || !t.added.isEmpty())
                change.tables.push_back(std::move(t));
        }
        return change;
    }

private:
    Store &m_store;
    std::vector<Scope> m_scopes;
    std::vector<QList<QVariantList>> m_before;
};

// Builds an IN condition on the column with placeholders(n) for the n bound values.
QString inList(const QString &column, int n)
{
    return QStringLiteral("%1 IN (%2)").arg(q(column), placeholders(n));
}

// The persons (without repeats) as bound values.
QVariantList persons(std::initializer_list<qint64> codes)
{
    // Drops repeats, so persons({7, 7}) binds one value when source and target are the same
    // person.
    QVariantList list;
    for (qint64 c : codes)
        if (!list.contains(QVariant(c)))
            list << QVariant(c);
    return list;
}

// All of the person's rows in Horaire annuel.
Scope annualScope(qint64 person)
{
    return {&RowTable::annualWeeks(), q(QStringLiteral("Code personnel")) + QStringLiteral(" = ?"), {person}};
}

// Weeks first, details second: applyPlanningChange deletes in reverse order (details before their
// week) and inserts in forward order (week before its details). The details scope selects through
// the weeks owned by the people, and this subquery runs again at each read. So details of a week
// deleted by the command are missing from the after read and count as removed.
std::vector<Scope> modifiedScopes(const QVariantList &people)
{
    const QString owners = inList(QStringLiteral("Id_personnel"), int(people.size()));
    return {
        {&RowTable::modifiedWeeks(), owners, people},
        {&RowTable::modifiedDetails(),
         QStringLiteral("%1 IN (SELECT %1 FROM %2 WHERE %3)")
             .arg(q(QStringLiteral("Id_semaine_modifie")), q(QStringLiteral("Semaine_modifie")), owners),
         people},
    };
}

// All of the person's leave rows, RTT or not.
Scope leaveScope(qint64 person)
{
    return {&RowTable::leaveDays(), q(QStringLiteral("Id_personnel")) + QStringLiteral(" = ?"), {person}};
}

// All of the person's public holiday rows.
Scope holidayScope(qint64 person)
{
    return {&RowTable::publicHolidays(), q(QStringLiteral("Id_personnel")) + QStringLiteral(" = ?"), {person}};
}

// The permanence days of every listed person.
Scope permanenceScope(const QVariantList &people)
{
    return {&RowTable::permanenceDays(), inList(QStringLiteral("Code personnel"), int(people.size())), people};
}

// Joins the identity columns as "col = ? AND col = ?", in the same order identityValues returns
// their values. For annualWeeks that is Code personnel, then Date debut semaine.
QString whereIdentity(const RowTable &t)
{
    QStringList terms;
    for (const QString &c : t.identity)
        terms << q(c) + QStringLiteral(" = ?");
    return terms.join(QStringLiteral(" AND "));
}

QVariantList identityValues(const RowTable &t, const QVariantList &row)
{
    QVariantList values;
    for (const QString &c : t.identity)
        values << row.at(int(t.columns.indexOf(c)));
    return values;
}

// An invalid scalar means no Personnel row; the StoreError leaves the open transaction
// uncommitted.
void ensurePerson(Store &store, qint64 person)
{
    if (!store.scalar(QStringLiteral("SELECT %1 FROM %2 WHERE %1 = ?").arg(q(QStringLiteral("Code personnel")), q(QStringLiteral("Personnel"))),
                      {person})
             .isValid())
        throw StoreError(ErrorCode::SqlError, QStringLiteral("la personne %1 n'existe pas").arg(person));
}

} // namespace

// ------------------------------------------------------------ tables

const RowTable &RowTable::annualWeeks()
{
    // Each table is a function-local static, so it has a single address; TableChange::table and
    // the count methods compare tables by that address.
    static const RowTable t{QStringLiteral("Horaire annuel"),
                            {QStringLiteral("Code personnel"), QStringLiteral("Date debut semaine"), QStringLiteral("Code semaine")},
                            {QStringLiteral("Code personnel"), QStringLiteral("Date debut semaine")}};
    return t;
}

const RowTable &RowTable::modifiedWeeks()
{
    // The id columns are part of the row, so replaying a removed week reinserts it with its
    // original id, and details reinserted with it still point at it.
    static const RowTable t{QStringLiteral("Semaine_modifie"),
                            {QStringLiteral("Id_semaine_modifie"), QStringLiteral("Id_personnel"), QStringLiteral("Date_debut_semaine"),
                             QStringLiteral("Commentaire"), QStringLiteral("Total_semaine")},
                            {QStringLiteral("Id_semaine_modifie")}};
    return t;
}

const RowTable &RowTable::modifiedDetails()
{
    // The detail's own id and its week id are both kept, so a replayed detail goes back to the
    // same week.
    static const RowTable t{QStringLiteral("Detail_semaine_modifie"),
                            {QStringLiteral("Id_detail_semaine_modifie"), QStringLiteral("Id_semaine_modifie"),
                             QStringLiteral("Jour_semaine"), QStringLiteral("Heure_debut"), QStringLiteral("Heure_fin"),
                             QStringLiteral("Duree"), QStringLiteral("Description"), QStringLiteral("Temps_travail"),
                             QStringLiteral("Id_sa"), QStringLiteral("Id_sg"), QStringLiteral("Majoration")},
                            {QStringLiteral("Id_detail_semaine_modifie")}};
    return t;
}

const RowTable &RowTable::leaveDays()
{
    // Identified by person and day: there is at most one leave row per person and date, whether it
    // is RTT or not.
    static const RowTable t{QStringLiteral("Vacance_personnel"),
                            {QStringLiteral("Id_personnel"), QStringLiteral("Jour"), QStringLiteral("Debut"), QStringLiteral("Fin"),
                             QStringLiteral("Demijournee"), QStringLiteral("Duree"), QStringLiteral("Notes"), QStringLiteral("Rtt")},
                            {QStringLiteral("Id_personnel"), QStringLiteral("Jour")}};
    return t;
}

const RowTable &RowTable::publicHolidays()
{
    // Identified by Id_jour_ferie alone, so a replay restores the same holiday id.
    static const RowTable t{QStringLiteral("Jour_ferie_personnel"),
                            {QStringLiteral("Id_jour_ferie"), QStringLiteral("Id_personnel"), QStringLiteral("Date_jour_ferie"),
                             QStringLiteral("Travail"), QStringLiteral("Duree"), QStringLiteral("Notes")},
                            {QStringLiteral("Id_jour_ferie")}};
    return t;
}

const RowTable &RowTable::permanenceDays()
{
    // Identified by Numero jour; Type permanence and the morning and afternoon times are kept so a
    // replay restores the full day.
    static const RowTable t{QStringLiteral("Jours_travailles"),
                            {QStringLiteral("Numero jour"), QStringLiteral("Code personnel"), QStringLiteral("Jour"),
                             QStringLiteral("nombre heures"), QStringLiteral("Commentaire"), QStringLiteral("Type permanence"),
                             QStringLiteral("Debut_matin"), QStringLiteral("Fin_matin"), QStringLiteral("Debut_am"),
                             QStringLiteral("Fin_am")},
                            {QStringLiteral("Numero jour")}};
    return t;
}

// Looks at the content of every entry rather than at the number of entries, so a PlanningChange
// built elsewhere with empty lists also counts as empty.
bool PlanningChange::isEmpty() const
{
    for (const TableChange &t : tables)
        if (!t.removed.isEmpty() || !t.added.isEmpty())
            return false;
    return true;
}

// Adds up every entry recorded for this table.
int PlanningChange::removedCount(const RowTable &table) const
{
    int n = 0;
    for (const TableChange &t : tables)
        if (t.table == &table)
            n += int(t.removed.size());
    return n;
}

int PlanningChange::addedCount(const RowTable &table) const
{
    int n = 0;
    for (const TableChange &t : tables)
        if (t.table == &table)
            n += int(t.added.size());
    return n;
}

// forward replays the edit by deleting its removed rows and inserting its added ones; backward
// deletes the added rows and inserts the removed ones. Deletes match on identity columns only;
// inserts write every column. Example: undoing the 3→5 template change deletes the {…, 5} row by
// person and Monday, then inserts {…, 3}.
void applyPlanningChange(Store &store, const PlanningChange &change, bool forward)
{
    Transaction work(store);
    // Children go before their parents, parents come back before their children.
    for (auto it = change.tables.rbegin(); it != change.tables.rend(); ++it) {
        const RowTable &t = *it->table;
        for (const QVariantList &row : forward ? it->removed : it->added)
            store.exec(QStringLiteral("DELETE FROM %1 WHERE %2").arg(q(t.table), whereIdentity(t)), identityValues(t, row));
    }
    // Inserts in table order, so a week exists before its details come back.
    for (const TableChange &c : change.tables)
        for (const QVariantList &row : forward ? c.added : c.removed)
            store.insertRow(c.table->table, c.table->columns, row);
    work.commit();
}

// Sunday maps to the following Monday; every other day maps to the Monday of its week. Example:
// Wednesday (3) goes back 2 days, and Sunday (7) goes forward 1 day. An invalid date is returned
// unchanged.
QDate planningMonday(const QDate &day)
{
    if (!day.isValid())
        return day;
    const int weekday = day.dayOfWeek(); // 1 = Monday ... 7 = Sunday
    return weekday == 7 ? day.addDays(1) : day.addDays(1 - weekday);
}

// ------------------------------------------------------------ templates

std::optional<qint64> weekTemplate(Store &store, qint64 person, const QDate &day)
{
    // Looked up by the Monday of `day`, so any day of the week finds the same template; a missing
    // row or a null code gives nullopt.
    const QVariant v = store.scalar(QStringLiteral("SELECT %1 FROM %2 WHERE %3 = ? AND %4 = ?")
                                        .arg(q(QStringLiteral("Code semaine")), q(QStringLiteral("Horaire annuel")),
                                             q(QStringLiteral("Code personnel")), q(QStringLiteral("Date debut semaine"))),
                                    {person, planningMonday(day)});
    if (!v.isValid() || v.isNull())
        return std::nullopt;
    return v.toLongLong();
}

PlanningChange assignWeekTemplate(Store &store, qint64 person, const QDate &day, qint64 templateCode)
{
    // Updates the week's row when it has a template and inserts one otherwise; the recorder covers
    // all of the person's annual rows.
    Transaction work(store);
    Recorder recorder(store, {annualScope(person)});
    const QDate monday = planningMonday(day);
    if (weekTemplate(store, person, day)) {
        store.exec(QStringLiteral("UPDATE %1 SET %2 = ? WHERE %3 = ? AND %4 = ?")
                       .arg(q(QStringLiteral("Horaire annuel")), q(QStringLiteral("Code semaine")), q(QStringLiteral("Code personnel")),
                            q(QStringLiteral("Date debut semaine"))),
                   {templateCode, person, monday});
    } else {
        store.insertRow(QStringLiteral("Horaire annuel"),
                        {QStringLiteral("Code personnel"), QStringLiteral("Date debut semaine"), QStringLiteral("Code semaine")},
                        {person, monday, templateCode});
    }
    PlanningChange change = recorder.finish();
    work.commit();
    return change;
}

PlanningChange removeWeekTemplate(Store &store, qint64 person, const QDate &day)
{
    Transaction work(store);
    Recorder recorder(store, {annualScope(person)});
    // Deleting a week that has no template changes nothing and gives an empty change.
    store.exec(QStringLiteral("DELETE FROM %1 WHERE %2 = ? AND %3 = ?")
                   .arg(q(QStringLiteral("Horaire annuel")), q(QStringLiteral("Code personnel")), q(QStringLiteral("Date debut semaine"))),
               {person, planningMonday(day)});
    PlanningChange change = recorder.finish();
    work.commit();
    return change;
}

int annualWeekCount(Store &store, qint64 person)
{
    return store.scalar(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE %2 = ?").arg(q(QStringLiteral("Horaire annuel")), q(QStringLiteral("Code personnel"))),
                        {person})
        .toInt();
}

PlanningChange duplicatePlanning(Store &store, qint64 source, qint64 person)
{
    // Refused before any transaction or read.
    if (source == person)
        throw Refusal(s("Erreur"), s("Vous ne pouvez pas copier le planning d'une personne sur elle même !"));
    Transaction work(store);
    QList<QVariantList> weeks;
    {
        // Builds the target rows in annualWeeks column order (person, Monday, code), with the
        // target person replacing the source.
        QSqlQuery query = store.select(QStringLiteral("SELECT %1, %2 FROM %3 WHERE %4 = ?")
                                           .arg(q(QStringLiteral("Date debut semaine")), q(QStringLiteral("Code semaine")),
                                                q(QStringLiteral("Horaire annuel")), q(QStringLiteral("Code personnel"))),
                                       {source});
        while (query.next())
            weeks << QVariantList{person, query.value(0), query.value(1)};
    }
    // Refused before anything of the target is touched.
    if (weeks.isEmpty())
        throw Refusal(s("Information"), s("Cette personne n'a pas de planning défini."));
    ensurePerson(store, person);
    Recorder recorder(store, {annualScope(person)});
    // Replaces the target's whole annual planning with the source's weeks.
    store.exec(QStringLiteral("DELETE FROM %1 WHERE %2 = ?").arg(q(QStringLiteral("Horaire annuel")), q(QStringLiteral("Code personnel"))),
               {person});
    for (const QVariantList &row : weeks)
        store.insertRow(QStringLiteral("Horaire annuel"), RowTable::annualWeeks().columns, row);
    PlanningChange change = recorder.finish();
    work.commit();
    return change;
}

// ------------------------------------------------------------ modified weeks

std::optional<qint64> findModifiedWeek(Store &store, qint64 person, const QDate &day)
{
    // When several modified weeks share a person and Monday, the one with the lowest id is
    // returned.
    const QVariant v = store.scalar(QStringLiteral("SELECT %1 FROM %2 WHERE %3 = ? AND %4 = ? ORDER BY %1")
                                        .arg(q(QStringLiteral("Id_semaine_modifie")), q(QStringLiteral("Semaine_modifie")),
                                             q(QStringLiteral("Id_personnel")), q(QStringLiteral("Date_debut_semaine"))),
                                    {person, planningMonday(day)});
    if (!v.isValid() || v.isNull())
        return std::nullopt;
    return v.toLongLong();
}

std::optional<qint64> modifiedWeekOwner(Store &store, qint64 weekId)
{
    // Also serves as an existence check: nullopt when the week id is unknown.
    const QVariant v = store.scalar(QStringLiteral("SELECT %1 FROM %2 WHERE %3 = ?")
                                        .arg(q(QStringLiteral("Id_personnel")), q(QStringLiteral("Semaine_modifie")),
                                             q(QStringLiteral("Id_semaine_modifie"))),
                                    {weekId});
    if (!v.isValid() || v.isNull())
        return std::nullopt;
    return v.toLongLong();
}

namespace {

// `where` filters Semaine_modifie; each of the two statements binds the same values.
void deleteModifiedWeeks(Store &store, const QString &where, const QVariantList &values)
{
    // The activities go with their week (removed first, whatever the engine
    // does with the declared cascade).
    store.exec(QStringLiteral("DELETE FROM %1 WHERE %2 IN (SELECT %2 FROM %3 WHERE %4)")
                   .arg(q(QStringLiteral("Detail_semaine_modifie")), q(QStringLiteral("Id_semaine_modifie")),
                        q(QStringLiteral("Semaine_modifie")), where),
               values);
    store.exec(QStringLiteral("DELETE FROM %1 WHERE %2").arg(q(QStringLiteral("Semaine_modifie")), where), values);
}

// Copies the week `sourceId` onto the person's week of `monday`; see
// pasteModifiedWeek. The caller records.
void copyModifiedWeek(Store &store, qint64 sourceId, bool cut, qint64 person, const QDate &monday)
{
    // The source first, before anything of the target goes.
    QSqlQuery head = store.select(QStringLiteral("SELECT %1, %2 FROM %3 WHERE %4 = ?")
                                      .arg(q(QStringLiteral("Commentaire")), q(QStringLiteral("Total_semaine")),
                                           q(QStringLiteral("Semaine_modifie")), q(QStringLiteral("Id_semaine_modifie"))),
                                  {sourceId});
    // The source is read before the target is deleted. When the target is the source's own person
    // and Monday, the delete below removes the source itself.
    if (!head.next())
        throw Refusal(s("Coller une semaine modifiée"), s("La semaine modifiée à coller n'existe plus."));
    const QVariant comment = head.value(0);
    const QVariant total = head.value(1);
    // Releases the query before further statements run.
    head.finish();
    // The detail id is left out, so each copied activity gets a new one.
    const QStringList detailColumns = {QStringLiteral("Jour_semaine"), QStringLiteral("Heure_debut"), QStringLiteral("Heure_fin"),
                                       QStringLiteral("Duree"),        QStringLiteral("Description"), QStringLiteral("Temps_travail"),
                                       QStringLiteral("Id_sa"),        QStringLiteral("Id_sg"),       QStringLiteral("Majoration")};
    QList<QVariantList> details;
    {
        // Ordered by detail id, so the copy keeps the source's activity order.
        QSqlQuery query = store.select(QStringLiteral("SELECT %1 FROM %2 WHERE %3 = ? ORDER BY %4")
                                           .arg(quotedList(detailColumns), q(QStringLiteral("Detail_semaine_modifie")),
                                                q(QStringLiteral("Id_semaine_modifie")), q(QStringLiteral("Id_detail_semaine_modifie"))),
                                       {sourceId});
        while (query.next()) {
            QVariantList row;
            for (int i = 0; i < detailColumns.size(); ++i)
                row << query.value(i);
            details << row;
        }
    }

    // One modified week per person and Monday: the target's goes.
    deleteModifiedWeeks(store, QStringLiteral("%1 = ? AND %2 = ?").arg(q(QStringLiteral("Id_personnel")), q(QStringLiteral("Date_debut_semaine"))),
                        {person, monday});
    // Returns the generated Id_semaine_modifie of the new week.
    const qint64 id = store.insert(QStringLiteral("Semaine_modifie"),
                                   {QStringLiteral("Id_personnel"), QStringLiteral("Date_debut_semaine"), QStringLiteral("Commentaire"),
                                    QStringLiteral("Total_semaine")},
                                   {person, monday, comment, total}, QStringLiteral("Id_semaine_modifie"));
    for (QVariantList row : details) {
        // The new week id goes first, matching the column list below.
        row.prepend(id);
        store.insertRow(QStringLiteral("Detail_semaine_modifie"), QStringList{QStringLiteral("Id_semaine_modifie")} + detailColumns, row);
    }
    // A cut then deletes the source by id. If the source was the target's own week, it was already
    // deleted above, this matches nothing, and the new copy stays.
    if (cut)
        deleteModifiedWeeks(store, q(QStringLiteral("Id_semaine_modifie")) + QStringLiteral(" = ?"), {sourceId});
}

} // namespace

PlanningChange pasteModifiedWeek(Store &store, qint64 sourceId, bool cut, qint64 person, const QDate &day)
{
    Transaction work(store);
    // Finds the source's owner, which also checks that the source still exists.
    const std::optional<qint64> owner = modifiedWeekOwner(store, sourceId);
    if (!owner)
        throw Refusal(s("Coller une semaine modifiée"), s("La semaine modifiée à coller n'existe plus."));
    ensurePerson(store, person);
    // Records both the target and the owner, so a cut's deletion of the source is part of the
    // change.
    Recorder recorder(store, modifiedScopes(persons({person, *owner})));
    copyModifiedWeek(store, sourceId, cut, person, planningMonday(day));
    PlanningChange change = recorder.finish();
    work.commit();
    return change;
}

PlanningChange importModifiedWeek(Store &store, qint64 source, qint64 person, const QDate &day)
{
    Transaction work(store);
    // Takes the source person's modified week for the same Monday and copies it without cutting.
    // When source and person are the same, the week is rebuilt with new ids.
    const std::optional<qint64> sourceId = findModifiedWeek(store, source, day);
    if (!sourceId)
        throw Refusal(s("Erreur lors de la copie de la semaine modifiée"), s("Il n'y a pas de semaine à copier depuis cette personne !"));
    ensurePerson(store, person);
    Recorder recorder(store, modifiedScopes(persons({person, source})));
    copyModifiedWeek(store, *sourceId, false, person, planningMonday(day));
    PlanningChange change = recorder.finish();
    work.commit();
    return change;
}

// ------------------------------------------------------------ RTT days

PlanningChange addRttDay(Store &store, qint64 person, const QDate &day)
{
    Transaction work(store);
    ensurePerson(store, person);
    // Any leave row for that person and day blocks the insert; its Rtt flag picks the message.
    const QVariant existing = store.scalar(QStringLiteral("SELECT %1 FROM %2 WHERE %3 = ? AND %4 = ?")
                                               .arg(q(QStringLiteral("Rtt")), q(QStringLiteral("Vacance_personnel")),
                                                    q(QStringLiteral("Id_personnel")), q(QStringLiteral("Jour"))),
                                           {person, day});
    if (existing.isValid())
        throw Refusal(s("Ajouter une journée de R.T.T."),
                      Store::boolean(existing) ? s("Ce jour est déjà un jour de RTT de cette personne.")
                                               : s("Ce jour est déjà un jour de congé de cette personne."));
    Recorder recorder(store, {leaveScope(person)});
    // Sets only the person, the day and the RTT flag; other columns are left to their defaults.
    store.insertRow(QStringLiteral("Vacance_personnel"), {QStringLiteral("Id_personnel"), QStringLiteral("Jour"), QStringLiteral("Rtt")},
                    {person, day, true});
    PlanningChange change = recorder.finish();
    work.commit();
    return change;
}

PlanningChange removeRttDay(Store &store, qint64 person, const QDate &day)
{
    Transaction work(store);
    Recorder recorder(store, {leaveScope(person)});
    // Deletes the person's leave row for that day whatever its Rtt flag.
    store.exec(QStringLiteral("DELETE FROM %1 WHERE %2 = ? AND %3 = ?")
                   .arg(q(QStringLiteral("Vacance_personnel")), q(QStringLiteral("Id_personnel")), q(QStringLiteral("Jour"))),
               {person, day});
    PlanningChange change = recorder.finish();
    work.commit();
    return change;
}

int rttDayCount(Store &store, qint64 person)
{
    // Counts only the rows whose Rtt flag is true.
    return store.scalar(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE %2 = ? AND %3 = ?")
                            .arg(q(QStringLiteral("Vacance_personnel")), q(QStringLiteral("Id_personnel")), q(QStringLiteral("Rtt"))),
                        {person, true})
        .toInt();
}

PlanningChange copyRttDays(Store &store, qint64 source, qint64 person)
{
    if (source == person)
        throw Refusal(s("Erreur"), s("Vous ne pouvez pas copier les jours de RTT d'une personne sur elle même !"));
    Transaction work(store);
    QList<QDate> days;
    {
        // The source's RTT days in date order.
        QSqlQuery query = store.select(QStringLiteral("SELECT %1 FROM %2 WHERE %3 = ? AND %4 = ? ORDER BY %1")
                                           .arg(q(QStringLiteral("Jour")), q(QStringLiteral("Vacance_personnel")),
                                                q(QStringLiteral("Id_personnel")), q(QStringLiteral("Rtt"))),
                                       {source, true});
        while (query.next())
            days << Store::date(query.value(0));
    }
    if (days.isEmpty())
        throw Refusal(s("Information"), s("Cette personne n'a pas de jour de RTT défini."));
    QDate debut, fin;
    {
        // The target's Debut and Fin bound the days copied; an unknown target raises StoreError.
        QSqlQuery query = store.select(QStringLiteral("SELECT %1, %2 FROM %3 WHERE %4 = ?")
                                           .arg(q(QStringLiteral("Debut")), q(QStringLiteral("Fin")), q(QStringLiteral("Personnel")),
                                                q(QStringLiteral("Code personnel"))),
                                       {person});
        if (!query.next())
            throw StoreError(ErrorCode::SqlError, QStringLiteral("la personne %1 n'existe pas").arg(person));
        debut = Store::date(query.value(0));
        fin = Store::date(query.value(1));
    }
    Recorder recorder(store, {leaveScope(person)});
    // Only the target's RTT days go; its other leave days are read next so they are not
    // overwritten.
    store.exec(QStringLiteral("DELETE FROM %1 WHERE %2 = ? AND %3 = ?")
                   .arg(q(QStringLiteral("Vacance_personnel")), q(QStringLiteral("Id_personnel")), q(QStringLiteral("Rtt"))),
               {person, true});
    // Leave days that are not RTT days stay; the copy skips them.
    QSet<QDate> kept;
    {
        QSqlQuery query = store.select(QStringLiteral("SELECT %1 FROM %2 WHERE %3 = ?")
                                           .arg(q(QStringLiteral("Jour")), q(QStringLiteral("Vacance_personnel")), q(QStringLiteral("Id_personnel"))),
                                       {person});
        while (query.next())
            kept.insert(Store::date(query.value(0)));
    }
    // Skips days before Debut or after Fin, treating an invalid bound as open, and days that
    // already have a leave row. Example: with Debut 01/03, a source day of 15/02 is not copied.
    // Inserting into `kept` stops a second row for the same day.
    for (const QDate &d : days) {
        if ((debut.isValid() && d < debut) || (fin.isValid() && d > fin) || kept.contains(d))
            continue;
        store.insertRow(QStringLiteral("Vacance_personnel"), {QStringLiteral("Id_personnel"), QStringLiteral("Jour"), QStringLiteral("Rtt")},
                        {person, d, true});
        kept.insert(d);
    }
    PlanningChange change = recorder.finish();
    work.commit();
    return change;
}

// ------------------------------------------------------------ public holidays

PlanningChange createPublicHolidays(Store &store, qint64 person, bool deleteFirst)
{
    Transaction work(store);
    ensurePerson(store, person);
    Recorder recorder(store, {holidayScope(person)});
    // Whatever Creation_jour_ferie changes in the person's holiday rows ends up in the change.
    calendar::Creation_jour_ferie(store, person, deleteFirst);
    PlanningChange change = recorder.finish();
    work.commit();
    return change;
}

PlanningChange removePublicHoliday(Store &store, qint64 person, const QDate &day)
{
    Transaction work(store);
    Recorder recorder(store, {holidayScope(person)});
    // Only changes to this person's holiday rows are recorded.
    calendar::Suppression_jour_ferie(store, person, day);
    PlanningChange change = recorder.finish();
    work.commit();
    return change;
}

std::optional<HolidayRecord> readPublicHoliday(Store &store, qint64 person, const QDate &day)
{
    // When one day has several rows, the one with the lowest id is returned.
    QSqlQuery query = store.select(QStringLiteral("SELECT %1, %2, %3, %4, %5 FROM %6 WHERE %7 = ? AND %2 = ? ORDER BY %1")
                                       .arg(q(QStringLiteral("Id_jour_ferie")), q(QStringLiteral("Date_jour_ferie")), q(QStringLiteral("Travail")),
                                            q(QStringLiteral("Duree")), q(QStringLiteral("Notes")), q(QStringLiteral("Jour_ferie_personnel")),
                                            q(QStringLiteral("Id_personnel"))),
                                   {person, day});
    if (!query.next())
        return std::nullopt;
    HolidayRecord r;
    r.id = query.value(0).toLongLong();
    r.date = Store::date(query.value(1));
    // Travail is stored as text; a trimmed, case-insensitive "oui" sets decompte, matching the
    // "Oui"/"Non" that savePublicHoliday writes.
    r.decompte = Store::text(query.value(2)).trimmed().compare(QLatin1String("oui"), Qt::CaseInsensitive) == 0;
    r.duree = Store::single(query.value(3));
    r.notes = Store::text(query.value(4));
    return r;
}

RecordRows holidayRecordRows(qint64 id)
{
    // Names the holiday by table and id, and lists the columns a save may change; VersionedSave
    // uses it to compare versions.
    return RecordRows(QStringLiteral("Jour_ferie_personnel/%1").arg(id), s("le jour férié"))
        .add(QStringLiteral("SELECT %1, %2, %3, %4, %5 FROM %6 WHERE %7 = ?")
                 .arg(q(QStringLiteral("Id_personnel")), q(QStringLiteral("Date_jour_ferie")), q(QStringLiteral("Travail")),
                      q(QStringLiteral("Duree")), q(QStringLiteral("Notes")), q(QStringLiteral("Jour_ferie_personnel")),
                      q(QStringLiteral("Id_jour_ferie"))),
             {id});
}

PlanningChange savePublicHoliday(Store &store, qint64 person, const HolidayRecord &record, RecordVersion *version)
{
    // Checked before the save opens anything.
    if (!record.date.isValid())
        throw Refusal(s("Détail de la journée fériée"), s("La date du jour férié n'est pas valide."));
    // Only an existing holiday (id > 0) is checked against its version; a new one passes no
    // version.
    VersionedSave work(store, holidayRecordRows(record.id), record.id > 0 ? version : nullptr);
    ensurePerson(store, person);
    // Another holiday of the person on the same date blocks the save. A new record has id 0, so
    // any existing holiday on that date matches.
    const QVariant other = store.scalar(QStringLiteral("SELECT %1 FROM %2 WHERE %3 = ? AND %4 = ? AND %1 <> ?")
                                            .arg(q(QStringLiteral("Id_jour_ferie")), q(QStringLiteral("Jour_ferie_personnel")),
                                                 q(QStringLiteral("Id_personnel")), q(QStringLiteral("Date_jour_ferie"))),
                                        {person, record.date, record.id});
    if (other.isValid())
        throw Refusal(s("Détail de la journée fériée"), s("Cette personne a déjà un jour férié à cette date."));
    Recorder recorder(store, {holidayScope(person)});
    const QString travail = record.decompte ? QStringLiteral("Oui") : QStringLiteral("Non");
    // The update also requires the person, so the id of another person's holiday updates nothing.
    if (record.id > 0) {
        store.exec(QStringLiteral("UPDATE %1 SET %2 = ?, %3 = ?, %4 = ?, %5 = ? WHERE %6 = ? AND %7 = ?")
                       .arg(q(QStringLiteral("Jour_ferie_personnel")), q(QStringLiteral("Date_jour_ferie")), q(QStringLiteral("Duree")),
                            q(QStringLiteral("Travail")), q(QStringLiteral("Notes")), q(QStringLiteral("Id_jour_ferie")),
                            q(QStringLiteral("Id_personnel"))),
                   {record.date, record.duree, travail, record.notes, record.id, person});
    } else {
        store.insert(QStringLiteral("Jour_ferie_personnel"),
                     {QStringLiteral("Id_personnel"), QStringLiteral("Date_jour_ferie"), QStringLiteral("Travail"), QStringLiteral("Duree"),
                      QStringLiteral("Notes")},
                     {person, record.date, travail, record.duree, record.notes}, QStringLiteral("Id_jour_ferie"));
    }
    PlanningChange change = recorder.finish();
    work.commit();
    return change;
}

// ------------------------------------------------------------ permanence days

std::optional<qint64> findPermanenceDay(Store &store, qint64 person, const QDate &day)
{
    // The lowest Numero jour when the day has several entries.
    const QVariant v = store.scalar(QStringLiteral("SELECT %1 FROM %2 WHERE %3 = ? AND %4 = ? ORDER BY %1")
                                        .arg(q(QStringLiteral("Numero jour")), q(QStringLiteral("Jours_travailles")),
                                             q(QStringLiteral("Code personnel")), q(QStringLiteral("Jour"))),
                                    {person, day});
    if (!v.isValid() || v.isNull())
        return std::nullopt;
    return v.toLongLong();
}

// The source is read before any delete, for the same reason as in copyModifiedWeek: pasting onto
// the source's own person and day deletes the source.
PlanningChange pastePermanenceDay(Store &store, qint64 sourceNumero, bool cut, qint64 person, const QDate &day)
{
    Transaction work(store);
    const QStringList copied = {QStringLiteral("nombre heures"), QStringLiteral("Commentaire"), QStringLiteral("Type permanence"),
                                QStringLiteral("Debut_matin"),   QStringLiteral("Fin_matin"),   QStringLiteral("Debut_am"),
                                QStringLiteral("Fin_am")};
    QSqlQuery source = store.select(QStringLiteral("SELECT %1, %2 FROM %3 WHERE %4 = ?")
                                        .arg(q(QStringLiteral("Code personnel")), quotedList(copied), q(QStringLiteral("Jours_travailles")),
                                             q(QStringLiteral("Numero jour"))),
                                    {sourceNumero});
    if (!source.next())
        throw Refusal(s("Coller"), s("La journée de permanence à coller n'existe plus."));
    const qint64 owner = source.value(0).toLongLong();
    // Values in insert order: target person, day, then the copied columns.
    QVariantList values{person, day};
    for (int i = 0; i < copied.size(); ++i)
        values << source.value(i + 1);
    source.finish();
    ensurePerson(store, person);
    // Records both the target and the source's owner, so a cut is recorded too.
    Recorder recorder(store, {permanenceScope(persons({person, owner}))});
    // Every existing entry of the target day is replaced by the single pasted one.
    store.exec(QStringLiteral("DELETE FROM %1 WHERE %2 = ? AND %3 = ?")
                   .arg(q(QStringLiteral("Jours_travailles")), q(QStringLiteral("Jour")), q(QStringLiteral("Code personnel"))),
               {day, person});
    store.insertRow(QStringLiteral("Jours_travailles"), QStringList{QStringLiteral("Code personnel"), QStringLiteral("Jour")} + copied, values);
    // If the source was on the target day it is already gone, so the cut matches nothing and the
    // pasted row stays.
    if (cut)
        store.exec(QStringLiteral("DELETE FROM %1 WHERE %2 = ?").arg(q(QStringLiteral("Jours_travailles")), q(QStringLiteral("Numero jour"))),
                   {sourceNumero});
    PlanningChange change = recorder.finish();
    work.commit();
    return change;
}

PlanningChange removePermanenceDay(Store &store, qint64 person, const QDate &day)
{
    Transaction work(store);
    // Records only this person's permanence days.
    Recorder recorder(store, {permanenceScope({QVariant(person)})});
    store.exec(QStringLiteral("DELETE FROM %1 WHERE %2 = ? AND %3 = ?")
                   .arg(q(QStringLiteral("Jours_travailles")), q(QStringLiteral("Jour")), q(QStringLiteral("Code personnel"))),
               {day, person});
    PlanningChange change = recorder.finish();
    work.commit();
    return change;
}

PlanningChange recordPermanenceChange(Store &store, const QList<qint64> &persons, const std::function<void()> &work)
{
    QVariantList people;
    for (qint64 p : persons)
        if (!people.contains(QVariant(p)))
            people << QVariant(p);
    // With no persons, `work` is not run at all and an empty change is returned.
    if (people.isEmpty())
        return {};
    Transaction transaction(store);
    Recorder recorder(store, {permanenceScope(people)});
    // Only changes that `work` makes to the listed persons' Jours_travailles rows are recorded; an
    // exception it throws escapes before the commit.
    work();
    PlanningChange change = recorder.finish();
    transaction.commit();
    return change;
}

// ------------------------------------------------------------ choosers

QList<PersonChoice> choosablePersons(Store &store)
{
    QVariantList bound;
    // categoryCondition fills `bound` for its own placeholders; an empty condition lists every
    // person.
    const QString condition = categoryCondition(store, q(QStringLiteral("Id_categorie")), bound);
    QString sql = QStringLiteral("SELECT %1, %2, %3, %4, %5, %6, %7 FROM %8")
                      .arg(q(QStringLiteral("Code personnel")), q(QStringLiteral("Nom")), q(QStringLiteral("Prénom")),
                           q(QStringLiteral("Id_categorie")), q(QStringLiteral("Grade")), q(QStringLiteral("Debut")),
                           q(QStringLiteral("Fin")), q(QStringLiteral("Personnel")));
    if (!condition.isEmpty())
        sql += QStringLiteral(" WHERE ") + condition;
    sql += QStringLiteral(" ORDER BY %1, %2").arg(q(QStringLiteral("Nom")), q(QStringLiteral("Prénom")));
    // Ids missing from these lookups give an empty category or grade through QHash::value.
    QHash<qint64, QString> categories, grades;
    {
        QSqlQuery c = store.select(QStringLiteral("SELECT %1, %2 FROM %3")
                                       .arg(q(QStringLiteral("Id_categorie")), q(QStringLiteral("Nom")), q(QStringLiteral("Categorie_personnel"))));
        while (c.next())
            categories.insert(c.value(0).toLongLong(), Store::text(c.value(1)).trimmed());
        QSqlQuery g = store.select(QStringLiteral("SELECT %1, %2 FROM %3")
                                       .arg(q(QStringLiteral("Code grade")), q(QStringLiteral("Libellé emploi")), q(QStringLiteral("Grade"))));
        while (g.next())
            grades.insert(g.value(0).toLongLong(), Store::text(g.value(1)).trimmed());
    }
    QList<PersonChoice> list;
    QSqlQuery query = store.select(sql, bound);
    while (query.next()) {
        PersonChoice p;
        p.code = query.value(0).toLongLong();
        // "Nom Prénom", trimmed again so that a missing part leaves no stray space.
        p.name = (Store::text(query.value(1)).trimmed() + QLatin1Char(' ') + Store::text(query.value(2)).trimmed()).trimmed();
        p.category = categories.value(query.value(3).toLongLong());
        p.grade = grades.value(query.value(4).toLongLong());
        p.debut = Store::date(query.value(5));
        p.fin = Store::date(query.value(6));
        list << p;
    }
    labelNamesakes(list);
    return list;
}

void labelNamesakes(QList<PersonChoice> &persons)
{
    // Decomposes accents (NFD), drops the non-spacing marks, case-folds and collapses spaces, so
    // "É" and "e" in the same place fall into one group.
    auto folded = [](const QString &text) {
        QString out;
        for (QChar c : text.normalized(QString::NormalizationForm_D))
            if (c.category() != QChar::Mark_NonSpacing)
                out += c.toCaseFolded();
        return out.simplified();
    };
    auto period = [](const PersonChoice &p) {
        // A missing contract bound shows as "…".
        const QString from = p.debut.isValid() ? p.debut.toString(QStringLiteral("dd/MM/yyyy")) : QStringLiteral("…");
        const QString to = p.fin.isValid() ? p.fin.toString(QStringLiteral("dd/MM/yyyy")) : QStringLiteral("…");
        return QStringLiteral("du %1 au %2").arg(from, to);
    };
    QHash<QString, QList<int>> byName;
    for (int i = 0; i < persons.size(); ++i)
        byName[folded(persons.at(i).name)].append(i);
    for (auto it = byName.cbegin(); it != byName.cend(); ++it) {
        const QList<int> &group = it.value();
        // A name that is unique after folding gets its plain name as label.
        if (group.size() == 1) {
            persons[group.first()].label = persons.at(group.first()).name;
            continue;
        }
        // The parts that differ within the group, in the order category,
        // grade, contract; the contract also when nothing else differs.
        auto differs = [&](auto part) {
            QSet<QString> seen;
            for (int i : group)
                seen.insert(part(persons.at(i)));
            return seen.size() > 1;
        };
        const bool byCategory = differs([](const PersonChoice &p) { return p.category; });
        const bool byGrade = differs([](const PersonChoice &p) { return p.grade; });
        // The contract is added when the periods differ, or when neither category nor grade does,
        // so every label in a group carries at least one part. Example: two namesakes in
        // categories A and B with the same grade and period become "name — A" and "name — B".
        const bool byContract = differs(period) || (!byCategory && !byGrade);
        for (int i : group) {
            PersonChoice &p = persons[i];
            QStringList parts;
            if (byCategory)
                parts << (p.category.isEmpty() ? QStringLiteral("sans catégorie") : p.category);
            if (byGrade)
                parts << (p.grade.isEmpty() ? QStringLiteral("sans grade") : p.grade);
            if (byContract)
                parts << period(p);
            // The label is built on each person's own name, not on the folded key.
            p.label = p.name + QStringLiteral(" — ") + parts.join(QStringLiteral(", "));
        }
    }
}

QList<TemplateChoice> templateChoices(Store &store)
{
    QList<TemplateChoice> list;
    // Templates ordered by name.
    QSqlQuery query = store.select(QStringLiteral("SELECT %1, %2, %3 FROM %4 ORDER BY %2")
                                       .arg(q(QStringLiteral("Code semaine")), q(QStringLiteral("Nom Semaine")), q(QStringLiteral("Description")),
                                            q(QStringLiteral("Modele_semaine"))));
    while (query.next())
        list << TemplateChoice{query.value(0).toLongLong(), Store::text(query.value(1)), Store::text(query.value(2))};
    return list;
}

} // namespace calvenor::persons
