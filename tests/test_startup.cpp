// Start-up rules: the program-wide values, the version check, the backup
// reminder and the single-copy guard.
#include "shell/sharedvalues.h"
#include "shell/startup.h"
#include "store/palette.h"
#include "support/testdb.h"

#include <QTemporaryDir>
#include <QUuid>

using namespace calvenor;
using namespace calvenor::test;

namespace {

// Writes the authority into every row of Constantes, since the update has no WHERE clause;
// Init_logiciel then reads it into Collectivite_locale, and the reason lists and leave label
// depend on it.
void setAuthority(Store &store, const QString &authority)
{
    store.exec(QStringLiteral("UPDATE %1 SET %2 = ?").arg(Store::q(QStringLiteral("Constantes")),
                                                           Store::q(QStringLiteral("Collectivite_locale"))),
               {authority});
}

// Reads Last_version back from Systeme as text, so a test can see whether Test_version wrote to
// the table.
QString storedLastVersion(Store &store)
{
    return Store::text(store.scalar(QStringLiteral("SELECT %1 FROM %2").arg(Store::q(QStringLiteral("Last_version")),
                                                                          Store::q(QStringLiteral("Systeme")))));
}

// The right single quotation mark and the en dash are built from their code points, so the
// expected texts hold exactly those characters.
const QString U2019 = QString(QChar(0x2019));
const QString U2013 = QString(QChar(0x2013));

// The general list, sorted code unit by code unit ("Formation" before "Fêtes",
// "Rendez-vous" before "Réunions").
QStringList generalReasonsSorted()
{
    // QCOMPARE on a QStringList compares element by element, so these 23 entries must appear in
    // the same order as the list Init_logiciel builds, and not merely contain the same texts.
    return {QStringLiteral("Absence injustifiée"), QStringLiteral("Accident du travail"), QStringLiteral("Adoption"),
            QStringLiteral("Arrêt de maladie"), QStringLiteral("Autre"), QStringLiteral("Congé garde enfant"),
            QStringLiteral("Congé maternité"), QStringLiteral("Congé paternité"),
            QStringLiteral("Convenance personnelle"), QStringLiteral("Décès"), QStringLiteral("Déménagement"),
            QStringLiteral("Enfant malade"), QStringLiteral("Formation ") + U2013 + QStringLiteral(" concours et examens"),
            QStringLiteral("Fêtes religieuses"), QStringLiteral("Maladie grave"), QStringLiteral("Mariage ou PACS"),
            QStringLiteral("Mission"), QStringLiteral("Naissance"),
            QStringLiteral("Participation jury concours ou examen"),
            QStringLiteral("Préparation aux concours et examens"), QStringLiteral("Rendez-vous médical"),
            QStringLiteral("Réunions syndicales"), QStringLiteral("Stages")};
}

} // namespace

// Qt Test runs each private slot as a test, and runs a slot with a matching _data slot once per
// row that the _data slot adds. The rows from addEngineRows give an engine column, which
// fetchEngine turns into the engine for TestDatabase.
class TestStartup : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initOnFreshDatabase_data() { addEngineRows(); }
    void initOnFreshDatabase();
    void reasonListsFollowAuthority_data();
    void reasonListsFollowAuthority();
    void initTwiceKeepsOneCalendar();
    void missingCurrentYearKeepsEarlierValues_data() { addEngineRows(); }
    void missingCurrentYearKeepsEarlierValues();
    void missingReferenceRow_data();
    void missingReferenceRow();
    void title_data();
    void title();

    void versionComparison_data();
    void versionComparison();
    void testVersionWritesOnlyWhenNotNewer_data();
    void testVersionWritesOnlyWhenNotNewer();

    void backupReminder_data();
    void backupReminder();

    void singleInstance();
};

