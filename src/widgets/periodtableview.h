// The persons x periods table as a widget: the one component behind every
// year table of the program (the rotation of week templates, the permanence
// and on-call tables, the year of actual hours, the daily timetable, the
// calendar count). A view fills a PeriodTable (office/periodtable.h)
// and gives it here; the widget shows it with its header rows and label
// column fixed while the periods scroll, merged runs drawn as one cell, each
// cell's colours, tooltip and status text, and tells the view what the user
// points at. It writes nothing itself:
//
//   cellActivated(row, column)              double-click, Enter on a body cell
//   labelActivated(row)                     double-click on a row's label
//   contextMenuRequested(row, column, pos)  right button or the menu key; column -1
//                                           on a label, row -1 on a header cell
//   statusTextChanged(text)                 what is under the pointer, "Prêt" when
//                                           nothing is (or the pointer leaves)
//
// Rows and columns are the table's (0 = its first person, its first period);
// headers and labels are not counted. Printing and the workbook export are in
// widgets/periodtableprint.h.
#pragma once

#include "office/periodtable.h"

#include <QAbstractTableModel>
#include <QHeaderView>
#include <QStyledItemDelegate>
#include <QTableView>

#include <functional>

class QLabel;

namespace calvenor {

// A colour of the table as the screen shows it (the desktop theme's colours
// from the application's palette).
QColor screenColour(Colour colour);

class PeriodTableModel : public QAbstractTableModel {
    Q_OBJECT
public:
    enum Role {
        ValueRole = Qt::UserRole + 1, // the cell's value (qint64)
        LookRole,                     // the id of the cell's look
        RowKeyRole,                   // the row's key
        ReadOnlyRole,                 // the row is read-only
    };
    using TextProvider = std::function<QString(int row, int column)>;

    explicit PeriodTableModel(QObject *parent = nullptr);

    void setTable(PeriodTable table);
    const PeriodTable &table() const { return m_table; }
    // Changes the table in place; the view keeps its place (rows and columns
    // may be hidden or shown, not added or removed).
    void updateTable(const std::function<void(PeriodTable &)> &change);

    // The tooltip and status text of a body cell; without a provider, the
    // tooltip of the cell's look.
    void setToolTipProvider(TextProvider provider) { m_toolTip = std::move(provider); }
    QString toolTip(int row, int column) const;

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;

Q_SIGNALS:
    void tableUpdated();

private:
    PeriodTable m_table;
    TextProvider m_toolTip;
};

// The header rows over the period columns, each drawn with its runs merged.
class PeriodHeaderView : public QHeaderView {
    Q_OBJECT
public:
    explicit PeriodHeaderView(QWidget *parent = nullptr);
    QSize sizeHint() const override;
    int headerRowHeight() const;
    // The header row and column under a point of the header, row -1 for none.
    std::pair<int, int> cellAt(const QPoint &pos) const;

protected:
    void paintEvent(QPaintEvent *event) override;
    bool viewportEvent(QEvent *event) override;

private:
    const PeriodTable *table() const;
};

class PeriodTableDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    explicit PeriodTableDelegate(QTableView *view);
    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;

private:
    QTableView *m_view;
};

class PeriodTableView : public QTableView {
    Q_OBJECT
public:
    explicit PeriodTableView(QWidget *parent = nullptr);

    // Shows a table. The current cell and the scrolled place stay where they
    // were when the new table has them (same row key, same column).
    void setTable(PeriodTable table);
    const PeriodTable &table() const { return m_model->table(); }
    void updateTable(const std::function<void(PeriodTable &)> &change);
    PeriodTableModel *tableModel() const { return m_model; }
    PeriodHeaderView *periodHeader() const { return m_header; }
    void setToolTipProvider(PeriodTableModel::TextProvider provider);

    // The current cell (-1 when none).
    int currentRow() const;
    int currentColumn() const;
    void setCurrentCell(int row, int column);
    // A body cell in viewport coordinates (for menus and tests).
    QRect cellRect(int row, int column) const;
    // The row label's rectangle in the coordinates of the vertical header.
    QRect labelRect(int row) const;
    // The body cell under a viewport point, (-1, -1) for none.
    std::pair<int, int> cellAt(const QPoint &viewportPos) const;
    // The status text of a body cell: its tooltip, or "Prêt".
    QString statusTextAt(int row, int column) const;

    // The table written to an .xlsx file (throws StoreError).
    void exportXlsx(const QString &path, const QString &sheetName) const;

Q_SIGNALS:
    void cellActivated(int row, int column);
    void labelActivated(int row);
    void contextMenuRequested(int row, int column, const QPoint &globalPos);
    void statusTextChanged(const QString &text);

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;
    void currentChanged(const QModelIndex &current, const QModelIndex &previous) override;
    void updateGeometries() override;
    void resizeEvent(QResizeEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void applyShape();
    void sizeColumns();
    void showStatus(const QString &text);

    PeriodTableModel *m_model;
    PeriodHeaderView *m_header;
    QLabel *m_corner;
    QString m_lastStatus;
};

} // namespace calvenor
