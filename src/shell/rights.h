// Users' rights on the staff of each category.
//
// A school may run the program with accounts (the `Login` setting). When a
// user logged in at start-up, each staff category carries a level for that
// user: "Aucun" (the category's staff are not shown), "Lecture" (shown,
// read-only) or "Ecriture" (shown and editable). Without a login every level
// is "Ecriture". Every view that lists or edits staff asks here; a view opened
// on staff first passes the gate (at least one category readable).
//
// The levels are read from the database at each question, so that a change
// made by an administrator reaches the views at once; whether they apply at
// all is decided once per run, by the login.
#pragma once

#include "shell/sharedvalues.h"
#include "store/store.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace calvenor {

enum class AccessLevel { Aucun = 0, Lecture = 1, Ecriture = 2 };

// "Aucun", "Lecture", "Ecriture", in that order (the lists of the users view).
QStringList accessLevelTexts();
QString accessLevelText(AccessLevel level);
// Any other text (an empty cell of an older database) reads as "Aucun".
AccessLevel accessLevelFromText(const QString &text);

// True when the levels apply in this run: a user logged in at start-up.
bool rightsApply(const SharedValues &values = shared());

// The current user is an administrator ("Administrateur"; always so without
// a login).
bool isAdministrator(const SharedValues &values = shared());

// The current user's level for the staff of a category; "Ecriture" when the
// levels do not apply, "Aucun" when the user has no row for the category.
AccessLevel accessLevel(Store &store, qint64 categoryId, const SharedValues &values = shared());
bool canRead(Store &store, qint64 categoryId, const SharedValues &values = shared());
bool canWrite(Store &store, qint64 categoryId, const SharedValues &values = shared());

// The categories whose staff the current user may see (level "Lecture" or
// "Ecriture"); std::nullopt when the levels do not apply (no restriction).
std::optional<QList<qint64>> readableCategories(Store &store, const SharedValues &values = shared());

// The gate of the staff views: true when the levels do not apply or the user
// may see at least one category.
bool hasAnyCategoryRight(Store &store, const SharedValues &values = shared());

// A condition keeping only the staff of the readable categories, for a query
// on `Personnel` (or a table aliased so): "" when there is no restriction,
// otherwise "(<column> IN (?, ?))" with the category keys appended to
// `bound`; with no readable category "(1 = 0)".
QString categoryCondition(Store &store, const QString &quotedColumn, QVariantList &bound,
                          const SharedValues &values = shared());

} // namespace calvenor
