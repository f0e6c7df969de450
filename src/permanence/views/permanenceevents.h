// What the permanence views tell the other open views: permanence days or
// on-call weekends changed for some persons, so that an annual planning that
// shows one of them lays its year out again (and its hour count).
#pragma once

#include <QList>
#include <QObject>

namespace calvenor::permanence {

class PermanenceEvents : public QObject {
    Q_OBJECT
public:
    static PermanenceEvents &instance()
    {
        static PermanenceEvents events;
        return events;
    }

    // An empty list: any person may be concerned.
    void notifyDaysChanged(const QList<qint64> &persons = {}) { Q_EMIT daysChanged(persons); }

    static bool concerns(const QList<qint64> &persons, qint64 person) { return persons.isEmpty() || persons.contains(person); }

Q_SIGNALS:
    // Permanence days or on-call weekends of these persons changed.
    void daysChanged(const QList<qint64> &persons);

private:
    PermanenceEvents() = default;
};

} // namespace calvenor::permanence
