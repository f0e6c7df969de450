// The annual planning of one person as a calendar: one row per month of the
// contract period, one cell per day of the month, each cell with the
// background colour and the short text that tell what the day is (a week of
// the person's template, a modified week, a school holiday, a weekend, outside
// the contract, training, an absence authorisation, an absence, a public
// holiday, a permanence day, an RTT day).
//
// The cells are laid in layers, each later layer overriding an earlier one on
// the days it covers: the background (worked or elapsed), the school holidays,
// the weekends, the contract edges, then the week templates, the modified
// weeks, training, authorisations, absences, public holidays, permanence days
// and RTT days. Several rules of the planning (its context menu, its double
// click) recognise a cell by its colour and text, so the layout keeps both
// exactly as the layers leave them.
//
// Everything here works on the person's year read once (calendar::PersonYear)
// and a few rows beside it; no query is made per cell.
#pragma once

#include "calendar/personyear.h"
#include "shell/sharedvalues.h"

#include <QDate>
#include <QString>

#include <array>
#include <optional>
#include <unordered_map>
#include <vector>

namespace calvenor {
class Store;
}

namespace calvenor::staff {

// The desktop theme's application-workspace grey: impossible days and days
// outside the contract.
inline constexpr ColourValue kApplicationWorkspace = 0x8000000Cu;

// The settings of `Constantes` that paint the planning, read at each layout.
struct PlanningSettings {
    ColourValue couleur_fond_semaine = 0x80FF00u;
    QString libelle_fond_semaine = QStringLiteral("Travail");
    ColourValue couleur_fond_semaine_ecoule = 8421504u;
    QString libelle_fond_semaine_ecoule;
    ColourValue couleur_fond_semaine_modifie = 14803200u;
    QString libelle_fond_semaine_modifie = QStringLiteral("Semaine modifiée");
    ColourValue Couleur_vacance = 12632319u;
    ColourValue couleur_week_end = 0x8000000Fu;
    ColourValue couleur_formation = 0xFFFFFFu;
    ColourValue couleur_autorisation_absence = 0xFFFFFFu;
    ColourValue Couleur_absence = 0xFFFFFFu;
    ColourValue couleur_ferie = 65280u;
    ColourValue couleur_jour_ferie_non_retenu = 0x8000000Fu;
    ColourValue couleur_astreinte = 65280u;
    bool afficher_formation = false;
    bool afficher_autorisation_absence = false;
    bool afficher_absence = false;
    bool affiche_ferie = false;
    bool affiche_astreinte = true;
    QString Collectivite_locale = QStringLiteral("Autres collectivités");
    // "CA" for the authority that writes its annual leave into the holiday
    // cells ("Conseil régional Corvelle"), otherwise empty.
    QString Libelle_conge_annuel;
    bool Commun_libre = true;

    // Reads the `Constantes` row. Throws StoreError (MissingReferenceRow without one).
    static PlanningSettings load(Store &store);
};

// What the layout reads besides the person's year, one query each.
struct PlanningExtras {
    struct TemplateLook {
        QString name;                      // `Nom Semaine`
        std::optional<ColourValue> colour; // `Couleur` (may be empty)
    };
    bool travailleSamedi = true;           // `Travaille_samedi`
    // The templates of the person's weeks, by `Code semaine`.
    std::unordered_map<qint64, TemplateLook> templates;
    // `Nom type` of each permanence day, by `Numero jour` (a day without a
    // type has no name and is not written into the planning).
    std::unordered_map<qint64, QString> permanenceTypes;
    // The Saturdays of the person's on-call weekends (`Astreintes`).
    std::vector<QDate> onCall;

    static PlanningExtras load(Store &store, qint64 person);
};

// The layer that last painted a cell.
enum class Layer : quint8 {
    None,            // not a day of the calendar
    Work,            // a day of a worked week with nothing else
    Elapsed,         // a past day while elapsed weeks are shown
    SchoolHoliday,
    Weekend,
    OutsideContract,
    Template,
    ModifiedWeek,
    Training,
    Authorisation,
    Absence,
    PublicHoliday,
    Permanence,
    Rtt,
};

struct PlanningCell {
    QDate date;                        // invalid: 31 April and the like
    ColourValue colour = kApplicationWorkspace;
    QString text;
    Layer layer = Layer::None;
    qint64 templateCode = 0;           // the week's template, whatever painted the cell last
    bool inSchoolHoliday = false;
    bool onCall = false;               // a day of an on-call weekend (shown when the setting asks)
    QString detail;                    // what the tooltip adds (holiday notes, the template's name ...)

    bool isDay() const { return date.isValid(); }
};

// Everything a layout and its hour count read, from the database once: the
// school calendar, the settings, the person's year and the rows beside it.
struct PlanningData {
    calendar::PersonYear year;
    PlanningExtras extras;
    PlanningSettings settings;
    calendar::CalendarSettings calendarSettings;
};
// Nothing when the person does not exist. Throws StoreError.
std::optional<PlanningData> loadPlanningData(Store &store, qint64 person);

// The laid-out year.
class PlanningLayout {
public:
    QDate firstMonth; // the 1st of the first month
    QDate debut;      // the contract period shown
    QDate fin;
    std::vector<std::array<PlanningCell, 31>> rows;

