// Durations as decimal hours and hours texts, weeks, fixed-date placement in a
// school year, the bubble sort of the reason lists and the name tables.
#include "store/timevalues.h"

#include <QtTest>

#include <cmath>

using namespace calvenor;

// A slot ending in _data fills the table of rows that the slot of the same name without the suffix
// reads through QFETCH, so each addColumn name and type must match its QFETCH exactly or the run
// aborts.
class TestTimeValues : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void hoursTextToDecimal_data();
    void hoursTextToDecimal();
    void unreadableHoursText_data();
    void unreadableHoursText();
    void decimalToHoursText_data();
    void decimalToHoursText();
    void hoursTextRoundTrip();
    void minutesToDecimal_data();
    void minutesToDecimal();
    void clockText_data();
    void clockText();
    void weekStart_data();
    void weekStart();
    void weekStartAgreesWithIsoNumbering();
    void weekdayAndMonday();
    void fixedDateInPeriod_data();
    void fixedDateInPeriod();
    void bubbleSort_data();
    void bubbleSort();
    void bubbleSortWithinBounds();
    void nameTables();
};

// ---------------------------------------------------------------- Heure_to_decimal

void TestTimeValues::hoursTextToDecimal_data()
{
    // On float columns QCOMPARE uses a fuzzy relative comparison, so the expected values need only
    // match the single-precision result closely, not bit for bit.
    QTest::addColumn<QString>("text");
    QTest::addColumn<float>("expected");

    // Expected values written as the single-precision computation hours ± minutes/60.
    QTest::newRow("7:30") << "7:30" << 7.5f;
    QTest::newRow("07:45") << "07:45" << 7.75f;
    QTest::newRow("0:00") << "0:00" << 0.0f;
    QTest::newRow("1607:00 beyond a day") << "1607:00" << 1607.0f;
    QTest::newRow("36:15") << "36:15" << 36.25f;
    // A single minute digit is read as minutes, so "7:5" gives 7 + 5/60 ≈ 7.0833; the unreadable
    // rows "36:5" and "-7:5" show the same form refused above a day or with a sign.
    QTest::newRow("7:5 is 7 h 05") << "7:5" << 7.0f + 5.0f / 60.0f;
    QTest::newRow("0:5 is 0 h 05") << "0:5" << 5.0f / 60.0f;
    // A third field after the minutes is ignored, so "7:05:59" reads like "7:05".
    QTest::newRow("seconds dropped") << "7:05:59" << 7.0f + 5.0f / 60.0f;
    QTest::newRow("-7:30") << "-7:30" << -7.5f;
    // The hours here are 0, and "-0" read as an integer is plain 0, so the minus must be taken
    // from the text itself; otherwise the result would be +0.25, which the signbit check below
    // rejects.
    QTest::newRow("-0:15 sign on zero hours") << "-0:15" << -0.25f;
    QTest::newRow("-0:30") << "-0:30" << -0.5f;
    QTest::newRow("-12:45") << "-12:45" << -12.75f;
    QTest::newRow("blanks around") << "  8:15 " << 8.25f;
    // The hours field runs from -32768 to 32767, the range of a signed 16-bit integer; the
    // unreadable rows one step beyond either bound are refused.
    QTest::newRow("largest hours") << "32767:00" << 32767.0f;
    QTest::newRow("most negative hours") << "-32768:30" << -32768.5f;
}

void TestTimeValues::hoursTextToDecimal()
{
    QFETCH(QString, text);
    QFETCH(float, expected);
    bool ok = false;
    // The value is only meaningful when ok comes back true; a refused text yields 0.
    const float value = Heure_to_decimal(text, &ok);
    QVERIFY(ok);
    QCOMPARE(value, expected);
    // -0:15 is negative, not positive: the sign is the point.
    QCOMPARE(std::signbit(value), std::signbit(expected));
}

