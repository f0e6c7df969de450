/*
 * Reads one person's annual planning from the store and turns it into a grid of month rows by 31
 * day cells. It then derives from single cells the texts, legend, menu state and double-click
 * action that a planning view shows. loadPlanningData gathers the person's year, extras and
 * settings. Horaire_annuel_mise_en_forme_planning gives each day a base look and then applies
 * layers in a fixed order, each later layer overwriting the earlier ones. The menu and
 * double-click rules recognise a cell's kind only by comparing its colour and text with the same
 * settings, so they depend on the layout having been built from those settings.
 */
#include "staff/annualplanning.h"

#include "calendar/schoolcalendar.h"
#include "calendar/theoretical.h"
#include "store/timevalues.h"
#include "store/errors.h"
#include "store/store.h"

#include <QLocale>
#include <QSqlQuery>

namespace calvenor::staff {

namespace {

// Table and column names here contain spaces and mixed case, so every one goes through Store::q
// before entering the SQL text.
QString q(const QString &name)
{
    return Store::q(name);
}

// A null or invalid value keeps the caller's default. Going through qint64 to quint32 keeps the
// bit pattern: a stored -16777216 becomes 0xFF000000.
ColourValue colourOf(const QVariant &v, ColourValue fallback)
{
    if (v.isNull() || !v.isValid())
        return fallback;
    // Colours are stored as signed 32-bit numbers by some engines: keep the bits.
    return ColourValue(quint32(qint64(Store::number(v))));
}

} // namespace

// ------------------------------------------------------------------ reading

PlanningSettings PlanningSettings::load(Store &store)
{
    // One row of Constantes is read, and the reads below take the columns by position. Adding,
    // removing or reordering a name here means shifting every index that follows.
    const QStringList columns = {
        QStringLiteral("couleur_fond_semaine"),        QStringLiteral("libelle_fond_semaine"),
        QStringLiteral("couleur_fond_semaine_ecoule"), QStringLiteral("libelle_fond_semaine_ecoule"),
        QStringLiteral("couleur_fond_semaine_modifie"), QStringLiteral("libelle_fond_semaine_modifie"),
        QStringLiteral("Couleur_vacance"),             QStringLiteral("couleur_week_end"),
        QStringLiteral("couleur formation"),           QStringLiteral("couleur autorisation absence"),
        QStringLiteral("Couleur absence"),             QStringLiteral("couleur ferie"),
        QStringLiteral("couleur_jour_ferie_non_retenu"), QStringLiteral("couleur_astreinte"),
        QStringLiteral("afficher formation"),          QStringLiteral("afficher autorisation absence"),
        QStringLiteral("afficher absence"),            QStringLiteral("affiche ferie"),
        QStringLiteral("affiche_astreinte"),           QStringLiteral("Collectivite_locale"),
        QStringLiteral("Commun libre"),
    };
    QSqlQuery query = store.select(QStringLiteral("SELECT %1 FROM %2").arg(quotedList(columns), q(QStringLiteral("Constantes"))));
    // A missing row is an error rather than a fallback to defaults.
    if (!query.next())
        throw StoreError(ErrorCode::MissingReferenceRow, QStringLiteral("Constantes"));
    PlanningSettings s;
    // Each colour falls back to the default already held by the freshly built PlanningSettings.
    s.couleur_fond_semaine = colourOf(query.value(0), s.couleur_fond_semaine);
    s.libelle_fond_semaine = Store::text(query.value(1));
    s.couleur_fond_semaine_ecoule = colourOf(query.value(2), s.couleur_fond_semaine_ecoule);
    s.libelle_fond_semaine_ecoule = Store::text(query.value(3));
    s.couleur_fond_semaine_modifie = colourOf(query.value(4), s.couleur_fond_semaine_modifie);
    s.libelle_fond_semaine_modifie = Store::text(query.value(5));
    s.Couleur_vacance = colourOf(query.value(6), s.Couleur_vacance);
    s.couleur_week_end = colourOf(query.value(7), s.couleur_week_end);
    s.couleur_formation = colourOf(query.value(8), s.couleur_formation);
    s.couleur_autorisation_absence = colourOf(query.value(9), s.couleur_autorisation_absence);
    s.Couleur_absence = colourOf(query.value(10), s.Couleur_absence);
    s.couleur_ferie = colourOf(query.value(11), s.couleur_ferie);
    s.couleur_jour_ferie_non_retenu = colourOf(query.value(12), s.couleur_jour_ferie_non_retenu);
    s.couleur_astreinte = colourOf(query.value(13), s.couleur_astreinte);
    s.afficher_formation = Store::boolean(query.value(14));
    s.afficher_autorisation_absence = Store::boolean(query.value(15));
    s.afficher_absence = Store::boolean(query.value(16));
    s.affiche_ferie = Store::boolean(query.value(17));
    // On-call display defaults to shown when the column is NULL, unlike the other display flags,
    // which go straight through Store::boolean.
    s.affiche_astreinte = query.value(18).isNull() ? true : Store::boolean(query.value(18));
    const QString authority = Store::text(query.value(19));
    // An empty authority keeps the default Collectivite_locale.
    if (!authority.isEmpty())
        s.Collectivite_locale = authority;
    // The label "CA" exists only for the corvelle authority. Whether it is empty later decides
    // whether holiday cells carry text and how the holiday menu tells a plain day.
    s.Libelle_conge_annuel = s.Collectivite_locale == calendar::authority::corvelle ? QStringLiteral("CA") : QString();
    s.Commun_libre = query.value(20).isNull() ? true : Store::boolean(query.value(20));
    return s;
}

// Four independent queries, each in its own block so its QSqlQuery is gone before the next starts.
// A missing person row leaves travailleSamedi at its default.
PlanningExtras PlanningExtras::load(Store &store, qint64 person)
{
    PlanningExtras x;
    {
        QSqlQuery query = store.select(QStringLiteral("SELECT %1 FROM %2 WHERE %3 = ?")
                                           .arg(q(QStringLiteral("Travaille_samedi")), q(QStringLiteral("Personnel")),
                                                q(QStringLiteral("Code personnel"))),
                                       {person});
        if (query.next())
            x.travailleSamedi = Store::boolean(query.value(0));
    }
    {
        // Only templates referenced by the person's annual schedule rows are fetched.
        QSqlQuery query = store.select(
            QStringLiteral("SELECT %1, %2, %3 FROM %4 WHERE %1 IN (SELECT %1 FROM %5 WHERE %6 = ?)")
                .arg(q(QStringLiteral("Code semaine")), q(QStringLiteral("Nom Semaine")), q(QStringLiteral("Couleur")),
                     q(QStringLiteral("Modele_semaine")), q(QStringLiteral("Horaire annuel")), q(QStringLiteral("Code personnel"))),
            {person});
        while (query.next()) {
            TemplateLook look;
            look.name = Store::text(query.value(1));
            // A NULL colour leaves look.colour empty, and the layout then paints that template
            // white.
            if (!query.value(2).isNull())
                look.colour = colourOf(query.value(2), 0xFFFFFFu);
            // Keyed by template code, and emplace keeps the first entry for a repeated code.
            x.templates.emplace(query.value(0).toLongLong(), std::move(look));
        }
    }
    {
        // Permanence type names are keyed by the day's number, which the layout later looks up
        // with PermanenceDay::numero.
        QSqlQuery query = store.select(
            QStringLiteral("SELECT j.%1, t.%2 FROM %3 t INNER JOIN %4 j ON t.%5 = j.%6 WHERE j.%7 = ?")
                .arg(q(QStringLiteral("Numero jour")), q(QStringLiteral("Nom type")), q(QStringLiteral("Type_permanence")),
                     q(QStringLiteral("Jours_travailles")), q(QStringLiteral("Numero type")), q(QStringLiteral("Type permanence")),
                     q(QStringLiteral("Code personnel"))),
            {person});
        while (query.next())
            x.permanenceTypes.emplace(query.value(0).toLongLong(), Store::text(query.value(1)));
    }
    {
        QSqlQuery query = store.select(QStringLiteral("SELECT %1 FROM %2 WHERE %3 = ?")
                                           .arg(q(QStringLiteral("Date_astreinte")), q(QStringLiteral("Astreintes")),
                                                q(QStringLiteral("Id_personnel"))),
                                       {person});
        // Each date is treated by the layout as a Saturday, and it and the following day get the
        // on-call mark.
        while (query.next())
            x.onCall.push_back(Store::date(query.value(0)));
    }
    return x;
}

// The person's year must load first: without it, nothing else is read and the result is empty. The
// school calendar is moved into the year, and the layout later reaches it through year.calendar.
std::optional<PlanningData> loadPlanningData(Store &store, qint64 person)
{
    auto calendar = calendar::SchoolCalendar::load(store);
    std::optional<calendar::PersonYear> year = calendar::loadPersonYear(store, person, std::move(calendar));
    if (!year)
        return std::nullopt;
    // The settings are read only after the year exists, so a missing Constantes row throws only
    // for a person with a year.
    PlanningData data{std::move(*year), PlanningExtras::load(store, person), PlanningSettings::load(store),
                      calendar::CalendarSettings::load(store)};
    return data;
}

// ------------------------------------------------------------------ layout

QString PlanningLayout::monthAbbreviation(int row) const
{
    // month() runs from 1 to 12, so subtracting one gives the index into the abbreviation list.
    return monthAbbreviations().at(monthOf(row).month() - 1);
}

QString PlanningLayout::monthKey(int row) const
{
    const QDate m = monthOf(row);
    // There is no zero padding: March 2024 gives "2024-3".
    return QStringLiteral("%1-%2").arg(m.year()).arg(m.month());
}

std::optional<std::pair<int, int>> PlanningLayout::position(const QDate &date) const
{
    if (!date.isValid() || !firstMonth.isValid())
        return std::nullopt;
    // For example, with firstMonth 2023-09-01, the date 2024-03-15 gives row 1*12 + 3 - 9 = 6 and
    // column 15. Columns are day numbers from 1 to 31.
    const int row = (date.year() - firstMonth.year()) * 12 + date.month() - firstMonth.month();
    if (row < 0 || row >= months())
        return std::nullopt;
    return std::make_pair(row, date.day());
}

const PlanningCell *PlanningLayout::cellOn(const QDate &date) const
{
    const auto pos = position(date);
    // The pointer refers into the layout's rows and is only valid while those rows are not
    // resized.
    return pos ? &cell(pos->first, pos->second) : nullptr;
}

namespace {
bool joins(const PlanningCell &a, const PlanningCell &b)
{
    // Empty texts never join, and neither do cells that differ in colour. Holiday and permanence
    // texts carry a per-day suffix so that adjacent days stay apart.
    return a.isDay() && b.isDay() && !a.text.isEmpty() && a.text == b.text && a.colour == b.colour;
}
} // namespace

// Returns 0 for a cell that continues the run of the cell before it, and otherwise the length of
// the run starting here. For example, a training painted on days 4 to 6 gives 3 for day 4 and 0
// for days 5 and 6.
int PlanningLayout::span(int row, int day) const
{
    if (day > 1 && joins(cell(row, day - 1), cell(row, day)))
        return 0;
    int n = 1;
    // Stops at day 31, the last column.
    while (day + n <= 31 && joins(cell(row, day + n - 1), cell(row, day + n)))
        ++n;
    return n;
}

// Lists each run longer than one day as a pair of first day and length, for merging cells in the
// view.
std::vector<std::pair<int, int>> PlanningLayout::merges(int row) const
{
    std::vector<std::pair<int, int>> list;
    for (int day = 1; day <= 31;) {
        const int n = span(row, day);
        if (n > 1)
            list.emplace_back(day, n);
        // Jumps past the whole run. qMax guards the step in case span returns 0.
        day += qMax(1, n);
    }
    return list;
}

namespace {

// Applies the layers to the cells of one layout. It holds references, so it must not outlive the
// layout, the settings or the options.
class Painter {
public:
    Painter(PlanningLayout &layout, const PlanningSettings &s, const LayoutOptions &o) : m_layout(layout), m_s(s), m_o(o) {}

