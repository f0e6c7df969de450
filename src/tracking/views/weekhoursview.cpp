/*
 * A modal dialog for one person's week of actual hours: a day or night grid of activities, the
 * theoretical and actual week totals, and a comment on the week. The first show calls display.
 * display finds the person's week record, generates it when it is missing and the view is
 * writable, loads the comment and calls refresh. refresh redraws the grid from the stored
 * activities and writes the grid's total back to the record. Each activity change goes through
 * runActivityCommand on the undo stack, whose callback refreshes again. m_refresh is set whenever
 * the stored week changes while the dialog is open.
 */
#include "tracking/views/weekhoursview.h"

#include "store/timevalues.h"
#include "shell/sharedvalues.h"
#include "widgets/workspace.h"
#include "widgets/viewsupport.h"
#include "store/errors.h"
#include "store/store.h"
#include "weeks/sectors.h"
#include "weeks/views/activitycommands.h"
#include "weeks/views/activitydialog.h"
#include "weeks/views/printoptionsdialog.h"
#include "weeks/views/weekgridview.h"
#include "weeks/views/weekprint.h"

#include <QAction>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QToolButton>
#include <QUndoStack>
#include <QVBoxLayout>

namespace calvenor::tracking {

using weeks::ActivityTable;
using weeks::GridHit;

namespace {
const QString kModule = QStringLiteral("Saisie_horaire");
const QString kDialogModule = QStringLiteral("Detail_tache_reel");

// Every activity read and command in this view works on the actual-hours activity table.
const ActivityTable &table()
{
    return ActivityTable::actualHours();
}

QString day(const QDate &d)
{
    return d.toString(QStringLiteral("dd/MM/yyyy"));
}
} // namespace

// The given date is moved back to its Monday with mondayOf, so any day of a week opens that week.
// The person's fixed hours, night flag and name are read once; on a store error they keep their
// defaults and the error is reported.
WeekHoursView::WeekHoursView(Store &store, qint64 person, const QDate &monday, bool readOnly, QWidget *parent)
    : QDialog(parent), m_store(store), m_person(person), m_monday(mondayOf(monday)), m_readOnly(readOnly)
{
    setObjectName(kModule);
    setModal(true);
    // weekNumber also fills m_year with the week-numbering year, which can differ from the
    // Monday's calendar year around the turn of the year.
    m_weekNumber = m_monday.weekNumber(&m_year);
    try {
        if (const std::optional<TrackedPerson> p = readTrackedPerson(store, person)) {
            m_fixedHours = p->fixedHours;
            m_night = p->night;
            m_name = p->name();
        }
    } catch (const StoreError &e) {
        ErrorReporter::report(e, QStringLiteral("Form_Load"), kModule);
    }
    setWindowTitle(caption());
    m_undo = new QUndoStack(this);

    const UndoActions undoActions = makeUndoActions(m_undo, this); // "Annuler : <commande>"
    m_undoAction = undoActions.undo;
    m_redoAction = undoActions.redo;
    for (QAction *a : {m_undoAction, m_redoAction}) {
        // The undo and redo shortcuts work while focus is anywhere in the dialog, not only on the
        // grid.
        a->setShortcutContext(Qt::WidgetWithChildrenShortcut);
        addAction(a);
    }
    auto *undoButton = new QToolButton(this);
    undoButton->setDefaultAction(m_undoAction);
    auto *redoButton = new QToolButton(this);
    redoButton->setDefaultAction(m_redoAction);
    // The buttons keep their short caption; the command is in the tooltip.
    for (auto [button, text] : {std::pair{undoButton, tr("Annuler")}, std::pair{redoButton, tr("Rétablir")}}) {
        button->setToolButtonStyle(Qt::ToolButtonTextOnly);
        // The action's text names the command. The button copies that text into its tooltip and
        // puts back its short caption, since a tool button follows its default action's text.
        connect(button->defaultAction(), &QAction::changed, button, [button, text] {
            button->setToolTip(button->defaultAction()->text());
            if (button->text() != text)
                button->setText(text);
        });
        button->setText(text);
        // A read-only view hides both buttons.
        button->setVisible(!m_readOnly);
    }

    // The grid: 62 columns on both axes (06:00-21:00 by day, 18:00-09:00 by night).
    m_grid = new weeks::WeekGridView(this);
    m_grid->setObjectName(QStringLiteral("Planning_hebdo_reel"));
    m_grid->setAxis(weeks::GridAxis(m_night ? weeks::Axis::Night : weeks::Axis::Day, 60));
    m_grid->setReadOnly(m_readOnly);
    // editRequested edits the activity under the hit, or adds one on an empty cell; a chosen range
    // opens the add dialog over that range.
    connect(m_grid, &weeks::WeekGridView::editRequested, this, [this](const GridHit &hit) {
        setHit(hit);
        editActivity();
    });
    connect(m_grid, &weeks::WeekGridView::rangeChosen, this, &WeekHoursView::addActivityOver);
    connect(m_grid, &weeks::WeekGridView::contextMenuRequested, this, [this](const GridHit &hit, const QPoint &pos) {
        setHit(hit);
        if (QMenu *menu = contextMenu(hit))
            menu->exec(pos);
    });
    connect(m_grid, &weeks::WeekGridView::deleteRequested, this, [this](const GridHit &hit) {
        setHit(hit);
        Popup_supprimer();
    });
    connect(m_grid, &weeks::WeekGridView::statusTextChanged, this, &WeekHoursView::setStatus);
    // Grid shortcuts fire only while the grid has focus and do nothing when the view is not
    // editable. Before running they take the grid's current cell as the target.
    const auto gridAction = [this](const QKeySequence &keys, const QString &name, std::function<void()> run) {
        auto *a = new QAction(this);
        a->setObjectName(name);
        a->setShortcut(keys);
        a->setShortcutContext(Qt::WidgetShortcut);
        connect(a, &QAction::triggered, this, [this, run] {
            if (!editable())
                return;
            setHit(m_grid->currentHit());
            run();
        });
        m_grid->addAction(a);
    };
    gridAction(QKeySequence::Cut, QStringLiteral("gridCut"), [this] {
        // Cut and copy need an activity under the cell; paste needs a cell without one.
        if (m_hit.isActivity())
            Popup_couper();
    });
    gridAction(QKeySequence::Copy, QStringLiteral("gridCopy"), [this] {
        if (m_hit.isActivity())
            Popup_copier();
    });
    gridAction(QKeySequence::Paste, QStringLiteral("gridPaste"), [this] {
        if (m_hit.isCell() && !m_hit.isActivity())
            Popup_coller();
    });

    // Totals.
    QFont bold = font();
    bold.setBold(true);
    m_theoretical = new QLabel(QStringLiteral("0:00"), this);
    m_theoretical->setObjectName(QStringLiteral("Total_semaine_theorique"));
    m_theoretical->setFont(bold);
    m_total = new QLabel(QStringLiteral("0:00"), this);
    m_total->setObjectName(QStringLiteral("Total_semaine"));
    m_total->setFont(bold);
    auto *totals = new QHBoxLayout;
    totals->addWidget(new QLabel(tr("Total de la semaine théorique : "), this));
    totals->addWidget(m_theoretical);
    totals->addSpacing(24);
    totals->addWidget(new QLabel(tr("Total de la semaine : "), this));
    totals->addWidget(m_total);
    totals->addStretch(1);
    totals->addWidget(undoButton);
    totals->addWidget(redoButton);

    // The comment.
    auto *commentBox = new QGroupBox(tr("Commentaire"), this);
    auto *commentLayout = new QVBoxLayout(commentBox);
    m_comment = new QPlainTextEdit(commentBox);
    m_comment->setObjectName(QStringLiteral("Text1"));
    m_comment->setTabChangesFocus(true);
    // Room for three lines of text plus 12 for the frame and margins.
    m_comment->setFixedHeight(fontMetrics().lineSpacing() * 3 + 12);
    m_comment->setReadOnly(m_readOnly);
    commentLayout->addWidget(m_comment);

    // Buttons.
    m_print = new QPushButton(tr("Imprimer"), this);
    m_print->setObjectName(QStringLiteral("Imprimer"));
    m_delete = new QPushButton(tr("Supprimer"), this);
    m_delete->setObjectName(QStringLiteral("Supprimer"));
    m_save = new QPushButton(tr("Enregistrer"), this);
    m_save->setObjectName(QStringLiteral("Enregistrer"));
    m_save->setDefault(true);
    m_close = new QPushButton(tr("Fermer"), this);
    m_close->setObjectName(QStringLiteral("Fermer"));
    // Delete and save start disabled when read-only; display sets both again from editable().
    m_delete->setEnabled(!m_readOnly);
    m_save->setEnabled(!m_readOnly);
    connect(m_print, &QPushButton::clicked, this, &WeekHoursView::Imprimer);
    connect(m_delete, &QPushButton::clicked, this, &WeekHoursView::Supprimer);
    connect(m_save, &QPushButton::clicked, this, &WeekHoursView::Enregistrer);
    // Closing rejects the dialog without saving the comment; activity changes were already stored
    // by their commands.
    connect(m_close, &QPushButton::clicked, this, &QDialog::reject);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(m_print);
    buttons->addWidget(m_delete);
    buttons->addWidget(m_save);
    buttons->addWidget(m_close);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_grid, 1);
    layout->addLayout(totals);
    layout->addWidget(commentBox);
    layout->addLayout(buttons);
    resize(1100, 520);
}

