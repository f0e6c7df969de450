// The staff record: one row of `Personnel` with the two lists that hang on
// it (children in `Enfants`, schools attended in `Historique`), its creation
// (a new person receives the school's public holidays and the permanence
// days of its staff category), its saving, its deletion, and the list of
// staff through which a person is found.
//
// Texts are stored as typed; dates that are not known are stored empty.
// Every function throws StoreError when the engine refuses, and Refusal when
// the values cannot be stored as they are (nothing is written then).
#pragma once

#include "persons/persons.h"
#include "shell/refusal.h"
#include "shell/sharedvalues.h"
#include "store/optimistic.h"
#include "store/store.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace calvenor::staff {

// ---------------------------------------------------------------------------
// The fixed lists of the record.

// "Mlle", "Mme", "M."
QStringList civilities();
// "Mme" and "Mlle" give "F", anything else "M".
QString sexOfCivility(const QString &civility);
// "Célibataire", "Marié", "Divorcé", "Concubin(e)", "Veuf(ve)", "Pacsé(e)"
QStringList familySituations();
// "Etat", "Région", "Département"
QStringList employers();
// The working-time shares offered ("0,5" ... "1"); others may be typed.
QStringList workingTimeShares();

// A working-time share as the user sees it: "1", "0,8", "0,75".
QString shareText(double share);
// Reads a typed share ("0,8", "0.8"); nullopt when it is not a number.
std::optional<double> readShare(const QString &text);

// ---------------------------------------------------------------------------
// The record.

struct PersonRecord {
    qint64 code = 0; // `Code personnel`; 0 until the first save
    // Identity ("Etat-civil")
    QString civilite = QStringLiteral("M.");
    QString prenom;
    QString nom;
    QDate dateNaissance;
    QString sexe = QStringLiteral("M");
    QString insee, adresse1, adresse2, codePostal, ville, telephone, portable;
    bool listeRouge = false;
    // Family
    QString situationFamiliale, professionConjoint, commentaire;
    // Career
    QString employeur = QStringLiteral("Etat");
    QString diplome, fonction, echelon, derniereNotation, affectationPrecedente;
    QDate dateEntreeMinistere;      // caption "Date de titularisation:"
    QDate dateEntreeEtablissement;
    std::optional<qint64> grade;    // `Code grade`; empty when no rank is set
    QString numen;
    bool listeAptitude = false;
    bool tableauAvancement = false;
    std::optional<qint64> categorie; // `Id_categorie`
    // Contract and hours
    bool titulaire = true;
    QDate debut;
    QDate fin;
    double quotite = 1;
    float totalTempsTravailAnnuel = 0;
    float dureeJourContractuel = 7;
    float nbreJourCongeMois = 2.5f;
    float totalHeureTheorique = 0;
    bool contratAvenir = false;
    // Timetable parameters
    bool horaireFixe = true;
    bool travailleSamedi = false;
    bool astreinte = false;
    bool travailNuit = false;
    // The person's own adjustment of the hours
    float heureLibre = 0;
    QString libelleLibre;
    // Health and safety
    QDate visiteMedicale;
    QString personneAccident;
};

// A child (`Enfants`).
struct Child {
    QString prenom;
    QDate dateNaissance;
};

// A school where the person worked (`Historique`).
struct HistoryEntry {
    QString etablissement;
    QString ville;
    QDate debut;
    QDate fin;
    std::optional<int> duree; // days; computed on saving when both dates are known
    QString dureeTexte;
};

// The length of a stay from its two dates: the number of days, and the text
// of years of 365 days, months of 30 days and days, each part followed by a
// blank ("2 ans 2 mois 10 jours " for 800 days). Nothing when a date is
// missing.
struct StayLength {
    int days = 0;
    QString text;
};
std::optional<StayLength> stayLength(const QDate &debut, const QDate &fin);

std::optional<PersonRecord> readPerson(Store &store, qint64 code);
// By date of birth (resp. start), the rows without a date last.
QList<Child> readChildren(Store &store, qint64 code);
QList<HistoryEntry> readHistory(Store &store, qint64 code);

// Refuses what "Enregistrer" cannot store (title "Attention"): an empty name
// or first name, a working-time share outside 0,5..1, a number of leave days
// per month that is negative or not a number, a contract period ending
// before it begins, a history row whose end is before its start.
void checkPerson(const PersonRecord &person, const QList<HistoryEntry> &history = {});