    // Returns null for dates outside debut..fin and for grid positions that are not real days.
    PlanningCell *day(const QDate &d)
    {
        // Only the days of the contract are painted by the layers.
        if (!d.isValid() || d < m_layout.debut || d > m_layout.fin)
            return nullptr;
        const auto pos = m_layout.position(d);
        if (!pos)
            return nullptr;
        PlanningCell &c = m_layout.cell(pos->first, pos->second);
        return c.isDay() ? &c : nullptr;
    }

    bool elapsed(const QDate &d) const { return m_o.showElapsed && d < m_o.today; }

    // Layers 1 and 2: a week from Monday to Saturday, never over a school
    // holiday or a weekend.
    void week(const QDate &monday, ColourValue colour, const QString &text, Layer layer, qint64 templateCode)
    {
        // Offsets 0 to 5 cover Monday to Saturday. Sunday is never painted by a week.
        for (int k = 0; k <= 5; ++k) {
            PlanningCell *c = day(monday.addDays(k));
            if (!c)
                continue;
            // The template code is recorded before the holiday and weekend test, so those days of
            // the week still know their template. A code of 0 from modified weeks keeps the code
            // already there.
            if (templateCode)
                c->templateCode = templateCode;
            // Holidays and weekends are recognised by their current colour, not by a flag.
            if (c->colour == m_s.Couleur_vacance || c->colour == m_s.couleur_week_end)
                continue;
            // Past days take the elapsed look and layer instead of the week's, but still receive
            // the template name as detail, which the tooltip can then show.
            if (elapsed(c->date)) {
                c->colour = m_s.couleur_fond_semaine_ecoule;
                c->text = m_s.libelle_fond_semaine_ecoule;
                c->layer = Layer::Elapsed;
            } else {
                c->colour = colour;
                c->text = text;
                c->layer = layer;
            }
            if (layer == Layer::Template)
                c->detail = text;
        }
    }