// Every row here is text that must be refused, so the test below needs only the one column.
void TestTimeValues::unreadableHoursText_data()
{
    QTest::addColumn<QString>("text");
    QTest::newRow("empty") << "";
    QTest::newRow("no colon") << "730";
    QTest::newRow("decimal number") << "7.5";
    QTest::newRow("letters as minutes") << "7:ab";
    QTest::newRow("no hours") << ":30";
    QTest::newRow("minus alone") << "-:30";
    QTest::newRow("nothing after colon") << "7:";
    QTest::newRow("one-digit minutes past a day") << "36:5";
    QTest::newRow("one-digit minutes negative") << "-7:5";
    QTest::newRow("hours beyond 32767") << "32768:00";
    QTest::newRow("hours below -32768") << "-32769:00";
    // Blanks around the whole text are accepted (row "blanks around"), but a blank between hour
    // digits makes the text unreadable.
    QTest::newRow("blank inside hours") << "1 2:00";
}

void TestTimeValues::unreadableHoursText()
{
    QFETCH(QString, text);
    bool ok = true;
    // ok starts true, so the check proves the function writes false on failure rather than leaving
    // the flag alone.
    QCOMPARE(Heure_to_decimal(text, &ok), 0.0f);
    QVERIFY(!ok);
}

// ---------------------------------------------------------------- Decimal_to_heure

void TestTimeValues::decimalToHoursText_data()
{
    QTest::addColumn<float>("value");
    QTest::addColumn<QString>("expected");

    QTest::newRow("7.5") << 7.5f << "7:30";
    QTest::newRow("7.25") << 7.25f << "7:15";
    QTest::newRow("0") << 0.0f << "0:00";
    // Negative zero prints with no minus, while a real negative below one hour, such as -0.25,
    // keeps "-0:15".
    QTest::newRow("negative zero") << -0.0f << "0:00";
    // 0.1666667 h is 10.000002 minutes, which rounds to the whole minute and prints "0:10".
    QTest::newRow("0.1666667") << 0.1666667f << "0:10";
    QTest::newRow("-1.5") << -1.5f << "-1:30";
    QTest::newRow("-0.25 keeps its sign") << -0.25f << "-0:15";
    QTest::newRow("-0.5") << -0.5f << "-0:30";
    QTest::newRow("1607") << 1607.0f << "1607:00";
    QTest::newRow("36.25") << 36.25f << "36:15";
    // 7.9999 h is 479.994 minutes, rounding to 480, so the minutes carry into the hours as "8:00"
    // instead of "7:60"; the negative rows carry the same way.
    QTest::newRow("7.9999 carries") << 7.9999f << "8:00";
    QTest::newRow("-7.9999 carries") << -7.9999f << "-8:00";
    QTest::newRow("-0.9999 carries") << -0.9999f << "-1:00";
    // -0.0001 h is -0.006 minutes, which rounds to zero and then prints without a sign.
    QTest::newRow("tiny negative is zero") << -0.0001f << "0:00";
    // Exact half minutes go to the even neighbour.
    QTest::newRow("7.5 min -> 8") << 0.125f << "0:08";
    // 0.375 h is exactly 22.5 minutes, and ties go to the even neighbour, 22; 0.125 h (7.5
    // minutes) goes up to 8 for the same reason.
    QTest::newRow("22.5 min -> 22") << 0.375f << "0:22";
    QTest::newRow("37.5 min -> 38") << 0.625f << "0:38";
    QTest::newRow("52.5 min -> 52") << 0.875f << "0:52";
    QTest::newRow("-22.5 min -> -22") << -0.375f << "-0:22";
    QTest::newRow("-7.5 min -> -8") << -0.125f << "-0:08";
    // Sums of minute values carry float error; the display absorbs it.
    QTest::newRow("float error below") << (0.1f + 0.2f + 0.3f + 0.4f) << "1:00";
    QTest::newRow("largest") << 32767.0f << "32767:00";
    // Hours above 32767, including 32767.999 that carries to 32768, and NaN all print "00:00", a
    // two-digit form that a normal zero ("0:00") never takes.
    QTest::newRow("beyond 32767 hours") << 40000.0f << "00:00";
    QTest::newRow("carried beyond 32767") << 32767.999f << "00:00";
    QTest::newRow("not a number") << std::nanf("") << "00:00";
}

