// What one view tells the others about a person's annual planning: a view
// that changes the weeks of a person outside the staff view (the rotation
// overview) says so, and an open annual planning of that person lays itself
// out again.
#pragma once

#include <QObject>

namespace calvenor::staff {

class PlanningEvents : public QObject {
    Q_OBJECT
public:
    static PlanningEvents &instance()
    {
        static PlanningEvents events;
        return events;
    }

Q_SIGNALS:
    void annualPlanningChanged(qint64 person);
};

} // namespace calvenor::staff
