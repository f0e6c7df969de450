/*
 * Reads the planning of a window of days, for one person or the whole staff, with one statement
 * per table, then picks the list of activities that applies to a given day. loadPlanning reads the
 * staff rows first and maps each code to its position in `persons`. Every later table attaches its
 * rows to the person found through that map and drops rows of persons not read. index() must run
 * after all rows are in place: it gives each person's year the window's calendar and builds the
 * lookups that person() and modifiedWeek() use. plannedWeek and plannedActivities return pointers
 * into the window's lists, so the window must outlive them and stay unchanged while they are used.
 */
#include "tracking/planningwindow.h"

#include "store/timevalues.h"
#include "store/datereader.h"
#include "store/store.h"

#include <QHash>
#include <QSqlQuery>

#include <cmath>

namespace calvenor::tracking {

using calendar::Period;
using calendar::PersonYear;
using weeks::Activity;

// Linear scan of the permanence days. It returns the first entry with that exact date, or null.
// The pointer points into `permanence` and is lost if that vector grows.
const PermanenceHalfDays *PlannedPerson::permanenceOn(const QDate &day) const
{
    for (const PermanenceHalfDays &p : permanence)
        if (p.day == day)
            return &p;
    return nullptr;
}

const ActivityList *PlannedPerson::modifiedWeek(const QDate &monday) const
{
    // The modified week is found through the person's year lookups, so this gives null until
    // index() has built them.
    const calendar::ModifiedWeek *week = year.modifiedWeekStarting(monday);
    if (!week)
        return nullptr;
    // A shared empty list answers a modified week whose id has no entry in `modified`. The caller
    // then sees the week replaced by nothing rather than no modified week at all.
    static const ActivityList none;
    const auto it = modified.find(week->id);
    return it == modified.end() ? &none : &it->second;
}

const PlannedPerson *PlanningWindow::person(qint64 code) const
{
    // Answers from m_index, so only codes present at the last index() call are found.
    const auto it = m_index.find(code);
    return it == m_index.end() ? nullptr : &persons[it->second];
}

const ActivityList *PlanningWindow::templateActivities(qint64 code) const
{
    // A template gets an entry only when it has detail rows, so a template without activities
    // gives null.
    const auto it = templates.find(code);
    return it == templates.end() ? nullptr : &it->second;
}

// Each person's year receives the window's calendar before its own index() runs. A duplicate code
// keeps the position of its first person, because emplace does not overwrite.
void PlanningWindow::index()
{
    m_index.clear();
    for (std::size_t i = 0; i < persons.size(); ++i) {
        persons[i].year.calendar = calendar;
        persons[i].year.index();
        m_index.emplace(persons[i].year.person.code, i);
    }
}

namespace {

QString q(const QString &name)
{
    return Store::q(name);
}

// " AND <column> = ?" for one person, nothing for the whole staff.
QString andPerson(const std::optional<qint64> &person, const QString &column)
{
    // The "?" this adds is bound by `one`, which is appended after a statement's other values.
    // That order must match the order of the placeholders in the statement.
    return person ? QStringLiteral(" AND %1 = ?").arg(column) : QString();
}

// A null or invalid value gives no key. Any other value is rounded to the nearest integer, with
// halves away from zero: 2.5 gives 3.
std::optional<qint64> optionalKey(const QVariant &v)
{
    if (!v.isValid() || v.isNull())
        return std::nullopt;
    return qint64(std::llround(Store::number(v)));
}


// The activity columns shared by the three sources, after the owner column:
// weekday, start, end, duration, comment, work flag, activity sector,
// geographic sector, factor (positions `from` to `from + 8`).
Activity readActivity(const QSqlQuery &row, int from, qint64 key, qint64 owner, DateReader &dates)
{
    Activity a;
    a.key = key;
    a.owner = owner;
    // Compared with QDate::dayOfWeek in plannedActivities, so it must use the same numbering: 1
    // for Monday through 7 for Sunday.
    a.weekday = row.value(from).toInt();
    a.start = dates.time(row.value(from + 1));
    a.end = dates.time(row.value(from + 2));
    a.duration = Store::single(row.value(from + 3));
    const QVariant comment = row.value(from + 4);
    // A null comment gives an empty string rather than going through Store::text.
    a.comment = comment.isNull() ? QString() : Store::text(comment);
    a.workTime = Store::boolean(row.value(from + 5));
    a.activitySector = optionalKey(row.value(from + 6));
    a.geographicSector = optionalKey(row.value(from + 7));
    const QVariant factor = row.value(from + 8);
    // A null factor defaults to 1.
    a.factor = factor.isNull() ? 1.0f : Store::single(factor);
    return a;
}

// Builds the nine columns in the order readActivity reads them, each one the alias followed by the
// quoted name. `underscores` picks the spelling of the first three names, and the caller passes
// the two sector column names because they differ between tables.
QString activityColumns(const QString &alias, bool underscores, const QString &activitySector,
                        const QString &geographicSector)
{
    const QStringList names = {underscores ? QStringLiteral("Jour_semaine") : QStringLiteral("Jour semaine"),
                               underscores ? QStringLiteral("Heure_debut") : QStringLiteral("Heure debut"),
                               underscores ? QStringLiteral("Heure_fin") : QStringLiteral("Heure fin"),
                               QStringLiteral("Duree"),
                               QStringLiteral("Description"),
                               QStringLiteral("Temps_travail"),
                               activitySector,
                               geographicSector,
                               QStringLiteral("Majoration")};
    QStringList columns;
    for (const QString &n : names)
        columns << alias + q(n);
    return columns.join(QStringLiteral(", "));
}

} // namespace

PlanningWindow loadPlanning(Store &store, const QDate &first, const QDate &last, std::optional<qint64> person,
                            std::shared_ptr<const calendar::SchoolCalendar> calendar)
{
    // The bounds and the calendar are set first, so the early return for an empty staff still
    // carries them.
    PlanningWindow window;
    window.first = first;
    window.last = last;
    window.calendar = std::move(calendar);
    DateReader dates;
    QVariantList one;
    if (person)
        one << *person;
    // Code to position in window.persons, filled only from the staff rows. The pointers that
    // find() returns stay valid because nothing is pushed into `persons` after the staff loop.
    std::unordered_map<qint64, std::size_t> at;
    const auto find = [&](const QVariant &code) -> PlannedPerson * {
        const auto it = at.find(code.toLongLong());
        return it == at.end() ? nullptr : &window.persons[it->second];
    };

    // The staff.
    {
        // "WHERE 1 = 1" lets andPerson's " AND ..." attach whether or not a person is given.
        QSqlQuery row = store.select(
            QStringLiteral("SELECT %1 FROM %2 WHERE 1 = 1%3 ORDER BY %4")
                .arg(quotedList({QStringLiteral("Code personnel"), QStringLiteral("Nom"), QStringLiteral("Prénom"),
                                 QStringLiteral("Debut"), QStringLiteral("Fin"), QStringLiteral("Horaire fixe"),
                                 QStringLiteral("travail_nuit"), QStringLiteral("Id_categorie"),
                                 QStringLiteral("Total_heure_theorique"), QStringLiteral("Heure libre")}),
                     q(QStringLiteral("Personnel")), andPerson(person, q(QStringLiteral("Code personnel"))),
                     q(QStringLiteral("Code personnel"))),
            one);
        while (row.next()) {
            PlannedPerson p;
            calendar::StaffMember &m = p.year.person;
            m.code = row.value(0).toLongLong();
            m.nom = Store::text(row.value(1));
            m.prenom = Store::text(row.value(2));
            m.debut = dates.date(row.value(3));
            m.fin = dates.date(row.value(4));
            m.horaireFixe = Store::boolean(row.value(5));
            m.travailNuit = Store::boolean(row.value(6));
            m.categorie = row.value(7).toLongLong();
            m.totalHeureTheorique = Store::single(row.value(8));
            m.heureLibre = Store::single(row.value(9));
            // With a duplicate code the first row keeps the mapping, and later rows of other
            // tables attach to that person.
            at.emplace(m.code, window.persons.size());
            window.persons.push_back(std::move(p));
        }
    }
    // An unknown person ends here without index(), leaving an empty window whose m_index is empty
    // too.
    if (window.persons.empty())
        return window;

    // The week tables are read from the Monday of `first`: a window starting on a Wednesday also
    // reads the week that began two days earlier and covers it.
    const QDate firstMonday = mondayOf(first);
    const QVariantList days = QVariantList{first, last} + one;
    const QVariantList weekRange = QVariantList{firstMonday, last} + one;

    // Public holidays of the persons on the window's days.
    {
        QSqlQuery row = store.select(
            QStringLiteral("SELECT %1 FROM %2 WHERE %3 BETWEEN ? AND ?%4 ORDER BY %5")
                .arg(quotedList({QStringLiteral("Id_personnel"), QStringLiteral("Id_jour_ferie"), QStringLiteral("Date_jour_ferie"),
                                 QStringLiteral("Travail"), QStringLiteral("Duree"), QStringLiteral("Notes")}),
                     q(QStringLiteral("Jour_ferie_personnel")), q(QStringLiteral("Date_jour_ferie")),
                     andPerson(person, q(QStringLiteral("Id_personnel"))), q(QStringLiteral("Id_jour_ferie"))),
            days);
        while (row.next())
            if (PlannedPerson *p = find(row.value(0))) {
                calendar::PersonalHoliday h;
                h.id = row.value(1).toLongLong();
                h.date = dates.date(row.value(2));
                h.travail = Store::text(row.value(3));
                // Records whether the duration was null, since `duree` alone cannot tell a null
                // from 0.
                h.hasDuree = !row.value(4).isNull();
                h.duree = Store::single(row.value(4));
                h.notes = Store::text(row.value(5));
                p->year.holidays.push_back(std::move(h));
            }
    }

    // Leave and RTT days.
    {
        QSqlQuery row = store.select(
            QStringLiteral("SELECT %1 FROM %2 WHERE %3 BETWEEN ? AND ?%4")
                .arg(quotedList({QStringLiteral("Id_personnel"), QStringLiteral("Jour"), QStringLiteral("Rtt")}),
                     q(QStringLiteral("Vacance_personnel")), q(QStringLiteral("Jour")),
                     andPerson(person, q(QStringLiteral("Id_personnel")))),
            days);
        while (row.next())
            if (PlannedPerson *p = find(row.value(0)))
                p->year.leaveDays.push_back({dates.date(row.value(1)), Store::boolean(row.value(2))});
    }

    // Permanence days with their half-days.
    {
        QSqlQuery row = store.select(
            QStringLiteral("SELECT %1 FROM %2 WHERE %3 BETWEEN ? AND ?%4 ORDER BY %5")
                .arg(quotedList({QStringLiteral("Code personnel"), QStringLiteral("Numero jour"), QStringLiteral("Jour"),
                                 QStringLiteral("nombre heures"), QStringLiteral("Commentaire"), QStringLiteral("Debut_matin"),
                                 QStringLiteral("Fin_matin"), QStringLiteral("Debut_am"), QStringLiteral("Fin_am"),
                                 QStringLiteral("Type permanence")}),
                     q(QStringLiteral("Jours_travailles")), q(QStringLiteral("Jour")),
                     andPerson(person, q(QStringLiteral("Code personnel"))), q(QStringLiteral("Numero jour"))),
            days);
        while (row.next())
            if (PlannedPerson *p = find(row.value(0))) {
                const qint64 key = row.value(1).toLongLong();
                const QDate day = dates.date(row.value(2));
                p->year.permanenceDays.push_back({key, day, Store::single(row.value(3)), Store::text(row.value(4))});
                const auto time = [&](int i) {
                    const QTime t = dates.time(row.value(i));
                    // A null or unreadable time becomes 00:00.
                    return t.isValid() ? t : QTime(0, 0);
                };
                p->permanence.push_back({key, day, time(5), time(6), time(7), time(8), optionalKey(row.value(9))});
            }
    }

    // Absences, authorisations and training touching the window or the day
    // after it. The statement keeps a margin of a day on each side (a bare
    // date stored in a date-time column compares below that day's midnight);
    // the rules test each day exactly.
    {
        // With first = last = day D, the statement covers D−1 at 00:00 through D+2 at 23:59:59.
        const QDateTime from(first.addDays(-1), QTime(0, 0));
        const QDateTime to(last.addDays(2), QTime(23, 59, 59));
        struct Source {
            QString table, key, start, end, type, extra;
            int kind; // 0 absences, 1 authorisations, 2 training
        };
        const Source sources[] = {
            {QStringLiteral("Absences"), QStringLiteral("Code absence"), QStringLiteral("Debut"), QStringLiteral("Fin"),
             QStringLiteral("Type"), QStringLiteral("Statut"), 0},
            {QStringLiteral("Autorisation_absence"), QStringLiteral("Code autorisation"), QStringLiteral("Debut"),
             QStringLiteral("Fin"), QStringLiteral("Type"), QStringLiteral("Statut"), 1},
            {QStringLiteral("Formation"), QStringLiteral("Code formation"), QStringLiteral("Date début"),
             QStringLiteral("Date fin"), QStringLiteral("Type de formation"), QStringLiteral("Description"), 2},
        };
        for (const Source &s : sources) {
            // Three pairs bind the three tests in order: start within the range, end within it, or
            // a period enclosing it (start <= from and end >= to). Together they catch any
            // overlap.
            QVariantList values{from, to, from, to, from, to};
            values += one;
            QSqlQuery row = store.select(
                QStringLiteral("SELECT %1 FROM %2 WHERE ((%3 BETWEEN ? AND ?) OR (%4 BETWEEN ? AND ?) OR (%3 <= ? AND %4 >= ?))%5"
                               " ORDER BY %6")
                    .arg(quotedList({QStringLiteral("Code personnel"), s.key, s.start, s.end, s.type, s.extra}), q(s.table),
                         q(s.start), q(s.end), andPerson(person, q(QStringLiteral("Code personnel"))), q(s.key)),
                values);
            while (row.next())
                if (PlannedPerson *p = find(row.value(0))) {
                    Period period;
                    period.key = row.value(1).toLongLong();
                    period.setEnds(dates.dateTime(row.value(2)), dates.dateTime(row.value(3)));
                    period.type = Store::text(row.value(4));
                    // Training stores its sixth column as a description; absences and
                    // authorisations store it as a status.
                    if (s.kind == 2)
                        period.description = Store::text(row.value(5));
                    else
                        period.statut = Store::text(row.value(5));
                    auto &list = s.kind == 0 ? p->year.absences : s.kind == 1 ? p->year.authorisations : p->year.trainings;
                    list.push_back(std::move(period));
                }
        }
    }

    // The templates of the weeks of the window.
    {
        QSqlQuery row = store.select(
            QStringLiteral("SELECT %1 FROM %2 WHERE %3 BETWEEN ? AND ?%4")
                .arg(quotedList({QStringLiteral("Code personnel"), QStringLiteral("Date debut semaine"), QStringLiteral("Code semaine")}),
                     q(QStringLiteral("Horaire annuel")), q(QStringLiteral("Date debut semaine")),
                     andPerson(person, q(QStringLiteral("Code personnel")))),
            weekRange);
        while (row.next())
            if (PlannedPerson *p = find(row.value(0)))
                p->year.annualWeeks.push_back({dates.date(row.value(1)), row.value(2).toLongLong()});
    }
    {
        // The subquery picks the template codes that the annual weeks of the range use. A template
        // shared by several persons is read once and keyed by its `Code semaine`. Ordering by
        // `Numero detail` keeps each list in key order, and the template code becomes the
        // activity's owner.
        QSqlQuery row = store.select(
            QStringLiteral("SELECT d.%1, d.%4, %2 FROM %3 d WHERE d.%4 IN (SELECT h.%4 FROM %5 h WHERE h.%6 BETWEEN ? AND ?%7)"
                           " ORDER BY d.%1")
                .arg(q(QStringLiteral("Numero detail")),
                     activityColumns(QStringLiteral("d."), false, QStringLiteral("Numero secteur activite"),
                                     QStringLiteral("Numero secteur geographique")),
                     q(QStringLiteral("Detail_modele_semaine")), q(QStringLiteral("Code semaine")),
                     q(QStringLiteral("Horaire annuel")), q(QStringLiteral("Date debut semaine")),
                     andPerson(person, QStringLiteral("h.") + q(QStringLiteral("Code personnel")))),
            weekRange);
        while (row.next()) {
            const qint64 code = row.value(1).toLongLong();
            window.templates[code].push_back(readActivity(row, 2, row.value(0).toLongLong(), code, dates));
        }
    }

    // Weeks modified for one person, starting in the window, with their
    // activities (a modified week without any still replaces its template).
    {
        // The LEFT JOIN keeps modified weeks without detail rows; their detail columns come back
        // null. Sorting by week id makes the rows of one week consecutive, which the loop below
        // relies on.
        QSqlQuery row = store.select(
            QStringLiteral("SELECT s.%1, s.%2, s.%3, d.%4, %5 FROM %6 s LEFT JOIN %7 d ON d.%2 = s.%2"
                           " WHERE s.%3 BETWEEN ? AND ?%8 ORDER BY s.%2, d.%4")
                .arg(q(QStringLiteral("Id_personnel")), q(QStringLiteral("Id_semaine_modifie")),
                     q(QStringLiteral("Date_debut_semaine")), q(QStringLiteral("Id_detail_semaine_modifie")),
                     activityColumns(QStringLiteral("d."), true, QStringLiteral("Id_sa"), QStringLiteral("Id_sg")),
                     q(QStringLiteral("Semaine_modifie")), q(QStringLiteral("Detail_semaine_modifie")),
                     andPerson(person, QStringLiteral("s.") + q(QStringLiteral("Id_personnel")))),
            weekRange);
        // Here `last` is the previous week id, a local that hides the window's last date inside
        // this block.
        qint64 last = -1;
        PlannedPerson *p = nullptr;
        while (row.next()) {
            const qint64 id = row.value(1).toLongLong();
            // A new week id looks up its person again. Rows whose person is not in `at` leave p
            // null and are skipped until the next id.
            if (id != last) {
                last = id;
                p = find(row.value(0));
                if (p) {
                    p->year.modifiedWeeks.push_back({id, dates.date(row.value(2)), {}});
                    // operator[] creates an empty list, so a week without activities still has an
                    // entry and still replaces its template.
                    p->modified[id];
                }
            }
            if (p && !row.value(3).isNull())
                p->modified[id].push_back(readActivity(row, 4, row.value(3).toLongLong(), id, dates));
        }
    }

    // The fixed weekly planning.
    {
        // Read for every person, fixed hours or not; plannedWeek uses it only for persons with
        // `horaireFixe`.
        QSqlQuery row = store.select(
            QStringLiteral("SELECT %1, %2, %3 FROM %4 WHERE 1 = 1%5 ORDER BY %2")
                .arg(q(QStringLiteral("Code personnel")), q(QStringLiteral("Numero planning_hebdo")),
                     activityColumns(QString(), false, QStringLiteral("Numero secteur activite"),
                                     QStringLiteral("Numero secteur geographique")),
                     q(QStringLiteral("Planning_hebdo")), andPerson(person, q(QStringLiteral("Code personnel")))),
            one);
        while (row.next())
            if (PlannedPerson *p = find(row.value(0)))
                p->fixedWeekly.push_back(readActivity(row, 2, row.value(1).toLongLong(), p->year.person.code, dates));
    }

    // Must follow every read, since it copies the calendar into each year and indexes all rows.
    window.index();
    return window;
}

const ActivityList *plannedWeek(const PlanningWindow &window, const PlannedPerson &person, const QDate &date,
                                bool useModifiedWeek, ActivitySource *source)
{
    const QDate monday = mondayOf(date);
    const ActivityList *list = nullptr;
    ActivitySource from = ActivitySource::None;
    // Precedence: the modified week, then the fixed weekly planning, then the week template.
    if (useModifiedWeek) {
        list = person.modifiedWeek(monday);
        if (list)
            from = ActivitySource::ModifiedWeek;
    }
    // The fixed weekly list is returned even when it is empty, so a fixed-hours person never falls
    // through to a template.
    if (!list && person.year.person.horaireFixe) {
        list = &person.fixedWeekly;
        from = ActivitySource::FixedWeekly;
    }
    if (!list) {
        // The template lookup can give null for a template without activities, while the source
        // still reads WeekTemplate.
        if (const calendar::AnnualWeek *week = person.year.annualWeekStarting(monday)) {
            from = ActivitySource::WeekTemplate;
            list = window.templateActivities(week->templateCode);
        }
    }
    if (source)
        *source = from;
    return list;
}

DayActivities plannedActivities(const PlanningWindow &window, const PlannedPerson &person, const QDate &date,
                                bool useModifiedWeek)
{
    DayActivities day;
    const int weekday = date.dayOfWeek();
    // The activities are pointers into the window's lists, valid only while the window is alive
    // and unchanged.
    if (const ActivityList *list = plannedWeek(window, person, date, useModifiedWeek, &day.source))
        for (const weeks::Activity &a : *list)
            if (a.weekday == weekday)
                day.activities.push_back(&a);
    return day;
}

} // namespace calvenor::tracking
