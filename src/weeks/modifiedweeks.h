// Weeks modified for one person ("semaines modifiées"): one person's own
// schedule for one week (table Semaine_modifie, its activities in
// Detail_semaine_modifie), in place of what the annual planning would give
// that week: the template of the week, or the fixed weekly planning of a
// fixed-hours person. A person has at most one modified week per Monday.
//
// The week is made the first time the user opens it, as a copy of that
// schedule; deleting it gives the week back to its template or fixed
// planning.
#pragma once

#include "store/optimistic.h"
#include "store/store.h"

#include <QDate>
#include <QString>

#include <optional>

namespace calvenor::weeks {

struct ModifiedWeekRecord {
    qint64 id = 0;              // `Id_semaine_modifie`
    qint64 person = 0;          // `Id_personnel`
    QDate monday;               // `Date_debut_semaine`
    QString comment;            // `Commentaire`
    std::optional<float> total; // `Total_semaine`
};

// The week of a chosen day: its Monday. Monday to Saturday give the Monday
// of their own week; a Sunday gives the week that starts the next day.
QDate modifiedWeekMonday(const QDate &day);

std::optional<ModifiedWeekRecord> findModifiedWeekOf(Store &store, qint64 person, const QDate &monday);
std::optional<ModifiedWeekRecord> readModifiedWeek(Store &store, qint64 id);

struct OpenedWeek {
    ModifiedWeekRecord week;
    bool created = false;
};

// `Creation_semaine_modifie` behind the opening of a week: finds the person's
// modified week of that Monday, or makes it, in one transaction, with a copy
// of the week's schedule: the person's fixed weekly planning when the person
// works fixed hours, otherwise the activities of the template that the
// annual planning gives the week (none: the week starts empty). The comment
// of a new week is one blank, its total the weighted hours copied. Two
// workstations opening the same week at once get the same row.
OpenedWeek openModifiedWeek(Store &store, qint64 person, const QDate &monday);

// Saves the comment (an empty one is stored as one blank).
// With `version` (modifiedWeekCommentRows), a comment another workstation
// changed meanwhile, or a week it deleted, is not written (RecordChanged).
void saveModifiedWeekComment(Store &store, qint64 id, const QString &comment, RecordVersion *version = nullptr);
RecordRows modifiedWeekCommentRows(qint64 id);
// Writes the week total when it differs from the stored one. True when it wrote.
bool storeModifiedWeekTotal(Store &store, qint64 id, float total);
// Deletes the week and its activities, in one transaction.
void deleteModifiedWeek(Store &store, qint64 id);

} // namespace calvenor::weeks
