// Who may change weekly schedules. The weekly views ask before offering any
// editing command (context menus, double-click editing, saving, deleting);
// a user refused gets the schedule read-only.
//
// Until accounts are consulted, every user may write (the right of an
// "Administrateur", which is also the right when no login is required). The
// users-and-rights function installs the real rule with setWriteRule():
// a staff view passes the staff category of the person shown; the template
// views, which belong to no category, pass none.
#pragma once

#include <QtGlobal>

#include <functional>
#include <optional>

namespace calvenor::weeks {

using WriteRule = std::function<bool(std::optional<qint64> category)>;

// May the current user change schedules (of the given staff category)?
bool canWrite(std::optional<qint64> category = std::nullopt);
// Installs the rule; an empty rule restores "everyone may write".
void setWriteRule(WriteRule rule);

} // namespace calvenor::weeks
