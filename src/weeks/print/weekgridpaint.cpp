/*
 * Draws the weekly grid as vectors in device pixels, converting millimetres through dpmm.
 * GridPainter lays out a 22 mm label column, a 14 mm total column and equal quarter columns
 * between them. It then paints, top to bottom, a header row, one row per entry of rows with its
 * blocks and day total, and a week-total row. paintWeekGrid saves and restores the painter around
 * this, so pen, brush and font changes stay local. WeekGridPaint::height repeats the row heights
 * used by paint, so the two must change together.
 */
#include "weeks/print/weekgridpaint.h"

#include "store/timevalues.h"

#include <QCoreApplication>
#include <QPainter>

namespace calvenor::weeks {

namespace {

const QColor kHeaderBackground(0xE4, 0xE4, 0xE4);

class GridPainter {
public:
    // The quarter width is what the label and total columns leave of the width, shared by n
    // columns; qMax(1, n) avoids a division by zero for an axis without quarters. Example: width
    // 1800 at dpmm 10 with n 48 gives (1800 - 220 - 140) / 48 = 30 pixels a quarter.
    GridPainter(QPainter &p, const WeekGridPaint &g, const QPointF &topLeft, double width) : m_p(p), m_g(g), m_origin(topLeft), m_width(width)
    {
        const int n = g.grid->axis().quarterColumns();
        m_label = mm(22);
        m_total = mm(14);
        m_quarter = (m_width - m_label - m_total) / qMax(1, n);
    }

    void paint()
    {
        const WeekGrid &grid = *m_g.grid;
        const GridAxis &axis = grid.axis();
        const int n = axis.quarterColumns();
        double y = m_origin.y();
        // Left edge of the total column; cells there run to right(), which is m_total wide when n
        // is at least 1.
        const double totalX = x(n + 1);
        // These heights (6, 11 and 7 mm) are the ones height() adds up.
        const double headerRow = mm(6), dayRow = mm(11), totalRow = mm(7);

        // Header row: the hours over their four quarters.
        cell(QRectF(x(0), y, m_label, headerRow), QString(), m_g.gridFont, 0, kHeaderBackground);
        const QStringList hours = axis.hourLabels();
        for (int h = 0; h < hours.size(); ++h) {
            // Hour h covers quarter columns 1 + 4h to 4 + 4h (hour 2: columns 9 to 12); last is
            // clipped at n so a partial last hour never spills into the total column.
            const int first = 1 + 4 * h;
            const int last = qMin(first + 3, n);
            cell(QRectF(x(first), y, x(last + 1) - x(first), headerRow), hours.at(h), m_g.gridFont, Qt::AlignCenter, kHeaderBackground);
        }
        cell(QRectF(totalX, y, right() - totalX, headerRow), QString(), m_g.gridFont, 0, kHeaderBackground);
        y += headerRow;

        // Only the rows listed are drawn, in the order of the list; a row listed twice is drawn
        // twice.
        for (int row : m_g.rows) {
            const int weekday = axis.weekdayOfRow(row);
            // A weekday outside 1..7 leaves the label cell empty.
            const QString dayName = weekday >= 1 && weekday <= 7 ? dayNames().at(weekday - 1) : QString();
            cell(QRectF(x(0), y, m_label, dayRow), dayName, m_g.boldFont, Qt::AlignCenter, kHeaderBackground);
            // Free quarters: thin cells, darker at each hour.
            for (int c = 1; c <= n; ++c)
                cell(QRectF(x(c), y, m_quarter, dayRow), QString(), m_g.gridFont, 0, QColor(Qt::white));
            // Hour lines go on columns 1, 5, 9 and so on, drawn after the white quarter cells so
            // they sit on top of their thin borders.
            thinPen(QColor(0x30, 0x30, 0x30));
            for (int c = 1; c <= n; c += 4)
                m_p.drawLine(QPointF(x(c), y), QPointF(x(c), y + dayRow));
            // Activity blocks.
            for (const GridBlock &b : grid.blocks(row)) {
                // The block's first cell supplies the colour, text and overlap flag for the whole
                // block.
                const GridCell &g = grid.cell(row, b.first);
                // Without a colour function every block is white.
                const QColor fill = m_g.colour ? m_g.colour(g.colour) : QColor(Qt::white);
                // The block runs from the left edge of its first column to the left edge of the
                // column after its last.
                const QRectF r(x(b.first), y, x(b.last + 1) - x(b.first), dayRow);
                m_p.fillRect(r, fill);
                // Overlapping activities keep their fill with a diagonal hatching over it.
                if (g.overlap)
                    m_p.fillRect(r, QBrush(QColor(0x80, 0x80, 0x80), Qt::BDiagPattern));
                // The border is drawn after the fill and hatching so it stays visible over both.
                QPen pen(Qt::black);
                pen.setWidthF(mm(0.25));
                m_p.setPen(pen);
                m_p.setBrush(Qt::NoBrush);
                m_p.drawRect(r);
                m_p.setFont(m_g.gridFont);
                // The text ink follows the block's fill, so dark sectors get white text.
                m_p.setPen(inkOn(fill));
                m_p.drawText(r.adjusted(mm(0.6), mm(0.4), -mm(0.6), -mm(0.4)), Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap,
                             g.text.trimmed());
            }
            // The day total is drawn after the blocks, in the column past the last quarter.
            cell(QRectF(totalX, y, right() - totalX, dayRow), grid.dayTotalText(row), m_g.boldFont, Qt::AlignCenter, QColor(Qt::white));
            y += dayRow;
        }
        // The week total.
        cell(QRectF(x(0), y, totalX - x(0), totalRow), QCoreApplication::translate("WeekPrint", "Total de la semaine"), m_g.boldFont,
             Qt::AlignRight | Qt::AlignVCenter, kHeaderBackground);
        cell(QRectF(totalX, y, right() - totalX, totalRow), m_g.weekTotal, m_g.boldFont, Qt::AlignCenter, QColor(Qt::white));
    }

private:
    // Millimetres to device pixels, so the same layout serves screen, printer and PDF.
    double mm(double v) const { return v * m_g.dpmm; }
    double right() const { return m_origin.x() + m_width; }
    // Left edge of a grid column (0 = label, 1..n quarters, n + 1 total).
    double x(int column) const
    {
        // Column 0, and anything below it, is the left edge of the grid.
        if (column <= 0)
            return m_origin.x();
        // Example: column 5 starts after the label and four quarters.
        return m_origin.x() + m_label + (column - 1) * m_quarter;
    }

