// Week templates and the weekly activity grid: the mapping between times,
// columns, rows and keys on both axes, the totals, the editing commands
// (cut, copy, paste of activities and days, and their replay for undo), the
// duplication and the deletion rules of templates, and the grid export.
#include "support/testdb.h"

#include "shell/refusal.h"

#include "store/timevalues.h"
#include "store/errors.h"
#include "store/store.h"
#include "weeks/activity.h"
#include "weeks/gridexport.h"
#include "weeks/sectors.h"
#include "weeks/templates.h"
#include "weeks/weekgrid.h"

#include <QFile>
#include <QProcess>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QtTest>

using namespace calvenor;
using namespace calvenor::weeks;
using calvenor::test::TestDatabase;

namespace {

// Parses "HH:mm" text; a malformed text gives an invalid QTime rather than an error, so the tables
// below rely on well-formed literals.
QTime t(const char *hhmm) { return QTime::fromString(QString::fromLatin1(hhmm), QStringLiteral("HH:mm")); }

// Builds a listed activity as the grid receives it, without touching storage, so the pure grid
// tests can feed fill() directly.
ListedActivity act(qint64 key, int weekday, const char *start, const char *end, const QString &comment = {},
                   float factor = 1.0f, bool work = true, std::optional<Colour> colour = 0x00FF00u)
{
    ListedActivity a;
    a.key = key;
    a.weekday = weekday;
    a.start = t(start);
    a.end = t(end);
    // The duration is always computed with wrapping on: 22:00-06:00 gives 8 hours, and a same-day
    // span such as 08:00-10:00 still gives its plain 2 hours.
    a.duration = activityDuration(a.start, a.end, true);
    a.comment = comment;
    a.factor = factor;
    a.workTime = work;
    // The default colour is the one an ActivitySector fill paints; passing std::nullopt makes the
    // drawn cells white, as fillPaintsOverlapsAndTotals checks.
    a.activityColour = colour;
    return a;
}

// Runs f and returns the code of the StoreError it threw. If f returns normally the result is
// ErrorCode::Unknown, so a check for a specific code fails instead of passing. Any other exception
// type passes through to the test framework.
ErrorCode failureOf(const std::function<void()> &f)
{
    try {
        f();
    } catch (const StoreError &e) {
        return e.code();
    }
    return ErrorCode::Unknown;
}

// A template with a few activities, as the template view writes them.
struct Fixture {
    Store &s;
    qint64 code = 0;
    // The template activity table; every helper reads and writes through it, and the tests that
    // replay changes pass this same table.
    const ActivityTable &table = ActivityTable::templates();

    // Saves a template with a fixed description and colour, which duplication later checks are
    // carried over; code keeps the key that saveTemplate returned.
    explicit Fixture(Store &store, const QString &name = QStringLiteral("Semaine A")) : s(store)
    {
        WeekTemplate w;
        w.name = name;
        w.description = QStringLiteral("Cuisine");
        w.colour = 0x123456u;
        code = saveTemplate(s, w);
    }
    // Inserts one activity into this template with both sectors set to 1 and a wrapped duration,
    // and returns the new row's key.
    qint64 add(int weekday, const char *start, const char *end, const QString &comment = QStringLiteral("Ménage"),
               float factor = 1.0f)
    {
        Activity a;
        a.owner = code;
        a.weekday = weekday;
        a.start = t(start);
        a.end = t(end);
        a.duration = activityDuration(a.start, a.end, true);
        a.comment = comment;
        a.factor = factor;
        a.activitySector = 1;
        a.geographicSector = 1;
        return insertActivity(s, table, a);
    }
    // A negative owner, the default, means this fixture's own template; any other code reads that
    // template from the same table. Each row is appended as an Activity, so lists compare with ==
    // against Activity values.
    QList<Activity> all(qint64 owner = -1)
    {
        QList<Activity> result;
        for (const ListedActivity &a : listActivities(s, table, owner < 0 ? code : owner))
            result.append(a);
        return result;
    }
    // Start-end texts of one day, in order: "08:00-12:00".
    QStringList day(int weekday, qint64 owner = -1)
    {
        QStringList r;
        for (const Activity &a : activitiesOfDay(s, table, owner < 0 ? code : owner, weekday))
            r << a.start.toString(QStringLiteral("HH:mm")) + QLatin1Char('-') + a.end.toString(QStringLiteral("HH:mm"));
        return r;
    }
};

} // namespace

// The pure mapping tests need no database; each storage test opens a fresh TestDatabase for the
// engine named in its data row.
class TestWeeks : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // --- The grid's mapping (pure) ---------------------------------------
    void columnsOfActivity_data();
    void columnsOfActivity();
    void rowsHeadersAndColumnEdges();
    void activityKeysAndTooltips();
    void durationsAndFactors_data();
    void durationsAndFactors();
    void fillPaintsOverlapsAndTotals();
    void hitTestingBothAxes();
    void printedListing();

    // --- Storage, on every engine -----------------------------------------
    void templateRecord_data() { test::addEngineRows(); }
    void templateRecord();
    void activitiesReadWithSectors_data() { test::addEngineRows(); }
    void activitiesReadWithSectors();
    void pasteActivity_data() { test::addEngineRows(); }
    void pasteActivity();
    void pasteDay_data() { test::addEngineRows(); }
    void pasteDay();
    void duplication_data() { test::addEngineRows(); }
    void duplication();
    void deletionRules_data() { test::addEngineRows(); }
    void deletionRules();

    // Has no data function, so it runs once and needs no database.
    void xlsxExport();
};

// ---------------------------------------------------------------------------

