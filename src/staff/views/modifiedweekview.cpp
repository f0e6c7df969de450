/*
 * Shows and edits one person's modified week. The constructor reads the person and then finds the
 * week or opens it. Opening can create the week when the view is writable. The constructor also
 * reads the comment together with its version, then builds a grid and a WeekEditor that share one
 * undo stack, and wires the grid's signals, shortcuts and context menu to the editor. refresh
 * lists the activities again, chooses the axis and the visible rows, shows the weekly total and,
 * when writable, stores that total. The comment is written only by saveComment, which checks the
 * stored version; Appliquer and closeEvent both go through it. open reuses a child window already
 * showing the same person and Monday.
 */
#include "staff/views/modifiedweekview.h"

#include "store/timevalues.h"
#include "shell/refusal.h"
#include "shell/sharedvalues.h"
#include "shell/reportrequest.h"
#include "widgets/workspace.h"
#include "widgets/viewsupport.h"
#include "staff/personnel.h"
#include "persons/views/annualplanningdialogs.h"
#include "store/errors.h"
#include "widgets/mdiactivation.h"
#include "weeks/views/weekeditor.h"
#include "weeks/views/weekgridview.h"
#include "weeks/weekcopy.h"

#include <QAction>
#include <QCloseEvent>
#include <QFileDialog>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QToolButton>
#include <QUndoStack>
#include <QVBoxLayout>

#include <algorithm>

