// The weekly activity grid: one row per day against quarter-hour columns,
// with a label column before them and a day-total column after them. Every
// weekly view shows a week this way (week templates, modified weeks, the fixed
// weekly planning, the weekly hours entry).
//
//   Day axis   (day work):   60 quarter hours from 06:00 to 21:00,
//                            rows 1..7 = Monday ... Sunday.
//   Night axis (night work): 56 quarter hours from 18:00 to 08:00 next morning,
//                            row 1 = Sunday, rows 2..7 = Monday ... Saturday.
//
// Column c >= 1 covers the quarter hour starting at axis start + (c - 1) x 15
// minutes (on the night axis, column 25 starts at 00:00). An activity from
// start to end occupies the columns q(start) + 1 ... q(end), where q(t) counts
// the whole quarter hours from the axis start: the quarter that holds an end
// not on a quarter stays free (08:00 to 10:20 fills 08:00 ... 10:15). What
// falls outside the axis is cut off; an activity shorter than a quarter hour
// takes its first column alone. Every cell it occupies carries its 17-
// character activity key; runs of one key make one block.
//
// This file is the pure mapping between times, columns, rows, weekdays and
// keys, and the filled grid of one week; the widgets that draw it live in
// weeks/views.
#pragma once

#include "weeks/activity.h"

#include <QList>
#include <QString>
#include <QTime>
#include <QVector>

namespace calvenor::weeks {

enum class Axis { Day, Night };

class GridAxis {
public:
    // quarterColumns 0: the axis' own span (60 by day, 56 by night). A view may
    // keep more columns (the modified-week view keeps 60 on both axes).
    explicit GridAxis(Axis axis = Axis::Day, int quarterColumns = 0);

    Axis axis() const { return m_axis; }
    bool night() const { return m_axis == Axis::Night; }
    int quarterColumns() const { return m_columns; }
    // Label column + quarter hours + total column (62 by day, 58 by night).
    int columnCount() const { return m_columns + 2; }
    int totalColumn() const { return m_columns + 1; }
    QTime axisStart() const;

    // Row <-> weekday.
    int rowOfWeekday(int weekday) const;
    int weekdayOfRow(int row) const;

    // Whole quarter hours from the axis start to t (may be negative or past
    // the last column).
    int quarterIndex(const QTime &t) const;
    // The left edge of column c (wrapped past midnight).
    QTime columnStart(int column) const;
    // The right edge of column c.
    QTime columnEnd(int column) const { return columnStart(column + 1); }
    // The columns an activity occupies, cut to the axis; first > last when it
    // lies wholly outside.
    struct Span {
        int first = 0;
        int last = -1;
        bool isEmpty() const { return first > last; }
    };
    Span columnsOf(const QTime &start, const QTime &end, float duration) const;

    // Header: one label per hour ("6:00", ..., "20:00" / "18:00", ..., "23:00",
    // "0:00", ..., "7:00"), each over its four quarter-hour columns.
    QStringList hourLabels() const;
    // Label column: "Lu" ... "Di" in row order.
    QString dayLabel(int row) const;

private:
    Axis m_axis;
    int m_columns;
};

// Which sector colours the grid: the setting `Couleur planning`.
enum class ColourSource { ActivitySector, GeographicSector };
ColourSource colourSourceFrom(const QString &couleurPlanning);
// The colour an activity paints with (white when the sector has none), and the
// sector name the printed listing shows.
Colour activityColour(const ListedActivity &a, ColourSource source);
QString sectorName(const ListedActivity &a, ColourSource source);

// Cells where two activities overlap are painted with this near-black colour.
inline constexpr Colour overlapColour = 0x0A0A0Au;

struct GridCell {
    QString text;   // " " + comment (line breaks as " - "); empty for a free cell
    QString key;    // the 17-character activity key; empty for a free cell
    Colour colour = white;
    bool overlap = false;
    bool isFree() const { return key.isEmpty(); }
};

// A run of cells of one row carrying the same key: one activity's block.
struct GridBlock {
    int row = 0;
    int first = 0;
    int last = 0;
    QString key;
};

// What a position of the grid stands for.
struct GridHit {
    int row = 0;       // 1..7 (0 = header)
    int column = 0;    // 1..quarterColumns (0 = label column, beyond = total)
    int weekday = 0;   // 1..7 for a day row
    qint64 activity = 0;   // row key of the activity there; 0 for a free cell
    QString key;           // its activity key
    int blockFirst = 0;    // first column of the block (the cell itself when free)
    QTime slotStart;       // left edge of the cell
    // Proposed start of a new or pasted activity at a free cell: the end of
    // the activity just before it in the row, otherwise the cell's left edge.
    QTime proposedStart;
    bool isActivity() const { return activity != 0 || !key.isEmpty(); }
    bool isCell() const { return row >= 1 && column >= 1; }
};

class WeekGrid {
public:
    explicit WeekGrid(const GridAxis &axis = GridAxis());

    const GridAxis &axis() const { return m_axis; }
    // Empties every cell and total (Mise_en_forme_planning_hebdo_modele).
    void clear();
    // Places every activity in list order: a cell already painted by an
    // earlier activity takes the overlap colour; the later activity's text and
    // key replace what the cell held. Then the day and week totals.
    void fill(const QList<ListedActivity> &activities, ColourSource source);

    // Cells of day rows 1..7, columns 1..quarterColumns.
    const GridCell &cell(int row, int column) const;
    // Merge_row: the runs of equal non-empty keys of a row.
    QList<GridBlock> blocks(int row) const;
    float dayTotal(int weekday) const { return m_totals.day[weekday]; }
    float weekTotal() const { return m_totals.week; }
    const WeekTotals &totals() const { return m_totals; }
    // The day total as shown in the total column ("7:30").
    QString dayTotalText(int row) const;
    // The activities last placed, in order.
    const QList<ListedActivity> &activities() const { return m_activities; }
    const ListedActivity *activity(qint64 key) const;

    // Hit testing: the activity or free slot at (row, column).
    GridHit hit(int row, int column) const;

private:
    GridCell &at(int row, int column);
    GridAxis m_axis;
    QVector<GridCell> m_cells;
    WeekTotals m_totals;
    QList<ListedActivity> m_activities;
};

// ---------------------------------------------------------------------------
// The detailed listing of a printed week: per weekday in list order, a day
// row (the full day name), one row per activity, then the day's total of
// working durations (without the weighting factor).
struct ListingRow {
    enum class Kind { Day, Activity, DayTotal };
    Kind kind = Kind::Activity;
    QString dayName;  // Day
    QString start;    // Activity: "hh:mm"
    QString end;
    QString duration; // Activity: Decimal_to_heure of the stored duration
    QString comment;  // Activity: " " + comment
    QString sector;   // Activity: the sector name
    QString total;    // DayTotal: Decimal_to_heure of the day's durations
};
QList<ListingRow> printListing(const QList<ListedActivity> &activities, ColourSource source);

} // namespace calvenor::weeks
