// Weekly schedules as rules: the rotation of week templates (which weeks
// count, which template each gets) and its storage with undo, the weeks
// modified for one person (made from the template or the fixed planning,
// found again, deleted), whole weeks copied between schedules, the rotation
// overview, and the command line's contract.
#include "calendar/personyear.h"
#include "office/periodtable.h"
#include "shell/refusal.h"
#include "shell/rights.h"
#include "persons/annualplanningedit.h"
#include "staff/rotation.h"
#include "staff/rotationoverview.h"
#include "support/fixtures.h"
#include "support/testdb.h"
#include "weeks/modifiedweeks.h"
#include "weeks/weekcopy.h"

#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QSqlQuery>
#include <QTest>

using namespace calvenor;
using namespace calvenor::staff;
using calvenor::test::TestDatabase;

// The slots ending in _data fill the "engine" column through test::addEngineRows, so each storage
// test runs once per engine row. The rule tests build their calendar in memory and need no
// database.
class TestWeeklySchedules : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void rotationRule_data();
    void rotationRule();
    void rotationRefusals();
    // The rows added here are read back in the test through QFETCH(int, engine) and
    // test::fetchEngine.
    void rotationStorage_data() { test::addEngineRows(); }
    void rotationStorage();
    void modifiedWeeks_data() { test::addEngineRows(); }
    void modifiedWeeks();
    void weekCopies_data() { test::addEngineRows(); }
    void weekCopies();
    void overview_data() { test::addEngineRows(); }
    void overview();
    void commandLine();
};

