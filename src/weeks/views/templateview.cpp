/*
 * Shows and edits one week template: its record (name, description, colour, night work) above a
 * WeekGridView of its activities, with the week total and the print, export, delete and save
 * buttons. Activity changes run through runActivityCommand on the view's QUndoStack, and each
 * command's callback calls refresh, which reads the activities again, redraws the grid and stores
 * the new week total. load resets all per-template state (undo history, hit, day clipboard,
 * version) and comes before anything else uses m_template. m_hit, set from the grid's signals, is
 * what each Popup_ slot acts on. The activity clipboard is static and shared by all template
 * views; the day clipboard belongs to one view. openWeekTemplate reuses one view per MDI area, or
 * one standalone window.
 */
#include "weeks/views/templateview.h"

#include "widgets/viewsupport.h"
#include "store/timevalues.h"
#include "shell/sharedvalues.h"
#include "widgets/workspace.h"
#include "store/errors.h"
#include "store/store.h"
#include "weeks/rights.h"
#include "weeks/sectors.h"
#include "weeks/views/activitycommands.h"
#include "weeks/views/activitydialog.h"
#include "widgets/colours.h"
#include "widgets/mdiactivation.h"
#include "weeks/views/printoptionsdialog.h"
#include "weeks/views/templatelistview.h"
#include "weeks/views/weekgridview.h"
#include "weeks/views/weekprint.h"

#include <QAction>
#include <QCheckBox>
#include <QCloseEvent>
#include <QColorDialog>
#include <QFileDialog>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QToolButton>
#include <QUndoStack>
#include <QVBoxLayout>

