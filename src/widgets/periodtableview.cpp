/*
 * Shows a PeriodTable as a Qt table widget. PeriodTableModel holds the table and answers Qt's data
 * and header queries from it. PeriodHeaderView paints the header rows above the columns with their
 * runs merged, and PeriodTableDelegate paints each body cell so that a run of cells reads as one.
 * PeriodTableView wires the three together and copies the table's row height, label width, column
 * widths and hidden rows onto its headers in applyShape. It also turns mouse, key and menu events
 * into its cellActivated, labelActivated, contextMenuRequested and statusTextChanged signals.
 * Changes go through setTable, which replaces the table, or updateTable, which edits it in place
 * keeping its row and column counts; both end in applyShape.
 */
#include "widgets/periodtableview.h"

#include "widgets/viewsupport.h"
#include "office/gridsheet.h"
#include "widgets/colours.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QToolTip>

namespace calvenor {

namespace {
// The header fill is used by both the header view and the corner label; kLineColour draws body
// cell borders and kHeaderLineColour draws header run borders.
const QColor kHeaderColour(0xE4, 0xE4, 0xE4);
const QColor kLineColour(0xC4, 0xC4, 0xC4);
const QColor kHeaderLineColour(0xA0, 0xA0, 0xA0);

// The status text for when nothing is under the pointer, translated under the PeriodTableView
// context.
QString ready()
{
    return QCoreApplication::translate("PeriodTableView", "Prêt");
}
} // namespace

// Maps a table Colour to the QColor that the model and delegate paint with; one flagged value is
// replaced by a fixed grey before the general conversion.
QColor screenColour(Colour colour)
{
    if ((colour & 0x80000000u) && (colour & 0xFFu) == 0x0Cu)
        return QColor(0xAB, 0xAB, 0xAB); // the application workspace: a mid grey
    return calvenor::toQColor(colour);
}

// ---------------------------------------------------------------------------
// Model

PeriodTableModel::PeriodTableModel(QObject *parent) : QAbstractTableModel(parent) {}

// This is a full model reset: attached views drop their current index and selection, which is why
// PeriodTableView::setTable saves and restores them around this call.
void PeriodTableModel::setTable(PeriodTable table)
{
    beginResetModel();
    m_table = std::move(table);
    endResetModel();
}

void PeriodTableModel::updateTable(const std::function<void(PeriodTable &)> &change)
{
    // The counts are taken before the change so the signals below cover the same range. The
    // assertion, in debug builds only, holds callers to keeping the number of rows and columns
    // unchanged.
    const int rows = m_table.rowCount();
    const int columns = m_table.columnCount();
    change(m_table);
    Q_ASSERT(rows == m_table.rowCount() && columns == m_table.columnCount());
    // An empty table emits no dataChanged, since index(rows - 1, columns - 1) would then be
    // invalid.
    if (rows > 0 && columns > 0)
        Q_EMIT dataChanged(index(0, 0), index(rows - 1, columns - 1));
    if (rows > 0)
        Q_EMIT headerDataChanged(Qt::Vertical, 0, rows - 1);
    if (columns > 0)
        Q_EMIT headerDataChanged(Qt::Horizontal, 0, columns - 1);
    // tableUpdated is connected to PeriodTableView::applyShape, which re-applies hidden rows,
    // widths and the corner text after the change.
    Q_EMIT tableUpdated();
}

QString PeriodTableModel::toolTip(int row, int column) const
{
    // An out-of-range cell gives an empty string, which statusTextAt turns into the ready text.
    // Inside the table, a provider set with setToolTipProvider wins over the table's own tooltip.
    if (row < 0 || column < 0 || row >= m_table.rowCount() || column >= m_table.columnCount())
        return QString();
    return m_toolTip ? m_toolTip(row, column) : m_table.toolTip(row, column);
}

int PeriodTableModel::rowCount(const QModelIndex &parent) const
{
    // The table is flat: any valid parent has no children.
    return parent.isValid() ? 0 : m_table.rowCount();
}

int PeriodTableModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : m_table.columnCount();
}

