// The program-wide values: loaded once at start-up by Init_logiciel and read
// by every view instead of querying the database again. Init_logiciel may run
// again at any time (after the settings are saved, after a backup); it then
// replaces every value.
#pragma once

#include "calendar/schoolcalendar.h"
#include "store/store.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>
#include <QtGlobal>

#include <memory>
#include <optional>

namespace calvenor {

// A colour as the settings hold it: blue * 65536 + green * 256 + red, or a
// system colour of the desktop theme when the top bit is set (0x8000000F is
// the face of 3-D controls).
using ColourValue = quint32;


// The school's identity (table Etablissement), each text empty when the
// column is.
struct SchoolIdentity {
    QString Libelle;
    QString Numero;
    QString Adresse;
    QString Adresse_2;
    QString Code_postal;
    QString ville;
    QString Grade_signataire;
    QString Nom_signatiare;
    QString Grade_chef;
    QString Nom_chef;
};

inline const QString authorityOthers = QStringLiteral("Autres collectivités");
inline const QString rightAdministrator = QStringLiteral("Administrateur");
inline const QString rightStandardUser = QStringLiteral("Utilisateur standard");

struct SharedValues {
    SharedValues();

    // The school calendar, every row in the order of `debut annee` (never
    // null once Init_logiciel has run).
    std::shared_ptr<const calendar::SchoolCalendar> Calendrier_scolaire;
    // The workstation's decimal separator; numeric text boxes put it in place
    // of a typed full stop.
    QString Separateur_decimal = QStringLiteral(",");
    // `Login` of Systeme: the login dialog is shown at start-up.
    bool Login_requis = false;
    // Calendar year in which the current school year begins (0 until loaded).
    int Annee_scolaire = 0;

    // Copies of the Constantes settings, named after their columns.
    QString Couleur_planning = QStringLiteral("Secteur d'activité");
    bool Samedi_travaille = true;
    ColourValue Couleur_vacance = 12632319u;
    ColourValue couleur_week_end = 0x8000000Fu;
    ColourValue Couleur_absence = 0xFFFFFFu;
    ColourValue couleur_autorisation_absence = 0xFFFFFFu;
    ColourValue couleur_formation = 0xFFFFFFu;
    ColourValue couleur_jour_ferie_non_retenu = 0x8000000Fu;
    ColourValue couleur_ferie = 65280u;
    ColourValue couleur_astreinte = 65280u;
    ColourValue couleur_fond_semaine_modifie = 14803200u;
    QString libelle_fond_semaine_modifie = QStringLiteral("Semaine modifiée");
    bool Affiche_secteur_activite_planning_hebdo = true;
    bool Jtl = false;
    bool Affiche_personne_inactive = true;
    QString Suite_bureautique = QStringLiteral("Microsoft Office");
    QString Collectivite_locale = authorityOthers;

    SchoolIdentity Etablissement;

    // `Numero secteur` of the " Aucun" rows: the sector of activities that
    // have none.
    qint64 Secteur_activite_aucun = 0;
    qint64 Secteur_geographique_aucun = 0;

    // The workstation marker written into freshly inserted rows.
    QString Code_poste;

    // Name tables, index 0 = January / Monday.
    QStringList Abreviations_mois;
    QStringList Noms_mois;
    QStringList Abreviations_jours;
    QStringList Noms_jours;

    // Reasons offered for an absence authorisation and for an absence,
    // sorted ascending.
    QStringList Motifs_autorisation_absence;
    QStringList Motifs_absence;

    // "CA" for the authority that names annual leave so, otherwise empty.
    QString Libelle_conge_annuel;
    // Footer of printed grids: the school's name, then page, page count, date.
    QString Pied_de_page;

    // Current right and user: set once per run by the login (or
    // "Administrateur" when no login is required); Init_logiciel keeps them.
    QString Droit_utilisateur;
    std::optional<qint64> Code_utilisateur;
    QString Nom_utilisateur;

    // The current school year's calendar row, or nullptr.
    const calendar::SchoolYear *currentSchoolYear() const;
};

// The program's own copy of the values.
SharedValues &shared();

// The reasons in the order the program holds them, before sorting.
// authorisation: true for absence authorisations, false for absences.
QStringList reasonList(const QString &collectiviteLocale, bool authorisation);

// Loads (or reloads) every program-wide value, in this order: school
// calendar, decimal separator, login flag, school year, settings, school
// identity, " Aucun" sectors, workstation marker, name tables, reason lists and
// leave label, page footer. A failing read throws StoreError (procedure
// "Init_logiciel", module "Principal"); the values loaded before it keep
// their new values and the others their previous ones. Missing current school
// year: NoCurrentSchoolYear; missing Systeme, Constantes, Etablissement or
// " Aucun" sector row: MissingReferenceRow.
void Init_logiciel(Store &store, SharedValues &values);

// "Calvenor - Année 2025-2026", followed by " - " and the local authority
// unless it is "Autres collectivités". Before a school year is known the
// year part is left out.
QString mainWindowTitle(const SharedValues &values);

} // namespace calvenor
