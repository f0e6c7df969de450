// The record of hours actually worked: one week record per person and week
// (`Horaire_reel`) with its detail rows (`Detail_horaire_reel`). This file
// writes generated weeks, finds, totals, comments and deletes week records,
// deletes a day for the whole staff, and tells which week the automatic entry
// at start-up fills.
//
// A week record is found by person and Monday (`date_debut`); when two exist
// for one person and week the one with the lowest key is used. Nothing here
// writes a second record for a person and week.
#pragma once

#include "shell/refusal.h"
#include "store/optimistic.h"
#include "store/store.h"
#include "tracking/generation.h"

#include <QDate>
#include <QSet>
#include <QString>

#include <functional>
#include <optional>

namespace calvenor::tracking {

struct WeekRecord {
    qint64 key = 0;          // `Numero horaire`
    qint64 person = 0;       // `Code personnel`
    int weekNumber = 0;      // `Numero semaine`
    QDate monday;            // `date_debut`
    std::optional<float> total;       // `Total semaine`
    std::optional<float> theoretical; // `Total semaine theorique`
    QString comment;         // `Commentaire`
};

// What the views of the actual hours show of a person.
struct TrackedPerson {
    qint64 code = 0;
    QString prenom;
    QString nom;
    QDate debut;           // contract; empty: no limit on that side
    QDate fin;
    bool fixedHours = false; // `Horaire fixe`
    bool night = false;      // `travail_nuit`
    qint64 category = 0;     // `Id_categorie`
    QString name() const { return prenom + QLatin1Char(' ') + nom; } // "Prénom Nom"
};
std::optional<TrackedPerson> readTrackedPerson(Store &store, qint64 code);

// The person's week record starting on `monday`, the first by key.
std::optional<WeekRecord> findWeekRecord(Store &store, qint64 person, const QDate &monday);
std::optional<WeekRecord> readWeekRecord(Store &store, qint64 key);

// Refusals of the bulk commands (nothing written).
QString notMondayMessage(const QDate &date);   // "Le … n'est pas un lundi."
QString unknownPersonMessage(qint64 code);

// Persons the command acts on: every person, or those listed.
using PersonFilter = std::optional<QSet<qint64>>;

// Progress of a generation: called before each person's week is generated
// with the number done, the number to do and "Prénom Nom"; returning false
// cancels the whole generation (nothing is written).
using GenerationProgress = std::function<bool(int done, int count, const QString &name)>;

struct GenerationCount {
    int persons = 0; // week records written
    int rows = 0;    // detail rows written
    bool cancelled = false;
};

// Generates the week starting on `monday` for every person of the filter who
// has no record for that Monday, as one piece of work: the week records with
// their totals and every detail row (through one prepared statement), or
// nothing at all. Throws Refusal when `monday` is not a Monday or a listed
// person does not exist, StoreError on a database failure.
GenerationCount generateWeekRecords(Store &store, const QDate &monday, const PersonFilter &persons = std::nullopt,
                                    const GenerationProgress &progress = {});

// The persons (of the filter) who have no record for the week of `monday`.
int personsWithoutWeek(Store &store, const QDate &monday, const PersonFilter &persons = std::nullopt);

// Deletes the week records of `monday` (their detail rows go with them) of the
// persons of the filter; returns how many. Throws Refusal when `monday` is not
// a Monday.
int deleteWeekRecords(Store &store, const QDate &monday, const PersonFilter &persons = std::nullopt);
// Deletes one week record by its key.
void deleteWeekRecord(Store &store, qint64 key);

// Deletes the detail rows of one date of the persons of the filter, and writes
// again the `Total semaine` of every week record it touched. Returns the rows
// deleted.
int deleteDay(Store &store, const QDate &day, const PersonFilter &persons = std::nullopt);

// `Total semaine` as the week view adds it: `Duree` x `Majoration` of the
// record's rows that count as working time, by day then start.
float recordTotal(Store &store, qint64 key);
// Writes `Total semaine` when it differs from the stored value; returns
// whether it wrote.
bool storeRecordTotal(Store &store, qint64 key, float total);
// With `version` (weekCommentRows), a comment another workstation changed
// meanwhile, or a week record it deleted, is not written (RecordChanged).
void saveWeekComment(Store &store, qint64 key, const QString &comment, RecordVersion *version = nullptr);
RecordRows weekCommentRows(qint64 key);

// ---------------------------------------------------------------------------
// The automatic entry of last week at start-up.

// The week before the week of `today`: its Monday, its own week number and
// the year of that numbering.
struct PreviousWeek {
    QDate monday;
    int weekNumber = 0;
    int year = 0;
};
PreviousWeek previousWeek(const QDate &today);

// `Saisie_suivi_heure_automatique` of `Constantes`.
bool automaticEntryEnabled(Store &store);

} // namespace calvenor::tracking