// Both overloads are run: the text alone, then the text with an ok flag.
void TestTimeValues::decimalToHoursText()
{
    QFETCH(float, value);
    QFETCH(QString, expected);
    QCOMPARE(Decimal_to_heure(value), expected);
    bool ok = true;
    Decimal_to_heure(value, &ok);
    // ok is false exactly when the text is "00:00", so that string serves as the failure marker of
    // the conversion.
    QCOMPARE(ok, expected != QLatin1String("00:00"));
}

void TestTimeValues::hoursTextRoundTrip()
{
    // Every minute of ±30 hours: text -> value -> text is the identity, and
    // value -> text -> value gives the value back exactly.
    for (int total = -30 * 60; total <= 30 * 60; ++total) {
        // Hours and minutes come from the absolute value so the sign is written once before the
        // hours: -75 minutes gives "-1:15", and -15 gives "-0:15".
        const int h = std::abs(total) / 60;
        const int m = std::abs(total) % 60;
        const QString text = QStringLiteral("%1%2:%3")
                                 .arg(total < 0 ? QStringLiteral("-") : QString())
                                 .arg(h)
                                 .arg(m, 2, 10, QLatin1Char('0'));
        bool ok = false;
        const float value = Heure_to_decimal(text, &ok);
        QVERIFY2(ok, qPrintable(text));
        QCOMPARE(Decimal_to_heure(value), text);
        // Feeding the printed text back in must return the same float, so no rounding drift builds
        // up over repeated conversions.
        QCOMPARE(Heure_to_decimal(Decimal_to_heure(value)), value);
        // The minute count arrives at the same value.
        QCOMPARE(Decimal_to_heure(Minutes_to_decimal(total)), text);
    }
}

// ---------------------------------------------------------------- Minutes_to_decimal

void TestTimeValues::minutesToDecimal_data()
{
    QTest::addColumn<int>("minutes");
    QTest::addColumn<float>("expected");
    QTest::newRow("0") << 0 << 0.0f;
    QTest::newRow("90") << 90 << 1.5f;
    QTest::newRow("135") << 135 << 2.25f;
    QTest::newRow("-90") << -90 << -1.5f;
    QTest::newRow("-60") << -60 << -1.0f;
    // -1 minute is taken as -1 hour plus 59 minutes, and -1 + 59/60 = -0.0166667, the same value
    // as -1/60.
    QTest::newRow("-1 floors to -1 h + 59 min") << -1 << -0.0166667f;
    QTest::newRow("-61") << -61 << -1.0166667f;
    QTest::newRow("59") << 59 << 0.9833333f;
}

void TestTimeValues::minutesToDecimal()
{
    QFETCH(int, minutes);
    QFETCH(float, expected);
    const float value = Minutes_to_decimal(minutes);
    // An absolute tolerance of 1e-6 is used instead of QCOMPARE because values such as 59/60 have
    // no exact float form; on failure the message shows the value to nine significant digits.
    QVERIFY2(std::fabs(value - expected) < 1e-6f,
             qPrintable(QStringLiteral("%1 gives %2").arg(minutes).arg(double(value), 0, 'g', 9)));
}

// ---------------------------------------------------------------- hh:mm display

void TestTimeValues::clockText_data()
{
    QTest::addColumn<float>("value");
    QTest::addColumn<QString>("expected");
    // Hours are padded to two digits here, so 7.5 gives "07:30" where Decimal_to_heure gives
    // "7:30".
    QTest::newRow("7.5") << 7.5f << "07:30";
    QTest::newRow("0") << 0.0f << "00:00";
    QTest::newRow("0.25") << 0.25f << "00:15";
    QTest::newRow("10") << 10.0f << "10:00";
    // 23.9999 rounds up to "24:00"; the hours do not wrap to zero at a day's end.
    QTest::newRow("23.99 carries to 24") << 23.9999f << "24:00";
    QTest::newRow("36.25") << 36.25f << "36:15";
    QTest::newRow("1607") << 1607.0f << "1607:00";
    // Negative values get no padding: -7.5 gives "-7:30", the same text that Decimal_to_heure
    // produces.
    QTest::newRow("negative unchanged") << -7.5f << "-7:30";
}

