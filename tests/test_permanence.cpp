// The permanence rules: staff categories with the rights of a new one and
// their protected deletions, permanence types, the categories' model days and
// the creation of the persons' days from them, a person's days (hours,
// comment, overwrite, paste, copy from another person), the permanence table,
// the on-call weekends, and the command line. On SQLite, and on PostgreSQL
// when a test server is named.
#include "support/fixtures.h"
#include "support/testdb.h"

#include "permanence/categories.h"
#include "permanence/oncall.h"
#include "permanence/permanencedays.h"
#include "permanence/permanencegrids.h"
#include "permanence/permanencetable.h"
#include "shell/refusal.h"
#include "shell/rights.h"
#include "shell/sharedvalues.h"
#include "shell/users.h"
#include "store/store.h"

#include <QDir>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QSqlQuery>
#include <QtTest>

using namespace calvenor;
using namespace calvenor::permanence;
using calvenor::test::TestDatabase;

namespace {

// Turns a C string into a QString and passes it through Store::q. Every table and column name in
// the SQL of this file goes through it, so names with spaces or accents such as "Numero type" can
// be used.
QString q(const char *name)
{
    return Store::q(QString::fromUtf8(name));
}

// Counts a table's rows. With no condition it counts the whole table; otherwise the condition is
// appended after WHERE and its ? marks take the bound values in order. For example, rows(s,
// "Droit", where, {id}) counts the rights of one category.
int rows(Store &s, const char *table, const QString &where = {}, const QVariantList &bound = {})
{
    QString sql = QStringLiteral("SELECT COUNT(*) FROM %1").arg(q(table));
    if (!where.isEmpty())
        sql += QStringLiteral(" WHERE ") + where;
    return s.scalar(sql, bound).toInt();
}

// Inserts a staff row and returns what Store::insert gives back for the "Code personnel" key. An
// invalid date is stored as NULL, which the tests use for "no contract bound". Every person's
// first name is "Anne", so the table names read "<Nom> Anne".
qint64 person(Store &s, const QString &nom, qint64 category, const QDate &debut, const QDate &fin, bool onCall = false)
{
    return s.insert(QStringLiteral("Personnel"),
                    {QStringLiteral("Nom"), QStringLiteral("Prénom"), QStringLiteral("Id_categorie"), QStringLiteral("Debut"),
                     QStringLiteral("Fin"), QStringLiteral("Astreinte")},
                    {nom, QStringLiteral("Anne"), category, debut.isValid() ? QVariant(debut) : QVariant(),
                     fin.isValid() ? QVariant(fin) : QVariant(), onCall},
                    QStringLiteral("Code personnel"));
}

// Takes the smallest permanence type number. Several tests call this before saving any type, so
// they depend on a new database already holding one.
qint64 firstType(Store &s)
{
    return s.scalar(QStringLiteral("SELECT MIN(%1) FROM %2").arg(q("Numero type"), q("Type_permanence"))).toLongLong();
}

// Builds a day on 08:00-12:00 and 13:30-17:00. Its hours come from dayHours, which gives 4 + 3.5 =
// 7.5; the table totals below (15:00, 22:30) are multiples of that.
DayRecord day(const QDate &d, qint64 type, const QString &comment = {})
{
    DayRecord r;
    r.jour = d;
    r.type = type;
    r.commentaire = comment;
    r.times = {QTime(8, 0), QTime(12, 0), QTime(13, 30), QTime(17, 0)};
    r.heures = dayHours(r.times);
    return r;
}

// Keeps only the dates, in the order readPersonDays returns them. The QList comparisons below
// expect that order to be ascending.
QList<QDate> daysOf(Store &s, qint64 code)
{
    QList<QDate> list;
    for (const DayRecord &d : readPersonDays(s, code))
        list << d.jour;
    return list;
}

// Copies the shared values when built and writes them back when destroyed. A test that logs a user
// in therefore leaves no user or right behind for the next test function.
struct SharedGuard {
    SharedValues saved = shared();
    ~SharedGuard() { shared() = saved; }
};

// Logs a standard user in with the given level on a category.
qint64 logIn(Store &s, qint64 category, const QString &level)
{
    const qint64 user = users::createUser(s, QStringLiteral("Agent"), QStringLiteral("pw"), rightStandardUser);
    users::setUserRight(s, user, category, level);
    // Both shared values are set. The rights checks below show that the level only restricts when
    // Droit_utilisateur is the standard right, not the administrator one.
    shared().Code_utilisateur = user;
    shared().Droit_utilisateur = rightStandardUser;
    return user;
}

// The CLI's exit code, its standard output read as a JSON object (empty when the output is not
// one), and its raw standard error. The code stays -1 only if no result is ever stored.
struct Run {
    int code = -1;
    QJsonObject json;
    QByteArray err;
};

// Runs the executable named by CALVENOR_CLI and waits up to 60 seconds. The exit code and both
// outputs are read whether or not it finished in time.
Run cli(const QStringList &args)
{
    QProcess p;
    p.start(qEnvironmentVariable("CALVENOR_CLI"), args);
    p.waitForFinished(60000);
    return Run{p.exitCode(), QJsonDocument::fromJson(p.readAllStandardOutput()).object(), p.readAllStandardError()};
}

} // namespace

// Each slot whose _data function calls addEngineRows runs once per engine row, so the same checks
// cover SQLite and, when a server is named, PostgreSQL.
class TestPermanence : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // QtTest calls init before each test function and data row. Resetting the shared values makes
    // every row start with no logged-in user.
    void init() { shared() = SharedValues(); }

    void newCategoryGivesEveryUserNoRight_data() { test::addEngineRows(); }
    void newCategoryGivesEveryUserNoRight();
    void protectedDeletions_data() { test::addEngineRows(); }
    void protectedDeletions();
    void dayHoursAndComment_data();
    void dayHoursAndComment();
    void modelDays_data() { test::addEngineRows(); }
    void modelDays();
    void creationFromModels_data() { test::addEngineRows(); }
    void creationFromModels();
    void categoryRights();
    void personDaysOverwrite_data() { test::addEngineRows(); }
    void personDaysOverwrite();
    void copyFromAnotherPerson_data() { test::addEngineRows(); }
    void copyFromAnotherPerson();
    void periods_data();
    void periods();
    void permanenceTable_data() { test::addEngineRows(); }
    void permanenceTable();
    void onCallSaturdays_data();
    void onCallSaturdays();
    void onCallToggleAndCounts_data() { test::addEngineRows(); }
    void onCallToggleAndCounts();
    void commandLine_data() { test::addEngineRows(); }
    void commandLine();
};

