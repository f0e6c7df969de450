/*
 * Connects planning commands to the undo stack. runPlanningCommand runs the operation, which
 * writes its change, shows any refusal or error, and pushes a PlanningUndoCommand that holds the
 * returned change. Each later undo or redo replays that change backward or forward, and the
 * callback runs after every replay.
 */
#include "persons/views/annualplanningcommands.h"

#include "shell/refusal.h"
#include "widgets/viewsupport.h"
#include "store/errors.h"

#include <QUndoStack>

namespace calvenor::persons {

PlanningUndoCommand::PlanningUndoCommand(Store &store, PlanningChange change, const QString &text,
                                         std::function<void(bool)> afterwards)
    : QUndoCommand(text), m_store(store), m_change(std::move(change)), m_afterwards(std::move(afterwards))
{
}

void PlanningUndoCommand::undo()
{
    replay(false);
}

void PlanningUndoCommand::redo()
{
    // QUndoStack::push calls redo immediately. Skipping that first call keeps the change from
    // being applied twice.
    if (m_firstRedo) {
        // Written before the push.
        m_firstRedo = false;
        return;
    }
    replay(true);
}

void PlanningUndoCommand::replay(bool forward)
{
    try {
        applyPlanningChange(m_store, m_change, forward);
    } catch (const StoreError &e) {
        // Another workstation changed the rows meanwhile: the command can no
        // longer be replayed and leaves the stack.
        ErrorReporter::report(e, forward ? QStringLiteral("Rétablir") : QStringLiteral("Annuler"), QStringLiteral("Personnel"));
        setObsolete(true);
    }
    // The callback runs even after a failed replay, so views still refresh from what is stored.
    if (m_afterwards)
        m_afterwards(forward);
}

bool runPlanningCommand(QUndoStack *stack, Store &store, const QString &text, const std::function<PlanningChange()> &operation,
                        const std::function<void(bool)> &afterwards, const QString &procedure, QWidget *parent,
                        const std::function<void()> &reload)
{
    PlanningChange change;
    try {
        change = operation();
    } catch (const Refusal &r) {
        // A refusal titled "Erreur" is shown as critical, and any other refusal as information.
        showRefusal(parent, r, r.title() == QLatin1String("Erreur") ? QMessageBox::Critical : QMessageBox::Information);
        return false;
    } catch (const RecordChanged &e) {
        // The reload runs only when the user accepts it and a reload callback was supplied.
        if (offerReload(parent, e) && reload)
            reload();
        return false;
    } catch (const StoreError &e) {
        ErrorReporter::report(e, procedure, QStringLiteral("Personnel"));
        return false;
    }
    // An empty change, or a null stack, pushes nothing. The callback still runs and the result is
    // still true.
    if (stack && !change.isEmpty())
        stack->push(new PlanningUndoCommand(store, std::move(change), text, afterwards));
    if (afterwards)
        afterwards(true);
    return true;
}

} // namespace calvenor::persons