namespace calvenor::weeks {

namespace {
const QString kModule = QStringLiteral("Detail_semaine");

QPointer<TemplateView> &standaloneView()
{
    // QPointer becomes null when the standalone window is deleted on close, so the next call
    // creates a new one.
    static QPointer<TemplateView> view;
    return view;
}
} // namespace

TemplateView *openWeekTemplate(QMdiArea *area, Store &store, qint64 code)
{
    // The shared current code is set before loading; load sets it again and resets it to 0 when
    // the template does not exist.
    TemplateView::Code_semaine_en_cours = code;
    if (area) {
        for (QMdiSubWindow *w : area->subWindowList()) {
            if (auto *view = qobject_cast<TemplateView *>(w->widget())) {
                // An open view switches to the requested template, and load drops the undo history
                // of the previous one.
                view->load(code);
                area->setActiveSubWindow(w);
                w->showNormal();
                return view;
            }
        }
        auto *view = new TemplateView(store, code);
        QMdiSubWindow *sub = area->addSubWindow(view);
        sub->setAttribute(Qt::WA_DeleteOnClose);
        sub->resize(1040, 560);
        // Each activation forgets the copied day and refreshes the grid.
        watchActivation(area, sub, view, [view] { view->activated(); });
        sub->show();
        keepInsideArea(sub);
        return view;
    }
    if (TemplateView *view = standaloneView()) {
        view->load(code);
        view->raise();
        view->activateWindow();
        return view;
    }
    auto *view = new TemplateView(store, code);
    view->setAttribute(Qt::WA_DeleteOnClose);
    view->resize(1040, 560);
    standaloneView() = view;
    view->show();
    return view;
}

TemplateView::ActivityClipboard &TemplateView::activityClipboard()
{
    // Static, so an activity cut or copied in one template view can be pasted in another.
    static ActivityClipboard clipboard;
    return clipboard;
}

TemplateView::TemplateView(Store &store, qint64 code, QWidget *parent)
    : QWidget(parent), m_store(store)
{
    setObjectName(kModule);
    setWindowTitle(tr("Détail de la semaine"));
    m_undo = new QUndoStack(this);

    // The record.
    m_name = new QLineEdit(this);
    m_name->setObjectName(QStringLiteral("Nom_semaine"));
    m_description = new QLineEdit(this);
    m_description->setObjectName(QStringLiteral("Description_semaine"));
    m_swatch = new QFrame(this);
    m_swatch->setObjectName(QStringLiteral("Shape1"));
    m_swatch->setFrameShape(QFrame::Box);
    m_swatch->setFixedSize(44, fontMetrics().height() + 8);
    m_swatch->setAutoFillBackground(true);
    m_colourButton = new QPushButton(tr("Changer la couleur"), this);
    m_colourButton->setObjectName(QStringLiteral("Command1"));
    m_night = new QCheckBox(tr("Travail de nuit"), this);
    m_night->setObjectName(QStringLiteral("Ctl_travail_nuit"));
    connect(m_colourButton, &QPushButton::clicked, this, &TemplateView::changeColour);
    connect(m_night, &QCheckBox::clicked, this, &TemplateView::setNight);

    const UndoActions undoActions = makeUndoActions(m_undo, this);
    m_undoAction = undoActions.undo;
    m_redoAction = undoActions.redo;
    auto *undoButton = new QToolButton(this);
    undoButton->setDefaultAction(m_undoAction);
    undoButton->setToolButtonStyle(Qt::ToolButtonTextOnly);
    auto *redoButton = new QToolButton(this);
    redoButton->setDefaultAction(m_redoAction);
    redoButton->setToolButtonStyle(Qt::ToolButtonTextOnly);
    // The buttons say only "Annuler" / "Rétablir"; the command is in the tooltip.
    const auto shortText = [](QToolButton *button, const QString &text) {
        // A default action's change rewrites the button's text, so each change moves the full
        // command text into the tooltip and puts the short caption back.
        connect(button->defaultAction(), &QAction::changed, button, [button, text] {
            button->setToolTip(button->defaultAction()->text());
            if (button->text() != text)
                button->setText(text);
        });
        button->setText(text);
    };
    shortText(undoButton, tr("Annuler"));
    shortText(redoButton, tr("Rétablir"));

    auto *record = new QGridLayout;
    record->addWidget(new QLabel(tr("Nom de la semaine :"), this), 0, 0);
    record->addWidget(m_name, 0, 1);
    record->addWidget(new QLabel(tr("Couleur d'affichage :"), this), 0, 2, Qt::AlignRight);
    record->addWidget(m_swatch, 0, 3);
    record->addWidget(m_colourButton, 0, 4);
    record->addWidget(new QLabel(tr("Description :"), this), 1, 0);
    record->addWidget(m_description, 1, 1);
    record->addWidget(m_night, 1, 2, 1, 3);
    auto *undoRow = new QHBoxLayout;
    undoRow->addWidget(undoButton);
    undoRow->addWidget(redoButton);
    record->addLayout(undoRow, 1, 5);
    record->setColumnStretch(1, 1);

    // The grid.
    m_grid = new WeekGridView(this);
    connect(m_grid, &WeekGridView::editRequested, this, [this](const GridHit &hit) {
        setHit(hit);
        editActivity();
    });
    connect(m_grid, &WeekGridView::rangeChosen, this, &TemplateView::addActivityOver);
    connect(m_grid, &WeekGridView::contextMenuRequested, this, [this](const GridHit &hit, const QPoint &pos) {
        setHit(hit);
        if (QMenu *menu = contextMenu(hit))
            menu->exec(pos);
    });
    connect(m_grid, &WeekGridView::deleteRequested, this, [this](const GridHit &hit) {
        setHit(hit);
        Popup_supprimer();
    });
    connect(m_grid, &WeekGridView::statusTextChanged, this, &TemplateView::setStatus);

    // Keyboard commands of the grid.
    const auto gridAction = [this](const QKeySequence &keys, const QString &name, std::function<void()> run) {
        auto *a = new QAction(this);
        a->setObjectName(name);
        a->setShortcut(keys);
        a->setShortcutContext(Qt::WidgetShortcut);
        // Shortcuts do nothing on a read-only view; the hit comes from the grid's current cell,
        // because no click has set one.
        connect(a, &QAction::triggered, this, [this, run] {
            if (m_readOnly)
                return;
            setHit(m_grid->currentHit());
            run();
        });
        m_grid->addAction(a);
    };
    gridAction(QKeySequence::Cut, QStringLiteral("gridCut"), [this] {
        if (m_hit.isActivity())
            Popup_couper();
    });
    gridAction(QKeySequence::Copy, QStringLiteral("gridCopy"), [this] {
        if (m_hit.isActivity())
            Popup_copier();
    });
    gridAction(QKeySequence::Paste, QStringLiteral("gridPaste"), [this] {
        // Pasting needs an empty cell; on an activity the shortcut does nothing.
        if (m_hit.isCell() && !m_hit.isActivity())
            Popup_coller();
    });

    // Total and buttons.
    m_totalCaption = new QLabel(tr("Total de la semaine : "), this);
    m_total = new QLabel(QStringLiteral("00:00"), this);
    m_total->setObjectName(QStringLiteral("Total_semaine"));
    QFont bold = m_total->font();
    bold.setBold(true);
    m_total->setFont(bold);
    m_print = new QPushButton(tr("Imprimer"), this);
    m_print->setObjectName(QStringLiteral("Imprimer"));
    m_export = new QPushButton(tr("Exporter"), this);
    m_export->setObjectName(QStringLiteral("Exporter"));
    m_export->setToolTip(tr("Enregistrer la grille dans un classeur (.xlsx)"));
    m_delete = new QPushButton(tr("Supprimer"), this);
    m_delete->setObjectName(QStringLiteral("Supprimer"));
    m_save = new QPushButton(tr("Enregistrer"), this);
    m_save->setObjectName(QStringLiteral("Appliquer"));
    m_save->setDefault(true);
    m_close = new QPushButton(tr("Fermer"), this);
    m_close->setObjectName(QStringLiteral("Fermer"));
    connect(m_print, &QPushButton::clicked, this, &TemplateView::Imprimer);
    connect(m_export, &QPushButton::clicked, this, &TemplateView::Exporter);
    connect(m_delete, &QPushButton::clicked, this, &TemplateView::Supprimer);
    connect(m_save, &QPushButton::clicked, this, &TemplateView::Appliquer);
    connect(m_close, &QPushButton::clicked, this, [this] {
        if (auto *sub = qobject_cast<QMdiSubWindow *>(parentWidget()))
            sub->close();
        else
            close();
    });
    setCancelButton(this, m_close);
    auto *bottom = new QHBoxLayout;
    bottom->addWidget(m_totalCaption);
    bottom->addWidget(m_total);
    bottom->addStretch(1);
    bottom->addWidget(m_print);
    bottom->addWidget(m_export);
    bottom->addWidget(m_delete);
    bottom->addWidget(m_save);
    bottom->addWidget(m_close);

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(record);
    layout->addWidget(m_grid, 1);
    layout->addLayout(bottom);

    // Loading comes last, because it uses every widget created above.
    load(code);
}

TemplateView::~TemplateView() = default;

void TemplateView::load(qint64 code)
{
    Code_semaine_en_cours = code;
    // The history belongs to the previous template; undoing its commands here would act on the
    // wrong template.
    m_undo->clear();
    m_hit = GridHit();
    m_dayClipboard = 0;
    m_template = WeekTemplate();
    // m_version is filled by readTemplate and passed to every write of the record, which can then
    // throw RecordChanged when the stored record no longer matches it.
    m_version = RecordVersion();
    if (code > 0) {
        try {
            if (std::optional<WeekTemplate> t = readTemplate(m_store, code, &m_version))
                m_template = *t;
        } catch (const StoreError &e) {
            ErrorReporter::report(e, QStringLiteral("Form_Load"), kModule);
        }
    }
    // A template that no longer exists is shown as a new one.
    if (m_template.code == 0)
        Code_semaine_en_cours = 0;
    // Rights are checked again on each load; a read-only view disables editing and hides undo and
    // redo.
    m_readOnly = !canWrite();
    m_grid->setReadOnly(m_readOnly);
    for (QWidget *w : std::initializer_list<QWidget *>{m_save, m_delete, m_colourButton, m_night, m_name, m_description})
        w->setEnabled(!m_readOnly);
    m_undoAction->setVisible(!m_readOnly);
    m_redoAction->setVisible(!m_readOnly);
    showRecord();
    updateCommands();
    refresh();
}

void TemplateView::updateCommands()
{
    // A template not saved yet has nothing to print, export or delete.
    const bool stored = m_template.code > 0;
    m_print->setEnabled(stored);
    m_export->setEnabled(stored);
    m_delete->setEnabled(stored && !m_readOnly);
    const QString unsaved = tr("Enregistrez d'abord le modèle de semaine.");
    m_print->setToolTip(stored ? QString() : unsaved);
    m_delete->setToolTip(stored ? QString() : unsaved);
    m_export->setToolTip(stored ? tr("Enregistrer la grille dans un classeur (.xlsx)") : unsaved);
}

void TemplateView::showRecord()
{
    m_name->setText(m_template.name);
    m_description->setText(m_template.description);
    setSwatch(m_template.colour);
    const QSignalBlocker block(m_night);
    m_night->setChecked(m_template.night);
    // A template that has not been saved shows no grid and a total of 00:00.
    setGridVisible(m_template.code > 0);
    if (m_template.code == 0)
        m_total->setText(QStringLiteral("00:00"));
}

void TemplateView::setGridVisible(bool visible)
{
    m_grid->setVisible(visible);
    // The night box is hidden with the grid, since setNight does nothing before the template is
    // saved.
    m_night->setVisible(visible);
}

void TemplateView::setSwatch(const std::optional<Colour> &colour)
{
    m_swatchColour = colour;
    QPalette palette = m_swatch->palette();
    // Without a colour, the swatch keeps its default.
    palette.setColor(QPalette::Window, colour ? toQColor(*colour) : QApplication::palette().color(QPalette::Window));
    m_swatch->setPalette(palette);
}

QString TemplateView::totalText() const
{
    return m_total->text();
}

void TemplateView::setStatus(const QString &text)
{
    if (auto *main = Workspace::of(this))
        main->setStatusText(text);
}

void TemplateView::refresh()
{
    // Nothing is listed before the template has a code.
    if (m_template.code <= 0) {
        setGridVisible(false);
        return;
    }
    setGridVisible(true);
    const GridAxis axis(m_template.night ? Axis::Night : Axis::Day);
    // The axis is replaced only when the night setting changed, so a plain refresh keeps the
    // grid's layout.
    if (m_grid->axis().axis() != axis.axis())
        m_grid->setAxis(axis);
    QList<ListedActivity> activities;
    try {
        activities = listActivities(m_store, ActivityTable::templates(), m_template.code);
    } catch (const StoreError &e) {
        // On a failed read the grid keeps its previous activities and no total is stored.
        ErrorReporter::report(shortReport(e, QStringLiteral("Sql_liste_activite"), QStringLiteral("Feuille"), kModule));
        return;
    }
    m_grid->setActivities(activities, colourSourceFrom(shared().Couleur_planning));
    // The total comes from the grid as laid out, in decimal hours; Decimal_to_heure turns it into
    // the displayed text.
    const float total = m_grid->grid().weekTotal();
    m_total->setText(Decimal_to_heure(total));
    // The stored week total follows what the grid adds up.
    try {
        // m_template.total is updated only when storeWeekTotal returns true.
        if (storeWeekTotal(m_store, m_template.code, total))
            m_template.total = total;
    } catch (const StoreError &e) {
        ErrorReporter::report(e, QStringLiteral("Affiche_planning_hebdo_modele"), kModule);
    }
}

void TemplateView::activated()
{
    // A copied or cut day is forgotten each time the view becomes active again, so it has to be
    // pasted before the user leaves the view.
    m_dayClipboard = 0;
    refresh();
    m_name->setFocus();
}

void TemplateView::setHit(const GridHit &hit)
{
    m_hit = hit;
}

bool TemplateView::confirm(const QString &title, const QString &text)
{
    QMessageBox box(QMessageBox::Question, title, text, QMessageBox::Yes | QMessageBox::No, this);
    fitTitle(box);
    // No is the default, so pressing Enter does not confirm.
    box.setDefaultButton(QMessageBox::No);
    return box.exec() == QMessageBox::Yes;
}

void TemplateView::afterCommand(bool)
{
    refresh();
}

QMenu *TemplateView::contextMenu(const GridHit &hit)
{
    if (m_readOnly || !hit.isCell())
        return nullptr;
    // The menu is rebuilt for each hit; the previous one is released with deleteLater.
    if (m_menu)
        m_menu->deleteLater();
    m_menu = new QMenu(this);
    m_menu->setObjectName(QStringLiteral("Planning_hebdo_modele"));
    const bool onActivity = hit.isActivity();
    const auto item = [this](const QString &name, const QString &caption, bool enabled, void (TemplateView::*slot)()) {
        QAction *a = m_menu->addAction(caption);
        a->setObjectName(name);
        a->setEnabled(enabled);
        connect(a, &QAction::triggered, this, slot);
        return a;
    };
    item(QStringLiteral("M_planning_hebdo_modele_couper"), tr("Couper"), onActivity, &TemplateView::Popup_couper);
    item(QStringLiteral("M_planning_hebdo_modele_copier"), tr("Copier"), onActivity, &TemplateView::Popup_copier);
    // Paste is offered only on an empty cell; the day commands are always enabled and check their
    // own conditions when run.
    item(QStringLiteral("M_planning_hebdo_modele_coller"), tr("Coller"), !onActivity, &TemplateView::Popup_coller);
    m_menu->addSeparator();
    item(QStringLiteral("M_planning_hebdo_modele_couper_journee"), tr("Couper la journée"), true,
         &TemplateView::Popup_couper_journee);
    item(QStringLiteral("M_planning_hebdo_modele_copier_journee"), tr("Copier la journée"), true,
         &TemplateView::Popup_copier_journee);
    item(QStringLiteral("M_planning_hebdo_modele_coller_journer"), tr("Coller la journée"), true,
         &TemplateView::Popup_coller_journee);
    m_menu->addSeparator();
    item(QStringLiteral("M_planning_hebdo_modele_ajout_activite"), tr("Ajouter une activité"), !onActivity,
         &TemplateView::editActivity);
    item(QStringLiteral("M_planning_hebdo_modele_modif_activite"), tr("Modifier une activité"), onActivity,
         &TemplateView::editActivity);
    item(QStringLiteral("M_planning_hebdo_modele_suppr_activite"), tr("Supprimer une activité"), onActivity,
         &TemplateView::Popup_supprimer);
    m_menu->addSeparator();
    // The same undo and redo actions as the buttons, so their texts and enabled state match.
    m_menu->addAction(m_undoAction);
    m_menu->addAction(m_redoAction);
    return m_menu;
}

// ---------------------------------------------------------------------------
// Activities

void TemplateView::Popup_couper()
{
    // Cutting only marks the activity; nothing moves until the paste, where cut tells
    // pasteActivity to move it rather than copy it.
    activityClipboard() = {m_hit.activity, true};
}

void TemplateView::Popup_copier()
{
    activityClipboard() = {m_hit.activity, false};
}

void TemplateView::Popup_coller()
{
    const ActivityClipboard clip = activityClipboard();
    // A key of 0 means the clipboard is empty; a weekday below 1 means the hit is not on a day.
    if (clip.key == 0 || m_template.code <= 0 || m_hit.weekday < 1 || m_readOnly)
        return;
    const qint64 owner = m_template.code;
    const int weekday = m_hit.weekday;
    // The start the grid proposes for the click is used when it has one, otherwise the start of
    // the slot.
    const QTime start = m_hit.proposedStart.isValid() ? m_hit.proposedStart : m_hit.slotStart;
    runActivityCommand(
        *m_undo, m_store, ActivityTable::templates(), clip.cut ? tr("Couper-coller") : tr("Coller"),
        [&] { return pasteActivity(m_store, ActivityTable::templates(), clip.key, clip.cut, owner, weekday, start); },
        [this, clip](bool forward) {
            // A cut activity is pasted once: the clipboard empties, and undoing
            // the paste gives it back.
            if (clip.cut)
                activityClipboard() = forward ? ActivityClipboard{} : clip;
            afterCommand(forward);
        },
        QStringLiteral("Popup_coller"), kModule);
}

void TemplateView::Popup_supprimer()
{
    if (!m_hit.isActivity() || m_readOnly)
        return;
    if (!confirm(tr("Suppression de l'activité"), tr("Etes vous sûr de vouloir supprimer cette activité ?")))
        return;
    // The key is taken before the command runs; afterwards the hit is cleared so later commands do
    // not target the removed activity.
    const qint64 key = m_hit.activity;
    runActivityCommand(
        *m_undo, m_store, ActivityTable::templates(), tr("Supprimer une activité"),
        [&] { return removeActivity(m_store, ActivityTable::templates(), key); },
        [this](bool forward) { afterCommand(forward); }, QStringLiteral("Popup_supprimer"), kModule);
    m_hit.activity = 0;
    m_hit.key.clear();
}

void TemplateView::Popup_couper_journee()
{
    // Only the weekday number is kept; pasteDay reads the day's activities at paste time, so
    // changes made to the source day after copying are included.
    m_dayClipboard = m_hit.weekday;
    m_dayCut = true;
}

void TemplateView::Popup_copier_journee()
{
    m_dayClipboard = m_hit.weekday;
    m_dayCut = false;
}

void TemplateView::Popup_coller_journee()
{
    if (m_dayClipboard == 0 || m_template.code <= 0 || m_hit.weekday < 1 || m_readOnly)
        return;
    const int source = m_dayClipboard;
    const bool cut = m_dayCut;
    // load resets the day clipboard, so a day is always pasted within the template it came from.
    const int target = m_hit.weekday;
    if (!confirm(tr("Duplication de journée"),
                 tr("Vous allez coller une journée. Toutes les informations existantes de cette journées seront "
                    "écrasées. ")
                     + QStringLiteral("\r\n") + tr("Etes vous sûr de vouloir continuer ?")))
        return;
    const qint64 owner = m_template.code;
    const bool written = runActivityCommand(
        *m_undo, m_store, ActivityTable::templates(), tr("Coller la journée"),
        [&] { return pasteDay(m_store, ActivityTable::templates(), owner, source, target, cut); },
        [this](bool forward) { afterCommand(forward); }, QStringLiteral("Popup_coller_journee"), kModule);
    // A cut day is pasted once (pasting it onto itself changes nothing and
    // keeps it).
    if (written && cut && source != target)
        m_dayClipboard = 0;
}

void TemplateView::editActivity()
{
    // Nothing is edited before the template is saved or outside a cell.
    if (m_readOnly || m_template.code <= 0 || !m_hit.isCell())
        return;
    if (m_hit.isActivity()) {
        std::optional<Activity> a;
        RecordVersion version;
        try {
            a = readActivity(m_store, ActivityTable::templates(), m_hit.activity, &version);
        } catch (const StoreError &e) {
            ErrorReporter::report(e, QStringLiteral("Form_Load"), QStringLiteral("Detail_tache_modele"));
        }
        // An activity that can no longer be read is dropped from the grid by a refresh instead of
        // opening a dialog.
        if (!a) {
            refresh();
            return;
        }
        runDialog(*a, version);
        return;
    }
    const QTime start = m_hit.proposedStart.isValid() ? m_hit.proposedStart : m_hit.slotStart;
    // A new activity begins and ends at the clicked start; the user sets the end in the dialog.
    runDialog(ActivityDialog::newActivity(m_template.code, m_hit.weekday, start, start,
                                          shared().Secteur_activite_aucun, shared().Secteur_geographique_aucun));
}

void TemplateView::addActivityOver(int weekday, const QTime &start, const QTime &end)
{
    if (m_readOnly || m_template.code <= 0)
        return;
    GridHit hit;
    hit.weekday = weekday;
    // m_hit is rebuilt for the dragged range, since the commands after the dialog read it.
    hit.row = m_grid->axis().rowOfWeekday(weekday);
    hit.column = 1;
    hit.slotStart = start;
    hit.proposedStart = start;
    m_hit = hit;
    runDialog(ActivityDialog::newActivity(m_template.code, weekday, start, end, shared().Secteur_activite_aucun,
                                          shared().Secteur_geographique_aucun));
}

void TemplateView::runDialog(const Activity &activity, RecordVersion version)
{
    QList<Sector> activitySectors;
    QList<Sector> geographicSectors;
    try {
        activitySectors = listSectors(m_store, SectorKind::Activity);
        geographicSectors = listSectors(m_store, SectorKind::Geographic);
    } catch (const StoreError &e) {
        ErrorReporter::report(e, QStringLiteral("Form_Load"), QStringLiteral("Detail_tache_modele"));
        return;
    }
    ActivityDialogOptions options;
    options.module = QStringLiteral("Detail_tache_modele");
    // The template's night setting lets the dialog wrap the duration at midnight and accept any
    // pair of times.
    options.nightAxis = m_template.night;
    ActivityDialog dialog(activity, activitySectors, geographicSectors, options, this);
    dialog.exec();
    // Only meaningful when the outcome is Saved.
    const Activity edited = dialog.activity();
    const auto after = [this](bool forward) { afterCommand(forward); };
    switch (dialog.outcome()) {
    case ActivityDialog::Saved:
        // A non-zero key means an existing activity, which is modified; otherwise a new one is
        // added.
        if (edited.key != 0) {
            std::optional<RecordChanged> refused;
            runActivityCommand(
                *m_undo, m_store, ActivityTable::templates(), tr("Modifier une activité"),
                [&]() -> ActivityChange {
                    try {
                        return modifyActivity(m_store, ActivityTable::templates(), edited, &version);
                    } catch (const RecordChanged &e) {
                        // modifyActivity is handed the version read with the activity, and a
                        // conflict returns an empty change.
                        refused.emplace(e); // nothing written
                        return {};
                    }
                },
                after, QStringLiteral("Enregistrer_Click"), QStringLiteral("Detail_tache_modele"));
            if (refused) {
                refresh(); // the grid as stored now, behind the question
                // "Oui": the dialog again on the stored values; "Non": on the
                // user's own (a save stays refused until they reload).
                if (offerReload(this, *refused)) {
                    std::optional<Activity> stored;
                    RecordVersion fresh;
                    try {
                        stored = readActivity(m_store, ActivityTable::templates(), edited.key, &fresh);
                    } catch (const StoreError &e) {
                        ErrorReporter::report(e, QStringLiteral("Form_Load"), QStringLiteral("Detail_tache_modele"));
                    }
                    if (stored)
                        runDialog(*stored, fresh);
                } else if (!refused->removed()) {
                    runDialog(edited, version);
                }
                // Returns early; the refresh above has already redrawn the grid.
                return;
            }
        } else
            runActivityCommand(
                *m_undo, m_store, ActivityTable::templates(), tr("Ajouter une activité"),
                [&] { return addActivity(m_store, ActivityTable::templates(), edited); }, after,
                QStringLiteral("Enregistrer_Click"), QStringLiteral("Detail_tache_modele"));
        break;
    case ActivityDialog::DeleteRequested:
        // Pointing the hit at this activity lets Popup_supprimer handle it, which asks for
        // confirmation once more.
        m_hit.activity = activity.key;
        m_hit.key = activityKey(activity.start, activity.end, activity.key);
        Popup_supprimer();
        break;
    case ActivityDialog::Closed:
        break;
    }
    // The grid is laid out again whether or not anything was saved.
    refresh();
}

// ---------------------------------------------------------------------------
// The record

void TemplateView::Appliquer()
{
    if (m_readOnly)
        return;
    // Empty fields are replaced by a single space, and the fields show that space from then on.
    if (m_name->text().isEmpty())
        m_name->setText(QStringLiteral(" "));
    if (m_description->text().isEmpty())
        m_description->setText(QStringLiteral(" "));
    WeekTemplate t = m_template;
    t.name = m_name->text();
    t.description = m_description->text();
    t.colour = m_swatchColour;
    t.night = m_night->isChecked();
    // For a new template, the code used below is the one t holds after saveTemplate.
    const bool wasNew = t.code == 0;
    try {
        saveTemplate(m_store, t, &m_version);
    } catch (const RecordChanged &e) {
        // Oui reloads the stored template and drops the typed values; Non leaves the fields as
        // typed.
        if (offerReload(this, e))
            load(m_template.code);
        return;
    } catch (const StoreError &e) {
        ErrorReporter::report(e, QStringLiteral("Appliquer_Click"), kModule);
        return;
    }
    // The template is replaced only after a successful save, so a failure leaves the previous
    // record in place.
    m_template = t;
    Code_semaine_en_cours = t.code;
    // The first save of a new template shows the grid and enables printing, exporting and
    // deleting.
    if (wasNew) {
        setGridVisible(true);
        updateCommands();
        refresh();
    }
    // Saving the record is not an undoable command; only colour, night work and activity changes
    // go on the stack.
    Q_EMIT WeekTemplateEvents::instance().templatesChanged();
}

void TemplateView::Supprimer()
{
    if (m_template.code == 0 || m_readOnly)
        return;
    if (!confirm(tr("Suppression d'un modèle de semaine"), tr("Etes vous certain de vouloir supprimer ce modèle de semaine ?")))
        return;
    try {
        deleteTemplate(m_store, m_template.code);
    } catch (const Refusal &r) {
        // Refused while an annual planning uses it: the view stays.
        showRefusal(this, r);
        return;
    } catch (const StoreError &e) {
        ErrorReporter::report(e, QStringLiteral("Supprimer_Click"), kModule);
        return;
    }
    // Cleared before closing, so closeEvent reports the code 0.
    m_template = WeekTemplate();
    Code_semaine_en_cours = 0;
    // The history is dropped because its commands refer to the deleted template.
    m_undo->clear();
    Q_EMIT WeekTemplateEvents::instance().templatesChanged();
    if (auto *sub = qobject_cast<QMdiSubWindow *>(parentWidget()))
        sub->close();
    else
        close();
}

void TemplateView::changeColour()
{
    if (m_readOnly)
        return;
    const QColor initial = m_swatchColour ? toQColor(*m_swatchColour) : QColor(Qt::white);
    const QColor chosen = QColorDialog::getColor(initial, this, tr("Couleur d'affichage"));
    if (!chosen.isValid())
        return; // cancelled: the swatch keeps its colour
    const Colour value = fromQColor(chosen);
    // Before the first save the colour lives only in the swatch; Appliquer writes it from
    // m_swatchColour.
    if (m_template.code <= 0) {
        setSwatch(value);
        return;
    }
    // The colour is stored in the QVariant as a qint64; an invalid QVariant stands for no colour,
    // so undoing can bring back a template without one.
    const QVariant before = m_template.colour ? QVariant(qint64(*m_template.colour)) : QVariant();
    runValueCommand(
        *m_undo, before, QVariant(qint64(value)), tr("Changer la couleur"),
        [this, code = m_template.code](const QVariant &v) {
            const std::optional<Colour> c = v.isValid() ? std::optional<Colour>(Colour(v.toLongLong())) : std::nullopt;
            setTemplateColour(m_store, code, c, &m_version);
            m_template.colour = c;
            setSwatch(c);
            Q_EMIT WeekTemplateEvents::instance().templatesChanged();
        },
        QStringLiteral("Command1_Click"), kModule);
}

void TemplateView::setNight(bool night)
{
    if (m_readOnly || m_template.code <= 0) {
        return;
    }
    if (night == m_template.night)
        return;
    // Before-value and after-value are the two states of the box; the setter writes, then redraws
    // the grid on the matching day or night axis.
    runValueCommand(
        *m_undo, !night, night, tr("Travail de nuit"),
        [this, code = m_template.code](const QVariant &v) {
            const bool value = v.toBool();
            setTemplateNight(m_store, code, value, &m_version);
            m_template.night = value;
            const QSignalBlocker block(m_night);
            m_night->setChecked(value);
            refresh();
        },
        QStringLiteral("Ctl_travail_nuit_Click"), kModule);
    // A refused write leaves the box as the template is.
    const QSignalBlocker block(m_night);
    m_night->setChecked(m_template.night);
}

void TemplateView::Imprimer()
{
    if (m_template.code <= 0)
        return;
    PrintOptionsDialog options(this);
    options.exec();
    // Annuler leaves m_send false, so nothing is printed.
    if (!options.Envoyer_impression())
        return;
    // The grid is refreshed first, so the printout shows the stored activities and total.
    refresh();
    WeekPrintJob job;
    job.header = m_name->text();
    job.title = m_description->text();
    job.footer = shared().Pied_de_page;
    job.grid = m_grid->grid();
    job.source = m_grid->gridModel()->colourSource();
    job.weekTotal = m_total->text();
    job.detailed = options.detailed();
    job.zoom = options.zoom();
    showWeekPrintPreview(job, this);
    refresh();
}

void TemplateView::Exporter()
{
    if (m_template.code <= 0)
        return;
    QString path = QFileDialog::getSaveFileName(this, tr("Exporter la semaine"), m_name->text().trimmed() + QStringLiteral(".xlsx"),
                                                tr("Classeurs (*.xlsx)"));
    if (path.isEmpty())
        return;
    // The suffix is added when the chosen name lacks it, whatever the case.
    if (!path.endsWith(QStringLiteral(".xlsx"), Qt::CaseInsensitive))
        path += QStringLiteral(".xlsx");
    try {
        m_grid->exportXlsx(path, m_name->text(), m_description->text());
    } catch (const StoreError &e) {
        ErrorReporter::report(e, QStringLiteral("Exporter_Click"), kModule);
    }
}

void TemplateView::closeEvent(QCloseEvent *event)
{
    // The status bar goes back to its idle text when the view closes.
    setStatus(tr("Prêt"));
    const qint64 code = m_template.code;
    // Both signals carry the template's code, which is 0 after a deletion or for a template never
    // saved.
    Q_EMIT closed(code);
    Q_EMIT WeekTemplateEvents::instance().templateViewClosed(code);
    event->accept();
}

} // namespace calvenor::weeks
