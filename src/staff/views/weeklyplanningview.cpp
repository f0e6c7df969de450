/*
 * Shows and edits the current person's fixed weekly planning. A WeekGridView draws the activities,
 * and a WeekEditor applies cuts, pastes, edits and whole-week replacements through a QUndoStack
 * owned by the view. Under the grid sit the week total, the year's hour count and a comment stored
 * under its own version. StaffHub signals only mark the view dirty and refresh it when visible;
 * otherwise showEvent refreshes it later. Each editor change runs afterChange(), which redraws
 * this view and then asks the hub for an annual planning refresh.
 */
#include "staff/views/weeklyplanningview.h"

#include "calendar/theoretical.h"
#include "store/timevalues.h"
#include "shell/refusal.h"
#include "shell/sharedvalues.h"
#include "shell/reportrequest.h"
#include "widgets/workspace.h"
#include "widgets/viewsupport.h"
#include "persons/views/annualplanningdialogs.h"
#include "staff/views/annualplanningmodel.h"
#include "staff/views/staffhub.h"
#include "staff/views/templatechooser.h"
#include "staff/weeklyplanning.h"
#include "store/errors.h"
#include "tracking/views/countdialogs.h"
#include "weeks/gridexport.h"
#include "widgets/colours.h"
#include "weeks/views/weekeditor.h"
#include "weeks/views/weekgridview.h"
#include "weeks/weekcopy.h"

#include <QAction>
#include <QFileDialog>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QShowEvent>
#include <QToolButton>
#include <QUndoStack>
#include <QVBoxLayout>

#include <algorithm>