void TestWeeks::columnsOfActivity_data()
{
    QTest::addColumn<bool>("night");
    QTest::addColumn<QString>("start");
    QTest::addColumn<QString>("end");
    QTest::addColumn<int>("first");
    QTest::addColumn<int>("last"); // last < first: not drawn

    // Day column 1 starts at 06:00 and each column is a quarter hour, so 08:00 is (2 h × 4) + 1 =
    // 9. A span shorter than a quarter still takes the one cell it starts in.
    QTest::newRow("08:00-08:10 one quarter") << false << "08:00" << "08:10" << 9 << 9;
    QTest::newRow("08:00-08:15 one quarter") << false << "08:00" << "08:15" << 9 << 9;
    QTest::newRow("08:00-12:00 sixteen") << false << "08:00" << "12:00" << 9 << 24;
    // 10:20 lies inside the quarter 10:15-10:30, column 18, which stays free: only whole quarters
    // up to 10:15 are drawn, so the span ends at 17.
    QTest::newRow("08:00-10:20 end quarter free") << false << "08:00" << "10:20" << 9 << 17;
    // Parts outside 06:00-21:00 are clipped: 05:00 is raised to column 1 and 07:00 ends at 4,
    // while 22:30 is cut at 21:00, column 60.
    QTest::newRow("05:00-07:00 raised to 06:00") << false << "05:00" << "07:00" << 1 << 4;
    QTest::newRow("20:00-22:30 cut at 21:00") << false << "20:00" << "22:30" << 57 << 60;
    // An activity wholly before 06:00 gives an empty span, with last below first.
    QTest::newRow("04:00-05:30 off the axis") << false << "04:00" << "05:30" << 1 << -2;
    QTest::newRow("short before the axis") << false << "04:00" << "04:10" << 1 << -7;
    QTest::newRow("short after the axis") << false << "21:00" << "21:10" << 61 << 60;
    // Night columns start at 18:00: 22:00 is 4 h later, column 17, and 06:00 is 12 h later, 48
    // quarters, so the last column is 48.
    QTest::newRow("night 22:00-06:00") << true << "22:00" << "06:00" << 17 << 48;
    QTest::newRow("night 18:00 is evening") << true << "18:00" << "20:00" << 1 << 8;
    QTest::newRow("night to midnight") << true << "20:00" << "00:00" << 9 << 24;
    QTest::newRow("night after midnight") << true << "02:00" << "05:00" << 33 << 44;
    // 08:00 ends the night axis at column 56, so a day activity from 08:00 to 12:00 falls entirely
    // after it.
    QTest::newRow("night 06:00-09:00 cut at 08:00") << true << "06:00" << "09:00" << 49 << 56;
    QTest::newRow("night day work off the axis") << true << "08:00" << "12:00" << 57 << 56;
}

void TestWeeks::columnsOfActivity()
{
    QFETCH(bool, night);
    QFETCH(QString, start);
    QFETCH(QString, end);
    QFETCH(int, first);
    QFETCH(int, last);
    // The duration is wrapped only on the night axis, so a night activity crossing midnight gets a
    // positive length.
    const GridAxis axis(night ? Axis::Night : Axis::Day);
    const QTime s = QTime::fromString(start, QStringLiteral("HH:mm"));
    const QTime e = QTime::fromString(end, QStringLiteral("HH:mm"));
    const GridAxis::Span span = axis.columnsOf(s, e, activityDuration(s, e, night));
    // For rows marked as not drawn, only emptiness is checked; the exact first and last of an
    // empty span are not part of the rule.
    if (last < first) {
        QVERIFY2(span.isEmpty(), qPrintable(QStringLiteral("%1..%2").arg(span.first).arg(span.last)));
        return;
    }
    QCOMPARE(span.first, first);
    QCOMPARE(span.last, last);
}

void TestWeeks::rowsHeadersAndColumnEdges()
{
    const GridAxis day(Axis::Day);
    const GridAxis night(Axis::Night);
    // The day axis has a label column, 60 quarters from 06:00 to 21:00 and a total column: 62. The
    // night axis covers 18:00 to 08:00, 56 quarters, giving 58.
    QCOMPARE(day.columnCount(), 62);
    QCOMPARE(night.columnCount(), 58);
    // With a second argument of 60, the night axis also has 62 columns.
    QCOMPARE(GridAxis(Axis::Night, 60).columnCount(), 62);
    // On both axes weekdays map to rows and back without loss; on the day axis the row is the
    // weekday itself.
    for (int d = 1; d <= 7; ++d) {
        QCOMPARE(day.rowOfWeekday(d), d);
        QCOMPARE(day.weekdayOfRow(d), d);
        QCOMPARE(night.weekdayOfRow(night.rowOfWeekday(d)), d);
    }
    // The night axis puts Sunday first, in row 1, so every other weekday moves down one row:
    // Monday is row 2 and row 7 is Saturday.
    QCOMPARE(night.rowOfWeekday(7), 1);
    QCOMPARE(night.rowOfWeekday(1), 2);
    QCOMPARE(night.weekdayOfRow(7), 6);
    QCOMPARE(night.dayLabel(1), QStringLiteral("Di"));
    QCOMPARE(night.dayLabel(2), QStringLiteral("Lu"));
    QCOMPARE(day.dayLabel(7), QStringLiteral("Di"));

    // Column c starts 15 × (c − 1) minutes after the axis start: day column 60 is 06:00 + 14 h 45
    // = 20:45, and night column 25 is 18:00 + 6 h = 00:00.
    QCOMPARE(day.columnStart(1), QTime(6, 0));
    QCOMPARE(day.columnStart(60), QTime(20, 45));
    QCOMPARE(night.columnStart(25), QTime(0, 0));
    QCOMPARE(night.columnStart(56), QTime(7, 45));
    QCOMPARE(night.columnEnd(56), QTime(8, 0));

    // There is one label per whole hour, without a leading zero: 15 on the day axis, from 6:00 to
    // 20:00, and 14 at night, from 18:00 to 7:00, with midnight at index 6.
    const QStringList dayHours = day.hourLabels();
    QCOMPARE(dayHours.size(), 15);
    QCOMPARE(dayHours.first(), QStringLiteral("6:00"));
    QCOMPARE(dayHours.last(), QStringLiteral("20:00"));
    const QStringList nightHours = night.hourLabels();
    QCOMPARE(nightHours.size(), 14);
    QCOMPARE(nightHours.at(5), QStringLiteral("23:00"));
    QCOMPARE(nightHours.at(6), QStringLiteral("0:00"));
    QCOMPARE(nightHours.last(), QStringLiteral("7:00"));
}

