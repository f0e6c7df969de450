/*
 * Builds the content of the authorities' workbooks: a summary sheet from the sector count and one
 * sheet per person, either from the theoretical plannings (two layouts, chosen by `WorkbookKind`)
 * or from the realised weeks of one month. `buildWorkbook` picks `theoretical` or `realised`.
 * `theoretical` reads the employees, loads the planning window and sector count, and writes the
 * summary. For each person it then fills the identity cells, runs the fixed or template planning
 * step, and finally `permanenceStep`, which reads the `Totals` that step left. Person sheets
 * repeat a block of rows once per line, and `modelRow` moves every model row below that block down
 * by the added copies. Each finished sheet is handed to `request.sink` when one is set, and kept
 * in the `Workbook` otherwise.
 */
#include "reports/workbooks.h"

#include "calendar/classification.h"
#include "calendar/schoolcalendar.h"
#include "store/timevalues.h"
#include "reports/school.h"
#include "shell/refusal.h"
#include "staff/personnel.h"
#include "store/errors.h"
#include "store/store.h"
#include "tracking/planningwindow.h"
#include "tracking/sectorcount.h"

#include <QCoreApplication>
#include <QSqlQuery>

#include <algorithm>
#include <cmath>
#include <unordered_map>
#include <unordered_set>

