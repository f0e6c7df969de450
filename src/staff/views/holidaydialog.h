// `Detail_journee_ferie` ("Détail de la journée fériée"): one public holiday
// of the current person, opened from the annual planning. It reads the staff
// view's `Etat_jour` ("Ajout" or "Modification"), `Date_jour` and current
// person, and sets `Rafraichir_planning` when the planning must be laid out
// again. Its saving and deleting are undoable on the planning's stack.
#pragma once

#include "store/optimistic.h"

#include <QDialog>

#include <functional>

class QCheckBox;
class QDateEdit;
class QPlainTextEdit;
class QPushButton;
class QTimeEdit;
class QUndoStack;

namespace calvenor::staff {

class StaffHub;

class HolidayDialog : public QDialog {
    Q_OBJECT
public:
    // `stack` (may be null) receives the change; afterwards(forward) runs
    // after each undo and redo of it.
    HolidayDialog(StaffHub &hub, QUndoStack *stack, std::function<void(bool)> afterwards, QWidget *parent = nullptr);

    QDateEdit *dateEdit() const { return m_date; }
    QTimeEdit *durationEdit() const { return m_duration; }
    QCheckBox *countedBox() const { return m_counted; }
    QPlainTextEdit *notesEdit() const { return m_notes; }
    QPushButton *saveButton() const { return m_save; }
    QPushButton *deleteButton() const { return m_delete; }

public Q_SLOTS:
    void Enregistrer();
    void Supprimer();
    void Fermer();

private:
    StaffHub &m_hub;
    QUndoStack *m_stack;
    std::function<void(bool)> m_afterwards;
    void reload();
    qint64 m_id = 0;
    RecordVersion m_version; // of the stored holiday shown
    QDateEdit *m_date = nullptr;
    QTimeEdit *m_duration = nullptr;
    QCheckBox *m_counted = nullptr;
    QPlainTextEdit *m_notes = nullptr;
    QPushButton *m_save = nullptr;
    QPushButton *m_delete = nullptr;
};

} // namespace calvenor::staff
