// The staff view `Personnel` (" Gestion du personnel"): one staff member at
// a time, in eight tabs from the identity record to the annual planning and
// the job description. It is the hub of the person's planning: it owns the
// StaffHub that the planning tabs and the dialogs share (the current person,
// the user's right, `Etat_jour`, `Date_jour`, `Rafraichir_planning` ...).
//
// The record's fields are written by "Enregistrer" only: typing, changing
// tabs or closing never writes. A person whose category carries "Lecture"
// for the user is shown read-only. The view is a single instance: opening
// another person closes it first.
#pragma once

#include "staff/personnel.h"
#include "tracking/absences.h"

#include <QWidget>

#include <array>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QMdiArea;
class QPlainTextEdit;
class QPushButton;
class QStandardItemModel;
class QTabWidget;
class QTableView;
class QTimeEdit;

namespace calvenor {
class HoursLineEdit;
class Store;
}

namespace calvenor::staff {

class AnnualPlanningView;
class DateField;
class StaffHub;

// "Gestion du personnel": the list of staff (`Recherche_personne`), after the
// rights gate. Opens as a child window of `area`, or as a window of its own
// without one.
void openStaffView(QMdiArea *area, Store &store);

// Opens the staff view on a person (closing the one that is open: null when
// the user keeps it, or when the user may not see the person).
class PersonnelView;
PersonnelView *openPersonnel(QMdiArea *area, Store &store, qint64 code);
// Opens the staff view on a new person; a person from the wizard is saved at once.
PersonnelView *openPersonCreation(QMdiArea *area, Store &store, const CreationValues &values);
// "Ajouter une personne": the wizard when the settings ask for it, the direct
// creation otherwise. True when a staff view opened.
bool startPersonCreation(QMdiArea *area, Store &store, QWidget *dialogParent = nullptr);

class PersonnelView : public QWidget {
    Q_OBJECT
public:
    enum Tab { EtatCivil = 0, Emploi, HoraireHebdomadaire, Absence, Formation, HoraireAnnuel, Sante, FicheDePoste };

    // A person of the database.
    PersonnelView(Store &store, QMdiArea *area, qint64 code, QWidget *parent = nullptr);
    // A new person, not stored until "Enregistrer".
    PersonnelView(Store &store, QMdiArea *area, const CreationValues &creation, QWidget *parent = nullptr);
    ~PersonnelView() override;

    StaffHub &hub() { return *m_hub; }
    QTabWidget *tabs() const { return m_tabs; }

    // The new-person flag: from the creation of the blank person to its first save.
    bool isCreating() const { return m_creating; }
    // "Lecture" on the person's category.
    bool isReadOnly() const { return m_readOnly; }
    // Something was changed since the person was read or saved.
    bool isModified() const { return m_modified; }
    // The person as the controls hold it.
    PersonRecord record() const;
    QList<Child> children() const;
    QList<HistoryEntry> history() const;

public Q_SLOTS:
    // Writes the record. False when nothing was written.
    bool Enregistrer();
    // Deletes the person after two confirmations; closes the view.
    bool Supprimer();
    // "&Ajouter": a new person.
    void Ajouter();
    // "Choisir une autre personne": closes the view and opens the list.
    void Choisir_autre_personne();
    // Fills the frame "Calcul des heures théoriques"; with `recompute` the
    // theoretical hours are computed again from the contract fields,
    // otherwise the saved ones are shown.
    void Affiche_duree(bool recompute);

    // Commands of the tabs "Absence" and "Formation".
    void Saisir_autorisation();
    void Modifier_autorisation();
    void Supprimer_autorisation();
    void Imprimer_autorisation();
    void Saisir_absence();
    void Modifier_absence();
    void Supprimer_absence();
    void Saisir_formation();
    void Modifier_formation();
    void Supprimer_formation();

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    void build();
    QWidget *buildIdentityTab();
    QWidget *buildJobTab();
    QWidget *buildAbsenceTab();
    QWidget *buildTrainingTab();
    QWidget *buildPlanningTab();
    QWidget *buildHealthTab();
    QGroupBox *buildPeriodBox(tracking::PeriodKind kind, const QString &title, QWidget *parent);

