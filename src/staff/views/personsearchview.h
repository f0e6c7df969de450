// `Recherche_personne`: the list of staff through which a person is chosen
// (the names that begin with a typed text) and from which a new person is
// created. It lists only the persons the user may see and, unless the
// settings show inactive persons, those whose contract holds today.
#pragma once

#include <QWidget>

class QLineEdit;
class QMdiArea;
class QPushButton;
class QStandardItemModel;
class QTableView;

namespace calvenor {
class Store;
}

namespace calvenor::staff {

class PersonSearchView : public QWidget {
    Q_OBJECT
public:
    PersonSearchView(Store &store, QMdiArea *area, QWidget *parent = nullptr);

    QTableView *table() const { return m_table; }
    int rowCount() const;
    // The `Code personnel` of the selected row, or 0.
    qint64 selectedCode() const;

public Q_SLOTS:
    // "Recherche": the names that begin with the text (all with an empty
    // text). When one person remains, that person is opened at once.
    void Recherche();
    // "Afficher" and a double click: opens the selected person.
    void Afficher();
    // "Ajouter une personne": the wizard or the direct creation.
    void Ajouter_personne();
    // Reads the list again with the current text.
    void requery();

private:
    Store &m_store;
    QMdiArea *m_area;
    bool m_showInactive = true;
    QLineEdit *m_text;
    QStandardItemModel *m_model;
    QTableView *m_table;
    QPushButton *m_show;
    QPushButton *m_add;
};

} // namespace calvenor::staff
