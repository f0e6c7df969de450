// The printed statements of hours and of weekly schedules: the hours
// statement of the record of actual hours (4), the weekly planning of a
// fixed-hours person (6), a modified week (17) and the lists of the hours of
// each day by month and by week (18, 23).
#include "reports/catalogue.h"

#include "calendar/theoretical.h"
#include "store/timevalues.h"
#include "reports/school.h"
#include "shell/rights.h"
#include "staff/personnel.h"
#include "tracking/actualhours.h"
#include "tracking/daycount.h"
#include "weeks/activity.h"
#include "weeks/modifiedweeks.h"

#include <QCoreApplication>
#include <QLocale>
#include <QSqlQuery>

#include <algorithm>
#include <cmath>
#include <map>

namespace calvenor::reports {

namespace {

// These free functions have their own translation context, separate from the catalogue's.
QString tr(const char *text)
{
    return QCoreApplication::translate("calvenor::reports::HourReports", text);
}

QString q(const QString &name)
{
    return Store::q(name);
}

Refusal refusal(const QString &message)
{
    return Refusal(tr("Impression"), message);
}

// The value is narrowed to float before formatting, so sums accumulated in double are printed at
// float precision.
QString hours(double value)
{
    return Decimal_to_heure(float(value));
}

// "lundi 01/09/2025"
QString dayWithName(const QDate &day)
{
    // dayOfWeek() runs from 1 (Monday) to 7, hence the -1 to index dayNames(). The name is
    // lower-cased to read as part of a sentence.
    return dayNames().at(day.dayOfWeek() - 1).toLower() + QLatin1Char(' ') + dateText(day);
}

QString weekHeading(const QDate &monday)
{
    // The end date is six days after the Monday. Example: a Monday in ISO week 36 gives "Semaine
    // n°36 du <that Monday> au <the next Sunday>".
    return tr("Semaine n°%1 du %2 au %3").arg(isoWeekNumber(monday)).arg(dateText(monday), dateText(monday.addDays(6)));
}

// "Septembre 2025": the month in full, whatever the workstation's language.
QString monthHeading(const QDate &day)
{
    // The French locale is forced so the heading is the same on every workstation. French
    // standalone month names come in lower case, hence the upper-casing of the first letter.
    QString name = QLocale(QLocale::French).standaloneMonthName(day.month());
    if (!name.isEmpty())
        name[0] = name.at(0).toUpper();
    return name + QLatin1Char(' ') + QString::number(day.year());
}

// The listing of a week's activities: a group per day, its activities by
// start, the day's total (durations weighted, as the grid's day total).
ReportSection activityListing(const QList<weeks::ListedActivity> &activities, bool showSectors, weeks::ColourSource source)
{
    // Sorts a copy of the activities by weekday, then by start; the stable sort keeps equal starts
    // in their given order. Days 1 to 7 then each get a group only if they have an activity, so an
    // empty week prints the table's empty text.
    ReportSection s;
    s.heading = tr("Détail des activités");
    s.hasTable = true;
    Table &t = s.table;
    // Without the sector column, Description takes its share too: 4.5 + 2.5 = 7.
    t.columns = {{tr("Début"), 1, Align::Center}, {tr("Fin"), 1, Align::Center}, {tr("Durée"), 1, Align::Center},
                 {tr("Coef."), 0.8, Align::Center}, {tr("Description"), showSectors ? 4.5 : 7}};
    if (showSectors)
        t.columns.append({source == weeks::ColourSource::GeographicSector ? tr("Secteur géographique") : tr("Secteur d'activité"), 2.5});
    t.emptyText = tr("Aucune activité.");
    QList<weeks::ListedActivity> sorted = activities;
    std::stable_sort(sorted.begin(), sorted.end(), [](const weeks::ListedActivity &a, const weeks::ListedActivity &b) {
        return a.weekday != b.weekday ? a.weekday < b.weekday : a.start < b.start;
    });
    for (int day = 1; day <= 7; ++day) {
        TableGroup g;
        float total = 0;
        for (const weeks::ListedActivity &a : sorted) {
            if (a.weekday != day)
                continue;
            QString comment = a.comment.trimmed();
            // Activities outside working time keep their comment, with a marker added to the
            // description cell.
            if (!a.workTime)
                comment = comment.isEmpty() ? tr("(hors temps de travail)") : comment + tr(" (hors temps de travail)");
            TableRow row;
            row.cells = {a.start.toString(QStringLiteral("HH:mm")), a.end.toString(QStringLiteral("HH:mm")), Decimal_to_heure(a.duration),
                         weeks::factorText(a.factor), comment};
            if (showSectors)
                row.cells << weeks::sectorName(a, source).trimmed();
            g.rows.append(row);
            // The day total adds weighted hours while each row shows the plain duration. The total
            // can therefore differ from the sum of the printed durations when a factor is not 1.
            total += weeks::weightedHours(a);
        }
        if (g.rows.isEmpty())
            continue;
        g.heading = dayNames().at(day - 1);
        TableRow closing;
        // The closing row needs as many cells as the table has columns: five, plus one when
        // sectors show.
        closing.cells = {tr("Total"), QString(), hours(total), QString(), QString()};
        if (showSectors)
            closing.cells << QString();
        closing.emphasis = true;
        g.closing.append(closing);
        t.groups.append(g);
    }
    return s;
}

// Grid rows 1 to 7 map to weekdays through the axis. On a day axis, Saturday is dropped unless it
// is worked or has an activity, and Sunday is dropped unless it has an activity; a night axis
// prints all seven rows. Example: day axis, Saturday not worked, activities Monday to Friday: five
// rows.
QList<int> printedRows(const weeks::GridAxis &axis, const QList<weeks::ListedActivity> &activities, bool saturday)
{
    const bool sunday = std::any_of(activities.begin(), activities.end(), [](const weeks::ListedActivity &a) { return a.weekday == 7; });
    const bool hasSaturday = std::any_of(activities.begin(), activities.end(), [](const weeks::ListedActivity &a) { return a.weekday == 6; });
    QList<int> rows;
    for (int r = 1; r <= 7; ++r) {
        const int weekday = axis.weekdayOfRow(r);
        if (!axis.night() && weekday == 6 && !saturday && !hasSaturday)
            continue;
        if (!axis.night() && weekday == 7 && !sunday)
            continue;
        rows << r;
    }
    return rows;
}

WeekGridReport gridReport(const QList<weeks::ListedActivity> &activities, bool night, bool saturday, bool showSectors,
                          weeks::ColourSource source)
{
    WeekGridReport r;
    // The grid uses the night or day axis and is filled with the same colour source that names the
    // listing's sector column, so colours and captions agree.
    r.grid = weeks::WeekGrid(weeks::GridAxis(night ? weeks::Axis::Night : weeks::Axis::Day, 60));
    r.grid.fill(activities, source);
    r.rows = printedRows(r.grid.axis(), activities, saturday);
    r.weekTotal = tr("Total semaine : ") + Decimal_to_heure(r.grid.weekTotal());
    r.details.sections.append(activityListing(activities, showSectors, source));
    return r;
}

} // namespace

// ---------------------------------------------------------------- report 6

WeekGridReport weeklyPlanningReport(Store &store, qint64 person, const SharedValues &values)
{
    // Refuses an unknown person. The activities come from the fixed weekly table keyed by the
    // person, the night flag from the staff record and the Saturday flag from the planning extras.
    const std::optional<staff::PlanningData> data = staff::loadPlanningData(store, person);
    if (!data)
        throw refusal(tr("La personne n°%1 n'existe pas.").arg(person));
    const calendar::StaffMember &p = data->year.person;
    const QList<weeks::ListedActivity> activities = weeks::listActivities(store, weeks::ActivityTable::fixedWeekly(), person);
    // The sector column follows the setting of the weekly planning: none, the
    // activity sectors, or the geographic ones when the plannings are
    // coloured by geographic sector.
    const weeks::ColourSource source = weeks::colourSourceFrom(values.Couleur_planning);
    // A shared setting decides whether the sector column shows here; report 17 always shows it.
    WeekGridReport r = gridReport(activities, p.travailNuit, data->extras.travailleSamedi,
                                  values.Affiche_secteur_activite_planning_hebdo, source);
    const QString name = (p.prenom.trimmed() + QLatin1Char(' ') + p.nom.trimmed()).trimmed();
    const QPair<QDate, QDate> period = calendar::countPeriod(data->year);
    r.title = name + QStringLiteral(" - Planning du ") + dateText(period.first) + QStringLiteral(" au ") + dateText(period.second);
    r.details.title = tr("Planning hebdomadaire");
    r.details.subtitle = r.title;
    const SchoolIdentity school = readSchool(store);
    // The same three signature boxes as report 5. Report 17 sets none, so its list stays empty.
    r.signatures = {school.Grade_signataire + QStringLiteral(":\n") + school.Nom_signatiare,
                    school.Grade_chef + QStringLiteral(":\n") + school.Nom_chef,
                    QStringLiteral("Signature de l'interessé(e):\n") + name};
    return r;
}

// ---------------------------------------------------------------- report 17

WeekGridReport modifiedWeekReport(Store &store, qint64 person, const QDate &monday, const SharedValues &values)
{
    // Two refusals, in order: an unknown person, then no modified week starting on `monday`. The
    // activities are keyed by the week record's id, and the Saturday flag is the shared setting
    // rather than a per-person one.
    const std::optional<tracking::TrackedPerson> p = tracking::readTrackedPerson(store, person);
    if (!p)
        throw refusal(tr("La personne n°%1 n'existe pas.").arg(person));
    const std::optional<weeks::ModifiedWeekRecord> week = weeks::findModifiedWeekOf(store, person, monday);
    if (!week)
        throw refusal(tr("%1 n'a pas de semaine modifiée commençant le %2.").arg(p->name().trimmed(), dateText(monday)));
    const QList<weeks::ListedActivity> activities = weeks::listActivities(store, weeks::ActivityTable::modifiedWeeks(), week->id);
    const weeks::ColourSource source = weeks::colourSourceFrom(values.Couleur_planning);
    WeekGridReport r = gridReport(activities, p->night, values.Samedi_travaille, true, source);
    const QString name = (p->prenom.trimmed() + QLatin1Char(' ') + p->nom.trimmed()).trimmed();
    r.title = QStringLiteral("Semaine modifiée du ") + dateText(monday) + QStringLiteral(" au ") + dateText(monday.addDays(6))
        + QStringLiteral(" pour ") + name;
    // The week's comment becomes the subtitle, which is empty when the comment is.
    r.subtitle = week->comment.trimmed();
    r.details.title = tr("Semaine modifiée");
    r.details.subtitle = r.title;
    return r;
}

// ---------------------------------------------------------------- reports 18, 23

ListReport dayListReport(Store &store, qint64 person, const QDate &from, const QDate &to, bool byWeek, bool detailed)
{
    // Builds the table of counted days grouped by month or by week. It then adds two field
    // sections from the annual count of the staff record: the planned count and the hours done so
    // far.
    const tracking::DayByDayCount count = tracking::Affiche_decompte_heure(store, person, from, to);
    const std::optional<staff::PlanningData> data = staff::loadPlanningData(store, person);
    if (!data)
        throw refusal(tr("La personne n°%1 n'existe pas.").arg(person));
    const calendar::StaffMember &p = data->year.person;
    const calendar::HourCount hc = calendar::Horaire_annuel_decompte_heure(data->year, data->calendarSettings);
    const staff::HourCountLabels labels = staff::hourCountLabels(hc, p.libelleLibre, data->settings.Collectivite_locale);

    ListReport r;
    r.title = byWeek ? tr("Liste des heures de la journée par semaine") : tr("Liste des heures de la journée par mois");
    r.subtitle = QStringLiteral("Liste des heures pour : ") + p.prenom.trimmed() + QLatin1Char(' ') + p.nom.trimmed();
    r.notes << tr("Période du %1 au %2").arg(dateText(from), dateText(to));
    // lastDayEntered separates entered days from the rest. A day after it, or every day when it is
    // absent, prints planned hours only.
    const std::optional<QDate> last = count.lastDayEntered;
    if (!last)
        r.notes << tr("Aucune heure saisie sur la période.");

    // A day or a group after the last day entered shows only its planned
    // hours; a difference of "0:00" is not printed.
    auto entered = [&last](const QDate &day) { return last && day <= *last; };
    // A zero difference is detected as text against hours(0), so a tiny float difference that
    // still formats as zero is blanked too.
    auto difference = [](double planned, double actual) {
        const QString d = hours(planned - actual);
        return d == hours(0) ? QString() : d;
    };

    ReportSection s;
    s.hasTable = true;
    Table &t = s.table;
    // In the summary layout (by week, not detailed) each line is a whole week, so the first column
    // holds the week heading and is wider.
    const QString firstCaption = byWeek && !detailed ? tr("Semaine") : tr("Jour");
    t.columns = {{firstCaption, byWeek && !detailed ? 4.2 : 2.4}, {tr("Type"), 1.5}, {tr("Prévu"), 1, Align::Right},
                 {tr("Réalisé"), 1, Align::Right}, {tr("Différence"), 1.1, Align::Right}};
    t.emptyText = tr("Aucun jour compté sur la période.");

    struct Group {
        QDate first;
        QString heading;
        QList<TableRow> rows;
        double planned = 0;
        double actual = 0;
    };
    std::vector<Group> groups;
    for (const tracking::CountedDay &d : count.days) {
        // The group key is the Monday of the day's week or the first of its month. A new group
        // opens whenever the key changes from the previous day's, so one group per period relies
        // on count.days being in date order.
        const QDate key = byWeek ? mondayOf(d.day) : QDate(d.day.year(), d.day.month(), 1);
        if (groups.empty() || groups.back().first != key)
            groups.push_back({key, byWeek ? weekHeading(key) : monthHeading(key), {}, 0, 0});
        Group &g = groups.back();
        // Planned and actual hours accumulate for every day, including days after the last entry
        // whose actual hours are not printed.
        g.planned += d.planned;
        g.actual += d.actual;
        TableRow row;
        const bool done = entered(d.day);
        row.cells = {dayWithName(d.day), tracking::dayKindText(d.kind), hours(d.planned), done ? hours(d.actual) : QString(),
                     done ? difference(d.planned, d.actual) : QString()};
        g.rows.append(row);
    }
    // A group's total is judged on its first day, clipped to `from`. Example: the period starts on
    // the 5th, the month group's key is the 1st, and the last entry is on the 10th. The total is
    // judged at the 5th and shows actual hours.
    auto totals = [&](const Group &g, const QString &label, bool emphasis) {
        // The group's first day after the last day entered: planned only.
        const bool done = entered(g.first < from ? from : g.first);
        TableRow row;
        row.cells = {label, QString(), hours(g.planned), done ? hours(g.actual) : QString(), done ? difference(g.planned, g.actual) : QString()};
        row.emphasis = emphasis;
        return row;
    };
    // Summary mode: a single group holding one total line per week and no day rows. It is added
    // only when at least one week exists.
    if (byWeek && !detailed) {
        TableGroup all;
        for (const Group &g : groups)
            all.rows.append(totals(g, g.heading, false));
        if (!all.rows.isEmpty())
            t.groups.append(all);
    } else {
        for (const Group &g : groups) {
            TableGroup tg;
            tg.heading = g.heading;
            tg.rows = g.rows;
            tg.closing.append(totals(g, byWeek ? tr("Total de la semaine") : tr("Total du mois"), true));
            t.groups.append(tg);
        }
    }
    if (!groups.empty()) {
        // The period total takes planned and actual hours from the count itself, judged from
        // `from`. It is added only when at least one day was counted.
        Group all{from, QString(), {}, count.planned(), count.actual()};
        t.groups.append({QString(), {}, {totals(all, tr("Total de la période"), true)}});
    }
    // Type is removed only after every row exists, so all rows, closing rows included, lose their
    // second cell and stay aligned with the remaining columns.
    if (byWeek && !detailed) {
        // One line a week: no kind of day.
        t.columns.removeAt(1);
        for (TableGroup &g : t.groups)
            for (QList<TableRow> *rows : {&g.rows, &g.closing})
                for (TableRow &row : *rows)
                    row.cells.removeAt(1);
    }
    r.sections.append(s);

    // The annual count of the staff record.
    ReportSection planned;
    planned.heading = tr("Décompte annuel prévisionnel");
    planned.fieldColumns = 1;
    planned.labelWidth = 95;
    // Each field takes a count label's trimmed caption and its value, with an optional prefix.
    auto line = [](const staff::CountLine &l, const QString &prefix = QString()) {
        return Field{prefix + l.caption.trimmed(), l.value};
    };
    planned.fields << line(labels.dus) << line(labels.eleve) << line(labels.sansEleve) << line(labels.feries);
    // The person's free label names the particular adjustment.
    const QString libre = p.libelleLibre.trimmed().isEmpty() ? tr("Ajustement particulier") : p.libelleLibre.trimmed();
    // The free adjustment line (E in the planned part, F in the done part) appears only when the
    // labels mark it visible.
    if (labels.libre.visible)
        planned.fields << Field{QStringLiteral("E - ") + libre, labels.libre.value};
    // G is the difference from the count, captioned with its own text.
    planned.fields << line(labels.total) << Field{QStringLiteral("G - ") + hc.Texte_heure_difference.trimmed(), hc.Difference_heure};
    r.sections.append(planned);

    ReportSection done;
    done.heading = QStringLiteral("Heures réalisées à la date du : ") + dateText(hc.Date_fin_saisie);
    done.fieldColumns = 1;
    done.labelWidth = 95;
    done.fields << line(labels.dus) << Field{tr("Heures réalisées :"), hours(hc.Compteur_heure_realise)}
                << Field{tr("Heures à venir en présence des élèves :"), hours(hc.Compteur_heure_avenir_eleve)}
                << Field{tr("Heures à venir de permanence :"), hours(hc.Compteur_heure_avenir_permanence)}
                << Field{tr("Heures à venir des jours fériés :"), hours(hc.Compteur_heure_avenir_ferie)};
    if (labels.libre.visible)
        done.fields << Field{QStringLiteral("F - ") + libre, hours(hc.Compteur_ajustement_particulier)};
    done.fields << Field{tr("Total :"), hours(hc.Compteur_total_realise)};
    // A difference of zero or more is captioned as missing hours, and a negative one as extra
    // hours. The absolute value is printed, so the sign lives in the caption.
    done.fields << Field{hc.Compteur_difference_realise >= 0 ? QStringLiteral("H - Heures manquantes (A - G):")
                                                             : QStringLiteral("H - Heures supplémentaires (A - G):"),
                         hours(std::fabs(hc.Compteur_difference_realise))};
    r.sections.append(done);
    return r;
}

// ---------------------------------------------------------------- report 4

ListReport hoursStatementReport(Store &store, std::optional<qint64> person, const QDate &from, const QDate &to, const SharedValues &values)
{
    // Weeks are selected by their Monday between the Mondays of `from` and `to`. A week that
    // begins before `from` but contains it is therefore included, and the subtitle shows the
    // widened span.
    const QDate firstMonday = mondayOf(from);
    const QDate lastMonday = mondayOf(to);
    const weeks::ActivityTable &d = weeks::ActivityTable::actualHours();

    ListReport r;
    r.title = tr("Relevé d'heures");
    // The bound values must follow the placeholders in order: the two Mondays, then the person,
    // then the category values.
    QVariantList bound{firstMonday, lastMonday};
    QString where = QStringLiteral(" WHERE h.%1 BETWEEN ? AND ?").arg(q(QStringLiteral("date_debut")));
    if (person) {
        where += QStringLiteral(" AND h.%1 = ?").arg(q(QStringLiteral("Code personnel")));
        bound << *person;
    }
    QVariantList categoryValues;
    // categoryCondition() returns a condition on the person's category and fills categoryValues.
    // An empty result adds nothing; otherwise a note says the list is limited to the categories
    // the user may see.
    const QString c = categoryCondition(store, QStringLiteral("p.") + q(QStringLiteral("Id_categorie")), categoryValues, values);
    if (!c.isEmpty()) {
        where += QStringLiteral(" AND ") + c;
        bound << categoryValues;
        r.notes << tr("Personnels des catégories que vous êtes autorisé(e) à consulter.");
    }
    r.subtitle = tr("Semaines du %1 au %2").arg(dateText(firstMonday), dateText(lastMonday.addDays(6)));

    // One reading: the week records, their person and their rows.
    const QString sql = QStringLiteral("SELECT h.%1, h.%2, h.%3, h.%4, h.%5, h.%6, p.%7, p.%8, "
                                       "d.%9, d.%10, d.%11, d.%12, d.%13, d.%14, d.%15, d.%16 "
                                       "FROM %17 h JOIN %18 p ON p.%2 = h.%2 LEFT JOIN %19 d ON d.%20 = h.%1%21")
                            .arg(q(QStringLiteral("Numero horaire")), q(QStringLiteral("Code personnel")), q(QStringLiteral("date_debut")),
                                 q(QStringLiteral("Total semaine")), q(QStringLiteral("Total semaine theorique")), q(QStringLiteral("Commentaire")),
                                 q(QStringLiteral("Nom")), q(QStringLiteral("Prénom")), q(d.weekday))
                            .arg(q(d.start), q(d.end), q(d.duration), q(d.comment), q(d.workTime), q(d.factor), q(d.key),
                                 q(QStringLiteral("Horaire_reel")), q(QStringLiteral("Personnel")), q(d.table))
                            .arg(q(d.owner), where);
    struct Line {
        QDate day;
        QTime start, end;
        float duration = 0, factor = 1;
        bool work = true;
        QString comment;
        qint64 key = 0;
    };
    struct Week {
        qint64 key = 0;
        QDate monday;
        std::optional<float> total, theoretical;
        QString comment;
        std::vector<Line> lines;
    };
    struct Person {
        QString nom, prenom, sortKey;
        std::map<std::pair<qint64, qint64>, Week> weeks; // (julian Monday, record) -> week
    };
    std::map<qint64, Person> persons;
    // One query returns each week record joined to its person, and left-joined to its activity
    // rows, so a week without rows comes back once with null row columns. The three arg() calls
    // fill %1–%9, %10–%19 and %20–%21 in turn, and columns 0 to 15 are read by position below.
    QSqlQuery row = store.select(sql, bound);
    while (row.next()) {
        const qint64 code = row.value(1).toLongLong();
        Person &pr = persons[code];
        // The name and sort key come from the person's first row. Folding the name and first name
        // with a separator sorts by name, then first name, ignoring accents and case.
        if (pr.sortKey.isEmpty()) {
            pr.nom = Store::text(row.value(6)).trimmed();
            pr.prenom = Store::text(row.value(7)).trimmed();
            pr.sortKey = persons::foldForSearch(pr.nom) + QChar(1) + persons::foldForSearch(pr.prenom) + QChar(1);
        }
        const qint64 key = row.value(0).toLongLong();
        const QDate monday = Store::date(row.value(2));
        // Keying by the Monday's Julian day and then the record key prints weeks in date order and
        // keeps two records on the same Monday apart.
        Week &w = pr.weeks[{monday.toJulianDay(), key}];
        // Week fields are read once, on the record's first row. A null total or theoretical stays
        // unset and counts as 0 in the sums.
        if (w.key == 0) {
            w.key = key;
            w.monday = monday;
            if (!row.value(3).isNull())
                w.total = Store::single(row.value(3));
            if (!row.value(4).isNull())
                w.theoretical = Store::single(row.value(4));
            w.comment = Store::text(row.value(5)).trimmed();
        }
        // Column 15 is the activity row's key, and a null value means the left join found no row.
        if (row.value(15).isNull())
            continue; // a week without rows
        Line l;
        l.day = Store::date(row.value(8));
        l.start = Store::time(row.value(9));
        l.end = Store::time(row.value(10));
        l.duration = Store::single(row.value(11));
        l.comment = Store::text(row.value(12)).trimmed();
        l.work = Store::boolean(row.value(13));
        // A missing factor counts as 1.
        l.factor = row.value(14).isNull() ? 1.0f : Store::single(row.value(14));
        l.key = row.value(15).toLongLong();
        w.lines.push_back(l);
    }
    row.finish();

    std::vector<std::pair<QString, qint64>> order;
    for (const auto &[code, pr] : persons)
        order.emplace_back(pr.sortKey + QString::number(code), code);
    std::sort(order.begin(), order.end());

    const QList<TableColumn> columns = {{tr("Jour"), 2.3}, {tr("Début"), 0.9, Align::Center}, {tr("Fin"), 0.9, Align::Center},
                                        {tr("Durée"), 0.9, Align::Center}, {tr("Coef."), 0.7, Align::Center}, {tr("Description"), 4}};
    for (const auto &[sortKey, code] : order) {
        const Person &pr = persons.at(code);
        ReportSection s;
        s.heading = pr.nom + QLatin1Char(' ') + pr.prenom;
        s.hasTable = true;
        s.table.columns = columns;
        double total = 0, theoretical = 0;
        for (const auto &[k, w] : pr.weeks) {
            TableGroup g;
            g.heading = weekHeading(w.monday);
            if (!w.comment.isEmpty())
                g.heading += QStringLiteral(" — ") + w.comment;
            std::vector<Line> lines = w.lines;
            // Rows are ordered by day, then start, then key, so two rows with the same start
            // always print in the same order.
            std::sort(lines.begin(), lines.end(), [](const Line &a, const Line &b) {
                return a.day != b.day ? a.day < b.day : a.start != b.start ? a.start < b.start : a.key < b.key;
            });
            for (const Line &l : lines) {
                QString comment = l.comment;
                if (!l.work)
                    comment = comment.isEmpty() ? tr("(hors temps de travail)") : comment + tr(" (hors temps de travail)");
                // A row with no valid day prints an empty Jour cell.
                g.rows.append({{l.day.isValid() ? dayWithName(l.day) : QString(), l.start.toString(QStringLiteral("HH:mm")),
                                l.end.toString(QStringLiteral("HH:mm")), Decimal_to_heure(l.duration), weeks::factorText(l.factor), comment},
                               false});
            }
            // A week without activity rows still prints one line saying so, followed by its
            // totals.
            if (lines.empty())
                g.rows.append({{tr("Aucune activité saisie."), QString(), QString(), QString(), QString(), QString()}, false});
            const float weekTotal = w.total.value_or(0);
            const float weekTheoretical = w.theoretical.value_or(0);
            total += weekTotal;
            theoretical += weekTheoretical;
            g.closing.append({{tr("Total de la semaine"), QString(), QString(), hours(weekTotal), QString(),
                               tr("Théorique : %1").arg(hours(weekTheoretical))},
                              true});
            s.table.groups.append(g);
        }
        // The person's totals add each week's stored totals, with absent ones counting as 0.
        s.closingFields = {{tr("Total des semaines saisies :"), hours(total)}, {tr("Total théorique :"), hours(theoretical)},
                           {tr("Différence (saisi - théorique) :"), hours(total - theoretical)}};
        r.sections.append(s);
    }
    // With no week at all, a single text section says so. With exactly one person, that person's
    // name moves into the subtitle.
    if (r.sections.isEmpty()) {
        ReportSection s;
        s.text = tr("Aucune semaine saisie pour cette période.");
        r.sections.append(s);
    } else if (order.size() == 1) {
        r.subtitle = r.sections.first().heading + QStringLiteral(" — ") + r.subtitle;
    }
    return r;
}

} // namespace calvenor::reports
