// The school calendar (which days are school holidays) and the public
// holidays of the staff: their creation under the three modes and the two
// pairs of settings, re-runs, replacement and deletion.
#include "calendar/publicholidays.h"
#include "calendar/schoolcalendar.h"
#include "support/testdb.h"

#include <QSqlQuery>
#include <QTest>

using namespace calvenor;
using namespace calvenor::calendar;

namespace {

// Builds zone A's school year starting on 2 September of y. Test_vacance counts only the days
// strictly inside each pair of dates as holidays, so 20/10 to 3/11 are holidays while 19/10 and
// 4/11 are not. Only a row with current set decides schoolYear().
SchoolYear year(int y, bool current = false)
{
    // Holidays run from a Saturday to a Monday; the boundary days are school days.
    SchoolYear s;
    s.zone = QStringLiteral("A");
    s.debutAnnee = QDate(y, 9, 2);
    s.debutToussaint = QDate(y, 10, 19);
    s.finToussaint = QDate(y, 11, 4);
    s.debutNoel = QDate(y, 12, 21);
    s.finNoel = QDate(y + 1, 1, 6);
    s.debutFevrier = QDate(y + 1, 2, 8);
    s.finFevrier = QDate(y + 1, 2, 24);
    s.debutPaques = QDate(y + 1, 4, 5);
    s.finPaques = QDate(y + 1, 4, 22);
    s.finAnnee = QDate(y + 1, 7, 5);
    s.anneeEnCours = current;
    return s;
}

// Appends one Vacances row. The column names and the values are two parallel lists, so a field
// added to one list must go at the same position in the other.
void writeYear(Store &store, const SchoolYear &y)
{
    store.insertRow(QStringLiteral("Vacances"),
                    {QStringLiteral("Zone"), QStringLiteral("debut annee"), QStringLiteral("debut toussaint"), QStringLiteral("fin toussaint"),
                     QStringLiteral("debut noel"), QStringLiteral("fin noel"), QStringLiteral("debut fevrier"), QStringLiteral("fin fevrier"),
                     QStringLiteral("debut paques"), QStringLiteral("fin paques"), QStringLiteral("fin annee"), QStringLiteral("annee_en_cours")},
                    {y.zone, y.debutAnnee, y.debutToussaint, y.finToussaint, y.debutNoel, y.finNoel, y.debutFevrier, y.finFevrier,
                     y.debutPaques, y.finPaques, y.finAnnee, y.anneeEnCours});
}

// Contract defaults: tenured, full time, from 2/9/2024 to 4/7/2025, so a holiday on 14/7/2025
// falls outside. An invalid date is written as NULL by addPerson, and the creation then treats
// that end as open: the "Sans dates" person gets all ten holidays.
struct Person {
    bool titulaire = true;
    float quotite = 1;
    QDate debut = QDate(2024, 9, 2);
    QDate fin = QDate(2025, 7, 4);
    bool horaireFixe = false;
};

// Returns the generated Code personnel of the new row, which is the key that holidaysOf and
// Creation_jour_ferie filter on.
qint64 addPerson(Store &store, const QString &name, const Person &p)
{
    return store.insert(QStringLiteral("Personnel"),
                        {QStringLiteral("Nom"), QStringLiteral("Titulaire"), QStringLiteral("Quotité"), QStringLiteral("Debut"),
                         QStringLiteral("Fin"), QStringLiteral("Horaire fixe")},
                        {name, p.titulaire, p.quotite, p.debut.isValid() ? QVariant(p.debut) : QVariant(),
                         p.fin.isValid() ? QVariant(p.fin) : QVariant(), p.horaireFixe},
                        QStringLiteral("Code personnel"));
}

// A week template with the given working hours per weekday (one activity a day).
qint64 addTemplate(Store &store, const QList<QPair<int, float>> &days)
{
    // The template's key is read back from Code semaine. Each detail row carries a weekday and its
    // hours, marked as working time. Weekday 1 is Monday here, since 11/11/2024 takes the 8 h of
    // {1, 8}, and 7 is Sunday.
    const qint64 code = store.insert(QStringLiteral("Modele_semaine"), {QStringLiteral("Nom Semaine")}, {QStringLiteral("Semaine")},
                                     QStringLiteral("Code semaine"));
    for (const auto &[weekday, hours] : days)
        store.insertRow(QStringLiteral("Detail_modele_semaine"),
                        {QStringLiteral("Code semaine"), QStringLiteral("Jour semaine"), QStringLiteral("Duree"), QStringLiteral("Temps_travail")},
                        {code, weekday, hours, true});
    return code;
}

// Gives the person the template for the week that starts on that Monday in the annual schedule. A
// week with no such row has no planned hours at all.
void addWeek(Store &store, qint64 person, const QDate &monday, qint64 templateCode)
{
    store.insertRow(QStringLiteral("Horaire annuel"),
                    {QStringLiteral("Code personnel"), QStringLiteral("Date debut semaine"), QStringLiteral("Code semaine")},
                    {person, monday, templateCode});
}

// Writes a holiday for the whole school. TRAVAIL is copied into each person's row (the tenured
// 1/11 keeps "Non"), and Description becomes that row's Notes.
void addSchoolHoliday(Store &store, const QDate &d, const QString &travail, const QString &name)
{
    store.insertRow(QStringLiteral("Jour_ferie"), {QStringLiteral("Date"), QStringLiteral("TRAVAIL"), QStringLiteral("Description")},
                    {d, travail, name});
}

// One person's holiday row as read back. duree stays an invalid QVariant when the stored Duree is
// NULL, which is how a week without a template shows.
struct Row {
    QString travail;
    QVariant duree; // null when empty
    QString notes;
};

// Reads every Jour_ferie_personnel row of one person, keyed by date. QMap::insert overwrites an
// existing key, so the size checks count distinct dates.
QMap<QDate, Row> holidaysOf(Store &store, qint64 person)
{
    QSqlQuery q = store.select(QStringLiteral("SELECT %1, %2, %3, %4 FROM %5 WHERE %6 = ?")
                                   .arg(Store::q(QStringLiteral("Date_jour_ferie")), Store::q(QStringLiteral("Travail")),
                                        Store::q(QStringLiteral("Duree")), Store::q(QStringLiteral("Notes")),
                                        Store::q(QStringLiteral("Jour_ferie_personnel")), Store::q(QStringLiteral("Id_personnel"))),
                               {person});
    QMap<QDate, Row> rows;
    while (q.next())
        rows.insert(Store::date(q.value(0)),
                    {Store::text(q.value(1)), q.value(2).isNull() ? QVariant() : QVariant(Store::single(q.value(2))), Store::text(q.value(3))});
    return rows;
}

// Sets both pairs of settings: mode and hours for tenured staff, then mode and hours for the
// others. The UPDATE has no WHERE, so every Constantes row takes them.
void setModes(Store &store, int tenuredMode, float tenuredHours, int otherMode, float otherHours)
{
    store.exec(QStringLiteral("UPDATE %1 SET %2 = ?, %3 = ?, %4 = ?, %5 = ?")
                   .arg(Store::q(QStringLiteral("Constantes")), Store::q(QStringLiteral("Duree_temps_travail_jour_ferie")),
                        Store::q(QStringLiteral("Duree jour ferie")), Store::q(QStringLiteral("Duree_temps_travail_jour_ferie_non_titulaire")),
                        Store::q(QStringLiteral("Duree_jour_ferie_non_titulaire"))),
               {tenuredMode, tenuredHours, otherMode, otherHours});
}

// The school year 2024-2025 as the only calendar row.
void useSchoolYear2024(Store &store)
{
    // The test database starts with a calendar row of its own (settingsRoundTrip finds one). It is
    // cleared first so that 2024-2025 is the only year and the current one.
    store.exec(QStringLiteral("DELETE FROM %1").arg(Store::q(QStringLiteral("Vacances"))));
    writeYear(store, year(2024, true));
}

} // namespace