void TestPermanence::newCategoryGivesEveryUserNoRight()
{
    QFETCH(int, engine);
    TestDatabase db(test::fetchEngine(engine));
    Store &s = db.store();
    const qint64 a = users::createUser(s, QStringLiteral("Admin"), QStringLiteral("pw"), rightAdministrator);
    const qint64 b = users::createUser(s, QStringLiteral("Agent"), QStringLiteral("pw"), rightStandardUser);

    const qint64 id = saveCategory(s, 0, QStringLiteral("Cuisine d'été"));
    QCOMPARE(readCategory(s, id)->nom, QStringLiteral("Cuisine d'été"));
    const QString where = q("Id_categorie") + QStringLiteral(" = ?");
    // Two users exist, so two right rows for the new category show that one row is written per
    // user.
    QCOMPARE(rows(s, "Droit", where, {id}), 2);
    for (qint64 user : {a, b}) {
        const QVariant level = s.scalar(QStringLiteral("SELECT %1 FROM %2 WHERE %3 = ? AND %4 = ?")
                                            .arg(q("Niveau_droit"), q("Droit"), q("Id_user"), q("Id_categorie")),
                                        {user, id});
        QCOMPARE(level.toString(), QStringLiteral("Aucun"));
    }
    // Renaming keeps the key and the rights.
    QCOMPARE(saveCategory(s, id, QStringLiteral("Cuisine")), id);
    QCOMPARE(readCategory(s, id)->nom, QStringLiteral("Cuisine"));
    QCOMPARE(rows(s, "Droit", where, {id}), 2);

    // Refused, nothing written: an empty name, " Aucune" renamed or taken.
    const int categories = rows(s, "Categorie_personnel");
    // Finds the key of the reserved category by its name. The refusals below must leave that row
    // and the count unchanged.
    const qint64 aucune = s.scalar(QStringLiteral("SELECT %1 FROM %2 WHERE %3 = ?").arg(q("Id_categorie"), q("Categorie_personnel"), q("Nom")),
                                   {noCategoryName})
                              .toLongLong();
    // A name of blanks only counts as empty and is refused.
    QVERIFY_THROWS_EXCEPTION(Refusal, saveCategory(s, 0, QStringLiteral("  ")));
    QVERIFY_THROWS_EXCEPTION(Refusal, saveCategory(s, aucune, QStringLiteral("Autre")));
    QVERIFY_THROWS_EXCEPTION(Refusal, saveCategory(s, 0, noCategoryName));
    QCOMPARE(rows(s, "Categorie_personnel"), categories);
    QCOMPARE(readCategory(s, aucune)->nom, noCategoryName);
}

void TestPermanence::protectedDeletions()
{
    QFETCH(int, engine);
    TestDatabase db(test::fetchEngine(engine));
    Store &s = db.store();
    users::createUser(s, QStringLiteral("Admin"), QStringLiteral("pw"), rightAdministrator);
    // The reserved category is expected first in the list, and the next line checks it by name.
    const qint64 aucune = listCategories(s).first().id;
    QCOMPARE(listCategories(s).first().nom, noCategoryName);
    const qint64 used = saveCategory(s, 0, QStringLiteral("Utilisée"));
    const qint64 free = saveCategory(s, 0, QStringLiteral("Libre"));
    const qint64 code = person(s, QStringLiteral("Martin"), used, {}, {});
    // A type is given as {key, name, description}, and key 0 creates a new one.
    const qint64 modelType = savePermanenceType(s, {0, QStringLiteral("Modèle"), QString()});
    const qint64 dayType = savePermanenceType(s, {0, QStringLiteral("Jour"), QString()});
    const qint64 freeType = savePermanenceType(s, {0, QStringLiteral("Libre"), QStringLiteral("Rien")});
    // The only use of modelType is this model of the free category. Once the category is deleted,
    // that type can be deleted too.
    saveModelDay(s, free, {}, day(QDate(2025, 10, 20), modelType));
    savePersonDay(s, code, day(QDate(2025, 10, 21), dayType));

    // Returns "title | message" of the Refusal thrown by f, or an empty string when f does not
    // refuse. Any other exception goes through to the test.
    auto refusal = [&](const std::function<void()> &f) {
        try {
            f();
        } catch (const Refusal &r) {
            return r.title() + QStringLiteral(" | ") + r.message();
        }
        return QString();
    };
    QCOMPARE(refusal([&] { deleteCategory(s, aucune); }),
             QStringLiteral("Opération non autorisée | Vous ne pouvez pas modifier ou supprimer cette catégorie !"));
    QCOMPARE(refusal([&] { deleteCategory(s, used); }),
             QStringLiteral("Impossible de supprimer | Vous ne pouvez pas supprimer cette catégorie, car elle a déjà été affecté."));
    // The refusals for types count the uses that block the deletion, one model day here and one
    // person day on the next line.
    QVERIFY(refusal([&] { deletePermanenceType(s, modelType); }).contains(QStringLiteral("1 jour modèle d'une catégorie")));
    QVERIFY(refusal([&] { deletePermanenceType(s, dayType); }).contains(QStringLiteral("1 journée de permanence du personnel")));
    // The refused deletions removed nothing.
    QVERIFY(readCategory(s, aucune) && readCategory(s, used));
    QVERIFY(readPermanenceType(s, modelType) && readPermanenceType(s, dayType));

    // A free category goes with its rights and models; a free type goes.
    deleteCategory(s, free);
    QVERIFY(!readCategory(s, free));
    QCOMPARE(rows(s, "Droit", q("Id_categorie") + QStringLiteral(" = ?"), {free}), 0);
    QCOMPARE(rows(s, "Modele_jour_permanence", q("Id_categorie_personnel") + QStringLiteral(" = ?"), {free}), 0);
    deletePermanenceType(s, modelType); // no longer used once its model went
    deletePermanenceType(s, freeType);
    QVERIFY(!readPermanenceType(s, freeType));
    // A new type's description keeps the trailing blank it was always stored with; an update stores it as typed.
    const qint64 t = savePermanenceType(s, {0, QStringLiteral("Nouveau"), QStringLiteral("Garde")});
    QCOMPARE(readPermanenceType(s, t)->commentaire, QStringLiteral("Garde "));
    savePermanenceType(s, {t, QStringLiteral("Nouveau"), QStringLiteral("Garde")});
    QCOMPARE(readPermanenceType(s, t)->commentaire, QStringLiteral("Garde"));
}

