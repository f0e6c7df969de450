// The main window's commands that print a report of the catalogue: the
// medical visits and the three registers (menu "Suivi").
#pragma once

namespace calvenor {
class MainWindow;
class Store;
}

namespace calvenor::reports {

// Gives the commands their action (and enables them).
void connectReportCommands(MainWindow &window, Store &store);

} // namespace calvenor::reports