namespace calvenor::staff {

namespace {
// Serves as the view's object name, as the module given to the editor options and as the module
// named in every error report of this file.
const QString kModule = QStringLiteral("Saisie_horaire_modifie");

// Two-digit day and month and a four-digit year, separated by slashes; used for both ends of the
// window title.
QString dayText(const QDate &d)
{
    return d.toString(QStringLiteral("dd/MM/yyyy"));
}
} // namespace

// The store and the person are kept for every later read and write; readOnly is fixed for the life
// of the view.
ModifiedWeekView::ModifiedWeekView(Store &store, qint64 person, const QDate &day, bool readOnly, QWidget *parent)
    : QWidget(parent), m_store(store), m_person(person), m_readOnly(readOnly)
{
    setObjectName(kModule);
    m_undo = new QUndoStack(this);

    // The person and the week.
    const QDate monday = weeks::modifiedWeekMonday(day);
    // A store failure is reported, and the view is still built with week id 0, so isValid() is
    // false; open() then discards it unless it is read-only.
    try {
        if (std::optional<PersonRecord> p = readPerson(store, person)) {
            // Each part is trimmed, and then the whole, so a missing first name leaves no leading
            // space before the surname.
            m_name = (p->prenom.trimmed() + QLatin1Char(' ') + p->nom.trimmed()).trimmed();
            // Decides both the grid's axis in refresh() and the editor's night axis.
            m_night = p->travailNuit;
            if (readOnly) {
                // A reader sees the week as it is and never makes one.
                if (std::optional<weeks::ModifiedWeekRecord> w = weeks::findModifiedWeekOf(store, person, monday))
                    m_week = *w;
            } else {
                // The wait cursor lasts while the week is opened, which may mean making a copy of
                // it.
                WaitCursor wait;
                const weeks::OpenedWeek opened = weeks::openModifiedWeek(store, person, monday);
                m_week = opened.week;
                // Set only on the writable path; a read-only view never reports a created week.
                m_created = opened.created;
            }
            // The comment shown and its version, read together.
            if (m_week.id > 0)
                m_commentVersion = readVersioned(store, weeks::modifiedWeekCommentRows(m_week.id), [&] {
                    // The comment is read inside readVersioned so that the text and
                    // m_commentVersion come from the same read; saveComment later compares against
                    // that version.
                    if (std::optional<weeks::ModifiedWeekRecord> w = weeks::readModifiedWeek(store, m_week.id))
                        m_week.comment = w->comment;
                });
        }
    } catch (const StoreError &e) {
        ErrorReporter::report(e, QStringLiteral("Affiche_planning_hebdo_modifie"), kModule);
    }
    // Without a week (read-only and none exists, or a failed read) the computed Monday is still
    // set, so the title and open()'s matching by Monday still work.
    if (!m_week.monday.isValid())
        m_week.monday = monday;
    setWindowTitle(title());

    m_grid = new weeks::WeekGridView(this);
    m_grid->setObjectName(QStringLiteral("Planning_hebdo_modifie"));
    // The grid still offers its menu when read-only, so that refresh and print stay reachable;
    // contextMenu() disables every writing item in that case.
    m_grid->setMenuWhenReadOnly(true);
    weeks::WeekEditorOptions options;
    options.table = &weeks::ActivityTable::modifiedWeeks();
    options.module = kModule;
    options.dialogModule = QStringLiteral("Detail_tache_modifie");
    m_editor = new weeks::WeekEditor(store, m_grid, m_undo, options, this);
    m_editor->setOwner(m_week.id);
    // Editing needs an owning week, so both the editor and the grid are read-only when the view is
    // read-only or no week exists (id 0).
    m_editor->setReadOnly(m_readOnly || m_week.id <= 0);
    m_editor->setNightAxis(m_night);
    m_grid->setReadOnly(m_readOnly || m_week.id <= 0);
    // Each editor change first redraws the grid and total, then tells listeners, which can lay out
    // the annual planning again.
    connect(m_editor, &weeks::WeekEditor::changed, this, [this] {
        refresh();
        Q_EMIT changed();
    });
    // A double edit request sets the editor's hit before editing, because the editor acts on its
    // current hit.
    connect(m_grid, &weeks::WeekGridView::editRequested, this, [this](const weeks::GridHit &hit) {
        m_editor->setHit(hit);
        m_editor->editActivity();
    });
    // A dragged range goes straight to the editor, which adds an activity over it.
    connect(m_grid, &weeks::WeekGridView::rangeChosen, m_editor, &weeks::WeekEditor::addActivityOver);
    connect(m_grid, &weeks::WeekGridView::contextMenuRequested, this, [this](const weeks::GridHit &hit, const QPoint &pos) {
        if (QMenu *menu = contextMenu(hit))
            menu->exec(pos);
    });
    connect(m_grid, &weeks::WeekGridView::deleteRequested, this, [this](const weeks::GridHit &hit) {
        m_editor->setHit(hit);
        m_editor->Popup_supprimer();
    });
    connect(m_grid, &weeks::WeekGridView::statusTextChanged, this, &ModifiedWeekView::setStatus);
    // Keyboard shortcuts bound to the grid only (WidgetShortcut). They do nothing when the editor
    // is read-only, and each one first points the editor at the grid's current hit.
    const auto gridAction = [this](const QKeySequence &keys, const QString &name, std::function<void()> run) {
        auto *a = new QAction(this);
        a->setObjectName(name);
        a->setShortcut(keys);
        a->setShortcutContext(Qt::WidgetShortcut);
        connect(a, &QAction::triggered, this, [this, run] {
            if (m_editor->isReadOnly())
                return;
            m_editor->setHit(m_grid->currentHit());
            run();
        });
        m_grid->addAction(a);
    };
    gridAction(QKeySequence::Cut, QStringLiteral("gridCut"), [this] { m_editor->Popup_couper(); });
    gridAction(QKeySequence::Copy, QStringLiteral("gridCopy"), [this] { m_editor->Popup_copier(); });
    // Paste applies only on a cell that holds no activity, the same rule as the menu's "Coller".
    gridAction(QKeySequence::Paste, QStringLiteral("gridPaste"), [this] {
        if (m_editor->hit().isCell() && !m_editor->hit().isActivity())
            m_editor->Popup_coller();
    });

    const UndoActions undoActions = makeUndoActions(m_undo, this); // "Annuler : <commande>"
    m_undoAction = undoActions.undo;
    m_redoAction = undoActions.redo;
    // Undo and redo stay active while focus is anywhere inside the view; they are hidden when the
    // editor cannot write.
    for (QAction *a : {m_undoAction, m_redoAction}) {
        a->setShortcutContext(Qt::WidgetWithChildrenShortcut);
        a->setVisible(!m_editor->isReadOnly());
        addAction(a);
    }
    auto *undoButton = new QToolButton(this);
    undoButton->setDefaultAction(m_undoAction);
    auto *redoButton = new QToolButton(this);
    redoButton->setDefaultAction(m_redoAction);

    auto *totalCaption = new QLabel(tr("Total de la semaine : "), this);
    m_total = new QLabel(QStringLiteral("00:00"), this);
    m_total->setObjectName(QStringLiteral("Total_semaine"));
    QFont bold = m_total->font();
    bold.setBold(true);
    m_total->setFont(bold);

    auto *commentBox = new QGroupBox(tr("Commentaire"), this);
    m_comment = new QPlainTextEdit(commentBox);
    m_comment->setObjectName(QStringLiteral("Text1"));
    m_comment->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // Limits the comment box to about four text lines plus a fixed margin.
    m_comment->setMaximumHeight(fontMetrics().lineSpacing() * 4 + 12);
    // A comment that is blank after trimming becomes an empty string, so the baseline that
    // closeEvent compares against equals what the box shows.
    m_savedComment = weeks::editedComment(m_week.comment).trimmed().isEmpty() ? QString() : weeks::editedComment(m_week.comment);
    m_comment->setPlainText(m_savedComment);
    m_comment->setReadOnly(m_editor->isReadOnly());
    auto *commentLayout = new QVBoxLayout(commentBox);
    commentLayout->addWidget(m_comment);

    auto *print = new QPushButton(tr("Imprimer"), this);
    print->setObjectName(QStringLiteral("Imprimer"));
    auto *exportButton = new QPushButton(tr("Exporter"), this);
    exportButton->setObjectName(QStringLiteral("Exporter"));
    exportButton->setToolTip(tr("Enregistrer la grille dans un classeur (.xlsx)"));
    m_delete = new QPushButton(tr("Supprimer"), this);
    m_delete->setObjectName(QStringLiteral("Supprimer"));
    m_save = new QPushButton(tr("Enregistrer"), this);
    m_save->setObjectName(QStringLiteral("Appliquer"));
    m_save->setDefault(true);
    auto *close = new QPushButton(tr("Fermer"), this);
    close->setObjectName(QStringLiteral("Fermer"));
    // Delete and save follow the editor's read-only state, so they are disabled both for a reader
    // and for a week that does not exist.
    for (QPushButton *b : {m_delete, m_save})
        b->setEnabled(!m_editor->isReadOnly());
    // Print and export need an existing week; their slots check this again.
    for (QPushButton *b : {print, exportButton})
        b->setEnabled(m_week.id > 0);
    connect(print, &QPushButton::clicked, this, &ModifiedWeekView::Imprimer);
    connect(exportButton, &QPushButton::clicked, this, &ModifiedWeekView::Exporter);
    connect(m_delete, &QPushButton::clicked, this, &ModifiedWeekView::Supprimer);
    connect(m_save, &QPushButton::clicked, this, &ModifiedWeekView::Appliquer);
    connect(close, &QPushButton::clicked, this, &ModifiedWeekView::closeView);
    setCancelButton(this, close);

    auto *totals = new QHBoxLayout;
    totals->addWidget(totalCaption);
    totals->addWidget(m_total);
    totals->addStretch(1);
    totals->addWidget(undoButton);
    totals->addWidget(redoButton);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(print);
    buttons->addWidget(exportButton);
    buttons->addWidget(m_delete);
    buttons->addWidget(m_save);
    buttons->addWidget(close);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_grid, 1);
    layout->addLayout(totals);
    layout->addWidget(commentBox);
    layout->addLayout(buttons);

