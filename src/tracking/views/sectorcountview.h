// The sector counts: "Décompte des heures par secteur d'activité"
// (`Decompte_par_sa`) and "Décompte des heures par secteurs géographiques":
// the planned hours of every person over a period (the school year when the
// view opens) as a cross-table, one row per person (name, period counted and
// hours owed), one column per sector, with a "Total" column and a "Total"
// row; exported to a workbook and printed.
#pragma once

#include "widgets/periodtableprint.h"
#include "tracking/sectorcount.h"

#include <QWidget>

class QDateEdit;

namespace calvenor {
class Workspace;
class Store;
}

namespace calvenor {
class PeriodTableView;
}

namespace calvenor::tracking {

class SectorCountView : public QWidget {
    Q_OBJECT
public:
    SectorCountView(Store &store, SectorGrouping grouping, QWidget *parent = nullptr);

    static QString viewName(SectorGrouping grouping); // "Decompte_par_sa", "Decompte_par_sg"

    PeriodTableView *table() const { return m_table; }
    const SectorCount &count() const { return m_count; }
    QDateEdit *fromEdit() const { return m_from; }
    QDateEdit *toEdit() const { return m_to; }

    // The cross-table as the view shows it.
    static PeriodTable sectorTable(const SectorCount &count);
    // What "Imprimer" previews.
    PeriodPrintJob printJob() const;
    // Writes the workbook (what "Exporter dans un fichier Excel" does once
    // the file is chosen).
    bool exportTo(const QString &path, bool quiet = false);

public Q_SLOTS:
    // Counts the period of the two dates and shows it.
    void Afficher();
    void Imprimer();
    void Exporter();

private:
    Store &m_store;
    SectorGrouping m_grouping;
    SectorCount m_count;
    QDateEdit *m_from = nullptr;
    QDateEdit *m_to = nullptr;
    PeriodTableView *m_table = nullptr;
};

// Opens the view as a child window of the main window (or brings it forward).
SectorCountView *openSectorCount(Workspace *window, Store &store, SectorGrouping grouping);

} // namespace calvenor::tracking