WeekHoursView::~WeekHoursView()
{
    // Puts the shared status bar back to "Prêt", whatever the grid last wrote there.
    setStatus(tr("Prêt"));
}

QString WeekHoursView::caption() const
{
    // Uses the stored week number and spans the Monday to the Sunday six days later.
    return tr("Saisie de le semaine n°%1 du %2 au %3 pour %4")
        .arg(m_weekNumber)
        .arg(day(m_monday), day(m_monday.addDays(6)), m_name);
}

QString WeekHoursView::theoreticalText() const
{
    return m_theoretical->text();
}

QString WeekHoursView::totalText() const
{
    return m_total->text();
}

void WeekHoursView::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // display runs only on the first show, so the record is looked up, and perhaps generated, only
    // once the dialog actually appears.
    if (!m_displayed)
        display();
}

void WeekHoursView::display()
{
    m_displayed = true;
    try {
        // From here on, every command uses m_record->key as the owner of the week's activities.
        m_record = findWeekRecord(m_store, m_person, m_monday);
        if (!m_record && !m_readOnly) {
            // A week without a record is generated on its first opening; it
            // stays even when the view is then closed without saving.
            WaitCursor wait;
            generateWeekRecords(m_store, m_monday, QSet<qint64>{m_person});
            m_record = findWeekRecord(m_store, m_person, m_monday);
            // Generating the record is a change to the stored week.
            m_refresh = true;
        }
        loadComment();
    } catch (const Refusal &r) {
        showRefusal(this, r);
    } catch (const StoreError &e) {
        ErrorReporter::report(e, QStringLiteral("Form_Activate"), kModule);
    }
    // The save and delete buttons follow editable() now that the record is known.
    m_delete->setEnabled(editable());
    m_save->setEnabled(editable());
    refresh();
}

