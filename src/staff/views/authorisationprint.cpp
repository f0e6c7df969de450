/*
 * Draws the request for an absence authorisation onto any QPrinter, with every position given in
 * millimetres from the corner of the printable area. Page turns millimetres into device pixels
 * from the printer's resolution and writes word-wrapped text in boxes, returning the height it
 * used. paintForm uses that height to move a running y cursor down from block to block.
 * printAuthorisationForm opens a painter on a printer that setUpAuthorisationPage has prepared and
 * draws the form. The PDF file and the print preview both go through it, so all outputs share one
 * drawing.
 */
#include "staff/views/authorisationprint.h"

#include "reports/views/printpreview.h"
#include "store/errors.h"

#include <QAction>
#include <QComboBox>
#include <QCoreApplication>
#include <QFileDialog>
#include <QFileInfo>
#include <QFontMetricsF>
#include <QImageReader>
#include <QLineEdit>
#include <QPageLayout>
#include <QPainter>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QTimer>
#include <QToolBar>

namespace calvenor::staff {

namespace {

// Uses the single context "AuthorisationPrint" for translation lookups, so every caption is found
// there whoever calls.
QString trp(const char *text)
{
    return QCoreApplication::translate("AuthorisationPrint", text);
}

// Draws on the printer in millimetres of the printable area.
class Page {
public:
    // m_k is device pixels per millimetre, for example 1200 / 25.4 ≈ 47.24 at 1200 dpi. The width
    // and height are the printable area in millimetres: 180 × 267 for A4 with 15 mm margins, the
    // same as the defaults.
    Page(QPainter &painter, QPrinter &printer) : m_p(painter)
    {
        m_k = printer.resolution() / 25.4;
        const QRectF area = printer.pageLayout().paintRectPixels(printer.resolution());
        m_width = area.width() / m_k;
        m_height = area.height() / m_k;
    }

    double width() const { return m_width; }
    double height() const { return m_height; }
    double px(double mm) const { return mm * m_k; }
    QRectF rect(double x, double y, double w, double h) const { return QRectF(px(x), px(y), px(w), px(h)); }

    void font(double points, bool bold = false, bool italic = false)
    {
        QFont f(QStringLiteral("DejaVu Sans"));
        f.setPointSizeF(points);
        f.setBold(bold);
        f.setItalic(italic);
        f.setStyleStrategy(QFont::PreferNoShaping); // plain letters in the PDF text
        m_p.setFont(f);
    }

    // Writes text in the box; returns the height used in millimetres.
    double text(double x, double y, double w, const QString &text, int flags = Qt::AlignLeft)
    {
        // The box reaches down the full page height from y, so text is never cut off vertically.
        // boundingRect uses the same flags as drawText, so the returned height matches the text
        // that was drawn.
        const QRectF box(px(x), px(y), px(w), px(m_height));
        const QRectF used = m_p.boundingRect(box, flags | Qt::TextWordWrap, text);
        m_p.drawText(box, flags | Qt::TextWordWrap, text);
        return used.height() / m_k;
    }

    void line(double x1, double y1, double x2, double y2) { m_p.drawLine(QPointF(px(x1), px(y1)), QPointF(px(x2), px(y2))); }
    void frame(double x, double y, double w, double h) { m_p.drawRect(rect(x, y, w, h)); }

