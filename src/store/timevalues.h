// Time values and week arithmetic shared by every computation and view.
//
// Durations and amounts of hours are decimal hours in single precision
// (7.5 = 7 h 30, negative allowed for a deficit or a balance). The user sees
// and types them as hours texts "h:mm": an optional minus sign, the hours
// without leading zeros and without upper bound, a colon, two-digit minutes.
//
// Weekdays are numbered 1 = Monday ... 7 = Sunday; a week runs Monday to
// Sunday and is identified by the date of its Monday; week numbers are ISO
// 8601 (Monday first, week 1 holds 4 January).
#pragma once

#include <QDate>
#include <QString>
#include <QStringList>

namespace calvenor {

// ---------------------------------------------------------------------------
// Durations.

// Reads an hours text ("7:30", "-0:15", "1607:00", "7:5") into decimal hours.
// A text that reads as a time of day below 24 h is first normalised to two-digit
// hours and minutes (7:5 is 07:05 = 7.0833); otherwise the hours are the number
// before the first colon and the minutes the last two characters. A leading
// minus sign with zero hours gives a negative fraction (-0:15 = -0.25).
// When the text cannot be read (no colon, hours or minutes not numeric, hours
// outside -32768..32767) *ok is set to false and 0 is returned; the caller
// reports. Leading and trailing blanks are ignored.
float Heure_to_decimal(const QString &text, bool *ok = nullptr);

// Shows decimal hours as an hours text: hours truncated toward zero, minutes
// rounded to the nearest (an exact half to the even neighbour), a minute count
// of 60 carried into the hours (7.9999 -> "8:00", -0.9999 -> "-1:00").
// A value that is not a number or whose hours fall outside -32768..32767 gives
// "00:00" with *ok set to false.
QString Decimal_to_heure(float value, bool *ok = nullptr);

// Minutes to decimal hours, the hours floored toward minus infinity:
// 90 -> 1.5, -90 -> -1.5, -1 -> -0.0166667.
float Minutes_to_decimal(int minutes);

// The hours text of a duration shown in a field formatted as a time of day:
// below 24 hours (and not negative) the hours take two digits ("07:30");
// other values keep the plain hours text ("1607:00", "-7:30").
QString durationAsClockText(float value);

// ---------------------------------------------------------------------------
// Days and weeks.

// 1 = Monday ... 7 = Sunday.
int weekdayNumber(const QDate &date);
// ISO 8601 week number.
int isoWeekNumber(const QDate &date);
// The Monday of the week holding `date` (the date itself when a Monday).
QDate mondayOf(const QDate &date);

// The Monday of week `week` of `year` (ISO numbering). Week numbers past the
// last week of the year run on into the next year; 0 and negative numbers run
// back into the previous one. A year that has no 1 January (year 0) gives
// 30/12/1899, the neutral date.
QDate Recherche_date_debut_semaine(int week, int year);

// The sentinel of Renvoi_date: a day and month that have no date in the period.
QDate sentinelDate();

// Places a day and month of the calendar (a public holiday with a fixed date)
// in a period that may straddle two calendar years (a school year):
//  - start and end in the same year: that date in the year of start, whether
//    or not it lies in the period; the sentinel 01/01/1900 when the date does
//    not exist (29 February of a common year);
//  - otherwise: the date in the year of start when it lies in the period, else
//    the date in the year of end, whether or not it lies in the period; when
//    the date chosen this way does not exist (29 February of a common year)
//    the sentinel.
// Invalid period bounds also give the sentinel.
QDate Renvoi_date(const QDate &start, const QDate &end, int day, int month);

// ---------------------------------------------------------------------------
// Sorting.

// Ascending bubble sort of list[lower..upper] by comparing the texts code unit
// by code unit; -1 for a bound means the list's own bound. Each pass stops
// where the previous one made its last swap; the sort ends after a pass
// without a swap.
void BubbleSort(QStringList &list, int lower = -1, int upper = -1);

// ---------------------------------------------------------------------------
// Name tables, spelt as the program has always shown them. Index 0 is January
// (months) or Monday (days).
const QStringList &monthAbbreviations();
const QStringList &monthNames();
const QStringList &dayAbbreviations();
const QStringList &dayNames();

} // namespace calvenor
