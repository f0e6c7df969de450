// The staff record rules: creating a person (public holidays by the
// holiday mode of its tenure, permanence days from its category's models),
// saving it with its lists, deleting it with every row that belongs to it,
// the list of staff with its accent- and case-blind prefix search and the
// rights, the length of a stay, and the periods of absence, authorisation
// and training with their checks. On SQLite, and on PostgreSQL when a test
// server is named.
#include "support/testdb.h"

#include "demo/demo.h"
#include "shell/refusal.h"
#include "shell/rights.h"
#include "shell/sharedvalues.h"
#include "shell/users.h"
#include "staff/authorisationform.h"
#include "staff/personnel.h"
#include "store/errors.h"
#include "store/store.h"
#include "tracking/absences.h"

#include <QSqlQuery>
#include <QtTest>

using namespace calvenor;
using namespace calvenor::staff;
using calvenor::test::TestDatabase;
using tracking::PeriodKind;
using tracking::PeriodRecord;

namespace {

const QDate kToday(2025, 10, 6);

// Passes a narrow literal through Store::q after reading it as UTF-8, so that a table or column
// name with an accent keeps its characters when it is quoted.
QString q(const char *name)
{
    return Store::q(QString::fromUtf8(name));
}

// Counts the rows of a table whose given column equals the code. Both names are quoted and the
// code is bound as a parameter. The deletion test uses it for each table, both for the deleted
// person and for a witness.
int count(Store &s, const QString &table, const QString &column, qint64 code)
{
    return s.scalar(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE %2 = ?").arg(Store::q(table), Store::q(column)),
                    {code})
        .toInt();
}

// Gives the lowest category key. person() gives every record this category, and the creation test
// hangs its permanence models on the same key, so the models belong to the category of the person
// it creates.
qint64 firstCategory(Store &s)
{
    return s.scalar(QStringLiteral("SELECT MIN(%1) FROM %2").arg(q("Id_categorie"), q("Categorie_personnel"))).toLongLong();
}

// Builds a record in memory without saving it. The contract runs from 2025-09-01 to 2026-08-31
// with a quotité of 0.8. The theoretical hours are 1607 x 0.8 = 1285.6, which matches the annual
// total. The fixed schedule is off.
PersonRecord person(Store &s, const QString &nom, const QString &prenom = QStringLiteral("Anne"),
                    const QDate &debut = QDate(2025, 9, 1), const QDate &fin = QDate(2026, 8, 31))
{
    PersonRecord p;
    p.civilite = QStringLiteral("Mme");
    p.sexe = QStringLiteral("F");
    p.nom = nom;
    p.prenom = prenom;
    p.debut = debut;
    p.fin = fin;
    p.quotite = 0.8;
    p.totalTempsTravailAnnuel = 1607;
    p.totalHeureTheorique = 1285.6f;
    p.categorie = firstCategory(s);
    p.horaireFixe = false;
    return p;
}

// Saves person() through createPerson and returns the key of the new row.
qint64 create(Store &s, const QString &nom, const QString &prenom = QStringLiteral("Anne"),
              const QDate &debut = QDate(2025, 9, 1), const QDate &fin = QDate(2026, 8, 31))
{
    PersonRecord p = person(s, nom, prenom, debut, fin);
    return createPerson(s, p);
}

// Adds four public holidays. The last, 2026-09-07, falls after the default contract ends on
// 2026-08-31, so only three are inside the contract. One of those three has TRAVAIL set to "Non",
// and the expected count of 3 shows that the column does not filter rows out.
void addSchoolHolidays(Store &s)
{
    const QList<std::tuple<QDate, QString, QString>> rows = {
        {QDate(2025, 11, 11), QStringLiteral("Oui"), QStringLiteral("Armistice")},
        {QDate(2025, 12, 25), QStringLiteral("Non"), QStringLiteral("Noël")},
        {QDate(2026, 5, 1), QStringLiteral("Oui"), QStringLiteral("Fête du travail")},
        {QDate(2026, 9, 7), QStringLiteral("Oui"), QStringLiteral("Hors période")},
    };
    for (const auto &[day, travail, description] : rows)
        s.insertRow(QStringLiteral("Jour_ferie"), {QStringLiteral("Date"), QStringLiteral("TRAVAIL"), QStringLiteral("Description")},
                    {day, travail, description});
}

// Keeps the rows in the order listPersons gives them, so each QCOMPARE on the result checks the
// order as well as the set.
QStringList names(const QList<PersonListRow> &rows)
{
    QStringList list;
    for (const PersonListRow &r : rows)
        list << r.nom;
    return list;
}

// The shared values of the run, restored after each test that logs a user in.
struct SharedGuard {
    // The copy is taken when the guard is built, before the test sets a user in the shared values.
    SharedValues saved = shared();
    // The destructor also runs when a failed QCOMPARE returns early, so a logged-in user never
    // leaks into a later test.
    ~SharedGuard() { shared() = saved; }
};

} // namespace

// Each *_data slot fills the table that its same-named test reads with QFETCH, and QtTest runs
// that test once per row. Most tables have an engine column, so each case runs on every engine
// that test::engines() lists.
class TestStaff : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // QtTest calls init before every test function and before each data row, so each case starts
    // with no user logged in.
    void init() { shared() = SharedValues(); }

    void creationMakesHolidaysAndPermanenceDays_data();
    void creationMakesHolidaysAndPermanenceDays();
    void saveRoundTrip_data();
    void saveRoundTrip();
    void saveRefusesBadValues_data();
    void saveRefusesBadValues();
    void deletionTakesEveryRowOfThePerson_data();
    void deletionTakesEveryRowOfThePerson();
    void lastPersonCannotBeDeleted();
    void searchIgnoresAccentsAndCaseAndWildcards_data();
    void searchIgnoresAccentsAndCaseAndWildcards();
    void searchKeepsRightsAndActivity();
    void stayLength_data();
    void stayLength();
    void workingTimeShare_data();
    void workingTimeShare();
    void directCreationValues();
    void periods_data();
    void periods();
    void periodChecks_data();
    void periodChecks();
    void authorisationForm();
};

// ---------------------------------------------------------------------------

