/*
 * Measures and draws report pages on a paged device. The constructor turns the page layout's
 * printable rectangle into pixel sizes at the device's vertical logical resolution. Every
 * measurement goes through QFontMetricsF or QTextLayout on that same device, with or without a
 * painter. Drawing calls do nothing while the painter is null, so a body painter can run a
 * counting pass that only moves the page number forward through begin() and newPage(). begin()
 * must come first: it sets the page to 1 and draws that page's footer, and each newPage() draws
 * the footer of the next page.
 */
#include "reports/print/pagecanvas.h"

#include <QCoreApplication>
#include <QFontMetricsF>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QTextLayout>

namespace calvenor::reports {

namespace {
// Translates every print string under one shared context, whichever class the caller belongs to.
QString tr(const char *text)
{
    return QCoreApplication::translate("calvenor::reports::Print", text);
}
} // namespace

PageCanvas::PageCanvas(QPagedPaintDevice &device, QPainter *painter, const Report &report, int pages)
    : m_device(device), m_painter(painter), m_report(report), m_pages(pages)
{
    // A device that reports no resolution falls back to 72 dpi, which keeps m_dpmm positive. At
    // 600 dpi, m_dpmm is 600 / 25.4, about 23.62 pixels per millimetre.
    const int dpi = device.logicalDpiY() > 0 ? device.logicalDpiY() : 72;
    m_dpmm = dpi / 25.4;
    const QRectF area = device.pageLayout().paintRectPixels(dpi);
    m_width = area.width();
    m_height = area.height();
    // The footer's rule lies 7.5 mm above the page bottom, so a 9 mm reserve keeps the body clear
    // of it. At 600 dpi that reserve is about 212.6 pixels.
    m_bodyBottom = report.hasFooter ? m_height - mm(9) : m_height;
}

QFont PageCanvas::font(double points, bool bold, bool italic) const
{
    QFont f(QStringLiteral("DejaVu Sans"));
    f.setStyleHint(QFont::SansSerif);
    f.setPointSizeF(points);
    f.setBold(bold);
    f.setItalic(italic);
    f.setStyleStrategy(QFont::PreferNoShaping);
    return f;
}

double PageCanvas::lineHeight(const QFont &font) const
{
    return QFontMetricsF(font, &m_device).lineSpacing();
}

double PageCanvas::ascent(const QFont &font) const
{
    return QFontMetricsF(font, &m_device).ascent();
}

double PageCanvas::textWidth(const QString &text, const QFont &font) const
{
    return QFontMetricsF(font, &m_device).horizontalAdvance(text);
}

QStringList PageCanvas::wrap(const QString &text, const QFont &font, double width) const
{
    QStringList lines;
    if (text.isEmpty())
        return lines;
    QString normalised = text;
    // Windows and old Mac line ends become plain line feeds before the split, so each makes
    // exactly one paragraph break. \r\n is replaced first so that it does not count twice.
    normalised.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(QLatin1Char('\r'), QLatin1Char('\n'));
    normalised.replace(QLatin1Char('\t'), QLatin1Char(' '));
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    for (const QString &paragraph : normalised.split(QLatin1Char('\n'))) {
        if (paragraph.isEmpty()) {
            // An empty paragraph keeps a blank line between the others; blank lines at the end are
            // dropped below.
            lines << QString();
            continue;
        }
        QTextLayout layout(paragraph, font, &m_device);
        layout.setTextOption(option);
        layout.beginLayout();
        for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
            // A width under one pixel is raised to one, so the layout always gets a positive
            // width.
            line.setLineWidth(qMax(1.0, width));
            // Each line is cut from the paragraph by its start and length, then trimmed of the
            // spaces at its ends.
            lines << paragraph.mid(line.textStart(), line.textLength()).trimmed();
        }
        layout.endLayout();
    }
    // Trailing empty lines say nothing.
    while (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

void PageCanvas::drawLine(const QString &text, const QFont &font, const QRectF &box, int alignment) const
{
    // Nothing is drawn on the counting run, and an empty text draws nothing either.
    if (!m_painter || text.isEmpty())
        return;
    m_painter->setFont(font);
    // TextSingleLine keeps line feeds from breaking the text, and TextDontClip lets text wider
    // than the box still show.
    m_painter->drawText(box, alignment | Qt::TextSingleLine | Qt::TextDontClip, text);
}

void PageCanvas::begin()
{
    m_page = 1;
    drawFooter();
}

void PageCanvas::newPage()
{
    // On the counting run only the number goes up; the device gets no new page.
    if (m_painter)
        m_device.newPage();
    ++m_page;
    drawFooter();
}

void PageCanvas::drawFooter() const
{
    if (!m_painter || !m_report.hasFooter)
        return;
    QPainter &p = *m_painter;
    p.save();
    const QFont f = font(7.5);
    const double top = m_height - mm(6);
    p.setPen(QPen(QColor(0x80, 0x80, 0x80), mm(0.2)));
    p.drawLine(QPointF(0, top - mm(1.5)), QPointF(m_width, top - mm(1.5)));
    p.setPen(Qt::black);
    const QRectF box(0, top, m_width, mm(5));
    // When the count is not known, the line reads only "Page x".
    const QString pages = m_pages > 0 ? tr("Page %1 de %2").arg(m_page).arg(m_pages) : tr("Page %1").arg(m_page);
    const QString printed = tr("Imprimé le %1").arg(longDateText(m_report.printed));
    // This is the room left of the centred date, less a 3 mm gap. With a 277 mm wide area and a 40
    // mm date, it is (277 − 40) / 2 − 3 = 115.5 mm.
    const double side = (m_width - textWidth(printed, f)) / 2 - mm(3);
    // A label that fits shares the single footer line with the date and the page number.
    if (textWidth(m_report.footer, f) <= side) {
        drawLine(m_report.footer, f, box, Qt::AlignLeft | Qt::AlignVCenter);
    } else {
        // A long label takes a line of its own above the date and the page.
        const double line = lineHeight(f);
        drawLine(m_report.footer, f, QRectF(0, top - mm(0.5), m_width, line), Qt::AlignLeft | Qt::AlignVCenter);
        const QRectF second(0, top - mm(0.5) + line, m_width, line);
        drawLine(printed, f, second, Qt::AlignHCenter | Qt::AlignVCenter);
        drawLine(pages, f, second, Qt::AlignRight | Qt::AlignVCenter);
        p.restore();
        return;
    }
    drawLine(printed, f, box, Qt::AlignHCenter | Qt::AlignVCenter);
    drawLine(pages, f, box, Qt::AlignRight | Qt::AlignVCenter);
    p.restore();
}

} // namespace calvenor::reports
