// Statements made of labelled values and tables (the staff file, the medical
// visits, the registers): a title block on the first page, a running heading
// on the others, sections with a shaded heading kept with what follows it,
// tables whose heading row (and the group's heading) is repeated on every
// page they continue on.
#include "reports/print/pagecanvas.h"

#include <QCoreApplication>
#include <QPainter>

#include <functional>

namespace calvenor::reports {

namespace {

// The heading fill shades section headings and table header rows; the group fill shades group
// headings and closing rows. Rule colours the horizontal lines, grid the cell borders, and label
// ink the labels, notes and empty-table text.
const QColor kHeadingFill(0xE6, 0xE6, 0xE6);
const QColor kGroupFill(0xF3, 0xF3, 0xF3);
const QColor kRule(0x70, 0x70, 0x70);
const QColor kGrid(0xA0, 0xA0, 0xA0);
const QColor kLabelInk(0x40, 0x40, 0x40);

// Maps the report alignment to Qt flags. Left, and any other value, falls through to AlignLeft.
int alignment(Align a)
{
    switch (a) {
    case Align::Center:
        return Qt::AlignHCenter;
    case Align::Right:
        return Qt::AlignRight;
    case Align::Left:
        break;
    }
    return Qt::AlignLeft;
}

// The text is already wrapped to the cell's width; each entry is drawn on one line of its row.
struct Cell {
    QStringList lines;
    QFont font;
    int align = Qt::AlignLeft;
    QColor ink = Qt::black;
};

// x, w and cells run in parallel, in pixels, with one entry per cell. A row is as tall as its
// longest cell plus padY above and below.
struct Row {
    std::vector<double> x;
    std::vector<double> w;
    std::vector<Cell> cells;
    double line = 0;    // height of one line
    double padY = 0;
    bool borders = true;
    QColor fill;        // invalid: none
    int lines() const
    {
        // Starts at 1, so a row whose cells are all empty still takes one line height.
        int n = 1;
        for (const Cell &c : cells)
            n = qMax(n, int(c.lines.size()));
        return n;
    }
};

class ListPainter {
public:
    // Fonts and paddings are built once from the canvas, so point and millimetre sizes match its
    // resolution.
    ListPainter(const ListReport &report, PageCanvas &canvas) : m_r(report), m_c(canvas)
    {
        m_padX = m_c.mm(1.5);
        m_padY = m_c.mm(0.9);
        m_cellFont = m_c.font(8);
        m_boldCell = m_c.font(8, true);
        m_headFont = m_c.font(8, true);
        m_groupFont = m_c.font(9, true);
        m_labelFont = m_c.font(8, true);
        m_valueFont = m_c.font(9);
        m_sectionFont = m_c.font(10.5, true);
        m_emptyFont = m_c.font(8.5, false, true);
    }

    void run()
    {
        titleBlock();
        for (const ReportSection &s : m_r.sections)
            section(s);
    }

    // The sections only, from `y` on the current page; returns where they end.
    double runSections(double y)
    {
        // Skips the title block. The sections continue below whatever was drawn before y, and the
        // returned end lets the caller carry on below them.
        m_y = y;
        for (const ReportSection &s : m_r.sections)
            section(s);
        return m_y;
    }

    // Starts a new page (with its running heading) unless `height` fits below `y`.
    double reserve(double y, double height)
    {
        // Only checks the space and may break the page. It draws nothing else and returns the y at
        // which to continue.
        m_y = y;
        ensure(height);
        return m_y;
    }

private:
    // ------------------------------------------------------------ pages

    void startNextPage()
    {
        // The new page's body starts at 0. The running heading (title, then " — " and the subtitle
        // when there is one) is wrapped over the full width, followed by a 0.25 mm rule and 3 mm
        // of space.
        m_c.newPage();
        m_y = 0;
        // The running heading: what the pages are, for whoever picks one up.
        const QFont f = m_c.font(8, true);
        QString text = m_r.title;
        if (!m_r.subtitle.isEmpty())
            text += QStringLiteral(" — ") + m_r.subtitle;
        const QStringList lines = m_c.wrap(text, f, m_c.width());
        const double lh = m_c.lineHeight(f);
        for (const QString &l : lines) {
            m_c.drawLine(l, f, QRectF(0, m_y, m_c.width(), lh), Qt::AlignLeft | Qt::AlignVCenter);
            m_y += lh;
        }
        m_y += m_c.mm(1);
        rule(m_c.mm(0.25));
        m_y += m_c.mm(3);
    }

