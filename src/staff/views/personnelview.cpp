/*
 * Implements the staff record window and the functions that open it. openStaffView passes the
 * rights gate and then shows or reactivates the person search. openPersonnel and
 * openPersonCreation first close every open PersonnelView, which can ask about unsaved changes,
 * and startPersonCreation chooses between the wizard and direct creation values. A PersonnelView
 * builds all its tabs once; load, or the creation constructor, then fills the controls from a
 * PersonRecord. While code rather than the user changes the controls, m_loading and m_saving keep
 * the change handlers that track connects from marking anything. Enregistrer rebuilds the record
 * with record, children and history, checks it, and creates it or saves it against the version
 * read by load. The StaffHub that the view owns carries the current person, the write right and
 * the Rafraichir_planning flag between the view, the period dialogs and the planning tabs.
 */
#include "staff/views/personnelview.h"

#include "store/timevalues.h"
#include "shell/reportrequest.h"
#include "widgets/workspace.h"
#include "shell/rights.h"
#include "shell/settings.h"
#include "shell/sharedvalues.h"
#include "shell/views/rightsgate.h"
#include "widgets/settingswidgets.h"
#include "widgets/viewsupport.h"
#include "staff/authorisationform.h"
#include "staff/hourcount.h"
#include "staff/views/annualplanningview.h"
#include "staff/views/creationwizard.h"
#include "staff/views/jobdescriptionviews.h"
#include "staff/views/perioddialog.h"
#include "staff/views/personsearchview.h"
#include "staff/views/recordwidgets.h"
#include "staff/views/staffhub.h"
#include "staff/views/weeklyplanningview.h"
#include "store/errors.h"
#include "store/store.h"

#include <QApplication>
#include <algorithm>
#include <cmath>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QStandardItemModel>
#include <QTabWidget>
#include <QTableView>
#include <QTimeEdit>
#include <QVBoxLayout>

