// The annual planning on one landscape page: the title, the calendar grid
// (one row per month, one column per day, merged weeks, on-call corners),
// the legend, the hour count on the left and the signature boxes on the
// right. Drawn as vectors at the device's resolution, no picture in between.
#include "reports/print/pagecanvas.h"
#include "reports/print/reportprint.h"

#include <QFontMetricsF>
#include <QPagedPaintDevice>
#include <QPainter>

namespace calvenor::reports {

namespace {

// Fill for the corner cell, the day-number cells and the month-label cells.
const QColor kHeaderBackground(0xE4, 0xE4, 0xE4);

// Chooses white or black ink from the weighted brightness of the fill. Pure blue (0,0,255) gives
// 114·255/1000 = 29, which is under 110, so the ink is white. Yellow (255,255,0) gives 225, so the
// ink is black.
QColor inkOn(const QColor &background)
{
    const int luminance = (299 * background.red() + 587 * background.green() + 114 * background.blue()) / 1000;
    return luminance < 110 ? QColor(Qt::white) : QColor(Qt::black);
}

// Draws the whole planning top to bottom on a single page. The grid's row height comes from
// whatever space the title, legend, count block and day header leave above the footer.
class PlanningPainter {
public:
    PlanningPainter(const PlanningReport &r, PageCanvas &c) : m_r(r), m_c(c)
    {
        m_titleFont = c.font(12, true);
        m_headerFont = c.font(7, true);
        m_cellFont = c.font(5.5);
        m_textFont = c.font(7.5);
        m_boldFont = c.font(7.5, true);
    }