void WeekHoursView::refresh()
{
    QList<weeks::ListedActivity> activities;
    if (m_record) {
        try {
            // If the read fails the error is reported and the grid is drawn empty.
            activities = weeks::listActivities(m_store, table(), m_record->key);
        } catch (const StoreError &e) {
            ErrorReporter::report(e, QStringLiteral("Affiche_planning_hebdo_reel"), kModule);
        }
    }
    m_grid->setActivities(activities, weeks::colourSourceFrom(shared().Couleur_planning));
    // The actual total is summed by the grid from what it shows, not read from the record.
    const float total = m_grid->grid().weekTotal();
    m_total->setText(Decimal_to_heure(total));
    // A week without a record, or without a theoretical value, shows 0:00.
    m_theoretical->setText(Decimal_to_heure(m_record ? m_record->theoretical.value_or(0.0f) : 0.0f));
    // Read-only views and weeks without a record never write.
    if (!m_record || m_readOnly)
        return;
    try {
        // The grid's total is written back on every refresh. Only when storeRecordTotal returns
        // true is the cached total updated and the change noted.
        if (storeRecordTotal(m_store, m_record->key, total)) {
            m_record->total = total;
            m_refresh = true;
        }
    } catch (const StoreError &e) {
        ErrorReporter::report(e, QStringLiteral("Affiche_planning_hebdo_reel"), kModule);
    }
}

void WeekHoursView::setStatus(const QString &text)
{
    if (Workspace *main = Workspace::instance())
        main->setStatusText(text);
}

void WeekHoursView::setHit(const GridHit &hit)
{
    m_hit = hit;
}

bool WeekHoursView::confirm(const QString &title, const QString &text)
{
    return askYesNo(this, title, text);
}

void WeekHoursView::afterCommand(bool)
{
    // Undo and redo take the same path: mark the week changed and redraw.
    m_refresh = true;
    refresh();
}

