/*
 * A model, a delegate and a view for the weekly grid. WeekGridModel wraps a WeekGrid: row 0 holds
 * the header, rows 1 to 7 the days, column 0 the day labels, then the quarter columns, with the
 * total column last. data() maps each cell kind to the roles that the delegate paints. Whenever
 * the axis, the activities, the hidden days or the size change, the view rebuilds its spans (each
 * hour header and each activity block merged into one cell) and relayout() sizes the columns and
 * rows to fill the viewport. The mouse and key handlers turn gestures into GridHit signals,
 * guarded by the read-only flag, and report the text of the hovered cell through statusTextChanged
 * only when that text changes.
 */
#include "weeks/views/weekgridview.h"

#include "widgets/colours.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

#include <cmath>

namespace calvenor::weeks {

namespace {
// The background of the header, label and corner cells.
const QColor kHeaderColour(0xE4, 0xE4, 0xE4);
// The thin border drawn on the right and bottom edges of every cell.
const QColor kLineColour(0xC4, 0xC4, 0xC4);
// The darker line that marks each full hour over the quarter columns.
const QColor kHourLineColour(0x9A, 0x9A, 0x9A);
} // namespace

// ---------------------------------------------------------------------------
// Model

WeekGridModel::WeekGridModel(QObject *parent)
    : QAbstractTableModel(parent)
{
}

void WeekGridModel::setAxis(const GridAxis &axis)
{
    // The reset installs an empty grid on the new axis, so the activities must be set again
    // afterwards.
    beginResetModel();
    m_grid = WeekGrid(axis);
    endResetModel();
}

void WeekGridModel::setActivities(const QList<ListedActivity> &activities, ColourSource source)
{
    // m_source is stored before fill so that colourSource() agrees with the colours the grid was
    // filled with.
    beginResetModel();
    m_source = source;
    m_grid.fill(activities, source);
    endResetModel();
}

int WeekGridModel::rowCount(const QModelIndex &parent) const
{
    // Always eight rows, a header plus seven days. Hiding a day only hides its row in the view.
    return parent.isValid() ? 0 : 8;
}

int WeekGridModel::columnCount(const QModelIndex &parent) const
{
    // The axis decides the column count: the labels, the quarters and the total column.
    return parent.isValid() ? 0 : m_grid.axis().columnCount();
}

WeekGridModel::CellKind WeekGridModel::kind(int row, int column) const
{
    // The checks run in order. In row 0, column 0 and the total column are corners and the rest
    // are headers. Column 0 holds the day labels, then comes the total column, and everything else
    // is a quarter cell.
    const bool total = column == m_grid.axis().totalColumn();
    if (row == 0)
        return column == 0 || total ? CornerCell : HeaderCell;
    if (column == 0)
        return LabelCell;
    return total ? TotalCell : QuarterCell;
}

QString WeekGridModel::toolTip(int row, int column) const
{
    const GridCell &c = m_grid.cell(row, column);
    if (c.key.isEmpty() || c.text.isEmpty())
        return QString();
    // The key's first five characters and the next five are shown as the start and end times,
    // giving tooltips such as "08:00 - 12:00 : Ménage".
    return c.key.left(5) + QStringLiteral(" - ") + c.key.mid(5, 5) + QStringLiteral(" : ") + c.text;
}

QString WeekGridModel::statusText(int row, int column) const
{
    const GridCell &c = m_grid.cell(row, column);
    if (c.key.isEmpty() || c.text.isEmpty())
        return QString();
    return c.key.left(5) + QLatin1Char(' ') + c.key.mid(5, 5) + QStringLiteral(" - ") + c.text;
}

QVariant WeekGridModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid())
        return QVariant();
    const int row = index.row();
    const int column = index.column();
    const CellKind k = kind(row, column);
    if (role == KindRole)
        return int(k);
    switch (k) {
    case CornerCell:
        if (role == Qt::BackgroundRole)
            return kHeaderColour;
        return QVariant();
    case HeaderCell:
        // Only the first quarter of each hour carries its label. Columns 1, 5 and 9 get labels 0,
        // 1 and 2, and the header span spreads each label over its four columns.
        if (role == Qt::DisplayRole && (column - 1) % 4 == 0)
            return m_grid.axis().hourLabels().value((column - 1) / 4);
        if (role == Qt::BackgroundRole)
            return kHeaderColour;
        if (role == Qt::TextAlignmentRole)
            return int(Qt::AlignCenter);
        return QVariant();
    case LabelCell:
        if (role == Qt::DisplayRole)
            return m_grid.axis().dayLabel(row);
        if (role == Qt::BackgroundRole)
            return kHeaderColour;
        if (role == Qt::TextAlignmentRole)
            return int(Qt::AlignCenter);
        return QVariant();
    case TotalCell:
        if (role == Qt::DisplayRole)
            return m_grid.dayTotalText(row);
        if (role == Qt::FontRole) {
            QFont f;
            f.setBold(true);
            return f;
        }
        if (role == Qt::TextAlignmentRole)
            return int(Qt::AlignCenter);
        return QVariant();
    case QuarterCell:
        break;
    }
    const GridCell &c = m_grid.cell(row, column);
    switch (role) {
    case Qt::DisplayRole:
        return c.text;
    case Qt::ToolTipRole: {
        const QString tip = toolTip(row, column);
        return tip.isEmpty() ? QVariant() : QVariant(tip);
    }
    case Qt::BackgroundRole:
        // A free cell returns no colour, so the delegate falls back to the palette base. An
        // activity uses its colour, with a text colour that textColourOn picks for that colour.
        return c.isFree() ? QVariant() : QVariant(toQColor(c.colour));
    case Qt::ForegroundRole:
        return c.isFree() ? QVariant() : QVariant(textColourOn(toQColor(c.colour)));
    case KeyRole:
        return c.key;
    case ActivityRole: {
        // The row key is parsed from the cell key; a free cell, or a key that fails to parse,
        // gives 0.
        const std::optional<ParsedKey> k = parseActivityKey(c.key);
        return k ? k->rowKey : qint64(0);
    }
    case OverlapRole:
        return c.overlap;
    case ColourRole:
        return c.colour;
    default:
        return QVariant();
    }
}