namespace {

// Passes each table or column name through Store::q before arg() places it into the raw SQL text.
QString q(const QString &n)
{
    return Store::q(n);
}

// Codes standing for templates in the rule's cases.
constexpr qint64 A = 101, B = 102, C = 103;

// Writes each week as "MM-dd:X", where the codes A, B and C print as letters and any other code as
// its number. For example, Monday 7 October with code 101 gives "10-07:A", and the "ten positions"
// row, with codes 1 to 10, prints digits.
QString weeksText(const QList<RotationWeek> &weeks)
{
    QStringList parts;
    for (const RotationWeek &w : weeks)
        parts << w.monday.toString(QStringLiteral("MM-dd")) + QLatin1Char(':')
                + (w.templateCode == A ? QStringLiteral("A") : w.templateCode == B ? QStringLiteral("B") : w.templateCode == C ? QStringLiteral("C") : QString::number(w.templateCode));
    return parts.join(QLatin1Char(' '));
}

// Builds the year of a person with code 1 who is not on fixed hours, with the 2024-2025 school
// calendar from test::schoolYear2024. index() is called last, once the contract dates and the
// calendar are set.
calendar::PersonYear yearOf(const QDate &debut, const QDate &fin)
{
    calendar::PersonYear y;
    y.person.code = 1;
    y.person.debut = debut;
    y.person.fin = fin;
    y.person.horaireFixe = false;
    y.calendar = test::schoolYear2024();
    y.index();
    return y;
}

// Holds the keys written by writeFixture; a field left at 0 was not written.
struct Fixture {
    qint64 person = 0;     // works on templates, hired on 14 October 2024
    qint64 other = 0;      // works on templates all year
    qint64 fixed = 0;      // fixed hours, with a weekly planning
    qint64 templateA = 0;
    qint64 templateB = 0;
    qint64 templateC = 0;  // no activity
    qint64 category = 0;   // of `other`
};

// Every person is named "Anne", does not work on Saturday and has the given category, or none. The
// value returned by store.insert for the "Code personnel" column serves as the person's code
// everywhere below.
qint64 addPerson(Store &store, const QString &name, const QDate &debut, const QDate &fin, bool fixed, const QVariant &category = QVariant())
{
    return store.insert(QStringLiteral("Personnel"),
                        {QStringLiteral("Nom"), QStringLiteral("Prénom"), QStringLiteral("Debut"), QStringLiteral("Fin"),
                         QStringLiteral("Horaire fixe"), QStringLiteral("Travaille_samedi"), QStringLiteral("Id_categorie")},
                        {name, QStringLiteral("Anne"), debut, fin, fixed, false, category}, QStringLiteral("Code personnel"));
}

// The column order matches the value lists passed to insertRow for Detail_modele_semaine: template
// code first, then day, times, duration, label, work-time flag and factor.
const QStringList kDetail = {QStringLiteral("Code semaine"), QStringLiteral("Jour semaine"), QStringLiteral("Heure debut"),
                             QStringLiteral("Heure fin"), QStringLiteral("Duree"), QStringLiteral("Description"),
                             QStringLiteral("Temps_travail"), QStringLiteral("Majoration")};

// Deletes every Vacances row first, so the single row written here, the 2024-2025 dates flagged as
// the current year, is the only holiday calendar the code under test can read.
Fixture writeFixture(Store &store)
{
    Fixture f;
    store.exec(QStringLiteral("DELETE FROM %1").arg(q(QStringLiteral("Vacances"))));
    store.insertRow(QStringLiteral("Vacances"),
                    {QStringLiteral("debut annee"), QStringLiteral("debut toussaint"), QStringLiteral("fin toussaint"),
                     QStringLiteral("debut noel"), QStringLiteral("fin noel"), QStringLiteral("debut fevrier"), QStringLiteral("fin fevrier"),
                     QStringLiteral("debut paques"), QStringLiteral("fin paques"), QStringLiteral("fin annee"), QStringLiteral("annee_en_cours")},
                    {QDate(2024, 9, 2), QDate(2024, 10, 19), QDate(2024, 11, 4), QDate(2024, 12, 21), QDate(2025, 1, 6), QDate(2025, 2, 8),
                     QDate(2025, 2, 24), QDate(2025, 4, 5), QDate(2025, 4, 22), QDate(2025, 7, 5), true});
    // The category is the smallest Id_categorie already in Categorie_personnel. Only `other` is
    // given it, which the rights check in overview relies on.
    f.category = store.scalar(QStringLiteral("SELECT MIN(%1) FROM %2").arg(q(QStringLiteral("Id_categorie")), q(QStringLiteral("Categorie_personnel"))))
                     .toLongLong();
    f.person = addPerson(store, QStringLiteral("Martin"), QDate(2024, 10, 14), QDate(2025, 8, 31), false);
    f.other = addPerson(store, QStringLiteral("Bernard"), QDate(2024, 9, 2), QDate(2025, 8, 31), false, f.category);
    f.fixed = addPerson(store, QStringLiteral("Durand"), QDate(2024, 9, 2), QDate(2025, 8, 31), true);
    const QStringList tpl = {QStringLiteral("Nom Semaine"), QStringLiteral("Description"), QStringLiteral("Couleur")};
    f.templateA = store.insert(QStringLiteral("Modele_semaine"), tpl, {QStringLiteral("Semaine A"), QStringLiteral("Cuisine"), 0x00FF00},
                               QStringLiteral("Code semaine"));
    // Templates B and C have a single-space description, and C has no colour. The overview shows a
    // template without colour as white.
    f.templateB = store.insert(QStringLiteral("Modele_semaine"), tpl, {QStringLiteral("Semaine B"), QStringLiteral(" "), 0x0000FF},
                               QStringLiteral("Code semaine"));
    f.templateC = store.insert(QStringLiteral("Modele_semaine"), tpl, {QStringLiteral("Semaine C"), QStringLiteral(" "), QVariant()},
                               QStringLiteral("Code semaine"));
    // Template A gets 8:00 to 12:00 on Monday to Friday, 4 hours each for 20 hours, plus a
    // Wednesday 13:00 to 16:30 row of 3.5 hours with factor 1.5. That makes six activities and a
    // weighted total of 20 + 5.25 = 25.25.
    for (int day = 1; day <= 5; ++day)
        store.insertRow(QStringLiteral("Detail_modele_semaine"), kDetail,
                        {f.templateA, day, QTime(8, 0), QTime(12, 0), 4.0, QStringLiteral("Ménage"), true, 1.0});
    store.insertRow(QStringLiteral("Detail_modele_semaine"), kDetail,
                    {f.templateA, 3, QTime(13, 0), QTime(16, 30), 3.5, QStringLiteral("Cuisine"), true, 1.5});
    // Template B has a single Tuesday activity, and template C none.
    store.insertRow(QStringLiteral("Detail_modele_semaine"), kDetail,
                    {f.templateB, 2, QTime(6, 0), QTime(14, 0), 8.0, QStringLiteral("Plonge"), true, 1.0});
    const QStringList planning = {QStringLiteral("Code personnel"), QStringLiteral("Jour semaine"), QStringLiteral("Heure debut"),
                                  QStringLiteral("Heure fin"), QStringLiteral("Duree"), QStringLiteral("Description"),
                                  QStringLiteral("Temps_travail"), QStringLiteral("Majoration")};
    // The fixed person works Monday, 8 hours counted as work time, and Thursday, 4 hours not
    // counted. The total of 8 expected for a week built from this planning matches only the Monday
    // row.
    store.insertRow(QStringLiteral("Planning_hebdo"), planning, {f.fixed, 1, QTime(7, 0), QTime(15, 0), 8.0, QStringLiteral("Accueil"), true, 1.0});
    store.insertRow(QStringLiteral("Planning_hebdo"), planning, {f.fixed, 4, QTime(7, 0), QTime(11, 0), 4.0, QStringLiteral("Accueil"), false, 1.0});
    return f;
}

// Returns the Monday and template code of each "Horaire annuel" row of one person, ordered by
// date, so the equality checks against expected lists depend on that order.
QList<QPair<QDate, qint64>> annualWeeks(Store &store, qint64 person)
{
    QList<QPair<QDate, qint64>> rows;
    QSqlQuery query = store.select(QStringLiteral("SELECT %1, %2 FROM %3 WHERE %4 = ? ORDER BY %1")
                                       .arg(q(QStringLiteral("Date debut semaine")), q(QStringLiteral("Code semaine")),
                                            q(QStringLiteral("Horaire annuel")), q(QStringLiteral("Code personnel"))),
                                   {person});
    while (query.next())
        rows << qMakePair(Store::date(query.value(0)), query.value(1).toLongLong());
    return rows;
}

// Counts every row of the table, whoever the rows belong to.
int count(Store &store, const QString &table)
{
    return store.scalar(QStringLiteral("SELECT COUNT(*) FROM %1").arg(q(table))).toInt();
}

// Returns the message of a Refusal thrown by `f`, or an empty string when `f` returns normally.
// Any other exception is not caught here.
template <typename F>
QString refusalOf(F f)
{
    try {
        f();
    } catch (const Refusal &r) {
        return r.message();
    }
    return QString();
}

} // namespace

