// `Gestion_permanence` ("Gestion des permanences"): the persons of the
// categories the user may see against the days of a period, each cell a
// person's permanence day. The period is one of the school year's holidays,
// July, August, the summer, the whole school year or two chosen dates. From
// the table, days are added and changed (double-click or menu), deleted,
// cut, copied and pasted (one day or a block of days, Ctrl+X / Ctrl+C /
// Ctrl+V / Suppr), copied from another person, undone and redone; the table
// is printed and exported as a workbook. A person's name opens the staff
// record. Rows of a category the user may only read change nothing.
#pragma once

#include "permanence/permanencedays.h"
#include "permanence/permanencetable.h"

#include <QWidget>

#include <array>

class QAction;
class QCheckBox;
class QComboBox;
class QDateEdit;
class QMenu;
class QUndoStack;

namespace calvenor {
class Store;
}

namespace calvenor {
class PeriodTableView;
}

namespace calvenor::permanence {

class PermanenceTableView : public QWidget {
    Q_OBJECT
public:
    // The commands of the context menu "Permanence", in its order.
    enum class Command { Ajouter, Supprimer, Modifier, Copier, Couper, Coller, Recuperer, Rafraichir, Count };

    explicit PermanenceTableView(Store &store, QWidget *parent = nullptr);

    PeriodTableView *grid() const { return m_grid; }
    QComboBox *periodCombo() const { return m_period; }
    QComboBox *yearCombo() const { return m_year; }
    QComboBox *categoryCombo() const { return m_category; }
    QCheckBox *detailedBox() const { return m_detailed; }
    QCheckBox *allPersonsBox() const { return m_all; }
    QDateEdit *fromEdit() const { return m_from; }
    QDateEdit *toEdit() const { return m_to; }
    QUndoStack *undoStack() const { return m_undo; }
    QAction *command(Command c) const { return m_actions[std::size_t(c)]; }

    // The data shown, and the range of the period chosen.
    const PermanenceTable &data() const { return m_data; }
    DayRange range() const;
    // The page header of the printout: "Période : ... - Catégorie de personnel: ...".
    QString printHeader() const;

    // Reads and draws the table again (`Mise_en_forme_tableau_permanence`).
    void redraw();
    // What a right-click on a cell does before the menu shows: `Date_clique`
    // and `Id_personne_clique` set, the commands enabled for the cell. Null
    // on a header, a name, the totals, or outside the table.
    QMenu *prepareContextMenu(int row, int column);
    // The clicked person and date (`Id_personne_clique`, `Date_clique`).
    qint64 clickedPerson() const { return m_person; }
    QDate clickedDate() const { return m_date; }
    // How many days the clipboard holds.
    int clipboardSize() const { return int(m_clip.size()); }

public Q_SLOTS:
    void run(Command command);
    void Exporter();
    // Writes the table into the workbook `path` and says so; false when it failed.
    bool exportTo(const QString &path);
    void Imprimer();

protected:
    void keyPressEvent(QKeyEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    struct ClipItem {
        qint64 numero;
        int rowOffset;
        int dayOffset;
    };
    void build();
    void fillLists();
    void periodChanged();
    void onCellActivated(int row, int column);
    void onLabelActivated(int row);
    void onContextMenu(int row, int column, const QPoint &pos);
    bool isDayCell(int row, int column) const;
    bool rowWritable(int row) const;
    void setClicked(int row, int column);
    // The selected cells that hold a day (the current cell when nothing is selected).
    QList<std::pair<int, int>> selectedDays() const;
    void openDay(const QString &state);
    void copy(bool cut);
    void paste();
    void removeSelected();
    void copyFromPerson();
    // Ctrl+C, Ctrl+X, Ctrl+V, Suppr on the table; true when used.
    bool tableKey(QKeyEvent *event);
    bool change(const QString &text, const QString &procedure, const std::function<persons::PlanningChange()> &operation,
                const std::function<void(bool)> &also = {});
    void afterChange(const QList<qint64> &persons);

    Store &m_store;
    bool m_loading = true;
    bool m_notifying = false;
    PermanenceTable m_data;
    PeriodTableView *m_grid = nullptr;
    QComboBox *m_period = nullptr;
    QComboBox *m_year = nullptr;
    QComboBox *m_category = nullptr;
    QCheckBox *m_detailed = nullptr;
    QCheckBox *m_all = nullptr;
    QDateEdit *m_from = nullptr;
    QDateEdit *m_to = nullptr;
    QWidget *m_dates = nullptr;
    QMenu *m_menu = nullptr;
    std::array<QAction *, std::size_t(Command::Count)> m_actions{};
    QUndoStack *m_undo = nullptr;
    std::vector<SchoolYearChoice> m_years;
    qint64 m_person = 0;
    QDate m_date;
    int m_row = -1;
    std::vector<ClipItem> m_clip;
    bool m_cut = false;
};

} // namespace calvenor::permanence