Qt::ItemFlags WeekGridModel::flags(const QModelIndex &index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    // Only quarter cells are selectable, which keeps the selection and the current index inside
    // the day area.
    if (kind(index.row(), index.column()) == QuarterCell)
        return Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    return Qt::ItemIsEnabled;
}

// ---------------------------------------------------------------------------
// Delegate: flat cells with thin borders; an activity is one coloured band
// over its block of quarter hours (the view merges the block's cells).

void WeekGridDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    // Painting runs in layers: fill, borders, the activity outline and hatching, the selection
    // tint, the focus frame, then the text, each drawn over the one before. save, the clip and
    // restore keep every layer inside this cell.
    const auto kind = WeekGridModel::CellKind(index.data(WeekGridModel::KindRole).toInt());
    const QRect r = option.rect;
    painter->save();
    painter->setClipRect(r);

    const QVariant background = index.data(Qt::BackgroundRole);
    const bool activity = kind == WeekGridModel::QuarterCell && !index.data(WeekGridModel::KeyRole).toString().isEmpty();
    const QColor fill = background.isValid() ? background.value<QColor>() : option.palette.color(QPalette::Base);
    painter->fillRect(r, fill);

    // Cell borders: a darker line at each full hour of the quarter columns.
    painter->setPen(kLineColour);
    // Only the right and bottom edges are drawn, so neighbouring cells never draw the same line
    // twice.
    painter->drawLine(r.topRight(), r.bottomRight());
    painter->drawLine(r.bottomLeft(), r.bottomRight());
    // On columns 1, 5, 9 and so on, the left edge is drawn in the darker hour colour.
    if (kind == WeekGridModel::QuarterCell && (index.column() - 1) % 4 == 0) {
        painter->setPen(kHourLineColour);
        painter->drawLine(r.topLeft(), r.bottomLeft());
    }
    if (activity) {
        // The block's outline, slightly darker than its colour.
        painter->setPen(fill.darker(150));
        // The rectangle is shrunk by one pixel on the right and bottom so that the outline stays
        // inside the clip.
        painter->drawRect(r.adjusted(0, 0, -1, -1));
        if (index.data(WeekGridModel::OverlapRole).toBool()) {
            // Overlaps are hatched over the near-black to read as a warning.
            painter->fillRect(r, QBrush(QColor(0x80, 0x80, 0x80), Qt::BDiagPattern));
        }
    }

    if (option.state & QStyle::State_Selected) {
        QColor hl = option.palette.color(QPalette::Highlight);
        // Over an activity the tint is lighter (alpha 70 against 110), so the activity's colour
        // stays readable when selected.
        hl.setAlpha(activity ? 70 : 110);
        painter->fillRect(r, hl);
    }
    if ((option.state & QStyle::State_HasFocus) && kind == WeekGridModel::QuarterCell) {
        QPen pen(option.palette.color(QPalette::Highlight));
        pen.setWidth(2);
        painter->setPen(pen);
        // The two-pixel focus frame is inset by one pixel so that it is not clipped; it is drawn
        // on quarter cells only.
        painter->drawRect(r.adjusted(1, 1, -1, -1));
    }

    const QString text = index.data(Qt::DisplayRole).toString();
    if (!text.isEmpty()) {
        QFont font = option.font;
        const QVariant fontData = index.data(Qt::FontRole);
        if (fontData.isValid())
            font = fontData.value<QFont>();
        painter->setFont(font);
        const QVariant fg = index.data(Qt::ForegroundRole);
        painter->setPen(fg.isValid() ? fg.value<QColor>() : option.palette.color(QPalette::Text));
        const QVariant alignData = index.data(Qt::TextAlignmentRole);
        const int align = alignData.isValid() ? alignData.toInt() : int(Qt::AlignLeft | Qt::AlignVCenter);
        const QRect textRect = r.adjusted(2, 1, -2, -1);
        if (activity) {
            // Wrapped over the block's height, elided at its end.
            const QFontMetrics fm(font);
            // The number of lines comes from the block's height. With a text rectangle 40 pixels
            // high and a line spacing of 16, that gives 2 lines and the text is word-wrapped. At
            // 20 pixels it gives 1 line and the text is elided on a single line.
            const int lines = qMax(1, textRect.height() / fm.lineSpacing());
            QString shown = text.trimmed();
            if (lines == 1) {
                shown = fm.elidedText(shown, Qt::ElideRight, textRect.width());
                painter->drawText(textRect, Qt::AlignLeft | Qt::AlignVCenter, shown);
            } else {
                painter->drawText(textRect, Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap, shown);
            }
        } else {
            // Other cells use the model's alignment, defaulting to left and vertically centred.
            painter->drawText(textRect, align, text);
        }
    }
    painter->restore();
}