// ---------------------------------------------------------------- the rule

void TestWeeklySchedules::rotationRule_data()
{
    // School year 2024-2025: autumn holiday 19/10 -> 04/11, Christmas 21/12 -> 06/01.
    QTest::addColumn<QList<qint64>>("positions");
    // `positions` holds one template code per rotation position, where 0 is an empty position.
    // `fin` is the contract's end, and `weeks` is the expected text from weeksText.
    QTest::addColumn<QDate>("first");
    QTest::addColumn<QDate>("last");
    QTest::addColumn<QDate>("fin");
    QTest::addColumn<QString>("weeks");
    // The 21 and 28 October weeks fall in the autumn holiday (19/10 to 04/11) and are not counted,
    // so 4 November takes the next position, A.
    QTest::newRow("holiday weeks skipped, rotation goes on")
        << QList<qint64>{A, B} << QDate(2024, 10, 7) << QDate(2024, 11, 18) << QDate(2025, 8, 31)
        << "10-07:A 10-14:B 11-04:A 11-11:B 11-18:A";
    // The empty middle position takes no week, so A and B alternate.
    QTest::newRow("empty position skipped") << QList<qint64>{A, 0, B} << QDate(2024, 9, 2) << QDate(2024, 9, 23) << QDate(2025, 8, 31)
                                            << "09-02:A 09-09:B 09-16:A 09-23:B";
    // With only position 5 filled, every week falls on it and gets C.
    QTest::newRow("position 5 alone") << QList<qint64>{0, 0, 0, 0, C} << QDate(2024, 9, 2) << QDate(2024, 9, 16) << QDate(2025, 8, 31)
                                      << "09-02:C 09-09:C 09-16:C";
    // Sunday 8 September belongs to the week starting Monday 9, so the rotation starts there with
    // A.
    QTest::newRow("starts on a Sunday: the next week") << QList<qint64>{A, B} << QDate(2024, 9, 8) << QDate(2024, 9, 20) << QDate(2025, 8, 31)
                                                       << "09-09:A 09-16:B";
    QTest::newRow("ends on a Saturday: its week") << QList<qint64>{A} << QDate(2024, 9, 9) << QDate(2024, 9, 14) << QDate(2025, 8, 31)
                                                  << "09-09:A";
    // The contract ends on Wednesday 18 September. That week, starting 16 September, still counts,
    // and the later weeks up to 14 October do not.
    QTest::newRow("weeks after the contract do not count") << QList<qint64>{A, B} << QDate(2024, 9, 2) << QDate(2024, 10, 14)
                                                           << QDate(2024, 9, 18) << "09-02:A 09-09:B 09-16:A";
    // The weeks of 23 and 30 December fall in the Christmas holiday and are skipped. The week of 6
    // January, the holiday's last date, counts and takes C.
    QTest::newRow("Christmas holidays") << QList<qint64>{A, B, C} << QDate(2024, 12, 9) << QDate(2025, 1, 13) << QDate(2025, 8, 31)
                                        << "12-09:A 12-16:B 01-06:C 01-13:A";
    QList<qint64> ten;
    for (qint64 i = 1; i <= 10; ++i)
        ten << i;
    // Eleven weeks are counted, 21 and 28 October being skipped. Position 8 falls on 4 November,
    // and the eleventh week, 25 November, wraps back to position 1.
    QTest::newRow("ten positions wrap") << ten << QDate(2024, 9, 2) << QDate(2024, 11, 25) << QDate(2025, 8, 31)
                                        << "09-02:1 09-09:2 09-16:3 09-23:4 09-30:5 10-07:6 10-14:7 11-04:8 11-11:9 11-18:10 11-25:1";
}

