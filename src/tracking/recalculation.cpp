/*
 * Recomputes the totals of every week record of actual hours in three passes: it reads all
 * `Horaire_reel` rows into memory, adds each record's worked hours from its detail rows, then
 * computes theoretical hours from a planning window spanning every known Monday. Writing starts
 * only after all passes finish. The writes run inside one Transaction, and each UPDATE is guarded
 * by the value first read. The progress callback can cancel during the third pass, and then
 * nothing is written.
 */
#include "tracking/recalculation.h"

#include "calendar/schoolcalendar.h"
#include "store/timevalues.h"
#include "store/store.h"
#include "tracking/generation.h"
#include "tracking/planningwindow.h"

#include <QSqlQuery>

#include <algorithm>
#include <cmath>
#include <optional>
#include <unordered_map>
#include <vector>

namespace calvenor::tracking {

namespace {

// Quotes a table or column name through Store::q, as every SQL string in this file builds its
// identifiers.
QString q(const QString &name)
{
    return Store::q(name);
}

// One week record as read and as recomputed. The raw QVariants are kept next to the parsed floats
// because the guarded UPDATE compares against exactly what was read.
struct Record {
    qint64 key = 0;
    qint64 person = 0;
    int week = 0;
    QDate monday;
    bool dated = false; // the Monday was found by the recalculation
    std::optional<float> total;
    std::optional<float> theoretical;
    QVariant totalRead;       // the values as read, to check before writing
    QVariant theoreticalRead;
    // What the recalculation finds.
    int details = 0;
    float newTotal = 0;
    float newTheoretical = 0;
};

// An empty stored value always differs, so a NULL total is written even when the new value is 0:
// nullopt and 0 give true.
bool differs(const std::optional<float> &stored, float value)
{
    return !stored || *stored != value;
}

} // namespace

RecalculationResult Recalcul_heure_theorique(Store &store, int schoolYear, const RecalculationProgress &progress)
{
    RecalculationResult result;
    std::vector<Record> records;
    // Maps `Numero horaire` to an index in records. emplace keeps the first index on a duplicate
    // key, so the detail rows of a repeated key all go to the first record.
    std::unordered_map<qint64, std::size_t> byKey;
    {
        QSqlQuery row = store.select(QStringLiteral("SELECT %1 FROM %2 ORDER BY %3")
                                         .arg(quotedList({QStringLiteral("Numero horaire"), QStringLiteral("Code personnel"),
                                                          QStringLiteral("Numero semaine"), QStringLiteral("date_debut"),
                                                          QStringLiteral("Total semaine"), QStringLiteral("Total semaine theorique")}),
                                              q(QStringLiteral("Horaire_reel")), q(QStringLiteral("Numero horaire"))));
        while (row.next()) {
            Record r;
            r.key = row.value(0).toLongLong();
            r.person = row.value(1).toLongLong();
            r.week = row.value(2).toInt();
            r.monday = Store::date(row.value(3));
            r.totalRead = row.value(4);
            r.theoreticalRead = row.value(5);
            // A NULL column stays nullopt, which keeps an empty total apart from a total of 0 in
            // the delete test below.
            if (!r.totalRead.isNull())
                r.total = Store::single(r.totalRead);
            if (!r.theoreticalRead.isNull())
                r.theoretical = Store::single(r.theoreticalRead);
            // A record without its Monday takes the week of its number in the
            // school year (weeks of the autumn in the first calendar year).
            if (!r.monday.isValid() && r.week >= 1 && r.week <= 53) {
                // With school year Y, week 40 is looked up in Y and week 10 in Y+1; week 34 itself
                // falls in Y+1.
                r.monday = Recherche_date_debut_semaine(r.week, r.week > 34 ? schoolYear : schoolYear + 1);
                // Set only when a Monday was actually found; it decides whether `date_debut` is
                // written later.
                r.dated = r.monday.isValid();
            }
            // records.size() before the push_back is the index the record is about to get.
            byKey.emplace(r.key, records.size());
            records.push_back(r);
        }
    }
    result.records = int(records.size());

    // Worked totals from the detail rows, added in the order the week view
    // lists them.
    {
        // The sort order fixes the order of the float additions, and so the exact rounding of the
        // total.
        QSqlQuery row = store.select(QStringLiteral("SELECT %1, %2, %3, %4 FROM %5 ORDER BY %1, %6, %7, %8")
                                         .arg(q(QStringLiteral("Numero horaire")), q(QStringLiteral("Temps_travail")),
                                              q(QStringLiteral("Duree")), q(QStringLiteral("Majoration")),
                                              q(QStringLiteral("Detail_horaire_reel")), q(QStringLiteral("Jour")),
                                              q(QStringLiteral("Heure debut")), q(QStringLiteral("Numero detail"))));
        while (row.next()) {
            // Detail rows whose record was not read are ignored.
            const auto it = byKey.find(row.value(0).toLongLong());
            if (it == byKey.end())
                continue;
            Record &r = records[it->second];
            // Counts every detail row, working time or not, so a record holding only non-working
            // rows is never treated as an empty leftover.
            ++r.details;
            if (Store::boolean(row.value(1))) {
                // A NULL Majoration weighs 1; Duree 2 with Majoration 1.5 adds 3.
                const float factor = row.value(3).isNull() ? 1.0f : Store::single(row.value(3));
                r.newTotal += factor * Store::single(row.value(2));
            }
        }
    }

    // Theoretical totals from the planning of the weeks the records cover.
    QDate first;
    QDate last;
    // first and last span only valid Mondays; the window runs to last + 6 so that the last week's
    // Sunday is inside it.
    for (const Record &r : records)
        if (r.monday.isValid()) {
            if (!first.isValid() || r.monday < first)
                first = r.monday;
            if (!last.isValid() || r.monday > last)
                last = r.monday;
        }
    if (first.isValid()) {
        const PlanningWindow window = loadPlanning(store, first, last.addDays(6), std::nullopt, calendar::SchoolCalendar::load(store));
        const GenerationSettings settings = GenerationSettings::load(store);
        // done counts undated records too, so the final report reaches the full count.
        int done = 0;
        for (Record &r : records) {
            ++done;
            if (!r.monday.isValid())
                continue;
            const PlannedPerson *p = window.person(r.person);
            // Reports on records 1, 65, 129 and so on, and on the last. Cancelling returns before
            // the Transaction exists, so nothing is written.
            if (progress && (done % 64 == 1 || done == int(records.size()))) {
                const QString who = p ? p->year.person.prenom + QLatin1Char(' ') + p->year.person.nom : QString::number(r.person);
                if (!progress(done, int(records.size()),
                              QStringLiteral("Recalcul de : %1 - Date : %2 - N° Enregistrement : %3")
                                  .arg(who, r.monday.toString(QStringLiteral("dd/MM/yyyy")))
                                  .arg(r.key))) {
                    result.cancelled = true;
                    return result;
                }
            }
            // A person missing from the window gets 0 theoretical hours.
            r.newTheoretical = p ? theoreticalWeek(window, *p, r.monday, settings) : 0.0f;
        }
    }

    // Each write checks that the value is still the one read, so that a week
    // another workstation changed meanwhile keeps its change.
    Transaction work(store);
    const QString table = q(QStringLiteral("Horaire_reel"));
    const QString key = q(QStringLiteral("Numero horaire"));
    // Sets one column of one record only if it still holds `was`, and returns whether a row
    // changed. False means the row was changed elsewhere or is gone.
    const auto update = [&](const QString &column, const QVariant &value, qint64 record, const QVariant &was) -> bool {
        QVariantList values{value, record};
        QString sql = QStringLiteral("UPDATE %1 SET %2 = ? WHERE %3 = ? AND ").arg(table, q(column), key);
        // An invalid QVariant, as passed for `date_debut`, or a NULL one, turns the guard into IS
        // NULL.
        if (was.isValid() && !was.isNull()) {
            // Within a tenth of a millisecond's worth of hours: a single
            // precision column read back as double may not compare equal.
            sql += QStringLiteral("ABS(%1 - ?) < 0.0001").arg(q(column));
            values << was;
        } else {
            sql += QStringLiteral("%1 IS NULL").arg(q(column));
        }
        return store.exec(sql, values).numRowsAffected() > 0;
    };
    for (const Record &r : records) {
        // The DELETE checks the NULL total and the absence of detail rows again in SQL. A record
        // given either one meanwhile is kept.
        if (!r.total && r.details == 0) {
            // An empty leftover (its rows, if any, went to another record).
            QSqlQuery done = store.exec(QStringLiteral("DELETE FROM %1 WHERE %2 = ? AND %3 IS NULL AND NOT EXISTS"
                                                       " (SELECT 1 FROM %4 d WHERE d.%2 = %1.%2)")
                                            .arg(table, key, q(QStringLiteral("Total semaine")),
                                                 q(QStringLiteral("Detail_horaire_reel"))),
                                        {r.key});
            if (done.numRowsAffected() > 0)
                ++result.deleted;
            continue;
        }
        if (r.dated && update(QStringLiteral("date_debut"), r.monday, r.key, QVariant()))
            ++result.dated;
        // For example, a stored 7.5 and a new 8 give an UPDATE guarded by 7.5.
        if (differs(r.total, r.newTotal) && update(QStringLiteral("Total semaine"), r.newTotal, r.key, r.totalRead))
            ++result.totals;
        // An undated record keeps its theoretical total; its newTheoretical was never computed.
        if (r.monday.isValid() && differs(r.theoretical, r.newTheoretical)
            && update(QStringLiteral("Total semaine theorique"), r.newTheoretical, r.key, r.theoreticalRead))
            ++result.theoretical;
    }
    work.commit();
    return result;
}

} // namespace calvenor::tracking