QVariant PeriodTableModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid())
        return QVariant();
    const int r = index.row();
    const int c = index.column();
    switch (role) {
    case Qt::DisplayRole:
        return m_table.look(r, c).text;
    case Qt::ToolTipRole: {
        const QString tip = toolTip(r, c);
        // An empty tip becomes an invalid QVariant so that no tooltip is shown at all.
        return tip.isEmpty() ? QVariant() : QVariant(tip);
    }
    case Qt::BackgroundRole:
        return screenColour(m_table.background(r, c));
    case Qt::ForegroundRole: {
        const CellLook &l = m_table.look(r, c);
        // Without a foreground of its own, the text colour is picked by textColourOn from the same
        // screen background the cell is filled with, so the text stays readable on dark fills.
        return l.foreground ? screenColour(*l.foreground) : textColourOn(screenColour(m_table.background(r, c)));
    }
    case Qt::FontRole:
        // A cell is bold when its look or its whole row is bold; the delegate applies the same
        // rule when it paints.
        if (m_table.look(r, c).bold || m_table.row(r).bold) {
            QFont f;
            f.setBold(true);
            return f;
        }
        return QVariant();
    case Qt::TextAlignmentRole:
        // The alignment is returned as an int, the form in which Qt's views read
        // TextAlignmentRole.
        return int(m_table.look(r, c).centred ? Qt::AlignCenter : (Qt::AlignLeft | Qt::AlignVCenter));
    // These custom roles give callers the raw value, the look id, the row key and the read-only
    // flag without reaching into the table.
    case ValueRole:
        return m_table.value(r, c);
    case LookRole:
        return m_table.lookIdAt(r, c);
    case RowKeyRole:
        return m_table.row(r).key;
    case ReadOnlyRole:
        return m_table.row(r).readOnly;
    default:
        return QVariant();
    }
}

QVariant PeriodTableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal) {
        if (section < 0 || section >= m_table.columnCount())
            return QVariant();
        // Only the bottom header row's text is reported as the Qt header label; the other rows
        // exist only in PeriodHeaderView's painting.
        if (role == Qt::DisplayRole)
            return m_table.headerText(m_table.headerRowCount() - 1, section);
        if (role == Qt::ToolTipRole && !m_table.column(section).toolTip.isEmpty())
            return m_table.column(section).toolTip;
        return QVariant();
    }
    if (section < 0 || section >= m_table.rowCount())
        return QVariant();
    const PeriodRow &row = m_table.row(section);
    switch (role) {
    case Qt::DisplayRole:
        return row.label;
    case Qt::ToolTipRole:
        // A row without a tooltip reports its label, and the view's event filter shows this as the
        // status text over the label column.
        return row.toolTip.isEmpty() ? row.label : row.toolTip;
    case Qt::TextAlignmentRole:
        return int(Qt::AlignLeft | Qt::AlignVCenter);
    case Qt::FontRole:
        if (row.bold) {
            QFont f;
            f.setBold(true);
            return f;
        }
        return QVariant();
    case Qt::BackgroundRole:
        return row.labelBackground ? QVariant(screenColour(*row.labelBackground)) : QVariant();
    default:
        return QVariant();
    }
}

Qt::ItemFlags PeriodTableModel::flags(const QModelIndex &index) const
{
    // Cells are enabled and selectable but never editable; the view also turns off edit triggers.
    return index.isValid() ? Qt::ItemIsEnabled | Qt::ItemIsSelectable : Qt::NoItemFlags;
}

// ---------------------------------------------------------------------------
// Header rows

PeriodHeaderView::PeriodHeaderView(QWidget *parent) : QHeaderView(Qt::Horizontal, parent)
{
    // Column widths come only from the table through sizeColumns, so the user cannot drag them,
    // and clicks neither sort nor select.
    setSectionResizeMode(QHeaderView::Fixed);
    setSectionsClickable(false);
    setHighlightSections(false);
    setMinimumSectionSize(1);
    setContextMenuPolicy(Qt::CustomContextMenu);
}

const PeriodTable *PeriodHeaderView::table() const
{
    // The header reads the PeriodTable through its model; with any other model, or none, it gets
    // null and paints an empty header.
    const auto *m = qobject_cast<const PeriodTableModel *>(model());
    return m ? &m->table() : nullptr;
}

int PeriodHeaderView::headerRowHeight() const
{
    // One header row is a text line plus 6 pixels of padding. cellAt and paintEvent use this same
    // height, so painting and hit-testing agree.
    return fontMetrics().height() + 6;
}