void TestWeeklySchedules::rotationRule()
{
    QFETCH(QList<qint64>, positions);
    QFETCH(QDate, first);
    QFETCH(QDate, last);
    QFETCH(QDate, fin);
    QFETCH(QString, weeks);
    // The person's contract always starts on 2 September 2024; only its end varies with `fin`.
    QCOMPARE(weeksText(rotationWeeks(yearOf(QDate(2024, 9, 2), fin), first, last, positions)), weeks);
}

void TestWeeklySchedules::rotationRefusals()
{
    const calendar::PersonYear y = yearOf(QDate(2024, 9, 2), QDate(2025, 8, 31));
    // No template at all would search for a position for ever: refused.
    QVERIFY(!refusalOf([&] { rotationWeeks(y, QDate(2024, 9, 2), QDate(2024, 12, 30), {0, 0, 0}); }).isEmpty());
    // An empty position list is refused like an all-empty one, and so are eleven positions, while
    // the ten positions above are accepted.
    QVERIFY(!refusalOf([&] { rotationWeeks(y, QDate(2024, 9, 2), QDate(2024, 12, 30), {}); }).isEmpty());
    QVERIFY(!refusalOf([&] { rotationWeeks(y, QDate(2024, 9, 2), QDate(2024, 12, 30), QList<qint64>(11, A)); }).isEmpty());
    // A period wholly in the holidays gives no week, and no refusal.
    QVERIFY(rotationWeeks(y, QDate(2024, 10, 21), QDate(2024, 10, 28), {A}).isEmpty());
}

// ------------------------------------------------------------- the storage

void TestWeeklySchedules::rotationStorage()
{
    // Each run works on a fresh TestDatabase of the engine chosen by the data row.
    QFETCH(int, engine);
    TestDatabase db(test::fetchEngine(engine));
    Store &store = db.store();
    const Fixture f = writeFixture(store);
    // The holiday week already has a template; week 16/09 has another one.
    persons::assignWeekTemplate(store, f.other, QDate(2024, 10, 21), f.templateC);
    // The snapshot is taken after both assignments, so undoing must bring back template C on 16
    // September and on 21 October.
    persons::assignWeekTemplate(store, f.other, QDate(2024, 9, 16), f.templateC);
    const auto before = annualWeeks(store, f.other);

    int weeks = 0;
    // Positions {A, empty, B} alternate A and B. The weeks of 21 and 28 October are holidays and
    // take no position. 9 November is a Saturday, so its week, 4 November, is included: 5 weeks in
    // September, 2 in October and 1 in November give 8.
    const persons::PlanningChange change =
        assignRotation(store, f.other, QDate(2024, 9, 2), QDate(2024, 11, 9), {f.templateA, 0, f.templateB}, &weeks);
    QCOMPARE(weeks, 8);
    const QList<QPair<QDate, qint64>> expected = {
        {QDate(2024, 9, 2), f.templateA},  {QDate(2024, 9, 9), f.templateB},   {QDate(2024, 9, 16), f.templateA},
        {QDate(2024, 9, 23), f.templateB}, {QDate(2024, 9, 30), f.templateA},  {QDate(2024, 10, 7), f.templateB},
        {QDate(2024, 10, 14), f.templateA}, {QDate(2024, 10, 21), f.templateC}, // the holiday week keeps its template
        {QDate(2024, 11, 4), f.templateB}};
    // The pre-existing 21 October row keeps template C, and the 16 September row has C replaced by
    // A.
    QCOMPARE(annualWeeks(store, f.other), expected);
    // One row per week: replacing a template adds no row.
    QCOMPARE(count(store, QStringLiteral("Horaire annuel")), 9);

    // Undone and redone whole.
    persons::applyPlanningChange(store, change, false);
    // applyPlanningChange with false undoes the whole change, and with true applies it again.
    QCOMPARE(annualWeeks(store, f.other), before);
    persons::applyPlanningChange(store, change, true);
    QCOMPARE(annualWeeks(store, f.other), expected);

    // Refusals write nothing.
    QVERIFY(!refusalOf([&] { assignRotation(store, f.fixed, QDate(2024, 9, 2), QDate(2024, 9, 30), {f.templateA}); }).isEmpty());
    // Like the fixed-hours person above, an unknown template code, an end before the start and a
    // list of only empty positions are each refused.
    QVERIFY(!refusalOf([&] { assignRotation(store, f.other, QDate(2024, 9, 2), QDate(2024, 9, 30), {f.templateA, 999999}); }).isEmpty());
    QVERIFY(!refusalOf([&] { assignRotation(store, f.other, QDate(2024, 9, 30), QDate(2024, 9, 2), {f.templateA}); }).isEmpty());
    QVERIFY(!refusalOf([&] { assignRotation(store, f.other, QDate(2024, 9, 2), QDate(2024, 9, 30), {0}); }).isEmpty());
    // The refused calls changed neither person's weeks, and the fixed person still has none.
    QCOMPARE(annualWeeks(store, f.other), expected);
    QCOMPARE(annualWeeks(store, f.fixed).size(), 0);

    // The weeks of a period, then every week of every year.
    persons::assignWeekTemplate(store, f.other, QDate(2023, 9, 4), f.templateA); // a past school year
    // The store holds the 9 rows above plus the 2023 week, 10 in all. Clearing 9 to 21 September
    // removes the rows of 9 and 16 September, leaving 8.
    const persons::PlanningChange cleared = clearAssignments(store, f.other, QDate(2024, 9, 9), QDate(2024, 9, 21));
    QCOMPARE(cleared.removedCount(persons::RowTable::annualWeeks()), 2);
    QCOMPARE(annualWeeks(store, f.other).size(), 8);
    // Every remaining row goes, the past school year's week included. Undoing brings all 8 back.
    const persons::PlanningChange all = removeAllAssignments(store, f.other);
    QCOMPARE(all.removedCount(persons::RowTable::annualWeeks()), 8);
    QVERIFY(annualWeeks(store, f.other).isEmpty());
    persons::applyPlanningChange(store, all, false);
    QCOMPARE(annualWeeks(store, f.other).size(), 8);
}

