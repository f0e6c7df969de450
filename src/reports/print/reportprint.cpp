/*
 * Picks each report's page layout, maps stored colour values to print colours, and paints a report
 * onto any paged device or into a PDF file. paintReport runs paintBody twice. The first run uses a
 * canvas with no painter, only to learn the page count. The second run paints, so the footers can
 * read "Page x de N". writeReportPdf wraps this in a QSaveFile, so the target file is replaced
 * only when painting produced pages and the commit succeeds.
 */
#include "reports/print/reportprint.h"

#include "reports/print/pagecanvas.h"
#include "staff/annualplanning.h"
#include "store/errors.h"

#include <QFileInfo>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QPdfWriter>
#include <QSaveFile>

namespace calvenor::reports {

namespace {

bool landscape(const Report &report)
{
    // A list report picks its own orientation. Planning and week-grid reports are landscape, and
    // every other body is portrait.
    if (const auto *list = std::get_if<ListReport>(&report.body))
        return list->landscape;
    return std::holds_alternative<PlanningReport>(report.body) || std::holds_alternative<WeekGridReport>(report.body);
}

void paintBody(const Report &report, PageCanvas &canvas)
{
    canvas.begin();
    // Any alternative not named in the branches reaches paintAuthorisationForm, so it must be that
    // form's type.
    std::visit(
        [&](const auto &body) {
            using T = std::decay_t<decltype(body)>;
            if constexpr (std::is_same_v<T, ListReport>)
                paintListReport(body, canvas);
            else if constexpr (std::is_same_v<T, PlanningReport>)
                paintPlanningReport(body, canvas);
            else if constexpr (std::is_same_v<T, WeekGridReport>)
                paintWeekGridReport(body, canvas);
            else
                paintAuthorisationForm(body, canvas);
        },
        report.body);
}

} // namespace

QColor printColour(quint32 value)
{
    if (value == staff::kApplicationWorkspace)
        return QColor(0xAB, 0xAB, 0xAB);
    // Values with the top bit set pick a fixed print colour by their low byte. All other values
    // hold red, green and blue bytes, starting from the low end.
    if (value & 0x80000000u) {
        switch (value & 0xFFu) {
        case 5: // window background
            return Qt::white;
        case 8:
        case 18: // texts
            return Qt::black;
        case 13: // selection
            return QColor(0x30, 0x8C, 0xC6);
        case 14:
            return Qt::white;
        default: // the face of 3-D controls and the others
            return QColor(0xEF, 0xEF, 0xEF);
        }
    }
    // Example: 0x00336699 gives red 0x99, green 0x66 and blue 0x33.
    return QColor(int(value & 0xFFu), int((value >> 8) & 0xFFu), int((value >> 16) & 0xFFu));
}

QPageLayout reportPageLayout(const Report &report)
{
    const bool wide = landscape(report);
    // The margins are in millimetres, in the order left, top, right, bottom: 15 all round for the
    // form, 10 all round for landscape, and 15 by 12 for portrait.
    const QMarginsF margins = std::holds_alternative<staff::AuthorisationForm>(report.body) ? QMarginsF(15, 15, 15, 15)
                              : wide                                                        ? QMarginsF(10, 10, 10, 10)
                                                                                            : QMarginsF(15, 12, 15, 12);
    return QPageLayout(QPageSize(QPageSize::A4), wide ? QPageLayout::Landscape : QPageLayout::Portrait, margins, QPageLayout::Millimeter);
}

int paintReport(const Report &report, QPagedPaintDevice &device)
{
    // First without painting, to know the page count.
    PageCanvas counting(device, nullptr, report, 0);
    paintBody(report, counting);
    // A body painter that never calls newPage leaves this count at 1.
    const int pages = counting.page();

    QPainter painter;
    // Returns 0 pages when the device refuses a painter; writeReportPdf treats 0 as a failure.
    if (!painter.begin(&device))
        return 0;
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setRenderHint(QPainter::TextAntialiasing, true);
    PageCanvas canvas(device, &painter, report, pages);
    paintBody(report, canvas);
    painter.end();
    return canvas.page();
}

int writeReportPdf(const Report &report, const QString &path)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        throw StoreError(ErrorCode::FileError, path);
    int pages = 0;
    {
        QPdfWriter writer(&file);
        writer.setPageLayout(reportPageLayout(report));
        // This resolution also sets the canvas unit: 1 mm is about 23.6 pixels.
        writer.setResolution(600);
        writer.setTitle(report.documentTitle);
        writer.setCreator(QStringLiteral("Calvenor"));
        pages = paintReport(report, writer);
    }
    if (pages == 0 || !file.commit())
        throw StoreError(ErrorCode::FileError, path);
    return pages;
}

} // namespace calvenor::reports
