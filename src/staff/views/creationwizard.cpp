/*
 * A modal dialog that gathers a new person's identity, rank, category and contract, and shows
 * their theoretical hours as the inputs change. Every contract control leads to recompute, which
 * reads the day length, share, annual hours and dates, calls Calcul_heures_annuelle_theorique and
 * keeps R0 in m_hours. periodChanged fills the dates for a calendar or school year, and enables
 * them only for a user-defined period. Creer_personne checks the inputs, computes once more and
 * accepts the dialog. values() then packs the controls into CreationValues.
 */
#include "staff/views/creationwizard.h"

#include "calendar/theoretical.h"
#include "store/timevalues.h"
#include "shell/settings.h"
#include "widgets/settingswidgets.h"
#include "widgets/viewsupport.h"
#include "store/errors.h"
#include "store/store.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTimeEdit>
#include <QVBoxLayout>

namespace calvenor::staff {

namespace {
// Used both as the dialog's object name and as the module name in error reports.
const QString kModule = QStringLiteral("Assistant_creation_personne");

// Dates are shown as day/month/year with a popup calendar.
QDateEdit *dateBox(const QString &name, QWidget *parent)
{
    auto *edit = new QDateEdit(parent);
    edit->setObjectName(name);
    edit->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
    edit->setCalendarPopup(true);
    return edit;
}
} // namespace

CreationWizard::CreationWizard(Store &store, int schoolYear, QWidget *parent)
    : QDialog(parent), m_store(store), m_schoolYear(schoolYear)
{
    setObjectName(kModule);
    setWindowTitle(tr("Création d'une personne"));
    setModal(true);

    auto *intro = new QLabel(tr("Vous êtes sur le point de créer une nouvelle personne, pour cela le logiciel a besoin "
                                "de quelques informations importantes. Veuillez remplir les champs ci-dessous et cliquez "
                                "sur le bouton \"Créer la personne\"."),
                             this);
    intro->setWordWrap(true);

    // Etat-civil
    auto *identity = new QGroupBox(tr("Etat-civil"), this);
    m_civility = new QComboBox(identity);
    m_civility->setObjectName(QStringLiteral("Civilite"));
    m_civility->addItems(civilities());
    // The combo is not editable, so this selects "Mme" only if civilities() contains it; otherwise
    // the current item stays as it is.
    m_civility->setCurrentText(QStringLiteral("Mme"));
    m_nom = new QLineEdit(identity);
    m_nom->setObjectName(QStringLiteral("Nom"));
    m_nom->setMaxLength(50);
    m_prenom = new QLineEdit(identity);
    m_prenom->setObjectName(QStringLiteral("Prenom"));
    m_prenom->setMaxLength(50);
    auto *identityForm = new QFormLayout(identity);
    identityForm->addRow(tr("Civilité:"), m_civility);
    identityForm->addRow(tr("Nom:"), m_nom);
    identityForm->addRow(tr("Prénom:"), m_prenom);

    // Emploi et statut
    auto *job = new QGroupBox(tr("Emploi  et Statut"), this);
    m_grade = new QComboBox(job);
    m_grade->setObjectName(QStringLiteral("Grade"));
    m_category = new QComboBox(job);
    m_category->setObjectName(QStringLiteral("Categorie"));
    // A failed read is reported and the dialog still opens. The combos may then be empty or only
    // partly filled.
    try {
        for (const Choice &g : grades(store))
            m_grade->addItem(g.name, g.key);
        for (const Choice &c : writableCategories(store))
            m_category->addItem(c.name, c.key);
    } catch (const StoreError &e) {
        ErrorReporter::report(e, QStringLiteral("Form_Load"), kModule);
    }
    fitComboToContents(m_grade);
    fitComboToContents(m_category);
    auto *jobForm = new QFormLayout(job);
    jobForm->addRow(tr("Grade:"), m_grade);
    jobForm->addRow(tr("Catégorie de personnel:"), m_category);

    // Calcul des heures théoriques
    auto *hours = new QGroupBox(tr("Calcul des heures théoriques"), this);
    // Checked by default, so the day-length row starts hidden (see tenureChanged).
    m_tenured = new QCheckBox(hours);
    m_tenured->setObjectName(QStringLiteral("Check_titulaire"));
    m_tenured->setChecked(true);
    m_dayLabel = new QLabel(tr("Durée de la journée:"), hours);
    m_day = new QTimeEdit(QTime(7, 0), hours);
    m_day->setObjectName(QStringLiteral("Duree_journee"));
    m_day->setDisplayFormat(QStringLiteral("HH:mm"));
    m_period = new QComboBox(hours);
    m_period->setObjectName(QStringLiteral("Periode"));
    m_period->addItems({tr("Année civile"), tr("Année scolaire"), tr("Définie par l'utilisateur")});
    m_start = dateBox(QStringLiteral("Date_debut"), hours);
    m_end = dateBox(QStringLiteral("Date_fin"), hours);
    m_annual = new HoursLineEdit(false, hours);
    m_annual->setObjectName(QStringLiteral("Total_temps_travail_annuel"));
    m_share = new QComboBox(hours);
    m_share->setObjectName(QStringLiteral("Quotite"));
    // The share combo is editable, but typed values are not added to the list. The value is always
    // read from its text through readShare.
    m_share->setEditable(true);
    m_share->setInsertPolicy(QComboBox::NoInsert);
    m_share->addItems(workingTimeShares());
    m_share->setCurrentText(QStringLiteral("1"));
    m_result = new QLabel(hours);
    m_result->setObjectName(QStringLiteral("Resultat"));
    QFont bold = m_result->font();
    bold.setBold(true);
    m_result->setFont(bold);

    auto *grid = new QGridLayout(hours);
    int row = 0;
    grid->addWidget(new QLabel(tr("Titulaire:"), hours), row, 0);
    grid->addWidget(m_tenured, row++, 1);
    grid->addWidget(m_dayLabel, row, 0);
    grid->addWidget(m_day, row++, 1);
    grid->addWidget(new QLabel(tr("Période de calcul:"), hours), row, 0);
    grid->addWidget(m_period, row++, 1, 1, 3);
    grid->addWidget(new QLabel(tr("Du:"), hours), row, 0);
    auto *dates = new QHBoxLayout;
    dates->addWidget(m_start);
    dates->addWidget(new QLabel(tr("au:"), hours));
    dates->addWidget(m_end);
    dates->addStretch(1);
    grid->addLayout(dates, row++, 1, 1, 3);
    grid->addWidget(new QLabel(tr("Heures théorique annuelle pour un plein temps:"), hours), row, 0);
    grid->addWidget(m_annual, row++, 1);
    grid->addWidget(new QLabel(tr("Quotité:"), hours), row, 0);
    grid->addWidget(m_share, row++, 1);
    grid->addWidget(new QLabel(tr("Nombre d'heure théorique à réaliser:"), hours), row, 0);
    grid->addWidget(m_result, row++, 1);
    grid->setColumnStretch(3, 1);

    auto *create = new QPushButton(tr("Créer la personne"), this);
    create->setObjectName(QStringLiteral("Creer_personne"));
    create->setDefault(true);
    auto *close = new QPushButton(tr("Fermer"), this);
    close->setObjectName(QStringLiteral("Fermer"));
    close->setAutoDefault(false);
    connect(create, &QPushButton::clicked, this, &CreationWizard::Creer_personne);
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    // Set only once, here: without any writable category the person cannot be created from this
    // dialog.
    create->setEnabled(m_category->count() > 0);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(create);
    buttons->addWidget(close);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(intro);
    layout->addWidget(identity);
    layout->addWidget(job);
    layout->addWidget(hours);
    layout->addLayout(buttons);

    // 1607 hours is kept when the staff settings cannot be loaded.
    float annual = 1607;
    try {
        annual = StaffSettings::load(store).dureeAnnuel;
    } catch (const StoreError &e) {
        ErrorReporter::report(e, QStringLiteral("Form_Load"), kModule);
    }
    m_annual->setHours(annual);
    // The period and tenure signals are connected only after this, so both handlers are called
    // directly once to set up the dates and visibility.
    m_period->setCurrentIndex(1); // "Année scolaire"
    periodChanged(1);
    tenureChanged();

    connect(m_period, &QComboBox::currentIndexChanged, this, &CreationWizard::periodChanged);
    connect(m_tenured, &QCheckBox::toggled, this, &CreationWizard::tenureChanged);
    connect(m_day, &QTimeEdit::timeChanged, this, &CreationWizard::recompute);
    connect(m_start, &QDateEdit::dateChanged, this, &CreationWizard::recompute);
    connect(m_end, &QDateEdit::dateChanged, this, &CreationWizard::recompute);
    connect(m_annual, &QLineEdit::editingFinished, this, &CreationWizard::recompute);
    connect(m_share, &QComboBox::currentTextChanged, this, &CreationWizard::recompute);
    // A typed dot becomes a comma and the cursor stays in place, so "0.8" shows as "0,8". setText
    // does not emit textEdited, so this does not call itself again; the text change still triggers
    // recompute.
    connect(m_share->lineEdit(), &QLineEdit::textEdited, this, [this](const QString &text) {
        if (text.contains(QLatin1Char('.'))) {
            const int pos = m_share->lineEdit()->cursorPosition();
            m_share->lineEdit()->setText(QString(text).replace(QLatin1Char('.'), QLatin1Char(',')));
            m_share->lineEdit()->setCursorPosition(pos);
        }
    });
    recompute();
}

// The signal blockers stop each setDate from calling recompute; one recompute runs at the end.
// Index 0 gives 1 January to 31 December of the current year. Index 1 with schoolYear 2024 gives
// 01/09/2024 to 31/08/2025. Index 2 keeps the dates as they are and lets the user edit them.
void CreationWizard::periodChanged(int index)
{
    const QDate today = QDate::currentDate();
    const QSignalBlocker b1(m_start);
    const QSignalBlocker b2(m_end);
    if (index == 0) {
        m_start->setDate(QDate(today.year(), 1, 1));
        m_end->setDate(QDate(today.year(), 12, 31));
    } else if (index == 1) {
        m_start->setDate(QDate(m_schoolYear, 9, 1));
        m_end->setDate(QDate(m_schoolYear + 1, 8, 31));
    }
    const bool free = index == 2;
    m_start->setEnabled(free);
    m_end->setEnabled(free);
    recompute();
}

void CreationWizard::tenureChanged()
{
    const bool tenured = m_tenured->isChecked();
    // The contract day length is asked for only when the person is not tenured.
    m_dayLabel->setVisible(!tenured);
    m_day->setVisible(!tenured);
    recompute();
}

void CreationWizard::recompute()
{
    // The day length reaches Heure_to_decimal through its "HH:mm" text. A share that cannot be
    // read counts as 0 here. The final 2.5 is the same monthly leave figure that values() stores.
    const float D = Heure_to_decimal(m_day->time().toString(QStringLiteral("HH:mm")));
    const double Q = readShare(m_share->currentText()).value_or(0.0);
    const calendar::TheoreticalHours r = calendar::Calcul_heures_annuelle_theorique(
        m_tenured->isChecked(), D, float(Q), m_annual->hours(), m_start->date(), m_end->date(), 2.5f);
    m_hours = r.R0;
    m_result->setText(normaliseHoursText(Decimal_to_heure(r.R0)));
}

// Checks run in this order: name, first name, share, dates. Each failure warns, puts focus on the
// field, returns false and leaves the dialog open. The share must be between 0.5 and 1, with a
// 1e-6 tolerance so rounding on a read value does not reject the bounds.
bool CreationWizard::Creer_personne()
{
    if (m_nom->text().trimmed().isEmpty()) {
        warn(this, tr("Attention"), tr("Le nom ne peut pas être vide !"));
        m_nom->setFocus();
        return false;
    }
    if (m_prenom->text().trimmed().isEmpty()) {
        warn(this, tr("Attention"), tr("Le prénom ne peut pas être vide !"));
        m_prenom->setFocus();
        return false;
    }
    const std::optional<double> share = readShare(m_share->currentText());
    if (!share || *share < 0.5 - 1e-6 || *share > 1.0 + 1e-6) {
        warn(this, tr("Attention"), tr("La quotité doit être comprise entre 0,5 et 1."));
        m_share->setFocus();
        return false;
    }
    if (m_end->date() < m_start->date()) {
        warn(this, tr("Attention"),
                             tr("La date de fin de la période de calcul ne peut pas être antérieure à la date de début !"));
        m_end->setFocus();
        return false;
    }
    // Computes again so m_hours matches the controls exactly as they are when the dialog is
    // accepted.
    recompute();
    accept();
    return true;
}

// Unlike recompute, a share that cannot be read falls back to 1.0 here. The names are stored as
// typed, untrimmed. Grade and category stay at their defaults when their combo has nothing
// selected.
CreationValues CreationWizard::values() const
{
    CreationValues c;
    c.civilite = m_civility->currentText();
    c.nom = m_nom->text();
    c.prenom = m_prenom->text();
    c.dureeJourContractuel = Heure_to_decimal(m_day->time().toString(QStringLiteral("HH:mm")));
    c.titulaire = m_tenured->isChecked();
    c.totalTempsTravailAnnuel = m_annual->hours();
    c.totalHeureTheorique = m_hours;
    c.debut = m_start->date();
    c.fin = m_end->date();
    c.quotite = readShare(m_share->currentText()).value_or(1.0);
    if (m_grade->currentIndex() >= 0)
        c.grade = m_grade->currentData().toLongLong();
    if (m_category->currentIndex() >= 0)
        c.categorie = m_category->currentData().toLongLong();
    c.nbreJourCongeMois = 2.5f;
    c.fromWizard = true;
    return c;
}

} // namespace calvenor::staff
