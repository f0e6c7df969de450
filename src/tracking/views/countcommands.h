// The main window's commands of the counts and follow-ups: "Décompte des
// heures par secteur d'activité", "... par secteurs géographiques", "Suivi
// des heures supplémentaires", "Suivi des absences", "Planning journalier"
// (the daily timetable) and "Recalcul des heures théoriques dans la saisie
// des heures".
#pragma once

#include "widgets/manualsections.h"

#include <QString>

class QWidget;

namespace calvenor {
class Workspace;
class Store;
}

namespace calvenor::tracking {

void connectCountCommands(Workspace *window, Store &store);

// "Recalcul des heures théoriques dans la saisie des heures": the question,
// the recalculation with its progress (cancellable: nothing is written
// then), and "Le calcul a été effectué avec succès.".
void recalculateTheoreticalHours(Store &store, QWidget *parent);

// The manual's section on the counts, the follow-ups and the daily timetable
// (HTML).
QString countsManualHtml();

} // namespace calvenor::tracking

namespace calvenor {
// The same section as the manual gathers it.
std::vector<ManualSection> countsManualSections();
}