void TestWeeks::activityKeysAndTooltips()
{
    // The key is the start, the end and the row key padded to seven digits: 5 + 5 + 7 = 17
    // characters, a fixed layout the parser splits by position.
    const QString key = activityKey(t("08:00"), t("12:00"), 42);
    QCOMPARE(key, QStringLiteral("08:0012:000000042"));
    QCOMPARE(key.size(), 17);
    const std::optional<ParsedKey> parsed = parseActivityKey(key);
    QVERIFY(parsed);
    QCOMPARE(parsed->rowKey, 42);
    QCOMPARE(parsed->start(), t("08:00"));
    QCOMPARE(parsed->end(), t("12:00"));
    // A text too short to hold all three parts, or an empty one, parses to nothing.
    QVERIFY(!parseActivityKey(QStringLiteral("08:00")));
    QVERIFY(!parseActivityKey(QString()));

    // The tooltip reads the times from the key carried in the cell text and adds the comment after
    // a dash when there is one; text without a key gives an empty tooltip.
    QCOMPARE(Affiche_tooltip_activite(cellTextWithKey(QStringLiteral("Ménage"), key)),
             QStringLiteral("De 08:00 à 12:00 - Ménage"));
    QCOMPARE(Affiche_tooltip_activite(cellTextWithKey(QString(), key)), QStringLiteral("De 08:00 à 12:00"));
    QCOMPARE(Affiche_tooltip_activite(QStringLiteral("Ménage")), QString());
    QCOMPARE(Affiche_tooltip_activite(QString()), QString());

    // Comments are stored with CRLF breaks. The grid shows them on one line, with " - " between
    // the lines and a leading space, and the editor gets plain LF.
    QCOMPARE(gridText(QStringLiteral("Self\r\nPlonge")), QStringLiteral(" Self - Plonge"));
    QCOMPARE(storedComment(QStringLiteral("a\nb")), QStringLiteral("a\r\nb"));
    QCOMPARE(editedComment(QStringLiteral("a\r\nb")), QStringLiteral("a\nb"));
}

void TestWeeks::durationsAndFactors_data()
{
    QTest::addColumn<QString>("start");
    QTest::addColumn<QString>("end");
    QTest::addColumn<bool>("wrap");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("dayAxisAccepts");

    // The text form keeps a leading zero on the hours; without wrapping, an end before the start
    // gives a negative text, -2:00.
    QTest::newRow("day 08:00-10:20") << "08:00" << "10:20" << false << "02:20" << true;
    QTest::newRow("day equal times") << "08:00" << "08:00" << false << "00:00" << false;
    QTest::newRow("day end before start") << "10:00" << "08:00" << false << "-2:00" << false;
    // With wrapping, 22:00 to 06:00 is 8 hours, yet equal times still give zero, not 24 hours.
    QTest::newRow("night 22:00-06:00") << "22:00" << "06:00" << true << "08:00" << false;
    QTest::newRow("night 22:00-23:30") << "22:00" << "23:30" << true << "01:30" << true;
    QTest::newRow("night equal times") << "08:00" << "08:00" << true << "00:00" << false;
}

void TestWeeks::durationsAndFactors()
{
    QFETCH(QString, start);
    QFETCH(QString, end);
    QFETCH(bool, wrap);
    QFETCH(QString, text);
    QFETCH(bool, dayAxisAccepts);
    const QTime s = QTime::fromString(start, QStringLiteral("HH:mm"));
    const QTime e = QTime::fromString(end, QStringLiteral("HH:mm"));
    // The decimal duration must equal its text parsed back by Heure_to_decimal; for example
    // 08:00-10:20 gives "02:20" and the same value as a number.
    QCOMPARE(activityDurationText(s, e, wrap), text);
    QCOMPARE(activityDuration(s, e, wrap), Heure_to_decimal(text));
    // endsAfterStart refuses equal times and any end not later than the start, even where wrapping
    // gives a length, as with 22:00-06:00.
    QCOMPARE(endsAfterStart(s, e), dayAxisAccepts);

    // The factor: any number, with a comma or a full stop; empty is 1.
    QCOMPARE(parseFactor(QStringLiteral("1,5")).value_or(-1), 1.5f);
    QCOMPARE(parseFactor(QStringLiteral("1.1")).value_or(-1), 1.1f);
    QCOMPARE(parseFactor(QStringLiteral(" 2 ")).value_or(-1), 2.0f);
    QCOMPARE(parseFactor(QString()).value_or(-1), 1.0f);
    // A text that is not a single number, or that has more than one separator, gives an empty
    // optional rather than a default.
    QVERIFY(!parseFactor(QStringLiteral("abc")));
    QVERIFY(!parseFactor(QStringLiteral("1,2,3")));
    // The text form uses a comma and drops a zero fraction.
    QCOMPARE(factorText(1.2f), QStringLiteral("1,2"));
    QCOMPARE(factorText(1.0f), QStringLiteral("1"));
}

