// The weekly activity grid as a widget: the one component every weekly view
// configures (week templates, modified weeks, the fixed weekly planning, the
// weekly hours entry).
//
// It shows a WeekGrid (weeks/weekgrid.h): a header row of hours, one row per
// day, the quarter-hour cells with the activities as coloured blocks (the
// sector colour; overlaps near-black), and the day totals in bold. It turns
// the user's gestures back into activities and free slots and tells its view
// through signals; it writes nothing itself:
//
//   editRequested(hit)        double-click, Enter: an activity or a free slot
//   rangeChosen(day, s, e)    a drag over quarter hours of one day: a new activity
//   contextMenuRequested(hit, pos)  right button or the menu key
//   deleteRequested(hit)      the Delete key on an activity
//   statusTextChanged(text)   the activity under the pointer ("08:00 12:00 - Ménage"),
//                             "Prêt" when the pointer leaves or the grid loses the focus
//
// Read-only (a user without the write right), it still shows and tooltips but
// emits no editing signal.
#pragma once

#include "weeks/gridexport.h"
#include "weeks/weekgrid.h"

#include <QAbstractTableModel>
#include <QStyledItemDelegate>
#include <QTableView>

namespace calvenor::weeks {

class WeekGridModel : public QAbstractTableModel {
    Q_OBJECT
public:
    enum Role {
        KeyRole = Qt::UserRole + 1, // the activity key of a cell ("" when free)
        ActivityRole,               // the activity's row key (0 when free)
        KindRole,                   // CellKind
        OverlapRole,                // bool
        ColourRole,                 // the cell's database colour
    };
    enum CellKind { HeaderCell, LabelCell, QuarterCell, TotalCell, CornerCell };

    explicit WeekGridModel(QObject *parent = nullptr);

    void setAxis(const GridAxis &axis);
    void setActivities(const QList<ListedActivity> &activities, ColourSource source);
    const WeekGrid &grid() const { return m_grid; }
    ColourSource colourSource() const { return m_source; }

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;

    CellKind kind(int row, int column) const;
    // "08:00 - 12:00 :  Ménage" for an activity cell, empty otherwise.
    QString toolTip(int row, int column) const;
    // "08:00 12:00 -  Ménage" for an activity cell, empty otherwise.
    QString statusText(int row, int column) const;

private:
    WeekGrid m_grid;
    ColourSource m_source = ColourSource::ActivitySector;
};

class WeekGridDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
};

class WeekGridView : public QTableView {
    Q_OBJECT
public:
    explicit WeekGridView(QWidget *parent = nullptr);

    // Lays the grid out on an axis (empties it).
    void setAxis(const GridAxis &axis);
    const GridAxis &axis() const { return m_model->grid().axis(); }
    // Places the activities (in the order given: later ones paint over
    // earlier ones) and the totals.
    void setActivities(const QList<ListedActivity> &activities, ColourSource source);
    const WeekGrid &grid() const { return m_model->grid(); }
    WeekGridModel *gridModel() const { return m_model; }

    void setReadOnly(bool readOnly);
    bool isReadOnly() const { return m_readOnly; }
    // Read-only, the context menu is still asked for (a view that shows its
    // commands disabled); off by default.
    void setMenuWhenReadOnly(bool ask) { m_menuWhenReadOnly = ask; }

    // Hides the row of a weekday (1 = Monday ... 7 = Sunday); the other rows
    // share the height. Its activities still count in the totals.
    void setWeekdayHidden(int weekday, bool hidden);
    bool isWeekdayHidden(int weekday) const;

    // What a model position stands for (row 0 is the header, column 0 the
    // labels): the activity there, or the free slot with its proposed start.
    GridHit hitAt(const QModelIndex &index) const;
    GridHit currentHit() const;
    // The rectangle of a cell in viewport coordinates (for tests and menus).
    QRect cellRect(int row, int column) const;

    // The grid as a worksheet, and written to an .xlsx file (throws StoreError).
    GridSheet toSheet(const QString &name, const QString &title) const;
    void exportXlsx(const QString &path, const QString &name, const QString &title) const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

Q_SIGNALS:
    void editRequested(const calvenor::weeks::GridHit &hit);
    void rangeChosen(int weekday, const QTime &start, const QTime &end);
    void contextMenuRequested(const calvenor::weeks::GridHit &hit, const QPoint &globalPos);
    void deleteRequested(const calvenor::weeks::GridHit &hit);
    void statusTextChanged(const QString &text);

protected:
    void resizeEvent(QResizeEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;

private:
    void rebuildSpans();
    void relayout();
    void showStatus(const QString &text);

    WeekGridModel *m_model;
    bool m_readOnly = false;
    bool m_menuWhenReadOnly = false;
    QList<int> m_hiddenWeekdays;
    QModelIndex m_pressIndex;
    QString m_lastStatus;
};

} // namespace calvenor::weeks