    // Default thin grey pen, 0.15 mm wide, used for cell borders.
    void thinPen(const QColor &c = QColor(0x60, 0x60, 0x60))
    {
        QPen pen(c);
        pen.setWidthF(mm(0.15));
        m_p.setPen(pen);
    }

    // Fills when the background is valid, always draws the border, and writes black text inset by
    // 0.8 mm only when there is text.
    void cell(const QRectF &r, const QString &text, const QFont &font, int align, const QColor &background)
    {
        if (background.isValid())
            m_p.fillRect(r, background);
        thinPen();
        m_p.setBrush(Qt::NoBrush);
        m_p.drawRect(r);
        if (!text.isEmpty()) {
            m_p.setFont(font);
            m_p.setPen(Qt::black);
            m_p.drawText(r.adjusted(mm(0.8), mm(0.4), -mm(0.8), -mm(0.4)), align, text);
        }
    }

    QPainter &m_p;
    const WeekGridPaint &m_g;
    QPointF m_origin;
    double m_width;
    double m_label = 0, m_total = 0, m_quarter = 0;
};

} // namespace

double WeekGridPaint::height() const
{
    // Same row heights as paint(): with 7 rows at dpmm 10, (6 + 77 + 7) * 10 = 900 pixels.
    return dpmm * (6 + 11 * rows.size() + 7);
}

void paintWeekGrid(QPainter &painter, const WeekGridPaint &grid, const QPointF &topLeft, double width)
{
    // Without a grid nothing is drawn.
    if (!grid.grid)
        return;
    // GridPainter changes pen, brush and font freely; restore() gives the caller back its painter
    // state.
    painter.save();
    GridPainter(painter, grid, topLeft, width).paint();
    painter.restore();
}

QColor inkOn(const QColor &background)
{
    // Integer weighted sum of the channels: pure red (255, 0, 0) gives 76, below 110, so white
    // ink; yellow (255, 255, 0) gives 225, so black ink.
    const int luminance = (299 * background.red() + 587 * background.green() + 114 * background.blue()) / 1000;
    return luminance < 110 ? QColor(Qt::white) : QColor(Qt::black);
}

} // namespace calvenor::weeks