namespace calvenor::staff {

namespace {
// The module name given to the editor options and to every error report in this view.
const QString kModule = QStringLiteral("Personnel");
// Compared exactly with settings.Collectivite_locale in showCount. A match shows the JTL label
// instead of the detail button.
const QString kEssaulme = QStringLiteral("Conseil général de l'Essaulme");
} // namespace

// build() runs before the connections because the lambdas use m_undo, m_editor and m_comment,
// which build() creates.
WeeklyPlanningView::WeeklyPlanningView(StaffHub &hub, QWidget *parent) : QWidget(parent), m_hub(hub)
{
    build();
    // Undo commands refer to the previous person's activities, so the stack is cleared. The
    // comment is reloaded even while hidden, so comment() and saveComment() act on the new person.
    // A store error is reported here rather than thrown out of the slot.
    connect(&hub, &StaffHub::personChanged, this, [this] {
        m_undo->clear();
        m_editor->setOwner(m_hub.currentPerson());
        m_dirty = true;
        try {
            loadComment();
        } catch (const StoreError &e) {
            ErrorReporter::report(e, QStringLiteral("Form_Load"), kModule);
        }
        if (isVisible())
            refresh();
    });
    // Refreshing reapplies the right to the grid, the editor, the comment and the undo/redo
    // actions.
    connect(&hub, &StaffHub::rightChanged, this, [this] {
        m_dirty = true;
        if (isVisible())
            refresh();
    });
    connect(&hub, &StaffHub::recordSaved, this, [this] {
        // Night work, Saturdays, the contract and the free hours may have changed.
        m_dirty = true;
        if (isVisible())
            refresh();
    });
}

void WeeklyPlanningView::build()
{
    setObjectName(QStringLiteral("Horaire_hebdomadaire"));
    // The stack is owned by this view and shared with the editor, which pushes its commands onto
    // it.
    m_undo = new QUndoStack(this);
    m_grid = new weeks::WeekGridView(this);
    m_grid->setObjectName(QStringLiteral("Planning_hebdo"));
    // The menu still opens while read-only; contextMenu then leaves only Rafraichir and Imprimer
    // enabled.
    m_grid->setMenuWhenReadOnly(true);
    weeks::WeekEditorOptions options;
    options.table = &weeks::ActivityTable::fixedWeekly();
    options.module = kModule;
    options.dialogModule = QStringLiteral("Detail_tache");
    options.fixedWeeklyDialog = true;
    m_editor = new weeks::WeekEditor(m_hub.store(), m_grid, m_undo, options, this);
    // Every modification made through the editor goes through afterChange.
    connect(m_editor, &weeks::WeekEditor::changed, this, &WeeklyPlanningView::afterChange);

    // The editor works on its current hit, so the hit is set before each call.
    connect(m_grid, &weeks::WeekGridView::editRequested, this, [this](const weeks::GridHit &hit) {
        m_editor->setHit(hit);
        m_editor->editActivity();
    });
    connect(m_grid, &weeks::WeekGridView::rangeChosen, m_editor, &weeks::WeekEditor::addActivityOver);
    // contextMenu returns null outside a cell or with no person, and then no menu is shown.
    connect(m_grid, &weeks::WeekGridView::contextMenuRequested, this, [this](const weeks::GridHit &hit, const QPoint &pos) {
        if (QMenu *menu = contextMenu(hit))
            menu->exec(pos);
    });
    connect(m_grid, &weeks::WeekGridView::deleteRequested, this, [this](const weeks::GridHit &hit) {
        m_editor->setHit(hit);
        m_editor->Popup_supprimer();
    });
    // Grid status text goes to the workspace status bar and to this view's own signal.
    connect(m_grid, &weeks::WeekGridView::statusTextChanged, this, &WeeklyPlanningView::setStatus);

    // Keyboard commands of the grid.
    const auto gridAction = [this](const QKeySequence &keys, const QString &name, std::function<void()> run) {
        // Each key action is added to the grid with WidgetShortcut, so it fires only while the
        // grid has focus.
        auto *a = new QAction(this);
        a->setObjectName(name);
        a->setShortcut(keys);
        a->setShortcutContext(Qt::WidgetShortcut);
        connect(a, &QAction::triggered, this, [this, run] {
            // The keyboard does not pass through the menu's enabled states, so the right is
            // checked again here.
            if (isReadOnly())
                return;
            // Keys act on the grid's current cell, not on the last right-clicked one.
            m_editor->setHit(m_grid->currentHit());
            run();
        });
        m_grid->addAction(a);
    };
    gridAction(QKeySequence::Cut, QStringLiteral("gridCut"), [this] { m_editor->Popup_couper(); });
    gridAction(QKeySequence::Copy, QStringLiteral("gridCopy"), [this] { m_editor->Popup_copier(); });
    // Pasting is allowed only on an empty cell, the same rule contextMenu applies to Coller.
    gridAction(QKeySequence::Paste, QStringLiteral("gridPaste"), [this] {
        if (m_editor->hit().isCell() && !m_editor->hit().isActivity())
            m_editor->Popup_coller();
    });

    // The undo and redo actions are added to the view with WidgetWithChildrenShortcut, so Ctrl+Z
    // and Ctrl+Y work while focus is anywhere inside this view.
    const UndoActions undoActions = makeUndoActions(m_undo, this); // "Annuler : <commande>"
    m_undoAction = undoActions.undo;
    m_redoAction = undoActions.redo;
    for (QAction *a : {m_undoAction, m_redoAction}) {
        a->setShortcutContext(Qt::WidgetWithChildrenShortcut);
        addAction(a);
    }
    // The tool buttons use the shared actions, so the visibility set in refresh and contextMenu
    // applies to them too.
    auto *undoButton = new QToolButton(this);
    undoButton->setDefaultAction(m_undoAction);
    auto *redoButton = new QToolButton(this);
    redoButton->setDefaultAction(m_redoAction);

    // The totals under the grid.
    auto *totalCaption = new QLabel(tr("Total de la semaine : "), this);
    // Shows "00:00" until the first refresh sets the real total.
    m_total = new QLabel(QStringLiteral("00:00"), this);
    m_total->setObjectName(QStringLiteral("Total_semaine"));
    QFont bold = m_total->font();
    bold.setBold(true);
    m_total->setFont(bold);
    m_jtl = new QLabel(this);
    m_jtl->setObjectName(QStringLiteral("Label_jtl"));
    auto *print = new QPushButton(tr("Imprimer le planning"), this);
    print->setObjectName(QStringLiteral("Imprimer_planning"));
    auto *exportButton = new QPushButton(tr("Exporter"), this);
    exportButton->setObjectName(QStringLiteral("Exporter"));
    exportButton->setToolTip(tr("Enregistrer la grille dans un classeur (.xlsx)"));
    connect(print, &QPushButton::clicked, this, &WeeklyPlanningView::Imprimer);
    connect(exportButton, &QPushButton::clicked, this, &WeeklyPlanningView::Exporter);
    auto *totals = new QHBoxLayout;
    totals->addWidget(totalCaption);
    totals->addWidget(m_total);
    totals->addSpacing(24);
    totals->addWidget(m_jtl);
    totals->addStretch(1);
    totals->addWidget(undoButton);
    totals->addWidget(redoButton);
    totals->addWidget(print);
    totals->addWidget(exportButton);

    // The hour count.
    auto *count = new QGroupBox(tr("Décompte des heures"), this);
    auto *countLayout = new QGridLayout(count);
    int row = 0;
    // Each call puts a caption and a bold, right-aligned value into the next row and advances row
    // through the reference. The order of the calls below therefore sets the row order.
    const auto line = [&](QLabel *&caption, QLabel *&value, const QString &text, const QString &name) {
        caption = new QLabel(text, count);
        value = new QLabel(count);
        value->setObjectName(name);
        value->setFont(bold);
        value->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        value->setMinimumWidth(64);
        countLayout->addWidget(caption, row, 0);
        countLayout->addWidget(value, row, 1);
        ++row;
    };
    line(m_eleve, m_eleveValue, tr("Heures en présence des éléves :"), QStringLiteral("nombre_heure_eleve_planning"));
    line(m_sansEleve, m_sansEleveValue, tr("Heures effectuées pendant les vacances scolaires :"), QStringLiteral("nombre_heure_sans_eleve_planning"));
    line(m_feries, m_feriesValue, tr("Jours fériés retenus :"), QStringLiteral("Heure_jours_feries"));
    // Needed so the holiday colour that showCount sets as the Window palette role is actually
    // painted.
    m_feriesValue->setAutoFillBackground(true);
    // This caption is left empty here; showCount fills it from the person's label, the only line
    // shown with its caption.
    line(m_libre, m_libreValue, QString(), QStringLiteral("Heure_libre"));
    line(m_totalYear, m_totalYearValue, tr("Heures totales effectuées dans l'année :"), QStringLiteral("Total_heure_planning"));
    line(m_dus, m_dusValue, tr("Nombre d'heures théoriques dûs: "), QStringLiteral("Total_heure_dus"));
    m_difference = new QLabel(count);
    m_difference->setObjectName(QStringLiteral("Lbl_difference_heure"));
    m_difference->setFont(bold);
    // The difference text spans both columns, in the row after the lines above.
    countLayout->addWidget(m_difference, row++, 0, 1, 2);
    m_detail = new QPushButton(tr("Voir le détail"), count);
    m_detail->setObjectName(QStringLiteral("Command1"));
    // The detail of the count as the annual planning shows it (computed when asked).
    connect(m_detail, &QPushButton::clicked, this, [this] {
        if (m_data)
            tracking::showHourCountDetail(m_hub.store(), m_hub.currentPerson(),
                                          calendar::Horaire_annuel_decompte_heure(m_data->year, m_data->calendarSettings), this);
    });
    countLayout->addWidget(m_detail, row++, 0, 1, 2, Qt::AlignLeft);

    auto *commentBox = new QGroupBox(tr("Commentaire"), this);
    m_comment = new QPlainTextEdit(commentBox);
    m_comment->setObjectName(QStringLiteral("commentaire_planning_hebdo"));
    auto *commentLayout = new QVBoxLayout(commentBox);
    commentLayout->addWidget(m_comment);
    // setPlainText also emits textChanged. The m_loadingComment guard keeps a load from counting
    // as an edit.
    connect(m_comment, &QPlainTextEdit::textChanged, this, [this] {
        if (m_loadingComment)
            return;
        m_commentModified = true;
        Q_EMIT commentEdited();
    });

    auto *bottom = new QHBoxLayout;
    bottom->addWidget(count);
    bottom->addWidget(commentBox, 1);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->addWidget(m_grid, 1);
    layout->addLayout(totals);
    layout->addLayout(bottom);

    // The context menu: the main window's "Plannig_Hebdo" commands.
    m_menu = new QMenu(this);
    m_menu->setObjectName(QStringLiteral("M_planning_hebdo"));
    // The object name is the prefix plus the key. contextMenu finds each action by that name, so
    // the keys here and there must match.
    const auto item = [this](const QString &key, const QString &caption, std::function<void()> run) {
        QAction *a = m_menu->addAction(caption);
        a->setObjectName(QStringLiteral("M_planning_hebdo_") + key);
        connect(a, &QAction::triggered, this, std::move(run));
        return a;
    };
    item(QStringLiteral("Popup_couper"), tr("Couper"), [this] { m_editor->Popup_couper(); });
    item(QStringLiteral("Popup_copier"), tr("Copier"), [this] { m_editor->Popup_copier(); });
    item(QStringLiteral("Popup_coller"), tr("Coller"), [this] { m_editor->Popup_coller(); });
    m_menu->addSeparator();
    item(QStringLiteral("Popup_couper_journee"), tr("Couper la journée"), [this] { m_editor->Popup_couper_journee(); });
    item(QStringLiteral("Popup_copier_journee"), tr("Copier la journée"), [this] { m_editor->Popup_copier_journee(); });
    item(QStringLiteral("Popup_coller_journee"), tr("Coller la journée"), [this] { m_editor->Popup_coller_journee(); });
    m_menu->addSeparator();
    item(QStringLiteral("Rafraichir"), tr("Rafraichir le planning"), [this] { refresh(); });
    item(QStringLiteral("Horaire_hebdomadaire_impression_planning"), tr("Imprimer le planning"), [this] { Imprimer(); });
    item(QStringLiteral("Horaire_hebdomadaire_duplique_planning"), tr("Copier le planning depuis..."),
         [this] { Horaire_hebdomadaire_duplique_planning(); });
    item(QStringLiteral("Horaire_hebdomadaire_import_modele_semaine"), tr("Copier le planning depuis un modèle de semaine"),
         [this] { Horaire_hebdomadaire_import_modele_semaine(); });
    m_menu->addSeparator();
    // Both entries call editActivity. contextMenu enables only the entry that fits the clicked
    // cell: empty for adding, activity for modifying.
    item(QStringLiteral("Ajouter_activite"), tr("Ajouter une activité"), [this] { m_editor->editActivity(); });
    item(QStringLiteral("Modifier_activite"), tr("Modifier une activite"), [this] { m_editor->editActivity(); });
    item(QStringLiteral("Popup_supprimer"), tr("Supprimer une activité"), [this] { m_editor->Popup_supprimer(); });
    m_menu->addSeparator();
    m_menu->addAction(m_undoAction);
    m_menu->addAction(m_redoAction);
}

// Read from the hub on each call, so a change of right takes effect without a cached copy.
bool WeeklyPlanningView::isReadOnly() const
{
    return !m_hub.canWrite();
}

QString WeeklyPlanningView::totalText() const
{
    return m_total->text();
}

QString WeeklyPlanningView::jtlText() const
{
    return m_jtl->text();
}

QString WeeklyPlanningView::comment() const
{
    return m_comment->toPlainText();
}

// The version is cleared first, so with no person (code 0) the comment is empty and has no
// version. readVersioned runs the read and returns the version of weeklyCommentRows, which
// saveComment later checks.
void WeeklyPlanningView::loadComment()
{
    const qint64 person = m_hub.currentPerson();
    QString text;
    m_commentVersion = {};
    if (person > 0)
        m_commentVersion = readVersioned(m_hub.store(), weeklyCommentRows(person), [&] { text = readWeeklyComment(m_hub.store(), person); });
    // The guard spans setPlainText so the textChanged slot neither sets m_commentModified nor
    // emits commentEdited.
    m_loadingComment = true;
    m_comment->setPlainText(text);
    m_loadingComment = false;
    m_commentModified = false;
}

// Returns true when there is nothing to save: the comment is unmodified or no person is open.
// After a successful save the modified flag is cleared.
bool WeeklyPlanningView::saveComment()
{
    if (!m_commentModified || m_hub.currentPerson() <= 0)
        return true;
    try {
        saveWeeklyComment(m_hub.store(), m_hub.currentPerson(), m_comment->toPlainText(), &m_commentVersion);
    } catch (const RecordChanged &e) {
        // Another workstation changed the comment meanwhile: the rest of the
        // record is saved, the comment is not.
        if (offerReload(this, e))
            loadComment();
        return false;
    }
    m_commentModified = false;
    return true;
}

// Gives "prénom nom" with each part trimmed, for example "Anne" and "Roy " give "Anne Roy".
// Returns an empty string when no data is loaded; Exporter uses it in the default file name.
QString WeeklyPlanningView::personName() const
{
    if (!m_data)
        return QString();
    return (m_data->year.person.prenom.trimmed() + QLatin1Char(' ') + m_data->year.person.nom.trimmed()).trimmed();
}

void WeeklyPlanningView::setStatus(const QString &text)
{
    // Without an enclosing Workspace, only the view's own signal carries the text.
    if (auto *main = Workspace::of(this))
        main->setStatusText(text);
    Q_EMIT statusTextChanged(text);
}

void WeeklyPlanningView::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // A spontaneous show comes from the window system, such as a window being restored, and
    // refreshes only when something changed. A show caused by the application, such as a tab
    // switch, always refreshes.
    if (!event->spontaneous() || m_dirty)
        refresh();
}