void TestTimeValues::clockText()
{
    QFETCH(float, value);
    QFETCH(QString, expected);
    QCOMPARE(durationAsClockText(value), expected);
}

// ---------------------------------------------------------------- weeks

void TestTimeValues::weekStart_data()
{
    // Weeks follow ISO 8601: week 1 holds the year's first Thursday, so its Monday can fall in the
    // previous December.
    QTest::addColumn<int>("week");
    QTest::addColumn<int>("year");
    QTest::addColumn<QDate>("expected");

    // 1 January 2025 is a Wednesday, so week 1 starts on Monday 30 December 2024; 1 January 2021
    // is a Friday, so week 1 starts on 4 January.
    QTest::newRow("2025 w1 (1 Jan Wednesday)") << 1 << 2025 << QDate(2024, 12, 30);
    QTest::newRow("2021 w1 (1 Jan Friday)") << 1 << 2021 << QDate(2021, 1, 4);
    QTest::newRow("2025 w36") << 36 << 2025 << QDate(2025, 9, 1);
    QTest::newRow("2020 w53") << 53 << 2020 << QDate(2020, 12, 28);
    QTest::newRow("2024 w1 (1 Jan Monday)") << 1 << 2024 << QDate(2024, 1, 1);
    QTest::newRow("2026 w1 (1 Jan Thursday)") << 1 << 2026 << QDate(2025, 12, 29);
    QTest::newRow("2022 w1 (1 Jan Saturday)") << 1 << 2022 << QDate(2022, 1, 3);
    QTest::newRow("2023 w1 (1 Jan Sunday)") << 1 << 2023 << QDate(2023, 1, 2);
    QTest::newRow("2025 w53 runs into 2026") << 53 << 2025 << QDate(2025, 12, 29);
    // Week numbers past the year's last week are not refused: 2025 has 52 weeks, so weeks 53 and
    // 54 keep stepping seven days into 2026.
    QTest::newRow("2025 w54 runs into 2026") << 54 << 2025 << QDate(2026, 1, 5);
    // Week 0 is the Monday seven days before week 1: 4 January 2021 less 7 days is 28 December
    // 2020.
    QTest::newRow("week 0 runs back") << 0 << 2021 << QDate(2020, 12, 28);
    // Year 0 raises no error; it gives 30 December 1899.
    QTest::newRow("no year 0") << 1 << 0 << QDate(1899, 12, 30);
}

void TestTimeValues::weekStart()
{
    QFETCH(int, week);
    QFETCH(int, year);
    QFETCH(QDate, expected);
    QCOMPARE(Recherche_date_debut_semaine(week, year), expected);
}

void TestTimeValues::weekStartAgreesWithIsoNumbering()
{
    for (int year = 1990; year <= 2060; ++year) {
        // 28 December always lies in the last ISO week of its year, so its week number is that
        // year's week count.
        const int weeks = isoWeekNumber(QDate(year, 12, 28)); // 28 December lies in the last week
        QVERIFY(weeks == 52 || weeks == 53);
        for (int week = 1; week <= weeks; ++week) {
            // Each returned Monday must carry exactly the requested week and ISO year in
            // QDate::weekNumber and be weekday 1.
            const QDate monday = Recherche_date_debut_semaine(week, year);
            int isoYear = 0;
            QCOMPARE(monday.weekNumber(&isoYear), week);
            QCOMPARE(isoYear, year);
            QCOMPARE(weekdayNumber(monday), 1);
        }
    }
}

