/*
 * Turns the user's gestures on a week grid into writes to the store. Each command first checks the
 * read-only flag, the owner and the current hit, then hands an operation to run(). run() sends it
 * through runActivityCommand onto the undo stack and emits changed() after the write and after
 * each undo and redo. The current hit, set by setHit or built by addActivityOver, is the state
 * that every popup command reads. Activities travel through a clipboard shared by table name for
 * the whole program, and days through the editor's own weekday number and cut flag. The dialog
 * commands open ActivityDialog and act on its outcome.
 */
#include "weeks/views/weekeditor.h"

#include "shell/sharedvalues.h"
#include "widgets/viewsupport.h"
#include "store/errors.h"
#include "store/store.h"
#include "weeks/sectors.h"
#include "weeks/views/activitycommands.h"
#include "weeks/views/activitydialog.h"
#include "weeks/views/weekgridview.h"
#include "weeks/weekcopy.h"

#include <QHash>
#include <QUndoStack>

namespace calvenor::weeks {

WeekEditor::Clipboard &WeekEditor::activityClipboard(const ActivityTable &table)
{
    // A function-local static with one clipboard per table name, created empty on first use. Two
    // editors on the same kind of schedule share cut and copy, while different tables stay apart.
    static QHash<QString, Clipboard> clipboards;
    return clipboards[table.table];
}

WeekEditor::WeekEditor(Store &store, WeekGridView *grid, QUndoStack *undo, const WeekEditorOptions &options,
                       QWidget *dialogParent)
    : QObject(dialogParent), m_store(store), m_grid(grid), m_undo(undo), m_options(options), m_parent(dialogParent)
{
    // By default the Yes/No question goes through askYesNo on the dialog parent; tests can assign
    // another function before calling a command.
    confirm = [this](const QString &title, const QString &text) { return askYesNo(m_parent, title, text); };
}

void WeekEditor::setOwner(qint64 owner)
{
    // Setting the same owner again keeps the hit and the day clipboard.
    if (owner == m_owner)
        return;
    m_owner = owner;
    // Both the hit and the day clipboard refer to the previous owner's cells and weekdays, so they
    // are reset. The per-table activity clipboard is kept, which lets an activity be pasted into
    // another owner's schedule.
    m_hit = GridHit();
    m_dayClipboard = 0;
}

void WeekEditor::setHit(const GridHit &hit)
{
    m_hit = hit;
}

bool WeekEditor::run(const QString &text, const std::function<ActivityChange()> &operation, const QString &procedure,
                     const std::function<void(bool)> &also)
{
    // The wrapped callback runs the caller's extra step first, then emits changed(), so the view
    // reloads after each write, undo and redo. The result is true when the command was written.
    return runActivityCommand(
        *m_undo, m_store, *m_options.table, text, operation,
        [this, also](bool forward) {
            if (also)
                also(forward);
            Q_EMIT changed();
        },
        procedure, m_options.module);
}

void WeekEditor::Popup_couper()
{
    // Only the key and the cut flag are stored. Nothing is written at cut time, so a cut activity
    // stays in the grid until it is pasted.
    if (m_hit.isActivity() && !m_readOnly)
        activityClipboard(*m_options.table) = {m_hit.activity, true};
}

void WeekEditor::Popup_copier()
{
    if (m_hit.isActivity() && !m_readOnly)
        activityClipboard(*m_options.table) = {m_hit.activity, false};
}

void WeekEditor::Popup_coller()
{
    // Copied by value so that the after-callback can put back exactly this clipboard when the
    // paste is undone.
    const Clipboard clip = activityClipboard(*m_options.table);
    // A paste needs a key on the clipboard, an owner, and a hit on a day row.
    if (clip.key == 0 || m_owner <= 0 || m_hit.weekday < 1 || m_readOnly)
        return;
    const qint64 owner = m_owner;
    const int weekday = m_hit.weekday;
    // The hit's proposed start is used when valid, otherwise the start of the quarter slot that
    // was hit.
    const QTime start = m_hit.proposedStart.isValid() ? m_hit.proposedStart : m_hit.slotStart;
    const ActivityTable &table = *m_options.table;
    run(
        clip.cut ? tr("Couper-coller") : tr("Coller"),
        [&] { return pasteActivity(m_store, table, clip.key, clip.cut, owner, weekday, start); }, QStringLiteral("Popup_coller"),
        [clip, &table](bool forward) {
            // A cut activity is pasted once; undoing the paste gives it back.
            if (clip.cut)
                activityClipboard(table) = forward ? Clipboard{} : clip;
        });
}

void WeekEditor::Popup_supprimer()
{
    if (!m_hit.isActivity() || m_readOnly)
        return;
    // A No answer leaves both the store and the hit untouched.
    if (!confirm(tr("Suppression de l'activité"), tr("Etes vous sûr de vouloir supprimer cette activité ?")))
        return;
    const qint64 key = m_hit.activity;
    run(tr("Supprimer une activité"), [&] { return removeActivity(m_store, *m_options.table, key); }, QStringLiteral("Popup_supprimer"));
    // Cleared after run whether or not the delete was written, so the hit no longer names the
    // removed activity.
    m_hit.activity = 0;
    m_hit.key.clear();
}

void WeekEditor::Popup_couper_journee()
{
    if (m_hit.weekday >= 1 && !m_readOnly) {
        // Only the weekday is remembered; the day's activities are read from the store at paste
        // time.
        m_dayClipboard = m_hit.weekday;
        m_dayCut = true;
    }
}

void WeekEditor::Popup_copier_journee()
{
    if (m_hit.weekday >= 1 && !m_readOnly) {
        m_dayClipboard = m_hit.weekday;
        m_dayCut = false;
    }
}

void WeekEditor::Popup_coller_journee()
{
    if (m_dayClipboard == 0 || m_owner <= 0 || m_hit.weekday < 1 || m_readOnly)
        return;
    const int source = m_dayClipboard;
    const bool cut = m_dayCut;
    const int target = m_hit.weekday;
    // A day pasted onto itself changes nothing: no question.
    if (source == target)
        return;
    // The user is asked only when the target day differs from the source day, because the paste
    // overwrites the target.
    if (!confirm(tr("Duplication de journée"),
                 tr("Vous allez coller une journée. Toutes les informations existantes de cette journées seront écrasées. ")
                     + QStringLiteral("\r\n") + tr("Etes vous sûr de vouloir continuer ?")))
        return;
    const qint64 owner = m_owner;
    const bool written = run(tr("Coller la journée"), [&] { return pasteDay(m_store, *m_options.table, owner, source, target, cut); },
                             QStringLiteral("Popup_coller_journee"));
    // After a written cut paste the day clipboard is emptied so the move is not repeated. A copy
    // stays on the clipboard for pasting onto several days. Undoing a day paste does not restore
    // the clipboard.
    if (written && cut)
        m_dayClipboard = 0;
}

void WeekEditor::editActivity()
{
    if (m_readOnly || m_owner <= 0 || !m_hit.isCell())
        return;
    // An existing activity is read again together with its version, so the dialog works on what is
    // stored now.
    if (m_hit.isActivity()) {
        std::optional<Activity> a;
        RecordVersion version;
        try {
            a = readActivity(m_store, *m_options.table, m_hit.activity, &version);
        } catch (const StoreError &e) {
            ErrorReporter::report(e, QStringLiteral("Form_Load"), m_options.dialogModule);
        }
        // When the read failed or found nothing, changed() makes the view reload and show what the
        // store holds.
        if (!a) {
            Q_EMIT changed();
            return;
        }
        runDialog(*a, version);
        return;
    }
    // On a free cell the new activity starts and ends at the same time; the end is set in the
    // dialog.
    const QTime start = m_hit.proposedStart.isValid() ? m_hit.proposedStart : m_hit.slotStart;
    runDialog(ActivityDialog::newActivity(m_owner, m_hit.weekday, start, start, shared().Secteur_activite_aucun,
                                          shared().Secteur_geographique_aucun));
}

void WeekEditor::addActivityOver(int weekday, const QTime &start, const QTime &end)
{
    if (m_readOnly || m_owner <= 0)
        return;
    // A hit is built for the chosen range on the first quarter column of the weekday's row, so
    // that commands started from the dialog, such as delete, see a hit on that day.
    GridHit hit;
    hit.weekday = weekday;
    hit.row = m_grid->axis().rowOfWeekday(weekday);
    hit.column = 1;
    hit.slotStart = start;
    hit.proposedStart = start;
    m_hit = hit;
    runDialog(ActivityDialog::newActivity(m_owner, weekday, start, end, shared().Secteur_activite_aucun,
                                          shared().Secteur_geographique_aucun));
}

void WeekEditor::runDialog(const Activity &activity, RecordVersion version)
{
    QList<Sector> activitySectors;
    QList<Sector> geographicSectors;
    try {
        // Both sector lists are loaded before the dialog opens. A store error is reported and no
        // dialog is shown.
        activitySectors = listSectors(m_store, SectorKind::Activity);
        geographicSectors = listSectors(m_store, SectorKind::Geographic);
    } catch (const StoreError &e) {
        ErrorReporter::report(e, QStringLiteral("Form_Load"), m_options.dialogModule);
        return;
    }
    ActivityDialogOptions options;
    options.module = m_options.dialogModule;
    options.nightAxis = m_night;
    options.fixedWeekly = m_options.fixedWeeklyDialog;
    ActivityDialog dialog(activity, activitySectors, geographicSectors, options, m_parent);
    // exec() is modal, so the outcome and the edited activity are read only after the dialog
    // closes.
    dialog.exec();
    const Activity edited = dialog.activity();
    const ActivityTable &table = *m_options.table;
    switch (dialog.outcome()) {
    case ActivityDialog::Saved:
        // A key of 0 is an activity not yet stored, so it takes the addActivity branch below.
        if (edited.key != 0) {
            std::optional<RecordChanged> refused;
            run(
                tr("Modifier une activité"),
                [&]() -> ActivityChange {
                    try {
                        // The version is read when the dialog opened the record. When
                        // modifyActivity throws RecordChanged, the exception is caught inside the
                        // operation, and run() receives an empty change.
                        return modifyActivity(m_store, table, edited, &version);
                    } catch (const RecordChanged &e) {
                        refused.emplace(e); // nothing written: the grid shows what is stored
                        return {};
                    }
                },
                QStringLiteral("Enregistrer_Click"));
            if (refused) {
                // "Oui": the dialog again on the stored values; "Non": on the
                // user's own (a save stays refused until they reload).
                if (offerReload(m_parent, *refused)) {
                    std::optional<Activity> stored;
                    RecordVersion fresh;
                    try {
                        // The record is read again with a fresh version, and the dialog reopens on
                        // it recursively, possibly repeating the whole save path.
                        stored = readActivity(m_store, table, edited.key, &fresh);
                    } catch (const StoreError &e) {
                        ErrorReporter::report(e, QStringLiteral("Form_Load"), m_options.dialogModule);
                    }
                    if (stored)
                        runDialog(*stored, fresh);
                } else if (!refused->removed()) {
                    runDialog(edited, version);
                }
            }
        } else
            run(tr("Ajouter une activité"), [&] { return addActivity(m_store, table, edited); }, QStringLiteral("Enregistrer_Click"));
        break;
    case ActivityDialog::DeleteRequested:
        // The hit is rebuilt from the activity the dialog was opened with, not the edited copy, so
        // that Popup_supprimer targets the stored key. It then asks for confirmation once more.
        m_hit.activity = activity.key;
        m_hit.key = activityKey(activity.start, activity.end, activity.key);
        Popup_supprimer();
        break;
    case ActivityDialog::Closed:
        break;
    }
}

bool WeekEditor::replaceWith(const ActivityTable &source, qint64 sourceOwner, const QString &text, const QString &procedure)
{
    // Returns false without writing when the editor is read-only or has no owner.
    if (m_readOnly || m_owner <= 0)
        return false;
    const qint64 owner = m_owner;
    return run(text, [&] { return replaceActivities(m_store, *m_options.table, owner, source, sourceOwner); }, procedure);
}

} // namespace calvenor::weeks