void WeeklyPlanningView::refresh()
{
    // The flag is cleared first, so a hub signal arriving during the reload marks the view dirty
    // again.
    m_dirty = false;
    const qint64 code = m_hub.currentPerson();
    const bool readOnly = isReadOnly();
    m_grid->setReadOnly(readOnly);
    m_editor->setReadOnly(readOnly);
    m_editor->setOwner(code);
    m_comment->setReadOnly(readOnly);
    m_undoAction->setVisible(!readOnly);
    m_redoAction->setVisible(!readOnly);
    // Data is dropped before reloading, so a failed read leaves no data. The count is then hidden,
    // and Imprimer and Exporter do nothing.
    m_data.reset();
    QList<weeks::ListedActivity> activities;
    // Code 0 (no person, or an unsaved new one) gives an empty grid.
    if (code > 0) {
        WaitCursor wait;
        try {
            m_data = loadPlanningData(m_hub.store(), code);
            // If this read fails after loadPlanningData succeeded, m_data is kept but the grid
            // stays empty.
            activities = weeks::listActivities(m_hub.store(), weeks::ActivityTable::fixedWeekly(), code);
        } catch (const StoreError &e) {
            ErrorReporter::report(e, QStringLiteral("Horaire_hebdomadaire_mise_en_forme_planning"), kModule);
        }
    }
    // With no data loaded, the grid uses the day axis.
    const bool night = m_data && m_data->year.person.travailNuit;
    m_editor->setNightAxis(night);
    const weeks::GridAxis axis(night ? weeks::Axis::Night : weeks::Axis::Day, 60);
    // The axis is replaced only when its kind or its quarter columns differ from the current one.
    if (m_grid->axis().axis() != axis.axis() || m_grid->axis().quarterColumns() != axis.quarterColumns())
        m_grid->setAxis(axis);
    m_grid->setActivities(activities, weeks::colourSourceFrom(shared().Couleur_planning));
    // Day axis: Monday to Saturday; the Saturday of a person who does not
    // work Saturdays is hidden; Sunday shows only when it holds activities.
    const bool sunday = std::any_of(activities.begin(), activities.end(), [](const weeks::ListedActivity &a) { return a.weekday == 7; });
    // The night axis never hides a day. On the day axis, a person without Saturday work and with
    // no Sunday activity sees Monday to Friday only.
    m_grid->setWeekdayHidden(6, !night && m_data && !m_data->extras.travailleSamedi);
    m_grid->setWeekdayHidden(7, !night && !sunday);
    // The total is read from the grid, so it must follow setActivities.
    const float total = m_grid->grid().weekTotal();
    m_total->setText(Decimal_to_heure(total));
    if (m_data) {
        const calendar::StaffMember &p = m_data->year.person;
        // The JTL text comes from the annual working time, this week's total and the contract
        // start and end dates.
        m_jtl->setText(staff::jtlText(calendar::Calcul_jour_jtl(p.totalTempsTravailAnnuel, total, p.debut, p.fin)));
        const calendar::HourCount count = calendar::Horaire_annuel_decompte_heure(m_data->year, m_data->calendarSettings);
        // The labels are kept so that showCount can lay them out again without recomputing the
        // count.
        m_labels = hourCountLabels(count, p.libelleLibre, m_data->settings.Collectivite_locale);
    } else {
        m_jtl->clear();
        m_labels = {};
    }
    showCount();
}

