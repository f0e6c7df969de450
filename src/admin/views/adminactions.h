// The administration commands of the main window: backup, the advanced
// database dialog, the table repairs and the annual roll-over.
#pragma once

#include "admin/views/databasedialogs.h"

namespace calvenor {
class Workspace;
class Store;
}

namespace calvenor::admin {

// What the database dialogs need of the main window: closing its views
// before the data is replaced, and the program-wide values reloaded (with the
// window's title) afterwards.
DatabaseDialogHooks mainWindowHooks(Workspace &window, Store &store);

// "Travailler sur une année différente" on a PostgreSQL server: the databases
// of the archived years beside the working one. True when another database
// was chosen and saved in the workstation's configuration (the program then
// restarts on it).
bool chooseServerYear(Store &store, QWidget *parent);

// Gives the main window's administration commands their actions.
void connectAdminCommands(Workspace &window, Store &store);

} // namespace calvenor::admin
