/*
 * Reads the data behind the follow-up screens: the persons the user may see, sorted by folded
 * name; one person's overtime detail rows with the absences and authorisations carrying
 * statusWithMakeUp; filtered absence lines; and the distinct absence reasons. The person list, the
 * overtime follow-up and the absence lines are limited by the category condition built by
 * visibleCondition. The planned time covered by absence periods comes from measure(), which loads
 * the planning once for the span of all the periods and then sets each item's seconds through
 * Duree_reelle_absence.
 */
#include "tracking/followup.h"

#include "store/timevalues.h"
#include "shell/rights.h"
#include "persons/persons.h"
#include "store/store.h"
#include "tracking/absences.h"
#include "tracking/generation.h"
#include "tracking/planningwindow.h"

#include <QSet>
#include <QSqlQuery>

#include <algorithm>
#include <cmath>
#include <map>

namespace calvenor::tracking {

namespace {

// Forwards to Store::q; every table and column name below goes through it, including names with
// spaces and accents such as "Code personnel".
QString q(const QString &name)
{
    return Store::q(name);
}

// " AND <condition>" keeping the persons the user may see (alias p).
QString visibleCondition(Store &store, QVariantList &bound)
{
    // `bound` is passed on so the condition's values follow the ones already bound, matching the
    // order of the ? placeholders; an empty condition adds nothing to the query.
    const QString c = categoryCondition(store, QStringLiteral("p.") + q(QStringLiteral("Id_categorie")), bound);
    return c.isEmpty() ? QString() : QStringLiteral(" AND ") + c;
}

// False both for an unknown code and for a person outside the visibility condition.
bool visible(Store &store, qint64 person)
{
    // The person's code is bound first because its placeholder comes before the condition's in the
    // query.
    QVariantList bound{person};
    const QString condition = visibleCondition(store, bound);
    return store
               .scalar(QStringLiteral("SELECT count(*) FROM %1 p WHERE p.%2 = ?%3")
                           .arg(q(QStringLiteral("Personnel")), q(QStringLiteral("Code personnel")), condition),
                       bound)
               .toLongLong()
        > 0;
}

// The planned time each period covers, the planning read once for the span of
// the periods (for one person, or for the whole staff when they are several).
template <typename Item, typename Start, typename End, typename Person, typename Set>
void measure(Store &store, std::vector<Item> &items, Start start, End end, Person person, Set set)
{
    QDate first;
    QDate last;
    QSet<qint64> persons;
    for (const Item &i : items) {
        const QDateTime s = start(i);
        const QDateTime e = end(i);
        // A period with an invalid bound or one that ends before it starts stays out of the span,
        // and later gets 0 seconds.
        if (!s.isValid() || !e.isValid() || e < s)
            continue;
        if (!first.isValid() || s.date() < first)
            first = s.date();
        if (!last.isValid() || e.date() > last)
            last = e.date();
        persons.insert(person(i));
    }
    // With no valid period nothing is loaded and `set` never runs, so every item keeps the seconds
    // it already had.
    if (!first.isValid())
        return;
    // Example: three periods all of person 12 give one = 12, so only that person's planning is
    // loaded; two distinct persons give nullopt and the whole staff is loaded.
    const std::optional<qint64> one = persons.size() == 1 ? std::optional<qint64>(*persons.begin()) : std::nullopt;
    // The window runs from the earliest start date to the day after the latest end date; periods
    // from 3 to 5 March and on 10 March load 3 March to 11 March.
    const PlanningWindow window = loadPlanning(store, first, last.addDays(1), one, nullptr);
    for (Item &i : items) {
        const QDateTime s = start(i);
        const QDateTime e = end(i);
        // A person missing from the window, or an invalid or reversed period, gets 0.
        const PlannedPerson *p = window.person(person(i));
        set(i, p && s.isValid() && e.isValid() && s <= e ? Duree_reelle_absence(window, *p, s, e) : 0.0);
    }
}

// The \x01 separator sorts below any printable character, so a folded surname "mar" comes before
// "martin" whatever the first names are.
QString sortKey(const QString &nom, const QString &prenom)
{
    return persons::foldForSearch(nom) + QLatin1Char('\x01') + persons::foldForSearch(prenom);
}

} // namespace

QList<FollowUpPerson> followUpPersons(Store &store)
{
    QVariantList bound;
    const QString condition = visibleCondition(store, bound);
    // "WHERE 1 = 1" lets the condition, empty or starting with " AND ", be appended as it stands.
    QSqlQuery row = store.select(QStringLiteral("SELECT p.%1, p.%2, p.%3 FROM %4 p WHERE 1 = 1%5")
                                     .arg(q(QStringLiteral("Code personnel")), q(QStringLiteral("Nom")), q(QStringLiteral("Prénom")),
                                          q(QStringLiteral("Personnel")), condition),
                                 bound);
    std::vector<std::pair<QString, FollowUpPerson>> sorted;
    while (row.next()) {
        FollowUpPerson p{row.value(0).toLongLong(), Store::text(row.value(1)), Store::text(row.value(2))};
        sorted.emplace_back(sortKey(p.nom, p.prenom), p);
    }
    // Equal folded keys are ordered by code, so two persons with the same folded name come out in
    // the same order on every read.
    std::stable_sort(sorted.begin(), sorted.end(), [](const auto &a, const auto &b) {
        if (a.first != b.first)
            return a.first < b.first;
        return a.second.code < b.second.code;
    });
    QList<FollowUpPerson> persons;
    for (const auto &[key, p] : sorted)
        persons.append(p);
    return persons;
}

// ---------------------------------------------------------------------------
// Overtime

QString MakeUpPeriod::kindText() const
{
    return authorisation ? QStringLiteral("Autorisation d'absence") : QStringLiteral("Absent");
}

QString secondsAsHours(double seconds)
{
    // Seconds are turned into decimal hours before formatting; 5400 seconds gives 1.5.
    return Decimal_to_heure(float(seconds / 3600.0));
}

OvertimeFollowUp loadOvertime(Store &store, qint64 person)
{
    OvertimeFollowUp f;
    f.person = person;
    // A person who is not visible gets a follow-up with only `person` set, before any other table
    // is read.
    if (!visible(store, person))
        return f;
    // Counts week records of any content, so it can be true while none of their rows has overtime.
    f.hasRecords = store
                       .scalar(QStringLiteral("SELECT count(*) FROM %1 WHERE %2 = ?")
                                   .arg(q(QStringLiteral("Horaire_reel")), q(QStringLiteral("Code personnel"))),
                               {person})
                       .toLongLong()
        > 0;
    if (f.hasRecords) {
        // Only detail rows whose heure_supp is above 0 are kept, ordered by week start, week key,
        // day, start time and detail key.
        QSqlQuery row = store.select(
            QStringLiteral("SELECT d.%1, d.%2, d.%3, d.%4, d.%5, d.%6, d.%7 FROM %8 d JOIN %9 h ON h.%10 = d.%10"
                           " WHERE h.%11 = ? AND d.%12 > 0 ORDER BY h.%13, h.%10, d.%1, d.%2, d.%14")
                .arg(q(QStringLiteral("Jour")), q(QStringLiteral("Heure debut")), q(QStringLiteral("Heure fin")),
                     q(QStringLiteral("Duree")), q(QStringLiteral("Majoration")), q(QStringLiteral("heure_supp_regularise")),
                     q(QStringLiteral("Description")), q(QStringLiteral("Detail_horaire_reel")), q(QStringLiteral("Horaire_reel")))
                .arg(q(QStringLiteral("Numero horaire")), q(QStringLiteral("Code personnel")), q(QStringLiteral("heure_supp")),
                     q(QStringLiteral("date_debut")), q(QStringLiteral("Numero detail"))),
            {person});
        while (row.next()) {
            OvertimeRow r;
            r.day = Store::date(row.value(0));
            r.start = Store::time(row.value(1));
            r.end = Store::time(row.value(2));
            r.duration = Store::single(row.value(3));
            // A missing Majoration is read as a factor of 1.
            r.factor = row.value(4).isNull() ? 1.0f : Store::single(row.value(4));
            r.settled = Store::boolean(row.value(5));
            r.description = Store::text(row.value(6));
            // Both totals include settled rows as well as open ones.
            f.durationTotal += r.duration;
            f.weightedTotal += r.weighted();
            f.rows.push_back(std::move(r));
        }
    }
    // Whole seconds; an exact half goes to the even neighbour.
    f.weightedSeconds = qint64(std::nearbyint(double(f.weightedTotal) * 3600.0));

    // Absences are read before authorisations, each by start then key, so f.periods lists all
    // absences first.
    for (const bool authorisation : {false, true}) {
        const QString table = authorisation ? QStringLiteral("Autorisation_absence") : QStringLiteral("Absences");
        QSqlQuery row = store.select(QStringLiteral("SELECT %1, %2, %3, %4, %5 FROM %6 WHERE %7 = ? AND %8 = ? ORDER BY %2, %1")
                                         .arg(q(authorisation ? QStringLiteral("Code autorisation") : QStringLiteral("Code absence")),
                                              q(QStringLiteral("Debut")), q(QStringLiteral("Fin")), q(QStringLiteral("Type")),
                                              q(authorisation ? QStringLiteral("Motif") : QStringLiteral("Notes")), q(table),
                                              q(QStringLiteral("Code personnel")), q(QStringLiteral("Statut"))),
                                     {person, statusWithMakeUp});
        while (row.next()) {
            MakeUpPeriod p;
            p.authorisation = authorisation;
            p.key = row.value(0).toLongLong();
            p.start = Store::dateTime(row.value(1));
            p.end = Store::dateTime(row.value(2));
            p.type = Store::text(row.value(3));
            p.remark = Store::text(row.value(4));
            f.periods.push_back(std::move(p));
        }
    }
    // Every period belongs to the one person, so measure loads the planning for that person alone.
    measure(
        store, f.periods, [](const MakeUpPeriod &p) { return p.start; }, [](const MakeUpPeriod &p) { return p.end; },
        [person](const MakeUpPeriod &) { return person; }, [](MakeUpPeriod &p, double s) { p.seconds = s; });
    // Periods that measure() skipped add whatever seconds they already held.
    for (const MakeUpPeriod &p : f.periods)
        f.absenceSeconds += p.seconds;
    return f;
}

// ---------------------------------------------------------------------------
// Absences

std::vector<AbsenceLine> loadAbsences(Store &store, const AbsenceFilter &filter)
{
    std::vector<AbsenceLine> lines;
    for (const bool authorisation : {false, true}) {
        // AbsenceKind::Absences skips the authorisation pass, Authorisations skips the absence
        // pass, and any other kind reads both tables.
        if ((authorisation && filter.kind == AbsenceKind::Absences) || (!authorisation && filter.kind == AbsenceKind::Authorisations))
            continue;
        const QString table = authorisation ? QStringLiteral("Autorisation_absence") : QStringLiteral("Absences");
        const QString key = authorisation ? QStringLiteral("Code autorisation") : QStringLiteral("Code absence");
        // The bound values and the condition are rebuilt for each table since each pass runs its
        // own query.
        QVariantList bound;
        QString where;
        if (filter.person) {
            where += QStringLiteral(" AND a.%1 = ?").arg(q(QStringLiteral("Code personnel")));
            bound << *filter.person;
        }
        if (filter.reason) {
            where += QStringLiteral(" AND a.%1 = ?").arg(q(QStringLiteral("Type")));
            bound << *filter.reason;
        }
        where += visibleCondition(store, bound);
        // The visibility condition was appended after the person and reason filters, so its bound
        // values come last, in placeholder order.
        QSqlQuery row = store.select(
            QStringLiteral("SELECT a.%1, a.%2, p.%3, p.%4, a.%5, a.%6, a.%7, a.%8, a.%9 FROM %10 a JOIN %11 p ON p.%2 = a.%2"
                           " WHERE 1 = 1%12 ORDER BY a.%1")
                .arg(q(key), q(QStringLiteral("Code personnel")), q(QStringLiteral("Nom")), q(QStringLiteral("Prénom")),
                     q(QStringLiteral("Type")), q(QStringLiteral("Debut")), q(QStringLiteral("Fin")),
                     q(authorisation ? QStringLiteral("Motif") : QStringLiteral("Notes")), q(QStringLiteral("Statut")))
                .arg(q(table), q(QStringLiteral("Personnel")), where),
            bound);
        while (row.next()) {
            AbsenceLine l;
            l.authorisation = authorisation;
            l.key = row.value(0).toLongLong();
            l.person = row.value(1).toLongLong();
            // The name is built as "Prénom Nom", the same order as CountedPerson::name.
            l.personName = Store::text(row.value(3)) + QLatin1Char(' ') + Store::text(row.value(2));
            l.type = Store::text(row.value(4));
            l.start = Store::dateTime(row.value(5));
            l.end = Store::dateTime(row.value(6));
            l.notes = Store::text(row.value(7));
            l.statut = Store::text(row.value(8));
            lines.push_back(std::move(l));
        }
    }
    // When every line has the same person, only that person's planning is loaded; otherwise the
    // whole staff's is, for the span of all the lines.
    measure(
        store, lines, [](const AbsenceLine &l) { return l.start; }, [](const AbsenceLine &l) { return l.end; },
        [](const AbsenceLine &l) { return l.person; }, [](AbsenceLine &l, double s) { l.seconds = s; });
    return lines;
}

QStringList absenceReasons(Store &store)
{
    // The key joins the folded reason and the spelling itself, so a spelling found in both tables
    // appears once, and spellings that fold alike sort next to each other.
    std::map<QString, QString> reasons; // folded -> first spelling met
    for (const QString &table : {QStringLiteral("Absences"), QStringLiteral("Autorisation_absence")}) {
        QSqlQuery row = store.select(QStringLiteral("SELECT DISTINCT %1 FROM %2 WHERE %1 IS NOT NULL")
                                         .arg(q(QStringLiteral("Type")), q(table)));
        while (row.next()) {
            const QString reason = Store::text(row.value(0));
            // Blank or whitespace-only reasons are left out.
            if (!reason.trimmed().isEmpty())
                reasons.emplace(persons::foldForSearch(reason) + QLatin1Char('\x01') + reason, reason);
        }
    }
    QStringList list;
    // The map's key order gives the list sorted by folded reason.
    for (const auto &[key, reason] : reasons)
        list << reason;
    return list;
}

} // namespace calvenor::tracking