// ---------------------------------------------------------------------------
// View

WeekGridView::WeekGridView(QWidget *parent)
    : QTableView(parent), m_model(new WeekGridModel(this))
{
    setObjectName(QStringLiteral("Planning_hebdo_modele"));
    setModel(m_model);
    setItemDelegate(new WeekGridDelegate(this));
    // Both headers are hidden because the hour header and the day labels are model cells.
    horizontalHeader()->hide();
    verticalHeader()->hide();
    horizontalHeader()->setMinimumSectionSize(1);
    verticalHeader()->setMinimumSectionSize(1);
    // Fixed sizes: only relayout() sets widths and heights.
    horizontalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    // No scroll bars, because relayout() fits the grid to the viewport.
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The built-in grid is off because the delegate draws the borders itself.
    setShowGrid(false);
    setWordWrap(false);
    // No in-place editing; edits leave the view only as signals.
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setSelectionMode(QAbstractItemView::ContiguousSelection);
    setSelectionBehavior(QAbstractItemView::SelectItems);
    setMouseTracking(true);
    // With tab navigation off, Tab moves the focus out of the grid.
    setTabKeyNavigation(false);
    setFocusPolicy(Qt::StrongFocus);
    setAutoScroll(false);
    // Starts on a day axis so that the model has columns before any caller sets an axis.
    setAxis(GridAxis(Axis::Day));
}