void WeeklyPlanningView::showCount()
{
    // Without data, every count line, the difference and the detail button are hidden.
    const bool any = m_data.has_value();
    const bool essaulme = any && m_data->settings.Collectivite_locale == kEssaulme;
    // Only the free-hours line takes its caption from the labels; the other captions were fixed in
    // build.
    const auto show = [any](QLabel *caption, QLabel *value, const CountLine &line, bool withCaption) {
        if (withCaption)
            caption->setText(line.caption);
        value->setText(line.value);
        caption->setVisible(any && line.visible);
        value->setVisible(any && line.visible);
    };
    show(m_eleve, m_eleveValue, m_labels.eleve, false);
    show(m_sansEleve, m_sansEleveValue, m_labels.sansEleve, false);
    show(m_feries, m_feriesValue, m_labels.feries, false);
    show(m_libre, m_libreValue, m_labels.libre, true);
    // A free adjustment without label nor hours says nothing.
    if (m_labels.libre.caption.trimmed().isEmpty() && m_labels.libre.value == QLatin1String("00:00")) {
        m_libre->hide();
        m_libreValue->hide();
    }
    show(m_totalYear, m_totalYearValue, m_labels.total, false);
    show(m_dus, m_dusValue, m_labels.dus, false);
    m_difference->setText(m_labels.difference);
    m_difference->setVisible(any && m_labels.showDifference);
    // The holiday value gets the planning's holiday colour, with a text colour chosen by
    // textColourOn to read on that fill.
    if (any) {
        QPalette pal = m_feriesValue->palette();
        const QColor fill = planningColour(m_data->settings.couleur_ferie);
        pal.setColor(QPalette::Window, fill);
        pal.setColor(QPalette::WindowText, textColourOn(fill));
        m_feriesValue->setPalette(pal);
    }
    // Essaulme reads the estimated free days; the others the detailed counts.
    m_jtl->setVisible(essaulme);
    m_detail->setVisible(any && !essaulme);
}

