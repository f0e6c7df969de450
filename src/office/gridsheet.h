// Grids written to a spreadsheet workbook (.xlsx): what a grid view shows,
// cell by cell, with its colours, bold texts and merged blocks. Every grid
// view that exports (weekly grids, permanence days, counts, the daily
// timetable) describes its content as a GridSheet and hands it here.
#pragma once

#include "store/palette.h"

#include <QList>
#include <QString>
#include <QVector>

#include <optional>

namespace calvenor {

struct SheetCell {
    QString text;
    std::optional<Colour> background; // database colours: blue * 65536 + green * 256 + red
    std::optional<Colour> foreground;
    bool bold = false;
    bool centred = false;
    bool border = true;
    // A number written as such (the text is then ignored), shown with
    // `numberFormat` ("0.00"), so that the workbook can add it up.
    std::optional<double> number;
    QString numberFormat = QStringLiteral("0.00");
};

struct SheetMerge {
    int row = 0;
    int column = 0;
    int lastRow = 0;
    int lastColumn = 0;
};

struct GridSheet {
    QString name;    // the worksheet's tab (cut to what the format allows)
    QString title;   // a bold line above the grid; empty for none
    int rows = 0;
    int columns = 0;
    QVector<SheetCell> cells; // row-major, rows x columns
    QList<SheetMerge> merges; // non-overlapping
    QVector<double> columnWidths; // in characters; empty: the default width

    GridSheet() = default;
    GridSheet(int rowCount, int columnCount);
    SheetCell &at(int row, int column) { return cells[row * columns + column]; }
    const SheetCell &at(int row, int column) const { return cells[row * columns + column]; }
};

// Writes the sheets into a new workbook at `path` (replacing a file there).
// Throws StoreError FileError when the file cannot be written.
void writeXlsx(const QString &path, const QList<GridSheet> &sheets);

} // namespace calvenor
