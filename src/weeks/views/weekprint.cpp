/*
 * Lays out and draws a printed week on any QPrinter. WeekPages does all the layout in its
 * constructor: it measures the page once, sizes the grid columns from the page width, builds the
 * detailed listing and gives each listing row a page and a position. paint() then walks those
 * pages. printWeek wraps this in one QPainter session and returns the page count. saveWeekPdf and
 * the preview both draw through printWeek, so paper, preview and PDF share one drawing, in logical
 * units that paint() scales by the zoom factor.
 */
#include "weeks/views/weekprint.h"

#include "widgets/printpreview.h"
#include "store/timevalues.h"
#include "store/errors.h"
#include "weeks/print/weekgridpaint.h"
#include "widgets/colours.h"

#include <QAction>
#include <QComboBox>
#include <QLineEdit>
#include <QCoreApplication>
#include <QFileDialog>
#include <QFileInfo>
#include <QFontMetricsF>
#include <QPageLayout>
#include <QPainter>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QTimer>
#include <QToolBar>

namespace calvenor::weeks {

namespace {

// Looks up the text in the "WeekPrint" translation context; QCoreApplication::translate returns
// the source text when no translation is loaded.
QString trp(const char *text)
{
    return QCoreApplication::translate("WeekPrint", text);
}


// One row of the detailed listing placed on a page.
struct PlacedRow {
    int page = 0;
    double y = 0;
    double height = 0;
    // Position of the row in m_listing, so painting can fetch its content.
    int index = 0;
};

class WeekPages {
public:
    // Layout needs only the printer's font metrics and page size, so pageCount() is known before
    // any painting starts.
    WeekPages(const WeekPrintJob &job, QPrinter *printer) : m_job(job), m_printer(printer)
    {
        // The zoom is a percentage with a floor of 10: 50 gives 0.5, and 5 is raised to 0.1.
        m_zoom = qMax(10, job.zoom) / 100.0;
        const QRectF page = printer->pageLayout().paintRectPixels(printer->resolution());
        // Dividing by the zoom widens the logical page, and paint() scales it back down. At 0.5
        // the layout works on twice the device width, so a size from mm(22) prints as 11 mm.
        m_width = page.width() / m_zoom;
        m_height = page.height() / m_zoom;
        m_unit = printer->resolution() / 25.4; // device pixels per millimetre

        m_headerFont = QFont(QStringLiteral("Arial"), 12, QFont::Bold);
        m_titleFont = QFont(QStringLiteral("Arial"), 9);
        m_titleFont.setItalic(true);
        m_footerFont = QFont(QStringLiteral("Verdana"), 8);
        m_gridFont = QFont(QStringLiteral("Arial"), 7);
        m_boldFont = m_gridFont;
        m_boldFont.setBold(true);
        m_listFont = QFont(QStringLiteral("Arial"), 8);
        for (QFont *f : {&m_headerFont, &m_titleFont, &m_footerFont, &m_gridFont, &m_boldFont, &m_listFont})
            f->setStyleHint(QFont::SansSerif);

        const GridAxis &axis = job.grid.axis();
        m_label = mm(22);
        m_total = mm(14);
        // The quarter columns share the width that the label and total columns leave, so x(n + 1)
        // lands exactly at m_width - m_total.
        m_quarter = (m_width - m_label - m_total) / axis.quarterColumns();
        m_headerRow = mm(6);
        m_dayRow = mm(11);
        m_totalRow = mm(7);

        m_top = lineHeight(m_headerFont) + mm(3);
        m_bottom = m_height - lineHeight(m_footerFont) - mm(3);
        // The title line takes space only when the title has non-blank text, the same test
        // paintHeaderAndFooter uses before drawing it.
        m_gridTop = m_top + (job.title.trimmed().isEmpty() ? 0 : lineHeight(m_titleFont) + mm(2));
        // Without the detailed option the listing stays empty, and paginate() keeps a single page.
        m_listing = job.detailed ? printListing(job.grid.activities(), job.source) : QList<ListingRow>();
        paginate();
    }

    int pageCount() const { return m_pages; }

    void paint(QPainter &p)
    {
        for (int page = 0; page < m_pages; ++page) {
            if (page > 0)
                m_printer->newPage();
            // Each page gets its own save, scale and restore, so the zoom scaling never compounds
            // from one page to the next.
            p.save();
            p.scale(m_zoom, m_zoom);
            paintHeaderAndFooter(p, page);
            if (page == 0)
                paintGrid(p);
            // Every page scans all placed rows; each row carries exactly one page index.
            for (const PlacedRow &row : m_placed)
                if (row.page == page)
                    paintListingRow(p, row);
            p.restore();
        }
    }

private:
    double mm(double v) const { return v * m_unit; }
    double lineHeight(const QFont &f) const { return QFontMetricsF(f, m_printer).height(); }
    double x(int column) const
    {
        // Left edge of a grid column (0 = label, 1..n quarters, n + 1 total).
        if (column <= 0)
            return 0;
        // For c = 1 this is m_label; the total column, n + 1, starts at m_label + n × m_quarter.
        return m_label + (column - 1) * m_quarter;
    }

