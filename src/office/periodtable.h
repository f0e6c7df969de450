// The persons x periods table: rows of persons (or of any other things: the
// days of a month, the subtotals of a count) against columns of periods (the
// weeks of a school year, its days, the half hours of a day), with a label
// column on the left and one or more header rows on top. Every year table of
// the program is one of these: the rotation of week templates, the
// permanence and on-call tables, the year of actual hours, the daily
// timetable, the calendar count.
//
// A view fills a PeriodTable and hands it to the table widget
// (widgets/periodtableview.h), which shows, prints and exports it; the
// view supplies rows, columns and cells, the table does the rest:
//
//   PeriodTable t;
//   t.setHeaderRowCount(2);                       // month, week number
//   t.addColumn({monday, {"09-24", "36"}});       // one column per week
//   int row = t.addRow({code, "DUPONT Marie"});
//   t.setCell(row, 0, {"A", green, ...});          // or a shared look:
//   const int grey = t.lookId({QString(), 0x808080});
//   t.setLook(row, 1, grey);
//
// Header rows merge their equal neighbours ("09-24" over the weeks of
// September). Body cells merge when the table asks for it and neighbours of
// a row share the same look with a text (a band of the daily timetable).
//
// Cells are kept as an index into a list of distinct looks (text, colours,
// tooltip), so 2,000 persons x 365 days take a few megabytes whatever the
// cells say; a value per cell (a row key, a template code) is kept beside.
#pragma once

#include "office/gridsheet.h"

#include <QDate>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVector>

#include <optional>
#include <vector>

namespace calvenor {

// A colour as the database holds it: blue * 65536 + green * 256 + red, or a
// colour of the desktop theme when the top bit is set.

// One period: a column of the table.
struct PeriodColumn {
    PeriodColumn() = default;
    PeriodColumn(const QDate &date, const QStringList &headers, const QString &toolTip = QString())
        : date(date), headers(headers), toolTip(toolTip)
    {
    }

    QDate date;          // the period's first day (a day, a week's Monday); invalid for a column of totals
    QStringList headers; // its text in each header row, top first (missing rows are empty)
    QString toolTip;     // of its header cells, and the status text over them
    std::optional<Colour> shade; // background of its cells that have none (week-ends, shaded days)
    int width = 0;       // on screen, in pixels; 0: the table's default
};

// One row: a person (or a day, a subtotal ...).
struct PeriodRow {
    PeriodRow() = default;
    PeriodRow(qint64 key, const QString &label) : key(key), label(label) {}

    qint64 key = 0;      // what it stands for (a person's `Code personnel`)
    QString label;       // the text of the label column ("DUPONT Marie")
    QString toolTip;     // over the label; empty: the label
    bool readOnly = false; // the user may only read the row (right "Lecture" on the person's category)
    bool hidden = false;
    bool bold = false;
    std::optional<Colour> labelBackground;
};

// What a cell shows.
struct CellLook {
    CellLook() = default;
    explicit CellLook(const QString &text, std::optional<Colour> background = std::nullopt, const QString &toolTip = QString())
        : text(text), background(background), toolTip(toolTip)
    {
    }

    QString text;
    std::optional<Colour> background; // none: the column's shade, or white
    std::optional<Colour> foreground; // none: black or white, whichever reads better
    QString toolTip;                  // also the status text; empty: none
    bool bold = false;
    bool centred = false;
    bool operator==(const CellLook &) const = default;
};

size_t qHash(const CellLook &look, size_t seed = 0);

// A cell as a view gives it: its look and what it stands for.
struct PeriodCell : CellLook {
    PeriodCell() = default;
    explicit PeriodCell(const CellLook &look, qint64 value = 0) : CellLook(look), value(value) {}

    qint64 value = 0;
};

// A run of columns shown as one cell.
struct ColumnRun {
    int first = 0;
    int last = 0;
    int length() const { return last - first + 1; }
};

class PeriodTable {
public:
    PeriodTable();

    // Printed above the table (page header) and above the exported sheet.
    QString title;
    // The label column's header text ("Personnel").
    QString corner;
    // Sizes on screen, in pixels.
    int labelWidth = 180;
    int columnWidth = 18;
    int rowHeight = 18;
    // Body cells of a row with the same look and a text show as one.
    bool mergeEqualCells = false;
    // On screen, the period columns widen to fill the width the widget has
    // (never narrower than their own width).
    bool stretchColumns = false;

