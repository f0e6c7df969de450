// `Saisie_horaire_annuel`, "Suivi des heures": the persons the user may see
// against the weeks of the school year, each week coloured by the state of the
// person's record of actual hours (grey outside the contract, white without a
// record, green when the week's total equals its theoretical total, orange
// otherwise), with the legend. From it the user opens a week in the week view
// (tracking/views/weekhoursview.h), generates a week for the staff, deletes a
// week for the staff or for one person, deletes one day for the staff,
// prints and exports the table.
#pragma once

#include "tracking/hoursyear.h"

#include <QWidget>

class QPushButton;

namespace calvenor {
class Workspace;
class Store;
}

namespace calvenor {
class PeriodTable;
class PeriodTableView;
}

namespace calvenor::tracking {

class HoursYearView : public QWidget {
    Q_OBJECT
public:
    explicit HoursYearView(Store &store, QWidget *parent = nullptr);

    PeriodTableView *table() const { return m_table; }
    const HoursYear &year() const { return m_year; }

    // The texts of the questions and refusals.
    static QString readOnlyMessage();

    // The week and person the commands act on: the current cell.
    void setCurrentCell(int row, int column);

public Q_SLOTS:
    // "Rafraichir le tableau": reads the year again and lays the table out.
    void Rafraichir();
    // "Afficher la semaine" (and a double-click): the week view of the current cell.
    void Affiche_semaine();
    // "Saisie hebdomadaire automatique": the current week for every person
    // the user may write who has no record of it.
    void Saisie_semaine_globale();
    // "Effacement hebdomadaire": the current week of every person the user may write.
    void Effacement_semaine_globale();
    // "Effacement hebdomadaire unipersonnel": the current week of the current person.
    void Effacement_semaine_personne();
    // "Effacer une journée": a day chosen in the date dialog, for every person
    // the user may write.
    void Effacer_journee();
    void Imprimer();
    void Exporter();

Q_SIGNALS:
    // A week view was closed (the person's row is redrawn when it asks for it).
    void weekClosed(qint64 person, const QDate &monday);

private:
    void lay();
    void redrawRow(qint64 person);
    void setStatus(const QString &text);
    bool currentWeek(int &column);
    QString weekText(int column) const;
    PeriodTable buildTable() const;

    Store &m_store;
    HoursYear m_year;
    PeriodTableView *m_table = nullptr;
};

// Opens the year view as a child window of the main window (or brings it
// forward).
HoursYearView *openHoursYearView(Workspace *window, Store &store);

} // namespace calvenor::tracking