// Checks every shared value that Init_logiciel reads from a newly created database, on each engine
// row.
void TestStartup::initOnFreshDatabase()
{
    QFETCH(int, engine);
    TestDatabase db(fetchEngine(engine)); // created on 6 October 2025
    Store &store = db.store();
    // The update has no WHERE clause, so every Etablissement row gets this name and town. The name
    // comes back in Etablissement.Libelle and at the start of Pied_de_page.
    store.exec(QStringLiteral("UPDATE %1 SET %2 = ?, %3 = ?")
                   .arg(Store::q(QStringLiteral("Etablissement")), Store::q(QStringLiteral("Libelle")),
                        Store::q(QStringLiteral("Ville"))),
               {QStringLiteral("Lycée Jean Moulin"), QStringLiteral("Bourg")});

    SharedValues v;
    Init_logiciel(store, v);

    QCOMPARE(v.Annee_scolaire, 2025);
    // A fresh database gives exactly one school year, and it is the current one. It starts on 1
    // September of Annee_scolaire and ends after 30 June of the next year.
    QCOMPARE(int(v.Calendrier_scolaire->years().size()), 1);
    QVERIFY(v.currentSchoolYear());
    QCOMPARE(v.currentSchoolYear()->debutAnnee, QDate(2025, 9, 1));
    QVERIFY(v.Calendrier_scolaire->years().front().finAnnee > QDate(2026, 6, 30));
    // Login_requis starts false on a fresh database, which lets
    // missingCurrentYearKeepsEarlierValues tell a value that was read apart from one that was
    // kept.
    QCOMPARE(v.Login_requis, false);
    QCOMPARE(v.Collectivite_locale, QStringLiteral("Autres collectivités"));
    QCOMPARE(v.couleur_week_end, ColourValue(palette::defaultColour(QStringLiteral("couleur_week_end"))));
    QCOMPARE(v.Couleur_vacance, ColourValue(palette::defaultColour(QStringLiteral("Couleur_vacance"))));
    QCOMPARE(v.Etablissement.Libelle, QStringLiteral("Lycée Jean Moulin"));
    QCOMPARE(v.Etablissement.ville, QStringLiteral("Bourg"));

    // The " Aucun" numbers are those of the rows named with the leading blank.
    for (const auto &[table, number] : {std::pair{QStringLiteral("Secteur_activite"), v.Secteur_activite_aucun},
                                        std::pair{QStringLiteral("Secteur_geographique"), v.Secteur_geographique_aucun}}) {
        // Store::q quotes each name, which is needed for the column "Numero secteur" because it
        // contains a space.
        const QVariant name = store.scalar(QStringLiteral("SELECT %1 FROM %2 WHERE %3 = ?")
                                               .arg(Store::q(QStringLiteral("Nom")), Store::q(table),
                                                    Store::q(QStringLiteral("Numero secteur"))),
                                           {number});
        QCOMPARE(Store::text(name), QStringLiteral(" Aucun"));
    }

    QVERIFY(!v.Code_poste.isEmpty());
    // value() is zero-based, so index 6 is the seventh entry. The month list must therefore start
    // at January, so that July is seventh, and the day list at Monday, so that Sunday is seventh.
    QCOMPARE(v.Abreviations_mois.value(6), QStringLiteral("Juil."));
    QCOMPARE(v.Abreviations_jours.value(6), QStringLiteral("Di"));

    // With the default authority "Autres collectivités", both reason lists are the general list
    // and there is no annual leave label.
    QCOMPARE(v.Motifs_absence, generalReasonsSorted());
    QCOMPARE(v.Motifs_autorisation_absence, generalReasonsSorted());
    QCOMPARE(v.Libelle_conge_annuel, QString());
    // Ten blanks before "Page", ten between "&N" and "&D".
    QCOMPARE(v.Pied_de_page, QStringLiteral("Lycée Jean Moulin") + QString(10, QLatin1Char(' '))
                                 + QStringLiteral("Page &P de &N") + QString(10, QLatin1Char(' ')) + QStringLiteral("&D"));
    // The current right belongs to the login, not to the shared values.
    QCOMPARE(v.Droit_utilisateur, QString());
}

// Each row gives an authority and the authorisation list, absence list and annual leave label that
// Init_logiciel must produce for it.
void TestStartup::reasonListsFollowAuthority_data()
{
    QTest::addColumn<QString>("authority");
    QTest::addColumn<QStringList>("authorisations");
    QTest::addColumn<QStringList>("absences");
    QTest::addColumn<QString>("leaveLabel");

    // Both texts use the typographic apostrophe. They sort after "Déménagement" and "Intempéries"
    // and after "Naissance" respectively, by their first letters G and R.
    const QString garde = QStringLiteral("Garde d") + U2019 + QStringLiteral("enfant malade");
    const QString reunion = QStringLiteral("Réunion d") + U2019 + QStringLiteral("information syndicale");
    // "Don" sorts before "Décès": 'o' comes before 'é' code unit by code unit.
    QTest::newRow("Ambrevale") << QStringLiteral("Conseil général de l'Ambrevale")
                               << QStringList{QStringLiteral("Autres"), QStringLiteral("CA Mutuelle"),
                                              QStringLiteral("Concours ou examen"), QStringLiteral("Don du sang"),
                                              QStringLiteral("Décès ou maladie très grave"),
                                              QStringLiteral("Déménagement"), garde, QStringLiteral("Intempéries"),
                                              QStringLiteral("Mariage ou PACS"),
                                              QStringLiteral("Naissance ou adoption"), reunion}
                               << QStringList{QStringLiteral("CA Mutuelle"), QStringLiteral("Concours ou examen"),
                                              QStringLiteral("Don du sang"),
                                              QStringLiteral("Décès ou maladie très grave"),
                                              QStringLiteral("Déménagement"), garde, QStringLiteral("Intempéries"),
                                              QStringLiteral("Maladie"), QStringLiteral("Mariage ou PACS"),
                                              QStringLiteral("Naissance ou adoption"), reunion}
                               << QString();
    // Corvelle keeps the general lists but gets the leave label "CA". Orvanne, also a general
    // council, gets the general lists like any other authority, so the choice follows the exact
    // authority text.
    QTest::newRow("Corvelle") << QStringLiteral("Conseil régional Corvelle") << generalReasonsSorted()
                              << generalReasonsSorted() << QStringLiteral("CA");
    QTest::newRow("Orvanne") << QStringLiteral("Conseil général de l'Orvanne") << generalReasonsSorted()
                             << generalReasonsSorted() << QString();
}

