// Whole weeks of activities copied from one schedule to another: the fixed
// weekly planning of a person from another person's or from a week template,
// a modified week from a person's fixed weekly planning or from the template
// of its week. The activity shape is the same in every table (weekday, times,
// duration, comment, working time, both sectors, factor), so a copy carries
// every value; only the key and the owner change.
#pragma once

#include "weeks/activity.h"

namespace calvenor::weeks {

// Every activity of one owner, in the grid's order (weekday, start, key).
QList<Activity> activitiesOf(Store &store, const ActivityTable &table, qint64 owner);
int activityCount(Store &store, const ActivityTable &table, qint64 owner);

// Adds to `owner` in `target` a copy of every activity of `sourceOwner` in
// `source`. Returns the rows added (with their new keys).
QList<Activity> copyActivities(Store &store, const ActivityTable &target, qint64 owner, const ActivityTable &source,
                               qint64 sourceOwner);

// Replaces every activity of `owner` in `target` by a copy of those of
// `sourceOwner` in `source`, in one transaction. The source is read before
// anything of the target is removed. Returns what changed (for undo).
ActivityChange replaceActivities(Store &store, const ActivityTable &target, qint64 owner, const ActivityTable &source,
                                 qint64 sourceOwner);

} // namespace calvenor::weeks
