/*
 * Implements the software settings view and a dialog that proposes French public holidays.
 * SettingsView builds four tabs of controls and registers each one under its column name in
 * m_controls or m_swatches, so that showSettings and settingsShown can copy a SoftwareSettings
 * record into and out of the widgets by name. Enregistrer commits any cell being edited, saves
 * with a version check, runs Init_logiciel and pushes the shared values to the workspace.
 * m_loading is true while values are being put into the controls, which silences the colour-clash
 * message box. FrenchHolidaysDialog lists the proposed holidays for a school year and returns the
 * ticked ones not already listed.
 */
#include "shell/views/settingsview.h"

#include "calendar/publicholidays.h"
#include "shell/firststeps.h"
#include "store/timevalues.h"
#include "widgets/workspace.h"
#include "widgets/settingswidgets.h"
#include "widgets/viewsupport.h"
#include "store/store.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTableWidget>
#include <QTimeEdit>
#include <QVBoxLayout>

#include <algorithm>

namespace calvenor {

namespace {

// Module name passed to ErrorReporter for every error raised in this view.
const QString kModule = QStringLiteral("frmOptions");

// Converts decimal hours to a QTime for the pickers. It rounds to the nearest minute and clamps to
// 00:00–23:59, because a QTime cannot hold 24 h or more. Example: 7.5 gives 450 minutes, 07:30;
// 25.0 gives 1500, clamped to 1439, 23:59; a negative value becomes 00:00.
QTime toTime(float hours)
{
    const int minutes = std::clamp(int(std::lround(double(hours) * 60.0)), 0, 23 * 60 + 59);
    return QTime(0, 0).addSecs(minutes * 60);
}

// The inverse of toTime. It counts whole minutes, dropping any seconds, and leaves the conversion
// to decimal hours to Minutes_to_decimal; for example, 07:30 passes 450.
float fromTime(const QTime &t)
{
    return Minutes_to_decimal(t.hour() * 60 + t.minute());
}

// Returns a 24-hour HH:mm picker. The caller must still register it in m_controls if it is to be
// found by name.
QTimeEdit *timePicker(QWidget *parent, const QString &name)
{
    auto *edit = new QTimeEdit(parent);
    edit->setObjectName(name);
    edit->setDisplayFormat(QStringLiteral("HH:mm"));
    edit->setMaximumWidth(90);
    return edit;
}

// The columns of the calendar grid: the flag, then the dates in the order of
// a school year.
enum CalendarColumn {
    // ColCurrent shows Oui/Non and also carries the zone under Qt::UserRole. The ten columns that
    // follow map in order onto the ten-date array in addCalendarRow, so this order and that array
    // must match.
    ColCurrent,
    ColRentree,
    ColToussaintFrom,
    ColToussaintTo,
    ColNoelFrom,
    ColNoelTo,
    ColHiverFrom,
    ColHiverTo,
    ColPrintempsFrom,
    ColPrintempsTo,
    ColEte,
    // The column count. It sizes the grid and ends the date loop in addCalendarRow.
    CalendarColumns
};

// The columns of the holiday grid; HolidayColumns is their count.
enum HolidayColumn { ColDate, ColCounted, ColDescription, HolidayColumns };

// Stores the date under EditRole as a QDate rather than as text. dateOf can then read it back as a
// date, and the Delete filter can recognise date cells by their type.
QTableWidgetItem *dateItem(const QDate &d)
{
    auto *item = new QTableWidgetItem;
    item->setData(Qt::EditRole, d);
    return item;
}

// A cell with no item, or a value that is not a date, gives a null QDate.
QDate dateOf(const QTableWidget *grid, int row, int column)
{
    const QTableWidgetItem *item = grid->item(row, column);
    return item ? item->data(Qt::EditRole).toDate() : QDate();
}

// A cell with no item gives an empty string.
QString textOf(const QTableWidget *grid, int row, int column)
{
    const QTableWidgetItem *item = grid->item(row, column);
    return item ? item->text() : QString();
}

} // namespace

SettingsView::SettingsView(Store &store, QWidget *parent)
    : QWidget(parent), m_store(store)
{
    setWindowTitle(tr("Paramètres du logiciel"));
    // Stays true for the whole build and first load. While the swatches receive their stored
    // values, colourChosen then only refreshes the warning and shows no message box.
    m_loading = true;

    m_tabs = new QTabWidget(this);
    m_tabs->setObjectName(QStringLiteral("SSTab1"));
    // The tab order matters: the currentChanged handler below treats index 2 as the calendar tab.
    m_tabs->addTab(buildSchoolTab(), tr("Etablissement"));
    m_tabs->addTab(buildHoursTab(), tr("Paramètres des horaires"));
    m_tabs->addTab(buildCalendarTab(), tr("Calendrier scolaire et jours fériés"));
    m_tabs->addTab(buildAnnualTab(), tr("Paramètres de l'horaire annuel"));

    auto *save = new QPushButton(tr("Enregistrer"), this);
    save->setObjectName(QStringLiteral("Bt_enregistrer"));
    auto *close = new QPushButton(tr("Fermer"), this);
    close->setObjectName(QStringLiteral("Bt_fermer"));
    setCancelButton(this, close);
    connect(save, &QPushButton::clicked, this, &SettingsView::Enregistrer);
    connect(close, &QPushButton::clicked, this, [this] { closeView(this); });
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(save);
    buttons->addWidget(close);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_tabs);
    layout->addLayout(buttons);

    try {
        // Keeps in m_version the version read here. saveSettings receives it later, and its
        // RecordChanged branch offers a reload.
        showSettings(loadSettings(m_store, &m_version));
        // Each sector becomes a caption, marked as an activity or geographic sector with its name
        // trimmed, paired with its colour; colourClashes compares these with the layer colours.
        // After a load error the list may be partial or empty, and the controls keep the values
        // they were built with.
        for (const SectorColour &sector : sectorColours(m_store))
            m_sectorColours.push_back({(sector.activity ? tr("secteur d'activité « %1 »") : tr("secteur géographique « %1 »"))
                                           .arg(sector.name.trimmed()),
                                       sector.colour});
    } catch (const StoreError &e) {
        ErrorReporter::report(e, QStringLiteral("Form_Load"), kModule);
    }
    // Runs even after a load failure, so the warning matches whatever the swatches hold.
    showColourClashes();
    for (QComboBox *box : findChildren<QComboBox *>())
        fitComboToContents(box);
    m_tabs->setCurrentIndex(0);
    // The school calendar counts as reviewed once it was shown and saved.
    connect(m_tabs, &QTabWidget::currentChanged, this, [this](int index) {
        // The view opens on tab 0, so the flag is set only when the user actually switches to the
        // calendar tab.
        if (index == 2)
            m_calendarSeen = true;
    });
    m_loading = false;
    // As tall as its tallest tab needs at the least, so that the buttons stay
    // in sight on a 1366 × 768 screen (the grids scroll).
    setFixedSize(std::max(sizeHint().width(), 1060), std::max(minimumSizeHint().height(), 600));
}

// Builds the named colour list from the planning layers that have a swatch here, plus the fixed
// outside-contract colour, and lets palette::clashes compare it with the sector colours. A layer
// with no swatch of its column is left out. Each caption is wrapped in « », so colourChosen can
// find a layer's sentences by substring.
QStringList SettingsView::colourClashes() const
{
    std::vector<palette::Named> layers;
    for (const palette::Layer &layer : palette::planningLayers())
        if (const ColourSwatch *swatch = m_swatches.value(layer.column))
            layers.push_back({QStringLiteral("« %1 »").arg(layer.caption), swatch->value()});
    layers.push_back({tr("« Hors contrat »"), palette::outsideContract});
    return palette::clashes(layers, m_sectorColours);
}

