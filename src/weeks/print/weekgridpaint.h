// The weekly grid drawn on paper: a header row of hours over their quarters,
// one row per day with the activities as coloured blocks (their comment
// inside), the day totals on the right and a last row "Total de la semaine".
// Vectors at the device's own resolution: the same drawing serves the print
// preview, the printer and PDF files, with or without a display.
#pragma once

#include "weeks/weekgrid.h"

#include <QColor>
#include <QFont>
#include <QList>
#include <QRectF>

#include <functional>

class QPainter;

namespace calvenor::weeks {

struct WeekGridPaint {
    const WeekGrid *grid = nullptr;
    QList<int> rows = {1, 2, 3, 4, 5, 6, 7}; // the grid rows drawn, in order
    QString weekTotal;                        // the text of the last row
    double dpmm = 1;                          // device pixels per millimetre
    QFont gridFont;                           // hours, comments
    QFont boldFont;                           // day names, totals
    std::function<QColor(quint32)> colour;    // database colour -> paper colour

    // The height of the grid in device pixels.
    double height() const;
};

// Draws the grid with its top-left corner at `topLeft`, `width` wide.
void paintWeekGrid(QPainter &painter, const WeekGridPaint &grid, const QPointF &topLeft, double width);

// Black or white, whichever reads better on the background.
QColor inkOn(const QColor &background);

} // namespace calvenor::weeks
