// Permanence days: a date on which one person works although the pupils are
// away, in a morning and an afternoon slot, with a permanence type and a
// comment (table `Jours_travailles`). The same shape describes the days a
// staff category keeps as models (`Modele_jour_permanence`, categories.h).
//
// A half-day whose start equals its end is empty; a half-day whose end is
// earlier than its start crosses midnight (22:00 - 06:00 is 8 hours).
//
// A person has at most one permanence day per date through these commands:
// adding or pasting a day on a date where the person has one replaces it
// (the views ask first). The changes are recorded as planning changes, so
// that the annual planning can undo and redo them.
#pragma once

#include "shell/sharedvalues.h"
#include "persons/annualplanningedit.h"
#include "store/optimistic.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QTime>

#include <optional>

namespace calvenor {
class Store;
}

namespace calvenor::permanence {

// The four times of a day; a new day runs from 07:00 to 13:00 with an empty
// afternoon (14:00 - 14:00).
struct DayTimes {
    QTime debutMatin{7, 0};
    QTime finMatin{13, 0};
    QTime debutAm{14, 0};
    QTime finAm{14, 0};
};

// The hours of a day, decimal hours to the minute: each half-day's length,
// an end earlier than the start crossing midnight.
float dayHours(const DayTimes &times);
// The hours as the dialogs show them: "07:30".
QString dayHoursText(float hours);

// A permanence day of a person, or a model day of a category.
struct DayRecord {
    qint64 numero = 0;        // `Numero jour` of a person's day; 0 for a new one or a model
    QDate jour;
    float heures = 6;         // `nombre heures` / `Nombres_heures`
    QString commentaire;
    std::optional<qint64> type; // `Numero type` of `Type_permanence`
    QString typeName;           // read only: empty when the type no longer exists
    DayTimes times;
};

// The comment as stored: a blank in front of the typed text, unless the text
// already starts with one (so that saving a day again does not add another).
QString commentForStorage(const QString &typed);

// The titles and texts of the refusals the dialogs show.
QString noTypeTitle();   // "Informations"
QString noTypeMessage(); // "Vous devez selectionner un type de permanence."

// Refusal (title "Pas d'autorisation") unless the user may change the days
// of the person: "Ecriture" on the person's category, or no login in force.
void ensureMayChangePerson(Store &store, qint64 person, const SharedValues &values = shared());
bool mayChangePerson(Store &store, qint64 person, const SharedValues &values = shared());

// The person's day of that date (the first by key when an older database
// holds two), with its type's name.
std::optional<DayRecord> readPersonDay(Store &store, qint64 person, const QDate &day);
// The person's days (every year), by date.
QList<DayRecord> readPersonDays(Store &store, qint64 person);
int personDayCount(Store &store, qint64 person);

// "Enregistrer" of the day dialog. A day with a `numero` that still exists is
// changed in place; otherwise the person's days of that date are replaced by
// this one. The comment is stored by commentForStorage(). Refusals: no type
// (noTypeTitle / noTypeMessage), an unknown type, no right on the person.
// With `version` (personDayRecordRows, read when the dialog opened the day), a
// stored day that another workstation changed or deleted meanwhile is not
// written (RecordChanged).
persons::PlanningChange savePersonDay(Store &store, qint64 person, const DayRecord &day, RecordVersion *version = nullptr);
// The values of a stored day (`Numero jour`) that savePersonDay writes.
RecordRows personDayRecordRows(qint64 numero);

// One day to paste: the source day, and where it goes.
struct PasteItem {
    qint64 source = 0; // `Numero jour`
    qint64 person = 0;
    QDate day;
};
// Pastes several days as one piece of work: each target date of each person
// loses the days it had and gets a copy of its source (hours, comment, type,
// times); with `cut` the sources go. Every source is read before anything is
// written, so a day pasted onto itself stays. Refusals: a source that no
// longer exists ("La journée de permanence à coller n'existe plus."), no
// right on a person.
persons::PlanningChange pastePersonDays(Store &store, const QList<PasteItem> &items, bool cut);
// The dates among `items` where the target person already has a day that is
// not one of the sources (the paste would overwrite it).
QList<PasteItem> pasteConflicts(Store &store, const QList<PasteItem> &items);

// Removes the days of several persons and dates as one piece of work.
persons::PlanningChange removePersonDays(Store &store, const QList<PasteItem> &targets);

// "Copier les jours de permanence depuis...": every day of `target` (of any
// year) is removed, and each day of `source` inside the target's contract
// (both ends included; an empty bound sets no limit) is copied. Refusals: the
// same person ("Vous ne pouvez pas copier les jours de permanence d'une
// personne sur elle même !"), a source without days ("Cette personne n'a
// pas de jour de permanence défini."), no right on the target.
persons::PlanningChange copyPersonDays(Store &store, qint64 source, qint64 target);

} // namespace calvenor::permanence