QMenu *WeekHoursView::contextMenu(const GridHit &hit)
{
    // No menu for hits outside the grid's cells or when the view cannot be edited.
    if (!editable() || !hit.isCell())
        return nullptr;
    // deleteLater rather than delete, so the old menu is not destroyed while Qt may still be
    // handling it.
    if (m_menu)
        m_menu->deleteLater();
    m_menu = new QMenu(this);
    m_menu->setObjectName(QStringLiteral("M_Planning_hebdo_reel"));
    const bool onActivity = hit.isActivity();
    // Each item's object name is the menu name followed by the command name.
    const auto item = [this](const QString &name, const QString &caption, bool enabled, void (WeekHoursView::*slot)()) {
        QAction *a = m_menu->addAction(caption);
        a->setObjectName(QStringLiteral("M_Planning_hebdo_reel_") + name);
        a->setEnabled(enabled);
        connect(a, &QAction::triggered, this, slot);
        return a;
    };
    item(QStringLiteral("Popup_couper"), tr("Couper"), onActivity, &WeekHoursView::Popup_couper);
    item(QStringLiteral("Popup_copier"), tr("Copier"), onActivity, &WeekHoursView::Popup_copier);
    item(QStringLiteral("Popup_coller"), tr("Coller"), !onActivity, &WeekHoursView::Popup_coller);
    m_menu->addSeparator();
    // The day items are always enabled; Popup_coller_journee itself returns when the day clipboard
    // is empty.
    item(QStringLiteral("Popup_couper_journee"), tr("Couper la journée"), true, &WeekHoursView::Popup_couper_journee);
    item(QStringLiteral("Popup_copier_journee"), tr("Copier la journée"), true, &WeekHoursView::Popup_copier_journee);
    item(QStringLiteral("Popup_coller_journee"), tr("Coller la journée"), true, &WeekHoursView::Popup_coller_journee);
    m_menu->addSeparator();
    item(QStringLiteral("Ajouter_activite"), tr("Ajouter une activité"), !onActivity, &WeekHoursView::editActivity);
    item(QStringLiteral("Modifier_activite"), tr("Modifier une activité"), onActivity, &WeekHoursView::editActivity);
    item(QStringLiteral("Popup_supprimer"), tr("Supprimer une activité"), onActivity, &WeekHoursView::Popup_supprimer);
    m_menu->addSeparator();
    // The shared undo and redo actions appear in every menu with their current command text.
    m_menu->addAction(m_undoAction);
    m_menu->addAction(m_redoAction);
    return m_menu;
}

// ---------------------------------------------------------------------------
// Activities

void WeekHoursView::Popup_couper()
{
    // Only the activity key is kept; nothing moves until Popup_coller, which does the cut.
    m_activityClipboard = m_hit.activity;
    m_activityCut = true;
}

void WeekHoursView::Popup_copier()
{
    m_activityClipboard = m_hit.activity;
    m_activityCut = false;
}

void WeekHoursView::Popup_coller()
{
    // A clipboard of 0 means it is empty; a weekday below 1 means the hit is not on a day row.
    if (m_activityClipboard == 0 || !editable() || m_hit.weekday < 1)
        return;
    // Everything the command needs is copied first, since m_hit and the clipboard can change
    // before an undo or redo runs.
    const qint64 source = m_activityClipboard;
    const bool cut = m_activityCut;
    const qint64 owner = m_record->key;
    const int weekday = m_hit.weekday;
    // The paste goes to the grid's proposed start when it has one, else to the start of the
    // clicked slot.
    const QTime start = m_hit.proposedStart.isValid() ? m_hit.proposedStart : m_hit.slotStart;
    runActivityCommand(
        *m_undo, m_store, table(), cut ? tr("Couper-coller") : tr("Coller"),
        [&] { return weeks::pasteActivity(m_store, table(), source, cut, owner, weekday, start); },
        [this, source, cut](bool forward) {
            // The clipboard empties after a paste; undoing it gives it back.
            m_activityClipboard = forward ? 0 : source;
            m_activityCut = cut;
            afterCommand(forward);
        },
        QStringLiteral("Popup_coller"), kModule);
}

void WeekHoursView::Popup_supprimer()
{
    if (!m_hit.isActivity() || !editable())
        return;
    if (!confirm(tr("Suppression de l'activité"), tr("Etes vous sûr de vouloir supprimer cette activité ?")))
        return;
    const qint64 key = m_hit.activity;
    runActivityCommand(
        *m_undo, m_store, table(), tr("Supprimer une activité"), [&] { return weeks::removeActivity(m_store, table(), key); },
        [this](bool forward) { afterCommand(forward); }, QStringLiteral("Popup_supprimer"), kModule);
    // The deleted activity is forgotten, so a following key press does not target it again.
    m_hit.activity = 0;
    m_hit.key.clear();
}

