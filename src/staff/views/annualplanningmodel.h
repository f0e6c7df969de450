// The annual planning grid as a table model: one row per month, column 0 the
// month ("Sep. 2024"), column 1 the month key ("2024-9", hidden by the
// view), columns 2 to 32 the days 1 to 31. A delegate paints each cell with
// its colour and short text, and the mark of an on-call weekend.
#pragma once

#include "staff/annualplanning.h"

#include <QAbstractTableModel>
#include <QColor>
#include <QRectF>
#include <QStyledItemDelegate>

class QPainter;

namespace calvenor::staff {

// A colour of the settings as the planning paints it (the desktop theme's
// application-workspace grey is a darker grey than a button face).
QColor planningColour(ColourValue value);

// A legend's mark drawn as the planning draws it: the day's colour, or the
// corner mark of an on-call weekend on a blank day.
void drawLegendMark(QPainter &painter, const QRectF &box, const LegendEntry &entry);

class PlanningModel : public QAbstractTableModel {
    Q_OBJECT
public:
    enum Role { OnCallRole = Qt::UserRole + 1, DateRole, MonthKeyRole };
    static constexpr int kFirstDayColumn = 2;

    explicit PlanningModel(QObject *parent = nullptr);

    void setLayout(PlanningLayout layout, ColourValue onCallColour);
    const PlanningLayout &planningLayout() const { return m_layout; }
    // The cell of a day column, or null for the two month columns.
    const PlanningCell *cellAt(const QModelIndex &index) const;
    QModelIndex indexOf(const QDate &date) const;
    QColor onCallColour() const { return m_onCall; }

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

private:
    PlanningLayout m_layout;
    QColor m_onCall;
};

class PlanningDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
};

} // namespace calvenor::staff
