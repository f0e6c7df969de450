/*
 * Prints a person's annual planning on a single landscape A4 page. planningPrintJob gathers the
 * title, layout, settings, count labels, footer and three signature captions into a
 * PlanningPrintJob. printPlanning paints such a job onto any QPrinter through PlanningPage, and
 * both savePlanningPdf and showPlanningPrintPreview set up the page and then rely on it.
 * PlanningPage draws from top to bottom: the title, a header of day numbers, one row per month
 * with merged cells, the legend, the count and signature blocks, and the footer. Every size is in
 * device pixels, derived from millimetres through the printer resolution.
 */
#include "staff/views/planningprint.h"

#include "reports/views/printpreview.h"
#include "shell/sharedvalues.h"
#include "staff/views/annualplanningmodel.h"
#include "store/errors.h"
#include "weeks/views/colours.h"
#include "weeks/views/weekprint.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QFileDialog>
#include <QFileInfo>
#include <QFontMetricsF>
#include <QLineEdit>
#include <QPageLayout>
#include <QPainter>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QTimer>
#include <QToolBar>

namespace calvenor::staff {

namespace {

QString trp(const char *text)
{
    return QCoreApplication::translate("PlanningPrint", text);
}

const QColor kHeaderBackground(0xE4, 0xE4, 0xE4);

// The local authorities whose printed planning names the RTT days taken.
bool printsRttDays(const QString &authority)
{
    static const QStringList list = {
        QStringLiteral("Conseil général de l'Ambrevale"), QStringLiteral("Conseil général de l'Essaulme"),
        QStringLiteral("Conseil général des Trévanne"),   QStringLiteral("Conseil général de la Pelmont"),
        QStringLiteral("Conseil régional de Dorsange"),   QStringLiteral("Conseil régional Lirmont"),
        QStringLiteral("Conseil régional Vaudrin"),       QStringLiteral("Conseil régional Corvelle"),
        QStringLiteral("Conseil régional Galvère"),
    };
    // The match is exact and case-sensitive against the settings' Collectivite_locale; only for
    // these names does countBlock print joursRtt.
    return list.contains(authority);
}

class PlanningPage {
public:
    PlanningPage(const PlanningPrintJob &job, QPrinter *printer) : m_job(job)
    {
        // The paint rectangle excludes the margins; m_mm is pixels per millimetre, e.g. 600 dpi /
        // 25.4 ≈ 23.6.
        const QRectF page = printer->pageLayout().paintRectPixels(printer->resolution());
        m_width = page.width();
        m_height = page.height();
        m_mm = printer->resolution() / 25.4;
        auto font = [](const QString &family, int points, bool bold = false, bool italic = false) {
            QFont f(family, points, bold ? QFont::Bold : QFont::Normal, italic);
            // The hint lets a sans-serif substitute be chosen when the named family is not
            // installed.
            f.setStyleHint(QFont::SansSerif);
            return f;
        };
        m_titleFont = font(QStringLiteral("Arial"), 12, true);
        m_headerFont = font(QStringLiteral("Arial"), 7, true);
        m_cellFont = font(QStringLiteral("Arial"), 6);
        m_textFont = font(QStringLiteral("Arial"), 8);
        m_boldFont = font(QStringLiteral("Arial"), 8, true);
        m_footerFont = font(QStringLiteral("Verdana"), 8);
    }

