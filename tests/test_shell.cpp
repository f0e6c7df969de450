// Rules of the application shell: rights per staff category, passwords and
// login, the last administrator, the software settings, the reference lists
// and the French public holidays.
#include "admin/referencelists.h"
#include "calendar/frenchholidays.h"
#include "shell/rights.h"
#include "shell/settings.h"
#include "shell/sharedvalues.h"
#include "shell/users.h"
#include "store/workstation.h"
#include "support/testdb.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>

using namespace calvenor;
using namespace calvenor::test;

namespace {

// Quotes a table or column name for SQL through Store::q, taking a UTF-8 C string so that call
// sites stay short.
QString q(const char *name)
{
    return Store::q(QString::fromUtf8(name));
}

// Key of the staff category of that name in Categorie_personnel. rightsLevels expects TOS,
// Administratif and Vie scolaire in the test database.
qint64 categoryKey(Store &store, const QString &name)
{
    return store.scalar(QStringLiteral("SELECT %1 FROM %2 WHERE %3 = ?").arg(q("Id_categorie"), q("Categorie_personnel"), q("Nom")),
                        {name})
        .toLongLong();
}

// Stored Password text of a user, read directly, to see whether a login rewrote it.
QString storedPassword(Store &store, qint64 code)
{
    return Store::text(store.scalar(QStringLiteral("SELECT %1 FROM %2 WHERE %3 = ?").arg(q("Password"), q("Utilisateur"), q("Code")),
                                    {code}));
}

// A user written as an older version wrote them: the password in clear.
qint64 insertClearUser(Store &store, const QString &name, const QString &password, const QString &droit)
{
    // Goes around users::createUser, so the password is stored exactly as given and no Droit rows
    // are made for the user.
    return store.insert(QStringLiteral("Utilisateur"), {QStringLiteral("Nom"), QStringLiteral("Password"), QStringLiteral("Droit")},
                        {name, password, droit}, QStringLiteral("Code"));
}

// A person with a contract from 1/9/2025 to 31/8/2026; every other column keeps its default.
qint64 insertPerson(Store &store, const QString &name)
{
    return store.insert(QStringLiteral("Personnel"), {QStringLiteral("Nom"), QStringLiteral("Debut"), QStringLiteral("Fin")},
                        {name, QDate(2025, 9, 1), QDate(2026, 8, 31)}, QStringLiteral("Code personnel"));
}

// Row count of a table, used to show that refused calls wrote nothing.
int count(Store &store, const char *table)
{
    return store.scalar(QStringLiteral("SELECT count(*) FROM %1").arg(q(table))).toInt();
}

} // namespace

class TestShell : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();

    // Rights.
    void rightsLevels_data() { addEngineRows(); }
    void rightsLevels();
    void rightsWithoutLogin();

    // Passwords and login.
    void passwordHashing();
    void loginAndLegacyPassword_data() { addEngineRows(); }
    void loginAndLegacyPassword();
    void newUserStartsWithoutRights_data() { addEngineRows(); }
    void newUserStartsWithoutRights();
    void lastAdministrator_data() { addEngineRows(); }
    void lastAdministrator();

    // Settings.
    void settingsRoundTrip_data() { addEngineRows(); }
    void settingsRoundTrip();
    void settingsRefused_data();
    void settingsRefused();
    void normaliseHours_data();
    void normaliseHours();

    // Reference lists.
    void noSectorIsProtected_data() { addEngineRows(); }
    void noSectorIsProtected();
    void sectorInUse_data();
    void sectorInUse();
    void sectorSaveAndDuplicate_data() { addEngineRows(); }
    void sectorSaveAndDuplicate();
    void gradeDeletion_data() { addEngineRows(); }
    void gradeDeletion();
    void sectorReset_data() { addEngineRows(); }
    void sectorReset();

    // French public holidays.
    void easter_data();
    void easter();
    void frenchHolidays2025();
    void proposalCountsWeekdaysOutsideHolidays();
    void cliFrenchHolidays();

private:
    // Directory used for CALVENOR_CONFIG_DIR during the run. QTemporaryDir removes it when the
    // test object is destroyed.
    QTemporaryDir m_config;
};

void TestShell::initTestCase()
{
    // Set once, before the first test function, to the temporary path. If the directory could not
    // be created, the run stops here.
    QVERIFY(m_config.isValid());
    qputenv("CALVENOR_CONFIG_DIR", m_config.path().toUtf8());
}

// ---------------------------------------------------------------------------
// Rights.

