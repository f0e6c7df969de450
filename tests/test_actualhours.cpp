// Generation of the hours actually worked: what each kind of day writes, the
// cutting of planned activities by absences, authorisations and training,
// the daily limit of absent time, permanence days, the week's totals, the
// actual duration of an absence; the records written and deleted on both
// engines; the previous week of the automatic entry; the command line.
#include "store/timevalues.h"
#include "support/fixtures.h"
#include "support/testdb.h"
#include "tracking/actualhours.h"
#include "tracking/generation.h"
#include "weeks/activity.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QSqlQuery>
#include <QTest>

using namespace calvenor;
using namespace calvenor::tracking;
using calendar::Period;

namespace {

// Keys handed to the generation as the "no sector" activity sector and "no place" geographic
// sector; they appear in expected rows as s1 and g2 on permanence rows, and s1 with g- on
// holidays.
constexpr qint64 kNoSector = 1;
constexpr qint64 kNoPlace = 2;

// Same parser as the support helper: "HH:mm" only, anything else gives an invalid time.
QTime t(const char *hhmm)
{
    return QTime::fromString(QString::fromLatin1(hhmm), QStringLiteral("HH:mm"));
}

// A planned activity whose duration is derived from start and end; unless given, sector 30 and
// place 40, which is where the "s30 g40" of the expected template rows comes from.
weeks::Activity activity(qint64 key, int weekday, const char *start, const char *end, const QString &comment,
                         bool work = true, float factor = 1.0f, std::optional<qint64> sector = 30,
                         std::optional<qint64> place = 40)
{
    weeks::Activity a;
    a.key = key;
    a.weekday = weekday;
    a.start = t(start);
    a.end = t(end);
    a.duration = weeks::activityDuration(a.start, a.end, true);
    a.comment = comment;
    a.workTime = work;
    a.factor = factor;
    a.activitySector = sector;
    a.geographicSector = place;
    return a;
}

// The description is always "Stage"; a training's rows show it after the type, as in "Formation :
// Maladie - Stage".
Period period(qint64 key, const QDateTime &from, const QDateTime &to, const QString &type, const QString &statut)
{
    Period p;
    p.key = key;
    p.setEnds(from, to);
    p.type = type;
    p.statut = statut;
    p.description = QStringLiteral("Stage");
    return p;
}

QDateTime at(const QDate &d, const char *hhmm)
{
    return QDateTime(d, t(hhmm));
}

// In the expected rows, absent time with kSans keeps the work flag W and with kAvec loses it.
const QString kSans = QStringLiteral("Sans récupération");
const QString kAvec = QStringLiteral("Avec récupération");

// School year 2024-2025. A person working the template "Ménage 08:00-12:00,
// Cuisine 13:00-17:00 (factor 1,5), Pause 17:00-17:30 (not work)" from
// Monday to Friday, every week of the year.
struct Fixture {
    // Template 1 holds the planned week; each annual week of the person points at it by that code.
    PlanningWindow window;
    GenerationSettings settings;

    Fixture()
    {
        settings.noActivitySector = kNoSector;
        settings.noGeographicSector = kNoPlace;
        window.first = QDate(2024, 9, 1);
        window.last = QDate(2025, 7, 31);
        window.calendar = test::schoolYear2024();
        for (int d = 1; d <= 5; ++d) {
            // Keys 10 × weekday + 1..3 keep each day's three activities distinct: Monday 11, 12,
            // 13; Friday 51, 52, 53.
            window.templates[1].push_back(activity(10 * d + 1, d, "08:00", "12:00", QStringLiteral("Ménage")));
            // Cuisine has factor 1.5, sector 31 and no place, hence kCuisine's "x1.5 s31 g-".
            window.templates[1].push_back(activity(10 * d + 2, d, "13:00", "17:00", QStringLiteral("Cuisine"), true, 1.5f, 31, std::nullopt));
            window.templates[1].push_back(activity(10 * d + 3, d, "17:00", "17:30", QStringLiteral("Pause"), false));
        }
        PlannedPerson p;
        p.year.person.code = 7;
        p.year.person.prenom = QStringLiteral("Léa");
        p.year.person.nom = QStringLiteral("MARTIN");
        // The contract ends on a Friday; the dayTypes row "outside the contract" takes the Monday
        // after it.
        p.year.person.debut = QDate(2024, 9, 2);
        p.year.person.fin = QDate(2025, 7, 4);
        // Each Monday from the first one up to, but not including, the Monday after the contract
        // gets template 1.
        for (QDate m(2024, 9, 2); m < QDate(2025, 7, 7); m = m.addDays(7))
            p.year.annualWeeks.push_back({m, 1});
        window.persons.push_back(p);
        window.index();
    }
    PlannedPerson &person() { return window.persons.front(); }
    // Changes the person, then lays the lookups out again.
    template <typename F>
    void change(F f)
    {
        f(person());
        window.index();
    }
    DayGeneration day(const QDate &d) { return generateDay(window, window.persons.front(), d, settings); }
};

// "08:00-12:00 4 Ménage W x1 s30 g40": one line per row.
QStringList describe(const std::vector<DetailRow> &rows)
{
    QStringList lines;
    for (const DetailRow &r : rows)
        lines << QStringLiteral("%1-%2 %3 %4%5 x%6 s%7 g%8")
                     .arg(r.start.toString(QStringLiteral("HH:mm")), r.end.toString(QStringLiteral("HH:mm")))
                     .arg(double(r.hours))
                     .arg(r.description, r.work ? QStringLiteral(" W") : QString())
                     .arg(double(r.factor))
                     .arg(r.activitySector ? QString::number(*r.activitySector) : QStringLiteral("-"),
                          r.geographicSector ? QString::number(*r.geographicSector) : QStringLiteral("-"));
    return lines;
}

// The three rows of an ordinary template weekday; Pause has no W because it is planned as not work
// time.
const QString kMenage = QStringLiteral("08:00-12:00 4 Ménage W x1 s30 g40");
const QString kCuisine = QStringLiteral("13:00-17:00 4 Cuisine W x1.5 s31 g-");
const QString kPause = QStringLiteral("17:00-17:30 0.5 Pause x1 s30 g40");

// json() gives an empty object when stdout is not a JSON object.
struct CliRun {
    int code = -1;
    QByteArray out;
    QByteArray err;
    QJsonObject json() const { return QJsonDocument::fromJson(out).object(); }
};

// Waits up to 120 s for the program named by CALVENOR_CLI, then reads its exit code and both
// outputs.
CliRun cli(const QStringList &args)
{
    QProcess p;
    p.start(qEnvironmentVariable("CALVENOR_CLI"), args);
    p.waitForFinished(120000);
    return {p.exitCode(), p.readAllStandardOutput(), p.readAllStandardError()};
}

// Row count of a table whose name is quoted by Store::q.
qint64 count(Store &store, const QString &table)
{
    return store.scalar(QStringLiteral("SELECT count(*) FROM %1").arg(Store::q(table))).toLongLong();
}

} // namespace

