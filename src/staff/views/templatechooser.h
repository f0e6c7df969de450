// `Dialogue_choix_modele` ("Choissisez un modèle de semaine"): the week
// templates by name, one to choose.
#pragma once

#include "persons/annualplanningedit.h"

#include <QDialog>

class QComboBox;

namespace calvenor {
class Store;
}

namespace calvenor::staff {

class TemplateChooserDialog : public QDialog {
    Q_OBJECT
public:
    TemplateChooserDialog(const QList<persons::TemplateChoice> &templates, QWidget *parent = nullptr);
    // `Id_modele_choisi`: the chosen template, 0 when none.
    qint64 chosen() const { return m_chosen; }
    QComboBox *list() const { return m_list; }

    // Opens the chooser on the templates of `store`; the chosen code, 0 for none.
    static qint64 choose(Store &store, QWidget *parent);

public Q_SLOTS:
    void accept() override;

private:
    QComboBox *m_list = nullptr;
    qint64 m_chosen = 0;
};

} // namespace calvenor::staff