    // The context menu "Planning hebdo modifie".
    m_menu = new QMenu(this);
    m_menu->setObjectName(QStringLiteral("M_Planning_hebdo_modifie"));
    // Each menu action is named with the menu's prefix plus a key, which lets contextMenu() find
    // it again by that key through findChild.
    const auto item = [this](const QString &key, const QString &caption, std::function<void()> run) {
        QAction *a = m_menu->addAction(caption);
        a->setObjectName(QStringLiteral("M_Planning_hebdo_modifie_") + key);
        connect(a, &QAction::triggered, this, std::move(run));
    };
    item(QStringLiteral("couper"), tr("Couper"), [this] { m_editor->Popup_couper(); });
    item(QStringLiteral("copier"), tr("Copier"), [this] { m_editor->Popup_copier(); });
    item(QStringLiteral("coller"), tr("Coller"), [this] { m_editor->Popup_coller(); });
    m_menu->addSeparator();
    item(QStringLiteral("couper_journee"), tr("Couper la journée"), [this] { m_editor->Popup_couper_journee(); });
    item(QStringLiteral("copier_journee"), tr("Copier la journée"), [this] { m_editor->Popup_copier_journee(); });
    item(QStringLiteral("coller_journee"), tr("Coller la journée"), [this] { m_editor->Popup_coller_journee(); });
    m_menu->addSeparator();
    item(QStringLiteral("rafraichir"), tr("Rafraichir le planning"), [this] { refresh(); });
    item(QStringLiteral("imprimer"), tr("Imprimer"), [this] { Imprimer(); });
    item(QStringLiteral("recuperer"), tr("Copier le planning depuis..."), [this] { Recup_planning_hebdo(); });
    m_menu->addSeparator();
    item(QStringLiteral("ajout"), tr("Ajouter une activité"), [this] { m_editor->editActivity(); });
    // Adding and modifying call the same editor method; contextMenu() enables the first only off
    // an activity and the second only on one.
    item(QStringLiteral("modifier"), tr("Modifier une activité"), [this] { m_editor->editActivity(); });
    item(QStringLiteral("supprimer"), tr("Supprimer une activité"), [this] { m_editor->Popup_supprimer(); });
    m_menu->addSeparator();
    // The same undo and redo actions as the tool buttons, so their captions and enabled states
    // stay in step.
    m_menu->addAction(m_undoAction);
    m_menu->addAction(m_redoAction);