// Each data-driven slot pairs with its *_data table; storage and editingDatedRows run once per
// available engine.
class TestActualHours : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // ------------------------------------------------------------ the days

    void dayTypes_data()
    {
        QTest::addColumn<QDate>("date");
        QTest::addColumn<int>("type");
        QTest::addColumn<QStringList>("rows");
        QTest::addColumn<double>("theoretical");
        // Theoretical 10 = Ménage 4 h + Cuisine 4 h × 1.5; Pause is not work time and adds
        // nothing.
        QTest::newRow("1 template") << QDate(2024, 9, 9) << 1 << QStringList{kMenage, kCuisine, kPause} << 10.0;
        // Modified week 5 replaces the template on its Monday with one Accueil row without
        // sectors, which takes the no-sector key s1.
        QTest::newRow("1 modified week") << QDate(2024, 9, 16) << 1
                                         << QStringList{QStringLiteral("07:00-09:00 2 Accueil W x1 s1 g-")} << 2.0;
        // A school-holiday day writes one 10 h row outside work time, and no theoretical hours.
        QTest::newRow("2 school holiday") << QDate(2024, 10, 22) << 2
                                          << QStringList{QStringLiteral("08:00-18:00 10 Vacances x1 s1 g-")} << 0.0;
        // The permanence's half-days 08:00-12:00 and 13:30-17:00 give 4 + 3.5 = 7.5, written with
        // the no-sector and no-place keys.
        QTest::newRow("3 permanence") << QDate(2024, 10, 23) << 3
                                      << QStringList{QStringLiteral("08:00-12:00 4 Permanence W x1 s1 g2"),
                                                     QStringLiteral("13:30-17:00 3.5 Permanence W x1 s1 g2")}
                                      << 7.5;
        // A whole-day absence inside the autumn holiday writes a 7 h row, not work, with the date
        // and type in its description.
        QTest::newRow("5 absence in holidays")
            << QDate(2024, 10, 24) << 5
            << QStringList{QStringLiteral("08:00-15:00 7 Absence pendant les vacances : 24/10/2024 : Maladie x1 s1 g-")} << 0.0;
        // A worked public holiday ("Oui") writes its 7 h as work and counts them as theoretical
        // hours.
        QTest::newRow("9 public holiday worked") << QDate(2024, 11, 11) << 9
                                                 << QStringList{QStringLiteral("08:00-15:00 7 Ferié W x1 s1 g-")} << 7.0;
        // A holiday not worked ("Non") of 5.6 h runs from 08:00 to 08:00 + 5 h 36 = 13:36, outside
        // work time.
        QTest::newRow("10 holiday not counted") << QDate(2024, 11, 1) << 10
                                                << QStringList{QStringLiteral("08:00-13:36 5.6 Ferié x1 s1 g-")} << 0.0;
        // The Monday after the contract's end: type 8, nothing written.
        QTest::newRow("8 outside the contract") << QDate(2025, 7, 7) << 8 << QStringList{} << 0.0;
        QTest::newRow("13 RTT day") << QDate(2024, 10, 2) << 13 << QStringList{} << 0.0;
        // A public holiday that is also an RTT leave day gets type 15 and writes nothing.
        QTest::newRow("15 holiday on an RTT day") << QDate(2025, 5, 8) << 15 << QStringList{} << 0.0;
        QTest::newRow("1 Saturday without activity") << QDate(2024, 9, 14) << 1 << QStringList{} << 0.0;
    }
    // Besides the rows, theoreticalHours() must agree with the generation's own theoretical figure
    // for every type.
    void dayTypes()
    {
        QFETCH(QDate, date);
        QFETCH(int, type);
        QFETCH(QStringList, rows);
        QFETCH(double, theoretical);
        Fixture f;
        f.change([](PlannedPerson &p) {
            // Modified week 5 starts on the second Monday, and p.modified is keyed by the same 5.
            p.year.modifiedWeeks.push_back({5, QDate(2024, 9, 16), {}});
            p.modified[5].push_back(activity(1, 1, "07:00", "09:00", QStringLiteral("Accueil"), true, 1.0f, std::nullopt, std::nullopt));
            // The permanence day and its row of half-days are paired by key 1.
            p.year.permanenceDays.push_back({1, QDate(2024, 10, 23), 7.5f, QStringLiteral("Ménage")});
            p.permanence.push_back({1, QDate(2024, 10, 23), t("08:00"), t("12:00"), t("13:30"), t("17:00")});
            p.year.absences.push_back(period(1, at(QDate(2024, 10, 24), "00:00"), at(QDate(2024, 10, 24), "23:59"),
                                             QStringLiteral("Maladie"), kSans));
            p.year.holidays.push_back({1, QDate(2024, 11, 11), QStringLiteral("Oui"), true, 7.0f, QString()});
            p.year.holidays.push_back({2, QDate(2024, 11, 1), QStringLiteral("Non"), true, 5.6f, QString()});
            p.year.holidays.push_back({3, QDate(2025, 5, 8), QStringLiteral("Oui"), true, 7.0f, QString()});
            // Both leave days are flagged as RTT days.
            p.year.leaveDays.push_back({QDate(2024, 10, 2), true});
            p.year.leaveDays.push_back({QDate(2025, 5, 8), true});
        });
        const DayGeneration g = f.day(date);
        QCOMPARE(g.day.type, type);
        QCOMPARE(describe(g.rows), rows);
        QCOMPARE(double(g.theoretical), theoretical);
        QCOMPARE(double(theoreticalHours(f.window, f.person(), date, f.settings)), theoretical);
    }

    // With horaireFixe the day's activities come from fixedWeekly, filtered on the weekday: the
    // Tuesday takes the weekday-2 Loge row (06:30-11:00, 4.5 h), not the template's three.
    void fixedHoursTakeTheWeeklyPlanning()
    {
        Fixture f;
        f.change([](PlannedPerson &p) {
            p.year.person.horaireFixe = true;
            p.fixedWeekly.push_back(activity(1, 2, "06:30", "11:00", QStringLiteral("Loge")));
            p.fixedWeekly.push_back(activity(2, 3, "06:30", "11:00", QStringLiteral("Autre jour")));
        });
        const DayGeneration g = f.day(QDate(2024, 9, 10)); // a Tuesday
        QCOMPARE(describe(g.rows), QStringList{QStringLiteral("06:30-11:00 4.5 Loge W x1 s30 g40")});
    }

    // ------------------------------------------------------------ cutting

    // An absence, an authorisation or a training over the Monday's Ménage
    // (08:00-12:00) and Cuisine (13:00-17:00).
    void cutting_data()
    {
        QTest::addColumn<int>("kind"); // 4 absence, 6 training, 7 authorisation
        QTest::addColumn<QString>("from");
        QTest::addColumn<QString>("to");
        QTest::addColumn<QString>("statut");
        QTest::addColumn<QStringList>("rows");
        const QString absent = QStringLiteral("Absent : Maladie");
        // An absence strictly inside Ménage splits it into before, absent and after; the later
        // activities are untouched.
        QTest::newRow("inside (three rows)") << 4 << "10:00" << "11:00" << kSans
                                             << QStringList{QStringLiteral("08:00-10:00 2 Ménage W x1 s30 g40"),
                                                            QStringLiteral("10:00-11:00 1 Absent : Maladie W x1 s30 g40"),
                                                            QStringLiteral("11:00-12:00 1 Ménage W x1 s30 g40"), kCuisine, kPause};
        // The absent part starts at the activity's 08:00, not at the period's 07:00.
        QTest::newRow("covers the start") << 4 << "07:00" << "09:30" << kSans
                                          << QStringList{QStringLiteral("08:00-09:30 1.5 Absent : Maladie W x1 s30 g40"),
                                                         QStringLiteral("09:30-12:00 2.5 Ménage W x1 s30 g40"), kCuisine, kPause};
        // With kAvec the absent part loses W but keeps Cuisine's factor 1.5; 15:00-16:59 is 119
        // min = 1.98333 h, leaving one minute (0.0166667 h) of Cuisine.
        QTest::newRow("covers the end") << 4 << "15:00" << "16:59" << kAvec
                                        << QStringList{kMenage, QStringLiteral("13:00-15:00 2 Cuisine W x1.5 s31 g-"),
                                                       QStringLiteral("15:00-16:59 1.98333 Absent : Maladie x1.5 s31 g-"),
                                                       QStringLiteral("16:59-17:00 0.0166667 Cuisine W x1.5 s31 g-"), kPause};
        // Ending at 12:30, in the gap before Cuisine, the period cuts only Ménage.
        QTest::newRow("covers all, then the next activity") << 4 << "07:00" << "12:30" << kSans
                                                            << QStringList{QStringLiteral("08:00-12:00 4 Absent : Maladie W x1 s30 g40"),
                                                                           kCuisine, kPause};
        QTest::newRow("exactly the activity") << 4 << "08:00" << "12:00" << kAvec
                                              << QStringList{QStringLiteral("08:00-12:00 4 Absent : Maladie x1 s30 g40"), kCuisine, kPause};
        // Periods that merely touch an activity or lie in a gap cut nothing.
        QTest::newRow("ends when the activity starts") << 4 << "06:00" << "08:00" << kSans
                                                       << QStringList{kMenage, kCuisine, kPause};
        QTest::newRow("between two activities") << 4 << "12:10" << "12:50" << kSans
                                                << QStringList{kMenage, kCuisine, kPause};
        // A training labels every row it covers "Formation : type - description", even Pause,
        // which still stays outside work time.
        QTest::newRow("training") << 6 << "09:00" << "17:30" << QString()
                                  << QStringList{QStringLiteral("08:00-09:00 1 Ménage W x1 s30 g40"),
                                                 QStringLiteral("09:00-12:00 3 Formation : Stage - Stage W x1 s30 g40"),
                                                 QStringLiteral("13:00-17:00 4 Formation : Stage - Stage W x1.5 s31 g-"),
                                                 QStringLiteral("17:00-17:30 0.5 Formation : Stage - Stage x1 s30 g40")};
        // An authorisation over noon cuts the end of Ménage and the start of Cuisine; with kAvec
        // neither cut part is work.
        QTest::newRow("authorisation to make up") << 7 << "11:00" << "14:00" << kAvec
                                                  << QStringList{QStringLiteral("08:00-11:00 3 Ménage W x1 s30 g40"),
                                                                 QStringLiteral("11:00-12:00 1 Autorisation d'absence : Maladie x1 s30 g40"),
                                                                 QStringLiteral("13:00-14:00 1 Autorisation d'absence : Maladie x1.5 s31 g-"),
                                                                 QStringLiteral("14:00-17:00 3 Cuisine W x1.5 s31 g-"), kPause};
    }
    void cutting()
    {
        QFETCH(int, kind);
        QFETCH(QString, from);
        QFETCH(QString, to);
        QFETCH(QString, statut);
        QFETCH(QStringList, rows);
        const QDate monday(2024, 9, 9);
        Fixture f;
        f.change([&](PlannedPerson &p) {
            // Times come from the data row; the type is "Stage" for trainings and "Maladie"
            // otherwise.
            const Period x = period(1, QDateTime(monday, QTime::fromString(from, QStringLiteral("HH:mm"))),
                                    QDateTime(monday, QTime::fromString(to, QStringLiteral("HH:mm"))),
                                    kind == 6 ? QStringLiteral("Stage") : QStringLiteral("Maladie"), statut);
            (kind == 4 ? p.year.absences : kind == 6 ? p.year.trainings : p.year.authorisations).push_back(x);
        });
        const DayGeneration g = f.day(monday);
        // The kind of period is also the day type that the classification gives: 4, 6 or 7.
        QCOMPARE(g.day.type, kind);
        QCOMPARE(describe(g.rows), rows);
        // The theoretical hours are the planned ones, whatever the cut.
        QCOMPARE(double(g.theoretical), 10.0);
    }

    void cuttingEdges()
    {
        const QDate monday(2024, 9, 9);
        // A period that only touches the activity does not hide the next one
        // that overlaps it.
        {
            Fixture f;
            f.change([&](PlannedPerson &p) {
                // The first absence ends at 08:00, when Ménage starts, and must not stop the
                // second, from 11:00, from cutting Ménage.
                p.year.absences.push_back(period(1, at(monday, "06:00"), at(monday, "08:00"), QStringLiteral("Avant"), kSans));
                p.year.absences.push_back(period(2, at(monday, "11:00"), at(monday, "12:00"), QStringLiteral("Après"), kAvec));
            });
            QCOMPARE(describe(f.day(monday).rows).mid(0, 2),
                     (QStringList{QStringLiteral("08:00-11:00 3 Ménage W x1 s30 g40"),
                                  QStringLiteral("11:00-12:00 1 Absent : Avant W x1 s30 g40")}));
        }
        // A modified week gives the activities that an absence cuts.
        {
            Fixture f;
            f.change([&](PlannedPerson &p) {
                // Only the modified week's Accueil is planned that Monday, so there are exactly
                // two rows; the absence to 23:00 cuts from 10:00 to Accueil's end.
                p.year.modifiedWeeks.push_back({5, monday, {}});
                p.modified[5].push_back(activity(1, 1, "09:00", "11:00", QStringLiteral("Accueil")));
                p.year.absences.push_back(period(1, at(monday, "10:00"), at(monday, "23:00"), QStringLiteral("Maladie"), kSans));
            });
            QCOMPARE(describe(f.day(monday).rows),
                     (QStringList{QStringLiteral("09:00-10:00 1 Accueil W x1 s30 g40"),
                                  QStringLiteral("10:00-11:00 1 Absent : Maladie W x1 s30 g40")}));
        }
        // A night activity runs to the next morning and is cut there too.
        {
            Fixture f;
            // Added straight to the template before change() reindexes; weekday 1 from 21:00 to
            // 06:00 crosses midnight.
            f.window.templates[1].push_back(activity(99, 1, "21:00", "06:00", QStringLiteral("Veille")));
            f.change([&](PlannedPerson &p) {
                // The absence covers all of Monday and Tuesday up to 02:00, so the three day
                // activities come first as absent rows, then Veille splits at 02:00: 21:00-02:00
                // is 5 h absent, 02:00-06:00 4 h as planned.
                p.year.absences.push_back(period(1, at(monday, "00:00"), at(monday.addDays(1), "02:00"),
                                                 QStringLiteral("Maladie"), kSans));
            });
            QCOMPARE(describe(f.day(monday).rows).last(),
                     QStringLiteral("02:00-06:00 4 Veille W x1 s30 g40"));
            QCOMPARE(describe(f.day(monday).rows).at(3),
                     QStringLiteral("21:00-02:00 5 Absent : Maladie W x1 s30 g40"));
        }
    }

    void dailyLimitOfAbsentTime_data()
    {
        QTest::addColumn<bool>("ambrevale");
        QTest::addColumn<int>("kind");
        QTest::addColumn<QStringList>("rows");
        const QStringList whole{QStringLiteral("08:00-12:00 4 Absent : Maladie W x1 s30 g40"),
                                QStringLiteral("13:00-17:00 4 Absent : Maladie W x1 s30 g40")};
        // With the limit on, absent work time stops after 4 h + 3 h 05 = 425 minutes, at 16:05;
        // the rest of the afternoon, 55 min = 0.916667 h, is written without W.
        QTest::newRow("Ambrevale") << true << 4
                                   << QStringList{whole.first(), QStringLiteral("13:00-16:05 3.08333 Absent : Maladie W x1 s30 g40"),
                                                  QStringLiteral("16:05-17:00 0.916667 Absent : Maladie x1 s30 g40")};
        QTest::newRow("other authorities") << false << 4 << whole;
        // Trainings are not limited: both rows keep W.
        QTest::newRow("Ambrevale, training has no limit")
            << true << 6
            << QStringList{QStringLiteral("08:00-12:00 4 Formation : Maladie - Stage W x1 s30 g40"),
                           QStringLiteral("13:00-17:00 4 Formation : Maladie - Stage W x1 s30 g40")};
    }
    void dailyLimitOfAbsentTime()
    {
        QFETCH(bool, ambrevale);
        QFETCH(int, kind);
        QFETCH(QStringList, rows);
        const QDate monday(2024, 9, 9);
        Fixture f;
        // The switch under test; each data row sets it.
        f.settings.dailyAbsenceLimit = ambrevale;
        // Two plain activities without factor, so the whole day is 8 h = 480 min of work, the
        // figure expected when nothing limits.
        f.window.templates[1] = {activity(1, 1, "08:00", "12:00", QStringLiteral("Ménage")),
                                 activity(2, 1, "13:00", "17:00", QStringLiteral("Cuisine"))};
        f.change([&](PlannedPerson &p) {
            (kind == 4 ? p.year.absences : p.year.trainings)
                .push_back(period(1, at(monday, "00:00"), at(monday, "23:59"), QStringLiteral("Maladie"), kSans));
        });
        const DayGeneration g = f.day(monday);
        QCOMPARE(describe(g.rows), rows);
        // Adds up the hours of rows flagged as work and compares them in whole minutes.
        float counted = 0;
        for (const DetailRow &r : g.rows)
            if (r.work)
                counted += r.hours;
        QCOMPARE(qRound(counted * 60), ambrevale && kind == 4 ? absenceMinutesLimit : 480);
    }

    // ------------------------------------------------------------ permanence

    void permanenceCut_data()
    {
        QTest::addColumn<int>("kind"); // 4 absence, 7 authorisation
        QTest::addColumn<QString>("from");
        QTest::addColumn<QString>("to");
        QTest::addColumn<QString>("statut");
        QTest::addColumn<QStringList>("rows");
        // An absence across noon cuts both half-days of the permanence, leaving 08:00-10:00 and
        // 15:00-17:00 as permanence.
        QTest::newRow("absence over noon") << 4 << "10:00" << "15:00" << kSans
                                           << QStringList{QStringLiteral("08:00-10:00 2 Permanence W x1 s1 g2"),
                                                          QStringLiteral("10:00-12:00 2 Absent : Maladie W x1 s1 g2"),
                                                          QStringLiteral("13:00-15:00 2 Absent : Maladie W x1 s1 g2"),
                                                          QStringLiteral("15:00-17:00 2 Permanence W x1 s1 g2")};
        // Ending at 13:00, when the afternoon starts, the absence takes the whole morning only;
        // with kAvec it loses W.
        QTest::newRow("absence ending at the afternoon") << 4 << "07:00" << "13:00" << kAvec
                                                         << QStringList{QStringLiteral("08:00-12:00 4 Absent : Maladie x1 s1 g2"),
                                                                        QStringLiteral("13:00-17:00 4 Permanence W x1 s1 g2")};
        // On a permanence day an authorisation is labelled "Aut. Abs." rather than "Autorisation
        // d'absence"; it cuts only the last hour.
        QTest::newRow("authorisation") << 7 << "16:00" << "18:00" << kAvec
                                       << QStringList{QStringLiteral("08:00-12:00 4 Permanence W x1 s1 g2"),
                                                      QStringLiteral("13:00-16:00 3 Permanence W x1 s1 g2"),
                                                      QStringLiteral("16:00-17:00 1 Aut. Abs. : Maladie x1 s1 g2")};
    }
    void permanenceCut()
    {
        QFETCH(int, kind);
        QFETCH(QString, from);
        QFETCH(QString, to);
        QFETCH(QString, statut);
        QFETCH(QStringList, rows);
        // In the autumn holiday the permanence day wins over the absence or
        // the authorisation in the classification; the generation cuts it.
        const QDate day(2024, 10, 23);
        Fixture f;
        f.change([&](PlannedPerson &p) {
            p.year.permanenceDays.push_back({1, day, 8.0f, QStringLiteral("Réception")});
            p.permanence.push_back({1, day, t("08:00"), t("12:00"), t("13:00"), t("17:00")});
            (kind == 4 ? p.year.absences : p.year.authorisations)
                .push_back(period(1, QDateTime(day, QTime::fromString(from, QStringLiteral("HH:mm"))),
                                  QDateTime(day, QTime::fromString(to, QStringLiteral("HH:mm"))), QStringLiteral("Maladie"), statut));
        });
        const DayGeneration g = f.day(day);
        QCOMPARE(g.day.type, 3);
        QCOMPARE(describe(g.rows), rows);
        // A cut permanence day adds its half-days to the theoretical hours.
        QCOMPARE(double(g.theoretical), 8.0);
    }

    void nightPermanence()
    {
        const QDate day(2024, 10, 23);
        Fixture f;
        f.change([&](PlannedPerson &p) {
            p.year.person.travailNuit = true;
            p.year.permanenceDays.push_back({1, day, 9.0f, QStringLiteral("Nuit")});
            // A night worker's permanence with morning 21:00-06:00 and an empty afternoon
            // (00:00-00:00) writes a single 9 h row across midnight.
            p.permanence.push_back({1, day, t("21:00"), t("06:00"), t("00:00"), t("00:00")});
        });
        const DayGeneration g = f.day(day);
        QCOMPARE(describe(g.rows), QStringList{QStringLiteral("21:00-06:00 9 Permanence W x1 s1 g2")});
        QCOMPARE(double(g.theoretical), 9.0);
        // A permanence day without its row writes nothing.
        f.change([](PlannedPerson &p) { p.permanence.clear(); });
        QVERIFY(f.day(day).rows.empty());
    }

    // ------------------------------------------------------------ the week

    void weekTotals()
    {
        Fixture f;
        const QDate monday(2024, 9, 9);
        f.change([&](PlannedPerson &p) {
            p.year.absences.push_back(period(1, at(monday.addDays(1), "00:00"), at(monday.addDays(1), "23:59"),
                                             QStringLiteral("Maladie"), kAvec));
        });
        // Tuesday's whole-day absence is kAvec, so its three rows lose W while the week still
        // holds five days of three rows.
        const WeekGeneration w = generateWeek(f.window, f.person(), monday, f.settings);
        // Week 37 is the ISO week number of that Monday.
        QCOMPARE(w.weekNumber, 37);
        QCOMPARE(int(w.rows.size()), 15);
        // Four days of 4 + 4 x 1,5 worked; Tuesday's absence to make up
        // counts nothing; the theoretical week has the five days.
        QCOMPARE(double(w.total), 40.0);
        QCOMPARE(double(w.theoretical), 50.0);
        // Theoretical hours are rounded to five decimals.
        f.window.templates[1] = {activity(1, 1, "08:00", "08:20", QStringLiteral("Court"))};
        const WeekGeneration odd = generateWeek(f.window, f.person(), QDate(2024, 9, 16), f.settings);
        QCOMPARE(odd.theoretical, 0.33333f);
    }

    // ------------------------------------------------------------ actual duration of an absence

    void actualDurationOfAnAbsence_data()
    {
        QTest::addColumn<QString>("from");
        QTest::addColumn<QString>("to");
        QTest::addColumn<bool>("night");
        QTest::addColumn<double>("hours");
        // Monday 14:00 to Wednesday 10:00: Monday's 14:00-17:30 (3.5 h), all
        // of Tuesday (8.5 h with the break), Wednesday 08:00-10:00.
        QTest::newRow("three days") << "2024-09-09 14:00" << "2024-09-11 10:00" << false << 14.0;
        // Half an hour inside Ménage counts 0.5 h.
        QTest::newRow("inside one activity") << "2024-09-09 09:00" << "2024-09-09 09:30" << false << 0.5;
        // Noon to 13:00 falls between Ménage and Cuisine and counts nothing.
        QTest::newRow("between activities") << "2024-09-09 12:00" << "2024-09-09 13:00" << false << 0.0;
        // On a permanence day its half-days count: 4 + 3.5 = 7.5 h.
        QTest::newRow("permanence day") << "2024-10-23 00:00" << "2024-10-23 23:59" << false << 7.5;
        // A night worker's night runs into the next morning; an activity of
        // the early morning belongs to the night that began the day before.
        QTest::newRow("night worker, evening") << "2024-09-09 23:00" << "2024-09-10 02:00" << true << 3.0;
        // Tuesday's Ronde at 01:00 falls on the following morning, and the expected hour matches
        // its 01:00-02:00 on the Wednesday.
        QTest::newRow("night worker, early morning") << "2024-09-10 00:30" << "2024-09-11 02:00" << true << 1.0;
    }
    void actualDurationOfAnAbsence()
    {
        QFETCH(QString, from);
        QFETCH(QString, to);
        QFETCH(bool, night);
        QFETCH(double, hours);
        Fixture f;
        // For night cases the template becomes weekday 1's Veille across midnight and weekday 2's
        // early-morning Ronde.
        if (night)
            f.window.templates[1] = {activity(1, 1, "22:00", "06:00", QStringLiteral("Veille")),
                                     activity(2, 2, "01:00", "03:00", QStringLiteral("Ronde"))};
        f.change([&](PlannedPerson &p) {
            p.year.person.travailNuit = night;
            p.year.permanenceDays.push_back({1, QDate(2024, 10, 23), 7.5f, QString()});
            p.permanence.push_back({1, QDate(2024, 10, 23), t("08:00"), t("12:00"), t("13:30"), t("17:00")});
        });
        const auto parse = [](const QString &s) { return QDateTime::fromString(s, QStringLiteral("yyyy-MM-dd HH:mm")); };
        // Duree_reelle_absence answers seconds, hence the division by 3600.
        QCOMPARE(Duree_reelle_absence(f.window, f.person(), parse(from), parse(to)) / 3600.0, hours);
    }

    // ------------------------------------------------------------ previous week

    void previousWeek_data()
    {
        QTest::addColumn<QDate>("today");
        QTest::addColumn<QDate>("monday");
        QTest::addColumn<int>("week");
        QTest::addColumn<int>("year");
        // From a Sunday, the previous week is the one before the Monday of that Sunday's own week.
        QTest::newRow("ordinary") << QDate(2026, 12, 13) << QDate(2026, 11, 30) << 49 << 2026;
        // A Monday's previous week is the seven days just before it.
        QTest::newRow("Monday") << QDate(2026, 12, 14) << QDate(2026, 12, 7) << 50 << 2026;
        // Early in January the previous Monday can fall in late December, in ISO week 53 of the
        // year before.
        QTest::newRow("first week of 2027") << QDate(2027, 1, 6) << QDate(2026, 12, 28) << 53 << 2026;
        // The year given is the ISO week-year: a late-December Monday in week 1 reports the year
        // after its own.
        QTest::newRow("week 2 of 2026") << QDate(2026, 1, 7) << QDate(2025, 12, 29) << 1 << 2026;
    }
    void previousWeek()
    {
        QFETCH(QDate, today);
        QFETCH(QDate, monday);
        QFETCH(int, week);
        QFETCH(int, year);
        const PreviousWeek w = tracking::previousWeek(today);
        QCOMPARE(w.monday, monday);
        QCOMPARE(w.weekNumber, week);
        QCOMPARE(w.year, year);
    }

    // ------------------------------------------------------------ storage

    void storage_data() { test::addEngineRows(); }
    void storage()
    {
        QFETCH(int, engine);
        test::TestDatabase db(test::fetchEngine(engine));
        Store &store = db.store();
        const QDate monday(2025, 10, 6);
        // Two persons on a template of two activities a day; a third with
        // fixed hours and no weekly planning.
        const qint64 tpl = store.insert(QStringLiteral("Modele_semaine"), {QStringLiteral("Nom Semaine")}, {QStringLiteral("Type")},
                                        QStringLiteral("Code semaine"));
        // Each weekday gets Ménage 4 h and Cuisine 3.5 h × 1.5: 4 + 5.25 = 9.25 h a day, 46.25 h a
        // week.
        for (int d = 1; d <= 5; ++d) {
            weeks::Activity a = activity(0, d, "08:00", "12:00", QStringLiteral("Ménage"));
            weeks::Activity b = activity(0, d, "13:00", "16:30", QStringLiteral("Cuisine"), true, 1.5f, std::nullopt, std::nullopt);
            // Both activities belong to the template through its key as owner.
            a.owner = b.owner = tpl;
            weeks::insertActivity(store, weeks::ActivityTable::templates(), a);
            weeks::insertActivity(store, weeks::ActivityTable::templates(), b);
        }
        QList<qint64> persons;
        // All three share the same annual week; only the third has fixed hours, and with no fixed
        // weekly planning it generates no rows.
        for (const QString &name : {QStringLiteral("ARNAUD"), QStringLiteral("BLANC"), QStringLiteral("COLIN")}) {
            const qint64 code = store.insert(QStringLiteral("Personnel"),
                                             {QStringLiteral("Nom"), QStringLiteral("Prénom"), QStringLiteral("Debut"),
                                              QStringLiteral("Fin"), QStringLiteral("Horaire fixe")},
                                             {name, QStringLiteral("Anne"), QDate(2025, 9, 1), QDate(2026, 8, 31),
                                              name == QLatin1String("COLIN")},
                                             QStringLiteral("Code personnel"));
            persons << code;
            store.insertRow(QStringLiteral("Horaire annuel"),
                            {QStringLiteral("Code personnel"), QStringLiteral("Date debut semaine"), QStringLiteral("Code semaine")},
                            {code, monday, tpl});
        }
        // An absence of the second person on Tuesday morning.
        store.insert(QStringLiteral("Absences"),
                     {QStringLiteral("Code personnel"), QStringLiteral("Type"), QStringLiteral("Debut"), QStringLiteral("Fin"),
                      QStringLiteral("Statut")},
                     {persons[1], QStringLiteral("Médecin"), at(monday.addDays(1), "10:00"), at(monday.addDays(1), "11:00"), kSans},
                     QStringLiteral("Code absence"));

        // Refusals write nothing.
        QVERIFY_THROWS_EXCEPTION(Refusal, generateWeekRecords(store, monday.addDays(1)));
        // Like a date that is not a Monday, a person key with no row is refused, and Horaire_reel
        // stays empty.
        QVERIFY_THROWS_EXCEPTION(Refusal, generateWeekRecords(store, monday, QSet<qint64>{9999}));
        QCOMPARE(count(store, QStringLiteral("Horaire_reel")), 0);
        // A cancelled generation writes nothing either.
        const GenerationCount cancelled = generateWeekRecords(store, monday, std::nullopt,
                                                              [](int done, int, const QString &) { return done < 1; });
        // The callback answers done < 1: it lets the first report through and stops at the next,
        // and the cancelled run leaves no record, so all three persons still lack a week.
        QVERIFY(cancelled.cancelled);
        QCOMPARE(count(store, QStringLiteral("Horaire_reel")), 0);
        QCOMPARE(personsWithoutWeek(store, monday), 3);

        // The first person alone, then everyone else.
        QStringList names;
        // Two activities on five days: 10 rows for the first person.
        GenerationCount first = generateWeekRecords(store, monday, QSet<qint64>{persons[0]});
        QCOMPARE(first.persons, 1);
        QCOMPARE(first.rows, 10);
        // The callback can be called with an empty name; only real names are collected, in
        // "first-name NAME" form.
        GenerationCount rest = generateWeekRecords(store, monday, std::nullopt, [&](int, int, const QString &name) {
            if (!name.isEmpty())
                names << name;
            return true;
        });
        QCOMPARE(rest.persons, 2);
        QCOMPARE(rest.rows, 12); // ten rows and the absence's two more; no planning for the third
        QCOMPARE(names, (QStringList{QStringLiteral("Anne BLANC"), QStringLiteral("Anne COLIN")}));
        // Generating again writes nothing.
        const GenerationCount again = generateWeekRecords(store, monday);
        // Persons who already have a record for that Monday are skipped.
        QCOMPARE(again.persons, 0);
        QCOMPARE(again.rows, 0);
        QCOMPARE(personsWithoutWeek(store, monday), 0);

        // The record: week number, totals as the view adds them.
        std::optional<WeekRecord> r = findWeekRecord(store, persons[1], monday);
        QVERIFY(r);
        // Week 41 is the ISO week number of that Monday.
        QCOMPARE(r->weekNumber, 41);
        // 46.25 = 5 × (4 + 3.5 × 1.5); the absence is kSans and keeps W, so total and theoretical
        // agree.
        QCOMPARE(*r->total, 46.25f);
        QCOMPARE(*r->theoretical, 46.25f);
        // recordTotal recomputes the same sum from the stored detail rows.
        QCOMPARE(recordTotal(store, r->key), 46.25f);
        const QList<weeks::ListedActivity> listed = weeks::listActivities(store, weeks::ActivityTable::actualHours(), r->key);
        QCOMPARE(listed.size(), 12);
        // Rows come ordered by day and time: Monday's two, then Tuesday's 08:00-10:00 and the
        // absent 10:00-11:00.
        QCOMPARE(listed.at(2).day, monday.addDays(1));
        QCOMPARE(listed.at(2).weekday, 2);
        QCOMPARE(listed.at(3).comment, QStringLiteral("Absent : Médecin"));
        QCOMPARE(listed.at(3).start, t("10:00"));
        // The absent part keeps the sector of the Ménage it was cut from.
        QCOMPARE(listed.at(3).activitySector, std::optional<qint64>(30));
        // A planned activity without sectors takes the " Aucun" activity sector.
        QCOMPARE(listed.at(1).activitySector, std::optional<qint64>(kNoSector));
        QCOMPARE(listed.at(1).geographicSector, std::nullopt);
        // weekTotals over the listed rows gives the record's stored total.
        QCOMPARE(weeks::weekTotals(listed).week, *r->total);
        // The fixed-hours person without planning still gets a record, with zero totals.
        const std::optional<WeekRecord> empty = findWeekRecord(store, persons[2], monday);
        QVERIFY(empty && *empty->total == 0.0f && *empty->theoretical == 0.0f);

        // Deleting Tuesday for the first two persons only rewrites their totals.
        QCOMPARE(deleteDay(store, monday.addDays(1), QSet<qint64>{persons[0], persons[1]}), 6);
        QCOMPARE(*findWeekRecord(store, persons[1], monday)->total, 37.0f);
        QCOMPARE(*findWeekRecord(store, persons[1], monday)->theoretical, 46.25f);

        // Deleting the week of the persons allowed, then of the rest.
        QVERIFY_THROWS_EXCEPTION(Refusal, deleteWeekRecords(store, monday.addDays(2)));
        QCOMPARE(deleteWeekRecords(store, monday, QSet<qint64>{persons[0]}), 1);
        QVERIFY(!findWeekRecord(store, persons[0], monday));
        // Records go with their details: both tables end empty.
        QCOMPARE(deleteWeekRecords(store, monday), 2);
        QCOMPARE(count(store, QStringLiteral("Horaire_reel")), 0);
        QCOMPARE(count(store, QStringLiteral("Detail_horaire_reel")), 0);
    }

    // The actual-hours rows edited through the shared activity commands:
    // pasting onto a weekday writes the date of that day of the record's week.
    void editingDatedRows_data() { test::addEngineRows(); }
    void editingDatedRows()
    {
        QFETCH(int, engine);
        test::TestDatabase db(test::fetchEngine(engine));
        Store &store = db.store();
        const QDate monday(2025, 10, 6);
        const qint64 person = store.insert(QStringLiteral("Personnel"), {QStringLiteral("Nom")}, {QStringLiteral("DURAND")},
                                           QStringLiteral("Code personnel"));
        // The week record is inserted by hand, as the owner of the dated rows below.
        const qint64 week = store.insert(QStringLiteral("Horaire_reel"),
                                         {QStringLiteral("Code personnel"), QStringLiteral("Numero semaine"), QStringLiteral("date_debut")},
                                         {person, 41, monday}, QStringLiteral("Numero horaire"));
        const weeks::ActivityTable &table = weeks::ActivityTable::actualHours();
        // Factor 1.2, overtime 2 and settled: columns that pasting and moving treat differently.
        weeks::Activity a = activity(0, 1, "08:00", "10:00", QStringLiteral("Accueil"), true, 1.2f);
        a.owner = week;
        a.day = monday;
        a.overtime = 2;
        a.overtimeSettled = true;
        // The change lists the inserted row with its new key; reading it back gives an equal
        // activity.
        a = weeks::addActivity(store, table, a).added.first();
        QCOMPARE(weeks::readActivity(store, table, a.key), std::optional<weeks::Activity>(a));

        // Paste on Wednesday at 14:00: the date follows, the factor is kept,
        // the overtime columns take their defaults.
        const weeks::ActivityChange paste = weeks::pasteActivity(store, table, a.key, false, week, 3, t("14:00"));
        const weeks::Activity copy = paste.added.first();
        // Weekday 3 of the record's week is Monday + 2; the 2 h duration is kept, so the copy ends
        // at 16:00.
        QCOMPARE(copy.day, monday.addDays(2));
        QCOMPARE(copy.end, t("16:00"));
        QCOMPARE(copy.factor, 1.2f);
        // Overtime 0 and settled false are the column defaults, not the source's values.
        QCOMPARE(copy.overtime, 0);
        QCOMPARE(weeks::readActivity(store, table, copy.key)->overtimeSettled, false);

        // Cut Monday onto Friday: every column but the key and the date kept.
        const weeks::ActivityChange day = weeks::pasteDay(store, table, week, 1, 5, true);
        QCOMPARE(day.added.size(), 1);
        const weeks::Activity moved = *weeks::readActivity(store, table, day.added.first().key);
        // Weekday 5 is Monday + 4, the Friday of the record's week.
        QCOMPARE(moved.day, monday.addDays(4));
        QCOMPARE(moved.overtime, 2);
        QVERIFY(moved.overtimeSettled);
        QVERIFY(weeks::activitiesOfDay(store, table, week, 1).isEmpty());
        // Undo puts Monday back as it was.
        weeks::applyChange(store, table, day, false);
        // Applying the change with false reverses it: Monday holds an activity equal to the first
        // one again, and Friday is empty.
        QCOMPARE(weeks::activitiesOfDay(store, table, week, 1), QList<weeks::Activity>{a});
        QVERIFY(weeks::activitiesOfDay(store, table, week, 5).isEmpty());
    }

    // ------------------------------------------------------------ command line

    void commandLine()
    {
        // The test needs the built command-line program named by CALVENOR_CLI; without it the test
        // is skipped.
        if (qEnvironmentVariableIsEmpty("CALVENOR_CLI"))
            QSKIP("CALVENOR_CLI is set by ctest");
        test::TestDatabase db(Engine::SQLite);
        Store &store = db.store();
        // A fixed-hours person with one 4 h Tuesday activity; the second person, added next, has
        // no planning at all.
        const qint64 person = store.insert(QStringLiteral("Personnel"),
                                           {QStringLiteral("Nom"), QStringLiteral("Horaire fixe")}, {QStringLiteral("DURAND"), true},
                                           QStringLiteral("Code personnel"));
        weeks::Activity a = activity(0, 2, "08:00", "12:00", QStringLiteral("Loge"));
        a.owner = person;
        weeks::insertActivity(store, weeks::ActivityTable::fixedWeekly(), a);
        store.insert(QStringLiteral("Personnel"), {QStringLiteral("Nom")}, {QStringLiteral("EVRARD")}, QStringLiteral("Code personnel"));
        db.reopen();
        const QString locator = db.locator();

        struct Case {
            QStringList args;
            int code;
            QJsonObject json;
        };
        // The cases run in order on one database, so each sees what the earlier ones wrote:
        // refusals first (exit 2), then the one person (1 row), then everyone (the other person
        // gets an empty record), a repeat with nothing to do, and two deletions of one week each.
        const QList<Case> cases = {
            {{"generate-week", "2025-10-07"}, 2, {}},
            {{"generate-week", "2025-13-06"}, 2, {}},
            {{"generate-week", "2025-10-06", "--person", "999"}, 2, {}},
            {{"generate-week", "2025-10-06", "--person", "x"}, 2, {}},
            {{"delete-week", "2025-10-08"}, 2, {}},
            {{"generate-week", "2025-10-06", "--person", QString::number(person)}, 0, {{"persons", 1}, {"rows", 1}}},
            {{"generate-week", "2025-10-06"}, 0, {{"persons", 1}, {"rows", 0}}},
            {{"generate-week", "2025-10-06"}, 0, {{"persons", 0}, {"rows", 0}}},
            {{"delete-week", "2025-10-06", "--person", QString::number(person)}, 0, {{"weeks", 1}}},
            {{"delete-week", "2025-10-06"}, 0, {{"weeks", 1}}},
        };
        for (const Case &c : cases) {
            // --db comes before the command name.
            const CliRun r = cli(QStringList{"--db", locator} + c.args);
            QVERIFY2(r.code == c.code, qPrintable(c.args.join(' ') + QStringLiteral(" -> ") + QString::number(r.code) + QLatin1Char(' ') + QString::fromUtf8(r.err)));
            // On success stdout must be exactly the JSON object; on failure the message goes to
            // stderr with the "calvenor-cli: " prefix and stdout stays empty.
            if (c.code == 0)
                QCOMPARE(r.json(), c.json);
            else
                QVERIFY(r.err.startsWith("calvenor-cli: ") && r.out.isEmpty());
            // A refused generation must have written no week record.
            if (c.code == 2 && c.args.first() == QLatin1String("generate-week"))
                QCOMPARE(count(store, QStringLiteral("Horaire_reel")), 0);
        }
        // An unreachable database: exit 1.
        QCOMPARE(cli({"--db", locator + QStringLiteral(".absent"), "generate-week", "2025-10-06"}).code, 1);
    }
};

// Runs the test slots without a GUI application object.
QTEST_GUILESS_MAIN(TestActualHours)
#include "test_actualhours.moc"