void TestWeeklySchedules::modifiedWeeks()
{
    QFETCH(int, engine);
    TestDatabase db(test::fetchEngine(engine));
    Store &store = db.store();
    const Fixture f = writeFixture(store);
    // Only the 16 September week of `other` has a template here; 23 September has none.
    persons::assignWeekTemplate(store, f.other, QDate(2024, 9, 16), f.templateA);
    // Selects the storage of modified-week activities for activitiesOf and activityCount.
    const auto &table = weeks::ActivityTable::modifiedWeeks();

    // The week of a day: Saturday -> its Monday, Sunday -> the next Monday.
    QCOMPARE(weeks::modifiedWeekMonday(QDate(2024, 9, 21)), QDate(2024, 9, 16));
    // Sunday 22 September maps to the following Monday, 23 September, not to 16 September.
    QCOMPARE(weeks::modifiedWeekMonday(QDate(2024, 9, 22)), QDate(2024, 9, 23));

    // From the week's template: every activity, the weighted total.
    const weeks::OpenedWeek fromTemplate = weeks::openModifiedWeek(store, f.other, QDate(2024, 9, 16));
    QVERIFY(fromTemplate.created);
    // The new week's comment is a single space, not template A's description "Cuisine".
    QCOMPARE(fromTemplate.week.comment, QStringLiteral(" "));
    QCOMPARE(weeks::activitiesOf(store, table, fromTemplate.week.id).size(), 6);
    // The total weights each duration by its factor: 5 × 4 × 1 + 3.5 × 1.5 = 25.25.
    QCOMPARE(fromTemplate.week.total.value(), 20.0f + 3.5f * 1.5f);
    // Index 3 is the Wednesday 13:00 row, after Monday, Tuesday and Wednesday morning. The check
    // relies on activitiesOf listing rows by day and then by start time.
    const weeks::Activity wednesday = weeks::activitiesOf(store, table, fromTemplate.week.id).at(3);
    QCOMPARE(wednesday.weekday, 3);
    QCOMPARE(wednesday.comment, QStringLiteral("Cuisine"));
    QCOMPARE(wednesday.factor, 1.5f);
    // A second opening finds it and copies nothing again.
    const weeks::OpenedWeek again = weeks::openModifiedWeek(store, f.other, QDate(2024, 9, 16));
    // The week is found again with the same id and not created again. The activity count and the
    // single Semaine_modifie row show that nothing was duplicated.
    QVERIFY(!again.created);
    QCOMPARE(again.week.id, fromTemplate.week.id);
    QCOMPARE(weeks::activitiesOf(store, table, fromTemplate.week.id).size(), 6);
    QCOMPARE(count(store, QStringLiteral("Semaine_modifie")), 1);

    // From the fixed weekly planning of a fixed-hours person (whatever template).
    persons::assignWeekTemplate(store, f.fixed, QDate(2024, 9, 16), f.templateA);
    // Template A is assigned, yet the week takes the fixed person's two planning rows. Its total
    // of 8 matches only the Monday row, the one counted as work time.
    const weeks::OpenedWeek fromFixed = weeks::openModifiedWeek(store, f.fixed, QDate(2024, 9, 16));
    const QList<weeks::Activity> fixedRows = weeks::activitiesOf(store, table, fromFixed.week.id);
    QCOMPARE(fixedRows.size(), 2);
    QCOMPARE(fixedRows.at(0).comment, QStringLiteral("Accueil"));
    QCOMPARE(fromFixed.week.total.value(), 8.0f);
    // A week without template: an empty week.
    const weeks::OpenedWeek empty = weeks::openModifiedWeek(store, f.other, QDate(2024, 9, 23));
    // The 23 September week has no template, so it is created with no activity.
    QVERIFY(empty.created);
    QCOMPARE(weeks::activityCount(store, table, empty.week.id), 0);

    // Comment and total.
    weeks::saveModifiedWeekComment(store, empty.week.id, QStringLiteral("Sortie\nscolaire"));
    // A line feed in the comment is stored as a carriage return and line feed.
    QCOMPARE(weeks::readModifiedWeek(store, empty.week.id)->comment, QStringLiteral("Sortie\r\nscolaire"));
    weeks::saveModifiedWeekComment(store, empty.week.id, QString());
    // An empty comment is read back as a single space.
    QCOMPARE(weeks::readModifiedWeek(store, empty.week.id)->comment, QStringLiteral(" "));
    // The call returns true when the total is written and false when the same 7.5 is stored again.
    QVERIFY(weeks::storeModifiedWeekTotal(store, empty.week.id, 7.5f));
    QVERIFY(!weeks::storeModifiedWeekTotal(store, empty.week.id, 7.5f));

    // Deleting gives the week back to its template: the week and its activities go.
    weeks::deleteModifiedWeek(store, fromTemplate.week.id);
    // After deletion the week is no longer found, and its activities are gone with it.
    QVERIFY(!weeks::findModifiedWeekOf(store, f.other, QDate(2024, 9, 16)));
    QCOMPARE(weeks::activityCount(store, table, fromTemplate.week.id), 0);
    // The annual row of 16 September still holds template A, so the week shows its template again.
    QCOMPARE(annualWeeks(store, f.other).first().second, f.templateA);
}