    // ---- header rows
    void setHeaderRowCount(int count);
    int headerRowCount() const { return m_headerRows; }
    // Equal neighbours of a header row show as one (on by default).
    void setHeaderRowMerged(int headerRow, bool merged);
    bool headerRowMerged(int headerRow) const;
    QString headerText(int headerRow, int column) const;
    // The run of the header row that holds the column.
    ColumnRun headerRun(int headerRow, int column) const;
    // Every run of a header row, in order (runs of one column included).
    QList<ColumnRun> headerRuns(int headerRow) const;

    // ---- columns and rows (cells of new rows and columns are empty)
    int addColumn(const PeriodColumn &column);
    void setColumns(QVector<PeriodColumn> columns);
    int columnCount() const { return int(m_columns.size()); }
    const PeriodColumn &column(int column) const { return m_columns[column]; }
    PeriodColumn &column(int column);
    // The column of a period starting on `date`, or -1.
    int columnOf(const QDate &date) const;
    // The column whose period holds `date` (the last column starting on or
    // before it, among the dated columns in order), or -1.
    int columnHolding(const QDate &date) const;
    int columnWidthOf(int column) const;

    int addRow(const PeriodRow &row);
    int rowCount() const { return int(m_rows.size()); }
    const PeriodRow &row(int row) const { return m_rows[std::size_t(row)]; }
    PeriodRow &row(int row) { return m_rows[std::size_t(row)]; }
    // The first row standing for `key`, or -1.
    int rowOf(qint64 key) const;
    int visibleRowCount() const;

    // ---- cells
    // The id of a look (the same id for equal looks). Id 0 is the empty cell.
    int lookId(const CellLook &look);
    const CellLook &lookOf(int id) const { return m_looks[std::size_t(id)]; }
    int lookCount() const { return int(m_looks.size()); }

    void setLook(int row, int column, int lookId);
    void setCell(int row, int column, const PeriodCell &cell);
    void setValue(int row, int column, qint64 value);
    // Empties every cell of a row.
    void clearRow(int row);

    int lookIdAt(int row, int column) const { return int(m_cells[index(row, column)]); }
    const CellLook &look(int row, int column) const { return m_looks[m_cells[index(row, column)]]; }
    qint64 value(int row, int column) const;
    PeriodCell cell(int row, int column) const;
    bool isEmpty(int row, int column) const { return m_cells[index(row, column)] == 0; }
    // The background a cell is painted with: its own, else its column's
    // shade, else white.
    Colour background(int row, int column) const;

    // The run of body cells the cell belongs to (itself alone unless
    // mergeEqualCells joins it to its neighbours).
    ColumnRun cellRun(int row, int column) const;
    // Every run of more than one cell of a row.
    QList<ColumnRun> cellRuns(int row) const;

    // The tooltip and status text of a cell: its look's tooltip.
    QString toolTip(int row, int column) const { return look(row, column).toolTip; }

private:
    std::size_t index(int row, int column) const { return std::size_t(row) * std::size_t(m_columns.size()) + std::size_t(column); }
    void resizeCells(int oldColumns);
    void invalidateRuns(int row) const;

    int m_headerRows = 1;
    QList<bool> m_headerMerged;
    QVector<PeriodColumn> m_columns;
    std::vector<PeriodRow> m_rows;
    std::vector<CellLook> m_looks;
    QHash<CellLook, int> m_lookIndex;
    std::vector<quint32> m_cells;           // look id per cell, row-major
    std::vector<qint64> m_values;           // empty until a value is set
    mutable std::optional<QHash<qint64, int>> m_dateIndex; // column by the julian day of its date
    // Runs of merged cells per row, computed on demand.
    mutable std::vector<std::optional<QList<ColumnRun>>> m_runs;
};

// A colour of the table as a plain colour: the desktop theme's colours
// (top bit set) become the greys a workbook or a page can show.
Colour plainColour(Colour colour);

// The table as a worksheet: the header rows over the columns (their runs
// merged), the label column, every visible row with its cells, colours and
// merged runs. Column widths follow the screen's.
GridSheet periodTableSheet(const PeriodTable &table, const QString &name);

} // namespace calvenor
