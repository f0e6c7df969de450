// `Gestion_categories` ("Gestion des catégories de personnel"): the staff
// categories in a list mode and a detail mode. The detail holds the name and
// the category's permanence-day models, with the commands that add, change,
// delete and copy them and the one that creates the permanence days of every
// person of the category.
#pragma once

#include "store/optimistic.h"

#include <QDate>
#include <QWidget>

class QGroupBox;
class QKeyEvent;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableWidget;

namespace calvenor {
class Store;
}

namespace calvenor::permanence {

class CategoryView : public QWidget {
    Q_OBJECT
public:
    explicit CategoryView(Store &store, QWidget *parent = nullptr);

    QTableWidget *grid() const { return m_grid; }
    QTableWidget *dayGrid() const { return m_days; }
    QLineEdit *nameEdit() const { return m_name; }
    bool detailShown() const;
    // The selected category; 0 for a new one in the detail.
    qint64 selectedKey() const { return m_key; }
    void selectKey(qint64 key);
    // The date of the selected model day (invalid when none).
    QDate selectedDay() const;
    void selectDay(const QDate &day);
    QPushButton *button(const QString &name) const;

public Q_SLOTS:
    void Ajouter();
    void Modifier();
    void Supprimer();
    void Imprimer();
    void Enregistrer();
    void Revenir();
    void Ajouter_jour();
    void Modifier_jour();
    void Supprimer_jour();
    void Recuperer_jours();
    void Mettre_a_jour();

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    void fill();
    void fillDays();
    void showDetail(bool detail);
    void selectRow(int row);
    void openDay(const QString &state, const QDate &date);
    void updateDayCommands();

    Store &m_store;
    qint64 m_key = 0;
    RecordVersion m_version; // of the entry shown in the detail
    QWidget *m_list = nullptr;
    QTableWidget *m_grid = nullptr;
    QGroupBox *m_detail = nullptr;
    QLineEdit *m_name = nullptr;
    QTableWidget *m_days = nullptr;
    QLabel *m_hint = nullptr;
    QList<QPushButton *> m_dayCommands;
};

} // namespace calvenor::permanence
