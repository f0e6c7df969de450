// `Rotation_semaine` ("Rotation de semaine"): the rotation table of up to ten
// week templates, the period, and the commands "Affecter" and "Suppression
// des modèles de semaines affectés". The dialog writes nothing itself: its
// opener's functions do (so that the annual planning can undo them).
#pragma once

#include "persons/annualplanningedit.h"

#include <QDate>
#include <QDialog>

#include <functional>

class QComboBox;
class QDateEdit;
class QTableWidget;

namespace calvenor::staff {

class RotationDialog : public QDialog {
    Q_OBJECT
public:
    // Writes the rotation; true when it was written (refusals and failures
    // are shown by the function).
    using Assign = std::function<bool(const QList<qint64> &positions, const QDate &first, const QDate &last)>;
    // Removes every template of the person's weeks; true when done.
    using RemoveAll = std::function<bool()>;

    RotationDialog(const QList<persons::TemplateChoice> &templates, const QDate &first, const QDate &last, Assign assign,
                   RemoveAll removeAll, QWidget *parent = nullptr);

    // The template of each position, 0 when empty.
    QList<qint64> positions() const;
    void setPosition(int position, qint64 templateCode); // 1 to 10
    QTableWidget *table() const { return m_table; }
    QDateEdit *startEdit() const { return m_start; }
    QDateEdit *endEdit() const { return m_end; }
    // Something was written while the dialog was open.
    bool changedSomething() const { return m_changed; }

public Q_SLOTS:
    void Affecter();
    void Suppression();

private:
    QComboBox *positionBox(int position) const;

    Assign m_assign;
    RemoveAll m_removeAll;
    QTableWidget *m_table = nullptr;
    QDateEdit *m_start = nullptr;
    QDateEdit *m_end = nullptr;
    bool m_changed = false;
};

} // namespace calvenor::staff
