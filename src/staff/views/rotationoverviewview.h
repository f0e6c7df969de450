// `Saisie_modele_semaine_annuel` ("Rotation des modèles de semaine"): every
// person who does not work fixed hours against every week of the school
// year, each week in the colour of its template (white: none; grey: outside
// the contract), on the persons x periods table. Its context menu ("Menu
// saisie modele de semaine") creates a rotation for the person clicked or
// gives the clicked week a template; both are disabled on the rows of
// categories the user may only read. It prints and exports the table.
#pragma once

#include "staff/rotationoverview.h"

#include <QDate>
#include <QWidget>

class QLabel;
class QMdiArea;
class QMenu;

namespace calvenor {
class Store;
}

namespace calvenor {
class PeriodTableView;
}

namespace calvenor::staff {

class RotationOverviewView : public QWidget {
    Q_OBJECT
public:
    RotationOverviewView(Store &store, QMdiArea *area, QWidget *parent = nullptr);

    PeriodTableView *table() const { return m_table; }
    const RotationOverview &overview() const { return m_overview; }

    // What a right-click on a week cell sets before the menu shows: the
    // person (`Id_personnel`), the contract (`Date_debut`, `Date_fin`) and
    // the week (`DateDebutSemaine`); the commands enabled by the row's right.
    // Null outside the week cells.
    QMenu *prepareContextMenu(int row, int column);
    qint64 Id_personnel() const { return m_person; }
    QDate DateDebutSemaine() const { return m_week; }

public Q_SLOTS:
    // `Mise_en_forme_tableau_annuel` + `Affiche_tableau_annuel`.
    void refresh();
    // Come back to from another window: what other views changed shows.
    void activated();
    // "Créer un rotation de semaine" for the person clicked.
    void Rotation_semaine();
    // "Affecter un modèle de semaine" for the week clicked.
    void Affectation_semaine();
    void Imprimer();
    void Exporter();

private:
    void setStatus(const QString &text);
    void showLegend();
    bool rowWritable(int row) const;

    Store &m_store;
    QMdiArea *m_area;
    RotationOverview m_overview;
    int m_schoolYear = 0;
    qint64 m_person = 0;
    QDate m_debut;
    QDate m_fin;
    QDate m_week;
    int m_row = -1;
    bool m_justBuilt = true;

    PeriodTableView *m_table = nullptr;
    QLabel *m_legend = nullptr;
    QMenu *m_menu = nullptr;
};

// "Gestion des rotations de semaine": opens the overview (one at a time) as a
// child window of `area`, after the rights gate.
RotationOverviewView *openRotationOverview(QMdiArea *area, Store &store);

} // namespace calvenor::staff