void TestTimeValues::weekdayAndMonday()
{
    // Monday 1 September 2025 to Sunday 7 September 2025.
    for (int i = 0; i < 7; ++i) {
        const QDate d = QDate(2025, 9, 1).addDays(i);
        // Weekdays are numbered Monday 1 to Sunday 7, and mondayOf sends Sunday 7 September back
        // to Monday 1 September.
        QCOMPARE(weekdayNumber(d), i + 1);
        QCOMPARE(mondayOf(d), QDate(2025, 9, 1)); // a Sunday belongs to the week before it
    }
    QCOMPARE(mondayOf(QDate(2025, 1, 1)), QDate(2024, 12, 30)); // across the new year
    // Sunday 3 January 2021 still belongs to week 53 of 2020, and 30 December 2024 already to week
    // 1 of 2025.
    QCOMPARE(isoWeekNumber(QDate(2021, 1, 3)), 53);
    QCOMPARE(isoWeekNumber(QDate(2024, 12, 30)), 1);
}

// ---------------------------------------------------------------- Renvoi_date

void TestTimeValues::fixedDateInPeriod_data()
{
    QTest::addColumn<QDate>("start");
    QTest::addColumn<QDate>("end");
    QTest::addColumn<int>("day");
    QTest::addColumn<int>("month");
    QTest::addColumn<QDate>("expected");

    // When start and end years differ, the day is tried in the start year and kept if it lies
    // inside the period, otherwise the end year is used: 1 November 2025 is inside, 1 May 2025 is
    // before the start, so 1 May 2026.
    const QDate sy0(2025, 9, 1), sy1(2026, 8, 31);
    QTest::newRow("1 Nov in the first year") << sy0 << sy1 << 1 << 11 << QDate(2025, 11, 1);
    QTest::newRow("1 May in the second year") << sy0 << sy1 << 1 << 5 << QDate(2026, 5, 1);
    QTest::newRow("1 Sep on the start") << sy0 << sy1 << 1 << 9 << QDate(2025, 9, 1);
    QTest::newRow("31 Aug on the end") << sy0 << sy1 << 31 << 8 << QDate(2026, 8, 31);
    // A period shorter than a year: the second year is taken unchecked.
    QTest::newRow("outside a short period") << QDate(2025, 11, 1) << QDate(2026, 2, 28) << 14 << 7
                                            << QDate(2026, 7, 14);
    QTest::newRow("29 Feb in a leap second year") << QDate(2023, 9, 1) << QDate(2024, 8, 31) << 29 << 2
                                                  << QDate(2024, 2, 29);
    // 29 February 2024 exists but precedes 1 September 2024, and 2025 has no 29 February, so the
    // result is sentinelDate().
    QTest::newRow("29 Feb with a common second year") << QDate(2024, 9, 1) << QDate(2025, 8, 31) << 29 << 2
                                                      << sentinelDate();
    // With both ends in one year only that year is tried: an impossible date such as 29 February
    // 2025 or 31 April gives 1 January 1900, while a possible one is returned even outside the
    // period.
    QTest::newRow("one year: 29 Feb common year") << QDate(2025, 1, 1) << QDate(2025, 12, 31) << 29 << 2
                                                  << QDate(1900, 1, 1);
    QTest::newRow("one year: 29 Feb leap year") << QDate(2024, 1, 1) << QDate(2024, 12, 31) << 29 << 2
                                                << QDate(2024, 2, 29);
    QTest::newRow("one year: not checked against the period") << QDate(2025, 9, 1) << QDate(2025, 12, 31) << 1
                                                              << 5 << QDate(2025, 5, 1);
    QTest::newRow("one year: 31 April") << QDate(2025, 1, 1) << QDate(2025, 12, 31) << 31 << 4
                                        << QDate(1900, 1, 1);
    // An invalid start also gives 1 January 1900.
    QTest::newRow("invalid start") << QDate() << sy1 << 1 << 5 << QDate(1900, 1, 1);
}

void TestTimeValues::fixedDateInPeriod()
{
    QFETCH(QDate, start);
    QFETCH(QDate, end);
    QFETCH(int, day);
    QFETCH(int, month);
    QFETCH(QDate, expected);
    QCOMPARE(Renvoi_date(start, end, day, month), expected);
}

// ---------------------------------------------------------------- BubbleSort

