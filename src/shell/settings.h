// The program-wide settings as the settings view edits them: the `Systeme`,
// `Constantes` and `Etablissement` rows, the school calendar (`Vacances`), the
// school's public holidays (`Jour_ferie`) and the logo path of the
// workstation's INI file. They are read as a whole and written as a whole:
// a refused value writes nothing.
#pragma once

#include "calendar/publicholidays.h"
#include "calendar/schoolcalendar.h"
#include "shell/refusal.h"
#include "shell/sharedvalues.h"
#include "store/optimistic.h"
#include "store/store.h"

#include <QString>
#include <QStringList>

#include <vector>

namespace calvenor {

// The eleven local authorities, in the order the settings list them.
QStringList localAuthorities();
// The office suites ("Microsoft Office", "OpenOffice.org").
QStringList officeSuites();
// The sectors that may colour the activities ("Secteur d'activité", "Secteur géographique").
QStringList planningColourSources();
// The modes of counting public holidays, by position: 0 "Durée forfaitaire",
// 1 "Durée réelle de la journée", 2 "Aucune heure décomptée".
QStringList holidayModes();

// The authority whose annual leave is typed in the settings.
inline const QString authorityWithLeaveDays = QStringLiteral("Conseil général de l'Essaulme");

struct SoftwareSettings {
    // Etablissement
    QString numero, libelle, adresse, adresse2, codePostal, ville, bureauDistributeur;
    QString gradeSignataire, nomSignataire, gradeChef, nomChef;
    // Systeme
    bool sauvegardeAutomatique = true;
    // Constantes: hours (decimal hours)
    float dureeAstreinte = 7;
    float dureeAnnuel = 1607;
    QString couleurPlanning = QStringLiteral("Secteur d'activité");
    bool afficheSecteurActivitePlanningHebdo = true;
    float heureLibre = 0;
    QString libelleLibre;
    bool communLibre = true;
    QString collectiviteLocale = authorityOthers;
    int jourCongeDefaut = 32;
    bool detailSuiviHeureCalendrier = false;
    QString suiteBureautique = QStringLiteral("Microsoft Office");
    // Public holidays: mode and fixed duration for tenured and other staff.
    int modeJourFerie = 0;
    float dureeJourFerie = 7;
    int modeJourFerieNonTitulaire = 1;
    float dureeJourFerieNonTitulaire = 7;
    // The annual planning's display.
    bool afficherFormation = true, afficherAutorisationAbsence = true, afficherAbsence = true;
    bool afficheFerie = true, afficheAstreinte = true, samediTravaille = true;
    ColourValue couleurFormation = 0xFFFFFF, couleurAutorisationAbsence = 0xFFFFFF, couleurAbsence = 0xFFFFFF;
    ColourValue couleurFerie = 65280, couleurJourFerieNonRetenu = 0x8000000F, couleurAstreinte = 65280;
    ColourValue couleurWeekEnd = 0x8000000F, couleurVacance = 12632319;
    ColourValue couleurFondSemaine = 0x80FF00, couleurFondSemaineEcoule = 8421504, couleurFondSemaineModifie = 14803200;
    QString libelleFondSemaine, libelleFondSemaineEcoule, libelleFondSemaineModifie;
    // How the program works.
    bool affichePersonneInactive = true, saisieSuiviHeureAutomatique = false;
    bool assistantCreationPersonne = true, fichePosteIntegre = false;

    // The school calendar (any order; written as given) and the public holidays.
    std::vector<calendar::SchoolYear> calendrier;
    std::vector<calendar::SchoolHoliday> joursFeries;

    // The logo's path, kept by the workstation (INI `Path_logo` of `Etablissement`).
    QString pathLogo;
};

// Reads every setting (and, with `version`, their version for saveSettings()).
// Throws StoreError MissingReferenceRow when a one-row table has no row.
SoftwareSettings loadSettings(Store &store, RecordVersion *version = nullptr);

// The colours of the activity sectors, then of the geographic sectors, each
// by name: the settings warn when one is too close to a planning colour.
struct SectorColour {
    bool activity = true;
    QString name;
    ColourValue colour = 0xFFFFFF;
};
QList<SectorColour> sectorColours(Store &store);
// The rows the settings view saves (the logo path aside, which belongs to the
// workstation).
RecordRows settingsRecordRows();

// Refuses what cannot be stored (Refusal, title "Gestion des paramètres"):
// a text longer than its column, a durations out of range, an unknown list
// value, a school year without its start, a holiday period ending before it
// starts, not exactly one current school year, a public holiday without a date
// or twice the same date.
void checkSettings(const SoftwareSettings &settings);

// Writes every setting as one piece of work (after checkSettings), then the
// logo path to the INI file. When the adjustment of the hours to work is
// common to all ("Commun libre" false), every person gets it. The caller then
// reloads the program-wide values (Init_logiciel). With the `version` read by
// loadSettings(), settings that another workstation saved meanwhile are
// refused (RecordChanged, nothing written); `version` then follows the save.
void saveSettings(Store &store, const SoftwareSettings &settings, RecordVersion *version = nullptr);

// The school's public holidays proposed for the school year beginning in
// September of `year`: the French public holidays, counted ("Oui") when they
// fall on a weekday outside the school holidays of `calendar`, for
// information ("Non") otherwise.
std::vector<calendar::SchoolHoliday> proposeFrenchHolidays(int year, const calendar::SchoolCalendar &calendar);

// The normal form of an hours text typed in the settings ("hh:nn"): the
// minutes are the digits after the colon, "00" when there are none or when
// they make 60 or more, else two digits; the hours the digits before it (all
// of them without a colon), "00" when empty, at least two digits. A leading
// minus sign is kept. "1607" -> "1607:00", "35:75" -> "35:00", "7:5" -> "07:05".
QString normaliseHoursText(const QString &text);

} // namespace calvenor