// The rows "Enregistrer" writes: the person's columns of `Personnel`, the
// children, the schools attended. Their version guards a save against a
// change made meanwhile by another workstation.
RecordRows personRecordRows(qint64 code);
// Reads the person with its lists and returns their version (see
// store/optimistic.h); `person` is empty for an unknown code.
RecordVersion readPersonRecord(Store &store, qint64 code, std::optional<PersonRecord> &person, QList<Child> &children,
                               QList<HistoryEntry> &history);

// Saves an existing person with its children and history (which replace the
// stored lists), as one piece of work. `Temp` receives "A". When the person
// no longer works on Saturdays, the Saturday activities of the fixed weekly
// planning go. With the `version` read by readPersonRecord(), a record that
// another workstation changed meanwhile is refused (RecordChanged, nothing
// written); `version` then follows the save.
void savePerson(Store &store, const PersonRecord &person, const QList<Child> &children,
                const QList<HistoryEntry> &history, RecordVersion *version = nullptr);

// The first save of a new person, as one piece of work: the row, its lists,
// the public holidays of its contract period (unless holidays count the real
// length of the day for the person's tenure: those are created from the
// planning later, by "Créer les jours fériés"), and the permanence days of
// its category's models within the period. Returns the new `Code personnel`,
// also written into person.code.
qint64 createPerson(Store &store, PersonRecord &person, const QList<Child> &children = {},
                    const QList<HistoryEntry> &history = {});

// Every person, inactive ones included.
int personCount(Store &store);

// Deletes the person and every row that belongs to the person (plannings,
// days, absences, lists, actual hours). Refused while the person is the only
// one (Refusal, title "Suppression de personne").
void deletePerson(Store &store, qint64 code);

// ---------------------------------------------------------------------------
// Creation.

// The settings of `Constantes` the record reads.
struct StaffSettings {
    float dureeAnnuel = 1607;
    bool samediTravaille = true;
    float heureLibre = 0;
    QString libelleLibre;
    bool communLibre = true;             // false: the adjustment is the same for all, not typed per person
    bool assistantCreationPersonne = true;
    bool affichePersonneInactive = true;
    static StaffSettings load(Store &store);
};

// The values a new person starts from (the staff view's `Creation_*`).
struct CreationValues {
    QString civilite = QStringLiteral("M.");
    QString nom = QStringLiteral(" ");
    QString prenom = QStringLiteral(" ");
    float dureeJourContractuel = 7;
    bool titulaire = true;
    float totalTempsTravailAnnuel = 0;
    float totalHeureTheorique = 0;
    QDate debut;
    QDate fin;
    double quotite = 1;
    std::optional<qint64> grade;
    std::optional<qint64> categorie;
    float nbreJourCongeMois = 2.5f;
    bool fromWizard = false; // saved at once
};

// A choice of a list: its key and its name.
struct Choice {
    qint64 key = 0;
    QString name;
};
// Ranks by `Libellé emploi`.
QList<Choice> grades(Store &store);
// Staff categories by `Nom`.
QList<Choice> categories(Store &store);
// The categories whose staff the current user may change ("Ecriture"); all
// of them when no login is required.
QList<Choice> writableCategories(Store &store, const SharedValues &values = shared());

// A direct creation: a man with blank names, tenured, full time, the annual
// hours of the settings, the school year beginning in September of
// `schoolYear`, the first rank and the first category the user may change.
CreationValues directCreationValues(Store &store, int schoolYear, const SharedValues &values = shared());

// The record of a person about to be created from those values.
PersonRecord blankPerson(const CreationValues &creation, const StaffSettings &settings);

// ---------------------------------------------------------------------------
// The list of staff (`Recherche_personne`) and the choosers of persons.

struct PersonListRow {
    qint64 code = 0;
    QString civilite;
    QString nom;
    QString prenom;
    QDate debut;
    QDate fin;
    QString employeur;
    QString libelleEmploi;
};

struct PersonListOptions {
    // Names that begin with this text, accents and case aside; every person
    // when empty. The text is compared as it is: "%", "_" and "\" are plain
    // characters.
    QString startOfName;
    // False: only the persons whose contract period holds `today` (an empty
    // bound sets no limit on its side).
    bool showInactive = true;
    QDate today = QDate::currentDate();
};

// The persons the current user may see (the categories with "Lecture" or
// "Ecriture" when the login is in force), by name and first name.
QList<PersonListRow> listPersons(Store &store, const PersonListOptions &options,
                                 const SharedValues &values = shared());

// For the choosers of another person (copies from a colleague): every person
// the user may see, active or not.
QList<PersonListRow> visiblePersons(Store &store, const SharedValues &values = shared());

} // namespace calvenor::staff