void TestShell::rightsLevels()
{
    QFETCH(int, engine);
    TestDatabase db(fetchEngine(engine));
    Store &store = db.store();
    const qint64 tos = categoryKey(store, QStringLiteral("TOS"));
    const qint64 admin = categoryKey(store, QStringLiteral("Administratif"));
    const qint64 school = categoryKey(store, QStringLiteral("Vie scolaire"));

    // The levels apply to both kinds of user alike; only the commands differ.
    for (const QString &kind : {rightAdministrator, rightStandardUser}) {
        const qint64 user = users::createUser(store, QStringLiteral("Agent ") + kind, QStringLiteral("pw"), kind);
        users::setUserRight(store, user, tos, QStringLiteral("Ecriture"));
        users::setUserRight(store, user, admin, QStringLiteral("Lecture"));

        // Login is on and the user is set, so the per-category levels apply. rightsWithoutLogin
        // shows the opposite case.
        SharedValues v;
        v.Login_requis = true;
        v.Code_utilisateur = user;
        v.Droit_utilisateur = kind;
        QVERIFY(rightsApply(v));
        QCOMPARE(isAdministrator(v), kind == rightAdministrator);
        QCOMPARE(accessLevel(store, tos, v), AccessLevel::Ecriture);
        QCOMPARE(accessLevel(store, admin, v), AccessLevel::Lecture);
        QCOMPARE(accessLevel(store, school, v), AccessLevel::Aucun);
        QVERIFY(canWrite(store, tos, v));
        QVERIFY(canRead(store, admin, v) && !canWrite(store, admin, v));
        QVERIFY(!canRead(store, school, v));
        // A category the user has no row for (made by an older version) reads "Aucun".
        QCOMPARE(accessLevel(store, 9999, v), AccessLevel::Aucun);

        // readableCategories holds exactly the categories at Lecture or Ecriture. A category at
        // Aucun is left out, so the set is {tos, admin}.
        const auto readable = readableCategories(store, v);
        QVERIFY(readable.has_value());
        QCOMPARE(QSet<qint64>(readable->begin(), readable->end()), (QSet<qint64>{tos, admin}));
        QVERIFY(hasAnyCategoryRight(store, v));

        // The condition for the staff lists keeps exactly the readable categories.
        const qint64 p1 = store.insert(QStringLiteral("Personnel"), {QStringLiteral("Nom"), QStringLiteral("Id_categorie")},
                                       {QStringLiteral("Dupont"), tos}, QStringLiteral("Code personnel"));
        store.insert(QStringLiteral("Personnel"), {QStringLiteral("Nom"), QStringLiteral("Id_categorie")},
                     {QStringLiteral("Martin"), school}, QStringLiteral("Code personnel"));
        QVariantList bound;
        // categoryCondition returns a WHERE fragment on the given column and appends its values to
        // bound. They must be passed to the query together, in that order.
        const QString condition = categoryCondition(store, q("Id_categorie"), bound, v);
        QSqlQuery rows = store.select(QStringLiteral("SELECT %1 FROM %2 WHERE %3").arg(q("Code personnel"), q("Personnel"), condition), bound);
        QList<qint64> seen;
        while (rows.next())
            seen << rows.value(0).toLongLong();
        QCOMPARE(seen, QList<qint64>{p1});
        // Personnel is emptied so that the next kind's pass sees only its own two people.
        store.exec(QStringLiteral("DELETE FROM %1").arg(q("Personnel")));

        // Every level back to "Aucun": the gate closes.
        users::setUserRight(store, user, tos, QStringLiteral("Aucun"));
        users::setUserRight(store, user, admin, QStringLiteral("Aucun"));
        QVERIFY(!hasAnyCategoryRight(store, v));
        bound.clear();
        // With no readable category, the fragment matches no row, so the staff lists come out
        // empty instead of unfiltered. bound is cleared first so that stale values cannot pair
        // with it.
        QCOMPARE(categoryCondition(store, q("Id_categorie"), bound, v), QStringLiteral("(1 = 0)"));
    }
}

void TestShell::rightsWithoutLogin()
{
    // Without a login no level is consulted: everything is writable.
    TestDatabase db(Engine::SQLite);
    // Login_requis keeps its default, so rightsApply is false. Category 1 then reads Ecriture,
    // there is no readable set, and the condition is empty with nothing bound.
    SharedValues v;
    v.Droit_utilisateur = rightAdministrator;
    QVERIFY(!rightsApply(v));
    QVERIFY(isAdministrator(v));
    QCOMPARE(accessLevel(db.store(), 1, v), AccessLevel::Ecriture);
    QVERIFY(!readableCategories(db.store(), v).has_value());
    QVERIFY(hasAnyCategoryRight(db.store(), v));
    QVariantList bound;
    QVERIFY(categoryCondition(db.store(), q("Id_categorie"), bound, v).isEmpty());
    QVERIFY(bound.isEmpty());
    // Empty level text maps to Aucun, the lowest level.
    QCOMPARE(accessLevelFromText(QStringLiteral("")), AccessLevel::Aucun);
}

// ---------------------------------------------------------------------------
// Passwords and login.

void TestShell::passwordHashing()
{
    // Two hashes of the same text differ, yet each one verifies. Case and a trailing space both
    // count.
    const QString first = users::hashPassword(QStringLiteral("Mot de passe"));
    const QString second = users::hashPassword(QStringLiteral("Mot de passe"));
    QVERIFY(first.startsWith(QStringLiteral("$argon2id$")));
    QVERIFY(users::isPasswordHash(first));
    QVERIFY2(first != second, "each hash has its own salt");
    QVERIFY(users::verifyPassword(QStringLiteral("Mot de passe"), first));
    QVERIFY(users::verifyPassword(QStringLiteral("Mot de passe"), second));
    QVERIFY(!users::verifyPassword(QStringLiteral("mot de passe"), first));
    QVERIFY(!users::verifyPassword(QStringLiteral("Mot de passe "), first));
    // Non-ASCII characters round-trip through the hash.
    QVERIFY(users::verifyPassword(QStringLiteral("é€"), users::hashPassword(QStringLiteral("é€"))));
    // A clear password of an older database compares character for character.
    QVERIFY(!users::isPasswordHash(QStringLiteral("secret")));
    QVERIFY(users::verifyPassword(QStringLiteral("secret"), QStringLiteral("secret")));
    QVERIFY(!users::verifyPassword(QStringLiteral("Secret"), QStringLiteral("secret")));
}

void TestShell::loginAndLegacyPassword()
{
    QFETCH(int, engine);
    TestDatabase db(fetchEngine(engine));
    Store &store = db.store();
    // Stored in clear, the way an older database holds a password.
    const qint64 code = insertClearUser(store, QStringLiteral("D'Artagnan"), QStringLiteral("Secret"), rightStandardUser);

    // An unknown name and a wrong password give different outcomes.
    QCOMPARE(users::Login(store, QStringLiteral("Athos"), QStringLiteral("Secret")).outcome, users::LoginOutcome::UnknownUser);
    // A refused password leaves the clear value as it was.
    QCOMPARE(users::Login(store, QStringLiteral("D'Artagnan"), QStringLiteral("secret")).outcome,
             users::LoginOutcome::WrongPassword);
    QCOMPARE(storedPassword(store, code), QStringLiteral("Secret"));

    // Accepted once in clear, then stored as a hash.
    const users::LoginResult accepted = users::Login(store, QStringLiteral("D'Artagnan"), QStringLiteral("Secret"));
    QCOMPARE(accepted.outcome, users::LoginOutcome::Accepted);
    QCOMPARE(accepted.code, code);
    QCOMPARE(accepted.droit, rightStandardUser);
    QCOMPARE(accepted.nom, QStringLiteral("D'Artagnan"));
    const QString hashed = storedPassword(store, code);
    QVERIFY(users::isPasswordHash(hashed));
    QVERIFY(!hashed.contains(QStringLiteral("Secret")));
    // The second login checks against the hash and leaves the stored value unchanged, so an
    // accepted login does not rehash it.
    QCOMPARE(users::Login(store, QStringLiteral("D'Artagnan"), QStringLiteral("Secret")).outcome, users::LoginOutcome::Accepted);
    QCOMPARE(storedPassword(store, code), hashed);
    QCOMPARE(users::Login(store, QStringLiteral("D'Artagnan"), QStringLiteral("Secret ")).outcome,
             users::LoginOutcome::WrongPassword);

    // Two users of one name (an older database): the first in key order.
    const qint64 first = insertClearUser(store, QStringLiteral("Porthos"), QStringLiteral("un"), rightAdministrator);
    insertClearUser(store, QStringLiteral("Porthos"), QStringLiteral("deux"), rightStandardUser);
    // Only the first row with the name is checked. The second user's own password is therefore
    // refused.
    QCOMPARE(users::Login(store, QStringLiteral("Porthos"), QStringLiteral("un")).code, first);
    QCOMPARE(users::Login(store, QStringLiteral("Porthos"), QStringLiteral("deux")).outcome, users::LoginOutcome::WrongPassword);
}

