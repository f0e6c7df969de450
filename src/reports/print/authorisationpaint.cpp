// The request for an absence authorisation: one portrait page with the
// school's heading and logo, the person, the period, whether the time is to
// be deducted from the annual hours, the person's signature and the two
// opinions with their signatures. No page footer.
#include "reports/print/pagecanvas.h"

#include <QCoreApplication>
#include <QImageReader>
#include <QPainter>

namespace calvenor::reports {

namespace {

// The "AuthorisationPrint" context keeps this form's translations apart from those of the list
// statements.
QString tr(const char *text)
{
    return QCoreApplication::translate("AuthorisationPrint", text);
}

// Draws in millimetres of the printable area.
class FormPage {
public:
    // Holds the canvas and its painter by reference, so it must not outlive the canvas or the
    // painting pass.
    explicit FormPage(PageCanvas &c) : m_c(c), m_p(*c.painter()) {}

    // The canvas width in pixels divided by the pixels in one millimetre gives the usable width in
    // millimetres.
    double width() const { return m_c.width() / m_c.mm(1); }
    double height() const { return m_c.height() / m_c.mm(1); }
    double px(double mm) const { return m_c.mm(mm); }

    void font(double points, bool bold = false, bool italic = false) { m_font = m_c.font(points, bold, italic); }

    // Writes text wrapped in the box; returns the height used in millimetres.
    double text(double x, double y, double w, const QString &text, int flags = Qt::AlignLeft)
    {
        const double lh = m_c.lineHeight(m_font);
        double top = px(y);
        m_p.setPen(Qt::black);
        const QStringList lines = m_c.wrap(text, m_font, px(w));
        for (const QString &l : lines) {
            m_c.drawLine(l, m_font, QRectF(px(x), top, px(w), lh), flags | Qt::AlignVCenter);
            top += lh;
        }
        // Converts the pixels used back to millimetres. For example, 3 lines of 20 px with px(1) =
        // 10 return 6 mm.
        return lines.size() * lh / px(1);
    }

    void frame(double x, double y, double w, double h)
    {
        // The 0.3 mm pen is converted to pixels, so the frame keeps the same thickness at any
        // resolution.
        m_p.setPen(QPen(Qt::black, px(0.3)));
        m_p.setBrush(Qt::NoBrush);
        m_p.drawRect(QRectF(px(x), px(y), px(w), px(h)));
    }