    int months() const { return int(rows.size()); }
    // Day 1 to 31 of month row `row` (0-based).
    const PlanningCell &cell(int row, int day) const { return rows[std::size_t(row)][std::size_t(day - 1)]; }
    PlanningCell &cell(int row, int day) { return rows[std::size_t(row)][std::size_t(day - 1)]; }
    QDate monthOf(int row) const { return firstMonth.addMonths(row); }
    // "Sep." ... , the first column.
    QString monthAbbreviation(int row) const;
    // "2024-9": year, "-", month without a leading zero, the second column.
    QString monthKey(int row) const;
    // The month row and day of a date, or nothing outside the grid.
    std::optional<std::pair<int, int>> position(const QDate &date) const;
    const PlanningCell *cellOn(const QDate &date) const;

    // Adjacent cells of a row that hold the same non-empty text on the same
    // colour show as one: the number of days the cell starting at `day`
    // spans, 0 for a cell covered by one to its left.
    int span(int row, int day) const;
    // Every merged run of a row, as (first day, length) with length > 1.
    std::vector<std::pair<int, int>> merges(int row) const;
};

struct LayoutOptions {
    QDate today = QDate::currentDate();
    // "Afficher les semaines écoulées": past days take the elapsed colour.
    bool showElapsed = true;
};

// `Horaire_annuel_mise_en_forme_planning`: lays the year of the person out.
// The period is the person's contract; a missing bound is the bound of the
// school year.
PlanningLayout Horaire_annuel_mise_en_forme_planning(const calendar::PersonYear &year, const PlanningExtras &extras,
                                                     const PlanningSettings &settings, const LayoutOptions &options);

// What a cell shows: its text without the suffix that keeps adjacent cells
// apart ("Rtt     25" shows "Rtt", "CA    21/10/2024" shows "CA").
QString displayText(const PlanningCell &cell);

// The status-bar text of a day cell: "lundi 02 septembre 2024 - Semaine : 36 - Travail".
QString statusText(const PlanningCell &cell);
// The tooltip: the status text, then what the cell hides (the template's
// name under another layer, the holiday's notes, an on-call weekend).
QString tooltipText(const PlanningCell &cell);

// The legend of the planning's colours, in the order of the layers; the
// switched-off layers are left out (the elapsed weeks too when not shown).
struct LegendEntry {
    QString caption;
    ColourValue colour = 0;
    // Drawn in the planning as a mark in the top right corner of the day
    // (on-call weekends), not as the day's colour.
    bool corner = false;
};
std::vector<LegendEntry> legendEntries(const PlanningSettings &settings, bool showElapsed = true);

// ------------------------------------------------------------------ commands

// The commands of the planning's context menu, in the menu's order.
enum class PlanningCommand : int {
    Annuler,
    Retablir,
    Couper,
    Copier,
    Coller,
    Rafraichir,
    ImprimerPlanning,
    ImprimerDecompte,
    ImprimerDecompteSemaine,
    SemainesEcoulees,
    AffecterModele,
    CreerRotation,
    CopierPlanningDepuis,
    ModifierSemaine,
    CouperSemaineModifiee,
    CopierSemaineModifiee,
    CollerSemaineModifiee,
    ImporterSemaineModifiee,
    AjouterPermanence,
    SupprimerPermanence,
    ModifierPermanence,
    CopierPermanences,
    AjouterFerie,
    SupprimerFerie,
    ModifierFerie,
    CreerFeries,
    AjouterRtt,
    SupprimerRtt,
    CopierRtt,
    Count
};
inline constexpr int kCommandCount = int(PlanningCommand::Count);

// The menu's caption and object name of a command.
QString commandCaption(PlanningCommand command);
QString commandObjectName(PlanningCommand command);
// The commands that change the person's data.
bool isEditingCommand(PlanningCommand command);

struct MenuState {
    bool opens = false;   // false: the cell is not a day, no menu
    bool setsDate = false; // the clicked date becomes `Date_jour`
    std::array<bool, kCommandCount> visible{};
    std::array<bool, kCommandCount> enabled{};
    bool isVisible(PlanningCommand c) const { return visible[std::size_t(c)]; }
    bool isEnabled(PlanningCommand c) const { return visible[std::size_t(c)] && enabled[std::size_t(c)]; }
};

// Which commands the context menu shows and enables on a cell. A reader
// (right "Lecture") sees only the view commands; a writer sees the commands
// that fit the kind of cell: week commands on school time, permanence,
// clipboard and RTT commands on school holidays, the public-holiday commands
// by whether the cell is a holiday.
MenuState planningMenuState(const PlanningCell &cell, bool canWrite, bool horaireFixe, const PlanningSettings &settings);

// What a double click on a cell opens.
enum class DoubleClickAction {
    Nothing,
    PermanenceDay,   // the permanence-day dialog (state by the cell's text)
    PublicHoliday,   // the holiday dialog, "Modification"
    WeekOfPerson,    // a fixed-hours person: the weekly hours entry, when the week has a record
    WeekOrTemplate,  // the week's template, or its weekly hours entry
};
DoubleClickAction planningDoubleClick(const PlanningCell &cell, bool canWrite, bool horaireFixe,
                                      const PlanningSettings &settings);

// True for a cell painted as a public holiday: text "Fer" in one of the two holiday colours.
bool isPublicHolidayCell(const PlanningCell &cell, const PlanningSettings &settings);

} // namespace calvenor::staff