    // Pixels left between the current position and the bottom of the page body.
    double room() const { return m_c.bodyBottom() - m_y; }
    // The height of a page's body below the running heading.
    double fullRoom() const { return m_c.bodyBottom() - m_c.mm(10); }

    // A new page unless `height` fits (or could not fit on any page either).
    bool ensure(double height)
    {
        // No break when the height fits, or when y is still within 12 mm of the top. A page that
        // has only just started gains nothing from a fresh one, and breaking there would only add
        // blank pages.
        if (height <= room() || m_y <= m_c.mm(12))
            return false;
        startNextPage();
        return true;
    }

    void rule(double thickness)
    {
        // Without a painter nothing is drawn, but y still advances, so the layout stays the same.
        if (QPainter *p = m_c.painter()) {
            p->setPen(QPen(kRule, thickness));
            p->drawLine(QPointF(0, m_y), QPointF(m_c.width(), m_y));
        }
    }

    // ------------------------------------------------------------ blocks

    void titleBlock()
    {
        // The title is drawn at 16 pt with 1 mm after it, then the optional subtitle, then the
        // notes in small grey lines with no gap. A 0.4 mm rule, thicker than the running
        // heading's, closes the block.
        m_y = 0;
        auto lines = [&](const QString &text, const QFont &f, const QColor &ink, double after) {
            const double lh = m_c.lineHeight(f);
            for (const QString &l : m_c.wrap(text, f, m_c.width())) {
                if (QPainter *p = m_c.painter())
                    p->setPen(ink);
                m_c.drawLine(l, f, QRectF(0, m_y, m_c.width(), lh), Qt::AlignLeft | Qt::AlignVCenter);
                m_y += lh;
            }
            m_y += after;
        };
        lines(m_r.title, m_c.font(16, true), Qt::black, m_c.mm(1));
        if (!m_r.subtitle.isEmpty())
            lines(m_r.subtitle, m_c.font(11.5), Qt::black, m_c.mm(1));
        for (const QString &n : m_r.notes)
            lines(n, m_c.font(8), kLabelInk, 0);
        m_y += m_c.mm(1.5);
        rule(m_c.mm(0.4));
        m_y += m_c.mm(4);
    }

    void section(const ReportSection &s)
    {
        // What must stay with the heading: the first lines of the content.
        double first = 0;
        // first measures what must stay on the page with the heading: the first row of fields,
        // three lines of text, or the table's header with its first row.
        if (!s.fields.isEmpty())
            first = height(fieldRow(s.fields, s.fieldColumns, 0));
        else if (!s.text.isEmpty())
            first = 3 * m_c.lineHeight(m_valueFont);
        else if (s.hasTable)
            first = tableStartHeight(s.table);
        // The label width applies to this section's field rows, including its closing fields, and
        // is reset by every section.
        m_labelMm = s.labelWidth;
        if (!s.heading.isEmpty())
            heading(s.heading, first);
        if (!s.fields.isEmpty())
            fields(s.fields, s.fieldColumns);
        if (!s.text.isEmpty())
            paragraph(s.text);
        if (s.hasTable)
            table(s.table);
        if (!s.closingFields.isEmpty()) {
            m_y += m_c.mm(1.5);
            fields(s.closingFields, 1);
        }
        m_y += m_c.mm(5);
    }

