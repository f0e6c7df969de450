// The dialogs that record one absence (`Detail_absence`), one absence
// authorisation (`Detail_autorisation_absence`) or one training period
// (`Detail_formation`) of the staff record's current person. They read the
// record to edit from the hub (`Id_absence`, `Id_formation`: 0 for a new
// one), close themselves after a successful "Enregistrer" and on "Fermer",
// and set the hub's `Rafraichir_planning` when they wrote: the view that
// opened them lays its planning out again.
#pragma once

#include "tracking/absences.h"

#include <QDialog>

class QCheckBox;
class QComboBox;
class QDateEdit;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QTimeEdit;

namespace calvenor::staff {

class StaffHub;

class PeriodDialog : public QDialog {
    Q_OBJECT
public:
    PeriodDialog(StaffHub &hub, tracking::PeriodKind kind, QWidget *parent = nullptr);

    tracking::PeriodKind kind() const { return m_kind; }
    // The key of the row written by the last save (0 before).
    qint64 savedKey() const { return m_savedKey; }

    // The values as the controls hold them.
    tracking::PeriodRecord values() const;

public Q_SLOTS:
    // "Enregistrer": checks, writes, closes. False when nothing was written.
    bool Enregistrer();

private:
    void load();
    void wholeDay(bool on);
    QString module() const;

    StaffHub &m_hub;
    tracking::PeriodKind m_kind;
    qint64 m_key = 0;
    RecordVersion m_version; // of the period as read: guards "Enregistrer"
    qint64 m_savedKey = 0;
    QComboBox *m_reasons = nullptr; // absences and authorisations
    QLineEdit *m_type = nullptr;    // training
    QDateEdit *m_startDate = nullptr;
    QTimeEdit *m_startTime = nullptr;
    QCheckBox *m_wholeDay = nullptr;
    QDateEdit *m_endDate = nullptr;
    QTimeEdit *m_endTime = nullptr;
    QPlainTextEdit *m_text = nullptr;
    QComboBox *m_status = nullptr;
    QPushButton *m_save = nullptr;
};

// Opens the dialog modally for a new row (key 0) or a correction; true when
// it wrote.
bool editPeriod(StaffHub &hub, tracking::PeriodKind kind, qint64 key, QWidget *parent);

} // namespace calvenor::staff