void TestPermanence::dayHoursAndComment_data()
{
    QTest::addColumn<QTime>("dm");
    QTest::addColumn<QTime>("fm");
    QTest::addColumn<QTime>("dam");
    QTest::addColumn<QTime>("fam");
    QTest::addColumn<float>("hours");
    QTest::addColumn<QString>("text");
    // The hours per row: 4 + 3.5 = 7.5; 6 + 0 = 6; an end before its start wraps past midnight,
    // 22:00 to 06:00 = 8; two empty halves give 0; 3:45 + 0:15 = 4.
    QTest::newRow("two halves") << QTime(8, 0) << QTime(12, 0) << QTime(13, 30) << QTime(17, 0) << 7.5f << "07:30";
    QTest::newRow("empty afternoon") << QTime(7, 0) << QTime(13, 0) << QTime(14, 0) << QTime(14, 0) << 6.0f << "06:00";
    QTest::newRow("night morning") << QTime(22, 0) << QTime(6, 0) << QTime(14, 0) << QTime(14, 0) << 8.0f << "08:00";
    QTest::newRow("empty day") << QTime(9, 0) << QTime(9, 0) << QTime(14, 0) << QTime(14, 0) << 0.0f << "00:00";
    QTest::newRow("minutes") << QTime(8, 10) << QTime(11, 55) << QTime(13, 5) << QTime(13, 20) << 4.0f << "04:00";
}

void TestPermanence::dayHoursAndComment()
{
    QFETCH(QTime, dm);
    QFETCH(QTime, fm);
    QFETCH(QTime, dam);
    QFETCH(QTime, fam);
    QFETCH(float, hours);
    QFETCH(QString, text);
    // The four times go in the order morning start, morning end, afternoon start, afternoon end,
    // the same order day() fills.
    const float h = dayHours({dm, fm, dam, fam});
    QCOMPARE(h, hours);
    // dayHoursText writes the hours as zero-padded HH:MM, so 7.5 becomes "07:30".
    QCOMPARE(dayHoursText(h), text);

    // The comment gets one leading blank, once.
    QCOMPARE(commentForStorage(QString()), QStringLiteral(" "));
    QCOMPARE(commentForStorage(QStringLiteral("Loge")), QStringLiteral(" Loge"));
    QCOMPARE(commentForStorage(QStringLiteral(" Loge")), QStringLiteral(" Loge"));
}

void TestPermanence::modelDays()
{
    QFETCH(int, engine);
    TestDatabase db(test::fetchEngine(engine));
    Store &s = db.store();
    const qint64 type = firstType(s);
    const qint64 cat = saveCategory(s, 0, QStringLiteral("Entretien"));
    const QDate d1(2025, 10, 20), d2(2025, 10, 21);

    DayRecord untyped = day(d1, type);
    // A model day without a type is refused, and so is one for category 0. The count after them
    // shows neither wrote a row.
    untyped.type.reset();
    QVERIFY_THROWS_EXCEPTION(Refusal, saveModelDay(s, cat, {}, untyped));
    QVERIFY_THROWS_EXCEPTION(Refusal, saveModelDay(s, 0, {}, day(d1, type))); // category not saved yet
    QCOMPARE(rows(s, "Modele_jour_permanence"), 0);

    // The third argument is the date the day is stored under: empty adds a new day, a date changes
    // the day found on it.
    saveModelDay(s, cat, {}, day(d1, type, QStringLiteral("Loge")));
    saveModelDay(s, cat, {}, day(d2, type));
    QVERIFY_THROWS_EXCEPTION(Refusal, saveModelDay(s, cat, {}, day(d2, type)));      // a date taken
    QVERIFY_THROWS_EXCEPTION(Refusal, saveModelDay(s, cat, d1, day(d2, type)));      // moved onto one
    // The list comes in date order, so the first entry is the one on 20 October with the "Loge"
    // comment.
    const QList<DayRecord> list = listModelDays(s, cat);
    QCOMPARE(list.size(), 2);
    QCOMPARE(list[0].commentaire, QStringLiteral("Loge")); // models keep the comment as typed
    QCOMPARE(list[0].heures, 7.5f);
    // The type name is filled in when reading, from the day's type key.
    QVERIFY(!list[0].typeName.isEmpty());

    // Modification moves the day to its new date.
    DayRecord moved = *readModelDay(s, cat, d1);
    moved.jour = QDate(2025, 10, 22);
    // Saving under the old date d1 with a record dated 22 October moves the day. Nothing stays on
    // d1.
    saveModelDay(s, cat, d1, moved);
    QVERIFY(!readModelDay(s, cat, d1));
    QCOMPARE(readModelDay(s, cat, QDate(2025, 10, 22))->commentaire, QStringLiteral("Loge"));
    deleteModelDay(s, cat, d2);
    QCOMPARE(listModelDays(s, cat).size(), 1);

    // Copying from another category skips the dates the target has.
    const qint64 other = saveCategory(s, 0, QStringLiteral("Loge"));
    saveModelDay(s, other, {}, day(QDate(2025, 10, 22), type, QStringLiteral("Autre")));
    saveModelDay(s, other, {}, day(QDate(2025, 10, 23), type));
    saveModelDay(s, other, {}, day(QDate(2025, 10, 24), type));
    // The target holds 22 October; the source holds 22, 23 and 24. The 23rd and 24th are copied
    // and the 22nd is skipped, so the target keeps its own "Loge" comment and ends with 1 + 2 = 3
    // days.
    const CopyOutcome copy = copyModelDays(s, other, cat);
    QCOMPARE(copy.copied, 2);
    QCOMPARE(copy.skipped, 1);
    QCOMPARE(listModelDays(s, cat).size(), 3);
    QCOMPARE(readModelDay(s, cat, QDate(2025, 10, 22))->commentaire, QStringLiteral("Loge"));
}

