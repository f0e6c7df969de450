#include "store/timevalues.h"

#include <QRegularExpression>

#include <cmath>
#include <limits>

namespace calvenor {

namespace {

constexpr qint64 kMinHours = std::numeric_limits<qint16>::min();
constexpr qint64 kMaxHours = std::numeric_limits<qint16>::max();

// A signed whole number of hours as the hours text writes it ("7", "-0",
// "+12", "0007"); false when it is not one or falls outside a 16-bit integer.
bool readHours(const QString &text, qint64 *hours)
{
    static const QRegularExpression wholeNumber(QStringLiteral("^[+-]?[0-9]+$"));
    if (!wholeNumber.match(text).hasMatch())
        return false;
    bool ok = false;
    const qint64 value = text.toLongLong(&ok);
    if (!ok || value < kMinHours || value > kMaxHours)
        return false;
    *hours = value;
    return true;
}

// Nearest integer, an exact half going to the even neighbour.
double roundHalfEven(double x)
{
    const double r = std::floor(x + 0.5);
    if (r - x == 0.5 && std::fmod(r, 2.0) != 0.0)
        return r - 1.0;
    return r;
}

} // namespace

float Heure_to_decimal(const QString &input, bool *ok)
{
    if (ok)
        *ok = false;
    const QString given = input.trimmed();

    // A text that reads as a time of day is written with two-digit hours and
    // minutes first, so that "7:5" means 7 h 05. Durations of a day or more and
    // negative ones are not times of day and are read as typed.
    QString text = given;
    static const QRegularExpression timeOfDay(
        QStringLiteral("^([0-9]{1,2}):([0-9]{1,2})(?::([0-9]{1,2}))?$"));
    const QRegularExpressionMatch clock = timeOfDay.match(given);
    if (clock.hasMatch()) {
        const int h = clock.captured(1).toInt();
        const int m = clock.captured(2).toInt();
        const int s = clock.captured(3).isEmpty() ? 0 : clock.captured(3).toInt();
        if (h < 24 && m < 60 && s < 60)
            text = QStringLiteral("%1:%2").arg(h, 2, 10, QLatin1Char('0')).arg(m, 2, 10, QLatin1Char('0'));
    }

    const qsizetype colon = text.indexOf(QLatin1Char(':'));
    if (colon < 0)
        return 0.0f;
    qint64 hours = 0;
    if (!readHours(text.left(colon), &hours))
        return 0.0f;
    // The minutes are the last two characters of the text.
    const QString minutesText = text.right(2);
    const auto asciiDigit = [](QChar c) { return c >= QLatin1Char('0') && c <= QLatin1Char('9'); };
    if (minutesText.size() != 2 || !asciiDigit(minutesText.at(0)) || !asciiDigit(minutesText.at(1)))
        return 0.0f;
    const int minutes = minutesText.toInt();

    const float fraction = float(minutes) / 60.0f;
    if (ok)
        *ok = true;
    if (hours < 0)
        return float(hours) - fraction;
    // "-0:15": the sign is carried by the text only, the hours read as zero.
    if (given.startsWith(QLatin1Char('-')))
        return -fraction;
    return float(hours) + fraction;
}

QString Decimal_to_heure(float value, bool *ok)
{
    const QString neutral = QStringLiteral("00:00");
    if (ok)
        *ok = false;
    if (!std::isfinite(value))
        return neutral;

    const double v = value;
    const double whole = std::trunc(v);
    // Far out of range: refuse before converting (the exact bound is checked
    // after the carry below).
    if (whole < double(kMinHours) - 1.0 || whole > double(kMaxHours) + 1.0)
        return neutral;
    qint64 hours = qint64(whole);
    qint64 minutes = qint64(roundHalfEven((v - whole) * 60.0));
    // 59.5 minutes and more round to a full hour: carry it away from zero.
    if (minutes == 60) {
        ++hours;
        minutes = 0;
    } else if (minutes == -60) {
        --hours;
        minutes = 0;
    }
    if (hours < kMinHours || hours > kMaxHours)
        return neutral;

    if (ok)
        *ok = true;
    const bool negative = hours < 0 || minutes < 0;
    return (negative ? QStringLiteral("-") : QString()) + QString::number(qAbs(hours)) + QLatin1Char(':')
        + QStringLiteral("%1").arg(qAbs(minutes), 2, 10, QLatin1Char('0'));
}

float Minutes_to_decimal(int minutes)
{
    int hours = minutes / 60;
    if (minutes % 60 != 0 && minutes < 0)
        --hours; // floor, not truncation: -1 minute is -1 h + 59 min
    return float(hours) + float(minutes - 60 * hours) / 60.0f;
}

QString durationAsClockText(float value)
{
    const QString text = Decimal_to_heure(value);
    if (text.startsWith(QLatin1Char('-')))
        return text;
    const qsizetype colon = text.indexOf(QLatin1Char(':'));
    if (colon == 1)
        return QLatin1Char('0') + text; // 0 to 9 hours: two digits
    return text;
}

int weekdayNumber(const QDate &date)
{
    return date.dayOfWeek();
}

int isoWeekNumber(const QDate &date)
{
    return date.weekNumber();
}

QDate mondayOf(const QDate &date)
{
    return date.addDays(-(date.dayOfWeek() - 1));
}

QDate Recherche_date_debut_semaine(int week, int year)
{
    QDate d(year, 1, 1);
    if (!d.isValid())
        return QDate(1899, 12, 30);
    // 1 January may belong to the last week of the previous year; 8 January
    // always lies in week 1.
    if (d.weekNumber() != 1)
        d = d.addDays(7);
    d = mondayOf(d);
    return d.addDays(qint64(week - 1) * 7);
}

QDate sentinelDate()
{
    return QDate(1900, 1, 1);
}

QDate Renvoi_date(const QDate &start, const QDate &end, int day, int month)
{
    if (!start.isValid() || !end.isValid())
        return sentinelDate();
    const QDate inStartYear(start.year(), month, day);
    if (start.year() == end.year())
        return inStartYear.isValid() ? inStartYear : sentinelDate();
    if (inStartYear.isValid() && start <= inStartYear && inStartYear <= end)
        return inStartYear;
    // The period straddles two years and the date does not fall in its first
    // part: take it in the second year, checked or not against the period.
    const QDate inEndYear(end.year(), month, day);
    return inEndYear.isValid() ? inEndYear : sentinelDate();
}

void BubbleSort(QStringList &list, int lower, int upper)
{
    if (list.isEmpty())
        return;
    const int last = int(list.size()) - 1;
    const int lo = lower < 0 ? 0 : lower;
    const int hi = (upper < 0 || upper > last) ? last : upper;
    int end = hi;
    while (lo < end) {
        int lastSwap = -1;
        for (int i = lo; i < end; ++i) {
            // QString's operator< compares UTF-16 code units.
            if (list.at(i + 1) < list.at(i)) {
                list.swapItemsAt(i, i + 1);
                lastSwap = i;
            }
        }
        // Everything after the last swap is in place; nothing left when the
        // pass made no swap or its last swap was at the first position.
        if (lastSwap <= lo)
            break;
        end = lastSwap;
    }
}

const QStringList &monthAbbreviations()
{
    static const QStringList names{
        QStringLiteral("Jan."), QStringLiteral("Fev."), QStringLiteral("Mar."), QStringLiteral("Avr."),
        QStringLiteral("Mai."), QStringLiteral("Jui."), QStringLiteral("Juil."), QStringLiteral("Aou."),
        QStringLiteral("Sep."), QStringLiteral("Oct."), QStringLiteral("Nov."), QStringLiteral("Dec."),
    };
    return names;
}

const QStringList &monthNames()
{
    static const QStringList names{
        QStringLiteral("Janvier"), QStringLiteral("Février"),   QStringLiteral("Mars"),
        QStringLiteral("Avril"),   QStringLiteral("Mai"),       QStringLiteral("Juin"),
        QStringLiteral("Juillet"), QStringLiteral("Aout"),      QStringLiteral("Setpembre"),
        QStringLiteral("Octobre"), QStringLiteral("Novembre"), QStringLiteral("Décembre"),
    };
    return names;
}

const QStringList &dayAbbreviations()
{
    static const QStringList names{
        QStringLiteral("Lu"), QStringLiteral("Ma"), QStringLiteral("Me"), QStringLiteral("Je"),
        QStringLiteral("Ve"), QStringLiteral("Sa"), QStringLiteral("Di"),
    };
    return names;
}

const QStringList &dayNames()
{
    static const QStringList names{
        QStringLiteral("Lundi"),    QStringLiteral("Mardi"),  QStringLiteral("Mercredi"), QStringLiteral("Jeudi"),
        QStringLiteral("Vendredi"), QStringLiteral("Samedi"), QStringLiteral("Dimanche"),
    };
    return names;
}

} // namespace calvenor
