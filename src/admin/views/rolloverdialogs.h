// The annual roll-over's three dialogs, shown one after the other by
// runRollover(): the choice of persons (Bascule_annuelle_selection_personne),
// the roll-over with its progress and log (Bascule_annuelle), and, when the
// new calendar was prepared, the second step in which the new school year's
// dates and public holidays are corrected (Bascule_annuelle_2).
#pragma once

#include "admin/rollover.h"
#include "admin/views/databasedialogs.h"

#include <QDialog>

class QCheckBox;
class QDateEdit;
class QLabel;
class QProgressBar;
class QPushButton;
class QTableWidget;

namespace calvenor {
class Store;
}

namespace calvenor::admin {

class RolloverPersonDialog : public QDialog {
    Q_OBJECT
public:
    explicit RolloverPersonDialog(Store &store, QWidget *parent = nullptr);

    QTableWidget *grid() const { return m_grid; }
    // The codes of the ticked persons, top to bottom (once accepted).
    QList<qint64> selectedPersons() const { return m_selected; }

public Q_SLOTS:
    void SelectionnerTout();
    void Lancer();

private:
    QTableWidget *m_grid = nullptr;
    QList<qint64> m_selected;
};

class RolloverDialog : public QDialog {
    Q_OBJECT
public:
    RolloverDialog(Store &store, QList<qint64> persons, DatabaseDialogHooks hooks, QWidget *parent = nullptr);

    QCheckBox *calendarBox() const { return m_calendar; }
    QTableWidget *log() const { return m_log; }
    QProgressBar *progressBar() const { return m_progress; }
    QLabel *progressLabel() const { return m_label; }
    // `Bascule_calendrier`: the calendar box as it was when the roll-over ran.
    bool calendarPrepared() const { return m_calendarPrepared; }
    // Set once the roll-over went through.
    const std::optional<RolloverResult> &outcome() const { return m_result; }

public Q_SLOTS:
    void Lancer();

private:
    void addLine(const RolloverEvent &event);

    Store &m_store;
    QList<qint64> m_persons;
    DatabaseDialogHooks m_hooks;
    QProgressBar *m_progress = nullptr;
    QLabel *m_label = nullptr;
    QTableWidget *m_log = nullptr;
    QCheckBox *m_calendar = nullptr;
    QPushButton *m_run = nullptr;
    QPushButton *m_close = nullptr;
    bool m_calendarPrepared = false;
    std::optional<RolloverResult> m_result;
};

class RolloverCalendarDialog : public QDialog {
    Q_OBJECT
public:
    explicit RolloverCalendarDialog(Store &store, QWidget *parent = nullptr);

    QTableWidget *holidayGrid() const { return m_holidays; }
    QDateEdit *picker(const QString &name) const;
    // The holidays as the grid holds them (rows without a date included, as
    // invalid dates).
    std::vector<calendar::SchoolHoliday> holidays() const;

public Q_SLOTS:
    void Terminer();
    // Fills the grid with the French public holidays of the new school year.
    void ProposerJoursFeries();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void addHolidayRow(const calendar::SchoolHoliday &holiday);
    void keepEmptyLastRow();
    calendar::SchoolYear pickedYear() const;

    Store &m_store;
    calendar::SchoolYear m_year;
    QTableWidget *m_holidays = nullptr;
    QList<QDateEdit *> m_pickers;
};

// "Bascule annuelle": the three dialogs in a row.
void startRollover(Store &store, const DatabaseDialogHooks &hooks, QWidget *parent);

} // namespace calvenor::admin
