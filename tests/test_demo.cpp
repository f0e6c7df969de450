// The demonstration school (same seed, same school; a plausible year for
// everyone) and the calendar commands of calvenor-cli.
#include "calendar/classification.h"
#include "demo/demo.h"
#include "calendar/personyear.h"
#include "calendar/theoretical.h"
#include "support/testdb.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>

using namespace calvenor;
using namespace calvenor::calendar;
using namespace calvenor::demo;

namespace {

const QDate kToday(2025, 10, 6);

// Counts every row of a table; the table name goes through Store::q before it is put into the SQL
// text.
qint64 count(Store &store, const QString &table)
{
    return store.scalar(QStringLiteral("SELECT count(*) FROM %1").arg(Store::q(table))).toLongLong();
}

// Everything a school's year shows, person by person.
QStringList fingerprint(Store &store)
{
    // Loads the calendar and the settings once, and computes each person's year against them.
    const auto calendar = SchoolCalendar::load(store);
    const CalendarSettings settings = CalendarSettings::load(store);
    QStringList lines;
    for (const PersonYear &y : loadAllPersonYears(store, calendar)) {
        const HourCount c = Horaire_annuel_decompte_heure(y, settings);
        // Builds one line per person: name, total hours, theoretical total, holiday days, RTT
        // days, the combined number of absences, authorisations and trainings, and the number of
        // modified weeks. Two schools built alike must give equal lists, and a change of option
        // must alter at least one line.
        lines << QStringLiteral("%1 %2 %3 %4 %5 %6 %7 %8")
                     .arg(y.person.nom, y.person.prenom)
                     .arg(double(c.Compteur_total_heure))
                     .arg(double(c.Compteur_total_theorique))
                     .arg(c.days.holidayDays)
                     .arg(c.days.rttDays)
                     .arg(int(y.absences.size() + y.authorisations.size() + y.trainings.size()))
                     .arg(int(y.modifiedWeeks.size()));
    }
    return lines;
}

// Holds the result of one run of the command-line tool. exitCode starts at -1 and is then
// overwritten with the process's exit code.
struct Run {
    int exitCode = -1;
    QByteArray out;
    QByteArray err;
    // Parses standard output as JSON. Output that is not a JSON object gives an empty object, so
    // later lookups read as 0, false or an empty string.
    QJsonObject json() const { return QJsonDocument::fromJson(out).object(); }
};

// Starts the executable named by CALVENOR_CLI with the given arguments. It waits up to 120000 ms,
// then collects the exit code and both output streams.
Run cli(const QStringList &args)
{
    QProcess p;
    p.start(qEnvironmentVariable("CALVENOR_CLI"), args);
    p.waitForFinished(120000);
    return {p.exitCode(), p.readAllStandardOutput(), p.readAllStandardError()};
}

} // namespace

