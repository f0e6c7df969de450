// The school's identity as the printed reports show it, read from
// `Etablissement` when the report is made (the command line has no
// program-wide values).
#pragma once

#include "shell/sharedvalues.h"
#include "store/store.h"

namespace calvenor::reports {

// Every text empty when the table has no row.
SchoolIdentity readSchool(Store &store);

} // namespace calvenor::reports