void WeekGridView::setAxis(const GridAxis &axis)
{
    // The order matters: reset the model, build spans from the new grid, then size the new column
    // count.
    m_model->setAxis(axis);
    rebuildSpans();
    relayout();
}

void WeekGridView::setWeekdayHidden(int weekday, bool hidden)
{
    // Out-of-range weekdays and calls that change nothing are ignored, so the list never holds a
    // duplicate.
    if (weekday < 1 || weekday > 7 || hidden == m_hiddenWeekdays.contains(weekday))
        return;
    if (hidden)
        m_hiddenWeekdays.append(weekday);
    else
        m_hiddenWeekdays.removeAll(weekday);
    relayout();
}

bool WeekGridView::isWeekdayHidden(int weekday) const
{
    return m_hiddenWeekdays.contains(weekday);
}

void WeekGridView::setActivities(const QList<ListedActivity> &activities, ColourSource source)
{
    // The current cell is kept as a row and column because the reset invalidates indexes. It is
    // restored only inside the day area; an invalid index gives -1.
    const QModelIndex current = currentIndex();
    const int row = current.row();
    const int column = current.column();
    // Updates are off during the reset, span rebuild and relayout, so the grid repaints once.
    setUpdatesEnabled(false);
    m_model->setActivities(activities, source);
    rebuildSpans();
    relayout();
    if (row >= 1 && column >= 1)
        setCurrentIndex(m_model->index(row, column));
    setUpdatesEnabled(true);
}

void WeekGridView::setReadOnly(bool readOnly)
{
    m_readOnly = readOnly;
}

void WeekGridView::rebuildSpans()
{
    // Spans from the previous activities would otherwise remain over cells that are now free.
    clearSpans();
    const GridAxis &axis = m_model->grid().axis();
    const int n = axis.quarterColumns();
    // The header: each hour over its four quarter columns.
    for (int first = 1; first <= n; first += 4) {
        // Quarters are grouped in fours, with a narrower last group. For n = 10 the groups start
        // at 1, 5 and 9 with widths 4, 4 and 2. A width of 1 needs no span.
        const int width = qMin(4, n - first + 1);
        if (width > 1)
            setSpan(0, first, 1, width);
    }
    // Merge_row: each activity block as one cell.
    for (int row = 1; row <= 7; ++row)
        for (const GridBlock &b : m_model->grid().blocks(row))
            if (b.last > b.first)
                setSpan(row, b.first, 1, b.last - b.first + 1);
}

void WeekGridView::relayout()
{
    const GridAxis &axis = m_model->grid().axis();
    const int n = axis.quarterColumns();
    const QFontMetrics fm(font());
    QFont bold = font();
    bold.setBold(true);
    const QFontMetrics fmBold(bold);
    // The label column fits "Ma" plus a margin, with a minimum of 24 pixels. The total column fits
    // a bold "00:00", with a minimum of 36.
    const int label = qMax(24, fm.horizontalAdvance(QStringLiteral("Ma")) + 10);
    const int total = qMax(36, fmBold.horizontalAdvance(QStringLiteral("00:00")) + 10);
    const int width = viewport()->width();
    // Each quarter gets an equal share of the width left over, never less than 4 pixels, even when
    // the viewport is too narrow.
    const double quarter = qMax(4.0, double(width - label - total) / n);
    setColumnWidth(0, label);
    // Cumulative rounding spreads the leftover pixels over the quarters.
    int x = 0;
    for (int c = 1; c <= n; ++c) {
        // With a quarter of 10.4 pixels, the rounded edges fall at 10, 21 and 31, giving widths of
        // 10, 11 and 10, so the total never drifts from quarter × n by more than a pixel.
        const int next = int(std::lround(quarter * c));
        setColumnWidth(c, next - x);
        x = next;
    }
    // The total column takes whatever width remains, with its minimum as a floor.
    setColumnWidth(axis.totalColumn(), qMax(total, width - label - x));

    const int header = fm.height() + 6;
    const int height = viewport()->height();
    // At least 1, so hiding all seven days cannot divide by zero.
    const int shown = qMax(1, 7 - int(m_hiddenWeekdays.size()));
    const double day = qMax(double(fm.height() + 4), double(height - header) / shown);
    setRowHeight(0, header);
    int y = 0;
    int k = 0;
    for (int r = 1; r <= 7; ++r) {
        // Hidden rows are found by their weekday through the axis. k counts only shown rows, so
        // the rounding spreads the height over the visible days.
        const bool hidden = m_hiddenWeekdays.contains(axis.weekdayOfRow(r));
        setRowHidden(r, hidden);
        if (hidden)
            continue;
        ++k;
        const int next = int(std::lround(day * k));
        setRowHeight(r, next - y);
        y = next;
    }
}