namespace calvenor::staff {

using tracking::PeriodKind;

namespace {

// Object name of the view and the module name passed with every error report in this file.
const QString kModule = QStringLiteral("Personnel");

// Turns a period kind into the index of m_periodModels, m_periodTables and the table names in
// buildPeriodBox, so the order of those names has to follow the enum's values.
int index(PeriodKind kind)
{
    return int(kind);
}

// Translates in the view's context for the free functions here, which have no tr of their own.
QString trv(const char *text)
{
    return QCoreApplication::translate("calvenor::staff::PersonnelView", text);
}

QLineEdit *textBox(const QString &name, int maxLength, QWidget *parent)
{
    auto *edit = new QLineEdit(parent);
    edit->setObjectName(name);
    edit->setMaxLength(maxLength);
    return edit;
}

DateField *dateField(const QString &name, QWidget *parent)
{
    auto *field = new DateField(parent);
    field->setObjectName(name);
    return field;
}

QCheckBox *checkBox(const QString &name, const QString &caption, QWidget *parent)
{
    auto *box = new QCheckBox(caption, parent);
    box->setObjectName(name);
    return box;
}

QPushButton *button(const QString &name, const QString &caption, QWidget *parent)
{
    auto *b = new QPushButton(caption, parent);
    b->setObjectName(name);
    b->setAutoDefault(false);
    return b;
}

// A read-only-by-default grid with whole-row single selection and rows 8 pixels taller than the
// font; callers switch edit triggers on where cells may be typed into.
QTableView *grid(const QString &name, QStandardItemModel *model, QWidget *parent)
{
    auto *table = new QTableView(parent);
    table->setObjectName(name);
    table->setModel(model);
    table->setSelectionBehavior(QAbstractItemView::SelectRows);
    table->setSelectionMode(QAbstractItemView::SingleSelection);
    table->setAlternatingRowColors(true);
    table->verticalHeader()->hide();
    table->verticalHeader()->setDefaultSectionSize(table->fontMetrics().height() + 8);
    table->horizontalHeader()->setStretchLastSection(true);
    return table;
}

// Puts a form page in a frameless scroll area. With widgetResizable set, the page fills the tab's
// width and scrolls only when it is taller than the tab.
QScrollArea *scrolled(QWidget *page)
{
    auto *area = new QScrollArea;
    area->setWidget(page);
    area->setWidgetResizable(true);
    area->setFrameShape(QFrame::NoFrame);
    return area;
}

QStandardItem *readOnlyCell(const QString &text)
{
    auto *item = new QStandardItem(text);
    item->setEditable(false);
    return item;
}

// An invalid date and time gives an empty cell rather than a placeholder text.
QString dateTimeText(const QDateTime &dt)
{
    return dt.isValid() ? dt.toString(QStringLiteral("dd/MM/yyyy HH:mm")) : QString();
}

// Goes through the "HH:mm" text, so seconds are ignored: 07:30:59 becomes the same value as 07:30.
float timeToHours(const QTime &t)
{
    return Heure_to_decimal(t.toString(QStringLiteral("HH:mm")));
}

// Rounds the hours to whole minutes and clamps them to 0..1439. Example: 7.5 gives 450 minutes and
// so 07:30; 25 is clamped to 23:59, and a negative value to 00:00.
QTime hoursToTime(float hours)
{
    const int minutes = qBound(0, int(std::lround(hours * 60.0)), 23 * 60 + 59);
    return QTime(minutes / 60, minutes % 60);
}

void selectKey(QComboBox *box, const std::optional<qint64> &key)
{
    // No key clears the selection to index -1, and findData also gives -1 for a key the list does
    // not hold.
    box->setCurrentIndex(key ? box->findData(*key) : -1);
}

std::optional<qint64> currentKey(const QComboBox *box)
{
    // With no item selected the result is nullopt, which record stores as an empty grade or
    // category.
    if (box->currentIndex() < 0)
        return std::nullopt;
    return box->currentData().toLongLong();
}

// Puts the typed share or number in the workstation's form: a full stop
// becomes the decimal separator.
void decimalCommaOnTyping(QLineEdit *edit)
{
    // Only textEdited, which user typing raises, is handled, so setText from display is not
    // converted, and the setText here raises no new textEdited. The full stop becomes the first
    // character of Separateur_decimal, or a comma when that is empty: "0.8" becomes "0,8". Each
    // full stop is swapped for one character, so the length is unchanged and the cursor can be put
    // back where it was.
    QObject::connect(edit, &QLineEdit::textEdited, edit, [edit](const QString &text) {
        if (!text.contains(QLatin1Char('.')))
            return;
        const int pos = edit->cursorPosition();
        edit->setText(QString(text).replace(QLatin1Char('.'), shared().Separateur_decimal.isEmpty()
                                                                   ? QChar(QLatin1Char(','))
                                                                   : shared().Separateur_decimal.at(0)));
        edit->setCursorPosition(pos);
    });
}

// The open staff views (one at most).
QList<PersonnelView *> openViews(QMdiArea *area)
{
    // Inside an MDI area the sub-windows are searched; without one, the visible top-level widgets
    // are searched instead.
    QList<PersonnelView *> views;
    if (area) {
        for (QMdiSubWindow *w : area->subWindowList())
            if (auto *v = qobject_cast<PersonnelView *>(w->widget()))
                views << v;
    } else {
        for (QWidget *w : QApplication::topLevelWidgets())
            if (auto *v = qobject_cast<PersonnelView *>(w); v && v->isVisible())
                views << v;
    }
    return views;
}

// Closes the open staff view; false when the user keeps it open.
bool closeOpenViews(QMdiArea *area)
{
    // Each view is closed through its sub-window when it has one. closeEvent can refuse, and then
    // the loop stops and reports false, so the caller opens nothing.
    for (PersonnelView *v : openViews(area)) {
        QWidget *window = qobject_cast<QMdiSubWindow *>(v->parentWidget());
        if (!window)
            window = v;
        if (!window->close())
            return false;
    }
    return true;
}

// WA_DeleteOnClose goes on the sub-window, or on the view itself when there is no area, so closing
// either one destroys the view. keepInsideArea runs after the sub-window has its size and is
// shown.
template <typename View>
View *showView(QMdiArea *area, View *view, const QSize &size)
{
    if (area) {
        QMdiSubWindow *sub = area->addSubWindow(view);
        sub->setAttribute(Qt::WA_DeleteOnClose);
        sub->resize(size);
        sub->show();
        keepInsideArea(sub);
        area->setActiveSubWindow(sub);
    } else {
        view->setAttribute(Qt::WA_DeleteOnClose);
        view->resize(size);
        view->show();
    }
    return view;
}

const QSize kPersonnelSize(1060, 720);

} // namespace

// ---------------------------------------------------------------------------
// Opening.

void openStaffView(QMdiArea *area, Store &store)
{
    // The rights gate comes first. An existing search sub-window is reactivated and restored from
    // minimised, rather than a second one being opened.
    if (!passRightsGate(store, area ? area->window() : nullptr))
        return;
    if (area) {
        for (QMdiSubWindow *w : area->subWindowList()) {
            if (qobject_cast<PersonSearchView *>(w->widget())) {
                area->setActiveSubWindow(w);
                w->showNormal();
                return;
            }
        }
    }
    showView(area, new PersonSearchView(store, area), QSize(820, 520));
}

PersonnelView *openPersonnel(QMdiArea *area, Store &store, qint64 code)
{
    // A person of a category the user may not see is never shown.
    try {
        // A person without a category is checked as category 0. A read failure opens nothing, and
        // the user is not asked to close the current view.
        const std::optional<qint64> category = persons::personCategory(store, code);
        if (rightsApply() && !canRead(store, category.value_or(0))) {
            QMessageBox::warning(area ? area->window() : nullptr, trv("Pas d'autorisation"),
                                 trv("Vous n'avez aucun droit sur la catégorie de personnel de cette personne."));
            return nullptr;
        }
    } catch (const StoreError &e) {
        ErrorReporter::report(e, QStringLiteral("Form_Load"), kModule);
        return nullptr;
    }
    // Only one staff view stays open: the current one closes first, and if it refuses, because the
    // user keeps unsaved changes, the new person is not shown.
    if (!closeOpenViews(area))
        return nullptr;
    return showView(area, new PersonnelView(store, area, code), kPersonnelSize);
}

PersonnelView *openPersonCreation(QMdiArea *area, Store &store, const CreationValues &values)
{
    if (!closeOpenViews(area))
        return nullptr;
    auto *view = showView(area, new PersonnelView(store, area, values), kPersonnelSize);
    // Wizard values are stored at once through Enregistrer; direct creation values stay on screen,
    // unsaved, until the user clicks "Enregistrer".
    if (values.fromWizard)
        view->Enregistrer();
    return view;
}

bool startPersonCreation(QMdiArea *area, Store &store, QWidget *dialogParent)
{
    StaffSettings settings;
    try {
        // The creation path depends on these settings, so a read failure stops before anything
        // opens.
        settings = StaffSettings::load(store);
    } catch (const StoreError &e) {
        ErrorReporter::report(e, QStringLiteral("Ajouter_Click"), kModule);
        return false;
    }
    int schoolYear = shared().Annee_scolaire;
    // When no school year is set, one is taken from today, with the year starting in September:
    // October of year Y gives Y, and March of year Y gives Y - 1.
    if (schoolYear <= 0) {
        const QDate today = QDate::currentDate();
        schoolYear = today.month() >= 9 ? today.year() : today.year() - 1;
    }
    if (settings.assistantCreationPersonne) {
        // The wizard's parent is the given widget, or else the area's window, or else no parent at
        // all.
        CreationWizard wizard(store, schoolYear, dialogParent ? dialogParent : (area ? area->window() : nullptr));
        if (wizard.exec() != QDialog::Accepted)
            return false;
        return openPersonCreation(area, store, wizard.values()) != nullptr;
    }
    try {
        return openPersonCreation(area, store, directCreationValues(store, schoolYear)) != nullptr;
    } catch (const StoreError &e) {
        ErrorReporter::report(e, QStringLiteral("Ajouter_Click"), kModule);
        return false;
    }
}

// ---------------------------------------------------------------------------
// The view.

PersonnelView::PersonnelView(Store &store, QMdiArea *area, qint64 code, QWidget *parent)
    : QWidget(parent), m_store(store), m_area(area), m_hub(new StaffHub(store, this))
{
    // build has to run before load, because load fills the controls that build creates.
    build();
    load(code);
}

PersonnelView::PersonnelView(Store &store, QMdiArea *area, const CreationValues &creation, QWidget *parent)
    : QWidget(parent), m_store(store), m_area(area), m_hub(new StaffHub(store, this)), m_creation(creation)
{
    build();
    // The blank person: shown, not stored until the first "Enregistrer".
    m_loading = true;
    m_record = blankPerson(creation, m_settings);
    fillChoices();
    display(m_record);
    setCreationMode(true);
    // Person 0 marks a record that is not stored yet: newPeriod does nothing, and the print lambda
    // returns without printing.
    m_hub->setCurrentPerson(0);
    m_hub->setCanWrite(true);
    applyRights();
    updateTitle();
    // The hours frame from the creation values, computed again.
    Affiche_duree(true);
    m_loading = false;
    m_modified = false;
}

PersonnelView::~PersonnelView()
{
    // The tabs follow the hub: they go first, the hub (a child of the view) after them.
    delete m_tabs;
}

// Registers the input for applyRights and connects its user-change signal. A line edit is watched
// through textEdited, which setText does not raise. The other widgets' signals also fire on
// changes made by code, which the m_loading and m_saving tests in markModified filter out. With
// planningField set, a change also asks for the planning to be laid out again after the save. An
// input of a type not listed is registered but not connected.
void PersonnelView::track(QWidget *input, bool planningField)
{
    m_inputs << input;
    auto changed = [this, planningField] {
        markModified();
        if (planningField)
            markPlanningChanged();
    };
    if (auto *e = qobject_cast<QLineEdit *>(input))
        connect(e, &QLineEdit::textEdited, this, changed);
    else if (auto *c = qobject_cast<QComboBox *>(input)) {
        // The shown text, not the index: opening the list of an editable box
        // selects the item matching its text without changing anything.
        connect(c, &QComboBox::currentTextChanged, this, changed);
    } else if (auto *b = qobject_cast<QCheckBox *>(input))
        connect(b, &QCheckBox::toggled, this, changed);
    else if (auto *t = qobject_cast<QTimeEdit *>(input))
        connect(t, &QTimeEdit::timeChanged, this, changed);
    else if (auto *d = qobject_cast<QDateEdit *>(input))
        connect(d, &QDateEdit::dateChanged, this, changed);
    else if (auto *p = qobject_cast<QPlainTextEdit *>(input))
        connect(p, &QPlainTextEdit::textChanged, this, changed);
}

void PersonnelView::markModified()
{
    // Changes made by code during load or save do not count, so closeEvent asks only about edits
    // the user made.
    if (!m_loading && !m_saving)
        m_modified = true;
}

void PersonnelView::markPlanningChanged()
{
    // The flag is read and cleared by Enregistrer after a successful save.
    if (!m_loading && !m_saving)
        m_hub->Rafraichir_planning = true;
}

void PersonnelView::build()
{
    setObjectName(kModule);
    try {
        // On a read failure the error is reported and the view goes on with default settings.
        m_settings = StaffSettings::load(m_store);
    } catch (const StoreError &e) {
        ErrorReporter::report(e, QStringLiteral("Form_Load"), kModule);
    }

    // The tabs are added in a fixed order, and the tab indices EtatCivil, Emploi,
    // HoraireHebdomadaire and FicheDePoste are used against that order in setCreationMode and
    // Enregistrer.
    m_tabs = new QTabWidget(this);
    m_tabs->setObjectName(QStringLiteral("SSTab1"));
    m_tabs->addTab(scrolled(buildIdentityTab()), tr("Etat-Civil"));
    m_tabs->addTab(scrolled(buildJobTab()), tr(" Emploi et statut"));
    // The weekly planning of fixed-hours staff and the job description plug
    // into these two tabs.
    auto *weekly = new QWidget;
    weekly->setObjectName(QStringLiteral("Onglet_horaire_hebdomadaire"));
    auto *weeklyView = new WeeklyPlanningView(*m_hub, weekly);
    (new QVBoxLayout(weekly))->addWidget(weeklyView);
    weekly->layout()->setContentsMargins(0, 0, 0, 0);
    // Editing the weekly planning comment marks the record as modified, since Enregistrer also
    // saves that comment.
    connect(weeklyView, &WeeklyPlanningView::commentEdited, this, &PersonnelView::markModified);
    m_tabs->addTab(weekly, tr("Horaire hebdomadaire"));
    m_tabs->addTab(buildAbsenceTab(), tr("Absence"));
    m_tabs->addTab(buildTrainingTab(), tr("Formation"));
    m_tabs->addTab(buildPlanningTab(), tr("Horaire annuel et permanences"));
    m_tabs->addTab(scrolled(buildHealthTab()), tr("Santé et sécurité"));
    auto *job = new JobDescriptionTab(*m_hub);
    job->setObjectName(QStringLiteral("Onglet_fiche_de_poste"));
    m_tabs->addTab(job, tr("Fiche de poste"));
    // The weekly tab stays disabled until a loaded or saved record has horaireFixe set.
    m_tabs->setTabEnabled(HoraireHebdomadaire, false);

    auto *other = button(QStringLiteral("Choisir_autre_personne"), tr("Choisir une autre personne"), this);
    auto *print = button(QStringLiteral("Imprimer_dossier"), tr("Imprimer le dossier"), this);
    connect(print, &QPushButton::clicked, this, [this] {
        // The staff file of the person as stored.
        if (m_hub->currentPerson() <= 0)
            return;
        ReportSelection selection;
        selection.person = m_hub->currentPerson();
        openReport(m_store, 1, selection, {}, this);
    });
    m_add = button(QStringLiteral("Ajouter"), tr("&Ajouter"), this);
    m_delete = button(QStringLiteral("Supprimer"), tr("Supprimer"), this);
    m_save = button(QStringLiteral("Enregistrer"), tr("Enregistrer"), this);
    auto *close = button(QStringLiteral("Fermer"), tr("Fermer"), this);
    setCancelButton(this, close);
    connect(other, &QPushButton::clicked, this, &PersonnelView::Choisir_autre_personne);
    connect(m_add, &QPushButton::clicked, this, &PersonnelView::Ajouter);
    connect(m_delete, &QPushButton::clicked, this, &PersonnelView::Supprimer);
    connect(m_save, &QPushButton::clicked, this, &PersonnelView::Enregistrer);
    connect(close, &QPushButton::clicked, this, [this] { closeView(this); });

    auto *buttons = new QHBoxLayout;
    buttons->addWidget(other);
    buttons->addWidget(print);
    buttons->addStretch(1);
    buttons->addWidget(m_add);
    buttons->addWidget(m_delete);
    buttons->addWidget(m_save);
    buttons->addWidget(close);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_tabs, 1);
    layout->addLayout(buttons);