void TestPermanence::creationFromModels()
{
    QFETCH(int, engine);
    TestDatabase db(test::fetchEngine(engine));
    Store &s = db.store();
    const qint64 type = firstType(s);
    const qint64 otherType = savePermanenceType(s, {0, QStringLiteral("Autre"), QString()});
    const qint64 cat = saveCategory(s, 0, QStringLiteral("Entretien"));
    const qint64 otherCat = saveCategory(s, 0, QStringLiteral("Loge"));
    // Two model dates lie inside the bounded contract (1 September 2025 to 31 August 2026) and two
    // lie outside it, one before and one after.
    const QDate before(2025, 8, 28), inside1(2025, 10, 20), inside2(2025, 10, 21), after(2026, 9, 2);
    for (const QDate &d : {before, inside1, inside2, after})
        saveModelDay(s, cat, {}, day(d, type, QStringLiteral("Modèle")));

    const qint64 bounded = person(s, QStringLiteral("Borné"), cat, QDate(2025, 9, 1), QDate(2026, 8, 31));
    const qint64 open = person(s, QStringLiteral("Ouvert"), cat, {}, {});
    const qint64 elsewhere = person(s, QStringLiteral("Ailleurs"), otherCat, {}, {});
    // The bounded person already has a day on one model date, of another kind: it stays.
    DayRecord own = day(inside2, otherType, QStringLiteral("A moi"));
    own.times = {QTime(9, 0), QTime(11, 0), QTime(14, 0), QTime(14, 0)};
    own.heures = 2;
    savePersonDay(s, bounded, own);

    QList<int> progress;
    // The callback gets (done, total) per person. Only the last pair is checked: two persons of
    // the category, both done.
    const CreationOutcome first = createDaysFromModels(s, cat, [&](int done, int total) { progress << done << total; });
    // The expected counts: the bounded person gets 20 October, skips 21 October because a day is
    // there, and gets neither out-of-contract date. The open person gets all four. The other
    // category's person is not counted.
    QCOMPARE(first.persons, 2);
    QCOMPARE(first.created, 1 + 4);
    QCOMPARE(first.skipped, 1);
    QCOMPARE(progress.mid(progress.size() - 2), (QList<int>{2, 2}));
    QCOMPARE(daysOf(s, bounded), (QList<QDate>{inside1, inside2}));
    QCOMPARE(daysOf(s, open), (QList<QDate>{before, inside1, inside2, after}));
    QCOMPARE(daysOf(s, elsewhere), QList<QDate>{});
    const DayRecord kept = *readPersonDay(s, bounded, inside2);
    // The existing day keeps its own type and its 2 hours, while the created day on 20 October
    // copies the model's times, hours and comment.
    QCOMPARE(kept.type, std::optional<qint64>(otherType));
    QCOMPARE(kept.heures, 2.0f);
    const DayRecord made = *readPersonDay(s, bounded, inside1);
    QCOMPARE(made.heures, 7.5f);
    QCOMPARE(made.commentaire, QStringLiteral("Modèle"));
    QCOMPARE(made.times.debutAm, QTime(13, 30));

    // Run twice: nothing more.
    const CreationOutcome second = createDaysFromModels(s, cat);
    // On the second run every existing day on a model date is skipped: the bounded person's 2
    // in-contract days plus the open person's 4. The table holds those 6 and nothing more.
    QCOMPARE(second.created, 0);
    QCOMPARE(second.skipped, 6);
    QCOMPARE(rows(s, "Jours_travailles"), 6);

    // A model whose type has gone (an older database) refuses the whole creation.
    const qint64 lateComer = person(s, QStringLiteral("Nouveau"), cat, {}, {});
    // Points the model on the last date at a type number that does not exist.
    s.exec(QStringLiteral("UPDATE %1 SET %2 = ? WHERE %3 = ?").arg(q("Modele_jour_permanence"), q("Id_type_permanence"), q("Jour")),
           {9999, after});
    QVERIFY_THROWS_EXCEPTION(Refusal, createDaysFromModels(s, cat));
    // The new person gets no day, not even from the three models whose type still exists.
    QCOMPARE(daysOf(s, lateComer), QList<QDate>{});
    // A category key that does not exist is refused as well.
    QVERIFY_THROWS_EXCEPTION(Refusal, createDaysFromModels(s, 424242));
}

void TestPermanence::categoryRights()
{
    SharedGuard guard;
    // This function has no _data rows, so it runs on SQLite only.
    TestDatabase db(Engine::SQLite);
    Store &s = db.store();
    const qint64 type = firstType(s);
    const qint64 cat = saveCategory(s, 0, QStringLiteral("Entretien"));
    // These writes ran with the default shared values set by init, before any login.
    saveModelDay(s, cat, {}, day(QDate(2025, 10, 20), type));
    const qint64 code = person(s, QStringLiteral("Martin"), cat, {}, {});

    logIn(s, cat, QStringLiteral("Lecture"));
    // With "Lecture" on the category, every write is refused. The counts after show the table
    // still empty and the one earlier model still alone.
    QVERIFY(!mayChangeCategoryDays(s, cat));
    QVERIFY_THROWS_EXCEPTION(Refusal, createDaysFromModels(s, cat));
    QVERIFY_THROWS_EXCEPTION(Refusal, saveModelDay(s, cat, {}, day(QDate(2025, 10, 21), type)));
    QVERIFY_THROWS_EXCEPTION(Refusal, savePersonDay(s, code, day(QDate(2025, 10, 21), type)));
    QCOMPARE(rows(s, "Jours_travailles"), 0);
    QCOMPARE(rows(s, "Modele_jour_permanence"), 1);

    // An administrator changes a category's days whatever the level.
    shared().Droit_utilisateur = rightAdministrator;
    // One person and one model give exactly one created day.
    QCOMPARE(createDaysFromModels(s, cat).created, 1);
}