void TestWeeklySchedules::weekCopies()
{
    QFETCH(int, engine);
    TestDatabase db(test::fetchEngine(engine));
    Store &store = db.store();
    const Fixture f = writeFixture(store);
    const auto &fixed = weeks::ActivityTable::fixedWeekly();
    // `other` has no weekly planning rows from the fixture, so the first copy replaces nothing.
    const qint64 other = f.other; // a person without weekly planning yet

    // Another person's weekly planning onto an empty one.
    const weeks::ActivityChange copied = weeks::replaceActivities(store, fixed, other, fixed, f.fixed);
    // The argument order is the target table and key first, then the source table and key. Nothing
    // is removed, and the two planning rows of the fixed person are added.
    QCOMPARE(copied.removed.size(), 0);
    QCOMPARE(copied.added.size(), 2);
    QList<weeks::Activity> rows = weeks::activitiesOf(store, fixed, other);
    QCOMPARE(rows.size(), 2);
    // The Thursday row keeps its work-time flag, false, through the copy.
    QCOMPARE(rows.at(1).weekday, 4);
    QVERIFY(!rows.at(1).workTime);
    QCOMPARE(weeks::activityCount(store, fixed, f.fixed), 2); // the source keeps its own

    // A template over it: what was there goes, every template activity comes.
    const weeks::ActivityChange imported = weeks::replaceActivities(store, fixed, other, weeks::ActivityTable::templates(), f.templateA);
    // The two copied rows are removed, and the six activities of template A take their place.
    QCOMPARE(imported.removed.size(), 2);
    QCOMPARE(weeks::activityCount(store, fixed, other), 6);
    // Undone: the person's planning is the copied one again, with its keys.
    weeks::applyChange(store, fixed, imported, false);
    // Undoing the import restores the two copied rows.
    rows = weeks::activitiesOf(store, fixed, other);
    QCOMPARE(rows.size(), 2);
    // The restored rows keep the keys they had when first copied, not new ones.
    QCOMPARE(rows.at(0).key, copied.added.at(0).key);
    // Onto itself: the week is read before it is replaced.
    weeks::replaceActivities(store, fixed, other, fixed, other);
    // Copying a planning onto itself still leaves its two rows, because the source is read before
    // the target is cleared.
    QCOMPARE(weeks::activityCount(store, fixed, other), 2);
}