void TestStaff::creationMakesHolidaysAndPermanenceDays_data()
{
    QTest::addColumn<int>("engine");
    QTest::addColumn<int>("mode");
    QTest::addColumn<bool>("tenured");
    QTest::addColumn<int>("holidays");
    QTest::addColumn<double>("hours"); // of each holiday row
    // Every case is added once per engine, and the engine name is the prefix of the row name, so
    // failures on different engines can be told apart.
    const QList<Engine> engines = test::engines();
    for (Engine e : engines) {
        const QByteArray name = test::engineName(e).toUtf8();
        // Fixed duration: Quotité x duration; real duration: nothing yet;
        // no hours: rows worth 0. Holidays outside the contract are skipped.
        QTest::newRow((name + " fixed").constData()) << int(e) << 0 << true << 3 << 0.8 * 7;
        // Mode 1 writes no holiday rows, so the expected count is 0.
        QTest::newRow((name + " real").constData()) << int(e) << 1 << true << 0 << 0.0;
        // Mode 2 still writes one row for each of the three holidays in the contract, each worth 0
        // hours.
        QTest::newRow((name + " none").constData()) << int(e) << 2 << true << 3 << 0.0;
        // The mode of non-tenured staff is their own setting.
        QTest::newRow((name + " non-tenured real").constData()) << int(e) << 1 << false << 0 << 0.0;
    }
}

void TestStaff::creationMakesHolidaysAndPermanenceDays()
{
    QFETCH(int, engine);
    QFETCH(int, mode);
    QFETCH(bool, tenured);
    QFETCH(int, holidays);
    QFETCH(double, hours);
    TestDatabase db(test::fetchEngine(engine));
    Store &s = db.store();
    addSchoolHolidays(s);
    // Sets the mode column for the chosen tenure to the row's mode and the other tenure's column
    // to 1, which writes no holidays. Both durations become 7. For example, the tenured "fixed"
    // row sets the tenured column to 0 and the non-tenured one to 1. If creation read the wrong
    // setting, it would find no holidays instead of 3.
    s.exec(QStringLiteral("UPDATE %1 SET %2 = ?, %3 = ?, %4 = 7, %5 = 7")
               .arg(q("Constantes"), q(tenured ? "Duree_temps_travail_jour_ferie" : "Duree_temps_travail_jour_ferie_non_titulaire"),
                    q(tenured ? "Duree_temps_travail_jour_ferie_non_titulaire" : "Duree_temps_travail_jour_ferie"),
                    q("Duree jour ferie"), q("Duree_jour_ferie_non_titulaire")),
           {mode, 1});
    // The category's permanence days: two inside the contract, one after it.
    const qint64 category = firstCategory(s);
    // Takes the lowest permanence type, so the model rows point to a type that exists.
    const qint64 type = s.scalar(QStringLiteral("SELECT MIN(%1) FROM %2").arg(q("Numero type"), q("Type_permanence"))).toLongLong();
    // The third day, 2026-09-02, is after the contract ends, which is why only two days are
    // expected below.
    for (const QDate &day : {QDate(2025, 10, 20), QDate(2026, 7, 8), QDate(2026, 9, 2)})
        s.insertRow(QStringLiteral("Modele_jour_permanence"),
                    {QStringLiteral("Id_categorie_personnel"), QStringLiteral("Jour"), QStringLiteral("Nombres_heures"),
                     QStringLiteral("Commentaire"), QStringLiteral("Id_type_permanence"), QStringLiteral("Debut_matin"),
                     QStringLiteral("Fin_matin")},
                    {category, day, 6.5, QStringLiteral("Inventaire"), type, QTime(8, 0), QTime(12, 0)});

    PersonRecord p = person(s, QStringLiteral("Lefèvre"));
    p.titulaire = tenured;
    // createPerson writes the new key into p as well as returning it, and the next line checks
    // that the two agree.
    const qint64 code = createPerson(s, p);
    QCOMPARE(p.code, code);

    QSqlQuery h = s.select(QStringLiteral("SELECT %1, %2 FROM %3 WHERE %4 = ? ORDER BY %1")
                               .arg(q("Date_jour_ferie"), q("Duree"), q("Jour_ferie_personnel"), q("Id_personnel")),
                           {code});
    int n = 0;
    while (h.next()) {
        ++n;
        QVERIFY(Store::date(h.value(0)) <= p.fin);
        // Compared within 1e-4 rather than exactly, since the expected 0.8 x 7 = 5.6 is computed
        // here in double.
        QVERIFY(qAbs(Store::number(h.value(1)) - hours) < 1e-4);
    }
    QCOMPARE(n, holidays);

    // The model columns (Nombres_heures, Id_type_permanence) are read back under other names in
    // Jours_travailles, which is keyed by "Code personnel". The checks below therefore show how
    // creation copies each field across.
    QSqlQuery d = s.select(QStringLiteral("SELECT %1, %2, %3, %4, %5 FROM %6 WHERE %7 = ? ORDER BY %1")
                               .arg(q("Jour"), q("nombre heures"), q("Commentaire"), q("Type permanence"), q("Debut_matin"),
                                    q("Jours_travailles"), q("Code personnel")),
                           {code});
    QVERIFY(d.next());
    QCOMPARE(Store::date(d.value(0)), QDate(2025, 10, 20));
    // 6.5 is exact in single precision, so an exact float comparison holds.
    QCOMPARE(Store::single(d.value(1)), 6.5f);
    QCOMPARE(Store::text(d.value(2)), QStringLiteral("Inventaire"));
    QCOMPARE(d.value(3).toLongLong(), type);
    QCOMPARE(Store::time(d.value(4)), QTime(8, 0));
    QVERIFY(d.next());
    QCOMPARE(Store::date(d.value(0)), QDate(2026, 7, 8));
    // No third row: the model day after the contract end was not copied.
    QVERIFY(!d.next());
}

void TestStaff::saveRoundTrip_data()
{
    // Adds the engine column with one row per engine, for a test that needs no other data.
    test::addEngineRows();
}