QMenu *WeeklyPlanningView::contextMenu(const weeks::GridHit &hit)
{
    // The editor's hit is set only for a cell of an open person, so every menu action works on the
    // clicked cell.
    if (!hit.isCell() || m_hub.currentPerson() <= 0)
        return nullptr;
    m_editor->setHit(hit);
    const bool write = !isReadOnly();
    const bool onActivity = hit.isActivity();
    const auto set = [this](const QString &key, bool enabled) {
        if (QAction *a = m_menu->findChild<QAction *>(QStringLiteral("M_planning_hebdo_") + key))
            a->setEnabled(enabled);
    };
    set(QStringLiteral("Popup_couper"), write && onActivity);
    set(QStringLiteral("Popup_copier"), write && onActivity);
    set(QStringLiteral("Popup_coller"), write && !onActivity && m_editor->hasActivityToPaste());
    set(QStringLiteral("Popup_couper_journee"), write);
    set(QStringLiteral("Popup_copier_journee"), write);
    set(QStringLiteral("Popup_coller_journee"), write && m_editor->dayClipboard() != 0 && m_editor->dayClipboard() != hit.weekday);
    set(QStringLiteral("Rafraichir"), true);
    set(QStringLiteral("Horaire_hebdomadaire_impression_planning"), true);
    set(QStringLiteral("Horaire_hebdomadaire_duplique_planning"), write);
    set(QStringLiteral("Horaire_hebdomadaire_import_modele_semaine"), write);
    set(QStringLiteral("Ajouter_activite"), write && !onActivity);
    set(QStringLiteral("Modifier_activite"), write && onActivity);
    set(QStringLiteral("Popup_supprimer"), write && onActivity);
    // Hiding the shared actions also hides the undo and redo tool buttons.
    m_undoAction->setVisible(write);
    m_redoAction->setVisible(write);
    return m_menu;
}