QSize WeekGridView::sizeHint() const
{
    const QFontMetrics fm(font());
    // The preferred size allows 14 pixels per quarter and two lines per day; the minimum size
    // allows 5 pixels per quarter and one line per day.
    return QSize(60 + 14 * m_model->grid().axis().quarterColumns() + 2 * frameWidth(),
                 fm.height() + 6 + 7 * (2 * fm.lineSpacing() + 10) + 2 * frameWidth());
}

QSize WeekGridView::minimumSizeHint() const
{
    const QFontMetrics fm(font());
    return QSize(60 + 5 * m_model->grid().axis().quarterColumns(), fm.height() + 6 + 7 * (fm.height() + 6));
}

void WeekGridView::resizeEvent(QResizeEvent *event)
{
    QTableView::resizeEvent(event);
    // The base class runs first so that the viewport has its new size before relayout() reads it.
    relayout();
}

GridHit WeekGridView::hitAt(const QModelIndex &index) const
{
    if (!index.isValid())
        return {};
    // An invalid index gives an empty GridHit.
    return m_model->grid().hit(index.row(), index.column());
}

GridHit WeekGridView::currentHit() const
{
    return hitAt(currentIndex());
}

QRect WeekGridView::cellRect(int row, int column) const
{
    return visualRect(m_model->index(row, column));
}

GridSheet WeekGridView::toSheet(const QString &name, const QString &title) const
{
    return weekGridSheet(m_model->grid(), name, title);
}

void WeekGridView::exportXlsx(const QString &path, const QString &name, const QString &title) const
{
    writeXlsx(path, {toSheet(name, title)});
}

void WeekGridView::showStatus(const QString &text)
{
    // Emitted only on a change, so moving inside one cell sends nothing.
    if (text == m_lastStatus)
        return;
    m_lastStatus = text;
    Q_EMIT statusTextChanged(text);
}

void WeekGridView::mousePressEvent(QMouseEvent *event)
{
    const QModelIndex index = indexAt(event->position().toPoint());
    // Only a left press is remembered; mouseReleaseEvent compares it with the release to detect a
    // drag.
    m_pressIndex = event->button() == Qt::LeftButton ? index : QModelIndex();
    // A right press skips the base handler, so no drag selection starts. Only a selectable quarter
    // cell becomes current.
    if (event->button() == Qt::RightButton && index.isValid()) {
        // The cell under the pointer becomes the active cell before the menu.
        if (index.flags() & Qt::ItemIsSelectable)
            setCurrentIndex(index);
        event->accept();
        return;
    }
    QTableView::mousePressEvent(event);
}

void WeekGridView::mouseReleaseEvent(QMouseEvent *event)
{
    // The base handler finishes the selection first; the drag check comes after it.
    QTableView::mouseReleaseEvent(event);
    if (event->button() != Qt::LeftButton || m_readOnly)
        return;
    const QModelIndex press = m_pressIndex;
    m_pressIndex = QModelIndex();
    const QModelIndex release = indexAt(event->position().toPoint());
    // A release on the same cell is a click, not a range.
    if (!press.isValid() || !release.isValid() || press == release)
        return;
    // A drag along one day over quarter hours: a new activity over that range.
    if (press.row() != release.row() || press.row() < 1)
        return;
    const GridAxis &axis = m_model->grid().axis();
    const auto quarter = [&](int c) { return c >= 1 && c <= axis.quarterColumns(); };
    int first = qMin(press.column(), release.column());
    int last = qMax(press.column(), release.column());
    // The release may fall on a merged block: count its whole width.
    last = last + columnSpan(release.row(), release.column()) - 1;
    if (!quarter(first) || !quarter(last))
        return;
    Q_EMIT rangeChosen(axis.weekdayOfRow(press.row()), axis.columnStart(first), axis.columnEnd(last));
}