void TestWeeks::fillPaintsOverlapsAndTotals()
{
    // Activity 1 covers Monday columns 9-16 and activity 2 columns 13-20. Activity 5 lies before
    // 06:00, so it draws nothing.
    WeekGrid grid{GridAxis(Axis::Day)};
    QList<ListedActivity> list{
        act(1, 1, "08:00", "10:00", QStringLiteral("Self"), 1.0f, true, 0x0000FFu),
        act(2, 1, "09:00", "11:00", QStringLiteral("Plonge\r\nSalle"), 1.0f, true, std::nullopt),
        act(3, 2, "08:00", "10:00", QStringLiteral("Majorée"), 1.5f),
        act(4, 2, "14:00", "15:00", QStringLiteral("Pause"), 1.0f, false),
        act(5, 3, "04:00", "05:30", QStringLiteral("Hors grille")),
    };
    grid.fill(list, ColourSource::ActivitySector);

    // 08:00-08:45 belongs to the first, 09:00-09:45 is overlapped and carries
    // the second's text and key, 10:00-10:45 the second alone (no colour: white).
    QCOMPARE(grid.cell(1, 9).colour, 0x0000FFu);
    QCOMPARE(grid.cell(1, 9).key, activityKey(t("08:00"), t("10:00"), 1));
    // Columns 13-16, 09:00-10:00, are covered by both activities; they take the overlap colour and
    // the later activity's key and text.
    for (int c = 13; c <= 16; ++c) {
        QCOMPARE(grid.cell(1, c).colour, overlapColour);
        QVERIFY(grid.cell(1, c).overlap);
        QCOMPARE(grid.cell(1, c).key, activityKey(t("09:00"), t("11:00"), 2));
        QCOMPARE(grid.cell(1, c).text, QStringLiteral(" Plonge - Salle"));
    }
    // Column 17, 10:00-10:15, belongs to the second activity alone, which has no colour, so it is
    // painted white; column 21 starts at 11:00, its end, and is free.
    QCOMPARE(grid.cell(1, 17).colour, white);
    QVERIFY(grid.cell(1, 21).isFree());

    // Blocks of one key: 08:00-08:45 and 09:00-10:45.
    const QList<GridBlock> blocks = grid.blocks(1);
    QCOMPARE(blocks.size(), 2);
    QCOMPARE(blocks.at(0).first, 9);
    QCOMPARE(blocks.at(0).last, 12);
    QCOMPARE(blocks.at(1).first, 13);
    QCOMPARE(blocks.at(1).last, 20);

    // Totals: overlaps count both; factor 1.5 on 2 h is 3 h; non-working adds
    // nothing; an activity off the axis is not drawn but counts.
    QCOMPARE(grid.dayTotal(1), 4.0f);
    QCOMPARE(grid.dayTotal(2), 3.0f);
    QCOMPARE(grid.dayTotal(3), 1.5f);
    QCOMPARE(grid.weekTotal(), 8.5f);
    QCOMPARE(grid.dayTotalText(2), QStringLiteral("3:00"));
    // 14:00 is (8 × 4) + 1 = column 33. The cell holds a 17-character key even though the activity
    // adds no time.
    QVERIFY(grid.cell(2, 33).key.size() == 17); // the non-working 14:00 is drawn
    for (int c = 1; c <= 60; ++c)
        QVERIFY(grid.cell(3, c).isFree());

    // The geographic colour when the setting says so.
    QCOMPARE(colourSourceFrom(QStringLiteral("Secteur géographique")), ColourSource::GeographicSector);
    QCOMPARE(colourSourceFrom(QStringLiteral("Secteur d'activité")), ColourSource::ActivitySector);
    // fill() repaints the grid from the list each time, so changing one colour and filling again
    // is enough to see the geographic source.
    list[0].geographicColour = 0xABCDEFu;
    grid.fill(list, ColourSource::GeographicSector);
    QCOMPARE(grid.cell(1, 9).colour, 0xABCDEFu);
}

void TestWeeks::hitTestingBothAxes()
{
    WeekGrid day{GridAxis(Axis::Day)};
    // 08:00-10:20 covers columns 9-17.
    day.fill({act(7, 3, "08:00", "10:20", QStringLiteral("Self"))}, ColourSource::ActivitySector);
    // Anywhere in the block gives the activity and the block's first cell.
    GridHit h = day.hit(3, 15);
    QCOMPARE(h.activity, 7);
    QCOMPARE(h.blockFirst, 9);
    QCOMPARE(h.weekday, 3);
    // The free quarter after it proposes its end, 10:20; further on, the
    // cell's own edge; the first column, 06:00.
    h = day.hit(3, 18);
    QCOMPARE(h.activity, 0);
    // Column 18 starts at 10:15. Its proposed start is the activity's end, 10:20, because that end
    // falls inside the cell.
    QCOMPARE(h.slotStart, t("10:15"));
    QCOMPARE(h.proposedStart, t("10:20"));
    QCOMPARE(day.hit(3, 20).proposedStart, t("10:45"));
    QCOMPARE(day.hit(3, 1).proposedStart, t("06:00"));
    // Row 0 is the header row: it is not a cell, and its weekday is 0.
    QVERIFY(!day.hit(0, 5).isCell());
    QCOMPARE(day.hit(0, 5).weekday, 0);

    // Night axis: Monday 22:00-06:00 lies in row 2; row 1 is Sunday.
    WeekGrid night{GridAxis(Axis::Night)};
    // 22:00-06:00 fills night columns 17-48 of Monday's row 2, and column 49 starts at 06:00.
    night.fill({act(9, 1, "22:00", "06:00", QStringLiteral("Veille"))}, ColourSource::ActivitySector);
    QCOMPARE(night.hit(2, 30).activity, 9);
    QCOMPARE(night.hit(2, 48).activity, 9);
    QCOMPARE(night.hit(2, 49).proposedStart, t("06:00"));
    // Row 1 is Sunday, and column 25 starts at 00:00.
    QCOMPARE(night.hit(1, 25).weekday, 7);
    QCOMPARE(night.hit(1, 25).proposedStart, t("00:00"));
    // Both calls give Monday's 8 hours: the activity's weekday is 1 and its row on this axis is 2.
    QCOMPARE(night.dayTotal(1), 8.0f);
    QCOMPARE(night.dayTotalText(2), QStringLiteral("8:00"));
}

