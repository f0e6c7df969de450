/*
 * Turns a computed weekly grid into a nine-row sheet for the workbook writer. Row 0 holds the hour
 * headers, rows 1 to 7 the days, and row 8 the week total. Column 0 holds the labels, columns 1 to
 * n the quarter hours of the axis, and the axis's total column the totals. Cell text, colours and
 * block spans are copied from the grid, and each block that spans several quarters becomes a
 * merge.
 */
#include "weeks/gridexport.h"

#include "store/timevalues.h"

namespace calvenor::weeks {

GridSheet weekGridSheet(const WeekGrid &grid, const QString &name, const QString &title)
{
    const GridAxis &axis = grid.axis();
    // Number of quarter-hour columns; they sit at 1..n, after the label column.
    const int n = axis.quarterColumns();
    // Header, seven days, the week total.
    GridSheet sheet(9, axis.columnCount());
    sheet.name = name;
    sheet.title = title;
    const Colour headerColour = 0xE0E0E0u;
    sheet.columnWidths = QVector<double>(sheet.columns, 2.2);
    sheet.columnWidths[0] = 5;
    sheet.columnWidths[axis.totalColumn()] = 8;

    // Header: each hour over its four quarter columns.
    for (int c = 0; c < sheet.columns; ++c) {
        sheet.at(0, c).background = headerColour;
        sheet.at(0, c).centred = true;
    }
    const QStringList hours = axis.hourLabels();
    for (int h = 0; h < hours.size(); ++h) {
        // Hour h starts at column 1 + 4h, so the third hour (h = 2) covers columns 9 to 12.
        const int first = 1 + 4 * h;
        // A last hour cut short by the axis is clamped to column n, and a one-column hour gets no
        // merge.
        const int last = qMin(first + 3, n);
        sheet.at(0, first).text = hours.at(h);
        if (last > first)
            sheet.merges.append({0, first, 0, last});
    }
    sheet.at(0, axis.totalColumn()).text = QStringLiteral("Total");

    for (int row = 1; row <= 7; ++row) {
        SheetCell &label = sheet.at(row, 0);
        label.text = axis.dayLabel(row);
        label.background = headerColour;
        label.centred = true;
        for (int c = 1; c <= n; ++c) {
            const GridCell &g = grid.cell(row, c);
            SheetCell &s = sheet.at(row, c);
            // A free quarter stays blank, keeping the sheet's default background.
            if (g.isFree())
                continue;
            s.text = g.text;
            s.background = g.colour;
            // Overlapping activities are written in white so they stand out on their colour.
            if (g.overlap)
                s.foreground = white;
        }
        for (const GridBlock &b : grid.blocks(row))
            if (b.last > b.first)
                sheet.merges.append({row, b.first, row, b.last});
        SheetCell &total = sheet.at(row, axis.totalColumn());
        total.text = grid.dayTotalText(row);
        total.bold = true;
        total.centred = true;
    }
    SheetCell &weekLabel = sheet.at(8, 0);
    weekLabel.text = QStringLiteral("Total de la semaine");
    weekLabel.bold = true;
    // The week label spans the label column and every quarter column, leaving only the total
    // column beside it.
    sheet.merges.append({8, 0, 8, n});
    SheetCell &weekTotal = sheet.at(8, axis.totalColumn());
    weekTotal.text = Decimal_to_heure(grid.weekTotal());
    weekTotal.bold = true;
    weekTotal.centred = true;
    return sheet;
}

} // namespace calvenor::weeks