// An empty list hides the label. Otherwise the sentences are joined by spaces between the
// "Attention :" prefix and the closing remark.
void SettingsView::showColourClashes()
{
    const QStringList clashes = colourClashes();
    m_colourWarning->setText(clashes.isEmpty() ? QString()
                                               : tr("Attention : ") + clashes.join(QLatin1Char(' '))
                                                     + tr(" Le planning annuel ne permettra pas de les distinguer."));
    m_colourWarning->setVisible(!clashes.isEmpty());
}

// Called from each swatch's changed signal with that swatch's column. The warning label is always
// refreshed, but the message box appears only once loading is over, and only with the clash
// sentences that mention this layer.
void SettingsView::colourChosen(const QString &column)
{
    showColourClashes();
    if (m_loading)
        return;
    // Only what the new colour itself causes.
    QString caption;
    // Finds the changed column's caption, quoted exactly as colourClashes quotes it, so that the
    // substring test below matches.
    for (const palette::Layer &layer : palette::planningLayers())
        if (layer.column == column)
            caption = QStringLiteral("« %1 »").arg(layer.caption);
    QStringList concerned;
    for (const QString &sentence : colourClashes())
        if (sentence.contains(caption))
            concerned << sentence;
    if (concerned.isEmpty())
        return;
    QMessageBox box(QMessageBox::Warning, tr("Couleur déjà utilisée"),
                    concerned.join(QLatin1Char('\n'))
                        + tr("\n\nLe planning annuel ne permettra pas de les distinguer : choisissez plutôt une autre "
                             "couleur."),
                    QMessageBox::Ok, this);
    // fitTitle is applied before exec so that it acts on the box as built.
    fitTitle(box);
    box.exec();
}

// Creates a line edit named after its column and registers it in m_controls. showSettings and
// settingsShown look it up by that name and cast it to QLineEdit, so the key must be registered
// with the widget type they expect.
QLineEdit *SettingsView::textBox(const QString &column, int maxLength)
{
    auto *edit = new QLineEdit(this);
    edit->setObjectName(column);
    edit->setMaxLength(maxLength);
    m_controls.insert(column, edit);
    return edit;
}

// Creates a checkbox and registers it by column, for the setCheck and checked lambdas, which cast
// the lookup to QCheckBox.
QCheckBox *SettingsView::checkBox(const QString &column, const QString &caption)
{
    auto *box = new QCheckBox(caption, this);
    box->setObjectName(column);
    m_controls.insert(column, box);
    return box;
}

// Creates a swatch registered in m_swatches by column, together with its "Changer la couleur"
// button wired to the swatch's choose. The button is returned through the out-parameter, which
// must not be null, so the caller can place it.
ColourSwatch *SettingsView::colourRow(const QString &column, QWidget *parent, QPushButton **button)
{
    auto *swatch = new ColourSwatch(parent);
    swatch->setObjectName(column);
    m_swatches.insert(column, swatch);
    auto *change = new QPushButton(tr("Changer la couleur"), parent);
    connect(change, &QPushButton::clicked, swatch, &ColourSwatch::choose);
    *button = change;
    return swatch;
}

// Returns null when no swatch has that column.
ColourSwatch *SettingsView::swatch(const QString &column) const
{
    return m_swatches.value(column);
}

// The tab widget has no parent until addTab puts it into m_tabs. The column strings used as keys
// here must match those in showSettings and settingsShown character for character.
QWidget *SettingsView::buildSchoolTab()
{
    auto *tab = new QWidget;

    auto *admin = new QGroupBox(tr("Informations administratives"), tab);
    auto *form = new QFormLayout(admin);
    form->addRow(tr("Code R N E:"), textBox(QStringLiteral("Numéro"), 50));
    form->addRow(tr("Nom de l'établissement:"), textBox(QStringLiteral("Libelle"), 50));
    form->addRow(tr("Adresse:"), textBox(QStringLiteral("Adresse"), 50));
    form->addRow(tr("Adresse 2:"), textBox(QStringLiteral("Adresse 2"), 50));
    form->addRow(tr("Code postal:"), textBox(QStringLiteral("Code postal"), 50));
    form->addRow(tr("Ville:"), textBox(QStringLiteral("Ville"), 50));
    form->addRow(tr("Bureau distributeur:"), textBox(QStringLiteral("Bureau distributeur"), 50));
    m_logo = textBox(QStringLiteral("Path_logo"), 255);
    auto *browse = new QPushButton(tr("Parcourir"), admin);
    browse->setObjectName(QStringLiteral("Bt_parcourir"));
    connect(browse, &QPushButton::clicked, this, &SettingsView::browseLogo);
    // Every change of the path, typed or browsed, refreshes the preview through showLogo.
    connect(m_logo, &QLineEdit::textChanged, this, &SettingsView::showLogo);
    m_logoPreview = new QLabel(admin);
    m_logoPreview->setObjectName(QStringLiteral("Image_logo"));
    m_logoPreview->setFixedSize(72, 72);
    m_logoPreview->setFrameShape(QFrame::StyledPanel);
    m_logoPreview->setAlignment(Qt::AlignCenter);
    auto *logoRow = new QHBoxLayout;
    logoRow->addWidget(m_logo, 1);
    logoRow->addWidget(browse);
    form->addRow(tr("Logo de l'établissement:"), logoRow);
    form->addRow(QString(), m_logoPreview);

    auto *printing = new QGroupBox(tr("Informations administratives pour les impressions"), tab);
    auto *printForm = new QFormLayout(printing);
    printForm->addRow(tr("Grade du signataire:"), textBox(QStringLiteral("Grade signataire"), 50));
    printForm->addRow(tr("Nom du signataire:"), textBox(QStringLiteral("Nom signatiare"), 50));
    printForm->addRow(tr("Grade du chef d'étab.:"), textBox(QStringLiteral("Grade chef"), 50));
    printForm->addRow(tr("Nom du chef d'étab.:"), textBox(QStringLiteral("Nom chef"), 50));

    auto *suite = new QGroupBox(tr("Suite bureautique utilisée"), tab);
    m_suite = new QComboBox(suite);
    m_suite->setObjectName(QStringLiteral("Suite_bureautique"));
    m_suite->addItems(officeSuites());
    // The combo is registered in m_controls, but showSettings and settingsShown reach it through
    // m_suite.
    m_controls.insert(QStringLiteral("Suite_bureautique"), m_suite);
    auto *suiteLayout = new QHBoxLayout(suite);
    suiteLayout->addWidget(m_suite);
    suiteLayout->addStretch(1);

    auto *layout = new QVBoxLayout(tab);
    layout->addWidget(admin);
    layout->addWidget(printing);
    layout->addWidget(suite);
    layout->addStretch(1);
    return tab;
}