    QPainter &painter() { return m_p; }

private:
    QPainter &m_p;
    double m_k = 1;
    double m_width = 180;
    double m_height = 267;
};

// y is the running cursor in millimetres. Each block adds the height its text used plus a fixed
// gap.
void paintForm(const AuthorisationForm &f, Page &page)
{
    QPainter &p = page.painter();
    p.setPen(QPen(Qt::black, page.px(0.3)));
    const double w = page.width();

    // Heading: the logo, the school and its address.
    double x = 0;
    // With no logo path, or an image that cannot be read, the heading text starts at x = 0.
    // Otherwise the logo fits in a 28 mm square with its aspect ratio kept, and the text moves
    // right to 33 mm.
    if (!f.logoPath.isEmpty()) {
        QImageReader reader(f.logoPath);
        reader.setAutoTransform(true);
        const QImage logo = reader.read();
        if (!logo.isNull()) {
            const double box = 28;
            QSizeF size = logo.size();
            size.scale(page.px(box), page.px(box), Qt::KeepAspectRatio);
            // The size was scaled to page.px(box), so it is already in device pixels. The logo
            // sits at the origin of the printable area.
            p.drawImage(QRectF(0, 0, size.width(), size.height()), logo);
            x = box + 5;
        }
    }
    double y = 0;
    page.font(11, true);
    y += page.text(x, y, 95, f.libelle);
    page.font(9.5);
    // The postcode and city line is trimmed so that a missing part leaves no stray space. Blank
    // lines are skipped, so they take no height.
    for (const QString &lineText : {f.adresse, f.adresse2, (f.codePostal + QLatin1Char(' ') + f.ville).trimmed()}) {
        if (!lineText.trimmed().isEmpty())
            y += page.text(x, y, 95, lineText);
    }
    page.font(10);
    // The place and date sit right-aligned in the last 80 mm at the top and do not move y.
    page.text(w - 80, 0, 80, f.placeAndDate(), Qt::AlignRight);

    // Title.
    y = std::max(y, 30.0) + 12;
    // The title starts at least 42 mm down (30 + 12), below the 28 mm logo even when the address
    // block is shorter.
    page.font(15, true);
    y += page.text(0, y, w, trp("Demande d'autorisation d'absence"), Qt::AlignHCenter);
    y += 10;

    // The person.
    page.font(10.5);
    const double label = 38;
    // The caption is bold in a 38 mm column and the value uses the rest of the width. Each row
    // takes at least 5 mm plus a 2.5 mm gap, so an empty value still moves y by 7.5 mm.
    auto field = [&](const QString &caption, const QString &value) {
        page.font(10.5, true);
        page.text(0, y, label, caption);
        page.font(10.5);
        y += std::max(page.text(label, y, w - label, value), 5.0) + 2.5;
    };
    field(trp("Nom :"), f.nom);
    field(trp("Prénom :"), f.prenom);
    field(trp("Grade :"), f.libelleEmploi);
    y += 4;

    // The request.
    field(trp("Motif :"), f.type);
    // The "Précisions" row appears only when motif is not blank, and then shows it trimmed.
    if (!f.motif.trimmed().isEmpty())
        field(trp("Précisions :"), f.motif.trimmed());
    page.font(10.5);
    y += page.text(0, y, w, trp("sollicite l'autorisation de s'absenter :")) + 2.5;
    page.font(10.5, true);
    y += page.text(10, y, w - 10, f.periodText()) + 8;

    page.font(10.5);
    y += page.text(0, y, w, trp("Le temps d'absence :")) + 3;
    // Each choice gets a 3.6 mm square at x = 10. The square is lowered 0.8 mm so it lines up with
    // the first line of text.
    for (const QString &choice : {f.deductedText(), f.notDeductedText()}) {
        page.frame(10, y + 0.8, 3.6, 3.6);
        y += page.text(17, y, w - 17, choice) + 3;
    }
    y += 6;

    // The person's signature.
    page.font(10.5);
    // The caption goes in the right half. y then moves a fixed 28 mm to leave room for a
    // signature, whatever height the caption used.
    page.text(w / 2, y, w / 2, trp("Signature de l'agent :"));
    y += 28;

    // The two opinions, side by side.
    const double gap = 8;
    // Two boxes share the width minus an 8 mm gap, so each is 86 mm wide when w = 180. The height
    // is 70 mm, or what remains of the page less 2 mm if that is smaller.
    const double boxWidth = (w - gap) / 2;
    const double boxHeight = std::min(70.0, page.height() - y - 2);
    struct Opinion {
        QString grade;
        QString name;
    };
    // The first box shows the gradeSignataire and nomSignataire fields; the second shows the
    // gradeChef and nomChef fields.
    const Opinion opinions[2] = {{f.gradeSignataire, f.nomSignataire}, {f.gradeChef, f.nomChef}};
    for (int i = 0; i < 2; ++i) {
        // bx is 0 for the first box and boxWidth + gap for the second (94 mm when w = 180).
        const double bx = i * (boxWidth + gap);
        page.frame(bx, y, boxWidth, boxHeight);
        double by = y + 3;
        page.font(10.5, true);
        by += page.text(bx + 3, by, boxWidth - 6, trp("Avis : ") + opinions[i].grade) + 3;
        page.font(10);
        page.frame(bx + 5, by + 0.8, 3.6, 3.6);
        page.text(bx + 11, by, boxWidth - 14, trp("Favorable"));
        // The "Défavorable" square starts at the middle of the box. Its text is narrowed so it
        // stays inside the frame.
        page.frame(bx + boxWidth / 2, by + 0.8, 3.6, 3.6);
        by += page.text(bx + boxWidth / 2 + 6, by, boxWidth / 2 - 9, trp("Défavorable")) + 6;
        by += page.text(bx + 3, by, boxWidth - 6, f.ville + trp(", le ....................")) + 4;
        page.font(10, true);
        by += page.text(bx + 3, by, boxWidth - 6, opinions[i].name);
        page.font(9.5, false, true);
        page.text(bx + 3, by, boxWidth - 6, opinions[i].grade);
    }
}

} // namespace

// A4 is 210 × 297 mm, so 15 mm margins leave a 180 × 267 mm printable area. Page measures
// everything from that area.
void setUpAuthorisationPage(QPrinter &printer)
{
    printer.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF(15, 15, 15, 15),
                                      QPageLayout::Millimeter));
}

