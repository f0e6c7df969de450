// The hours counts and follow-ups: the planned hours of each kind of day, the
// hours worked and the last day entered of the day-by-day count, the sector
// counts as a cross-table whose totals add up (against each person counted
// alone and against the annual hour count), the calendar count by year and
// month, the recalculation of the week totals that keeps entered weeks, the
// overtime and absence follow-ups with their filters and rights, the bands
// of the daily timetable, the workbook read back and the command line.
#include "demo/demo.h"
#include "calendar/theoretical.h"
#include "reports/timetable.h"
#include "shell/refusal.h"
#include "shell/sharedvalues.h"
#include "shell/users.h"
#include "support/countschool.h"
#include "support/fixtures.h"
#include "support/testdb.h"
#include "tracking/actualhours.h"
#include "tracking/daycount.h"
#include "tracking/followup.h"
#include "tracking/hoursyear.h"
#include "tracking/recalculation.h"
#include "tracking/sectorcount.h"
#include "weeks/activity.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>

#include <cmath>

using namespace calvenor;
using namespace calvenor::tracking;
using calvenor::test::TestDatabase;

namespace {

using test::kAvec;
using test::kSans;
using test::LoggedIn;
using test::School;
using test::t;

// Short form of Store::q, used to wrap the table and column names in the SQL the tests build with
// arg().
QString q(const QString &name)
{
    return Store::q(name);
}

// The outcome of one command-line run. json() parses standard output as one object, giving an
// empty object for output that is not one.
struct CliRun {
    int code = -1;
    QByteArray out;
    QByteArray err;
    QJsonObject json() const { return QJsonDocument::fromJson(out).object(); }
};

// Runs the program named by CALVENOR_CLI with the caller's environment unchanged. It waits up to
// two minutes and returns the exit code and both outputs.
CliRun cli(const QStringList &args)
{
    QProcess p;
    p.start(qEnvironmentVariable("CALVENOR_CLI"), args);
    p.waitForFinished(120000);
    return {p.exitCode(), p.readAllStandardOutput(), p.readAllStandardError()};
}

using test::kFrom;
using test::kTo;

} // namespace

