// The shared state of the staff view `Personnel`, the hub of a person's
// planning. The staff view owns one hub; the tabs and dialogs it opens read
// and set these members instead of redrawing the view themselves: a dialog
// sets Rafraichir_planning and the view lays the planning out again when the
// dialog closes (requestPlanningRefresh() does both at once).
#pragma once

#include <QDate>
#include <QObject>
#include <QString>

namespace calvenor {
class Store;
}

namespace calvenor::staff {

class StaffHub : public QObject {
    Q_OBJECT
public:
    explicit StaffHub(Store &store, QObject *parent = nullptr) : QObject(parent), m_store(store) {}

    Store &store() const { return m_store; }

    // The current person: `Code personnel`, 0 while none is open or while a
    // new person is being created and not yet saved.
    qint64 currentPerson() const { return m_person; }
    void setCurrentPerson(qint64 code)
    {
        if (code == m_person)
            return;
        m_person = code;
        Q_EMIT personChanged(code);
    }

    // The user's right on the current person's category: false for "Lecture".
    bool canWrite() const { return m_canWrite; }
    void setCanWrite(bool write)
    {
        if (write == m_canWrite)
            return;
        m_canWrite = write;
        Q_EMIT rightChanged(write);
    }

    // What a dialog opened from the annual planning does: "Ajout" or "Modification".
    QString Etat_jour;
    // The date clicked in the annual planning.
    QDate Date_jour;
    // Set by dialogs: the annual (resp. weekly) planning must be laid out again.
    bool Rafraichir_planning = false;
    bool Rafraichir_planning_hebdo = false;
    // The record an absence / authorisation / training dialog edits; 0 for a new one.
    qint64 Id_absence = 0;
    qint64 Id_formation = 0;

    // Sets Rafraichir_planning and tells the view (which redraws once, then clears it).
    void requestPlanningRefresh()
    {
        Rafraichir_planning = true;
        Q_EMIT planningRefreshRequested();
    }
    // The person's record was saved (the count depends on its fields).
    void notifyRecordSaved() { Q_EMIT recordSaved(m_person); }

Q_SIGNALS:
    void personChanged(qint64 code);
    void rightChanged(bool canWrite);
    void planningRefreshRequested();
    void recordSaved(qint64 code);

private:
    Store &m_store;
    qint64 m_person = 0;
    bool m_canWrite = true;
};

} // namespace calvenor::staff