void TestShell::newUserStartsWithoutRights()
{
    QFETCH(int, engine);
    TestDatabase db(fetchEngine(engine));
    Store &store = db.store();
    // Number of staff categories in the test database; each new user must get one Droit row per
    // category.
    const int categories = count(store, "Categorie_personnel");
    QVERIFY(categories > 0);

    // createUser stores a hash and adds one Droit row per category, each at Aucun. A new user
    // reads nothing until granted a level.
    const qint64 code = users::createUser(store, QStringLiteral("Aramis"), QStringLiteral("pw"), rightStandardUser);
    QCOMPARE(users::findUser(store, code)->nom, QStringLiteral("Aramis"));
    const QList<users::CategoryRight> rights = users::userRights(store, code);
    QCOMPARE(rights.size(), categories);
    for (const users::CategoryRight &r : rights)
        QCOMPARE(r.level, QStringLiteral("Aucun"));
    QCOMPARE(store.scalar(QStringLiteral("SELECT count(*) FROM %1 WHERE %2 = ?").arg(q("Droit"), q("Id_user")), {code}).toInt(),
             categories);
    QVERIFY(users::isPasswordHash(storedPassword(store, code)));

    // Refusals write nothing.
    const int usersBefore = count(store, "Utilisateur");
    const int rightsBefore = count(store, "Droit");
    // Refused in turn: a name already taken, a name of spaces only, an empty password, and right
    // text that is neither administrator nor standard user.
    QVERIFY_THROWS_EXCEPTION(Refusal, users::createUser(store, QStringLiteral("Aramis"), QStringLiteral("x"), rightAdministrator));
    QVERIFY_THROWS_EXCEPTION(Refusal, users::createUser(store, QStringLiteral("  "), QStringLiteral("x"), rightAdministrator));
    QVERIFY_THROWS_EXCEPTION(Refusal, users::createUser(store, QStringLiteral("Athos"), QString(), rightAdministrator));
    QVERIFY_THROWS_EXCEPTION(Refusal, users::createUser(store, QStringLiteral("Athos"), QStringLiteral("x"), QStringLiteral("Chef")));
    QCOMPARE(count(store, "Utilisateur"), usersBefore);
    QCOMPARE(count(store, "Droit"), rightsBefore);

    // An empty password leaves the stored one; a new one replaces it.
    const QString before = storedPassword(store, code);
    users::updateUser(store, code, QStringLiteral("Aramis"), QString(), rightStandardUser);
    QCOMPARE(storedPassword(store, code), before);
    // The rename and the new password apply together. The login works under the new name.
    users::updateUser(store, code, QStringLiteral("Aramis d'Herblay"), QStringLiteral("nouveau"), rightStandardUser);
    QCOMPARE(users::Login(store, QStringLiteral("Aramis d'Herblay"), QStringLiteral("nouveau")).outcome,
             users::LoginOutcome::Accepted);

    // Deleting a user takes its levels with it.
    users::deleteUser(store, code);
    QVERIFY(!users::findUser(store, code));
    QCOMPARE(store.scalar(QStringLiteral("SELECT count(*) FROM %1 WHERE %2 = ?").arg(q("Droit"), q("Id_user")), {code}).toInt(), 0);
}

void TestShell::lastAdministrator()
{
    QFETCH(int, engine);
    TestDatabase db(fetchEngine(engine));
    Store &store = db.store();

    // No administrator: the login cannot be switched on plainly...
    QVERIFY(!users::loginRequired(store));
    QVERIFY_THROWS_EXCEPTION(Refusal, users::setLoginRequired(store, true));
    QVERIFY(!users::loginRequired(store));
    // ... but with its first administrator.
    const qint64 chief = users::enableLogin(store, QStringLiteral("Chef"), QStringLiteral("pw"));
    QVERIFY(users::loginRequired(store));
    QCOMPARE(users::findUser(store, chief)->droit, rightAdministrator);
    QCOMPARE(users::Login(store, QStringLiteral("Chef"), QStringLiteral("pw")).outcome, users::LoginOutcome::Accepted);

    // While the login is on, the last administrator stays one.
    const qint64 clerk = users::createUser(store, QStringLiteral("Commis"), QStringLiteral("pw"), rightStandardUser);
    // Deleting or demoting the only administrator is refused while login is on, and the right
    // stays unchanged.
    QVERIFY_THROWS_EXCEPTION(Refusal, users::deleteUser(store, chief));
    QVERIFY_THROWS_EXCEPTION(Refusal, users::updateUser(store, chief, QStringLiteral("Chef"), QString(), rightStandardUser));
    QCOMPARE(users::findUser(store, chief)->droit, rightAdministrator);
    users::deleteUser(store, clerk); // a standard user goes freely

    // With a second administrator, either may go.
    const qint64 deputy = users::createUser(store, QStringLiteral("Adjoint"), QStringLiteral("pw"), rightAdministrator);
    // With two administrators, demoting the chief is allowed. It leaves the deputy as the last
    // one, so deleting the deputy is refused in turn.
    users::updateUser(store, chief, QStringLiteral("Chef"), QString(), rightStandardUser);
    QCOMPARE(users::findUser(store, chief)->droit, rightStandardUser);
    QVERIFY_THROWS_EXCEPTION(Refusal, users::deleteUser(store, deputy));

    // Login off: no such rule.
    users::setLoginRequired(store, false);
    users::deleteUser(store, deputy);
    // administratorCount is zero once login is off and the deputy is deleted.
    QCOMPARE(users::administratorCount(store), 0);
}