class TestDemo : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Adds one row per database engine, so the test below runs once on each.
    void sameSeedSameSchool_data() { test::addEngineRows(); }
    void sameSeedSameSchool()
    {
        QFETCH(int, engine);
        // Sets up three separate databases with the same date. All three schools get 12 persons; a
        // and b share the second option value 7, and c differs from them only there, with 8.
        test::TestDatabase a(test::fetchEngine(engine), true, kToday);
        test::TestDatabase b(test::fetchEngine(engine), true, kToday);
        test::TestDatabase c(test::fetchEngine(engine), true, kToday);
        const DemoSummary sa = generateDemoSchool(a.store(), {12, 7, kToday});
        const DemoSummary sb = generateDemoSchool(b.store(), {12, 7, kToday});
        generateDemoSchool(c.store(), {12, 8, kToday});
        QCOMPARE(sa.persons, 12);
        QCOMPARE(sa.schoolYear, 2025);
        QCOMPARE(sa.annualWeeks, sb.annualWeeks);
        QCOMPARE(sa.publicHolidays, sb.publicHolidays);
        const QStringList fa = fingerprint(a.store());
        QCOMPARE(fa, fingerprint(b.store()));
        // Only c's different option must change the fingerprint.
        QVERIFY(fa != fingerprint(c.store()));
        // A school that already has staff is left alone.
        QVERIFY_THROWS_EXCEPTION(StoreError, generateDemoSchool(a.store(), {3, 1, kToday}));
        // The count still being 12 shows that the refused call added no one.
        QCOMPARE(count(a.store(), QStringLiteral("Personnel")), 12);
    }

    void aPlausibleYear()
    {
        // Runs on SQLite only, with 40 persons, so that the checks that follow have a large enough
        // sample.
        test::TestDatabase db(Engine::SQLite, true, kToday);
        Store &store = db.store();
        const DemoSummary s = generateDemoSchool(store, {40, 1, kToday});
        QCOMPARE(count(store, QStringLiteral("Personnel")), 40);
        QVERIFY(s.templates >= 10);
        QVERIFY(s.modifiedWeeks > 0 && s.absences > 0 && s.authorisations > 0 && s.trainings > 0 && s.onCallDays > 0);
        QVERIFY(s.rttDays > 0 && s.permanenceDays > 0);
        // Expects exactly 11 public holiday rows.
        QCOMPARE(count(store, QStringLiteral("Jour_ferie")), 11);
        // Requires at least one week template whose Nuit column equals the bound value true.
        QVERIFY(store.scalar(QStringLiteral("SELECT count(*) FROM %1 WHERE %2 = ?")
                                 .arg(Store::q(QStringLiteral("Modele_semaine")), Store::q(QStringLiteral("Nuit"))),
                             {true})
                    .toInt()
                > 0);

        const auto calendar = SchoolCalendar::load(store);
        QCOMPARE(calendar->schoolYear(), 2025);
        QVERIFY(calendar->Test_vacance(QDate(2025, 12, 25)));
        QVERIFY(calendar->Test_vacance(QDate(2026, 8, 1))); // the next year's row bounds the summer
        // A date in March that the calendar must not treat as a holiday.
        QVERIFY(!calendar->Test_vacance(QDate(2026, 3, 10)));

        int fullTime = 0;
        const CalendarSettings settings = CalendarSettings::load(store);
        for (const PersonYear &y : loadAllPersonYears(store, calendar)) {
            const StaffMember &p = y.person;
            QVERIFY2(!y.holidays.empty(), qPrintable(p.nom));
            // A person on a fixed schedule needs a weekly planning entry for 1 or 7; any other
            // person needs annual weeks.
            QVERIFY(p.horaireFixe ? y.weeklyPlanning.has(1) || y.weeklyPlanning.has(7) : !y.annualWeeks.empty());
            QVERIFY(p.totalHeureTheorique > 0);
            // A full-time tenured person's planning lands near what is owed.
            if (p.titulaire && p.quotite == 1.0f) {
                ++fullTime;
                const HourCount c = Horaire_annuel_decompte_heure(y, settings);
                QVERIFY2(c.Compteur_total_heure > 1350 && c.Compteur_total_heure < 1800,
                         qPrintable(QStringLiteral("%1 : %2").arg(p.nom).arg(double(c.Compteur_total_heure))));
            }
            // Classifying every day of the contract never fails.
            for (QDate d = p.debut; d <= p.fin; d = d.addDays(1))
                QVERIFY(Recherche_type_journee(y, d).type != daytype::Echec);
        }
        // More than 10 of the 40 persons must be full-time and tenured, so the hour bounds above
        // were checked often enough to mean something.
        QVERIFY(fullTime > 10);
    }

    void commandLine()
    {
        // Without this variable there is no executable to start.
        if (qEnvironmentVariableIsEmpty("CALVENOR_CLI"))
            QSKIP("CALVENOR_CLI is set by ctest");
        QTemporaryDir dir;
        const QString db = dir.filePath(QStringLiteral("demo.db"));
        const QDate today = QDate::currentDate();
        // The expected school year starts in August. For example, a run on 2026-03-10 gives 2025,
        // and a run on 2025-09-01 also gives 2025.
        const int y = today.month() >= 8 ? today.year() : today.year() - 1;

        Run r = cli({QStringLiteral("--db"), db, QStringLiteral("demo"), QStringLiteral("--persons"), QStringLiteral("6"),
                     QStringLiteral("--seed"), QStringLiteral("3")});
        QCOMPARE(r.exitCode, 0);
        QCOMPARE(r.json().value(QStringLiteral("persons")).toInt(), 6);
        QCOMPARE(r.json().value(QStringLiteral("school_year")).toInt(), y);

        // 26 December of that school year must be reported as a holiday.
        r = cli({QStringLiteral("--db"), db, QStringLiteral("school-holiday"), QStringLiteral("%1-12-26").arg(y)});
        QCOMPARE(r.exitCode, 0);
        QCOMPARE(r.json().value(QStringLiteral("holiday")).toBool(), true);

        // 11 November is a counted public holiday of every person present then.
        r = cli({QStringLiteral("--db"), db, QStringLiteral("day"), QStringLiteral("1"), QStringLiteral("%1-11-11").arg(y)});
        QCOMPARE(r.exitCode, 0);
        const QJsonObject day = r.json();
        QCOMPARE(day.value(QStringLiteral("description")).toString(), QStringLiteral("Ferié"));
        QVERIFY(day.contains(QStringLiteral("hours")) && day.contains(QStringLiteral("work")));
        // Either of the two type codes is accepted for that day.
        QVERIFY(day.value(QStringLiteral("type")).toInt() == 9 || day.value(QStringLiteral("type")).toInt() == 10);

        r = cli({QStringLiteral("--db"), db, QStringLiteral("theoretical"), QStringLiteral("1")});
        QCOMPARE(r.exitCode, 0);
        QVERIFY(r.json().value(QStringLiteral("R0")).toDouble() > 0);

        r = cli({QStringLiteral("--db"), db, QStringLiteral("hour-count"), QStringLiteral("2")});
        QCOMPARE(r.exitCode, 0);
        const QJsonObject count = r.json();
        // Each of these keys must appear in the hour-count output; the failure message names the
        // missing key.
        for (const char *key : {"Compteur_heure_en_presence_eleve", "Compteur_heure_permanence", "Compteur_jour_ferie",
                                "Compteur_ajustement_particulier", "Compteur_total_heure", "Compteur_total_theorique",
                                "Compteur_difference_theorique", "Compteur_heure_realise", "Compteur_heure_avenir_eleve",
                                "Compteur_heure_avenir_permanence", "Compteur_heure_avenir_ferie", "Compteur_total_realise",
                                "Compteur_difference_realise", "rtt_surplus", "school_days", "permanence_days", "holiday_days",
                                "rtt_days", "working_days", "public_holiday_days", "difference_text"})
            QVERIFY2(count.contains(QLatin1String(key)), key);
        // A difference of zero or less must come with "Reste à faire", and a positive one with
        // "Dépassement". For example, -12.5 gives "Reste à faire : ".
        const double difference = count.value(QStringLiteral("Compteur_difference_theorique")).toDouble();
        QVERIFY(count.value(QStringLiteral("difference_text")).toString().startsWith(
            difference <= 0 ? QStringLiteral("Reste à faire : ") : QStringLiteral("Dépassement : ")));

        // Run right after the demo, this call creates nothing. The same command with --person 1
        // and --replace then creates some entries.
        r = cli({QStringLiteral("--db"), db, QStringLiteral("create-public-holidays")});
        QCOMPARE(r.exitCode, 0);
        QCOMPARE(r.json().value(QStringLiteral("created")).toInt(), 0);
        r = cli({QStringLiteral("--db"), db, QStringLiteral("create-public-holidays"), QStringLiteral("--person"), QStringLiteral("1"),
                 QStringLiteral("--replace")});
        QCOMPARE(r.exitCode, 0);
        QVERIFY(r.json().value(QStringLiteral("created")).toInt() > 0);

        // Bad input: exit 2, one line on standard error, nothing on standard output.
        const QList<QStringList> bad = {
            {QStringLiteral("day"), QStringLiteral("1"), QStringLiteral("%1-13-01").arg(y)},
            {QStringLiteral("day"), QStringLiteral("1"), QStringLiteral("11/11/%1").arg(y)},
            {QStringLiteral("hour-count"), QStringLiteral("999")},
            {QStringLiteral("theoretical"), QStringLiteral("abc")},
            {QStringLiteral("create-public-holidays"), QStringLiteral("--person"), QStringLiteral("999")},
            {QStringLiteral("demo")},
        };
        // Each bad command runs against the same database, and the joined arguments name the case
        // that fails.
        for (const QStringList &args : bad) {
            r = cli(QStringList{QStringLiteral("--db"), db} + args);
            QVERIFY2(r.exitCode == 2, qPrintable(args.join(QLatin1Char(' '))));
            QVERIFY(r.out.isEmpty());
            QVERIFY(r.err.startsWith("calvenor-cli: "));
            // Exactly one newline means a single line of error text.
            QCOMPARE(r.err.count('\n'), 1);
        }
        // A database that is not there is a database failure.
        r = cli({QStringLiteral("--db"), dir.filePath(QStringLiteral("absente.db")), QStringLiteral("school-holiday"), QStringLiteral("2025-01-01")});
        // Exit code 1 sets a database failure apart from the exit code 2 given for bad input.
        QCOMPARE(r.exitCode, 1);
    }
};

QTEST_GUILESS_MAIN(TestDemo)
#include "test_demo.moc"