QSize PeriodHeaderView::sizeHint() const
{
    const PeriodTable *t = table();
    const int rows = t ? t->headerRowCount() : 1;
    // The extra pixel leaves room for the bottom border line; for example, 2 header rows of 20
    // pixels give a height of 41.
    return QSize(length(), rows * headerRowHeight() + 1);
}

std::pair<int, int> PeriodHeaderView::cellAt(const QPoint &pos) const
{
    const PeriodTable *t = table();
    const int column = logicalIndexAt(pos);
    if (!t || column < 0 || pos.y() < 0)
        return {-1, -1};
    // Integer division picks the row. With rows 20 pixels high, y = 45 gives row 2, which is
    // rejected when the table has only 2 header rows.
    const int row = pos.y() / headerRowHeight();
    if (row >= t->headerRowCount())
        return {-1, -1};
    return {row, column};
}

void PeriodHeaderView::paintEvent(QPaintEvent *)
{
    const PeriodTable *t = table();
    QPainter p(viewport());
    p.fillRect(viewport()->rect(), kHeaderColour);
    if (!t || t->columnCount() == 0)
        return;
    const int h = headerRowHeight();
    // logicalIndexAt gives -1 outside the columns. Drawing then starts at column 0, or runs to the
    // last column when the columns end before the viewport does.
    int first = logicalIndexAt(0);
    int last = logicalIndexAt(viewport()->width() - 1);
    if (first < 0)
        first = 0;
    if (last < 0)
        last = t->columnCount() - 1;
    const QRect visible = viewport()->rect();
    for (int row = 0; row < t->headerRowCount(); ++row) {
        // c jumps past each run's last column, so each run is drawn once; run.first can lie left
        // of the viewport, which makes x0 negative.
        for (int c = first; c <= last;) {
            const ColumnRun run = t->headerRun(row, c);
            const int x0 = sectionViewportPosition(run.first);
            const int x1 = sectionViewportPosition(run.last) + sectionSize(run.last);
            const QRect rect(x0, row * h, x1 - x0, h);
            p.setPen(kHeaderLineColour);
            // Only the right and bottom edges are drawn; the left edge of a run is the previous
            // run's right edge.
            p.drawLine(rect.topRight(), rect.bottomRight());
            p.drawLine(rect.bottomLeft(), rect.bottomRight());
            const QString text = t->headerText(row, run.first);
            if (!text.isEmpty()) {
                // A run partly scrolled away keeps its text in sight.
                const QRect shown = rect.intersected(visible).adjusted(1, 0, -1, 0);
                p.setPen(Qt::black);
                p.drawText(shown, Qt::AlignCenter, fontMetrics().elidedText(text, Qt::ElideRight, shown.width()));
            }
            c = run.last + 1;
        }
    }
}

bool PeriodHeaderView::viewportEvent(QEvent *event)
{
    // The tooltip is the table's column tooltip for whichever header row is hit, in place of
    // QHeaderView's own header data. The event is consumed either way.
    if (event->type() == QEvent::ToolTip) {
        auto *help = static_cast<QHelpEvent *>(event);
        const PeriodTable *t = table();
        const auto [row, column] = cellAt(help->pos());
        if (t && row >= 0 && !t->column(column).toolTip.isEmpty())
            QToolTip::showText(help->globalPos(), t->column(column).toolTip, viewport());
        else
            QToolTip::hideText();
        return true;
    }
    return QHeaderView::viewportEvent(event);
}

// ---------------------------------------------------------------------------
// Delegate: flat cells; the cells of a merged run draw one text across them
// and one border around them.

PeriodTableDelegate::PeriodTableDelegate(QTableView *view) : QStyledItemDelegate(view), m_view(view) {}

void PeriodTableDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    // The static_cast relies on the delegate being used only on a PeriodTableModel, as
    // PeriodTableView sets it up.
    const auto *model = static_cast<const PeriodTableModel *>(index.model());
    const PeriodTable &t = model->table();
    const int r = index.row();
    const int c = index.column();
    const CellLook &look = t.look(r, c);
    const ColumnRun run = t.cellRun(r, c);
    const QRect cell = option.rect;
    QRect whole = cell;
    // For a merged run, whole spans all of the run's columns in viewport coordinates. For example,
    // run 3..5 of 40-pixel columns with column 3 at x 100 gives x0 100 and width 120.
    if (run.length() > 1) {
        const int x0 = m_view->columnViewportPosition(run.first);
        const int x1 = m_view->columnViewportPosition(run.last) + m_view->columnWidth(run.last);
        whole = QRect(x0, cell.top(), x1 - x0, cell.height());
    }

    painter->save();
    // Each cell paints only inside its own rectangle. Every cell of a run draws the same text and
    // frame laid out across whole, and the clip keeps each piece in its column, so the pieces join
    // into one.
    painter->setClipRect(cell);
    const QColor fill = screenColour(t.background(r, c));
    painter->fillRect(cell, fill);
    painter->setPen(kLineColour);
    // The vertical border is drawn only after the run's last column, so no line splits a merged
    // run.
    if (c == run.last)
        painter->drawLine(cell.topRight(), cell.bottomRight());
    painter->drawLine(cell.bottomLeft(), cell.bottomRight());

    if (!look.text.isEmpty()) {
        QFont font = option.font;
        if (look.bold || t.row(r).bold)
            font.setBold(true);
        painter->setFont(font);
        painter->setPen(look.foreground ? screenColour(*look.foreground) : textColourOn(fill));
        const QRect textRect = whole.adjusted(2, 1, -2, -1);
        const QFontMetrics fm(font);
        const int align = look.centred ? Qt::AlignHCenter : Qt::AlignLeft;
        // Text wraps when it holds an explicit line break or when the cell fits two lines;
        // otherwise it is elided on one line. For example, with 16-pixel line spacing a 30-pixel
        // row leaves 28 pixels, so the text is elided.
        if (look.text.contains(QLatin1Char('\n')) || textRect.height() >= 2 * fm.lineSpacing())
            painter->drawText(textRect, align | Qt::AlignVCenter | Qt::TextWordWrap, look.text);
        else
            painter->drawText(textRect, align | Qt::AlignVCenter, fm.elidedText(look.text, Qt::ElideRight, textRect.width()));
    }

    // The current cell (its whole run) is framed; colours stay readable.
    const QModelIndex current = m_view->currentIndex();
    // The frame is drawn by every cell of the current run, not only by the current cell;
    // currentChanged repaints the whole run so that no stale piece stays behind.
    if (current.isValid() && current.row() == r && current.column() >= run.first && current.column() <= run.last) {
        QPen pen(option.palette.color(QPalette::Highlight));
        pen.setWidth(2);
        painter->setPen(pen);
        painter->setBrush(Qt::NoBrush);
        painter->drawRect(whole.adjusted(1, 1, -1, -1));
    }
    painter->restore();
}

// ---------------------------------------------------------------------------
// View