    // First filling of the grid and the total.
    refresh();
}

// The Monday is computed exactly as in the constructor, so any day of a week finds the window
// already open on that week, whatever its read-only state.
ModifiedWeekView *ModifiedWeekView::open(QMdiArea *area, Store &store, qint64 person, const QDate &day, bool readOnly)
{
    const QDate monday = weeks::modifiedWeekMonday(day);
    if (area) {
        for (QMdiSubWindow *w : area->subWindowList())
            if (auto *view = qobject_cast<ModifiedWeekView *>(w->widget()))
                if (view->person() == person && view->monday() == monday) {
                    area->setActiveSubWindow(w);
                    w->showNormal();
                    return view;
                }
    }
    auto *view = new ModifiedWeekView(store, person, day, readOnly);
    // A writable view whose week could not be opened is discarded; a read-only view of a missing
    // week is still shown, with an empty grid.
    if (!view->isValid() && !readOnly) {
        delete view;
        return nullptr;
    }
    if (area) {
        QMdiSubWindow *sub = area->addSubWindow(view);
        sub->setAttribute(Qt::WA_DeleteOnClose);
        sub->resize(1100, 600);
        // The week is redrawn each time its child window becomes active, so changes made in other
        // windows appear.
        watchActivation(area, sub, view, [view] { view->refresh(); });
        sub->show();
        keepInsideArea(sub);
    } else {
        view->setAttribute(Qt::WA_DeleteOnClose);
        view->resize(1100, 600);
        view->show();
    }
    return view;
}