// Each function with a _data companion runs once per engine row that test::addEngineRows adds,
// each time on a new TestDatabase.
class TestSchoolCalendar : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // The calendar is built from two years, 2024-2025 and 2025-2026. In the second, the Christmas
    // end date is cleared, so 25/12/2025 is not a holiday. Days before the first start (2/9/2024)
    // or after the last end (5/7/2026) never count as holidays.
    void testVacance_data()
    {
        QTest::addColumn<QDate>("date");
        QTest::addColumn<bool>("holiday");
        QTest::newRow("first boundary of the autumn holiday") << QDate(2024, 10, 19) << false;
        QTest::newRow("day after it") << QDate(2024, 10, 20) << true;
        QTest::newRow("day before the last boundary") << QDate(2024, 11, 3) << true;
        QTest::newRow("last boundary") << QDate(2024, 11, 4) << false;
        QTest::newRow("Christmas") << QDate(2024, 12, 25) << true;
        QTest::newRow("winter") << QDate(2025, 2, 10) << true;
        QTest::newRow("spring") << QDate(2025, 4, 21) << true;
        QTest::newRow("school time") << QDate(2025, 3, 12) << false;
        QTest::newRow("fin annee itself") << QDate(2025, 7, 5) << false;
        // The summer from 6/7/2025 to 1/9/2025 counts because a following year starts on 2/9/2025.
        // After the last year's end there is no next start, so 10/7/2026 is a school day.
        QTest::newRow("summer between two years") << QDate(2025, 7, 6) << true;
        QTest::newRow("last day of the summer") << QDate(2025, 9, 1) << true;
        QTest::newRow("next debut annee") << QDate(2025, 9, 2) << false;
        QTest::newRow("after the last year's end") << QDate(2026, 7, 10) << false;
        QTest::newRow("before the first year") << QDate(2024, 8, 15) << false;
        QTest::newRow("a holiday with an empty boundary") << QDate(2025, 12, 25) << false;
    }

    void testVacance()
    {
        QFETCH(QDate, date);
        QFETCH(bool, holiday);
        SchoolYear second = year(2025);
        second.finNoel = QDate(); // an empty boundary never compares true
        // Given in the wrong order: the rules walk them by `debut annee`.
        const SchoolCalendar calendar({second, year(2024, true)});
        QCOMPARE(calendar.Test_vacance(date), holiday);
        // schoolYear() is the start year of the row marked current, here 2024, even though that
        // row was passed second.
        QCOMPARE(calendar.schoolYear(), 2024);
    }

    void loadsTheCalendar_data() { test::addEngineRows(); }
    void loadsTheCalendar()
    {
        QFETCH(int, engine);
        test::TestDatabase db(test::fetchEngine(engine));
        Store &store = db.store();
        // The current row is written before the older one, so the check on front() shows that load
        // orders the years by start date.
        store.exec(QStringLiteral("DELETE FROM %1").arg(Store::q(QStringLiteral("Vacances"))));
        writeYear(store, year(2025, true));
        writeYear(store, year(2024));
        // Probes after the load: 1/8/2025 falls in the summer between the two years, 25/10/2025 in
        // the 2025 autumn holiday, 18/10/2025 is its first boundary and so a school day, and
        // 1/8/2026 lies after the last year.
        const auto calendar = SchoolCalendar::load(store);
        QCOMPARE(int(calendar->years().size()), 2);
        QCOMPARE(calendar->years().front().debutAnnee, QDate(2024, 9, 2));
        QCOMPARE(calendar->schoolYear(), 2025);
        QVERIFY(calendar->Test_vacance(QDate(2025, 8, 1)));
        QVERIFY(calendar->Test_vacance(QDate(2025, 10, 25)));
        QVERIFY(!calendar->Test_vacance(QDate(2025, 10, 18)));
        QVERIFY(!calendar->Test_vacance(QDate(2026, 8, 1)));
    }

    // Tenured staff in mode 0, non-tenured in mode 1: the hours of the day by
    // the planning when it is an ordinary working day.
    void createsHolidaysByMode_data() { test::addEngineRows(); }
    void createsHolidaysByMode()
    {
        QFETCH(int, engine);
        test::TestDatabase db(test::fetchEngine(engine));
        Store &store = db.store();
        useSchoolYear2024(store);
        // Both pairs carry 7 hours, so here they differ only by mode. secondPairForNonTenured
        // checks which pair is read on its own.
        setModes(store, 0, 7, 1, 7);

        // Four people: tenured at 80 %, tenured with no contract dates, a contract worker on week
        // templates, and a non-tenured person on fixed hours.
        const qint64 tenured = addPerson(store, QStringLiteral("Titulaire"), {true, 0.8f});
        const qint64 open = addPerson(store, QStringLiteral("Sans dates"), {true, 1, QDate(), QDate()});
        const qint64 contract = addPerson(store, QStringLiteral("Contractuel"), {false, 1});
        const qint64 fixed = addPerson(store, QStringLiteral("Horaire fixe"), {false, 1, QDate(2024, 9, 2), QDate(2025, 7, 4), true});

        // The contract worker's weeks: Monday 8 h, Thursday 7 h; the week of
        // 17/03 has a Sunday of 3 h; the week of Whit Monday has no template.
        const qint64 usual = addTemplate(store, {{1, 8}, {2, 6}, {4, 7}});
        const qint64 withSunday = addTemplate(store, {{1, 8}, {7, 3}});
        // Each Monday from 2/9/2024 to 30/6/2025 gets a template, except the week of 9/6/2025, so
        // Whit Monday has no planned hours. The week of 17/3 gets the template that has a Sunday.
        for (QDate monday(2024, 9, 2); monday < QDate(2025, 7, 7); monday = monday.addDays(7)) {
            if (monday == QDate(2025, 6, 9))
                continue;
            addWeek(store, contract, monday, monday == QDate(2025, 3, 17) ? withSunday : usual);
        }
        // The fixed-hours person plans only Monday: 4 h with a Majoration of 1.25.
        store.insertRow(QStringLiteral("Planning_hebdo"),
                        {QStringLiteral("Code personnel"), QStringLiteral("Jour semaine"), QStringLiteral("Duree"),
                         QStringLiteral("Temps_travail"), QStringLiteral("Majoration")},
                        {fixed, 1, 4.0f, true, 1.25f});
        // Layers under some holidays of the contract worker.
        store.insertRow(QStringLiteral("Absences"), {QStringLiteral("Code personnel"), QStringLiteral("Type"), QStringLiteral("Debut"), QStringLiteral("Fin"), QStringLiteral("Statut")},
                        {contract, QStringLiteral("Maladie"), QDateTime(QDate(2025, 5, 1), QTime(0, 0)),
                         QDateTime(QDate(2025, 5, 1), QTime(23, 59, 59)), QStringLiteral("Sans récupération")});
        // Training on Thursday 13/3/2025, then an authorisation on Thursday 27/3/2025. Neither
        // changes the 7 h of the Thursday template.
        store.insertRow(QStringLiteral("Formation"), {QStringLiteral("Code personnel"), QStringLiteral("Date début"), QStringLiteral("Date fin"), QStringLiteral("Type de formation")},
                        {contract, QDateTime(QDate(2025, 3, 13), QTime(9, 0)), QDateTime(QDate(2025, 3, 13), QTime(17, 0)), QStringLiteral("Incendie")});
        store.insertRow(QStringLiteral("Autorisation_absence"), {QStringLiteral("Code personnel"), QStringLiteral("Type"), QStringLiteral("Debut"), QStringLiteral("Fin"), QStringLiteral("Statut")},
                        {contract, QStringLiteral("RDV"), QDateTime(QDate(2025, 3, 27), QTime(9, 0)), QDateTime(QDate(2025, 3, 27), QTime(10, 0)),
                         QStringLiteral("Avec récupération")});
        // An RTT day on 8/5 and a worked day on 29/5 both fall on Thursdays of the usual template.
        // They bring those holidays to 0 h instead of 7 h.
        store.insertRow(QStringLiteral("Vacance_personnel"), {QStringLiteral("Id_personnel"), QStringLiteral("Jour"), QStringLiteral("Rtt")},
                        {contract, QDate(2025, 5, 8), true});
        store.insertRow(QStringLiteral("Jours_travailles"), {QStringLiteral("Code personnel"), QStringLiteral("Jour"), QStringLiteral("nombre heures")},
                        {contract, QDate(2025, 5, 29), 7.0f});

        // Ten holidays. 1/11/2024 is a Friday inside the autumn holiday. 14/7/2025 falls after
        // every bounded contract.
        addSchoolHoliday(store, QDate(2024, 11, 1), QStringLiteral("Non"), QStringLiteral("Toussaint"));
        addSchoolHoliday(store, QDate(2024, 11, 11), QStringLiteral("Oui"), QStringLiteral("Armistice"));
        addSchoolHoliday(store, QDate(2025, 3, 13), QStringLiteral("Oui"), QStringLiteral("Sous une formation"));
        addSchoolHoliday(store, QDate(2025, 3, 16), QStringLiteral("Oui"), QStringLiteral("Un dimanche"));
        addSchoolHoliday(store, QDate(2025, 3, 27), QStringLiteral("Oui"), QStringLiteral("Sous une autorisation"));
        addSchoolHoliday(store, QDate(2025, 5, 1), QStringLiteral("Oui"), QStringLiteral("Fête du travail"));
        addSchoolHoliday(store, QDate(2025, 5, 8), QStringLiteral("Oui"), QStringLiteral("Victoire 1945"));
        addSchoolHoliday(store, QDate(2025, 5, 29), QStringLiteral("Oui"), QStringLiteral("Ascension"));
        addSchoolHoliday(store, QDate(2025, 6, 9), QStringLiteral("Oui"), QStringLiteral("Lundi de Pentecôte"));
        addSchoolHoliday(store, QDate(2025, 7, 14), QStringLiteral("Non"), QStringLiteral("Fête nationale"));

        // Person by person: tenured 9, open 10, contract 9, fixed hours 9, so 37 rows in all.
        // Person 0 with false runs for everyone and replaces nothing.
        QCOMPARE(Creation_jour_ferie(store, 0, false), 9 + 10 + 9 + 9);

        // Mode 0: Quotité x the fixed duration, whatever the day.
        const auto a = holidaysOf(store, tenured);
        QCOMPARE(a.size(), 9); // 14/07 is after the contract
        // 0.8 × 7 = 5.6 hours, also on a Friday that lies in a school holiday.
        QCOMPARE(a.value(QDate(2024, 11, 1)).duree.toFloat(), 0.8f * 7.0f);
        QCOMPARE(a.value(QDate(2024, 11, 1)).travail, QStringLiteral("Non"));
        QCOMPARE(a.value(QDate(2024, 11, 11)).notes, QStringLiteral("Armistice"));
        // A person without contract dates is unbounded on both sides.
        QCOMPARE(holidaysOf(store, open).size(), 10);

        // Mode 1: the planned hours of an ordinary working day.
        const auto c = holidaysOf(store, contract);
        QCOMPARE(c.value(QDate(2024, 11, 1)).duree.toFloat(), 0.0f);  // in a school holiday
        QCOMPARE(c.value(QDate(2024, 11, 11)).duree.toFloat(), 8.0f); // Monday of the template
        QCOMPARE(c.value(QDate(2025, 3, 13)).duree.toFloat(), 7.0f);  // training counts as working
        QCOMPARE(c.value(QDate(2025, 3, 16)).duree.toFloat(), 3.0f);  // a Sunday takes next week's template
        QCOMPARE(c.value(QDate(2025, 3, 27)).duree.toFloat(), 7.0f);  // authorisation counts as working
        QCOMPARE(c.value(QDate(2025, 5, 1)).duree.toFloat(), 7.0f);   // absence counts as working
        QCOMPARE(c.value(QDate(2025, 5, 8)).duree.toFloat(), 0.0f);   // RTT day
        QCOMPARE(c.value(QDate(2025, 5, 29)).duree.toFloat(), 0.0f);  // permanence day
        QVERIFY(c.value(QDate(2025, 6, 9)).duree.isNull());           // week without template
        QVERIFY(!c.contains(QDate(2025, 7, 14)));
        // Fixed hours: the weekly planning's weighted Monday.
        const auto f = holidaysOf(store, fixed);
        // The fixed-hours person is non-tenured, so mode 1 applies. The hours come from
        // Planning_hebdo instead of a template: Monday 4 h × 1.25 = 5 h.
        QCOMPARE(f.value(QDate(2024, 11, 11)).duree.toFloat(), 5.0f);
        QCOMPARE(f.value(QDate(2025, 3, 13)).duree.toFloat(), 0.0f); // no Thursday in the planning

        // A re-run keeps everything, hand-made changes included.
        store.exec(QStringLiteral("UPDATE %1 SET %2 = ? WHERE %3 = ?")
                       .arg(Store::q(QStringLiteral("Jour_ferie_personnel")), Store::q(QStringLiteral("Duree")), Store::q(QStringLiteral("Id_personnel"))),
                   {3.0f, tenured});
        // Without replacement, only missing rows are created. All exist, so nothing is added and
        // the hand-set 3 h stays.
        QCOMPARE(Creation_jour_ferie(store, 0, false), 0);
        QCOMPARE(holidaysOf(store, tenured).value(QDate(2024, 11, 11)).duree.toFloat(), 3.0f);
        // Replacing one person's rows leaves the others alone.
        QCOMPARE(Creation_jour_ferie(store, tenured, true), 9);
        QCOMPARE(holidaysOf(store, tenured).value(QDate(2024, 11, 11)).duree.toFloat(), 0.8f * 7.0f);
        QCOMPARE(holidaysOf(store, contract).size(), 9);

        // Deleting one holiday of one person.
        QCOMPARE(Suppression_jour_ferie(store, contract, QDate(2024, 11, 11)), 1);
        QVERIFY(!holidaysOf(store, contract).contains(QDate(2024, 11, 11)));
        QCOMPARE(Suppression_jour_ferie(store, contract, QDate(2024, 11, 11)), 0);
        QCOMPARE(holidaysOf(store, tenured).size(), 9);
    }

    // Non-tenured staff read the second pair of settings even when the pairs
    // differ only in their mode; mode 2 counts no hours.
    void secondPairForNonTenured_data() { test::addEngineRows(); }
    void secondPairForNonTenured()
    {
        QFETCH(int, engine);
        test::TestDatabase db(test::fetchEngine(engine));
        Store &store = db.store();
        useSchoolYear2024(store);
        // Tenured staff in mode 0 with 7 h; the others in mode 2 with 7 h.
        setModes(store, 0, 7, 2, 7);
        const qint64 tenured = addPerson(store, QStringLiteral("Titulaire"), {true, 1});
        const qint64 other = addPerson(store, QStringLiteral("Contractuel"), {false, 1});
        addSchoolHoliday(store, QDate(2024, 11, 11), QStringLiteral("Oui"), QStringLiteral("Armistice"));

        // A run for one person creates only that person's single row. Mode 2 gives 0 h even though
        // the pair carries 7 h.
        QCOMPARE(Creation_jour_ferie(store, other, false), 1);
        QCOMPARE(holidaysOf(store, other).value(QDate(2024, 11, 11)).duree.toFloat(), 0.0f);
        QVERIFY(holidaysOf(store, tenured).isEmpty());
        // The tenured person then gets Quotité 1 × 7 = 7 h under mode 0, from the first pair.
        QCOMPARE(Creation_jour_ferie(store, tenured, false), 1);
        QCOMPARE(holidaysOf(store, tenured).value(QDate(2024, 11, 11)).duree.toFloat(), 7.0f);
    }
};

QTEST_GUILESS_MAIN(TestSchoolCalendar)
#include "test_schoolcalendar.moc"