void TestWeeks::printedListing()
{
    // Only days with activities get rows: a day heading, one row per activity and a day total. Two
    // days holding three activities therefore give 2 × 2 + 3 = 7 rows.
    const QList<ListingRow> rows = printListing(
        {act(1, 1, "08:00", "10:00", QStringLiteral("Self"), 1.5f), act(2, 1, "14:00", "15:00", QString(), 1.0f, false),
         act(3, 4, "08:00", "09:30")},
        ColourSource::ActivitySector);
    QCOMPARE(rows.size(), 7);
    QCOMPARE(rows.at(0).kind, ListingRow::Kind::Day);
    QCOMPARE(rows.at(0).dayName, QStringLiteral("Lundi"));
    QCOMPARE(rows.at(1).start, QStringLiteral("08:00"));
    QCOMPARE(rows.at(1).duration, QStringLiteral("2:00"));
    // The comment gets the same leading space as in the grid.
    QCOMPARE(rows.at(1).comment, QStringLiteral(" Self"));
    // The listing's day total adds the durations without the factor, and only
    // those that count as working time.
    QCOMPARE(rows.at(3).kind, ListingRow::Kind::DayTotal);
    QCOMPARE(rows.at(3).total, QStringLiteral("2:00"));
    QCOMPARE(rows.at(4).dayName, QStringLiteral("Jeudi"));
    // Thursday's 08:00-09:30 gives 1:30 in the last row, index 6.
    QCOMPARE(rows.at(6).total, QStringLiteral("1:30"));
}

// ---------------------------------------------------------------------------

void TestWeeks::templateRecord()
{
    QFETCH(int, engine);
    TestDatabase db(test::fetchEngine(engine));
    Store &s = db.store();

    WeekTemplate named;
    named.name = QStringLiteral("Cuisine");
    // A named template is saved first so the test can show where the blank one sorts.
    saveTemplate(s, named);
    WeekTemplate blank;
    blank.colour = 0x00FF00u;
    blank.night = true;
    // saveTemplate writes the new key back into the template it was given, as well as returning
    // it.
    const qint64 code = saveTemplate(s, blank);
    QVERIFY(code > 0);
    QCOMPARE(blank.code, code);

    // An empty name and description are stored as one blank; the blank name
    // comes first in the list.
    const QList<WeekTemplate> list = listTemplates(s);
    QCOMPARE(list.size(), 2);
    QCOMPARE(list.first().code, code);
    QCOMPARE(list.first().name, QStringLiteral(" "));
    QCOMPARE(list.first().description, QStringLiteral(" "));
    QCOMPARE(list.first().colour, std::optional<Colour>(0x00FF00u));
    QVERIFY(list.first().night);
    // The named template was saved without a colour, so it reads back with none.
    QVERIFY(!list.last().colour);

    // Changing and saving again keeps the key.
    blank.name = QStringLiteral("Nuit");
    blank.night = false;
    QCOMPARE(saveTemplate(s, blank), code);
    // Passing std::nullopt clears the stored colour.
    setTemplateColour(s, code, std::nullopt);
    std::optional<WeekTemplate> back = readTemplate(s, code);
    QVERIFY(back);
    QCOMPARE(back->name, QStringLiteral("Nuit"));
    QVERIFY(!back->night);
    QVERIFY(!back->colour);
    setTemplateNight(s, code, true);
    QVERIFY(readTemplate(s, code)->night);
    // An unknown code reads back as std::nullopt.
    QVERIFY(!readTemplate(s, code + 100));

    // The week total is written only when it changes.
    QVERIFY(!back->total);
    // storeWeekTotal returns whether it wrote. The first 0 replaces an empty total; the same 0
    // again writes nothing.
    QVERIFY(storeWeekTotal(s, code, 0.0f));
    QVERIFY(!storeWeekTotal(s, code, 0.0f));
    QVERIFY(storeWeekTotal(s, code, 35.5f));
    QCOMPARE(readTemplate(s, code)->total.value_or(-1), 35.5f);
}