    void paint()
    {
        QPainter *p = m_c.painter();
        // Without a painter, nothing is drawn and newPage is never called, so the counting run
        // ends on page 1.
        if (!p)
            return; // one page, nothing to measure
        const staff::PlanningLayout &layout = m_r.layout;
        const double width = m_c.width();
        double y = 0;
        // The title, on as many lines as it needs.
        const double titleLine = m_c.lineHeight(m_titleFont);
        p->setPen(Qt::black);
        for (const QString &l : m_c.wrap(m_r.title, m_titleFont, width)) {
            m_c.drawLine(l, m_titleFont, QRectF(0, y, width, titleLine), Qt::AlignLeft | Qt::AlignVCenter);
            y += titleLine;
        }
        y += m_c.mm(2);

        // What the legend and the count take below the grid.
        const double legendLine = m_c.mm(4.5);
        const double countLine = m_c.mm(4);
        const int countLines = countLinesNeeded();
        // The count block takes at least 26 mm even with few lines, because the signature boxes
        // beside it share its height.
        const double countHeight = qMax(countLines * countLine, m_c.mm(26));
        // legendLines must wrap exactly like the drawing loop below, or the reserved height will
        // not match what is drawn.
        const double legendHeight = legendLines(width) * legendLine;
        const double headerRow = m_c.mm(4.5);
        const int months = qMax(1, layout.months());
        // This is the height left for the month rows after the legend, the count, the day header
        // row and 6 mm of gaps.
        const double room = m_c.bodyBottom() - y - legendHeight - countHeight - headerRow - m_c.mm(6);
        // The room is shared by at least 12 rows, and each row is held between 3 and 10 mm. For
        // example, 150 mm for 12 months gives 12.5 mm, which is cut to 10 mm. A layout with fewer
        // months still gets rows of a twelfth.
        const double row = qBound(m_c.mm(3), room / qMax(12, months), m_c.mm(10));
        // The width is 33 units: two for the month label column and one for each of the 31 days.
        const double unit = width / 33.0;
        const double label = 2 * unit;
        // Day 1 starts right after the label, and day 31 ends at the page width: 2 + 30 + 1 = 33
        // units.
        auto x = [&](int day) { return label + (day - 1) * unit; };

        // The day numbers.
        cell(*p, QRectF(0, y, label, headerRow), QString(), m_headerFont, kHeaderBackground, Qt::black);
        for (int d = 1; d <= 31; ++d)
            cell(*p, QRectF(x(d), y, unit, headerRow), QString::number(d), m_headerFont, kHeaderBackground, Qt::black);
        y += headerRow;

        for (int r = 0; r < layout.months(); ++r) {
            const double top = y + r * row;
            cell(*p, QRectF(0, top, label, row), layout.monthAbbreviation(r) + QLatin1Char(' ') + QString::number(layout.monthOf(r).year()),
                 m_headerFont, kHeaderBackground, Qt::black);
            for (int d = 1; d <= 31;) {
                // A span under 1 is taken as 1, so d always moves forward. A merged week covers
                // span days with one cell and one text.
                const int span = qMax(1, layout.span(r, d));
                const staff::PlanningCell &c = layout.cell(r, d);
                const QColor fill = printColour(c.colour);
                cell(*p, QRectF(x(d), top, span * unit, row), staff::displayText(c), m_cellFont, fill, inkOn(fill));
                // On-call corners are drawn for each day, even inside a merged cell.
                for (int k = 0; k < span; ++k)
                    if (layout.cell(r, d + k).onCall)
                        onCallMark(*p, QRectF(x(d + k), top, unit, row));
                d += span;
            }
        }
        y += layout.months() * row + m_c.mm(2);

        // The legend, on as many lines as it takes.
        p->setFont(m_cellFont);
        const double swatch = m_c.mm(3.2);
        double lx = 0;
        for (const staff::LegendEntry &e : staff::legendEntries(m_r.settings, m_r.showElapsed)) {
            const double w = legendWidth(e);
            // An entry moves to a new line when it would pass the width, unless it already starts
            // a line. A single entry wider than the width then overruns on its own line.
            if (lx > 0 && lx + w > width) {
                lx = 0;
                y += legendLine;
            }
            p->setPen(QPen(Qt::black, 0));
            p->setBrush(printColour(e.colour));
            // The swatch is centred vertically in its legend line.
            p->drawRect(QRectF(lx, y + (legendLine - swatch) / 2, swatch, swatch));
            p->setPen(Qt::black);
            m_c.drawLine(e.caption, m_cellFont, QRectF(lx + swatch + m_c.mm(1), y, w, legendLine), Qt::AlignLeft | Qt::AlignVCenter);
            lx += w;
        }
        y += legendLine + m_c.mm(2);

        countBlock(*p, QRectF(0, y, width * 0.5, countHeight), countLine);
        signatureBlock(*p, QRectF(width * 0.53, y, width * 0.47, countHeight));
    }

private:
    double legendWidth(const staff::LegendEntry &e) const
    {
        // Swatch, a 1 mm gap, the caption, then 4 mm before the next entry.
        return m_c.mm(3.2) + m_c.mm(1) + m_c.textWidth(e.caption, m_cellFont) + m_c.mm(4);
    }

    int legendLines(double width) const
    {
        int lines = 1;
        double lx = 0;
        for (const staff::LegendEntry &e : staff::legendEntries(m_r.settings, m_r.showElapsed)) {
            const double w = legendWidth(e);
            if (lx > 0 && lx + w > width) {
                lx = 0;
                ++lines;
            }
            lx += w;
        }
        return lines;
    }

    struct CountLines {
        QList<QPair<QString, QString>> values;
        QStringList days;
    };

    CountLines countLines() const
    {
        const staff::HourCountLabels &l = m_r.labels;
        CountLines c;
        // The order of this list sets the order in which the lines are printed.
        for (const staff::CountLine *line : {&l.dus, &l.eleve, &l.sansEleve, &l.feries, &l.libre, &l.total}) {
            // A free adjustment without label nor hours says nothing.
            const bool empty = line == &l.libre && line->caption.trimmed().isEmpty() && line->value == QLatin1String("00:00");
            if (line->visible && !empty)
                c.values << qMakePair(line->caption.trimmed(), line->value);
        }
        // The difference becomes a caption with no value, which countBlock sets in bold.
        if (l.showDifference)
            c.values << qMakePair(l.difference, QString());
        if (m_r.printsRttDays && !l.joursRtt.isEmpty())
            c.days << QStringLiteral("- ") + l.joursRtt;
        if (!l.joursVacance.isEmpty())
            c.days << QStringLiteral("- ") + l.joursVacance;
        if (!l.joursPermanence.isEmpty())
            c.days << QStringLiteral("- ") + l.joursPermanence;
        if (l.showEstimate)
            c.days << QStringLiteral("- ") + l.estimate;
        return c;
    }