QWidget *SettingsView::buildHoursTab()
{
    auto *tab = new QWidget;

    auto *defaults = new QGroupBox(tr("Durée par défaut"), tab);
    m_astreinte = timePicker(defaults, QStringLiteral("duree_astreinte"));
    m_controls.insert(QStringLiteral("duree_astreinte"), m_astreinte);
    auto *defaultsForm = new QFormLayout(defaults);
    defaultsForm->addRow(tr("Jour d'astreinte :"), m_astreinte);

    auto *annual = new QGroupBox(tr("Durée annuelle du temps de travail par défaut"), tab);
    m_annual = new HoursLineEdit(false, annual);
    m_annual->setObjectName(QStringLiteral("Duree_annuel"));
    m_annual->setMaximumWidth(110);
    m_controls.insert(QStringLiteral("Duree_annuel"), m_annual);
    auto *annualForm = new QFormLayout(annual);
    annualForm->addRow(tr("Durée annuelle du temps de travail en heures :"), m_annual);

    auto *weekly = new QGroupBox(tr("Paramètres de l'horaire hebdomadaire"), tab);
    m_colourSource = new QComboBox(weekly);
    m_colourSource->setObjectName(QStringLiteral("Couleur planning"));
    m_colourSource->addItems(planningColourSources());
    m_controls.insert(QStringLiteral("Couleur planning"), m_colourSource);
    auto *weeklyForm = new QFormLayout(weekly);
    weeklyForm->addRow(tr("Pour les activités, afficher les couleurs des :"), m_colourSource);
    weeklyForm->addRow(checkBox(QStringLiteral("Affiche_secteur_activite_planning_hebdo"), tr("Imprimer les secteurs d'activité")));

    auto *adjustment = new QGroupBox(tr("Ajustement particulier sur les heures à réaliser"), tab);
    m_adjustment = new HoursLineEdit(true, adjustment);
    m_adjustment->setObjectName(QStringLiteral("Heure libre"));
    m_adjustment->setMaximumWidth(110);
    m_controls.insert(QStringLiteral("Heure libre"), m_adjustment);
    auto *adjustmentForm = new QFormLayout(adjustment);
    adjustmentForm->addRow(tr("Nombre d'heures à rajouter ou supprimer:"), m_adjustment);
    adjustmentForm->addRow(tr("Libellé:"), textBox(QStringLiteral("Libelle libre"), 255));
    adjustmentForm->addRow(checkBox(QStringLiteral("Commun libre"), tr("Ajustement modifiable pour chaque personne")));

    auto *authority = new QGroupBox(tr("Paramètrage de la collectivité"), tab);
    m_authority = new QComboBox(authority);
    m_authority->setObjectName(QStringLiteral("Collectivite_locale"));
    m_authority->addItems(localAuthorities());
    m_controls.insert(QStringLiteral("Collectivite_locale"), m_authority);
    m_leaveLabel = new QLabel(tr("Nombre de jours de vacances annuelles: (y compris les jours pour congés factionnées et "
                                 "éventuel jour du président :"),
                              authority);
    m_leaveLabel->setWordWrap(true);
    m_leaveDays = new QSpinBox(authority);
    m_leaveDays->setObjectName(QStringLiteral("jour_conge_defaut"));
    // The leave-days count is limited to 0–366.
    m_leaveDays->setRange(0, 366);
    m_controls.insert(QStringLiteral("jour_conge_defaut"), m_leaveDays);
    auto *authorityLayout = new QGridLayout(authority);
    authorityLayout->addWidget(m_authority, 0, 0, 1, 2);
    authorityLayout->addWidget(m_leaveLabel, 1, 0);
    authorityLayout->addWidget(m_leaveDays, 1, 1, Qt::AlignTop);
    authorityLayout->setColumnStretch(0, 1);
    // Shows the leave-days label and spin box only while the authority is exactly
    // authorityWithLeaveDays.
    connect(m_authority, &QComboBox::currentTextChanged, this, &SettingsView::authorityChanged);

    auto *tracking = new QGroupBox(tr("Option pour le suivi des heures"), tab);
    auto *trackingLayout = new QVBoxLayout(tracking);
    trackingLayout->addWidget(checkBox(QStringLiteral("detail_suivi_heure_calendrier"),
                                       tr("Afficher le détail dans l'horaire annuel sous forme de calendrier")));

    auto *left = new QVBoxLayout;
    left->addWidget(defaults);
    left->addWidget(annual);
    left->addWidget(weekly);
    left->addStretch(1);
    auto *right = new QVBoxLayout;
    right->addWidget(adjustment);
    right->addWidget(authority);
    right->addWidget(tracking);
    right->addStretch(1);
    auto *layout = new QHBoxLayout(tab);
    layout->addLayout(left, 1);
    layout->addLayout(right, 1);
    return tab;
}