    // A Lecture-only user creates nobody.
    try {
        // Adding needs at least one writable category. On a read failure the button keeps its
        // enabled state.
        m_add->setEnabled(!writableCategories(m_store).isEmpty());
    } catch (const StoreError &e) {
        ErrorReporter::report(e, QStringLiteral("Form_Load"), kModule);
    }
}

QWidget *PersonnelView::buildIdentityTab()
{
    auto *page = new QWidget;
    auto *identity = new QGroupBox(tr("Etat-civil"), page);
    m_civility = new QComboBox(identity);
    m_civility->setObjectName(QStringLiteral("Civilite"));
    m_civility->addItems(civilities());
    m_nom = textBox(QStringLiteral("Nom"), 50, identity);
    m_prenom = textBox(QStringLiteral("Prenom"), 50, identity);
    m_birth = dateField(QStringLiteral("Date_naissance"), identity);
    m_insee = textBox(QStringLiteral("Insee"), 50, identity);
    m_address1 = textBox(QStringLiteral("Adresse1"), 100, identity);
    m_address2 = textBox(QStringLiteral("Adresse2"), 100, identity);
    m_postcode = textBox(QStringLiteral("Code_postal"), 10, identity);
    m_postcode->setMaximumWidth(90);
    m_town = textBox(QStringLiteral("Ville"), 50, identity);
    m_phone = textBox(QStringLiteral("Telephone"), 20, identity);
    m_mobile = textBox(QStringLiteral("Portable"), 20, identity);
    m_redList = checkBox(QStringLiteral("Liste_rouge"), tr("Liste rouge"), identity);
    auto *town = new QHBoxLayout;
    town->addWidget(m_postcode);
    town->addWidget(m_town, 1);
    auto *phones = new QHBoxLayout;
    phones->addWidget(m_phone, 1);
    phones->addWidget(new QLabel(tr("Portable:"), identity));
    phones->addWidget(m_mobile, 1);
    auto *identityForm = new QFormLayout(identity);
    identityForm->addRow(tr("Civilité:"), m_civility);
    identityForm->addRow(tr("Nom:"), m_nom);
    identityForm->addRow(tr("Prénom:"), m_prenom);
    identityForm->addRow(tr("Date de naissance:"), m_birth);
    identityForm->addRow(tr("N° Insee:"), m_insee);
    identityForm->addRow(tr("Adresse:"), m_address1);
    identityForm->addRow(QString(), m_address2);
    identityForm->addRow(tr("Code postal et ville:"), town);
    identityForm->addRow(tr("Téléphone:"), phones);
    identityForm->addRow(QString(), m_redList);

    auto *family = new QGroupBox(tr("Situation familiale"), page);
    m_family = new QComboBox(family);
    m_family->setObjectName(QStringLiteral("Situation_familiale"));
    // Editable with NoInsert: a situation typed by hand is kept as currentText without being added
    // to the list.
    m_family->setEditable(true);
    m_family->setInsertPolicy(QComboBox::NoInsert);
    m_family->addItems(familySituations());
    m_partnerJob = textBox(QStringLiteral("Profession_conjoint"), 50, family);
    m_comment = new QPlainTextEdit(family);
    m_comment->setObjectName(QStringLiteral("Commentaire"));
    m_comment->setTabChangesFocus(true);
    m_comment->setMaximumHeight(80);

    m_childrenBox = new QGroupBox(tr("Enfants"), family);
    m_childrenBox->setObjectName(QStringLiteral("Frame_enfants"));
    // Column 1 holds a QDate in EditRole, so the DateDelegate edits it and children reads it back
    // with toDate.
    m_childrenModel = new QStandardItemModel(0, 2, this);
    m_childrenModel->setHorizontalHeaderLabels({tr("Prénom"), tr("Date de naissance")});
    m_childrenTable = grid(QStringLiteral("Tableau_enfants"), m_childrenModel, m_childrenBox);
    m_childrenTable->setItemDelegateForColumn(1, new DateDelegate(m_childrenTable));
    m_childrenTable->setEditTriggers(QAbstractItemView::AllEditTriggers);
    m_childrenTable->setColumnWidth(0, 200);
    auto *addChild = button(QStringLiteral("Ajouter_enfant"), tr("Ajouter un enfant"), m_childrenBox);
    auto *removeChild = button(QStringLiteral("Supprimer_enfant"), tr("Supprimer l'enfant"), m_childrenBox);
    m_childrenButtons = {addChild, removeChild};
    // Adds a row with an empty first name and a null date, then opens the editor on the first
    // name; if the row is left empty, children drops it when saving.
    connect(addChild, &QPushButton::clicked, this, [this] {
        auto *date = new QStandardItem;
        date->setData(QDate(), Qt::EditRole);
        m_childrenModel->appendRow({new QStandardItem, date});
        m_childrenTable->setCurrentIndex(m_childrenModel->index(m_childrenModel->rowCount() - 1, 0));
        m_childrenTable->edit(m_childrenTable->currentIndex());
        markModified();
    });
    connect(removeChild, &QPushButton::clicked, this, [this] {
        const QModelIndex current = m_childrenTable->currentIndex();
        if (!current.isValid())
            return;
        m_childrenModel->removeRow(current.row());
        markModified();
    });
    // Cell edits count as changes; itemChanged is not raised when load appends items already
    // filled, and markModified ignores anything during loading.
    connect(m_childrenModel, &QStandardItemModel::itemChanged, this, [this] { markModified(); });
    auto *childButtons = new QHBoxLayout;
    childButtons->addWidget(addChild);
    childButtons->addWidget(removeChild);
    childButtons->addStretch(1);
    auto *childrenLayout = new QVBoxLayout(m_childrenBox);
    childrenLayout->addWidget(m_childrenTable);
    childrenLayout->addLayout(childButtons);

    auto *familyForm = new QFormLayout(family);
    familyForm->addRow(tr("Situation familiale:"), m_family);
    familyForm->addRow(tr("Profession du conjoint:"), m_partnerJob);
    familyForm->addRow(tr("Commentaire:"), m_comment);
    familyForm->addRow(m_childrenBox);

    auto *layout = new QHBoxLayout(page);
    layout->addWidget(identity, 1, Qt::AlignTop);
    layout->addWidget(family, 1);

    for (QWidget *w : std::initializer_list<QWidget *>{m_civility, m_nom, m_prenom, m_birth, m_insee, m_address1,
                                                       m_address2, m_postcode, m_town, m_phone, m_mobile, m_redList,
                                                       m_family, m_partnerJob, m_comment})
        track(w);
    // The title follows the name as it is typed, not only after a save.
    connect(m_nom, &QLineEdit::textEdited, this, &PersonnelView::updateTitle);
    connect(m_prenom, &QLineEdit::textEdited, this, &PersonnelView::updateTitle);
    return page;
}