void TestStaff::saveRoundTrip()
{
    QFETCH(int, engine);
    TestDatabase db(test::fetchEngine(engine));
    Store &s = db.store();
    s.insert(QStringLiteral("Grade"), {QString::fromUtf8("Libellé emploi")}, {QStringLiteral("Adjoint technique")},
             QStringLiteral("Code grade"));
    // This grade is the only one in the fresh database, so first() is the grade just inserted.
    const qint64 grade = grades(s).first().key;
    const qint64 code = create(s, QStringLiteral("Martin"));
    // A Saturday and a Monday activity of the fixed weekly planning.
    for (int day : {1, 6})
        s.insert(QStringLiteral("Planning_hebdo"),
                 {QStringLiteral("Code personnel"), QStringLiteral("Jour semaine"), QStringLiteral("Heure debut"),
                  QStringLiteral("Heure fin"), QStringLiteral("Duree")},
                 {code, day, QTime(8, 0), QTime(12, 0), 4.0}, QStringLiteral("Numero planning_hebdo"));

    PersonRecord p = *readPerson(s, code);
    p.civilite = QStringLiteral("M.");
    // The sex is derived from the civility. "M." gives "M", as checked on the record read back.
    p.sexe = sexOfCivility(p.civilite);
    p.nom = QStringLiteral("D'Artagnan");
    p.prenom = QStringLiteral("Jean-Noël");
    // 29 February 1980 is a valid leap-year date and must survive the round trip.
    p.dateNaissance = QDate(1980, 2, 29);
    p.adresse1 = QStringLiteral("3, rue de l'Église");
    p.listeRouge = true;
    p.situationFamiliale = QStringLiteral("Pacsé(e)");
    p.employeur = QStringLiteral("Région");
    p.grade = grade;
    p.numen = QStringLiteral("12 ABC 345");
    p.titulaire = false;
    p.quotite = 0.75;
    p.dureeJourContractuel = 7.5f;
    p.nbreJourCongeMois = 2.25f;
    p.totalHeureTheorique = 1100.5f;
    p.travailleSamedi = false;
    p.travailNuit = true;
    // A negative free-hours value is accepted and stored as it is, unlike the leave days per
    // month, which the save refuses when negative.
    p.heureLibre = -0.5f;
    p.libelleLibre = QStringLiteral("Réunions");
    p.visiteMedicale = QDate(2025, 3, 14);
    // An invalid date is saved as empty and comes back invalid, as checked further down.
    p.dateEntreeEtablissement = QDate();
    const QList<Child> kids{{QStringLiteral("Léa"), QDate(2010, 5, 2)}, {QStringLiteral("Tom"), QDate()}};
    // The duration and its text are left empty here. The save computes them, and the values read
    // back are 800 days and "2 ans 2 mois 10 jours ".
    const QList<HistoryEntry> stays{{QStringLiteral("Collège Jean Moulin"), QStringLiteral("Lyon"), QDate(2018, 9, 1),
                                     QDate(2020, 11, 9), std::nullopt, QString()}};
    savePerson(s, p, kids, stays);

    const PersonRecord back = *readPerson(s, code);
    QCOMPARE(back.nom, p.nom);
    QCOMPARE(back.prenom, p.prenom);
    QCOMPARE(back.sexe, QStringLiteral("M"));
    QCOMPARE(back.dateNaissance, p.dateNaissance);
    QCOMPARE(back.adresse1, p.adresse1);
    QVERIFY(back.listeRouge);
    QCOMPARE(back.situationFamiliale, p.situationFamiliale);
    QCOMPARE(back.employeur, QStringLiteral("Région"));
    QCOMPARE(back.grade, std::optional<qint64>(grade));
    QCOMPARE(back.numen, p.numen);
    QVERIFY(!back.titulaire);
    // The share is checked through its text form, which uses a decimal comma, rather than as a
    // double that may not come back exactly 0.75.
    QCOMPARE(shareText(back.quotite), QStringLiteral("0,75"));
    QCOMPARE(back.dureeJourContractuel, 7.5f);
    QCOMPARE(back.nbreJourCongeMois, 2.25f);
    QCOMPARE(back.totalHeureTheorique, 1100.5f);
    QVERIFY(!back.travailleSamedi);
    QVERIFY(back.travailNuit);
    QCOMPARE(back.heureLibre, -0.5f);
    QCOMPARE(back.libelleLibre, p.libelleLibre);
    QCOMPARE(back.visiteMedicale, p.visiteMedicale);
    QVERIFY(!back.dateEntreeEtablissement.isValid());
    // The save also sets the Temp column, which reads "A" for this record.
    QCOMPARE(Store::text(s.scalar(QStringLiteral("SELECT %1 FROM %2 WHERE %3 = ?").arg(q("Temp"), q("Personnel"), q("Code personnel")),
                                  {code})),
             QStringLiteral("A"));

    const QList<Child> kidsBack = readChildren(s, code);
    QCOMPARE(kidsBack.size(), 2);
    QCOMPARE(kidsBack[0].prenom, QStringLiteral("Léa")); // by date of birth, the unknown one last
    QCOMPARE(kidsBack[0].dateNaissance, QDate(2010, 5, 2));
    QVERIFY(!kidsBack[1].dateNaissance.isValid());
    const QList<HistoryEntry> staysBack = readHistory(s, code);
    QCOMPARE(staysBack.size(), 1);
    // 800 days from 2018-09-01 to 2020-11-09. The text does not count calendar months. It splits
    // the days into 365-day years and 30-day months: 800 - 730 = 70, and 70 - 60 = 10.
    QCOMPARE(staysBack[0].duree, std::optional<int>(800));
    QCOMPARE(staysBack[0].dureeTexte, QStringLiteral("2 ans 2 mois 10 jours "));

    // No more Saturday work: the Saturday activity goes, the Monday one stays.
    QCOMPARE(count(s, QStringLiteral("Planning_hebdo"), QStringLiteral("Code personnel"), code), 1);

    // A second save replaces the lists rather than adding to them.
    savePerson(s, back, {}, stays);
    // The empty child list removes both children, and the same single stay is kept rather than
    // doubled.
    QCOMPARE(readChildren(s, code).size(), 0);
    QCOMPARE(readHistory(s, code).size(), 1);
}