void TestTimeValues::bubbleSort_data()
{
    // Strings are compared by UTF-16 code units, not by locale, so the order below differs from a
    // dictionary order.
    QTest::addColumn<QStringList>("input");
    QTest::addColumn<QStringList>("expected");

    QTest::newRow("empty") << QStringList() << QStringList();
    QTest::newRow("one") << QStringList{"Maladie"} << QStringList{"Maladie"};
    QTest::newRow("reversed") << QStringList{"d", "c", "b", "a"} << QStringList{"a", "b", "c", "d"};
    QTest::newRow("sorted") << QStringList{"a", "b", "c"} << QStringList{"a", "b", "c"};
    // Code units: upper case before lower case, blank before letters, accents last.
    QTest::newRow("code units")
        << QStringList{"maladie", "Évènement familial", "Maladie", " Aucun", "Congé", "Conge"}
        << QStringList{" Aucun", "Conge", "Congé", "Maladie", "maladie", "Évènement familial"};
    // Duplicates are kept and end up next to each other.
    QTest::newRow("duplicates") << QStringList{"b", "a", "b", "a"} << QStringList{"a", "a", "b", "b"};
    // The smallest item starts last and must travel four places to the front, which takes several
    // passes.
    QTest::newRow("small one last") << QStringList{"b", "c", "d", "e", "a"}
                                    << QStringList{"a", "b", "c", "d", "e"};
}

void TestTimeValues::bubbleSort()
{
    QFETCH(QStringList, input);
    QFETCH(QStringList, expected);
    // The list is sorted in place; the test reads the same variable afterwards.
    BubbleSort(input);
    QCOMPARE(input, expected);
}

void TestTimeValues::bubbleSortWithinBounds()
{
    QStringList list{"z", "d", "c", "b", "a", "y"};
    // Both bounds are inclusive indexes: 1 to 4 sorts "d","c","b","a" and leaves "z" at index 0
    // and "y" at index 5 untouched.
    BubbleSort(list, 1, 4);
    QCOMPARE(list, (QStringList{"z", "a", "b", "c", "d", "y"}));

    list = QStringList{"z", "c", "b", "a"};
    BubbleSort(list, 1, -1); // -1: up to the list's end
    QCOMPARE(list, (QStringList{"z", "a", "b", "c"}));

    list = QStringList{"c", "b", "a", "0"};
    // The end bound 2 is inclusive, so "0" at index 3 stays last even though it sorts before
    // letters.
    BubbleSort(list, -1, 2); // -1: from the list's start
    QCOMPARE(list, (QStringList{"a", "b", "c", "0"}));
}

// ---------------------------------------------------------------- names

void TestTimeValues::nameTables()
{
    // The tables are checked text for text, accents and spelling included, so any change to them
    // fails here.
    QCOMPARE(monthAbbreviations(), (QStringList{"Jan.", "Fev.", "Mar.", "Avr.", "Mai.", "Jui.", "Juil.", "Aou.",
                                                "Sep.", "Oct.", "Nov.", "Dec."}));
    QCOMPARE(monthNames(), (QStringList{"Janvier", "Février", "Mars", "Avril", "Mai", "Juin", "Juillet", "Aout",
                                        "Setpembre", "Octobre", "Novembre", "Décembre"}));
    QCOMPARE(dayAbbreviations(), (QStringList{"Lu", "Ma", "Me", "Je", "Ve", "Sa", "Di"}));
    // Day tables start on Monday, matching the 1 to 7 weekday numbers.
    QCOMPARE(dayNames(), (QStringList{"Lundi", "Mardi", "Mercredi", "Jeudi", "Vendredi", "Samedi", "Dimanche"}));
    // Day tables are indexed by weekday number - 1.
    QCOMPARE(dayNames().at(weekdayNumber(QDate(2025, 9, 7)) - 1), QStringLiteral("Dimanche"));
}

// QTEST_APPLESS_MAIN creates no application object, since these checks need neither an event loop
// nor a GUI.
QTEST_APPLESS_MAIN(TestTimeValues)
#include "test_timevalues.moc"