// ---------------------------------------------------------------------------
// Settings.

void TestShell::settingsRoundTrip()
{
    QFETCH(int, engine);
    TestDatabase db(fetchEngine(engine));
    Store &store = db.store();
    // Two people; Martin gets an Heure libre of 3 h of his own, which saving the settings must
    // overwrite.
    const qint64 a = insertPerson(store, QStringLiteral("Dupont"));
    const qint64 b = insertPerson(store, QStringLiteral("Martin"));
    store.exec(QStringLiteral("UPDATE %1 SET %2 = ? WHERE %3 = ?").arg(q("Personnel"), q("Heure libre"), q("Code personnel")), {3.0, b});

    // Settings of the new test database: the authority is authorityOthers and the calendar holds
    // one year.
    SoftwareSettings s = loadSettings(store);
    QCOMPARE(s.collectiviteLocale, authorityOthers);
    QCOMPARE(s.calendrier.size(), size_t(1));
    s.numero = QStringLiteral("0590001A");
    s.libelle = QStringLiteral("Lycée de l'Escaut");
    s.adresse2 = QStringLiteral("BP 12");
    s.nomSignataire = QStringLiteral("M. Lefèvre");
    s.sauvegardeAutomatique = false;
    s.dureeAstreinte = 6.5f;
    s.dureeAnnuel = 1593.25f;
    s.couleurPlanning = QStringLiteral("Secteur géographique");
    s.afficheSecteurActivitePlanningHebdo = false;
    s.heureLibre = -7.5f;
    s.libelleLibre = QStringLiteral("Journée de solidarité");
    s.communLibre = false;
    s.collectiviteLocale = QStringLiteral("Conseil général de l'Essaulme");
    s.jourCongeDefaut = 29;
    s.detailSuiviHeureCalendrier = true;
    s.suiteBureautique = QStringLiteral("OpenOffice.org");
    s.modeJourFerie = 1;
    s.dureeJourFerie = 7.75f;
    s.modeJourFerieNonTitulaire = 2;
    s.dureeJourFerieNonTitulaire = 6;
    s.afficherAbsence = false;
    s.samediTravaille = false;
    s.couleurFormation = 0x123456;
    s.couleurWeekEnd = 0x80000005; // a system colour keeps its top bit
    s.couleurFondSemaineModifie = 0xABCDEF;
    s.libelleFondSemaineEcoule = QStringLiteral("Passée");
    s.saisieSuiviHeureAutomatique = true;
    s.fichePosteIntegre = true;
    // A second year is copied from the current one, moved to 2024-2025, not current, with an empty
    // Christmas start. This checks the order and the empty date after reloading.
    calendar::SchoolYear previous = s.calendrier.front();
    previous.anneeEnCours = false;
    previous.debutAnnee = QDate(2024, 9, 2);
    previous.finAnnee = QDate(2025, 7, 5);
    previous.debutNoel = QDate();
    s.calendrier.push_back(previous);
    // Holidays are given out of date order; they come back sorted, with Toussaint first.
    s.joursFeries = {{QDate(2025, 12, 25), QStringLiteral("Oui"), QStringLiteral("Noël")},
                     {QDate(2025, 11, 1), QStringLiteral("Non"), QStringLiteral("Toussaint")}};
    s.pathLogo = QStringLiteral("/srv/logos/lycée.png");
    saveSettings(store, s);

    db.reopen();
    const SoftwareSettings r = loadSettings(db.store());
    QCOMPARE(r.numero, s.numero);
    QCOMPARE(r.libelle, s.libelle);
    QCOMPARE(r.adresse2, s.adresse2);
    QCOMPARE(r.nomSignataire, s.nomSignataire);
    QCOMPARE(r.sauvegardeAutomatique, false);
    QCOMPARE(r.dureeAstreinte, 6.5f);
    QCOMPARE(r.dureeAnnuel, 1593.25f);
    QCOMPARE(r.couleurPlanning, s.couleurPlanning);
    QCOMPARE(r.afficheSecteurActivitePlanningHebdo, false);
    QCOMPARE(r.heureLibre, -7.5f);
    QCOMPARE(r.libelleLibre, s.libelleLibre);
    QCOMPARE(r.communLibre, false);
    QCOMPARE(r.collectiviteLocale, s.collectiviteLocale);
    QCOMPARE(r.jourCongeDefaut, 29);
    QCOMPARE(r.detailSuiviHeureCalendrier, true);
    QCOMPARE(r.suiteBureautique, s.suiteBureautique);
    QCOMPARE(r.modeJourFerie, 1);
    QCOMPARE(r.dureeJourFerie, 7.75f);
    QCOMPARE(r.modeJourFerieNonTitulaire, 2);
    // Set as the integer 6, read back as 6.0f.
    QCOMPARE(r.dureeJourFerieNonTitulaire, 6.0f);
    QCOMPARE(r.afficherAbsence, false);
    QCOMPARE(r.samediTravaille, false);
    QCOMPARE(r.couleurFormation, ColourValue(0x123456));
    QCOMPARE(r.couleurWeekEnd, ColourValue(0x80000005));
    QCOMPARE(r.couleurFondSemaineModifie, ColourValue(0xABCDEF));
    QCOMPARE(r.libelleFondSemaineEcoule, s.libelleFondSemaineEcoule);
    QCOMPARE(r.saisieSuiviHeureAutomatique, true);
    QCOMPARE(r.fichePosteIntegre, true);
    QCOMPARE(r.pathLogo, s.pathLogo);
    // The calendar comes back in the order of its start dates.
    QCOMPARE(r.calendrier.size(), size_t(2));
    QCOMPARE(r.calendrier[0].debutAnnee, QDate(2024, 9, 2));
    QVERIFY(!r.calendrier[0].anneeEnCours);
    QVERIFY(!r.calendrier[0].debutNoel.isValid());
    QCOMPARE(r.calendrier[1].debutToussaint, s.calendrier[0].debutToussaint);
    QVERIFY(r.calendrier[1].anneeEnCours);
    QCOMPARE(r.joursFeries.size(), size_t(2));
    QCOMPARE(r.joursFeries[0].date, QDate(2025, 11, 1));
    QCOMPARE(r.joursFeries[0].travail, QStringLiteral("Non"));
    QCOMPARE(r.joursFeries[1].description, QStringLiteral("Noël"));

    // The common adjustment reached every person, also the one who had another.
    QSqlQuery people = db.store().select(QStringLiteral("SELECT %1, %2 FROM %3 ORDER BY %4")
                                             .arg(q("Heure libre"), q("Libelle libre"), q("Personnel"), q("Code personnel")));
    int seen = 0;
    while (people.next()) {
        QCOMPARE(Store::single(people.value(0)), -7.5f);
        QCOMPARE(Store::text(people.value(1)), s.libelleLibre);
        ++seen;
    }
    QCOMPARE(seen, 2);
    Q_UNUSED(a);

    // The program-wide values follow once reloaded.
    SharedValues v;
    // Init_logiciel fills the program-wide values from the database. Annee_scolaire is the start
    // year of the current row (2025), and the calendar carries both years.
    Init_logiciel(db.store(), v);
    QCOMPARE(v.Collectivite_locale, s.collectiviteLocale);
    QCOMPARE(v.couleur_week_end, ColourValue(0x80000005));
    QCOMPARE(v.Etablissement.Libelle, s.libelle);
    QCOMPARE(v.Annee_scolaire, 2025);
    QCOMPARE(int(v.Calendrier_scolaire->years().size()), 2);
}