void TestWeeklySchedules::overview()
{
    QFETCH(int, engine);
    TestDatabase db(test::fetchEngine(engine));
    Store &store = db.store();
    const Fixture f = writeFixture(store);
    // Martin's first week of contract gets template A. The 2 September assignment lies before his
    // hiring.
    persons::assignWeekTemplate(store, f.person, QDate(2024, 10, 14), f.templateA);
    persons::assignWeekTemplate(store, f.person, QDate(2024, 9, 2), f.templateA); // before the hiring: stays grey
    persons::assignWeekTemplate(store, f.other, QDate(2024, 9, 9), f.templateB);
    persons::assignWeekTemplate(store, f.other, QDate(2024, 9, 16), f.templateC);

    // Builds the overview for the school year starting in 2024.
    RotationOverview o = buildRotationOverview(store, 2024);
    const PeriodTable &t = o.table;
    // Persons not on fixed hours, by name; every week of the year.
    QCOMPARE(t.rowCount(), 2);
    QCOMPARE(t.row(0).label, QStringLiteral("Bernard Anne"));
    QCOMPARE(t.row(1).key, f.person);
    QCOMPARE(t.column(0).date, QDate(2024, 9, 2));
    QCOMPARE(t.column(t.columnCount() - 1).date, QDate(2025, 8, 25));
    // Header row 0 shows the month and year, and header row 1 the ISO week number, 36 for 2
    // September 2024.
    QCOMPARE(t.headerText(0, 0), QStringLiteral("09-24"));
    QCOMPARE(t.headerText(1, 0), QStringLiteral("36"));
    // The Mondays 2, 9, 16, 23 and 30 September fill columns 0 to 4, so the first month run ends
    // at column 4.
    QCOMPARE(t.headerRun(0, 0).last, 4); // five Mondays in September 2024
    // Colours and values.
    const int sep9 = t.columnOf(QDate(2024, 9, 9));
    QCOMPARE(t.value(0, sep9), f.templateB);
    QCOMPARE(t.background(0, sep9), 0x0000FFu);
    QCOMPARE(t.value(0, sep9 + 1), f.templateC);
    QCOMPARE(t.background(0, sep9 + 1), weeks::white); // a template without colour
    QCOMPARE(t.value(0, sep9 + 2), 0);
    QCOMPARE(t.background(0, sep9 + 2), weeks::white);
    // Hired on 14 October: grey before, even where a template was given.
    const int oct14 = t.columnOf(QDate(2024, 10, 14));
    // Every column before 14 October is outside the contract, grey and empty for Martin, including
    // 2 September, where a template was stored.
    for (int c = 0; c < oct14; ++c)
        QVERIFY(o.outsideContract(1, c) && t.background(1, c) == kWeekOutsideContract && t.value(1, c) == 0);
    QCOMPARE(t.value(1, oct14), f.templateA);
    QVERIFY(!o.outsideContract(1, oct14));

    // With a login: "Lecture" rows are read-only, "Aucun" rows are not listed.
    const qint64 user = store.insert(QStringLiteral("Utilisateur"), {QStringLiteral("Nom"), QStringLiteral("Droit")},
                                     {QStringLiteral("lecteur"), QStringLiteral("Utilisateur standard")}, QStringLiteral("Code"));
    // The user's Droit rows are deleted first, so the single Lecture row written next is the only
    // right that applies.
    store.exec(QStringLiteral("DELETE FROM %1 WHERE %2 = ?").arg(q(QStringLiteral("Droit")), q(QStringLiteral("Id_user"))), {user});
    // Only `other` has this category. Martin, with none, is not listed under this login.
    store.insertRow(QStringLiteral("Droit"), {QStringLiteral("Id_user"), QStringLiteral("Id_categorie"), QStringLiteral("Niveau_droit")},
                    {user, f.category, QStringLiteral("Lecture")});
    // The shared values are saved and restored right after the build, so the login settings do not
    // leak into the other tests.
    SharedValues saved = shared();
    shared().Login_requis = true;
    shared().Droit_utilisateur = rightStandardUser;
    shared().Code_utilisateur = user;
    o = buildRotationOverview(store, 2024);
    shared() = saved;
    QCOMPARE(o.table.rowCount(), 1);
    QCOMPARE(o.table.row(0).key, f.other);
    QVERIFY(o.table.row(0).readOnly);
    // The row-reading function returns a positive count for the 2024 year.
    QVERIFY(readRotationOverviewRows(store, 2024) > 0);
}