    void paint(QPainter &p)
    {
        const PlanningLayout &layout = m_job.layout;
        double y = 0;
        // Title.
        p.setFont(m_titleFont);
        p.setPen(Qt::black);
        const double titleHeight = 9 * m_mm;
        p.drawText(QRectF(0, y, m_width, titleHeight), Qt::AlignLeft | Qt::AlignVCenter, m_job.title);
        y += titleHeight;

        // The space left for the grid.
        const double footerHeight = 6 * m_mm;
        const double legendHeight = 12 * m_mm;
        const double countHeight = 42 * m_mm;
        const double headerRow = 5 * m_mm;
        const int months = qMax(1, layout.months());
        // The room left for month rows after the title, header, legend, count, footer and a 2 mm
        // gap.
        const double room = m_height - y - footerHeight - legendHeight - countHeight - headerRow - 2 * m_mm;
        // The divisor is at least 12, so fewer months never get taller rows than a full year
        // would; the result is clamped to 3–11 mm. Example: 120 mm of room gives 10 mm rows for 12
        // months and 6.7 mm for 18.
        const double row = qBound(3 * m_mm, room / qMax(12, months), 11 * m_mm);
        // The width is split into 33 equal units: two for the month label and one for each of the
        // 31 days, so x(1) is 2 units and x(31) is 32.
        const double unit = m_width / 33.0;
        const double label = 2 * unit;
        auto x = [&](int day) { return label + (day - 1) * unit; };

        // Header row: the day numbers.
        cell(p, QRectF(0, y, label, headerRow), QString(), m_headerFont, kHeaderBackground, Qt::black);
        for (int d = 1; d <= 31; ++d)
            cell(p, QRectF(x(d), y, unit, headerRow), QString::number(d), m_headerFont, kHeaderBackground, Qt::black);
        y += headerRow;

        for (int r = 0; r < layout.months(); ++r) {
            const double top = y + r * row;
            cell(p, QRectF(0, top, label, row),
                 layout.monthAbbreviation(r) + QLatin1Char(' ') + QString::number(layout.monthOf(r).year()), m_headerFont,
                 kHeaderBackground, Qt::black);
            // The loop moves on by the cell's span, so a merged cell is drawn once; span is forced
            // to at least 1 so the loop always advances.
            for (int d = 1; d <= 31;) {
                const int span = qMax(1, layout.span(r, d));
                const PlanningCell &c = layout.cell(r, d);
                const QColor fill = planningColour(c.colour);
                const QRectF rect(x(d), top, span * unit, row);
                cell(p, rect, displayText(c), m_cellFont, fill, weeks::textColourOn(fill));
                // On-call marks are drawn per day, so a merged cell can carry a corner on each
                // on-call day inside it.
                for (int k = 0; k < span; ++k)
                    if (layout.cell(r, d + k).onCall)
                        onCallMark(p, QRectF(x(d + k), top, unit, row));
                d += span;
            }
        }
        y += layout.months() * row + 2 * m_mm;

        // Legend, on as many lines as it takes.
        p.setFont(m_cellFont);
        const QFontMetricsF fm(m_cellFont, p.device());
        const double swatch = 3.5 * m_mm;
        const double legendLine = 5 * m_mm;
        double lx = 0;
        for (const LegendEntry &e : legendEntries(m_job.settings, m_job.showElapsed)) {
            const double w = swatch + 1 * m_mm + fm.horizontalAdvance(e.caption) + 4 * m_mm;
            // A line wraps only when it already holds an entry, so an entry wider than the page
            // starts its own line instead of leaving an empty one.
            if (lx > 0 && lx + w > m_width) {
                lx = 0;
                y += legendLine;
            }
            drawLegendMark(p, QRectF(lx, y + (legendLine - swatch) / 2, swatch, swatch), e);
            p.setPen(Qt::black);
            p.drawText(QRectF(lx + swatch + 1 * m_mm, y, w, legendLine), Qt::AlignLeft | Qt::AlignVCenter, e.caption);
            lx += w;
        }
        y += legendLine + 2 * m_mm;

        // The count, on the left; the signatures, on the right.
        countBlock(p, QRectF(0, y, m_width * 0.48, countHeight));
        signatureBlock(p, QRectF(m_width * 0.52, y, m_width * 0.48, countHeight));

        // Footer.
        p.setFont(m_footerFont);
        p.setPen(Qt::black);
        // Page 1 of 1, since the planning always fits on a single page.
        p.drawText(QRectF(0, m_height - footerHeight, m_width, footerHeight), Qt::AlignCenter,
                   weeks::footerText(m_job.footer, 1, 1, m_job.date));
    }

private:
    void cell(QPainter &p, const QRectF &r, const QString &text, const QFont &font, const QColor &fill, const QColor &ink)
    {
        // A pen width of 0 draws a cosmetic line one device pixel wide at any resolution.
        p.setPen(QPen(QColor(0x60, 0x60, 0x60), 0));
        p.setBrush(fill);
        p.drawRect(r);
        if (text.isEmpty())
            return;
        p.setFont(font);
        p.setPen(ink);
        // Half a millimetre of padding on each side; longer text is cut with an ellipsis so it
        // stays inside a narrow or merged cell.
        const QRectF inner = r.adjusted(0.5 * m_mm, 0, -0.5 * m_mm, 0);
        const QFontMetricsF fm(font, p.device());
        p.drawText(inner, Qt::AlignCenter | Qt::TextSingleLine, fm.elidedText(text, Qt::ElideRight, inner.width()));
    }