void TestShell::settingsRefused_data()
{
    QTest::addColumn<int>("engine");
    QTest::addColumn<int>("fault");
    // Index i of each name is its case number in settingsRefused's switch, so the two must stay in
    // the same order. Each engine gets one row per fault.
    const char *faults[] = {"no current year", "two current years", "year without start", "period reversed",
                            "holiday twice", "holiday without date", "counted neither Oui nor Non", "text too long",
                            "unknown authority", "mode out of range"};
    for (Engine e : engines())
        for (int i = 0; i < int(std::size(faults)); ++i)
            QTest::newRow(qPrintable(engineName(e) + QLatin1Char(' ') + QString::fromLatin1(faults[i]))) << int(e) << i;
}

void TestShell::settingsRefused()
{
    QFETCH(int, engine);
    QFETCH(int, fault);
    TestDatabase db(fetchEngine(engine));
    Store &store = db.store();
    SoftwareSettings s = loadSettings(store);
    // Changes that would be valid on their own sit beside the fault, to show that one failed check
    // writes nothing at all.
    s.libelle = QStringLiteral("Nouveau nom"); // must not be written either
    s.joursFeries = {{QDate(2025, 12, 25), QStringLiteral("Oui"), QStringLiteral("Noël")}};
    // The only year in the new database, the current one.
    calendar::SchoolYear &year = s.calendrier.front();
    switch (fault) {
    case 0: year.anneeEnCours = false; break;
    // The copy is current too, and its start moves to 1/9/2026: two current years.
    case 1: s.calendrier.push_back(year); s.calendrier.back().debutAnnee = QDate(2026, 9, 1); break;
    case 2: year.debutAnnee = QDate(); break;
    // The Christmas end falls one day before its start.
    case 3: year.finNoel = year.debutNoel.addDays(-1); break;
    case 4: s.joursFeries.push_back(s.joursFeries.front()); break;
    case 5: s.joursFeries.push_back({QDate(), QStringLiteral("Oui"), QStringLiteral("?")}); break;
    case 6: s.joursFeries.front().travail = QStringLiteral("Peut-être"); break;
    // 51 characters is refused as too long for ville.
    case 7: s.ville = QString(51, QLatin1Char('x')); break;
    case 8: s.collectiviteLocale = QStringLiteral("Conseil général inconnu"); break;
    case 9: s.modeJourFerie = 3; break;
    }
    // After the refusal the stored settings are still those of the new database: empty libelle, no
    // holidays, one current year.
    QVERIFY_THROWS_EXCEPTION(Refusal, saveSettings(store, s));
    const SoftwareSettings after = loadSettings(store);
    QCOMPARE(after.libelle, QString());
    QVERIFY(after.joursFeries.empty());
    QCOMPARE(after.calendrier.size(), size_t(1));
    QVERIFY(after.calendrier.front().anneeEnCours);
}

void TestShell::normaliseHours_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("shown");
    // normaliseHoursText gives at least two hour digits and two minute digits. Text without a
    // colon counts as hours. Minutes of 60 or more become 00 without carrying into the hours. The
    // sign is kept unless the value is zero.
    QTest::newRow("no colon") << "1607" << "1607:00";
    QTest::newRow("minutes of 60 or more") << "35:75" << "35:00";
    QTest::newRow("one-digit parts") << "7:5" << "07:05";
    QTest::newRow("empty") << "" << "00:00";
    QTest::newRow("minutes only") << ":30" << "00:30";
    QTest::newRow("hours only with colon") << "12:" << "12:00";
    QTest::newRow("leading zeros") << "0007:30" << "07:30";
    QTest::newRow("negative") << "-7:30" << "-07:30";
    QTest::newRow("negative zero") << "-0:00" << "00:00";
}

void TestShell::normaliseHours()
{
    QFETCH(QString, typed);
    QFETCH(QString, shown);
    QCOMPARE(normaliseHoursText(typed), shown);
}

// ---------------------------------------------------------------------------
// Reference lists.