// Returns false only when QPainter::begin fails. end() completes the output; for a PDF printer,
// that is when the file is written.
bool printAuthorisationForm(const AuthorisationForm &form, QPrinter *printer)
{
    QPainter painter;
    if (!painter.begin(printer))
        return false;
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setRenderHint(QPainter::TextAntialiasing, true);
    painter.setRenderHint(QPainter::SmoothPixmapTransform, true);
    Page page(painter, *printer);
    paintForm(form, page);
    painter.end();
    return true;
}

void saveAuthorisationPdf(const AuthorisationForm &form, const QString &path)
{
    // High resolution places text and lines at the printer's own resolution in the PDF.
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(path);
    printer.setDocName(trp("Demande d'autorisation d'absence"));
    printer.setCreator(QStringLiteral("Calvenor"));
    setUpAuthorisationPage(printer);
    // Success needs both an opened painter and a file at the path afterwards. If either fails,
    // this throws StoreError FileError with the path.
    if (!printAuthorisationForm(form, &printer) || !QFileInfo::exists(path))
        throw StoreError(ErrorCode::FileError, path);
}

void showAuthorisationPreview(const AuthorisationForm &form, QWidget *parent)
{
    // The preview draws at screen resolution; the drawing is vectors (and the
    // logo is scaled by the printer), so printed or saved pages stay sharp.
    QPrinter printer(QPrinter::ScreenResolution);
    setUpAuthorisationPage(printer);
    PreviewDocument document;
    // The name and first name are trimmed and joined by a space, then trimmed again, so blank
    // names leave no trailing space after the dash.
    document.title = trp("Demande d'autorisation d'absence") + QStringLiteral(" - ")
        + (form.nom.trimmed() + QLatin1Char(' ') + form.prenom.trimmed()).trimmed();
    // Both callbacks capture form by reference, so form must stay alive for as long as the preview
    // can call them.
    document.paint = [&form](QPrinter *p) { printAuthorisationForm(form, p); };
    document.savePdf = [&form](const QString &path) { saveAuthorisationPdf(form, path); };
    document.procedure = QStringLiteral("Imprimer_autorisation_Click");
    document.module = QStringLiteral("Personnel");
    document.objectName = QStringLiteral("apercu");
    showPrintPreview(printer, document, parent);
}

} // namespace calvenor::staff