QString ModifiedWeekView::title() const
{
    // The last day is the Monday plus six days.
    return tr("Modification de le semaine du %1 au %2 pour %3").arg(dayText(m_week.monday), dayText(m_week.monday.addDays(6)), m_name);
}

QString ModifiedWeekView::totalText() const
{
    return m_total->text();
}

void ModifiedWeekView::setStatus(const QString &text)
{
    if (auto *main = Workspace::of(this))
        main->setStatusText(text);
}

// Activities are listed only for an existing week; a failed listing is reported and the grid shows
// none.
void ModifiedWeekView::refresh()
{
    QList<weeks::ListedActivity> activities;
    if (m_week.id > 0) {
        try {
            activities = weeks::listActivities(m_store, weeks::ActivityTable::modifiedWeeks(), m_week.id);
        } catch (const StoreError &e) {
            ErrorReporter::report(e, QStringLiteral("Affiche_planning_hebdo_modifie"), kModule);
        }
    }
    // Sixty quarter hours on both axes: 06:00-21:00, or 18:00-09:00 by night.
    const weeks::GridAxis axis(m_night ? weeks::Axis::Night : weeks::Axis::Day, 60);
    // The axis is replaced only when its kind or its column count differs from the grid's current
    // one.
    if (m_grid->axis().axis() != axis.axis() || m_grid->axis().quarterColumns() != axis.quarterColumns())
        m_grid->setAxis(axis);
    // Activity colours follow the shared setting Couleur_planning.
    m_grid->setActivities(activities, weeks::colourSourceFrom(shared().Couleur_planning));
    // Day axis: Monday to Saturday, the Saturday hidden when the school does
    // not work Saturdays (its activities still count); a Sunday copied from a
    // template shows in a row of its own.
    const bool sunday = std::any_of(activities.begin(), activities.end(), [](const weeks::ListedActivity &a) { return a.weekday == 7; });
    // On the night axis weekdays 6 and 7 are never hidden. On the day axis, Saturday is hidden
    // when it is not a working day, and Sunday is shown only when some activity has weekday 7.
    m_grid->setWeekdayHidden(6, !m_night && !shared().Samedi_travaille);
    m_grid->setWeekdayHidden(7, !m_night && !sunday);
    // The total is taken from the whole grid, including hidden rows.
    const float total = m_grid->grid().weekTotal();
    m_total->setText(Decimal_to_heure(total));
    // The total is written back only for an existing week in a writable view; a failure is
    // reported and the shown total stays.
    if (m_week.id > 0 && !m_editor->isReadOnly()) {
        try {
            weeks::storeModifiedWeekTotal(m_store, m_week.id, total);
        } catch (const StoreError &e) {
            ErrorReporter::report(e, QStringLiteral("Affiche_planning_hebdo_modifie"), kModule);
        }
    }
}

QMenu *ModifiedWeekView::contextMenu(const weeks::GridHit &hit)
{
    // Off a cell, or without a week, there is no menu.
    if (!hit.isCell() || m_week.id <= 0)
        return nullptr;
    m_editor->setHit(hit);
    // Writing items need a writable editor. Pasting a day needs a copied day (non-zero) that
    // differs from the target: a Tuesday (2) copied cannot be pasted onto Tuesday.
    const bool write = !m_editor->isReadOnly();
    const bool onActivity = hit.isActivity();
    const auto set = [this](const QString &key, bool enabled) {
        if (QAction *a = m_menu->findChild<QAction *>(QStringLiteral("M_Planning_hebdo_modifie_") + key))
            a->setEnabled(enabled);
    };
    set(QStringLiteral("couper"), write && onActivity);
    set(QStringLiteral("copier"), write && onActivity);
    set(QStringLiteral("coller"), write && !onActivity && m_editor->hasActivityToPaste());
    set(QStringLiteral("couper_journee"), write);
    set(QStringLiteral("copier_journee"), write);
    set(QStringLiteral("coller_journee"), write && m_editor->dayClipboard() != 0 && m_editor->dayClipboard() != hit.weekday);
    set(QStringLiteral("rafraichir"), true);
    set(QStringLiteral("imprimer"), true);
    set(QStringLiteral("recuperer"), write);
    set(QStringLiteral("ajout"), write && !onActivity);
    set(QStringLiteral("modifier"), write && onActivity);
    set(QStringLiteral("supprimer"), write && onActivity);
    return m_menu;
}

