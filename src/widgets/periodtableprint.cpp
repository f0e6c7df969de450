/*
 * Lays out a PeriodTable on a printer and draws it page by page, and writes it to an xlsx
 * workbook. geometry computes the job's fonts, header, legend and footer heights, row and label
 * sizes clamped from screen pixels, the scaled column widths, and from these the list of page
 * slices: column strips across and row chunks down. printPeriodTable opens a painter, builds that
 * geometry and calls paintPage for each slice. The PDF file and the preview both go through
 * printPeriodTable after setUpPage sets A4 landscape. exportPeriodTable asks for a file name;
 * writePeriodTable writes one sheet and reports a StoreError through ErrorReporter.
 */
#include "widgets/periodtableprint.h"

#include "widgets/periodtableview.h"
#include "widgets/printpreview.h"
#include "store/errors.h"
#include "widgets/colours.h"

#include <QCoreApplication>
#include <QFileDialog>
#include <QFileInfo>
#include <QFontMetricsF>
#include <QPageLayout>
#include <QPainter>
#include <QPrintPreviewDialog>
#include <QPrinter>

#include <vector>

namespace calvenor {

namespace {

// Translations of this file are keyed by the "PeriodTablePrint" context.
QString trp(const char *text)
{
    return QCoreApplication::translate("PeriodTablePrint", text);
}

// The fill of the header rows, and of the label column when a row has no colour of its own.
const QColor kHeaderBackground(0xE4, 0xE4, 0xE4);
// The pen colour of every cell border drawn by box.
const QColor kLine(0x60, 0x60, 0x60);
// A screen pixel on paper, in millimetres (96 pixels to the inch).
constexpr double kPixelMm = 25.4 / 96.0;
// Periods are printed at least this fraction of their screen width before
// the table is cut across pages.
constexpr double kMinimumScale = 0.6;

// The sans-serif style hint guides Qt's font matching when the named family is not installed.
QFont font(const QString &family, double points, bool bold = false)
{
    QFont f(family);
    f.setPointSizeF(points);
    f.setBold(bold);
    f.setStyleHint(QFont::SansSerif);
    return f;
}

// Everything a page needs to know of the job on one printer.
struct Geometry {
    // Device pixels per millimetre; every length below is in printer device pixels, for example
    // about 47.24 per mm at 1200 dpi.
    double mm = 1;
    double width = 0;
    double height = 0;
    double headerHeight = 0;   // the page header line
    double footerHeight = 0;
    double legendHeight = 0;
    double headerRow = 0;      // one header row of the table
    double row = 0;            // one body row
    double label = 0;          // the label column
    std::vector<double> columns; // each period column
    // Indexes of the table rows that are not hidden, in table order; the row numbers of
    // PeriodPageSlice index into this list, not into the table.
    std::vector<int> visibleRows;
    // Ordered strip by strip: every row chunk of the first column strip, then those of the next.
    QList<PeriodPageSlice> pages;
    QFont titleFont, subtitleFont, headerFont, labelFont, cellFont, legendFont, footerFont;

