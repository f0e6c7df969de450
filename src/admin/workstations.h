// Which other workstations use the database right now. Every file operation
// that replaces or rebuilds the database (restore, compaction, roll-over) asks
// this one function before it starts, and refuses while the list is not empty.
#pragma once

#include "store/store.h"

#include <QString>
#include <QStringList>

namespace calvenor::admin {

// This program's own registration among the connected workstations (the lock
// file that WorkstationRegistry::join made at start-up): never counted as
// "another" workstation. Empty: none (the command line does not register).
void setOwnRegistration(const QString &lockFile);
QString ownRegistration();

// The names of the other workstations connected to the store's database, one
// per distinct name. SQLite: the live registrations beside the file, this
// program's own left out. PostgreSQL: every other session on the database
// ("Calvenor@<computer>" sessions by computer name, any other client by its
// application and user name), since the server refuses to copy or rename a
// database that anyone else holds open. Throws StoreError when the list cannot
// be read.
QStringList otherWorkstations(Store &store);

} // namespace calvenor::admin