    void heading(const QString &text, double keepWith)
    {
        const double pad = m_c.mm(1.2);
        const QStringList lines = m_c.wrap(text, m_sectionFont, m_c.width() - 2 * m_padX);
        const double lh = m_c.lineHeight(m_sectionFont);
        const double h = lines.size() * lh + 2 * pad;
        // Keeps the heading, 2 mm, and the start of the content together. The kept part is capped
        // at a third of a page body: with 250 mm of body, a 100 mm first row counts as only 83 mm,
        // so a tall first row cannot push the heading onto a page of its own.
        ensure(h + m_c.mm(2) + qMin(keepWith, fullRoom() / 3));
        if (QPainter *p = m_c.painter()) {
            p->setPen(Qt::NoPen);
            p->setBrush(kHeadingFill);
            p->drawRect(QRectF(0, m_y, m_c.width(), h));
            p->setPen(Qt::black);
        }
        double y = m_y + pad;
        for (const QString &l : lines) {
            m_c.drawLine(l, m_sectionFont, QRectF(m_padX, y, m_c.width() - 2 * m_padX, lh), Qt::AlignLeft | Qt::AlignVCenter);
            y += lh;
        }
        m_y += h + m_c.mm(2);
    }

    // Builds a label cell and a value cell per column. One column uses the section's label width,
    // capped at 70% of the column, or else 30% of the column capped at 60 mm. Several columns give
    // labels 45%. For example, two columns on 180 mm are 88 mm wide with 39.6 mm labels. Positions
    // past the end of the list get empty cells.
    Row fieldRow(const QList<Field> &fields, int columns, int index)
    {
        // At least one column, which also keeps the width division away from zero.
        columns = qMax(1, columns);
        Row row;
        row.borders = false;
        row.padY = m_c.mm(0.6);
        row.line = qMax(m_c.lineHeight(m_labelFont), m_c.lineHeight(m_valueFont));
        const double gap = m_c.mm(4);
        const double columnWidth = (m_c.width() - (columns - 1) * gap) / columns;
        const double label = columns == 1 ? (m_labelMm > 0 ? qMin(columnWidth * 0.7, m_c.mm(m_labelMm)) : qMin(columnWidth * 0.3, m_c.mm(60)))
                                          : columnWidth * 0.45;
        for (int k = 0; k < columns; ++k) {
            const double x = k * (columnWidth + gap);
            row.x.push_back(x);
            row.w.push_back(label);
            row.x.push_back(x + label);
            row.w.push_back(columnWidth - label);
            const int i = index + k;
            Cell l, v;
            l.font = m_labelFont;
            l.ink = kLabelInk;
            v.font = m_valueFont;
            if (i < fields.size()) {
                l.lines = m_c.wrap(fields.at(i).label, l.font, label - 2 * m_padX);
                v.lines = m_c.wrap(fields.at(i).value, v.font, columnWidth - label - 2 * m_padX);
            }
            row.cells.push_back(l);
            row.cells.push_back(v);
        }
        return row;
    }

    void fields(const QList<Field> &fields, int columns)
    {
        columns = qMax(1, columns);
        // Each row takes the next `columns` fields, so a list of 5 fields in 2 columns gives 3
        // rows, the last one half empty.
        for (int i = 0; i < fields.size(); i += columns)
            place(fieldRow(fields, columns, i), {});
    }

    void paragraph(const QString &text)
    {
        Row row;
        row.borders = false;
        row.padY = 0;
        row.line = m_c.lineHeight(m_valueFont);
        // One full-width cell with no vertical padding. place() splits it line by line when it
        // runs past a page.
        row.x = {0};
        row.w = {m_c.width()};
        Cell cell;
        cell.font = m_valueFont;
        cell.lines = m_c.wrap(text, m_valueFont, m_c.width() - 2 * m_padX);
        row.cells = {cell};
        place(row, {});
    }

    // ------------------------------------------------------------ tables

    Row tableRow(const Table &t, const QStringList &texts, const QFont &font, const QColor &fill)
    {
        // Each column's width is the page width times its weight over the sum of the weights:
        // weights 2, 1, 1 on 180 mm give 90, 45 and 45 mm. A zero sum divides by 1 instead.
        // Missing texts become empty cells.
        Row row;
        row.padY = m_padY;
        row.line = m_c.lineHeight(font);
        row.fill = fill;
        double total = 0;
        for (const TableColumn &c : t.columns)
            total += c.weight;
        double x = 0;
        for (int i = 0; i < t.columns.size(); ++i) {
            const double w = m_c.width() * t.columns.at(i).weight / (total > 0 ? total : 1);
            row.x.push_back(x);
            row.w.push_back(w);
            Cell cell;
            cell.font = font;
            cell.align = alignment(t.columns.at(i).align);
            cell.lines = m_c.wrap(i < texts.size() ? texts.at(i) : QString(), font, w - 2 * m_padX);
            row.cells.push_back(cell);
            x += w;
        }
        return row;
    }

