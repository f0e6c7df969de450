// `Affichage_edt`, "Affichage des emplois du temps": the daily timetable of
// the staff (reports/timetable.h) on the persons x periods table, with the
// date, the category list, the daily or weekly display, the sector panel
// ("Choisir les secteurs à afficher"), the legend, printing in landscape and
// the staff record opened by a double-click on a name.
#pragma once

#include "reports/timetable.h"
#include "widgets/periodtableprint.h"

#include <QWidget>

class QComboBox;
class QDateEdit;
class QGroupBox;
class QPushButton;
class QStackedWidget;
class QStandardItemModel;
class QTableView;

namespace calvenor {
class Workspace;
class Store;
}

namespace calvenor {
class PeriodTableView;
}

namespace calvenor::reports {


class TimetableView : public QWidget {
    Q_OBJECT
public:
    explicit TimetableView(Store &store, QWidget *parent = nullptr);

    PeriodTableView *table() const { return m_table; }
    const Timetable &timetable() const { return m_timetable; }
    QDateEdit *dateEdit() const { return m_date; }
    QComboBox *categoryList() const { return m_category; }
    QComboBox *modeList() const { return m_mode; }
    QGroupBox *sectorPanel() const { return m_panel; }
    QTableView *sectorGrid() const { return m_sectors; }

    // The request the controls make.
    TimetableRequest request() const;
    PeriodPrintJob printJob() const;

    // The sector choices of this session for users who may not change the
    // shared flags (sector -> shown).
    static QHash<qint64, bool> &sessionDisplay();

public Q_SLOTS:
    // Reads and draws the timetable of the controls.
    void Affiche_edt();
    void Imprimer();
    // "Choisir les secteurs à afficher": shows the sector panel.
    void Command2();
    // "Mettre tous les secteurs à oui" / "... à non".
    void setAllSectors(bool shown);
    // "Revenir a l'emploi du temps": keeps the choices, hides the panel, redraws.
    void backToTimetable();

Q_SIGNALS:
    // A double-click on a name: the view asks for that person's record.
    void personRequested(qint64 code);

private:
    void loadSectors();
    void setPanelShown(bool shown);

    Store &m_store;
    Timetable m_timetable;
    QDate m_shown;
    QDateEdit *m_date = nullptr;
    QComboBox *m_category = nullptr;
    QComboBox *m_mode = nullptr;
    QPushButton *m_print = nullptr;
    QPushButton *m_choose = nullptr;
    QStackedWidget *m_stack = nullptr;
    PeriodTableView *m_table = nullptr;
    QGroupBox *m_panel = nullptr;
    QTableView *m_sectors = nullptr;
    QStandardItemModel *m_sectorModel = nullptr;
};

// Opens the view as a child window of the main window (or brings it forward).
TimetableView *openTimetableView(Workspace *window, Store &store);

} // namespace calvenor::reports