PeriodTableView::PeriodTableView(QWidget *parent)
    : QTableView(parent), m_model(new PeriodTableModel(this)), m_header(new PeriodHeaderView(this)),
      m_corner(new QLabel(this))
{
    setObjectName(QStringLiteral("Tableau_annuel"));
    setHorizontalHeader(m_header);
    setModel(m_model);
    // The delegate is parented to this view and keeps a pointer to it to find the geometry of
    // runs.
    setItemDelegate(new PeriodTableDelegate(this));
    setShowGrid(false);
    setWordWrap(false);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setSelectionBehavior(QAbstractItemView::SelectItems);
    setCornerButtonEnabled(false);
    // Mouse tracking lets mouseMoveEvent update the status text without a button held down.
    setMouseTracking(true);
    // With this off, Tab leaves the table instead of moving between cells.
    setTabKeyNavigation(false);
    setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    // Scroll bar values are then in pixels, and setTable saves and restores them as such.
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);

    QHeaderView *labels = verticalHeader();
    labels->setSectionResizeMode(QHeaderView::Fixed);
    labels->setSectionsClickable(false);
    labels->setHighlightSections(false);
    labels->setMinimumSectionSize(1);
    labels->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    labels->setContextMenuPolicy(Qt::CustomContextMenu);
    labels->setMouseTracking(true);
    labels->viewport()->setMouseTracking(true);
    // Both header viewports report mouse moves and leaves to eventFilter, which turns them into
    // status text.
    labels->viewport()->installEventFilter(this);
    m_header->viewport()->setMouseTracking(true);
    m_header->viewport()->installEventFilter(this);

    // The corner label covers the square above the label column, which the disabled corner button
    // leaves free; its text is the table's corner text, set in applyShape.
    m_corner->setObjectName(QStringLiteral("coin"));
    m_corner->setAutoFillBackground(true);
    QPalette palette = m_corner->palette();
    palette.setColor(QPalette::Window, kHeaderColour);
    m_corner->setPalette(palette);
    m_corner->setAlignment(Qt::AlignLeft | Qt::AlignBottom);
    m_corner->setMargin(3);
    QFont bold = m_corner->font();
    bold.setBold(true);
    m_corner->setFont(bold);

    // A double-click on a row label emits labelActivated; a negative section from a miss is
    // dropped.
    connect(labels, &QHeaderView::sectionDoubleClicked, this, [this](int row) {
        if (row >= 0)
            Q_EMIT labelActivated(row);
    });
    // A label's menu reports column -1, with the position mapped from the header viewport to
    // global coordinates.
    connect(labels, &QHeaderView::customContextMenuRequested, this, [this, labels](const QPoint &pos) {
        const int row = labels->logicalIndexAt(pos);
        if (row >= 0)
            Q_EMIT contextMenuRequested(row, -1, labels->viewport()->mapToGlobal(pos));
    });
    // A header cell's menu reports row -1; which header row was hit is not passed on.
    connect(m_header, &QHeaderView::customContextMenuRequested, this, [this](const QPoint &pos) {
        const auto [headerRow, column] = m_header->cellAt(pos);
        if (headerRow >= 0)
            Q_EMIT contextMenuRequested(-1, column, m_header->viewport()->mapToGlobal(pos));
    });
    connect(m_model, &PeriodTableModel::tableUpdated, this, &PeriodTableView::applyShape);
    // Applies the shape of the empty initial table so that the headers and the corner are
    // consistent before any setTable.
    applyShape();
}

void PeriodTableView::setToolTipProvider(PeriodTableModel::TextProvider provider)
{
    m_model->setToolTipProvider(std::move(provider));
}

void PeriodTableView::setTable(PeriodTable table)
{
    // What the user looked at stays in place when the new table has it.
    const int oldRow = currentRow();
    // The row is remembered by its key, because the new table may order its rows differently; the
    // column is remembered by index. The key is looked up only when oldRow was valid.
    const qint64 key = oldRow >= 0 ? m_model->table().row(oldRow).key : 0;
    const int column = currentColumn();
    const int h = horizontalScrollBar()->value();
    const int v = verticalScrollBar()->value();
    // Updates are off during the reset and the restore, so the reset state, with no current cell
    // and scrolled to the start, never reaches the screen.
    setUpdatesEnabled(false);
    m_model->setTable(std::move(table));
    applyShape();
    const PeriodTable &t = m_model->table();
    if (oldRow >= 0 && column >= 0 && column < t.columnCount()) {
        const int row = t.rowOf(key);
        if (row >= 0)
            selectionModel()->setCurrentIndex(m_model->index(row, column), QItemSelectionModel::ClearAndSelect);
    }
    // Geometries are updated before the scroll values are set, so the scroll bars already have the
    // new table's ranges; a value beyond the new range is clamped.
    updateGeometries();
    horizontalScrollBar()->setValue(h);
    verticalScrollBar()->setValue(v);
    setUpdatesEnabled(true);
}

void PeriodTableView::updateTable(const std::function<void(PeriodTable &)> &change)
{
    m_model->updateTable(change);
    viewport()->update();
}

void PeriodTableView::applyShape()
{
    const PeriodTable &t = m_model->table();
    QHeaderView *labels = verticalHeader();
    // Every row gets the table's single row height, and every column gets the table's width as its
    // default; sizeColumns then sets each column's own width.
    labels->setDefaultSectionSize(t.rowHeight);
    labels->setFixedWidth(t.labelWidth);
    m_header->setDefaultSectionSize(t.columnWidth);
    sizeColumns();
    // setRowHidden is called only for rows whose state differs, which keeps reshaping a large
    // table cheap.
    for (int r = 0; r < t.rowCount(); ++r)
        if (isRowHidden(r) != t.row(r).hidden)
            setRowHidden(r, t.row(r).hidden);
    // With no header rows the header is hidden, and updateGeometries then hides the corner too.
    m_header->setVisible(t.headerRowCount() > 0);
    m_corner->setText(t.corner);
    m_header->updateGeometry();
    updateGeometries();
    m_header->viewport()->update();
}

