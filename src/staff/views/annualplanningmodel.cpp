/*
 * Presents a PlanningLayout as a 33-column Qt table model and paints its cells. Column 0 shows the
 * month's label, column 1 its key, and columns 2 to 32 map to the layout's cells through a shift
 * of one. data answers colours, texts, tooltips and the on-call flag for day cells, and
 * PlanningDelegate reads those roles back to paint the background, selection frame, elided text
 * and an on-call corner triangle. drawLegendMark draws the same colour or corner mark for a legend
 * entry. setLayout replaces the whole layout through a model reset, and the model is empty until
 * it is first called.
 */
#include "staff/views/annualplanningmodel.h"

#include "widgets/viewsupport.h"
#include "widgets/colours.h"

#include <QApplication>
#include <QPainter>
#include <QPalette>

namespace calvenor::staff {

QColor planningColour(ColourValue value)
{
    if (value == kApplicationWorkspace)
        return QColor(0xAB, 0xAB, 0xAB);
    return calvenor::toQColor(value);
}

void drawLegendMark(QPainter &painter, const QRectF &box, const LegendEntry &entry)
{
    painter.save();
    painter.setPen(Qt::NoPen);
    // A corner entry is a white square with a triangle covering 60% of its width in the top-right
    // corner, like the delegate's on-call mark on a blank day.
    painter.setBrush(entry.corner ? QColor(Qt::white) : planningColour(entry.colour));
    painter.drawRect(box);
    if (entry.corner) {
        const qreal side = box.width() * 0.6;
        QPolygonF corner;
        corner << QPointF(box.right() - side, box.top()) << box.topRight() << QPointF(box.right(), box.top() + side);
        painter.setBrush(planningColour(entry.colour));
        painter.drawPolygon(corner);
    }
    painter.setBrush(Qt::NoBrush);
    // A pen of width 0 is Qt's cosmetic one-pixel pen. The outline is drawn last so it stays on
    // top of the fill and the triangle.
    painter.setPen(QPen(Qt::black, 0));
    painter.drawRect(box);
    painter.restore();
}

PlanningModel::PlanningModel(QObject *parent) : QAbstractTableModel(parent) {}

void PlanningModel::setLayout(PlanningLayout layout, ColourValue onCallColour)
{
    // The reset makes attached views drop their indexes and re-read row counts and data for the
    // new layout.
    beginResetModel();
    m_layout = std::move(layout);
    m_onCall = planningColour(onCallColour);
    endResetModel();
}

const PlanningCell *PlanningModel::cellAt(const QModelIndex &index) const
{
    // Table column c maps to layout cell column c - 1, so table column 2 reads cell 1 and column
    // 32 reads cell 31, the same number the header shows. The two month columns and rows beyond
    // the layout give null.
    if (!index.isValid() || index.row() >= m_layout.months() || index.column() < kFirstDayColumn || index.column() > 32)
        return nullptr;
    return &m_layout.cell(index.row(), index.column() - 1);
}

QModelIndex PlanningModel::indexOf(const QDate &date) const
{
    const auto pos = m_layout.position(date);
    // The inverse of cellAt: layout position (row, n) becomes table column n + 1. A date outside
    // the layout gives an invalid index.
    return pos ? index(pos->first, pos->second + 1) : QModelIndex();
}

int PlanningModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : m_layout.months();
}

int PlanningModel::columnCount(const QModelIndex &parent) const
{
    // Two month columns plus 31 day columns.
    return parent.isValid() ? 0 : 33;
}

QVariant PlanningModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_layout.months())
        return {};
    if (index.column() < kFirstDayColumn) {
        switch (role) {
        case Qt::DisplayRole:
            // Column 0 shows the abbreviation and year; column 1 shows the month key, which the
            // view hides.
            return index.column() == 0
                ? m_layout.monthAbbreviation(index.row()) + QLatin1Char(' ') + QString::number(m_layout.monthOf(index.row()).year())
                : m_layout.monthKey(index.row());
        case MonthKeyRole:
            return m_layout.monthKey(index.row());
        case Qt::BackgroundRole:
            return QApplication::palette().color(QPalette::Button);
        case Qt::TextAlignmentRole:
            return int(Qt::AlignCenter);
        default:
            return {};
        }
    }
    const PlanningCell *c = cellAt(index);
    if (!c)
        return {};
    switch (role) {
    case Qt::DisplayRole:
        return displayText(*c);
    case Qt::EditRole:
        return c->text;
    case Qt::BackgroundRole:
        return planningColour(c->colour);
    case Qt::ForegroundRole:
        // The text colour is derived from the same background colour, so it follows each cell's
        // fill.
        return textColourOn(planningColour(c->colour));
    case Qt::ToolTipRole:
        // Only real day cells carry a tooltip; filler cells after a short month give none.
        return c->isDay() ? tooltipText(*c) : QVariant();
    case Qt::TextAlignmentRole:
        return int(Qt::AlignCenter);
    case OnCallRole:
        return c->onCall;
    case DateRole:
        return c->date;
    default:
        return {};
    }
}

QVariant PlanningModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole)
        return section >= kFirstDayColumn ? QVariant(QString::number(section - 1)) : QVariant(QString());
    if (orientation == Qt::Horizontal && role == Qt::TextAlignmentRole)
        return int(Qt::AlignCenter);
    return QAbstractTableModel::headerData(section, orientation, role);
}

void PlanningDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    painter->save();
    const QRect r = option.rect;
    // The background is filled here rather than by the base class, and selection is a 2-pixel
    // frame inset by 1, so the cell colour stays visible when selected.
    painter->fillRect(r, index.data(Qt::BackgroundRole).value<QColor>());
    if (option.state & QStyle::State_Selected) {
        QPen pen(option.palette.color(QPalette::Highlight), 2);
        painter->setPen(pen);
        painter->drawRect(r.adjusted(1, 1, -1, -1));
    }
    const QString text = index.data(Qt::DisplayRole).toString();
    if (!text.isEmpty()) {
        painter->setFont(option.font);
        painter->setPen(index.data(Qt::ForegroundRole).value<QColor>());
        const QRect textRect = r.adjusted(2, 1, -2, -1);
        // The text is elided on the right to fit within 2-pixel side margins.
        const QString shown = option.fontMetrics.elidedText(text, Qt::ElideRight, textRect.width());
        painter->drawText(textRect, Qt::AlignCenter | Qt::TextSingleLine, shown);
    }
    if (index.data(PlanningModel::OnCallRole).toBool()) {
        // A corner triangle in the on-call colour.
        const auto *model = qobject_cast<const PlanningModel *>(index.model());
        // The triangle side is a third of the cell's smaller side, at least 5: a 20x18 cell gives
        // 6.
        const int side = qMax(5, qMin(r.width(), r.height()) / 3);
        QPolygon corner;
        corner << QPoint(r.right() - side, r.top()) << QPoint(r.right(), r.top()) << QPoint(r.right(), r.top() + side);
        painter->setPen(Qt::NoPen);
        // Falls back to green when the index comes from a model that is not a PlanningModel.
        painter->setBrush(model ? model->onCallColour() : QColor(Qt::green));
        painter->drawPolygon(corner);
    }
    painter->restore();
}

} // namespace calvenor::staff