void TestPermanence::personDaysOverwrite()
{
    QFETCH(int, engine);
    TestDatabase db(test::fetchEngine(engine));
    Store &s = db.store();
    const qint64 type = firstType(s);
    const qint64 cat = saveCategory(s, 0, QStringLiteral("Entretien"));
    const qint64 a = person(s, QStringLiteral("A"), cat, {}, {});
    const qint64 b = person(s, QStringLiteral("B"), cat, {}, {});
    const QDate d1(2025, 10, 20), d2(2025, 10, 21), d3(2025, 10, 22);
    // Counts one person's rows on one date.
    const QString onDate = q("Code personnel") + QStringLiteral(" = ? AND ") + q("Jour") + QStringLiteral(" = ?");

    DayRecord untyped = day(d1, type);
    untyped.type.reset();
    // A person day without a type is refused, as model days are.
    QVERIFY_THROWS_EXCEPTION(Refusal, savePersonDay(s, a, untyped));

    // Adding on a date that has a day replaces it; saving again keeps one blank.
    savePersonDay(s, a, day(d1, type, QStringLiteral("Premier")));
    savePersonDay(s, a, day(d1, type, QStringLiteral("Second")));
    QCOMPARE(rows(s, "Jours_travailles", onDate, {a, d1}), 1);
    DayRecord stored = *readPersonDay(s, a, d1);
    // Unlike model days, person days store the comment with the leading blank that
    // commentForStorage adds.
    QCOMPARE(stored.commentaire, QStringLiteral(" Second"));
    // Saving the record as read keeps its number and adds no second blank. The change it returns
    // is empty.
    const persons::PlanningChange again = savePersonDay(s, a, stored); // modification in place
    QCOMPARE(readPersonDay(s, a, d1)->commentaire, QStringLiteral(" Second"));
    QCOMPARE(readPersonDay(s, a, d1)->numero, stored.numero);
    QVERIFY(again.isEmpty());

    // Paste: one day per target date, the overwritten one reported first.
    savePersonDay(s, b, day(d1, type, QStringLiteral("De B")));
    // A paste item is {source day number, target person, target date}. This one lands on the date
    // where B already has a day.
    const QList<PasteItem> onB{{stored.numero, b, d1}};
    QCOMPARE(pasteConflicts(s, onB).size(), 1);
    QVERIFY(pasteConflicts(s, {{stored.numero, b, d2}}).isEmpty());
    // With false the source stays: A's day on d1 is read again further down.
    persons::PlanningChange paste = pastePersonDays(s, onB, false);
    QCOMPARE(rows(s, "Jours_travailles", onDate, {b, d1}), 1);
    QCOMPARE(readPersonDay(s, b, d1)->commentaire, QStringLiteral(" Second"));
    // The change lists B's own day as removed and the pasted one as added. Applying it with false
    // restores B's day.
    QCOMPARE(paste.removedCount(persons::RowTable::permanenceDays()), 1);
    QCOMPARE(paste.addedCount(persons::RowTable::permanenceDays()), 1);
    persons::applyPlanningChange(s, paste, false); // undone: B's own day is back
    QCOMPARE(readPersonDay(s, b, d1)->commentaire, QStringLiteral(" De B"));

    // A cut block shifted by one day over itself moves every day.
    savePersonDay(s, a, day(d2, type, QStringLiteral("Deux")));
    const qint64 n1 = readPersonDay(s, a, d1)->numero, n2 = readPersonDay(s, a, d2)->numero;
    // Trace: n1 moves from d1 to d2 and n2 from d2 to d3. d2 is taken only by n2, which is itself
    // pasted, so no conflict is reported.
    QVERIFY(pasteConflicts(s, {{n1, a, d2}, {n2, a, d3}}).isEmpty()); // the sources do not count
    // With true the sources are removed, which leaves A with days on d2 and d3 only.
    pastePersonDays(s, {{n1, a, d2}, {n2, a, d3}}, true);
    QCOMPARE(daysOf(s, a), (QList<QDate>{d2, d3}));
    QCOMPARE(readPersonDay(s, a, d2)->commentaire, QStringLiteral(" Second"));
    QCOMPARE(readPersonDay(s, a, d3)->commentaire, QStringLiteral(" Deux"));
    // The cut sources are gone: pasting them again is refused and writes nothing.
    QVERIFY_THROWS_EXCEPTION(Refusal, pastePersonDays(s, {{n1, b, d3}}, false));
    // The refused paste left B with only its own day on d1.
    QCOMPARE(daysOf(s, b), QList<QDate>{d1});

    // The first field is the person code in one item and zero in the other, and both days still
    // go.
    removePersonDays(s, {{a, a, d2}, {0, a, d3}});
    QCOMPARE(daysOf(s, a), QList<QDate>{});
}

void TestPermanence::copyFromAnotherPerson()
{
    QFETCH(int, engine);
    TestDatabase db(test::fetchEngine(engine));
    Store &s = db.store();
    const qint64 type = firstType(s);
    const qint64 cat = saveCategory(s, 0, QStringLiteral("Entretien"));
    const qint64 source = person(s, QStringLiteral("Source"), cat, {}, {});
    const qint64 target = person(s, QStringLiteral("Cible"), cat, QDate(2025, 9, 1), QDate(2025, 12, 31));
    const qint64 empty = person(s, QStringLiteral("Vide"), cat, {}, {});
    // The source has days before, inside, on the last day of, and after the target's contract (1
    // September to 31 December 2025).
    for (const QDate &d : {QDate(2025, 8, 30), QDate(2025, 10, 20), QDate(2025, 12, 31), QDate(2026, 2, 16)})
        savePersonDay(s, source, day(d, type, QStringLiteral("Source")));
    savePersonDay(s, target, day(QDate(2024, 12, 23), type)); // a day of another year goes too

    // Copying onto oneself is refused. So is copying from a person without days, and the target's
    // day is still there after both.
    QVERIFY_THROWS_EXCEPTION(Refusal, copyPersonDays(s, target, target));
    QVERIFY_THROWS_EXCEPTION(Refusal, copyPersonDays(s, empty, target));
    QCOMPARE(daysOf(s, target), QList<QDate>{QDate(2024, 12, 23)});

    // Trace: only 20 October and 31 December fall in the contract, the end date included. They
    // replace all the target's days, even the one from 2024.
    copyPersonDays(s, source, target);
    QCOMPARE(daysOf(s, target), (QList<QDate>{QDate(2025, 10, 20), QDate(2025, 12, 31)}));
    // The stored comment already starts with a blank, and the copy does not add a second one.
    QCOMPARE(readPersonDay(s, target, QDate(2025, 10, 20))->commentaire, QStringLiteral(" Source"));
    // Without contract dates every day is copied.
    copyPersonDays(s, source, empty);
    QCOMPARE(daysOf(s, empty).size(), 4);
}

