/*
 * Writes, lists and removes the week templates a person's weeks take from a rotation, in the
 * `Horaire annuel` rows keyed by person and week Monday. annualRows reads the person's rows into a
 * map keyed by the Julian day of each Monday, so that each week is looked up by its Monday.
 * assignRotation checks its input, computes the weeks with rotationWeeks, updates or inserts the
 * rows, then reads them back to record them. removeRows deletes rows and records them in the same
 * way. Every write runs in one transaction and returns a PlanningChange with the old rows as
 * removed and the new ones as added, so undo and redo can restore them.
 */
#include "staff/rotation.h"

#include "calendar/classification.h"
#include "calendar/personyear.h"
#include "calendar/schoolcalendar.h"
#include "shell/refusal.h"
#include "store/errors.h"
#include "store/store.h"

#include <QSet>
#include <algorithm>
#include <QSqlQuery>

#include <map>

namespace calvenor::staff {

namespace {

QString q(const QString &name)
{
    return Store::q(name);
}

QString s(const char *text)
{
    return QString::fromUtf8(text);
}

const QString kAnnual = QStringLiteral("Horaire annuel");
const QString kPerson = QStringLiteral("Code personnel");
const QString kMonday = QStringLiteral("Date debut semaine");
const QString kTemplate = QStringLiteral("Code semaine");

Refusal rotationRefusal(const QString &message)
{
    return Refusal(s("Rotation de semaine"), message);
}

// The person's weeks between two Mondays, as whole rows of `Horaire annuel`.
std::map<qint64, QVariantList> annualRows(Store &store, qint64 person, const QString &extra = QString(),
                                          const QVariantList &extraValues = {})
{
    std::map<qint64, QVariantList> rows;
    QVariantList values{person};
    values += extraValues;
    // `extra` is appended after the person filter, and its values are bound after the person code
    // in the same order.
    QSqlQuery query = store.select(QStringLiteral("SELECT %1, %2, %3 FROM %4 WHERE %1 = ?%5")
                                       .arg(q(kPerson), q(kMonday), q(kTemplate), q(kAnnual), extra),
                                   values);
    while (query.next())
        rows[Store::date(query.value(1)).toJulianDay()] = {query.value(0), query.value(1), query.value(2)};
    return rows;
}

// The rows as the change keeps them (the engine's own values, so that undo
// writes back exactly what was read).
persons::TableChange annualChange()
{
    persons::TableChange t;
    t.table = &persons::RowTable::annualWeeks();
    return t;
}

// The rows are read before the delete, inside the same transaction, so the change lists exactly
// the rows that the DELETE removes. When nothing matches, no table change is added, so the change
// is empty.
persons::PlanningChange removeRows(Store &store, qint64 person, const QString &extra, const QVariantList &extraValues)
{
    Transaction work(store);
    const std::map<qint64, QVariantList> rows = annualRows(store, person, extra, extraValues);
    QVariantList values{person};
    values += extraValues;
    store.exec(QStringLiteral("DELETE FROM %1 WHERE %2 = ?%3").arg(q(kAnnual), q(kPerson), extra), values);
    persons::PlanningChange change;
    persons::TableChange t = annualChange();
    for (const auto &[day, row] : rows)
        t.removed << row;
    if (!t.removed.isEmpty())
        change.tables.push_back(std::move(t));
    work.commit();
    return change;
}

} // namespace

QList<RotationWeek> rotationWeeks(const calendar::PersonYear &year, const QDate &first, const QDate &last,
                                  const QList<qint64> &positions)
{
    if (positions.size() > kRotationPositions)
        throw rotationRefusal(s("Une rotation compte au plus dix modèles de semaine."));
    if (std::none_of(positions.begin(), positions.end(), [](qint64 code) { return code > 0; }))
        throw rotationRefusal(s("Choisissez au moins un modèle de semaine dans le tableau de rotation."));
    QList<RotationWeek> weeks;
    const int n = int(positions.size());
    // Starting at -1 makes the first counting week take the first filled position. With positions
    // {5, 0, 7}, successive counting weeks get 5, 7, 5, 7. The do-while loop always ends because
    // the check above guarantees at least one positive code.
    int p = -1; // the position last used, 0-based
    for (QDate w = persons::planningMonday(first), end = persons::planningMonday(last); w <= end; w = w.addDays(7)) {
        bool counts = false;
        // Only Monday to Saturday are tested, so a week whose sole ordinary day is a Sunday is
        // skipped and does not advance the rotation.
        for (int d = 0; d < 6 && !counts; ++d)
            counts = calendar::Recherche_type_journee(year, w.addDays(d)).type == calendar::daytype::Ordinaire;
        if (!counts)
            continue;
        do
            p = (p + 1) % n;
        while (positions.at(p) <= 0);
        weeks.append({w, positions.at(p)});
    }
    return weeks;
}

persons::PlanningChange assignRotation(Store &store, qint64 person, const QDate &first, const QDate &last,
                              const QList<qint64> &positions, int *assigned)
{
    // Both dates are compared after reduction to their Mondays, so two dates in the same week form
    // a valid one-week period.
    if (!first.isValid() || !last.isValid() || persons::planningMonday(last) < persons::planningMonday(first))
        throw rotationRefusal(s("La fin de la période de rotation est antérieure à son début."));
    Transaction work(store);
    std::optional<calendar::PersonYear> year =
        calendar::loadPersonYear(store, person, calendar::SchoolCalendar::load(store), calendar::YearParts::Days);
    if (!year)
        throw StoreError(ErrorCode::SqlError, QStringLiteral("la personne %1 n'existe pas").arg(person));
    if (year->person.horaireFixe)
        throw rotationRefusal(s("Cette personne travaille en horaire fixe : ses semaines suivent son horaire hebdomadaire, "
                                "pas les modèles de semaine."));
    // Codes are checked against every template row before anything is written, so an unknown code
    // leaves the planning untouched.
    QSet<qint64> known;
    {
        QSqlQuery query = store.select(QStringLiteral("SELECT %1 FROM %2").arg(q(kTemplate), q(QStringLiteral("Modele_semaine"))));
        while (query.next())
            known.insert(query.value(0).toLongLong());
    }
    for (qint64 code : positions)
        if (code > 0 && !known.contains(code))
            throw rotationRefusal(s("Le modèle de semaine n°%1 n'existe pas.").arg(code));
    const QList<RotationWeek> weeks = rotationWeeks(*year, first, last, positions);

    const std::map<qint64, QVariantList> before = annualRows(store, person);
    persons::PlanningChange change;
    persons::TableChange t = annualChange();
    for (const RotationWeek &w : weeks) {
        const auto it = before.find(w.monday.toJulianDay());
        if (it != before.end()) {
            // A week that already holds the same template is neither written nor recorded in the
            // change.
            if (it->second.at(2).toLongLong() == w.templateCode && !it->second.at(2).isNull())
                continue;
            store.exec(QStringLiteral("UPDATE %1 SET %2 = ? WHERE %3 = ? AND %4 = ?").arg(q(kAnnual), q(kTemplate), q(kPerson), q(kMonday)),
                       {w.templateCode, person, w.monday});
            // Only the old row is recorded here; its updated form is added after the read-back
            // below.
            t.removed << it->second;
        } else {
            store.insertRow(kAnnual, persons::RowTable::annualWeeks().columns, {person, w.monday, w.templateCode});
        }
    }
    // What was written, read back in the engine's own forms.
    const std::map<qint64, QVariantList> after = annualRows(store, person);
    for (const RotationWeek &w : weeks) {
        const auto a = after.find(w.monday.toJulianDay());
        const auto b = before.find(w.monday.toJulianDay());
        // A row is recorded as added when it is new or differs from what was read before, so
        // unchanged weeks stay out of the change.
        if (a != after.end() && (b == before.end() || b->second != a->second))
            t.added << a->second;
    }
    if (!t.removed.isEmpty() || !t.added.isEmpty())
        change.tables.push_back(std::move(t));
    work.commit();
    if (assigned)
        *assigned = int(weeks.size());
    return change;
}

persons::PlanningChange clearAssignments(Store &store, qint64 person, const QDate &first, const QDate &last)
{
    // Both bounds are reduced to their Mondays and included, so `last` in the middle of a week
    // still clears that week.
    return removeRows(store, person, QStringLiteral(" AND %1 >= ? AND %1 <= ?").arg(q(kMonday)),
                      {persons::planningMonday(first), persons::planningMonday(last)});
}

persons::PlanningChange removeAllAssignments(Store &store, qint64 person)
{
    return removeRows(store, person, QString(), {});
}

} // namespace calvenor::staff
