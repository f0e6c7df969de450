/*
 * Lays a ListPrintJob out on pages for any QPrinter. printList does the drawing and returns the
 * page count; saveListPdf sends it to a PDF file and showListPrintPreview to the shared preview.
 * Both take their page layout from sharedPrinter(), so the preview and the file paginate with the
 * same page size and margins.
 */
#include "permanence/views/listprint.h"

#include "widgets/printpreview.h"
#include "shell/sharedvalues.h"
#include "widgets/printsetup.h"
#include "store/errors.h"

#include <QCoreApplication>
#include <QDate>
#include <QFileInfo>
#include <QFontMetricsF>
#include <QPainter>
#include <QPrintPreviewDialog>
#include <QPrinter>

#include <algorithm>

namespace calvenor::permanence {

namespace {

// An empty footer falls back to a centred default. Every occurrence of &P, &N and &D is replaced,
// the date written as dd/MM/yyyy, so page 2 of 5 turns "Page &P de &N" into "Page 2 de 5".
QString footerText(const QString &footer, int page, int pages)
{
    QString text = footer.isEmpty() ? QStringLiteral("          Page &P de &N          &D") : footer;
    return text.replace(QStringLiteral("&P"), QString::number(page))
        .replace(QStringLiteral("&N"), QString::number(pages))
        .replace(QStringLiteral("&D"), QDate::currentDate().toString(QStringLiteral("dd/MM/yyyy")));
}

} // namespace

int printList(const ListPrintJob &job, QPrinter *printer)
{
    QPainter painter;
    // A printer that cannot start painting yields 0 pages, which saveListPdf treats as a failure.
    if (!painter.begin(printer))
        return 0;
    const QRectF page = printer->pageLayout().paintRectPixels(printer->resolution());
    const QRectF area(0, 0, page.width(), page.height());
    const QFont titleFont(QStringLiteral("Arial"), 12, QFont::Bold);
    const QFont bodyFont(QStringLiteral("Arial"), 10);
    const QFont headerFont(QStringLiteral("Arial"), 10, QFont::Bold);
    const QFont footerFont(job.footerFamily, 8);
    const qreal titleHeight = QFontMetricsF(titleFont, printer).height() * 2.5;
    const qreal footerHeight = QFontMetricsF(footerFont, printer).height() * 2;
    const qreal rowHeight = QFontMetricsF(bodyFont, printer).height() * 1.6;
    const qreal pad = QFontMetricsF(bodyFont, printer).averageCharWidth() / 2;
    // Body rows start below the title band and the single header row.
    const qreal top = area.top() + titleHeight + rowHeight;
    const qreal bottom = area.bottom() - footerHeight;
    // The page count is a ceiling division: 13 rows at 6 rows per page give (13 + 5) / 6 = 3
    // pages. An empty list still prints one page with the title, headers and footer, and a page
    // too short for a row still holds one.
    const int rowsPerPage = std::max(1, int((bottom - top) / rowHeight));
    const int pages = std::max(1, int((job.rows.size() + rowsPerPage - 1) / rowsPerPage));

    for (int p = 0; p < pages; ++p) {
        if (p > 0)
            printer->newPage();
        painter.setFont(titleFont);
        painter.drawText(QRectF(area.left(), area.top(), area.width(), titleHeight), Qt::AlignHCenter | Qt::AlignVCenter, job.title);
        qreal x = area.left();
        painter.setFont(headerFont);
        for (int c = 0; c < job.headers.size(); ++c) {
            // QList::value gives 0 for a column that has no width, so such a column is drawn with
            // no width.
            const QRectF cell(x, top - rowHeight, area.width() * job.widths.value(c), rowHeight);
            painter.fillRect(cell, QColor(228, 233, 242));
            painter.drawRect(cell);
            painter.drawText(cell.adjusted(pad, 0, -pad, 0), Qt::AlignVCenter | Qt::AlignLeft, job.headers[c]);
            x += cell.width();
        }
        painter.setFont(bodyFont);
        for (int i = 0; i < rowsPerPage; ++i) {
            const int row = p * rowsPerPage + i;
            if (row >= job.rows.size())
                break;
            const qreal y = top + i * rowHeight;
            x = area.left();
            for (int c = 0; c < job.headers.size(); ++c) {
                const QRectF cell(x, y, area.width() * job.widths.value(c), rowHeight);
                painter.drawRect(cell);
                painter.drawText(cell.adjusted(pad, 0, -pad, 0), Qt::AlignVCenter | Qt::AlignLeft,
                                 painter.fontMetrics().elidedText(job.rows[row].value(c), Qt::ElideRight, int(cell.width() - 2 * pad)));
                x += cell.width();
            }
        }
        painter.setFont(footerFont);
        painter.drawText(QRectF(area.left(), bottom, area.width(), footerHeight), Qt::AlignHCenter | Qt::AlignVCenter,
                         footerText(job.footer, p + 1, pages));
    }
    painter.end();
    return pages;
}

int saveListPdf(const ListPrintJob &job, const QString &path)
{
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(path);
    printer.setDocName(job.title);
    printer.setCreator(QStringLiteral("Calvenor"));
    printer.setPageLayout(sharedPrinter().pageLayout());
    const int pages = printList(job, &printer);
    // A missing output file counts as a failure even when pages were drawn.
    if (pages == 0 || !QFileInfo::exists(path))
        throw StoreError(ErrorCode::FileError, path);
    return pages;
}

void showListPrintPreview(const ListPrintJob &job, QWidget *parent, const QString &procedure, const QString &module)
{
    QPrinter printer(QPrinter::ScreenResolution);
    printer.setDocName(job.title);
    printer.setPageLayout(sharedPrinter().pageLayout());
    // The lambdas capture job by reference, so it must stay alive as long as the preview may print
    // or save.
    showPrintPreview(printer,
                     PreviewDocument{job.title, [&job](QPrinter *p) { printList(job, p); },
                                     [&job](const QString &path) { saveListPdf(job, path); }, procedure, module, {}},
                     parent);
}

} // namespace calvenor::permanence