QWidget *PersonnelView::buildJobTab()
{
    auto *page = new QWidget;

    // Career.
    auto *career = new QGroupBox(tr("Emploi et statut"), page);
    m_employer = new QComboBox(career);
    m_employer->setObjectName(QStringLiteral("Employeur"));
    m_employer->addItems(employers());
    m_diploma = textBox(QStringLiteral("Diplome"), 100, career);
    m_tenureDate = dateField(QStringLiteral("Date_entree_ministere"), career);
    m_schoolDate = dateField(QStringLiteral("Date_entree_etablissement"), career);
    m_grade = new QComboBox(career);
    m_grade->setObjectName(QStringLiteral("Grade"));
    m_function = textBox(QStringLiteral("Fonction"), 100, career);
    m_numen = textBox(QStringLiteral("Numen"), 50, career);
    m_echelon = textBox(QStringLiteral("Echelon"), 50, career);
    m_lastMark = textBox(QStringLiteral("Derniere_notation"), 50, career);
    m_previousPost = textBox(QStringLiteral("Affectation_precedente"), 100, career);
    m_aptitude = checkBox(QStringLiteral("Liste_aptitude"), tr("Liste d'aptitude"), career);
    m_promotion = checkBox(QStringLiteral("Tableau_avancement"), tr("Tableau d'avancement"), career);
    m_category = new QComboBox(career);
    m_category->setObjectName(QStringLiteral("Categorie"));
    auto *lists = new QHBoxLayout;
    lists->addWidget(m_aptitude);
    lists->addWidget(m_promotion);
    lists->addStretch(1);
    auto *careerForm = new QFormLayout(career);
    careerForm->addRow(tr("Employeur:"), m_employer);
    careerForm->addRow(tr("Catégorie de personnel:"), m_category);
    careerForm->addRow(tr("Grade:"), m_grade);
    careerForm->addRow(tr("Fonction:"), m_function);
    careerForm->addRow(tr("Diplôme:"), m_diploma);
    careerForm->addRow(tr("Date de titularisation:"), m_tenureDate);
    careerForm->addRow(tr("Date d'entrée dans l'établissement:"), m_schoolDate);
    careerForm->addRow(tr("Numen ou Matricule:"), m_numen);
    careerForm->addRow(tr("Echelon:"), m_echelon);
    careerForm->addRow(tr("Dernière notation:"), m_lastMark);
    careerForm->addRow(tr("Affectation précédente:"), m_previousPost);
    careerForm->addRow(QString(), lists);

    // Schools attended.
    auto *historyBox = new QGroupBox(tr("Etablissements fréquentés"), page);
    // Columns 2 and 3 hold QDate values in EditRole. Column 4 is the read-only stay length, which
    // updateStayLength computes from those two dates.
    m_historyModel = new QStandardItemModel(0, 5, this);
    m_historyModel->setHorizontalHeaderLabels({tr("Etablissement"), tr("Ville"), tr("Début"), tr("Fin"), tr("Durée")});
    m_historyTable = grid(QStringLiteral("Tableau_historique"), m_historyModel, historyBox);
    m_historyTable->setEditTriggers(QAbstractItemView::AllEditTriggers);
    m_historyTable->setItemDelegateForColumn(2, new DateDelegate(m_historyTable));
    m_historyTable->setItemDelegateForColumn(3, new DateDelegate(m_historyTable));
    m_historyTable->setColumnWidth(0, 150);
    m_historyTable->setColumnWidth(1, 90);
    m_historyTable->setColumnWidth(2, 80);
    m_historyTable->setColumnWidth(3, 80);
    m_historyTable->setMinimumHeight(130);
    auto *addStay = button(QStringLiteral("Ajouter_etablissement"), tr("Ajouter un établissement"), historyBox);
    auto *removeStay = button(QStringLiteral("Supprimer_etablissement"), tr("Supprimer l'établissement"), historyBox);
    m_historyButtons = {addStay, removeStay};
    connect(addStay, &QPushButton::clicked, this, [this] {
        // A new row gets null dates, so the date delegate edits a QDate rather than text, plus an
        // empty read-only length cell.
        QList<QStandardItem *> row{new QStandardItem, new QStandardItem, new QStandardItem, new QStandardItem,
                                   readOnlyCell(QString())};
        row[2]->setData(QDate(), Qt::EditRole);
        row[3]->setData(QDate(), Qt::EditRole);
        m_historyModel->appendRow(row);
        m_historyTable->setCurrentIndex(m_historyModel->index(m_historyModel->rowCount() - 1, 0));
        m_historyTable->edit(m_historyTable->currentIndex());
        markModified();
    });
    connect(removeStay, &QPushButton::clicked, this, [this] {
        const QModelIndex current = m_historyTable->currentIndex();
        if (!current.isValid())
            return;
        m_historyModel->removeRow(current.row());
        markModified();
    });
    // A change to either date computes the length again. updateStayLength's own change to column 4
    // comes back here, but it neither recomputes nor marks the record as modified, so it cannot
    // loop.
    connect(m_historyModel, &QStandardItemModel::itemChanged, this, [this](QStandardItem *item) {
        if (item->column() == 2 || item->column() == 3)
            updateStayLength(item->row());
        if (item->column() != 4)
            markModified();
    });
    auto *historyButtons = new QHBoxLayout;
    historyButtons->addWidget(addStay);
    historyButtons->addWidget(removeStay);
    historyButtons->addStretch(1);
    auto *historyLayout = new QVBoxLayout(historyBox);
    historyLayout->addWidget(m_historyTable);
    historyLayout->addLayout(historyButtons);

    // Calcul des heures théoriques.
    auto *hours = new QGroupBox(tr("Calcul des heures théoriques"), page);
    hours->setObjectName(QStringLiteral("Frame_calcul_heures"));
    m_tenured = checkBox(QStringLiteral("Check_titulaire"), tr("Titulaire"), hours);
    m_start = dateField(QStringLiteral("DTPicker5"), hours);
    m_end = dateField(QStringLiteral("DTPicker6"), hours);
    m_dayLabel = new QLabel(tr("Heures théorique annuelle pour un plein temps:"), hours);
    m_dayLabel->setObjectName(QStringLiteral("Label_duree"));
    m_annualHours = new HoursLineEdit(false, hours);
    m_annualHours->setObjectName(QStringLiteral("Text6"));
    // The contractual day length, shown instead of the annual hours for staff who are not tenured;
    // it defaults to 07:00.
    m_dayLength = new QTimeEdit(QTime(7, 0), hours);
    m_dayLength->setObjectName(QStringLiteral("DTpicker_duree_jour_contractuel"));
    m_dayLength->setDisplayFormat(QStringLiteral("HH:mm"));
    m_share = new QComboBox(hours);
    m_share->setObjectName(QStringLiteral("Combo3"));
    m_share->setEditable(true);
    m_share->setInsertPolicy(QComboBox::NoInsert);
    m_share->addItems(workingTimeShares());
    // The quotité box is editable, so the full-stop conversion is attached to its line edit.
    decimalCommaOnTyping(m_share->lineEdit());
    m_theoretical = new HoursLineEdit(false, hours);
    m_theoretical->setObjectName(QStringLiteral("Total_heure_theorique"));
    m_leaveDaysLabel = new QLabel(tr("Nombre de jours de congé par mois:"), hours);
    m_leaveDays = textBox(QStringLiteral("Text_nbre_jour_conge_mois"), 10, hours);
    decimalCommaOnTyping(m_leaveDays);
    m_leaveHoursLabel = new QLabel(tr("Nombre d'heure de congés:"), hours);
    m_leaveHours = new HoursLineEdit(false, hours);
    m_leaveHours->setObjectName(QStringLiteral("Total_heure_conge"));
    m_toWorkLabel = new QLabel(tr("Nombre d'heure à réaliser:"), hours);
    m_toWork = new HoursLineEdit(false, hours);
    m_toWork->setObjectName(QStringLiteral("Total_heure_realiser"));
    for (QWidget *w : std::initializer_list<QWidget *>{m_annualHours, m_theoretical, m_leaveHours, m_toWork, m_leaveDays})
        w->setMaximumWidth(110);
    auto *hoursGrid = new QGridLayout;
    int row = 0;
    hoursGrid->addWidget(m_tenured, row++, 0, 1, 2);
    hoursGrid->addWidget(new QLabel(tr("Date de début de la période de calcul:"), hours), row, 0);
    hoursGrid->addWidget(m_start, row++, 1);
    hoursGrid->addWidget(new QLabel(tr("Date de fin de la période de calcul:"), hours), row, 0);
    hoursGrid->addWidget(m_end, row++, 1);
    hoursGrid->addWidget(m_dayLabel, row, 0);
    auto *dayBoxes = new QHBoxLayout;
    dayBoxes->setContentsMargins(0, 0, 0, 0);
    dayBoxes->addWidget(m_annualHours);
    dayBoxes->addWidget(m_dayLength);
    dayBoxes->addStretch(1);
    hoursGrid->addLayout(dayBoxes, row++, 1);
    hoursGrid->addWidget(new QLabel(tr("Quotité:"), hours), row, 0);
    hoursGrid->addWidget(m_share, row++, 1);
    hoursGrid->addWidget(new QLabel(tr("Nombre d'heure théorique:"), hours), row, 0);
    hoursGrid->addWidget(m_theoretical, row++, 1);
    hoursGrid->addWidget(m_leaveDaysLabel, row, 0);
    hoursGrid->addWidget(m_leaveDays, row++, 1);
    hoursGrid->addWidget(m_leaveHoursLabel, row, 0);
    hoursGrid->addWidget(m_leaveHours, row++, 1);
    hoursGrid->addWidget(m_toWorkLabel, row, 0);
    hoursGrid->addWidget(m_toWork, row++, 1);
    hoursGrid->setColumnStretch(1, 1);
    auto *hoursLayout = new QVBoxLayout(hours);
    hoursLayout->addLayout(hoursGrid);

    // Paramètres de l'emploi du temps.
    auto *timetable = new QGroupBox(tr("Paramètres de l'emploi du temps"), page);
    m_fixedHours = checkBox(QStringLiteral("Check_horaire_fixe"), tr("Horaire fixe"), timetable);
    m_saturday = checkBox(QStringLiteral("Check_samedi"), tr("Travail le samedi"), timetable);
    m_onCall = checkBox(QStringLiteral("Check_astreinte"), tr("Soumis aux astreintes"), timetable);
    m_night = checkBox(QStringLiteral("Check_travail_nuit"), tr("Travail de nuit"), timetable);
    // The label of the person's own adjustment of the hours, whose amount is
    // typed under the annual planning.
    m_freeLabel = textBox(QStringLiteral("Libelle_libre"), 50, timetable);
    auto *timetableLayout = new QGridLayout(timetable);
    timetableLayout->addWidget(m_fixedHours, 0, 0);
    timetableLayout->addWidget(m_saturday, 0, 1);
    timetableLayout->addWidget(m_onCall, 1, 0);
    timetableLayout->addWidget(m_night, 1, 1);
    timetableLayout->addWidget(new QLabel(tr("Libellé de l'ajustement particulier:"), timetable), 2, 0);
    timetableLayout->addWidget(m_freeLabel, 2, 1);

    auto *left = new QVBoxLayout;
    left->addWidget(career);
    left->addWidget(historyBox, 1);
    auto *right = new QVBoxLayout;
    right->addWidget(hours);
    right->addWidget(timetable);
    right->addStretch(1);
    auto *layout = new QHBoxLayout(page);
    layout->addLayout(left, 1);
    layout->addLayout(right, 1);

    // These fields mark the record as modified but do not ask for a planning refresh.
    for (QWidget *w : std::initializer_list<QWidget *>{m_employer, m_diploma, m_tenureDate, m_schoolDate, m_grade,
                                                       m_function, m_numen, m_echelon, m_lastMark, m_previousPost,
                                                       m_aptitude, m_promotion, m_category, m_onCall, m_leaveHours})
        track(w);
    // These fields feed the hours owed or the timetable, so saving a change to any of them also
    // lays the planning out again.
    for (QWidget *w : std::initializer_list<QWidget *>{m_tenured, m_start, m_end, m_annualHours, m_dayLength, m_share,
                                                       m_theoretical, m_leaveDays, m_toWork, m_fixedHours, m_saturday,
                                                       m_night, m_freeLabel})
        track(w, true);

    // The contract fields recompute the theoretical hours.
    connect(m_tenured, &QCheckBox::toggled, this, &PersonnelView::contractChanged);
    connect(m_start, &QDateEdit::dateChanged, this, &PersonnelView::contractChanged);
    connect(m_end, &QDateEdit::dateChanged, this, &PersonnelView::contractChanged);
    connect(m_dayLength, &QTimeEdit::timeChanged, this, &PersonnelView::contractChanged);
    connect(m_share, &QComboBox::currentTextChanged, this, &PersonnelView::contractChanged);
    connect(m_leaveDays, &QLineEdit::textChanged, this, &PersonnelView::contractChanged);
    connect(m_annualHours, &QLineEdit::editingFinished, this, &PersonnelView::contractChanged);
    connect(m_annualHours, &QLineEdit::textEdited, this, [this] { m_annualHoursTyped = true; });
    connect(m_fixedHours, &QCheckBox::toggled, this, [this](bool fixed) {
        Q_UNUSED(fixed);
        // The weekly planning tab follows "Horaire fixe" once saved.
    });
    return page;
}