void TestStaff::saveRefusesBadValues_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("message");
    // The name is set to blanks only, so a name that is empty after trimming is refused.
    QTest::newRow("name") << "nom" << "Le nom ne peut pas être vide !";
    QTest::newRow("first name") << "prenom" << "Le prénom ne peut pas être vide !";
    QTest::newRow("share low") << "share0.4" << "La quotité doit être comprise entre 0,5 et 1.";
    QTest::newRow("share high") << "share1.2" << "La quotité doit être comprise entre 0,5 et 1.";
    QTest::newRow("share unreadable") << "share-1" << "La quotité doit être comprise entre 0,5 et 1.";
    QTest::newRow("leave") << "leave" << "Le nombre de jours de congé par mois doit être un nombre positif ou nul.";
    // The contract end is set one day before its start.
    QTest::newRow("contract") << "contract"
                              << "La date de fin de la période de calcul ne peut pas être antérieure à la date de début !";
    QTest::newRow("history") << "history"
                             << "Dans les établissements fréquentés, une date de fin ne peut pas être antérieure à la date de début !";
}

void TestStaff::saveRefusesBadValues()
{
    QFETCH(QString, field);
    QFETCH(QString, message);
    // The checks happen before anything is written, so one engine is enough here.
    TestDatabase db(Engine::SQLite);
    Store &s = db.store();
    const qint64 code = create(s, QStringLiteral("Martin"));
    PersonRecord p = *readPerson(s, code);
    // The record as stored, kept before any field is spoiled, for the check at the end.
    const PersonRecord stored = p;
    QList<HistoryEntry> stays;
    // Each row spoils exactly one thing. The last branch spoils none of the record's fields and
    // adds instead a stay that ends one day before it starts.
    if (field == QLatin1String("nom"))
        p.nom = QStringLiteral("  ");
    else if (field == QLatin1String("prenom"))
        p.prenom.clear();
    else if (field.startsWith(QLatin1String("share")))
        p.quotite = field.mid(5).toDouble();
    else if (field == QLatin1String("leave"))
        p.nbreJourCongeMois = -1;
    else if (field == QLatin1String("contract"))
        p.fin = p.debut.addDays(-1);
    else
        stays.append({QStringLiteral("Lycée"), QString(), QDate(2020, 1, 2), QDate(2020, 1, 1), std::nullopt, QString()});
    // The city changes on every row, so any write that happened before the refusal would show in
    // the final check.
    p.ville = QStringLiteral("Changée");
    try {
        savePerson(s, p, {}, stays);
        // Reached only when the save did not throw.
        QFAIL("the record was saved");
    } catch (const Refusal &r) {
        // A refused person save uses the title "Attention", while a refused period uses "Erreur".
        QCOMPARE(r.title(), QStringLiteral("Attention"));
        QCOMPARE(r.message(), message);
    }
    QCOMPARE(readPerson(s, code)->ville, stored.ville); // nothing written
}

void TestStaff::deletionTakesEveryRowOfThePerson_data()
{
    test::addEngineRows();
}

void TestStaff::deletionTakesEveryRowOfThePerson()
{
    QFETCH(int, engine);
    TestDatabase db(test::fetchEngine(engine));
    Store &s = db.store();
    // The test only needs at least six persons afterwards, as the next check requires.
    demo::generateDemoSchool(s, {6, 3, kToday});
    const QList<PersonListRow> staff = visiblePersons(s);
    QVERIFY(staff.size() >= 6);
    // The first visible person is deleted and the last one serves as a witness whose rows must
    // stay untouched.
    const qint64 code = staff.first().code;
    const qint64 other = staff.last().code;

    // What the demonstration does not give: children, history, a fixed
    // weekly planning and a week of actual hours.
    savePerson(s, *readPerson(s, code), {{QStringLiteral("Léa"), QDate(2012, 1, 1)}},
               {{QStringLiteral("Lycée"), QStringLiteral("Nantes"), QDate(2019, 9, 1), QDate(2021, 8, 31), std::nullopt, QString()}});
    // A fixed weekly planning row for day 2, three hours long.
    s.insert(QStringLiteral("Planning_hebdo"), {QStringLiteral("Code personnel"), QStringLiteral("Jour semaine"), QStringLiteral("Duree")},
             {code, 2, 3.0}, QStringLiteral("Numero planning_hebdo"));
    // One week of actual hours plus a detail row below it. The detail row has no person column, so
    // only the orphan check at the end can show that it went with its week.
    const qint64 week = s.insert(QStringLiteral("Horaire_reel"),
                                 {QStringLiteral("Code personnel"), QStringLiteral("Numero semaine"), QStringLiteral("date_debut")},
                                 {code, 41, QDate(2025, 10, 6)}, QStringLiteral("Numero horaire"));
    s.insert(QStringLiteral("Detail_horaire_reel"), {QStringLiteral("Numero horaire"), QStringLiteral("Duree")}, {week, 7.0},
             QStringLiteral("Numero detail"));
    for (PeriodKind kind : {PeriodKind::Absence, PeriodKind::Authorisation, PeriodKind::Training}) {
        // A key of 0 means a new row, and savePeriod assigns the key.
        PeriodRecord r{0, code, QStringLiteral("Stage"), QDateTime(QDate(2025, 11, 3), QTime(8, 0)),
                       QDateTime(QDate(2025, 11, 3), QTime(12, 0)), QString(), QString()};
        tracking::savePeriod(s, kind, r);
    }

    // Each table that holds rows of a person, with its person column. Some tables use Id_personnel
    // and others Code personnel.
    const QList<QPair<QString, QString>> tables = {
        {QStringLiteral("Planning_hebdo"), QStringLiteral("Code personnel")},
        {QStringLiteral("Horaire annuel"), QStringLiteral("Code personnel")},
        {QStringLiteral("Semaine_modifie"), QStringLiteral("Id_personnel")},
        {QStringLiteral("Jour_ferie_personnel"), QStringLiteral("Id_personnel")},
        {QStringLiteral("Vacance_personnel"), QStringLiteral("Id_personnel")},
        {QStringLiteral("Jours_travailles"), QStringLiteral("Code personnel")},
        {QStringLiteral("Astreintes"), QStringLiteral("Id_personnel")},
        {QStringLiteral("Absences"), QStringLiteral("Code personnel")},
        {QStringLiteral("Autorisation_absence"), QStringLiteral("Code personnel")},
        {QStringLiteral("Formation"), QStringLiteral("Code personnel")},
        {QStringLiteral("Enfants"), QStringLiteral("Code personnel")},
        {QStringLiteral("Historique"), QStringLiteral("Code personnel")},
        {QStringLiteral("Horaire_reel"), QStringLiteral("Code personnel")},
    };
    // The witness's counts before the deletion. After it they must be the same, which shows the
    // deletion was limited to one person.
    QMap<QString, int> othersBefore;
    for (const auto &[table, column] : tables) {
        othersBefore[table] = count(s, table, column, other);
    }
    // Both tables already hold rows for the person, so the zero counts after the deletion show
    // rows were removed, not that there were none.
    QVERIFY(count(s, QStringLiteral("Horaire annuel"), QStringLiteral("Code personnel"), code) > 0);
    QVERIFY(count(s, QStringLiteral("Jour_ferie_personnel"), QStringLiteral("Id_personnel"), code) > 0);

    deletePerson(s, code);
    // After the deletion, reading the person gives nothing.
    QVERIFY(!readPerson(s, code));
    for (const auto &[table, column] : tables) {
        // QVERIFY2 puts the table name in the failure message.
        QVERIFY2(count(s, table, column, code) == 0, qPrintable(table));
        QVERIFY2(count(s, table, column, other) == othersBefore[table], qPrintable(table));
    }
    // Nothing is left hanging below the deleted weeks either.
    for (const auto &[child, parent, key] :
         {std::tuple{"Detail_semaine_modifie", "Semaine_modifie", "Id_semaine_modifie"},
          std::tuple{"Detail_horaire_reel", "Horaire_reel", "Numero horaire"}}) {
        // Counts child rows whose key matches no parent row. It must be zero for both kinds of
        // week detail.
        QCOMPARE(s.scalar(QStringLiteral("SELECT COUNT(*) FROM %1 c WHERE NOT EXISTS (SELECT 1 FROM %2 p WHERE p.%3 = c.%3)")
                              .arg(q(child), q(parent), q(key)))
                     .toInt(),
                 0);
    }
}

