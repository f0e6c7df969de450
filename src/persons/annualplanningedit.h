// The editing commands of the annual planning: the template of a week, the
// weeks modified for one person (cut, copy, paste, import from another
// person), the copy of a whole planning from another person, RTT days,
// public holidays and permanence days of the clicked date.
//
// Every command is one piece of work: it is written in one transaction and
// returns what it changed, the rows it removed and the rows it added, so that
// it can be undone and redone as a whole. Row keys never change on replay.
//
// A week is named by any of its days: its Monday is the day itself for Monday
// to Saturday, and the next day for a Sunday (a command applied to a Sunday
// cell acts on the week that starts the next day).
#pragma once

#include "calendar/publicholidays.h"
#include "store/optimistic.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantList>

#include <functional>
#include <optional>
#include <vector>

namespace calvenor {
class Store;
}

namespace calvenor::persons {

// A table whose rows the commands change: its columns, and those that name a
// row (the key, or the unique pair of a table without key).
struct RowTable {
    QString table;
    QStringList columns;
    QStringList identity;

    static const RowTable &annualWeeks();     // `Horaire annuel`
    static const RowTable &modifiedWeeks();   // `Semaine_modifie`
    static const RowTable &modifiedDetails(); // `Detail_semaine_modifie`
    static const RowTable &leaveDays();       // `Vacance_personnel`
    static const RowTable &publicHolidays();  // `Jour_ferie_personnel`
    static const RowTable &permanenceDays();  // `Jours_travailles`
};

// What a command changed in one table: whole rows, values in the order of
// the table's columns, as the engine gave them back.
struct TableChange {
    const RowTable *table = nullptr;
    QList<QVariantList> removed;
    QList<QVariantList> added;
};

struct PlanningChange {
    // Parents before children (a modified week before its activities).
    std::vector<TableChange> tables;
    bool isEmpty() const;
    int removedCount(const RowTable &table) const;
    int addedCount(const RowTable &table) const;
};

// Replays a change as one transaction: forward removes the removed rows and
// puts the added ones back, backward the reverse.
void applyPlanningChange(Store &store, const PlanningChange &change, bool forward);

// The Monday of the week a day belongs to for the planning's commands.
QDate planningMonday(const QDate &day);

// ---------------------------------------------------------------- templates

// Gives the week of `day` the template `templateCode` (replacing the one it had).
PlanningChange assignWeekTemplate(Store &store, qint64 person, const QDate &day, qint64 templateCode);
// Takes the template away from the week of `day`.
PlanningChange removeWeekTemplate(Store &store, qint64 person, const QDate &day);
// The template of the week of `day`, or nothing.
std::optional<qint64> weekTemplate(Store &store, qint64 person, const QDate &day);
// The number of weeks of the person's annual planning.
int annualWeekCount(Store &store, qint64 person);
// "Copier le planning depuis...": replaces every week of `person` by those of
// `source` (all of them, whatever the contract; modified weeks are not
// copied). Refusal when the source is the person or has no week.
PlanningChange duplicatePlanning(Store &store, qint64 source, qint64 person);

// ----------------------------------------------------------- modified weeks

// The person's modified week of the week of `day`, or nothing.
std::optional<qint64> findModifiedWeek(Store &store, qint64 person, const QDate &day);
// The person who owns a modified week, or nothing when it no longer exists.
std::optional<qint64> modifiedWeekOwner(Store &store, qint64 weekId);
// "Coller une semaine modifiée": a copy of the week `sourceId` (its comment,
// total and every activity) becomes the person's week of `day`, replacing
// the one the person had there; with `cut` the source goes. The source is
// read before anything of the target is removed, so pasting a week onto
// itself keeps it. Refusal when the source no longer exists.
PlanningChange pasteModifiedWeek(Store &store, qint64 sourceId, bool cut, qint64 person, const QDate &day);
// "Copier un semaine modifiée depuis...": the same from the week of the same
// Monday of another person, as a copy. Refusal when that person has none.
PlanningChange importModifiedWeek(Store &store, qint64 source, qint64 person, const QDate &day);

// ---------------------------------------------------------------- RTT days

// "Ajouter une journée de R.T.T.": an RTT row of the person for `day`.
// Refusal when the person already has a leave row that day.
PlanningChange addRttDay(Store &store, qint64 person, const QDate &day);
// "Supprimer une journée de R.T.T.": every leave row of the person that day.
PlanningChange removeRttDay(Store &store, qint64 person, const QDate &day);
int rttDayCount(Store &store, qint64 person);
// "Copier les jours de RTT depuis un autre agent": the person's RTT days are
// replaced by those of `source` that lie within the person's contract (both
// ends included; a missing bound sets no limit). A day on which the person
// has a leave row that is not an RTT day keeps it. Refusal when the source is
// the person or has no RTT day.
PlanningChange copyRttDays(Store &store, qint64 source, qint64 person);

// --------------------------------------------------------- public holidays

// "Créer les jours fériés": the person's missing holidays from the school's
// list (with `deleteFirst`, all of the person's holidays are made again).
PlanningChange createPublicHolidays(Store &store, qint64 person, bool deleteFirst);
// "Supprimer un jour férié": the person's holiday on that date.
PlanningChange removePublicHoliday(Store &store, qint64 person, const QDate &day);

// One row of `Jour_ferie_personnel` as the holiday dialog edits it.
struct HolidayRecord {
    qint64 id = 0;           // 0: a new row
    QDate date;
    float duree = 7.0f;      // decimal hours
    bool decompte = true;    // `Travail` "Oui"
    QString notes;
};
// The person's holiday on that date (the first one), or nothing.
std::optional<HolidayRecord> readPublicHoliday(Store &store, qint64 person, const QDate &day);
// Saves the dialog's record: a new row for the person, or the row `record.id`
// changed. Refusal when another holiday of the person has that date.
// With `version` (holidayRecordRows), a row another workstation changed or
// deleted meanwhile is not written (RecordChanged).
PlanningChange savePublicHoliday(Store &store, qint64 person, const HolidayRecord &record, RecordVersion *version = nullptr);
RecordRows holidayRecordRows(qint64 id);

// -------------------------------------------------------- permanence days

// `Recherche_permanence`: the person's permanence day on that date, or nothing.
std::optional<qint64> findPermanenceDay(Store &store, qint64 person, const QDate &day);
// "Coller": a copy of the permanence day `sourceNumero` becomes the person's
// day of `day`; the person's days of that date are removed first; with `cut`
// the source goes. Refusal when the source no longer exists.
PlanningChange pastePermanenceDay(Store &store, qint64 sourceNumero, bool cut, qint64 person, const QDate &day);
// `Suppression_jour_travail`: every permanence day of the person that day.
PlanningChange removePermanenceDay(Store &store, qint64 person, const QDate &day);
// Runs `work` as one transaction and returns what it changed in the
// permanence days of `persons` (for the permanence commands written elsewhere).
PlanningChange recordPermanenceChange(Store &store, const QList<qint64> &persons, const std::function<void()> &work);

// ---------------------------------------------------------------- choosers

struct PersonChoice {
    qint64 code = 0;
    QString name; // `Nom` + " " + `Prénom`
    QString category;
    QString grade;
    QDate debut, fin; // the contract
    // What a chooser shows: the name, and for namesakes what tells them
    // apart ("Martin Anne — Administratif, du 01/09/2025 au 31/08/2026").
    QString label;
};
// The persons the user may see (their category readable), by name, labelled.
QList<PersonChoice> choosablePersons(Store &store);
// Gives every person its label: persons who share a name (accents and case
// aside) get their category, grade and contract dates, as many of the three
// as it takes to tell them apart.
void labelNamesakes(QList<PersonChoice> &persons);

struct TemplateChoice {
    qint64 code = 0;
    QString name;
    QString description;
};
// Every week template, by name.
QList<TemplateChoice> templateChoices(Store &store);

} // namespace calvenor::persons
