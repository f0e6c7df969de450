// The main window's commands that print a report of the catalogue: the
// medical visits, the three registers and the hours statement (menu
// "Suivi"), and the printers of the statements of hours.
#pragma once

#include <QString>

class QWidget;

namespace calvenor {
class Workspace;
class Store;
}

namespace calvenor::tracking {
struct HoursStatementSelection;
struct DayListRequest;
}

namespace calvenor::reports {

class ReportPreview;

// Gives the commands their action (and enables them), and installs the
// printers of the statement dialogs of the actual hours.
void connectReportCommands(Workspace &window, Store &store);


// Report 4 for the choice of `Dialogue_suiv_heures`.
ReportPreview *printHoursStatement(Store &store, const tracking::HoursStatementSelection &selection, QWidget *parent);
// Report 18 or 23 for the choice of `Dialogue_liste_jour`, over the person's
// contract period within the school year.
ReportPreview *printDayList(Store &store, const tracking::DayListRequest &request, QWidget *parent);

} // namespace calvenor::reports