void TestStaff::lastPersonCannotBeDeleted()
{
    TestDatabase db(Engine::SQLite);
    Store &s = db.store();
    // Contracts long ended still count.
    const qint64 a = create(s, QStringLiteral("Ancien"), QStringLiteral("Paul"), QDate(2010, 9, 1), QDate(2011, 8, 31));
    const qint64 b = create(s, QStringLiteral("Actuel"));
    // This deletion succeeds because another person is still left.
    deletePerson(s, b);
    try {
        // With a as the only person left, the deletion must throw.
        deletePerson(s, a);
        QFAIL("the last person was deleted");
    } catch (const Refusal &r) {
        QCOMPARE(r.title(), QStringLiteral("Suppression de personne"));
        QVERIFY(r.message().startsWith(QStringLiteral("Vous ne pouvez pas supprimer cette personne, car c'est la dernière")));
    }
    // The refusal removed nothing, so the single person is still there.
    QCOMPARE(personCount(s), 1);
}

// ---------------------------------------------------------------------------

void TestStaff::searchIgnoresAccentsAndCaseAndWildcards_data()
{
    QTest::addColumn<int>("engine");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("found");
    for (Engine e : test::engines()) {
        const QByteArray n = test::engineName(e).toUtf8();
        // Without accents "lefevre" matches "Lefèvre" but not "LEFEBVRE", whose fifth letter is b.
        QTest::newRow((n + " accents").constData()) << int(e) << "lefevre" << QStringList{"Lefèvre"};
        QTest::newRow((n + " accented text").constData()) << int(e) << "LEFÈV" << QStringList{"Lefèvre"};
        // The expected order is part of the result: "lefebvre" comes before "lefevre" because b
        // comes before v.
        QTest::newRow((n + " prefix").constData()) << int(e) << "lef" << QStringList{"LEFEBVRE", "Lefèvre"};
        // A match counts only at the start of the name.
        QTest::newRow((n + " inside is not a start").constData()) << int(e) << "fevre" << QStringList{};
        QTest::newRow((n + " apostrophe").constData()) << int(e) << "d'al" << QStringList{"d'Almeida"};
        // A straight apostrophe in the text matches the typographic ’ in the name.
        QTest::newRow((n + " typographic apostrophe").constData()) << int(e) << "o'n" << QStringList{"O’Neil"};
        // "_" is matched as itself, not as a one-character wildcard, so "Dupont" is not found.
        QTest::newRow((n + " underscore is a letter").constData()) << int(e) << "du_" << QStringList{"Du_pont"};
        // "%" is matched as itself, so "Martinez" is not found.
        QTest::newRow((n + " percent is a letter").constData()) << int(e) << "martin%" << QStringList{"Martin%"};
        QTest::newRow((n + " lone percent").constData()) << int(e) << "%" << QStringList{};
        // A lone backslash finds no one and raises no error.
        QTest::newRow((n + " backslash").constData()) << int(e) << "\\" << QStringList{};
        // "œ" is matched as "oe".
        QTest::newRow((n + " ligature").constData()) << int(e) << "coeur" << QStringList{"Cœur"};
        // Blanks around the text are dropped before matching.
        QTest::newRow((n + " blanks around").constData()) << int(e) << "  dupont " << QStringList{"Dupont"};
        // An empty text lists all nine people, in the order checked here.
        QTest::newRow((n + " everybody").constData()) << int(e) << ""
                                        << QStringList{"Cœur", "d'Almeida", "Du_pont", "Dupont", "LEFEBVRE",
                                                       "Lefèvre", "Martin%", "Martinez", "O’Neil"};
    }
}

void TestStaff::searchIgnoresAccentsAndCaseAndWildcards()
{
    QFETCH(int, engine);
    QFETCH(QString, text);
    QFETCH(QStringList, found);
    TestDatabase db(test::fetchEngine(engine));
    Store &s = db.store();
    // The nine names cover accents, case, both kinds of apostrophe, the characters "_" and "%",
    // and a ligature, each on a fresh database per row.
    for (const char *nom : {"Lefèvre", "LEFEBVRE", "d'Almeida", "O’Neil", "Du_pont", "Dupont", "Martin%", "Martinez", "Cœur"})
        create(s, QString::fromUtf8(nom));
    PersonListOptions options;
    options.startOfName = text;
    // The date is fixed so that whether a contract is still running does not depend on when the
    // test runs.
    options.today = kToday;
    QCOMPARE(names(listPersons(s, options)), found);
}

