// The detail views of a person's hour count, opened from the staff record's
// "Voir le détail":
//
//  - `Decompte_heure_calendrier`, the calendar count: the day-by-day count of
//    the contract period as a calendar (a column per month, a row per day of
//    the month), each day showing its planned hours, or its actual hours up
//    to the last day entered; the monthly subtotals A to E; the summary of
//    what is owed, done and left; printing and the workbook export;
//  - `Decompte_heure`, "Décompte des heures": the counters of the staff
//    record in two frames;
//  - `Decompte_jour`, "Décompte des jours" (Conseil général de l'Essaulme):
//    the days of each month by kind.
#pragma once

#include "calendar/theoretical.h"
#include "widgets/periodtableprint.h"
#include "tracking/daycount.h"

#include <QDialog>

class QCheckBox;
class QPushButton;
class QTableView;

namespace calvenor {
class Store;
}

namespace calvenor {
class PeriodTableView;
}

namespace calvenor::tracking {

class CalendarCountView : public QDialog {
    Q_OBJECT
public:
    // Counts the contract period of the person (read from the database).
    CalendarCountView(Store &store, qint64 person, QWidget *parent = nullptr);

    const CalendarCount &count() const { return m_count; }
    PeriodTableView *table() const { return m_table; }
    QCheckBox *actualBox() const { return m_actual; }
    QPushButton *subtotalsButton() const { return m_subtotals; }
    bool subtotalsShown() const { return m_showSubtotals; }
    bool isValid() const { return m_valid; }

    // The calendar as a table (rows: days 1 to 31, the five subtotals, the
    // summary; columns: the months, "Totaux").
    static PeriodTable calendarTable(const CalendarCount &count, bool subtotals);
    PeriodPrintJob printJob() const;
    bool exportTo(const QString &path, bool quiet = false);

public Q_SLOTS:
    void Imprimer();
    void Exporter();
    // "Afficher les sous-totaux" / "Masquer les sous-totaux".
    void toggleSubtotals();

private:
    void lay();

    Store &m_store;
    CountedPerson m_person;
    DayByDayCount m_days;
    CalendarCount m_count;
    bool m_valid = false;
    bool m_showSubtotals = false;
    QCheckBox *m_actual = nullptr;
    QPushButton *m_subtotals = nullptr;
    PeriodTableView *m_table = nullptr;
};

// "Décompte des heures": the counters of the staff record, as hours texts.
class AnnualCountDialog : public QDialog {
    Q_OBJECT
public:
    AnnualCountDialog(const calendar::HourCount &count, QWidget *parent = nullptr);
    // The value label of a caption (for tests): its text, or a null text.
    QString valueOf(const QString &caption) const;
};

// "Décompte des jours": the twelve months from the count's start against
// "Travail", "Vacances", "Permanence", "Ferié", with their totals.
class DayCountDialog : public QDialog {
    Q_OBJECT
public:
    DayCountDialog(const calendar::HourCount &count, QWidget *parent = nullptr);
    QTableView *grid() const { return m_grid; }

private:
    QTableView *m_grid = nullptr;
};

// "Voir le détail" of the staff record: the day count for Essaulme, else the
// calendar count when `detail_suivi_heure_calendrier` is set, else the annual
// count dialog. Modal.
void showHourCountDetail(Store &store, qint64 person, const calendar::HourCount &count, QWidget *parent);

} // namespace calvenor::tracking