void TestStartup::reasonListsFollowAuthority()
{
    QFETCH(QString, authority);
    QFETCH(QStringList, authorisations);
    QFETCH(QStringList, absences);
    QFETCH(QString, leaveLabel);

    // Runs on SQLite only; the authority is written before Init_logiciel so that Init_logiciel
    // reads it.
    TestDatabase db(Engine::SQLite);
    setAuthority(db.store(), authority);
    SharedValues v;
    Init_logiciel(db.store(), v);
    QCOMPARE(v.Collectivite_locale, authority);
    QCOMPARE(v.Motifs_autorisation_absence, authorisations);
    QCOMPARE(v.Motifs_absence, absences);
    QCOMPARE(v.Libelle_conge_annuel, leaveLabel);
}

void TestStartup::initTwiceKeepsOneCalendar()
{
    // Running Init_logiciel again replaces the values, it does not add to them.
    TestDatabase db(Engine::SQLite);
    SharedValues v;
    Init_logiciel(db.store(), v);
    // The authority changes between the two runs. The first run gives 23 reasons per list and the
    // second gives 11, so the checks below only pass if the lists are replaced: appending would
    // leave 34.
    setAuthority(db.store(), QStringLiteral("Conseil général de l'Ambrevale"));
    Init_logiciel(db.store(), v);
    // One year, not two: the calendar is rebuilt rather than extended.
    QCOMPARE(int(v.Calendrier_scolaire->years().size()), 1);
    QCOMPARE(v.Motifs_absence.size(), 11);
    QCOMPARE(v.Motifs_autorisation_absence.size(), 11);
}

void TestStartup::missingCurrentYearKeepsEarlierValues()
{
    QFETCH(int, engine);
    TestDatabase db(fetchEngine(engine));
    Store &store = db.store();
    // With annee_en_cours cleared on every Vacances row, no school year is marked current, so
    // Init_logiciel must throw.
    store.exec(QStringLiteral("UPDATE %1 SET %2 = ?").arg(Store::q(QStringLiteral("Vacances")),
                                                          Store::q(QStringLiteral("annee_en_cours"))),
               {false});
    // Login is set to true, unlike a fresh database, so the test can show that it was read before
    // the failure.
    store.exec(QStringLiteral("UPDATE %1 SET %2 = ?").arg(Store::q(QStringLiteral("Systeme")),
                                                          Store::q(QStringLiteral("Login"))),
               {true});

    SharedValues v;
    // These seeds differ from what the database holds (2025 and "Autres collectivités"), so
    // finding them after the throw shows those fields were never overwritten.
    v.Annee_scolaire = 2019;
    v.Collectivite_locale = QStringLiteral("Conseil régional Vaudrin");
    // QFAIL returns from the test function, so reaching it means no exception was thrown. The
    // catch handles only StoreError; any other exception fails the test.
    try {
        Init_logiciel(store, v);
        QFAIL("Init_logiciel accepted a database without a current school year");
    } catch (const StoreError &e) {
        QCOMPARE(e.code(), ErrorCode::NoCurrentSchoolYear);
        QCOMPARE(e.procedure(), QStringLiteral("Init_logiciel"));
        QVERIFY(!e.message().isEmpty());
    }
    // Read before the failure: new values.
    QCOMPARE(int(v.Calendrier_scolaire->years().size()), 1);
    // The calendar was loaded, but without a current year.
    QVERIFY(!v.currentSchoolYear());
    QCOMPARE(v.Login_requis, true);
    // At and after the failure: previous values.
    QCOMPARE(v.Annee_scolaire, 2019);
    QCOMPARE(v.Collectivite_locale, QStringLiteral("Conseil régional Vaudrin"));
}