void TestStaff::searchKeepsRightsAndActivity()
{
    // The test logs a user in by changing the shared values, and the guard puts them back at the
    // end.
    SharedGuard guard;
    TestDatabase db(Engine::SQLite);
    Store &s = db.store();
    const QList<Choice> cats = categories(s);
    // The fresh database must offer at least three categories, one for each person made below.
    QVERIFY(cats.size() >= 3);
    auto make = [&](const QString &nom, qint64 category, const QDate &fin) {
        PersonRecord p = person(s, nom, QStringLiteral("X"), QDate(2025, 9, 1), fin);
        p.categorie = category;
        return createPerson(s, p);
    };
    make(QStringLiteral("Aucun"), cats[0].key, QDate(2026, 8, 31));
    make(QStringLiteral("Lecteur"), cats[1].key, QDate(2026, 8, 31));
    // This contract ended the day before kToday, so the person is inactive.
    make(QStringLiteral("Parti"), cats[2].key, kToday.addDays(-1));
    {
        // A contract without an end never stops.
        PersonRecord open = person(s, QStringLiteral("Sans fin"), QStringLiteral("X"), QDate(2025, 9, 1), QDate());
        // The open-ended person is in the third category, the one the user will be able to write.
        open.categorie = cats[2].key;
        createPerson(s, open);
    }

    PersonListOptions options;
    options.today = kToday;
    // With inactive people hidden, "Parti" goes, while the contract with no end stays listed.
    options.showInactive = false;
    QCOMPARE(names(listPersons(s, options)), (QStringList{"Aucun", "Lecteur", "Sans fin"}));
    options.showInactive = true;
    QCOMPARE(names(listPersons(s, options)).size(), 4);

    // A standard user who logged in: "Aucun" hides, "Lecture" shows.
    const qint64 user = users::createUser(s, QStringLiteral("Agent"), QStringLiteral("pw"), rightStandardUser);
    users::setUserRight(s, user, cats[1].key, QStringLiteral("Lecture"));
    users::setUserRight(s, user, cats[2].key, QStringLiteral("Ecriture"));
    // Setting the user's code and right in the shared values is what a login amounts to for
    // listPersons and visiblePersons.
    shared().Code_utilisateur = user;
    shared().Droit_utilisateur = rightStandardUser;
    // showInactive is still true, so the inactive "Parti" is listed because its category is
    // readable.
    QCOMPARE(names(listPersons(s, options)), (QStringList{"Lecteur", "Parti", "Sans fin"}));
    QCOMPARE(names(visiblePersons(s)), (QStringList{"Lecteur", "Parti", "Sans fin"}));
    // Only the category with "Ecriture" is writable, and "Lecture" is not enough.
    const QList<Choice> writable = writableCategories(s);
    QCOMPARE(writable.size(), 1);
    QCOMPARE(writable[0].key, cats[2].key);
    // The first category a direct creation proposes is one the user may change.
    QCOMPARE(staff::directCreationValues(s, 2025).categorie, std::optional<qint64>(cats[2].key));

    // With every right set to "Aucun", the user sees no one and may write in no category.
    users::setUserRight(s, user, cats[1].key, QStringLiteral("Aucun"));
    users::setUserRight(s, user, cats[2].key, QStringLiteral("Aucun"));
    QVERIFY(listPersons(s, options).isEmpty());
    QVERIFY(writableCategories(s).isEmpty());
}

void TestStaff::stayLength_data()
{
    QTest::addColumn<QDate>("debut");
    QTest::addColumn<QDate>("fin");
    QTest::addColumn<int>("days");
    QTest::addColumn<QString>("text");
    // The days split into 365-day years, then 30-day months, then days: 800 = 2 x 365 + 2 x 30 +
    // 10. A part that is zero is left out, and each part ends with a space.
    QTest::newRow("800 days") << QDate(2018, 9, 1) << QDate(2020, 11, 9) << 800 << "2 ans 2 mois 10 jours ";
    QTest::newRow("one year") << QDate(2021, 1, 1) << QDate(2022, 1, 1) << 365 << "1 ans ";
    // 31 days gives 0 years, then one 30-day month and 1 day left over, so "1 mois 1 jours ".
    QTest::newRow("month and a day") << QDate(2021, 1, 1) << QDate(2021, 2, 1) << 31 << "1 mois 1 jours ";
    // Zero days gives an empty text, not "0 jours".
    QTest::newRow("same day") << QDate(2021, 1, 1) << QDate(2021, 1, 1) << 0 << "";
    // A missing end gives no length at all. The -1 in this column is the marker the test checks
    // for that.
    QTest::newRow("no end") << QDate(2021, 1, 1) << QDate() << -1 << "";
}

void TestStaff::stayLength()
{
    QFETCH(QDate, debut);
    QFETCH(QDate, fin);
    QFETCH(int, days);
    QFETCH(QString, text);
    // Returns a value only when the end date is valid. The days and the text are checked together.
    const auto length = staff::stayLength(debut, fin);
    QCOMPARE(length.has_value(), days >= 0);
    if (length) {
        QCOMPARE(length->days, days);
        QCOMPARE(length->text, text);
    }
}

void TestStaff::workingTimeShare_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<double>("value");
    QTest::addColumn<QString>("shown");
    QTest::newRow("comma") << "0,8" << 0.8 << "0,8";
    // A full stop is read as a decimal separator too, and the share is shown back with a comma.
    QTest::newRow("full stop") << "0.75" << 0.75 << "0,75";
    // Blanks around the number are ignored, and a whole share is shown without decimals.
    QTest::newRow("one") << " 1 " << 1.0 << "1";
    // The double value of 0.8f written with 17 digits, which is not exactly 0.8. The text form
    // still shows "0,8".
    QTest::newRow("single precision") << QString::number(double(0.8f), 'g', 17) << double(0.8f) << "0,8";
    // Text that is not a number is refused. The -1 here only marks a row that is expected to fail.
    QTest::newRow("not a number") << "huit" << -1.0 << "";
}

void TestStaff::workingTimeShare()
{
    QFETCH(QString, typed);
    QFETCH(double, value);
    QFETCH(QString, shown);
    const auto read = readShare(typed);
    QCOMPARE(read.has_value(), value >= 0);
    if (read) {
        // Compared within 1e-9 because the single-precision row is typed with more digits than
        // 0.8.
        QVERIFY(qAbs(*read - value) < 1e-9);
        QCOMPARE(shareText(*read), shown);
    }
}

