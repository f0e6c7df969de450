/*
 * Finds, creates, comments, totals and deletes a person's modified weeks in Semaine_modifie.
 * Creation copies the activities of the week's usual schedule into Detail_semaine_modifie. It runs
 * in one transaction that first locks or reads the person's row, so concurrent openings cannot
 * create the week twice. Reads go through readOne, which maps the first row of a shared SELECT
 * onto a ModifiedWeekRecord. The comment is saved under the optimistic version check of
 * modifiedWeekCommentRows. The total is written only when it changed.
 */
#include "weeks/modifiedweeks.h"

#include "store/errors.h"
#include "weeks/activity.h"
#include "weeks/weekcopy.h"

#include <QCoreApplication>
#include <QSqlQuery>

#include <cmath>

namespace calvenor::weeks {

namespace {

QString q(const QString &name)
{
    return Store::q(name);
}

const QString kTable = QStringLiteral("Semaine_modifie");

QString selectWeek()
{
    return QStringLiteral("SELECT %1, %2, %3, %4, %5 FROM %6 ")
        .arg(q(QStringLiteral("Id_semaine_modifie")), q(QStringLiteral("Id_personnel")), q(QStringLiteral("Date_debut_semaine")),
             q(QStringLiteral("Commentaire")), q(QStringLiteral("Total_semaine")), q(kTable));
}

// Only the first row is read, so callers needing a deterministic choice add their own ORDER BY to
// `where`.
std::optional<ModifiedWeekRecord> readOne(Store &store, const QString &where, const QVariantList &values)
{
    QSqlQuery row = store.select(selectWeek() + where, values);
    if (!row.next())
        return std::nullopt;
    ModifiedWeekRecord w;
    w.id = row.value(0).toLongLong();
    w.person = row.value(1).toLongLong();
    w.monday = Store::date(row.value(2));
    w.comment = Store::text(row.value(3));
    // A Null total stays empty instead of becoming 0.
    if (!row.value(4).isNull())
        w.total = Store::single(row.value(4));
    return w;
}

} // namespace

QDate modifiedWeekMonday(const QDate &day)
{
    // An invalid date is returned unchanged.
    if (!day.isValid())
        return day;
    const int weekday = day.dayOfWeek(); // 1 = Monday ... 7 = Sunday
    // A Wednesday (3) moves back 2 days, while a Sunday moves forward 1 to the following Monday.
    return weekday == 7 ? day.addDays(1) : day.addDays(1 - weekday);
}

std::optional<ModifiedWeekRecord> findModifiedWeekOf(Store &store, qint64 person, const QDate &monday)
{
    // The first by key, should an older database hold two.
    return readOne(store,
                   QStringLiteral("WHERE %1 = ? AND %2 = ? ORDER BY %3")
                       .arg(q(QStringLiteral("Id_personnel")), q(QStringLiteral("Date_debut_semaine")), q(QStringLiteral("Id_semaine_modifie"))),
                   {person, monday});
}

std::optional<ModifiedWeekRecord> readModifiedWeek(Store &store, qint64 id)
{
    return readOne(store, QStringLiteral("WHERE %1 = ?").arg(q(QStringLiteral("Id_semaine_modifie"))), {id});
}

OpenedWeek openModifiedWeek(Store &store, qint64 person, const QDate &monday)
{
    Transaction work(store);
    // Two workstations opening the same week must not make two: on SQLite the
    // transaction already holds the write lock; on a server the person's row
    // is locked until the end of the work.
    QString lock = QStringLiteral("SELECT %1 FROM %2 WHERE %3 = ?")
                       .arg(q(QStringLiteral("Horaire fixe")), q(QStringLiteral("Personnel")), q(QStringLiteral("Code personnel")));
    // Only PostgreSQL takes a row lock here; on SQLite the open transaction already serialises
    // writers.
    if (store.engine() == Engine::PostgreSQL)
        lock += QStringLiteral(" FOR UPDATE");
    const QVariant fixed = store.scalar(lock, {person});
    // No value means the person row is missing; throwing leaves the transaction uncommitted, so
    // nothing is written.
    if (!fixed.isValid())
        throw StoreError(ErrorCode::SqlError, QStringLiteral("la personne %1 n'existe pas").arg(person));
    // An existing week is returned with created false, committing only the read.
    if (std::optional<ModifiedWeekRecord> existing = findModifiedWeekOf(store, person, monday)) {
        work.commit();
        return {*existing, false};
    }

    // The schedule the week had: the fixed weekly planning, or its template.
    QList<Activity> rows;
    // A true `Horaire fixe` selects the person's fixed weekly planning as the source.
    if (Store::boolean(fixed)) {
        rows = activitiesOf(store, ActivityTable::fixedWeekly(), person);
    } else {
        const QVariant code = store.scalar(QStringLiteral("SELECT %1 FROM %2 WHERE %3 = ? AND %4 = ?")
                                               .arg(q(QStringLiteral("Code semaine")), q(QStringLiteral("Horaire annuel")),
                                                    q(QStringLiteral("Code personnel")), q(QStringLiteral("Date debut semaine"))),
                                           {person, monday});
        // With no annual planning row for that Monday, or a Null template code, `rows` stays empty
        // and the week starts empty.
        if (code.isValid() && !code.isNull())
            rows = activitiesOf(store, ActivityTable::templates(), code.toLongLong());
    }
    ModifiedWeekRecord week;
    week.person = person;
    week.monday = monday;
    week.comment = QStringLiteral(" ");
    // The stored total is the sum of the copied rows' weighted hours, so it matches the copied
    // activities from the start.
    week.total = weekTotals(rows).week;
    week.id = store.insert(kTable,
                           {QStringLiteral("Id_personnel"), QStringLiteral("Date_debut_semaine"), QStringLiteral("Commentaire"),
                            QStringLiteral("Total_semaine")},
                           {person, monday, week.comment, *week.total}, QStringLiteral("Id_semaine_modifie"));
    // Each copied activity keeps its times, duration and sectors but is re-owned by the new week;
    // insertActivity gets a fresh key from the engine.
    for (Activity a : rows) {
        a.owner = week.id;
        insertActivity(store, ActivityTable::modifiedWeeks(), a);
    }
    work.commit();
    return {week, true};
}

RecordRows modifiedWeekCommentRows(qint64 id)
{
    return RecordRows(QStringLiteral("%1/%2").arg(kTable).arg(id), QCoreApplication::translate("ModifiedWeeks", "le commentaire de la semaine modifiée"))
        .add(QStringLiteral("SELECT %1 FROM %2 WHERE %3 = ?").arg(q(QStringLiteral("Commentaire")), q(kTable), q(QStringLiteral("Id_semaine_modifie"))),
             {id});
}

void saveModifiedWeekComment(Store &store, qint64 id, const QString &comment, RecordVersion *version)
{
    VersionedSave save(store, modifiedWeekCommentRows(id), version);
    // An empty comment is stored as one blank; any other is converted to the stored line-break
    // form.
    store.exec(QStringLiteral("UPDATE %1 SET %2 = ? WHERE %3 = ?").arg(q(kTable), q(QStringLiteral("Commentaire")), q(QStringLiteral("Id_semaine_modifie"))),
               {comment.isEmpty() ? QStringLiteral(" ") : storedComment(comment), id});
    save.commit();
}

bool storeModifiedWeekTotal(Store &store, qint64 id, float total)
{
    const std::optional<ModifiedWeekRecord> week = readModifiedWeek(store, id);
    // A missing week, or a stored total within 1e-6 of the new one, writes nothing and returns
    // false; a Null stored total is always overwritten.
    if (!week || (week->total && std::abs(*week->total - total) < 1e-6f))
        return false;
    // This single UPDATE runs outside any transaction of its own.
    store.exec(QStringLiteral("UPDATE %1 SET %2 = ? WHERE %3 = ?").arg(q(kTable), q(QStringLiteral("Total_semaine")), q(QStringLiteral("Id_semaine_modifie"))),
               {total, id});
    return true;
}

void deleteModifiedWeek(Store &store, qint64 id)
{
    // Both deletes commit together, so a failure on the second leaves the activities in place.
    Transaction work(store);
    // The relation removes the activities with the week; they are removed
    // first all the same, so no engine setting can leave them behind.
    store.exec(QStringLiteral("DELETE FROM %1 WHERE %2 = ?").arg(q(QStringLiteral("Detail_semaine_modifie")), q(QStringLiteral("Id_semaine_modifie"))),
               {id});
    store.exec(QStringLiteral("DELETE FROM %1 WHERE %2 = ?").arg(q(kTable), q(QStringLiteral("Id_semaine_modifie"))), {id});
    work.commit();
}

} // namespace calvenor::weeks