QWidget *SettingsView::buildCalendarTab()
{
    auto *tab = new QWidget;

    auto *school = new QGroupBox(tr("Calendrier scolaire"), tab);
    // Starts with no rows; showSettings adds one row per school year.
    m_calendar = new QTableWidget(0, CalendarColumns, school);
    m_calendar->setObjectName(QStringLiteral("Tableau_calendrier"));
    m_calendar->setHorizontalHeaderLabels({tr("Année en cours"), tr("Rentrée"), tr("Toussaint Du"), tr("Au"), tr("Noël Du"),
                                           tr("Au"), tr("Hiver Du"), tr("Au"), tr("Printemps Du"), tr("Au"), tr("Eté")});
    // A date editor is set for every column, then the first column is overridden with a yes/no
    // editor for the current-year flag.
    m_calendar->setItemDelegate(new DateDelegate(m_calendar));
    m_calendar->setItemDelegateForColumn(ColCurrent, new YesNoDelegate(m_calendar));
    m_calendar->verticalHeader()->setVisible(false);
    m_calendar->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    m_calendar->horizontalHeader()->setMinimumSectionSize(84);
    m_calendar->horizontalHeader()->setStretchLastSection(true);
    m_calendar->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_calendar->setSelectionMode(QAbstractItemView::SingleSelection);
    // The filter lets Delete clear a date cell; see eventFilter.
    m_calendar->installEventFilter(this);
    auto *addYear = new QPushButton(tr("Ajouter une année"), school);
    addYear->setObjectName(QStringLiteral("Bt_ajouter_annee"));
    auto *removeYear = new QPushButton(tr("Supprimer l'année"), school);
    removeYear->setObjectName(QStringLiteral("Bt_supprimer_annee"));
    connect(addYear, &QPushButton::clicked, this, [this] {
        // A new school year starts as not current.
        calendar::SchoolYear year;
        // The new year copies the zone of the last row shown, which addCalendarRow keeps hidden on
        // the flag item. With no rows the zone stays at its default.
        const std::vector<calendar::SchoolYear> shown = calendarShown();
        if (!shown.empty())
            year.zone = shown.back().zone;
        addCalendarRow(year);
        // Puts the cursor on the new row's Rentrée date, ready for typing.
        m_calendar->setCurrentCell(m_calendar->rowCount() - 1, ColRentree);
    });
    connect(removeYear, &QPushButton::clicked, this, [this] {
        // Removes only the current row. With no current row (-1) nothing happens, and nothing is
        // stored until Enregistrer.
        const int row = m_calendar->currentRow();
        if (row >= 0)
            m_calendar->removeRow(row);
    });
    auto *schoolButtons = new QHBoxLayout;
    schoolButtons->addWidget(addYear);
    schoolButtons->addWidget(removeYear);
    schoolButtons->addStretch(1);
    auto *schoolLayout = new QVBoxLayout(school);
    schoolLayout->addWidget(m_calendar, 1);
    schoolLayout->addLayout(schoolButtons);

    auto *holidays = new QGroupBox(tr("Jours fériés"), tab);
    m_holidays = new QTableWidget(0, HolidayColumns, holidays);
    m_holidays->setObjectName(QStringLiteral("Tableau_jour_ferie"));
    m_holidays->setHorizontalHeaderLabels({tr("Date"), tr("Décompté"), tr("Description")});
    m_holidays->setItemDelegateForColumn(ColDate, new DateDelegate(m_holidays));
    m_holidays->setItemDelegateForColumn(ColCounted, new YesNoDelegate(m_holidays));
    m_holidays->verticalHeader()->setVisible(false);
    m_holidays->setColumnWidth(ColDate, 100);
    m_holidays->setColumnWidth(ColCounted, 80);
    m_holidays->horizontalHeader()->setStretchLastSection(true);
    m_holidays->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_holidays->setSelectionMode(QAbstractItemView::SingleSelection);
    m_holidays->installEventFilter(this);
    auto *addHoliday = new QPushButton(tr("Ajouter"), holidays);
    addHoliday->setObjectName(QStringLiteral("Bt_ajouter_jour_ferie"));
    auto *removeHoliday = new QPushButton(tr("Supprimer"), holidays);
    removeHoliday->setObjectName(QStringLiteral("Bt_supprimer_jour_ferie"));
    auto *propose = new QPushButton(tr("Proposer les jours fériés..."), holidays);
    propose->setObjectName(QStringLiteral("Bt_proposer_jours_feries"));
    connect(addHoliday, &QPushButton::clicked, this, [this] {
        // A new holiday starts with no date and counted ("Oui"), and its date cell opens for
        // editing at once.
        addHolidayRow({QDate(), QStringLiteral("Oui"), QString()});
        m_holidays->setCurrentCell(m_holidays->rowCount() - 1, ColDate);
        m_holidays->editItem(m_holidays->item(m_holidays->rowCount() - 1, ColDate));
    });
    connect(removeHoliday, &QPushButton::clicked, this, [this] {
        const int row = m_holidays->currentRow();
        if (row >= 0)
            m_holidays->removeRow(row);
    });
    connect(propose, &QPushButton::clicked, this, &SettingsView::ProposerJoursFeries);

    m_mode = new QComboBox(holidays);
    m_mode->setObjectName(QStringLiteral("Duree_temps_travail_jour_ferie"));
    m_mode->addItems(holidayModes());
    m_controls.insert(QStringLiteral("Duree_temps_travail_jour_ferie"), m_mode);
    m_fixed = timePicker(holidays, QStringLiteral("Duree jour ferie"));
    m_controls.insert(QStringLiteral("Duree jour ferie"), m_fixed);
    m_modeOthers = new QComboBox(holidays);
    m_modeOthers->setObjectName(QStringLiteral("Duree_temps_travail_jour_ferie_non_titulaire"));
    m_modeOthers->addItems(holidayModes());
    m_controls.insert(QStringLiteral("Duree_temps_travail_jour_ferie_non_titulaire"), m_modeOthers);
    m_fixedOthers = timePicker(holidays, QStringLiteral("Duree_jour_ferie_non_titulaire"));
    m_controls.insert(QStringLiteral("Duree_jour_ferie_non_titulaire"), m_fixedOthers);
    // Both combos share modeChanged, which re-evaluates both fixed-duration pickers.
    connect(m_mode, &QComboBox::currentIndexChanged, this, &SettingsView::modeChanged);
    connect(m_modeOthers, &QComboBox::currentIndexChanged, this, &SettingsView::modeChanged);

    auto *modes = new QGridLayout;
    modes->addWidget(new QLabel(tr("Mode de calcul des jours fériés pour les titulaires"), holidays), 0, 0, 1, 2);
    modes->addWidget(m_mode, 1, 0, 1, 2);
    modes->addWidget(new QLabel(tr("Durée forfaitaire :"), holidays), 2, 0);
    modes->addWidget(m_fixed, 2, 1);
    modes->addWidget(new QLabel(tr("Mode de calcul des jours fériés pour les non titulaires"), holidays), 3, 0, 1, 2);
    modes->addWidget(m_modeOthers, 4, 0, 1, 2);
    modes->addWidget(new QLabel(tr("Durée forfaitaire :"), holidays), 5, 0);
    modes->addWidget(m_fixedOthers, 5, 1);
    auto *note = new QLabel(tr("Seul les jours fériés marqué comme décompté dans le tableau ci-contre seront pris en compte "
                               "pour le calcul  des heures. Les autres seront seulement affichés à titre d'information "
                               "dans les plannings. Par exemple afin de visionner les jours fériés tombant pendant les "
                               "vacances ou les week-end."),
                            holidays);
    note->setWordWrap(true);
    auto *remove = new QPushButton(tr("Suppression des jours fériés existants"), holidays);
    remove->setObjectName(QStringLiteral("Bt_suppression_jour_ferie"));
    auto *update = new QPushButton(tr("Mettre à jour les jours fériés pour le personnel"), holidays);
    update->setObjectName(QStringLiteral("Bt_mettre_a_jour_jour"));
    connect(remove, &QPushButton::clicked, this, &SettingsView::SupprimerJoursFeries);
    connect(update, &QPushButton::clicked, this, &SettingsView::MettreAJourJoursFeries);

    auto *holidayButtons = new QHBoxLayout;
    holidayButtons->addWidget(addHoliday);
    holidayButtons->addWidget(removeHoliday);
    holidayButtons->addWidget(propose);
    holidayButtons->addStretch(1);
    auto *listSide = new QVBoxLayout;
    listSide->addWidget(m_holidays, 1);
    listSide->addLayout(holidayButtons);
    auto *settingsSide = new QVBoxLayout;
    settingsSide->addLayout(modes);
    settingsSide->addSpacing(6);
    settingsSide->addWidget(note);
    settingsSide->addStretch(1);
    settingsSide->addWidget(remove);
    settingsSide->addWidget(update);
    auto *holidaysLayout = new QHBoxLayout(holidays);
    holidaysLayout->addLayout(listSide, 3);
    holidaysLayout->addLayout(settingsSide, 2);

    auto *layout = new QVBoxLayout(tab);
    // The 2:3 stretch gives the holiday part more height than the school calendar.
    layout->addWidget(school, 2);
    layout->addWidget(holidays, 3);
    return tab;
}

QWidget *SettingsView::buildAnnualTab()
{
    auto *tab = new QWidget;
    auto *display = new QGroupBox(tr("Affichage de l'horaire annuel"), tab);
    auto *grid = new QGridLayout(display);
    int row = 0;
    // Appends one grid row: an optional left widget in column 0, the swatch in column 1 and its
    // button in column 2. It captures row by reference and advances it.
    auto colourLine = [&](QWidget *left, const QString &column) {
        QPushButton *button = nullptr;
        ColourSwatch *s = colourRow(column, display, &button);
        if (left)
            grid->addWidget(left, row, 0);
        grid->addWidget(s, row, 1);
        grid->addWidget(button, row, 2);
        ++row;
    };
    auto label = [display](const QString &text) { return new QLabel(text, display); };
    // Appends a caption and a 255-character text box spanning columns 1 and 2, then advances row.
    auto textLine = [&](const QString &caption, const QString &column) {
        grid->addWidget(label(caption), row, 0);
        QLineEdit *edit = textBox(column, 255);
        grid->addWidget(edit, row, 1, 1, 2);
        ++row;
    };

    colourLine(checkBox(QStringLiteral("afficher formation"), tr("Affichage des jours de formations")),
               QStringLiteral("couleur formation"));
    colourLine(checkBox(QStringLiteral("afficher autorisation absence"), tr("Affichage des autorisations d'absences")),
               QStringLiteral("couleur autorisation absence"));
    colourLine(checkBox(QStringLiteral("afficher absence"), tr("Affichage des absences")), QStringLiteral("Couleur absence"));
    // Rows that hold only a checkbox advance row themselves with row++.
    grid->addWidget(checkBox(QStringLiteral("affiche ferie"), tr("Affichage des jours feriés")), row++, 0);
    colourLine(label(tr("Couleur pour les jours fériés retenus:")), QStringLiteral("couleur ferie"));
    colourLine(label(tr("Couleur pour les jours fériés non retenus:")), QStringLiteral("couleur_jour_ferie_non_retenu"));
    colourLine(checkBox(QStringLiteral("affiche_astreinte"), tr("Affichage des jours d'astreintes")),
               QStringLiteral("couleur_astreinte"));
    grid->addWidget(checkBox(QStringLiteral("Samedi_travaille"), tr("Affichage du samedi comme un jour travaillé")), row++, 0);
    colourLine(label(tr("Couleur pour les week-end:")), QStringLiteral("couleur_week_end"));
    colourLine(label(tr("Couleur pour les vacances scolaires:")), QStringLiteral("Couleur_vacance"));
    textLine(tr("Texte pour les semaines travaillées:"), QStringLiteral("libelle_fond_semaine"));
    colourLine(label(tr("Couleur pour les semaines travaillées:")), QStringLiteral("couleur_fond_semaine"));
    textLine(tr("Texte pour les semaines écoulées:"), QStringLiteral("libelle_fond_semaine_ecoule"));
    colourLine(label(tr("Couleur pour les semaines écoulées:")), QStringLiteral("couleur_fond_semaine_ecoule"));
    textLine(tr("Texte pour les semaines modifiées:"), QStringLiteral("libelle_fond_semaine_modifie"));
    colourLine(label(tr("Couleur pour les semaines modifiées:")), QStringLiteral("couleur_fond_semaine_modifie"));
    grid->setColumnStretch(0, 1);
    grid->setColumnMinimumWidth(1, 60);
    // Layers whose colours meet in the planning must read apart.
    m_colourWarning = new QLabel(display);
    m_colourWarning->setObjectName(QStringLiteral("Avertissement_couleurs"));
    m_colourWarning->setWordWrap(true);
    m_colourWarning->setStyleSheet(QStringLiteral("color: #a00000;"));
    m_colourWarning->hide();
    grid->addWidget(m_colourWarning, row++, 0, 1, 3);
    // Connected only after every swatch exists. Each lambda captures its column by value. The
    // setValue calls in showSettings fire these signals, which is why m_loading has to silence the
    // message box.
    for (auto it = m_swatches.cbegin(); it != m_swatches.cend(); ++it) {
        const QString column = it.key();
        connect(it.value(), &ColourSwatch::changed, this, [this, column] { colourChosen(column); });
    }

    auto *working = new QGroupBox(tr("Fonctionnement du logiciel"), tab);
    auto *workingLayout = new QVBoxLayout(working);
    workingLayout->addWidget(checkBox(QStringLiteral("Affiche_personne_inactive"), tr("Afficher les personnes inactives")));
    workingLayout->addWidget(checkBox(QStringLiteral("Sauvegarde_automatique"), tr("Activer le rappel de la sauvegarde")));
    workingLayout->addWidget(checkBox(QStringLiteral("Saisie_suivi_heure_automatique"),
                                      tr("Activer la saisie automatique du suivi des heures")));
    workingLayout->addWidget(checkBox(QStringLiteral("Assistant_creation_personne"),
                                      tr("Utiliser l'assistant pour la création de la personne")));
    workingLayout->addWidget(checkBox(QStringLiteral("Fiche_poste_integre"), tr("Fiche de poste intégrée au logiciel")));
    workingLayout->addStretch(1);

    auto *layout = new QHBoxLayout(tab);
    layout->addWidget(display, 3);
    layout->addWidget(working, 2);
    return tab;
}