void TestStaff::directCreationValues()
{
    TestDatabase db(Engine::SQLite);
    Store &s = db.store();
    // Technicien is inserted before Adjoint, so the grade picked below shows that the order is by
    // name and not by insertion.
    s.insert(QStringLiteral("Grade"), {QString::fromUtf8("Libellé emploi")}, {QStringLiteral("Technicien")}, QStringLiteral("Code grade"));
    s.insert(QStringLiteral("Grade"), {QString::fromUtf8("Libellé emploi")}, {QStringLiteral("Adjoint")}, QStringLiteral("Code grade"));
    // The annual duration of 1600 becomes both the annual total and the theoretical hours of a
    // direct creation. The Saturday setting and the free hours and label are what blankPerson
    // reads back.
    s.exec(QStringLiteral("UPDATE %1 SET %2 = 1600, %3 = ?, %4 = 2.5, %5 = ?").arg(q("Constantes"), q("Duree_annuel"), q("Samedi_travaille"), q("Heure libre"), q("Libelle libre")),
           {false, QStringLiteral("Réunions")});
    // For the year 2025, the contract runs from 1 September 2025 to 31 August 2026.
    const CreationValues c = staff::directCreationValues(s, 2025);
    QCOMPARE(c.civilite, QStringLiteral("M."));
    // The name defaults to a single blank rather than an empty text.
    QCOMPARE(c.nom, QStringLiteral(" "));
    QVERIFY(c.titulaire);
    QCOMPARE(c.totalTempsTravailAnnuel, 1600.0f);
    QCOMPARE(c.totalHeureTheorique, 1600.0f);
    QCOMPARE(c.debut, QDate(2025, 9, 1));
    QCOMPARE(c.fin, QDate(2026, 8, 31));
    QCOMPARE(grades(s).value(0).name, QStringLiteral("Adjoint")); // ranks by name
    QCOMPARE(c.grade, std::optional<qint64>(grades(s).value(0).key));
    QVERIFY(!c.fromWizard);

    // Combines the creation values with the settings loaded from the store. The Saturday flag and
    // the free hours and label come from the settings written above, and the sex comes from the
    // civility "M.".
    const PersonRecord blank = blankPerson(c, StaffSettings::load(s));
    QVERIFY(!blank.travailleSamedi);
    QVERIFY(!blank.astreinte);
    QVERIFY(blank.horaireFixe);
    QCOMPARE(blank.heureLibre, 2.5f);
    QCOMPARE(blank.libelleLibre, QStringLiteral("Réunions"));
    QCOMPARE(blank.sexe, QStringLiteral("M"));
    // "Mlle" maps to "F", like "Mme" does in person().
    QCOMPARE(sexOfCivility(QStringLiteral("Mlle")), QStringLiteral("F"));
}

// ---------------------------------------------------------------------------

void TestStaff::periods_data()
{
    test::addEngineRows();
}

// The same sequence runs for each kind of period on each engine: save two, list them, correct one,
// then delete it.
void TestStaff::periods()
{
    QFETCH(int, engine);
    TestDatabase db(test::fetchEngine(engine));
    Store &s = db.store();
    const qint64 code = create(s, QStringLiteral("Martin"));
    for (PeriodKind kind : {PeriodKind::Absence, PeriodKind::Authorisation, PeriodKind::Training}) {
        PeriodRecord older{0, code, QStringLiteral("Enfant malade"), QDateTime(QDate(2025, 10, 1), QTime(8, 0)),
                           QDateTime(QDate(2025, 10, 1), QTime(18, 0)), QStringLiteral("L'école a appelé"),
                           QStringLiteral("Avec récupération")};
        // The newer row copies the older one's notes and status and changes only its dates and
        // type.
        PeriodRecord newer = older;
        newer.debut = QDateTime(QDate(2025, 11, 3), QTime(0, 0));
        newer.fin = QDateTime(QDate(2025, 11, 4), QTime(23, 59));
        newer.type = QStringLiteral("Garde d'enfant");
        // savePeriod writes the new key into the record, and the next check relies on that.
        tracking::savePeriod(s, kind, older);
        tracking::savePeriod(s, kind, newer);
        // Keys rise in save order.
        QVERIFY(older.key > 0 && newer.key > older.key);

        QList<PeriodRecord> list = tracking::listPeriods(s, kind, code);
        QCOMPARE(list.size(), 2);
        QCOMPARE(list[0].key, newer.key); // the latest first
        QCOMPARE(list[0].type, QStringLiteral("Garde d'enfant"));
        QCOMPARE(list[0].fin, newer.fin);
        QCOMPARE(list[1].text, QStringLiteral("L'école a appelé"));
        // A training has no status: it is saved empty even though the record carries one.
        QCOMPARE(list[1].statut, kind == PeriodKind::Training ? QString() : QStringLiteral("Avec récupération"));

        // A correction rewrites the row in place.
        older.type = QStringLiteral("Rendez-vous");
        older.statut = QStringLiteral("Refusé");
        // The record's key is no longer 0, so this save updates that row and does not add a new
        // one.
        tracking::savePeriod(s, kind, older);
        const PeriodRecord back = *tracking::readPeriod(s, kind, older.key);
        QCOMPARE(back.type, QStringLiteral("Rendez-vous"));
        // The correction keeps the person of the row.
        QCOMPARE(back.person, code);
        QCOMPARE(back.statut, kind == PeriodKind::Training ? QString() : QStringLiteral("Refusé"));

        tracking::deletePeriod(s, kind, older.key);
        QVERIFY(!tracking::readPeriod(s, kind, older.key));
        // Only the newer row is left.
        QCOMPARE(tracking::listPeriods(s, kind, code).size(), 1);
    }
    // The note of an absence is `Notes`, that of an authorisation `Motif`.
    QCOMPARE(Store::text(s.scalar(QStringLiteral("SELECT %1 FROM %2").arg(q("Notes"), q("Absences")))),
             QStringLiteral("L'école a appelé"));
    // Each table now holds only the newer row, which copied the older one's note, so a plain
    // single-value select reads that note.
    QCOMPARE(Store::text(s.scalar(QStringLiteral("SELECT %1 FROM %2").arg(q("Motif"), q("Autorisation_absence")))),
             QStringLiteral("L'école a appelé"));
}