void WeeklyPlanningView::afterChange()
{
    // This view is redrawn first, then the hub is asked to lay out the annual planning and its
    // count again.
    refresh();
    // The annual planning and its count follow the weekly planning.
    m_hub.requestPlanningRefresh();
}

bool WeeklyPlanningView::confirmOverwrite()
{
    // Returns true only when the user answers yes to overwriting the existing planning.
    return askYesNo(this, tr("Attention !"),
                    tr("Un planning a déjà été défini.") + QLatin1Char('\n') + tr("Si vous continuez, ils sera ecrasé.") + QLatin1Char('\n')
                        + tr("Voulez vous continuer ?"));
}

void WeeklyPlanningView::Horaire_hebdomadaire_duplique_planning()
{
    const qint64 code = m_hub.currentPerson();
    if (isReadOnly() || code <= 0)
        return;
    Store &store = m_hub.store();
    // A value of 0 or less means the chooser was cancelled or found nothing.
    const qint64 source = persons::PersonChooserDialog::choose(store, this);
    if (source <= 0)
        return;
    // Copying a person's planning onto the same person is refused.
    if (source == code) {
        showRefusal(this, Refusal(tr("Erreur"), tr("Vous ne pouvez pas copier le planning d'une personne sur elle même !")),
                    QMessageBox::Critical);
        return;
    }
    try {
        // Nothing is copied from a person with no activities. The overwrite question is asked only
        // when the current person already has some.
        if (weeks::activityCount(store, weeks::ActivityTable::fixedWeekly(), source) == 0) {
            inform(this, tr("Information"), tr("Cette personne n'a pas de planning défini."));
            return;
        }
        if (weeks::activityCount(store, weeks::ActivityTable::fixedWeekly(), code) > 0 && !confirmOverwrite())
            return;
    } catch (const StoreError &e) {
        ErrorReporter::report(e, QStringLiteral("Horaire_hebdomadaire_duplique_planning"), kModule);
        return;
    }
    // The confirmation message appears only when replaceWith returns true.
    if (m_editor->replaceWith(weeks::ActivityTable::fixedWeekly(), source, tr("Copier le planning depuis..."),
                              QStringLiteral("Horaire_hebdomadaire_duplique_planning")))
        inform(this, tr("Opération terminée"), tr("La copie du planning hebdomadaire s'est correctement effectuée."));
}