void TestPermanence::periods_data()
{
    QTest::addColumn<int>("period");
    QTest::addColumn<QDate>("first");
    QTest::addColumn<QDate>("last");
    // School year 2024/2025 of the fixture: classes from 02/09/2024.
    QTest::newRow("Rentrée") << int(Period::Rentree) << QDate(2024, 9, 1) << QDate(2024, 9, 1);
    QTest::newRow("Toussaint") << int(Period::Toussaint) << QDate(2024, 10, 20) << QDate(2024, 11, 3);
    QTest::newRow("Noël") << int(Period::Noel) << QDate(2024, 12, 22) << QDate(2025, 1, 5);
    QTest::newRow("Hiver") << int(Period::Hiver) << QDate(2025, 2, 9) << QDate(2025, 2, 23);
    QTest::newRow("Pâques") << int(Period::Paques) << QDate(2025, 4, 6) << QDate(2025, 4, 21);
    QTest::newRow("Juillet") << int(Period::Juillet) << QDate(2025, 7, 1) << QDate(2025, 7, 31);
    QTest::newRow("Août") << int(Period::Aout) << QDate(2025, 8, 1) << QDate(2025, 8, 31);
    QTest::newRow("Juillet - Août") << int(Period::JuilletAout) << QDate(2025, 7, 1) << QDate(2025, 8, 31);
    QTest::newRow("Année") << int(Period::AnneeScolaire) << QDate(2024, 9, 1) << QDate(2025, 8, 31);
}

void TestPermanence::periods()
{
    QFETCH(int, period);
    QFETCH(QDate, first);
    QFETCH(QDate, last);
    const calendar::SchoolYear &year = *test::schoolYear2024()->current();
    // The data column holds the period as an int, which is cast back to Period here.
    const std::optional<DayRange> r = periodRange(year, Period(period));
    QVERIFY(r);
    QCOMPARE(r->first, first);
    QCOMPARE(r->last, last);

    // The period proposed on opening: the next one.
    QCOMPARE(proposedPeriod(year, QDate(2024, 9, 15)), Period::Toussaint);
    QCOMPARE(proposedPeriod(year, QDate(2024, 11, 15)), Period::Noel);
    QCOMPARE(proposedPeriod(year, QDate(2025, 1, 15)), Period::Hiver);
    QCOMPARE(proposedPeriod(year, QDate(2025, 3, 1)), Period::Paques);
    QCOMPARE(proposedPeriod(year, QDate(2025, 5, 1)), Period::Juillet);
    // A date in July proposes August, and a date in August proposes July - August.
    QCOMPARE(proposedPeriod(year, QDate(2025, 7, 10)), Period::Aout);
    QCOMPARE(proposedPeriod(year, QDate(2025, 8, 10)), Period::JuilletAout);
}