void TestStaff::periodChecks_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QDateTime>("debut");
    QTest::addColumn<QDateTime>("fin");
    QTest::addColumn<QString>("type");
    QTest::addColumn<QString>("message"); // empty: accepted
    const QDateTime nine(QDate(2025, 10, 6), QTime(9, 0));
    const QDateTime eight(QDate(2025, 10, 6), QTime(8, 0));
    const QDateTime dayBefore(QDate(2025, 10, 5), QTime(18, 0));
    // The same message serves two rows, one of which also lacks a type.
    const QString trainingDate = QStringLiteral("La date de fin de formation ne peut pas être antérieure à la date de début !");
    QTest::newRow("training day before") << int(PeriodKind::Training) << nine << dayBefore << "Sécurité" << trainingDate;
    // Training compares dates only: an end at an earlier time on the same day is accepted.
    QTest::newRow("training earlier time same day") << int(PeriodKind::Training) << nine << eight << "Sécurité" << "";
    // A type that is only blanks counts as empty.
    QTest::newRow("training without type") << int(PeriodKind::Training) << eight << nine << " " << "La rubrique type de formation ne peut pas être vide !";
    // With both the dates and the type wrong, the date message is the one reported.
    QTest::newRow("training date checked first") << int(PeriodKind::Training) << nine << dayBefore << "" << trainingDate;
    // Absences compare the full date and time, so 8:00 after 9:00 on the same day is refused.
    QTest::newRow("absence end before start") << int(PeriodKind::Absence) << nine << eight << "Maladie"
                                              << "La fin de l'absence ne peut pas être antérieure à son début !";
    // An end equal to the start is accepted.
    QTest::newRow("absence same moment") << int(PeriodKind::Absence) << nine << nine << "Maladie" << "";
    // An absence needs no type.
    QTest::newRow("absence without reason") << int(PeriodKind::Absence) << eight << nine << "" << "";
    QTest::newRow("authorisation end before start") << int(PeriodKind::Authorisation) << nine << dayBefore << "Examen"
                                                    << "La fin de l'autorisation d'absence ne peut pas être antérieure à son début !";
}

void TestStaff::periodChecks()
{
    QFETCH(int, kind);
    QFETCH(QDateTime, debut);
    QFETCH(QDateTime, fin);
    QFETCH(QString, type);
    QFETCH(QString, message);
    TestDatabase db(Engine::SQLite);
    Store &s = db.store();
    const qint64 code = create(s, QStringLiteral("Martin"));
    PeriodRecord p{0, code, type, debut, fin, QStringLiteral(" "), QStringLiteral("Sans récupération")};
    // The check needs no database and gives the same message as the save refusal tested next.
    const auto problem = tracking::checkPeriod(PeriodKind(kind), p);
    QCOMPARE(problem ? problem->message : QString(), message);
    bool refused = false;
    try {
        tracking::savePeriod(s, PeriodKind(kind), p);
    } catch (const Refusal &r) {
        refused = true;
        QCOMPARE(r.title(), QStringLiteral("Erreur"));
        QCOMPARE(r.message(), message);
    }
    // The save throws exactly when the check found a problem.
    QCOMPARE(refused, !message.isEmpty());
    // A refused period leaves no row, and an accepted one leaves exactly one.
    QCOMPARE(tracking::listPeriods(s, PeriodKind(kind), code).size(), refused ? 0 : 1);
}

void TestStaff::authorisationForm()
{
    TestDatabase db(Engine::SQLite);
    Store &s = db.store();
    // Sets the establishment's name, town, head's grade and head's name, which the form reads.
    s.exec(QStringLiteral("UPDATE %1 SET %2 = ?, %3 = ?, %4 = ?, %5 = ?").arg(q("Etablissement"), q("Libelle"), q("Ville"), q("Grade chef"), q("Nom chef")),
           {QStringLiteral("Lycée Jean Jaurès"), QStringLiteral("Montreuil"), QStringLiteral("Proviseur"), QStringLiteral("M. Durand")});
    // The person is created with no grade, so the job title on the form falls back to a blank.
    const qint64 code = create(s, QStringLiteral("Lefèvre"), QStringLiteral("Anne"));
    PeriodRecord a{0, code, QStringLiteral("Examen"), QDateTime(QDate(2025, 10, 6), QTime(8, 0)),
                   QDateTime(QDate(2025, 10, 7), QTime(17, 30)), QStringLiteral("Concours"), QStringLiteral("Sans récupération")};
    tracking::savePeriod(s, PeriodKind::Authorisation, a);

    // The third argument is the text of the annualised hours, and it appears in both deduction
    // sentences. kToday is the date written after the town.
    const auto form = loadAuthorisationForm(s, a.key, QStringLiteral("1285:36"), QString(), kToday);
    QVERIFY(form);
    QCOMPARE(form->nom, QStringLiteral("Lefèvre"));
    QCOMPARE(form->libelleEmploi, QStringLiteral(" ")); // no rank
    QCOMPARE(form->libelle, QStringLiteral("Lycée Jean Jaurès"));
    // The date is written out in French with a two-digit day, and the text ends with a blank.
    QCOMPARE(form->placeAndDate(), QStringLiteral("Montreuil, le 06 octobre 2025 "));
    // Both ends of the authorisation are written out with the weekday name and the time.
    QCOMPARE(form->periodText(), QStringLiteral("Du lundi 06 octobre 2025 08:00 au mardi 07 octobre 2025 17:30"));
    QCOMPARE(form->deductedText(), QStringLiteral("sera déduite du volume des 1285:36 heures annualisées"));
    QCOMPARE(form->notDeductedText(), QStringLiteral("ne sera pas déduite des 1285:36 heures annualisées"));
    // A key with no row in this database gives no form.
    QVERIFY(!loadAuthorisationForm(s, a.key + 100, QString(), QString(), kToday));
}

// Builds a main that runs TestStaff without a GUI application. The moc file is included because
// the Q_OBJECT class is declared in this source file.
QTEST_GUILESS_MAIN(TestStaff)
#include "test_staff.moc"
