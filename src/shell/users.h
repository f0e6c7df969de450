// The program's users (table `Utilisateur`) and their levels per staff
// category (table `Droit`).
//
// Passwords are kept as salted slow hashes (Argon2id, "$argon2id$..."). A
// stored value without that prefix is a clear password written by an older
// version: it is accepted once at login and replaced by its hash.
//
// While the login is asked at start-up, the database always keeps an
// administrator: the last one can be neither deleted nor made a standard
// user, and the login cannot be switched on without one.
#pragma once

#include "shell/refusal.h"
#include "store/optimistic.h"
#include "store/store.h"

#include <QList>
#include <QString>

#include <optional>

namespace calvenor::users {

struct User {
    qint64 code = 0;
    QString nom;
    QString droit; // "Administrateur" or "Utilisateur standard"
};

// Every user, ordered by name (then key).
QList<User> listUsers(Store &store);
// With `version`, the user's version as read, for updateUser().
std::optional<User> findUser(Store &store, qint64 code, RecordVersion *version = nullptr);
// The rows of a user that the users view edits: name, password, kind.
RecordRows userRecordRows(qint64 code);
int administratorCount(Store &store);

// ---------------------------------------------------------------------------
// Passwords.

// A new salted hash of the password.
QString hashPassword(const QString &password);
// True when the stored value is a hash (and not an older clear password).
bool isPasswordHash(const QString &stored);
// Compares a typed password with the stored value: through the hash, or
// character for character with a clear password of an older database.
bool verifyPassword(const QString &typed, const QString &stored);

// ---------------------------------------------------------------------------
// Login.

enum class LoginOutcome { Accepted, UnknownUser, WrongPassword };

struct LoginResult {
    LoginOutcome outcome = LoginOutcome::UnknownUser;
    qint64 code = 0;
    QString nom;
    QString droit;
};

// Finds the first user (in key order) whose name is exactly `name` and checks
// the password (case and blanks count). An accepted clear password is
// replaced by its hash.
LoginResult Login(Store &store, const QString &name, const QString &password);

// ---------------------------------------------------------------------------
// Accounts. Refusals (empty name or password, a name already taken, the last
// administrator, an unknown kind of user) throw Refusal and write nothing.
// The rules are checked in the piece of work that writes, under a lock: they
// hold however many workstations change the users at the same moment.

// A new user, with the level "Aucun" on every staff category; returns the key
// the engine gave it (and, with `version`, the new user's version).
qint64 createUser(Store &store, const QString &name, const QString &password, const QString &droit,
                  RecordVersion *version = nullptr);
// Changes a user; an empty password leaves the stored one unchanged. With the
// `version` read by findUser(), a user changed meanwhile by another
// workstation is refused (RecordChanged), and `version` follows the save.
void updateUser(Store &store, qint64 code, const QString &name, const QString &password, const QString &droit,
                RecordVersion *version = nullptr);
// Deletes a user and its levels.
void deleteUser(Store &store, qint64 code);

// `Login` of the Systeme row.
bool loginRequired(Store &store);
// Switches the login on or off. Switching it on without an administrator is
// refused (the first administrator comes with enableLogin()).
void setLoginRequired(Store &store, bool required);
// Creates the first administrator and switches the login on, as one piece of
// work; returns the administrator's key.
qint64 enableLogin(Store &store, const QString &name, const QString &password);

// ---------------------------------------------------------------------------
// Levels.

struct CategoryRight {
    qint64 categoryId = 0;
    QString categoryName;
    QString level; // "Aucun", "Lecture" or "Ecriture"
};

// The user's level on every staff category, by category name; a category
// without a row for the user shows "Aucun".
QList<CategoryRight> userRights(Store &store, qint64 code);
// Writes one level (creating the row when the user has none for the category).
// With `shown` (the level the view showed before the change), a level that
// another workstation changed meanwhile is not overwritten (RecordChanged).
void setUserRight(Store &store, qint64 code, qint64 categoryId, const QString &level, const QString *shown = nullptr);

} // namespace calvenor::users
