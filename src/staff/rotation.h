// Week rotations: the templates of a person's weeks given over a period by
// a rotation of up to ten week templates that repeats week after week. Weeks
// without an ordinary working day (school holidays) are skipped: they keep
// what they had and do not advance the rotation, so templates A, B over a
// period with one holiday week in the middle give A, B, A, (holiday), B, A ...
//
// Like the other commands of the annual planning, each write is one
// transaction and returns what it changed, to be undone and redone whole.
#pragma once

#include "persons/annualplanningedit.h"

#include <QDate>
#include <QList>

namespace calvenor::calendar {
class PersonYear;
}

namespace calvenor::staff {

// Positions of the rotation table.
inline constexpr int kRotationPositions = 10;

struct RotationWeek {
    QDate monday;
    qint64 templateCode = 0;
};

// The weeks a rotation gives a template: from the Monday of `first` to the
// Monday of `last` (a Sunday names the week that starts the next day), each
// week that counts — one of its days from Monday to Saturday is an ordinary
// working day of the person (day type 1) — takes the template of the next
// position that holds one (after position 10 comes 1). `positions` holds up
// to ten template codes, 0 for an empty position.
// Refusal when no position holds a template or more than ten are given.
QList<RotationWeek> rotationWeeks(const calendar::PersonYear &year, const QDate &first, const QDate &last,
                                  const QList<qint64> &positions);

// Writes the rotation into the person's annual planning: each counting
// week's `Horaire annuel` row is made, or its template replaced. Refusals
// (nothing written): an unknown person, a fixed-hours person, a period that
// ends before it starts, no template or more than ten, an unknown template.
// `weeks`, when given, receives the number of weeks given a template.
persons::PlanningChange assignRotation(Store &store, qint64 person, const QDate &first, const QDate &last,
                              const QList<qint64> &positions, int *weeks = nullptr);

// Takes the templates away from the person's weeks from the Monday of
// `first` to the Monday of `last`.
persons::PlanningChange clearAssignments(Store &store, qint64 person, const QDate &first, const QDate &last);

// "Suppression des modèles de semaines affectés": every template of the
// person's weeks, of every school year.
persons::PlanningChange removeAllAssignments(Store &store, qint64 person);

} // namespace calvenor::staff
