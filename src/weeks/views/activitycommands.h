// Undoable editing commands of the weekly views. Each command has already
// been written when it is pushed (its first run happens before, so that a
// refusal reaches the user and leaves the stack untouched); undo and redo
// replay what it changed, each as one transaction. Row keys never change on
// replay, so the later commands of the stack stay valid.
#pragma once

#include "store/store.h"
#include "weeks/activity.h"

#include <QUndoCommand>
#include <QVariant>

#include <functional>

class QUndoStack;

namespace calvenor::weeks {

class ActivityCommand : public QUndoCommand {
public:
    // afterwards(forward): run after every undo (false) and redo (true),
    // typically to lay the grid out again and restore a clipboard.
    ActivityCommand(Store &store, const ActivityTable &table, ActivityChange change, const QString &text,
                    std::function<void(bool forward)> afterwards, const QString &module);
    void undo() override;
    void redo() override;
    const ActivityChange &change() const { return m_change; }

private:
    void replay(bool forward);
    Store &m_store;
    const ActivityTable &m_table;
    ActivityChange m_change;
    std::function<void(bool)> m_afterwards;
    QString m_module;
    bool m_firstRedo = true;
};

// Runs `operation` (which writes and returns what it changed); on success
// pushes it on the stack (nothing when it changed nothing) and runs
// afterwards(true). A failure is reported with the standard error box,
// naming `procedure` and `module`, and nothing is pushed. Returns whether it
// was written.
bool runActivityCommand(QUndoStack &stack, Store &store, const ActivityTable &table, const QString &text,
                        const std::function<ActivityChange()> &operation,
                        const std::function<void(bool forward)> &afterwards, const QString &procedure,
                        const QString &module);

// A command that changes one value of a record (a template's night flag or
// colour): write(value) stores it and shows it; it has run with `after`
// before the push.
class ValueCommand : public QUndoCommand {
public:
    ValueCommand(const QVariant &before, const QVariant &after, const QString &text,
                 std::function<void(const QVariant &)> write, const QString &module);
    void undo() override;
    void redo() override;

private:
    void apply(const QVariant &value, const QString &procedure);
    QVariant m_before;
    QVariant m_after;
    std::function<void(const QVariant &)> m_write;
    QString m_module;
    bool m_firstRedo = true;
};

// Writes `after` through `write`; on success pushes the command. Failures are
// reported and nothing is pushed.
bool runValueCommand(QUndoStack &stack, const QVariant &before, const QVariant &after, const QString &text,
                     const std::function<void(const QVariant &)> &write, const QString &procedure,
                     const QString &module);

} // namespace calvenor::weeks
