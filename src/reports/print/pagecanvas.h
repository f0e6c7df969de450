// The pages of one report as they are drawn: sizes in device pixels from
// millimetres, fonts, text wrapped to a width, the page footer, new pages.
// A report is drawn twice: once without a painter to count the pages, then
// for real with the page count known ("Page x de N"). Both runs measure text
// on the same device, so they break pages at the same places.
#pragma once

#include "reports/catalogue.h"

#include <QFont>
#include <QStringList>

class QPagedPaintDevice;
class QPainter;

namespace calvenor::reports {

class PageCanvas {
public:
    // `painter` null: counting run. `pages`: the page count (0 when not known yet).
    PageCanvas(QPagedPaintDevice &device, QPainter *painter, const Report &report, int pages);

    bool painting() const { return m_painter != nullptr; }
    QPainter *painter() const { return m_painter; }
    QPagedPaintDevice &device() const { return m_device; }

    double mm(double millimetres) const { return millimetres * m_dpmm; }
    double width() const { return m_width; }
    double height() const { return m_height; }
    // Where the body of a page ends (the footer lies below).
    double bodyBottom() const { return m_bodyBottom; }

    // DejaVu Sans (Arial-like), letters kept apart so that the PDF's text reads plainly.
    QFont font(double points, bool bold = false, bool italic = false) const;
    double lineHeight(const QFont &font) const;
    double ascent(const QFont &font) const;
    // The text broken into the lines that fit `width` (its own line feeds kept;
    // a word longer than the width is broken). An empty text gives no line.
    QStringList wrap(const QString &text, const QFont &font, double width) const;
    double textWidth(const QString &text, const QFont &font) const;

    // The page being drawn (1 for the first).
    int page() const { return m_page; }
    // Starts the first page.
    void begin();
    // Ends the page and starts the next one.
    void newPage();

    // Draws one line of text in a box, aligned (Qt alignment flags).
    void drawLine(const QString &text, const QFont &font, const QRectF &box, int alignment) const;

private:
    void drawFooter() const;

    QPagedPaintDevice &m_device;
    QPainter *m_painter;
    const Report &m_report;
    int m_pages = 0;
    int m_page = 0;
    double m_dpmm = 1;
    double m_width = 0;
    double m_height = 0;
    double m_bodyBottom = 0;
};

// The painters of the reports' bodies; each returns after its last page
// (the caller has called begin()).
void paintListReport(const ListReport &report, PageCanvas &canvas);
void paintPlanningReport(const PlanningReport &report, PageCanvas &canvas);
void paintAuthorisationForm(const staff::AuthorisationForm &form, PageCanvas &canvas);
void paintWeekGridReport(const WeekGridReport &report, PageCanvas &canvas);
// The sections of a list report drawn from `y` on the current page (its title
// heads the following pages); returns where they end.
double paintListSections(const ListReport &report, PageCanvas &canvas, double y);
// `y`, or the top of a new page (under the running heading of `report`) when
// `height` does not fit below `y`.
double reserveListSpace(const ListReport &report, PageCanvas &canvas, double y, double height);

} // namespace calvenor::reports
