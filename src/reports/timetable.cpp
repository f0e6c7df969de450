/*
 * Builds the staff timetable and the sector display settings it depends on. loadTimetable reads
 * the activity sectors, geographic sectors and permanence types, keeps the planned persons who
 * pass the contract and category filters, and sorts them by name. It then turns each day's
 * classification and planned activities into bands whose columns come from bandColumns.
 * timetableTable lays a Timetable out as a PeriodTable with one row per person and 32 half-hour
 * columns per day. The sector panel functions read and write the shared Affichage_edt flags, which
 * loadTimetable uses unless the request carries its own choice; both writers refuse any
 * non-administrator before touching the store.
 */
#include "reports/timetable.h"

#include "calendar/classification.h"
#include "calendar/schoolcalendar.h"
#include "shell/refusal.h"
#include "shell/rights.h"
#include "shell/sharedvalues.h"
#include "staff/personnel.h"
#include "store/store.h"
#include "tracking/planningwindow.h"

#include <QLocale>
#include <QSqlQuery>

#include <algorithm>
#include <unordered_map>

namespace calvenor::reports {

namespace daytype = calendar::daytype;

namespace {

// Shorthand that passes each table or column name through Store::q before it is spliced into the
// SQL text with arg().
QString q(const QString &name)
{
    return Store::q(name);
}

const QLocale &french()
{
    // Built once on first use and shared by every title and column header, so day and month names
    // are French whatever the system locale is.
    static const QLocale l(QLocale::French, QLocale::France);
    return l;
}

// Light grey of the Tuesdays and Thursdays of a week.
constexpr Colour kWeekShade = 14074812u;
// Permanence bands.
constexpr Colour kPermanence = 65280u;

QString bandText(const QString &description)
{
    QString text = description;
    // The two-character Windows break is replaced before the single characters, so "\r\n" becomes
    // one " - " and not two.
    text.replace(QStringLiteral("\r\n"), QStringLiteral(" - "));
    text.replace(QLatin1Char('\n'), QStringLiteral(" - "));
    text.replace(QLatin1Char('\r'), QStringLiteral(" - "));
    // An empty description gives a single space, never an empty text.
    return text.isEmpty() ? QStringLiteral(" ") : text;
}

std::optional<Colour> colourOf(const QVariant &v)
{
    // A null or invalid value means the sector has no colour of its own; callers then fall back to
    // another colour.
    if (!v.isValid() || v.isNull())
        return std::nullopt;
    // The number goes through qint64 before it is cut to 32 bits, so a stored -1 gives 4294967295
    // rather than failing the conversion.
    return Colour(quint32(qint64(Store::number(v))));
}

} // namespace

TimetableColours TimetableColours::from(const SharedValues &v)
{
    TimetableColours c;
    c.holiday = v.Couleur_vacance;
    c.publicHoliday = v.couleur_ferie;
    c.publicHolidayNotCounted = v.couleur_jour_ferie_non_retenu;
    c.absence = v.Couleur_absence;
    c.training = v.couleur_formation;
    c.authorisation = v.couleur_autorisation_absence;
    // Only the exact setting "Secteur d'activité" switches to activity-sector colours; any other
    // value, an empty one included, keeps geographic colours.
    c.geographic = v.Couleur_planning != QStringLiteral("Secteur d'activité");
    return c;
}

// ---------------------------------------------------------------------------
// Sector panel

QList<SectorDisplay> readSectorDisplay(Store &store)
{
    QList<SectorDisplay> list;
    // Ordered by name and then by number, so sectors that share a name still come out in a fixed
    // order.
    QSqlQuery row = store.select(QStringLiteral("SELECT %1, %2, %3, %4, %5 FROM %6 ORDER BY %2, %1")
                                     .arg(q(QStringLiteral("Numero secteur")), q(QStringLiteral("Nom")), q(QStringLiteral("Description")),
                                          q(QStringLiteral("Couleur")), q(QStringLiteral("Affichage_edt")),
                                          q(QStringLiteral("Secteur_activite"))));
    while (row.next())
        list.append({row.value(0).toLongLong(), Store::text(row.value(1)), Store::text(row.value(2)), colourOf(row.value(3)),
                     Store::boolean(row.value(4))});
    return list;
}

bool canChangeSectorDisplay()
{
    return isAdministrator();
}

namespace {
void requireAdministrator()
{
    // Throws before any statement runs, so a refused user changes nothing that other workstations
    // share.
    if (!canChangeSectorDisplay())
        throw Refusal(QStringLiteral("Affichage des secteurs"),
                      QStringLiteral("Seul un administrateur peut changer les secteurs affichés pour tous les postes."));
}
} // namespace

void storeSectorDisplay(Store &store, const QList<SectorDisplay> &sectors)
{
    requireAdministrator();
    // Each sector is updated on its own row, and commit is called only after every update in the
    // list has run.
    Transaction work(store);
    for (const SectorDisplay &s : sectors)
        store.exec(QStringLiteral("UPDATE %1 SET %2 = ? WHERE %3 = ?")
                       .arg(q(QStringLiteral("Secteur_activite")), q(QStringLiteral("Affichage_edt")), q(QStringLiteral("Numero secteur"))),
                   {s.shown, s.number});
    work.commit();
}

void setAllSectorsDisplay(Store &store, bool shown)
{
    requireAdministrator();
    // No WHERE clause, so every sector row gets the same flag.
    store.exec(QStringLiteral("UPDATE %1 SET %2 = ?").arg(q(QStringLiteral("Secteur_activite")), q(QStringLiteral("Affichage_edt"))),
               {shown});
}

// ---------------------------------------------------------------------------
// Bands

QString TimetableBand::times() const
{
    // Hours are zero-padded, e.g. "De 08:00 à 12:00".
    return QStringLiteral("De %1 à %2").arg(start.toString(QStringLiteral("HH:mm")), end.toString(QStringLiteral("HH:mm")));
}

std::optional<std::pair<int, int>> bandColumns(int day, const QTime &start, const QTime &end)
{
    // Invalid times or a zero-length band give no columns.
    if (!start.isValid() || !end.isValid() || start == end)
        return std::nullopt;
    // Entirely before the first column.
    if (start < end && end <= QTime(6, 0))
        return std::nullopt;
    const int base = timetableColumnsPerDay * day;
    const int dayLast = base + timetableColumnsPerDay - 1;
    // A start before 06:00 gives a negative offset that is clamped to the day's first column; e.g.
    // 05:00 gives base - 2, which becomes base.
    const int first = std::max(base, base + 2 * (start.hour() - 6) + start.minute() / 30);
    if (first > dayLast)
        return std::nullopt;
    int minutes = start.secsTo(end) / 60;
    // The column of the half hour before the end. For day 1, 08:15 to 12:00: base 32, first 32 + 4
    // + 0 = 36, last 31 + 12 + 0 = 43, so the columns run from 08:00 to 11:30.
    int last = base - 1 + 2 * (end.hour() - 6) + end.minute() / 30;
    if (end < start) {
        // Past midnight: to the end of the day.
        minutes += 24 * 60;
        last = dayLast;
    }
    last = std::min(last, dayLast);
    // A short band covers its start column only. For example, 10:00 to 10:20 on day 0 gives first
    // 8 and last 7, and this branch sets last to 8.
    if (minutes < 30)
        last = first;
    else if (last < first)
        return std::nullopt;
    return std::make_pair(first, last);
}

// ---------------------------------------------------------------------------
// The timetable

QString Timetable::title() const
{
    const QString format = QStringLiteral("dddd dd MMMM yyyy");
    // A daily title names one date; a weekly title names the Monday and last().
    if (!weekly)
        return QStringLiteral("Emploi du temps pour le %1").arg(french().toString(first, format));
    return QStringLiteral("Emploi du temps du %1 au %2").arg(french().toString(first, format), french().toString(last(), format));
}

const TimetablePerson *Timetable::person(qint64 code) const
{
    // Linear search that returns the first person with that code, or nullptr when none matches.
    for (const TimetablePerson &p : persons)
        if (p.code == code)
            return &p;
    return nullptr;
}

Timetable loadTimetable(Store &store, const TimetableRequest &request, const TimetableColours &colours)
{
    Timetable t;
    t.weekly = request.weekly;
    t.days = request.weekly ? 5 : 1;
    // A weekly request starts on the Monday: a Thursday (dayOfWeek 4) moves back 3 days.
    t.first = request.weekly ? request.day.addDays(1 - request.day.dayOfWeek()) : request.day;
    if (!request.day.isValid())
        return t;

    const tracking::PlanningWindow window =
        tracking::loadPlanning(store, t.first, t.last(), std::nullopt, calendar::SchoolCalendar::load(store));

    // The sectors: colour and display flag of each activity sector, colour of
    // each geographic sector.
    struct SectorLook {
        std::optional<Colour> colour;
        bool shown = true;
    };
    std::unordered_map<qint64, SectorLook> activitySectors;
    std::unordered_map<qint64, std::optional<Colour>> places;
    // Number of the first sector named " Aucun", with its leading space, or 0 when there is none.
    // Activities whose sector is missing from the table fall back to it.
    qint64 none = 0;
    {
        QSqlQuery row = store.select(QStringLiteral("SELECT %1, %2, %3, %4 FROM %5")
                                         .arg(q(QStringLiteral("Numero secteur")), q(QStringLiteral("Couleur")),
                                              q(QStringLiteral("Affichage_edt")), q(QStringLiteral("Nom")),
                                              q(QStringLiteral("Secteur_activite"))));
        while (row.next()) {
            const qint64 key = row.value(0).toLongLong();
            bool shown = Store::boolean(row.value(2));
            // A session choice replaces the stored flag only for the sectors it lists; every other
            // sector keeps its stored flag.
            if (request.display) {
                const auto it = request.display->constFind(key);
                if (it != request.display->cend())
                    shown = *it;
            }
            activitySectors.emplace(key, SectorLook{colourOf(row.value(1)), shown});
            if (none == 0 && Store::text(row.value(3)) == QLatin1String(" Aucun"))
                none = key;
        }
        QSqlQuery place = store.select(QStringLiteral("SELECT %1, %2 FROM %3")
                                           .arg(q(QStringLiteral("Numero secteur")), q(QStringLiteral("Couleur")),
                                                q(QStringLiteral("Secteur_geographique"))));
        while (place.next())
            places.emplace(place.value(0).toLongLong(), colourOf(place.value(1)));
    }
    // The names of the permanence types.
    std::unordered_map<qint64, QString> permanenceTypes;
    {
        QSqlQuery row = store.select(QStringLiteral("SELECT %1, %2 FROM %3")
                                         .arg(q(QStringLiteral("Numero type")), q(QStringLiteral("Nom type")),
                                              q(QStringLiteral("Type_permanence"))));
        while (row.next())
            permanenceTypes.emplace(row.value(0).toLongLong(), Store::text(row.value(1)));
    }

    // When this holds no list, no category is filtered out.
    const std::optional<QList<qint64>> readable = readableCategories(store);
    struct Listed {
        QString key;
        const tracking::PlannedPerson *person;
    };
    std::vector<Listed> listed;
    for (const tracking::PlannedPerson &p : window.persons) {
        const calendar::StaffMember &m = p.year.person;
        // In contract on the day chosen (an empty bound sets no limit).
        if ((m.debut.isValid() && m.debut > request.day) || (m.fin.isValid() && m.fin < request.day))
            continue;
        if (request.category && m.categorie != *request.category)
            continue;
        if (readable && !readable->contains(m.categorie))
            continue;
        // The \x01 separator sorts below every printable character, so for example "dupont\x01..."
        // comes before "dupontel\x01..." whatever the first names are.
        listed.push_back({persons::foldForSearch(m.nom) + QLatin1Char('\x01') + persons::foldForSearch(m.prenom), &p});
    }
    std::stable_sort(listed.begin(), listed.end(), [](const Listed &a, const Listed &b) {
        if (a.key != b.key)
            return a.key < b.key;
        // Persons with the same folded name are ordered by code, so the order stays the same from
        // one load to the next.
        return a.person->year.person.code < b.person->year.person.code;
    });

    for (const Listed &l : listed) {
        const tracking::PlannedPerson &p = *l.person;
        TimetablePerson row;
        row.code = p.year.person.code;
        row.label = p.year.person.nom + QLatin1Char(' ') + p.year.person.prenom;
        // Adds a band only when bandColumns places it. Bands are appended in drawing order, so a
        // later band covers an earlier one in the same columns.
        const auto band = [&](int d, const QTime &start, const QTime &end, const QString &text, Colour colour) {
            const auto columns = bandColumns(d, start, end);
            if (!columns)
                return;
            row.bands.push_back({d, start, end, columns->first, columns->second, bandText(text), colour});
        };
        for (int d = 0; d < t.days; ++d) {
            const QDate date = t.first.addDays(d);
            // Each person's own year decides the type of each shown day.
            const calendar::DayClass day = calendar::Recherche_type_journee(p.year, date);
            switch (day.type) {
            case daytype::Vacances:
            case daytype::AbsenceVacances:
                // Holidays and Rtt days draw a fixed 08:00 to 17:00 band, and continue skips the
                // day's planned activities.
                band(d, QTime(8, 0), QTime(17, 0), QStringLiteral("Vacances"), colours.holiday);
                continue;
            case daytype::Rtt:
            case daytype::AbsenceRtt:
            case daytype::FerieRtt:
                // A day off: its planned activities are not worked.
                band(d, QTime(8, 0), QTime(17, 0), QStringLiteral("Rtt"), colours.holiday);
                continue;
            case daytype::Permanence:
                // Nothing is drawn unless the person has permanence half-days on that date. The
                // text is the type name followed by the trimmed stored comment, and each half-day
                // is drawn as its own band.
                if (const tracking::PermanenceHalfDays *half = p.permanenceOn(date)) {
                    QString text;
                    if (half->type)
                        if (const auto type = permanenceTypes.find(*half->type); type != permanenceTypes.end())
                            text = type->second;
                    if (const calendar::PermanenceDay *stored = p.year.permanenceOn(date))
                        if (!stored->commentaire.trimmed().isEmpty())
                            text = (text.isEmpty() ? QString() : text + QLatin1Char(' ')) + stored->commentaire.trimmed();
                    band(d, half->morningStart, half->morningEnd, text, kPermanence);
                    band(d, half->afternoonStart, half->afternoonEnd, text, kPermanence);
                }
                continue;
            case daytype::HorsContrat:
                // Days outside the contract draw nothing at all.
                continue;
            case daytype::FerieVacances:
                band(d, QTime(8, 0), QTime(17, 0), QStringLiteral("Jour ferié"), colours.publicHolidayNotCounted);
                continue;
            case daytype::Ferie:
                // When day.work is set, a holiday band replaces the activities; otherwise the
                // day's activities are drawn as on any other day.
                if (day.work) {
                    band(d, QTime(8, 0), QTime(17, 0), QStringLiteral("Jour ferié"), colours.publicHoliday);
                    continue;
                }
                break;
            case daytype::Absence:
                // Absence, training and authorisation only colour the name, and the day's
                // activities are still drawn. In a week, the last such day in the loop sets the
                // colour.
                row.nameColour = colours.absence;
                break;
            case daytype::Formation:
                row.nameColour = colours.training;
                break;
            case daytype::Autorisation:
                row.nameColour = colours.authorisation;
                break;
            default:
                break;
            }
            // The planned activities of the day, of the sectors shown.
            for (const weeks::Activity *a : tracking::plannedActivities(window, p, date).activities) {
                qint64 sector = a->activitySector.value_or(0);
                auto it = activitySectors.find(sector);
                // An activity with no sector, or an unknown one, is treated as belonging to the "
                // Aucun" sector.
                if (it == activitySectors.end())
                    it = activitySectors.find(none);
                // When even that sector is missing, the activity is shown.
                if (it != activitySectors.end() && !it->second.shown)
                    continue;
                std::optional<Colour> colour;
                // Geographic mode never uses the activity sector's colour; an activity without a
                // geographic sector, or with an unknown one, is drawn white.
                if (colours.geographic) {
                    const auto pl = a->geographicSector ? places.find(*a->geographicSector) : places.end();
                    if (pl != places.end())
                        colour = pl->second;
                } else if (it != activitySectors.end()) {
                    colour = it->second.colour;
                }
                band(d, a->start, a->end, a->comment, colour.value_or(weeks::white));
            }
        }
        t.persons.push_back(std::move(row));
    }
    return t;
}

PeriodTable timetableTable(const Timetable &timetable)
{
    PeriodTable table;
    table.title = timetable.title();
    table.corner = QStringLiteral("Personnel");
    table.setHeaderRowCount(2);
    table.labelWidth = 150;
    // Half hours as wide as a screen of 1366 pixels allows.
    table.columnWidth = timetable.weekly ? 7 : 32;
    table.rowHeight = 18;
    table.mergeEqualCells = true;
    // One header label per 2 hours on a day and per 4 hours in a week.
    const int perLabel = timetable.weekly ? 8 : 4;
    QVector<PeriodColumn> columns;
    columns.reserve(timetable.days * timetableColumnsPerDay);
    for (int d = 0; d < timetable.days; ++d) {
        const QDate date = timetable.first.addDays(d);
        const QString dayText = french().toString(date, QStringLiteral("dddd dd/MM/yyyy"));
        for (int c = 0; c < timetableColumnsPerDay; ++c) {
            const QTime time = QTime(6, 0).addSecs(qint64(c) * 30 * 60);
            // Rounds the column down to its label group; e.g. with 4 per label, column 13 becomes
            // 12, which is 12:00. Neighbouring columns therefore carry the same header text.
            const QTime label = QTime(6, 0).addSecs(qint64(c / perLabel * perLabel) * 30 * 60);
            PeriodColumn column(date, {dayText, label.toString(QStringLiteral("H:mm"))},
                                dayText + QLatin1Char(' ') + time.toString(QStringLiteral("HH:mm")));
            // Inside a Monday-to-Friday week, only Tuesday (2) and Thursday (4) have an even
            // dayOfWeek.
            if (timetable.weekly && date.dayOfWeek() % 2 == 0)
                column.shade = kWeekShade;
            columns.append(column);
        }
    }
    table.setColumns(std::move(columns));
    for (const TimetablePerson &p : timetable.persons) {
        PeriodRow row(p.code, p.label);
        row.labelBackground = p.nameColour;
        // A person with no band keeps a row but is hidden.
        row.hidden = p.bands.empty();
        const int r = table.addRow(row);
        for (const TimetableBand &b : p.bands) {
            // The whole band shares one look, made from its text, its colour and a tooltip of its
            // times followed by its text.
            const int look = table.lookId(CellLook(b.text, b.colour, b.times() + QLatin1Char(' ') + b.text));
            // The column count bounds the loop, so a band can never write past the table.
            for (int c = b.firstColumn; c <= b.lastColumn && c < table.columnCount(); ++c)
                table.setLook(r, c, look);
        }
    }
    return table;
}

QList<CategoryChoice> timetableCategories(Store &store)
{
    const std::optional<QList<qint64>> readable = readableCategories(store);
    QList<CategoryChoice> list;
    for (const staff::Choice &c : staff::categories(store))
        if (!readable || readable->contains(c.key))
            list.append({c.key, c.name});
    return list;
}

} // namespace calvenor::reports