    double tableTop() const { return headerHeight; }
    // This depends on headerRowCount, so geometry sets that field before it calls bodyTop.
    double bodyTop() const { return headerHeight + headerRowCount * headerRow; }
    int headerRowCount = 0;
};

// Wraps the legend greedily. An item's width is the 3.5 mm swatch plus a 1 mm gap (4.5 mm), its
// caption, and 4 mm of spacing, the same advance paintPage uses. A new line starts only when the
// current line is not empty, so an item wider than the page still gets a line of its own. An empty
// legend gives no lines. Example: with 277 mm of width and items 60 mm wide, four items take 240
// mm and a fifth would reach 300, so the lines are (0, 4) and (4, 1).
QList<std::pair<int, int>> legendLines(const QList<LegendItem> &legend, const QFont &f, QPaintDevice *device, double width,
                                        double mm)
{
    // (first item, count) per line.
    QList<std::pair<int, int>> lines;
    const QFontMetricsF fm(f, device);
    double x = 0;
    for (int i = 0; i < legend.size(); ++i) {
        const double w = 4.5 * mm + fm.horizontalAdvance(legend.at(i).caption) + 4 * mm;
        if (lines.isEmpty() || (x > 0 && x + w > width)) {
            lines.append({i, 0});
            x = 0;
        }
        lines.last().second++;
        x += w;
    }
    return lines;
}

Geometry geometry(const PeriodPrintJob &job, QPrinter *printer)
{
    Geometry g;
    const PeriodTable &t = job.table;
    // The painter's drawing area inside the margins, in device pixels; width and height below are
    // its size.
    const QRectF page = printer->pageLayout().paintRectPixels(printer->resolution());
    g.mm = printer->resolution() / 25.4;
    g.width = page.width();
    g.height = page.height();
    g.titleFont = font(QStringLiteral("Arial"), 12, true);
    g.subtitleFont = font(QStringLiteral("Arial"), 9);
    g.headerFont = font(QStringLiteral("Arial"), 6.5, true);
    g.labelFont = font(QStringLiteral("Arial"), 7);
    g.cellFont = font(QStringLiteral("Arial"), 6);
    g.legendFont = font(QStringLiteral("Arial"), 7);
    g.footerFont = font(QStringLiteral("Verdana"), 8);

    const QString header = job.header.isEmpty() ? t.title : job.header;
    // A header of several lines: the title, then smaller lines under it.
    g.headerHeight = header.isEmpty() ? 0 : 9 * g.mm + 5 * g.mm * header.count(QLatin1Char('\n'));
    g.footerHeight = 6 * g.mm;
    if (!job.legend.isEmpty())
        g.legendHeight = 2 * g.mm + 5 * g.mm * legendLines(job.legend, g.legendFont, printer, g.width, g.mm).size();
    g.headerRowCount = t.headerRowCount();
    g.headerRow = 4.5 * g.mm;
    // Screen pixels go to millimetres, then to device pixels, clamped to 3.5–12 mm; for example, a
    // 20-pixel row becomes 20 × 0.2646 ≈ 5.3 mm.
    g.row = qBound(3.5 * g.mm, t.rowHeight * kPixelMm * g.mm, 12 * g.mm);
    g.label = qBound(25 * g.mm, t.labelWidth * kPixelMm * g.mm, 60 * g.mm);

    // Periods: shrunk to the page's width when that keeps them readable,
    // otherwise cut across pages.
    double total = 0;
    for (int c = 0; c < t.columnCount(); ++c)
        total += t.columnWidthOf(c) * kPixelMm * g.mm;
    // The width left beside the label column, never under 10 mm even when the label column fills
    // the page.
    const double room = qMax(g.width - g.label, 10 * g.mm);
    // Columns shrink to fit, but never below 60 % of their size. For example, with 252 mm of room,
    // 400 mm of columns scale by 0.63 and fit on one page width, while 500 mm would need 0.504 and
    // are held at 0.6 (300 mm), so they are cut across pages.
    const double scale = total <= room ? 1.0 : qMax(kMinimumScale, room / total);
    g.columns.reserve(std::size_t(t.columnCount()));
    for (int c = 0; c < t.columnCount(); ++c)
        g.columns.push_back(t.columnWidthOf(c) * kPixelMm * g.mm * scale);

    QList<std::pair<int, int>> strips;
    for (int c = 0; c < t.columnCount();) {
        double x = 0;
        int last = c;
        // The strip's first column is always taken, even when it is wider than the room, so each
        // strip has at least one column and the loop moves on. The 0.01 absorbs rounding, so
        // columns that add up exactly to the room stay together.
        while (last < t.columnCount() && (last == c || x + g.columns[std::size_t(last)] <= room + 0.01)) {
            x += g.columns[std::size_t(last)];
            ++last;
        }
        strips.append({c, last - 1});
        c = last;
    }
    // With no columns there is one empty strip, so pages are still produced with the header and
    // the label column alone.
    if (strips.isEmpty())
        strips.append({0, -1});

    for (int r = 0; r < t.rowCount(); ++r)
        if (!t.row(r).hidden)
            g.visibleRows.push_back(r);
    // The height left for body rows: the page, less the header, the table's header rows, the
    // legend, the footer and a 1 mm gap.
    const double bodyRoom = g.height - g.bodyTop() - g.legendHeight - g.footerHeight - 1 * g.mm;
    // At least one row per page, so the loop below advances even when a row is taller than the
    // room.
    const int perPage = qMax(1, int(bodyRoom / g.row));
    const int rows = int(g.visibleRows.size());
    for (const auto &[first, last] : strips) {
        int r = 0;
        // do-while gives a table with no visible rows one page per strip, with slice rows 0 to -1.
        // Example: 45 rows at 20 per page give the chunks 0–19, 20–39 and 40–44 for each strip.
        do {
            g.pages.append({r, qMin(rows, r + perPage) - 1, first, last});
            r += perPage;
        } while (r < rows);
    }
    return g;
}

void box(QPainter &p, const QRectF &r, const QColor &fill)
{
    // A pen of width 0 is a cosmetic hairline, one device pixel wide at any resolution.
    p.setPen(QPen(kLine, 0));
    p.setBrush(fill);
    p.drawRect(r);
}

// Draws inside a 0.4 mm inset on each side. The text wraps only when it contains a line feed and
// the cell is high enough for two lines; otherwise its line feeds become spaces and it is elided
// with an ellipsis to fit the width.
void text(QPainter &p, const QRectF &r, const QString &s, const QFont &f, const QColor &ink, int align, double mm)
{
    if (s.isEmpty())
        return;
    p.setFont(f);
    p.setPen(ink);
    const QRectF inner = r.adjusted(0.4 * mm, 0, -0.4 * mm, 0);
    const QFontMetricsF fm(f, p.device());
    if (s.contains(QLatin1Char('\n')) && inner.height() >= 2 * fm.lineSpacing())
        p.drawText(inner, align | Qt::AlignVCenter | Qt::TextWordWrap, s);
    else
        p.drawText(inner, align | Qt::AlignVCenter | Qt::TextSingleLine,
                   fm.elidedText(QString(s).replace(QLatin1Char('\n'), QLatin1Char(' ')), Qt::ElideRight, inner.width()));
}

void paintPage(QPainter &p, const PeriodPrintJob &job, const Geometry &g, const PeriodPageSlice &slice, int page, int pages)
{
    const PeriodTable &t = job.table;
    const QString header = job.header.isEmpty() ? t.title : job.header;
    // The header is repeated on every page, with the same 9 mm and 5 mm line heights that geometry
    // reserved.
    if (!header.isEmpty()) {
        const QStringList lines = header.split(QLatin1Char('\n'));
        p.setPen(Qt::black);
        p.setFont(g.titleFont);
        p.drawText(QRectF(0, 0, g.width, 9 * g.mm), Qt::AlignLeft | Qt::AlignVCenter, lines.first());
        p.setFont(g.subtitleFont);
        for (int i = 1; i < lines.size(); ++i)
            p.drawText(QRectF(0, 9 * g.mm + 5 * g.mm * (i - 1), g.width, 5 * g.mm), Qt::AlignLeft | Qt::AlignVCenter, lines.at(i));
    }
    // x of each period column of the slice.
    std::vector<double> x;
    // x[k] is the left edge of column firstColumn + k; the extra final entry is the right edge, so
    // xOf(last + 1) works for the slice's last column.
    double right = g.label;
    for (int c = slice.firstColumn; c <= slice.lastColumn; ++c) {
        x.push_back(right);
        right += g.columns[std::size_t(c)];
    }
    x.push_back(right);
    const auto xOf = [&](int c) { return x[std::size_t(c - slice.firstColumn)]; };

    // Header rows, their runs cut to the slice.
    for (int h = 0; h < g.headerRowCount; ++h) {
        const double top = g.tableTop() + h * g.headerRow;
        box(p, QRectF(0, top, g.label, g.headerRow), kHeaderBackground);
        // The corner text goes only into the label cell of the last header row.
        if (h == g.headerRowCount - 1)
            text(p, QRectF(0, top, g.label, g.headerRow), t.corner, g.headerFont, Qt::black, Qt::AlignLeft, g.mm);
        for (int c = slice.firstColumn; c <= slice.lastColumn;) {
            const ColumnRun run = t.headerRun(h, c);
            // Only the run's end is used, clipped to the slice, and the box starts at c. A merged
            // header that runs past the strip is drawn in part on each page, and the loop then
            // jumps past the run.
            const int last = qMin(run.last, slice.lastColumn);
            const QRectF r(xOf(c), top, xOf(last + 1) - xOf(c), g.headerRow);
            box(p, r, kHeaderBackground);
            text(p, r, t.headerText(h, c), g.headerFont, Qt::black, Qt::AlignHCenter, g.mm);
            c = last + 1;
        }
    }
    // Body rows.
    for (int i = slice.firstRow; i <= slice.lastRow; ++i) {
        // i counts visible rows within the slice; r is the matching row of the table.
        const int r = g.visibleRows[std::size_t(i)];
        const PeriodRow &row = t.row(r);
        const double top = g.bodyTop() + (i - slice.firstRow) * g.row;
        QFont labelFont = g.labelFont;
        labelFont.setBold(row.bold);
        // A row's own label colour, when it has one, overrides the header grey.
        box(p, QRectF(0, top, g.label, g.row), row.labelBackground ? screenColour(plainColour(*row.labelBackground)) : kHeaderBackground);
        text(p, QRectF(0, top, g.label, g.row), row.label, labelFont, Qt::black, Qt::AlignLeft, g.mm);
        for (int c = slice.firstColumn; c <= slice.lastColumn;) {
            const ColumnRun run = t.cellRun(r, c);
            const int last = qMin(run.last, slice.lastColumn);
            const QRectF rect(xOf(c), top, xOf(last + 1) - xOf(c), g.row);
            const CellLook &look = t.look(r, c);
            const QColor fill = screenColour(plainColour(t.background(r, c)));
            box(p, rect, fill);
            QFont cellFont = g.cellFont;
            // The cell is bold when either the cell or its whole row is bold.
            cellFont.setBold(look.bold || row.bold);
            // Without an explicit colour, the ink follows the fill's luminance. For a fill of (0,
            // 0, 128), (114 × 128) / 1000 = 14, which is under 110, so the text is white.
            const QColor ink = look.foreground ? screenColour(plainColour(*look.foreground)) : textColourOn(fill);
            text(p, rect, look.text, cellFont, ink, look.centred ? Qt::AlignHCenter : Qt::AlignLeft, g.mm);
            c = last + 1;
        }
    }
    // Legend.
    if (!job.legend.isEmpty()) {
        // The legend's block ends at the footer, and its first line starts 2 mm below the top of
        // that block, the gap geometry reserved.
        const double top = g.height - g.footerHeight - g.legendHeight + 2 * g.mm;
        const QFontMetricsF fm(g.legendFont, p.device());
        // The painter's device is the same printer geometry measured against, so the lines wrap
        // the same way.
        const auto lines = legendLines(job.legend, g.legendFont, p.device(), g.width, g.mm);
        for (int l = 0; l < lines.size(); ++l) {
            double lx = 0;
            const double y = top + l * 5 * g.mm;
            for (int k = 0; k < lines.at(l).second; ++k) {
                const LegendItem &item = job.legend.at(lines.at(l).first + k);
                box(p, QRectF(lx, y + 0.75 * g.mm, 3.5 * g.mm, 3.5 * g.mm), screenColour(plainColour(item.colour)));
                p.setFont(g.legendFont);
                p.setPen(Qt::black);
                const double w = fm.horizontalAdvance(item.caption);
                p.drawText(QRectF(lx + 4.5 * g.mm, y, w + 1 * g.mm, 5 * g.mm), Qt::AlignLeft | Qt::AlignVCenter, item.caption);
                // The advance matches the item width in legendLines, so an item that was counted
                // on a line also fits on it when drawn.
                lx += 4.5 * g.mm + w + 4 * g.mm;
            }
        }
    }
    // Footer.
    p.setFont(g.footerFont);
    p.setPen(Qt::black);
    p.drawText(QRectF(0, g.height - g.footerHeight, g.width, g.footerHeight), Qt::AlignCenter,
               footerText(job.footer, page, pages, job.date));
}

void setUpPage(QPrinter &printer)
{
    // geometry reads this layout, so every printer must be set up this way before its pages are
    // computed or drawn.
    printer.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Landscape, QMarginsF(10, 10, 10, 10),
                                      QPageLayout::Millimeter));
}

} // namespace