// Tests the hours counts and follow-ups on the small School fixture and one demo school. Several
// tests take one row per database engine, so each count is checked on every engine. The fixture's
// persons martin, durand and ancien, its sectors and its absence periods give the fixed figures
// compared below.
class TestCounts : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // ------------------------------------------------------------ the day-by-day count

    void plannedDays_data()
    {
        // Each row gives a day, whether the count has a line for it, its planned hours and the
        // text of its kind. Days of holidays not worked get no line at all rather than a zero
        // line.
        QTest::addColumn<QDate>("day");
        QTest::addColumn<bool>("line");
        QTest::addColumn<double>("planned");
        QTest::addColumn<QString>("kind");
        QTest::newRow("ordinary day: weighted working time") << QDate(2025, 10, 6) << true << 9.5 << "Travail";
        QTest::newRow("RTT day") << QDate(2025, 10, 8) << true << 0.0 << "Rtt";
        QTest::newRow("absence day counts its activities") << QDate(2025, 10, 9) << true << 9.5 << "Travail";
        QTest::newRow("training day counts its activities") << QDate(2025, 10, 10) << true << 9.5 << "Travail";
        QTest::newRow("Saturday without activity") << QDate(2025, 10, 11) << true << 0.0 << "Travail";
        QTest::newRow("school holiday: no line") << QDate(2025, 10, 21) << false << 0.0 << "";
        QTest::newRow("permanence day") << QDate(2025, 10, 22) << true << 7.0 << "Permanence";
        QTest::newRow("holiday not worked in the holidays: no line") << QDate(2025, 11, 1) << false << 0.0 << "";
        QTest::newRow("public holiday worked") << QDate(2025, 11, 11) << true << 7.0 << "Ferié";
    }
    void plannedDays()
    {
        QFETCH(QDate, day);
        QFETCH(bool, line);
        QFETCH(double, planned);
        QFETCH(QString, kind);
        // One school counted once for every row.
        static const DayByDayCount c = [] {
            // The fixture lives only inside the lambda; the count is returned as a value and
            // outlives it.
            School school(Engine::SQLite);
            return Affiche_decompte_heure(school.s, school.martin, kFrom, kTo);
        }();
        // on() gives null when the day has no line, which is what the line column checks.
        const CountedDay *d = c.on(day);
        QCOMPARE(d != nullptr, line);
        if (d) {
            QCOMPARE(double(d->planned), planned);
            QCOMPARE(dayKindText(d->kind), kind);
            // With no week record, no actual hours exist yet, so every line holds 0.
            QCOMPARE(d->actual, 0.0f);
        }
        QVERIFY(!c.lastDayEntered); // no week record yet
        // The planned total over kFrom to kTo is the same for every row, since all rows share the
        // one count.
        QCOMPARE(c.planned(), 185.0);
    }

    // One row per engine from test::addEngineRows, read back with test::fetchEngine.
    void hoursWorked_data() { test::addEngineRows(); }
    // Week records for 06/10 and 13/10 plus rows entered by hand check which rows count as worked,
    // how overtime is weighted, and that only one record per week is read.
    void hoursWorked()
    {
        QFETCH(int, engine);
        School school(test::fetchEngine(engine));
        Store &s = school.s;
        generateWeekRecords(s, QDate(2025, 10, 6), QSet<qint64>{school.martin});
        generateWeekRecords(s, QDate(2025, 10, 13), QSet<qint64>{school.martin});
        // Overtime counted weighted; a row that is not working time is not.
        school.worked(school.martin, QDate(2025, 10, 14), "17:30", "19:30", 2.0f, 1.25f, true, 1);
        // Half an hour with the working-time flag false adds nothing. 14/10 then holds 9.5 plus 2
        // h × 1.25 = 2.5 of overtime.
        school.worked(school.martin, QDate(2025, 10, 14), "19:30", "20:00", 0.5f, 1.0f, false);
        // Hours worked on a holiday, which has no planned line, still count.
        school.worked(school.martin, QDate(2025, 10, 21), "09:00", "12:00", 3.0f, 1.0f, true);
        // A second record of the same week is not read.
        const qint64 second = s.insert(QStringLiteral("Horaire_reel"),
                                       {QStringLiteral("Code personnel"), QStringLiteral("Numero semaine"), QStringLiteral("date_debut")},
                                       {school.martin, 42, QDate(2025, 10, 13)}, QStringLiteral("Numero horaire"));
        // Fifty hours on 15/10 under a second record of the week of 13/10. Because that record is
        // not read, 15/10 keeps its generated 9.5.
        s.insert(QStringLiteral("Detail_horaire_reel"),
                 {QStringLiteral("Numero horaire"), QStringLiteral("Jour"), QStringLiteral("Duree"), QStringLiteral("Temps_travail")},
                 {second, QDate(2025, 10, 15), 50.0, true}, QStringLiteral("Numero detail"));

        const DayByDayCount c = Affiche_decompte_heure(s, school.martin, kFrom, kTo);
        // The latest record is the week of 20/10, created for the row added on the holiday 21/10,
        // so its Sunday 26/10 is the last day entered.
        QCOMPARE(c.lastDayEntered, std::optional<QDate>(QDate(2025, 10, 26))); // Sunday of the latest record found
        // Generated days are worked as planned: 9:30, but the absent hour "Avec récupération"
        // does not count as work.
        QCOMPARE(double(c.on(QDate(2025, 10, 6))->actual), 9.5);
        QCOMPARE(double(c.on(QDate(2025, 10, 9))->actual), 8.5);
        QCOMPARE(double(c.on(QDate(2025, 10, 14))->actual), 9.5 + 2.5);
        QCOMPARE(double(c.on(QDate(2025, 10, 15))->actual), 9.5);
        QCOMPARE(double(c.on(QDate(2025, 10, 8))->actual), 0.0); // RTT
        const CountedDay *holiday = c.on(QDate(2025, 10, 21));
        QVERIFY(holiday);
        QCOMPARE(double(holiday->planned), 0.0);
        QCOMPARE(double(holiday->actual), 3.0);
        QCOMPARE(c.planned(), 185.0);
        // Two weeks: 4 days less the absent hour, 5 full days and the overtime; the holiday
        // week generated for the morning added by hand holds the permanence day too.
        QCOMPARE(double(c.on(QDate(2025, 10, 22))->actual), 7.0);
        // Worked out: 37 for the first week (four days of 9.5 less the absent hour, the RTT day
        // giving 0), 47.5 for the second, 2.5 of weighted overtime, 3 on the holiday and 7 for the
        // permanence day, 97 in all.
        QCOMPARE(c.actual(), 9.5 * 4 - 1 + 9.5 * 5 + 2.5 + 3.0 + 7.0);
        // The difference is planned minus actual; here 185 - 97 = 88.
        QCOMPARE(c.difference(), c.planned() - c.actual());

        // A week outside the period does not move the last day entered.
        const DayByDayCount early = Affiche_decompte_heure(s, school.martin, QDate(2025, 9, 29), QDate(2025, 10, 5));
        // The period of 29/09 to 05/10 holds no record, so there is no last day and no actual
        // hours.
        QVERIFY(!early.lastDayEntered);
        QCOMPARE(early.actual(), 0.0);

        // An unknown person and a reversed period are refused by throwing Refusal, not by
        // returning an empty count.
        QVERIFY_THROWS_EXCEPTION(Refusal, Affiche_decompte_heure(s, 999999, kFrom, kTo));
        QVERIFY_THROWS_EXCEPTION(Refusal, Affiche_decompte_heure(s, school.martin, kTo, kFrom));
    }

    // ------------------------------------------------------------ the sector counts

    void sectorCounts_data() { test::addEngineRows(); }
    // Crosses persons with sectors over kFrom to kTo for the whole fixture, checking the headings,
    // each cell and the totals, then the geographic grouping. It then checks that one person's row
    // equals the annual hour count computed on a plain copy of the school.
    void sectorCounts()
    {
        QFETCH(int, engine);
        School school(test::fetchEngine(engine));
        const SectorCount c = countSectors(school.s, SectorGrouping::Activity, kFrom, kTo);
        // Headings in their order; only what has hours (or a line) is a column.
        QStringList names;
        for (const SectorColumn &col : c.columns)
            names << col.name;
        // The expected order is alphabetical, with the names that start with a space first.
        QCOMPARE(names, (QStringList{QStringLiteral(" Ajustement particulier"), QStringLiteral(" Aucun"), QStringLiteral("Entretien"),
                                     QStringLiteral("Jour ferie"), QStringLiteral("Restauration"), QStringLiteral("Surveillance")}));
        // The " Aucun" column carries the fixture's sector aucun. The adjustment, public-holiday
        // and Surveillance columns have no sector number.
        QCOMPARE(c.columns[1].number, std::optional<qint64>(school.aucun));
        QVERIFY(!c.columns[0].number && !c.columns[3].number && !c.columns[5].number);
        // The person whose contract ended before the period is not counted, adjustment included.
        QCOMPARE(int(c.rows.size()), 2);
        QVERIFY(!c.row(school.ancien));

        struct Expect {
            qint64 person;
            QList<double> hours; // in the order of the columns
        };
        // MARTIN: 18 days of 4 h Ménage, 3 h Cuisine (unweighted), 1 h without sector;
        // the permanence day, the holiday worked, the adjustment.
        // DURAND (fixed hours, 13/10 to 07/11): 10 days of 3 h Accueil and 1 h in an unknown sector.
        const QList<Expect> expected = {{school.durand, {0, 10, 30, 0, 0, 0}}, {school.martin, {12.5, 18, 72, 7, 54, 7}}};
        // Rows come in the order DURAND then MARTIN. Each cell is compared exactly, and the row
        // total must be the sum of its cells.
        for (int i = 0; i < expected.size(); ++i) {
            const SectorCountRow &row = c.rows[std::size_t(i)];
            QCOMPARE(row.person, expected[i].person);
            double total = 0;
            for (int k = 0; k < expected[i].hours.size(); ++k) {
                QCOMPARE(row.hours[std::size_t(k)], expected[i].hours[k]);
                total += expected[i].hours[k];
            }
            QCOMPARE(row.total, total);
        }
        // DURAND's row is bounded by his contract dates, not by the requested period.
        QCOMPARE(c.rows[0].from, QDate(2025, 10, 13));
        QCOMPARE(c.rows[0].to, QDate(2025, 11, 7));
        // The label holds three lines: the name, the counted dates and the hours due.
        QCOMPARE(c.rows[1].label, QStringLiteral("MARTIN Léa\nDu 06/10/2025 au 16/11/2025\nHeure dûes :1607"));
        // Column sums: 12.5, 18 + 10 = 28, 72 + 30 = 102, 7, 54 and 7, giving 210.5.
        QCOMPARE(c.columnTotals, (std::vector<double>{12.5, 28, 102, 7, 54, 7}));
        QCOMPARE(c.total, 210.5);

        // By geographic sector: the places, the activities without one under " Aucun".
        const SectorCount g = countSectors(school.s, SectorGrouping::Geographic, kFrom, kTo);
        QStringList places;
        for (const SectorColumn &col : g.columns)
            places << col.name;
        QCOMPARE(places, (QStringList{QStringLiteral(" Ajustement particulier"), QStringLiteral(" Aucun"), QStringLiteral("Bâtiment A"),
                                      QStringLiteral("Bâtiment B"), QStringLiteral("Jour ferie"), QStringLiteral("Surveillance")}));
        // Only the grouping changes: the 102 and 54 of the two activities now sit under the two
        // buildings, and the total stays the same.
        QCOMPARE(g.columnTotals, (std::vector<double>{12.5, 28, 102, 54, 7, 7}));
        QCOMPARE(g.total, c.total);

        // MARTIN's row is what the annual hour count gives over the same days (no weights
        // count there, no RTT among the school days counted).
        School plain(Engine::SQLite);
        // Every weight is set to 1, since the annual hour count takes none.
        plain.s.exec(QStringLiteral("UPDATE %1 SET %2 = 1").arg(q(QStringLiteral("Detail_modele_semaine")), q(QStringLiteral("Majoration"))));
        plain.s.exec(QStringLiteral("DELETE FROM %1").arg(q(QStringLiteral("Vacance_personnel"))));
        // MARTIN's contract is made exactly kFrom to kTo, so both counts cover the same days.
        plain.s.exec(QStringLiteral("UPDATE %1 SET %2 = ?, %3 = ? WHERE %4 = ?")
                         .arg(q(QStringLiteral("Personnel")), q(QStringLiteral("Debut")), q(QStringLiteral("Fin")),
                              q(QStringLiteral("Code personnel"))),
                     {kFrom, kTo, plain.martin});
        const std::optional<calendar::PersonYear> year =
            calendar::loadPersonYear(plain.s, plain.martin, calendar::SchoolCalendar::load(plain.s));
        const calendar::HourCount hourCount = calendar::Horaire_annuel_decompte_heure(*year, calendar::CalendarSettings::load(plain.s));
        const SectorCount alone = countSectors(plain.s, SectorGrouping::Activity, kFrom, kTo, plain.martin);
        QCOMPARE(int(alone.rows.size()), 1);
        // The single-person count takes the optional last argument and must give one row whose
        // total is the hour counter.
        QCOMPARE(alone.rows[0].total, double(hourCount.Compteur_total_heure));

        // A reversed period is refused here too.
        QVERIFY_THROWS_EXCEPTION(Refusal, countSectors(school.s, SectorGrouping::Activity, kTo, kFrom));
    }

    // The cross-table of a whole demo school adds up, and each of its rows and
    // columns is what the persons counted one by one give.
    void sectorCountOfTheDemoSchool()
    {
        // A demo school of 30 persons, counted over the whole year from 1 September 2025 to 31
        // August 2026.
        TestDatabase db(Engine::SQLite);
        demo::generateDemoSchool(db.store(), {30, 3, QDate(2025, 10, 6)});
        const QDate from(2025, 9, 1);
        const QDate to(2026, 8, 31);
        const SectorCount all = countSectors(db.store(), SectorGrouping::Activity, from, to);
        // Only lower bounds are checked, since the demo's exact content is not fixed here.
        QVERIFY(all.rows.size() > 20);
        QVERIFY(all.columns.size() > 4);
        double byRows = 0;
        std::vector<double> byColumns(all.columns.size(), 0.0);
        for (const SectorCountRow &row : all.rows) {
            // Each person is counted alone and compared with their row of the whole table.
            const SectorCount alone = countSectors(db.store(), SectorGrouping::Activity, from, to, row.person);
            QCOMPARE(int(alone.rows.size()), 1);
            QVERIFY(qFuzzyCompare(alone.rows[0].total, row.total));
            for (std::size_t k = 0; k < alone.columns.size(); ++k) {
                const SectorColumn &col = alone.columns[k];
                // A single person's count has fewer columns, so each one is found in the whole
                // table by kind, name and number. A result of -1 would mean the column is absent
                // there.
                const int i = all.columnOf(col.kind, col.name, col.number);
                QVERIFY(i >= 0);
                // Adding 1 to both sides keeps qFuzzyCompare usable when a cell is 0, where its
                // relative comparison would fail.
                QVERIFY(qFuzzyCompare(1 + alone.rows[0].hours[k], 1 + row.hours[std::size_t(i)]));
            }
            byRows += row.total;
            for (std::size_t k = 0; k < row.hours.size(); ++k)
                byColumns[k] += row.hours[k];
        }
        // Row totals and column sums, added over every person, must meet the table's own totals.
        QVERIFY(qFuzzyCompare(byRows, all.total));
        for (std::size_t k = 0; k < byColumns.size(); ++k)
            QVERIFY(qFuzzyCompare(1 + byColumns[k], 1 + all.columnTotals[k]));

        // The workbook holds the same figures, as numbers.
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("decompte.xlsx"));
        // The whole cross-table is written as one sheet and read back.
        writeXlsx(path, {sectorCountSheet(all, QStringLiteral("Décompte"))});
        QProcess py;
        // Python with openpyxl reads cell A3, the first cell of the last row, the bottom-right
        // cell, and whether B4 holds a number rather than text. The script prints these as four
        // lines.
        py.start(QStringLiteral("/usr/bin/python3"),
                 {QStringLiteral("-c"), QStringLiteral("import openpyxl,sys\nws=openpyxl.load_workbook(sys.argv[1]).active\n"
                                                       "last=ws.max_row\nprint(ws.cell(3,1).value)\nprint(ws.cell(last,1).value)\n"
                                                       "print(ws.cell(last,ws.max_column).value)\n"
                                                       "print(isinstance(ws.cell(4,2).value,(int,float)))"),
                  path});
        QVERIFY(py.waitForFinished(60000));
        const QStringList lines = QString::fromUtf8(py.readAllStandardOutput()).trimmed().split(QLatin1Char('\n'));
        QCOMPARE(lines.size(), 4);
        // Row 3 holds the Personnel heading and the last row the Total line.
        QCOMPARE(lines[0], QStringLiteral("Personnel"));
        QCOMPARE(lines[1], QStringLiteral("Total"));
        // The sheet's total is compared with the total rounded to two decimals; for example,
        // 1234.567 gives 1234.57.
        QVERIFY(qFuzzyCompare(lines[2].toDouble(), std::round(all.total * 100) / 100));
        QCOMPARE(lines[3], QStringLiteral("True"));
    }

    // ------------------------------------------------------------ the calendar count

    void calendarMonths()
    {
        School school(Engine::SQLite);
        Store &s = school.s;
        // A contract of fourteen months: its two Septembers stay apart.
        s.exec(QStringLiteral("UPDATE %1 SET %2 = ?, %3 = ? WHERE %4 = ?")
                   .arg(q(QStringLiteral("Personnel")), q(QStringLiteral("Debut")), q(QStringLiteral("Fin")),
                        q(QStringLiteral("Code personnel"))),
               {QDate(2025, 9, 1), QDate(2026, 10, 31), school.martin});
        // A week of 07/09/2026 is added to the annual timetable, so the second September has
        // planned hours.
        s.insertRow(QStringLiteral("Horaire annuel"),
                    {QStringLiteral("Code personnel"), QStringLiteral("Date debut semaine"), QStringLiteral("Code semaine")},
                    {school.martin, QDate(2026, 9, 7), school.semaine});
        // Only the week of 06/10 is entered, so actual hours stop at its Sunday, 12/10.
        generateWeekRecords(s, QDate(2025, 10, 6), QSet<qint64>{school.martin});
        const CountedPerson person = *readCountedPerson(s, school.martin);
        // The contract period seen from 2025; the title at the end shows it runs from 01/09/2025
        // to 31/10/2026.
        const auto [from, to] = contractPeriod(person, 2025);
        const DayByDayCount days = Affiche_decompte_heure(s, school.martin, from, to);

        const CalendarCount shown = calendarCount(person, days, true);
        // Fourteen months, September 2025 to October 2026, with each September kept as its own
        // month.
        QCOMPARE(int(shown.months.size()), 14);
        QCOMPARE(shown.months.front().year, 2025);
        QCOMPARE(shown.months[12].year, 2026);
        QCOMPARE(shown.months[12].month, 9);
        QCOMPARE(shown.months[0].A, 9.5 * 2); // 29 and 30/09/2025
        QCOMPARE(shown.months[12].A, 9.5 * 5); // the week of 07/09 in September 2026
        // Actual hours shown up to the last day entered (0 before the first week entered),
        // planned after it.
        QVERIFY(shown.cell(QDate(2025, 10, 6)).showsActual);
        QVERIFY(shown.cell(QDate(2025, 10, 1)).showsActual);
        QVERIFY(!shown.cell(QDate(2025, 10, 13)).showsActual);
        const CalendarMonth &october = shown.months[1];
        // B is October's actual hours: the one entered week, 4 × 9.5 less the absent hour, 37.
        QCOMPARE(october.B, 9.5 * 4 - 1);
        // C is what is planned after the entered part. That is A less the planned hours of 1 to 3
        // October (3 × 9.5, shown with 0 actual) and of the week of 06/10 (4 × 9.5, the RTT day
        // planned 0).
        QCOMPARE(october.C, october.A - (9.5 * 3 + 9.5 * 4));
        QCOMPARE(october.D(), october.B + october.C);
        QCOMPARE(shown.A, days.planned());
        // For the whole count as for each month, D is B + C.
        QCOMPARE(shown.B + shown.C, shown.D());
        // The summary: what is owed, less what was done, less what is left and the adjustment.
        QCOMPARE(shown.missing(), (1607.0 - shown.B) - (shown.C + 12.5));
        QCOMPARE(shown.missingCaption(), QStringLiteral("Heures manquantes"));
        // The forecast is what is done plus what is left plus the 12.5 adjustment.
        QCOMPARE(shown.forecast(), shown.B + shown.C + 12.5);

        const CalendarCount planned = calendarCount(person, days, false);
        // With actual hours not shown, every day counts as planned, so B is 0 and C takes the
        // whole of A.
        QCOMPARE(planned.B, 0.0);
        QCOMPARE(planned.C, planned.A);
        QCOMPARE(calendarTitle(person, from, to), QStringLiteral("Décompte des heures pour Léa MARTIN du 01/09/2025 au 31/10/2026"));
    }

    // ------------------------------------------------------------ the recalculation

    void recalculation_data() { test::addEngineRows(); }
    // Damages generated week records in several ways, checks that a stopped run writes nothing,
    // then checks what a full run deletes, dates and recomputes. A second run must then find
    // nothing left to change.
    void recalculation()
    {
        QFETCH(int, engine);
        School school(test::fetchEngine(engine));
        Store &s = school.s;
        // Weeks generated for both persons: the week of the public holiday worked too.
        for (const QDate &m : {QDate(2025, 10, 6), QDate(2025, 10, 20), QDate(2025, 11, 10)})
            generateWeekRecords(s, m);
        const auto recordOf = [&](qint64 who, const QDate &monday) { return findWeekRecord(s, who, monday); };
        // Updates one column of one week record, found by its key.
        const auto setColumn = [&](qint64 key, const QString &column, const QVariant &value) {
            s.exec(QStringLiteral("UPDATE %1 SET %2 = ? WHERE %3 = ?")
                       .arg(q(QStringLiteral("Horaire_reel")), q(column), q(QStringLiteral("Numero horaire"))),
                   {value, key});
        };
        // MARTIN's week of 10/11 holds the public holiday of 11/11 and is never altered.
        const qint64 untouched = recordOf(school.martin, QDate(2025, 11, 10))->key;
        const WeekRecord before = *readWeekRecord(s, untouched);
        // An entered week whose total was lost: its rows give it again.
        const qint64 lost = recordOf(school.martin, QDate(2025, 10, 6))->key;
        const float lostTotal = *readWeekRecord(s, lost)->total;
        // The total is set to NULL, while the rows of the week remain.
        setColumn(lost, QStringLiteral("Total semaine"), QVariant());
        // A theoretical total gone wrong.
        const qint64 wrong = recordOf(school.martin, QDate(2025, 10, 20))->key;
        const float wrongTheoretical = *readWeekRecord(s, wrong)->theoretical;
        // 7.3 is a theoretical total that no generated week has.
        setColumn(wrong, QStringLiteral("Total semaine theorique"), 7.3f);
        // A week outside DURAND's contract: no rows, a total of 0: kept.
        const qint64 outside = recordOf(school.durand, QDate(2025, 11, 10))->key;
        // An empty leftover: no total, no rows.
        const qint64 leftover = s.insert(QStringLiteral("Horaire_reel"),
                                         {QStringLiteral("Code personnel"), QStringLiteral("Numero semaine"), QStringLiteral("date_debut")},
                                         {school.durand, 44, QDate(2025, 10, 27)}, QStringLiteral("Numero horaire"));
        // A record without its Monday, week 41.
        const qint64 undated = s.insert(QStringLiteral("Horaire_reel"),
                                        {QStringLiteral("Code personnel"), QStringLiteral("Numero semaine"), QStringLiteral("Total semaine")},
                                        {school.durand, 41, 0.0}, QStringLiteral("Numero horaire"));

        // Stopped before the end: nothing written.
        RecalculationResult stopped = Recalcul_heure_theorique(s, 2025, [](int, int, const QString &) { return false; });
        // The callback returning false stops the run. The leftover record and the wrong total are
        // both still there, so nothing was written before stopping.
        QVERIFY(stopped.cancelled);
        QVERIFY(readWeekRecord(s, leftover));
        QCOMPARE(*readWeekRecord(s, wrong)->theoretical, 7.3f);

        QStringList texts;
        // The callback receives two numbers and a progress text; returning true lets the run go
        // on, and the texts are kept to check the first one.
        const RecalculationResult r = Recalcul_heure_theorique(s, 2025, [&](int, int, const QString &text) {
            texts << text;
            return true;
        });
        QVERIFY(!r.cancelled);
        QVERIFY(texts.first().startsWith(QStringLiteral("Recalcul de : ")));
        // Only the empty leftover is deleted. The outside week is kept because it has a total of
        // 0, unlike the leftover's none.
        QCOMPARE(r.deleted, 1);
        QVERIFY(!readWeekRecord(s, leftover));
        QVERIFY(readWeekRecord(s, outside));
        // The undated record gets the Monday of its week number 41: ISO week 41 of 2025 begins on
        // 06/10.
        QCOMPARE(r.dated, 1);
        QCOMPARE(readWeekRecord(s, undated)->monday, QDate(2025, 10, 6));
        QCOMPARE(readWeekRecord(s, lost)->total, std::optional<float>(lostTotal));
        QCOMPARE(readWeekRecord(s, wrong)->theoretical, std::optional<float>(wrongTheoretical));
        // One total is recomputed, the lost one. Two theoretical totals are recomputed: the wrong
        // week and the newly dated one.
        QCOMPARE(r.totals, 1);
        // The undated week is DURAND's week of 06/10, before his contract: nothing planned.
        QCOMPARE(r.theoretical, 2);
        QCOMPARE(readWeekRecord(s, undated)->theoretical, std::optional<float>(0.0f));
        // A week nobody touched, public holiday included, stays as generated (green).
        const WeekRecord after = *readWeekRecord(s, untouched);
        QCOMPARE(after.total, before.total);
        QCOMPARE(after.theoretical, before.theoretical);
        QCOMPARE(recordState(after.total, after.theoretical), WeekState::Unchanged);

        // Run again: nothing left to change.
        const RecalculationResult again = Recalcul_heure_theorique(s, 2025);
        // The counters of a second run must all be 0.
        QCOMPARE(again.deleted + again.dated + again.totals + again.theoretical, 0);
    }

    // ------------------------------------------------------------ the follow-ups

    void overtime_data() { test::addEngineRows(); }
    // Builds MARTIN's overtime follow-up first with no week record, then with entered overtime and
    // periods to make up. It checks the rows, the totals and the difference, and that a login from
    // another category sees nothing.
    void overtime()
    {
        QFETCH(int, engine);
        School school(test::fetchEngine(engine));
        Store &s = school.s;
        // No week record: no row, no total; the difference is minus the absences.
        OvertimeFollowUp none = loadOvertime(s, school.martin);
        QVERIFY(!none.hasRecords && none.rows.empty());
        QCOMPARE(int(none.periods.size()), 1);
        QCOMPARE(none.absenceSeconds, 3600.0); // 10:00-11:00 over Ménage
        // With no overtime, the difference is 0 less the 3600 s of absence.
        QCOMPARE(none.differenceSeconds(), -3600.0);

        generateWeekRecords(s, QDate(2025, 10, 6), QSet<qint64>{school.martin});
        school.worked(school.martin, QDate(2025, 10, 14), "17:30", "19:30", 2.0f, 1.25f, true, 1);
        school.worked(school.martin, QDate(2025, 10, 7), "18:00", "19:00", 1.0f, 1.0f, true, 2, true); // settled: counts too
        school.worked(school.martin, QDate(2025, 10, 7), "19:00", "20:00", 1.0f, 1.0f, true, 0);       // not overtime
        // Periods to make up: an authorisation over Cuisine and Rangement; periods without
        // make-up, or refused, are left out.
        school.period(QStringLiteral("Autorisation_absence"), school.martin, QDateTime(QDate(2025, 10, 16), t("14:30")),
                      QDateTime(QDate(2025, 10, 16), t("18:00")), QStringLiteral("Médecin"), kAvec, QStringLiteral("RDV"));
        // This authorisation is marked Refusé, so it is left out of the periods.
        school.period(QStringLiteral("Autorisation_absence"), school.martin, QDateTime(QDate(2025, 10, 17), t("08:00")),
                      QDateTime(QDate(2025, 10, 17), t("12:00")), QStringLiteral("Médecin"), QStringLiteral("Refusé"));
        school.period(QStringLiteral("Absences"), school.martin, QDateTime(QDate(2025, 10, 15), t("08:00")),
                      QDateTime(QDate(2025, 10, 15), t("12:00")), QStringLiteral("Maladie"), kSans);
        // An absence on a day without planned activity covers nothing.
        school.period(QStringLiteral("Absences"), school.martin, QDateTime(QDate(2025, 10, 12), t("08:00")),
                      QDateTime(QDate(2025, 10, 12), t("12:00")), QStringLiteral("Maladie"), kAvec);

        const OvertimeFollowUp f = loadOvertime(s, school.martin);
        QVERIFY(f.hasRecords);
        // Two rows: the hour entered with code 0 is not overtime.
        QCOMPARE(int(f.rows.size()), 2);
        QCOMPARE(f.rows[0].day, QDate(2025, 10, 7)); // by week, then day
        QVERIFY(f.rows[0].settled);
        QCOMPARE(f.rows[1].duration, 2.0f);
        // The 2 h at 1.25 show as 2:30.
        QCOMPARE(Decimal_to_heure(f.rows[1].weighted()), QStringLiteral("2:30"));
        // The unweighted durations: 1 + 2 = 3:00.
        QCOMPARE(Decimal_to_heure(f.durationTotal), QStringLiteral("3:00"));
        // Weighted: 1 + 2.5 = 3.5 h, that is 12600 s.
        QCOMPARE(f.weightedSeconds, qint64(3.5 * 3600));
        QStringList periods;
        for (const MakeUpPeriod &p : f.periods)
            periods << QStringLiteral("%1 %2 %3").arg(p.kindText(), p.start.toString(QStringLiteral("dd/MM HH:mm"))).arg(p.seconds);
        // The authorisation covers Cuisine, Rangement and the pause of the template.
        QCOMPARE(periods, (QStringList{QStringLiteral("Absent 09/10 10:00 3600"), QStringLiteral("Absent 12/10 08:00 0"),
                                       QStringLiteral("Autorisation d'absence 16/10 14:30 10800")}));
        // The periods add up: 3600 + 0 + 10800 = 14400 s, 4 h.
        QCOMPARE(f.absenceSeconds, 14400.0);
        // 3.5 h of weighted overtime less 4 h of absence gives -0:30.
        QCOMPARE(secondsAsHours(f.differenceSeconds()), QStringLiteral("-0:30"));
        QCOMPARE(f.periods[2].remark, QStringLiteral("RDV"));

        // A person the user may not see shows nothing.
        LoggedIn login(s, school.otherCategory);
        // The person exists but is outside the login's rights, so the follow-up is empty, not
        // refused.
        QVERIFY(!loadOvertime(s, school.martin).hasRecords);
        QVERIFY(loadOvertime(s, school.martin).periods.empty());
    }

    void absenceFollowUp_data() { test::addEngineRows(); }
    void absenceFollowUp()
    {
        QFETCH(int, engine);
        School school(test::fetchEngine(engine));
        Store &s = school.s;
        // A reason with an apostrophe, used later as a filter value to check it matches as text.
        const QString odd = QStringLiteral("Enfant malade d'un proche");
        school.period(QStringLiteral("Autorisation_absence"), school.martin, QDateTime(QDate(2025, 10, 16), t("08:00")),
                      QDateTime(QDate(2025, 10, 16), t("10:00")), QStringLiteral("Maladie"), kSans);
        school.period(QStringLiteral("Autorisation_absence"), school.durand, QDateTime(QDate(2025, 10, 20), t("08:00")),
                      QDateTime(QDate(2025, 10, 20), t("10:00")), odd, kAvec);
        school.period(QStringLiteral("Absences"), school.durand, QDateTime(QDate(2025, 10, 14), t("09:00")),
                      QDateTime(QDate(2025, 10, 15), t("10:00")), QStringLiteral("Grève"), kSans);
        // The reasons of both tables, each once.
        QCOMPARE(absenceReasons(s), (QStringList{odd, QStringLiteral("Grève"), QStringLiteral("Maladie")}));

        // One line per entry: A for an authorisation or - for an absence, then the name, the type
        // and the duration as h:mm.
        const auto describe = [&](const AbsenceFilter &f) {
            QStringList lines;
            for (const AbsenceLine &l : loadAbsences(s, f))
                lines << QStringLiteral("%1 %2 %3 %4").arg(l.authorisation ? QStringLiteral("A") : QStringLiteral("-"), l.personName, l.type,
                                                          secondsAsHours(l.seconds));
            return lines;
        };
        // Builds a filter from a person, a reason and a kind; an empty optional leaves that
        // criterion open.
        const auto filter = [](std::optional<qint64> person, std::optional<QString> reason, AbsenceKind kind) {
            AbsenceFilter f;
            f.person = person;
            f.reason = std::move(reason);
            f.kind = kind;
            return f;
        };
        struct Case {
            const char *name;
            AbsenceFilter filter;
            QStringList lines;
        };
        // Durations are not the clock span: DURAND's 08:00 to 10:00 authorisation on 20/10 counts
        // 1:00, and his strike over two days counts 5:00. MARTIN's absence of 1:00 is the
        // fixture's.
        const QList<Case> cases = {
            {"everything: absences, then authorisations",
             filter(std::nullopt, std::nullopt, AbsenceKind::All),
             {QStringLiteral("- Léa MARTIN Maladie 1:00"), QStringLiteral("- Paul DURAND Grève 5:00"),
              QStringLiteral("A Léa MARTIN Maladie 2:00"), QStringLiteral("A Paul DURAND ") + odd + QStringLiteral(" 1:00")}},
            {"a reason filters both tables",
             filter(std::nullopt, QStringLiteral("Maladie"), AbsenceKind::All),
             {QStringLiteral("- Léa MARTIN Maladie 1:00"), QStringLiteral("A Léa MARTIN Maladie 2:00")}},
            {"a reason with an apostrophe", filter(std::nullopt, odd, AbsenceKind::All), {QStringLiteral("A Paul DURAND ") + odd + QStringLiteral(" 1:00")}},
            {"one person, absences only",
             filter(school.durand, std::nullopt, AbsenceKind::Absences),
             {QStringLiteral("- Paul DURAND Grève 5:00")}},
            {"authorisations only", filter(std::nullopt, QStringLiteral("Grève"), AbsenceKind::Authorisations), {}},
        };
        for (const Case &c : cases)
            QVERIFY2(describe(c.filter) == c.lines, c.name);

        // With a login, only the categories the user may see.
        LoggedIn login(s, school.category);
        QStringList persons;
        for (const FollowUpPerson &p : followUpPersons(s))
            persons << p.label();
        // ANCIEN is listed although his contract ended before the period, and DURAND is not.
        QCOMPARE(persons, (QStringList{QStringLiteral("Max ANCIEN"), QStringLiteral("Léa MARTIN")}));
        // An empty filter then gives only MARTIN's two lines.
        QCOMPARE(describe(AbsenceFilter{}), (QStringList{QStringLiteral("- Léa MARTIN Maladie 1:00"), QStringLiteral("A Léa MARTIN Maladie 2:00")}));
        QVERIFY(describe(filter(school.durand, std::nullopt, AbsenceKind::All)).isEmpty());
    }

    // ------------------------------------------------------------ the daily timetable

    void bandColumns_data()
    {
        // A day covers 32 half-hour columns from 06:00 to 22:00, and day n starts at column 32 ×
        // n. So 08:00 is column 4, 10:00 is column 8, and day 2 at 21:00 is 64 + 30 = 94. A band
        // ends on the column before its end time, so 08:00 to 10:00 is 4 to 7. A band shorter than
        // a column keeps its start column, a start before 06:00 is drawn from the day's first
        // column, and an end past 22:00 or past midnight is cut to the day's last column.
        QTest::addColumn<int>("day");
        QTest::addColumn<QString>("start");
        QTest::addColumn<QString>("end");
        QTest::addColumn<int>("first"); // -1: not drawn
        QTest::addColumn<int>("last");
        QTest::newRow("08:00-10:00") << 0 << "08:00" << "10:00" << 4 << 7;
        QTest::newRow("from 05:30: the first column") << 0 << "05:30" << "08:00" << 0 << 3;
        QTest::newRow("second day from 05:30: its own first column") << 1 << "05:30" << "08:00" << 32 << 35;
        QTest::newRow("a quarter of an hour: its start column") << 0 << "10:00" << "10:15" << 8 << 8;
        QTest::newRow("past 22:00: to the day's end") << 0 << "20:00" << "23:00" << 28 << 31;
        QTest::newRow("over midnight: to the day's end") << 2 << "21:00" << "06:00" << 94 << 95;
        QTest::newRow("after 22:00: not drawn") << 0 << "22:30" << "23:30" << -1 << -1;
        QTest::newRow("before 06:00: not drawn") << 0 << "04:00" << "05:30" << -1 << -1;
        QTest::newRow("empty: not drawn") << 0 << "00:00" << "00:00" << -1 << -1;
    }
    // The optional must be set exactly when a first column is expected; its pair is the first and
    // last column.
    void bandColumns()
    {
        QFETCH(int, day);
        QFETCH(QString, start);
        QFETCH(QString, end);
        QFETCH(int, first);
        QFETCH(int, last);
        const auto columns = reports::bandColumns(day, QTime::fromString(start, QStringLiteral("HH:mm")),
                                                  QTime::fromString(end, QStringLiteral("HH:mm")));
        QCOMPARE(columns.has_value(), first >= 0);
        if (columns) {
            QCOMPARE(columns->first, first);
            QCOMPARE(columns->second, last);
        }
    }

    // The settings' colour source is stored as its French caption, accents included.
    void timetableColourSource()
    {
        SharedValues v;
        v.Couleur_planning = QStringLiteral("Secteur d'activité");
        // The activity caption leaves the geographic flag false.
        QVERIFY(!reports::TimetableColours::from(v).geographic);
        v.Couleur_planning = QStringLiteral("Secteur géographique");
        QVERIFY(reports::TimetableColours::from(v).geographic);
    }

    void timetable_data() { test::addEngineRows(); }
    // Loads the fixture's timetable with geographic colours and a blue absence colour of 0x0000FF,
    // and describes each band as first-last column, text and colour number. It covers school days,
    // days off, hidden sectors, a week, a category and a login's rights.
    void timetable()
    {
        QFETCH(int, engine);
        School school(test::fetchEngine(engine));
        Store &s = school.s;
        reports::TimetableColours colours;
        colours.geographic = true;
        colours.absence = 0x0000FFu;
        const auto describe = [](const reports::TimetablePerson &p) {
            QStringList bands;
            for (const reports::TimetableBand &b : p.bands)
                bands << QStringLiteral("%1-%2 %3 %4").arg(b.firstColumn).arg(b.lastColumn).arg(b.text).arg(b.colour);
            return bands;
        };
        // The request holds the day, false for one day rather than a week, no category, and
        // optional display choices per sector.
        const auto day = [&](const QDate &d, std::optional<QHash<qint64, bool>> display = std::nullopt) {
            return reports::loadTimetable(s, {d, false, std::nullopt, display}, colours);
        };

        // A school day: MARTIN's activities in their places' colours; DURAND is not yet in contract.
        const reports::Timetable monday = day(QDate(2025, 10, 6));
        QCOMPARE(int(monday.persons.size()), 1);
        QCOMPARE(monday.title(), QStringLiteral("Emploi du temps pour le lundi 06 octobre 2025"));
        // Ménage from 08:00 to 12:00 takes columns 4 to 11 and Cuisine from 13:00 to 16:00 columns
        // 14 to 19, by the column rule of bandColumns.
        QCOMPARE(describe(monday.persons[0]),
                 (QStringList{QStringLiteral("4-11 Ménage %1").arg(0xFFFF00u), QStringLiteral("14-19 Cuisine %1").arg(0x00FFFFu),
                              QStringLiteral("20-21 Rangement %1").arg(0xFFFFFFu), QStringLiteral("22-22 Pause %1").arg(0xFFFF00u)}));
        QVERIFY(!monday.persons[0].nameColour);
        // The absence day colours the name; an RTT day is a day off, not its planned activities.
        QCOMPARE(day(QDate(2025, 10, 9)).persons[0].nameColour, std::optional<Colour>(0x0000FFu));
        // The RTT day is one band over columns 4 to 21, 08:00 to 17:00, in the holiday colour.
        QCOMPARE(describe(day(QDate(2025, 10, 8)).persons[0]), (QStringList{QStringLiteral("4-21 Rtt %1").arg(colours.holiday)}));
        // Holidays and permanence days are bands of their own; DURAND's holiday too.
        const reports::Timetable permanence = day(QDate(2025, 10, 22));
        // Both persons appear on 22/10; DURAND, sorted first, has his holiday as one band.
        QCOMPARE(int(permanence.persons.size()), 2);
        QCOMPARE(permanence.persons[0].label, QStringLiteral("DURAND Paul"));
        QCOMPARE(describe(permanence.persons[0]), (QStringList{QStringLiteral("4-21 Vacances %1").arg(colours.holiday)}));
        QCOMPARE(describe(permanence.persons[1]), (QStringList{QStringLiteral("4-11 Surveillance Loge 65280"),
                                                                QStringLiteral("14-19 Surveillance Loge 65280")}));
        QCOMPARE(describe(day(QDate(2025, 11, 11)).persons[0]), (QStringList{QStringLiteral("4-21 Jour ferié %1").arg(colours.publicHoliday)}));
        // A Sunday: listed, nothing drawn, so its row is hidden.
        const reports::Timetable sunday = day(QDate(2025, 10, 12));
        QVERIFY(sunday.persons[0].bands.empty());
        // A person with no band gets a hidden row in the table.
        QVERIFY(reports::timetableTable(sunday).row(0).hidden);

        // Sectors not shown: their activities disappear; the " Aucun" sector stands for none.
        s.exec(QStringLiteral("UPDATE %1 SET %2 = ?").arg(q(QStringLiteral("Secteur_activite")), q(QStringLiteral("Affichage_edt"))), {false});
        // With every sector's display off, MARTIN's school day has no band left.
        QVERIFY(day(QDate(2025, 10, 6)).persons[0].bands.empty());
        QCOMPARE(describe(day(QDate(2025, 10, 22)).persons[1]).size(), 2); // permanence bands stay
        const QHash<qint64, bool> mine{{school.aucun, true}};
        // With display given for " Aucun" only, Rangement, the activity in no sector, reappears.
        QCOMPARE(describe(day(QDate(2025, 10, 6), mine).persons[0]), (QStringList{QStringLiteral("20-21 Rangement %1").arg(0xFFFFFFu)}));

        // A week: five days, Tuesdays and Thursdays shaded, persons in contract on the day chosen.
        const reports::Timetable week = reports::loadTimetable(s, {QDate(2025, 10, 8), true, std::nullopt, std::nullopt}, colours);
        // Asked for Wednesday 08/10, the week starts on its Monday, 06/10.
        QCOMPARE(week.first, QDate(2025, 10, 6));
        QCOMPARE(int(week.persons.size()), 1);
        const PeriodTable table = reports::timetableTable(week);
        // Five days of 32 columns.
        QCOMPARE(table.columnCount(), 5 * 32);
        // Column 32 starts Tuesday, 64 Wednesday and 96 Thursday; Tuesdays and Thursdays are
        // shaded.
        QVERIFY(table.column(32).shade && !table.column(64).shade && table.column(96).shade);
        QCOMPARE(table.headerText(0, 32), QStringLiteral("mardi 07/10/2025"));
        // Column 8 of a day is 10:00, as in bandColumns.
        QCOMPARE(table.headerText(1, 8), QStringLiteral("10:00"));

        // A category, and the rights of a login.
        QCOMPARE(int(reports::loadTimetable(s, {QDate(2025, 10, 22), false, school.otherCategory, std::nullopt}, colours).persons.size()), 1);
        LoggedIn login(s, school.category);
        QCOMPARE(int(day(QDate(2025, 10, 22)).persons.size()), 1);
        QCOMPARE(reports::timetableCategories(s).size(), 1);
        // A login limited to one category may not change the display of all sectors.
        QVERIFY_THROWS_EXCEPTION(Refusal, reports::setAllSectorsDisplay(s, true));
    }

    // ------------------------------------------------------------ the command line

    void commandLine()
    {
        // The same fixture as sectorCounts, with MARTIN's week of 06/10 entered. The command line
        // must give the same figures as JSON.
        School school(Engine::SQLite);
        generateWeekRecords(school.s, QDate(2025, 10, 6), QSet<qint64>{school.martin});
        const QString db = school.db.locator();
        const CliRun sectors = cli({QStringLiteral("--db"), db, QStringLiteral("sector-count"), QStringLiteral("2025-10-06"),
                                    QStringLiteral("2025-11-16")});
        QCOMPARE(sectors.code, 0);
        const QJsonArray list = sectors.json().value(QStringLiteral("sectors")).toArray();
        QCOMPARE(list.size(), 6);
        QCOMPARE(list.at(1).toObject().value(QStringLiteral("name")).toString(), QStringLiteral(" Aucun"));
        QCOMPARE(list.at(1).toObject().value(QStringLiteral("number")).toInt(), int(school.aucun));
        // The " Aucun" hours, 18 + 10, as in the cross-table.
        QCOMPARE(list.at(1).toObject().value(QStringLiteral("hours")).toDouble(), 28.0);
        QVERIFY(list.at(3).toObject().value(QStringLiteral("number")).isNull()); // "Jour ferie"
        QCOMPARE(sectors.json().value(QStringLiteral("total")).toDouble(), 210.5);
        const CliRun places = cli({QStringLiteral("--db"), db, QStringLiteral("sector-count"), QStringLiteral("2025-10-06"),
                                   QStringLiteral("2025-11-16"), QStringLiteral("--geographic")});
        QCOMPARE(places.json().value(QStringLiteral("sectors")).toArray().at(2).toObject().value(QStringLiteral("name")).toString(),
                 QStringLiteral("Bâtiment A"));

        const CliRun actual = cli({QStringLiteral("--db"), db, QStringLiteral("actual-count"), QString::number(school.martin),
                                   QStringLiteral("2025-10-06"), QStringLiteral("2025-11-16")});
        QCOMPARE(actual.code, 0);
        QCOMPARE(actual.json().value(QStringLiteral("planned")).toDouble(), 185.0);
        // Only the week of 06/10 is entered: 4 × 9.5 less the absent hour, 37, and a difference of
        // 185 - 37 = 148.
        QCOMPARE(actual.json().value(QStringLiteral("actual")).toDouble(), 9.5 * 4 - 1);
        QCOMPARE(actual.json().value(QStringLiteral("difference")).toDouble(), 185.0 - 37.0);
        // The Sunday of the one entered week.
        QCOMPARE(actual.json().value(QStringLiteral("last_day_entered")).toString(), QStringLiteral("2025-10-12"));
        const CliRun none = cli({QStringLiteral("--db"), db, QStringLiteral("actual-count"), QString::number(school.durand),
                                 QStringLiteral("2025-10-06"), QStringLiteral("2025-10-12")});
        // DURAND has no week record, so the last day is written as JSON null.
        QVERIFY(none.json().value(QStringLiteral("last_day_entered")).isNull());

        const CliRun recalc = cli({QStringLiteral("--db"), db, QStringLiteral("recalculate-theoretical")});
        QCOMPARE(recalc.code, 0);
        // One week record exists, the one generated above.
        QCOMPARE(recalc.json().value(QStringLiteral("records")).toInt(), 1);

        // The refused calls: month 13, a reversed period, a missing end date, an unknown person, a
        // non-numeric person and a non-ISO date. Each must give exit 2 with nothing on standard
        // output.
        const QList<QStringList> refused = {
            {QStringLiteral("sector-count"), QStringLiteral("2025-13-01"), QStringLiteral("2025-11-16")},
            {QStringLiteral("sector-count"), QStringLiteral("2025-11-16"), QStringLiteral("2025-10-06")},
            {QStringLiteral("sector-count"), QStringLiteral("2025-10-06")},
            {QStringLiteral("actual-count"), QStringLiteral("999999"), QStringLiteral("2025-10-06"), QStringLiteral("2025-11-16")},
            {QStringLiteral("actual-count"), QStringLiteral("abc"), QStringLiteral("2025-10-06"), QStringLiteral("2025-11-16")},
            {QStringLiteral("actual-count"), QString::number(school.martin), QStringLiteral("06/10/2025"), QStringLiteral("2025-11-16")},
        };
        for (const QStringList &args : refused) {
            const CliRun r = cli(QStringList{QStringLiteral("--db"), db} + args);
            QVERIFY2(r.code == 2, qPrintable(args.join(QLatin1Char(' '))));
            QVERIFY(r.out.isEmpty());
        }
        // A database path that cannot exist gives exit 1.
        QCOMPARE(cli({QStringLiteral("--db"), QStringLiteral("/nonexistent/calvenor.db"), QStringLiteral("sector-count"),
                      QStringLiteral("2025-10-06"), QStringLiteral("2025-11-16")})
                     .code,
                 1);
    }
};

QTEST_GUILESS_MAIN(TestCounts)
#include "test_counts.moc"
