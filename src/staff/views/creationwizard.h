// `Assistant_creation_personne`: the few values a new person needs (names,
// rank, category and the contract from which the theoretical hours are
// computed), gathered before the person is created and saved at once.
#pragma once

#include "staff/personnel.h"

#include <QDialog>

class QCheckBox;
class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QTimeEdit;

namespace calvenor {
class HoursLineEdit;
class Store;
}

namespace calvenor::staff {

class CreationWizard : public QDialog {
    Q_OBJECT
public:
    // `schoolYear`: the calendar year in which the current school year begins.
    CreationWizard(Store &store, int schoolYear, QWidget *parent = nullptr);

    // What the staff view creates the person from (valid once accepted).
    CreationValues values() const;

    // The theoretical hours computed from the controls ("Nombre d'heure
    // théorique à réaliser:").
    float theoreticalHours() const { return m_hours; }

public Q_SLOTS:
    // "Créer la personne": refuses an empty name or first name.
    bool Creer_personne();
    void recompute();

private:
    void periodChanged(int index);
    void tenureChanged();

    Store &m_store;
    int m_schoolYear;
    float m_hours = 0;
    QComboBox *m_civility;
    QLineEdit *m_nom;
    QLineEdit *m_prenom;
    QComboBox *m_grade;
    QComboBox *m_category;
    QCheckBox *m_tenured;
    QLabel *m_dayLabel;
    QTimeEdit *m_day;
    QComboBox *m_period;
    QDateEdit *m_start;
    QDateEdit *m_end;
    HoursLineEdit *m_annual;
    QComboBox *m_share;
    QLabel *m_result;
};

} // namespace calvenor::staff