void TestWeeks::activitiesReadWithSectors()
{
    QFETCH(int, engine);
    TestDatabase db(test::fetchEngine(engine));
    Store &s = db.store();
    Fixture f(s);

    // The activity sector list is not empty here, and its first entry is " Aucun".
    const QList<Sector> sectors = listSectors(s, SectorKind::Activity);
    QVERIFY(!sectors.isEmpty());
    QCOMPARE(sectors.first().name, QStringLiteral(" Aucun"));
    // The sector is inserted directly; its colour column value of 255 reads back below as the
    // activity colour 255.
    const qint64 kitchen = s.insert(QStringLiteral("Secteur_activite"),
                                    {QStringLiteral("Nom"), QStringLiteral("Description"), QStringLiteral("Couleur")},
                                    {QStringLiteral("Cuisine"), QStringLiteral("Cuisine centrale"), 255.0},
                                    QStringLiteral("Numero secteur"));

    Activity a;
    a.owner = f.code;
    a.weekday = 2;
    a.start = t("14:00");
    a.end = t("16:30");
    // The duration is set by hand here, not derived from the times.
    a.duration = 2.5f;
    a.comment = QStringLiteral("Plonge\r\nSalle");
    a.activitySector = kitchen;
    a.geographicSector = sectors.first().key;
    a.factor = 1.2f;
    a.key = insertActivity(s, f.table, a);
    f.add(2, "08:00", "12:00");
    f.add(1, "09:00", "10:00");

    // Round trip, and the list order: weekday, then start.
    QCOMPARE(readActivity(s, f.table, a.key).value(), a);
    const QList<ListedActivity> list = listActivities(s, f.table, f.code);
    // Ordering by weekday, then start, puts Monday's 09:00 first, then Tuesday's 08:00 before the
    // 14:00 activity.
    QCOMPARE(list.size(), 3);
    QCOMPARE(list.at(0).weekday, 1);
    QCOMPARE(list.at(1).start, t("08:00"));
    QCOMPARE(list.at(2).key, a.key);
    QCOMPARE(list.at(2).activityColour, std::optional<Colour>(255u));
    QCOMPARE(list.at(2).activitySectorName, QStringLiteral("Cuisine"));
    // The geographic sector name comes from the " Aucun" sector chosen above.
    QCOMPARE(list.at(2).geographicSectorName, QStringLiteral(" Aucun"));

    // An activity written without a factor reads back 1; a Null comment stays Null.
    s.exec(QStringLiteral("INSERT INTO %1 (%2, %3, %4) VALUES (?, ?, ?)")
               .arg(Store::q(f.table.table), Store::q(f.table.owner), Store::q(f.table.weekday), Store::q(f.table.duration)),
           {f.code, 5, 1.0});
    // Friday holds only the raw row. Its missing factor reads back as 1, the missing comment stays
    // a Null QString and the missing sector has no value.
    const QList<Activity> friday = activitiesOfDay(s, f.table, f.code, 5);
    QCOMPARE(friday.size(), 1);
    QCOMPARE(friday.first().factor, 1.0f);
    QVERIFY(friday.first().comment.isNull());
    QVERIFY(!friday.first().activitySector);

    // Modify and remove give back what they changed, and replaying backward
    // restores the rows under their own keys.
    Activity changed = a;
    changed.end = t("17:00");
    changed.duration = 3.0f;
    // modifyActivity returns the change, so it can be replayed; false replays it backward, which
    // puts the old end, 16:30, back.
    const ActivityChange modified = modifyActivity(s, f.table, changed);
    QCOMPARE(readActivity(s, f.table, a.key)->end, t("17:00"));
    applyChange(s, f.table, modified, false);
    QCOMPARE(readActivity(s, f.table, a.key).value(), a);
    // removeActivity returns the removed row. Replaying it backward reinserts the row under its
    // own key, and replaying it forward removes it again.
    const ActivityChange removed = removeActivity(s, f.table, a.key);
    QVERIFY(!readActivity(s, f.table, a.key));
    applyChange(s, f.table, removed, false);
    QCOMPARE(readActivity(s, f.table, a.key).value(), a);
    applyChange(s, f.table, removed, true);
    QVERIFY(!readActivity(s, f.table, a.key));
    // A key given back is not given again by the engine.
    const ActivityChange added = addActivity(s, f.table, a);
    // The activity still carries its old key, yet the added row gets a fresh one.
    QVERIFY(added.added.first().key != a.key);
}

void TestWeeks::pasteActivity()
{
    QFETCH(int, engine);
    TestDatabase db(test::fetchEngine(engine));
    Store &s = db.store();
    Fixture f(s);
    Fixture other(s, QStringLiteral("Semaine B"));
    // The source runs from 08:00 to 10:20 with factor 1.5; its comment and activity sector are
    // then set to Null directly.
    const qint64 source = f.add(1, "08:00", "10:20", QString(), 1.5f);
    s.exec(QStringLiteral("UPDATE %1 SET %2 = NULL, %3 = NULL WHERE %4 = ?")
               .arg(Store::q(f.table.table), Store::q(f.table.comment), Store::q(f.table.activitySector),
                    Store::q(f.table.key)),
           {source});

    // Copy: pasted twice gives two copies; the end follows from the stored
    // duration; a Null comment becomes " " and a Null sector 0.
    const ActivityChange first = weeks::pasteActivity(s, f.table, source, false, f.code, 3, t("14:00"));
    weeks::pasteActivity(s, f.table, source, false, f.code, 3, t("16:00"));
    // The copies end at 14:00 + 2 h 20 = 16:20 and 16:00 + 2 h 20 = 18:20, and the overlap between
    // them is accepted.
    QCOMPARE(f.day(3), (QStringList{QStringLiteral("14:00-16:20"), QStringLiteral("16:00-18:20")}));
    const Activity pasted = first.added.first();
    QCOMPARE(pasted.duration, readActivity(s, f.table, source)->duration);
    QCOMPARE(pasted.comment, QStringLiteral(" "));
    QCOMPARE(pasted.activitySector, std::optional<qint64>(0));
    QCOMPARE(pasted.factor, 1.5f);
    QCOMPARE(readActivity(s, f.table, pasted.key).value(), pasted);
    // A copy removes nothing, so its change lists no removed rows.
    QVERIFY(first.removed.isEmpty());

    // Past midnight the end wraps.
    const qint64 late = f.add(6, "22:00", "06:00");
    // The 8-hour source pasted at 23:00 ends at 07:00 the next morning.
    weeks::pasteActivity(s, f.table, late, false, f.code, 7, t("23:00"));
    QCOMPARE(f.day(7), QStringList{QStringLiteral("23:00-07:00")});

    // Cut into another template moves it; replaying backward puts it back.
    const ActivityChange moved = weeks::pasteActivity(s, f.table, source, true, other.code, 2, t("07:00"));
    // With cut set, the row leaves this template and appears in the other at 07:00, ending at
    // 09:20. Both templates share one table, so f.table replays the change.
    QVERIFY(!readActivity(s, f.table, source));
    QCOMPARE(other.day(2), QStringList{QStringLiteral("07:00-09:20")});
    applyChange(s, f.table, moved, false);
    QVERIFY(readActivity(s, f.table, source));
    QVERIFY(other.day(2).isEmpty());
    applyChange(s, f.table, moved, true);
    QVERIFY(!readActivity(s, f.table, source));

    // A source deleted since it was copied: refused, nothing written.
    const int before = f.all().size();
    // Pasting a key that no longer exists is reported as SqlError and adds no row.
    QCOMPARE(failureOf([&] { weeks::pasteActivity(s, f.table, source, false, f.code, 4, t("08:00")); }),
             ErrorCode::SqlError);
    QCOMPARE(f.all().size(), before);
}