    QPainter &painter() { return m_p; }

private:
    PageCanvas &m_c;
    QPainter &m_p;
    QFont m_font;
};

void paintForm(const staff::AuthorisationForm &f, FormPage &page)
{
    QPainter &p = page.painter();
    const double w = page.width();

    // Heading: the logo, the school and its address.
    double x = 0;
    // The logo is optional. A missing or unreadable file gives a null image, and the heading text
    // then stays at x = 0.
    if (!f.logoPath.isEmpty()) {
        QImageReader reader(f.logoPath);
        // Applies the orientation stored in the image file, so the logo is drawn upright.
        reader.setAutoTransform(true);
        const QImage logo = reader.read();
        if (!logo.isNull()) {
            const double box = 28;
            QSizeF size = logo.size();
            // The logo is fitted into a 28 mm square with its proportions kept, and the heading
            // text moves right to 33 mm.
            size.scale(page.px(box), page.px(box), Qt::KeepAspectRatio);
            p.drawImage(QRectF(0, 0, size.width(), size.height()), logo);
            x = box + 5;
        }
    }
    double y = 0;
    page.font(11, true);
    y += page.text(x, y, 95, f.libelle);
    page.font(9.5);
    // Postcode and town are joined and then trimmed, so a missing part leaves no stray space.
    // Blank lines are skipped rather than leaving a gap.
    for (const QString &lineText : {f.adresse, f.adresse2, (f.codePostal + QLatin1Char(' ') + f.ville).trimmed()}) {
        if (!lineText.trimmed().isEmpty())
            y += page.text(x, y, 95, lineText);
    }
    page.font(10);
    // Drawn at the top right, in a 75 mm box, whatever the height of the heading.
    page.text(w - 75, 0, 75, f.placeAndDate(), Qt::AlignRight);

    // Title.
    y = std::max(y, 30.0) + 12;
    // y was just raised to at least 30 mm and then given 12 mm more. A heading of 18 mm puts the
    // title at 42 mm; one of 36 mm puts it at 48 mm.
    page.font(15, true);
    y += page.text(0, y, w, tr("Demande d'autorisation d'absence"), Qt::AlignHCenter);
    y += 10;

    // The person.
    const double label = 38;
    // Draws the caption bold in the 38 mm label column and the wrapped value beside it, then moves
    // the shared y. Each field takes at least 5 mm plus 2.5 mm of spacing, so an empty value still
    // keeps its line.
    auto field = [&](const QString &caption, const QString &value) {
        page.font(10.5, true);
        page.text(0, y, label, caption);
        page.font(10.5);
        y += std::max(page.text(label, y, w - label, value), 5.0) + 2.5;
    };
    field(tr("Nom :"), f.nom);
    field(tr("Prénom :"), f.prenom);
    field(tr("Grade :"), f.libelleEmploi);
    y += 4;

    // The request.
    field(tr("Motif :"), f.type);
    // The details line appears only when the reason has non-blank text.
    if (!f.motif.trimmed().isEmpty())
        field(tr("Précisions :"), f.motif.trimmed());
    page.font(10.5);
    y += page.text(0, y, w, tr("sollicite l'autorisation de s'absenter :")) + 2.5;
    page.font(10.5, true);
    y += page.text(10, y, w - 10, f.periodText()) + 8;

    page.font(10.5);
    y += page.text(0, y, w, tr("Le temps d'absence :")) + 3;
    // Each choice gets an empty 3.6 mm box to tick by hand. The 0.8 mm offset lowers the box onto
    // the text's first line.
    for (const QString &choice : {f.deductedText(), f.notDeductedText()}) {
        page.frame(10, y + 0.8, 3.6, 3.6);
        y += page.text(17, y, w - 17, choice) + 3;
    }
    y += 6;

    // The person's signature.
    page.font(10.5);
    page.text(w / 2, y, w / 2, tr("Signature de l'agent :"));
    // Leaves 28 mm blank below the caption for the signature.
    y += 28;

    // The two opinions, side by side.
    const double gap = 8;
    const double boxWidth = (w - gap) / 2;
    // Boxes are 70 mm tall at most, and shrink to what is left above the page bottom less 2 mm.
    const double boxHeight = std::min(70.0, page.height() - y - 2);
    struct Opinion {
        QString grade;
        QString name;
    };
    const Opinion opinions[2] = {{f.gradeSignataire, f.nomSignataire}, {f.gradeChef, f.nomChef}};
    for (int i = 0; i < 2; ++i) {
        // On a 180 mm page, for example, each box is 86 mm wide: the first starts at 0 and the
        // second at 94 mm.
        const double bx = i * (boxWidth + gap);
        page.frame(bx, y, boxWidth, boxHeight);
        double by = y + 3;
        page.font(10.5, true);
        by += page.text(bx + 3, by, boxWidth - 6, tr("Avis : ") + opinions[i].grade) + 3;
        page.font(10);
        page.frame(bx + 5, by + 0.8, 3.6, 3.6);
        page.text(bx + 11, by, boxWidth / 2 - 12, tr("Favorable"));
        // The "Défavorable" box starts at the middle of the opinion box, so the two choices split
        // it in halves.
        page.frame(bx + boxWidth / 2, by + 0.8, 3.6, 3.6);
        by += page.text(bx + boxWidth / 2 + 6, by, boxWidth / 2 - 9, tr("Défavorable")) + 6;
        by += page.text(bx + 3, by, boxWidth - 6, f.ville + tr(", le ....................")) + 4;
        page.font(10, true);
        by += page.text(bx + 3, by, boxWidth - 6, opinions[i].name);
        page.font(9.5, false, true);
        // The grade is repeated in italics under the name. Its height is not added because nothing
        // follows it.
        page.text(bx + 3, by, boxWidth - 6, opinions[i].grade);
    }
}

} // namespace

void paintAuthorisationForm(const staff::AuthorisationForm &form, PageCanvas &canvas)
{
    // Returns at once when the canvas reports that it is not painting.
    if (!canvas.painting())
        return;
    // Smooths the logo when it is drawn scaled.
    canvas.painter()->setRenderHint(QPainter::SmoothPixmapTransform, true);
    FormPage page(canvas);
    paintForm(form, page);
}

} // namespace calvenor::reports
