/*
 * Wraps database edits in QUndoCommand objects for a QUndoStack. The run functions write first and
 * push only on success. QUndoStack::push calls redo() at once, so each command skips its first
 * redo through m_firstRedo. Later undos and redos replay the stored change or value. A StoreError
 * during a replay is reported and marks the command obsolete.
 */
#include "weeks/views/activitycommands.h"

#include "store/errors.h"

#include <QCoreApplication>
#include <QUndoStack>

namespace calvenor::weeks {

namespace {
QString undoProcedure(bool forward)
{
    // The procedure named in error reports: "Rétablir" for redo, "Annuler" for undo.
    return forward ? QStringLiteral("Rétablir") : QStringLiteral("Annuler");
}
} // namespace

ActivityCommand::ActivityCommand(Store &store, const ActivityTable &table, ActivityChange change, const QString &text,
                                 std::function<void(bool)> afterwards, const QString &module)
    : QUndoCommand(text), m_store(store), m_table(table), m_change(std::move(change)),
      m_afterwards(std::move(afterwards)), m_module(module)
{
}

void ActivityCommand::undo()
{
    replay(false);
}

void ActivityCommand::redo()
{
    // QUndoStack::push calls redo() at once; the change was already applied by runActivityCommand.
    if (m_firstRedo) {
        // Written before the push.
        m_firstRedo = false;
        return;
    }
    replay(true);
}

void ActivityCommand::replay(bool forward)
{
    try {
        // forward true applies the change again, false reverts it.
        applyChange(m_store, m_table, m_change, forward);
    } catch (const StoreError &e) {
        // Another workstation changed the rows meanwhile: the command can no
        // longer be replayed and leaves the stack.
        ErrorReporter::report(e, undoProcedure(forward), m_module);
        // Marked obsolete, the command is taken off the stack by QUndoStack.
        setObsolete(true);
    }
    // The callback runs after a failed replay too, so the view lays itself out from what the
    // database holds.
    if (m_afterwards)
        m_afterwards(forward);
}

bool runActivityCommand(QUndoStack &stack, Store &store, const ActivityTable &table, const QString &text,
                        const std::function<ActivityChange()> &operation,
                        const std::function<void(bool)> &afterwards, const QString &procedure, const QString &module)
{
    ActivityChange change;
    try {
        // The operation does the writing and returns what it changed.
        change = operation();
    } catch (const StoreError &e) {
        ErrorReporter::report(e, procedure, module);
        return false;
    }
    // An empty change is not pushed, yet afterwards still runs and the call still returns true.
    if (!change.isEmpty())
        stack.push(new ActivityCommand(store, table, std::move(change), text, afterwards, module));
    if (afterwards)
        afterwards(true);
    return true;
}

// ---------------------------------------------------------------------------

ValueCommand::ValueCommand(const QVariant &before, const QVariant &after, const QString &text,
                           std::function<void(const QVariant &)> write, const QString &module)
    : QUndoCommand(text), m_before(before), m_after(after), m_write(std::move(write)), m_module(module)
{
}

void ValueCommand::undo()
{
    apply(m_before, undoProcedure(false));
}

void ValueCommand::redo()
{
    // Skipped for the same reason as ActivityCommand::redo: runValueCommand wrote `after` before
    // the push.
    if (m_firstRedo) {
        m_firstRedo = false;
        return;
    }
    apply(m_after, undoProcedure(true));
}

void ValueCommand::apply(const QVariant &value, const QString &procedure)
{
    try {
        m_write(value);
    } catch (const StoreError &e) {
        ErrorReporter::report(e, procedure, m_module);
        // As for activities, a value that can no longer be written drops the command from the
        // stack.
        setObsolete(true);
    }
}

bool runValueCommand(QUndoStack &stack, const QVariant &before, const QVariant &after, const QString &text,
                     const std::function<void(const QVariant &)> &write, const QString &procedure,
                     const QString &module)
{
    try {
        // Written before the push, so a failure leaves the stack untouched.
        write(after);
    } catch (const StoreError &e) {
        ErrorReporter::report(e, procedure, module);
        return false;
    }
    stack.push(new ValueCommand(before, after, text, write, module));
    return true;
}

} // namespace calvenor::weeks