    Row headerRow(const Table &t)
    {
        QStringList captions;
        for (const TableColumn &c : t.columns)
            captions << c.caption;
        // Captions are centred whatever the columns' alignment, on the heading fill.
        Row row = tableRow(t, captions, m_headFont, kHeadingFill);
        for (Cell &c : row.cells)
            c.align = Qt::AlignHCenter;
        return row;
    }

    Row groupRow(const QString &text)
    {
        Row row;
        row.padY = m_padY;
        row.line = m_c.lineHeight(m_groupFont);
        row.fill = kGroupFill;
        row.x = {0};
        row.w = {m_c.width()};
        Cell cell;
        cell.font = m_groupFont;
        // A group heading spans the full width, ignoring the columns.
        cell.lines = m_c.wrap(text, m_groupFont, m_c.width() - 2 * m_padX);
        row.cells = {cell};
        return row;
    }

    double tableStartHeight(const Table &t)
    {
        // An empty table needs only one line for its empty text. Otherwise the header counts, plus
        // the heading and first row of the first group that has rows.
        if (t.rowCount() == 0)
            return m_c.lineHeight(m_emptyFont);
        double h = height(headerRow(t));
        for (const TableGroup &g : t.groups) {
            if (g.rows.isEmpty())
                continue;
            if (!g.heading.isEmpty())
                h += height(groupRow(g.heading));
            h += height(tableRow(t, g.rows.first().cells, m_cellFont, QColor()));
            break;
        }
        return h;
    }

    void table(const Table &t)
    {
        if (t.rowCount() == 0) {
            const double lh = m_c.lineHeight(m_emptyFont);
            ensure(lh);
            if (QPainter *p = m_c.painter())
                p->setPen(kLabelInk);
            m_c.drawLine(t.emptyText, m_emptyFont, QRectF(m_padX, m_y, m_c.width(), lh), Qt::AlignLeft | Qt::AlignVCenter);
            m_y += lh;
            return;
        }
        const Row header = headerRow(t);
        QString currentGroup;
        // After a page break: the heading row again, and the group's heading.
        const std::function<void()> again = [&] {
            draw(header, 0, header.lines());
            if (!currentGroup.isEmpty()) {
                const Row continued = groupRow(currentGroup + tr(" (suite)"));
                draw(continued, 0, continued.lines());
            }
        };
        // Keeps the header with the first rows rather than leaving it alone at the bottom of a
        // page.
        ensure(tableStartHeight(t));
        draw(header, 0, header.lines());
        for (const TableGroup &g : t.groups) {
            // Groups with neither rows nor closing rows are skipped, so their heading is not
            // printed either.
            if (g.rows.isEmpty() && g.closing.isEmpty())
                continue;
            // Cleared first, so a group without a heading does not repeat the previous group's
            // heading after a break.
            currentGroup.clear();
            if (!g.heading.isEmpty()) {
                const Row heading = groupRow(g.heading);
                double keep = height(heading);
                if (!g.rows.isEmpty())
                    keep += height(tableRow(t, g.rows.first().cells, m_cellFont, QColor()));
                // Breaks the page only when the heading and first row do not fit here but would
                // fit on a fresh page under the header. A group too tall even for that starts here
                // and is split.
                if (keep > room() && keep <= fullRoom() - height(header)) {
                    startNextPage();
                    draw(header, 0, header.lines());
                }
                draw(heading, 0, heading.lines());
                currentGroup = g.heading;
            }
            for (const TableRow &r : g.rows)
                place(tableRow(t, r.cells, r.emphasis ? m_boldCell : m_cellFont, QColor()), again);
            for (const TableRow &r : g.closing)
                place(tableRow(t, r.cells, m_boldCell, kGroupFill), again);
        }
    }