namespace calvenor::reports {

namespace daytype = calendar::daytype;

namespace {

// Every translated text of these writers is looked up under the one context
// "calvenor::reports::Workbooks".
QString tr(const char *text)
{
    return QCoreApplication::translate("calvenor::reports::Workbooks", text);
}

// Every table and column name goes through `Store::q` before it is spliced into SQL text.
QString q(const QString &name)
{
    return Store::q(name);
}

// A person counts as an employee of the authority only when `Employeur` equals this value; the
// window query below binds it too.
const QString kEmployer = QStringLiteral("Département");
// The full-time year the summary measures hours against.
constexpr double kFullTimeYear = 1546.0;
constexpr weeks::Colour kBlack = 0x000000u;
constexpr weeks::Colour kWhite = 0xFFFFFFu;
constexpr weeks::Colour kGrey = 0xC0C0C0u;
// "# ##0.00" and "# ##0.00 %" as the file stores them (the spreadsheet shows
// them with the reader's own separators).
const QString kHoursFormat = QStringLiteral("#,##0.00");
// Hours cells use `kHoursFormat` and share cells use this format, in the summary only; person
// sheets write hours as text.
const QString kShareFormat = QStringLiteral("0.00%");

// The value is narrowed to float before `Decimal_to_heure`, so every cell written through
// `setHours` holds text, not a number.
QString hoursText(double hours)
{
    return Decimal_to_heure(float(hours));
}

// An invalid or null date gives an empty text, so a missing birth date or day leaves its cell
// blank.
QString dateText(const QDate &d)
{
    return d.isValid() ? d.toString(QStringLiteral("dd/MM/yyyy")) : QString();
}

// Rounds to hundredths. Example: 7.126 gives 712.6, rounded to 713, which is 7.13.
double round2(double v)
{
    return std::round(v * 100.0) / 100.0;
}

void setText(WorkbookSheet &s, int row, int column, const QString &text)
{
    s.at(row, column).text = text;
}

void setHours(WorkbookSheet &s, int row, int column, double hours)
{
    s.at(row, column).text = hoursText(hours);
}

// A band: the first cell holds the text, the cells are merged, filled and
// bordered in black.
void band(WorkbookSheet &s, int row, const QTime &start, const QTime &end, const QString &text,
          std::optional<weeks::Colour> fill)
{
    // `bandColumns` yields nothing for invalid times, equal times or times wholly outside the
    // grid; in those cases no cell or merge is written.
    const auto cols = bandColumns(start, end);
    if (!cols)
        return;
    // The same look goes on the first cell and on the merge, so the whole merged range is filled
    // and bordered alike.
    WorkbookLook look;
    look.fill = fill;
    look.border = true;
    WorkbookCell &first = s.at(row, cols->first);
    first.text = text;
    first.look = look;
    s.merges.push_back({row, cols->first, row, cols->second, look});
}

// One person as the identity cells and the plannings read it.
struct Employee {
    qint64 code = 0;
    QString nom;
    QString prenom;
    // Stays a single space when the person has no matching `Grade` row (see the null check below).
    QString emploi = QStringLiteral(" ");
    QDate naissance;
    QString fonction;
    double quotite = 0;
    qint64 categorie = 0;
    QString libelleLibre;
};

// `Personnel` with `Libellé emploi`, employees of the authority only or
// everybody, under the user's rights, ordered by name and first name.
std::vector<Employee> readEmployees(Store &store, bool employeesOnly, const std::optional<QList<qint64>> &categories)
{
    // The LEFT JOIN keeps people without a grade. The nine selected columns are read back by
    // position 0 to 8 below.
    QString sql = QStringLiteral("SELECT p.%1, p.%2, p.%3, g.%4, p.%5, p.%6, p.%7, p.%8, p.%9 FROM %10 p LEFT JOIN %11 g ON g.%12 = p.%13")
                      .arg(q(QStringLiteral("Code personnel")), q(QStringLiteral("Nom")), q(QStringLiteral("Prénom")),
                           q(QStringLiteral("Libellé emploi")), q(QStringLiteral("Date de naissance")),
                           q(QStringLiteral("Fonction")), q(QStringLiteral("Quotité")), q(QStringLiteral("Id_categorie")),
                           q(QStringLiteral("Libelle libre")))
                      .arg(q(QStringLiteral("Personnel")), q(QStringLiteral("Grade")), q(QStringLiteral("Code grade")),
                           q(QStringLiteral("Grade")));
    QVariantList bound;
    // Only the theoretical writer restricts to the authority's employees; `realised` passes false
    // and lists everybody.
    if (employeesOnly) {
        sql += QStringLiteral(" WHERE p.%1 = ?").arg(q(QStringLiteral("Employeur")));
        bound << kEmployer;
    }
    std::vector<Employee> list;
    QSqlQuery row = store.select(sql, bound);
    while (row.next()) {
        Employee e;
        e.code = row.value(0).toLongLong();
        e.nom = Store::text(row.value(1));
        e.prenom = Store::text(row.value(2));
        if (!row.value(3).isNull())
            e.emploi = Store::text(row.value(3));
        e.naissance = Store::date(row.value(4));
        e.fonction = Store::text(row.value(5));
        e.quotite = row.value(6).toDouble();
        e.categorie = row.value(7).toLongLong();
        e.libelleLibre = Store::text(row.value(8));
        // The category filter runs after reading. No list means no filter; an empty list drops
        // every person.
        if (categories && !categories->contains(e.categorie))
            continue;
        list.push_back(std::move(e));
    }
    // Name then first name, accents and case folded; equal names by code.
    std::stable_sort(list.begin(), list.end(), [](const Employee &a, const Employee &b) {
        const QString fa = persons::foldForSearch(a.nom), fb = persons::foldForSearch(b.nom);
        if (fa != fb)
            return fa < fb;
        const QString pa = persons::foldForSearch(a.prenom), pb = persons::foldForSearch(b.prenom);
        if (pa != pb)
            return pa < pb;
        return a.code < b.code;
    });
    return list;
}

struct PermanenceLine {
    QDate day;
    QTime morningStart, morningEnd, afternoonStart, afternoonEnd;
    double hours = 0;
    QString type;
};

// One line per worked permanence day, grouped by person. The ORDER BY keeps each person's vector
// in day order, and `permanenceStep` writes the lines in that order.
std::unordered_map<qint64, std::vector<PermanenceLine>> readPermanence(Store &store)
{
    std::unordered_map<qint64, std::vector<PermanenceLine>> map;
    QSqlQuery row = store.select(
        QStringLiteral("SELECT j.%1, j.%2, j.%3, j.%4, j.%5, j.%6, j.%7, t.%8 FROM %9 t INNER JOIN %10 j ON t.%11 = j.%12 "
                       "ORDER BY j.%1, j.%2, j.%13")
            .arg(q(QStringLiteral("Code personnel")), q(QStringLiteral("Jour")), q(QStringLiteral("Debut_matin")),
                 q(QStringLiteral("Fin_matin")), q(QStringLiteral("Debut_am")), q(QStringLiteral("Fin_am")),
                 q(QStringLiteral("nombre heures")), q(QStringLiteral("Nom type")), q(QStringLiteral("Type_permanence")))
            .arg(q(QStringLiteral("Jours_travailles")), q(QStringLiteral("Numero type")), q(QStringLiteral("Type permanence")),
                 q(QStringLiteral("Numero jour"))));
    while (row.next()) {
        PermanenceLine l;
        l.day = Store::date(row.value(1));
        l.morningStart = Store::time(row.value(2));
        l.morningEnd = Store::time(row.value(3));
        l.afternoonStart = Store::time(row.value(4));
        l.afternoonEnd = Store::time(row.value(5));
        l.hours = Store::single(row.value(6));
        l.type = Store::text(row.value(7));
        map[row.value(0).toLongLong()].push_back(std::move(l));
    }
    return map;
}

struct Sector {
    QString name;
    std::optional<weeks::Colour> colour;
};

// A sector with a null `Couleur` keeps an empty colour, so its bands are bordered but not filled.
std::unordered_map<qint64, Sector> readSectors(Store &store)
{
    std::unordered_map<qint64, Sector> map;
    QSqlQuery row = store.select(QStringLiteral("SELECT %1, %2, %3 FROM %4")
                                     .arg(q(QStringLiteral("Numero secteur")), q(QStringLiteral("Nom")),
                                          q(QStringLiteral("Couleur")), q(QStringLiteral("Secteur_activite"))));
    while (row.next()) {
        Sector s;
        s.name = Store::text(row.value(1));
        if (!row.value(2).isNull())
            s.colour = weeks::Colour(row.value(2).toLongLong());
        map.emplace(row.value(0).toLongLong(), s);
    }
    return map;
}

// Every week template's activities, by `Code semaine`, in key order.
std::unordered_map<qint64, std::vector<weeks::Activity>> readTemplates(Store &store)
{
    std::unordered_map<qint64, std::vector<weeks::Activity>> map;
    QSqlQuery row = store.select(QStringLiteral("SELECT %1 FROM %2 ORDER BY %3")
                                     .arg(q(QStringLiteral("Code semaine")), q(QStringLiteral("Modele_semaine")),
                                          q(QStringLiteral("Code semaine"))));
    // All template codes are read first; then one activity list is fetched per code.
    std::vector<qint64> codes;
    while (row.next())
        codes.push_back(row.value(0).toLongLong());
    for (qint64 code : codes) {
        std::vector<weeks::Activity> list;
        for (const weeks::ListedActivity &a : weeks::listActivities(store, weeks::ActivityTable::templates(), code))
            list.push_back(a);
        map.emplace(code, std::move(list));
    }
    return map;
}

// The templates each person's annual planning uses, in code order.
std::unordered_map<qint64, std::vector<qint64>> readPersonTemplates(Store &store)
{
    std::unordered_map<qint64, std::vector<qint64>> map;
    // GROUP BY yields each (person, template) pair once, and the ORDER BY puts each person's codes
    // in ascending order. `templatePlanning` uses that order to place the blocks at rows 7, 32 and
    // 57.
    QSqlQuery row = store.select(QStringLiteral("SELECT %1, %2 FROM %3 GROUP BY %1, %2 ORDER BY %1, %2")
                                     .arg(q(QStringLiteral("Code personnel")), q(QStringLiteral("Code semaine")),
                                          q(QStringLiteral("Horaire annuel"))));
    while (row.next())
        map[row.value(0).toLongLong()].push_back(row.value(1).toLongLong());
    return map;
}

// Sum of `Duree` of the person's public holidays counted as worked.
std::unordered_map<qint64, double> readCountedHolidays(Store &store)
{
    std::unordered_map<qint64, double> map;
    QSqlQuery row = store.select(QStringLiteral("SELECT %1, %2, %3 FROM %4")
                                     .arg(q(QStringLiteral("Id_personnel")), q(QStringLiteral("Travail")),
                                          q(QStringLiteral("Duree")), q(QStringLiteral("Jour_ferie_personnel"))));
    // Only rows whose `Travail` reads "Oui" in any case count. A person with several such rows
    // gets the sum of their `Duree`.
    while (row.next())
        if (Store::text(row.value(1)).compare(QLatin1String("Oui"), Qt::CaseInsensitive) == 0)
            map[row.value(0).toLongLong()] += Store::single(row.value(2));
    return map;
}

// The per-sector list: sector numbers with their hours, in order of appearance.
struct SectorHours {
    std::vector<std::pair<qint64, double>> list;
    // Linear search keeps the order of first appearance. Example: add(4,2), add(7,1), add(4,3)
    // leaves [(4,5),(7,1)].
    void add(qint64 sector, double hours)
    {
        for (auto &p : list)
            if (p.first == sector) {
                p.second += hours;
                return;
            }
        list.emplace_back(sector, hours);
    }
};

double weighted(const weeks::Activity &a)
{
    return double(a.factor) * double(a.duration);
}

qint64 sectorOf(const weeks::Activity &a)
{
    // An activity without a sector counts under 0. `permanenceStep` leaves sectors <= 0 out of its
    // table and its sum.
    return a.activitySector.value_or(0);
}

// The identity cells.
void fillIdentity(WorkbookSheet &s, const Employee &e, const SchoolIdentity &school, int schoolYear, bool ambrevale,
                  const QDate &today, int dateRow)
{
    // Rows 2 to 4 lie above every repeated block, so they are written as they stand. Only the date
    // row goes through `modelRow`.
    setText(s, 2, columnNumber(QStringLiteral("B")), e.nom);
    setText(s, 2, columnNumber(QStringLiteral("I")), e.prenom);
    setText(s, 3, columnNumber(QStringLiteral("B")), e.emploi);
    setText(s, 3, columnNumber(QStringLiteral("I")), dateText(e.naissance));
    setText(s, 4, columnNumber(QStringLiteral("B")), e.fonction);
    // The quotité is stored as a number, unlike the other identity cells, which are text.
    s.at(4, columnNumber(QStringLiteral("I"))).number = e.quotite;
    const int schoolColumn = columnNumber(ambrevale ? QStringLiteral("BC") : QStringLiteral("AW"));
    setText(s, 2, schoolColumn, school.Libelle);
    setText(s, 3, schoolColumn, school.Adresse);
    setText(s, 4, schoolColumn, school.Code_postal + QLatin1Char(' ') + school.ville);
    setText(s, 2, columnNumber(QStringLiteral("AG")), QStringLiteral("%1/%2").arg(schoolYear).arg(schoolYear + 1));
    setText(s, s.modelRow(dateRow), 4, QStringLiteral("Le ") + today.toString(QStringLiteral("dd/MM/yyyy")));
}

// What a planning step leaves for the permanence step.
struct Totals {
    // One slot per template block, in the order of the person's template codes; the fixed planning
    // uses slot 0 only.
    std::array<double, 3> templates{};
    double planned = 0;
    // Holidays plus `heureLibre` plus planned hours. At Orvanne `permanenceStep` also adds the
    // permanence hours.
    double overall = 0;
    double holidays = 0;
    SectorHours sectors;
};

struct Context {
    Store *store = nullptr;
    WorkbookKind kind = WorkbookKind::OrvanneTheoretical;
    // Points to `theoretical`'s local window and count, so a `Context` is only valid while that
    // function runs.
    const tracking::PlanningWindow *window = nullptr;
    std::unordered_map<qint64, Sector> sectors;
    std::unordered_map<qint64, std::vector<weeks::Activity>> templates;
    std::unordered_map<qint64, std::vector<qint64>> personTemplates;
    std::unordered_map<qint64, std::vector<PermanenceLine>> permanence;
    std::unordered_map<qint64, double> countedHolidays;
    const tracking::SectorCount *count = nullptr;
    // Used for permanence bands; `theoretical` replaces it with `Couleur_vacance` from
    // `Constantes` when that value is not null.
    weeks::Colour holidayColour = 12632319u;
    QStringList *notices = nullptr;

