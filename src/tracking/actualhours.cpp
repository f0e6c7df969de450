/*
 * Writes and maintains the weekly records of hours actually worked, together with their detail
 * rows. Generation checks the Monday, opens one transaction (on PostgreSQL it also locks the
 * record table) and loads the planning for Monday to Sunday. It then generates each remaining
 * person's week and inserts the record followed by its detail rows. Deleting a week, a day or a
 * single record removes detail rows before their record. Deleting a day also recomputes the total
 * of each touched record through recordTotal and storeRecordTotal. Comment saves go through the
 * version check of weekCommentRows, and previousWeek and automaticEntryEnabled serve the start-up
 * entry.
 */
#include "tracking/actualhours.h"

#include "calendar/schoolcalendar.h"
#include "store/timevalues.h"
#include "shell/refusal.h"

#include <QCoreApplication>
#include <QSqlQuery>

#include <algorithm>

namespace calvenor::tracking {

namespace {

// Quotes every table and column name in the SQL built here, since many names contain spaces or
// accents.
QString q(const QString &name)
{
    return Store::q(name);
}

const QString kRecords = QStringLiteral("Horaire_reel");
const QString kDetails = QStringLiteral("Detail_horaire_reel");

QString refusalTitle()
{
    return QStringLiteral("Saisie des heures");
}

void requireMonday(const QDate &monday)
{
    // An invalid date and a date that is not a Monday are both refused before any transaction is
    // opened.
    if (!monday.isValid() || monday.dayOfWeek() != Qt::Monday)
        throw Refusal(refusalTitle(), notMondayMessage(monday));
}

WeekRecord readRecord(const QSqlQuery &row)
{
    WeekRecord r;
    r.key = row.value(0).toLongLong();
    r.person = row.value(1).toLongLong();
    r.weekNumber = row.value(2).toInt();
    r.monday = Store::date(row.value(3));
    // Positions follow recordColumns. A null total stays an empty optional, so it is kept apart
    // from a stored 0.
    if (!row.value(4).isNull())
        r.total = Store::single(row.value(4));
    if (!row.value(5).isNull())
        r.theoretical = Store::single(row.value(5));
    r.comment = Store::text(row.value(6));
    return r;
}

QString recordColumns()
{
    return quotedList({QStringLiteral("Numero horaire"), QStringLiteral("Code personnel"), QStringLiteral("Numero semaine"),
                       QStringLiteral("date_debut"), QStringLiteral("Total semaine"), QStringLiteral("Total semaine theorique"),
                       QStringLiteral("Commentaire")});
}

// Keys of the records of `monday` with their persons.
std::vector<std::pair<qint64, qint64>> recordsOf(Store &store, const QDate &monday)
{
    // Key order makes deleteWeekRecords remove records in a fixed order.
    QSqlQuery row = store.select(QStringLiteral("SELECT %1, %2 FROM %3 WHERE %4 = ? ORDER BY %1")
                                     .arg(q(QStringLiteral("Numero horaire")), q(QStringLiteral("Code personnel")), q(kRecords),
                                          q(QStringLiteral("date_debut"))),
                                 {monday});
    std::vector<std::pair<qint64, qint64>> list;
    while (row.next())
        list.emplace_back(row.value(0).toLongLong(), row.value(1).toLongLong());
    return list;
}

bool inFilter(const PersonFilter &persons, qint64 code)
{
    // An empty optional selects every person. An empty set selects nobody.
    return !persons || persons->contains(code);
}

// Two workstations generating at once must not both find a week missing and
// both write it: SQLite's immediate transactions already take the write lock;
// on a server the record table is locked against other writers for the
// duration of the work (readers are not held).
void lockRecords(Store &store)
{
    if (store.engine() == Engine::PostgreSQL)
        store.exec(QStringLiteral("LOCK TABLE %1 IN SHARE ROW EXCLUSIVE MODE").arg(q(kRecords)));
}

} // namespace

QString notMondayMessage(const QDate &date)
{
    if (!date.isValid())
        return QStringLiteral("La date de début de semaine n'est pas valide.");
    // The date is shown as day/month/year with two-digit day and month.
    return QStringLiteral("Le %1 n'est pas un lundi : une semaine commence le lundi.").arg(date.toString(QStringLiteral("dd/MM/yyyy")));
}

QString unknownPersonMessage(qint64 code)
{
    return QStringLiteral("Aucune personne ne porte le code %1.").arg(code);
}

std::optional<TrackedPerson> readTrackedPerson(Store &store, qint64 code)
{
    QSqlQuery row = store.select(
        QStringLiteral("SELECT %1 FROM %2 WHERE %3 = ?")
            .arg(quotedList({QStringLiteral("Prénom"), QStringLiteral("Nom"), QStringLiteral("Debut"), QStringLiteral("Fin"),
                             QStringLiteral("Horaire fixe"), QStringLiteral("travail_nuit"), QStringLiteral("Id_categorie")}),
                 q(QStringLiteral("Personnel")), q(QStringLiteral("Code personnel"))),
        {code});
    // A missing person gives nullopt. The columns after it are read by position in the order
    // listed above.
    if (!row.next())
        return std::nullopt;
    TrackedPerson p;
    p.code = code;
    p.prenom = Store::text(row.value(0));
    p.nom = Store::text(row.value(1));
    p.debut = Store::date(row.value(2));
    p.fin = Store::date(row.value(3));
    p.fixedHours = Store::boolean(row.value(4));
    p.night = Store::boolean(row.value(5));
    p.category = row.value(6).toLongLong();
    return p;
}

std::optional<WeekRecord> findWeekRecord(Store &store, qint64 person, const QDate &monday)
{
    // Key order makes the lowest key win when several records exist for one person and Monday.
    QSqlQuery row = store.select(QStringLiteral("SELECT %1 FROM %2 WHERE %3 = ? AND %4 = ? ORDER BY %5")
                                     .arg(recordColumns(), q(kRecords), q(QStringLiteral("Code personnel")),
                                          q(QStringLiteral("date_debut")), q(QStringLiteral("Numero horaire"))),
                                 {person, monday});
    if (!row.next())
        return std::nullopt;
    return readRecord(row);
}

std::optional<WeekRecord> readWeekRecord(Store &store, qint64 key)
{
    QSqlQuery row = store.select(QStringLiteral("SELECT %1 FROM %2 WHERE %3 = ?")
                                     .arg(recordColumns(), q(kRecords), q(QStringLiteral("Numero horaire"))),
                                 {key});
    if (!row.next())
        return std::nullopt;
    return readRecord(row);
}

GenerationCount generateWeekRecords(Store &store, const QDate &monday, const PersonFilter &persons,
                                    const GenerationProgress &progress)
{
    requireMonday(monday);
    GenerationCount count;
    // Every throw and the early return on cancel leave the function without commit. The lock taken
    // next is held until the transaction ends.
    Transaction work(store);
    lockRecords(store);

    // Persons who already have a record for this Monday are skipped, so a second run right after
    // the first writes nothing.
    QSet<qint64> existing;
    for (const auto &[key, person] : recordsOf(store, monday))
        existing.insert(person);

    // With exactly one code in the filter, only that person's planning is loaded. Otherwise
    // everyone is loaded and filtered below.
    std::optional<qint64> single;
    if (persons && persons->size() == 1)
        single = *persons->cbegin();
    const PlanningWindow window =
        loadPlanning(store, monday, monday.addDays(6), single, calendar::SchoolCalendar::load(store));
    // A single listed code missing from the planning refuses the whole run before any insert.
    if (persons) {
        for (qint64 code : *persons)
            if (!window.person(code))
                throw Refusal(refusalTitle(), unknownPersonMessage(code));
    }
    const GenerationSettings settings = GenerationSettings::load(store);

    std::vector<const PlannedPerson *> todo;
    for (const PlannedPerson &p : window.persons)
        if (inFilter(persons, p.year.person.code) && !existing.contains(p.year.person.code))
            todo.push_back(&p);

    // Only the first ten value columns are prepared. The ten values passed to add below must
    // follow the same order.
    BatchInsert details(store, kDetails, weeks::ActivityTable::actualHours().valueColumns().mid(0, 10));
    const int total = int(todo.size());
    for (int i = 0; i < total; ++i) {
        const calendar::StaffMember &m = todo[std::size_t(i)]->year.person;
        // i is the number of persons already written, so the first call reports 0 of total.
        if (progress && !progress(i, total, m.prenom + QLatin1Char(' ') + m.nom)) {
            count.cancelled = true;
            return count; // the transaction rolls back
        }
        const WeekGeneration week = generateWeek(window, *todo[std::size_t(i)], monday, settings);
        const qint64 key = store.insert(kRecords,
                                        {QStringLiteral("Code personnel"), QStringLiteral("Numero semaine"),
                                         QStringLiteral("date_debut"), QStringLiteral("Total semaine"),
                                         QStringLiteral("Total semaine theorique")},
                                        {m.code, week.weekNumber, monday, week.total, week.theoretical},
                                        QStringLiteral("Numero horaire"));
        for (const DetailRow &r : week.rows) {
            // A null description is written as NULL rather than as an empty text. Absent sectors
            // are also written as NULL, and present ones are converted to double.
            details.add({key, r.day, r.start, r.end, r.hours, r.description.isNull() ? QVariant() : QVariant(r.description),
                         r.work, r.activitySector ? QVariant(double(*r.activitySector)) : QVariant(),
                         r.geographicSector ? QVariant(double(*r.geographicSector)) : QVariant(), r.factor});
        }
        ++count.persons;
        count.rows += int(week.rows.size());
    }
    // The return value of this final call is ignored, so cancelling at this point no longer
    // prevents the commit.
    if (progress)
        progress(total, total, QString());
    work.commit();
    return count;
}

int personsWithoutWeek(Store &store, const QDate &monday, const PersonFilter &persons)
{
    QSet<qint64> existing;
    for (const auto &[key, person] : recordsOf(store, monday))
        existing.insert(person);
    // Codes are read straight from Personnel without loading the planning, and no Monday check is
    // made here.
    QSqlQuery row = store.select(
        QStringLiteral("SELECT %1 FROM %2").arg(q(QStringLiteral("Code personnel")), q(QStringLiteral("Personnel"))));
    int missing = 0;
    while (row.next()) {
        const qint64 code = row.value(0).toLongLong();
        if (inFilter(persons, code) && !existing.contains(code))
            ++missing;
    }
    return missing;
}

int deleteWeekRecords(Store &store, const QDate &monday, const PersonFilter &persons)
{
    requireMonday(monday);
    // All deletions of the run share one transaction, so a failure part-way through keeps every
    // record.
    Transaction work(store);
    int deleted = 0;
    for (const auto &[key, person] : recordsOf(store, monday)) {
        if (!inFilter(persons, person))
            continue;
        deleteWeekRecord(store, key);
        ++deleted;
    }
    work.commit();
    return deleted;
}

void deleteWeekRecord(Store &store, qint64 key)
{
    // The detail rows go with their record (the relation cascades); they are
    // deleted first all the same, so that nothing depends on the engine's
    // enforcement of the relation.
    store.exec(QStringLiteral("DELETE FROM %1 WHERE %2 = ?").arg(q(kDetails), q(QStringLiteral("Numero horaire"))), {key});
    // The record goes only after its detail rows.
    store.exec(QStringLiteral("DELETE FROM %1 WHERE %2 = ?").arg(q(kRecords), q(QStringLiteral("Numero horaire"))), {key});
}

int deleteDay(Store &store, const QDate &day, const PersonFilter &persons)
{
    if (!day.isValid())
        throw Refusal(refusalTitle(), QStringLiteral("La date n'est pas valide."));
    Transaction work(store);
    // The records holding rows of that date, with their persons.
    QSqlQuery row = store.select(
        QStringLiteral("SELECT DISTINCT h.%1, h.%2 FROM %3 h INNER JOIN %4 d ON d.%1 = h.%1 WHERE d.%5 = ?")
            .arg(q(QStringLiteral("Numero horaire")), q(QStringLiteral("Code personnel")), q(kRecords), q(kDetails),
                 q(QStringLiteral("Jour"))),
        {day});
    // The person filter is applied here rather than in the SQL.
    std::vector<qint64> touched;
    while (row.next())
        if (inFilter(persons, row.value(1).toLongLong()))
            touched.push_back(row.value(0).toLongLong());
    // DISTINCT already makes the keys unique. Sorting fixes the order in which records are
    // updated.
    std::sort(touched.begin(), touched.end());
    int deleted = 0;
    for (qint64 key : touched) {
        QSqlQuery gone = store.exec(QStringLiteral("DELETE FROM %1 WHERE %2 = ? AND %3 = ?")
                                        .arg(q(kDetails), q(QStringLiteral("Numero horaire")), q(QStringLiteral("Jour"))),
                                    {key, day});
        // Counts the detail rows actually removed, which may be several per record.
        deleted += gone.numRowsAffected();
        // A record whose deleted rows were not working time keeps its total, and storeRecordTotal
        // then writes nothing.
        storeRecordTotal(store, key, recordTotal(store, key));
    }
    work.commit();
    return deleted;
}

float recordTotal(Store &store, qint64 key)
{
    // Only rows marked as working time are read. The fixed ordering fixes the order of the float
    // additions, so the sum comes out exactly as the week view's.
    QSqlQuery row = store.select(QStringLiteral("SELECT %1, %2 FROM %3 WHERE %4 = ? AND %5 = ? ORDER BY %6, %7, %8")
                                     .arg(q(QStringLiteral("Duree")), q(QStringLiteral("Majoration")), q(kDetails),
                                          q(QStringLiteral("Numero horaire")), q(QStringLiteral("Temps_travail")),
                                          q(QStringLiteral("Jour")), q(QStringLiteral("Heure debut")),
                                          q(QStringLiteral("Numero detail"))),
                                 {key, true});
    float total = 0;
    while (row.next()) {
        // A null Majoration counts as 1. Duree 3.5 with Majoration 1.25 adds 4.375.
        const float factor = row.value(1).isNull() ? 1.0f : Store::single(row.value(1));
        total += factor * Store::single(row.value(0));
    }
    return total;
}

bool storeRecordTotal(Store &store, qint64 key, float total)
{
    const QVariant stored = store.scalar(QStringLiteral("SELECT %1 FROM %2 WHERE %3 = ?")
                                             .arg(q(QStringLiteral("Total semaine")), q(kRecords), q(QStringLiteral("Numero horaire"))),
                                         {key});
    // Exact float equality: any difference, a null stored total or no value returned leads to the
    // UPDATE.
    if (stored.isValid() && !stored.isNull() && Store::single(stored) == total)
        return false;
    store.exec(QStringLiteral("UPDATE %1 SET %2 = ? WHERE %3 = ?")
                   .arg(q(kRecords), q(QStringLiteral("Total semaine")), q(QStringLiteral("Numero horaire"))),
               {total, key});
    return true;
}

RecordRows weekCommentRows(qint64 key)
{
    // The identity is "Horaire_reel/" followed by the key. The rows cover only the Commentaire
    // column, so other changes to the record do not affect this check.
    return RecordRows(QStringLiteral("%1/%2").arg(kRecords).arg(key),
                      QCoreApplication::translate("ActualHours", "le commentaire de la semaine d'horaires réels"))
        .add(QStringLiteral("SELECT %1 FROM %2 WHERE %3 = ?").arg(q(QStringLiteral("Commentaire")), q(kRecords), q(QStringLiteral("Numero horaire"))),
             {key});
}

void saveWeekComment(Store &store, qint64 key, const QString &comment, RecordVersion *version)
{
    // The UPDATE runs between the creation of the VersionedSave and its commit.
    VersionedSave save(store, weekCommentRows(key), version);
    store.exec(QStringLiteral("UPDATE %1 SET %2 = ? WHERE %3 = ?")
                   .arg(q(kRecords), q(QStringLiteral("Commentaire")), q(QStringLiteral("Numero horaire"))),
               {comment, key});
    save.commit();
}

PreviousWeek previousWeek(const QDate &today)
{
    PreviousWeek w;
    // Steps back seven days from the Monday of today's week. Near New Year that Monday can belong
    // to the last ISO week of the previous year, which is why the numbering year is kept beside
    // the week number.
    w.monday = mondayOf(today).addDays(-7);
    int year = 0;
    w.weekNumber = w.monday.weekNumber(&year);
    w.year = year;
    return w;
}

bool automaticEntryEnabled(Store &store)
{
    // The query has no WHERE clause, so it reads the flag of the first row the engine returns from
    // Constantes.
    return Store::boolean(store.scalar(QStringLiteral("SELECT %1 FROM %2")
                                           .arg(q(QStringLiteral("Saisie_suivi_heure_automatique")), q(QStringLiteral("Constantes")))));
}

} // namespace calvenor::tracking