void PeriodTableView::sizeColumns()
{
    const PeriodTable &t = m_model->table();
    int extra = 0;
    // With stretchColumns, spare viewport width is shared equally. A viewport of 1005 with ten
    // columns totalling 800 gives extra = 205 / 10 = 20 each, leaving 5 pixels unused; a table
    // wider than the viewport gets no extra.
    if (t.stretchColumns && t.columnCount() > 0) {
        int total = 0;
        for (int c = 0; c < t.columnCount(); ++c)
            total += t.columnWidthOf(c);
        extra = qMax(0, (viewport()->width() - total) / t.columnCount());
    }
    for (int c = 0; c < t.columnCount(); ++c) {
        const int w = t.columnWidthOf(c) + extra;
        // Only sections whose width changes are resized, since this runs on every resize of a
        // stretched table.
        if (m_header->sectionSize(c) != w)
            m_header->resizeSection(c, w);
    }
}

void PeriodTableView::resizeEvent(QResizeEvent *event)
{
    QTableView::resizeEvent(event);
    // Stretched columns follow the viewport width; fixed columns need no work on resize.
    if (m_model->table().stretchColumns)
        sizeColumns();
}

void PeriodTableView::updateGeometries()
{
    QTableView::updateGeometries();
    // The corner over the label column names it.
    if (m_corner) {
        // The corner is as tall as the header's own size hint, so it matches the stacked header
        // rows, and it is hidden whenever the header is.
        const int height = m_header->isHidden() ? 0 : m_header->sizeHint().height();
        m_corner->setGeometry(frameWidth(), frameWidth(), verticalHeader()->width(), height);
        m_corner->setVisible(height > 0);
        // raise keeps the corner above the headers that QTableView lays out beneath it.
        m_corner->raise();
    }
}

int PeriodTableView::currentRow() const
{
    const QModelIndex i = currentIndex();
    return i.isValid() ? i.row() : -1;
}

int PeriodTableView::currentColumn() const
{
    const QModelIndex i = currentIndex();
    return i.isValid() ? i.column() : -1;
}

void PeriodTableView::setCurrentCell(int row, int column)
{
    setCurrentIndex(m_model->index(row, column));
}

QRect PeriodTableView::cellRect(int row, int column) const
{
    return visualRect(m_model->index(row, column));
}

QRect PeriodTableView::labelRect(int row) const
{
    const QHeaderView *labels = verticalHeader();
    // The rectangle is built from the vertical header's section position and size, so it follows
    // scrolling and hidden rows.
    return QRect(0, labels->sectionViewportPosition(row), labels->width(), labels->sectionSize(row));
}

std::pair<int, int> PeriodTableView::cellAt(const QPoint &viewportPos) const
{
    const QModelIndex i = indexAt(viewportPos);
    return i.isValid() ? std::pair<int, int>{i.row(), i.column()} : std::pair<int, int>{-1, -1};
}

QString PeriodTableView::statusTextAt(int row, int column) const
{
    const QString text = m_model->toolTip(row, column);
    // An empty tooltip, including one for a cell out of range, falls back to the ready text.
    return text.isEmpty() ? ready() : text;
}

void PeriodTableView::exportXlsx(const QString &path, const QString &sheetName) const
{
    // Writes a one-sheet workbook from the current table; errors from writeXlsx are not caught
    // here and reach the caller.
    writeXlsx(path, {periodTableSheet(m_model->table(), sheetName)});
}

void PeriodTableView::showStatus(const QString &text)
{
    // Mouse moves arrive pixel by pixel, so statusTextChanged is emitted only when the text
    // changes.
    if (text == m_lastStatus)
        return;
    m_lastStatus = text;
    Q_EMIT statusTextChanged(text);
}

void PeriodTableView::mousePressEvent(QMouseEvent *event)
{
    // The base class is not called for the right button, so no selection drag starts, and the cell
    // under the menu is also the framed current cell.
    if (event->button() == Qt::RightButton) {
        // The cell under the pointer becomes the current cell before the menu.
        const QModelIndex index = indexAt(event->position().toPoint());
        if (index.isValid())
            setCurrentIndex(index);
        event->accept();
        return;
    }
    QTableView::mousePressEvent(event);
}