void TestPermanence::permanenceTable()
{
    QFETCH(int, engine);
    SharedGuard guard;
    TestDatabase db(test::fetchEngine(engine));
    Store &s = db.store();
    const qint64 type = firstType(s);
    const qint64 goneType = savePermanenceType(s, {0, QStringLiteral("Disparu"), QString()});
    const qint64 cat = saveCategory(s, 0, QStringLiteral("Entretien"));
    const qint64 readOnly = saveCategory(s, 0, QStringLiteral("Loge"));
    const qint64 hidden = saveCategory(s, 0, QStringLiteral("Cachée"));
    // The range runs from Sunday 19 October to Sunday 2 November 2025, 15 days. Index 0 is 19
    // October and index 2 is 21 October.
    const DayRange range{QDate(2025, 10, 19), QDate(2025, 11, 2)};
    const qint64 withDay = person(s, QStringLiteral("Bernard"), cat, {}, {});
    const qint64 idle = person(s, QStringLiteral("Albert"), cat, QDate(2025, 9, 1), QDate(2026, 8, 31));
    // This contract ended before the range, so the person is left out even when persons without
    // days are listed.
    person(s, QStringLiteral("Parti"), cat, QDate(2024, 9, 1), QDate(2025, 6, 30)); // contract before the range
    const qint64 reader = person(s, QStringLiteral("Claude"), readOnly, {}, {});
    const qint64 secret = person(s, QStringLiteral("Denis"), hidden, {}, {});
    savePersonDay(s, withDay, day(QDate(2025, 10, 20), type));
    savePersonDay(s, withDay, day(QDate(2025, 10, 21), type));
    savePersonDay(s, withDay, day(QDate(2025, 11, 3), type)); // after the range
    savePersonDay(s, reader, day(QDate(2025, 10, 21), type));
    savePersonDay(s, secret, day(QDate(2025, 10, 21), type));
    savePersonDay(s, idle, day(QDate(2025, 10, 22), goneType));
    // Clears the type of Albert's only day. In the first table he therefore has no day in the
    // range.
    s.exec(QStringLiteral("UPDATE %1 SET %2 = NULL WHERE %3 = ?").arg(q("Jours_travailles"), q("Type permanence"), q("Code personnel")), {idle});

    auto names = [](const PermanenceTable &t) {
        QStringList list;
        for (const TablePerson &p : t.persons)
            list << p.name;
        return list;
    };
    // Only persons with a day in the range (a day whose type is gone does not show).
    PermanenceTable t = loadPermanenceTable(s, {range, 0, false});
    // Persons are sorted by name. Bernard has 2 days of 7.5 hours, giving 15. Bernard, Claude and
    // Denis each have a day on 21 October, so that column counts 3.
    QCOMPARE(names(t), (QStringList{"Bernard Anne", "Claude Anne", "Denis Anne"}));
    QCOMPARE(t.persons[0].dayCount, 2);
    QCOMPARE(t.persons[0].hours, 15.0f);
    QCOMPARE(t.perDay[2], 3); // 21 October
    QVERIFY(t.dayAt(0, QDate(2025, 10, 20)));
    QVERIFY(!t.dayAt(0, QDate(2025, 10, 22)));
    // Every person whose contract overlaps the range.
    t = loadPermanenceTable(s, {range, 0, true});
    QCOMPARE(names(t), (QStringList{"Albert Anne", "Bernard Anne", "Claude Anne", "Denis Anne"}));
    // Limiting to one category keeps Albert, who has no day, because his contract overlaps the
    // range.
    t = loadPermanenceTable(s, {range, cat, true});
    QCOMPARE(names(t), (QStringList{"Albert Anne", "Bernard Anne"}));

    // A logged-in user sees the categories of their levels, with the level.
    const qint64 user = logIn(s, cat, QStringLiteral("Ecriture"));
    users::setUserRight(s, user, readOnly, QStringLiteral("Lecture"));
    t = loadPermanenceTable(s, {range, 0, false});
    QCOMPARE(names(t), (QStringList{"Bernard Anne", "Claude Anne"}));
    QCOMPARE(t.persons[1].level, AccessLevel::Lecture);
    QCOMPARE(t.perDay[2], 2);

    // Cell texts.
    const TableDay &d = *t.dayAt(0, QDate(2025, 10, 20));
    // The cell starts with the type name's first three letters, then morning and afternoon. A
    // morning whose start equals its end is left out. Without the times the cell holds just the
    // type name.
    QCOMPARE(cellText(d, true), QString(d.typeName.left(3) + " 08:00 - 12:00\n13:30 - 17:00"));
    TableDay afternoon = d;
    afternoon.times.finMatin = afternoon.times.debutMatin;
    QCOMPARE(cellText(afternoon, true), QString(d.typeName.left(3) + " 13:30 - 17:00"));
    QCOMPARE(cellText(d, false), d.typeName);

    // As a persons x periods table: a column per day and the totals, the
    // week-ends and public holidays shaded, each day's cell, the totals row.
    PermanenceGridOptions o;
    // With Saturday not worked, Saturdays are shaded as week-ends.
    o.samediTravaille = false;
    o.weekEnd = 1;
    o.publicHoliday = 2;
    o.day = 3;
    o.publicHolidays.insert(QDate(2025, 11, 1).toJulianDay());
    const PeriodTable g = permanencePeriodTable(t, o);
    // One column per day plus the totals column is 16. Two persons plus the totals row is 3 rows.
    QCOMPARE(g.columnCount(), range.dayCount() + 1);
    QCOMPARE(g.rowCount(), 3);
    QCOMPARE(g.column(0).shade, std::optional<Colour>(1));   // Sunday 19 October
    QCOMPARE(g.column(6).shade, std::optional<Colour>(1));   // Saturday 25 October
    // 1 November 2025 is a Saturday, yet it takes the public holiday colour rather than the
    // week-end one.
    QCOMPARE(g.column(13).shade, std::optional<Colour>(2));  // 1 November
    QVERIFY(!g.column(1).shade);
    QCOMPARE(g.look(0, 1).text, d.typeName);
    QCOMPARE(g.look(0, 1).background, std::optional<Colour>(3));
    QVERIFY(!g.row(0).readOnly);
    QVERIFY(g.row(1).readOnly); // "Lecture"
    QCOMPARE(g.row(0).toolTip, QStringLiteral("Bernard Anne\nCatégorie : Entretien")); // namesakes told apart
    QCOMPARE(g.look(0, range.dayCount()).text, QStringLiteral("2 j - 15:00"));
    // The totals row has key 0. Its cell on 21 October counts the 2 days there, and its total is 3
    // days x 7.5 = 22:30.
    QCOMPARE(g.row(2).key, 0);
    QCOMPARE(g.look(2, 2).text, QStringLiteral("2"));
    QCOMPARE(g.look(2, range.dayCount()).text, QStringLiteral("3 j - 22:30"));
    QVERIFY(permanenceCellToolTip(t, 0, 1).startsWith(QStringLiteral("Bernard Anne\n")));
}

void TestPermanence::onCallSaturdays_data()
{
    QTest::addColumn<int>("year");
    QTest::addColumn<QDate>("first");
    QTest::addColumn<QDate>("last");
    QTest::addColumn<int>("count");
    // Trace: all three rows fit Saturdays from 2 September to 1 September of the next year. A
    // Saturday on 1 September 2018 is left out at the start, and one on 1 September 2029 is the
    // last of 2028, the 53rd.
    QTest::newRow("2024: 1 September a Sunday") << 2024 << QDate(2024, 9, 7) << QDate(2025, 8, 30) << 52;
    QTest::newRow("2018: 1 September a Saturday") << 2018 << QDate(2018, 9, 8) << QDate(2019, 8, 31) << 52;
    QTest::newRow("2028: last on 1 September 2029") << 2028 << QDate(2028, 9, 2) << QDate(2029, 9, 1) << 53;
}

void TestPermanence::onCallSaturdays()
{
    QFETCH(int, year);
    QFETCH(QDate, first);
    QFETCH(QDate, last);
    QFETCH(int, count);
    // The namespace is named because this test slot has the same name as the function.
    const std::vector<QDate> s = permanence::onCallSaturdays(year);
    QCOMPARE(s.front(), first);
    QCOMPARE(s.back(), last);
    QCOMPARE(int(s.size()), count);
}

