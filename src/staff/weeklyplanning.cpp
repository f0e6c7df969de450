/*
 * Reads and writes the comment of a person's weekly planning, kept in the
 * commentaire_planning_hebdo column of that person's Personnel row, describes that same row for
 * the check against changes made elsewhere, and formats the estimated J.T.L. count.
 */
#include "staff/weeklyplanning.h"

#include "calendar/theoretical.h"
#include "store/store.h"
#include "weeks/activity.h"

#include <QCoreApplication>

namespace calvenor::staff {

namespace {
QString q(const QString &name)
{
    return Store::q(name);
}
} // namespace

QString readWeeklyComment(Store &store, qint64 person)
{
    // The stored text goes through Store::text and then weeks::editedComment, so callers get the
    // form the view edits, not the raw column.
    return weeks::editedComment(Store::text(store.scalar(QStringLiteral("SELECT %1 FROM %2 WHERE %3 = ?")
                                                              .arg(q(QStringLiteral("commentaire_planning_hebdo")), q(QStringLiteral("Personnel")),
                                                                   q(QStringLiteral("Code personnel"))),
                                                          {person})));
}

RecordRows weeklyCommentRows(qint64 person)
{
    // The key embeds the person code, e.g. person 42 gives
    // "Personnel/42/commentaire_planning_hebdo"; the SELECT is the same one readWeeklyComment
    // runs.
    return RecordRows(QStringLiteral("Personnel/%1/commentaire_planning_hebdo").arg(person),
                      QCoreApplication::translate("WeeklyPlanning", "le commentaire du planning hebdomadaire"))
        .add(QStringLiteral("SELECT %1 FROM %2 WHERE %3 = ?")
                 .arg(q(QStringLiteral("commentaire_planning_hebdo")), q(QStringLiteral("Personnel")), q(QStringLiteral("Code personnel"))),
             {person});
}

void saveWeeklyComment(Store &store, qint64 person, const QString &comment, RecordVersion *version)
{
    // The VersionedSave is made before the UPDATE and committed only after it, so an exception
    // from exec skips commit.
    VersionedSave save(store, weeklyCommentRows(person), version);
    store.exec(QStringLiteral("UPDATE %1 SET %2 = ? WHERE %3 = ?")
                   .arg(q(QStringLiteral("Personnel")), q(QStringLiteral("commentaire_planning_hebdo")), q(QStringLiteral("Code personnel"))),
               {weeks::storedComment(comment), person});
    save.commit();
}

QString jtlText(int days)
{
    // The example given for the tab shows 19 days as "19,00".
    return QString::fromUtf8("Nbre estimé de J.T.L. : ") + calendar::formatNumber(days, QStringLiteral("0#.00"));
}

} // namespace calvenor::staff