void WeekHoursView::Popup_couper_journee()
{
    // Only the weekday number is kept; Popup_coller_journee does the cut.
    m_dayClipboard = m_hit.weekday;
    m_dayCut = true;
}

void WeekHoursView::Popup_copier_journee()
{
    m_dayClipboard = m_hit.weekday;
    m_dayCut = false;
}

void WeekHoursView::Popup_coller_journee()
{
    if (m_dayClipboard == 0 || !editable() || m_hit.weekday < 1)
        return;
    const int source = m_dayClipboard;
    const bool cut = m_dayCut;
    const int target = m_hit.weekday;
    if (!confirm(tr("Duplication de journée"),
                 tr("Vous allez coller une journée. Toutes les informations existantes de cette journées seront écrasées. ")
                     + QStringLiteral("\r\n") + tr("Etes vous sûr de vouloir continuer ?")))
        return;
    // The pasted day is written into this week's record, whichever week the copied day came from.
    const qint64 owner = m_record->key;
    const bool written = runActivityCommand(
        *m_undo, m_store, table(), tr("Coller la journée"),
        [&] { return weeks::pasteDay(m_store, table(), owner, source, target, cut); },
        [this](bool forward) { afterCommand(forward); }, QStringLiteral("Popup_coller_journee"), kModule);
    // A cut day is pasted once; pasting a day onto itself changes nothing.
    if (written && cut && source != target)
        m_dayClipboard = 0;
}

void WeekHoursView::editActivity()
{
    if (!editable() || !m_hit.isCell())
        return;
    if (m_hit.isActivity()) {
        std::optional<weeks::Activity> a;
        try {
            a = weeks::readActivity(m_store, table(), m_hit.activity);
        } catch (const StoreError &e) {
            ErrorReporter::report(e, QStringLiteral("Form_Load"), kDialogModule);
        }
        // An activity that cannot be read is not edited; the grid is redrawn from the store
        // instead.
        if (!a) {
            refresh();
            return;
        }
        runDialog(*a);
        return;
    }
    // An empty cell opens the add dialog with a zero-length range at the proposed or slot start.
    const QTime start = m_hit.proposedStart.isValid() ? m_hit.proposedStart : m_hit.slotStart;
    addActivityOver(m_hit.weekday, start, start);
}

void WeekHoursView::addActivityOver(int weekday, const QTime &start, const QTime &end)
{
    // Weekday 1 to 7 gives the day by adding weekday-1 to the Monday, so 3 gives the Wednesday.
    if (!editable() || weekday < 1 || weekday > 7)
        return;
    weeks::Activity a = weeks::ActivityDialog::newActivity(m_record->key, weekday, start, end, shared().Secteur_activite_aucun,
                                                           shared().Secteur_geographique_aucun);
    a.day = m_monday.addDays(weekday - 1);
    // New rows are overtime to be made up until said otherwise.
    a.overtime = 2;
    // A hit built on the new day's row, column 1, so commands after the dialog target that day.
    GridHit hit;
    hit.weekday = weekday;
    hit.row = m_grid->axis().rowOfWeekday(weekday);
    hit.column = 1;
    hit.slotStart = start;
    hit.proposedStart = start;
    m_hit = hit;
    runDialog(a);
}

void WeekHoursView::runDialog(const weeks::Activity &activity)
{
    QList<weeks::Sector> activitySectors;
    QList<weeks::Sector> geographicSectors;
    try {
        // Both sector lists are read before the dialog opens; if either read fails the dialog is
        // not shown.
        activitySectors = weeks::listSectors(m_store, weeks::SectorKind::Activity);
        geographicSectors = weeks::listSectors(m_store, weeks::SectorKind::Geographic);
    } catch (const StoreError &e) {
        ErrorReporter::report(e, QStringLiteral("Form_Load"), kDialogModule);
        return;
    }
    weeks::ActivityDialogOptions options;
    options.module = kDialogModule;
    options.nightAxis = m_night;
    options.overtime = true;
    weeks::ActivityDialog dialog(activity, activitySectors, geographicSectors, options, this);
    dialog.exec();
    weeks::Activity edited = dialog.activity();
    const auto after = [this](bool forward) { afterCommand(forward); };
    switch (dialog.outcome()) {
    case weeks::ActivityDialog::Saved:
        // A key of 0 marks an activity not stored yet, as built by addActivityOver.
        if (edited.key != 0) {
            runActivityCommand(
                *m_undo, m_store, table(), tr("Modifier une activité"),
                [&] { return weeks::modifyActivity(m_store, table(), edited); }, after, QStringLiteral("Enregistrer_Click"),
                kDialogModule);
        } else {
            edited.workTime = true; // a new row counts as working time
            runActivityCommand(
                *m_undo, m_store, table(), tr("Ajouter une activité"),
                [&] { return weeks::addActivity(m_store, table(), edited); }, after, QStringLiteral("Enregistrer_Click"),
                kDialogModule);
        }
        break;
    case weeks::ActivityDialog::DeleteRequested:
        // The hit is rebuilt from the activity the dialog opened with, so Popup_supprimer asks for
        // confirmation and deletes that one.
        m_hit.activity = activity.key;
        m_hit.key = weeks::activityKey(activity.start, activity.end, activity.key);
        Popup_supprimer();
        break;
    case weeks::ActivityDialog::Closed:
        break;
    }
    // Redraws after every outcome, Closed included.
    refresh();
}

