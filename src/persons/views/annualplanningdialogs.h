// The choosers the annual planning's commands open: another person (the
// persons the user may see), and the week template to give a week
// (`Affectation_semaine`, "Choisir un modèle de semaine").
#pragma once

#include "persons/annualplanningedit.h"

#include <QDialog>

class QLineEdit;
class QPushButton;
class QListWidget;
class QTableWidget;

namespace calvenor {
class Store;
}

namespace calvenor::persons {

class PersonChooserDialog : public QDialog {
    Q_OBJECT
public:
    // `current`: the person whose planning is open; it is never preselected
    // (choosing is always choosing "another" person).
    PersonChooserDialog(const QList<PersonChoice> &persons, qint64 current = 0, QWidget *parent = nullptr);
    // The chosen person's code, or 0 or less when nothing was chosen.
    qint64 chosen() const { return m_chosen; }
    QListWidget *list() const { return m_list; }

    // Opens the chooser on the persons of `store` the user may see; returns
    // the chosen code, 0 when nothing was chosen.
    static qint64 choose(Store &store, QWidget *parent, qint64 current = 0);

public Q_SLOTS:
    void accept() override;

private:
    void filter(const QString &text);
    QLineEdit *m_search = nullptr;
    QListWidget *m_list = nullptr;
    QPushButton *m_ok = nullptr;
    qint64 m_chosen = 0;
    qint64 m_current = 0;
};

class TemplateAssignDialog : public QDialog {
    Q_OBJECT
public:
    enum class Choice { None, Assign, Remove };
    // `weekLabel`: the week the choice applies to, shown above the table.
    TemplateAssignDialog(const QList<TemplateChoice> &templates, qint64 current, const QString &weekLabel, QWidget *parent = nullptr);
    Choice choice() const { return m_choice; }
    qint64 chosenTemplate() const { return m_template; }
    QTableWidget *table() const { return m_table; }

private:
    QTableWidget *m_table = nullptr;
    Choice m_choice = Choice::None;
    qint64 m_template = 0;
};

} // namespace calvenor::persons
