/*
 * Copies and replaces one owner's activities between activity tables through the Store. Reads go
 * through listActivities and are cut down to plain Activity values. Writes go through
 * insertActivity inside a Transaction, and each copy keeps every field except the owner and the
 * key that insertion returns.
 */
#include "weeks/weekcopy.h"

#include <QSqlQuery>

namespace calvenor::weeks {

QList<Activity> activitiesOf(Store &store, const ActivityTable &table, qint64 owner)
{
    const QList<ListedActivity> listed = listActivities(store, table, owner);
    QList<Activity> result;
    result.reserve(listed.size());
    for (const ListedActivity &a : listed)
        result.append(static_cast<const Activity &>(a));
    return result;
}

int activityCount(Store &store, const ActivityTable &table, qint64 owner)
{
    // Table and column names go through Store::q, and the owner is bound as a parameter.
    return store.scalar(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE %2 = ?").arg(Store::q(table.table), Store::q(table.owner)), {owner})
        .toInt();
}

namespace {

QList<Activity> insertCopies(Store &store, const ActivityTable &target, qint64 owner, const QList<Activity> &source)
{
    QList<Activity> added;
    added.reserve(source.size());
    // Each activity is taken by value, so the caller's list keeps its old owners and keys.
    for (Activity a : source) {
        a.owner = owner;
        a.key = insertActivity(store, target, a);
        added.append(a);
    }
    return added;
}

} // namespace

QList<Activity> copyActivities(Store &store, const ActivityTable &target, qint64 owner, const ActivityTable &source,
                               qint64 sourceOwner)
{
    // The source is read before the transaction opens; only the inserts run inside it.
    const QList<Activity> rows = activitiesOf(store, source, sourceOwner);
    Transaction work(store);
    QList<Activity> added = insertCopies(store, target, owner, rows);
    work.commit();
    return added;
}

ActivityChange replaceActivities(Store &store, const ActivityTable &target, qint64 owner, const ActivityTable &source,
                                 qint64 sourceOwner)
{
    Transaction work(store);
    const QList<Activity> rows = activitiesOf(store, source, sourceOwner);
    ActivityChange change;
    // The target's current rows are saved before the delete, so the change can be undone.
    change.removed = activitiesOf(store, target, owner);
    store.exec(QStringLiteral("DELETE FROM %1 WHERE %2 = ?").arg(Store::q(target.table), Store::q(target.owner)), {owner});
    change.added = insertCopies(store, target, owner, rows);
    work.commit();
    return change;
}

} // namespace calvenor::weeks