// ---------------------------------------------------------------------------
// The week

void WeekHoursView::loadComment()
{
    // The comment and its version, read together.
    if (m_record)
        m_commentVersion = readVersioned(m_store, weekCommentRows(m_record->key), [this] {
            // The callback rereads the week record and keeps only its comment; readVersioned pairs
            // it with the comment's version so a later save can detect a change made elsewhere.
            if (std::optional<WeekRecord> r = findWeekRecord(m_store, m_person, m_monday))
                m_record->comment = r->comment;
        });
    // The stored comment is converted to its editable form with weeks::editedComment; Enregistrer
    // turns it back with storedComment.
    m_comment->setPlainText(m_record ? weeks::editedComment(m_record->comment) : QString());
}

void WeekHoursView::Enregistrer()
{
    if (!editable())
        return;
    try {
        // The version read with the comment is passed by pointer so the save can check it against
        // the store.
        saveWeekComment(m_store, m_record->key, weeks::storedComment(m_comment->toPlainText()), &m_commentVersion);
    } catch (const RecordChanged &e) {
        // Another workstation changed the comment (or removed the week) meanwhile.
        if (offerReload(this, e)) {
            // Reloading replaces the edited text with the stored comment, and the view stays open
            // for another try.
            try {
                loadComment();
            } catch (const StoreError &failure) {
                ErrorReporter::report(failure, QStringLiteral("Enregistrer_Click"), kModule);
            }
        }
        return;
    } catch (const StoreError &e) {
        ErrorReporter::report(e, QStringLiteral("Enregistrer_Click"), kModule);
        return;
    }
    // Only a successful save closes the dialog.
    m_refresh = true;
    accept();
}

void WeekHoursView::Supprimer()
{
    if (!editable())
        return;
    if (confirm(tr("Suppression"), tr("Etes vous certain de vouloir supprimer cette semaine déjà saisie ?"))) {
        try {
            deleteWeekRecord(m_store, m_record->key);
            m_record.reset();
            // The undo history is dropped because its commands refer to activities of the deleted
            // record.
            m_undo->clear();
            m_refresh = true;
        } catch (const StoreError &e) {
            ErrorReporter::report(e, QStringLiteral("Supprimer_Click"), kModule);
            // A failed delete keeps the view open.
            return;
        }
    }
    // Either answer closes the view.
    accept();
}

void WeekHoursView::Imprimer()
{
    weeks::PrintOptionsDialog options(this);
    options.exec();
    // Nothing is printed unless the options dialog was left by sending to print.
    if (!options.Envoyer_impression())
        return;
    // Redraws first so the printed grid and totals match the store.
    refresh();
    weeks::WeekPrintJob job;
    job.header = caption();
    job.title = tr("Total de la semaine théorique : %1").arg(m_theoretical->text());
    // simplified() turns the comment's line breaks into single spaces, so it fits the one-line
    // title.
    const QString comment = m_comment->toPlainText().simplified();
    if (!comment.isEmpty())
        job.title += QStringLiteral(" — ") + comment;
    job.footer = shared().Pied_de_page;
    // The grid and its colour source are copied into the job as they are at this moment.
    job.grid = m_grid->grid();
    job.source = m_grid->gridModel()->colourSource();
    job.weekTotal = m_total->text();
    job.detailed = options.detailed();
    job.zoom = options.zoom();
    weeks::showWeekPrintPreview(job, this);
}

} // namespace calvenor::tracking
