// The gate of the views opened on staff ("Gestion du personnel", "Gestion des
// permanences", "Gestion des astreintes", "Planning journalier", "Saisie des
// heures"): when the login is in force and the user may see no staff
// category, the view does not open and the user is told why.
#pragma once

#include "store/store.h"

class QWidget;

namespace calvenor {

// True when the view may open; otherwise shows "Vous n'avez aucun droit pour
// les catégories de personnel." (warning, title "Pas d'autorisation") and
// returns false. A failure to read the rights is reported and closes the gate.
bool passRightsGate(Store &store, QWidget *parent);

} // namespace calvenor
