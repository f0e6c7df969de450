// The main window's permanence commands: "Gestion des catégories de
// personnel", "Gestion des types de permanence", "Gestion des permanences"
// and "Gestion des astreintes".
#pragma once

namespace calvenor {
class Workspace;
class Store;
}

namespace calvenor::permanence {

// Gives the four commands their actions (the two staff views pass the rights
// gate of the main window first).
void installPermanenceCommands(Workspace &window, Store &store);

} // namespace calvenor::permanence