// Pushes a record into the controls. m_loading is forced true meanwhile and then restored rather
// than cleared, because the constructor calls this while it is already loading. For a non-editable
// combo, a stored text that is not one of its items leaves the previous choice in place.
void SettingsView::showSettings(const SoftwareSettings &s)
{
    const bool wasLoading = m_loading;
    m_loading = true;
    // The cast trusts the key: each column named here must have been registered by textBox, or the
    // cast is to the wrong type.
    auto setText = [this](const char *column, const QString &value) {
        static_cast<QLineEdit *>(m_controls.value(QString::fromUtf8(column)))->setText(value);
    };
    auto setCheck = [this](const char *column, bool value) {
        static_cast<QCheckBox *>(m_controls.value(QString::fromUtf8(column)))->setChecked(value);
    };
    setText("Numéro", s.numero);
    setText("Libelle", s.libelle);
    setText("Adresse", s.adresse);
    setText("Adresse 2", s.adresse2);
    setText("Code postal", s.codePostal);
    setText("Ville", s.ville);
    setText("Bureau distributeur", s.bureauDistributeur);
    setText("Grade signataire", s.gradeSignataire);
    setText("Nom signatiare", s.nomSignataire);
    setText("Grade chef", s.gradeChef);
    setText("Nom chef", s.nomChef);
    m_logo->setText(s.pathLogo);
    m_suite->setCurrentText(s.suiteBureautique);

    m_astreinte->setTime(toTime(s.dureeAstreinte));
    m_annual->setHours(s.dureeAnnuel);
    m_colourSource->setCurrentText(s.couleurPlanning);
    setCheck("Affiche_secteur_activite_planning_hebdo", s.afficheSecteurActivitePlanningHebdo);
    m_adjustment->setHours(s.heureLibre);
    setText("Libelle libre", s.libelleLibre);
    setCheck("Commun libre", s.communLibre);
    m_authority->setCurrentText(s.collectiviteLocale);
    m_leaveDays->setValue(s.jourCongeDefaut);
    setCheck("detail_suivi_heure_calendrier", s.detailSuiviHeureCalendrier);

    // The grids are emptied first, so that a reload after RecordChanged does not append to the
    // existing rows.
    m_calendar->setRowCount(0);
    for (const calendar::SchoolYear &y : s.calendrier)
        addCalendarRow(y);
    m_holidays->setRowCount(0);
    for (const calendar::SchoolHoliday &h : s.joursFeries)
        addHolidayRow(h);
    // The mode indices are clamped to 0–2, so a stored 5 becomes 2 and -1 becomes 0.
    m_mode->setCurrentIndex(std::clamp(s.modeJourFerie, 0, 2));
    m_fixed->setTime(toTime(s.dureeJourFerie));
    m_modeOthers->setCurrentIndex(std::clamp(s.modeJourFerieNonTitulaire, 0, 2));
    m_fixedOthers->setTime(toTime(s.dureeJourFerieNonTitulaire));

    setCheck("afficher formation", s.afficherFormation);
    setCheck("afficher autorisation absence", s.afficherAutorisationAbsence);
    setCheck("afficher absence", s.afficherAbsence);
    setCheck("affiche ferie", s.afficheFerie);
    setCheck("affiche_astreinte", s.afficheAstreinte);
    setCheck("Samedi_travaille", s.samediTravaille);
    setText("libelle_fond_semaine", s.libelleFondSemaine);
    setText("libelle_fond_semaine_ecoule", s.libelleFondSemaineEcoule);
    setText("libelle_fond_semaine_modifie", s.libelleFondSemaineModifie);
    // m_swatches.value returns null for an unknown column, so each key here must match a
    // colourLine call in buildAnnualTab.
    m_swatches.value(QStringLiteral("couleur formation"))->setValue(s.couleurFormation);
    m_swatches.value(QStringLiteral("couleur autorisation absence"))->setValue(s.couleurAutorisationAbsence);
    m_swatches.value(QStringLiteral("Couleur absence"))->setValue(s.couleurAbsence);
    m_swatches.value(QStringLiteral("couleur ferie"))->setValue(s.couleurFerie);
    m_swatches.value(QStringLiteral("couleur_jour_ferie_non_retenu"))->setValue(s.couleurJourFerieNonRetenu);
    m_swatches.value(QStringLiteral("couleur_astreinte"))->setValue(s.couleurAstreinte);
    m_swatches.value(QStringLiteral("couleur_week_end"))->setValue(s.couleurWeekEnd);
    m_swatches.value(QStringLiteral("Couleur_vacance"))->setValue(s.couleurVacance);
    m_swatches.value(QStringLiteral("couleur_fond_semaine"))->setValue(s.couleurFondSemaine);
    m_swatches.value(QStringLiteral("couleur_fond_semaine_ecoule"))->setValue(s.couleurFondSemaineEcoule);
    m_swatches.value(QStringLiteral("couleur_fond_semaine_modifie"))->setValue(s.couleurFondSemaineModifie);
    setCheck("Affiche_personne_inactive", s.affichePersonneInactive);
    setCheck("Sauvegarde_automatique", s.sauvegardeAutomatique);
    setCheck("Saisie_suivi_heure_automatique", s.saisieSuiviHeureAutomatique);
    setCheck("Assistant_creation_personne", s.assistantCreationPersonne);
    setCheck("Fiche_poste_integre", s.fichePosteIntegre);

    // Re-applied explicitly so that the leave-days row and the fixed-duration pickers match the
    // loaded values, even when a combo's text or index did not change and so emitted no signal.
    m_loading = wasLoading;
    authorityChanged();
    modeChanged();
}