QList<PeriodPageSlice> periodPages(const PeriodPrintJob &job, QPrinter *printer)
{
    // The slices depend on the printer's resolution and layout, so the printer must be the one
    // that will print.
    return geometry(job, printer).pages;
}

int printPeriodTable(const PeriodPrintJob &job, QPrinter *printer)
{
    QPainter painter;
    // A painter that cannot start gives 0 pages, which savePeriodTablePdf treats as a failure.
    if (!painter.begin(printer))
        return 0;
    // Without antialiasing the hairline borders stay crisp; text is still smoothed.
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setRenderHint(QPainter::TextAntialiasing, true);
    const Geometry g = geometry(job, printer);
    const int pages = int(g.pages.size());
    for (int i = 0; i < pages; ++i) {
        // A new page only between pages: calling it before the first would leave a blank first
        // page.
        if (i > 0)
            printer->newPage();
        paintPage(painter, job, g, g.pages.at(i), i + 1, pages);
    }
    painter.end();
    return pages;
}

int savePeriodTablePdf(const PeriodPrintJob &job, const QString &path)
{
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(path);
    // The document's name is the first line of the header, or of the table's title when no header
    // is set.
    printer.setDocName((job.header.isEmpty() ? job.table.title : job.header).section(QLatin1Char('\n'), 0, 0));
    printer.setCreator(QStringLiteral("Calvenor"));
    setUpPage(printer);
    const int pages = printPeriodTable(job, &printer);
    // Throws with the path when nothing was drawn or no file appeared.
    if (pages == 0 || !QFileInfo::exists(path))
        throw StoreError(ErrorCode::FileError, path);
    return pages;
}