    // Reads the person and shows it.
    bool load(qint64 code);
    void display(const PersonRecord &person);
    void fillChoices();
    void applyRights();
    void updateTitle();
    void setCreationMode(bool creating);
    void refreshPeriods(tracking::PeriodKind kind);
    void refreshAllPeriods();
    qint64 selectedPeriod(tracking::PeriodKind kind) const;
    void newPeriod(tracking::PeriodKind kind);
    void editPeriodRow(tracking::PeriodKind kind);
    void deletePeriodRow(tracking::PeriodKind kind);
    void afterPeriodDialog(tracking::PeriodKind kind);
    void contractChanged();
    void markModified();
    void markPlanningChanged();
    void updateStayLength(int row);
    void track(QWidget *input, bool planningField = false);

    Store &m_store;
    QMdiArea *m_area;
    StaffHub *m_hub;
    StaffSettings m_settings;
    PersonRecord m_record;    // as read or last saved
    RecordVersion m_version;  // of the record as read or last saved: guards "Enregistrer"
    CreationValues m_creation; // the `Creation_*` values
    bool m_loading = true;
    bool m_saving = false;
    bool m_creating = false;
    bool m_readOnly = false;
    bool m_modified = false;
    bool m_annualHoursTyped = false;
    QList<QWidget *> m_inputs;

    QTabWidget *m_tabs = nullptr;
    // Etat-civil
    QComboBox *m_civility = nullptr;
    QLineEdit *m_nom = nullptr;
    QLineEdit *m_prenom = nullptr;
    DateField *m_birth = nullptr;
    QLineEdit *m_insee = nullptr;
    QLineEdit *m_address1 = nullptr;
    QLineEdit *m_address2 = nullptr;
    QLineEdit *m_postcode = nullptr;
    QLineEdit *m_town = nullptr;
    QLineEdit *m_phone = nullptr;
    QLineEdit *m_mobile = nullptr;
    QCheckBox *m_redList = nullptr;
    QComboBox *m_family = nullptr;
    QLineEdit *m_partnerJob = nullptr;
    QPlainTextEdit *m_comment = nullptr;
    QGroupBox *m_childrenBox = nullptr;
    QStandardItemModel *m_childrenModel = nullptr;
    QTableView *m_childrenTable = nullptr;
    QList<QPushButton *> m_childrenButtons;
    // Emploi et statut
    QComboBox *m_employer = nullptr;
    QLineEdit *m_diploma = nullptr;
    DateField *m_tenureDate = nullptr;
    DateField *m_schoolDate = nullptr;
    QComboBox *m_grade = nullptr;
    QLineEdit *m_function = nullptr;
    QLineEdit *m_numen = nullptr;
    QLineEdit *m_echelon = nullptr;
    QLineEdit *m_lastMark = nullptr;
    QLineEdit *m_previousPost = nullptr;
    QCheckBox *m_aptitude = nullptr;
    QCheckBox *m_promotion = nullptr;
    QComboBox *m_category = nullptr;
    QStandardItemModel *m_historyModel = nullptr;
    QTableView *m_historyTable = nullptr;
    QList<QPushButton *> m_historyButtons;
    // Calcul des heures théoriques
    QCheckBox *m_tenured = nullptr;
    DateField *m_start = nullptr;
    DateField *m_end = nullptr;
    QLabel *m_dayLabel = nullptr;
    HoursLineEdit *m_annualHours = nullptr;
    QTimeEdit *m_dayLength = nullptr;
    QComboBox *m_share = nullptr;
    HoursLineEdit *m_theoretical = nullptr;
    QLabel *m_leaveDaysLabel = nullptr;
    QLineEdit *m_leaveDays = nullptr;
    QLabel *m_leaveHoursLabel = nullptr;
    HoursLineEdit *m_leaveHours = nullptr;
    QLabel *m_toWorkLabel = nullptr;
    HoursLineEdit *m_toWork = nullptr;
    // Paramètres de l'emploi du temps
    QCheckBox *m_fixedHours = nullptr;
    QCheckBox *m_saturday = nullptr;
    QCheckBox *m_onCall = nullptr;
    QCheckBox *m_night = nullptr;
    // The person's adjustment: its label here, its hours under the annual planning.
    QLineEdit *m_freeLabel = nullptr;
    AnnualPlanningView *m_planning = nullptr;
    // Santé et sécurité
    DateField *m_medical = nullptr;
    QLineEdit *m_accident = nullptr;
    // Absence, Formation
    std::array<QStandardItemModel *, 3> m_periodModels{};
    std::array<QTableView *, 3> m_periodTables{};
    QList<QPushButton *> m_periodCommands;
    QPushButton *m_printAuthorisation = nullptr;
    // Buttons under the tabs
    QPushButton *m_add = nullptr;
    QPushButton *m_delete = nullptr;
    QPushButton *m_save = nullptr;
};

} // namespace calvenor::staff