void ModifiedWeekView::Recup_planning_hebdo()
{
    // The order of checks is: choose a person, refuse the person itself, refuse a source with no
    // fixed weekly activities, then confirm before overwriting a week that already has activities.
    if (m_editor->isReadOnly())
        return;
    const qint64 source = persons::PersonChooserDialog::choose(m_store, this);
    // Zero or less means nothing was chosen.
    if (source <= 0)
        return;
    if (source == m_person) {
        showRefusal(this, Refusal(tr("Erreur"), tr("Vous ne pouvez pas copier le planning d'une personne sur elle même !")),
                    QMessageBox::Critical);
        return;
    }
    try {
        if (weeks::activityCount(m_store, weeks::ActivityTable::fixedWeekly(), source) == 0) {
            inform(this, tr("Information"), tr("Cette personne n'a pas de planning défini."));
            return;
        }
        if (weeks::activityCount(m_store, weeks::ActivityTable::modifiedWeeks(), m_week.id) > 0
            && !askYesNo(this, tr("Attention !"),
                         tr("Un planning a déjà été défini.") + QLatin1Char('\n') + tr("Si vous continuez, ils sera ecrasé.")
                             + QLatin1Char('\n') + tr("Voulez vous continuer ?")))
            return;
    } catch (const StoreError &e) {
        ErrorReporter::report(e, QStringLiteral("Recup_planning_hebdo"), kModule);
        return;
    }
    // The replacement goes through the editor with a caption, so it lands on the undo stack; the
    // confirmation appears only when the editor reports success.
    if (m_editor->replaceWith(weeks::ActivityTable::fixedWeekly(), source, tr("Copier le planning depuis..."),
                              QStringLiteral("Recup_planning_hebdo")))
        inform(this, tr("Opération terminée"), tr("La copie du planning hebdomadaire s'est correctement effectuée."));
}

bool ModifiedWeekView::saveComment(const QString &procedure)
{
    try {
        // The version is passed by address so that the save can compare it with the stored one and
        // update it.
        weeks::saveModifiedWeekComment(m_store, m_week.id, m_comment->toPlainText(), &m_commentVersion);
    } catch (const RecordChanged &e) {
        // Another workstation changed the comment (or deleted the week) meanwhile.
        if (offerReload(this, e)) {
            try {
                m_commentVersion = readVersioned(m_store, weeks::modifiedWeekCommentRows(m_week.id), [&] {
                    if (std::optional<weeks::ModifiedWeekRecord> w = weeks::readModifiedWeek(m_store, m_week.id))
                        m_week.comment = w->comment;
                });
            } catch (const StoreError &failure) {
                ErrorReporter::report(failure, procedure, kModule);
                return false;
            }
            m_savedComment = weeks::editedComment(m_week.comment).trimmed().isEmpty() ? QString() : weeks::editedComment(m_week.comment);
            m_comment->setPlainText(m_savedComment);
        }
        return false;
    } catch (const StoreError &e) {
        ErrorReporter::report(e, procedure, kModule);
        return false;
    }
    // After a successful write the typed text becomes the new baseline for closeEvent.
    m_savedComment = m_comment->toPlainText();
    return true;
}

void ModifiedWeekView::Appliquer()
{
    if (m_editor->isReadOnly() || m_week.id <= 0)
        return;
    // A failed save leaves the view open with the typed text.
    if (!saveComment(QStringLiteral("Appliquer_Click")))
        return;
    closeView();
}