void TestShell::noSectorIsProtected()
{
    QFETCH(int, engine);
    TestDatabase db(fetchEngine(engine));
    Store &store = db.store();
    for (admin::SectorKind kind : {admin::SectorKind::Activity, admin::SectorKind::Geographic}) {
        // The Sector braces give key, name, description, colour and timetable flag in that order.
        // Key 0 creates a new sector and returns its key.
        admin::saveSector(store, kind, {0, QStringLiteral("Accueil"), QString(), 255, true});
        const QList<admin::Sector> list = admin::listSectors(store, kind);
        // Two rows: the no-sector entry already in the database, then Accueil.
        QCOMPARE(list.size(), 2);
        // The leading blank sorts " Aucun" first.
        QCOMPARE(list.first().nom, admin::noSectorName);
        admin::Sector none = list.first();
        none.description = QStringLiteral("changée");
        QVERIFY_THROWS_EXCEPTION(Refusal, admin::saveSector(store, kind, none));
        // Nor may another sector take its name.
        admin::Sector other = list.last();
        other.nom = admin::noSectorName;
        QVERIFY_THROWS_EXCEPTION(Refusal, admin::saveSector(store, kind, other));
        QCOMPARE(admin::deleteSector(store, kind, none.key), admin::DeleteOutcome::Protected);
        // After the refused changes and deletion, the no-sector entry still has its name as its
        // description.
        QCOMPARE(admin::loadSector(store, kind, none.key)->description, admin::noSectorName);
    }
}

void TestShell::sectorInUse_data()
{
    // Per engine, each of four schedule tables with each sector kind: eight rows.
    QTest::addColumn<int>("engine");
    QTest::addColumn<bool>("activity");
    QTest::addColumn<QString>("user");
    for (Engine e : engines()) {
        for (const char *user : {"Planning_hebdo", "Detail_modele_semaine", "Detail_semaine_modifie", "Detail_horaire_reel"}) {
            for (bool activity : {true, false})
                QTest::newRow(qPrintable(QStringLiteral("%1 %2 %3").arg(engineName(e), QString::fromLatin1(user),
                                                                        activity ? QStringLiteral("activité") : QStringLiteral("géographique"))))
                    << int(e) << activity << QString::fromLatin1(user);
        }
    }
}

void TestShell::sectorInUse()
{
    // A sector used by any kind of schedule stays, so that no hours lose it.
    QFETCH(int, engine);
    QFETCH(bool, activity);
    QFETCH(QString, user);
    TestDatabase db(fetchEngine(engine));
    Store &store = db.store();
    const admin::SectorKind kind = activity ? admin::SectorKind::Activity : admin::SectorKind::Geographic;
    const qint64 used = admin::saveSector(store, kind, {0, QStringLiteral("Cuisine"), QString(), 255, true});
    const qint64 unused = admin::saveSector(store, kind, {0, QStringLiteral("Jardin"), QString(), 255, true});
    const qint64 person = insertPerson(store, QStringLiteral("Dupont"));

    // Planning_hebdo, Detail_modele_semaine and Detail_horaire_reel store the sector number as a
    // double, while Detail_semaine_modifie stores it in Id_sa or Id_sg. Each branch first creates
    // the parent row that its detail row refers to.
    if (user == QLatin1String("Planning_hebdo")) {
        store.insertRow(user, {QStringLiteral("Code personnel"), QStringLiteral("Jour semaine"),
                               activity ? QStringLiteral("Numero secteur activite") : QStringLiteral("Numero secteur geographique")},
                        {person, 1, double(used)});
    } else if (user == QLatin1String("Detail_modele_semaine")) {
        const qint64 week = store.insert(QStringLiteral("Modele_semaine"), {QStringLiteral("Nom Semaine")}, {QStringLiteral("A")},
                                         QStringLiteral("Code semaine"));
        store.insertRow(user, {QStringLiteral("Code semaine"), QStringLiteral("Jour semaine"),
                               activity ? QStringLiteral("Numero secteur activite") : QStringLiteral("Numero secteur geographique")},
                        {week, 1, double(used)});
    } else if (user == QLatin1String("Detail_semaine_modifie")) {
        const qint64 week = store.insert(QStringLiteral("Semaine_modifie"), {QStringLiteral("Id_personnel"), QStringLiteral("Date_debut_semaine")},
                                         {person, QDate(2025, 10, 6)}, QStringLiteral("Id_semaine_modifie"));
        store.insertRow(user, {QStringLiteral("Id_semaine_modifie"), QStringLiteral("Jour_semaine"),
                               activity ? QStringLiteral("Id_sa") : QStringLiteral("Id_sg")},
                        {week, 1, used});
    } else {
        const qint64 week = store.insert(QStringLiteral("Horaire_reel"), {QStringLiteral("Code personnel"), QStringLiteral("Numero semaine")},
                                         {person, 41}, QStringLiteral("Numero horaire"));
        store.insertRow(user, {QStringLiteral("Numero horaire"), QStringLiteral("Jour"),
                               activity ? QStringLiteral("Numero secteur activite") : QStringLiteral("Numero secteur geographique")},
                        {week, QDate(2025, 10, 6), double(used)});
    }

    // The sector is found in use, deletion reports InUse, and the sector is still there.
    QVERIFY(admin::sectorInUse(store, kind, used));
    QCOMPARE(admin::deleteSector(store, kind, used), admin::DeleteOutcome::InUse);
    QVERIFY(admin::loadSector(store, kind, used).has_value());
    // The other kind of sector with the same number is not in use.
    const admin::SectorKind otherKind = activity ? admin::SectorKind::Geographic : admin::SectorKind::Activity;
    // The kinds are checked through their own columns, so the same number counts as unused for the
    // other kind.
    QVERIFY(!admin::sectorInUse(store, otherKind, used));
    // The sector that no schedule names is deleted.
    QCOMPARE(admin::deleteSector(store, kind, unused), admin::DeleteOutcome::Deleted);
    QVERIFY(!admin::loadSector(store, kind, unused).has_value());
}