void TestPermanence::onCallToggleAndCounts()
{
    QFETCH(int, engine);
    SharedGuard guard;
    TestDatabase db(test::fetchEngine(engine));
    Store &s = db.store();
    const qint64 cat = saveCategory(s, 0, QStringLiteral("Maintenance"));
    const qint64 onCall = person(s, QStringLiteral("Garde"), cat, {}, {}, true);
    const qint64 never = person(s, QStringLiteral("Jamais"), cat, {}, {}, false);
    const QDate sat(2025, 10, 4), sat2(2025, 10, 11);
    // A row of a person without the flag (an older database): not listed.
    s.insertRow(QStringLiteral("Astreintes"), {QStringLiteral("Id_personnel"), QStringLiteral("Date_astreinte")}, {never, sat});

    // A flagged person with no on-call row is still listed, with a count of 0.
    person(s, QStringLiteral("Élise"), cat, {}, {}, true);

    // Toggling returns true when it adds the Saturday and false when it removes one.
    QCOMPARE(toggleOnCall(s, onCall, sat), true);
    QCOMPARE(toggleOnCall(s, onCall, sat2), true);
    OnCallTable t = loadOnCallTable(s, 2025);
    QCOMPARE(t.persons.size(), std::size_t(2));
    // É sorts with E, before "Garde", so Élise comes first and Garde's counts are at index 1.
    QCOMPARE(t.persons[0].name, QStringLiteral("Élise Anne")); // by name, accents aside
    QCOMPARE(t.persons[1].count, 2);
    QCOMPARE(t.persons[0].count, 0);
    QVERIFY(t.isOnCall(1, t.columnOf(sat)));
    QCOMPARE(toggleOnCall(s, onCall, sat), false); // the row exists: it goes
    t = loadOnCallTable(s, 2025);
    QCOMPARE(t.persons[1].count, 1);
    QVERIFY(!t.isOnCall(1, t.columnOf(sat)));
    // The row left for 11 October stores a single blank as its comment.
    QCOMPARE(s.scalar(QStringLiteral("SELECT %1 FROM %2 WHERE %3 = ?").arg(q("Commentaire"), q("Astreintes"), q("Id_personnel")), {onCall}).toString(),
             QStringLiteral(" "));
    // Giving what is there, or taking what is not, changes nothing.
    QVERIFY(!setOnCall(s, onCall, sat2, true));
    QVERIFY(!setOnCall(s, onCall, sat, false));
    // The grid has one column per Saturday and a totals column. A marked Saturday shows " X" with
    // the value 1, and Élise's cell stays empty.
    const PeriodTable g = onCallPeriodTable(t, 0x00FF00u);
    QCOMPARE(g.columnCount(), int(t.saturdays.size()) + 1);
    QCOMPARE(g.look(1, t.columnOf(sat2)).text, QStringLiteral(" X"));
    QCOMPARE(g.value(1, t.columnOf(sat2)), 1);
    QCOMPARE(g.look(1, g.columnCount() - 1).text, QStringLiteral("1"));
    QVERIFY(g.isEmpty(0, t.columnOf(sat2)));

    // A Sunday, a person without the flag and an unknown person are each refused.
    QVERIFY_THROWS_EXCEPTION(Refusal, setOnCall(s, onCall, QDate(2025, 10, 5), true)); // a Sunday
    QVERIFY_THROWS_EXCEPTION(Refusal, setOnCall(s, never, sat2, true));
    QVERIFY_THROWS_EXCEPTION(Refusal, setOnCall(s, 424242, sat2, true));
    // With "Lecture" the toggle is refused. The table reports that level, and the two rows in the
    // table are unchanged.
    logIn(s, cat, QStringLiteral("Lecture"));
    QVERIFY_THROWS_EXCEPTION(Refusal, toggleOnCall(s, onCall, sat2));
    QCOMPARE(loadOnCallTable(s, 2025).persons[1].level, AccessLevel::Lecture);
    QCOMPARE(rows(s, "Astreintes"), 2);
}

void TestPermanence::commandLine()
{
    QFETCH(int, engine);
    if (qEnvironmentVariableIsEmpty("CALVENOR_CLI"))
        QSKIP("CALVENOR_CLI is set by ctest");
    TestDatabase db(test::fetchEngine(engine));
    Store &s = db.store();
    const qint64 type = firstType(s);
    const qint64 cat = saveCategory(s, 0, QStringLiteral("Entretien"));
    saveModelDay(s, cat, {}, day(QDate(2025, 10, 20), type));
    saveModelDay(s, cat, {}, day(QDate(2025, 10, 21), type));
    const qint64 a = person(s, QStringLiteral("A"), cat, {}, {}, true);
    const qint64 b = person(s, QStringLiteral("B"), cat, {}, {}, false);
    savePersonDay(s, b, day(QDate(2025, 10, 20), type));
    // The CLI opens the same database through this locator. The checks through s see what the CLI
    // wrote.
    const QString dbArg = db.locator();

    // Trace: two models and two persons give 4 possible days. B already has 20 October, so 3 are
    // created and 1 is skipped. The second run skips all 4.
    Run r = cli({"--db", dbArg, "permanence-from-models", QString::number(cat)});
    QCOMPARE(r.code, 0);
    QCOMPARE(r.json.value("created").toInt(), 3);
    QCOMPARE(r.json.value("skipped").toInt(), 1);
    r = cli({"--db", dbArg, "permanence-from-models", QString::number(cat)});
    QCOMPARE(r.json.value("created").toInt(), 0);
    QCOMPARE(r.json.value("skipped").toInt(), 4);

    // 4 October 2025 is a Saturday and A has the on-call flag. --off removes the row again, so the
    // on-call table is empty before the bad input.
    r = cli({"--db", dbArg, "on-call", QString::number(a), "2025-10-04"});
    QCOMPARE(r.code, 0);
    QCOMPARE(r.json.value("on_call").toBool(), true);
    QVERIFY(isOnCall(s, a, QDate(2025, 10, 4)));
    r = cli({"--db", dbArg, "on-call", QString::number(a), "2025-10-04", "--off"});
    QCOMPARE(r.code, 0);
    QCOMPARE(r.json.value("on_call").toBool(), false);
    QVERIFY(!isOnCall(s, a, QDate(2025, 10, 4)));

    // Bad input: exit 2, one line, nothing written.
    const QList<QStringList> bad = {
        {"permanence-from-models", "424242"},
        {"permanence-from-models", "x"},
        {"permanence-from-models"},
        {"on-call", QString::number(a), "2025-10-05"},
        {"on-call", QString::number(b), "2025-10-04"},
        {"on-call", "424242", "2025-10-04"},
        {"on-call", QString::number(a), "04/10/2025"},
    };
    const int days = rows(s, "Jours_travailles");
    for (const QStringList &args : bad) {
        r = cli(QStringList{"--db", dbArg} + args);
        // The failure message shows the arguments and the exit code received.
        QVERIFY2(r.code == 2, qPrintable(args.join(' ') + " -> " + QString::number(r.code)));
        QVERIFY(r.err.startsWith("calvenor-cli: "));
    }
    QCOMPARE(rows(s, "Jours_travailles"), days);
    QCOMPARE(rows(s, "Astreintes"), 0);
    // A database that cannot be reached: exit 1.
    r = cli({"--db", QDir::temp().filePath("calvenor-missing-database.db"), "on-call", "1", "2025-10-04"});
    QCOMPARE(r.code, 1);
}

// Builds a main without a GUI application that runs every private slot of TestPermanence.
QTEST_GUILESS_MAIN(TestPermanence)
#include "test_permanence.moc"