void TestWeeks::pasteDay()
{
    QFETCH(int, engine);
    TestDatabase db(test::fetchEngine(engine));
    Store &s = db.store();
    Fixture f(s);
    // Monday has two activities and Tuesday one, which the copy will replace.
    f.add(1, "08:00", "12:00");
    f.add(1, "13:00", "16:00");
    f.add(2, "06:00", "07:00");
    const QList<Activity> before = f.all();

    // Copy: Tuesday becomes a copy of Monday.
    const ActivityChange copy = weeks::pasteDay(s, f.table, f.code, 1, 2, false);
    const QStringList monday{QStringLiteral("08:00-12:00"), QStringLiteral("13:00-16:00")};
    QCOMPARE(f.day(1), monday);
    QCOMPARE(f.day(2), monday);
    // pasteDay removes the target day's rows, here Tuesday's 06:00-07:00, and adds copies of the
    // source day's two.
    QCOMPARE(copy.removed.size(), 1);
    QCOMPARE(copy.added.size(), 2);
    // Replaying backward restores the earlier rows exactly, keys included, as the comparison with
    // before checks; replaying forward then brings Tuesday's copy back.
    applyChange(s, f.table, copy, false);
    QCOMPARE(f.all(), before);
    applyChange(s, f.table, copy, true);

    // Cut: Wednesday gets Monday's, Monday is emptied.
    weeks::pasteDay(s, f.table, f.code, 1, 3, true);
    // A cut copies Monday onto Wednesday and then empties Monday.
    QVERIFY(f.day(1).isEmpty());
    QCOMPARE(f.day(3), monday);

    // Onto itself: nothing changes.
    QVERIFY(weeks::pasteDay(s, f.table, f.code, 3, 3, true).isEmpty());
    QCOMPARE(f.day(3), monday);
    // From an empty day: the target is emptied.
    weeks::pasteDay(s, f.table, f.code, 5, 3, false);
    QVERIFY(f.day(3).isEmpty());
}

void TestWeeks::duplication()
{
    QFETCH(int, engine);
    TestDatabase db(test::fetchEngine(engine));
    Store &s = db.store();
    Fixture f(s);
    // The source has activities on Monday and Sunday, one with factor 1.2, and is then marked as
    // night with a stored total.
    f.add(1, "08:00", "12:00", QStringLiteral("Self"), 1.2f);
    f.add(7, "22:00", "06:00", QStringLiteral("Veille"));
    setTemplateNight(s, f.code, true);
    storeWeekTotal(s, f.code, 12.8f);

    // The copy gets the given name and a new code, while its description, colour and week total
    // are copied.
    const qint64 copy = duplicateTemplate(s, f.code, QStringLiteral("Copie"));
    QVERIFY(copy != f.code);
    const WeekTemplate dup = readTemplate(s, copy).value();
    QCOMPARE(dup.name, QStringLiteral("Copie"));
    QCOMPARE(dup.description, QStringLiteral("Cuisine"));
    QCOMPARE(dup.colour, std::optional<Colour>(0x123456u));
    QCOMPARE(dup.total.value_or(-1), 12.8f);
    QVERIFY(!dup.night); // a day template until ticked and saved

    // Both lists come from listActivities in the same order, so index i pairs each copy with its
    // original; once key and owner are aligned, everything else must be equal.
    QList<Activity> original = f.all();
    QList<Activity> copied = f.all(copy);
    QCOMPARE(copied.size(), original.size());
    for (int i = 0; i < original.size(); ++i) {
        QVERIFY(copied[i].key != original[i].key);
        QCOMPARE(copied[i].owner, copy);
        copied[i].key = original[i].key;
        copied[i].owner = original[i].owner;
    }
    QCOMPARE(copied, original);

    // An empty name is refused with BadInput and no template is written, so the count stays at 2.
    QCOMPARE(failureOf([&] { duplicateTemplate(s, f.code, QString()); }), ErrorCode::BadInput);
    QCOMPARE(listTemplates(s).size(), 2);
}