void TestShell::sectorSaveAndDuplicate()
{
    QFETCH(int, engine);
    TestDatabase db(fetchEngine(engine));
    Store &store = db.store();
    const admin::SectorKind kind = admin::SectorKind::Geographic;

    // A new sector saved without a colour is white.
    admin::Sector fresh;
    fresh.nom = QStringLiteral("Bâtiment B");
    const qint64 key = admin::saveSector(store, kind, fresh);
    QCOMPARE(admin::loadSector(store, kind, key)->couleur, 16777215.0);
    // A name of a single space is refused as blank.
    QVERIFY_THROWS_EXCEPTION(Refusal, admin::saveSector(store, kind, {0, QStringLiteral(" "), QString(), 0, true}));

    // The update keeps the timetable flag; the duplicate copies it with the rest.
    store.exec(QStringLiteral("UPDATE %1 SET %2 = ? WHERE %3 = ?").arg(q("Secteur_geographique"), q("Affichage_edt"), q("Numero secteur")),
               {false, key});
    admin::saveSector(store, kind, {key, QStringLiteral("Bâtiment B'"), QStringLiteral("Internat"), 4227327, true});
    const admin::Sector updated = *admin::loadSector(store, kind, key);
    QCOMPARE(updated.nom, QStringLiteral("Bâtiment B'"));
    QVERIFY(!updated.affichageEdt);
    // The duplicate takes the new name and copies the description, the colour and the false
    // timetable flag.
    const qint64 copy = admin::duplicateSector(store, kind, key, QStringLiteral("Bâtiment C"));
    const admin::Sector duplicated = *admin::loadSector(store, kind, copy);
    QCOMPARE(duplicated.nom, QStringLiteral("Bâtiment C"));
    QCOMPARE(duplicated.description, QStringLiteral("Internat"));
    QCOMPARE(duplicated.couleur, 4227327.0);
    QVERIFY(!duplicated.affichageEdt);
    // Duplicating an unknown key or giving an empty name is refused.
    QVERIFY_THROWS_EXCEPTION(Refusal, admin::duplicateSector(store, kind, 424242, QStringLiteral("Fantôme")));
    QVERIFY_THROWS_EXCEPTION(Refusal, admin::duplicateSector(store, kind, key, QString()));
    // Three sectors: the no-sector entry, "Bâtiment B'" and "Bâtiment C".
    QCOMPARE(admin::listSectors(store, kind).size(), 3);
}

void TestShell::gradeDeletion()
{
    QFETCH(int, engine);
    TestDatabase db(fetchEngine(engine));
    Store &store = db.store();
    // Key 0 creates a grade. Saving with the key of an existing grade renames it in place, so the
    // list stays at two.
    const qint64 given = admin::saveGrade(store, {0, QStringLiteral("Adjoint technique")});
    const qint64 spare = admin::saveGrade(store, {0, QStringLiteral("Agent de maîtrise")});
    admin::saveGrade(store, {spare, QStringLiteral("Agent de maîtrise principal")});
    QCOMPARE(admin::listGrades(store).size(), 2);
    QCOMPARE(admin::listGrades(store).last().libelle, QStringLiteral("Agent de maîtrise principal"));
    const qint64 person = insertPerson(store, QStringLiteral("Dupont"));
    // Dupont's Grade now refers to the first grade, which blocks its deletion.
    store.exec(QStringLiteral("UPDATE %1 SET %2 = ? WHERE %3 = ?").arg(q("Personnel"), q("Grade"), q("Code personnel")), {given, person});

    QCOMPARE(admin::deleteGrade(store, given), admin::DeleteOutcome::InUse);
    QCOMPARE(admin::deleteGrade(store, spare), admin::DeleteOutcome::Deleted);
    QCOMPARE(admin::listGrades(store).size(), 1);
    QVERIFY_THROWS_EXCEPTION(Refusal, admin::saveGrade(store, {0, QString()}));
}

void TestShell::sectorReset()
{
    QFETCH(int, engine);
    TestDatabase db(fetchEngine(engine));
    Store &store = db.store();
    SharedValues v;
    // Init_logiciel loads the keys of the two no-sector entries into v.
    Init_logiciel(store, v);
    const qint64 sa = admin::saveSector(store, admin::SectorKind::Activity, {0, QStringLiteral("Cuisine"), QString(), 255, true});
    const qint64 sg = admin::saveSector(store, admin::SectorKind::Geographic, {0, QStringLiteral("Cour"), QString(), 255, true});
    const qint64 person = insertPerson(store, QStringLiteral("Dupont"));
    store.insertRow(QStringLiteral("Planning_hebdo"),
                    {QStringLiteral("Code personnel"), QStringLiteral("Jour semaine"), QStringLiteral("Numero secteur activite"),
                     QStringLiteral("Numero secteur geographique")},
                    {person, 2, double(sa), double(sg)});
    const qint64 week = store.insert(QStringLiteral("Semaine_modifie"), {QStringLiteral("Id_personnel"), QStringLiteral("Date_debut_semaine")},
                                     {person, QDate(2025, 10, 6)}, QStringLiteral("Id_semaine_modifie"));
    store.insertRow(QStringLiteral("Detail_semaine_modifie"),
                    {QStringLiteral("Id_semaine_modifie"), QStringLiteral("Jour_semaine"), QStringLiteral("Id_sa"), QStringLiteral("Id_sg")},
                    {week, 2, sa, sg});

    // Planning_hebdo's sectors become the no-sector keys; Detail_semaine_modifie keeps sa and sg.
    admin::resetSectorsInSchedules(store, v.Secteur_activite_aucun, v.Secteur_geographique_aucun);
    QSqlQuery fixed = store.select(QStringLiteral("SELECT %1, %2 FROM %3").arg(q("Numero secteur activite"), q("Numero secteur geographique"), q("Planning_hebdo")));
    QVERIFY(fixed.next());
    QCOMPARE(qint64(Store::number(fixed.value(0))), v.Secteur_activite_aucun);
    QCOMPARE(qint64(Store::number(fixed.value(1))), v.Secteur_geographique_aucun);
    // The modified weeks keep their sectors.
    QSqlQuery modified = store.select(QStringLiteral("SELECT %1, %2 FROM %3").arg(q("Id_sa"), q("Id_sg"), q("Detail_semaine_modifie")));
    QVERIFY(modified.next());
    QCOMPARE(modified.value(0).toLongLong(), sa);
    QCOMPARE(modified.value(1).toLongLong(), sg);
}

// ---------------------------------------------------------------------------
// French public holidays.

void TestShell::easter_data()
{
    QTest::addColumn<int>("year");
    QTest::addColumn<QDate>("sunday");
    // Easter Sunday by year. 22 March and 25 April are the earliest and latest dates Easter can
    // take.
    QTest::newRow("2024") << 2024 << QDate(2024, 3, 31);
    QTest::newRow("2025") << 2025 << QDate(2025, 4, 20);
    QTest::newRow("2026") << 2026 << QDate(2026, 4, 5);
    QTest::newRow("2038 latest") << 2038 << QDate(2038, 4, 25);
    QTest::newRow("2285 earliest") << 2285 << QDate(2285, 3, 22);
}

