// `Gestion_type_permanence` ("Gestion des types de permanence"): the
// permanence types in a list mode and a detail mode (name and description),
// with their printed list. A type in use cannot be deleted.
#pragma once

#include "store/optimistic.h"

#include <QWidget>

class QGroupBox;
class QKeyEvent;
class QLineEdit;
class QTableWidget;

namespace calvenor {
class Store;
}

namespace calvenor::permanence {

class PermanenceTypeView : public QWidget {
    Q_OBJECT
public:
    explicit PermanenceTypeView(Store &store, QWidget *parent = nullptr);

    QTableWidget *grid() const { return m_grid; }
    QLineEdit *nameEdit() const { return m_name; }
    QLineEdit *descriptionEdit() const { return m_description; }
    bool detailShown() const;
    qint64 selectedKey() const { return m_key; }
    void selectKey(qint64 key);

public Q_SLOTS:
    void Ajouter();
    void Modifier();
    void Supprimer();
    void Imprimer();
    void Enregistrer();
    void Revenir();

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    void fill();
    void selectRow(int row);
    void showDetail(bool detail);

    Store &m_store;
    qint64 m_key = 0;
    RecordVersion m_version; // of the entry shown in the detail
    QWidget *m_list = nullptr;
    QTableWidget *m_grid = nullptr;
    QGroupBox *m_detail = nullptr;
    QLineEdit *m_name = nullptr;
    QLineEdit *m_description = nullptr;
};

} // namespace calvenor::permanence