QGroupBox *PersonnelView::buildPeriodBox(PeriodKind kind, const QString &title, QWidget *parent)
{
    auto *box = new QGroupBox(title, parent);
    // Training has four columns because it has no status; absences and authorisations have five.
    auto *model = new QStandardItemModel(0, kind == PeriodKind::Training ? 4 : 5, this);
    switch (kind) {
    case PeriodKind::Authorisation:
        model->setHorizontalHeaderLabels({tr("Type"), tr("Début"), tr("Fin"), tr("Statut"), tr("Motif")});
        break;
    case PeriodKind::Absence:
        model->setHorizontalHeaderLabels({tr("Type"), tr("Début"), tr("Fin"), tr("Statut"), tr("Notes")});
        break;
    case PeriodKind::Training:
        model->setHorizontalHeaderLabels({tr("Type de formation"), tr("Date début"), tr("Date fin"), tr("Description")});
        break;
    }
    const QString names[] = {QStringLiteral("Tableau_absence"), QStringLiteral("Tableau_autorisation"),
                             QStringLiteral("Tableau_formation")};
    auto *table = grid(names[index(kind)], model, box);
    table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table->setColumnWidth(0, 200);
    table->setColumnWidth(1, 120);
    table->setColumnWidth(2, 120);
    if (kind != PeriodKind::Training)
        table->setColumnWidth(3, 130);
    // The model and table are kept by kind so that refreshPeriods and selectedPeriod can find them
    // again.
    m_periodModels[std::size_t(index(kind))] = model;
    m_periodTables[std::size_t(index(kind))] = table;
    // A double click edits the row unless the record is read-only; editPeriodRow checks m_readOnly
    // again.
    connect(table, &QTableView::doubleClicked, this, [this, kind] {
        if (!m_readOnly)
            editPeriodRow(kind);
    });

    auto *commands = new QVBoxLayout;
    // A button created with edits set is collected in m_periodCommands, which applyRights disables
    // for a read-only person. Printing an authorisation passes false, so it stays available.
    auto add = [&](const QString &name, const QString &caption, void (PersonnelView::*slot)(), bool edits = true) {
        auto *b = button(name, caption, box);
        connect(b, &QPushButton::clicked, this, slot);
        commands->addWidget(b);
        if (edits)
            m_periodCommands << b;
        return b;
    };
    switch (kind) {
    case PeriodKind::Authorisation:
        add(QStringLiteral("Saisir_autorisation"), tr("Saisir une autorisation"), &PersonnelView::Saisir_autorisation);
        add(QStringLiteral("Modifier_autorisation"), tr("Modifier une autorisation"), &PersonnelView::Modifier_autorisation);
        add(QStringLiteral("Supprimer_autorisation"), tr("Supprimer une autorisation"),
            &PersonnelView::Supprimer_autorisation);
        m_printAuthorisation = add(QStringLiteral("Imprimer_autorisation"), tr("Imprimer une autorisation"),
                                   &PersonnelView::Imprimer_autorisation, false);
        break;
    case PeriodKind::Absence:
        add(QStringLiteral("Saisir_absence"), tr("Saisir une absence"), &PersonnelView::Saisir_absence);
        add(QStringLiteral("Modifier_absence"), tr("Modifier une absence"), &PersonnelView::Modifier_absence);
        add(QStringLiteral("Supprimer_absence"), tr("Supprimer une absence"), &PersonnelView::Supprimer_absence);
        break;
    case PeriodKind::Training:
        add(QStringLiteral("Saisir_formation"), tr("Saisir une formation"), &PersonnelView::Saisir_formation);
        add(QStringLiteral("Modifier_formation"), tr("Modifier une formation"), &PersonnelView::Modifier_formation);
        add(QStringLiteral("Supprimer_formation"), tr("Supprimer une formation"), &PersonnelView::Supprimer_formation);
        break;
    }
    commands->addStretch(1);
    auto *layout = new QHBoxLayout(box);
    layout->addWidget(table, 1);
    layout->addLayout(commands);
    return box;
}

QWidget *PersonnelView::buildAbsenceTab()
{
    auto *page = new QWidget;
    auto *layout = new QVBoxLayout(page);
    layout->addWidget(buildPeriodBox(PeriodKind::Authorisation, tr("Autorisations d'absence"), page), 1);
    layout->addWidget(buildPeriodBox(PeriodKind::Absence, tr("Absences"), page), 1);
    return page;
}

QWidget *PersonnelView::buildTrainingTab()
{
    auto *page = new QWidget;
    auto *layout = new QVBoxLayout(page);
    layout->addWidget(buildPeriodBox(PeriodKind::Training, tr("Formations"), page), 1);
    return page;
}

QWidget *PersonnelView::buildPlanningTab()
{
    // The planning view is added without a scroll area.
    m_planning = new AnnualPlanningView(*m_hub);
    m_planning->setObjectName(QStringLiteral("AnnualPlanningView"));
    // The free hours typed under the planning belong to the record.
    connect(m_planning, &AnnualPlanningView::freeHoursEdited, this, [this] {
        markModified();
        markPlanningChanged();
    });
    return m_planning;
}

QWidget *PersonnelView::buildHealthTab()
{
    auto *page = new QWidget;
    m_medical = dateField(QStringLiteral("Visite_medicale"), page);
    m_accident = textBox(QStringLiteral("Personne_accident"), 255, page);
    m_accident->setMinimumWidth(420);
    auto *box = new QGroupBox(tr("Santé et sécurité"), page);
    auto *form = new QFormLayout(box);
    form->setFieldGrowthPolicy(QFormLayout::FieldsStayAtSizeHint);
    form->addRow(tr("Date de la dernière visite médicale:"), m_medical);
    form->addRow(tr("Personne à prévenir en cas d'accident:"), m_accident);
    auto *layout = new QVBoxLayout(page);
    layout->addWidget(box);
    layout->addStretch(1);
    track(m_medical);
    track(m_accident);
    return page;
}

// ---------------------------------------------------------------------------
// Reading and showing.

void PersonnelView::fillChoices()
{
    // The blockers keep clearing and refilling from raising currentTextChanged, which would
    // otherwise mark the record as modified.
    const QSignalBlocker b1(m_grade);
    const QSignalBlocker b2(m_category);
    m_grade->clear();
    m_category->clear();
    try {
        for (const Choice &g : grades(m_store))
            m_grade->addItem(g.name, g.key);
        // Only the categories the user may change are offered; a read-only
        // person keeps its own.
        const QList<Choice> all = categories(m_store);
        const QList<Choice> writable = writableCategories(m_store);
        for (const Choice &c : all) {
            const bool offered = std::any_of(writable.begin(), writable.end(), [&c](const Choice &w) { return w.key == c.key; });
            if (offered || (m_record.categorie && *m_record.categorie == c.key))
                m_category->addItem(c.name, c.key);
        }
    } catch (const StoreError &e) {
        ErrorReporter::report(e, QStringLiteral("Form_Load"), kModule);
    }
    // Read failures still fall through to here, so the boxes are sized to whatever they hold.
    for (QComboBox *box : {m_grade, m_category, m_civility, m_family, m_employer})
        fitComboToContents(box);
}