void TestWeeks::deletionRules()
{
    QFETCH(int, engine);
    TestDatabase db(test::fetchEngine(engine));
    Store &s = db.store();
    Fixture used(s);
    used.add(1, "08:00", "12:00");
    Fixture unused(s, QStringLiteral("Libre"));
    unused.add(2, "08:00", "12:00");

    // A person and an annual-planning week point at the used template through Code semaine.
    const qint64 person = s.insert(QStringLiteral("Personnel"), {QStringLiteral("Nom")}, {QStringLiteral("Martin")},
                                   QStringLiteral("Code personnel"));
    s.insertRow(QStringLiteral("Horaire annuel"),
                {QStringLiteral("Code personnel"), QStringLiteral("Date debut semaine"), QStringLiteral("Code semaine")},
                {person, QDate(2025, 10, 6), used.code});

    // In use by a week of an annual planning: refused, everything stays.
    QCOMPARE(templateUseCount(s, used.code), 1);
    // templateUseCount counts such planning weeks.
    QString refusal;
    // deleteTemplate raises a Refusal, not a StoreError, carrying a message for the user. If
    // nothing were thrown, refusal would stay empty and the check below would fail.
    try {
        deleteTemplate(s, used.code);
    } catch (const Refusal &r) {
        refusal = r.message();
    }
    QVERIFY2(refusal.contains(QStringLiteral("utilisé par une semaine")), qPrintable(refusal));
    QVERIFY(readTemplate(s, used.code));
    QCOMPARE(used.all().size(), 1);
    // The database refuses it on its own too.
    QCOMPARE(failureOf([&] {
                 // Deleting the template row directly would leave the planning week's reference
                 // dangling, and the engine reports ConstraintViolation.
                 s.exec(QStringLiteral("DELETE FROM %1 WHERE %2 = ?")
                            .arg(Store::q(QStringLiteral("Modele_semaine")), Store::q(QStringLiteral("Code semaine"))),
                        {used.code});
             }),
             ErrorCode::ConstraintViolation);

    // Not in use: deleted with its activities.
    deleteTemplate(s, unused.code);
    // The deletion also removes the template's activities.
    QVERIFY(!readTemplate(s, unused.code));
    // No activity row owned by the deleted template remains in the activity table.
    QCOMPARE(s.scalar(QStringLiteral("SELECT count(*) FROM %1 WHERE %2 = ?")
                          .arg(Store::q(unused.table.table), Store::q(unused.table.owner)),
                      {unused.code})
                 .toInt(),
             0);
}

void TestWeeks::xlsxExport()
{
    // The workbook is read back with Python's openpyxl; if no interpreter with that module is
    // found, the test is skipped rather than failed.
    const QString python = QStringLiteral("/usr/bin/python3");
    QProcess probe;
    probe.start(python, {QStringLiteral("-c"), QStringLiteral("import openpyxl")});
    if (!probe.waitForFinished(60000) || probe.exitCode() != 0)
        QSKIP("python3-openpyxl is needed to read the workbook back");

    // One Monday activity from 08:00 to 12:00 fills grid columns 9-24.
    WeekGrid grid{GridAxis(Axis::Day)};
    grid.fill({act(1, 1, "08:00", "12:00", QStringLiteral("Ménage"), 1.0f, true, 0x0000FFu)}, ColourSource::ActivitySector);
    // The sheet is named by the second argument, and the third becomes the title in A1.
    const GridSheet sheet = weekGridSheet(grid, QStringLiteral("Semaine A"), QStringLiteral("Cuisine"));
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("semaine.xlsx"));
    writeXlsx(path, {sheet});

    // Row 1 the title; the grid from row 3: hours, then Monday.
    QProcess read;
    // Each print call yields one output line, with its values separated by spaces, for one check
    // below.
    read.start(python, {QStringLiteral("-c"),
                        QStringLiteral("import openpyxl,sys\n"
                                       "ws=openpyxl.load_workbook(sys.argv[1])['Semaine A']\n"
                                       "print(ws['A1'].value)\n"
                                       "print(ws.cell(3,2).value, ws.cell(3,6).value)\n"
                                       "print(ws.cell(4,1).value, ws.cell(4,10).value, ws.cell(4,10).fill.fgColor.rgb)\n"
                                       "print(ws.cell(4,62).value, ws.cell(11,62).value)\n"
                                       "print(sorted(str(m) for m in ws.merged_cells.ranges if m.min_row==4))\n"),
                        path});
    QVERIFY(read.waitForFinished(60000));
    QCOMPARE(read.exitCode(), 0);
    const QStringList lines = QString::fromUtf8(read.readAllStandardOutput()).split(QLatin1Char('\n'));
    QCOMPARE(lines.value(0), QStringLiteral("Cuisine"));
    // Excel column 2 is grid column 1, and the hour labels are four columns apart, so 7:00 is in
    // column 6.
    QCOMPARE(lines.value(1), QStringLiteral("6:00 7:00"));
    // Column A holds the day label and column J, grid column 9, the text " Ménage", hence the two
    // spaces. The colour 0x0000FF is written as the ARGB fill FFFF0000, with its bytes in reverse
    // order.
    QCOMPARE(lines.value(2), QStringLiteral("Lu  Ménage FFFF0000"));
    // Column 62 holds the totals: Monday's row 4 and row 11, seven rows below, both read 4:00.
    QCOMPARE(lines.value(3), QStringLiteral("4:00 4:00"));
    // The activity's cells are merged from J4 to Y4, sixteen columns for its sixteen quarters.
    QCOMPARE(lines.value(4), QStringLiteral("['J4:Y4']"));

    // A path inside a folder that does not exist makes writeXlsx throw FileError.
    QCOMPARE(failureOf([&] { writeXlsx(dir.filePath(QStringLiteral("absent/x.xlsx")), {sheet}); }), ErrorCode::FileError);
}

QTEST_GUILESS_MAIN(TestWeeks)
#include "test_weeks.moc"
