/*
 * LoggedIn creates a standard user with "Lecture" on one category and makes it the shared current
 * user; its destructor clears that user and restores the administrator right, leaving the user row
 * in the store.
 */
#include "support/countschool.h"

#include "shell/sharedvalues.h"
#include "shell/users.h"

namespace calvenor::test {

QTime t(const char *hhmm)
{
    return QTime::fromString(QString::fromLatin1(hhmm), QStringLiteral("HH:mm"));
}

LoggedIn::LoggedIn(Store &s, qint64 category)
{
    const qint64 user = users::createUser(s, QStringLiteral("Agent"), QStringLiteral("pw"), rightStandardUser);
    users::setUserRight(s, user, category, QStringLiteral("Lecture"));
    shared().Code_utilisateur = user;
    shared().Droit_utilisateur = rightStandardUser;
}

LoggedIn::~LoggedIn()
{
    shared().Code_utilisateur.reset();
    shared().Droit_utilisateur = rightAdministrator;
}

} // namespace calvenor::test