    bool ambrevale() const { return kind == WorkbookKind::AmbrevaleTheoretical; }
    // Day totals go in column BJ (62) for Ambrevale and BI (61) for Orvanne.
    int totalColumn() const { return columnNumber(ambrevale() ? QStringLiteral("BJ") : QStringLiteral("BI")); }
    QString sectorName(qint64 n) const
    {
        const auto it = sectors.find(n);
        return it == sectors.end() ? QString() : it->second.name;
    }
    std::optional<weeks::Colour> sectorColour(qint64 n) const
    {
        const auto it = sectors.find(n);
        return it == sectors.end() ? std::nullopt : it->second.colour;
    }
};

// Draws a week's activities on the block starting at row t and writes the
// day totals (Monday to Saturday) and their sum; returns the sum.
double drawWeek(const Context &c, WorkbookSheet &s, int t, const std::vector<weeks::Activity> &activities)
{
    // Indexed by ISO weekday 1 to 7; slot 0 is never used.
    std::array<double, 8> day{};
    for (const weeks::Activity &a : activities) {
        // Each day has its own row, two rows apart. With t = 7, Monday goes on row 8, Saturday on
        // row 18 and Sunday on row 20.
        if (a.weekday < 1 || a.weekday > 7)
            continue;
        band(s, t + 2 * a.weekday - 1, a.start, a.end, c.sectorName(sectorOf(a)), c.sectorColour(sectorOf(a)));
        // Only work-time activities count, weighted by factor times duration. A band is drawn even
        // for activities that are not work time.
        if (a.workTime)
            day[std::size_t(a.weekday)] += weighted(a);
    }
    double week = 0;
    // Sunday's band is drawn, but Sunday is left out of both the day totals and the week sum.
    for (int d = 1; d <= 6; ++d) {
        setHours(s, t + 2 * d - 1, c.totalColumn(), day[std::size_t(d)]);
        week += day[std::size_t(d)];
    }
    // The week sum sits 14 rows below the block top, which is row 21 for the block at 7.
    setHours(s, t + 14, c.totalColumn(), week);
    return week;
}

// The Ambrevale per-sector table: the person's lines of the sector count but
// the public holidays, from model row 94.
void ambrevaleSectorTable(const Context &c, WorkbookSheet &s, qint64 person)
{
    // Nothing is written when there is no count or the person has no row in it.
    const tracking::SectorCountRow *row = c.count ? c.count->row(person) : nullptr;
    if (!row)
        return;
    int r = s.modelRow(94);
    for (std::size_t i = 0; i < c.count->columns.size(); ++i) {
        const tracking::SectorColumn &col = c.count->columns[i];
        // Public holidays, the adjustment and zero-hour columns are skipped. Each remaining column
        // takes one row: its name in AP and its hours in AZ.
        if (col.kind == tracking::SectorColumn::Holiday || col.kind == tracking::SectorColumn::Adjustment || row->hours[i] == 0)
            continue;
        setText(s, r, columnNumber(QStringLiteral("AP")), col.name);
        setHours(s, r, columnNumber(QStringLiteral("AZ")), row->hours[i]);
        ++r;
    }
}

// Draws up to three week templates, then walks each day of the contract inside the window.
// Template hours go to their block total and to the sector list, and worked holidays are added as
// well.
Totals templatePlanning(const Context &c, WorkbookSheet &s, const tracking::PlannedPerson &p, const Employee &e)
{
    Totals totals;
    const calendar::StaffMember &m = p.year.person;
    const auto it = c.personTemplates.find(m.code);
    const std::vector<qint64> codes = it == c.personTemplates.end() ? std::vector<qint64>{} : it->second;
    // With more than three templates, nothing is drawn and zero totals are returned. Only a notice
    // is left; the identity cells are already filled.
    if (codes.size() > 3) {
        if (c.notices)
            c.notices->append(tr("Il y plus de 3 modèles de semaine utilisés pour %1 %2").arg(e.prenom, e.nom) + QLatin1Char('\n')
                              + tr("L'extraction des modèles de semaines ne sera pas faites pour cette personne."));
        return totals;
    }
    // The three template blocks start 25 rows apart.
    static const int tops[3] = {7, 32, 57};
    for (std::size_t k = 0; k < codes.size(); ++k) {
        const auto t = c.templates.find(codes[k]);
        drawWeek(c, s, tops[k], t == c.templates.end() ? std::vector<weeks::Activity>{} : t->second);
    }
    const auto templateIndex = [&](qint64 code) -> int {
        for (std::size_t k = 0; k < codes.size(); ++k)
            if (codes[k] == code)
                return int(k);
        return -1;
    };
    if (m.debut.isValid() && m.fin.isValid()) {
        // The loop covers only the days where the contract and the window overlap; a person
        // without both contract dates gets no daily totals.
        for (QDate d = std::max(m.debut, c.window->first); d <= std::min(m.fin, c.window->last); d = d.addDays(1)) {
            const calendar::DayClass day = calendar::Recherche_type_journee(p.year, d);
            bool counted = day.type == daytype::Ordinaire || day.type == daytype::Absence || day.type == daytype::Formation
                || day.type == daytype::Autorisation;
            // A public holiday always counts at Orvanne. At Ambrevale it counts only when not
            // worked; worked ones come from `countedHolidays` below.
            if (day.type == daytype::Ferie)
                counted = c.ambrevale() ? !day.work : true;
            if (counted) {
                const QDate monday = d.addDays(1 - d.dayOfWeek());
                const calendar::AnnualWeek *week = p.year.annualWeekStarting(monday);
                // A day whose week has no annual week entry is skipped.
                if (!week)
                    continue;
                const int k = templateIndex(week->templateCode);
                const std::vector<weeks::Activity> *list = nullptr;
                // A modified week replaces the template's activities for that week only.
                if (const tracking::ActivityList *modified = p.modifiedWeek(monday))
                    list = modified;
                else if (const auto t = c.templates.find(week->templateCode); t != c.templates.end())
                    list = &t->second;
                if (!list)
                    continue;
                for (const weeks::Activity &a : *list) {
                    if (a.weekday != d.dayOfWeek() || !a.workTime)
                        continue;
                    // When the week's template is not among the person's codes, the index is -1.
                    // Its hours then reach the sector list but no block total.
                    if (k >= 0)
                        totals.templates[std::size_t(k)] += weighted(a);
                    totals.sectors.add(sectorOf(a), weighted(a));
                }
            } else if (day.type == daytype::FerieVacances && day.work && !c.ambrevale()) {
                totals.holidays += day.hours;
            }
        }
    }
    const int col = c.totalColumn();
    const int ab = columnNumber(QStringLiteral("AB"));
    // The block totals go on rows 23, 48 and 73, and only for blocks in use. The summary rows
    // (model rows 93, 95, 97) are always written, at 0 for unused slots.
    for (int k = 0; k < 3; ++k) {
        if (std::size_t(k) < codes.size())
            setHours(s, 7 + 25 * k + 16, col, totals.templates[std::size_t(k)]);
        setHours(s, s.modelRow(93 + 2 * k), ab, totals.templates[std::size_t(k)]);
    }
    totals.planned = totals.templates[0] + totals.templates[1] + totals.templates[2];
    if (c.ambrevale()) {
        // At Ambrevale the holiday figure is replaced by the sum from `Jour_ferie_personnel`.
        const auto h = c.countedHolidays.find(m.code);
        totals.holidays = h == c.countedHolidays.end() ? 0.0 : h->second;
        ambrevaleSectorTable(c, s, m.code);
    }
    setText(s, s.modelRow(105), 1, e.libelleLibre);
    setHours(s, s.modelRow(105), ab, m.heureLibre);
    setHours(s, s.modelRow(103), ab, totals.holidays);
    totals.overall = totals.holidays + m.heureLibre + totals.planned;
    return totals;
}

Totals fixedPlanning(const Context &c, WorkbookSheet &s, const tracking::PlannedPerson &p, const Employee &e)
{
    Totals totals;
    const calendar::StaffMember &m = p.year.person;
    // The fixed week is drawn once in the first block; its week sum lands on row 21.
    const double week = drawWeek(c, s, 7, p.fixedWeekly);
    setHours(s, 21, c.totalColumn(), week);
    if (c.ambrevale()) {
        // The planned total and the public holidays come from the sector count.
        if (const tracking::SectorCountRow *row = c.count ? c.count->row(m.code) : nullptr) {
            // Sector columns add to the planned hours and Holiday columns to the holidays; no day
            // loop runs, so the sector list stays empty at Ambrevale.
            for (std::size_t i = 0; i < c.count->columns.size(); ++i) {
                const auto kind = c.count->columns[i].kind;
                if (kind == tracking::SectorColumn::Sector)
                    totals.planned += row->hours[i];
                else if (kind == tracking::SectorColumn::Holiday)
                    totals.holidays += row->hours[i];
            }
        }
        ambrevaleSectorTable(c, s, m.code);
    } else if (m.debut.isValid() && m.fin.isValid()) {
        for (QDate d = std::max(m.debut, c.window->first); d <= std::min(m.fin, c.window->last); d = d.addDays(1)) {
            const calendar::DayClass day = calendar::Recherche_type_journee(p.year, d);
            const bool counted = day.type == daytype::Ordinaire || day.type == daytype::Absence || day.type == daytype::Formation
                || day.type == daytype::Autorisation || day.type == daytype::Ferie;
            if (counted) {
                const QDate monday = d.addDays(1 - d.dayOfWeek());
                const tracking::ActivityList *list = p.modifiedWeek(monday);
                // Weeks without a modification use the fixed weekly planning.
                if (!list)
                    list = &p.fixedWeekly;
                for (const weeks::Activity &a : *list) {
                    if (a.weekday != d.dayOfWeek() || !a.workTime)
                        continue;
                    totals.planned += weighted(a);
                    totals.sectors.add(sectorOf(a), weighted(a));
                }
            } else if (day.type == daytype::FerieVacances && day.work) {
                totals.holidays += day.hours;
            }
        }
    }
    const int ab = columnNumber(QStringLiteral("AB"));
    setHours(s, 23, c.totalColumn(), totals.planned);
    setHours(s, s.modelRow(93), ab, totals.planned);
    setText(s, s.modelRow(105), 1, e.libelleLibre);
    setHours(s, s.modelRow(105), ab, m.heureLibre);
    setHours(s, s.modelRow(103), ab, totals.holidays);
    // Storing the planned total in slot 0 makes the Orvanne permanence summary show it on its
    // first template row, with the other two at 0.
    totals.templates[0] = totals.planned;
    totals.overall = totals.holidays + m.heureLibre + totals.planned;
    return totals;
}

// Writes one line per permanence day, two rows apart from row 83, then the count, the hours and
// the year's summary. The summary row r + k always equals `modelRow(85 + k)`. With 3 lines, r = 89
// and `modelRow(93)` = 93 + 2 x 2 = 97 = r + 8.
void permanenceStep(const Context &c, WorkbookSheet &s, const calendar::StaffMember &m, const Employee &e, Totals &totals)
{
    const auto it = c.permanence.find(m.code);
    const std::vector<PermanenceLine> none;
    const std::vector<PermanenceLine> &lines = it == c.permanence.end() ? none : it->second;
    const int col = c.totalColumn();
    const int ab = columnNumber(QStringLiteral("AB"));
    int r = 83;
    double hours = 0;
    for (const PermanenceLine &l : lines) {
        setText(s, r, 1, dateText(l.day));
        // A morning whose end is before its start yields a band running to the grid's end. Start
        // and end in the same quarter yield no band at all.
        const auto morning = bandColumns(l.morningStart, l.morningEnd);
        // A morning band is always drawn at Orvanne (one cell at least);
        // Ambrevale draws it only when it spans some time.
        const bool morningSpan = quarterColumn(l.morningStart) < quarterColumn(l.morningEnd);
        if (morning && (!c.ambrevale() || morningSpan)) {
            QTime end = l.morningEnd;
            // Orvanne then draws a single quarter from the start. Example: a 9:00 start with an
            // 8:00 end draws only column 17.
            if (!morningSpan)
                end = l.morningStart.addSecs(15 * 60);
            band(s, r, l.morningStart, end, l.type, c.holidayColour);
        }
        // The afternoon band needs its end in a later quarter than its start.
        if (quarterColumn(l.afternoonStart) < quarterColumn(l.afternoonEnd))
            band(s, r, l.afternoonStart, l.afternoonEnd, l.type, c.holidayColour);
        setHours(s, r, col, l.hours);
        hours += l.hours;
        r += 2;
    }
    const int count = int(lines.size());
    setHours(s, r + 1, col, 0); // replaced below; keeps the cell typed as text
    s.at(r + 1, col).text = QString::number(count);
    setHours(s, r + 2, col, hours);
    // At Ambrevale, the planned hours shown on row 23 and at r + 8 are net of permanence, while r
    // + 16 keeps the gross figure. The overall total here does not include permanence hours.
    if (c.ambrevale()) {
        setHours(s, r + 8, ab, totals.planned - hours);
        setHours(s, 23, col, totals.planned - hours);
        setHours(s, r + 14, ab, hours);
        setHours(s, r + 16, ab, totals.planned);
        setHours(s, r + 22, ab, totals.overall);
        setHours(s, r + 24, ab, m.totalHeureTheorique);
        setHours(s, r + 26, ab, m.totalHeureTheorique - totals.overall);
        return;
    }
    for (int k = 0; k < 3; ++k)
        setHours(s, r + 8 + 2 * k, ab, totals.templates[std::size_t(k)]);
    setHours(s, r + 14, ab, hours);
    setHours(s, r + 16, ab, totals.planned + hours);
    setHours(s, r + 18, ab, totals.holidays);
    setText(s, r + 20, 1, e.libelleLibre);
    setHours(s, r + 20, ab, m.heureLibre);
    // At Orvanne, permanence hours join the overall total, and the owed-minus-done row uses that
    // total.
    totals.overall += hours;
    setHours(s, r + 22, ab, totals.overall);
    setHours(s, r + 24, ab, m.totalHeureTheorique);
    setHours(s, r + 26, ab, m.totalHeureTheorique - totals.overall);
    // The per-sector table.
    int row = r + 9;
    double sum = 0;
    const int ap = columnNumber(QStringLiteral("AP"));
    const int az = columnNumber(QStringLiteral("AZ"));
    for (const auto &[sector, h] : totals.sectors.list) {
        if (sector <= 0)
            continue;
        setText(s, row, ap, c.sectorName(sector));
        setHours(s, row, az, h);
        sum += h;
        ++row;
    }
    setText(s, row, ap, QStringLiteral("Permanence"));
    setHours(s, row, az, hours);
    ++row;
    setText(s, row, ap, QStringLiteral("Total"));
    // The total covers the listed sectors plus permanence; hours of sector 0 are not in it.
    setHours(s, row, az, sum + hours);
}

// The summary's columns: the count's sectors and public holidays as they
// stand, every permanence type under one "Permanence" column, the adjustment
// under "Ajustement particulier".
struct SummaryColumn {
    QString name;
    std::vector<std::size_t> sources; // columns of the count
};

// Each summary column takes two sheet columns: hours at 2i-1 and share at 2i. The name takes
// columns 1 and 2, and the total takes the last column. Example: three summary columns give n = 5,
// hours in columns 3, 5 and 7, and the total in 9.
WorkbookSheet summarySheet(const tracking::SectorCount &count)
{
    std::vector<SummaryColumn> columns;
    int permanence = -1;
    for (std::size_t i = 0; i < count.columns.size(); ++i) {
        const tracking::SectorColumn &col = count.columns[i];
        if (col.kind == tracking::SectorColumn::Permanence) {
            // All permanence columns collapse into one, placed where the first one appears.
            if (permanence < 0) {
                permanence = int(columns.size());
                columns.push_back({QStringLiteral("Permanence"), {}});
            }
            columns[std::size_t(permanence)].sources.push_back(i);
        } else if (col.kind == tracking::SectorColumn::Adjustment) {
            columns.push_back({QStringLiteral("Ajustement particulier"), {i}});
        } else {
            columns.push_back({col.name, {i}});
        }
    }
    WorkbookSheet s;
    s.name = summarySheetName();
    const int n = int(columns.size()) + 2; // the cross-tab's fields: key, name, sectors
    const int totalCol = 2 * n - 1;
    WorkbookLook header;
    header.fill = kBlack;
    header.font = kWhite;
    header.border = true;
    const auto headerCell = [&](int column, const QString &text, bool merged, bool bold) {
        WorkbookLook look = header;
        look.bold = bold;
        WorkbookCell &cell = s.at(2, column);
        cell.text = text;
        cell.look = look;
        if (merged)
            s.merges.push_back({2, column, 2, column + 1, look});
    };
    headerCell(1, QStringLiteral("Nom"), true, false);
    for (int i = 2; i <= n - 1; ++i)
        headerCell(2 * i - 1, columns[std::size_t(i - 2)].name, true, false);
    headerCell(totalCol, QStringLiteral("Total"), false, true);

    int r = 3;
    bool grey = false;
    std::vector<double> sums(columns.size(), 0.0);
    double grand = 0;
    for (const tracking::SectorCountRow &row : count.rows) {
        WorkbookLook look;
        // Rows alternate white and grey, starting with white.
        look.fill = grey ? kGrey : kWhite;
        look.border = true;
        std::vector<double> values;
        double total = 0;
        for (const SummaryColumn &c : columns) {
            double v = 0;
            for (std::size_t src : c.sources)
                v += row.hours[src];
            values.push_back(v);
            total += v;
        }
        WorkbookCell &name = s.at(r, 1);
        name.text = row.label;
        name.look = look;
        s.merges.push_back({r, 1, r, 2, look});
        for (int i = 2; i <= n - 1; ++i) {
            const double v = values[std::size_t(i - 2)];
            WorkbookLook hours = look;
            hours.numberFormat = kHoursFormat;
            WorkbookCell &h = s.at(r, 2 * i - 1);
            // Each cell gets both a formula and a cached value computed the same way, so the sheet
            // shows figures before recalculation.
            h.number = round2(v);
            h.look = hours;
            WorkbookLook share = look;
            share.numberFormat = kShareFormat;
            WorkbookCell &sh = s.at(r, 2 * i);
            // The arguments fill %1 to %3 in order, giving IF(total=0,0,hours/total); the cached
            // share is 0 for a zero total in the same way.
            sh.formula = QStringLiteral("IF(%3=0,0,%1/%2)").arg(cellName(r, 2 * i - 1), cellName(r, totalCol), cellName(r, totalCol));
            sh.number = total == 0 ? 0.0 : v / total;
            sh.look = share;
            sums[std::size_t(i - 2)] += v;
        }
        WorkbookLook bold = look;
        bold.bold = true;
        bold.numberFormat = kHoursFormat;
        WorkbookCell &t = s.at(r, totalCol);
        t.number = round2(total);
        t.formula = QStringLiteral("SUM(%1)").arg([&] {
            QStringList parts;
            for (int i = 2; i <= n - 1; ++i)
                parts << cellName(r, 2 * i - 1);
            return parts.join(QLatin1Char(','));
        }());
        // With no summary columns there is nothing to sum, so only the cached value is kept.
        if (n <= 2)
            t.formula.clear();
        t.look = bold;
        grand += total;
        s.rowHeights[r] = 51;
        grey = !grey;
        ++r;
    }
    const int first = 3, last = r - 1;
    // "Total" and "Equivalent Temps plein".
    WorkbookLook rowLook;
    // The total and ETP rows take the next colour in the row alternation.
    rowLook.fill = grey ? kGrey : kWhite;
    rowLook.border = true;
    WorkbookLook label = rowLook;
    label.bold = true;
    const int totalRow = r, etpRow = r + 1;
    for (int row : {totalRow, etpRow}) {
        WorkbookCell &l = s.at(row, 1);
        l.text = row == totalRow ? QStringLiteral("Total") : QStringLiteral("Equivalent Temps plein");
        l.look = label;
        s.merges.push_back({row, 1, row, 2, label});
    }
    WorkbookLook boldHours = label;
    boldHours.numberFormat = kHoursFormat;
    const auto columnSum = [&](int column) {
        // Without data rows, the column sums carry no formula, only their cached zero.
        return last >= first ? QStringLiteral("SUM(%1:%2)").arg(cellName(first, column), cellName(last, column)) : QString();
    };
    for (int i = 2; i <= n; ++i) {
        const int column = i == n ? totalCol : 2 * i - 1;
        const double v = i == n ? grand : sums[std::size_t(i - 2)];
        WorkbookCell &t = s.at(totalRow, column);
        t.number = round2(v);
        t.formula = columnSum(column);
        t.look = boldHours;
        WorkbookCell &e = s.at(etpRow, column);
        // Each total divided by the full-time year gives full-time equivalents. Example: 773 hours
        // give 0.5.
        e.number = v / kFullTimeYear;
        e.formula = QStringLiteral("%1/%2").arg(cellName(totalRow, column)).arg(int(kFullTimeYear));
        e.look = boldHours;
        if (i < n) {
            WorkbookLook share = rowLook;
            share.numberFormat = kShareFormat;
            WorkbookCell &sh = s.at(totalRow, 2 * i);
            sh.number = grand == 0 ? 0.0 : v / grand;
            sh.formula = QStringLiteral("IF(%2=0,0,%1/%2)").arg(cellName(totalRow, column), cellName(totalRow, totalCol));
            sh.look = share;
            // The ETP row has no shares; its share cells get only the row's look.
            WorkbookCell &blank = s.at(etpRow, 2 * i);
            blank.look = rowLook;
        }
    }
    s.columnWidths[1] = 26;
    return s;
}

// Drops the adjustment line and gives each row the owed hours 1546 x share
// (the Ambrevale count).
void ambrevaleCount(tracking::SectorCount &count, const std::unordered_map<qint64, double> &shares)
{
    // The adjustment column is found by kind and by this exact name, leading space included. When
    // it is absent, only the labels change.
    const int adj = count.columnOf(tracking::SectorColumn::Adjustment, QStringLiteral(" Ajustement particulier"));
    for (tracking::SectorCountRow &row : count.rows) {
        if (adj >= 0) {
            // The row total loses the adjustment hours before the column is erased, so totals keep
            // matching the remaining columns.
            row.total -= row.hours[std::size_t(adj)];
            row.hours.erase(row.hours.begin() + adj);
        }
        const auto it = shares.find(row.person);
        const double owed = kFullTimeYear * (it == shares.end() ? 0.0 : it->second);
        const QStringList lines = row.label.split(QLatin1Char('\n'));
        // The label keeps its first two lines and gains the owed hours. Example: a quotité of 0.8
        // gives 1236.8, written "1236,8".
        row.label = lines.mid(0, 2).join(QLatin1Char('\n')) + QLatin1Char('\n') + QStringLiteral("Heure dûes :")
            + QString::number(round2(owed), 'g', 12).replace(QLatin1Char('.'), QLatin1Char(','));
    }
    if (adj >= 0) {
        // The column totals, the grand total and the column list lose the same index, so all three
        // stay aligned with each row's hours.
        count.total -= count.columnTotals[std::size_t(adj)];
        count.columnTotals.erase(count.columnTotals.begin() + adj);
        count.columns.erase(count.columns.begin() + adj);
    }
}

// The block of `blockRows` rows from `blockFirst` repeats `copies` times; `modelRow` depends on
// these three fields.
WorkbookSheet personSheet(const Employee &e, int blockFirst, int blockRows, int copies)
{
    WorkbookSheet s;
    s.name = e.prenom + QLatin1Char(' ') + e.nom;
    s.personSheet = true;
    s.blockFirst = blockFirst;
    s.blockRows = blockRows;
    s.blockCopies = copies;
    return s;
}

Workbook theoretical(Store &store, const WorkbookRequest &request, const WorkbookProgress &progress, bool *cancelled)
{
    const bool ambrevale = request.kind == WorkbookKind::AmbrevaleTheoretical;
    Workbook wb;
    wb.kind = request.kind;
    wb.templateBase = templateBaseName(request.kind);
    // The Ambrevale workbook drops the model sheet and Orvanne keeps it; `writtenSheetCount`
    // relies on this flag.
    wb.keepModel = !ambrevale;
    const SchoolIdentity school = readSchool(store);
    wb.copyName = copyFileName(request.kind, school.ville, school.Libelle);
    const auto calendar = calendar::SchoolCalendar::load(store);
    const int schoolYear = calendar->schoolYear();
    const std::vector<Employee> employees = readEmployees(store, true, request.categories);

    // The window covers every employee's contract (a contract without an end
    // runs to the end of the school year).
    QDate first(schoolYear, 9, 1), last(schoolYear + 1, 8, 31);
    {
        QVariantList bound{kEmployer};
        QSqlQuery row = store.select(QStringLiteral("SELECT MIN(%1), MAX(%2) FROM %3 WHERE %4 = ?")
                                         .arg(q(QStringLiteral("Debut")), q(QStringLiteral("Fin")), q(QStringLiteral("Personnel")),
                                              q(QStringLiteral("Employeur"))),
                                     bound);
        if (row.next()) {
            const QDate a = Store::date(row.value(0)), b = Store::date(row.value(1));
            if (a.isValid())
                first = std::min(first, a);
            if (b.isValid())
                last = std::max(last, b);
        }
    }
    tracking::PlanningWindow window = tracking::loadPlanning(store, first, last, std::nullopt, calendar);
    {
        std::unordered_set<qint64> wanted;
        for (const Employee &e : employees)
            wanted.insert(e.code);
        // People not among the chosen employees are removed, and `index()` is called before any
        // `window.person` lookup below.
        std::erase_if(window.persons, [&](const tracking::PlannedPerson &p) { return !wanted.count(p.year.person.code); });
        window.index();
    }
    tracking::SectorCount count = tracking::countSectors(window, tracking::SectorNames::load(store, tracking::SectorGrouping::Activity),
                                                         tracking::SectorGrouping::Activity, first, last);
    if (ambrevale) {
        std::unordered_map<qint64, double> shares;
        for (const Employee &e : employees)
            shares.emplace(e.code, e.quotite);
        ambrevaleCount(count, shares);
    }
    // The summary always comes first: it is sent to the sink before any person sheet, or stored in
    // the workbook.
    wb.summaryMade = true;
    if (request.sink)
        request.sink(summarySheet(count), true);
    else
        wb.summary = summarySheet(count);

    Context c;
    c.store = &store;
    c.kind = request.kind;
    c.window = &window;
    c.sectors = readSectors(store);
    c.templates = readTemplates(store);
    c.personTemplates = readPersonTemplates(store);
    c.permanence = readPermanence(store);
    if (ambrevale)
        c.countedHolidays = readCountedHolidays(store);
    c.count = &count;
    c.notices = &wb.notices;
    {
        const QVariant colour = store.scalar(QStringLiteral("SELECT %1 FROM %2").arg(q(QStringLiteral("Couleur_vacance")), q(QStringLiteral("Constantes"))));
        if (colour.isValid() && !colour.isNull())
            c.holidayColour = weeks::Colour(colour.toLongLong());
    }

    int done = 0;
    for (const Employee &e : employees) {
        // A false answer from `progress` stops the run with an empty workbook; sheets already
        // given to the sink stay with it.
        if (progress && !progress(done, int(employees.size()), e.prenom + QLatin1Char(' ') + e.nom)) {
            if (cancelled)
                *cancelled = true;
            return Workbook{};
        }
        ++done;
        const tracking::PlannedPerson *p = window.person(e.code);
        // Employees without a planning get no sheet but still advance the progress count.
        if (!p)
            continue;
        const auto perm = c.permanence.find(e.code);
        const int lines = perm == c.permanence.end() ? 0 : int(perm->second.size());
        // The block is the two rows at 83, repeated once per permanence line, and the date row 122
        // moves down with it.
        WorkbookSheet s = personSheet(e, 83, 2, lines);
        fillIdentity(s, e, school, schoolYear, ambrevale, request.today, 122);
        Totals totals = p->year.person.horaireFixe ? fixedPlanning(c, s, *p, e) : templatePlanning(c, s, *p, e);
        permanenceStep(c, s, p->year.person, e, totals);
        ++wb.personsMade;
        if (request.sink)
            request.sink(std::move(s), false);
        else
            wb.persons.push_back(std::move(s));
    }
    // The last call reports done equal to the total, with no name.
    if (progress)
        progress(done, int(employees.size()), QString());
    return wb;
}

Workbook realised(Store &store, const WorkbookRequest &request, const WorkbookProgress &progress, bool *cancelled)
{
    Workbook wb;
    wb.kind = request.kind;
    wb.templateBase = templateBaseName(request.kind);
    wb.keepModel = true;
    const SchoolIdentity school = readSchool(store);
    // Covers the whole month of `request.month`, from its first to its last day.
    const QDate first(request.month.year(), request.month.month(), 1);
    const QDate last = first.addMonths(1).addDays(-1);
    wb.copyName = copyFileName(request.kind, school.ville, school.Libelle, first);
    const int schoolYear = calendar::SchoolCalendar::load(store)->schoolYear();
    const std::vector<Employee> persons = readEmployees(store, false, request.categories);

    struct Week {
        qint64 key;
        QDate monday;
        double theoretical;
    };
    std::unordered_map<qint64, std::vector<Week>> weeksOf;
    {
        QSqlQuery row = store.select(QStringLiteral("SELECT %1, %2, %3, %4, %5 FROM %6 WHERE %3 >= ? AND %3 <= ? ORDER BY %2, %3, %1")
                                         .arg(q(QStringLiteral("Numero horaire")), q(QStringLiteral("Code personnel")),
                                              q(QStringLiteral("date_debut")), q(QStringLiteral("Total semaine")),
                                              q(QStringLiteral("Total semaine theorique")), q(QStringLiteral("Horaire_reel"))),
                                     {first, last});
        while (row.next()) {
            // Totals compared as stored (single precision), an empty total
            // as 0.
            const float total = Store::single(row.value(3));
            const float theoretical = Store::single(row.value(4));
            // Only weeks whose realised total differs from the theoretical one get a block. A
            // person with no such week in the month gets no sheet.
            if (total == theoretical)
                continue;
            weeksOf[row.value(1).toLongLong()].push_back({row.value(0).toLongLong(), Store::date(row.value(2)), theoretical});
        }
    }
    int done = 0;
    for (const Employee &e : persons) {
        if (progress && !progress(done, int(persons.size()), e.prenom + QLatin1Char(' ') + e.nom)) {
            if (cancelled)
                *cancelled = true;
            return Workbook{};
        }
        ++done;
        const auto it = weeksOf.find(e.code);
        if (it == weeksOf.end())
            continue;
        const std::vector<Week> &weeks = it->second;
        // Each differing week takes a 26-row block starting at row 5; the date row 43 moves down
        // with the blocks.
        WorkbookSheet s = personSheet(e, 5, 26, int(weeks.size()));
        fillIdentity(s, e, school, schoolYear, false, request.today, 43);
        const int bi = columnNumber(QStringLiteral("BI"));
        int r = 5;
        for (const Week &w : weeks) {
            setText(s, r, 5, QStringLiteral("Semaine du %1 au %2").arg(dateText(w.monday), dateText(w.monday.addDays(6))));
            std::array<double, 8> day{};
            for (const weeks::ListedActivity &a : weeks::listActivities(store, weeks::ActivityTable::actualHours(), w.key)) {
                // A dated activity uses its date's weekday. Otherwise the stored weekday is used,
                // and values outside 1 to 7 are skipped.
                const int wd = a.day.isValid() ? a.day.dayOfWeek() : a.weekday;
                if (wd < 1 || wd > 7)
                    continue;
                // With r = 5, Monday goes on row 9 and Saturday on row 19. As in `drawWeek`,
                // Sunday is drawn but left out of the totals.
                band(s, r + 2 + 2 * wd, a.start, a.end, a.activitySectorName, a.activityColour);
                if (a.workTime)
                    day[std::size_t(wd)] += weighted(a);
            }
            double sum = 0;
            for (int d = 1; d <= 6; ++d) {
                setHours(s, r + 2 + 2 * d, bi, day[std::size_t(d)]);
                sum += day[std::size_t(d)];
            }
            // Below the days come the realised sum, at r + 17, and the stored theoretical total,
            // at r + 19.
            setHours(s, r + 17, bi, sum);
            setHours(s, r + 19, bi, w.theoretical);
            r += 26;
        }
        ++wb.personsMade;
        if (request.sink)
            request.sink(std::move(s), false);
        else
            wb.persons.push_back(std::move(s));
    }
    if (progress)
        progress(done, int(persons.size()), QString());
    return wb;
}

} // namespace

const WorkbookCell *WorkbookSheet::find(int row, int column) const
{
    const auto it = cells.find({row, column});
    // Returns null when the cell was never written.
    return it == cells.end() ? nullptr : &it->second;
}

int WorkbookSheet::modelRow(int row) const
{
    // Rows above the end of the first block keep their number. Later rows move down by the rows
    // the extra copies add. Example: block 83, 2 rows, 3 copies gives `modelRow(94)` = 98. With 0
    // copies, they move up by one block.
    if (!personSheet || row < blockFirst + blockRows)
        return row;
    return row + blockRows * (blockCopies - 1);
}

int columnNumber(const QString &letters)
{
    int n = 0;
    // Letters are read as base 26 without a zero digit, in any case. Example: "AB" gives 1 x 26 +
    // 2 = 28; an empty string gives 0.
    for (QChar ch : letters)
        n = n * 26 + (ch.toUpper().unicode() - 'A' + 1);
    return n;
}

QString columnLetters(int column)
{
    QString s;
    // This is the inverse of `columnNumber`. Example: 28 gives 27 % 26 = 1, which is "B", then 27
    // / 26 = 1, which is "A", for "AB". A column of 0 or less gives an empty string.
    while (column > 0) {
        const int r = (column - 1) % 26;
        s.prepend(QChar('A' + r));
        column = (column - 1) / 26;
    }
    return s;
}

QString cellName(int row, int column)
{
    return columnLetters(column) + QString::number(row);
}

int quarterColumn(const QTime &t)
{
    // The grid starts at column 5 for 6:00, with one column per quarter hour. Example: 8:30 gives
    // 5 + 8 + 2 = 15.
    return 5 + 4 * (t.hour() - 6) + t.minute() / 15;
}

std::optional<std::pair<int, int>> bandColumns(const QTime &start, const QTime &end)
{
    if (!start.isValid() || !end.isValid())
        return std::nullopt;
    if (end == start)
        return std::nullopt;
    const int first = quarterColumn(start);
    // The end is exclusive, so its own quarter is not drawn. Example: 8:00 to 10:00 gives columns
    // 13 to 20. An end before the start runs to midnight.
    const int last = end > start ? quarterColumn(end) - 1 : 5 + 4 * 18 - 1; // to midnight
    if (first > 60 || last < 5)
        return std::nullopt;
    // Both ends are clamped to columns 5 to 60, that is 6:00 to 20:00. Example: 5:00 to 7:00 gives
    // columns 5 to 8.
    const int a = std::max(first, 5);
    const int b = std::min(last, 60);
    // An end within the start's own quarter leaves b below a, and no band.
    if (b < a)
        return std::nullopt;
    return std::make_pair(a, b);
}

Workbook buildWorkbook(Store &store, const WorkbookRequest &request, const WorkbookProgress &progress, bool *cancelled)
{
    // `cancelled` is cleared first, so it reads true only when a progress callback stopped the
    // run.
    if (cancelled)
        *cancelled = false;
    if (request.kind == WorkbookKind::OrvanneRealised)
        return realised(store, request, progress, cancelled);
    return theoretical(store, request, progress, cancelled);
}

QString workbookTitle(WorkbookKind kind)
{
    return kind == WorkbookKind::OrvanneRealised ? tr("Extraction des emplois du temps réalisés")
                                                 : tr("Extraction des emplois du temps théoriques");
}

QString templateBaseName(WorkbookKind kind)
{
    switch (kind) {
    case WorkbookKind::OrvanneTheoretical:
        return QStringLiteral("Extraction_cgorvanne");
    case WorkbookKind::OrvanneRealised:
        return QStringLiteral("Extraction_realise_cgorvanne");
    case WorkbookKind::AmbrevaleTheoretical:
        return QStringLiteral("Extraction_cgambrevale");
    }
    // Reached only for a value outside the three kinds; it gives an empty name.
    return {};
}

QString nothingToExportText()
{
    return tr("Aucun emploi du temps à extraire pour cette période.");
}

QString summarySheetName()
{
    return QStringLiteral("Recapitulatif global");
}

QString exportRefusalTitle()
{
    return tr("Extraction des données");
}

QString safeFileName(const QString &name)
{
    QString s = name;
    for (QChar &ch : s)
        if (ch.unicode() < 32 || ch.unicode() == 127 || QStringLiteral("/\\:*?\"<>|").contains(ch))
            ch = QLatin1Char('_');
    // Leading dots become '_' too, so a name never starts with '.'.
    for (int i = 0; i < s.size() && s.at(i) == QLatin1Char('.'); ++i)
        s[i] = QLatin1Char('_');
    return s.isEmpty() ? QStringLiteral("_") : s;
}

QString copyFileName(WorkbookKind kind, const QString &town, const QString &school, const QDate &month)
{
    QString base = town + QLatin1Char('_') + school;
    if (kind == WorkbookKind::OrvanneRealised)
        base += QStringLiteral("_%1_%2").arg(month.month()).arg(month.year());
    return safeFileName(base) + QStringLiteral(".xlsx");
}

QString uniqueSheetName(const QString &wished, QStringList &used)
{
    QString base = wished;
    for (QChar ch : {QLatin1Char('['), QLatin1Char(']'), QLatin1Char(':'), QLatin1Char('*'), QLatin1Char('?'),
                     QLatin1Char('/'), QLatin1Char('\\')})
        base.remove(ch);
    // Nor control characters, nor a character the workbook's XML cannot carry.
    base.removeIf([](QChar ch) {
        return ch.unicode() < 0x20 || ch.unicode() == 0xFFFE || ch.unicode() == 0xFFFF;
    });
    // A lone surrogate half is removed, and `i--` makes the next pass look at the character that
    // moved into its place.
    for (qsizetype i = 0; i < base.size(); ++i) { // a half of a surrogate pair alone
        const bool pairStart = base.at(i).isHighSurrogate() && i + 1 < base.size() && base.at(i + 1).isLowSurrogate();
        if (pairStart)
            ++i;
        else if (base.at(i).isSurrogate())
            base.remove(i--, 1);
    }
    base = base.trimmed();
    // A name may not begin or end with an apostrophe.
    while (base.startsWith(QLatin1Char('\'')))
        base.remove(0, 1);
    while (base.endsWith(QLatin1Char('\'')))
        base.chop(1);
    // A name with nothing left becomes "Feuille".
    if (base.isEmpty())
        base = QStringLiteral("Feuille");
    const auto taken = [&](const QString &n) {
        for (const QString &u : used)
            if (u.compare(n, Qt::CaseInsensitive) == 0)
                return true;
        return false;
    };
    // Cut to a length, never between the two halves of a character.
    const auto cut = [&](qsizetype n) {
        // When the cut would fall after a high surrogate, it moves back one unit, so a character
        // split in two is dropped whole.
        if (n < base.size() && n > 0 && base.at(n - 1).isHighSurrogate())
            --n;
        return base.left(n);
    };
    QString name = cut(31);
    // Names are compared without regard to case. A taken name becomes " (2)", then " (3)", and so
    // on, cut so that the whole stays within 31 units.
    for (int i = 2; taken(name); ++i) {
        const QString suffix = QStringLiteral(" (%1)").arg(i);
        name = cut(31 - suffix.size()) + suffix;
    }
    // The chosen name is added to `used`, so later calls with the same list never repeat it.
    used << name;
    return name;
}

int writtenSheetCount(const Workbook &workbook, int templateSheets)
{
    // Summary, person sheets and template sheets, less the model when it is not kept. Example: an
    // Ambrevale run with a 2-sheet template and 10 persons writes 1 + 10 + 2 - 1 = 12.
    return (workbook.summaryMade ? 1 : 0) + workbook.personsMade + templateSheets - (workbook.keepModel ? 0 : 1);
}

} // namespace calvenor::reports