void ModifiedWeekView::Supprimer()
{
    if (m_editor->isReadOnly() || m_week.id <= 0)
        return;
    if (askYesNo(this, tr("Suppression"), tr("Etes vous certain de vouloir supprimer cette semaine modifiée ?"))) {
        try {
            weeks::deleteModifiedWeek(m_store, m_week.id);
        } catch (const StoreError &e) {
            ErrorReporter::report(e, QStringLiteral("Supprimer_Click"), kModule);
            return;
        }
        // Id 0 makes closeEvent skip the unsaved-comment question, and turns print, export and the
        // menu off.
        m_week.id = 0;
        // The undo history is cleared because its commands belong to the deleted week.
        m_undo->clear();
        m_savedComment = m_comment->toPlainText(); // nothing left to save
        Q_EMIT changed();
    }
    // Whatever the answer, the view closes.
    closeView();
}

void ModifiedWeekView::Imprimer()
{
    if (m_week.id <= 0)
        return;
    ReportSelection selection;
    selection.person = m_person;
    selection.week = m_week.monday;
    // The report takes the person and the week's Monday as its selection.
    openReport(m_store, 17, selection, {}, this);
}

void ModifiedWeekView::Exporter()
{
    if (m_week.id <= 0)
        return;
    const QString name = tr("Semaine modifiée du %1 pour %2").arg(m_week.monday.toString(QStringLiteral("dd-MM-yyyy")), m_name);
    // The proposed file name is built from the week's Monday (with dashes) and the person's name.
    QString path = QFileDialog::getSaveFileName(this, tr("Exporter la semaine"), name + QStringLiteral(".xlsx"), tr("Classeurs (*.xlsx)"));
    if (path.isEmpty())
        return;
    // The extension check ignores case, so a name already ending in ".XLSX" gets nothing added.
    if (!path.endsWith(QStringLiteral(".xlsx"), Qt::CaseInsensitive))
        path += QStringLiteral(".xlsx");
    try {
        m_grid->exportXlsx(path, tr("Semaine modifiée"), title());
    } catch (const StoreError &e) {
        ErrorReporter::report(e, QStringLiteral("Exporter_Click"), kModule);
    }
}

void ModifiedWeekView::closeView()
{
    // Inside an MDI area the child window is closed (it deletes itself on close); otherwise the
    // view closes itself.
    if (auto *sub = qobject_cast<QMdiSubWindow *>(parentWidget()))
        sub->close();
    else
        close();
}

void ModifiedWeekView::closeEvent(QCloseEvent *event)
{
    // A comment typed and not saved is not lost without a word.
    if (!m_editor->isReadOnly() && m_week.id > 0 && m_comment->toPlainText() != m_savedComment) {
        QMessageBox question(QMessageBox::Question, tr("Commentaire"),
                             tr("Le commentaire de la semaine a été modifié. Voulez-vous l'enregistrer ?"),
                             QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel, this);
        question.setDefaultButton(QMessageBox::Yes);
        fitTitle(question);
        // Cancel keeps the view open. Yes saves, and a failed save also keeps it open. No drops
        // the typed text.
        const auto answer = QMessageBox::StandardButton(question.exec());
        if (answer == QMessageBox::Cancel) {
            event->ignore();
            return;
        }
        if (answer == QMessageBox::Yes) {
            if (!saveComment(QStringLiteral("Appliquer_Click"))) {
                event->ignore();
                return;
            }
        }
        // After No or a successful Yes the baseline matches the box, so a second close event does
        // not ask again.
        m_savedComment = m_comment->toPlainText();
    }
    setStatus(tr("Prêt"));
    event->accept();
    // m_closing makes closed() fire only once, even if close events arrive again.
    if (!m_closing) {
        m_closing = true;
        Q_EMIT closed();
    }
}

} // namespace calvenor::staff