bool PersonnelView::load(qint64 code)
{
    // m_loading stays set until the end, so nothing that filling the controls triggers counts as a
    // user change.
    m_loading = true;
    std::optional<PersonRecord> person;
    QList<Child> kids;
    QList<HistoryEntry> stays;
    try {
        // The record and its version read together: "Enregistrer" refuses to
        // overwrite what another workstation saves after this moment.
        m_version = readPersonRecord(m_store, code, person, kids, stays);
    } catch (const StoreError &e) {
        ErrorReporter::report(e, QStringLiteral("Form_Load"), kModule);
    }
    // A missing person, or a failed read, disables the whole view and returns false, after
    // m_loading has been cleared.
    if (!person) {
        m_loading = false;
        setEnabled(false);
        return false;
    }
    m_record = *person;
    m_readOnly = false;
    try {
        // Any access level other than Ecriture makes the view read-only, and so does a failure to
        // read the level.
        m_readOnly = accessLevel(m_store, m_record.categorie.value_or(0)) != AccessLevel::Ecriture;
    } catch (const StoreError &e) {
        ErrorReporter::report(e, QStringLiteral("Form_Load"), kModule);
        m_readOnly = true;
    }
    fillChoices();
    display(m_record);
    setCreationMode(false);
    {
        // Both lists are rebuilt from scratch. The history length comes from the stored text and
        // is not computed again.
        m_childrenModel->removeRows(0, m_childrenModel->rowCount());
        for (const Child &c : kids) {
            auto *date = new QStandardItem;
            date->setData(c.dateNaissance, Qt::EditRole);
            m_childrenModel->appendRow({new QStandardItem(c.prenom), date});
        }
        m_historyModel->removeRows(0, m_historyModel->rowCount());
        for (const HistoryEntry &h : stays) {
            QList<QStandardItem *> row{new QStandardItem(h.etablissement), new QStandardItem(h.ville),
                                       new QStandardItem, new QStandardItem, readOnlyCell(h.dureeTexte)};
            row[2]->setData(h.debut, Qt::EditRole);
            row[3]->setData(h.fin, Qt::EditRole);
            m_historyModel->appendRow(row);
        }
    }
    // The hub's person has to be set before refreshAllPeriods, which lists the periods of
    // hub->currentPerson().
    m_hub->setCurrentPerson(code);
    m_hub->setCanWrite(!m_readOnly);
    m_planning->setFreeHoursText(Decimal_to_heure(m_record.heureLibre));
    refreshAllPeriods();
    applyRights();
    updateTitle();
    // false: the frame shows the stored figures instead of computing them again.
    Affiche_duree(false);
    m_loading = false;
    m_modified = false;
    // The flags are cleared last, so nothing set while loading counts as a change.
    m_hub->Rafraichir_planning = false;
    return true;
}

void PersonnelView::display(const PersonRecord &p)
{
    // The civility box is not editable, so a civility that is not in the list leaves the selection
    // unchanged.
    m_civility->setCurrentText(p.civilite);
    m_nom->setText(p.nom);
    m_prenom->setText(p.prenom);
    m_birth->setValue(p.dateNaissance);
    m_insee->setText(p.insee);
    m_address1->setText(p.adresse1);
    m_address2->setText(p.adresse2);
    m_postcode->setText(p.codePostal);
    m_town->setText(p.ville);
    m_phone->setText(p.telephone);
    m_mobile->setText(p.portable);
    m_redList->setChecked(p.listeRouge);
    m_family->setCurrentText(p.situationFamiliale);
    m_partnerJob->setText(p.professionConjoint);
    m_comment->setPlainText(p.commentaire);

    // A known employer is selected. An empty one selects the first item, because qMax turns -1
    // into 0, and an unknown non-empty one is appended and selected.
    m_employer->setCurrentIndex(qMax(0, m_employer->findText(p.employeur)));
    if (m_employer->findText(p.employeur) < 0 && !p.employeur.isEmpty()) {
        m_employer->addItem(p.employeur);
        m_employer->setCurrentIndex(m_employer->count() - 1);
    }
    m_diploma->setText(p.diplome);
    m_tenureDate->setValue(p.dateEntreeMinistere);
    m_schoolDate->setValue(p.dateEntreeEtablissement);
    selectKey(m_grade, p.grade);
    m_function->setText(p.fonction);
    m_numen->setText(p.numen);
    m_echelon->setText(p.echelon);
    m_lastMark->setText(p.derniereNotation);
    m_previousPost->setText(p.affectationPrecedente);
    m_aptitude->setChecked(p.listeAptitude);
    m_promotion->setChecked(p.tableauAvancement);
    selectKey(m_category, p.categorie);

    m_tenured->setChecked(p.titulaire);
    m_start->setValue(p.debut);
    m_end->setValue(p.fin);
    m_annualHours->setHours(p.totalTempsTravailAnnuel);
    m_dayLength->setTime(hoursToTime(p.dureeJourContractuel));
    m_share->setCurrentText(shareText(p.quotite));
    m_leaveDays->setText(shareText(p.nbreJourCongeMois));
    // Both boxes show the stored hours owed; record reads back the one that matches titulaire.
    m_theoretical->setHours(p.totalHeureTheorique);
    m_toWork->setHours(p.totalHeureTheorique);

    m_fixedHours->setChecked(p.horaireFixe);
    m_saturday->setChecked(p.travailleSamedi);
    m_onCall->setChecked(p.astreinte);
    m_night->setChecked(p.travailNuit);

    m_freeLabel->setText(p.libelleLibre);
    m_planning->setFreeHoursText(Decimal_to_heure(p.heureLibre));
    m_medical->setValue(p.visiteMedicale);
    m_accident->setText(p.personneAccident);
}

void PersonnelView::setCreationMode(bool creating)
{
    m_creating = creating;
    // In creation only the identity tab is enabled, so the other tabs can only be used once the
    // person is stored.
    for (int t = Emploi; t <= FicheDePoste; ++t)
        m_tabs->setTabEnabled(t, !creating);
    // The weekly planning is the tab of fixed-hours staff (as saved).
    m_tabs->setTabEnabled(HoraireHebdomadaire, !creating && m_record.horaireFixe);
    // Nothing to print before the first save.
    if (auto *print = findChild<QPushButton *>(QStringLiteral("Imprimer_dossier")))
        print->setEnabled(!creating);
    if (creating)
        m_tabs->setCurrentIndex(EtatCivil);
    // Children are entered only after the first save, so their frame is hidden during creation.
    m_childrenBox->setVisible(!creating);
    m_delete->setEnabled(!creating && !m_readOnly);
}

// Text-like inputs become read-only, so their content can still be selected and copied, and every
// other input is disabled. This also sets the delete button from the same rule as setCreationMode,
// so the order of those two calls does not matter.
void PersonnelView::applyRights()
{
    const bool write = !m_readOnly;
    for (QWidget *w : std::as_const(m_inputs)) {
        if (auto *e = qobject_cast<QLineEdit *>(w))
            e->setReadOnly(!write);
        else if (auto *p = qobject_cast<QPlainTextEdit *>(w))
            p->setReadOnly(!write);
        else if (auto *s = qobject_cast<QAbstractSpinBox *>(w))
            s->setReadOnly(!write);
        else
            w->setEnabled(write);
    }
    const auto editTriggers = write ? QAbstractItemView::AllEditTriggers : QAbstractItemView::NoEditTriggers;
    m_childrenTable->setEditTriggers(editTriggers);
    m_historyTable->setEditTriggers(editTriggers);
    // Every editing command is disabled, including the period commands, but the authorisation
    // print button, which was left out of m_periodCommands, is not.
    for (QPushButton *b : m_childrenButtons + m_historyButtons + m_periodCommands)
        b->setEnabled(write);
    m_save->setEnabled(write);
    m_delete->setEnabled(write && !m_creating);
    // The adjustment is typed per person only when the settings say so.
    m_freeLabel->setReadOnly(!(write && m_settings.communLibre));
    m_freeLabel->setEnabled(m_settings.communLibre);
}

void PersonnelView::updateTitle()
{
    // A record being created has no stored name yet, so the title carries none.
    if (m_creating) {
        setWindowTitle(tr("Gestion du personnel"));
        return;
    }
    QString title = tr(" Gestion du personnel") + QStringLiteral(" - ") + m_nom->text() + QLatin1Char(' ') + m_prenom->text();
    if (m_readOnly)
        title += tr(" - Lecture seule");
    setWindowTitle(title);
}

PersonRecord PersonnelView::record() const
{
    // Starting from m_record keeps the fields that have no control, such as the code, as they were
    // read.
    PersonRecord p = m_record;
    p.civilite = m_civility->currentText();
    // The sex is not entered separately; it always follows the chosen civility.
    p.sexe = sexOfCivility(p.civilite);
    p.nom = m_nom->text();
    p.prenom = m_prenom->text();
    p.dateNaissance = m_birth->value();
    p.insee = m_insee->text();
    p.adresse1 = m_address1->text();
    p.adresse2 = m_address2->text();
    p.codePostal = m_postcode->text();
    p.ville = m_town->text();
    p.telephone = m_phone->text();
    p.portable = m_mobile->text();
    p.listeRouge = m_redList->isChecked();
    p.situationFamiliale = m_family->currentText();
    p.professionConjoint = m_partnerJob->text();
    p.commentaire = m_comment->toPlainText();

    p.employeur = m_employer->currentText();
    p.diplome = m_diploma->text();
    p.dateEntreeMinistere = m_tenureDate->value();
    p.dateEntreeEtablissement = m_schoolDate->value();
    p.grade = currentKey(m_grade);
    p.fonction = m_function->text();
    p.numen = m_numen->text();
    p.echelon = m_echelon->text();
    p.derniereNotation = m_lastMark->text();
    p.affectationPrecedente = m_previousPost->text();
    p.listeAptitude = m_aptitude->isChecked();
    p.tableauAvancement = m_promotion->isChecked();
    p.categorie = currentKey(m_category);

    p.titulaire = m_tenured->isChecked();
    p.debut = m_start->value();
    p.fin = m_end->value();
    p.quotite = readShare(m_share->currentText()).value_or(-1.0); // refused by checkPerson
    p.totalTempsTravailAnnuel = m_annualHours->hours();
    p.dureeJourContractuel = timeToHours(m_dayLength->time());
    p.nbreJourCongeMois = float(readShare(m_leaveDays->text()).value_or(-1.0));
    // The hours owed: the theoretical hours of tenured staff, the hours to
    // work after leave of the others.
    p.totalHeureTheorique = p.titulaire ? m_theoretical->hours() : m_toWork->hours();

    p.horaireFixe = m_fixedHours->isChecked();
    p.travailleSamedi = m_saturday->isChecked();
    p.astreinte = m_onCall->isChecked();
    p.travailNuit = m_night->isChecked();
    {
        bool ok = false;
        // Free hours that cannot be read keep the value last loaded or saved rather than becoming
        // zero.
        const float free = Heure_to_decimal(staff::normaliseHoursText(m_planning->freeHoursText(), true), &ok);
        p.heureLibre = ok ? free : m_record.heureLibre;
    }
    p.libelleLibre = m_freeLabel->text();
    p.visiteMedicale = m_medical->value();
    p.personneAccident = m_accident->text();
    return p;
}