    // The grid is one header row, seven day rows and the week-total row; on page one the listing
    // starts below this height.
    double gridBottom() const { return m_gridTop + m_headerRow + 7 * m_dayRow + m_totalRow; }

    double rowHeight(const ListingRow &row) const
    {
        const double minimum = mm(5.5);
        // Day headings and day totals always take the fixed minimum height.
        if (row.kind != ListingRow::Kind::Activity)
            return minimum;
        const QFontMetricsF fm(m_listFont, m_printer);
        const int n = m_job.grid.axis().quarterColumns();
        // On a 60-column axis the comment cell spans columns 17 to 55, and the sector cell runs
        // from column 56 to the page edge, matching paintListingRow. Text is measured 2 mm
        // narrower than its cell.
        const double commentWidth = x(n - 4) - x(17) - mm(2);
        const double sectorWidth = m_width - x(n - 4) - mm(2);
        const QRectF c = fm.boundingRect(QRectF(0, 0, commentWidth, 1e6), Qt::TextWordWrap, row.comment);
        const QRectF s = fm.boundingRect(QRectF(0, 0, sectorWidth, 1e6), Qt::TextWordWrap, row.sector);
        // The taller of the two wrapped texts plus 1.6 mm sets the height, never below 5.5 mm.
        return qMax(minimum, qMax(c.height(), s.height()) + mm(1.6));
    }

    void paginate()
    {
        m_pages = 1;
        if (m_listing.isEmpty())
            return;
        // A day's heading never stays alone at the foot of a page.
        std::vector<double> heights;
        std::vector<bool> headings;
        for (const ListingRow &row : m_listing) {
            // heights and headings run parallel to m_listing, so the placeLines result is read
            // back by the same index.
            heights.push_back(rowHeight(row));
            headings.push_back(row.kind == ListingRow::Kind::Day);
        }
        const double first = gridBottom() + mm(5); // a row without borders after the grid
        const std::vector<PlacedLine> placed = placeLines(heights, headings, first, m_top, m_bottom);
        for (int i = 0; i < m_listing.size(); ++i) {
            m_placed.append({placed[std::size_t(i)].page, placed[std::size_t(i)].y, heights[std::size_t(i)], i});
            // The page count is one more than the highest page index any row received.
            m_pages = qMax(m_pages, placed[std::size_t(i)].page + 1);
        }
    }

    void setThinPen(QPainter &p, const QColor &c = QColor(0x60, 0x60, 0x60)) const
    {
        QPen pen(c);
        // The pen width is in logical units, so lines thin out with the zoom like everything else.
        pen.setWidthF(mm(0.15));
        p.setPen(pen);
    }

    void cell(QPainter &p, const QRectF &r, const QString &text, const QFont &font, int align,
              const QColor &background = QColor(), const QColor &foreground = QColor(Qt::black), bool border = true) const
    {
        // A default-constructed QColor is invalid, so callers that pass no background get no fill.
        if (background.isValid())
            p.fillRect(r, background);
        if (border) {
            setThinPen(p);
            p.setBrush(Qt::NoBrush);
            p.drawRect(r);
        }
        // The pen switches from the border grey to the foreground only for the text, which is
        // inset by 0.8 mm at the sides and 0.4 mm at top and bottom.
        if (!text.isEmpty()) {
            p.setFont(font);
            p.setPen(foreground);
            p.drawText(r.adjusted(mm(0.8), mm(0.4), -mm(0.8), -mm(0.4)), align, text);
        }
    }

    void paintHeaderAndFooter(QPainter &p, int page) const
    {
        p.setPen(Qt::black);
        p.setFont(m_headerFont);
        // The header and footer are drawn on every page; the title and grid appear only on page
        // one.
        p.drawText(QRectF(0, 0, m_width, m_top), Qt::AlignHCenter | Qt::AlignTop, m_job.header);
        p.setFont(m_footerFont);
        p.drawText(QRectF(0, m_bottom, m_width, m_height - m_bottom), Qt::AlignHCenter | Qt::AlignBottom,
                   footerText(m_job.footer, page + 1, m_pages, m_job.date));
        if (page == 0 && !m_job.title.trimmed().isEmpty()) {
            p.setFont(m_titleFont);
            p.drawText(QRectF(0, m_top, m_width, m_gridTop - m_top), Qt::AlignLeft | Qt::AlignVCenter, m_job.title);
        }
    }

    void paintGrid(QPainter &p) const
    {
        WeekGridPaint g;
        g.grid = &m_job.grid;
        g.weekTotal = m_job.weekTotal;
        g.dpmm = m_unit;
        g.gridFont = m_gridFont;
        g.boldFont = m_boldFont;
        // The grid painter gets a converter from the stored colour value to QColor rather than
        // colours of its own.
        g.colour = [](quint32 c) { return toQColor(c); };
        paintWeekGrid(p, g, QPointF(0, m_gridTop), m_width);
    }

