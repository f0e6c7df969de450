/*
 * Binds four main-window command names to actions. Each action asks the workspace to show a view
 * under a fixed object name. It passes a factory lambda that builds that view over the shared
 * store.
 */
#include "permanence/views/permanencecommands.h"

#include "permanence/views/categoryview.h"
#include "permanence/views/oncallview.h"
#include "permanence/views/permanencetableview.h"
#include "permanence/views/typeview.h"
#include "widgets/workspace.h"

namespace calvenor::permanence {

void installPermanenceCommands(Workspace &window, Store &store)
{
    // The lambdas keep plain pointers to the workspace and the store, so both must outlive the
    // installed commands.
    Workspace *w = &window;
    Store *s = &store;
    window.setCommand(QStringLiteral("mnuoutilsGestion_categoriepersonnel"), [w, s] {
        w->showView(QStringLiteral("Gestion_categories"), [s] { return new CategoryView(*s); });
    });
    window.setCommand(QStringLiteral("M_gestion_type_permanence"), [w, s] {
        w->showView(QStringLiteral("Gestion_type_permanence"), [s] { return new PermanenceTypeView(*s); });
    });
    window.setCommand(QStringLiteral("M_affichage_permanence"), [w, s] {
        w->showView(QStringLiteral("Gestion_permanence"), [s] { return new PermanenceTableView(*s); });
    });
    window.setCommand(QStringLiteral("M_affichage_astreintes"), [w, s] {
        w->showView(QStringLiteral("Astreintes"), [s] { return new OnCallView(*s); });
    });
}

} // namespace calvenor::permanence