// ----------------------------------------------------------- command line

void TestWeeklySchedules::commandLine()
{
    // The test fails unless CALVENOR_CLI names an existing file.
    const QString cli = qEnvironmentVariable("CALVENOR_CLI");
    QVERIFY2(QFileInfo::exists(cli), "CALVENOR_CLI must name the built calvenor-cli");
    TestDatabase db(Engine::SQLite);
    const Fixture f = writeFixture(db.store());
    // Runs the rotation command on the test database, waiting up to 60 seconds, and stores the
    // exit code. Output that is not a JSON object yields an empty object, whose "weeks" value
    // reads as 0.
    const auto run = [&](const QStringList &args, int &exit) {
        QProcess p;
        p.start(cli, QStringList{QStringLiteral("--db"), db.locator(), QStringLiteral("rotation")} + args);
        p.waitForFinished(60000);
        exit = p.exitCode();
        return QJsonDocument::fromJson(p.readAllStandardOutput()).object();
    };
    const QString code = QString::number(f.other);
    // The templates are passed as one comma-separated argument, in rotation order.
    const QString templates = QStringLiteral("%1,%2,%3").arg(f.templateA).arg(f.templateB).arg(f.templateC);
    int exit = -1;
    // Three templates from 7 October to 18 November: two holiday weeks skipped.
    QCOMPARE(run({code, QStringLiteral("2024-10-07"), QStringLiteral("2024-11-18"), templates}, exit).value(QStringLiteral("weeks")).toInt(), 5);
    // The weeks are 7 October A and 14 October B, then, after the holiday, 4 November C, 11
    // November A and 18 November B.
    QCOMPARE(exit, 0);
    QCOMPARE(annualWeeks(db.store(), f.other).at(2).second, f.templateC);
    QCOMPARE(annualWeeks(db.store(), f.other).at(3).first, QDate(2024, 11, 11));

    // Bad input: exit 2, nothing written.
    const int rows = count(db.store(), QStringLiteral("Horaire annuel"));
    // The format has eleven %1 markers, so eleven copies of template A are passed, one more than
    // the ten allowed.
    const QString ten = QStringLiteral("%1,%1,%1,%1,%1,%1,%1,%1,%1,%1,%1").arg(f.templateA);
    const QList<QStringList> bad = {
        {code, QStringLiteral("2024-10-08"), QStringLiteral("2024-11-18"), templates},                 // not a Monday
        {code, QStringLiteral("2024-10-07"), QStringLiteral("2024-11-18"), QStringLiteral("999999")},  // unknown template
        {QStringLiteral("999999"), QStringLiteral("2024-10-07"), QStringLiteral("2024-11-18"), templates}, // unknown person
        {code, QStringLiteral("2024-10-07"), QStringLiteral("2024-11-18"), ten},                        // eleven templates
        {QString::number(f.fixed), QStringLiteral("2024-10-07"), QStringLiteral("2024-11-18"), templates}, // fixed hours
        {code, QStringLiteral("2024-11-18"), QStringLiteral("2024-10-07"), templates},                 // reversed period
        {code, QStringLiteral("2024-10-07"), QStringLiteral("2024-11-18")},                            // no template
    };
    // Each bad argument list must end with exit code 2, and a failure message shows the arguments
    // that did not.
    for (const QStringList &args : bad) {
        run(args, exit);
        QVERIFY2(exit == 2, qPrintable(args.join(QLatin1Char(' '))));
    }
    // None of the refused runs changed the number of annual rows.
    QCOMPARE(count(db.store(), QStringLiteral("Horaire annuel")), rows);

    // Cleared: the weeks removed.
    QCOMPARE(run({code, QStringLiteral("2024-10-07"), QStringLiteral("2024-10-28"), QStringLiteral("--clear")}, exit)
                 .value(QStringLiteral("weeks"))
                 .toInt(),
             2);
    // Clearing 7 to 28 October removes the rows of 7 and 14 October. The holiday weeks had none,
    // so 2 are reported and 3 of the 5 rows remain.
    QCOMPARE(exit, 0);
    QCOMPARE(annualWeeks(db.store(), f.other).size(), 3);
}

// QTEST_GUILESS_MAIN starts a QCoreApplication only; nothing here shows a widget.
QTEST_GUILESS_MAIN(TestWeeklySchedules)
#include "test_weeklyschedules.moc"