    // Layers 3 to 5: a period stepped one day at a time from its start (or
    // from the first day of the grid, at the start's time of day), while the
    // step is before its end (or not after it when `inclusive`); never over a
    // weekend.
    void period(const calendar::Period &p, bool inclusive, ColourValue colour, const QString &text, Layer layer)
    {
        // A period with an invalid start or end paints nothing.
        if (!p.debut.isValid() || !p.fin.isValid())
            return;
        const QDateTime first(m_layout.firstMonth, QTime(0, 0));
        // A period lying wholly before the grid's first day, or after the contract's end, is
        // skipped.
        if (p.fin < first || p.debut > QDateTime(m_layout.fin, QTime(0, 0)))
            return;
        QDateTime step = p.debut;
        // The clamped start keeps the original time of day. For example, a start of 2023-08-20
        // 10:00 on a grid from September steps from 2023-09-01 10:00.
        if (step < first)
            step = QDateTime(m_layout.firstMonth, p.debut.time());
        const QDate last = m_layout.firstMonth.addMonths(m_layout.months()).addDays(-1);
        // For example, with a start of 09-04 08:00 and an end of 09-05 08:00, the exclusive form
        // paints only the 4th and the inclusive form (absences) paints the 4th and the 5th.
        while (inclusive ? step <= p.fin : step < p.fin) {
            // Stops after the last day of the last month row.
            if (step.date() > last)
                break;
            // School holidays are overwritten here, unlike in week(). Only weekend-coloured days
            // are spared.
            if (PlanningCell *c = day(step.date()); c && c->colour != m_s.couleur_week_end) {
                c->colour = colour;
                c->text = text;
                c->layer = layer;
            }
            step = step.addDays(1);
        }
    }

private:
    PlanningLayout &m_layout;
    const PlanningSettings &m_s;
    const LayoutOptions &m_o;
};

} // namespace

// The grid runs from the first day of the start month to the end month of the person's counting
// period. An invalid or reversed period yields a layout with no rows and only debut and fin set.
PlanningLayout Horaire_annuel_mise_en_forme_planning(const calendar::PersonYear &year, const PlanningExtras &extras,
                                                     const PlanningSettings &s, const LayoutOptions &o)
{
    PlanningLayout layout;
    const auto [S, E] = calendar::countPeriod(year);
    layout.debut = S;
    layout.fin = E;
    if (!S.isValid() || !E.isValid() || E < S)
        return layout;
    layout.firstMonth = QDate(S.year(), S.month(), 1);
    // For example, S 2023-09-01 and E 2024-08-31 give 1*12 + 8 - 9 + 1 = 12 rows.
    const int months = (E.year() - S.year()) * 12 + E.month() - S.month() + 1;
    layout.rows.resize(std::size_t(months));
    const calendar::SchoolCalendar *schoolCalendar = year.calendar.get();
    // The corvelle case is recognised by the holiday label loaded into the settings.
    const bool corvelle = !s.Libelle_conge_annuel.isEmpty();

    // Base colour and text of every day, each step overriding the previous one.
    for (int r = 0; r < months; ++r) {
        const QDate month = layout.monthOf(r);
        for (int d = 1; d <= 31; ++d) {
            PlanningCell &c = layout.cell(r, d);
            const QDate date(month.year(), month.month(), d);
            // Dates such as 30 February stay as cells with no date and are never painted.
            if (!date.isValid())
                continue; // impossible day: application-workspace grey, no text
            c.date = date;
            // The base steps run in order: past or working day, then school holiday, then weekend,
            // then outside the contract. A weekend inside a holiday therefore shows the weekend
            // look while inSchoolHoliday stays true.
            if (o.showElapsed && date < o.today) {
                c.colour = s.couleur_fond_semaine_ecoule;
                c.text = s.libelle_fond_semaine_ecoule;
                c.layer = Layer::Elapsed;
            } else {
                c.colour = s.couleur_fond_semaine;
                c.text = s.libelle_fond_semaine;
                c.layer = Layer::Work;
            }
            if (schoolCalendar && schoolCalendar->Test_vacance(date)) {
                c.inSchoolHoliday = true;
                c.colour = s.Couleur_vacance;
                // The label and the date keep adjacent holiday cells apart.
                c.text = corvelle ? s.Libelle_conge_annuel + QStringLiteral("    ") + date.toString(QStringLiteral("dd/MM/yyyy"))
                                  : QString();
                c.layer = Layer::SchoolHoliday;
            }
            const int weekday = date.dayOfWeek();
            // Saturday counts as weekend only for a person who does not work Saturdays.
            if (weekday == 7 || (weekday == 6 && !extras.travailleSamedi)) {
                c.colour = s.couleur_week_end;
                c.text.clear();
                c.layer = Layer::Weekend;
            }
            if (date < S || date > E) {
                c.colour = kApplicationWorkspace;
                c.text.clear();
                c.layer = Layer::OutsideContract;
            }
        }
    }

    Painter paint(layout, s, o);

    // 1. Week templates.
    if (!year.person.horaireFixe) {
        for (const calendar::AnnualWeek &w : year.annualWeeks) {
            const auto it = extras.templates.find(w.templateCode);
            // An unknown template, or one without a colour, is painted white with the name found
            // or an empty name.
            const ColourValue colour = it != extras.templates.end() && it->second.colour ? *it->second.colour : 0xFFFFFFu;
            const QString name = it != extras.templates.end() ? it->second.name : QString();
            paint.week(w.monday, colour, name, Layer::Template, w.templateCode);
        }
    }
    // 2. Weeks modified for the person.
    for (const calendar::ModifiedWeek &w : year.modifiedWeeks)
        paint.week(w.monday, s.couleur_fond_semaine_modifie, s.libelle_fond_semaine_modifie, Layer::ModifiedWeek, 0);
    // 3 to 5. Training, authorisations, absences.
    if (s.afficher_formation)
        for (const calendar::Period &p : year.trainings)
            paint.period(p, false, s.couleur_formation, QStringLiteral("Formation : ") + p.type, Layer::Training);
    if (s.afficher_autorisation_absence)
        for (const calendar::Period &p : year.authorisations)
            paint.period(p, false, s.couleur_autorisation_absence, QStringLiteral("Aut. Abs. : ") + p.type, Layer::Authorisation);
    if (s.afficher_absence)
        for (const calendar::Period &p : year.absences)
            paint.period(p, true, s.Couleur_absence, QStringLiteral("Abs : ") + p.type, Layer::Absence);
    // 6. Public holidays, whatever lay there.
    if (s.affiche_ferie) {
        for (const calendar::PersonalHoliday &h : year.holidays) {
            if (PlanningCell *c = paint.day(h.date)) {
                c->colour = h.counted() ? s.couleur_ferie : s.couleur_jour_ferie_non_retenu;
                c->text = QStringLiteral("Fer");
                c->layer = Layer::PublicHoliday;
                c->detail = h.notes.trimmed();
            }
        }
    }
    // 7. Permanence days: the type's name, the colour kept.
    for (const calendar::PermanenceDay &p : year.permanenceDays) {
        const auto it = extras.permanenceTypes.find(p.numero);
        // A permanence day whose number has no type name is not shown.
        if (it == extras.permanenceTypes.end())
            continue;
        if (PlanningCell *c = paint.day(p.jour)) {
            // The colour is kept, so the cell still reads as a school holiday to the menu rules.
            // The trailing number differs from day to day, so neighbours do not merge, while
            // displayText shows only the type name before the four spaces.
            c->text = it->second + QStringLiteral("     ") + QString::number(p.jour.day() + 1);
            c->layer = Layer::Permanence;
            c->detail = p.commentaire.trimmed();
        }
    }
    // 8. RTT days, the colour kept.
    for (const calendar::LeaveDay &l : year.leaveDays) {
        // Only leave days marked RTT are shown.
        if (!l.rtt)
            continue;
        if (PlanningCell *c = paint.day(l.jour)) {
            // The "Rtt" prefix is what planningMenuState checks for. The number after the spaces
            // keeps adjacent days from merging.
            c->text = QStringLiteral("Rtt     ") + QString::number(l.jour.day() + 1);
            c->layer = Layer::Rtt;
        }
    }
    // On-call weekends: a mark beside whatever the day shows.
    if (s.affiche_astreinte) {
        for (const QDate &saturday : extras.onCall) {
            for (int k = 0; k <= 1; ++k) {
                // Uses layout.position rather than Painter::day, so the mark is not limited to
                // debut..fin, only to real day cells of the grid.
                const auto pos = layout.position(saturday.addDays(k));
                if (pos && layout.cell(pos->first, pos->second).isDay())
                    layout.cell(pos->first, pos->second).onCall = true;
            }
        }
    }
    return layout;
}

QString displayText(const PlanningCell &cell)
{
    // Keeps the part before the first four spaces. For example, "Rtt     15" shows as "Rtt", and a
    // text without four spaces is shown whole.
    const int cut = int(cell.text.indexOf(QStringLiteral("    ")));
    return cut < 0 ? cell.text : cell.text.left(cut).trimmed();
}

QString statusText(const PlanningCell &cell)
{
    // A cell that is not a real day gives the ready text "Prêt".
    if (!cell.isDay())
        return QStringLiteral("Prêt");
    const QLocale french(QLocale::French, QLocale::France);
    // Gives the French long date, then the week number, then the full cell text, suffix included.
    return french.toString(cell.date, QStringLiteral("dddd dd MMMM yyyy")) + QStringLiteral(" - Semaine : ")
        + QString::number(isoWeekNumber(cell.date)) + QStringLiteral(" - ") + cell.text;
}

QString tooltipText(const PlanningCell &cell)
{
    if (!cell.isDay())
        return QString();
    QStringList lines{statusText(cell)};
    switch (cell.layer) {
    // The holiday's trimmed notes, when there are any.
    case Layer::PublicHoliday:
        if (!cell.detail.isEmpty())
            lines << QStringLiteral("Jour férié : ") + cell.detail;
        break;
    case Layer::Permanence:
        if (!cell.detail.isEmpty())
            lines << QStringLiteral("Permanence : ") + cell.detail;
        break;
    // A template cell's text already is the template name, so no extra line is added.
    case Layer::Template:
        break;
    default:
        // For other layers, such as a past day in a template week, the template name is added when
        // it differs from the text shown.
        if (!cell.detail.isEmpty() && cell.text != cell.detail)
            lines << QStringLiteral("Modèle de semaine : ") + cell.detail;
        break;
    }
    if (cell.onCall)
        lines << QStringLiteral("Week-end d'astreinte");
    return lines.join(QLatin1Char('\n'));
}

// Builds legend rows in a fixed order: the base looks first, then one row for each layer the
// settings show.
std::vector<LegendEntry> legendEntries(const PlanningSettings &s, bool showElapsed)
{
    // A blank or whitespace-only label falls back to the fixed French text.
    auto label = [](const QString &text, const char *fallback) {
        return text.trimmed().isEmpty() ? QString::fromUtf8(fallback) : text.trimmed();
    };
    std::vector<LegendEntry> list = {
        {label(s.libelle_fond_semaine, "Semaine travaillée"), s.couleur_fond_semaine},
        {label(s.libelle_fond_semaine_ecoule, "Semaine écoulée"), s.couleur_fond_semaine_ecoule},
        {label(s.libelle_fond_semaine_modifie, "Semaine modifiée"), s.couleur_fond_semaine_modifie},
        {QStringLiteral("Vacances scolaires"), s.Couleur_vacance},
        {QStringLiteral("Week-end"), s.couleur_week_end},
        {QStringLiteral("Hors contrat"), kApplicationWorkspace},
    };
    // This removal relies on the past-week entry staying at index 1 of the list above.
    if (!showElapsed)
        list.erase(list.begin() + 1);
    if (s.afficher_formation)
        list.push_back({QStringLiteral("Formation"), s.couleur_formation});
    if (s.afficher_autorisation_absence)
        list.push_back({QStringLiteral("Autorisation d'absence"), s.couleur_autorisation_absence});
    if (s.afficher_absence)
        list.push_back({QStringLiteral("Absence"), s.Couleur_absence});
    if (s.affiche_ferie) {
        list.push_back({QStringLiteral("Jour férié retenu"), s.couleur_ferie});
        list.push_back({QStringLiteral("Jour férié non retenu"), s.couleur_jour_ferie_non_retenu});
    }
    if (s.affiche_astreinte)
        list.push_back({QStringLiteral("Week-end d'astreinte"), s.couleur_astreinte, true});
    return list;
}

// ------------------------------------------------------------------ commands

namespace {
struct CommandName {
    const char *objectName;
    const char *caption;
};
// Indexed by int(PlanningCommand), so the entries must follow the enum's order, one per command.
const CommandName kCommands[kCommandCount] = {
    {"Annuler", "Annuler"},
    {"Retablir", "Rétablir"},
    {"Popup_planning_annuel_couper", "Couper"},
    {"Popup_planning_annuel_copier", "Copier"},
    {"Popup_planning_annuel_coller", "Coller"},
    {"Rafraichir", "Rafraîchir le planning"},
    {"Horaire_annuel_impression_planning", "Imprimer le planning"},
    {"Imprimer_decompte", "Imprimer le décompte des heures"},
    {"Imprimer_decompte_semaine", "Imprimer le décompte des heures par semaine"},
    {"Semaines_ecoulees", "Afficher les semaines écoulées"},
    {"Affect_modele_semaine", "Affecter un modèle de semaine"},
    {"rotation_semaine", "Créer une rotation de semaine"},
    {"Horaire_annuel_duplique_planning", "Copier le planning depuis..."},
    {"Modifier_semaine", "Modifier une semaine"},
    {"Popup_couper_semaine_modifie", "Couper une semaine modifiée"},
    {"Popup_copier_semaine_modifie", "Copier une semaine modifiée"},
    {"Popup_coller_semaine_modifie", "Coller une semaine modifiée"},
    {"Popup_importer_semaine_modifie", "Copier un semaine modifiée depuis..."},
    {"ajoute_jour_travail", "Ajouter une journée de permanence"},
    {"supprimer_journee_travail", "Supprimer une journée de permanence"},
    {"modifier_journee_travail", "Modifier une journée de permanence"},
    {"dupliquer_jour_permanence", "Copier les jours de permanence..."},
    {"Ajouter_ferie", "Ajouter un jour férié"},
    {"Suppression_jour_ferie", "Supprimer un jour férié"},
    {"Modifier_ferie", "Modifier un jour férie"},
    {"Creation_jour_ferie", "Créer les jours fériés"},
    {"Horaire_annuel_ajout_jour_rtt", "Ajouter une journée de R.T.T."},
    {"Horaire_annuel_supprime_jour_rtt", "Supprimer une journée de R.T.T."},
    {"copie_rtt_agent", "Copier les jours de RTT depuis un autre agent"},
};
} // namespace

QString commandCaption(PlanningCommand command)
{
    return QString::fromUtf8(kCommands[int(command)].caption);
}

QString commandObjectName(PlanningCommand command)
{
    // For example "M_Planning_Rafraichir".
    return QStringLiteral("M_Planning_") + QString::fromLatin1(kCommands[int(command)].objectName);
}

bool isEditingCommand(PlanningCommand c)
{
    using C = PlanningCommand;
    switch (c) {
    case C::Rafraichir:
    case C::ImprimerPlanning:
    case C::ImprimerDecompte:
    case C::ImprimerDecompteSemaine:
    case C::SemainesEcoulees:
    // Count is not a command, so it is grouped with the view commands and returns false.
    case C::Count:
        return false;
    default:
        return true;
    }
}

bool isPublicHolidayCell(const PlanningCell &cell, const PlanningSettings &s)
{
    // A public holiday is told by both its "Fer" text and one of the two holiday colours.
    return cell.text == QLatin1String("Fer") && (cell.colour == s.couleur_ferie || cell.colour == s.couleur_jour_ferie_non_retenu);
}

// Everything starts visible and enabled. Non-day cells return at once, with opens and setsDate
// left as constructed.
MenuState planningMenuState(const PlanningCell &cell, bool canWrite, bool horaireFixe, const PlanningSettings &s)
{
    using C = PlanningCommand;
    MenuState m;
    m.visible.fill(true);
    m.enabled.fill(true);
    if (!cell.isDay())
        return m;
    m.opens = true;
    auto show = [&m](std::initializer_list<C> list, bool visible) {
        for (C c : list)
            m.visible[std::size_t(c)] = visible;
    };
    auto enable = [&m](std::initializer_list<C> list, bool enabled) {
        for (C c : list)
            m.enabled[std::size_t(c)] = enabled;
    };
    const std::initializer_list<C> clipboard = {C::Couper, C::Copier, C::Coller};
    const std::initializer_list<C> permanence = {C::AjouterPermanence, C::SupprimerPermanence, C::ModifierPermanence,
                                                 C::CopierPermanences};
    const std::initializer_list<C> templates = {C::AffecterModele, C::CreerRotation, C::CopierPlanningDepuis};
    const std::initializer_list<C> modified = {C::ModifierSemaine, C::CouperSemaineModifiee, C::CopierSemaineModifiee,
                                               C::CollerSemaineModifiee, C::ImporterSemaineModifiee};

    // A reader sees only refresh, printing and the past-weeks toggle, and setsDate is not set.
    if (!canWrite) {
        // A reader keeps the view commands only.
        for (int i = 0; i < kCommandCount; ++i)
            if (isEditingCommand(C(i)))
                m.visible[std::size_t(i)] = false;
        return m;
    }
    m.setsDate = true;
    // The RTT commands are hidden here and shown again only in the school-holiday branch.
    show({C::AjouterRtt, C::SupprimerRtt}, false);

    // Any colour other than the school-holiday colour takes this branch: working, past, template,
    // modified and public-holiday cells alike.
    if (cell.colour != s.Couleur_vacance) {
        // School time, a weekend or a contract edge: the week commands.
        show(permanence, false);
        show(clipboard, false);
        if (horaireFixe) {
            show(templates, false);
            show({C::ModifierSemaine}, true);
        }
        // A modified week is recognised by its colour and its label together.
        const bool modifiedCell = cell.colour == s.couleur_fond_semaine_modifie && cell.text == s.libelle_fond_semaine_modifie;
        show({C::CouperSemaineModifiee, C::CopierSemaineModifiee}, modifiedCell);
    } else {
        // A school holiday: the permanence, clipboard and RTT commands.
        show(templates, false);
        show(modified, false);
        show(permanence, true);
        show(clipboard, true);
        show({C::AjouterRtt, C::SupprimerRtt}, true);
        const QString &label = s.Libelle_conge_annuel;
        // A plain holiday day is one with no added text. With the corvelle label, for example, "CA
        // 15/02/2024" is plain.
        const bool plain = label.isEmpty() ? cell.text.isEmpty() : cell.text.startsWith(label);
        if (plain) {
            enable({C::AjouterPermanence, C::Coller, C::AjouterRtt}, true);
            enable({C::SupprimerPermanence, C::ModifierPermanence, C::Couper, C::Copier, C::SupprimerRtt}, false);
        } else if (cell.text.startsWith(QLatin1String("Rtt"))) {
            enable({C::AjouterPermanence, C::SupprimerPermanence, C::ModifierPermanence, C::Couper, C::Copier, C::Coller,
                    C::AjouterRtt},
                   false);
            enable({C::SupprimerRtt}, true);
        } else {
            // Any other text on a holiday-coloured cell, in practice a permanence day, allows
            // editing it but not adding.
            enable({C::ModifierPermanence, C::SupprimerPermanence, C::Couper, C::Copier, C::Coller}, true);
            enable({C::AjouterPermanence, C::AjouterRtt, C::SupprimerRtt}, false);
        }
    }
    // The public-holiday commands are set in both branches from the same colour and text test.
    const bool holiday = isPublicHolidayCell(cell, s);
    enable({C::SupprimerFerie, C::ModifierFerie}, holiday);
    enable({C::AjouterFerie}, !holiday);
    // Weekends show the permanence and clipboard commands again after the first branch hid them.
    // Their enabled state stays at the initial true.
    if (cell.colour == s.couleur_week_end) {
        show(permanence, true);
        show(clipboard, true);
    }
    return m;
}

DoubleClickAction planningDoubleClick(const PlanningCell &cell, bool canWrite, bool horaireFixe, const PlanningSettings &s)
{
    // The checks run in order: the holiday colour first, so a permanence or RTT day inside school
    // holidays opens the permanence edit. A public holiday carries its own colour and reaches the
    // next check.
    if (!canWrite || !cell.isDay())
        return DoubleClickAction::Nothing;
    if (cell.colour == s.Couleur_vacance)
        return DoubleClickAction::PermanenceDay;
    if (isPublicHolidayCell(cell, s))
        return DoubleClickAction::PublicHoliday;
    return horaireFixe ? DoubleClickAction::WeekOfPerson : DoubleClickAction::WeekOrTemplate;
}

} // namespace calvenor::staff