void WeeklyPlanningView::Horaire_hebdomadaire_import_modele_semaine()
{
    const qint64 code = m_hub.currentPerson();
    if (isReadOnly() || code <= 0)
        return;
    Store &store = m_hub.store();
    // The template code comes from TemplateChooserDialog; 0 means cancelled, empty or unreadable.
    const qint64 chosen = TemplateChooserDialog::choose(store, this);
    if (chosen <= 0)
        return;
    try {
        // The source is looked up in the templates table, but the overwrite check is on the
        // person's fixed weekly activities.
        if (weeks::activityCount(store, weeks::ActivityTable::templates(), chosen) == 0) {
            inform(this, tr("Information"), tr("Ce modèle n'a pas de planning défini."));
            return;
        }
        if (weeks::activityCount(store, weeks::ActivityTable::fixedWeekly(), code) > 0 && !confirmOverwrite())
            return;
    } catch (const StoreError &e) {
        ErrorReporter::report(e, QStringLiteral("Horaire_hebdomadaire_import_modele_semaine"), kModule);
        return;
    }
    if (m_editor->replaceWith(weeks::ActivityTable::templates(), chosen, tr("Copier le planning depuis un modèle de semaine"),
                              QStringLiteral("Horaire_hebdomadaire_import_modele_semaine")))
        inform(this, tr("Opération terminée"), tr("L'import du modele de semaine s'est correctement effectué."));
}

void WeeklyPlanningView::Imprimer()
{
    // Nothing is printed until refresh has loaded the person's data.
    if (!m_data)
        return;
    // The planning as stored, with the signature boxes of the printed planning.
    ReportSelection selection;
    selection.person = m_hub.currentPerson();
    // The report reads the stored planning of the selected person; the grid on screen is not
    // passed to it.
    openReport(m_hub.store(), 6, selection, {}, this);
}

void WeeklyPlanningView::Exporter()
{
    if (!m_data)
        return;
    const QString name = tr("Planning hebdomadaire de %1").arg(personName());
    // The default file name is "Planning hebdomadaire de <name>.xlsx".
    QString path = QFileDialog::getSaveFileName(this, tr("Exporter le planning"), name + QStringLiteral(".xlsx"), tr("Classeurs (*.xlsx)"));
    if (path.isEmpty())
        return;
    // The extension is added when missing: "planning" becomes "planning.xlsx", while "X.XLSX" is
    // kept as is because the check ignores case.
    if (!path.endsWith(QStringLiteral(".xlsx"), Qt::CaseInsensitive))
        path += QStringLiteral(".xlsx");
    try {
        // Export failures are reported and leave the view unchanged.
        m_grid->exportXlsx(path, tr("Planning hebdomadaire"), name);
    } catch (const StoreError &e) {
        ErrorReporter::report(e, QStringLiteral("Exporter_Click"), kModule);
    }
}

} // namespace calvenor::staff