    static QString tr(const char *text) { return QCoreApplication::translate("calvenor::reports::Print", text); }

    // ------------------------------------------------------------ rows

    double height(const Row &row) const { return row.lines() * row.line + 2 * row.padY; }

    // Puts a row at the current place: on the next page when it does not fit
    // here but fits on a page; line by line over pages when it is taller than
    // a page. `again` redraws what heads a continued table.
    void place(const Row &row, const std::function<void()> &again)
    {
        // Moves the whole row to a new page when it does not fit here but fits within a page body
        // less 12 mm. Otherwise it is split over pages.
        const int total = row.lines();
        const double whole = height(row);
        if (whole > room() && whole <= fullRoom() - m_c.mm(12)) {
            startNextPage();
            if (again)
                again();
        }
        int from = 0;
        while (from < total) {
            // Counts the lines that fit. With 50 px left, 5 px of padding and 12 px lines, (50 -
            // 10) / 12 gives 3.
            int fit = int((room() - 2 * row.padY) / row.line);
            if (fit <= 0) {
                startNextPage();
                if (again)
                    again();
                // Draws at least one line even on a page too short, so the loop always moves on.
                fit = qMax(1, int((room() - 2 * row.padY) / row.line));
            }
            const int n = qMin(fit, total - from);
            draw(row, from, n);
            from += n;
            // Lines remain, so a new page starts and the table's headings are drawn again before
            // them.
            if (from < total) {
                startNextPage();
                if (again)
                    again();
            }
        }
    }

    void draw(const Row &row, int from, int count)
    {
        // Draws lines from..from+count of each cell, with the row's padding. The fill spans from
        // the first cell's left edge to the last cell's right edge, and each cell gets its own
        // border box.
        const double h = count * row.line + 2 * row.padY;
        if (QPainter *p = m_c.painter()) {
            const double left = row.x.empty() ? 0 : row.x.front();
            const double right = row.x.empty() ? 0 : row.x.back() + row.w.back();
            if (row.fill.isValid()) {
                p->setPen(Qt::NoPen);
                p->setBrush(row.fill);
                p->drawRect(QRectF(left, m_y, right - left, h));
            }
            if (row.borders) {
                p->setBrush(Qt::NoBrush);
                p->setPen(QPen(kGrid, m_c.mm(0.15)));
                for (std::size_t i = 0; i < row.x.size(); ++i)
                    p->drawRect(QRectF(row.x[i], m_y, row.w[i], h));
            }
            for (std::size_t i = 0; i < row.cells.size(); ++i) {
                const Cell &cell = row.cells[i];
                p->setPen(cell.ink);
                for (int k = 0; k < count; ++k) {
                    const int line = from + k;
                    // A cell with fewer lines than the row stops early, leaving its box blank.
                    if (line >= cell.lines.size())
                        break;
                    const QRectF box(row.x[i] + m_padX, m_y + row.padY + k * row.line, row.w[i] - 2 * m_padX, row.line);
                    m_c.drawLine(cell.lines.at(line), cell.font, box, cell.align | Qt::AlignVCenter);
                }
            }
        }
        // Advances even without a painter, so sizes are the same either way.
        m_y += h;
    }

    const ListReport &m_r;
    PageCanvas &m_c;
    double m_y = 0;
    double m_labelMm = 0; // the current section's label width (0: the usual share)
    double m_padX = 0;
    double m_padY = 0;
    QFont m_cellFont, m_boldCell, m_headFont, m_groupFont, m_labelFont, m_valueFont, m_sectionFont, m_emptyFont;
};

} // namespace

void paintListReport(const ListReport &report, PageCanvas &canvas)
{
    // Each call builds a fresh painter that keeps no state between calls, which is why the
    // position is passed in and returned by the two calls below.
    ListPainter(report, canvas).run();
}

double paintListSections(const ListReport &report, PageCanvas &canvas, double y)
{
    return ListPainter(report, canvas).runSections(y);
}

double reserveListSpace(const ListReport &report, PageCanvas &canvas, double y, double height)
{
    // The running heading of any new page comes from this report's title and subtitle.
    return ListPainter(report, canvas).reserve(y, height);
}

} // namespace calvenor::reports