    int countLinesNeeded() const
    {
        const CountLines c = countLines();
        // One line per value and one per day note; countBlock gives each of them countLine of
        // height.
        return int(c.values.size() + c.days.size());
    }

    void countBlock(QPainter &p, const QRectF &area, double line)
    {
        const CountLines c = countLines();
        double y = area.top();
        p.setPen(Qt::black);
        for (const auto &[caption, value] : c.values) {
            const QFont &captionFont = value.isEmpty() ? m_boldFont : m_textFont;
            // Captions take the left 78% of the width, and values sit right-aligned in the
            // remaining 22%.
            m_c.drawLine(caption, captionFont, QRectF(area.left(), y, area.width() * 0.78, line), Qt::AlignLeft | Qt::AlignVCenter);
            m_c.drawLine(value, m_boldFont, QRectF(area.left() + area.width() * 0.78, y, area.width() * 0.22, line),
                         Qt::AlignRight | Qt::AlignVCenter);
            y += line;
        }
        for (const QString &d : c.days) {
            m_c.drawLine(d, m_textFont, QRectF(area.left(), y, area.width(), line), Qt::AlignLeft | Qt::AlignVCenter);
            y += line;
        }
    }

    void signatureBlock(QPainter &p, const QRectF &area)
    {
        // n is at least one so that an empty signature list causes no division by zero; in that
        // case the loop draws nothing.
        const int n = qMax(1, int(m_r.signatures.size()));
        const double w = area.width() / n;
        p.setPen(Qt::black);
        const double lh = m_c.lineHeight(m_textFont);
        for (int i = 0; i < m_r.signatures.size(); ++i) {
            double y = area.top();
            // Each caption wraps within its column, less 1 mm on each side.
            for (const QString &l : m_c.wrap(m_r.signatures.at(i), m_textFont, w - m_c.mm(2))) {
                m_c.drawLine(l, m_textFont, QRectF(area.left() + i * w + m_c.mm(1), y, w - m_c.mm(2), lh), Qt::AlignLeft | Qt::AlignVCenter);
                y += lh;
            }
        }
    }

    void cell(QPainter &p, const QRectF &r, const QString &text, const QFont &font, const QColor &fill, const QColor &ink)
    {
        // A zero pen width draws a cosmetic hairline, one device pixel wide.
        p.setPen(QPen(QColor(0x60, 0x60, 0x60), 0));
        p.setBrush(fill);
        p.drawRect(r);
        // An empty cell keeps only its border and fill.
        if (text.isEmpty())
            return;
        p.setPen(ink);
        // The text gets 0.4 mm of padding on each side.
        const QRectF inner = r.adjusted(m_c.mm(0.4), 0, -m_c.mm(0.4), 0);
        // A day's short text ("CA", "Rtt") in its cell; a merged week's
        // template name over its days: elided only when a day is too narrow
        // for the word, the tooltip of the screen having no paper equivalent.
        const QFontMetricsF fm(font, &m_c.device());
        m_c.drawLine(fm.elidedText(text, Qt::ElideRight, inner.width()), font, inner, Qt::AlignCenter);
    }

    void onCallMark(QPainter &p, const QRectF &r)
    {
        // The mark is a triangle in the top-right corner, each leg a third of the cell's smaller
        // side.
        const double side = qMin(r.width(), r.height()) / 3;
        QPolygonF corner;
        corner << QPointF(r.right() - side, r.top()) << r.topRight() << QPointF(r.right(), r.top() + side);
        p.setPen(Qt::NoPen);
        // The triangle is filled with the on-call colour from the settings and has no outline.
        p.setBrush(printColour(m_r.settings.couleur_astreinte));
        p.drawPolygon(corner);
    }

    const PlanningReport &m_r;
    PageCanvas &m_c;
    QFont m_titleFont, m_headerFont, m_cellFont, m_textFont, m_boldFont;
};

} // namespace

void paintPlanningReport(const PlanningReport &report, PageCanvas &canvas)
{
    PlanningPainter(report, canvas).paint();
}

} // namespace calvenor::reports
