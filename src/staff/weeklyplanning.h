// The fixed weekly planning of fixed-hours staff: the person's one week of
// activities (`Planning_hebdo`, edited through the weekly activity rules of
// weeks/activity.h and weeks/weekcopy.h) and its comment, kept in the
// person's record (`commentaire_planning_hebdo`).
#pragma once

#include "store/optimistic.h"

#include <QString>

namespace calvenor::staff {

QString readWeeklyComment(Store &store, qint64 person);
// With `version` (weeklyCommentRows), a comment another workstation changed
// meanwhile is not written (RecordChanged).
void saveWeeklyComment(Store &store, qint64 person, const QString &comment, RecordVersion *version = nullptr);
RecordRows weeklyCommentRows(qint64 person);

// The estimated free days of the local authority Essaulme as the tab shows
// them: "Nbre estimé de J.T.L. : 19,00".
QString jtlText(int days);

} // namespace calvenor::staff
