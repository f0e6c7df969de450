/*
 * Maps clock times and weekdays onto the week grid and fills it. GridAxis holds only the axis kind
 * and column count; it turns times into quarter columns and rows into weekdays. WeekGrid uses it
 * to place a list of activities into a flat array of 7 × columns cells, then answers block, total
 * and hit queries from those cells. printListing builds the printed listing rows straight from the
 * same activity list.
 */
#include "weeks/weekgrid.h"

#include "store/timevalues.h"

namespace calvenor::weeks {

namespace {
constexpr int kMinutesPerDay = 24 * 60;
// The setting is compared with this text for exact equality; any other value selects the activity
// sector.
const QString kGeographic = QStringLiteral("Secteur géographique");
} // namespace

GridAxis::GridAxis(Axis axis, int quarterColumns)
    : m_axis(axis), m_columns(quarterColumns > 0 ? quarterColumns : (axis == Axis::Day ? 60 : 56))
{
}

QTime GridAxis::axisStart() const
{
    return night() ? QTime(18, 0) : QTime(6, 0);
}

int GridAxis::rowOfWeekday(int weekday) const
{
    if (!night())
        return weekday;
    // Night rows start with Sunday: weekday 7 goes to row 1, Monday (1) to row 2 and Saturday (6)
    // to row 7. weekdayOfRow is the inverse.
    return weekday == 7 ? 1 : weekday + 1;
}

int GridAxis::weekdayOfRow(int row) const
{
    if (!night())
        return row;
    return row == 1 ? 7 : row - 1;
}

int GridAxis::quarterIndex(const QTime &t) const
{
    const int h = t.hour();
    const int m = t.minute();
    int hoursFromStart;
    if (!night())
        hoursFromStart = h - 6;
    else if (t < QTime(18, 0))
        hoursFromStart = h + 6; // after midnight (18:00 itself is evening)
    else
        hoursFromStart = h - 18;
    // Minutes round down to the quarter. By night 02:30 gives 8 hours and index 34; by day 10:20
    // gives 4 × 4 + 1 = 17. Times before 06:00 by day give negative values.
    return 4 * hoursFromStart + m / 15;
}

QTime GridAxis::columnStart(int column) const
{
    const QTime start = axisStart();
    int minutes = start.hour() * 60 + start.minute() + (column - 1) * 15;
    // Wrapping keeps the result a valid time. By night, column 25 gives 18:00 plus 360 minutes,
    // which is 00:00; by day, column 0 gives 05:45 once the negative value is brought back into
    // range.
    minutes %= kMinutesPerDay;
    if (minutes < 0)
        minutes += kMinutesPerDay;
    return QTime(minutes / 60, minutes % 60);
}

GridAxis::Span GridAxis::columnsOf(const QTime &start, const QTime &end, float duration) const
{
    // An invalid time yields the default empty span (first 0, last −1), so fill places nothing.
    if (!start.isValid() || !end.isValid())
        return {};
    Span s;
    s.first = quarterIndex(start) + 1;
    s.last = quarterIndex(end);
    // Shorter than a quarter hour: its first column alone. Decided before the
    // cut to the axis, so that a short activity outside the axis stays out of
    // it rather than landing on its first or last column.
    if (duration < 0.25f)
        s.last = s.first;
    // By day, 08:00–10:20 gives first 9 and last 17. A 6-minute activity at 05:50 gives first =
    // last = 0; after clamping, first 1 is past last 0, which is an empty span.
    if (s.first < 1)
        s.first = 1;
    if (s.last > m_columns)
        s.last = m_columns;
    return s;
}

QStringList GridAxis::hourLabels() const
{
    QStringList labels;
    // Rounds up to whole hours: 60 columns give 15 labels from 6:00, and 56 give 14 from 18:00,
    // wrapping through 0:00.
    const int hours = (m_columns + 3) / 4;
    const int startHour = axisStart().hour();
    for (int i = 0; i < hours; ++i)
        labels << QStringLiteral("%1:00").arg((startHour + i) % 24);
    return labels;
}

QString GridAxis::dayLabel(int row) const
{
    const int weekday = weekdayOfRow(row);
    if (weekday < 1 || weekday > 7)
        return QString();
    return dayAbbreviations().at(weekday - 1);
}

ColourSource colourSourceFrom(const QString &couleurPlanning)
{
    return couleurPlanning == kGeographic ? ColourSource::GeographicSector : ColourSource::ActivitySector;
}

Colour activityColour(const ListedActivity &a, ColourSource source)
{
    const std::optional<Colour> &c = source == ColourSource::GeographicSector ? a.geographicColour : a.activityColour;
    // The mask keeps the low 24 bits, dropping anything stored above the RGB value; a sector
    // without a colour paints white.
    return c.value_or(white) & 0xFFFFFFu;
}

QString sectorName(const ListedActivity &a, ColourSource source)
{
    return source == ColourSource::GeographicSector ? a.geographicSectorName : a.activitySectorName;
}

// ---------------------------------------------------------------------------

WeekGrid::WeekGrid(const GridAxis &axis)
    : m_axis(axis)
{
    // The cell array is sized from the axis here and again on every clear().
    clear();
}

void WeekGrid::clear()
{
    // Cells are stored row by row: row r, column c sits at (r − 1) × quarterColumns + (c − 1).
    m_cells = QVector<GridCell>(7 * m_axis.quarterColumns());
    m_totals = WeekTotals();
    m_activities.clear();
}

GridCell &WeekGrid::at(int row, int column)
{
    // There is no bounds check: callers must pass row 1..7 and column 1..quarterColumns, as fill
    // does through rowOfWeekday and a clamped span.
    return m_cells[(row - 1) * m_axis.quarterColumns() + (column - 1)];
}

const GridCell &WeekGrid::cell(int row, int column) const
{
    // Out-of-range positions read one shared empty cell, so lookups past the edge, such as the
    // sentinel in blocks(), see a free cell.
    static const GridCell none;
    if (row < 1 || row > 7 || column < 1 || column > m_axis.quarterColumns())
        return none;
    return m_cells[(row - 1) * m_axis.quarterColumns() + (column - 1)];
}

void WeekGrid::fill(const QList<ListedActivity> &activities, ColourSource source)
{
    clear();
    m_activities = activities;
    for (const ListedActivity &a : activities) {
        // Activities with an impossible weekday stay in m_activities and in the totals but paint
        // no cell.
        if (a.weekday < 1 || a.weekday > 7)
            continue;
        const int row = m_axis.rowOfWeekday(a.weekday);
        const GridAxis::Span span = m_axis.columnsOf(a.start, a.end, a.duration);
        const QString key = activityKey(a.start, a.end, a.key);
        const QString text = gridText(a.comment);
        const Colour colour = activityColour(a, source);
        for (int c = span.first; c <= span.last; ++c) {
            GridCell &cell = at(row, c);
            // A cell counts as already painted when its text is non-empty.
            if (cell.text.isEmpty()) {
                cell.colour = colour;
                cell.overlap = false;
            } else {
                cell.colour = overlapColour;
                cell.overlap = true;
            }
            cell.text = text;
            cell.key = key;
        }
    }
    // Totals are computed from the whole list, so activities cut off the axis still count.
    m_totals = weekTotals(activities);
}

QList<GridBlock> WeekGrid::blocks(int row) const
{
    QList<GridBlock> result;
    int first = 1;
    // Running c one past the last column flushes the final run. For example, keys A, A, B, free
    // give the blocks 1–2 for A and 3 for B; the free run is skipped.
    for (int c = 2; c <= m_axis.quarterColumns() + 1; ++c) {
        const bool end = c > m_axis.quarterColumns();
        if (end || cell(row, c).key != cell(row, first).key) {
            if (!cell(row, first).key.isEmpty())
                result.append({row, first, c - 1, cell(row, first).key});
            first = c;
        }
    }
    return result;
}

QString WeekGrid::dayTotalText(int row) const
{
    const int weekday = m_axis.weekdayOfRow(row);
    if (weekday < 1 || weekday > 7)
        return QString();
    return Decimal_to_heure(m_totals.day[weekday]);
}

const ListedActivity *WeekGrid::activity(qint64 key) const
{
    for (const ListedActivity &a : m_activities)
        if (a.key == key)
            return &a;
    return nullptr;
}

GridHit WeekGrid::hit(int row, int column) const
{
    GridHit h;
    h.row = row;
    h.column = column;
    // The hit is returned partly filled: an out-of-range row has no weekday, and a column outside
    // the quarters has no slot or key.
    if (row < 1 || row > 7)
        return h;
    h.weekday = m_axis.weekdayOfRow(row);
    if (column < 1 || column > m_axis.quarterColumns())
        return h;
    // Walk left to the first cell of the block.
    int first = column;
    const QString key = cell(row, column).key;
    if (!key.isEmpty()) {
        while (first > 1 && cell(row, first - 1).key == key)
            --first;
    }
    h.blockFirst = first;
    h.slotStart = m_axis.columnStart(column);
    if (!key.isEmpty()) {
        h.key = key;
        // A key that fails to parse leaves activity at 0 while key is set, which isActivity still
        // counts as an activity.
        if (const std::optional<ParsedKey> parsed = parseActivityKey(key))
            h.activity = parsed->rowKey;
        return h;
    }
    // A free cell: a new activity starts where the one before it ends.
    h.proposedStart = h.slotStart;
    if (column > 1) {
        const QString before = cell(row, column - 1).key;
        // Only the cell directly to the left matters; when it is free, the proposed start stays at
        // the cell's own left edge.
        if (const std::optional<ParsedKey> parsed = parseActivityKey(before)) {
            const QTime end = parsed->end();
            if (end.isValid())
                h.proposedStart = end;
        }
    }
    return h;
}

// ---------------------------------------------------------------------------

QList<ListingRow> printListing(const QList<ListedActivity> &activities, ColourSource source)
{
    QList<ListingRow> rows;
    int day = 0;
    float sum = 0.0f;
    const auto closeDay = [&] {
        ListingRow total;
        total.kind = ListingRow::Kind::DayTotal;
        total.total = Decimal_to_heure(sum);
        rows.append(total);
    };
    for (const ListedActivity &a : activities) {
        // Rows are grouped on changes of weekday in list order, so a weekday that reappears later
        // gets a second heading and total. An empty list yields no rows.
        if (a.weekday != day) {
            if (day != 0)
                closeDay();
            ListingRow header;
            header.kind = ListingRow::Kind::Day;
            // An out-of-range weekday still gets a heading, with an empty name.
            header.dayName = (a.weekday >= 1 && a.weekday <= 7) ? dayNames().at(a.weekday - 1) : QString();
            rows.append(header);
            day = a.weekday;
            sum = 0.0f;
        }
        ListingRow r;
        r.kind = ListingRow::Kind::Activity;
        r.start = a.start.isValid() ? a.start.toString(QStringLiteral("HH:mm")) : QString();
        r.end = a.end.isValid() ? a.end.toString(QStringLiteral("HH:mm")) : QString();
        r.duration = Decimal_to_heure(a.duration);
        r.comment = QLatin1Char(' ') + editedComment(a.comment);
        r.sector = sectorName(a, source);
        rows.append(r);
        // The listing adds the working durations as they are, without factor.
        if (a.workTime)
            sum += a.duration;
    }
    // Closes the last day, which the loop leaves open.
    if (day != 0)
        closeDay();
    return rows;
}

} // namespace calvenor::weeks
