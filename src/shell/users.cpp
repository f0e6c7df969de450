/*
 * Reads and writes the `Utilisateur` and `Droit` tables through Store, with passwords hashed by
 * libsodium's crypto_pwhash_str. Each writing function checks its arguments first and hashes any
 * password before opening its Transaction (or VersionedSave). It then takes lockUsers, checks the
 * name and last-administrator rules, and only then writes. A broken rule throws Refusal through
 * refuse() before anything is written. Login accepts a stored clear password by plain equality and
 * then rewrites it as a hash.
 */
#include "shell/users.h"

#include "shell/rights.h"
#include "shell/sharedvalues.h"

#include <QCoreApplication>
#include <QSqlQuery>

#include <sodium.h>

#include <mutex>

namespace calvenor::users {

namespace {

// Must equal the context in every QT_TRANSLATE_NOOP("Users", ...) of this file, or tr() finds no
// translation for those messages.
const char *kContext = "Users";
// Start of the strings crypto_pwhash_str produces (Argon2id); isPasswordHash tells a hash from a
// clear password by this prefix alone.
const QString kHashPrefix = QStringLiteral("$argon2id$");

// Quotes a table or column name through Store::q; every query here is built from these quoted
// names with arg().
QString col(const char *name)
{
    return Store::q(QString::fromUtf8(name));
}

QString tr(const char *text)
{
    return QCoreApplication::translate(kContext, text);
}

// The message is translated before `arg` is put in, so a translated text keeps its %1; a null
// `arg` leaves the text as translated.
[[noreturn]] void refuse(const char *message, const QString &arg = QString())
{
    QString text = tr(message);
    if (!arg.isNull())
        text = text.arg(arg);
    throw Refusal(tr("Gestion des utilisateurs"), text);
}

// sodium_init runs once per process. If it fails, the throw leaves the once_flag unset, so the
// next password call tries again.
void ensureSodium()
{
    static std::once_flag once;
    std::call_once(once, [] {
        if (sodium_init() < 0)
            throw StoreError(ErrorCode::Unknown, QStringLiteral("bibliothèque de chiffrement indisponible"));
    });
}

// Exact, case-sensitive match against the two kinds.
bool isKnownKind(const QString &droit)
{
    return droit == rightAdministrator || droit == rightStandardUser;
}

// `exceptCode` leaves out the user being edited. For example, updating user 5 to a name only user
// 5 holds finds no other row and passes. Creation passes 0. Only the emptiness test trims; the
// name is compared and stored as given.
void checkName(Store &store, const QString &name, qint64 exceptCode)
{
    if (name.trimmed().isEmpty())
        refuse(QT_TRANSLATE_NOOP("Users", "Le nom de l'utilisateur est obligatoire."));
    const QVariant other = store.scalar(QStringLiteral("SELECT %1 FROM %2 WHERE %3 = ? AND %1 <> ?")
                                            .arg(col("Code"), col("Utilisateur"), col("Nom")),
                                        {name, exceptCode});
    if (other.isValid())
        refuse(QT_TRANSLATE_NOOP("Users", "Un autre utilisateur porte déjà le nom « %1 »."), name);
}

void checkKind(const QString &droit)
{
    if (!isKnownKind(droit))
        refuse(QT_TRANSLATE_NOOP("Users", "Le type d'utilisateur « %1 » est inconnu."), droit);
}

// Keys in ascending order; empty when there is no staff category.
std::vector<qint64> categoryKeys(Store &store)
{
    QSqlQuery rows = store.select(QStringLiteral("SELECT %1 FROM %2 ORDER BY %1").arg(col("Id_categorie"), col("Categorie_personnel")));
    std::vector<qint64> keys;
    while (rows.next())
        keys.push_back(rows.value(0).toLongLong());
    return keys;
}

// The users' rules (a name used once, the last administrator) are checked
// under this lock, in the piece of work that writes.
void lockUsers(Store &store)
{
    store.lockForCheck(QStringLiteral("Calvenor:Utilisateur"));
}

// `hash`: the password already hashed.
qint64 insertUser(Store &store, const QString &name, const QString &hash, const QString &droit)
{
    // The engine's new key is read back through the `Code` column. The user then gets one `Droit`
    // row per category at level Aucun, so each category has a row for the new user.
    const qint64 code = store.insert(QStringLiteral("Utilisateur"),
                                     {QStringLiteral("Nom"), QStringLiteral("Password"), QStringLiteral("Droit")},
                                     {name, hash, droit}, QStringLiteral("Code"));
    for (qint64 category : categoryKeys(store))
        store.insertRow(QStringLiteral("Droit"),
                        {QStringLiteral("Id_user"), QStringLiteral("Id_categorie"), QStringLiteral("Niveau_droit")},
                        {code, category, accessLevelText(AccessLevel::Aucun)});
    return code;
}

} // namespace

// Users sharing a name come out in key order.
QList<User> listUsers(Store &store)
{
    QSqlQuery rows = store.select(QStringLiteral("SELECT %1, %2, %3 FROM %4 ORDER BY %2, %1")
                                      .arg(col("Code"), col("Nom"), col("Droit"), col("Utilisateur")));
    QList<User> list;
    while (rows.next())
        list.append({rows.value(0).toLongLong(), Store::text(rows.value(1)), Store::text(rows.value(2))});
    return list;
}

RecordRows userRecordRows(qint64 code)
{
    return RecordRows(QStringLiteral("Utilisateur/%1").arg(code), tr("l'utilisateur"))
        .add(QStringLiteral("SELECT %1, %2, %3 FROM %4 WHERE %5 = ?")
                 .arg(col("Nom"), col("Password"), col("Droit"), col("Utilisateur"), col("Code")),
             {code});
}

// With `version`, the lookup runs inside readVersioned through the plain branch, so the user
// returned and the version come from the same read. An unknown code gives nullopt.
std::optional<User> findUser(Store &store, qint64 code, RecordVersion *version)
{
    if (version) {
        std::optional<User> user;
        *version = readVersioned(store, userRecordRows(code), [&] { user = findUser(store, code); });
        return user;
    }
    QSqlQuery row = store.select(QStringLiteral("SELECT %1, %2, %3 FROM %4 WHERE %1 = ?")
                                     .arg(col("Code"), col("Nom"), col("Droit"), col("Utilisateur")),
                                 {code});
    if (!row.next())
        return std::nullopt;
    return User{row.value(0).toLongLong(), Store::text(row.value(1)), Store::text(row.value(2))};
}

// Counts users whose `Droit` is exactly the administrator text.
int administratorCount(Store &store)
{
    return store.scalar(QStringLiteral("SELECT count(*) FROM %1 WHERE %2 = ?").arg(col("Utilisateur"), col("Droit")),
                        {rightAdministrator})
        .toInt();
}

// The hash covers the UTF-8 bytes at libsodium's interactive limits. The output is a
// NUL-terminated ASCII string, hence fromLatin1.
QString hashPassword(const QString &password)
{
    ensureSodium();
    const QByteArray clear = password.toUtf8();
    char out[crypto_pwhash_STRBYTES];
    if (crypto_pwhash_str(out, clear.constData(), static_cast<unsigned long long>(clear.size()),
                          crypto_pwhash_OPSLIMIT_INTERACTIVE, crypto_pwhash_MEMLIMIT_INTERACTIVE)
        != 0)
        throw StoreError(ErrorCode::Unknown, QStringLiteral("mémoire insuffisante pour protéger le mot de passe"));
    return QString::fromLatin1(out);
}

bool isPasswordHash(const QString &stored)
{
    return stored.startsWith(kHashPrefix);
}

// A value without the prefix is compared exactly, case and blanks included. A hash matches when
// crypto_pwhash_str_verify returns 0.
bool verifyPassword(const QString &typed, const QString &stored)
{
    if (!isPasswordHash(stored))
        return typed == stored;
    ensureSodium();
    const QByteArray hash = stored.toLatin1();
    const QByteArray clear = typed.toUtf8();
    return crypto_pwhash_str_verify(hash.constData(), clear.constData(), static_cast<unsigned long long>(clear.size())) == 0;
}

LoginResult Login(Store &store, const QString &name, const QString &password)
{
    LoginResult result;
    // ORDER BY the key makes the first row the user with the lowest code when several share the
    // name. No row leaves the default outcome, UnknownUser.
    QSqlQuery row = store.select(QStringLiteral("SELECT %1, %2, %3 FROM %4 WHERE %5 = ? ORDER BY %1")
                                     .arg(col("Code"), col("Password"), col("Droit"), col("Utilisateur"), col("Nom")),
                                 {name});
    if (!row.next())
        return result;
    const qint64 code = row.value(0).toLongLong();
    const QString stored = Store::text(row.value(1));
    const QString droit = Store::text(row.value(2));
    // The read query is finished before the UPDATE below runs on the same store.
    row.finish();
    if (!verifyPassword(password, stored)) {
        result.outcome = LoginOutcome::WrongPassword;
        return result;
    }
    // A clear password of an older database is replaced by its hash.
    if (!isPasswordHash(stored))
        store.exec(QStringLiteral("UPDATE %1 SET %2 = ? WHERE %3 = ?").arg(col("Utilisateur"), col("Password"), col("Code")),
                   {hashPassword(password), code});
    result.outcome = LoginOutcome::Accepted;
    result.code = code;
    result.nom = name;
    result.droit = droit;
    return result;
}

// The order of checks is name, then kind, then password, all before any work opens. The name check
// waits for the lock so that two workstations cannot both take the same name.
qint64 createUser(Store &store, const QString &name, const QString &password, const QString &droit, RecordVersion *version)
{
    if (name.trimmed().isEmpty())
        refuse(QT_TRANSLATE_NOOP("Users", "Le nom de l'utilisateur est obligatoire."));
    checkKind(droit);
    if (password.isEmpty())
        refuse(QT_TRANSLATE_NOOP("Users", "Le mot de passe d'un nouvel utilisateur est obligatoire."));
    // The slow hash before the lock: other workstations do not wait for it.
    const QString hash = hashPassword(password);
    Transaction work(store);
    lockUsers(store);
    checkName(store, name, 0);
    const qint64 code = insertUser(store, name, hash, droit);
    // The version is read inside the same work, before commit, and handed out only after the
    // commit succeeds.
    const RecordVersion saved = version ? currentVersion(store, userRecordRows(code)) : RecordVersion();
    work.commit();
    if (version)
        *version = saved;
    return code;
}

// An empty `password` gives an empty hash, and the password column is then left as stored.
void updateUser(Store &store, qint64 code, const QString &name, const QString &password, const QString &droit,
                RecordVersion *version)
{
    if (name.trimmed().isEmpty())
        refuse(QT_TRANSLATE_NOOP("Users", "Le nom de l'utilisateur est obligatoire."));
    checkKind(droit);
    const QString hash = password.isEmpty() ? QString() : hashPassword(password);
    // Every rule is checked under the lock, inside the piece of work that
    // writes: two administrators at two workstations cannot both pass it.
    VersionedSave save(store, userRecordRows(code), version);
    lockUsers(store);
    const std::optional<User> user = findUser(store, code);
    if (!user)
        refuse(QT_TRANSLATE_NOOP("Users", "Cet utilisateur n'existe plus."));
    checkName(store, name, code);
    // The last-administrator rule applies only while the login is asked. With two administrators,
    // demoting one passes (count 2). Demoting the other is then refused (count 1).
    if (user->droit == rightAdministrator && droit != rightAdministrator && loginRequired(store)
        && administratorCount(store) <= 1)
        refuse(QT_TRANSLATE_NOOP("Users",
                                 "Le dernier administrateur ne peut pas devenir utilisateur standard tant que le nom "
                                 "et le mot de passe sont demandés au démarrage du logiciel."));
    store.exec(QStringLiteral("UPDATE %1 SET %2 = ?, %3 = ? WHERE %4 = ?").arg(col("Utilisateur"), col("Nom"), col("Droit"), col("Code")),
               {name, droit, code});
    if (!hash.isEmpty())
        store.exec(QStringLiteral("UPDATE %1 SET %2 = ? WHERE %3 = ?").arg(col("Utilisateur"), col("Password"), col("Code")),
                   {hash, code});
    save.commit();
}

// An unknown code returns without writing. The user's `Droit` rows are deleted before the user
// row.
void deleteUser(Store &store, qint64 code)
{
    Transaction work(store);
    lockUsers(store);
    const std::optional<User> user = findUser(store, code);
    if (!user)
        return;
    if (user->droit == rightAdministrator && loginRequired(store) && administratorCount(store) <= 1)
        refuse(QT_TRANSLATE_NOOP("Users",
                                 "Vous ne pouvez pas supprimer le dernier administrateur tant que le nom et le mot de "
                                 "passe sont demandés au démarrage du logiciel."));
    store.exec(QStringLiteral("DELETE FROM %1 WHERE %2 = ?").arg(col("Droit"), col("Id_user")), {code});
    store.exec(QStringLiteral("DELETE FROM %1 WHERE %2 = ?").arg(col("Utilisateur"), col("Code")), {code});
    work.commit();
}

bool loginRequired(Store &store)
{
    return Store::boolean(store.scalar(QStringLiteral("SELECT %1 FROM %2").arg(col("Login"), col("Systeme"))));
}

// Switching off is never refused. Switching on needs at least one administrator, counted under the
// lock.
void setLoginRequired(Store &store, bool required)
{
    Transaction work(store);
    lockUsers(store);
    if (required && administratorCount(store) == 0)
        refuse(QT_TRANSLATE_NOOP("Users",
                                 "Il faut un administrateur pour demander le nom et le mot de passe au démarrage du "
                                 "logiciel."));
    store.exec(QStringLiteral("UPDATE %1 SET %2 = ?").arg(col("Systeme"), col("Login")), {required});
    work.commit();
}

// Adds a new administrator even when others exist. Its rows and `Login = true` are written in one
// piece of work.
qint64 enableLogin(Store &store, const QString &name, const QString &password)
{
    if (name.trimmed().isEmpty())
        refuse(QT_TRANSLATE_NOOP("Users", "Le nom de l'utilisateur est obligatoire."));
    if (password.isEmpty())
        refuse(QT_TRANSLATE_NOOP("Users", "Le mot de passe d'un nouvel utilisateur est obligatoire."));
    const QString hash = hashPassword(password);
    Transaction work(store);
    lockUsers(store);
    checkName(store, name, 0);
    const qint64 code = insertUser(store, name, hash, rightAdministrator);
    store.exec(QStringLiteral("UPDATE %1 SET %2 = ?").arg(col("Systeme"), col("Login")), {true});
    work.commit();
    return code;
}

QList<CategoryRight> userRights(Store &store, qint64 code)
{
    // The LEFT JOIN keeps every category. A category without a row for the user gives a null
    // level, which the text round trip below shows as a level text.
    QSqlQuery rows = store.select(QStringLiteral("SELECT c.%1, c.%2, d.%3 FROM %4 c LEFT JOIN %5 d ON d.%1 = c.%1 AND d.%6 = ? "
                                                 "ORDER BY c.%2, c.%1")
                                      .arg(col("Id_categorie"), col("Nom"), col("Niveau_droit"), col("Categorie_personnel"),
                                           col("Droit"), col("Id_user")),
                                  {code});
    QList<CategoryRight> list;
    while (rows.next())
        list.append({rows.value(0).toLongLong(), Store::text(rows.value(1)),
                     accessLevelText(accessLevelFromText(Store::text(rows.value(2))))});
    return list;
}

// `level` must match one of accessLevelTexts exactly. `shown`, by contrast, is compared without
// case after trimming.
void setUserRight(Store &store, qint64 code, qint64 categoryId, const QString &level, const QString *shown)
{
    if (!accessLevelTexts().contains(level))
        refuse(QT_TRANSLATE_NOOP("Users", "Le niveau de droit « %1 » est inconnu."), level);
    Transaction work(store);
    lockUsers(store);
    const QVariant exists = store.scalar(QStringLiteral("SELECT count(*) FROM %1 WHERE %2 = ? AND %3 = ?")
                                             .arg(col("Droit"), col("Id_user"), col("Id_categorie")),
                                         {code, categoryId});
    // For example, shown " lecture" against stored "Lecture" passes. Stored "Ecriture" throws
    // RecordChanged. A deleted user throws RecordChanged with its flag set.
    if (shown) {
        // The level as stored now ("Aucun" without a row) against the one shown.
        const QString stored = exists.toInt() > 0
            ? accessLevelText(accessLevelFromText(Store::text(store.scalar(QStringLiteral("SELECT %1 FROM %2 WHERE %3 = ? AND %4 = ?")
                                                                                 .arg(col("Niveau_droit"), col("Droit"), col("Id_user"),
                                                                                      col("Id_categorie")),
                                                                             {code, categoryId}))))
            : accessLevelText(AccessLevel::Aucun);
        const bool userGone = !store.scalar(QStringLiteral("SELECT 1 FROM %1 WHERE %2 = ?").arg(col("Utilisateur"), col("Code")), {code}).isValid();
        if (userGone || stored.compare(shown->trimmed(), Qt::CaseInsensitive) != 0)
            throw RecordChanged(QCoreApplication::translate("Users", "le droit de l'utilisateur sur cette catégorie"), userGone);
    }
    // The count read under the lock decides between updating the row and inserting it.
    if (exists.toInt() > 0)
        store.exec(QStringLiteral("UPDATE %1 SET %2 = ? WHERE %3 = ? AND %4 = ?")
                       .arg(col("Droit"), col("Niveau_droit"), col("Id_user"), col("Id_categorie")),
                   {level, code, categoryId});
    else
        store.insertRow(QStringLiteral("Droit"),
                        {QStringLiteral("Id_user"), QStringLiteral("Id_categorie"), QStringLiteral("Niveau_droit")},
                        {code, categoryId, level});
    work.commit();
}

} // namespace calvenor::users