void PeriodTableView::mouseDoubleClickEvent(QMouseEvent *event)
{
    // A left double-click never reaches the base class, so it starts no editing; it only emits
    // cellActivated, and only for a body cell.
    if (event->button() != Qt::LeftButton) {
        QTableView::mouseDoubleClickEvent(event);
        return;
    }
    const auto [row, column] = cellAt(event->position().toPoint());
    event->accept();
    if (row >= 0)
        Q_EMIT cellActivated(row, column);
}

void PeriodTableView::mouseMoveEvent(QMouseEvent *event)
{
    QTableView::mouseMoveEvent(event);
    const auto [row, column] = cellAt(event->position().toPoint());
    // The base class runs first so hover handling is unchanged; the status then shows the cell's
    // text, or the ready text when the pointer is off the cells.
    showStatus(row >= 0 ? statusTextAt(row, column) : ready());
}

void PeriodTableView::leaveEvent(QEvent *event)
{
    // Leaving the widget resets the status to the ready text, as losing focus does below.
    QTableView::leaveEvent(event);
    showStatus(ready());
}

void PeriodTableView::focusOutEvent(QFocusEvent *event)
{
    QTableView::focusOutEvent(event);
    showStatus(ready());
}

void PeriodTableView::keyPressEvent(QKeyEvent *event)
{
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // Enter and Return are consumed here, with or without a current cell, so they never reach
        // the base class.
        if (currentRow() >= 0)
            Q_EMIT cellActivated(currentRow(), currentColumn());
        event->accept();
        return;
    default:
        break;
    }
    QTableView::keyPressEvent(event);
    // After keyboard navigation the status follows the new current cell.
    if (currentRow() >= 0)
        showStatus(statusTextAt(currentRow(), currentColumn()));
}

void PeriodTableView::contextMenuEvent(QContextMenuEvent *event)
{
    event->accept();
    int row = -1;
    int column = -1;
    QPoint global = event->globalPos();
    // A menu opened with the mouse uses the cell under the pointer; one opened from the keyboard
    // uses the current cell and opens at its centre.
    if (event->reason() == QContextMenuEvent::Mouse) {
        std::tie(row, column) = cellAt(event->pos());
    } else {
        row = currentRow();
        column = currentColumn();
        if (row >= 0)
            global = viewport()->mapToGlobal(cellRect(row, column).center());
    }
    // Nothing is emitted outside the cells; the event is accepted either way, so it does not
    // travel on to the parent.
    if (row >= 0)
        Q_EMIT contextMenuRequested(row, column, global);
}

void PeriodTableView::currentChanged(const QModelIndex &current, const QModelIndex &previous)
{
    QTableView::currentChanged(current, previous);
    // The frame covers the whole run: repaint both runs.
    for (const QModelIndex &i : {current, previous}) {
        // An index beyond the table's rows is skipped before cellRun is asked for its run.
        if (!i.isValid() || i.row() >= m_model->table().rowCount())
            continue;
        const ColumnRun run = m_model->table().cellRun(i.row(), i.column());
        if (run.length() > 1)
            viewport()->update(cellRect(i.row(), run.first).united(cellRect(i.row(), run.last)));
    }
}

bool PeriodTableView::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::MouseMove) {
        const QPoint pos = static_cast<QMouseEvent *>(event)->position().toPoint();
        if (watched == verticalHeader()->viewport()) {
            const int row = verticalHeader()->logicalIndexAt(pos);
            // Over a label, the status is the label's tooltip, or the label itself when it has
            // none.
            showStatus(row >= 0 ? m_model->headerData(row, Qt::Vertical, Qt::ToolTipRole).toString() : ready());
        } else if (watched == m_header->viewport()) {
            const auto [headerRow, column] = m_header->cellAt(pos);
            // Over a header cell, the status is the column's tooltip, whichever header row is hit.
            const QString tip = headerRow >= 0 ? m_model->table().column(column).toolTip : QString();
            showStatus(tip.isEmpty() ? ready() : tip);
        }
    } else if (event->type() == QEvent::Leave
               && (watched == verticalHeader()->viewport() || watched == m_header->viewport())) {
        showStatus(ready());
    }
    // This filter consumes nothing itself; the event goes on to the base filter.
    return QTableView::eventFilter(watched, event);
}

} // namespace calvenor
