// The permanence-day dialogs: `Detail_journee` (a person's day, opened from
// the annual planning and from the permanence table) and
// `Detail_journee_modele` (a model day of a staff category, opened from the
// category view, with a date picker). Both show a morning and an afternoon,
// the hours computed from them, the permanence type (required) and a comment.
//
// A person's day is saved and deleted as an undoable planning change when the
// caller gives an undo stack. Adding a day on a date where the person already
// has one asks "Voulez vous écraser la journée de permanence existante ?".
#pragma once

#include "permanence/permanencedays.h"

#include <QDate>
#include <QDialog>

#include <functional>

class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QPushButton;
class QTimeEdit;
class QUndoStack;

namespace calvenor {
class Store;
}

namespace calvenor::permanence {

class PermanenceDayDialog : public QDialog {
    Q_OBJECT
public:
    enum class Kind { Person, Model };

    // `owner`: the person (`Code personnel`) or the category
    // (`Id_categorie`); `state`: "Ajout" or "Modification" (`Etat_jour_permanence`);
    // `date`: `Date_jour_permanence`.
    PermanenceDayDialog(Store &store, Kind kind, qint64 owner, const QString &state, const QDate &date, QWidget *parent = nullptr);

    // A person's day: the stack receiving the change (may be null), and what
    // runs after each undo (false) and redo (true) of it.
    void setUndo(QUndoStack *stack, std::function<void(bool)> afterwards);

    // `Rafraichir_planning`: a day was saved or deleted.
    bool changed() const { return m_changed; }
    // The date the dialog shows (a model's date may be changed).
    QDate date() const;
    // Whether the dialog edits a stored day ("Modification").
    bool isModification() const { return m_modification; }

    QDateEdit *dateEdit() const { return m_date; }
    QTimeEdit *morningStart() const { return m_dm; }
    QTimeEdit *morningEnd() const { return m_fm; }
    QTimeEdit *afternoonStart() const { return m_dam; }
    QTimeEdit *afternoonEnd() const { return m_fam; }
    QComboBox *typeCombo() const { return m_type; }
    QLabel *durationLabel() const { return m_duration; }
    QLineEdit *commentEdit() const { return m_comment; }
    QPushButton *saveButton() const { return m_save; }
    QPushButton *deleteButton() const { return m_delete; }

    // The record as the controls hold it.
    DayRecord record() const;

public Q_SLOTS:
    void Enregistrer();
    void Supprimer();
    void Fermer();

private:
    void load();
    void updateHours();
    void updateCaption();
    QString module() const;

    Store &m_store;
    Kind m_kind;
    qint64 m_owner;
    QDate m_original;
    qint64 m_numero = 0;
    RecordVersion m_version; // of the stored day shown
    bool m_modification = false;
    bool m_changed = false;
    QUndoStack *m_stack = nullptr;
    std::function<void(bool)> m_afterwards;
    QDateEdit *m_date = nullptr;
    QTimeEdit *m_dm = nullptr;
    QTimeEdit *m_fm = nullptr;
    QTimeEdit *m_dam = nullptr;
    QTimeEdit *m_fam = nullptr;
    QComboBox *m_type = nullptr;
    QLabel *m_duration = nullptr;
    QLineEdit *m_comment = nullptr;
    QPushButton *m_save = nullptr;
    QPushButton *m_delete = nullptr;
};

// The caption of both dialogs: "Détail de la journée pour le " followed by the
// date written " dddd dd mmmm yyyy" (in French).
QString dayDialogCaption(const QDate &date);

} // namespace calvenor::permanence