    void onCallMark(QPainter &p, const QRectF &r)
    {
        // A triangle in the top-right corner, its sides one third of the cell's smaller dimension,
        // in the on-call colour of the settings.
        const double side = qMin(r.width(), r.height()) / 3;
        QPolygonF corner;
        corner << QPointF(r.right() - side, r.top()) << r.topRight() << QPointF(r.right(), r.top() + side);
        p.setPen(Qt::NoPen);
        p.setBrush(planningColour(m_job.settings.couleur_astreinte));
        p.drawPolygon(corner);
    }

    void countBlock(QPainter &p, const QRectF &area)
    {
        const HourCountLabels &l = m_job.labels;
        QList<QPair<QString, QString>> lines;
        for (const CountLine *c : {&l.dus, &l.eleve, &l.sansEleve, &l.feries, &l.libre, &l.total}) {
            // A free adjustment without label nor hours says nothing.
            const bool empty = c == &l.libre && c->caption.trimmed().isEmpty() && c->value == QLatin1String("00:00");
            if (c->visible && !empty)
                lines << qMakePair(c->caption.trimmed(), c->value);
        }
        // The difference has no value, so it is drawn as a bold caption across the left column.
        if (l.showDifference)
            lines << qMakePair(l.difference, QString());
        QStringList days;
        if (printsRttDays(m_job.settings.Collectivite_locale) && !l.joursRtt.isEmpty())
            days << QStringLiteral("- ") + l.joursRtt;
        if (!l.joursVacance.isEmpty())
            days << QStringLiteral("- ") + l.joursVacance;
        if (!l.joursPermanence.isEmpty())
            days << QStringLiteral("- ") + l.joursPermanence;
        if (l.showEstimate)
            days << QStringLiteral("- ") + l.estimate;
        // Line height is the block height shared among all lines, capped at 4.5 mm. Example: 42 mm
        // for 8 lines gives 5.25, capped to 4.5; for 12 lines it gives 3.5 mm.
        const double line = qMin(area.height() / qMax(1, int(lines.size() + days.size())), 4.5 * m_mm);
        double y = area.top();
        p.setPen(Qt::black);
        for (const auto &[caption, value] : lines) {
            p.setFont(value.isEmpty() ? m_boldFont : m_textFont);
            p.drawText(QRectF(area.left(), y, area.width() * 0.75, line), Qt::AlignLeft | Qt::AlignVCenter, caption);
            p.setFont(m_boldFont);
            p.drawText(QRectF(area.left() + area.width() * 0.75, y, area.width() * 0.25, line), Qt::AlignRight | Qt::AlignVCenter, value);
            y += line;
        }
        p.setFont(m_textFont);
        for (const QString &d : days) {
            p.drawText(QRectF(area.left(), y, area.width(), line), Qt::AlignLeft | Qt::AlignVCenter, d);
            y += line;
        }
    }

