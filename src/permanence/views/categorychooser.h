// `Dialogue_choix_categorie` ("Choissisez une catégorie de personnel"): the
// choice of a staff category among those the user may see.
#pragma once

#include "permanence/categories.h"

#include <QDialog>

class QComboBox;

namespace calvenor {
class Store;
}

namespace calvenor::permanence {

class CategoryChooserDialog : public QDialog {
    Q_OBJECT
public:
    CategoryChooserDialog(const QList<Category> &categories, QWidget *parent = nullptr);
    // `Id_categorie_choisi`: the chosen category, 0 when none.
    qint64 chosen() const { return m_chosen; }
    QComboBox *combo() const { return m_combo; }

    // Opens the chooser on the categories the user may see, except `except`;
    // returns the chosen key, 0 when nothing was chosen.
    static qint64 choose(Store &store, qint64 except, QWidget *parent);

public Q_SLOTS:
    void accept() override;

private:
    QComboBox *m_combo = nullptr;
    qint64 m_chosen = 0;
};

} // namespace calvenor::permanence
