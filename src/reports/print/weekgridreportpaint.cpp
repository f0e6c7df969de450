// Reports 6 and 17 on A4 landscape: the title, the week's grid drawn at the
// device's resolution, "Total semaine : …", the listing of the activities
// day by day (continued over pages, under a running heading), and for the
// weekly planning the three signature boxes at the end.
#include "store/timevalues.h"
#include "reports/print/pagecanvas.h"
#include "reports/print/reportprint.h"
#include "weeks/print/weekgridpaint.h"

#include <QPainter>

namespace calvenor::reports {

void paintWeekGridReport(const WeekGridReport &r, PageCanvas &c)
{
    double y = 0;
    auto lines = [&](const QString &text, const QFont &f, double after) {
        const double lh = c.lineHeight(f);
        for (const QString &l : c.wrap(text, f, c.width())) {
            if (QPainter *p = c.painter())
                p->setPen(Qt::black);
            c.drawLine(l, f, QRectF(0, y, c.width(), lh), Qt::AlignLeft | Qt::AlignVCenter);
            y += lh;
        }
        y += after;
    };
    lines(r.title, c.font(14, true), c.mm(1));
    if (!r.subtitle.isEmpty())
        lines(r.subtitle, c.font(9, false, true), c.mm(1));
    y += c.mm(2);

    weeks::WeekGridPaint g;
    g.grid = &r.grid;
    g.rows = r.rows;
    g.weekTotal = Decimal_to_heure(r.grid.weekTotal());
    g.dpmm = c.mm(1);
    g.gridFont = c.font(6.5);
    g.boldFont = c.font(7, true);
    g.colour = [](quint32 colour) { return printColour(colour); };
    if (QPainter *p = c.painter())
        weeks::paintWeekGrid(*p, g, QPointF(0, y), c.width());
    y += g.height() + c.mm(2);
    lines(r.weekTotal, c.font(10, true), c.mm(4));

    y = paintListSections(r.details, c, y);

    if (r.signatures.isEmpty())
        return;
    const QFont f = c.font(9);
    const double lh = c.lineHeight(f);
    const double boxHeight = c.mm(30);
    y = reserveListSpace(r.details, c, y, boxHeight);
    const int n = int(r.signatures.size());
    const double gap = c.mm(4);
    const double w = (c.width() - (n - 1) * gap) / n;
    for (int i = 0; i < n; ++i) {
        const QRectF box(i * (w + gap), y, w, boxHeight);
        if (QPainter *p = c.painter()) {
            p->setPen(QPen(QColor(0x70, 0x70, 0x70), c.mm(0.2)));
            p->setBrush(Qt::NoBrush);
            p->drawRect(box);
            p->setPen(Qt::black);
        }
        double ly = box.top() + c.mm(1.5);
        for (const QString &l : c.wrap(r.signatures.at(i), f, w - c.mm(4))) {
            c.drawLine(l, f, QRectF(box.left() + c.mm(2), ly, w - c.mm(4), lh), Qt::AlignLeft | Qt::AlignVCenter);
            ly += lh;
        }
    }
}

} // namespace calvenor::reports