    void signatureBlock(QPainter &p, const QRectF &area)
    {
        // Each signature gets an equal column with 1 mm inset on each side; n stays at least 1 to
        // avoid dividing by zero.
        const int n = qMax(1, int(m_job.signatures.size()));
        const double w = area.width() / n;
        p.setFont(m_textFont);
        p.setPen(Qt::black);
        for (int i = 0; i < m_job.signatures.size(); ++i)
            p.drawText(QRectF(area.left() + i * w + 1 * m_mm, area.top(), w - 2 * m_mm, area.height()),
                       Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap, m_job.signatures.at(i));
    }

    const PlanningPrintJob &m_job;
    double m_width = 0;
    double m_height = 0;
    double m_mm = 1;
    QFont m_titleFont, m_headerFont, m_cellFont, m_textFont, m_boldFont, m_footerFont;
};

void setUpPage(QPrinter &printer)
{
    // A4 landscape with 10 mm margins on each side, shared by printing, the PDF and the preview.
    printer.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Landscape, QMarginsF(10, 10, 10, 10),
                                      QPageLayout::Millimeter));
}

} // namespace

PlanningPrintJob planningPrintJob(const PlanningData &data, const PlanningLayout &layout, const HourCountLabels &labels)
{
    PlanningPrintJob job;
    const calendar::StaffMember &p = data.year.person;
    // The outer trim removes the space left when the first or the last name is blank.
    const QString name = (p.prenom.trimmed() + QLatin1Char(' ') + p.nom.trimmed()).trimmed();
    job.title = name + QStringLiteral(" - Planning du ") + layout.debut.toString(QStringLiteral("dd/MM/yyyy")) + QStringLiteral(" au ")
        + layout.fin.toString(QStringLiteral("dd/MM/yyyy"));
    job.layout = layout;
    job.settings = data.settings;
    job.labels = labels;
    const SchoolIdentity &school = shared().Etablissement;
    // Three captions: the signatory's grade and name, the head's grade and name, then the person's
    // own name.
    job.signatures = {school.Grade_signataire + QStringLiteral(":\n") + school.Nom_signatiare,
                      school.Grade_chef + QStringLiteral(":\n") + school.Nom_chef,
                      QStringLiteral("Signature de l'interessé(e):\n") + name};
    job.footer = shared().Pied_de_page;
    return job;
}

int printPlanning(const PlanningPrintJob &job, QPrinter *printer)
{
    QPainter painter;
    // Returns 0 when the painter cannot start on the printer; the result is the number of pages
    // painted.
    if (!painter.begin(printer))
        return 0;
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setRenderHint(QPainter::TextAntialiasing, true);
    PlanningPage(job, printer).paint(painter);
    painter.end();
    return 1;
}

int savePlanningPdf(const PlanningPrintJob &job, const QString &path)
{
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(path);
    printer.setDocName(job.title);
    printer.setCreator(QStringLiteral("Calvenor"));
    setUpPage(printer);
    const int pages = printPlanning(job, &printer);
    // A failed paint, or a file that does not exist afterwards, is reported as a FileError naming
    // the path.
    if (pages == 0 || !QFileInfo::exists(path))
        throw StoreError(ErrorCode::FileError, path);
    return pages;
}

void showPlanningPrintPreview(const PlanningPrintJob &job, QWidget *parent)
{
    // The preview draws at screen resolution; the drawing is vectors, so the
    // printed or saved page stays sharp.
    QPrinter printer(QPrinter::ScreenResolution);
    setUpPage(printer);
    PreviewDocument document;
    document.title = job.title;
    // Both lambdas hold a reference to job, so they are only valid while this function has not
    // returned.
    document.paint = [&job](QPrinter *p) { printPlanning(job, p); };
    document.savePdf = [&job](const QString &path) { savePlanningPdf(job, path); };
    document.procedure = QStringLiteral("Horaire_annuel_impression_planning");
    document.module = QStringLiteral("Personnel");
    showPrintPreview(printer, document, parent);
}

} // namespace calvenor::staff