QList<Child> PersonnelView::children() const
{
    QList<Child> list;
    for (int r = 0; r < m_childrenModel->rowCount(); ++r) {
        const QString name = m_childrenModel->item(r, 0) ? m_childrenModel->item(r, 0)->text() : QString();
        const QDate born = m_childrenModel->item(r, 1) ? m_childrenModel->item(r, 1)->data(Qt::EditRole).toDate() : QDate();
        // A name made only of spaces counts as empty; a row that has just a name or just a date is
        // kept.
        if (name.trimmed().isEmpty() && !born.isValid())
            continue; // a row added and left empty
        list.append({name, born});
    }
    return list;
}

QList<HistoryEntry> PersonnelView::history() const
{
    QList<HistoryEntry> list;
    for (int r = 0; r < m_historyModel->rowCount(); ++r) {
        auto text = [this, r](int c) { return m_historyModel->item(r, c) ? m_historyModel->item(r, c)->text() : QString(); };
        auto date = [this, r](int c) {
            return m_historyModel->item(r, c) ? m_historyModel->item(r, c)->data(Qt::EditRole).toDate() : QDate();
        };
        HistoryEntry h;
        h.etablissement = text(0);
        h.ville = text(1);
        h.debut = date(2);
        h.fin = date(3);
        h.dureeTexte = text(4);
        // A row is dropped only when its school, town and both dates are all empty; the length
        // column plays no part.
        if (h.etablissement.trimmed().isEmpty() && h.ville.trimmed().isEmpty() && !h.debut.isValid() && !h.fin.isValid())
            continue;
        list.append(h);
    }
    return list;
}

void PersonnelView::updateStayLength(int row)
{
    const QDate start = m_historyModel->item(row, 2) ? m_historyModel->item(row, 2)->data(Qt::EditRole).toDate() : QDate();
    const QDate end = m_historyModel->item(row, 3) ? m_historyModel->item(row, 3)->data(Qt::EditRole).toDate() : QDate();
    const auto length = stayLength(start, end);
    // A row can lack its length cell, and the cell is created before it is written.
    if (!m_historyModel->item(row, 4))
        m_historyModel->setItem(row, 4, readOnlyCell(QString()));
    // When stayLength gives no value, the cell keeps its previous text.
    if (length)
        m_historyModel->item(row, 4)->setText(length->text);
}

// ---------------------------------------------------------------------------
// The hours frame.

void PersonnelView::contractChanged()
{
    // Changes made by code during load or save, and all changes during creation, leave the frame
    // as it is.
    if (m_loading || m_saving || m_creating)
        return;
    Affiche_duree(true);
}

void PersonnelView::Affiche_duree(bool recompute)
{
    // The figures computed here already take the typed annual hours into account, so the pending
    // flag is cleared.
    m_annualHoursTyped = false;
    DurationInputs in;
    in.titulaire = m_tenured->isChecked();
    in.dureeJour = timeToHours(m_dayLength->time());
    // A quotité or leave count that cannot be read counts as 0 here, whereas record stores -1 for
    // it.
    in.quotite = float(readShare(m_share->currentText()).value_or(0.0));
    in.heuresPleinTemps = m_annualHours->hours();
    in.debut = m_start->value();
    in.fin = m_end->value();
    in.congesParMois = float(readShare(m_leaveDays->text()).value_or(0.0));
    // With recompute false, the stored hours owed are what staff::Affiche_duree has to show.
    in.totalHeureTheorique = m_record.totalHeureTheorique;
    const DurationDisplay d = staff::Affiche_duree(in, recompute);

    // Tenured staff see the annual full-time hours, and the others the day length, each in the
    // same grid row.
    m_dayLabel->setText(d.tenured ? tr("Heures théorique annuelle pour un plein temps:") : tr("Durée de la journée:"));
    m_annualHours->setVisible(d.tenured);
    m_dayLength->setVisible(!d.tenured);
    for (QWidget *w : std::initializer_list<QWidget *>{m_leaveDaysLabel, m_leaveDays, m_leaveHoursLabel, m_leaveHours,
                                                       m_toWorkLabel, m_toWork})
        w->setVisible(d.showLeave);
    m_theoretical->setText(d.theoretical);
    // Hidden leave boxes are not rewritten, so they keep their earlier text.
    if (d.showLeave) {
        m_leaveHours->setText(d.leave);
        m_toWork->setText(d.toWork);
    }
}

// ---------------------------------------------------------------------------
// Commands.

bool PersonnelView::Enregistrer()
{
    // Read-only views never write, even when the method is called directly.
    if (m_readOnly)
        return false;
    // The hours boxes take their normal form, as when they are left.
    for (HoursLineEdit *h : {m_annualHours, m_theoretical, m_leaveHours, m_toWork})
        h->setText(calvenor::normaliseHoursText(h->text()));
    m_planning->setFreeHoursText(m_planning->freeHoursText());
    // Annual hours typed and not yet left: their theoretical hours first.
    if (m_annualHoursTyped)
        contractChanged();
    PersonRecord person = record();
    const QList<Child> kids = children();
    const QList<HistoryEntry> stays = history();
    try {
        // checkPerson refuses with a Refusal before anything is written, and the typed values stay
        // for correction.
        checkPerson(person, stays);
    } catch (const Refusal &r) {
        warn(this, r.title(), r.message());
        return false;
    }

    // m_saving stops the signals raised during the save from marking a change. The errors are kept
    // in optionals, so the WaitCursor scope ends before any dialog appears.
    m_saving = true;
    const bool creating = m_creating;
    std::optional<Refusal> refused;
    std::optional<StoreError> failed;
    std::optional<RecordChanged> changed;
    {
        WaitCursor wait;
        try {
            if (creating)
                createPerson(m_store, person, kids, stays);
            else
                savePerson(m_store, person, kids, stays, &m_version);
        } catch (const Refusal &r) {
            refused = r;
        } catch (const RecordChanged &e) {
            changed = e;
        } catch (const StoreError &e) {
            failed = e;
        }
    }
    // On any failure the record stays modified. RecordChanged reloads from the store only if the
    // user accepts, and declining keeps the typed values.
    if (refused || failed || changed) {
        m_saving = false;
        if (refused)
            warn(this, refused->title(), refused->message());
        else if (changed && offerReload(this, *changed))
            load(m_record.code);
        else if (failed)
            ErrorReporter::report(*failed, QStringLiteral("Enregistrer_Click"), kModule);
        return false;
    }

    if (creating) {
        // The new person is shown as any other: its lists, its rights, its planning.
        m_saving = false;
        // m_saving is cleared before load, which sets its own m_loading and resets every modified
        // flag.
        load(person.code);
        inform(this, tr("Création réussie"), tr("La création de la personne s'est déroulée avec succès."));
        return true;
    }

    // The saved values become m_record, so the next record starts from them and Affiche_duree
    // without recompute shows the saved hours owed.
    m_record = person;
    // The comment of the weekly planning goes with the record.
    bool commentSaved = true;
    if (auto *weekly = findChild<WeeklyPlanningView *>()) {
        try {
            // A failed comment save does not undo the saved record; only the final message
            // changes.
            commentSaved = weekly->saveComment();
        } catch (const StoreError &e) {
            commentSaved = false;
            ErrorReporter::report(e, QStringLiteral("Enregistrer_Click"), kModule);
        }
    }
    // The weekly tab follows horaireFixe as now saved; if it has just been disabled while shown,
    // the view moves to the job tab.
    m_tabs->setTabEnabled(HoraireHebdomadaire, m_record.horaireFixe);
    if (!m_record.horaireFixe && m_tabs->currentIndex() == HoraireHebdomadaire)
        m_tabs->setCurrentIndex(Emploi);
    // The stored values become the reference of the frame's "saved" figures.
    m_modified = false;
    m_saving = false;
    m_hub->notifyRecordSaved();
    // The planning is laid out again only if a planning field changed, and the flag is cleared in
    // either case.
    if (m_hub->Rafraichir_planning) {
        WaitCursor wait;
        m_hub->requestPlanningRefresh();
    }
    m_hub->Rafraichir_planning = false;
    if (commentSaved)
        inform(this, tr("Information"), tr("Enregistrement réussi."));
    else
        inform(this, tr("Information"),
               tr("La fiche a été enregistrée, mais pas le commentaire de l'horaire hebdomadaire."));
    return true;
}

