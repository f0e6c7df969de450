/*
 * Stores a PeriodTable's cells and exports the table to a GridSheet. Each cell is a 32-bit id into
 * a list of distinct looks, found again through a hash, and values sit in a parallel vector that
 * is allocated only when a nonzero value is first set. Two caches are rebuilt on demand: the
 * date-to-column index, dropped whenever columns may change, and each row's merged runs, dropped
 * when that row's cells or the column count change. periodTableSheet reads the table only through
 * its public accessors.
 */
#include "office/periodtable.h"

#include <algorithm>

namespace calvenor {

size_t qHash(const CellLook &look, size_t seed)
{
    // Hashes every field that operator== compares, as m_lookIndex needs. An absent colour hashes
    // as a sentinel plus a false flag, so nullopt differs from a present 0xFFFFFFFF.
    return qHashMulti(seed, look.text, look.background.value_or(0xFFFFFFFFu), look.background.has_value(),
                      look.foreground.value_or(0xFFFFFFFFu), look.foreground.has_value(), look.toolTip, look.bold,
                      look.centred);
}

PeriodTable::PeriodTable()
{
    // Look 0 is the default CellLook, so a zero cell id means an empty cell; the one default
    // header row starts merged.
    m_looks.emplace_back();
    m_lookIndex.insert(CellLook(), 0);
    m_headerMerged = {true};
}

// ------------------------------------------------------------------ headers

void PeriodTable::setHeaderRowCount(int count)
{
    // Negative counts become 0. Added rows start merged and extra flags are dropped, so going from
    // 1 to 3 header rows adds two true flags, and back to 2 keeps the first two.
    m_headerRows = qMax(0, count);
    while (m_headerMerged.size() < m_headerRows)
        m_headerMerged.append(true);
    m_headerMerged = m_headerMerged.mid(0, m_headerRows);
}

void PeriodTable::setHeaderRowMerged(int headerRow, bool merged)
{
    if (headerRow >= 0 && headerRow < m_headerMerged.size())
        m_headerMerged[headerRow] = merged;
}

bool PeriodTable::headerRowMerged(int headerRow) const
{
    // Rows out of range read as not merged, so headerRun leaves them as single columns.
    return m_headerMerged.value(headerRow, false);
}

QString PeriodTable::headerText(int headerRow, int column) const
{
    if (column < 0 || column >= m_columns.size())
        return QString();
    // A column with fewer header texts than the row asks for gives an empty text.
    return m_columns[column].headers.value(headerRow);
}

ColumnRun PeriodTable::headerRun(int headerRow, int column) const
{
    ColumnRun run{column, column};
    if (!headerRowMerged(headerRow))
        return run;
    const QString text = headerText(headerRow, column);
    if (text.isEmpty())
        return run;
    // Empty texts never merge. With headers 09-24, 09-24, 10-24, column 1 gives the run {0, 1}.
    while (run.first > 0 && headerText(headerRow, run.first - 1) == text)
        --run.first;
    while (run.last + 1 < columnCount() && headerText(headerRow, run.last + 1) == text)
        ++run.last;
    return run;
}

QList<ColumnRun> PeriodTable::headerRuns(int headerRow) const
{
    QList<ColumnRun> runs;
    for (int c = 0; c < columnCount();) {
        const ColumnRun run = headerRun(headerRow, c);
        // Each new run starts where the previous one ended, because its left neighbour's text
        // differs; the runs cover every column once.
        runs.append({c, run.last});
        c = run.last + 1;
    }
    return runs;
}

// --------------------------------------------------------- rows and columns

void PeriodTable::resizeCells(int oldColumns)
{
    const int columns = columnCount();
    // index() already uses the new column count, so cells are copied from the old stride to the
    // new one: old r*3+c moves to r*4+c when going from 3 to 4 columns. Cells are kept by
    // position, not by date, and new columns start empty with value 0. With no rows, m_cells is
    // empty and nothing needs moving.
    if (oldColumns == columns || m_rows.empty())
        return;
    std::vector<quint32> cells(m_rows.size() * std::size_t(columns), 0);
    std::vector<qint64> values;
    if (!m_values.empty())
        values.assign(cells.size(), 0);
    const int kept = qMin(oldColumns, columns);
    for (std::size_t r = 0; r < m_rows.size(); ++r)
        for (int c = 0; c < kept; ++c) {
            cells[r * std::size_t(columns) + std::size_t(c)] = m_cells[r * std::size_t(oldColumns) + std::size_t(c)];
            if (!values.empty())
                values[r * std::size_t(columns) + std::size_t(c)] = m_values[r * std::size_t(oldColumns) + std::size_t(c)];
        }
    m_cells = std::move(cells);
    m_values = std::move(values);
    // Runs hold column numbers, so every row's cache is stale after a resize.
    for (auto &r : m_runs)
        r.reset();
}

int PeriodTable::addColumn(const PeriodColumn &column)
{
    // The old count is both the new column's index and the stride resizeCells copies from.
    const int old = columnCount();
    m_columns.append(column);
    m_dateIndex.reset();
    resizeCells(old);
    return old;
}

void PeriodTable::setColumns(QVector<PeriodColumn> columns)
{
    const int old = columnCount();
    m_columns = std::move(columns);
    m_dateIndex.reset();
    resizeCells(old);
}

int PeriodTable::columnOf(const QDate &date) const
{
    if (!date.isValid())
        return -1;
    if (!m_dateIndex) {
        m_dateIndex.emplace();
        // Walking from the last column backwards lets the earliest column win on a duplicate date:
        // with equal dates at columns 3 and 5, 5 is inserted and then overwritten by 3.
        for (int c = int(m_columns.size()) - 1; c >= 0; --c)
            if (m_columns[c].date.isValid())
                m_dateIndex->insert(m_columns[c].date.toJulianDay(), c);
    }
    return m_dateIndex->value(date.toJulianDay(), -1);
}

int PeriodTable::columnHolding(const QDate &date) const
{
    if (!date.isValid())
        return -1;
    int found = -1;
    for (int c = 0; c < m_columns.size(); ++c) {
        const QDate d = m_columns[c].date;
        if (!d.isValid())
            continue;
        // Stops at the first dated column after the date, which relies on dated columns being in
        // increasing order. With Mondays 2, 9 and 16 September at columns 0 to 2, 11 September
        // gives 1, a date before 2 September gives -1, and any later date gives 2.
        if (d > date)
            break;
        found = c;
    }
    return found;
}

PeriodColumn &PeriodTable::column(int column)
{
    // The caller may change the date through the returned reference, so the index is rebuilt on
    // the next lookup.
    m_dateIndex.reset();
    return m_columns[column];
}

int PeriodTable::columnWidthOf(int column) const
{
    const int w = m_columns[column].width;
    // A width of 0 or less falls back to the table's default.
    return w > 0 ? w : columnWidth;
}

int PeriodTable::addRow(const PeriodRow &row)
{
    m_rows.push_back(row);
    // The stride does not change, so appending one row of zeros keeps every existing cell in
    // place; values grow only if already allocated.
    m_cells.resize(m_rows.size() * std::size_t(columnCount()), 0);
    if (!m_values.empty())
        m_values.resize(m_cells.size(), 0);
    m_runs.emplace_back();
    return int(m_rows.size()) - 1;
}

int PeriodTable::rowOf(qint64 key) const
{
    // A linear scan that returns the first match, so a key on several rows finds only the
    // earliest.
    for (std::size_t r = 0; r < m_rows.size(); ++r)
        if (m_rows[r].key == key)
            return int(r);
    return -1;
}

int PeriodTable::visibleRowCount() const
{
    return int(std::count_if(m_rows.begin(), m_rows.end(), [](const PeriodRow &r) { return !r.hidden; }));
}

// -------------------------------------------------------------------- cells

int PeriodTable::lookId(const CellLook &look)
{
    const auto it = m_lookIndex.constFind(look);
    if (it != m_lookIndex.constEnd())
        return it.value();
    // Ids only grow and looks are never removed, so an id stays valid for the table's life.
    const int id = int(m_looks.size());
    m_looks.push_back(look);
    m_lookIndex.insert(look, id);
    return id;
}

void PeriodTable::invalidateRuns(int row) const
{
    m_runs[std::size_t(row)].reset();
}

void PeriodTable::setLook(int row, int column, int id)
{
    Q_ASSERT(id >= 0 && id < lookCount());
    m_cells[index(row, column)] = quint32(id);
    invalidateRuns(row);
}

void PeriodTable::setCell(int row, int column, const PeriodCell &cell)
{
    // lookId sees only the CellLook part, so cells differing only by value share one look.
    setLook(row, column, lookId(cell));
    setValue(row, column, cell.value);
}

void PeriodTable::setValue(int row, int column, qint64 value)
{
    if (m_values.empty()) {
        // Zero is what an unallocated vector reads as, so storing it would change nothing.
        if (value == 0)
            return;
        m_values.assign(m_cells.size(), 0);
    }
    m_values[index(row, column)] = value;
}

void PeriodTable::clearRow(int row)
{
    const std::size_t first = index(row, 0);
    // Resets the row's look ids and values to 0, leaving the other rows in place.
    std::fill(m_cells.begin() + std::ptrdiff_t(first), m_cells.begin() + std::ptrdiff_t(first + std::size_t(columnCount())), 0u);
    if (!m_values.empty())
        std::fill(m_values.begin() + std::ptrdiff_t(first), m_values.begin() + std::ptrdiff_t(first + std::size_t(columnCount())), 0);
    invalidateRuns(row);
}

qint64 PeriodTable::value(int row, int column) const
{
    return m_values.empty() ? 0 : m_values[index(row, column)];
}

PeriodCell PeriodTable::cell(int row, int column) const
{
    PeriodCell c;
    static_cast<CellLook &>(c) = look(row, column);
    c.value = value(row, column);
    return c;
}

Colour PeriodTable::background(int row, int column) const
{
    const CellLook &l = look(row, column);
    if (l.background)
        return *l.background;
    return m_columns[column].shade.value_or(white);
}

QList<ColumnRun> PeriodTable::cellRuns(int row) const
{
    // With merging off, the cache is neither filled nor read.
    if (!mergeEqualCells)
        return {};
    std::optional<QList<ColumnRun>> &cached = m_runs[std::size_t(row)];
    if (!cached) {
        QList<ColumnRun> runs;
        const int n = columnCount();
        for (int c = 0; c < n;) {
            const quint32 id = m_cells[index(row, c)];
            int last = c;
            // Only nonzero looks with text extend a run. With ids 0,4,4,4,2 and look 4 a text, the
            // row holds the run {1,3}; equal coloured cells without text stay apart.
            if (id != 0 && !m_looks[id].text.isEmpty())
                while (last + 1 < n && m_cells[index(row, last + 1)] == id)
                    ++last;
            if (last > c)
                runs.append({c, last});
            c = last + 1;
        }
        cached = std::move(runs);
    }
    return *cached;
}

ColumnRun PeriodTable::cellRun(int row, int column) const
{
    if (mergeEqualCells) {
        const QList<ColumnRun> runs = cellRuns(row);
        // Runs are in order: the last one starting at or before the column.
        auto it = std::upper_bound(runs.begin(), runs.end(), column, [](int c, const ColumnRun &r) { return c < r.first; });
        // With runs {1,3} and {6,8}, column 2 falls in {1,3}; column 4 is past that run's end and
        // stays alone as {4,4}.
        if (it != runs.begin() && std::prev(it)->last >= column)
            return *std::prev(it);
    }
    return {column, column};
}

// ------------------------------------------------------------------- export

Colour plainColour(Colour colour)
{
    // Database colours pass through unchanged; the two greys read the same as BGR or RGB.
    if (!(colour & 0x80000000u))
        return colour;
    // The application workspace is a mid grey, every other theme colour the
    // light grey of a button face.
    return (colour & 0xFFu) == 0x0Cu ? 0xABABABu : 0xF0F0F0u;
}

GridSheet periodTableSheet(const PeriodTable &table, const QString &name)
{
    std::vector<int> rows;
    // Hidden rows are left out entirely, so sheet rows follow one another without gaps.
    for (int r = 0; r < table.rowCount(); ++r)
        if (!table.row(r).hidden)
            rows.push_back(r);
    const int headers = table.headerRowCount();
    // The extra leading column holds the labels, so table column c becomes sheet column c + 1.
    GridSheet sheet(headers + int(rows.size()), 1 + table.columnCount());
    sheet.name = name;
    sheet.title = table.title;
    const Colour headerColour = 0xE4E4E4u;
    // Screen pixels to the workbook's character widths (about 7 pixels each).
    sheet.columnWidths.resize(sheet.columns);
    // At about 7 pixels per character, 180 pixels give 25.7 characters and 18 pixels give 2.57,
    // with floors of 8 and 2.
    sheet.columnWidths[0] = qMax(8.0, table.labelWidth / 7.0);
    for (int c = 0; c < table.columnCount(); ++c)
        sheet.columnWidths[c + 1] = qMax(2.0, table.columnWidthOf(c) / 7.0);

    for (int h = 0; h < headers; ++h) {
        SheetCell &corner = sheet.at(h, 0);
        corner.background = headerColour;
        corner.bold = true;
        // Only the bottom header row shows the corner text; every corner cell is grey and bold.
        if (h == headers - 1)
            corner.text = table.corner;
        for (const ColumnRun &run : table.headerRuns(h)) {
            for (int c = run.first; c <= run.last; ++c) {
                SheetCell &s = sheet.at(h, c + 1);
                s.background = headerColour;
                s.centred = true;
            }
            // Text goes only on a run's first cell, which writeXlsx uses for the merged block.
            sheet.at(h, run.first + 1).text = table.headerText(h, run.first);
            if (run.last > run.first)
                sheet.merges.append({h, run.first + 1, h, run.last + 1});
        }
    }
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const int r = rows[i];
        const int sr = headers + int(i);
        const PeriodRow &row = table.row(r);
        SheetCell &label = sheet.at(sr, 0);
        label.text = row.label;
        label.bold = row.bold;
        // The label may hold a theme colour, hence plainColour on the row's own background or the
        // header grey.
        label.background = plainColour(row.labelBackground.value_or(headerColour));
        for (int c = 0; c < table.columnCount(); ++c) {
            const CellLook &l = table.look(r, c);
            SheetCell &s = sheet.at(sr, c + 1);
            s.text = l.text;
            // background() brings column shades such as week-ends into the sheet. Without a
            // foreground, the sheet cell keeps the workbook's default font colour.
            s.background = plainColour(table.background(r, c));
            if (l.foreground)
                s.foreground = plainColour(*l.foreground);
            s.bold = l.bold || row.bold;
            s.centred = l.centred;
        }
        // Runs are empty unless mergeEqualCells is set, and runs within one row never overlap, as
        // GridSheet merges require.
        for (const ColumnRun &run : table.cellRuns(r))
            sheet.merges.append({sr, run.first + 1, sr, run.last + 1});
    }
    return sheet;
}

} // namespace calvenor