// Each row damages one reference row. The statement is run with the value bound when the value is
// not empty.
void TestStartup::missingReferenceRow_data()
{
    QTest::addColumn<QString>("statement");
    QTest::addColumn<QString>("value"); // bound when not empty
    QTest::newRow("no Constantes") << QStringLiteral("DELETE FROM \"Constantes\"") << QString();
    QTest::newRow("no Etablissement") << QStringLiteral("DELETE FROM \"Etablissement\"") << QString();
    // Deletes only the activity sector named " Aucun" and leaves the other sectors.
    QTest::newRow("no activity sector") << QStringLiteral("DELETE FROM \"Secteur_activite\" WHERE \"Nom\" = ?")
                                        << QStringLiteral(" Aucun");
    // The leading blank is part of the name: "Aucun" alone is not the row.
    QTest::newRow("geographic sector without its blank")
        << QStringLiteral("UPDATE \"Secteur_geographique\" SET \"Nom\" = 'Aucun' WHERE \"Nom\" = ?")
        << QStringLiteral(" Aucun");
}

void TestStartup::missingReferenceRow()
{
    QFETCH(QString, statement);
    QFETCH(QString, value);
    TestDatabase db(Engine::SQLite);
    // The first two statements have no placeholder, so they run without bound values.
    if (value.isEmpty())
        db.store().exec(statement);
    else
        db.store().exec(statement, {value});
    SharedValues v;
    try {
        Init_logiciel(db.store(), v);
        QFAIL("Init_logiciel accepted a database without a reference row");
    } catch (const StoreError &e) {
        QCOMPARE(e.code(), ErrorCode::MissingReferenceRow);
    }
    // Holds for all four rows, so the school year is set before any reference row is looked up.
    QCOMPARE(v.Annee_scolaire, 2025); // read before the failing step
}

// Rows give the school year, the authority and the expected main window title.
void TestStartup::title_data()
{
    QTest::addColumn<int>("year");
    QTest::addColumn<QString>("authority");
    QTest::addColumn<QString>("expected");
    // "Autres collectivités" adds nothing to the title. A named authority is appended after " - ".
    QTest::newRow("other authorities") << 2025 << QStringLiteral("Autres collectivités")
                                       << QStringLiteral("Calvenor - Année 2025-2026");
    QTest::newRow("named authority") << 2025 << QStringLiteral("Conseil régional Galvère")
                                     << QStringLiteral("Calvenor - Année 2025-2026 - Conseil régional Galvère");
    // 1999 gives "1999-2000": the second year is year + 1, computed as a number across the century
    // turn.
    QTest::newRow("year turn") << 1999 << QStringLiteral("Conseil général de l'Essaulme")
                               << QStringLiteral("Calvenor - Année 1999-2000 - Conseil général de l'Essaulme");
}

// Needs no database: mainWindowTitle is given only Annee_scolaire and Collectivite_locale.
void TestStartup::title()
{
    QFETCH(int, year);
    QFETCH(QString, authority);
    QFETCH(QString, expected);
    SharedValues v;
    v.Annee_scolaire = year;
    v.Collectivite_locale = authority;
    QCOMPARE(mainWindowTitle(v), expected);
}

// newer is true only when the stored version is strictly greater than the running one, comparing
// major, then minor, then revision.
void TestStartup::versionComparison_data()
{
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QString>("running");
    QTest::addColumn<bool>("newer");
    QTest::newRow("equal") << "3.0.0" << "3.0.0" << false;
    QTest::newRow("greater major") << "4.0.0" << "3.9.9" << true;
    // A smaller major decides the result even when the minor is greater: 2.9.9 is not newer than
    // 3.0.0.
    QTest::newRow("smaller major, greater minor") << "2.9.9" << "3.0.0" << false;
    QTest::newRow("greater minor") << "3.1.0" << "3.0.9" << true;
    QTest::newRow("smaller minor, greater revision") << "3.0.9" << "3.1.0" << false;
    QTest::newRow("greater revision") << "3.0.1" << "3.0.0" << true;
    QTest::newRow("smaller revision") << "3.0.0" << "3.0.1" << false;
    // Components compare as numbers. As texts "10" would sort before "9" and the result would be
    // false.
    QTest::newRow("numbers, not texts") << "10.0.0" << "9.0.0" << true;
    QTest::newRow("two-digit revision") << "3.0.10" << "3.0.9" << true;
    // An empty stored version, as on a database never opened before, never counts as newer. A
    // stored "3.0" with no revision is not newer than "3.0.0" either.
    QTest::newRow("never written") << "" << "3.0.0" << false;
    QTest::newRow("missing revision") << "3.0" << "3.0.0" << false;
}