    void paintListingRow(QPainter &p, const PlacedRow &placed) const
    {
        const ListingRow &row = m_listing.at(placed.index);
        const int n = m_job.grid.axis().quarterColumns();
        const double y = placed.y;
        const double h = placed.height;
        // span(a, b) covers columns a through b inclusive, because it runs to the left edge of
        // column b + 1.
        const auto span = [&](int first, int last) { return QRectF(x(first), y, x(last + 1) - x(first), h); };
        switch (row.kind) {
        case ListingRow::Kind::Day:
            // A day heading is a full-width black band with white bold text.
            cell(p, QRectF(0, y, m_width, h), row.dayName, m_boldFont, Qt::AlignLeft | Qt::AlignVCenter,
                 QColor(Qt::black), QColor(Qt::white));
            break;
        case ListingRow::Kind::DayTotal:
            // The label covers the label column through quarter column 11, and the total sits
            // under columns 12–16 like the durations. The rest of the row is an empty bordered
            // cell.
            cell(p, QRectF(0, y, x(12), h), trp("Total de la journée"), m_boldFont, Qt::AlignRight | Qt::AlignVCenter);
            cell(p, span(12, 16), row.total, m_boldFont, Qt::AlignCenter);
            cell(p, QRectF(x(17), y, m_width - x(17), h), QString(), m_listFont, 0);
            break;
        case ListingRow::Kind::Activity:
            // The start covers the label column and columns 1–5, the end 6–11 and the duration
            // 12–16. The comment runs from 17 to n − 5, and the sector from n − 4 across the total
            // column to the edge.
            cell(p, QRectF(0, y, x(6), h), row.start, m_listFont, Qt::AlignCenter);
            cell(p, span(6, 11), row.end, m_listFont, Qt::AlignCenter);
            cell(p, span(12, 16), row.duration, m_listFont, Qt::AlignCenter);
            cell(p, span(17, n - 5), row.comment, m_listFont, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextWordWrap);
            cell(p, QRectF(x(n - 4), y, m_width - x(n - 4), h), row.sector, m_listFont,
                 Qt::AlignLeft | Qt::AlignVCenter | Qt::TextWordWrap);
            break;
        }
    }

    // Held by reference, so the job must outlive this object, as it does within printWeek.
    const WeekPrintJob &m_job;
    QPrinter *m_printer;
    double m_zoom = 1.0;
    double m_width = 0;
    double m_height = 0;
    double m_unit = 1;
    QFont m_headerFont, m_titleFont, m_footerFont, m_gridFont, m_boldFont, m_listFont;
    double m_label = 0, m_total = 0, m_quarter = 0, m_headerRow = 0, m_dayRow = 0, m_totalRow = 0;
    double m_top = 0, m_bottom = 0, m_gridTop = 0;
    QList<ListingRow> m_listing;
    QList<PlacedRow> m_placed;
    // This is at least 1: an empty listing still yields the grid page.
    int m_pages = 1;
};

} // namespace

void setUpWeekPage(QPrinter &printer)
{
    printer.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Landscape, QMarginsF(10, 10, 10, 10),
                                      QPageLayout::Millimeter));
}

int printWeek(const WeekPrintJob &job, QPrinter *printer)
{
    WeekPages pages(job, printer);
    QPainter painter;
    // When the printer cannot be opened no page is drawn, and 0 reports the failure to callers
    // such as saveWeekPdf.
    if (!painter.begin(printer))
        return 0;
    // Grid lines stay unsmoothed while text is antialiased.
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setRenderHint(QPainter::TextAntialiasing, true);
    pages.paint(painter);
    painter.end();
    return pages.pageCount();
}

int saveWeekPdf(const WeekPrintJob &job, const QString &path)
{
    // The layout derives its sizes from the printer's resolution, so the resolution mode changes
    // device units but not printed sizes.
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(path);
    printer.setDocName(job.header);
    printer.setCreator(QStringLiteral("Calvenor"));
    setUpWeekPage(printer);
    const int pages = printWeek(job, &printer);
    // An unopened painter and a file absent afterwards are both reported as FileError with the
    // path.
    if (pages == 0 || !QFileInfo::exists(path))
        throw StoreError(ErrorCode::FileError, path);
    return pages;
}

void showWeekPrintPreview(const WeekPrintJob &job, QWidget *parent)
{
    // The preview draws at screen resolution; the drawing is vectors, so the
    // printed or saved pages stay sharp.
    QPrinter printer(QPrinter::ScreenResolution);
    setUpWeekPage(printer);
    PreviewDocument document;
    // A blank header falls back to a generic preview title.
    document.title = job.header.trimmed().isEmpty() ? trp("Modèle de semaine") : job.header.trimmed();
    // Both callbacks hold the job by reference, so it must stay alive for as long as the preview
    // can call them.
    document.paint = [&job](QPrinter *p) { printWeek(job, p); };
    document.savePdf = [&job](const QString &path) { saveWeekPdf(job, path); };
    document.procedure = QStringLiteral("Imprimer_Click");
    document.module = QStringLiteral("Detail_semaine");
    showPrintPreview(printer, document, parent);
}

} // namespace calvenor::weeks