// The reverse of showSettings, field for field. Times go through fromTime, so they keep only
// minute precision. Nothing is checked here: saveSettings receives exactly what the controls hold.
SoftwareSettings SettingsView::settingsShown() const
{
    SoftwareSettings s;
    auto text = [this](const char *column) {
        return static_cast<QLineEdit *>(m_controls.value(QString::fromUtf8(column)))->text();
    };
    auto checked = [this](const char *column) {
        return static_cast<QCheckBox *>(m_controls.value(QString::fromUtf8(column)))->isChecked();
    };
    // Like the text and checked lambdas, this one assumes the column exists in m_swatches.
    auto colour = [this](const char *column) { return m_swatches.value(QString::fromUtf8(column))->value(); };
    s.numero = text("Numéro");
    s.libelle = text("Libelle");
    s.adresse = text("Adresse");
    s.adresse2 = text("Adresse 2");
    s.codePostal = text("Code postal");
    s.ville = text("Ville");
    s.bureauDistributeur = text("Bureau distributeur");
    s.gradeSignataire = text("Grade signataire");
    s.nomSignataire = text("Nom signatiare");
    s.gradeChef = text("Grade chef");
    s.nomChef = text("Nom chef");
    s.pathLogo = m_logo->text();
    s.suiteBureautique = m_suite->currentText();

    s.dureeAstreinte = fromTime(m_astreinte->time());
    s.dureeAnnuel = m_annual->hours();
    s.couleurPlanning = m_colourSource->currentText();
    s.afficheSecteurActivitePlanningHebdo = checked("Affiche_secteur_activite_planning_hebdo");
    s.heureLibre = m_adjustment->hours();
    s.libelleLibre = text("Libelle libre");
    s.communLibre = checked("Commun libre");
    s.collectiviteLocale = m_authority->currentText();
    s.jourCongeDefaut = m_leaveDays->value();
    s.detailSuiviHeureCalendrier = checked("detail_suivi_heure_calendrier");

    s.calendrier = calendarShown();
    s.joursFeries = holidaysShown();
    s.modeJourFerie = m_mode->currentIndex();
    s.dureeJourFerie = fromTime(m_fixed->time());
    s.modeJourFerieNonTitulaire = m_modeOthers->currentIndex();
    s.dureeJourFerieNonTitulaire = fromTime(m_fixedOthers->time());

    s.afficherFormation = checked("afficher formation");
    s.afficherAutorisationAbsence = checked("afficher autorisation absence");
    s.afficherAbsence = checked("afficher absence");
    s.afficheFerie = checked("affiche ferie");
    s.afficheAstreinte = checked("affiche_astreinte");
    s.samediTravaille = checked("Samedi_travaille");
    s.libelleFondSemaine = text("libelle_fond_semaine");
    s.libelleFondSemaineEcoule = text("libelle_fond_semaine_ecoule");
    s.libelleFondSemaineModifie = text("libelle_fond_semaine_modifie");
    s.couleurFormation = colour("couleur formation");
    s.couleurAutorisationAbsence = colour("couleur autorisation absence");
    s.couleurAbsence = colour("Couleur absence");
    s.couleurFerie = colour("couleur ferie");
    s.couleurJourFerieNonRetenu = colour("couleur_jour_ferie_non_retenu");
    s.couleurAstreinte = colour("couleur_astreinte");
    s.couleurWeekEnd = colour("couleur_week_end");
    s.couleurVacance = colour("Couleur_vacance");
    s.couleurFondSemaine = colour("couleur_fond_semaine");
    s.couleurFondSemaineEcoule = colour("couleur_fond_semaine_ecoule");
    s.couleurFondSemaineModifie = colour("couleur_fond_semaine_modifie");
    s.affichePersonneInactive = checked("Affiche_personne_inactive");
    s.sauvegardeAutomatique = checked("Sauvegarde_automatique");
    s.saisieSuiviHeureAutomatique = checked("Saisie_suivi_heure_automatique");
    s.assistantCreationPersonne = checked("Assistant_creation_personne");
    s.fichePosteIntegre = checked("Fiche_poste_integre");
    return s;
}

// The zone has no visible column; it rides on the flag item under Qt::UserRole, so it survives a
// round trip through calendarShown. The date array is indexed by column minus ColRentree:
// ColNoelFrom (4) takes dates[3], debutNoel; the Hiver columns take the Fevrier dates, the
// Printemps columns the Paques dates, and Eté takes finAnnee.
void SettingsView::addCalendarRow(const calendar::SchoolYear &y)
{
    const int row = m_calendar->rowCount();
    m_calendar->insertRow(row);
    auto *current = new QTableWidgetItem(y.anneeEnCours ? QStringLiteral("Oui") : QStringLiteral("Non"));
    current->setData(Qt::UserRole, y.zone);
    m_calendar->setItem(row, ColCurrent, current);
    const QDate dates[] = {y.debutAnnee,   y.debutToussaint, y.finToussaint, y.debutNoel,
                           y.finNoel,      y.debutFevrier,   y.finFevrier,   y.debutPaques,
                           y.finPaques,    y.finAnnee};
    for (int c = ColRentree; c < CalendarColumns; ++c)
        m_calendar->setItem(row, c, dateItem(dates[c - ColRentree]));
}

void SettingsView::addHolidayRow(const calendar::SchoolHoliday &h)
{
    const int row = m_holidays->rowCount();
    m_holidays->insertRow(row);
    m_holidays->setItem(row, ColDate, dateItem(h.date));
    // Any travail other than exactly "Non" is shown as "Oui", an empty one included.
    m_holidays->setItem(row, ColCounted, new QTableWidgetItem(h.travail == QLatin1String("Non") ? QStringLiteral("Non")
                                                                                              : QStringLiteral("Oui")));
    m_holidays->setItem(row, ColDescription, new QTableWidgetItem(h.description));
}

// Rows are returned in grid order, unsorted. Missing date cells come back as null dates.
std::vector<calendar::SchoolYear> SettingsView::calendarShown() const
{
    std::vector<calendar::SchoolYear> years;
    for (int row = 0; row < m_calendar->rowCount(); ++row) {
        calendar::SchoolYear y;
        const QTableWidgetItem *current = m_calendar->item(row, ColCurrent);
        // Only the exact text "Oui" counts as current. A row with no flag item is read as not
        // current, with an empty zone.
        y.anneeEnCours = current && current->text() == QLatin1String("Oui");
        y.zone = current ? current->data(Qt::UserRole).toString() : QString();
        y.debutAnnee = dateOf(m_calendar, row, ColRentree);
        y.debutToussaint = dateOf(m_calendar, row, ColToussaintFrom);
        y.finToussaint = dateOf(m_calendar, row, ColToussaintTo);
        y.debutNoel = dateOf(m_calendar, row, ColNoelFrom);
        y.finNoel = dateOf(m_calendar, row, ColNoelTo);
        y.debutFevrier = dateOf(m_calendar, row, ColHiverFrom);
        y.finFevrier = dateOf(m_calendar, row, ColHiverTo);
        y.debutPaques = dateOf(m_calendar, row, ColPrintempsFrom);
        y.finPaques = dateOf(m_calendar, row, ColPrintempsTo);
        y.finAnnee = dateOf(m_calendar, row, ColEte);
        years.push_back(y);
    }
    return years;
}

// The Décompté text is passed on as it stands in the cell, with no mapping. Rows keep grid order,
// and a row left without a date is included with a null date.
std::vector<calendar::SchoolHoliday> SettingsView::holidaysShown() const
{
    std::vector<calendar::SchoolHoliday> list;
    for (int row = 0; row < m_holidays->rowCount(); ++row)
        list.push_back({dateOf(m_holidays, row, ColDate), textOf(m_holidays, row, ColCounted),
                        textOf(m_holidays, row, ColDescription)});
    return list;
}