void TestStartup::versionComparison()
{
    QFETCH(QString, stored);
    QFETCH(QString, running);
    QFETCH(bool, newer);
    QCOMPARE(isNewerVersion(stored, running), newer);
}

void TestStartup::testVersionWritesOnlyWhenNotNewer_data()
{
    addEngineRows();
}

// Test_version records the running version only when the stored one is not newer, and on each
// engine it reports the value it found before writing.
void TestStartup::testVersionWritesOnlyWhenNotNewer()
{
    QFETCH(int, engine);
    TestDatabase db(fetchEngine(engine));
    Store &store = db.store();
    // The update has no WHERE clause, so it sets Last_version on every Systeme row.
    const QString update = QStringLiteral("UPDATE %1 SET %2 = ?").arg(Store::q(QStringLiteral("Systeme")),
                                                                       Store::q(QStringLiteral("Last_version")));

    // An older workstation opened it last: the running version is recorded.
    store.exec(update, {QStringLiteral("2.9.12")});
    VersionCheck check = Test_version(store, QStringLiteral("3.0.0"));
    QVERIFY(!check.newer);
    // storedVersion holds 2.9.12, the value found before Test_version replaced it with 3.0.0.
    QCOMPARE(check.storedVersion, QStringLiteral("2.9.12"));
    QCOMPARE(storedLastVersion(store), QStringLiteral("3.0.0"));

    // A newer one did: nothing is written, the caller asks the question.
    store.exec(update, {QStringLiteral("3.1.0")});
    check = Test_version(store, QStringLiteral("3.0.0"));
    QVERIFY(check.newer);
    // 3.1.0 is newer than 3.0.0, so Last_version keeps 3.1.0.
    QCOMPARE(storedLastVersion(store), QStringLiteral("3.1.0"));

    // The program's own version is the compiled one.
    QCOMPARE(runningVersion(), QStringLiteral(CALVENOR_VERSION));
}

// Rows give the last backup time and whether a reminder is due at a fixed "now". The columns are
// added in the same order the rows stream their values.
void TestStartup::backupReminder_data()
{
    QTest::addColumn<QDateTime>("lastBackup");
    QTest::addColumn<bool>("due");
    const QDateTime now(QDate(2025, 11, 14), QTime(9, 30, 0));
    QTest::addColumn<QDateTime>("now");
    // An invalid QDateTime means no backup was ever made, and that does not raise a reminder.
    QTest::newRow("never made") << QDateTime() << false << now;
    QTest::newRow("yesterday") << now.addDays(-1) << false << now;
    // Exactly seven days is not due, but seven days and one second is, so the limit is strictly
    // more than seven days. A month back from 14 November is 31 days.
    QTest::newRow("exactly seven days") << now.addDays(-7) << false << now;
    QTest::newRow("seven days and one second") << now.addDays(-7).addSecs(-1) << true << now;
    QTest::newRow("a month") << now.addMonths(-1) << true << now;
}

void TestStartup::backupReminder()
{
    QFETCH(QDateTime, lastBackup);
    QFETCH(bool, due);
    QFETCH(QDateTime, now);
    QCOMPARE(backupReminderDue(lastBackup, now), due);
}

// The lock key ends in a random UUID, so runs of this test do not share a lock. Id128 gives 32 hex
// digits with no braces or hyphens.
void TestStartup::singleInstance()
{
    const QString key = QStringLiteral("calvenor-test-") + QUuid::createUuid().toString(QUuid::Id128);
    {
        SingleInstance first(key);
        SingleInstance second(key);
        // Two guards built from the same key point at the same lock file, so they contend for it.
        QCOMPARE(first.lockFilePath(), second.lockFilePath());
        QVERIFY(first.acquire());
        // While the first guard holds the lock, the second fails to acquire it and does not count
        // itself as holding it.
        QVERIFY(!second.acquire());
        QVERIFY(!second.isHeld());
        first.release();
        // After release, the same second object can acquire the lock it failed to get before.
        QVERIFY(second.acquire());
    }
    // Leaving the scope gives the lock up.
    SingleInstance third(key);
    // Succeeds only if destroying the second guard, which held the lock, gave the lock up.
    QVERIFY(third.acquire());
}

// QTEST_GUILESS_MAIN runs the tests under a QCoreApplication. The moc include is needed because
// TestStartup declares Q_OBJECT inside this .cpp.
QTEST_GUILESS_MAIN(TestStartup)
#include "test_startup.moc"
