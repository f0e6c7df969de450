// `Astreintes` ("Planning des astreintes"): the persons who may be on call
// against the weekends of the school year. A double-click on a weekend gives
// it to the person or takes it away (decided from the stored rows); the last
// column counts each person's weekends. Printed with its legend. Rows of a
// category the user may only read change nothing.
#pragma once

#include "permanence/oncall.h"

#include <QWidget>

namespace calvenor {
class Store;
}

namespace calvenor {
class PeriodTableView;
}

namespace calvenor::permanence {

class OnCallView : public QWidget {
    Q_OBJECT
public:
    // The school year that begins in September of `year` (the current one when 0).
    explicit OnCallView(Store &store, int year = 0, QWidget *parent = nullptr);

    PeriodTableView *grid() const { return m_grid; }
    const OnCallTable &data() const { return m_data; }

public Q_SLOTS:
    // `Mise_en_forme_tableau_annuel` and `Affiche_tableau_annuel`: reads and draws everything.
    void Rafraichir();
    void Imprimer();
    // The double-click: gives or takes away the weekend of a cell.
    void toggle(int row, int column);

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    Store &m_store;
    int m_year;
    OnCallTable m_data;
    PeriodTableView *m_grid = nullptr;
};

} // namespace calvenor::permanence