void showPeriodTablePrintPreview(const PeriodPrintJob &job, QWidget *parent, const QString &procedure, const QString &module)
{
    // The preview draws at screen resolution; the drawing is vectors, so the
    // printed or saved pages stay sharp.
    QPrinter printer(QPrinter::ScreenResolution);
    const QString title = (job.header.isEmpty() ? job.table.title : job.header).section(QLatin1Char('\n'), 0, 0);
    printer.setDocName(title);
    setUpPage(printer);
    // The two lambdas hold job by reference, so they are valid only while job is alive.
    showPrintPreview(printer,
                     PreviewDocument{title, [&job](QPrinter *p) { printPeriodTable(job, p); },
                                     [&job](const QString &path) { savePeriodTablePdf(job, path); }, procedure, module, {}},
                     parent);
}

bool exportPeriodTable(QWidget *parent, const PeriodTable &table, const QString &defaultName, const QString &sheetName,
                       const QString &procedure, const QString &module)
{
    // An empty path means the dialog was cancelled.
    QString path = QFileDialog::getSaveFileName(parent, trp("Exporter le tableau"), defaultName.trimmed() + QStringLiteral(".xlsx"),
                                                trp("Classeurs (*.xlsx)"));
    if (path.isEmpty())
        return false;
    return writePeriodTable(path, table, sheetName, procedure, module);
}

bool writePeriodTable(QString path, const PeriodTable &table, const QString &sheetName, const QString &procedure,
                      const QString &module)
{
    // The check ignores case, so "Plan.XLSX" is kept as it is, while "plan" becomes "plan.xlsx".
    if (!path.endsWith(QStringLiteral(".xlsx"), Qt::CaseInsensitive))
        path += QStringLiteral(".xlsx");
    try {
        // Only a StoreError is caught and reported, naming the procedure and the module; any other
        // exception propagates to the caller.
        writeXlsx(path, {periodTableSheet(table, sheetName)});
    } catch (const StoreError &e) {
        ErrorReporter::report(e, procedure, module);
        return false;
    }
    return true;
}

} // namespace calvenor