// Delete on a grid clears a date cell to a null QDate and consumes the key. Other cells, such as
// the flag or a description, fall through to the default handling.
bool SettingsView::eventFilter(QObject *watched, QEvent *event)
{
    auto *grid = qobject_cast<QTableWidget *>(watched);
    // (while a cell is edited its editor has the keys, not the grid)
    if (grid && event->type() == QEvent::KeyPress && static_cast<QKeyEvent *>(event)->key() == Qt::Key_Delete) {
        QTableWidgetItem *item = grid->currentItem();
        // Date cells are recognised by the QDate type that dateItem stored. A cleared cell still
        // holds a null QDate, so Delete keeps working on it.
        if (item && item->data(Qt::EditRole).typeId() == QMetaType::QDate) {
            item->setData(Qt::EditRole, QDate());
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void SettingsView::authorityChanged()
{
    const bool leave = m_authority->currentText() == authorityWithLeaveDays;
    m_leaveLabel->setVisible(leave);
    m_leaveDays->setVisible(leave);
}

// A fixed-duration picker is usable only when its mode is index 0. Any other mode greys it out but
// keeps its value, which settingsShown still saves.
void SettingsView::modeChanged()
{
    m_fixed->setEnabled(m_mode->currentIndex() == 0);
    m_fixedOthers->setEnabled(m_modeOthers->currentIndex() == 0);
}

// Starts in the folder of the current path when one is set. A cancelled dialog returns an empty
// name and leaves the path unchanged. The path stored is made absolute.
void SettingsView::browseLogo()
{
    const QString start = m_logo->text().isEmpty() ? QString() : QFileInfo(m_logo->text()).absolutePath();
    const QString file = QFileDialog::getOpenFileName(this, tr("Choissiez le fichier contenant le logo"), start,
                                                      tr("Images (*.png *.jpg *.jpeg *.bmp *.gif);;Tous les fichiers (*)"));
    if (!file.isEmpty())
        m_logo->setText(QFileInfo(file).absoluteFilePath());
}

// Loads the image from the path on every text change. A missing or unreadable file clears the
// picture and shows "(aucune image)", while an empty path shows nothing. Scaling keeps the aspect
// ratio within the 72 × 72 label minus 4 px, so 68 × 68 at most.
void SettingsView::showLogo()
{
    const QPixmap picture(m_logo->text());
    if (picture.isNull()) {
        m_logoPreview->setPixmap(QPixmap());
        m_logoPreview->setText(m_logo->text().isEmpty() ? QString() : tr("(aucune image)"));
        return;
    }
    m_logoPreview->setPixmap(picture.scaled(m_logoPreview->size() - QSize(4, 4), Qt::KeepAspectRatio, Qt::SmoothTransformation));
}

// Returns true only after a successful save. In order, it commits the editors, normalises the two
// hour texts, saves with the version check and runs Init_logiciel. It then updates the workspace
// title, the leave-days visibility and the calendar review flag, tells the user and emits saved.
bool SettingsView::Enregistrer()
{
    // A cell being typed is taken as it stands.
    // (moving the current cell commits its editor).
    for (QTableWidget *grid : {m_calendar, m_holidays}) {
        const QModelIndex current = grid->currentIndex();
        // Restoring the same index afterwards leaves the user's position unchanged once the editor
        // has been committed.
        grid->setCurrentIndex(QModelIndex());
        grid->setCurrentIndex(current);
    }
    // The hour texts are rewritten in normalised form before settingsShown reads them through
    // hours().
    m_annual->setText(normaliseHoursText(m_annual->text()));
    m_adjustment->setText(normaliseHoursText(m_adjustment->text()));
    try {
        // WaitCursor lives only inside the try block, so it is destroyed before any catch handler,
        // and before the message below, shows a box.
        WaitCursor wait;
        saveSettings(m_store, settingsShown(), &m_version);
        // Runs only after saveSettings has returned. A StoreError thrown here is reported like a
        // save error, and the method returns false.
        Init_logiciel(m_store, shared());
    } catch (const Refusal &r) {
        showRefusal(this, r);
        return false;
    } catch (const RecordChanged &e) {
        // The record changed since it was loaded. If the user accepts the offer, the stored values
        // and their new version replace what was typed. Either way the save counts as failed.
        if (offerReload(this, e)) {
            try {
                showSettings(loadSettings(m_store, &m_version));
            } catch (const StoreError &failure) {
                ErrorReporter::report(failure, QStringLiteral("Form_Load"), kModule);
            }
        }
        return false;
    } catch (const StoreError &e) {
        ErrorReporter::report(e, QStringLiteral("Bt_enregistrer_Click"), kModule);
        return false;
    }
    // Without a workspace instance, the title update is skipped.
    if (Workspace *main = Workspace::instance())
        main->applySharedValues(shared());
    authorityChanged();
    // The calendar counts as reviewed only when the calendar tab was opened in this view and a
    // save then succeeded.
    if (m_calendarSeen)
        firststeps::markCalendarReviewed(m_store);
    inform(this, tr("Gestion des paramètres"), tr("Les paramètres ont bien été enregistrés"));
    Q_EMIT saved();
    return true;
}

// Acts on the store at once, independently of Enregistrer. The holiday grid on this tab is not
// changed.
void SettingsView::SupprimerJoursFeries()
{
    const QString title = tr("Suppresion des jours fériés");
    if (!askYesNo(this, title, tr("Etes vous certain de vouloir supprimer tous les jours fériés affectés au personnel ?")))
        return;
    try {
        WaitCursor wait;
        calendar::deleteStaffHolidays(m_store);
    } catch (const StoreError &e) {
        ErrorReporter::report(e, QStringLiteral("Bt_suppression_jour_ferie_Click"), kModule);
        return;
    }
    inform(this, title, tr("Tous les jours fériés ont été supprimé."));
}

// Refuses to run when the holiday grid or the holiday settings differ from what is stored, because
// the update works from the stored values. The lists are compared after sorting by date, so a
// reordering alone is no change. Durations are compared through toTime, to the minute, so float
// rounding does not count.
void SettingsView::MettreAJourJoursFeries()
{
    const QString title = tr("Mise à jour des jours fériés");
    // The staff's holidays are copies of the stored list and settings.
    try {
        // loadSettings is called without a version pointer here, so m_version is left as it was.
        const SoftwareSettings stored = loadSettings(m_store);
        const SoftwareSettings shown = settingsShown();
        auto same = [](const std::vector<calendar::SchoolHoliday> &a, const std::vector<calendar::SchoolHoliday> &b) {
            if (a.size() != b.size())
                return false;
            for (size_t i = 0; i < a.size(); ++i)
                if (a[i].date != b[i].date || a[i].travail != b[i].travail || a[i].description != b[i].description)
                    return false;
            return true;
        };
        auto sorted = [](std::vector<calendar::SchoolHoliday> list) {
            // stable_sort keeps holidays that share a date in their original order. The
            // element-wise comparison therefore also depends on that order within a date.
            std::stable_sort(list.begin(), list.end(), [](const auto &x, const auto &y) { return x.date < y.date; });
            return list;
        };
        if (!same(sorted(stored.joursFeries), sorted(shown.joursFeries)) || stored.modeJourFerie != shown.modeJourFerie
            || stored.modeJourFerieNonTitulaire != shown.modeJourFerieNonTitulaire
            || toTime(stored.dureeJourFerie) != toTime(shown.dureeJourFerie)
            || toTime(stored.dureeJourFerieNonTitulaire) != toTime(shown.dureeJourFerieNonTitulaire)) {
            inform(this, title,
                   tr("Les jours fériés ou leur mode de calcul ont été modifiés : enregistrez d'abord les paramètres, "
                      "la mise à jour part des valeurs enregistrées."));
            return;
        }
    } catch (const StoreError &e) {
        ErrorReporter::report(e, QStringLiteral("Bt_mettre_a_jour_jour_Click"), kModule);
        return;
    }
    // The question is asked only after the check has passed.
    if (!askYesNo(this, title, tr("La mise à jour ne modifiera pas les jours fériés déjà créés.\nVoulez vous continuer ?")))
        return;
    int created = 0;
    try {
        WaitCursor wait;
        // The count returned drives the %n plural: 1 gives the singular form, 0 or 2 and more the
        // plural.
        created = calendar::Creation_jour_ferie(m_store, 0, false);
    } catch (const StoreError &e) {
        // Reported under "Mod_calcul_heures" rather than this view's module.
        ErrorReporter::report(e, QStringLiteral("Creation_jour_ferie"), QStringLiteral("Mod_calcul_heures"));
        return;
    }
    inform(this, title, tr("%n jour(s) férié(s) ajouté(s) au personnel.", nullptr, created));
}

// Picks the starting year. The shared Annee_scolaire comes first, overridden by the rentrée year
// of the last row flagged current that has a valid date. If the result is 0 or less, today's date
// decides: August or later gives the current calendar year, earlier gives the previous one.
void SettingsView::ProposerJoursFeries()
{
    int year = shared().Annee_scolaire;
    const std::vector<calendar::SchoolYear> years = calendarShown();
    for (const calendar::SchoolYear &y : years)
        if (y.anneeEnCours && y.debutAnnee.isValid())
            year = y.debutAnnee.year();
    if (year <= 0)
        year = QDate::currentDate().month() >= 8 ? QDate::currentDate().year() : QDate::currentDate().year() - 1;
    // The grid's dates are passed, null ones from rows without a date included, so the dialog can
    // grey out holidays already listed.
    QList<QDate> existing;
    for (const calendar::SchoolHoliday &h : holidaysShown())
        existing.append(h.date);
    // The calendar is built from the rows as shown, unsaved edits included.
    FrenchHolidaysDialog dialog(year, calendar::SchoolCalendar(years), existing, this);
    if (dialog.exec() != QDialog::Accepted)
        return;
    std::vector<calendar::SchoolHoliday> list = holidaysShown();
    for (const calendar::SchoolHoliday &h : dialog.chosen())
        list.push_back(h);
    // Merges the chosen holidays into the grid's rows and sorts them by date. Rows without a valid
    // date go last. Being stable, the sort keeps grid rows ahead of new ones that share their
    // date.
    std::stable_sort(list.begin(), list.end(), [](const auto &x, const auto &y) {
        return x.date.isValid() && (!y.date.isValid() || x.date < y.date);
    });
    // The grid is rebuilt from the merged list; nothing is stored until Enregistrer.
    m_holidays->setRowCount(0);
    for (const calendar::SchoolHoliday &h : list)
        addHolidayRow(h);
}

// Changing the year refreshes both the date-range label and the list. fill rebuilds the list, so
// any ticks already made are lost.
FrenchHolidaysDialog::FrenchHolidaysDialog(int year, const calendar::SchoolCalendar &calendar, const QList<QDate> &existing,
                                           QWidget *parent)
    : QDialog(parent), m_calendar(calendar), m_existing(existing)
{
    setObjectName(QStringLiteral("Proposition_jours_feries"));
    setWindowTitle(tr("Jours fériés de l'année scolaire"));

    m_year = new QSpinBox(this);
    m_year->setObjectName(QStringLiteral("Annee"));
    m_year->setRange(1900, 9998);
    m_year->setValue(year);
    auto *yearLabel = new QLabel(this);
    // For example, 2024 shows "(du 1er septembre 2024 au 31 août 2025)".
    auto showYear = [this, yearLabel] {
        yearLabel->setText(tr("(du 1er septembre %1 au 31 août %2)").arg(m_year->value()).arg(m_year->value() + 1));
    };
    showYear();
    connect(m_year, &QSpinBox::valueChanged, this, [this, showYear] {
        showYear();
        fill();
    });

    auto *explanation = new QLabel(tr("Cochez les jours fériés à ajouter à la liste de l'établissement. Ceux qui tombent "
                                      "un week-end ou pendant les vacances scolaires sont proposés comme non décomptés."),
                                   this);
    explanation->setWordWrap(true);

    m_table = new QTableWidget(0, 3, this);
    m_table->setObjectName(QStringLiteral("Tableau_propositions"));
    m_table->setHorizontalHeaderLabels({tr("Date"), tr("Décompté"), tr("Description")});
    // Only Décompté gets the yes/no editor. fill sets the date cell's flags so that it cannot be
    // edited.
    m_table->setItemDelegateForColumn(1, new YesNoDelegate(m_table));
    m_table->verticalHeader()->setVisible(false);
    m_table->setColumnWidth(0, 150);
    m_table->setColumnWidth(1, 80);
    m_table->horizontalHeader()->setStretchLastSection(true);

    auto *buttons = new QDialogButtonBox(this);
    buttons->addButton(tr("Ajouter à la liste"), QDialogButtonBox::AcceptRole)->setDefault(true);
    buttons->addButton(tr("Annuler"), QDialogButtonBox::RejectRole);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto *yearRow = new QHBoxLayout;
    yearRow->addWidget(new QLabel(tr("Année de la rentrée :"), this));
    yearRow->addWidget(m_year);
    yearRow->addWidget(yearLabel, 1);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(yearRow);
    layout->addWidget(explanation);
    layout->addWidget(m_table, 1);
    layout->addWidget(buttons);
    resize(560, 460);
    fill();
}

// Rebuilds the list from proposeFrenchHolidays for the year in the box. A proposal already in the
// school's list is greyed, unchecked, not checkable and read-only. Every other proposal starts
// ticked, and its Décompté and description stay editable. The date is shown as dd/MM/yyyy and kept
// as a QDate under Qt::UserRole for chosen().
void FrenchHolidaysDialog::fill()
{
    m_table->setRowCount(0);
    for (const calendar::SchoolHoliday &h : proposeFrenchHolidays(m_year->value(), m_calendar)) {
        const int row = m_table->rowCount();
        m_table->insertRow(row);
        const bool present = m_existing.contains(h.date);
        auto *date = new QTableWidgetItem(h.date.toString(QStringLiteral("dd/MM/yyyy")));
        date->setData(Qt::UserRole, h.date);
        // Without ItemIsUserCheckable, the user cannot toggle the box.
        date->setFlags(Qt::ItemIsEnabled | (present ? Qt::NoItemFlags : Qt::ItemIsUserCheckable));
        date->setCheckState(present ? Qt::Unchecked : Qt::Checked);
        m_table->setItem(row, 0, date);
        m_table->setItem(row, 1, new QTableWidgetItem(h.travail));
        m_table->setItem(row, 2, new QTableWidgetItem(h.description));
        if (present) {
            // Already in the school's list: shown, not offered.
            for (int c = 0; c < 3; ++c) {
                QTableWidgetItem *item = m_table->item(row, c);
                item->setForeground(palette().color(QPalette::Disabled, QPalette::Text));
                item->setToolTip(tr("Déjà dans la liste"));
                // The date cell (c = 0) already has no edit flag from its setFlags above.
                if (c > 0)
                    item->setFlags(item->flags() & ~Qt::ItemIsEditable);
            }
        }
    }
}

// Returns the ticked, checkable rows in table order. The date is read from UserRole, and Décompté
// and the description are read as edited. Rows greyed as already present are always skipped.
std::vector<calendar::SchoolHoliday> FrenchHolidaysDialog::chosen() const
{
    std::vector<calendar::SchoolHoliday> list;
    for (int row = 0; row < m_table->rowCount(); ++row) {
        const QTableWidgetItem *date = m_table->item(row, 0);
        if (date->checkState() != Qt::Checked || !(date->flags() & Qt::ItemIsUserCheckable))
            continue;
        list.push_back({date->data(Qt::UserRole).toDate(), m_table->item(row, 1)->text(), m_table->item(row, 2)->text()});
    }
    return list;
}

} // namespace calvenor