void TestShell::easter()
{
    QFETCH(int, year);
    QFETCH(QDate, sunday);
    QCOMPARE(calendar::easterSunday(year), sunday);
}

void TestShell::frenchHolidays2025()
{
    // The list for 2025 runs from Toussaint 2025 to 15 August 2026: 11 holidays in date order.
    const std::vector<calendar::FrenchHoliday> list = calendar::frenchPublicHolidays(2025);
    const QList<QPair<QDate, QString>> expected = {
        {QDate(2025, 11, 1), QStringLiteral("Toussaint")},     {QDate(2025, 11, 11), QStringLiteral("Armistice 1918")},
        {QDate(2025, 12, 25), QStringLiteral("Noël")},         {QDate(2026, 1, 1), QStringLiteral("Jour de l'an")},
        {QDate(2026, 4, 6), QStringLiteral("Lundi de Pâques")}, {QDate(2026, 5, 1), QStringLiteral("Fête du travail")},
        {QDate(2026, 5, 8), QStringLiteral("Victoire 1945")},  {QDate(2026, 5, 14), QStringLiteral("Ascension")},
        {QDate(2026, 5, 25), QStringLiteral("Lundi de Pentecôte")}, {QDate(2026, 7, 14), QStringLiteral("Fête nationale")},
        {QDate(2026, 8, 15), QStringLiteral("Assomption")},
    };
    QCOMPARE(int(list.size()), expected.size());
    for (int i = 0; i < expected.size(); ++i) {
        QCOMPARE(list[size_t(i)].date, expected[i].first);
        QCOMPARE(list[size_t(i)].description, expected[i].second);
    }
    // In 2008 Ascension fell on 1 May: one date, one row, both names.
    const std::vector<calendar::FrenchHoliday> y2007 = calendar::frenchPublicHolidays(2007);
    // The 2007 list runs into 2008, when Ascension and May Day share 1 May. That gives ten rows
    // with strictly rising dates, so no date appears twice.
    QCOMPARE(y2007.size(), size_t(10));
    for (size_t i = 1; i < y2007.size(); ++i)
        QVERIFY(y2007[i - 1].date < y2007[i].date);
    const auto mayDay = std::find_if(y2007.begin(), y2007.end(), [](const auto &h) { return h.date == QDate(2008, 5, 1); });
    QVERIFY(mayDay != y2007.end());
    QCOMPARE(mayDay->description, QStringLiteral("Fête du travail, Ascension"));
}

void TestShell::proposalCountsWeekdaysOutsideHolidays()
{
    // The Christmas and winter dates are left empty, so only the autumn and spring periods count
    // as school holidays here.
    calendar::SchoolYear year;
    year.debutAnnee = QDate(2025, 9, 1);
    year.debutToussaint = QDate(2025, 10, 18);
    year.finToussaint = QDate(2025, 11, 3);
    year.debutPaques = QDate(2026, 4, 4);
    year.finPaques = QDate(2026, 4, 20);
    year.finAnnee = QDate(2026, 7, 4);
    year.anneeEnCours = true;
    const calendar::SchoolCalendar school({year});
    QHash<QDate, QString> counted;
    // Each proposal carries its date and a travail of "Oui" or "Non".
    for (const calendar::SchoolHoliday &h : proposeFrenchHolidays(2025, school))
        counted.insert(h.date, h.travail);
    // All 11 holidays are proposed. A weekday in term gets "Oui"; a Saturday or a day in a holiday
    // period gets "Non".
    QCOMPARE(counted.size(), 11);
    QCOMPARE(counted.value(QDate(2025, 11, 1)), QStringLiteral("Non")); // a Saturday
    QCOMPARE(counted.value(QDate(2025, 11, 11)), QStringLiteral("Oui")); // a Tuesday of classes
    QCOMPARE(counted.value(QDate(2026, 4, 6)), QStringLiteral("Non"));  // Easter Monday in the spring holiday
    QCOMPARE(counted.value(QDate(2026, 5, 14)), QStringLiteral("Oui"));
    QCOMPARE(counted.value(QDate(2026, 8, 15)), QStringLiteral("Non")); // a Saturday
}

void TestShell::cliFrenchHolidays()
{
    // Path of the command-line program. The test is skipped when the variable is empty or unset.
    const QString cli = qEnvironmentVariable("CALVENOR_CLI");
    if (cli.isEmpty())
        QSKIP("CALVENOR_CLI names no program");
    QProcess p;
    p.start(cli, {QStringLiteral("french-public-holidays"), QStringLiteral("2025")});
    // The run must finish within 30 seconds.
    QVERIFY(p.waitForFinished(30000));
    QCOMPARE(p.exitCode(), 0);
    // Standard output is one JSON object whose holidays array holds date (YYYY-MM-DD) and
    // description pairs. They come in the same order as frenchPublicHolidays, so index 8 is Whit
    // Monday.
    const QJsonArray holidays = QJsonDocument::fromJson(p.readAllStandardOutput()).object().value(QStringLiteral("holidays")).toArray();
    QCOMPARE(holidays.size(), 11);
    QCOMPARE(holidays.first().toObject().value(QStringLiteral("date")).toString(), QStringLiteral("2025-11-01"));
    QCOMPARE(holidays.first().toObject().value(QStringLiteral("description")).toString(), QStringLiteral("Toussaint"));
    QCOMPARE(holidays.at(8).toObject().value(QStringLiteral("description")).toString(), QStringLiteral("Lundi de Pentecôte"));

    // A year argument that is not a number gives exit code 2 and nothing on standard output.
    p.start(cli, {QStringLiteral("french-public-holidays"), QStringLiteral("l'an 2025")});
    QVERIFY(p.waitForFinished(30000));
    QCOMPARE(p.exitCode(), 2);
    QVERIFY(p.readAllStandardOutput().isEmpty());
}

QTEST_GUILESS_MAIN(TestShell)
#include "test_shell.moc"
