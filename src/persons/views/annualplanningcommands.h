// The undoable commands of the annual planning. A command has been written
// when it is pushed (its first run happens before, so that a refusal or a
// failure reaches the user and leaves the stack untouched); undo and redo
// replay what it changed, each as one transaction.
#pragma once

#include "persons/annualplanningedit.h"

#include <QUndoCommand>

#include <functional>

class QUndoStack;
class QWidget;

namespace calvenor {
class Store;
}

namespace calvenor::persons {

class PlanningUndoCommand : public QUndoCommand {
public:
    // afterwards(forward): run after every undo (false) and redo (true).
    PlanningUndoCommand(Store &store, PlanningChange change, const QString &text, std::function<void(bool)> afterwards);
    void undo() override;
    void redo() override;

private:
    void replay(bool forward);
    Store &m_store;
    PlanningChange m_change;
    std::function<void(bool)> m_afterwards;
    bool m_firstRedo = true;
};

// Runs `operation`; on success pushes what it changed on `stack` (nothing
// when it changed nothing; no stack: not undoable) and runs afterwards(true).
// A refusal is shown to the user over `parent`; a failure is reported with
// the standard error box naming `procedure` and "Personnel". Returns whether
// the operation ran to its end. A save refused because another workstation
// changed the record meanwhile offers to reload it: `reload` runs on "Oui".
bool runPlanningCommand(QUndoStack *stack, Store &store, const QString &text, const std::function<PlanningChange()> &operation,
                        const std::function<void(bool)> &afterwards, const QString &procedure, QWidget *parent,
                        const std::function<void()> &reload = {});

} // namespace calvenor::persons