void WeekGridView::mouseDoubleClickEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton) {
        QTableView::mouseDoubleClickEvent(event);
        return;
    }
    const QModelIndex index = indexAt(event->position().toPoint());
    // The press is forgotten so that the release ending the double-click is not taken as a drag.
    m_pressIndex = QModelIndex();
    const GridHit hit = hitAt(index);
    // Only day rows and quarter columns count; the header, the labels and the totals are ignored.
    if (!hit.isCell() || hit.row > 7 || hit.column > axis().quarterColumns())
        return;
    if (!m_readOnly)
        Q_EMIT editRequested(hit);
}

void WeekGridView::mouseMoveEvent(QMouseEvent *event)
{
    QTableView::mouseMoveEvent(event);
    const QModelIndex index = indexAt(event->position().toPoint());
    if (!index.isValid() || index.row() < 1 || index.column() < 1) {
        // Outside the day area the status goes back to "Prêt".
        showStatus(tr("Prêt"));
        return;
    }
    const QString text = m_model->statusText(index.row(), index.column());
    showStatus(text.isEmpty() ? tr("Prêt") : text);
}

void WeekGridView::leaveEvent(QEvent *event)
{
    QTableView::leaveEvent(event);
    showStatus(tr("Prêt"));
}

void WeekGridView::focusOutEvent(QFocusEvent *event)
{
    QTableView::focusOutEvent(event);
    showStatus(tr("Prêt"));
}

void WeekGridView::keyPressEvent(QKeyEvent *event)
{
    const GridHit hit = currentHit();
    const bool onCell = hit.isCell() && hit.row <= 7 && hit.column <= axis().quarterColumns();
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_F2:
        if (onCell && !m_readOnly)
            Q_EMIT editRequested(hit);
        // Enter, F2 and Delete are accepted even when nothing is emitted, so the base class never
        // acts on them.
        event->accept();
        return;
    case Qt::Key_Delete:
        if (onCell && hit.isActivity() && !m_readOnly)
            Q_EMIT deleteRequested(hit);
        event->accept();
        return;
    default:
        break;
    }
    // Other keys go to the base class for navigation, and the status then follows the new current
    // cell.
    QTableView::keyPressEvent(event);
    // Moving through the grid shows what the new cell holds.
    const QModelIndex index = currentIndex();
    if (index.isValid() && index.row() >= 1 && index.column() >= 1) {
        const QString text = m_model->statusText(index.row(), index.column());
        showStatus(text.isEmpty() ? tr("Prêt") : text);
    }
}

void WeekGridView::contextMenuEvent(QContextMenuEvent *event)
{
    event->accept();
    // Read-only, the event is swallowed unless a menu was asked for even without write access.
    if (m_readOnly && !m_menuWhenReadOnly)
        return;
    QModelIndex index;
    QPoint global = event->globalPos();
    // A mouse menu uses the cell under the pointer. A keyboard menu uses the current cell and
    // opens at its centre.
    if (event->reason() == QContextMenuEvent::Mouse) {
        index = indexAt(event->pos());
    } else {
        index = currentIndex();
        if (!index.isValid())
            return;
        global = viewport()->mapToGlobal(visualRect(index).center());
    }
    const GridHit hit = hitAt(index);
    if (!hit.isCell() || hit.row > 7 || hit.column > axis().quarterColumns())
        return;
    Q_EMIT contextMenuRequested(hit, global);
    // The cell stays selected after the menu.
    setCurrentIndex(m_model->index(index.row(), index.column()));
}

} // namespace calvenor::weeks
