/*
 * Repairs the schedule tables. Each public repair runs inside its own Transaction, which is
 * committed only after every statement of that repair has returned, and each reports how many rows
 * it changed. fillEmptyValues holds the two UPDATEs that the weekly planning and the template
 * weeks share. The week-date repair reads every row first and writes afterwards.
 */
#include "admin/tablerepairs.h"

#include "store/timevalues.h"

#include <QSqlQuery>

#include <vector>

namespace calvenor::admin {

namespace {

QString col(const char *name)
{
    return Store::q(QString::fromUtf8(name));
}

int affected(QSqlQuery &&q)
{
    // numRowsAffected gives -1 when the driver cannot tell a count, so clamping keeps every
    // counter at 0 or above.
    return std::max(0, q.numRowsAffected());
}

ScheduleRepair fillEmptyValues(Store &store, const char *table, qint64 noActivitySector)
{
    ScheduleRepair r;
    r.factors = affected(store.exec(QStringLiteral("UPDATE %1 SET %2 = ? WHERE %2 IS NULL").arg(col(table), col("Majoration")), {1.0}));
    r.sectors = affected(store.exec(QStringLiteral("UPDATE %1 SET %2 = ? WHERE %2 IS NULL").arg(col(table), col("Numero secteur activite")),
                                    {double(noActivitySector)}));
    return r;
}

} // namespace

int removeDuplicatePermanenceDays(Store &store)
{
    Transaction work(store);
    // A row is deleted when another row of the same person and day has a smaller number. For
    // numbers 5, 7 and 9 on one day, 7 and 9 are deleted and 5 stays, so 2 is returned.
    const int removed = affected(store.exec(
        QStringLiteral("DELETE FROM %1 WHERE EXISTS (SELECT 1 FROM %1 k WHERE k.%2 = %1.%2 AND k.%3 = %1.%3 AND k.%4 < %1.%4)")
            .arg(col("Jours_travailles"), col("Code personnel"), col("Jour"), col("Numero jour"))));
    work.commit();
    return removed;
}

ScheduleRepair repairWeeklyPlanning(Store &store, qint64 noActivitySector)
{
    Transaction work(store);
    // Filling runs before the zero-duration delete. A row that is both empty and of duration 0 is
    // therefore counted in factors or sectors, and then also in emptyRows.
    ScheduleRepair r = fillEmptyValues(store, "Planning_hebdo", noActivitySector);
    r.emptyRows = affected(store.exec(QStringLiteral("DELETE FROM %1 WHERE %2 = 0").arg(col("Planning_hebdo"), col("Duree"))));
    work.commit();
    return r;
}

ScheduleRepair repairTemplateActivities(Store &store, qint64 noActivitySector)
{
    Transaction work(store);
    const ScheduleRepair r = fillEmptyValues(store, "Detail_modele_semaine", noActivitySector);
    work.commit();
    return r;
}

int repairActualHoursWeekDates(Store &store)
{
    struct Change {
        qint64 key;
        QDate monday;
    };
    std::vector<Change> changes;
    Transaction work(store);
    {
        // The query lives in its own block, so it is finished before any UPDATE touches
        // Horaire_reel. This is why the changes are gathered first.
        QSqlQuery q = store.select(QStringLiteral("SELECT %1, %2, %3 FROM %4")
                                       .arg(col("Numero horaire"), col("Numero semaine"), col("date_debut"), col("Horaire_reel")));
        while (q.next()) {
            const QDate stored = Store::date(q.value(2));
            const int week = q.value(1).toInt();
            if (!stored.isValid() || week < 1 || week > 53)
                continue;
            int weekYear = 0;
            // The week-year comes from the stored date, not from its calendar year: QDate puts 30
            // December 2024 in ISO week 1 of 2025.
            stored.weekNumber(&weekYear);
            const QDate monday = Recherche_date_debut_semaine(week, weekYear);
            if (monday != stored)
                changes.push_back({q.value(0).toLongLong(), monday});
        }
    }
    for (const Change &c : changes)
        store.exec(QStringLiteral("UPDATE %1 SET %2 = ? WHERE %3 = ?").arg(col("Horaire_reel"), col("date_debut"), col("Numero horaire")),
                   {c.monday, c.key});
    work.commit();
    return int(changes.size());
}

} // namespace calvenor::admin