bool PersonnelView::Supprimer()
{
    if (m_readOnly || m_creating)
        return false;
    try {
        // The last person can never be deleted; a failure to count stops the deletion too.
        if (personCount(m_store) <= 1) {
            inform(this, tr("Suppression de personne"),
                                     tr("Vous ne pouvez pas supprimer cette personne, car c'est la dernière personne du "
                                        "logiciel. Pour la supprimer, créer d'abord une autre personne."));
            return false;
        }
    } catch (const StoreError &e) {
        ErrorReporter::report(e, QStringLiteral("Supprimer_Click"), kModule);
        return false;
    }
    if (!askYesNo(this, tr("Confirmation de suppression"), tr("Etes vous sur de vouloir supprimer cette personne ?")))
        return false;
    QMessageBox second(QMessageBox::Critical, tr("Attention"),
                       tr("La suppression de la personne sera définitive !") + QLatin1Char('\n')
                           + tr("Etes vous sûr de vouloir continuer ?"),
                       QMessageBox::Yes | QMessageBox::No, this);
    // The second, final confirmation defaults to No, so pressing Return does not delete.
    second.setDefaultButton(QMessageBox::No);
    if (second.exec() != QMessageBox::Yes)
        return false;
    try {
        WaitCursor wait;
        deletePerson(m_store, m_record.code);
    } catch (const Refusal &r) {
        inform(this, r.title(), r.message());
        return false;
    } catch (const StoreError &e) {
        ErrorReporter::report(e, QStringLiteral("Supprimer_Click"), kModule);
        return false;
    }
    inform(this, tr("Confirmation de suppression"), tr("La personne a bien été supprimée."));
    // Clearing m_modified keeps closeEvent from asking about changes to a person who no longer
    // exists.
    m_modified = false;
    closeView(this);
    return true;
}

void PersonnelView::Ajouter()
{
    if (m_creating) {
        warn(this, tr("Attention"),
                             tr("Vous ne pouvez pas créer une nouvelle personne, vous êtes déjà en création."));
        return;
    }
    // The new person replaces this one in the single staff view.
    startPersonCreation(m_area, m_store, this);
}

void PersonnelView::Choisir_autre_personne()
{
    // The area and store are copied out before closing, so nothing is read from the view after
    // close, which with WA_DeleteOnClose deletes it.
    QMdiArea *area = m_area;
    Store &store = m_store;
    QWidget *window = qobject_cast<QMdiSubWindow *>(parentWidget());
    if (!window)
        window = this;
    if (!window->close())
        return;
    openStaffView(area, store);
}

void PersonnelView::closeEvent(QCloseEvent *event)
{
    // Only unsaved edits of a writable record lead to the question; answering No cancels the
    // close, which also makes closeOpenViews return false.
    if (m_modified && !m_readOnly) {
        const bool leave = askYesNo(this, tr("Gestion du personnel"),
                                    tr("Les modifications de la fiche n'ont pas été enregistrées.") + QLatin1Char('\n')
                                        + tr("Voulez-vous fermer sans les enregistrer ?"));
        if (!leave) {
            event->ignore();
            return;
        }
    }
    event->accept();
}

// ---------------------------------------------------------------------------
// Absences, authorisations, training.

void PersonnelView::refreshPeriods(PeriodKind kind)
{
    QStandardItemModel *model = m_periodModels[std::size_t(index(kind))];
    QTableView *table = m_periodTables[std::size_t(index(kind))];
    // The key selected before the rebuild is selected again: if key 42 sits at row 3 afterwards,
    // row 3 is selected. If it is gone, row 0 is selected, and an empty list selects nothing.
    const qint64 selected = selectedPeriod(kind);
    QList<tracking::PeriodRecord> rows;
    try {
        rows = tracking::listPeriods(m_store, kind, m_hub->currentPerson());
    } catch (const StoreError &e) {
        ErrorReporter::report(e, QStringLiteral("Form_Load"), kModule);
        // On a read failure the previous rows stay.
        return;
    }
    model->removeRows(0, model->rowCount());
    int selectRow = rows.isEmpty() ? -1 : 0;
    for (const tracking::PeriodRecord &p : rows) {
        QList<QStandardItem *> row{readOnlyCell(p.type), readOnlyCell(dateTimeText(p.debut)),
                                   readOnlyCell(dateTimeText(p.fin))};
        if (kind != PeriodKind::Training)
            row << readOnlyCell(p.statut);
        // The note is trimmed, so the single blank that the period dialog stores for a new row
        // shows as an empty cell.
        row << readOnlyCell(p.text.trimmed());
        // The row's key is kept in the first cell under Qt::UserRole, where selectedPeriod and
        // Imprimer_autorisation read it.
        row[0]->setData(p.key, Qt::UserRole);
        if (p.key == selected)
            selectRow = model->rowCount();
        model->appendRow(row);
    }
    if (selectRow >= 0)
        table->selectRow(selectRow);
}

void PersonnelView::refreshAllPeriods()
{
    for (PeriodKind kind : {PeriodKind::Authorisation, PeriodKind::Absence, PeriodKind::Training})
        refreshPeriods(kind);
}

qint64 PersonnelView::selectedPeriod(PeriodKind kind) const
{
    const QTableView *table = m_periodTables[std::size_t(index(kind))];
    const QStandardItemModel *model = m_periodModels[std::size_t(index(kind))];
    const QModelIndex current = table->currentIndex();
    // 0 means no row; new periods are opened with key 0, so a stored row is never confused with
    // one.
    if (!current.isValid() || !model->item(current.row(), 0))
        return 0;
    return model->item(current.row(), 0)->data(Qt::UserRole).toLongLong();
}

void PersonnelView::afterPeriodDialog(PeriodKind kind)
{
    refreshPeriods(kind);
    // The flag is set by a successful period dialog or by deletePeriodRow, and it is cleared once
    // the refresh has been requested.
    if (m_hub->Rafraichir_planning) {
        WaitCursor wait;
        m_hub->requestPlanningRefresh();
        m_hub->Rafraichir_planning = false;
    }
}

void PersonnelView::newPeriod(PeriodKind kind)
{
    // A person being created has key 0, so no period can be entered before the first save.
    if (m_readOnly || m_hub->currentPerson() == 0)
        return;
    if (editPeriod(*m_hub, kind, 0, this))
        afterPeriodDialog(kind);
}

void PersonnelView::editPeriodRow(PeriodKind kind)
{
    if (m_readOnly)
        return;
    const qint64 key = selectedPeriod(kind);
    if (key == 0)
        return;
    if (editPeriod(*m_hub, kind, key, this))
        afterPeriodDialog(kind);
}

void PersonnelView::deletePeriodRow(PeriodKind kind)
{
    if (m_readOnly)
        return;
    const qint64 key = selectedPeriod(kind);
    if (key == 0)
        return;
    QString question;
    switch (kind) {
    case PeriodKind::Authorisation:
        question = tr("Etes vous certain de vouloir supprimer cette autorisation d'absence ?");
        break;
    case PeriodKind::Absence:
        question = tr("Etes vous certain de vouloir supprimer cette absence ?");
        break;
    case PeriodKind::Training:
        question = tr("Etes vous certain de vouloir supprimer cette formation ?");
        break;
    }
    if (!askYesNo(this, tr("Suppression"), question))
        return;
    try {
        // On a failure nothing is refreshed and the planning flag stays as it was.
        tracking::deletePeriod(m_store, kind, key);
    } catch (const StoreError &e) {
        ErrorReporter::report(e, QStringLiteral("Supprimer_Click"), kModule);
        return;
    }
    // Deleting a period changes the planning, so the flag is set before the shared refresh.
    m_hub->Rafraichir_planning = true;
    afterPeriodDialog(kind);
}

void PersonnelView::Saisir_autorisation() { newPeriod(PeriodKind::Authorisation); }
void PersonnelView::Modifier_autorisation() { editPeriodRow(PeriodKind::Authorisation); }
void PersonnelView::Supprimer_autorisation() { deletePeriodRow(PeriodKind::Authorisation); }
void PersonnelView::Saisir_absence() { newPeriod(PeriodKind::Absence); }
void PersonnelView::Modifier_absence() { editPeriodRow(PeriodKind::Absence); }
void PersonnelView::Supprimer_absence() { deletePeriodRow(PeriodKind::Absence); }
void PersonnelView::Saisir_formation() { newPeriod(PeriodKind::Training); }
void PersonnelView::Modifier_formation() { editPeriodRow(PeriodKind::Training); }
void PersonnelView::Supprimer_formation() { deletePeriodRow(PeriodKind::Training); }

void PersonnelView::Imprimer_autorisation()
{
    const QStandardItemModel *model = m_periodModels[std::size_t(index(PeriodKind::Authorisation))];
    if (model->rowCount() == 0) {
        inform(this, tr("Information"), tr("Il n'y a pas d'autorisation d'absence à imprimer."));
        return;
    }
    qint64 key = selectedPeriod(PeriodKind::Authorisation);
    // When no row is selected, the first authorisation in the list is printed.
    if (key == 0)
        key = model->item(0, 0)->data(Qt::UserRole).toLongLong();
    ReportSelection selection;
    selection.authorisation = key;
    ReportContext context;
    // The report receives the theoretical hours in the same normal form that Enregistrer gives the
    // hours boxes.
    context.annualHoursText = calvenor::normaliseHoursText(m_theoretical->text());
    context.logoPath = schoolLogoPath();
    // A false result from openReport refreshes the authorisation list.
    if (!openReport(m_store, 9, selection, context, this))
        refreshPeriods(PeriodKind::Authorisation);
}

} // namespace calvenor::staff
